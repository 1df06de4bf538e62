// The "Rujukan & SP" tab through the real window: ribbon commands, cards and their buttons, the three
// dialogs, and what the service and the local database hold afterwards.
#include "gui_support.h"
#include "text_recorder.h"
#include "screens/main_counselor_window.h"
#include "profile_request_spy.h"
#include "service_test_base.h"
#include "tarvo_counselor_app.h"
#include "utils/clock.h"
#include "views/interventions/intervention_cards.h"
#include "views/interventions/intervention_dialogs.h"
#include "views/interventions/ribbon_interventions_view.h"
#include "widgets/office_ribbon_bar.h"
#include "widgets/student_selector_field.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QPointer>
#include <QtTest>

namespace {
// Keeps the test data readable as raw string literals, so the records can be written as plain JSON
// without escaping the quotes.
Json j(const char* text)
{
    return json::parse(text);
}

// Stands in for the cases view, which another part of the program provides.
struct FakeCasesView : CasesViewHandle {
    // Holds the students in the order their cases were asked for. The tests check its size as well
    // as its first entry, so one click that opened two cases would show.
    std::vector<StudentRef> opened;
    void openNewCaseDialog(const StudentRef& student) override { opened.push_back(student); }
    void filterByCategory(const QString&) override {}
    void filterByStatus(const QString&) override {}
    void selectCaseById(qint64) override {}
    void refreshCases() override {}
};

// Returns a pointer into the list it was given, so the result lasts no longer than that list.
// Callers dereference it directly, which means the id has to be present. Ids compare as JSON
// values: the number 3 does not match the text "3", and a record without an id compares as null.
const Json* findById(const Json& list, qint64 id)
{
    for (const auto& r : list)
        if (r.value("id", Json()) == Json(id))
            return &r;
    return nullptr;
}

QString text(const Json& record, const char* key)
{
    return json::qs(json::firstText(record, {key}, "<none>"));
}

// The records' order matters: the tests address cards by row, so row 2 of the referrals is Citra's
// record and row 0 of the appointments is the anonymous one. Inserting a record in the middle
// shifts the rows that the clicks and comparisons rely on.
PulledData school()
{
    PulledData p;
    // The three students differ in parent_name: empty for Ani, filled for Budi and left out for
    // Citra. The summons test picks Citra and then Budi to see when the parent field is kept and
    // when it is overwritten.
    p.students = j(R"J([{"id":1,"full_name":"Ani Lestari","nis":"2025001","class_name":"7A","parent_name":""},
                       {"id":2,"full_name":"Budi Santoso","nis":"2025002","class_name":"8B","parent_name":"Bapak Hasan"},
                       {"id":3,"full_name":"Citra Dewi","nis":"2025003","class_name":"9C"}])J");
    // Ani's referral names its teacher in a nested referring_teacher object, the other two in a
    // flat referrer_name, so both shapes get read. Budi's status "selesai" makes his the handled
    // one. The delimiter J is needed because texts such as (Wali Kelas 7A) are followed by a
    // quote, which would end a plain raw literal.
    p.referrals = j(R"J([
        {"id":1,"student_name":"Ani Lestari","referring_teacher":{"name":"Bu Sari Handayani (Wali Kelas 7A)"},
         "reason":"Tiga hari tidak masuk tanpa keterangan; orang tua sulit dihubungi.","urgency":"high",
         "status":"pending","date":"2025-03-03"},
        {"id":2,"student_name":"Budi Santoso","referrer_name":"Pak Joko Susilo (Guru Mapel IPA)",
         "reason":"Sering tidak mengerjakan PR dan tidak fokus saat pelajaran.","urgency":"medium",
         "status":"selesai","date":"2025-02-27"},
        {"id":3,"student_name":"Citra Dewi","referrer_name":"Pak Joko Susilo (Guru Mapel IPA)",
         "reason":"Kedapatan menyontek saat penilaian tengah semester; sudah dibicarakan dengan wali kelas dan orang tua diminta datang untuk membahas langkah pembinaan bersama guru BK serta kesepakatan belajar di rumah selama satu bulan ke depan.",
         "urgency":"low","status":"pending","date":"2025-02-20"}])J");
    // The first appointment is anonymous, pending and without a reply; the second has a reply and
    // the status "disetujui", which the response dialog does not list. The height comparison, the
    // dialog's initial choice and the missing "Profil" button depend on these differences.
    p.appointments = j(R"J([
        {"id":11,"student_name":"Rani Putri","student_class":"8A","preferred_date":"2025-03-05",
         "preferred_time_slot":"Istirahat","topic_category":"curhat_pribadi","brief_message":"",
         "is_anonymous":true,"status":"pending","counselor_reply":""},
        {"id":12,"student_name":"Dodi Pratama","student_class":"9B","preferred_date":"2025-03-06",
         "preferred_time_slot":"Pulang Sekolah","topic_category":"karir",
         "brief_message":"Saya bingung mau lanjut ke SMA atau SMK setelah lulus.","status":"disetujui",
         "counselor_reply":"Baik, kita bahas hari Kamis."},
        {"id":13,"student_name":"Eka Saputra","student_class":"7C","preferred_date":"2025-03-07",
         "preferred_time_slot":"Jam Kosong","topic_category":"sosial",
         "brief_message":"Ada teman yang terus mengejek saya di grup kelas.","status":"rejected",
         "counselor_reply":"Mohon maaf, Ibu ada rapat. Silakan ajukan hari lain."}])J");
    // The two statuses differ in their first letter alone: "selesai" still offers the "attended"
    // button, "Selesai" does not. Making them alike would break the button checks in the summons
    // test.
    p.parentCalls = j(R"J([
        {"id":21,"student_name":"Fajar Nugroho","class":"8C","call_number":"SP-104/BK/2025","call_date":"2025-03-10",
         "reason":"Akumulasi poin pelanggaran kedisiplinan telah mencapai batas SP-1.","status":"selesai",
         "parent_name":"Ibu Wulan"},
        {"id":22,"student_name":"Gita Maharani","class":"9A","call_number":"SP-099/BK/2025","call_date":"2025-02-12",
         "reason":"Ketidakhadiran tanpa keterangan selama satu minggu.","status":"Selesai","parent_name":"Bapak Yusuf"}])J");
    // One visit, so that a newly saved one brings the list to two cards, with the new card at row
    // 0.
    p.homeVisits = j(R"J([
        {"id":31,"student_name":"Hendra Wijaya","class":"8A","visit_date":"2025-02-28","counselor":"Bu Rina Kartika, S.Pd.",
         "findings":"Rumah jauh dari sekolah (7 km) dan siswa berjalan kaki; keterlambatan bukan karena malas.",
         "status":"Selesai"}])J");
    return p;
}
} // namespace

// Each test calls start() with the data it needs, then finds widgets by object name and works them
// with simulated mouse and keyboard input. Results are checked at several levels: what the window
// shows, what the service and its store hold, what is queued for sending and what the database
// file contains. Renaming an object name in the views therefore breaks tests here.
class TestInterventionsView : public ServiceTestBase {
    Q_OBJECT

    std::unique_ptr<QWidget> host;
    // Owned by host through the Qt parent link, so it is not deleted here. After cleanup() it
    // dangles until the next start() sets it again; window(), view() and dialog() may be used only
    // in between.
    TarvoCounselorApp* root = nullptr;
    FakeCasesView cases;

