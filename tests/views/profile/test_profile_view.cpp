/*
 * Drives the counselor window with simulated keys and clicks over a small fixed school, and checks
 * what the student profile shows and where it leads. Each test calls start(), which fixes the
 * clock, stores the session and the school's data, and only then builds the service and the window
 * on top of them. From there a profile is opened through the Ctrl+K box or a profile request, and
 * the timeline model and named labels are compared with values worked out from the fixture. The
 * tests thus depend on the exact dates, ids and counts in school(); cleanup() removes the window
 * before the service.
 */
#include "gui_support.h"
#include "service_test_base.h"
#include "screens/main_counselor_window.h"
#include "tarvo_counselor_app.h"
#include "utils/clock.h"
#include "views/cases/ribbon_cases_view.h"
#include "views/interventions/intervention_cards.h"
#include "views/interventions/ribbon_interventions_view.h"
#include "views/profile/profile_requests.h"
#include "views/profile/quick_open_box.h"
#include "views/profile/student_profile_panel.h"
#include "widgets/student_selector_field.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Siti has a long history in every collection; Rudi has none; two students share the name Budi.
PulledData school()
{
    PulledData p;
    p.students = json::parse(R"J([
      {"id": 1, "full_name": "Siti Aminah", "class_name": "9C", "nis": "2024001", "nisn": "0091", "gender": "P", "parent_phone": "0812-1"},
      {"id": 2, "full_name": "Rudi Hartono", "class_name": "8A", "nis": "2024002", "gender": "L"},
      {"id": 3, "full_name": "Budi Santoso", "class_name": "7A", "nis": "2024003", "gender": "L"},
      {"id": 4, "full_name": "Budi Santoso", "class_name": "8B", "nis": "2024004", "gender": "L"}
    ])J");
    // The total is the sum of Siti's two point records below, 30 + 25 = 55. Change them together,
    // since the tests expect 55 in the profile heading.
    p.atRisk = json::parse(R"J([{"student_id": 1, "name": "Siti Aminah", "class_name": "9C", "total_points": 55}])J");
    Json cases = Json::array();
    // Gives cases 40 and 41 with sessions 500 to 502 and 510 to 512. Sessions fall on the 10th to
    // 12th of February for the first case and of March for the second, so the last one,
    // 2026-03-12, is the newest record in the whole school.
    for (int c = 0; c < 2; ++c) {
        Json sessions = Json::array();
        for (int s = 0; s < 3; ++s)
            sessions.push_back({{"id", 500 + c * 10 + s},
                                {"session_type", "Konseling Individu"},
                                {"session_notes", "Catatan sesi " + std::to_string(s + 1) + "\nbaris kedua"},
                                {"counseling_date", "2026-0" + std::to_string(c + 2) + "-1" + std::to_string(s)}});
        cases.push_back({{"id", 40 + c},
                         {"student_id", 1},
                         {"student_name", "Siti Aminah"},
                         {"student_class", "9C"},
                         {"case_title", c == 0 ? "Sulit berkonsentrasi" : "Konflik dengan teman"},
                         {"category", "Belajar"},
                         {"status", "in_progress"},
                         {"case_date", "2026-0" + std::to_string(c + 2) + "-01"},
                         {"sessions", sessions}});
    }
    // Belongs to the Budi of class 7A and has no sessions, so it adds a single entry to his
    // timeline and none to the other Budi's.
    cases.push_back({{"id", 49}, {"student_id", 3}, {"student_name", "Budi Santoso"}, {"student_class", "7A"},
                     {"case_title", "Kasus Budi"}, {"case_date", "2026-01-05"}});
    p.cases = cases;
    // Referral 70 has no referrer, which exercises the fallback title "Rujukan dari Guru / Wali
    // Kelas".
    p.referrals = json::parse(R"J([
      {"id": 70, "student_id": 3, "student_name": "Budi Santoso", "reason": "Lain", "date": "2026-03-01"},
      {"id": 71, "student_id": 1, "student_name": "Siti Aminah", "referrer_name": "Bu Rina", "reason": "Menangis di kelas", "status": "pending", "date": "2026-03-02"}
    ])J");
    p.appointments = json::parse(R"J([
      {"id": 80, "student_id": 1, "student_name": "Siti Aminah", "student_class": "9C", "topic_category": "belajar", "status": "selesai", "preferred_date": "2026-03-05"}
    ])J");
    // Summonses carry no student_id, so they can be tied to a student by name and class alone.
    // Number 91 is also where the profile's parent name, "Ibu Halimah", comes from, as Siti's own
    // record has just the phone.
    p.parentCalls = json::parse(R"J([
      {"id": 90, "student_name": "Budi Santoso", "class": "8B", "call_number": "SP-01/BK", "call_date": "2026-02-01", "reason": "Bolos"},
      {"id": 91, "student_name": "Siti Aminah", "class": "9C", "call_number": "SP-02/BK", "call_date": "2026-03-06", "reason": "Nilai turun", "parent_name": "Ibu Halimah"}
    ])J");
    p.homeVisits = json::parse(R"J([
      {"id": 95, "student_name": "Siti Aminah", "class": "9C", "visit_date": "2026-03-07", "findings": "Orang tua bekerja di luar kota"}
    ])J");
    // Siti's oldest record: its date is where the profile's date filter is expected to begin.
    p.assessments = json::parse(R"J([
      {"id": 99, "student_id": 1, "student_name": "Siti Aminah", "student_class": "9C", "talent_area": "Auditori (Dominan)", "assessment_date": "2026-01-20"}
    ])J");
    // These records have a pending_id in place of an id, so the timeline must cope with points
    // that have no id of their own.
    p.pointRecords = json::parse(R"J([
      {"pending_id": "off_1_point", "student_id": 1, "student_name": "Siti Aminah", "student_class": "9C", "type": "violation", "points": 30, "notes": "Terlambat berulang", "date": "2026-03-03"},
      {"pending_id": "off_2_point", "student_id": 1, "student_name": "Siti Aminah", "student_class": "9C", "type": "violation", "points": 25, "notes": "Tidak memakai seragam", "date": "2026-03-04"}
    ])J");
    return p;
}

} // namespace

