// The "Data Sekolah" tab driven through the real workspace by object names.
#include "devserver_process.h"
#include "gui_support.h"
#include "text_recorder.h"
#include "screens/main_counselor_window.h"
#include "profile_request_spy.h"
#include "service_test_base.h"
#include "tarvo_counselor_app.h"
#include "views/school_data/ribbon_school_data_view.h"
#include "views/school_data/school_data_delegates.h"
#include "widgets/office_ribbon_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
Json j(const char* text)
{
    return json::parse(text);
}

// Views of other tabs as the window sees them: they only note which dialog was asked for, for whom.
struct FakeCases : CasesViewHandle {
    // Requests are kept in order and not just the last one, so a test can tell one request from
    // two.
    QList<StudentRef> opened;
    void openNewCaseDialog(const StudentRef& s) override { opened.append(s); }
    void filterByCategory(const QString&) override {}
    void filterByStatus(const QString&) override {}
    void selectCaseById(qint64) override {}
    void refreshCases() override {}
};
struct FakeDiscipline : DisciplineViewHandle {
    QList<StudentRef> opened;
    // Runs parallel to opened: entry i says whether request i was for a reward or a violation.
    QList<bool> rewards;
    void openRecordPointDialog(bool reward, const StudentRef& s) override
    {
        rewards.append(reward);
        opened.append(s);
    }
    void filterRuleCategory(const QString&) override {}
    void filterBySanctionStage(int) override {}
    void refreshData() override {}
};
// Parent calls are noted and home visits are not, so a row button wired to the wrong dialog leaves
// opened empty and fails the count.
struct FakeInterventions : InterventionsViewHandle {
    QList<StudentRef> opened;
    void openNewParentCallDialog(const StudentRef& s) override { opened.append(s); }
    void openNewHomeVisitDialog(const StudentRef&) override {}
    void filterReferralRole(const QString&) override {}
    void acceptFirstPendingReferral() override {}
    void refreshReferrals() override {}
};

// A small school: three genders as the backend spells them, a student without class, a long name and
// a NIS stored as a number.
PulledData smallSchool()
{
    // The tests rely on these numbers: 4 students, of whom 1 is male and 2 are female, the classes
    // 7A and 8B, and 3 schedule rows. They also address students by position, so a changed order
    // breaks the row button and profile tests.
    PulledData p;
    p.students = j(R"([
      {"id":1,"full_name":"Budi Santoso","nis":"2025001","nisn":"0112233445","gender":"male","class_name":"7A","parent_phone":"081234567890"},
      {"id":2,"full_name":"Siti Aminah","nis":"2025002","nisn":"0119988776","gender":"P","class_name":"7A","parent_phone":"-"},
      {"id":3,"full_name":"Ahmad Budiman","nis":20250031,"gender":"unknown","class_name":"8B"},
      {"id":4,"full_name":"Raden Ajeng Kartika Dewi Sekar Ayu Ningrum Wulandari Putri","nis":"2025004","gender":"female","class_name":"Tanpa Kelas"}
    ])");
    p.schedules = j(R"([
      {"id":1,"day_name":"Senin","day_number":1,"start_time":"07:00","end_time":"07:40","schedule_type":"apel",
       "subject_name":"Upacara Bendera","teacher_name":"Pembina Upacara","class_name":"7A","notes":"Lapangan utama"},
      {"id":2,"day_name":"Rabu","day_number":3,"start_time":"08:00","end_time":"09:20","schedule_type":"mata_pelajaran",
       "subject_name":"Matematika","teacher_name":"Bu Ani","class_name":"7A","notes":""},
      {"id":3,"day_name":"Rabu","day_number":3,"start_time":"09:20","end_time":"10:40","subject_name":"IPA Terpadu",
       "teacher_name":"Pak Budi","class_name":"8B"}
    ])");
    return p;
}
} // namespace

// The base class supplies the store, the scripted server and the api; start() puts a window on top
// of them. init() and cleanup() run around each test and each table row, so every run begins with
// a fresh service and no window.
class TestSchoolDataView : public ServiceTestBase {
    Q_OBJECT

    std::unique_ptr<QWidget> host;
    // Owned by host through the parent given in start(), so it is valid from start() until host is
    // reset.
    TarvoCounselorApp* root = nullptr;
    // The window gets the addresses of these three fakes, so they have to outlive it; cleanup()
    // destroys the window first.
    FakeCases cases;
    FakeDiscipline discipline;
    FakeInterventions interventions;