    // Fills the store first and builds the service and the window on top of it, so the app comes
    // up with a session and its data already in place instead of signing in. It runs once per test
    // or data row.
    void start(const PulledData& data)
    {
        await(store->savePulledData(data));
        // The name and nip come back later in expected values: the summons letter must end with
        // "Bu Rina Kartika, S.Pd." and "NIP. 1977", and a saved home visit carries the same name
        // as its counselor. The api_url points at the test's own server.
        await(store->saveAuthSession(json::parse(
            QStringLiteral(
                R"({"token":"t","api_url":"%1","user":{"id":9,"name":"Bu Rina Kartika, S.Pd.","nip":"1977"},)"
                R"("school":{"id":1,"name":"SMP Negeri 3 Sorenda"}})")
                .arg(server->apiUrl())
                .toStdString())));
        // Made after both saves, because the service restores its session from this store.
        api = std::make_unique<ApiService>(*store);
        host = std::make_unique<QWidget>();
        host->setObjectName("WINHOST_RUNNER_WIN32_WINDOW");
        // The dialog fitting test measures against this height of 720, so changing it changes what
        // that test means.
        host->resize(1280, 720);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TarvoCounselorApp(*api, host.get());
        layout->addWidget(root);
        host->show();
        // The restore has to finish and the posted events have to run before window() is used
        // below.
        await(api->whenRestored());
        QCoreApplication::processEvents();
        // Qt Test runs all the test functions on one object, so this member would otherwise keep
        // the students of an earlier test, and the checks for exactly one opened case would fail.
        cases.opened.clear();
        window()->viewAt(
            2); // the tab's own view registers its handle when made: made before the fake replaces it
        // The window gets a plain pointer to a member of the test object. That is sound because
        // cleanup() destroys the window while the test object lives on.
        window()->setCasesView(&cases);
    }