class TestProfileView : public ServiceTestBase {
    Q_OBJECT

    std::unique_ptr<QWidget> host;
    // Owned by host through Qt's parent link and never deleted here; start() sets it anew for each
    // test.
    TarvoCounselorApp* root = nullptr;

    MainCounselorWindow* window() const { return root->mainWindow(); }
    StudentProfilePanel* panel() const { return window()->profilePanel(); }
    // Searches the whole tree under host by object name. Callers use the result straight away, so
    // the warning is what tells which name was missing.
    template <typename T> T* find(const QString& name) const
    {
        T* w = host->findChild<T*>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }

    // The order matters: the clock, session and pulled data are in place before the service and
    // window are built, so the first thing shown already comes from the fixture. The restore is
    // then awaited and pending events handled before the main window is expected to exist.
    void start()
    {
        // Expected texts are computed from this day: "8 hari lalu" counts from 12 March to 20
        // March, and the date filter ends on it.
        Clock::fixAt(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
        saveSession();
        await(store->savePulledData(school()));
        api = std::make_unique<ApiService>(*store);
        host = std::make_unique<QWidget>();
        host->resize(1280, 720);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TarvoCounselorApp(*api, host.get());
        layout->addWidget(root);
        host->show();
        await(api->whenRestored());
        QCoreApplication::processEvents();
        QVERIFY(window());
        host->activateWindow();
        window()->setFocus();
    }

    // Ctrl+K, the query typed key by key, then Enter.
    void quickOpen(const QString& query)
    {
        QTest::keyClick(window(), Qt::Key_K, Qt::ControlModifier);
        QuickOpenBox* box = window()->quickOpenBox();
        QVERIFY(box && box->isVisible());
        // The box must take the focus by itself, so that a user can type at once. The keys below
        // are sent straight to the field and would not reveal a missing focus.
        QVERIFY(box->searchField()->hasFocus());
        QTest::keyClicks(box->searchField(), query);
        QTest::keyClick(box->searchField(), Qt::Key_Return);
        QVERIFY(!box->isVisible());
    }

    // Keeps the order of the model's rows, so comparing with a list also checks the sorting,
    // newest first.
    QStringList timelineTitles() const
    {
        QStringList out;
        for (int row = 0; row < panel()->timelineModel()->rowCount(); ++row)
            out << panel()->timelineModel()->entryAt(row)->title;
        return out;
    }

private slots:
    void initTestCase() { TarvoCounselorApp::applyTheme(); }
    void init() { setUpService(); }
    void cleanup()
    {
        // The window goes first because it was built on the service that tearDownService() then
        // takes down.
        host.reset();
        tearDownService();
    }

    // A sync while the box is open replaces the students (here in another order, one of them gone): the box
    // keeps the list it was opened on, and the student chosen is the one opened.
    void ctrlKAcrossASyncOpensTheStudentChosen()
    {
        start();
        QTest::keyClick(window(), Qt::Key_K, Qt::ControlModifier);
        QuickOpenBox* box = window()->quickOpenBox();
        QVERIFY(box && box->isVisible());
        QTest::keyClicks(box->searchField(), "rudi");

        // Rudi moves from index 1 to index 2 and index 1 becomes Siti, so a box that remembered
        // just a position in the stored list would open the wrong profile. The Budi of 7A is the
        // one left out.
        PulledData pulled;
        pulled.students = json::parse(R"J([
          {"id": 4, "full_name": "Budi Santoso", "class_name": "8B", "nis": "2024004", "gender": "L"},
          {"id": 1, "full_name": "Siti Aminah", "class_name": "9C", "nis": "2024001", "gender": "P"},
          {"id": 2, "full_name": "Rudi Hartono", "class_name": "8A", "nis": "2024002", "gender": "L"}
        ])J");
        await(store->savePulledData(pulled));
        // Lets notifications of the change reach the window before the box is checked; without it
        // Enter could be pressed ahead of them.
        QCoreApplication::processEvents();

        QVERIFY(box->isVisible());
        QTest::keyClick(box->searchField(), Qt::Key_Return);
        QVERIFY(!box->isVisible());
        QVERIFY(panel()->isVisible());
        QCOMPARE(find<QLabel>("profileName")->text(), QString("Rudi Hartono"));
        QCOMPARE(find<QLabel>("profileClass")->text(), QString("8A"));

        // Opened again, the box reads the list as stored now.
        quickOpen("siti");
        QCOMPARE(find<QLabel>("profileName")->text(), QString("Siti Aminah"));
    }