    // The program's window at 1280x720, logged in against the scripted backend.
    void start(bool loggedIn = true)
    {
        // The session goes into the store before the ApiService is made on it, so that there is a
        // login to restore. Without one the program has no main window yet.
        if (loggedIn)
            saveSession();
        api = std::make_unique<ApiService>(*store);
        auto& t = api->timeouts();
        // One short limit for all kinds of request, so that an unanswered one does not hold up the
        // test. The demo school test puts the default limits back.
        t.connectionTest = t.login = t.syncPush = t.syncPull = t.fallbackStudents = t.fallbackCases = t.fallbackLists = 500;
        host = std::make_unique<QWidget>();
        host->setObjectName("WINHOST_RUNNER_WIN32_WINDOW");
        host->resize(1280, 720);
        auto* layout = new QVBoxLayout(host.get());
        // Without margins the program gets the full 1280x720, on which the sizes and screenshots
        // depend.
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TarvoCounselorApp(*api, host.get());
        layout->addWidget(root);
        host->show();
        // Restoring the session runs asynchronously; window() can be asked for only after it has
        // finished and the pending events have been handled.
        await(api->whenRestored());
        QCoreApplication::processEvents();
        // Without a login there is no window to register with. The demo school test logs in later
        // and then calls registerFakes() itself.
        if (window())
            registerFakes();
    }
    void registerFakes()
    {
        // A tab's own view registers its handle when it is made: the views are made before the fakes replace
        // them.
        for (int tab : {2, 3, 4})
            window()->viewAt(tab);
        window()->setCasesView(&cases);
        window()->setDisciplineView(&discipline);
        window()->setInterventionsView(&interventions);
    }

    // Null as long as nobody is logged in; view() and openTab() therefore need a login first.
    MainCounselorWindow* window() const { return root->mainWindow(); }
    RibbonSchoolDataView* view() const { return qobject_cast<RibbonSchoolDataView*>(window()->viewAt(1)); }
    // Searches the whole tree below the host. An unknown name, or one that belongs to a widget of
    // another type, gives null, and the warning puts the name into the test log.
    template <typename T> T* find(const QString& name) const
    {
        T* w = host->findChild<T*>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }
    // Goes through a real click on the ribbon tab. A failed check in here leaves just this helper:
    // the caller runs on, with the test already marked as failed.
    void openTab()
    {
        QTest::mouseClick(find<QToolButton>("ribbonTab1"), Qt::LeftButton);
        QCOMPARE(window()->selectedTab(), 1);
    }
    // Stores the pull as a sync would and tells the screens.
    void pull(PulledData p)
    {
        // The save is awaited before the view is told, because the view reads the lists back from
        // what has been stored.
        await(store->savePulledData(std::move(p)));
        view()->refreshData();
    }
    // Reads the display text of the model rows, which includes rows scrolled out of sight. What is
    // painted is a different question, see scheduleRowWithoutDayNameShowsItsDay().
    QStringList shownNames(const QString& list) const
    {
        QStringList names;
        auto* model = find<QListView>(list)->model();
        for (int i = 0; i < model->rowCount(); ++i)
            names << model->index(i, 0).data().toString();
        return names;
    }
    QString shownCount() const { return find<QLabel>("studentShownCount")->text(); }
    void chooseData(const QString& combo, const QString& value)
    {
        auto* box = find<QComboBox>(combo);
        // Looks for the stored value, not the label: "7A" finds the item that reads "Kelas 7A". A
        // value without an item fails here by name instead of selecting index -1.
        const int i = box->findData(value);
        QVERIFY2(i >= 0, qPrintable(value));
        box->setCurrentIndex(i);
    }

private slots:
    void initTestCase() { TarvoCounselorApp::applyTheme(); }
    void init() { setUpService(); }
    void cleanup()
    {
        // The order matters: the window works on the ApiService by reference and on the fakes by
        // address, so it has to be gone before the service is torn down.
        host.reset();
        // One test object serves all tests, so the fakes would otherwise carry their requests into
        // the next count.
        cases.opened.clear();
        discipline.opened.clear();
        discipline.rewards.clear();
        interventions.opened.clear();
        tearDownService();
    }