    MainCounselorWindow* window() const { return root->mainWindow(); }
    // Page 4 is the interventions tab, page 2 the cases tab. The cast gives null if a view of
    // another type sits at that index, so a reordering of the tabs shows up at the first use of
    // the result.
    RibbonInterventionsView* view() const
    {
        return qobject_cast<RibbonInterventionsView*>(window()->viewAt(4));
    }
    // Goes through the ribbon's own tab button instead of calling a setter, so the window's
    // reaction to a real click is part of what is tested.
    void showTab() { QTest::mouseClick(window()->findChild<QToolButton*>("ribbonTab4"), Qt::LeftButton); }
    // Takes the object name of the sub-tab's button. The events are processed before returning so
    // that the list behind it is shown and laid out by the time a test asks for card or button
    // rectangles.
    void showSubTab(const char* name)
    {
        QTest::mouseClick(view()->findChild<QToolButton*>(name), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Searches all descendants of the main window and gives null when there is none of that name
    // and type. A dialog that is closing but not yet deleted is still found, which is why tests
    // wait for the old one to go before opening another of the same name.
    template <typename T> T* dialog(const char* name) const { return window()->findChild<T*>(name); }

    // Whether a child widget shows entirely inside its dialog's rectangle.
    static bool shownInside(QWidget* child, QWidget* dialog)
    {
        if (!child || !child->isVisible())
            return false;
        // The child's corner is mapped into the dialog's coordinates and its whole rectangle must
        // fit. A button of 80 x 30 at (600, 500) covers rows 500 to 529, so in a dialog 520 px
        // tall it fails although its upper part can be seen.
        const QRect r(child->mapTo(dialog, QPoint(0, 0)), child->size());
        return dialog->rect().contains(r);
    }

    // The point where a card paints the start of a text (found among what the list paints).
    static std::optional<QPoint> whereTextStarts(CardListView* list, const QString& start)
    {
        // Looks at the texts as they are really painted, so a start that the card cuts off or
        // leaves out is not found. The point lies 6 px right of the text's left edge and 4 px
        // above its baseline, on the first letters: left 20 and baseline 100 give (26, 96).
        for (const auto& item : TextRecorder::textsOf(list->viewport()))
            if (item.text.startsWith(start))
                return QPoint(int(item.left()) + 6, int(item.baseline.y()) - 4);
        // Callers have to check for this before using the point.
        return std::nullopt;
    }
    // Reads the bar anew at each call, so a QTRY_ comparison around it keeps polling until the
    // expected notice arrives.
    QString notice() const { return window()->noticeBar()->text(); }

    // Presses a painted button of a card.
    bool clickCard(int subTab, int row, const char* button)
    {
        // The row is the card's position in the list as currently filtered, not the index of the
        // record in the stored collection.
        CardListView* list = view()->list(subTab);
        // The rectangle is in viewport coordinates, so the card has to be scrolled into view
        // before it is asked for; otherwise the click could land outside the viewport.
        list->scrollTo(list->model()->index(row, 0));
        const QRect r = list->buttonRect(row, button);
        // An empty rectangle means that the card does not offer this button. Nothing is clicked
        // then, and the profile test uses the false result as its expected answer for the
        // anonymous card.
        if (r.isEmpty())
            return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        return true;
    }
    // Neither scrolls nor clicks, so it can be asked before and after an action without disturbing
    // the list.
    bool hasButton(int subTab, int row, const char* button) const
    {
        return !view()->list(subTab)->buttonRect(row, button).isEmpty();
    }
    // Reads the file from disk at each call, so a QTRY_ comparison sees a write that lands late.
    // Comparing with this, and not just with the store in memory, shows that a change was really
    // persisted. The result is a copy that callers may keep.
    Json savedFile(const char* collection) const
    {
        return readJson(dir() + "/local_database.json")[collection];
    }
    // Picks a student the way a counselor does: type part of the name, Down to the first
    // suggestion, Return to take it. "Citra" matches one student in school(), so the pick is Citra
    // Dewi. Setting the text directly would skip the suggestions.
    void chooseStudent(StudentSelectorField* picker, const QString& query)
    {
        QWidget* dlg = picker->window();
        dlg->activateWindow();
        // Keyboard focus needs an active window. On failure the macro leaves this helper but not
        // the calling test, whose own comparisons then fail as well.
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        picker->nameEdit()->setFocus();
        picker->nameEdit()->clear();
        QTest::keyClicks(picker->nameEdit(), query);
        QTest::keyClick(picker->nameEdit(), Qt::Key_Down);
        QTest::keyClick(picker->nameEdit(), Qt::Key_Return);
    }

private slots:
    // Runs once, before the first test, so every window in the tests is built with the theme
    // already applied.
    void initTestCase() { TarvoCounselorApp::applyTheme(); }
    // Qt Test calls this before every test function and again for each data row, so no row sees
    // the records or the queue of another.
    void init() { setUpService(); }
    // Runs after a failed test too. The window was built on a reference to the service, so it has
    // to be destroyed before the service is torn down; the other order would leave widgets
    // pointing at freed objects.
    void cleanup()
    {
        host.reset();
        tearDownService();
    }

    // An empty noticeText means that no notice is checked. For the rows with a dialogName the test
    // ends once the dialog is visible, so their filter value is not compared.
    void ribbonCommandsLand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("noticeText");
        QTest::addColumn<QString>("dialogName");
        QTest::newRow("subject teachers") << "ribbonRefMapel"
                                          << "Guru Mapel"
                                          << ""
                                          << "";
        QTest::newRow("homeroom teachers") << "ribbonRefWali"
                                           << "Wali Kelas"
                                           << ""
                                           << "";
        QTest::newRow("accept") << "ribbonRefAccept"
                                << "Semua"
                                << "Pilih salah satu rujukan masuk untuk Terima & Disposisi"
                                << "";
        QTest::newRow("summons") << "ribbonParentCall"
                                 << "Semua"
                                 << ""
                                 << "parentCallDialog";
        QTest::newRow("home visit") << "ribbonHomeVisit"
                                    << "Semua"
                                    << ""
                                    << "homeVisitDialog";
    }
    void ribbonCommandsLand()
    {
        QFETCH(QString, button);
        QFETCH(QString, filter);
        QFETCH(QString, noticeText);
        QFETCH(QString, dialogName);
        start(school());
        // Taken after start(), which itself writes the database, so that any later difference
        // comes from the ribbon command.
        const QByteArray before = readBytes(dir() + "/local_database.json");
        view()->state().setSubTab(2); // start elsewhere, so the move to the referrals shows
        // Brings up the ribbon page that holds the button, so the click reaches a visible widget.
        window()->ribbon()->setSelectedTab(4);
        QTest::mouseClick(window()->findChild<QToolButton*>(button), Qt::LeftButton);
        QCOMPARE(window()->selectedTab(), 4);
        if (!dialogName.isEmpty()) {
            // The lookup stands inside the macro because the dialog may not exist at the first
            // try. The first half guards the second against null.
            QTRY_VERIFY(window()->findChild<QDialog*>(dialogName) &&
                        window()->findChild<QDialog*>(dialogName)->isVisible());
            return;
        }
        // The command has to move the view from sub-tab 2, set above, to 0. The move may land
        // after the click returns, hence the polling; the checks after it can then compare at
        // once.
        QTRY_COMPARE(view()->state().subTab(), 0);
        QCOMPARE(view()->state().referralRoleFilter(), filter);
        auto* bar = view()->findChild<QWidget*>("referralFilterBar");
        // The bar is tied to the filter: shown for "Guru Mapel" and "Wali Kelas", hidden for
        // "Semua".
        QCOMPARE(bar->isVisible(), filter != "Semua");
        if (filter != "Semua")
            QCOMPARE(view()->findChild<QLabel*>("referralFilterText")->text(), "Filter Rujukan: " + filter);
        if (!noticeText.isEmpty()) {
            QCOMPARE(notice(), noticeText);
            QCOMPARE(window()->noticeBar()->kind(), NoticeBar::Kind::Neutral);
            // The ribbon's "Terima & Disposisi" accepts nothing by itself.
            QCOMPARE(readBytes(dir() + "/local_database.json"), before);
            // An unchanged file is not enough: a change waiting to be sent would count here.
            QCOMPARE(api->pendingCount(), 0);
        }
    }

    // The cards' painted buttons by the keyboard and for a screen reader: the arrow keys move the current
    // card, Shift+F10 opens the menu of its buttons, Enter shows its whole text.
    void cardCommandsByKeyboard()
    {
        start(school());
        showTab();
        CardListView* list = view()->list(0);
        list->setFocus(Qt::TabFocusReason); // the first card is current when the list takes the focus
        // From row 0, two presses lead to row 2, Citra's pending referral.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 2);
        // Triggers the named entry and returns all the entries of the menu, so one comparison
        // checks both the offer and its order. A pending referral has three entries; the handled
        // one further down has two.
        QCOMPARE(runFromRowMenu(list, "Terima & Disposisi"),
                 QStringList({"Profil", "Terima & Disposisi", "Buka Kasus Siswa"}));
        QTRY_COMPARE(text(*findById(savedFile("referrals"), 3), "status"), QString("accepted"));
        // Record 1 is pending too, so it would have changed if the menu had acted on the first
        // card instead of the current one.
        QCOMPARE(text(*findById(savedFile("referrals"), 1), "status"), QString("pending"));
        // A handled referral offers no "Terima & Disposisi".
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(runFromRowMenu(list, "Buka Kasus Siswa"), QStringList({"Profil", "Buka Kasus Siswa"}));
        // A case opening leads to the cases tab, which is why the interventions tab is shown again
        // below.
        QTRY_COMPARE(cases.opened.size(), size_t(1));
        QCOMPARE(cases.opened[0].studentName, QString("Budi Santoso"));

        // Enter shows the current card's whole text.
        showTab();
        QTest::qWait(50); // the tab reloads its cards when shown
        list->setFocus(Qt::TabFocusReason);
        // Back to the first card whatever row is current after the reload, so that two presses of
        // Down lead to row 2 again.
        QTest::keyClick(list, Qt::Key_PageUp);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::keyClick(list, Qt::Key_Return);
        QDialog* full = nullptr;
        // The assignment inside the macro repeats the lookup at each poll, and afterwards full
        // points to the visible dialog.
        QTRY_VERIFY((full = window()->findChild<QDialog*>("cardFullTextDialog")) && full->isVisible());
        const QString shownText = full->findChild<QPlainTextEdit*>("cardFullText")->toPlainText();
        QVERIFY2(shownText.contains("Kedapatan menyontek"), qPrintable(shownText));
        QTest::keyClick(full, Qt::Key_Escape);
        // Waits for the dialog to be gone from the window's children, not merely hidden.
        QTRY_VERIFY(!window()->findChild<QDialog*>("cardFullTextDialog"));

        // A screen reader meets each card as a list item named by its texts, with the buttons as actions.
        const AccessibleRow first = accessibleRow(list, 0);
        QCOMPARE(first.role, QAccessible::ListItem);
        QVERIFY2(first.name.startsWith("Ani Lestari") && first.name.contains("Tiga hari tidak masuk"),
                 qPrintable(first.name));
        QVERIFY(first.actions.contains("Terima & Disposisi"));
        // Takes the accessibility route to the command instead of the mouse or the menu, and must
        // have the same effect on the saved record.
        QVERIFY(doAccessibleAction(list, 0, "Terima & Disposisi"));
        QTRY_COMPARE(text(*findById(savedFile("referrals"), 1), "status"), QString("accepted"));
        // The card's actions have to follow its new status, so that a screen reader is not offered
        // a command for a referral that is already handled.
        QTRY_VERIFY(!accessibleRow(list, 0).actions.contains("Terima & Disposisi"));
    }

    void referralsFilterAcceptAndOpenCase()
    {
        start(school());
        showTab();
        CardListView* list = view()->list(0);
        QCOMPARE(list->model()->rowCount(), 3);
        // Rows 0 and 1 stand for the two cases: pending offers "accept", handled does not, while
        // "openCase" stays available on a handled one.
        QVERIFY(hasButton(0, 0, "accept"));
        QVERIFY(!hasButton(0, 1, "accept")); // "selesai" is handled
        QVERIFY(hasButton(0, 1, "openCase"));
        saveScreenshot(host.get(), "interventions_referrals");

        // The homeroom filter keeps the subject teacher's referral whose reason mentions the homeroom
        // teacher.
        window()->ribbon()->setSelectedTab(4);
        QTest::mouseClick(window()->findChild<QToolButton*>("ribbonRefWali"), Qt::LeftButton);
        // Three cards become two. Ani's stays through her teacher, "Wali Kelas 7A", and Citra's
        // through the words "wali kelas" in its reason, so letter case does not matter. Budi's has
        // neither, which moves Citra from row 2 to row 1.
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(1, 0).data().toString(), QString("Citra Dewi"));
        saveScreenshot(host.get(), "interventions_referrals_filtered");
        // No referral in school() has this role, so the list empties although records exist. The
        // message must then speak of the filter and not claim that there are no referrals.
        view()->filterReferralRole("Kepala Sekolah");
        QVERIFY(view()->findChild<QWidget*>("referralsEmpty")->isVisible());
        QCOMPARE(view()->findChild<QLabel*>("referralsEmptyTitle")->text(),
                 QString("Tidak ada rujukan sesuai filter."));
        saveScreenshot(host.get(), "interventions_referrals_filter_empty");
        QTest::mouseClick(view()->findChild<QPushButton*>("referralShowAll"), Qt::LeftButton);
        QCOMPARE(view()->state().referralRoleFilter(), QString("Semua"));
        // With the filter gone, rows and records line up again, so row 2 below is Citra's
        // referral.
        QCOMPARE(list->model()->rowCount(), 3);
        QVERIFY(!view()->findChild<QWidget*>("referralFilterBar")->isVisible());

        QVERIFY(clickCard(0, 2, "accept"));
        // The save finishes after the click returns, so the notice is polled for. Once it is
        // there, the store and the file are expected to be up to date and are compared without
        // waiting.
        QTRY_COMPARE(notice(), QString("Rujukan diterima & dialokasikan ke layanan BK"));
        QCOMPARE(window()->noticeBar()->kind(), NoticeBar::Kind::Success);
        QCOMPARE(text(*findById(api->store().referrals(), 3), "status"), QString("accepted"));
        QCOMPARE(text(*findById(savedFile("referrals"), 3), "status"), QString("accepted"));
        // The other pending referral must be untouched.
        QCOMPARE(text(*findById(savedFile("referrals"), 1), "status"), QString("pending"));
        // One click must queue exactly one change for the server, with the referral's id as the
        // number it was stored as.
        const Json queue = store->pendingQueue();
        QCOMPARE(queue.size(), size_t(1));
        QCOMPARE(text(queue[0], "entity_type"), QString("referral_status"));
        QCOMPARE(queue[0]["payload"]["referral_id"], Json(3));
        // The card must lose its button in place: row 2 is still the same referral, now with the
        // new status.
        QVERIFY(!hasButton(0, 2, "accept"));
        QCOMPARE(view()->state().visibleReferral(2).status, QString("accepted"));

        QVERIFY(clickCard(0, 1, "openCase"));
        QTRY_COMPARE(cases.opened.size(), size_t(1));
        // The cases tab is selected along with the request, so the counselor sees where the case
        // is being opened.
        QCOMPARE(window()->selectedTab(), 2);
        QCOMPARE(cases.opened[0].studentName, QString("Budi Santoso"));
        // The referral records hold no class and no student id. The class is passed on as "-" and
        // the id as an empty optional, instead of a made-up value.
        QCOMPARE(cases.opened[0].studentClass, QString("-"));
        QVERIFY(!cases.opened[0].studentId);
    }

