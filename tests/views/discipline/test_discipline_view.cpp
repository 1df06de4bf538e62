/*
 * Drives the discipline tab of the counselor window with simulated clicks and keys, then checks
 * what the widgets show, what the view's state holds, and what the service queued or wrote to the
 * local database. A test begins with start, startWithSchool or startWithWarnings, which put data
 * in the store before openWindow builds the service and the window on top of it. Small helpers
 * then locate widgets by object name or by card row, so the tests depend on those names and on the
 * tab numbers. Effects that may arrive through the event loop are awaited with the QTRY macros,
 * while plain QCOMPARE and QVERIFY demand that the result is there when the call returns. The
 * window refers to the service, so cleanup takes the window down first.
 */
#include "gui_support.h"
#include "text_recorder.h"
#include "screens/main_counselor_window.h"
#include "profile_request_spy.h"
#include "service_test_base.h"
#include "tarvo_counselor_app.h"
#include "views/discipline/discipline_lists.h"
#include "views/discipline/point_history_dialog.h"
#include "views/discipline/early_warning.h"
#include "views/discipline/record_point_dialog.h"
#include "views/discipline/ribbon_discipline_view.h"
#include "views/home/ribbon_home_view.h"
#include "widgets/icons.h"
#include "widgets/office_ribbon_bar.h"
#include "widgets/student_selector_field.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Lets test data be written as raw JSON text. The text must be a complete document: j("[]") gives
// an empty array, which is how a test asks for a school without students.
Json j(const char* text)
{
    return json::parse(text);
}

// What another tab's view would receive from the window.
struct RecordingInterventions : InterventionsViewHandle {
    // Holds copies of the refs, so a test can look at name, class and id after the click that
    // caused the call has returned.
    QList<StudentRef> parentCalls;
    void openNewParentCallDialog(const StudentRef& s) override { parentCalls << s; }
    void openNewHomeVisitDialog(const StudentRef&) override {}
    void filterReferralRole(const QString&) override {}
    void acceptFirstPendingReferral() override {}
    void refreshReferrals() override {}
};
// Takes the place of the cases tab's view: a new-case request is stored instead of opening a
// dialog, and the other calls do nothing. The window is given a plain pointer to it, so a test has
// to take it out with setCasesView(nullptr) before the object goes out of scope.
struct RecordingCases : CasesViewHandle {
    QList<StudentRef> newCases;
    void openNewCaseDialog(const StudentRef& s) override { newCases << s; }
    void filterByCategory(const QString&) override {}
    void filterByStatus(const QString&) override {}
    void selectCaseById(qint64) override {}
    void refreshCases() override {}
};

} // namespace

// Qt Test fixture for the discipline tab. The store, the api and the data directory come from
// ServiceTestBase; this class adds the window on top and the helpers to operate it. Private slots
// run as tests, and a slot ending in _data supplies the rows for the slot of the same name.
class TestDisciplineView : public ServiceTestBase {
    Q_OBJECT

    std::unique_ptr<QWidget> host;
    // Owned by host through Qt's parent relation, so it is never deleted here. It is valid from
    // openWindow until cleanup resets host, and the next openWindow sets it anew.
    MainCounselorWindow* window = nullptr;