    void ctrlKFindsAStudentAndOpensTheWholeStory()
    {
        start();
        quickOpen("siti");
        QVERIFY(panel()->isVisible());
        QCOMPARE(panel()->geometry(), find<QWidget>("workArea")->geometry());
        QCOMPARE(find<QLabel>("profileName")->text(), QString("Siti Aminah"));
        QCOMPARE(find<QLabel>("profileClass")->text(), QString("9C"));
        // The gender code "P" from the record is shown as "Perempuan".
        QCOMPARE(find<QLabel>("profileIdentity")->text(), QString("NIS: 2024001  •  NISN: 0091  •  Perempuan"));
        // Joins two sources: the name comes from summons 91 and the telephone number from the
        // student's record.
        QCOMPARE(find<QLabel>("profileParent")->text(), QString("Orang tua/wali: Ibu Halimah  •  Telepon: 0812-1"));
        QVERIFY(find<QLabel>("profilePoints")->text().startsWith("55 Poin\nPeringatan (SP-2)"));
        // Taken from the newest session, 12 March. The fixed clock stands at 20 March, which makes
        // eight days.
        QCOMPARE(find<QLabel>("profileLastSeen")->text(), QString("Terakhir ditemui: 12 Maret 2026 (8 hari lalu)"));
        // 2 cases with 3 sessions each, 2 points, a referral, an appointment, a summons, a visit, an assessment.
        QCOMPARE(panel()->timelineModel()->rowCount(), 15);
        QCOMPARE(timelineTitles().first(), QString("Sesi: Konseling Individu"));
        QCOMPARE(panel()->timelineModel()->entryAt(0)->date, QString("2026-03-12"));
        QCOMPARE(find<QLabel>("profileCount")->text(), QString("15 catatan"));
        QVERIFY(panel()->timeline()->hasFocus());
        saveScreenshot(host.get(), "profile_long_history");

        // The box again, this time by NIS and a click on the row.
        QTest::keyClick(panel()->timeline(), Qt::Key_K, Qt::ControlModifier);
        // The window keeps one box and reuses it, so this pointer still serves for the Escape
        // checks further down.
        QuickOpenBox* box = window()->quickOpenBox();
        QTest::keyClicks(box->searchField(), "2024002");
        // Exactly one student has this NIS, so row 0 must be Rudi.
        QCOMPARE(box->list()->model()->rowCount(), 1);
        saveScreenshot(host.get(), "profile_quick_open");
        QRect row;
        // The list may not be laid out yet, and its rectangle is then empty. The condition stores
        // the rectangle and retries until it has a height, so the click below has a real target.
        QTRY_VERIFY((row = box->list()->visualRect(box->list()->model()->index(0, 0))).height() > 0);
        // Sent to the viewport because visualRect() gives viewport coordinates and an item view
        // takes its mouse events there.
        QTest::mouseClick(box->list()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(find<QLabel>("profileName")->text(), QString("Rudi Hartono"));
        // A student without records gets an empty model and a message in its place, not a hidden
        // panel.
        QCOMPARE(panel()->timelineModel()->rowCount(), 0);
        QVERIFY(find<QLabel>("profileEmpty")->isVisible());
        QCOMPARE(find<QLabel>("profileEmpty")->text(), QString("Belum ada riwayat untuk siswa ini."));
        QCOMPARE(find<QLabel>("profileLastSeen")->text(), QString("Belum pernah ditemui"));
        QCOMPARE(find<QLabel>("profilePoints")->text(), QString("0 Poin\nTanpa catatan poin"));
        saveScreenshot(host.get(), "profile_empty_history");

        // Escape closes the panel; the box closes with Escape too and leaves the panel as it was. Ctrl+K
        // opens the box even from a text field that would take the keys for itself.
        QTest::keyClick(panel()->timeline(), Qt::Key_Escape);
        QVERIFY(!panel()->isVisible());
        QTest::mouseClick(find<QWidget>("ribbonTab2"), Qt::LeftButton);
        auto* caseSearch = window()->viewAt(2)->findChild<QLineEdit*>();
        QVERIFY(caseSearch);
        caseSearch->setFocus();
        QTest::keyClicks(caseSearch, "abc");
        // With the cursor at the start, a Ctrl+K handled by the line edit would delete to the end
        // of the line and so wipe the text. That "abc" survives shows the shortcut was caught
        // before the field.
        QTest::keyClick(caseSearch, Qt::Key_Home);
        QTest::keyClick(caseSearch, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(box->isVisible());
        QCOMPARE(caseSearch->text(), QString("abc"));
        QTest::keyClick(box->searchField(), Qt::Key_Escape);
        QVERIFY(!box->isVisible());
        QVERIFY(!panel()->isVisible());
    }

    void sameNameStudentsAreTellApart()
    {
        start();
        quickOpen("8b"); // the class is matched too: only the second Budi
        QCOMPARE(find<QLabel>("profileClass")->text(), QString("8B"));
        // His summons names him by name and class only.
        QCOMPARE(timelineTitles(), QStringList({"Panggilan Orang Tua SP-01/BK"}));
        // Marks an entry tied to the student by name and class rather than by id, as the summons
        // has none.
        QVERIFY(panel()->timelineModel()->entryAt(0)->nameMatch);
        // Opens the other Budi directly by id. His timeline must hold referral 70 of 1 March
        // before case 49 of 5 January, and not the summons, which names class 8B.
        ProfileRequests::open({Json(3), "Budi Santoso", "7A"});
        QCOMPARE(find<QLabel>("profileClass")->text(), QString("7A"));
        QCOMPARE(timelineTitles(), QStringList({"Rujukan dari Guru / Wali Kelas", "Kasus Budi"}));
    }

    void aLongNameWithAnEmojiStaysInsideTheWindow()
    {
        start();
        // The repeated part alone adds 300 characters, far more than fits in a window 1280 pixels
        // wide.
        const QString longName = QString("Siti 😊 ") + QString("Nurhaliza ").repeated(30);
        // The id is a string that matches no student in the fixture, so the panel has to open from
        // the request's own name and class.
        ProfileRequests::open({Json("x-300"), longName, "9C"});
        QVERIFY(panel()->isVisible());
        QCOMPARE(panel()->width(), find<QWidget>("workArea")->width());
        // The close button and the points stay on the screen.
        auto* close = find<QPushButton>("profileClose");
        // Maps the button's right edge into host coordinates. A name that stretched the heading
        // would push that edge past the host's width.
        QVERIFY(close->mapTo(host.get(), QPoint(close->width(), 0)).x() <= host->width());
        QVERIFY(find<QLabel>("profileName")->toolTip().contains("😊"));
        saveScreenshot(host.get(), "profile_long_name");
    }

    void filtersByKindAndDateRange()
    {
        start();
        quickOpen("siti");
        auto* kind = find<QComboBox>("profileKindFilter");
        kind->setFocus();
        // "Poin" is the fourth item; the keyboard walks there.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(kind, Qt::Key_Down);
        // Newest first: the 25 points are dated 4 March and the 30 points 3 March.
        QCOMPARE(timelineTitles(), QStringList({"Pelanggaran +25", "Pelanggaran +30"}));
        QCOMPARE(find<QLabel>("profileCount")->text(), QString("2 dari 15 catatan"));
        // Home goes back to the first item, which lifts the kind filter, so the next checks see
        // the date range alone.
        QTest::keyClick(kind, Qt::Key_Home);
        // Tab moves on to the start of the range with its day selected; the date is typed over it.
        QTest::keyClick(kind, Qt::Key_Tab);
        auto* from = find<QDateEdit>("profileFrom");
        QVERIFY(from->hasFocus());
        QCOMPARE(from->date(), QDate(2026, 1, 20)); // the oldest record
        QCOMPARE(find<QDateEdit>("profileTo")->date(), QDate(2026, 3, 20)); // today
        // Typed as day, month and year without separators. The editor moves from one section to
        // the next as each fills up, giving 5 March 2026.
        QTest::keyClicks(from, "05032026");
        QCOMPARE(from->date(), QDate(2026, 3, 5));
        // The start day is included: the appointment of 5 March stays, while the points of 3 and 4
        // March and the referral of 2 March drop out. What remains is three March sessions, the
        // visit, the summons and the appointment, six in all.
        QCOMPARE(timelineTitles(), QStringList({"Sesi: Konseling Individu", "Sesi: Konseling Individu",
                                                "Sesi: Konseling Individu", "Kunjungan Rumah",
                                                "Panggilan Orang Tua SP-02/BK", "Janji Temu: belajar"}));
        QCOMPARE(find<QLabel>("profileCount")->text(), QString("6 dari 15 catatan"));
        // With a kind as well.
        QTest::keyClick(from, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(kind, Qt::Key_End); // "Asesmen": before the range
        QVERIFY(find<QLabel>("profileEmpty")->isVisible());
        // Differs from the text for a student with no history at all, so a user can tell that the
        // filter hides the records.
        QCOMPARE(find<QLabel>("profileEmpty")->text(), QString("Tidak ada riwayat yang cocok dengan filter."));
    }

    void anEntryOpensItsRecordAndTheProfileWaitsInTheStatusBar()
    {
        start();
        quickOpen("siti");
        // The summons: Enter on its row opens "Rujukan & SP" with its card selected.
        const int summons = timelineTitles().indexOf("Panggilan Orang Tua SP-02/BK");
        panel()->timeline()->setCurrentIndex(panel()->timelineModel()->index(summons));
        QTest::keyClick(panel()->timeline(), Qt::Key_Return);
        // Retried because the panel may hand the request on through the event loop, and the view
        // is then built and selected a little later.
        QTRY_COMPARE(window()->selectedTab(), 4);
        QVERIFY(!panel()->isVisible());
        auto* interventions = qobject_cast<RibbonInterventionsView*>(window()->viewAt(4));
        QTRY_COMPARE(interventions->state().subTab(), 2);
        // Summons 91 is the second one in the fixture, hence row 1. The list holds the summonses
        // of all students, not just Siti's.
        QTRY_COMPARE(interventions->list(2)->currentIndex().row(), 1);
        // Qt keeps the current index and the selection apart, so a card can be current without
        // being highlighted; both are checked.
        QVERIFY(interventions->list(2)->selectionModel()->isSelected(interventions->list(2)->currentIndex()));
        auto* back = find<QPushButton>("statusProfileReturn");
        QVERIFY(back->isVisible());
        QCOMPARE(back->text(), QString("Profil: Siti Aminah"));
        saveScreenshot(host.get(), "profile_entry_opened");

        // Back to the profile, then a double click on a session opens its case.
        QTest::mouseClick(back, Qt::LeftButton);
        QVERIFY(panel()->isVisible());
        QVERIFY(!back->isVisible());
        // indexOf() gives the first match, which is the newest session, 12 March. It belongs to
        // case 41, the id expected once the case is open.
        const int session = timelineTitles().indexOf("Sesi: Konseling Individu");
        QRect rect;
        QTRY_VERIFY((rect = panel()->timeline()->visualRect(panel()->timelineModel()->index(session))).height() > 0);
        // A double click is a click, then the second press.
        QTest::mouseClick(panel()->timeline()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(panel()->timeline()->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_COMPARE(window()->selectedTab(), 2);
        auto* cases = qobject_cast<RibbonCasesView*>(window()->viewAt(2));
        // The case is selected some time after the tab changes, so this waits for it before the
        // optional is dereferenced.
        QTRY_VERIFY(cases->state().selectedCase().has_value());
        QCOMPARE(cases->state().selectedCase()->id, 41);

        // A ribbon tab parks the profile as well.
        QTest::mouseClick(back, Qt::LeftButton);
        QTest::mouseClick(find<QWidget>("ribbonTab1"), Qt::LeftButton);
        QVERIFY(!panel()->isVisible());
        QVERIFY(back->isVisible());
    }

    void quickActionsOpenTheDialogsForTheStudent()
    {
        start();
        quickOpen("siti");
        QTest::mouseClick(find<QPushButton>("profileRecordPoint"), Qt::LeftButton);
        QTRY_COMPARE(window()->selectedTab(), 3);
        QTRY_VERIFY(host->findChild<QDialog*>("recordPointDialog"));
        auto* dialog = host->findChild<QDialog*>("recordPointDialog");
        auto* picker = dialog->findChild<StudentSelectorField*>();
        QVERIFY(picker);
        // The picker must arrive filled in with the profile's student, so that the point can't be
        // recorded for someone else by default.
        QCOMPARE(picker->nameEdit()->text(), QString("Siti Aminah"));
        QCOMPARE(picker->classEdit()->text(), QString("9C"));
        // The point saved while the profile waits in the status bar is in it when it comes back.
        const int weight = dialog->findChild<QLineEdit*>("pointWeight")->text().toInt();
        QVERIFY(weight > 0);
        QTest::keyClicks(dialog->findChild<QPlainTextEdit*>("pointNotes"), "Membolos jam ketiga");
        QTest::mouseClick(dialog->findChild<QPushButton*>("pointSave"), Qt::LeftButton);
        QTRY_VERIFY(!host->findChild<QDialog*>("recordPointDialog"));
        // Two records come from the fixture and the third is the one just saved.
        QTRY_COMPARE(store->pointRecords().size(), size_t(3));
        QTest::qWait(50); // every notification of the change has been handled while the profile was hidden
        QTest::mouseClick(find<QPushButton>("statusProfileReturn"), Qt::LeftButton);
        QVERIFY(panel()->isVisible());
        // The new point is made on the fixed day, 20 March, and so goes above the session of 12
        // March that was first until now.
        QCOMPARE(timelineTitles().first(), QString("Pelanggaran +%1").arg(weight));
        QCOMPARE(panel()->timelineModel()->entryAt(0)->detail, QString("Membolos jam ketiga"));
        QVERIFY(find<QLabel>("profilePoints")->text().startsWith(QString("%1 Poin").arg(55 + weight)));
        // The summary of the same student, from the profile.
        QTest::mouseClick(find<QPushButton>("statusProfileReturn"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>("profileSummary"), Qt::LeftButton);
        QDialog* summary = nullptr;
        // Looks the dialog up again on each try and keeps the pointer, since it may be created or
        // shown only after the click has returned.
        QTRY_VERIFY((summary = host->findChild<QDialog*>("studentSummaryDialog")) && summary->isVisible());
        saveScreenshot(host.get(), "profile_summary_dialog");
        // Closes the dialog within the test, before cleanup() destroys the window it belongs to.
        summary->reject();
    }
};

QTEST_MAIN(TestProfileView)
#include "test_profile_view.moc"