    void studentsFiguresAndFilters()
    {
        start();
        openTab();
        pull(smallSchool());
        // Cards: the third gender is counted in neither total; "Tanpa Kelas" is no class.
        QCOMPARE(find<FigureCard>("cardTotalStudents")->figureText(), QString("4"));
        // Two classes for four students: 7A twice, 8B once, and one student without a class.
        QCOMPARE(find<FigureCard>("cardTotalStudents")->line(), QString("2 Rombongan Belajar"));
        QCOMPARE(find<FigureCard>("cardMaleStudents")->figureText(), QString("1"));
        // 1 of 4 is 25% and 2 of 4 is 50%. The missing quarter is the student whose gender is
        // "unknown".
        QCOMPARE(find<FigureCard>("cardMaleStudents")->line(), QString("25% dari total siswa"));
        QCOMPARE(find<FigureCard>("cardFemaleStudents")->figureText(), QString("2"));
        QCOMPARE(find<FigureCard>("cardFemaleStudents")->line(), QString("50% dari total siswa"));
        QCOMPARE(find<FigureCard>("cardClasses")->figureText(), QString("2"));
        QCOMPARE(find<FigureCard>("cardClasses")->line(), QString("Kelas Aktif Sekolah"));
        QCOMPARE(find<SubViewButton>("schoolSubViewStudents")->badgeText(), QString("4"));
        QCOMPARE(find<SubViewButton>("schoolSubViewSchedules")->badgeText(), QString("3"));
        QCOMPARE(find<QLabel>("schoolDataTitle")->text(), QString("SMPN 9 — Database Master Sekolah"));
        QCOMPARE(shownCount(), QString("Menampilkan 4 dari 4 siswa"));

        auto* classes = find<QComboBox>("studentClassFilter");
        QStringList items;
        for (int i = 0; i < classes->count(); ++i)
            items << classes->itemText(i);
        // The list starts with the item for no limit. "Tanpa Kelas" gets no item of its own, so
        // that student is reached through "Semua Kelas".
        QCOMPARE(items, QStringList({"Semua Kelas", "Kelas 7A", "Kelas 8B"}));
        auto* genders = find<QComboBox>("genderFilter");
        QCOMPARE(genders->itemText(1), QString("Laki-laki (L)"));
        QCOMPARE(genders->itemText(2), QString("Perempuan (P)"));
        saveScreenshot(host.get(), "school_data_students_small");

        // Typing: the first digits of a NIS stored as a number.
        auto* search = find<QLineEdit>("studentSearch");
        QCOMPARE(search->placeholderText(), QString("Cari berdasarkan nama lengkap, NIS, atau NISN..."));
        // Typed key by key as a user would. "2025003" is the start of 20250031 and occurs in no
        // other NIS or NISN.
        QTest::keyClicks(search, "2025003");
        QCOMPARE(shownNames("studentList"), QStringList({"Ahmad Budiman"}));
        QCOMPARE(shownCount(), QString("Menampilkan 1 dari 4 siswa"));
        // The one match has the gender "unknown", so either gender filter empties the list; search
        // and gender apply together.
        chooseData("genderFilter", "L"); // a gender nobody of the match has
        QCOMPARE(shownNames("studentList"), QStringList());
        QVERIFY(find<QWidget>("studentsEmpty")->isVisible());
        QCOMPARE(find<EmptyListNote>("studentsEmpty")->text(), QString("Tidak ada siswa yang sesuai dengan filter pencarian."));
        // With filters in the way the hint text is empty, and its label must disappear rather than
        // leave a gap.
        QVERIFY(!find<QLabel>("studentsEmptyHint")->isVisible());
        saveScreenshot(host.get(), "school_data_students_no_match");

        search->clear();
        // Clearing the search leaves the gender filter in place, so one male student is shown and
        // not all four.
        QCOMPARE(shownNames("studentList"), QStringList({"Budi Santoso"}));
        chooseData("genderFilter", "P");
        chooseData("studentClassFilter", "7A");
        // "P" alone would leave two students; the class takes out the one in "Tanpa Kelas".
        QCOMPARE(shownNames("studentList"), QStringList({"Siti Aminah"}));
        QCOMPARE(view()->state().studentClassFilter(), QString("7A"));
        QCOMPARE(view()->state().genderFilter(), QString("P"));
        chooseData("studentClassFilter", "Semua");
        chooseData("genderFilter", "Semua");
        QCOMPARE(shownCount(), QString("Menampilkan 4 dari 4 siswa"));
        QVERIFY(find<QListView>("studentList")->isVisible());
    }