    // The workspace at 1280x720 on a local database holding `students`, `atRisk` and point records.
    void start(const char* students, const char* atRisk, const char* pointRecords = nullptr)
    {
        // The data is saved and awaited before the window exists, so the views find it when they
        // are first built and no refresh is needed. Both texts are required; pass "[]" for none.
        PulledData p;
        p.students = j(students);
        p.atRisk = j(atRisk);
        // With a null pointer the member keeps its default, so the save carries no point records
        // of the test's own. That differs from passing a text, which j would have to parse.
        if (pointRecords)
            p.pointRecords = j(pointRecords);
        await(store->savePulledData(p));
        openWindow();
    }
    // The window on the local database as it is on disk.
    void openWindow()
    {
        // The service has to be made before the window, which takes a reference to it, and after
        // any change of store, since startWithWarnings swaps the store just before it calls this.
        makeService();
        host = std::make_unique<QWidget>();
        // The size matters to the tests that compare positions: how many marks have room on a
        // card's second line depends on the width, and the list has to overflow the height for the
        // scrolling test.
        host->resize(1280, 720);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window = new MainCounselorWindow(*api, host.get());
        layout->addWidget(window);
        host->show();
        // Clicks and paint checks need a window that is on screen. When this fails, QVERIFY
        // records the failure and returns from this helper only, so the calling slot carries on
        // with its own steps.
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }
    void startWithSchool(const char* pointRecords = nullptr)
    {
        // The totals lie around the stage filters of 30, 50 and 75: 29 is one point short of the
        // first, 55 passes the second and 80 passes the third. Dimas has a negative total, a long
        // name, and an id that is not in the student list, so he exists on the radar only.
        start(R"([{"id":1,"full_name":"Ani Lestari","nis":"2025001","class_name":"7A","gender":"P"},
                  {"id":2,"full_name":"Budi Santoso","nis":"2025002","class_name":"8B"},
                  {"id":3,"full_name":"Citra Maharani","nis":"2025003","class_name":"9C","gender":"female"}])",
              R"([{"student_id":1,"name":"Ani Lestari","class_name":"7A","total_points":29},
                  {"student_id":2,"name":"Budi Santoso","class_name":"8B","total_points":55},
                  {"student_id":3,"name":"Citra Maharani","class_name":"9C","total_points":80},
                  {"student_id":9,"name":"Dimas Pratama Nugraha Wicaksono Putra","class_name":"8A","total_points":-10}])",
              pointRecords);
    }
    // Budi's records (a violation since corrected, its correction, a reward) and one of Ani's.
    static constexpr const char* kBudiRecords = R"([
        {"pending_id":"off_400_point","student_id":2,"student_name":"Budi Santoso","student_class":"8B","type":"violation","points":-10,"notes":"Koreksi: salah siswa","date":"2026-12-06","counselor":"Pak Dedi","recorded_at":"2026-12-06T08:00:00","corrects":"off_300_point"},
        {"pending_id":"off_300_point","student_id":2,"student_name":"Budi Santoso","student_class":"8B","type":"violation","points":10,"notes":"Bolos jam pelajaran ketiga","date":"2026-12-05","counselor":"Pak Dedi","recorded_at":"2026-12-05T08:00:00"},
        {"pending_id":"off_200_point","student_id":2,"student_name":"Budi Santoso","student_class":"8B","type":"reward","points":5,"notes":"Juara lomba\ncerdas cermat","date":"2026-12-03","counselor":"Bu Rina","recorded_at":"2026-12-03T08:00:00"},
        {"pending_id":"off_100_point","student_id":2,"student_name":"Budi Santoso","student_class":"8B","type":"violation","points":15,"notes":"Merokok di kantin","date":"2026-12-01","counselor":"Bu Rina","recorded_at":"2026-12-01T08:00:00"},
        {"pending_id":"off_50_point","student_id":1,"student_name":"Ani Lestari","student_class":"7A","type":"violation","points":5,"notes":"Terlambat","date":"2026-12-01","counselor":"Bu Rina","recorded_at":"2026-12-01T07:00:00"}
    ])";
    // Null while no history is open, so tests write history() && history()->isVisible() when they
    // wait for it, and !history() to show that an action did not open it.
    PointHistoryDialog* history() const { return view()->pointHistoryDialog(); }
    QStringList historyColumn(int column) const
    {
        // Reads the cells from the top row down, which puts the newest record first. Each cell
        // asked for must hold an item, because the text is read straight from it.
        QStringList out;
        QTableWidget* t = history()->table();
        for (int row = 0; row < t->rowCount(); ++row)
            out << t->item(row, column)->text();
        return out;
    }
    void clickHistoryRow(int row)
    {
        // The click goes to the viewport because visualItemRect gives viewport coordinates; sent
        // to the table itself it would be off by the headers. The date cell is used only as a spot
        // to hit within the row.
        QTableWidget* t = history()->table();
        const QRect r = t->visualItemRect(t->item(row, PointHistoryDialog::DateColumn));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
    }
    // A point on a radar card away from its painted buttons.
    QPoint cardBody(int row) const
    {
        // Picks a spot a third of the way across and 8 pixels below the card's top edge. The tests
        // that use it first check that no button rectangle contains the point, so a changed card
        // layout shows up there and not as a puzzling wrong dialog.
        const QRect item = view()->radarList()->visualRect(view()->radarList()->model()->index(row, 0));
        const QRect card = RadarCardDelegate::cardRect(item);
        return QPoint(card.left() + card.width() / 3, card.top() + 8);
    }
    // The dialog drawn over the whole window where it opens, to look at both together.
    void shotWithDialog(QWidget* dialog, const QString& name)
    {
        // Handles waiting layout and paint events first, so that the picture shows the state after
        // the last step of the test.
        QCoreApplication::processEvents();
        QPixmap picture = host->grab();
        QPainter p(&picture);
        // Dims the window's picture, so that the dialog drawn next stands out from it.
        p.fillRect(picture.rect(), QColor(15, 23, 42, 90));
        const QPixmap d = dialog->grab();
        // Centres the dialog and keeps its top edge inside the picture. In a picture 720 high, a
        // dialog 600 high is drawn at 60, while one 800 high would give -40 and is drawn at 0, so
        // its title stays visible.
        p.drawPixmap((picture.width() - d.width()) / 2, std::max(0, (picture.height() - d.height()) / 2), d);
        // The painter has to let go of the pixmap before the pixmap is saved.
        p.end();
        // An unset variable and one set to nothing both read as an empty string, and both lead to
        // the folder "screenshots" under the working directory.
        QString folder = qEnvironmentVariable("SCREENSHOT_DIR");
        if (folder.isEmpty())
            folder = QStringLiteral("screenshots");
        QDir().mkpath(folder);
        picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Today is 2026-03-31. Ani, Budi and Eka are a few points short of SP-1, SP-2 and SP-3; Budi has three
    // violations within the last 30 days, Dimas three of which one is corrected, Citra three of which one
    // is older than 30 days.
    void startWithWarnings()
    {
        // Pinned before the window is built, because the surge of violations is counted back from
        // today. With the real date the records below would drift out of the 30 days.
        Clock::fixAt(QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        PulledData p;
        p.students = j(R"([{"id":1,"full_name":"Ani Lestari","class_name":"7A"},{"id":2,"full_name":"Budi Santoso","class_name":"8B"}])");
        // Ani is 3 points short of 30, Budi 4 short of 50 and Eka 3 short of 75. Dimas at 40 is 10
        // short of 50, too far to count as near, and Citra at 80 is past the last level. Eka's id
        // is text, so the marks are tried with both forms of id.
        p.atRisk = j(R"([{"student_id":1,"name":"Ani Lestari","class_name":"7A","total_points":27},
                         {"student_id":2,"name":"Budi Santoso","class_name":"8B","total_points":46},
                         {"student_id":3,"name":"Citra Maharani","class_name":"9C","total_points":80},
                         {"student_id":4,"name":"Dimas Pratama","class_name":"8A","total_points":40},
                         {"student_id":"s-5","name":"Eka Putri","class_name":"9A","total_points":72}])");
        await(store->savePulledData(p));
        Json records = Json::array();
        // Builds one violation in the stored form. The name "x" and class "-" match no card, so a
        // surge mark on Budi's card shows that records are matched by student_id. Without a
        // corrects argument the key is left out entirely, which makes the record an ordinary one.
        auto add = [&](const char* id, Json student, const char* date, int points, const char* corrects = nullptr) {
            Json r = {{"pending_id", id}, {"student_id", student}, {"student_name", "x"}, {"student_class", "-"},
                      {"type", "violation"}, {"points", points}, {"notes", "Terlambat"}, {"date", date},
                      {"counselor", "Bu Sari"}, {"recorded_at", std::string(date) + "T07:30:00"}};
            if (corrects)
                r["corrects"] = corrects;
            records.push_back(r);
        };
        // Budi's oldest record, of 2 March, is 29 days before 31 March and still counts, which
        // gives him three. Citra's oldest below, of 1 March, is 30 days before and does not, which
        // leaves her two. The pair pins the edge of the period.
        add("off_1_point", 2, "2026-03-30", 5);
        add("off_2_point", 2, "2026-03-12", 20);
        add("off_3_point", 2, "2026-03-02", 5);
        add("off_4_point", 4, "2026-03-29", 5);
        add("off_5_point", 4, "2026-03-20", 5);
        add("off_6_point", 4, "2026-03-19", 5);
        // Corrects off_6_point. The corrected violation no longer counts, and neither does the
        // correction itself although its type is also "violation", so Dimas is left with two.
        add("off_7_point", 4, "2026-03-31", -5, "off_6_point");
        add("off_8_point", 3, "2026-03-31", 5);
        add("off_9_point", 3, "2026-03-30", 5);
        add("off_10_point", 3, "2026-03-01", 5);
        // The file is read, given the records and written back, so the at-risk rows and students
        // saved above stay as they were.
        Json db = readJson(dir() + "/local_database.json");
        db["point_records"] = records;
        QVERIFY(writeBytes(dir() + "/local_database.json", QByteArray::fromStdString(db.dump())));
        // A new store on the same directory takes up the edited file. It has to come before
        // openWindow, which builds the service and the window from it.
        store = std::make_unique<OfflineStore>(dir());
        openWindow();
    }
    // The texts painted on each radar card, by card; those of the card's second line come with their extent.
    struct CardTexts {
        QStringList texts;
        // Stays 0 when the card shows neither kind of mark, so a test that relies on it first
        // checks that it is greater than 0.
        qreal rightmostMark = 0;
    };
    std::vector<CardTexts> cardTexts() const
    {
        QCoreApplication::processEvents(); // the list lays its items out after a reset
        QListView* list = view()->radarList();
        // One entry for each model row, in model order, so index 1 is the second card under the
        // filter in force and not always the same student.
        std::vector<CardTexts> out(size_t(list->model()->rowCount()));
        const auto painted = TextRecorder::textsOf(list->viewport());
        for (int i = 0; i < int(out.size()); ++i) {
            const QRect card = RadarCardDelegate::cardRect(list->visualRect(list->model()->index(i, 0)));
            for (const auto& item : painted) {
                // A painted text belongs to the card whose rectangle holds its baseline point. The
                // recorder returns the whole viewport's texts in one list, so this is what splits
                // them by card.
                if (!card.contains(item.baseline.toPoint()))
                    continue;
                out[size_t(i)].texts << item.text;
                // Only these two marks are measured. The extent is compared with the left edge of
                // the card's first button to prove that the marks do not run under it.
                if (item.text.startsWith("Menjelang") || item.text.startsWith("Lonjakan"))
                    out[size_t(i)].rightmostMark = std::max(out[size_t(i)].rightmostMark, item.right());
            }
        }
        return out;
    }

    // Tab 3 is the discipline tab; the tests also use 0 for the dashboard, 2 for cases and 4 for
    // interventions. The cast gives null if another kind of view sits at that number.
    RibbonDisciplineView* view() const { return qobject_cast<RibbonDisciplineView*>(window->viewAt(3)); }
    template <typename T> T* find(QWidget* in, const QString& name) const
    {
        // Searches all descendants by object name and type, so a name with the wrong widget type
        // is not found either. The warning puts the missing name in the test log before the null
        // result reaches the caller.
        T* w = in->findChild<T*>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    void clickRibbon(int tab, const char* button)
    {
        // The ribbon tab is selected first so that the button is showing when the mouse click is
        // sent to it. The button's effect may come later, which is why callers follow with a QTRY
        // check.
        window->ribbon()->setSelectedTab(tab);
        click(find<QToolButton>(window, button));
    }
    void clickCardButton(int row, int button)
    {
        // The buttons are painted by the delegate and are no widgets of their own, so they can be
        // hit only by position. The view gives the rectangle in viewport coordinates, and the
        // validity check stops a click at a meaningless point when the row or button has none.
        const QRect r = view()->radarButtonRect(row, button);
        QVERIFY(r.isValid());
        QTest::mouseClick(view()->radarList()->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList radarNames() const
    {
        // Reads the model behind the list, so the result reflects the search and the filters in
        // force, including rows that are scrolled out of sight.
        QStringList out;
        auto* model = view()->radarList()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            out << model->index(i, 0).data().toString();
        return out;
    }
    qint64 radarTotal(const QString& name) const
    {
        // Looks the student up by name and takes the first match. A name that is not found gives
        // the smallest qint64, because 0 and negative totals are real values here (Dimas has -10)
        // and could not signal it.
        for (const auto& r : view()->state().radarRows())
            if (r.name == name)
                return r.total;
        return std::numeric_limits<qint64>::min();
    }
    // The total of a student in the database file on disk.
    std::optional<qint64> totalOnDisk(const Json& studentId) const
    {
        // Reads the file anew at each call, so it proves that a save reached the disk and not only
        // the store's memory. A student without a row gives nullopt, which compares unequal to any
        // expected total.
        const Json db = readJson(dir() + "/local_database.json");
        for (const auto& row : db["at_risk"])
            if (row["student_id"] == studentId)
                return row["total_points"].get<qint64>();
        return std::nullopt;
    }
    // Null when no point dialog is open. Tests that need to know the dialog was destroyed keep a
    // QPointer to it instead, since this asks the view again each time.
    RecordPointDialog* dialog() const { return view()->recordPointDialog(); }
    // Lets pending layout and focus changes happen before the picture is taken.
    void shot(QWidget* w, const QString& name)
    {
        QCoreApplication::processEvents();
        saveScreenshot(w, name);
    }

    // Replaces the weight in the open point dialog and types the notes, by clicks and keys.
    void typeWeightAndNotes(const QString& weightText, const QString& notes)
    {
        // The dialog must be the active window, or the wait for focus below runs out; callers wait
        // for that first. The field opens with a preset such as 15, so Ctrl+A selects it and the
        // typed text replaces it. Without that, typing 5 would add to the preset.
        auto* weight = dialog()->weightEdit();
        QTest::mouseClick(weight, Qt::LeftButton);
        QTRY_VERIFY(weight->hasFocus());
        QTest::keyClick(weight, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(weight, weightText);
        QTest::mouseClick(dialog()->notesEdit(), Qt::LeftButton);
        QTest::keyClicks(dialog()->notesEdit(), notes);
    }

private slots:
    void initTestCase() { TarvoCounselorApp::applyTheme(); }
    // Runs before each test and each data row, so every row starts with a service and data
    // directory set up for it.
    void init() { setUpService(); }
    void cleanup()
    {
        // The window holds a reference to the service, so it must be gone before the service is.
        // The order of these two lines must stay.
        host.reset();
        tearDownService();
    }

    void radarCardsFiltersAndEmptyStates()
    {
        startWithSchool();
        click(find<QToolButton>(window, "ribbonTab3"));
        QCOMPARE(window->selectedTab(), 3);
        // Checks the model's signals against its contents at each change, so the filtering below
        // is also a test that rows are inserted, removed or reset correctly.
        QAbstractItemModelTester tester(view()->radarList()->model());
        QCOMPARE(radarNames(), (QStringList{"Ani Lestari", "Budi Santoso", "Citra Maharani",
                                            "Dimas Pratama Nugraha Wicaksono Putra"}));
        QVERIFY(!find<QWidget>(view(), "radarThresholdChip")->isVisible());
        shot(host.get(), "discipline_radar");

        // Typing filters at every keystroke.
        auto* search = find<QLineEdit>(view(), "radarSearch");
        // The 8 is found in the classes 8B and 8A. Citra's total of 80 also has one, yet she is
        // not listed, so the search does not look at totals. Adding b leaves "8b", which matches
        // 8B whatever the case.
        QTest::keyClicks(search, "8");
        QCOMPARE(radarNames(), (QStringList{"Budi Santoso", "Dimas Pratama Nugraha Wicaksono Putra"}));
        QTest::keyClicks(search, "b");
        QCOMPARE(radarNames(), QStringList{"Budi Santoso"});
        search->clear();

        // The ribbon's stage filter sets the chip; its close button takes it away.
        clickRibbon(3, "ribbonSp2");
        // Budi with 55 and Citra with 80 reach 50; Ani with 29 and Dimas with -10 do not. The
        // filter is awaited because it comes through the ribbon and the window.
        QTRY_COMPARE(view()->state().threshold(), 50);
        QCOMPARE(radarNames(), (QStringList{"Budi Santoso", "Citra Maharani"}));
        QVERIFY(find<QWidget>(view(), "radarThresholdChip")->isVisible());
        QCOMPARE(find<QLabel>(view(), "radarThresholdText")->text(), QString("Filter: ≥ 50 Poin"));
        QTest::keyClicks(search, "zzz");
        QVERIFY(find<QWidget>(view(), "radarEmpty")->isVisible());
        QCOMPARE(find<QLabel>(view(), "radarEmptyTitle")->text(),
                 QString("Tidak ada siswa yang sesuai pencarian atau batas poin."));
        QCOMPARE(find<QLabel>(view(), "radarEmptyHint")->text(), QString("Coba ubah kata kunci atau reset filter tahapan SP."));
        shot(host.get(), "discipline_radar_no_match");
        search->clear();
        click(find<QToolButton>(view(), "radarThresholdClear"));
        // Zero means no stage filter, not a minimum of zero: Dimas with -10 is among the four
        // cards that come back.
        QCOMPARE(view()->state().threshold(), 0);
        QVERIFY(!find<QWidget>(view(), "radarThresholdChip")->isVisible());
        QCOMPARE(radarNames().size(), 4);

        // Filters survive a tab switch and a sync's refresh.
        QTest::keyClicks(search, "a");
        clickRibbon(3, "ribbonSp1");
        QTRY_COMPARE(view()->state().threshold(), 30);
        click(find<QToolButton>(window, "ribbonTab0"));
        // Called directly to have the effect of a sync while another tab is showing. The letter a
        // occurs in all four names, so the two cards left afterwards are owed to the threshold of
        // 30, which Ani's 29 just misses.
        window->_refreshAllViews();
        click(find<QToolButton>(window, "ribbonTab3"));
        QCOMPARE(search->text(), QString("a"));
        QCOMPARE(radarNames(), (QStringList{"Budi Santoso", "Citra Maharani"}));

        // Clicking an at-risk row of the dashboard shows every at-risk student again.
        click(find<QToolButton>(window, "ribbonTab0"));
        // The dashboard's row is a way into the radar, so it must lift the stage filter of 30 set
        // above; otherwise a student below 30 who was clicked there would not be seen.
        auto* homeList = find<QListView>(window->viewAt(0), "atRiskList");
        QTest::mouseClick(homeList->viewport(), Qt::LeftButton, {},
                          homeList->visualRect(homeList->model()->index(0, 0)).center());
        QCOMPARE(window->selectedTab(), 3);
        QTRY_COMPARE(view()->state().threshold(), 0);
    }

    // The total inside a radar card's circle shows whole and inside the circle up to six characters;
    // a longer one is cut, and the tooltip over the circle gives it whole.
    void totalsFitTheirCircle_data()
    {
        // The limit counts characters and not digits: -12345 has five digits but six characters
        // and is still shown whole, while 1234567 is the first row that has to be cut.
        QTest::addColumn<qint64>("total");
        QTest::newRow("two digits") << qint64(55);
        QTest::newRow("five digits") << qint64(12345);
        QTest::newRow("five digits below zero") << qint64(-12345);
        QTest::newRow("six digits") << qint64(123456);
        QTest::newRow("seven digits") << qint64(1234567);
        QTest::newRow("twelve digits") << qint64(123456789012);
    }
    void totalsFitTheirCircle()
    {
        QFETCH(qint64, total);
        const QByteArray atRisk =
            QStringLiteral(R"([{"student_id":1,"name":"Ani Lestari","class_name":"7A","total_points":%1}])")
                .arg(total)
                .toUtf8();
        start(R"([{"id":1,"full_name":"Ani Lestari","nis":"2025001","class_name":"7A"}])", atRisk.constData());
        click(find<QToolButton>(window, "ribbonTab3"));
        QListView* list = view()->radarList();
        QCOMPARE(list->model()->rowCount(), 1);
        shot(host.get(), QStringLiteral("discipline_radar_total_%1").arg(total));

        // The circle is the first thing at the card's left; its number is the leftmost text painted.
        const QRect card = RadarCardDelegate::cardRect(list->visualRect(list->model()->index(0, 0)));
        const QString number = QString::number(total);
        std::optional<TextRecorder::Item> shown;
        // Finds the text that starts furthest to the left, whatever it says. Searching for the
        // number itself would fail for the rows where it is cut.
        for (const auto& item : TextRecorder::textsOf(list->viewport()))
            if (!shown || item.left() < shown->left())
                shown = item;
        QVERIFY(shown);
        // Repeats the delegate's geometry: the circle begins 16 pixels inside the card and is 50
        // wide. With a card at 10 it spans 26 to 76, and the text has to lie within 29 to 73.
        // These numbers must follow the delegate when its layout changes.
        const qreal circleLeft = card.left() + 16;
        const qreal circleRight = circleLeft + 50;
        // Inside the circle at its middle, clear of the ring.
        QVERIFY2(shown->left() >= circleLeft + 3 && shown->right() <= circleRight - 3,
                 qPrintable(QString("\"%1\" spans %2..%3, circle %4..%5")
                                .arg(shown->text).arg(shown->left()).arg(shown->right()).arg(circleLeft).arg(circleRight)));
        if (number.size() <= 6) {
            QCOMPARE(shown->text, number);
            return;
        }
        QVERIFY(shown->text != number);
        const QPoint centre(int(circleLeft) + 25, card.center().y());
        // Sent by hand, because a real tooltip needs the mouse to rest on the spot for a while.
        // The event carries the point twice, in viewport coordinates to find the card and in
        // global ones to place the tooltip.
        QHelpEvent help(QEvent::ToolTip, centre, list->viewport()->mapToGlobal(centre));
        QApplication::sendEvent(list->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(number), qPrintable(QToolTip::text()));
        // Takes the tooltip away, so that a later wait for a visible one is not met by this one.
        QToolTip::hideText();
    }

    void radarWithoutAtRiskStudents()
    {
        // With no at-risk students at all the texts praise the school; a search that finds nothing
        // shows different ones, which the previous radar test covers. The two cases must not be
        // mixed up.
        start("[]", "[]");
        click(find<QToolButton>(window, "ribbonTab3"));
        QVERIFY(find<QWidget>(view(), "radarEmpty")->isVisible());
        QCOMPARE(find<QLabel>(view(), "radarEmptyTitle")->text(), QString("Tidak ada siswa berstatus pantauan khusus (At-Risk)."));
        QCOMPARE(find<QLabel>(view(), "radarEmptyHint")->text(),
                 QString("Seluruh siswa tertib dan berada dalam batas poin aman."));
        shot(host.get(), "discipline_radar_empty");
    }

    void catalogAndMatrixThroughTheRibbon()
    {
        start("[]", "[]");
        // Fetched once and used through the whole test, so the category changes must refill this
        // same list instead of replacing it.
        auto* rules = find<QListView>(view(), "ruleList");
        QAbstractItemModelTester tester(rules->model());
        clickRibbon(3, "ribbonRuleKerapian");
        QCOMPARE(window->selectedTab(), 3);
        QTRY_COMPARE(view()->state().subTab(), 1);
        QVERIFY(rules->isVisible());
        // One of the 8 rules belongs to Kerapian and two to Kelakuan. These numbers, like the code
        // VIO-R-01, come from the built-in catalogue, since the database here is empty.
        QCOMPARE(rules->model()->rowCount(), 1);
        QCOMPARE(rules->model()->index(0, 0).data().toString(), QString("VIO-R-01"));
        QCOMPARE(find<QLabel>(view(), "catalogCategoryText")->text(), QString("Kategori Terpilih: Kerapian"));
        shot(host.get(), "discipline_catalog_kerapian");
        click(find<QPushButton>(view(), "catalogShowAll"));
        QCOMPARE(rules->model()->rowCount(), 8);
        QVERIFY(!find<QWidget>(view(), "catalogCategoryBar")->isVisible());
        QCOMPARE(view()->state().subTab(), 1);
        shot(host.get(), "discipline_catalog");

        clickRibbon(3, "ribbonRuleKelakuan");
        QTRY_COMPARE(rules->model()->rowCount(), 2);
        view()->filterRuleCategory("Olahraga"); // nothing matches: an empty list, no text
        QCOMPARE(rules->model()->rowCount(), 0);
        shot(host.get(), "discipline_catalog_empty");

        click(find<QToolButton>(view(), "disciplineSubTab2"));
        QCOMPARE(view()->state().subTab(), 2);
        // The label is looked up inside its own row widget, so the name matrixRange alone does not
        // decide which row's range is read.
        QCOMPARE(find<QLabel>(find<QWidget>(view(), "matrixRow1"), "matrixRange")->text(), QString("26 - 49 Poin"));
        shot(host.get(), "discipline_matrix");
        // A stage filter from the ribbon comes back to the radar.
        clickRibbon(3, "ribbonSp3");
        QTRY_COMPARE(view()->state().subTab(), 0);
        QVERIFY(find<QWidget>(view(), "radarPage")->isVisible());
    }

    void savingFromARadarCard_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("type");
        // The total of 55 comes from startWithSchool. 55 + 20 = 75 lands exactly on the SP-3
        // level, and 55 - 30 = 25 falls below both SP-2 and SP-1. The text "abc" counts as 10, not
        // as the preset 15, so it gives 65.
        QTest::newRow("+ Poin: 55 + 20 reaches SP-3") << int(RadarCardDelegate::AddPoint) << "20" << qint64(75)
                                                      << "Poin pelanggaran berhasil dicatat ke Buku Saku!" << "violation";
        QTest::newRow("+ Reward: 55 - 30 falls below SP-1") << int(RadarCardDelegate::AddReward) << "30" << qint64(25)
                                                            << "Poin penghargaan berhasil diberikan kepada siswa!"
                                                            << "reward";
        QTest::newRow("weight abc records 10") << int(RadarCardDelegate::AddPoint) << "abc" << qint64(65)
                                               << "Poin pelanggaran berhasil dicatat ke Buku Saku!" << "violation";
        // The same buttons from the card's menu, reached by the keyboard alone.
        QTest::newRow("+ Poin by keys") << int(RadarCardDelegate::AddPoint) << "20" << qint64(75)
                                        << "Poin pelanggaran berhasil dicatat ke Buku Saku!" << "violation";
        QTest::newRow("+ Reward by keys") << int(RadarCardDelegate::AddReward) << "30" << qint64(25)
                                          << "Poin penghargaan berhasil diberikan kepada siswa!" << "reward";
    }
    void savingFromARadarCard()
    {
        QFETCH(int, button);
        QFETCH(QString, weight);
        QFETCH(qint64, total);
        QFETCH(QString, notice);
        QFETCH(QString, type);
        startWithSchool();
        click(find<QToolButton>(window, "ribbonTab3"));
        // The end of the row's name chooses the route, so renaming a data row can silently turn a
        // keyboard test into a mouse test.
        if (QString(QTest::currentDataTag()).endsWith("by keys")) {
            // Keyboard focus goes to a widget only in the active window, so the focus checks below
            // depend on this wait.
            host->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(host.get()));
            auto* search = find<QLineEdit>(view(), "radarSearch");
            click(search);
            QTRY_VERIFY(search->hasFocus());
            QTest::keyClick(search, Qt::Key_Tab);
            QListView* list = view()->radarList();
            QTRY_VERIFY(list->hasFocus()); // the first card is current when the list takes the focus
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->currentIndex().row(), 1);
            // Opens the menu of the current row and runs the named entry. The returned list holds
            // the texts of the whole menu, so the comparison also checks that it offers the same
            // five actions as the card.
            QCOMPARE(runFromRowMenu(list, RadarCardDelegate::buttonText(button)),
                     QStringList({"+ Poin", "+ Reward", "Buat SP", "Kasus BK", "Profil Siswa"}));
            const QString read = accessibleRow(list, 1).name;
            QVERIFY2(read.startsWith("Budi Santoso, 8B, 55 poin, "), qPrintable(read));
        } else {
            clickCardButton(1, button); // Budi Santoso, 55
        }
        // There is no waiting here: the dialog has to be open by the time the card's click or the
        // menu entry has returned. The tests that go through the ribbon wait for it instead.
        QVERIFY(dialog());
        QCOMPARE(dialog()->isReward(), type == "reward");
        QCOMPARE(dialog()->picker()->nameEdit()->text(), QString("Budi Santoso"));
        QCOMPARE(dialog()->picker()->classEdit()->text(), QString("8B"));
        QCOMPARE(dialog()->weightEdit()->text(), QString(type == "reward" ? "20" : "15"));
        if (button == RadarCardDelegate::AddReward)
            shot(dialog(), "discipline_dialog_reward");
        dialog()->weightEdit()->setText(weight);
        QTest::keyClicks(dialog()->notesEdit(), "Merokok di kantin saat jam istirahat.");
        // The pointer turns null when the dialog is destroyed, so the wait below proves that it is
        // gone and not merely hidden.
        QPointer<RecordPointDialog> open = dialog();
        click(dialog()->saveButton());
        QTRY_VERIFY(!open);
        QTRY_COMPARE(window->noticeBar()->text(), notice);
        QCOMPARE(window->noticeBar()->kind(), NoticeBar::Kind::Success);

        // The radar shows the new total on the same card; the service, the queue and the file agree.
        QCOMPARE(radarTotal("Budi Santoso"), total);
        QCOMPARE(radarNames().size(), 4);
        // Together with the radar and the queue this shows that one save reached each place: the
        // view's rows, the database file and the queue for the server.
        QCOMPARE(totalOnDisk(2), std::optional<qint64>(total));
        const Json queue = store->pendingQueue();
        QCOMPARE(queue.size(), size_t(1));
        const Json& payload = queue[0]["payload"];
        // The id has to stay a number, as it was in the at-risk row; the text "2" would not
        // compare equal.
        QCOMPARE(payload["student_id"], Json(2));
        QCOMPARE(payload["student_name"], Json("Budi Santoso"));
        QCOMPARE(payload["student_class"], Json("8B"));
        QCOMPARE(payload["type"], Json(type.toStdString()));
        QCOMPARE(payload["notes"], Json("Merokok di kantin saat jam istirahat."));
        QCOMPARE(api->pendingCount(), 1);
        shot(host.get(), "discipline_radar_after_save");
    }

    // An at-risk row whose student id is text (as a backend may send it): "+ Poin" and "+ Reward" add to
    // that row's total instead of starting a second row for the same student.
    void cardButtonsKeepATextStudentId_data()
    {
        QTest::addColumn<QString>("studentId"); // JSON text
        QTest::addColumn<int>("button");
        QTest::addColumn<qint64>("total");
        // The row starts at 20 points and the weight is left at its preset: 15 for a violation
        // gives 35, and 20 for a reward gives 0. The id "77" looks like a number but must stay
        // text.
        QTest::newRow("text id, + Poin") << "\"abc-7\"" << int(RadarCardDelegate::AddPoint) << qint64(35);
        QTest::newRow("numeric text id, + Poin") << "\"77\"" << int(RadarCardDelegate::AddPoint) << qint64(35);
        QTest::newRow("numeric text id, + Reward") << "\"77\"" << int(RadarCardDelegate::AddReward) << qint64(0);
    }
    void cardButtonsKeepATextStudentId()
    {
        QFETCH(QString, studentId);
        QFETCH(int, button);
        QFETCH(qint64, total);
        // The data column holds JSON text with its quotes, so parsing yields a string value and
        // not a number, even for "77".
        const Json id = json::parse(studentId.toStdString());
        Json atRisk = Json::array();
        atRisk.push_back({{"student_id", id}, {"name", "Eko Prasetyo"}, {"class_name", "8C"}, {"total_points", 20}});
        // The temporary string lives until this statement ends, and start parses the text within
        // the call, so the pointer does not outlast it.
        start("[]", json::dump(atRisk).c_str());
        click(find<QToolButton>(window, "ribbonTab3"));
        clickCardButton(0, button);
        QVERIFY(dialog());
        QTest::keyClicks(dialog()->notesEdit(), "Tidak mengerjakan piket kelas.");
        QPointer<RecordPointDialog> open = dialog();
        click(dialog()->saveButton());
        QTRY_VERIFY(!open);
        QTRY_COMPARE(window->noticeBar()->kind(), NoticeBar::Kind::Success);
        const Json rows = store->atRisk();
        // A second row here would mean that the id was changed on its way through the dialog and
        // the save no longer recognised the student.
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0]["student_id"], id);
        QCOMPARE(rows[0]["total_points"], Json(total));
        QCOMPARE(store->pendingQueue()[0]["payload"]["student_id"], id);
        QCOMPARE(radarNames(), QStringList{"Eko Prasetyo"});
    }

    // The dashboard's red circle and the radar read an at-risk row's total by one rule, whatever form the
    // backend sent it in.
    void dashboardAndRadarReadTotalsAlike()
    {
        const Json rows = j(R"([{"student_id":1,"name":"A","total_points":true},
                                {"student_id":2,"name":"B","total_points":"-9.5"},
                                {"student_id":3,"name":"C","total_points":12345678901234567890},
                                {"student_id":4,"name":"D","total_points":" 42 "},
                                {"student_id":5,"name":"E","total_points":30.5},
                                {"student_id":6,"name":"F","points":12},
                                {"student_id":7,"name":"G"}])");
        start("[]", json::dump(rows).c_str());
        click(find<QToolButton>(window, "ribbonTab3"));
        const auto& radar = view()->state().radarRows();
        QCOMPARE(radar.size(), rows.size());
        // Halves round away from zero, so "-9.5" gives -10 and 30.5 gives 31, and spaces around "
        // 42 " are dropped. A boolean, a missing total and a number beyond qint64 give 0. F has no
        // total_points, so its points value of 12 is used.
        const QStringList expected{"0", "-10", "0", "42", "31", "12", "0"};
        for (size_t i = 0; i < rows.size(); ++i) {
            // The badge is compared with the expected text first, so the second comparison cannot
            // pass merely because both places share the same wrong result. It pairs rows by index,
            // which needs the radar to keep the order of the data.
            QCOMPARE(RibbonHomeView::atRiskBadgeText(rows[i]), expected[int(i)]);
            QCOMPARE(RibbonHomeView::atRiskBadgeText(rows[i]), QString::number(radar[i].total));
        }
        click(find<QToolButton>(window, "ribbonTab0"));
        saveScreenshot(host.get(), "home_at_risk_totals");
    }

    void emptyDescriptionKeepsTheDialogOpen()
    {
        startWithSchool();
        // The file is kept byte for byte, so the comparison further down catches any write, even
        // one that would leave the totals alone.
        const QByteArray before = readBytes(dir() + "/local_database.json");
        clickRibbon(3, "ribbonViolation");
        QTRY_VERIFY(dialog());
        // Blanks alone count as no description.
        QTest::keyClicks(dialog()->notesEdit(), "   ");
        click(dialog()->saveButton());
        QCOMPARE(window->noticeBar()->text(), QString("Harap masukkan keterangan poin!"));
        QCOMPARE(window->noticeBar()->kind(), NoticeBar::Kind::Failure);
        QCOMPARE(window->noticeBar()->durationMs(), 4000);
        QVERIFY(dialog() && dialog()->isVisible());
        // Leaves time for a write that was started but not finished, so the comparison does not
        // pass only because it came too early.
        QTest::qWait(20);
        QCOMPARE(readBytes(dir() + "/local_database.json"), before);
        QCOMPARE(api->pendingCount(), 0);
        click(dialog()->cancelButton());
        QTRY_VERIFY(!dialog());
        QCOMPARE(api->pendingCount(), 0);
    }

    // The point dialog by keyboard alone: it opens on the description (the first student is in the
    // fields), Tab walks the form in order, Escape saves nothing, and Enter in the weight saves the point.
    void pointDialogByKeyboard()
    {
        startWithSchool();
        const QString database = dir() + "/local_database.json";
        const QByteArray before = readBytes(database);
        clickRibbon(3, "ribbonViolation");
        QTRY_VERIFY(dialog());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog()->notesEdit()));
        // Six Tabs make one full round: from the description to Cancel and Save, then on through
        // name, class and weight, and back to the description. The first of them also shows that
        // Tab leaves the text field instead of typing a tab into it.
        const QStringList order = {"pointCancel",      "pointSave",   "studentNameEdit",
                                   "studentClassEdit", "pointWeight", "pointNotes"};
        for (const QString& next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), next);
        }
        QTest::keyClicks(QApplication::focusWidget(), "Terlambat upacara");
        // There is a description in the field at this point, so Escape drops an entry that Save
        // would have accepted.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog());
        QTest::qWait(20);
        QCOMPARE(readBytes(database), before);
        QCOMPARE(api->pendingCount(), 0);

        clickRibbon(3, "ribbonViolation");
        QTRY_VERIFY(dialog());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog()->notesEdit()));
        QTest::keyClicks(QApplication::focusWidget(), "Terlambat upacara");
        // Shift+Tab goes one step back in the order checked above, from the description to the
        // weight, where Return acts as Save.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog()->weightEdit()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!dialog());
        QTRY_COMPARE(api->pendingCount(), 1);
        // The file is awaited separately, since the queue count can rise before the write to disk
        // is done.
        QTRY_VERIFY(readBytes(database).contains("Terlambat upacara"));
    }

    void recordingWithoutStudentsUsesATimeId()
    {
        start("[]", "[]");
        // Pinned before the save, so that the id made from the time can be compared exactly and
        // the record's date is known to be 2025-01-04.
        Clock::fixAt(QDateTime(QDate(2025, 1, 4), QTime(10, 0)));
        const qint64 now = Clock::nowMillis();
        click(find<QToolButton>(window, "ribbonTab3"));
        click(find<QPushButton>(view(), "disciplineRecordViolation"));
        QVERIFY(dialog());
        QVERIFY(!dialog()->isReward());
        QCOMPARE(dialog()->picker()->nameEdit()->text(), QString());
        QCOMPARE(dialog()->picker()->classEdit()->text(), QString());
        dialog()->weightEdit()->setText("abc");
        QTest::keyClicks(dialog()->notesEdit(), "Terlambat 20 menit.");
        click(dialog()->saveButton());
        QTRY_COMPARE(window->noticeBar()->text(), QString("Poin pelanggaran berhasil dicatat ke Buku Saku!"));
        const Json payload = store->pendingQueue()[0]["payload"];
        // With nobody to choose, the current time in milliseconds becomes the id. An empty name is
        // queued as "Siswa" and an empty class as "-", while the radar adds the id to the name, so
        // that several such students can be told apart. The weight "abc" counts as 10.
        QCOMPARE(payload["student_id"], Json(now));
        QCOMPARE(payload["student_name"], Json("Siswa"));
        QCOMPARE(payload["student_class"], Json("-"));
        QCOMPARE(payload["points"], Json(10));
        QCOMPARE(payload["date"], Json("2025-01-04"));
        QCOMPARE(radarNames(), QStringList{"Siswa #" + QString::number(now)});
        QCOMPARE(radarTotal("Siswa #" + QString::number(now)), qint64(10));
    }

    void headerAndDashboardOpenTheDialogOnTheFirstStudent_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("reward");
        QTest::newRow("header Beri Reward") << "disciplineGiveReward" << true;
        QTest::newRow("ribbon Reward Prestasi") << "ribbonReward" << true;
        QTest::newRow("ribbon Pelanggaran") << "ribbonViolation" << false;
        QTest::newRow("dashboard + Poin") << "homeAddPoint" << false;
    }
    void headerAndDashboardOpenTheDialogOnTheFirstStudent()
    {
        QFETCH(QString, how);
        QFETCH(bool, reward);
        startWithSchool();
        // The name chooses the route. The dashboard button is pressed with the window still on its
        // first tab, so that row also covers the change to tab 3, while the header buttons need
        // that tab selected beforehand.
        if (how == "homeAddPoint") {
            click(find<QPushButton>(window->viewAt(0), how));
        } else if (how.startsWith("ribbon")) {
            clickRibbon(3, qPrintable(how));
        } else {
            click(find<QToolButton>(window, "ribbonTab3"));
            click(find<QPushButton>(view(), how));
        }
        QCOMPARE(window->selectedTab(), 3);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->isReward(), reward);
        QCOMPARE(find<QLabel>(dialog(), "pointTitle")->text(),
                 QString(reward ? "Input Poin Penghargaan Prestasi" : "Input Poin Pelanggaran Siswa"));
        QCOMPARE(dialog()->picker()->nameEdit()->text(), QString("Ani Lestari"));
        QCOMPARE(dialog()->picker()->classEdit()->text(), QString("7A"));
        QCOMPARE(dialog()->studentId(), std::optional<qint64>(1));
        QCOMPARE(dialog()->notesEdit()->placeholderText(),
                 QString(reward ? "Jelaskan kejuaraan, piagam prestasi, atau tindakan terpuji siswa..."
                                : "Jelaskan kronologi pelanggaran, saksi, dan waktu kejadian..."));
        if (how == "homeAddPoint")
            shot(dialog(), "discipline_dialog_violation");
        QTest::keyClicks(dialog()->notesEdit(), "Catatan.");
        click(dialog()->saveButton());
        // Ani starts at 29 and the preset weight is kept: a reward of 20 leaves 9, and a violation
        // of 15 makes 44.
        QTRY_COMPARE(radarTotal("Ani Lestari"), qint64(reward ? 29 - 20 : 29 + 15));
    }

    // From a card's "+ Poin" for Citra, the counselor types Budi's full name over hers without choosing from
    // the list: the points are Budi's, under his id and class, and no made-up student appears.
    void typingAnotherStudentsNameOverTheCardsStudent()
    {
        startWithSchool();
        click(find<QToolButton>(window, "ribbonTab3"));
        // The row is found by name, so the test does not depend on the order of the cards.
        clickCardButton(int(radarNames().indexOf("Citra Maharani")), RadarCardDelegate::AddPoint);
        QVERIFY(dialog());
        QVERIFY(QTest::qWaitForWindowActive(dialog()));
        auto* name = dialog()->picker()->nameEdit();
        QCOMPARE(name->text(), QString("Citra Maharani"));
        QTest::mouseClick(name, Qt::LeftButton);
        QTRY_VERIFY(name->hasFocus());
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, "Budi Santoso");
        // Typing a name chooses no one from the list, so the class field still shows the old
        // student. The save then has to take both id and class from the student whose full name
        // was typed, which the payload checks at the end confirm with 2 and 8B.
        QCOMPARE(dialog()->picker()->classEdit()->text(), QString("9C")); // still Citra's
        QTest::mouseClick(dialog()->notesEdit(), Qt::LeftButton);
        QTRY_VERIFY(dialog()->notesEdit()->hasFocus());
        QTest::keyClicks(dialog()->notesEdit(), "Membolos.");
        click(dialog()->saveButton());
        QTRY_COMPARE(radarTotal("Budi Santoso"), qint64(55 + 15));
        QCOMPARE(radarTotal("Citra Maharani"), qint64(80));
        // Still four cards: the typed name was matched to Budi's row and did not start a fifth.
        QCOMPARE(radarNames().size(), 4);
        const Json payload = store->pendingQueue()[0]["payload"];
        QCOMPARE(payload["student_id"], Json(2));
        QCOMPARE(payload["student_class"], Json("8B"));
    }

    // A weight typed far beyond any real rule is refused with a notice; nothing is saved.
    void anAbsurdWeightIsRefused()
    {
        startWithSchool();
        click(find<QToolButton>(window, "ribbonTab3"));
        clickCardButton(1, RadarCardDelegate::AddPoint); // Budi Santoso, 55
        QVERIFY(dialog());
        QVERIFY(QTest::qWaitForWindowActive(dialog()));
        // This is the largest qint64, so added to Budi's 55 it would overflow. It is a number that
        // can be read, unlike "abc", and is therefore refused for its range instead of being
        // replaced by 10.
        typeWeightAndNotes("9223372036854775807", "Terlambat.");
        click(dialog()->saveButton());
        QCOMPARE(window->noticeBar()->text(), QString("Bobot poin harus berupa angka antara -1000 dan 1000!"));
        QCOMPARE(window->noticeBar()->kind(), NoticeBar::Kind::Failure);
        QVERIFY(dialog() && dialog()->isVisible());
        // The last click before Save was in the description, so the focus here shows that the
        // refusal leads the counselor back to the field to change.
        QVERIFY(dialog()->weightEdit()->hasFocus());
        QCOMPARE(api->pendingCount(), 0);
        QCOMPARE(radarTotal("Budi Santoso"), qint64(55));
    }

    void choosingAnotherStudentInThePicker()
    {
        startWithSchool();
        click(find<QToolButton>(window, "ribbonTab3"));
        click(find<QPushButton>(view(), "disciplineRecordViolation"));
        QVERIFY(dialog());
        QVERIFY(QTest::qWaitForWindowActive(dialog()));
        // A student is preselected, so the description has the focus; the counselor goes back to the name.
        QTRY_VERIFY(dialog()->notesEdit()->hasFocus());
        auto* name = dialog()->picker()->nameEdit();
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        name->clear();
        QTest::keyClicks(name, "citra");
        // The suggestions live in a drop-down that the picker hands out, and the search starts
        // there to reach the right list.
        auto* list = dialog()->picker()->dropDown()->findChild<QListView*>("studentDropDownList");
        QTRY_VERIFY(dialog()->picker()->isDropDownShown());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QCOMPARE(name->text(), QString("Citra Maharani"));
        // Choosing from the list sets the id together with the name, so Citra gets the points: 80
        // + 15 = 95.
        QCOMPARE(dialog()->studentId(), std::optional<qint64>(3));
        QTest::keyClicks(dialog()->notesEdit(), "Berkelahi.");
        click(dialog()->saveButton());
        QTRY_COMPARE(radarTotal("Citra Maharani"), qint64(95));
        QCOMPARE(radarTotal("Ani Lestari"), qint64(29)); // the preselected student is untouched
    }

    void aSaveDoesNotScrollTheRadarBackToTheTop()
    {
        std::string rows = "[";
        // Makes ids 100 to 139 with totals 0 to 39, enough cards to need a scroll bar. The first
        // arg call fills %1 in both places, the id and the name, and the second fills %2.
        for (int i = 0; i < 40; ++i)
            rows += (i ? "," : "") + QStringLiteral(R"({"student_id":%1,"name":"Siswa Nomor %1","class_name":"8A","total_points":%2})")
                                         .arg(100 + i)
                                         .arg(i)
                                         .toStdString();
        rows += "]";
        start("[]", rows.c_str());
        click(find<QToolButton>(window, "ribbonTab3"));
        auto* bar = view()->radarList()->verticalScrollBar();
        // The scroll range is known only after the list has been laid out. Going on earlier would
        // leave the bar at 0, and the checks below would then prove nothing.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        // A new student's first point adds a row (the list is rebuilt); the counselor stays where he was.
        await(api->recordPoint("n", 5, "9A", 999, "Baru", "violation"));
        QCOMPARE(view()->radarList()->model()->rowCount(), 41);
        QCOMPARE(bar->value(), scrolled);
        // This student already has a row, number 20 of the loop, with 20 points, so the total
        // becomes 25 and no row is added. Both ways of updating the list, with a new row and
        // without, have to keep the position.
        await(api->recordPoint("n", 5, "8A", 120, "Siswa Nomor 120", "violation"));
        QCOMPARE(radarTotal("Siswa Nomor 120"), qint64(25));
        QCOMPARE(bar->value(), scrolled);
    }

    // A click on a card's body opens that student's point history; a record is corrected from there with
    // a reason, and the history and the radar show the correction at once.
    void correctingAPointFromACardsHistory()
    {
        startWithSchool(kBudiRecords);
        click(find<QToolButton>(window, "ribbonTab3"));
        // Confirms below that the chosen point is on none of the card's buttons, so the click is
        // sure to test the card's body.
        const QPoint body = cardBody(1); // Budi Santoso, 55
        for (int b = 0; b < RadarCardDelegate::ButtonCount; ++b)
            QVERIFY(!view()->radarButtonRect(1, b).contains(body));
        QTest::mouseClick(view()->radarList()->viewport(), Qt::LeftButton, {}, body);
        QTRY_VERIFY(history() && history()->isVisible());
        QVERIFY(!view()->recordPointDialog());
        QCOMPARE(history()->windowTitle(), QString("Riwayat Poin — Budi Santoso (8B)"));
        QCOMPARE(find<QLabel>(history(), "pointHistoryTitle")->text(), history()->windowTitle());
        // The records explain 10 of Budi's 55 points: the totals end at the radar's 55, and the 45 from before
        // the records were kept show as the opening amount.
        QCOMPARE(historyColumn(PointHistoryDialog::KindColumn),
                 (QStringList{"Koreksi", "Pelanggaran", "Reward", "Pelanggaran", "Saldo awal"}));
        QCOMPARE(historyColumn(PointHistoryDialog::PointsColumn), (QStringList{"-10", "+10", "-5", "+15", ""}));
        // Read from the bottom up: 45 to begin with, plus 15 is 60, minus the reward of 5 is 55,
        // plus 10 is 65, and minus 10 for its correction is 55 again. The reward is stored as 5
        // but shown and counted as -5.
        QCOMPARE(historyColumn(PointHistoryDialog::TotalColumn), (QStringList{"55", "65", "55", "60", "45"}));
        QCOMPARE(historyColumn(PointHistoryDialog::CounselorColumn),
                 (QStringList{"Pak Dedi", "Pak Dedi", "Bu Rina", "Bu Rina", "-"}));
        QCOMPARE(historyColumn(PointHistoryDialog::DateColumn).at(3), QString("1 Desember 2026"));
        // Notes of two lines show on one row; the tooltip keeps them as written.
        QCOMPARE(history()->table()->item(2, PointHistoryDialog::NotesColumn)->text(), QString("Juara lomba cerdas cermat"));
        QCOMPARE(history()->table()->item(2, PointHistoryDialog::NotesColumn)->toolTip(), QString("Juara lomba\ncerdas cermat"));
        // The corrected record is struck through and says when it was corrected.
        QTableWidget* table = history()->table();
        for (int row = 0; row < table->rowCount(); ++row)
            QCOMPARE(table->item(row, PointHistoryDialog::NotesColumn)->font().strikeOut(), row == 1);
        // The remark about the correction is kept in a data role of the notes cell, apart from its
        // text, so the notes themselves read as they were written.
        QCOMPARE(table->item(1, PointHistoryDialog::NotesColumn)->data(Qt::UserRole + 1).toString(),
                 QString("dikoreksi 6 Desember 2026"));

        // Only a record that is neither corrected nor a correction can be corrected.
        QVERIFY(!history()->correctButton()->isEnabled());
        // From the top: a correction, the violation it corrected, a reward, a violation that still
        // stands, and the opening amount, which is no record at all.
        const bool correctable[] = {false, false, true, true, false};
        for (int row = 0; row < 5; ++row) {
            clickHistoryRow(row);
            QCOMPARE(history()->correctButton()->isEnabled(), correctable[row]);
        }

        // Correcting the first violation: an empty reason is refused inside the dialog.
        clickHistoryRow(3);
        click(history()->correctButton());
        QVERIFY(history()->reasonEdit()->isVisible());
        QTRY_VERIFY(history()->reasonEdit()->hasFocus());
        click(history()->saveCorrectionButton());
        QVERIFY(history()->notice()->isVisible());
        // The refusal appears in the dialog's own notice, and nothing is queued.
        QCOMPARE(history()->notice()->text(), QString("Harap isi alasan koreksi!"));
        QVERIFY(history()->notice()->styleSheet().contains(Theme::red.name()));
        QCOMPARE(api->pendingCount(), 0);
        shotWithDialog(history(), "discipline_point_history_refused");

        QTest::keyClicks(history()->reasonEdit(), "salah siswa");
        QTest::keyClick(history()->reasonEdit(), Qt::Key_Return);
        // The correction arrives as a new top row, so the violation that was in row 3 is now in
        // row 4, which is where the strike-out is checked.
        QTRY_COMPARE(table->rowCount(), 6);
        QCOMPARE(api->pendingCount(), 1);
        const Json payload = store->pendingQueue()[0]["payload"];
        QCOMPARE(payload["corrects"], Json("off_100_point"));
        // A correction leaves the old record in place and adds one with the opposite points: 15
        // becomes -15, which takes the total from 55 to 40. Its corrects field names the record,
        // and the reason is stored after "Koreksi: ".
        QCOMPARE(payload["points"], Json(-15));
        QCOMPARE(payload["notes"], Json("Koreksi: salah siswa"));
        QCOMPARE(historyColumn(PointHistoryDialog::KindColumn).first(), QString("Koreksi"));
        QCOMPARE(historyColumn(PointHistoryDialog::TotalColumn).first(), QString("40"));
        QVERIFY(table->item(4, PointHistoryDialog::NotesColumn)->font().strikeOut());
        QVERIFY(!history()->correctButton()->isEnabled());
        QVERIFY(!history()->reasonEdit()->isVisible());
        QCOMPARE(radarTotal("Budi Santoso"), qint64(55 - 15));
        shotWithDialog(history(), "discipline_point_history");

        QPointer<PointHistoryDialog> open = history();
        click(find<QPushButton>(history(), "pointHistoryClose"));
        QTRY_VERIFY(!open);
    }

    // The radar is reached with Tab from the search field; the arrow keys move the current card and Enter
    // opens its history.
    void enterOpensTheCurrentCardsHistory_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("rows");
        // Table rows: the records plus a row for the points from before them.
        QTest::newRow("first card") << 0 << "Riwayat Poin — Ani Lestari (7A)" << 2;
        // Budi has four records and an opening row, which makes 5, and Ani has one record of 5 out
        // of 29 points, so 2. Without records there is no opening row either: Citra has 80 points
        // and still gets an empty table.
        QTest::newRow("second card") << 1 << "Riwayat Poin — Budi Santoso (8B)" << 5;
        QTest::newRow("third card, no records") << 2 << "Riwayat Poin — Citra Maharani (9C)" << 0;
    }
    void enterOpensTheCurrentCardsHistory()
    {
        QFETCH(int, downs);
        QFETCH(QString, title);
        QFETCH(int, rows);
        startWithSchool(kBudiRecords);
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        click(find<QToolButton>(window, "ribbonTab3"));
        auto* search = find<QLineEdit>(view(), "radarSearch");
        click(search);
        QTRY_VERIFY(search->hasFocus());
        QTest::keyClick(search, Qt::Key_Tab);
        QTRY_VERIFY(view()->radarList()->hasFocus());
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(view()->radarList(), Qt::Key_Down);
        // Moving through the cards must not open anything by itself; only Return does.
        QVERIFY(!history());
        if (downs == 1)
            shot(host.get(), "discipline_radar_current_card");
        QTest::keyClick(view()->radarList(), Qt::Key_Return);
        QTRY_VERIFY(history() && history()->isVisible());
        QCOMPARE(history()->windowTitle(), title);
        QCOMPARE(history()->table()->rowCount(), rows);
        auto* empty = find<QLabel>(history(), "pointHistoryEmpty");
        // Exactly one of the two shows: the text for an empty history, or the table with its
        // correct button.
        QCOMPARE(empty->isVisible(), rows == 0);
        QCOMPARE(history()->table()->isVisible(), rows > 0);
        QCOMPARE(history()->correctButton()->isVisible(), rows > 0);
        if (rows == 0)
            shotWithDialog(history(), "discipline_point_history_empty");
        QPointer<PointHistoryDialog> open = history();
        QTest::keyClick(history(), Qt::Key_Escape);
        QTRY_VERIFY(!open);
    }

    // A card's "Profil" button and Ctrl+Return on the current card ask for the card's student, the id as
    // stored; neither opens the point history, which a click on the card's body and Enter still open.
    void radarCardsOpenTheProfile()
    {
        // The student list is empty and one id is text, so the profile request has to be filled
        // from the at-risk row alone.
        start("[]", R"([{"student_id":1,"name":"Ani Lestari","class_name":"7A","total_points":29},
                        {"student_id":"s-5","name":"Eka Putri","class_name":"9A","total_points":72},
                        {"student_id":3,"name":"Citra Maharani","class_name":"9C","total_points":80}])");
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        click(find<QToolButton>(window, "ribbonTab3"));
        const QStringList names = radarNames();
        const int eka = int(names.indexOf("Eka Putri"));
        const int citra = int(names.indexOf("Citra Maharani"));
        QVERIFY(eka >= 0 && citra >= 0);
        // Collects the profile requests as id, name and class joined by bars. The id is in JSON
        // form, so the text id appears with quotes as "s-5" and the number as plain 3.
        ProfileRequestSpy spy;

        auto* search = find<QLineEdit>(view(), "radarSearch");
        click(search);
        QTRY_VERIFY(search->hasFocus());
        QTest::keyClick(search, Qt::Key_Tab);
        QTRY_VERIFY(view()->radarList()->hasFocus());
        for (int i = 0; i < eka; ++i)
            QTest::keyClick(view()->radarList(), Qt::Key_Down);
        // Return alone opens the history, so the modifier is all that tells the two actions apart,
        // and the check for no history matters here.
        QTest::keyClick(view()->radarList(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(spy.keys(), QStringList{R"("s-5"|Eka Putri|9A)"});
        QVERIFY(!history());

        spy.clear();
        for (int b = 0; b < RadarCardDelegate::ButtonCount; ++b)
            QVERIFY(!view()->radarButtonRect(citra, b).contains(cardBody(citra)));
        // The button is a person icon that names itself in its tooltip.
        QListView* list = view()->radarList();
        const QPoint button = view()->radarButtonRect(citra, RadarCardDelegate::Profile).center();
        QHelpEvent help(QEvent::ToolTip, button, list->viewport()->mapToGlobal(button));
        QApplication::sendEvent(list->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("Buka profil siswa"));
        QToolTip::hideText();
        clickCardButton(citra, RadarCardDelegate::Profile);
        QCOMPARE(spy.keys(), QStringList{"3|Citra Maharani|9C"});
        QVERIFY(!history());
        QVERIFY(!dialog());
        shot(host.get(), "discipline_radar_profile_button");

        // The card's body keeps its point history.
        QTest::mouseClick(view()->radarList()->viewport(), Qt::LeftButton, {}, cardBody(citra));
        QTRY_VERIFY(history() && history()->isVisible());
        // Still the one request from the button, so the click on the body asked for no profile.
        QCOMPARE(spy.keys().size(), 1);
    }

    void cardActionsReachTheOtherTabs()
    {
        startWithSchool();
        // Both are locals of this test, while the window lives on until cleanup. That is why the
        // handles are set back to null at the end.
        RecordingInterventions interventions;
        RecordingCases cases;
        // A tab's own view registers its handle when it is made: made first, then replaced by the fakes.
        window->viewAt(2);
        window->viewAt(4);
        window->setInterventionsView(&interventions);
        window->setCasesView(&cases);
        click(find<QToolButton>(window, "ribbonTab3"));
        clickCardButton(2, RadarCardDelegate::ParentCall); // Citra Maharani
        QCOMPARE(window->selectedTab(), 4);
        // The window changes tab at once but may hand over the request later, so the tab is
        // compared directly and the call is awaited.
        QTRY_COMPARE(interventions.parentCalls.size(), 1);
        QCOMPARE(interventions.parentCalls[0].studentName, QString("Citra Maharani"));
        QCOMPARE(interventions.parentCalls[0].studentClass, QString("9C"));
        // The request for a parent call carries name and class only, without an id.
        QVERIFY(!interventions.parentCalls[0].studentId);

        click(find<QToolButton>(window, "ribbonTab3"));
        clickCardButton(0, RadarCardDelegate::NewCase); // Ani Lestari
        QCOMPARE(window->selectedTab(), 2);
        QTRY_COMPARE(cases.newCases.size(), 1);
        QCOMPARE(cases.newCases[0].studentName, QString("Ani Lestari"));
        QCOMPARE(cases.newCases[0].studentClass, QString("7A"));
        QVERIFY(!view()->recordPointDialog());
        QVERIFY(!view()->pointHistoryDialog());
        // The window must not keep pointers to objects that end with this function.
        window->setInterventionsView(nullptr);
        window->setCasesView(nullptr);
    }

    void nearThresholdChipAndSurgeMarks()
    {
        startWithWarnings();
        click(find<QToolButton>(window, "ribbonTab3"));
        auto* chip = find<QToolButton>(view(), "radarNearThresholdChip");
        QVERIFY(chip->isVisible());
        QVERIFY(!chip->isChecked());
        const QStringList everyone{"Ani Lestari", "Budi Santoso", "Citra Maharani", "Dimas Pratama", "Eka Putri"};
        QCOMPARE(radarNames(), everyone);

        // Without the filter only the surge is marked, on Budi's card alone.
        const QString surge = EarlyWarning::surgeLabel(3, 30);
        QCOMPARE(surge, QString("Lonjakan: 3 pelanggaran / 30 hari"));
        auto cards = cardTexts();
        QCOMPARE(cards.size(), size_t(5));
        // Only index 1, Budi, may carry the surge mark; Dimas and Citra each have two counted
        // violations. The near-level marks must be missing on all cards until the chip is ticked.
        for (size_t i = 0; i < cards.size(); ++i) {
            QCOMPARE(cards[i].texts.contains(surge), i == 1);
            QVERIFY2(cards[i].texts.filter("Menjelang").isEmpty(), qPrintable(cards[i].texts.join(" | ")));
        }

        // With it: the students a few points short of a level, each with the level it approaches.
        click(chip);
        QVERIFY(chip->isChecked());
        // Dimas at 40 is 10 points from the next level and Citra at 80 has no further one, so both
        // disappear. The three left are in the same order as the levels in the list below, which
        // lets the loop pair them by index.
        QCOMPARE(radarNames(), (QStringList{"Ani Lestari", "Budi Santoso", "Eka Putri"}));
        cards = cardTexts();
        const QStringList approached{"Menjelang SP-1 (30)", "Menjelang SP-2 (50)", "Menjelang SP-3 (75)"};
        for (size_t i = 0; i < cards.size(); ++i) {
            QVERIFY2(cards[i].texts.contains(approached[int(i)]), qPrintable(cards[i].texts.join(" | ")));
            QCOMPARE(cards[i].texts.contains(surge), i == 1);
            // Whole, and clear of the card's buttons.
            QVERIFY(cards[i].rightmostMark > 0);
            // The first button's left edge is the limit, so this fails if a mark is painted into
            // the buttons.
            QVERIFY2(cards[i].rightmostMark < view()->radarButtonRect(int(i), 0).left(),
                     qPrintable(QString::number(cards[i].rightmostMark)));
        }
        shot(host.get(), "discipline_radar_near_threshold");

        // Budi's third mark (no SP-1 letter in the register) has no room beside the other two at this width;
        // the card's tooltip names every mark.
        QVERIFY(!cards[1].texts.contains("SP-1 belum diterbitkan"));
        QListView* list = view()->radarList();
        const QRect budi = list->visualRect(list->model()->index(1, 0));
        // Aims at the card's second line, to the right of the circle and below the middle. The
        // loop after it makes sure that the point is on no button, since a button has a tooltip of
        // its own.
        const QPoint onText(budi.left() + 160, budi.center().y() + 12);
        for (int b = 0; b < RadarCardDelegate::ButtonCount; ++b)
            QVERIFY(!view()->radarButtonRect(1, b).contains(onText));
        QHelpEvent help(QEvent::ToolTip, onText, list->viewport()->mapToGlobal(onText));
        QApplication::sendEvent(list->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        for (const QString& mark : {QString("Menjelang SP-2 (50)"), surge, QString("SP-1 belum diterbitkan")})
            QVERIFY2(QToolTip::text().contains(mark), qPrintable(QToolTip::text()));
        QToolTip::hideText();

        // It works together with the search and the stage filter, and lets go of the radar when unticked.
        auto* search = find<QLineEdit>(view(), "radarSearch");
        QTest::keyClicks(search, "putri");
        QCOMPARE(radarNames(), QStringList{"Eka Putri"});
        search->clear();
        clickRibbon(3, "ribbonSp1");
        QTRY_COMPARE(view()->state().threshold(), 30);
        // Both filters have to agree: Ani with 27 is near a level but below the threshold of 30,
        // so she drops out.
        QCOMPARE(radarNames(), (QStringList{"Budi Santoso", "Eka Putri"}));
        click(find<QToolButton>(view(), "radarThresholdClear"));
        click(chip);
        QVERIFY(!chip->isChecked());
        QCOMPARE(radarNames(), everyone);

        // A changed setting is drawn at the next notification, even one that changed no record: with four
        // violations needed, Budi's three are no surge.
        QSettings(QSettings::UserScope, "TarvoCounselor", "TarvoCounselor")
            .setValue(EarlyWarning::kSurgeViolationsKey, 4);
        // The setting was written from outside the service, so nothing has told the view about it.
        // The signal stands for any notification, and the marks must be worked out again from the
        // new limit even though the records are the same.
        emit api->changed();
        cards = cardTexts();
        QCOMPARE(cards.size(), size_t(5));
        for (const auto& card : cards)
            QVERIFY2(card.texts.filter("Lonjakan").isEmpty(), qPrintable(card.texts.join(" | ")));
    }

    void dashboardCountOpensTheFilteredRadar()
    {
        startWithWarnings();
        auto* count = find<QPushButton>(window->viewAt(0), "homeNearThreshold");
        QVERIFY(count->isVisible());
        QCOMPARE(count->text(), QString("Menjelang SP: 3 siswa"));
        shot(host.get(), "home_near_threshold");

        // A stage filter set before does not hide any of the students counted.
        clickRibbon(3, "ribbonSp2");
        // This filter alone would hide Ani with 27 and Budi with 46, two of the three students the
        // dashboard counts, so the click on the count has to remove it.
        QTRY_COMPARE(view()->state().threshold(), 50);
        click(find<QToolButton>(window, "ribbonTab0"));
        click(count);
        QCOMPARE(window->selectedTab(), 3);
        QTRY_VERIFY(find<QToolButton>(view(), "radarNearThresholdChip")->isChecked());
        QCOMPARE(view()->state().threshold(), 0);
        QVERIFY(!find<QWidget>(view(), "radarThresholdChip")->isVisible());
        QCOMPARE(radarNames(), (QStringList{"Ani Lestari", "Budi Santoso", "Eka Putri"}));

        // Another violation takes Budi past SP-2; the count follows.
        clickCardButton(1, RadarCardDelegate::AddPoint);
        QVERIFY(dialog());
        QVERIFY(QTest::qWaitForWindowActive(dialog()));
        // 46 + 5 = 51 passes 50, and the next level at 75 is then 24 points away, so Budi leaves
        // the filtered radar as soon as the save is done.
        typeWeightAndNotes("5", "Membolos");
        click(dialog()->saveButton());
        QTRY_COMPARE(radarNames(), (QStringList{"Ani Lestari", "Eka Putri"}));
        QCOMPARE(totalOnDisk(2), std::optional<qint64>(51));
        click(find<QToolButton>(window, "ribbonTab0"));
        // The button was fetched before the save and is read again here, so the dashboard has to
        // update its text in place.
        QTRY_COMPARE(count->text(), QString("Menjelang SP: 2 siswa"));
    }
};

// Generates main with an application object and runs the private slots. The include after it is
// needed because a class with Q_OBJECT is declared in this .cpp, so its meta-object code has to be
// compiled in here.
QTEST_MAIN(TestDisciplineView)
#include "test_discipline_view.moc"