    // Records whose ids are text: each card's action reaches its own record with the id as stored; a card
    // whose record has gone says so in red instead of reporting success.
    void cardActionsOnTextIds_data()
    {
        // idKey is the name under which the queued change carries the record's id; it differs for
        // each collection, as the rows show.
        QTest::addColumn<int>("subTab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("idKey");
        QTest::newRow("referral") << 0 << "accept" << "referrals" << "Rujukan diterima & dialokasikan ke layanan BK"
                                  << "referral_id";
        QTest::newRow("appointment") << 1 << "respond" << "appointments" << "Tanggapan janji temu berhasil diperbarui!"
                                     << "appointment_id";
        QTest::newRow("summons") << 2 << "attended" << "parent_calls"
                                 << "Surat Panggilan ditandai selesai (orang tua hadir)." << "call_id";
    }
    void cardActionsOnTextIds()
    {
        QFETCH(int, subTab);
        QFETCH(QString, button);
        QFETCH(QString, collection);
        QFETCH(QString, success);
        QFETCH(QString, idKey);
        // Builds two records that share their status, so an action on the wrong one would show up
        // in the comparisons. A single arg() fills both places marked %1.
        auto records = [](const char* status) {
            return j((QStringLiteral(R"([{"id":"abc-7","student_name":"Ani","status":"%1"},)"
                                     R"({"id":"abc-8","student_name":"Budi","status":"%1"}])").arg(status))
                         .toUtf8()
                         .constData());
        };
        // The collections not set here stay unset in the pull. Only the three that have card
        // actions under test are given.
        PulledData p;
        p.referrals = records("pending");
        p.appointments = records("pending");
        // An open summons has this status, not "pending", and a card in this state offers
        // "attended".
        p.parentCalls = records("Dijadwalkan");
        start(p);
        showTab();
        // Indexed by subTab, so the order has to match the view's numbering 0, 1, 2.
        const char* subTabs[] = {"subTabReferrals", "subTabAppointments", "subTabParentCalls"};
        showSubTab(subTabs[subTab]);
        // Performs the row's action on one card, including the response dialog where there is one.
        // A failed check inside returns from the lambda, not from the test.
        auto act = [&](int row) {
            QTRY_VERIFY(!dialog<QDialog>("appointmentResponseDialog")); // the previous one has gone
            // Overwrites the bar first. Otherwise a notice left by the previous action could
            // satisfy the next comparison before the new action has done anything.
            window()->noticeBar()->showNotice("-", NoticeBar::Kind::Neutral, 4000);
            QVERIFY(clickCard(subTab, row, button.toUtf8().constData()));
            // Only the appointment row opens this dialog; it is saved with its prefilled values.
            // For the other two the lookup gives null, and the click on the card was already the
            // whole action.
            if (auto* d = dialog<AppointmentResponseDialog>("appointmentResponseDialog"))
                QTest::mouseClick(d->findChild<QPushButton*>("responseSave"), Qt::LeftButton);
        };
        const std::string key = collection.toStdString();
        // Reads the status from the store at each call and gives null when no record has this id.
        auto statusOf = [&](const char* id) {
            for (const Json& r : store->value(key))
                if (r["id"] == Json(id))
                    return r["status"];
            return Json();
        };
        const Json before = statusOf("abc-7");
        // Acts on the second card on purpose: code that fell back to the first record, for example
        // by turning both text ids into the same number, would change "abc-7" and fail below.
        act(1);
        QTRY_COMPARE(notice(), success);
        QCOMPARE(window()->noticeBar()->kind(), NoticeBar::Kind::Success);
        QVERIFY(statusOf("abc-8") != before);
        QCOMPARE(statusOf("abc-7"), before);
        // The id must reach the queue as the text "abc-8", not converted to a number.
        QCOMPARE(store->pendingQueue().back()["payload"][idKey.toStdString()], Json("abc-8"));

        // A pull without the record while its card is shown.
        PulledData gone;
        // Only the collection under test is replaced. For appointments the pull brings another
        // record, "lain", so the action meets a filled collection that lacks its id; the other two
        // rows meet an empty one.
        if (collection == "referrals")
            gone.referrals = Json::array();
        else if (collection == "appointments")
            gone.appointments = j(R"([{"id":"lain","status":"pending"}])");
        else
            gone.parentCalls = Json::array();
        // Goes straight into the store without a window refresh, so the view still shows the old
        // cards and row 0 is still "abc-7".
        await(store->savePulledData(gone));
        // Counted after the pull, because the successful action has already queued a change.
        const int queued = store->pendingCount();
        act(0);
        QTRY_COMPARE(notice(), QString("Data tidak ditemukan di database lokal; tidak ada yang diubah."));
        QCOMPARE(window()->noticeBar()->kind(), NoticeBar::Kind::Failure);
        // A failed action must not leave anything queued for a record that no longer exists here.
        QCOMPARE(store->pendingCount(), queued);
    }

    void appointmentsRespondAndOpenCase()
    {
        start(school());
        showTab();
        showSubTab("subTabAppointments");
        CardListView* list = view()->list(1);
        // The card hides the name Rani Putri, which the record does contain.
        QCOMPARE(list->model()->index(0, 0).data().toString(), QString("Anonim (Siswa Rahasia)"));
        // A card with the counselor's reply is taller by the reply's line.
        QCOMPARE(list->visualRect(list->model()->index(1, 0)).height() -
                     list->visualRect(list->model()->index(0, 0)).height(),
                 24);
        saveScreenshot(host.get(), "interventions_appointments");

        // "disetujui" is none of the three choices: no choice shown, saving keeps it and stores the reply.
        QVERIFY(clickCard(1, 1, "respond"));
        // Looked up without waiting: the dialog exists as soon as the click on the card has been
        // handled.
        auto* d = dialog<AppointmentResponseDialog>("appointmentResponseDialog");
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel*>("dialogTitle")->text(), QString("Tanggapi Janji Temu (Dodi Pratama)"));
        QCOMPARE(d->findChild<QLabel*>("appointmentStudent")->text(), QString("Siswa: Dodi Pratama (9B)"));
        QCOMPARE(d->findChild<QLabel*>("appointmentPlan")->text(),
                 QString("Rencana Waktu: 2025-03-06 (Pulang Sekolah)"));
        QCOMPARE(d->statusBox()->currentIndex(), -1);
        QCOMPARE(d->replyEdit()->toPlainText(), QString("Baik, kita bahas hari Kamis."));
        // The spaces at both ends are there to be trimmed; the saved reply is expected without
        // them.
        d->replyEdit()->setPlainText("  Silakan datang ke Ruang BK hari Kamis jam 10.  ");
        saveScreenshot(d, "dialog_appointment_response");
        QTest::mouseClick(d->findChild<QPushButton*>("responseSave"), Qt::LeftButton);
        QTRY_COMPARE(notice(), QString("Tanggapan janji temu berhasil diperbarui!"));
        // Copied out of the list at once, because the list returned by savedFile() is gone at the
        // end of this statement.
        const Json saved = *findById(savedFile("appointments"), 12);
        QCOMPARE(text(saved, "status"), QString("disetujui"));
        QCOMPARE(text(saved, "counselor_reply"), QString("Silakan datang ke Ruang BK hari Kamis jam 10."));
        // The view must have reloaded its cards from the saved record, so both hold the same
        // trimmed text.
        QCOMPARE(view()->state().appointment(1).counselorReply, text(saved, "counselor_reply"));

        // The anonymous student's actual name is shown in the dialog; a pending one starts at "confirmed".
        QTRY_VERIFY(!dialog<QDialog>("appointmentResponseDialog"));
        QVERIFY(clickCard(1, 0, "respond"));
        d = dialog<AppointmentResponseDialog>("appointmentResponseDialog");
        QCOMPARE(d->findChild<QLabel*>("dialogTitle")->text(), QString("Tanggapi Janji Temu (Rani Putri)"));
        QCOMPARE(d->statusBox()->currentData().toString(), QString("confirmed"));
        // The stored reply is empty, so the dialog offers a ready-made text; the stored reply of
        // the previous card was shown as it was.
        QVERIFY(d->replyEdit()->toPlainText().startsWith("Baik ananda, jadwal konseling disetujui."));
        QTest::mouseClick(d->findChild<QPushButton*>("dialogCancel"), Qt::LeftButton);
        // The one pending change is the reply saved above, so a count of 2 would mean that
        // cancelling had saved something.
        QCOMPARE(api->pendingCount(), 1); // "Batal" saves nothing
        QCOMPARE(text(*findById(api->store().appointments(), 11), "status"), QString("pending"));

        QVERIFY(clickCard(1, 0, "openCase"));
        QTRY_COMPARE(cases.opened.size(), size_t(1));
        // Opening a case passes the real name and class of the anonymous student, since a case
        // cannot be kept for the placeholder shown on the card.
        QCOMPARE(cases.opened[0].studentName, QString("Rani Putri"));
        QCOMPARE(cases.opened[0].studentClass, QString("8A"));
    }