    void rowButtonsReachTheWindow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("keyboard"); // the row menu by Shift+F10 instead of a click on the button
        // The same four cases run twice, by mouse and by keyboard, so both ways must end in the
        // same request.
        for (const bool keys : {false, true}) {
            const char* how = keys ? " (keys)" : "";
            // The columns are the row clicked, the button, the tab the window must change to, and
            // the student expected there. Tab 2 belongs to the cases, 3 to discipline and 4 to the
            // interventions.
            QTest::addRow("Kasus BK%s", how) << 0 << int(StudentRowDelegate::Action::NewCase) << 2 << "Budi Santoso"
                                            << "7A" << keys;
            QTest::addRow("+ Poin%s", how) << 1 << int(StudentRowDelegate::Action::NewViolation) << 3 << "Siti Aminah"
                                          << "7A" << keys;
            QTest::addRow("Panggil Ortu%s", how) << 2 << int(StudentRowDelegate::Action::NewParentCall) << 4
                                                << "Ahmad Budiman" << "8B" << keys;
            // A name this long must not push the buttons away from where they answer, and the
            // class goes to the dialog as stored, although the cards do not count it as a class.
            QTest::addRow("long name, no class%s", how)
                << 3 << int(StudentRowDelegate::Action::NewCase) << 2
                << "Raden Ajeng Kartika Dewi Sekar Ayu Ningrum Wulandari Putri" << "Tanpa Kelas" << keys;
        }
    }
    void rowButtonsReachTheWindow()
    {
        QFETCH(int, row);
        QFETCH(int, action);
        QFETCH(int, tab);
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(bool, keyboard);
        start();
        openTab();
        pull(smallSchool());
        auto* list = find<QListView>("studentList");
        auto* delegate = qobject_cast<StudentRowDelegate*>(list->itemDelegate());
        QVERIFY(delegate);
        if (keyboard) {
            list->setFocus(Qt::TabFocusReason); // the first row is current when the list takes the focus
            for (int i = 0; i < row; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            // The menu acts on the current row, so a key press that went missing has to show here
            // and not as a wrong name later on.
            QCOMPARE(list->currentIndex().row(), row);
            const QString text = StudentRowDelegate::actionText(StudentRowDelegate::Action(action));
            // The comparison covers the menu as a whole: the three button actions in their order,
            // then the profile entry that has no button.
            QCOMPARE(runFromRowMenu(list, text), QStringList({"Kasus BK", "+ Poin", "Panggil Ortu", "Profil Siswa"}));
            // The text for screen readers has to begin with name and class, such as "Siti Aminah,
            // 7A", so that the rows can be told apart without seeing them.
            QVERIFY2(accessibleRow(list, row).name.startsWith(name + ", " + className), qPrintable(accessibleRow(list, row).name));
        } else {
            const QRect rowRect = list->visualRect(list->model()->index(row, 0));
            // Clicks are given in viewport coordinates, and one on a row outside the visible part
            // would reach nothing. The fixture is small enough for its rows to fit.
            QVERIFY(list->viewport()->rect().contains(rowRect));
            // A click on the row beside the buttons asks for nothing.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect.center() - QPoint(rowRect.width() / 4, 0));
            // A wrong request might arrive only through the event loop, so the loop gets a moment
            // to run before the tab is checked.
            QTest::qWait(10);
            QCOMPARE(window()->selectedTab(), 1);

            // The delegate is asked where its button is, so the test follows a changed row layout
            // without fixed pixel positions.
            const QRect button = delegate->buttonRect(rowRect, StudentRowDelegate::Action(action));
            QVERIFY(rowRect.contains(button));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
        }
        // The tab change need not be finished when the click returns; QTRY_COMPARE keeps the event
        // loop running until the value fits or time runs out.
        QTRY_COMPARE(window()->selectedTab(), tab);
        const QList<StudentRef>& opened = tab == 2 ? cases.opened : tab == 3 ? discipline.opened : interventions.opened;
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0].studentName, name);
        QCOMPARE(opened[0].studentClass, className);
        // The dialogs get name and class without an id, even though the student has one in the
        // store.
        QVERIFY(!opened[0].studentId.has_value());
        if (tab == 3)
            QCOMPARE(discipline.rewards, QList<bool>({false})); // a violation, not a reward
        // The sum over the three fakes shows that the click asked for one dialog and not for a
        // second one elsewhere.
        QCOMPARE(cases.opened.size() + discipline.opened.size() + interventions.opened.size(), 1);
    }

    // After the window was made narrower, a row's buttons answer where the row is painted: as wide as the
    // list is now, whatever width the list laid its rows out with.
    void rowButtonsAfterTheWindowNarrowed()
    {
        start();
        openTab();
        pull(smallSchool());
        host->resize(1000, 720);
        // Lets the resize reach the list before its rectangles are read.
        QCoreApplication::processEvents();
        auto* list = find<QListView>("studentList");
        auto* delegate = qobject_cast<StudentRowDelegate*>(list->itemDelegate());
        const QRect laidOut = list->visualRect(list->model()->index(1, 0));
        // Left, top and height come from the list's layout, but the width comes from the viewport.
        // If the layout still has the wider rows, its rectangle would place the buttons too far to
        // the right.
        const QRect shown(laidOut.left(), laidOut.top(), list->viewport()->width(), laidOut.height());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          delegate->buttonRect(shown, StudentRowDelegate::Action::NewViolation).center());
        QTRY_COMPARE(window()->selectedTab(), 3);
        QTRY_COMPARE(discipline.opened.size(), 1);
        QCOMPARE(discipline.opened[0].studentName, QString("Siti Aminah"));
    }

    // A double click on a student row (away from its buttons), Ctrl+Return on the current row and the
    // row's right-click menu ask for that student's profile, the id as stored.
    void studentRowsOpenTheProfile()
    {
        start();
        openTab();
        // The student at position 2 gets a text as id, so numeric and text ids both pass through
        // the request.
        PulledData school = smallSchool();
        (*school.students)[2]["id"] = "s-3";
        pull(school);
        // Keyboard focus needs an active window; without it the wait for hasFocus() further down
        // would run out.
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        ProfileRequestSpy spy;
        auto* list = find<QListView>("studentList");
        auto* delegate = qobject_cast<StudentRowDelegate*>(list->itemDelegate());
        // A point a quarter of the row's width left of its centre, so for a row 1000 wide at x =
        // 250, clear of the buttons.
        auto body = [list](int row) {
            const QRect r = list->visualRect(list->model()->index(row, 0));
            return r.center() - QPoint(r.width() / 4, 0);
        };
        doubleClick(list->viewport(), body(0));
        // A key is id, name and class joined by "|". The numeric id appears bare; the text id
        // below keeps its JSON quotes, which tells 3 from "3".
        QCOMPARE(spy.keys(), QStringList{"1|Budi Santoso|7A"});
        // The profile opens over the current tab; the tab itself must not change.
        QCOMPARE(window()->selectedTab(), 1);

        // A double click on a row's button belongs to the button.
        spy.clear();
        const QRect row1 = list->visualRect(list->model()->index(1, 0));
        doubleClick(list->viewport(), delegate->buttonRect(row1, StudentRowDelegate::Action::NewViolation).center());
        QTRY_VERIFY(!discipline.opened.isEmpty());
        QCOMPARE(spy.keys(), QStringList{});
        // The button has moved the window to the discipline tab, so the list has to be brought
        // back before it can take keys.
        openTab();

        // The keyboard: the row clicked is current, Down moves on, Ctrl+Return opens.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, body(1));
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        // Row 1 was clicked and Down moved to row 2, so the student with the text id is the one
        // expected.
        QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(spy.keys(), QStringList{R"("s-3"|Ahmad Budiman|8B)"});

        // A right click offers "Profil Siswa" (once the profile opened last is closed off the list).
        spy.clear();
        auto* close = find<QPushButton>("profileClose");
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!close->isVisible());
        // The click goes in through the window handle, because there Qt turns a right click into a
        // context menu event; mouse events sent straight to the viewport would bring no menu. The
        // point is therefore mapped to the host's coordinates.
        QTest::mouseClick(host->windowHandle(), Qt::RightButton, {}, list->viewport()->mapTo(host.get(), body(1)));
        QMenu* menu = nullptr;
        // The menu is looked up again on each try, since it may not exist yet right after the
        // click.
        QTRY_VERIFY((menu = list->findChild<QMenu*>("rowMenu")) && menu->isVisible());
        QCOMPARE(menu->actions().size(), 4);
        QAction* action = menu->actions().last();
        QCOMPARE(action->text(), QString("Profil Siswa"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // The click was on row 1 while row 2 was current from the keyboard part, so the menu must
        // belong to the row under the mouse.
        QCOMPARE(spy.keys(), QStringList{"2|Siti Aminah|7A"});
    }

    void ribbonCommandsLand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("schedules");
        QTest::addColumn<QString>("classFilter");
        QTest::newRow("Jadwal Mapel") << "ribbonSchedules" << true << "Semua";
        QTest::newRow("Data Siswa") << "ribbonStudents" << false << "Semua";
        // A button for a whole grade sets one class: grade 8 lands on "8A", which has no student
        // in the fixture.
        QTest::newRow("Kelas 8 (A, B, C)") << "ribbonClass8" << false << "8A";
        QTest::newRow("Semua Kelas") << "ribbonClassAll" << false << "Semua";
    }
    void ribbonCommandsLand()
    {
        QFETCH(QString, button);
        QFETCH(bool, schedules);
        QFETCH(QString, classFilter);
        start();
        pull(smallSchool());
        // Start elsewhere, on the other sub-view and another class, so every command shows.
        view()->state().switchSubView(schedules ? SchoolDataSubView::students : SchoolDataSubView::schedules);
        view()->filterClass("7A");
        // The window is moved to tab 0 and the ribbon is then set to tab 1, where the button to be
        // clicked is.
        window()->_onTabChanged(0);
        window()->ribbon()->setSelectedTab(1);
        QTest::mouseClick(find<QToolButton>(button), Qt::LeftButton);
        QCOMPARE(window()->selectedTab(), 1);
        const auto subView = schedules ? SchoolDataSubView::schedules : SchoolDataSubView::students;
        // The sub-view buttons are checked by page and pressed state and end here; the class
        // buttons go on to the filters below.
        if (button == "ribbonSchedules" || button == "ribbonStudents") {
            QTRY_COMPARE(view()->state().subView(), subView);
            QCOMPARE(find<QStackedWidget>("schoolDataPages")->currentIndex(), schedules ? 1 : 0);
            QVERIFY(find<SubViewButton>(schedules ? "schoolSubViewSchedules" : "schoolSubViewStudents")->isChecked());
            QVERIFY(!find<SubViewButton>(schedules ? "schoolSubViewStudents" : "schoolSubViewSchedules")->isChecked());
            return;
        }
        // One command has to reach four places: the filter of either list in the state and the two
        // drop-downs that show it.
        QTRY_COMPARE(view()->state().studentClassFilter(), classFilter);
        QCOMPARE(view()->state().scheduleClassFilter(), classFilter);
        QCOMPARE(find<QComboBox>("studentClassFilter")->currentData().toString(), classFilter);
        QCOMPARE(find<QComboBox>("scheduleClassFilter")->currentData().toString(), classFilter);
        // "8A" is not among the classes of the data, so an item has to be made for it; a drop-down
        // filled from the classes alone would have nothing to select.
        if (classFilter == "8A") {
            // No student is in 8A: the drop-down still names it, and the list says why it is empty.
            QCOMPARE(find<QComboBox>("studentClassFilter")->currentText(), QString("Kelas 8A"));
            QCOMPARE(shownNames("studentList"), QStringList());
            QCOMPARE(find<EmptyListNote>("studentsEmpty")->text(), QString("Tidak ada siswa yang sesuai dengan filter pencarian."));
            QCOMPARE(find<EmptyListNote>("schedulesEmpty")->text(), QString("Tidak ada jadwal yang sesuai filter hari atau kelas."));
        } else {
            QCOMPARE(shownCount(), QString("Menampilkan 4 dari 4 siswa"));
        }
    }

    void scheduleChipsSearchAndClass()
    {
        start();
        openTab();
        pull(smallSchool());
        QTest::mouseClick(find<SubViewButton>("schoolSubViewSchedules"), Qt::LeftButton);
        QCOMPARE(view()->state().subView(), SchoolDataSubView::schedules);
        QVERIFY(find<QListView>("scheduleList")->isVisible());
        // The number in a chip's name is the day it filters by, and chip 0 stands for the whole
        // week.
        QVERIFY(find<QPushButton>("dayChip0")->isChecked());
        QCOMPARE(find<QPushButton>("dayChip3")->text(), QString("Rabu"));
        QCOMPARE(shownNames("scheduleList"), QStringList({"Upacara Bendera", "Matematika", "IPA Terpadu"}));
        saveScreenshot(host.get(), "school_data_schedules_small");

        QTest::mouseClick(find<QPushButton>("dayChip3"), Qt::LeftButton);
        QVERIFY(find<QPushButton>("dayChip3")->isChecked());
        // The chips exclude one another: choosing a day releases the chip for the whole week.
        QVERIFY(!find<QPushButton>("dayChip0")->isChecked());
        QCOMPARE(shownNames("scheduleList"), QStringList({"Matematika", "IPA Terpadu"}));
        // The search narrows within the chosen day: "pak" finds the teacher "Pak Budi" and drops
        // "Bu Ani".
        QTest::keyClicks(find<QLineEdit>("scheduleSearch"), "pak");
        QCOMPARE(shownNames("scheduleList"), QStringList({"IPA Terpadu"}));
        // The only row left belongs to 8B, so day, search and class together leave nothing.
        chooseData("scheduleClassFilter", "7A");
        QCOMPARE(shownNames("scheduleList"), QStringList());
        QVERIFY(find<QWidget>("schedulesEmpty")->isVisible());
        QCOMPARE(find<EmptyListNote>("schedulesEmpty")->text(), QString("Tidak ada jadwal yang sesuai filter hari atau kelas."));
        find<QLineEdit>("scheduleSearch")->clear();
        // The search is gone but the class 7A remains, and the one Monday row is of that class.
        QTest::mouseClick(find<QPushButton>("dayChip1"), Qt::LeftButton);
        QCOMPARE(shownNames("scheduleList"), QStringList({"Upacara Bendera"}));

        // The header button goes back; the schedule's filters stay for the next visit, also across tabs.
        QTest::mouseClick(find<SubViewButton>("schoolSubViewStudents"), Qt::LeftButton);
        QCOMPARE(find<QStackedWidget>("schoolDataPages")->currentIndex(), 0);
        QTest::mouseClick(find<SubViewButton>("schoolSubViewStudents"), Qt::LeftButton); // pressing it again keeps it on
        QVERIFY(find<SubViewButton>("schoolSubViewStudents")->isChecked());
        QTest::mouseClick(find<QToolButton>("ribbonTab0"), Qt::LeftButton);
        openTab();
        QCOMPARE(view()->state().dayFilter(), 1);
        QCOMPARE(view()->state().scheduleClassFilter(), QString("7A"));
    }

    // A row with a day number and no day name is painted with the day of its number under that day's chip.
    void scheduleRowWithoutDayNameShowsItsDay()
    {
        start();
        openTab();
        PulledData p = smallSchool();
        // The one row of day 5, so the chip leaves it alone in the list and its texts are the only
        // row texts painted.
        p.schedules->push_back(j(R"({"id":4,"day_number":5,"start_time":"10:00","end_time":"11:20",
                                    "subject_name":"Seni Budaya","teacher_name":"Bu Rina","class_name":"8B"})"));
        pull(p);
        QTest::mouseClick(find<SubViewButton>("schoolSubViewSchedules"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>("dayChip5"), Qt::LeftButton);
        QCOMPARE(shownNames("scheduleList"), QStringList{"Seni Budaya"});
        saveScreenshot(host.get(), "school_data_schedules_numbered_day");
        // The model gives the subject and not the day, so the day has to be taken from what is
        // actually painted. Recording the list's viewport alone keeps out the day chips, which
        // carry the same names.
        QStringList painted;
        for (const auto& item : TextRecorder::textsOf(find<QListView>("scheduleList")->viewport()))
            painted << item.text;
        QVERIFY2(painted.contains("Jumat"), qPrintable(painted.join(" | ")));
        // "Senin" is the fallback for a row with neither name nor usable number; seeing it here
        // would mean that the number had been ignored.
        QVERIFY2(!painted.contains("Senin"), qPrintable(painted.join(" | ")));
    }

    // The search field keeps its width: a class with a long name does not squeeze it, nor does the count
    // beside it while the counselor types.
    void searchFieldKeepsItsWidth()
    {
        PulledData p = smallSchool();
        // Eight more students, "Siswa Nomor 5" to "Siswa Nomor 12", make twelve with the small
        // school. arg(i) fills all three %1 places at once.
        for (int i = 5; i <= 12; ++i)
            p.students->push_back(j(QStringLiteral(R"({"id":%1,"full_name":"Siswa Nomor %1","nis":"20250%1","class_name":"9C"})")
                                       .arg(i)
                                       .toUtf8()
                                       .constData()));
        // The window opened on a database, as after a restart.
        const auto openOn = [this](const PulledData& data) {
            // The old window goes first, because start() replaces the ApiService it works on.
            // Widget pointers taken before this call are dead afterwards and must be looked up
            // again.
            host.reset();
            await(store->savePulledData(data));
            start();
            openTab();
            QCoreApplication::processEvents();
        };
        openOn(p);
        auto* search = find<QLineEdit>("studentSearch");
        // Measured with short class names, as the width that the later steps have to keep.
        const int searchWidth = search->width();
        const int classWidth = find<QComboBox>("studentClassFilter")->width();
        QVERIFY(searchWidth > 0);

        const QString longClass = "XII MIPA 3 Program Unggulan Sains, Teknologi, Teknik dan Matematika Internasional";
        p.students->push_back(j(QStringLiteral(R"({"id":20,"full_name":"Putri Anjani","nis":"2025020","class_name":"%1"})")
                                   .arg(longClass)
                                   .toUtf8()
                                   .constData()));
        // A second start and not a refresh, so the drop-down is laid out with the long name from
        // the beginning.
        openOn(p);
        saveScreenshot(host.get(), "school_data_students_long_class");
        search = find<QLineEdit>("studentSearch");
        auto* classBox = find<QComboBox>("studentClassFilter");
        QCOMPARE(classBox->width(), classWidth);
        QCOMPARE(search->width(), searchWidth);
        // The long name can still be chosen and read.
        chooseData("studentClassFilter", longClass);
        QCOMPARE(shownNames("studentList"), QStringList{"Putri Anjani"});
        // The box stays as narrow as before, so the full name has to be readable in the tool tip.
        QVERIFY(classBox->toolTip().contains(longClass));
        QCOMPARE(search->width(), searchWidth);
        // Back to no class limit, so the count starts from the 13 students: 4 + 8 + 1.
        chooseData("studentClassFilter", "Semua");

        // Typing changes the count ("13", "1", "0" students shown) but not the field.
        search->setFocus();
        QStringList counts;
        // The keys spell "Siswa Nomor 12z". After "Siswa Nomor 1" the students 10, 11 and 12
        // match, after the "2" only 12 does, and the "z" leaves none.
        for (const char* key : {"S", "i", "s", "w", "a", " ", "N", "o", "m", "o", "r", " ", "1", "2", "z"}) {
            QTest::keyClicks(search, key);
            // A changed label takes effect on its neighbours when the layout runs, so pending
            // events are handled before the width is read.
            QCoreApplication::processEvents();
            counts << shownCount();
            QCOMPARE(search->width(), searchWidth);
        }
        QCOMPARE(counts.last(), QString("Menampilkan 0 dari 13 siswa"));
        QVERIFY(counts.contains("Menampilkan 1 dari 13 siswa"));
    }

    void emptyDatabaseAsksForASync()
    {
        start();
        openTab();
        // Nothing was pulled, so the figures come from an empty store; the share line must then
        // show 0% although the total is 0.
        QCOMPARE(find<FigureCard>("cardTotalStudents")->figureText(), QString("0"));
        QCOMPARE(find<FigureCard>("cardMaleStudents")->line(), QString("0% dari total siswa"));
        // The note joins message and hint with a line break. When filters empty the list, the hint
        // is missing and the message stands alone.
        QCOMPARE(find<EmptyListNote>("studentsEmpty")->text(),
                 QString("Belum ada data siswa tersinkron dari server.\n"
                         "Silakan tekan tombol \"Sinkronisasi Dua Arah API\" pada toolbar."));
        QVERIFY(find<QWidget>("studentsEmpty")->isVisible());
        // Without classes the drop-down still holds its item for no limit.
        QCOMPARE(find<QComboBox>("studentClassFilter")->count(), 1);
        saveScreenshot(host.get(), "school_data_students_empty");
        QTest::mouseClick(find<SubViewButton>("schoolSubViewSchedules"), Qt::LeftButton);
        QVERIFY(find<QWidget>("schedulesEmpty")->isVisible());
        QCOMPARE(find<EmptyListNote>("schedulesEmpty")->text(),
                 QString("Belum ada data jadwal pelajaran tersinkron.\nLakukan sinkronisasi untuk memuat jadwal dari sekolah."));
        saveScreenshot(host.get(), "school_data_schedules_empty");
    }

    void syncRedrawsAndKeepsTheFilters()
    {
        start();
        openTab();
        pull(smallSchool());
        chooseData("studentClassFilter", "7A");
        // "ah" occurs in "Aminah" but not in "Budi Santoso"; the names in the answers below are
        // chosen so that the same search goes on matching.
        QTest::keyClicks(find<QLineEdit>("studentSearch"), "ah");
        QCOMPARE(shownNames("studentList"), QStringList({"Siti Aminah"}));

        // A sync brings a new 7A student while the tab is shown.
        server->on("/counseling/desktop/sync-pull",
                   FakeHttpServer::json(200, R"({"data":{"students":[
                       {"id":1,"full_name":"Budi Santoso","gender":"male","class_name":"7A"},
                       {"id":2,"full_name":"Siti Aminah","gender":"P","class_name":"7A"},
                       {"id":5,"full_name":"Rahma Putri","gender":"P","class_name":"7A"}]}})"));
        // Goes through the window's own sync, so the visible tab must redraw without refreshData()
        // being called from here.
        await(window()->_handleSync());
        QCOMPARE(shownNames("studentList"), QStringList({"Siti Aminah", "Rahma Putri"}));
        // The pulled students replace the stored ones: 3 in total, not 4 plus 1. "Budi Santoso" is
        // in 7A but fails the search.
        QCOMPARE(shownCount(), QString("Menampilkan 2 dari 3 siswa"));

        // While another tab is shown, a change is read when the tab comes back.
        QTest::mouseClick(find<QToolButton>("ribbonTab0"), Qt::LeftButton);
        server->on("/counseling/desktop/sync-pull",
                   FakeHttpServer::json(200, R"({"data":{"students":[{"id":6,"full_name":"Ahmad Fauzi","gender":"L","class_name":"7A"}]}})"));
        // The api is called directly while the school tab is hidden, so the view has to notice the
        // change when it is shown again.
        await(api->syncData());
        openTab();
        QCOMPARE(find<FigureCard>("cardTotalStudents")->figureText(), QString("1"));
        QCOMPARE(shownNames("studentList"), QStringList({"Ahmad Fauzi"}));
        // The search text outlives both the new data and the change of tabs.
        QCOMPARE(view()->state().studentSearch(), QString("ah"));

        // The header's refresh button reads what the store holds now.
        PulledData next;
        next.students = j(R"([{"id":7,"full_name":"Mahira","class_name":"7A"}])");
        await(store->savePulledData(std::move(next)));
        // Writing to the store tells no screen, so the old name is still expected until the button
        // is pressed.
        QCOMPARE(shownNames("studentList"), QStringList({"Ahmad Fauzi"}));
        QCOMPARE(find<QToolButton>("schoolDataRefresh")->toolTip(), QString("Segarkan Data Master"));
        QTest::mouseClick(find<QToolButton>("schoolDataRefresh"), Qt::LeftButton);
        // "Mahira" contains "ah" and is in 7A, so it passes the filters that are still set.
        QCOMPARE(shownNames("studentList"), QStringList({"Mahira"}));
    }

    void demoSchoolFromTheReferenceBackend()
    {
#ifndef DEVSERVER_BIN
        // Without the backend's path given at build time the test is reported as skipped, not as
        // passed.
        QSKIP("built without the reference backend");
#else
        DevserverProcess backend;
        // The backend's database lies in the test's temporary folder, so its data is not shared
        // with other runs.
        QVERIFY(backend.start(DEVSERVER_BIN, tmp->path() + "/server.sqlite"));
        // No saved session here: the login has to go through the real server, and the main window
        // appears after it.
        start(false);
        api->timeouts() = ApiTimeouts{}; // a real server: the program's own limits
        const Json login = await(api->login(backend.apiUrl(), "guru.bk", "bk12345"));
        QVERIFY2(login["success"].get<bool>(), login["message"].get<std::string>().c_str());
        // The window follows the login through the event loop; the fakes can be registered only
        // once it exists.
        QTRY_VERIFY(window() != nullptr);
        registerFakes();
        openTab();
        // The expected figure is taken from the api and not written down, so the demo data may
        // grow without breaking the test.
        const int students = int(api->studentsList().size());
        QVERIFY(students > 100);
        QCOMPARE(find<FigureCard>("cardTotalStudents")->figureText(), QString::number(students));
        QCOMPARE(find<FigureCard>("cardClasses")->figureText(), QString("9"));
        QCOMPARE(find<FigureCard>("cardTotalStudents")->line(), QString("9 Rombongan Belajar"));
        // The demo spells genders both ways; every student is one of the two.
        const int male = find<FigureCard>("cardMaleStudents")->figureText().toInt();
        const int female = find<FigureCard>("cardFemaleStudents")->figureText().toInt();
        // The sum shows that no spelling in the demo data fell through to neither gender, and the
        // next check that both occur.
        QCOMPARE(male + female, students);
        QVERIFY(male > 0 && female > 0);
        saveScreenshot(host.get(), "school_data_students_demo");

        QTest::mouseClick(find<SubViewButton>("schoolSubViewSchedules"), Qt::LeftButton);
        const int rows = int(api->schedulesList().size());
        QCOMPARE(find<SubViewButton>("schoolSubViewSchedules")->badgeText(), QString::number(rows));
        // With no filter set the list must have as many rows as the api delivers, so no record is
        // dropped on the way.
        QCOMPARE(find<QListView>("scheduleList")->model()->rowCount(), rows);
        saveScreenshot(host.get(), "school_data_schedules_demo");
        window()->ribbon()->setSelectedTab(1);
        QTest::mouseClick(find<QToolButton>("ribbonClass9"), Qt::LeftButton);
        // As with grade 8, the button for the grade picks its first class.
        QTRY_COMPARE(view()->state().scheduleClassFilter(), QString("9A"));
        QTest::mouseClick(find<QPushButton>("dayChip1"), Qt::LeftButton);
        const int monday = find<QListView>("scheduleList")->model()->rowCount();
        QVERIFY(monday > 0);
        // More than none and fewer than the full schedule: class and day really narrow the list
        // without emptying it.
        QVERIFY(monday < rows);
        saveScreenshot(host.get(), "school_data_schedules_demo_9a_senin");
#endif
    }
};

// Widgets, clicks and painting need a full QApplication, unlike the tests of the state alone.
QTEST_MAIN(TestSchoolDataView)
#include "test_school_data_view.moc"