    void summonsWithPickerDraftIssueAndAttend()
    {
        start(school());
        window()->ribbon()->setSelectedTab(4);
        QTest::mouseClick(window()->findChild<QToolButton*>("ribbonParentCall"), Qt::LeftButton);
        QTRY_VERIFY(dialog<ParentCallDialog>("parentCallDialog"));
        auto* d = dialog<ParentCallDialog>("parentCallDialog");
        // Opened without a student: the first student is preselected.
        QCOMPARE(d->picker()->nameEdit()->text(), QString("Ani Lestari"));
        QCOMPARE(d->picker()->classEdit()->text(), QString("7A"));
        // The dialog holds the student's id as JSON, just as it was stored, so it compares with
        // the number 1 and not with a text.
        QCOMPARE(d->studentId(), Json(1));
        QCOMPARE(d->dateEdit()->text(), Clock::todayIso());
        saveScreenshot(d, "dialog_parent_call");

        // A student with a parent name fills it; one without keeps what was typed.
        d->parentEdit()->setText("Ibu Sari");
        // Citra has no parent_name, so the typed "Ibu Sari" must survive. Budi, chosen next, has
        // one and replaces it with "Bapak Hasan".
        chooseStudent(d->picker(), "Citra");
        QCOMPARE(d->studentId(), Json(3));
        QCOMPARE(d->parentEdit()->text(), QString("Ibu Sari"));
        chooseStudent(d->picker(), "Budi");
        QCOMPARE(d->picker()->nameEdit()->text(), QString("Budi Santoso"));
        QCOMPARE(d->picker()->classEdit()->text(), QString("8B"));
        QCOMPARE(d->studentId(), Json(2));
        QCOMPARE(d->parentEdit()->text(), QString("Bapak Hasan"));

        // The letter appears with the draft; until then the dialog shows the form alone.
        QVERIFY(!d->letterPanel()->isVisible());
        QTest::mouseClick(d->findChild<QPushButton*>("aiDraftButton"), Qt::LeftButton);
        // The draft also fills the reason, with the chosen student's name set into it, so the form
        // can be issued without typing one.
        QCOMPARE(d->reasonEdit()->toPlainText(), QString("Pendampingan terpadu dan pembinaan perkembangan "
                                                         "belajar serta penguatan motivasi ananda Budi "
                                                         "Santoso di lingkungan sekolah."));
        QVERIFY(d->letterPanel()->isVisible());
        // Kept to compare with the clipboard, which must receive exactly the text shown. The
        // greeting puts the parent field's text unchanged after "Bapak/Ibu", hence "Bapak/Ibu
        // Bapak Hasan".
        const QString letter = d->letterView()->toPlainText();
        QVERIFY(letter.startsWith(
            "Yth. Bapak/Ibu Bapak Hasan\nOrang Tua / Wali dari Ananda Budi Santoso (Kelas 8B)"));
        QVERIFY(letter.contains("Hari/Tanggal : " + Clock::todayIso()));
        // The signature comes from the signed-in user of start(), not from the form.
        QVERIFY(letter.endsWith("Bu Rina Kartika, S.Pd.\nNIP. 1977"));
        QTest::mouseClick(d->findChild<QPushButton*>("copyLetterButton"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), letter);
        saveScreenshot(d, "dialog_parent_call_ai_letter");

        // The dialog closes and deletes itself, so it is only looked at through a guard.
        QPointer<ParentCallDialog> open(d);
        QTest::mouseClick(d->findChild<QPushButton*>("issueButton"), Qt::LeftButton);
        QTRY_COMPARE(notice(), QString("Surat Panggilan Orang Tua berhasil diterbitkan!"));
        // Either outcome is fine: already deleted, so the guard is null, or closed and waiting for
        // deletion. From here on d must not be used.
        QVERIFY(!open || !open->isVisible());
        // A new summons goes to the front of the collection, ahead of the two from school().
        const Json call = savedFile("parent_calls")[0];
        QCOMPARE(text(call, "student_name"), QString("Budi Santoso"));
        QCOMPARE(text(call, "class"), QString("8B"));
        QCOMPARE(text(call, "parent_name"), QString("Bapak Hasan"));
        QCOMPARE(text(call, "call_date"), Clock::todayIso());
        QCOMPARE(text(call, "status"), QString("Dijadwalkan"));
        // Six digits and a four-digit year, as in SP-123456/BK/2025. The existing numbers, such as
        // SP-104/BK/2025, do not match, so this also shows that the record looked at is the new
        // one.
        QVERIFY(QRegularExpression("^SP-\\d{6}/BK/\\d{4}$").match(text(call, "call_number")).hasMatch());
        // The picker knew the id 2, yet the saved record refers to the student by name and class
        // without a student_id.
        QVERIFY(!call.contains("student_id"));
        QCOMPARE(api->getParentCalls().front().callNumber, text(call, "call_number"));

        showTab();
        showSubTab("subTabParentCalls");
        // Two from school() and the one just issued, which takes row 0 and moves the others to
        // rows 1 and 2.
        QCOMPARE(view()->list(2)->model()->rowCount(), 3);
        QVERIFY(hasButton(2, 1, "attended")); // "selesai" in lower case is not attended
        QVERIFY(!hasButton(2, 2, "attended"));
        saveScreenshot(host.get(), "interventions_parent_calls");
        QVERIFY(clickCard(2, 0, "attended"));
        QTRY_COMPARE(notice(), QString("Surat Panggilan ditandai selesai (orang tua hadir)."));
        // The button writes "Selesai" with a capital, the spelling that removes it from the card.
        QCOMPARE(text(savedFile("parent_calls")[0], "status"), QString("Selesai"));
        QVERIFY(!hasButton(2, 0, "attended"));
        // The issuing queued a change before, so the status change is looked for at the end of the
        // queue.
        QCOMPARE(text(store->pendingQueue().back(), "entity_type"), QString("parent_call_status"));
    }

    // The column "name" is what the dialog must show. In the first row it equals the given name,
    // although Gita is not among the students; in the second there is nobody to preselect and it
    // stays empty.
    void summonsOpenings_data()
    {
        QTest::addColumn<bool>("withStudents");
        QTest::addColumn<QString>("givenName");
        QTest::addColumn<QString>("name");
        QTest::newRow("radar card: given student, no preselection") << true << "Gita Maharani"
                                                                    << "Gita Maharani";
        QTest::newRow("ribbon, no students") << false << ""
                                             << "";
    }
    void summonsOpenings()
    {
        QFETCH(bool, withStudents);
        QFETCH(QString, givenName);
        QFETCH(QString, name);
        PulledData p = school();
        if (!withStudents)
            p.students = Json::array();
        start(p);
        // Called directly with a name, a class and no id. The class goes along only when a name is
        // given.
        window()->_handleNewParentCall({givenName, givenName.isEmpty() ? "" : "9A", std::nullopt});
        QTRY_VERIFY(dialog<ParentCallDialog>("parentCallDialog"));
        auto* d = dialog<ParentCallDialog>("parentCallDialog");
        QCOMPARE(window()->selectedTab(), 4);
        QCOMPARE(d->picker()->nameEdit()->text(), name);
        // Without an id from the caller and without a pick from the list, the id stays null; it is
        // not guessed from the name.
        QCOMPARE(d->studentId(), Json(nullptr));

        // Refused while the name or the reason is empty; the dialog stays open with what was typed.
        d->parentEdit()->setText("  ");
        QTest::mouseClick(d->findChild<QPushButton*>("issueButton"), Qt::LeftButton);
        // Compared without polling: the refusal is decided during the click. The reason is empty
        // in both rows, and in the second the name is too, so both reach the same message.
        QCOMPARE(notice(), QString("Nama siswa dan alasan panggilan wajib diisi!"));
        QCOMPARE(window()->noticeBar()->kind(), NoticeBar::Kind::Failure);
        QVERIFY(d->isVisible());
        QCOMPARE(api->pendingCount(), 0);
        // What follows fills the form by hand, which is the interesting case when there is no
        // student to choose from.
        if (withStudents)
            return;
        saveScreenshot(host.get(), "dialog_parent_call_refused");
        // A name that matches no record is accepted; a student need not be in the list to be
        // summoned.
        d->picker()->nameEdit()->setText("Joko");
        d->reasonEdit()->setPlainText("Poin pelanggaran 30");
        // The date is free text: it is trimmed but not turned into a calendar date, so "Senin
        // pagi" is stored as it stands.
        d->dateEdit()->setText(" Senin pagi ");
        QTest::mouseClick(d->findChild<QPushButton*>("issueButton"), Qt::LeftButton);
        QTRY_COMPARE(api->pendingCount(), 1);
        const Json call = api->store().parentCalls()[0];
        // The parent field still holds the two spaces set before the refusal. Blank counts as
        // empty, so the general form of address is stored; the class, left empty, becomes "-".
        QCOMPARE(text(call, "parent_name"), QString("Orang Tua / Wali"));
        QCOMPARE(text(call, "class"), QString("-"));
        QCOMPARE(text(call, "call_date"), QString("Senin pagi"));
    }

    // The summons dialog by keyboard: it opens on the parent's name (the first student is in the fields),
    // Tab walks the form in order, a click on "AI Draf Empatik" or on the blank form leaves the caret in the
    // reason, Escape issues nothing, and Enter in the parent's name issues the letter.
    void summonsByKeyboard()
    {
        start(school());
        showTab();
        const QString database = dir() + "/local_database.json";
        // Compared after Escape, to show that drafting and leaving the dialog writes nothing.
        const QByteArray before = readBytes(database);
        QTest::mouseClick(view()->findChild<QPushButton*>("headerNewParentCall"), Qt::LeftButton);
        // A guarded pointer, because the dialog goes away on Escape and is then asked for once
        // more.
        QPointer<ParentCallDialog> d = dialog<ParentCallDialog>("parentCallDialog");
        QVERIFY(d);
        // Focus arrives after the window is shown and activated, so it is polled for.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->parentEdit()));
        // Starts with the field after the parent's name and ends on the parent's name again, so
        // eight presses prove that the order is a closed circle with no other stop in it.
        const QStringList order = {"callDateEdit",  "aiDraftButton",   "reasonEdit",       "dialogCancel",
                                   "issueButton",   "studentNameEdit", "studentClassEdit", "parentNameEdit"};
        for (const QString& next : order) {
            // The key goes to whichever widget has the focus at that moment, as a real key press
            // would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), next);
        }

        // Puts the caret into the reason first, so the two clicks that follow can show that
        // neither of them takes it away.
        QTest::mouseClick(d->reasonEdit(), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>("aiDraftButton"), Qt::LeftButton);
        QVERIFY(d->letterPanel()->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->reasonEdit()));
        // The point (1, 1) lies in the corner of the form, off its fields.
        QTest::mouseClick(d->findChild<QWidget*>("dialogBodyContent"), Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->reasonEdit()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!d || !d->isVisible());
        // Gives a late write the time to happen before the file is compared.
        QTest::qWait(20);
        QCOMPARE(readBytes(database), before);
        QCOMPARE(api->pendingCount(), 0);

        QTest::mouseClick(view()->findChild<QPushButton*>("headerNewParentCall"), Qt::LeftButton);
        d = dialog<ParentCallDialog>("parentCallDialog");
        QVERIFY(d);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->parentEdit()));
        QTest::mouseClick(d->reasonEdit(), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), "Sering bolos");
        QTest::mouseClick(d->parentEdit(), Qt::LeftButton);
        // Selects what the field already holds, so the typing replaces it instead of adding to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "Ibu Sri Wahyuni");
        // Issues from a single-line field; the reason is a multi-line editor, where the same key
        // would belong to the text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(notice(), QString("Surat Panggilan Orang Tua berhasil diterbitkan!"));
        QCOMPARE(text(savedFile("parent_calls")[0], "parent_name"), QString("Ibu Sri Wahyuni"));
        // The typed reason must be saved as it stands, since no draft was asked for in this second
        // dialog.
        QCOMPARE(text(savedFile("parent_calls")[0], "reason"), QString("Sering bolos"));
    }

    void homeVisitRefusalAndSave()
    {
        start(school());
        showTab();
        QTest::mouseClick(view()->findChild<QPushButton*>("headerNewHomeVisit"), Qt::LeftButton);
        auto* d = dialog<HomeVisitDialog>("homeVisitDialog");
        QVERIFY(d);
        QCOMPARE(d->picker()->nameEdit()->text(), QString("Ani Lestari"));
        QCOMPARE(d->dateEdit()->text(), Clock::todayIso());
        saveScreenshot(d, "dialog_home_visit");
        // Clearing the class shows that it is not required: the refusal below comes from the empty
        // findings, and the later save stores "-" for the class.
        d->picker()->classEdit()->clear();
        QTest::mouseClick(d->findChild<QPushButton*>("saveVisitButton"), Qt::LeftButton);
        QCOMPARE(notice(), QString("Nama siswa dan temuan kunjungan wajib diisi!"));
        QVERIFY(d->isVisible());
        QCOMPARE(api->pendingCount(), 0);

        // Completes the same dialog after its refusal, with the preselected student still in it.
        d->findingsEdit()->setPlainText(
            "Orang tua kooperatif dan bersedia membatasi gawai setelah pukul 21.00.");
        QTest::mouseClick(d->findChild<QPushButton*>("saveVisitButton"), Qt::LeftButton);
        QTRY_COMPARE(notice(), QString("Catatan kunjungan rumah berhasil disimpan!"));
        // New visits go to the front too, so index 0 is the one just saved.
        const Json visit = savedFile("home_visits")[0];
        QCOMPARE(text(visit, "student_name"), QString("Ani Lestari"));
        QCOMPARE(text(visit, "class"), QString("-"));
        // The counselor is not typed into the form but taken from the session, so both the
        // service's value and the name given in start() are compared.
        QCOMPARE(text(visit, "counselor"), api->counselorName());
        QCOMPARE(text(visit, "counselor"), QString("Bu Rina Kartika, S.Pd."));
        QCOMPARE(text(visit, "status"), QString("Selesai"));
        QCOMPARE(text(visit, "visit_date"), Clock::todayIso());
        showSubTab("subTabHomeVisits");
        // One visit from school() and the new one, shown without an explicit refresh of the
        // window.
        QCOMPARE(view()->list(3)->model()->rowCount(), 2);
        QCOMPARE(view()->list(3)->model()->index(0, 0).data().toString(), QString("Ani Lestari"));
        saveScreenshot(host.get(), "interventions_home_visits");
    }

    // After "AI Draf Empatik" the summons dialog holds the letter too; it stays within the 720 px window
    // with its buttons in view, and the letter can be scrolled to.
    void summonsDialogStaysOnTheScreenWithTheLetter()
    {
        start(school());
        showTab();
        QTest::mouseClick(view()->findChild<QPushButton*>("headerNewParentCall"), Qt::LeftButton);
        auto* d = dialog<ParentCallDialog>("parentCallDialog");
        QVERIFY(d);
        // Sizes and positions mean little before the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QTest::mouseClick(d->findChild<QPushButton*>("aiDraftButton"), Qt::LeftButton);
        // The draft adds the letter panel, so the layout has to settle before the dialog is
        // measured.
        QCoreApplication::processEvents();
        QVERIFY(d->letterPanel()->isVisible());
        saveScreenshot(d, "dialog_parent_call_ai_letter_fit");
        saveScreenshot(host.get(), "interventions_parent_call_ai_letter_window");
        // The frame's height includes the title bar, so this is the room the dialog really takes
        // up; the next check compares its inner height with the main window.
        QVERIFY2(d->frameGeometry().height() <= 720,
                 qPrintable(QString("dialog %1 px tall").arg(d->frameGeometry().height())));
        QVERIFY(d->height() <= host->height());
        // If the whole dialog scrolled, the letter could push these two out of view; both have to
        // stay visible while the fields and the letter share the remaining room.
        for (const char* button : {"issueButton", "dialogCancel"})
            QVERIFY2(shownInside(d->findChild<QPushButton*>(button), d), button);
        // The letter is in view (scrolled to when it does not fit with the fields).
        QWidget* letter = d->letterView();
        // An empty region would mean that the letter is scrolled or clipped away completely. A
        // part of it in view is enough here.
        QVERIFY(!letter->visibleRegion().isEmpty());

        // Issuing still works from the fitted dialog.
        QTest::mouseClick(d->findChild<QPushButton*>("issueButton"), Qt::LeftButton);
        // Goes through without typing, since the draft has filled the reason and the first student
        // is preselected.
        QTRY_COMPARE(notice(), QString("Surat Panggilan Orang Tua berhasil diterbitkan!"));
    }

    // A refusal shows inside the dialog that refused, where the counselor is looking; the dialog stays open.
    void refusalsShowInsideTheDialog_data()
    {
        // Except for the last column, which is the expected message, the columns are object names,
        // so one test body can drive two different dialogs.
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("summons without a reason") << "headerNewParentCall"
                                                  << "parentCallDialog"
                                                  << "reasonEdit"
                                                  << "issueButton"
                                                  << "Nama siswa dan alasan panggilan wajib diisi!";
        QTest::newRow("home visit without findings") << "headerNewHomeVisit"
                                                     << "homeVisitDialog"
                                                     << "findingsEdit"
                                                     << "saveVisitButton"
                                                     << "Nama siswa dan temuan kunjungan wajib diisi!";
    }
    void refusalsShowInsideTheDialog()
    {
        QFETCH(QString, opener);
        QFETCH(QString, dialogName);
        QFETCH(QString, emptied);
        QFETCH(QString, confirm);
        QFETCH(QString, refusal);
        start(school());
        showTab();
        QTest::mouseClick(view()->findChild<QPushButton*>(opener), Qt::LeftButton);
        auto* d = window()->findChild<QDialog*>(dialogName);
        QVERIFY(d);
        QVERIFY(QTest::qWaitForWindowExposed(d));
        // Hides the helper text() inside this function, so that helper cannot be called from here
        // on.
        auto* text = d->findChild<QPlainTextEdit*>(emptied);
        text->setFocus();
        // Selects and deletes whatever is there, so the field is empty even if the dialog opened
        // with a text in it.
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Delete);
        QTest::mouseClick(d->findChild<QPushButton*>(confirm), Qt::LeftButton);
        QVERIFY(d->isVisible());
        // Looked up inside the dialog, not the window, because the message has to appear there.
        auto* line = d->findChild<QLabel*>("dialogNotice");
        QVERIFY2(line, "the dialog has no notice line");
        QCOMPARE(line->text(), refusal);
        QVERIFY(shownInside(line, d));
        saveScreenshot(d, "dialog_refusal_" + dialogName);
        QCOMPARE(api->pendingCount(), 0);
    }

    // A reason, a message, findings or a reply longer than the card shows can be read whole: in the
    // tooltip over it, and in a dialog a double click opens.
    void longCardTextsCanBeReadWhole_data()
    {
        // shownStart is what the card paints at the beginning of the text, for the reply including
        // its label "Balasan Konselor: ". ending is the end of the full text, which the card must
        // cut off.
        QTest::addColumn<int>("subTab");
        QTest::addColumn<QString>("tabButton");
        QTest::addColumn<QString>("shownStart");
        QTest::addColumn<QString>("ending");
        QTest::newRow("referral reason") << 0 << "subTabReferrals"
                                         << "Kedapatan menyontek"
                                         << "kesepakatan belajar di rumah selama satu bulan ke depan.";
        QTest::newRow("counselor reply") << 1 << "subTabAppointments"
                                         << "Balasan Konselor: Silakan"
                                         << "bawa juga buku catatan harianmu ya.";
        QTest::newRow("parent call reason") << 2 << "subTabParentCalls"
                                            << "Akumulasi poin"
                                            << "dan rencana pembinaan satu semester.";
        QTest::newRow("home visit findings") << 3 << "subTabHomeVisits"
                                             << "Rumah jauh"
                                             << "dan akan dipantau wali kelas setiap pekan.";
    }
    void longCardTextsCanBeReadWhole()
    {
        QFETCH(int, subTab);
        QFETCH(QString, tabButton);
        QFETCH(QString, shownStart);
        QFETCH(QString, ending);
        PulledData p = school();
        // Longer than two lines of the widest card.
        const std::string tail = " Catatan tambahan untuk pembahasan lebih lanjut bersama semua pihak yang terkait "
                                 "dengan perkembangan ananda di sekolah maupun di rumah, termasuk jadwal belajar, "
                                 "kebiasaan tidur, penggunaan gawai, hubungan dengan teman sebaya, kegiatan "
                                 "ekstrakurikuler yang diikuti, serta dukungan keluarga dalam menyelesaikan tugas, ";
        (*p.appointments)[1]["counselor_reply"] =
            "Silakan datang hari Kamis." + tail + "bawa juga buku catatan harianmu ya.";
        (*p.parentCalls)[0]["reason"] = "Akumulasi poin pelanggaran kedisiplinan telah mencapai batas SP-1." + tail +
                                     "dan rencana pembinaan satu semester.";
        (*p.homeVisits)[0]["findings"] = "Rumah jauh dari sekolah (7 km) dan siswa berjalan kaki." + tail +
                                      "dan akan dipantau wali kelas setiap pekan.";
        start(p);
        showTab();
        showSubTab(qPrintable(tabButton));
        CardListView* list = view()->list(subTab);
        QVERIFY(list->isVisible());
        // The same point serves for the tooltip and the double click, so both are tried on the
        // text itself.
        const auto at = whereTextStarts(list, shownStart);
        QVERIFY2(at, "the text is not painted");
        // What the card shows is cut: the ending is not among the painted texts.
        for (const auto& item : TextRecorder::textsOf(list->viewport()))
            QVERIFY(!item.text.contains(ending));

        // Sent directly to the viewport, so the test does not depend on hovering and its delay.
        // The event carries the position twice, within the viewport and on the screen.
        QHelpEvent help(QEvent::ToolTip, *at, list->viewport()->mapToGlobal(*at));
        QApplication::sendEvent(list->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // The tooltip holds escaped HTML, so the expected ending is escaped in the same way before
        // it is searched for.
        QVERIFY2(QToolTip::text().contains(ending.toHtmlEscaped()), qPrintable(QToolTip::text()));
        // Removed before the double click, so that it does not linger over the next step.
        QToolTip::hideText();

        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, *at);
        QDialog* full = nullptr;
        QTRY_VERIFY((full = window()->findChild<QDialog*>("cardFullTextDialog")) && full->isVisible());
        auto* shown = full->findChild<QPlainTextEdit*>("cardFullText");
        QVERIFY(shown);
        QVERIFY(shown->toPlainText().contains(ending));
        // The text is there to be read and copied, not edited; typing into it must not look like a
        // way to change the record.
        QVERIFY(shown->isReadOnly());
        saveScreenshot(full, "dialog_card_full_text_" + tabButton);
        QTest::mouseClick(full->findChild<QPushButton*>("cardFullTextClose"), Qt::LeftButton);
        QTRY_VERIFY(!window()->findChild<QDialog*>("cardFullTextDialog"));
        QCOMPARE(api->pendingCount(), 0); // reading changes nothing
    }

    // A card's "Profil" button and Ctrl+Return on the current card ask for the card's student, the id as
    // stored; an anonymous appointment offers neither.
    void cardsOpenTheProfile_data()
    {
        // A key has the form id|name|class with the id written as JSON: 501 for a number, "s-22"
        // with its quotes for a text, null where the record has none. A referral has no class, so
        // its key ends with the bar.
        QTest::addColumn<int>("subTab");
        QTest::addColumn<QString>("subTabButton");
        QTest::addColumn<QString>("firstCard");  // "Profil" on the first card; empty: the card has none
        QTest::addColumn<QString>("secondCard"); // Ctrl+Return on the second card
        QTest::newRow("referrals") << 0 << "subTabReferrals" << "501|Ani Lestari|" << "null|Budi Santoso|";
        QTest::newRow("appointments, the first anonymous")
            << 1 << "subTabAppointments" << "" << "null|Dodi Pratama|9B";
        QTest::newRow("summons") << 2 << "subTabParentCalls" << "null|Fajar Nugroho|8C" << R"("s-22"|Gita Maharani|9A)";
        QTest::newRow("home visits") << 3 << "subTabHomeVisits" << "null|Hendra Wijaya|8A" << "7|Intan Permata|7B";
    }
    void cardsOpenTheProfile()
    {
        QFETCH(int, subTab);
        QFETCH(QString, subTabButton);
        QFETCH(QString, firstCard);
        QFETCH(QString, secondCard);
        // Gives ids to some of the cards and leaves others without, so both forms of the key
        // occur. The added visit also provides the second home visit card that the test needs.
        PulledData data = school();
        (*data.referrals)[0]["student_id"] = 501;
        (*data.parentCalls)[1]["student_id"] = "s-22";
        data.homeVisits->push_back(j(R"({"id":32,"student_id":7,"student_name":"Intan Permata","class":"7B",
                                         "visit_date":"2025-03-01","findings":"Orang tua bekerja di luar kota.","status":"Selesai"})"));
        start(data);
        showTab();
        showSubTab(subTabButton.toLatin1().constData());
        CardListView* list = view()->list(subTab);
        QVERIFY(list->isVisible());
        // Made after the window is up and before the first click, so it holds just the requests of
        // this test.
        ProfileRequestSpy spy;

        // On the anonymous card the click must find no button and return false, and the spy must
        // then stay empty.
        QCOMPARE(clickCard(subTab, 0, "profile"), !firstCard.isEmpty());
        QCOMPARE(spy.keys(), firstCard.isEmpty() ? QStringList() : QStringList{firstCard});
        QVERIFY(clickCard(subTab, 1, "profile"));
        // One request for each card that has the button: with an anonymous first card there is a
        // single one, otherwise two.
        QCOMPARE(spy.keys().size(), firstCard.isEmpty() ? 1 : 2);
        QCOMPARE(spy.keys().last(), secondCard);

        // The keyboard: a click on the first card's text makes it current, Down the second.
        spy.clear();
        const QRect first = list->visualRect(list->model()->index(0, 0));
        // A third of the way across and 14 px below the top edge: for a card at left 10 and 900 px
        // wide that is x = 310.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(first.left() + first.width() / 3, first.top() + 14));
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(spy.keys(), firstCard.isEmpty() ? QStringList() : QStringList{firstCard});
        // Cleared so that the last comparison sees the second card's request alone.
        spy.clear();
        QTest::keyClick(list, Qt::Key_Down);
        // This is the Enter of the numeric keypad, a different key code from Return, and it has to
        // work as well.
        QTest::keyClick(list, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(spy.keys(), QStringList{secondCard});
    }

    void emptyStates_data()
    {
        // "empty" is the object name of the placeholder; its two labels carry the same name with
        // Title and Hint added, which is how the test finds them.
        QTest::addColumn<QString>("subTab");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::newRow("referrals") << "subTabReferrals"
                                   << "referralsEmpty"
                                   << "Tidak ada rujukan siswa masuk saat ini."
                                   << "Rujukan dari guru mapel atau wali kelas akan otomatis tampil di sini.";
        QTest::newRow("appointments")
            << "subTabAppointments"
            << "appointmentsEmpty"
            << "Belum ada janji temu siswa mandiri yang diajukan."
            << "Siswa dapat memesan sesi konseling / curhat online secara mandiri via "
               "aplikasi Tarvo Siswa Android & Web.";
        QTest::newRow("parent calls")
            << "subTabParentCalls"
            << "parentCallsEmpty"
            << "Belum ada Surat Panggilan Orang Tua yang diterbitkan."
            << "Klik tombol \"Buat Surat Panggilan\" untuk menerbitkan surat pemanggilan resmi.";
        QTest::newRow("home visits")
            << "subTabHomeVisits"
            << "homeVisitsEmpty"
            << "Belum ada catatan kunjungan rumah (Home Visit)."
            << "Klik tombol \"Catat Home Visit\" untuk mendokumentasikan kunjungan ke "
               "kediaman siswa.";
    }
    void emptyStates()
    {
        QFETCH(QString, subTab);
        QFETCH(QString, empty);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        // A pull without any collection set, which is not the same as collections that are present
        // but empty; each sub-tab must still show its placeholder.
        start({});
        showTab();
        showSubTab(qPrintable(subTab));
        QVERIFY(view()->findChild<QWidget*>(empty)->isVisible());
        QCOMPARE(view()->findChild<QLabel*>(empty + "Title")->text(), title);
        QCOMPARE(view()->findChild<QLabel*>(empty + "Hint")->text(), hint);
        saveScreenshot(host.get(), "interventions_" + empty);

        // A change elsewhere shows here after the window's refresh.
        PulledData p = school();
        await(store->savePulledData(p));
        // The save alone must not change the view: it does not follow the store by itself. This
        // check keeps the next one meaningful, since the cards then appear because of the refresh.
        QVERIFY(view()->findChild<QWidget*>(empty)->isVisible());
        window()->_onRefresh();
        QVERIFY(!view()->findChild<QWidget*>(empty)->isVisible());
    }
};

QTEST_MAIN(TestInterventionsView)
#include "test_interventions_view.moc"
