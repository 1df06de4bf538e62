// The "Kasus & Sesi" tab driven through the real workspace: list, filters, detail pane, status actions,
// deletion, the case and session dialogs, the assistant's dialogs, and every command that lands here.
#include "devserver_process.h"
#include "gui_support.h"
#include "screens/main_counselor_window.h"
#include "profile_request_spy.h"
#include "service_test_base.h"
#include "services/content/ai_counselor_service.h"
#include "tarvo_counselor_app.h"
#include "views/cases/assistant_dialogs.h"
#include "views/cases/case_detail_pane.h"
#include "views/cases/case_dialogs.h"
#include "views/cases/case_list_model.h"
#include "views/cases/ribbon_cases_view.h"
#include "views/home/ribbon_home_view.h"
#include "widgets/confirm_dialog.h"
#include "widgets/office_ribbon_bar.h"
#include "widgets/student_selector_field.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Drives the cases tab of the whole application widget with simulated clicks and key presses, and
// checks what the widgets show, what the local store holds and which changes wait in the queue for
// the server. A test normally writes JSON fixtures with seed(), builds the window with start() and
// reaches the view through openCases(); the store already exists before start(), so the first two
// can also run the other way round. A scripted HTTP server answers the requests, apart from the
// last test, which talks to a real backend process. Many effects arrive through the event loop,
// hence the mix of immediate and retrying checks.
const char* kStudents = R"([
  {"id":501,"nis":"0501","full_name":"Ani Lestari","gender":"female","class_name":"7A"},
  {"id":502,"nis":"0502","full_name":"Budi Santoso","gender":"male","class_name":"8B"}
])";

// The tests address these cases by row, and the first five have the id row + 1. The variety is
// deliberate input for the checks: the second session of case 1 has no type, "Resolved" has a
// capital R, "selesai" is a second word for a closed case, and the last case has a text id and
// neither status nor date. Changing an entry shifts the row counts expected by the search and
// filter tests.
const char* kCases = R"([
  {"id":1,"student_id":501,"student_name":"Ani Lestari","student_class":"7A","case_title":"Motivasi Belajar Rendah",
   "category":"Belajar","case_description":"Sering tidak mengumpulkan tugas dan tampak lesu di kelas.","status":"open",
   "case_date":"2026-01-12","counselor_name":"Bu Rina","sessions_count":2,
   "sessions":[{"id":11,"session_type":"Konseling Individual","counseling_date":"2026-01-13","session_notes":"Siswa terbuka."},
               {"id":12,"counseling_date":"2026-01-20"}]},
  {"id":2,"student_id":502,"student_name":"Budi Santoso","student_class":"8B","case_title":"Konflik Teman",
   "category":"Sosial","case_description":"Bertengkar di kantin.","status":"in_progress","case_date":"2026-01-10"},
  {"id":3,"student_name":"Citra Dewi","student_class":"7A","case_title":"Cemas menghadapi ujian","category":"Pribadi",
   "status":"Resolved","case_date":"2026-01-05"},
  {"id":4,"student_name":"Dimas","student_class":"9C","case_title":"Sering terlambat","category":"Kedisiplinan",
   "status":"home_visit","case_date":"2026-01-03"},
  {"id":5,"student_name":"Eka","student_class":"9A","case_title":"Bingung memilih jurusan","category":"Karir",
   "status":"selesai","case_date":"2026-01-02"},
  {"id":"tanpa-id","student_name":"Fajar","student_class":"8A","case_title":"Catatan lama tanpa nomor","category":"Pribadi"}
])";

// Today is 2026-03-31 for these. Ani was seen 11 days ago, Budi's case is 21 days old without a session,
// Citra's case is closed, Dimas was last seen exactly 14 days ago, Eka 39 days ago, and Fajar's case has
// no date.
const char* kQuietCases = R"([
  {"id":1,"student_id":501,"student_name":"Ani Lestari","student_class":"7A","case_title":"Motivasi Belajar Rendah",
   "status":"open","case_date":"2026-01-12","sessions":[{"counseling_date":"2026-02-01"},{"counseling_date":"2026-03-20"}]},
  {"id":2,"student_id":502,"student_name":"Budi Santoso","student_class":"8B","case_title":"Konflik Teman",
   "status":"in_progress","case_date":"2026-03-10"},
  {"id":3,"student_name":"Citra Dewi","student_class":"7A","case_title":"Cemas menghadapi ujian","status":"resolved",
   "case_date":"2026-01-05"},
  {"id":4,"student_name":"Dimas","student_class":"9C","case_title":"Sering terlambat","status":"home_visit",
   "case_date":"2026-03-17"},
  {"id":5,"student_name":"Eka","student_class":"9A","case_title":"Bingung memilih jurusan","status":"open",
   "case_date":"2026-02-01","sessions":[{"counseling_date":"2026-02-20"},{"counseling_date":"2026-02-15T10:00:00"}]},
  {"id":6,"student_name":"Fajar","student_class":"8A","case_title":"Catatan lama tanpa tanggal","status":"open"}
])";

// One formulation as the backend sends it: no homework.
const QByteArray kFormulation =
    "{\"data\":{\"approach_name\":\"SFBT (Solution-Focused Brief Therapy)\","
    "\"approach_description\":\"Fokus pada langkah kecil.\","
    "\"diagnostic_insights\":[\"Demotivasi situasional.\",\"Butuh tujuan konkret.\"],"
    "\"reflective_questions\":[\"\\\"Kapan kamu merasa berhasil?\\\"\",\"\\\"Apa langkah kecil hari ini?\\\"\"],"
    "\"action_steps\":[\"Sepakati satu target.\"],\"homework\":null}}";

// The dialog drawn over the window where it opens, to look at both together.
void saveOverWindow(QWidget* window, QWidget* dialog, const QString& name)
{
    // The window and the dialog are grabbed separately and put together by hand: first the window,
    // then a translucent dark wash over all of it, then the dialog in the middle.
    QPixmap shot = window->grab();
    QPainter p(&shot);
    p.fillRect(shot.rect(), QColor(15, 23, 42, 90));
    const QPixmap d = dialog->grab();
    // A dialog taller than the window would get a negative top edge, so it is clamped: with a
    // window of 720 and a dialog of 800 the offset is 0 instead of -40, and the upper part stays
    // in the picture.
    p.drawPixmap((shot.width() - d.width()) / 2, std::max(0, (shot.height() - d.height()) / 2), d);
    // The painter has to let go of the pixmap before the pixmap is saved below.
    p.end();
    // An unset variable and an empty one both lead to the "screenshots" directory, relative to the
    // working directory of the test run.
    QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral("screenshots");
    // Creates parent directories as well and succeeds when the directory is already there, so each
    // call can do it without asking first.
    QDir().mkpath(dir);
    shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Each test gets its own window and its own application widget, built by start() and destroyed in
// cleanup(). The store, the server and the API service come from the base class. The widgets are
// built on a reference to the API service, so the service has to outlive them.
class TestCasesView : public ServiceTestBase {
    Q_OBJECT

    std::unique_ptr<QWidget> host;
    // Owned by host through the Qt parent, so it is deleted together with host. It is usable from
    // start() until cleanup() and must not be deleted separately.
    TarvoCounselorApp* root = nullptr;

    // Builds the service and the window in the order of a program start. With loggedIn the session
    // is saved before the ApiService exists, so it is in place when the service restores its
    // state. The function returns once that restore has finished and the events it caused have
    // been handled, so a test can use the workspace straight away.
    void start(bool loggedIn = true)
    {
        if (loggedIn)
            saveSession();
        server->on("/ping", FakeHttpServer::json(200, R"({"ok":true})"));
        api = std::make_unique<ApiService>(*store);
        auto& t = api->timeouts();
        // The chained assignment gives all these requests the same short limit, so that an
        // endpoint without an answer does not hold up a test. The end-to-end test puts the
        // defaults back, because it waits for a real backend.
        t.connectionTest = t.login = t.syncPush = t.syncPull = t.fallbackStudents = t.fallbackCases = t.fallbackLists = 500;
        host = std::make_unique<QWidget>();
        // The size is fixed because several tests compare widths with the window or with each
        // other, and because rows have to be in view to be clicked.
        host->resize(1280, 720);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TarvoCounselorApp(*api, host.get());
        layout->addWidget(root);
        // isVisible() is false for a child of a window that is not shown, so every visibility
        // check in the tests depends on this call.
        host->show();
        await(api->whenRestored());
        // Runs what the restore left in the event queue, so that the widgets have caught up before
        // the test touches them.
        QCoreApplication::processEvents();
    }
    // Writes the fixtures straight into the store as if they had been pulled from the server, and
    // waits until they are saved. The cases given replace those of an earlier call. Nothing tells
    // an open view about it: after start() a test calls refreshCases() to see the new data, or
    // leaves that out on purpose to keep an outdated view.
    void seed(const char* cases = kCases, const char* students = kStudents)
    {
        PulledData p;
        p.cases = json::parse(cases);
        p.students = json::parse(students);
        await(store->savePulledData(p));
    }
    // The workspace on the cases tab, with the seeded data read.
    RibbonCasesView* openCases()
    {
        // Tab 2 is the cases tab and tab 0 the dashboard. The explicit refresh makes the view read
        // the store even when the tab was already open, and the events are run so that the list is
        // filled when the caller gets the view.
        auto* w = root->mainWindow();
        w->_onTabChanged(2);
        auto* view = qobject_cast<RibbonCasesView*>(w->viewAt(2));
        view->refreshCases();
        QCoreApplication::processEvents();
        return view;
    }
    // Can be null while nobody is logged in: the end-to-end test starts logged out and waits for
    // this to become non-null after the login.
    MainCounselorWindow* workspace() const { return root->mainWindow(); }
    // Looks through all descendants for the type and the object name together. Callers use the
    // result without a check of their own, so the warning names the widget that was not found.
    // Where absence is an expected result, the tests call findChild() directly and avoid the
    // warning.
    template <typename T> T* find(QObject* in, const QString& name) const
    {
        T* w = in->findChild<T*>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }
    // The open (visible) dialog of a type, wherever it was parented.
    template <typename T> T* openDialog(const QString& name) const
    {
        // A dialog that was closed may still be a child of the window, so several can share one
        // name. Taking the visible one gives the dialog the user would see, and null means that
        // none is open.
        for (T* d : host->findChildren<T*>(name))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // Counts the rows left by search and filters, not the stored cases; the tests read those from
    // api->casesList().
    int rows(RibbonCasesView* v) const { return v->list()->model()->rowCount(); }
    QString rowTitle(RibbonCasesView* v, int row) const
    {
        return v->list()->model()->index(row, 0).data().toString();
    }
    void clickRow(RibbonCasesView* v, int row)
    {
        // The click lands 100 pixels left of the middle of the row, which misses the row's own
        // "add session" button: in a row 1000 wide it hits about x = 400. Nothing is scrolled, so
        // the row has to be in view. A click on the row that is already selected closes the detail
        // pane again.
        const QRect r = v->list()->visualRect(v->list()->model()->index(row, 0));
        QTest::mouseClick(v->list()->viewport(), Qt::LeftButton, {}, r.center() - QPoint(100, 0));
    }
    // The text at this moment. Messages of a refused input are there as soon as the click returns,
    // while those of a saved change come later and need a retrying check.
    QString notice() const { return workspace()->noticeBar()->text(); }
    // The student names of a list's rows from the top, and the red marks beside them.
    QStringList namesInOrder(RibbonCasesView* v) const
    {
        QStringList names;
        // A row's text is "name — title", so the part before the first separator is the student
        // name.
        for (int i = 0; i < rows(v); ++i)
            names << rowTitle(v, i).section(QStringLiteral(" — "), 0, 0);
        return names;
    }
    QStringList marks(QAbstractItemModel* model) const
    {
        // Takes any model that answers the mark's role, so the same check serves the cases list
        // and the dashboard. A row without a mark adds an empty string, which keeps the positions
        // in step with the rows.
        QStringList out;
        for (int i = 0; i < model->rowCount(); ++i)
            out << model->index(i, 0).data(CaseRules::kStaleMarkRole).toString();
        return out;
    }
    Json caseById(const Json& id) const
    {
        // The comparison includes the JSON type, so "77" and 77 are two different ids. The result
        // is a copy of the record at the time of the call; retrying checks call the function again
        // on each attempt. An id that is not stored gives a JSON null, which the tests check with
        // is_null().
        for (const auto& c : api->casesList())
            if (c.value("id", Json()) == id)
                return c;
        return nullptr;
    }

private slots:
    // Runs once before the first test, because the theme belongs to the application and not to a
    // window that each test builds anew.
    void initTestCase() { TarvoCounselorApp::applyTheme(); }
    // Runs before each test and before each data row, so the rows of a table do not see each
    // other's changes. From here on the store and the server exist.
    void init() { setUpService(); }
    void cleanup()
    {
        // The widgets refer to the API service, so they have to be gone before the base class
        // tears the service down.
        host.reset();
        tearDownService();
    }

    void emptyStatesSearchAndFilters()
    {
        // Started without fixtures, so that the view is first seen with an empty database. Its
        // text differs from the one for a search without matches further down.
        start();
        auto* view = openCases();
        QCOMPARE(find<QLabel>(view, "casesEmptyTitle")->text(), QString("Belum ada data kasus konseling."));
        QCOMPARE(find<QLabel>(view, "casesEmptyHint")->text(), QString("Klik tombol \"+ Kasus Baru\" untuk mulai mendata."));
        QVERIFY(find<QWidget>(view, "casesEmpty")->isVisible());
        saveScreenshot(host.get(), "cases_empty_database");

        seed();
        // The fixtures went straight into the store, past the service that reports changes, so the
        // view has to be told to read again.
        view->refreshCases();
        QVERIFY(view->list()->isVisible());
        QCOMPARE(rows(view), 6);
        QCOMPARE(rowTitle(view, 0), QString("Ani Lestari — Motivasi Belajar Rendah")); // stored order

        auto* search = find<QLineEdit>(view, "caseSearch");
        QTest::keyClicks(search, "7a");
        QCOMPARE(rows(view), 2); // Ani and Citra, both 7A
        search->clear();
        // Upper case typed here finds "Cemas menghadapi ujian": the search looks at the title as
        // well as the class and ignores case. The field is cleared before each word because
        // keyClicks() adds to what is there.
        QTest::keyClicks(search, "UJIAN");
        QCOMPARE(rows(view), 1);
        search->clear();

        auto* status = find<QComboBox>(view, "caseStatusFilter");
        status->setCurrentText("Berjalan");
        QCOMPARE(rows(view), 1); // in_progress; not home_visit
        QCOMPARE(rowTitle(view, 0), QString("Budi Santoso — Konflik Teman"));
        // The status filter does care about case: "selesai" passes and "Resolved" does not. The
        // detail pane treats that case alike and still offers to mark it done, as statusActions()
        // checks.
        status->setCurrentText("Selesai");
        QCOMPARE(rows(view), 1); // selesai; not "Resolved"
        auto* category = find<QComboBox>(view, "caseCategoryFilter");
        // Both filters apply together. The status is still "Selesai", which leaves case 5 alone,
        // and that one is in "Karir", so "Pribadi" brings the count to 0. Setting the status back
        // to "Semua" then shows the two cases of the category.
        category->setCurrentText("Pribadi");
        QCOMPARE(rows(view), 0);
        QVERIFY(find<QWidget>(view, "casesEmpty")->isVisible());
        QCOMPARE(find<QLabel>(view, "casesEmptyTitle")->text(), QString("Tidak ada kasus yang sesuai dengan pencarian."));
        QCOMPARE(find<QLabel>(view, "casesEmptyHint")->text(), QString("Coba ubah kata kunci atau filter status."));
        saveScreenshot(host.get(), "cases_no_match");
        status->setCurrentText("Semua");
        QCOMPARE(rows(view), 2); // Citra (Resolved) and Fajar
        // Filters and search survive a tab switch and a refresh.
        workspace()->_onTabChanged(0);
        workspace()->_onRefresh();
        workspace()->_onTabChanged(2);
        QCOMPARE(category->currentText(), QString("Pribadi"));
        QCOMPARE(rows(view), 2);
    }

    void selectionByMouseAndKeyboard()
    {
        seed();
        start();
        auto* view = openCases();
        saveScreenshot(host.get(), "cases_list");
        clickRow(view, 0);
        auto* pane = view->detailPane();
        QVERIFY(pane->isVisible());
        // The number is padded with blanks to four places, so id 1 is shown with three blanks
        // before it.
        QCOMPARE(find<QLabel>(pane, "detailNumber")->text(), QString("#CS-   1"));
        QCOMPARE(find<QLabel>(pane, "detailStatus")->text(), QString("OPEN"));
        QCOMPARE(find<QLabel>(pane, "detailClass")->text(), QString("Kelas: 7A"));
        QVERIFY(find<QWidget>(pane, "detailSessions")->isVisible());
        // The session widgets are numbered from 0, so this is the second session of case 1. It is
        // stored without a type and therefore falls back to the general word.
        QCOMPARE(find<QWidget>(pane, "detailSession1")->findChild<QLabel*>("sessionType")->text(), QString("Konseling"));
        // The list keeps three fifths of the width.
        QVERIFY(qAbs(view->list()->width() * 2 - pane->width() * 3) < 40);
        saveScreenshot(host.get(), "cases_selected_with_sessions");
        clickRow(view, 0); // the highlighted row again
        QVERIFY(!pane->isVisible());

        view->list()->setFocus();
        // After the second click nothing is selected, so Down begins with the first row again
        // instead of moving on from the row clicked before. Two more presses reach id 3 and Up
        // goes back to id 2.
        QTest::keyClick(view->list(), Qt::Key_Down);
        QCOMPARE(view->state().selectedCase()->id, qint64(1));
        QTest::keyClick(view->list(), Qt::Key_Down);
        QTest::keyClick(view->list(), Qt::Key_Down);
        QCOMPARE(view->state().selectedCase()->id, qint64(3));
        QTest::keyClick(view->list(), Qt::Key_Up);
        QCOMPARE(view->state().selectedCase()->id, qint64(2));
        QCOMPARE(find<QLabel>(pane, "detailNumber")->text(), QString("#CS-   2"));
        // Case 2 has no sessions, so the section that was visible for case 1 is hidden.
        QVERIFY(!find<QWidget>(pane, "detailSessions")->isVisible());
        // Escape drops the selection as well as the pane: the next Down lands on the first case,
        // whose title then appears in the question.
        QTest::keyClick(view->list(), Qt::Key_Escape);
        QVERIFY(!pane->isVisible());

        // Delete asks first; "Batal" keeps the case, "Hapus" removes it and closes the pane.
        QTest::keyClick(view->list(), Qt::Key_Down);
        QTest::keyClick(view->list(), Qt::Key_Delete);
        auto* ask = openDialog<ConfirmDialog>("deleteCaseDialog");
        QVERIFY(ask);
        QCOMPARE(find<QLabel>(ask, "dialogBody")->text(),
                 QString("Apakah Anda yakin ingin menghapus kasus \"Motivasi Belajar Rendah\"?\n"
                         "Kasus dihapus dari komputer ini saja (database lokal) dan tidak dimuat lagi saat "
                         "sinkronisasi; data di server tidak ikut terhapus."));
        QCOMPARE(find<QLabel>(ask, "dialogTitle")->text(), QString("Hapus Kasus Konseling"));
        saveOverWindow(host.get(), ask, "cases_delete_confirmation");
        QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
        QCOMPARE(api->casesList().size(), size_t(6));
        QVERIFY(pane->isVisible());
        QTest::mouseClick(find<QPushButton>(pane, "detailDelete"), Qt::LeftButton);
        ask = openDialog<ConfirmDialog>("deleteCaseDialog");
        QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
        // Confirming starts the deletion and its result arrives through the event loop, so the
        // count is retried. The checks after "Batal" need no retry, because nothing may change
        // there.
        QTRY_COMPARE(api->casesList().size(), size_t(5));
        QVERIFY(caseById(Json(1)).is_null());
        QTRY_VERIFY(!pane->isVisible());
        QCOMPARE(rows(view), 5);
        // The remaining cases keep their order and move up one row.
        QCOMPARE(rowTitle(view, 0), QString("Budi Santoso — Konflik Teman"));
    }

    // Cases whose ids are text: each row is selected on its own, and every action reaches its own record
    // with the id as stored; an action whose case has gone says so in red instead of reporting success.
    void textIdsReachTheirCase()
    {
        // Compared as numbers, "abc-7" and "abc-8" could not be told apart; compared as text, "77"
        // and 77 could not. Each pair therefore catches a different way of mixing up two records.
        seed(R"([{"id":"abc-7","student_name":"Ani","student_class":"7A","case_title":"Pertama","status":"open"},
                 {"id":"abc-8","student_name":"Budi","student_class":"8B","case_title":"Kedua","status":"open"},
                 {"id":"77","student_name":"Citra","student_class":"9C","case_title":"Ketiga","status":"open"},
                 {"id":77,"student_name":"Dimas","student_class":"9A","case_title":"Keempat","status":"open"}])");
        start();
        auto* view = openCases();
        auto* model = qobject_cast<CasesListModel*>(view->list()->model());
        QVERIFY(model);
        // Collects every highlighted row instead of asking about one, so a click that marks two
        // rows at once fails the comparison.
        auto highlighted = [&] {
            QList<int> out;
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->isSelected(r))
                    out << r;
            return out;
        };
        clickRow(view, 1);
        QCOMPARE(highlighted(), QList<int>{1});
        // If the two text ids counted as equal, this click would be taken for a second click on
        // the chosen case and close the pane.
        clickRow(view, 0); // another text id: selects that row
        QCOMPARE(highlighted(), QList<int>{0});
        QCOMPARE(view->state().selectedCase()->storedId, Json("abc-7"));
        QCOMPARE(find<QLabel>(view->detailPane(), "detailTitle")->text(), QString("Pertama"));

        QTest::mouseClick(find<QPushButton>(view->detailPane(), "caseActionDone"), Qt::LeftButton);
        // The retrying check waits for the change to reach the list of cases. The neighbour with
        // the similar id is checked next, since a change that hit both records would pass the
        // first check alone.
        QTRY_COMPARE(caseById(Json("abc-7"))["status"], Json("resolved"));
        QCOMPARE(caseById(Json("abc-8"))["status"], Json("open"));
        // back() is the change queued last, so it has to be read before the next action adds
        // another one. The payload must carry the id as stored, text included.
        QCOMPARE(store->pendingQueue().back()["payload"]["case_id"], Json("abc-7"));
        QTRY_COMPARE(highlighted(), QList<int>{0}); // the same case stays open

        QTest::mouseClick(find<QPushButton>(view->detailPane(), "detailNewSession"), Qt::LeftButton);
        auto* dialog = openDialog<NewSessionDialog>("newSessionDialog");
        QVERIFY(dialog);
        QTest::keyClicks(find<QPlainTextEdit>(dialog, "newSessionNotes"), "Sesi pertama.");
        QTest::mouseClick(find<QPushButton>(dialog, "newSessionSave"), Qt::LeftButton);
        QTRY_COMPARE(caseById(Json("abc-7"))["sessions_count"], Json(1));
        QCOMPARE(store->pendingQueue().back()["payload"]["case_id"], Json("abc-7"));
        QTRY_COMPARE(notice(), QString("Sesi konseling berhasil dicatat!"));
        QCOMPARE(workspace()->noticeBar()->kind(), NoticeBar::Kind::Success);

        // "77" and 77 are two cases: deleting the text one keeps the number one.
        QTest::qWait(QApplication::doubleClickInterval()); // not the second click of a double click on "Simpan"
        clickRow(view, 2);
        QCOMPARE(highlighted(), QList<int>{2});
        QTest::mouseClick(find<QPushButton>(view->detailPane(), "detailDelete"), Qt::LeftButton);
        QTest::mouseClick(openDialog<ConfirmDialog>("deleteCaseDialog")->confirmButton(), Qt::LeftButton);
        // Waits for the text id to go, then makes sure that the record with the number 77 is still
        // there and that three of the four rows remain.
        QTRY_VERIFY(caseById(Json("77")).is_null());
        QVERIFY(!caseById(Json(77)).is_null());
        QTRY_COMPARE(rows(view), 3);

        // The case goes away behind the view's back (a pull without it): each action says it was not found,
        // in red.
        const QString notFound("Data kasus tidak ditemukan di database lokal; tidak ada yang diubah.");
        // Stores the case, selects it, then stores a list without it and leaves out the refresh.
        // The view goes on showing a case that no longer exists, and the button given is pressed
        // in that state. The wait before clickRow() keeps the click from counting as the second
        // half of a double click from the round before.
        auto actOnVanishedCase = [&](const char* button) {
            seed(R"([{"id":"abc-9","case_title":"Hilang","status":"open"},{"id":"x","case_title":"Lain"}])");
            view->refreshCases();
            QTest::qWait(QApplication::doubleClickInterval());
            clickRow(view, 0);
            QCOMPARE(view->state().selectedCase()->storedId, Json("abc-9"));
            seed(R"([{"id":"x","case_title":"Lain"}])");
            // All rounds expect the same message. Overwriting the notice first ensures that the
            // text of the round before cannot satisfy the check.
            workspace()->noticeBar()->showNotice("-", NoticeBar::Kind::Neutral, 4000);
            QTest::mouseClick(find<QPushButton>(view->detailPane(), button), Qt::LeftButton);
        };
        actOnVanishedCase("caseActionStart");
        QTRY_COMPARE(notice(), notFound);
        QCOMPARE(workspace()->noticeBar()->kind(), NoticeBar::Kind::Failure);
        // The refused change must not bring the case back as a new record either.
        QVERIFY(caseById(Json("abc-9")).is_null());

        actOnVanishedCase("detailNewSession");
        // The session dialog still opens for the vanished case; the message comes when the session
        // is saved.
        dialog = openDialog<NewSessionDialog>("newSessionDialog");
        QVERIFY(dialog);
        QTest::keyClicks(find<QPlainTextEdit>(dialog, "newSessionNotes"), "Catatan.");
        QTest::mouseClick(find<QPushButton>(dialog, "newSessionSave"), Qt::LeftButton);
        QTRY_COMPARE(notice(), notFound);
        QCOMPARE(workspace()->noticeBar()->kind(), NoticeBar::Kind::Failure);

        actOnVanishedCase("detailDelete");
        QTest::mouseClick(openDialog<ConfirmDialog>("deleteCaseDialog")->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(notice(), notFound);
        QCOMPARE(workspace()->noticeBar()->kind(), NoticeBar::Kind::Failure);
    }

    // Enter in "Judul" saves the case (the default button), it does not open the assistant.
    void enterInTheTitleSaves()
    {
        seed();
        start();
        auto* view = openCases();
        QTest::mouseClick(find<QPushButton>(view, "caseNewButton"), Qt::LeftButton);
        auto* dialog = openDialog<NewCaseDialog>("newCaseDialog");
        QVERIFY(dialog);
        auto* title = find<QLineEdit>(dialog, "newCaseTitle");
        QTest::mouseClick(title, Qt::LeftButton);
        QTest::keyClicks(title, "Judul lewat Enter");
        QTest::keyClick(title, Qt::Key_Return);
        // Six fixtures and the new case make 7. A new case is put at the front of the list, which
        // is why index 0 is read next.
        QTRY_COMPARE(api->casesList().size(), size_t(7));
        QCOMPARE(api->casesList()[0]["case_title"], Json("Judul lewat Enter"));
        QVERIFY(!dialog->isVisible());
        // Push buttons in a QDialog are automatic default buttons unless told otherwise, so Enter
        // in a text field can set off a button other than the intended one. This check covers the
        // assistant's button.
        QVERIFY(!openDialog<QDialog>("aiFormulationDialog"));
    }

    // The new-case dialog by keyboard alone: it opens on the title (the first student is preselected), Tab
    // walks the form top to bottom and round again, Escape leaves the local database as it was, and Enter in
    // the title saves.
    void newCaseDialogByKeyboard()
    {
        seed();
        start();
        auto* view = openCases();
        const QString database = dir() + "/local_database.json";
        // Keeps the exact bytes of the database file. After Escape they are compared again, so
        // even a rewrite with the same cases in another layout would be noticed.
        const QByteArray before = readBytes(database);
        QTest::mouseClick(find<QPushButton>(view, "caseNewButton"), Qt::LeftButton);
        auto* dialog = openDialog<NewCaseDialog>("newCaseDialog");
        QVERIFY(dialog);
        // Focus arrives once the dialog's window has become active, which can take a few turns of
        // the event loop.
        QTRY_COMPARE(QApplication::focusWidget(), find<QWidget>(dialog, "newCaseTitle"));

        // The walk starts on the title, so the list begins with the field after it. After
        // "newCaseSave" it wraps to the student fields at the top, and the eighth Tab is back on
        // the title.
        const QStringList order = {"newCaseAi",   "newCaseDescription", "newCaseCancel",   "newCaseSave",
                                   "studentNameEdit", "studentClassEdit", "newCaseCategory", "newCaseTitle"};
        for (const QString& next : order) {
            // Each key goes to the widget that has the focus now, because the previous Tab has
            // just moved it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), next);
        }
        // One step back and one forward again, which leaves the focus on the title for the typing
        // that follows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("newCaseCategory"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

        QTest::keyClicks(QApplication::focusWidget(), "Tidak jadi");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        // Gives a save that was started by mistake the time to happen. Without the pause the two
        // checks below could pass before a late write.
        QTest::qWait(50);
        QCOMPARE(api->casesList().size(), size_t(6));
        QCOMPARE(readBytes(database), before);

        QTest::mouseClick(find<QPushButton>(view, "caseNewButton"), Qt::LeftButton);
        dialog = openDialog<NewCaseDialog>("newCaseDialog");
        QVERIFY(dialog);
        QTRY_COMPARE(QApplication::focusWidget(), find<QWidget>(dialog, "newCaseTitle"));
        // A click on the assistant's button leaves the caret in the description.
        auto* description = find<QPlainTextEdit>(dialog, "newCaseDescription");
        QTest::mouseClick(description, Qt::LeftButton);
        // With this policy the button is reached by Tab but does not take the focus when clicked.
        // The policy is checked rather than the button pressed, since a press would start the
        // assistant; the click that follows goes to an empty corner of the form and must leave the
        // caret in the description too.
        QCOMPARE(find<QPushButton>(dialog, "newCaseAi")->focusPolicy(), Qt::TabFocus);
        QTest::mouseClick(find<QWidget>(dialog, "dialogBody"), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(QApplication::focusWidget(), description);
        QTest::mouseClick(find<QWidget>(dialog, "newCaseTitle"), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), "Lewat Enter saja");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(api->casesList().size(), size_t(7));
        QCOMPARE(api->casesList()[0]["case_title"], Json("Lewat Enter saja"));
        // The list in memory is updated before the file is, so the file has its own retrying
        // check.
        QTRY_VERIFY(readBytes(database).contains("Lewat Enter saja"));
    }

    // The question before a case is deleted opens on "Batal": Enter keeps the case.
    void deleteQuestionEnterKeepsTheCase()
    {
        seed();
        start();
        auto* view = openCases();
        QTest::keyClick(view->list(), Qt::Key_Down);
        QTest::keyClick(view->list(), Qt::Key_Delete);
        auto* ask = openDialog<ConfirmDialog>("deleteCaseDialog");
        QVERIFY(ask);
        // Both the focus and the default button are checked, because either of them can decide
        // which button Enter presses.
        QTRY_COMPARE(QApplication::focusWidget(), ask->cancelButton());
        QVERIFY(ask->cancelButton()->isDefault());
        QVERIFY(!ask->confirmButton()->isDefault());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!ask->isVisible());
        // The deletion runs through the event loop, so a wrong one would show up a little after
        // the key press. The pause lets it surface before the case is counted.
        QTest::qWait(50);
        QCOMPARE(api->casesList().size(), size_t(6));
        QVERIFY(!caseById(Json(1)).is_null());
    }

    // Choosing another case shows its details from the top, not where the previous case was scrolled to.
    void anotherCaseStartsAtTheTop()
    {
        seed();
        start();
        auto* view = openCases();
        clickRow(view, 0);
        auto* bar = view->detailPane()->findChild<QScrollArea*>()->verticalScrollBar();
        // The pane gets its scroll range once it is laid out. Without a range above 0 the bar
        // would stand at 0 all along, and the last check would prove nothing.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        clickRow(view, 1);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);
    }

    // A long title without blanks wraps inside the detail pane and the delete question instead of pushing
    // the values and buttons out of sight.
    void longTitleWithoutBlanksWraps()
    {
        // A label wraps at blanks, so 160 letters without one would ask for their full width on a
        // single line.
        const std::string title(160, 'W');
        Json cases = json::parse(kCases);
        cases[0]["case_title"] = title;
        cases[0]["counselor_name"] = std::string(80, 'N');
        // The string returned by dump() lives until the end of this statement, and seed() has
        // saved the data before it returns, so the pointer stays valid for as long as it is
        // needed.
        seed(json::dump(cases).c_str());
        start();
        auto* view = openCases();
        clickRow(view, 0);
        auto* pane = view->detailPane();
        QCoreApplication::processEvents();
        // Three fifths to two fifths means that twice the list's width equals three times the
        // pane's: 600 and 400 both give 1200. Each pixel moved from one side to the other changes
        // the difference by 5, so the limit of 40 allows a shift of under 8 pixels.
        QVERIFY(qAbs(view->list()->width() * 2 - pane->width() * 3) < 40); // still two fifths
        auto* content = pane->findChild<QWidget*>("caseDetailContent");
        const int inside = pane->findChild<QScrollArea*>()->viewport()->width();
        QVERIFY(content->width() <= inside);
        for (const char* name : {"detailTitle", "detailCounselor", "caseActionStart", "caseActionDone", "detailDelete"}) {
            auto* w = find<QWidget>(pane, name);
            // Maps the right edge of each widget into the content's coordinates and compares it
            // with the visible width. Checking the content's width alone would overlook a child
            // that sticks out of it.
            QVERIFY2(w->mapTo(content, QPoint(w->width(), 0)).x() <= inside, name);
        }
        // The label carries zero-width spaces (U+200B) as places where the line may break. They
        // are taken out before comparing, and the rest must be the full title without any
        // shortening.
        QCOMPARE(find<QLabel>(pane, "detailTitle")->text().remove(QChar(0x200B)), QString::fromStdString(title));
        saveScreenshot(host.get(), "cases_long_title");

        QTest::mouseClick(find<QPushButton>(pane, "detailDelete"), Qt::LeftButton);
        auto* ask = openDialog<ConfirmDialog>("deleteCaseDialog");
        QVERIFY(ask);
        QVERIFY(ask->width() < host->width());
        auto* body = find<QLabel>(ask, "dialogBody");
        QVERIFY(body->mapTo(ask, QPoint(body->width(), 0)).x() <= ask->width());
        QVERIFY(body->text().remove(QChar(0x200B)).contains(QString::fromStdString(title)));
        saveOverWindow(host.get(), ask, "cases_long_title_delete");
        QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    }

    // The signature line of the behaviour contract (two names side by side) keeps its columns even with
    // long names: the dialog is widened for it rather than breaking it.
    void contractSignatureLineDoesNotBreak()
    {
        Json cases = json::parse(kCases);
        cases[1]["student_name"] = "Muhammad Rizky Pratama Nugraha Saputra";
        seed(json::dump(cases).c_str());
        start();
        auto* view = openCases();
        clickRow(view, 1);
        QTest::mouseClick(find<QPushButton>(view->detailPane(), "detailContract"), Qt::LeftButton);
        auto* dialog = openDialog<BehaviorContractDialog>("behaviorContractDialog");
        QVERIFY(dialog);
        QCoreApplication::processEvents();
        const QFontMetrics fm(dialog->contractBox()->font());
        const QStringList lines = dialog->contractBox()->text().split('\n');
        // The signature names are on the line with index 25, so the text needs more than 26 lines
        // to be of the expected form. The next check finds the counselor's name there, so a
        // contract with a line more or less fails at that point instead of measuring the wrong
        // line.
        QVERIFY(lines.size() > 26);
        QVERIFY(lines[25].contains(api->counselorName()));
        // A line no wider than the inner area of the box is not wrapped. The width is measured
        // with the box's own font, since another font would give other widths.
        QVERIFY2(fm.horizontalAdvance(lines[25]) <= dialog->contractBox()->contentsRect().width(),
                 qPrintable(lines[25]));
        // The dialog may grow for long names, but not beyond the window.
        QVERIFY(dialog->width() <= host->width());
        saveOverWindow(host.get(), dialog, "cases_contract_long_names");
    }

    // A double click on "Simpan Kasus": the dialog closes on the first click, and the second one, landing on
    // the list underneath, selects nothing.
    void doubleClickOnSaveSelectsNoCase()
    {
        seed();
        start();
        const int interval = QApplication::doubleClickInterval();
        // The interval covers the time between the click on save and the click on the list,
        // including the wait for the seventh row. With the default interval a slow run could let
        // the second click pass as an ordinary one.
        QApplication::setDoubleClickInterval(3000); // a slow machine still counts as a double click
        auto* view = openCases();
        QTest::mouseClick(find<QPushButton>(view, "caseNewButton"), Qt::LeftButton);
        auto* dialog = openDialog<NewCaseDialog>("newCaseDialog");
        QVERIFY(dialog);
        auto* title = find<QLineEdit>(dialog, "newCaseTitle");
        QTest::mouseClick(title, Qt::LeftButton);
        QTest::keyClicks(title, "Dua klik");
        QTest::mouseClick(find<QPushButton>(dialog, "newCaseSave"), Qt::LeftButton);
        QTRY_COMPARE(rows(view), 7);
        // Stands for the second half of the double click: the dialog is gone, so the click reaches
        // the row underneath. Both the selection and the pane have to stay as they were.
        clickRow(view, 3);
        QVERIFY(!view->state().selectedCase());
        QVERIFY(!view->detailPane()->isVisible());
        QApplication::setDoubleClickInterval(interval);
        QTest::qWait(50);
        // Later clicks select as usual.
        QApplication::setDoubleClickInterval(1);
        // With an interval of 1 ms and a pause of 50 ms before it, this click can no longer belong
        // to the one on the save button and selects the row.
        clickRow(view, 3);
        QVERIFY(view->state().selectedCase());
        QApplication::setDoubleClickInterval(interval);
    }

    void statusActions_data()
    {
        // The row refers to the order of kCases. The last column is the exact set of actions
        // offered afterwards, so a button too many fails as well as one too few.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("newStatus");
        QTest::addColumn<QStringList>("offeredAfter");
        QTest::newRow("open: start") << 0 << "caseActionStart" << "in_progress" << QStringList{"caseActionDone"};
        QTest::newRow("open: done") << 0 << "caseActionDone" << "resolved" << QStringList{"caseActionReopen"};
        QTest::newRow("in_progress: done") << 1 << "caseActionDone" << "resolved" << QStringList{"caseActionReopen"};
        QTest::newRow("Resolved with a capital R: done") << 2 << "caseActionDone" << "resolved"
                                                         << QStringList{"caseActionReopen"};
        QTest::newRow("home_visit: done") << 3 << "caseActionDone" << "resolved" << QStringList{"caseActionReopen"};
        // Reopening leads to "in_progress" and not back to "open", so the action to start the case
        // is not offered again.
        QTest::newRow("selesai: reopen") << 4 << "caseActionReopen" << "in_progress" << QStringList{"caseActionDone"};
    }
    void statusActions()
    {
        QFETCH(int, row);
        QFETCH(QString, action);
        QFETCH(QString, newStatus);
        QFETCH(QStringList, offeredAfter);
        seed();
        start();
        auto* view = openCases();
        clickRow(view, row);
        // The id is taken before the click, because the action makes the view read its list again
        // and the selected record is replaced.
        const qint64 id = view->state().selectedCase()->id;
        auto* button = find<QPushButton>(view->detailPane(), action);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(caseById(Json(id))["status"], Json(newStatus.toStdString()));
        // The pane stays open on the same case, with its new status and actions.
        QTRY_COMPARE(view->state().selectedCase()->status, newStatus);
        QCOMPARE(view->state().selectedCase()->id, id);
        QVERIFY(view->detailPane()->isVisible());
        QCOMPARE(find<QLabel>(view->detailPane(), "detailStatus")->text(), newStatus.toUpper());
        // Uses findChild() because two of the three buttons are expected to be absent. It asks for
        // existence rather than visibility: an action that does not suit the status must not be in
        // the pane at all, not even hidden.
        QStringList offered;
        for (const QString& name : {QString("caseActionStart"), QString("caseActionDone"), QString("caseActionReopen")})
            if (view->detailPane()->findChild<QPushButton*>(name))
                offered << name;
        QCOMPARE(offered, offeredAfter);
        const Json item = store->pendingQueue().back();
        QCOMPARE(item["entity_type"], Json("case_status_update"));
        QCOMPARE(item["payload"]["case_id"], Json(id));
        if (row == 0 && action == "caseActionDone")
            saveScreenshot(host.get(), "cases_marked_done");
    }

    void newCaseDialog_data()
    {
        QTest::addColumn<QString>("students");
        QTest::addColumn<QString>("givenName");
        QTest::addColumn<QString>("givenClass");
        QTest::addColumn<QString>("typedName"); // replaces the name field when not "keep"
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QString>("savedClass");
        QTest::addColumn<qint64>("savedStudentId"); // -1: the current time
        // Each value fills one column, and text given as a C string is converted to QString. In
        // this row no student is passed, so the dialog takes the first of the list together with
        // the id 501.
        QTest::newRow("first student preselected") << kStudents << "" << "" << "keep" << "Ani Lestari" << "Ani Lestari"
                                                   << "7A" << qint64(501);
        // The student passed in is not in the student list. Name and class are kept as given
        // instead of being replaced by the first student, and no id can be looked up.
        QTest::newRow("student of a school-data row kept") << kStudents << "Citra Dewi" << "9B" << "keep" << "Citra Dewi"
                                                           << "Citra Dewi" << "9B" << qint64(-1);
        // With no students and nothing typed the dialog shows an empty name but still saves the
        // case, with the placeholders "Siswa" and "-".
        QTest::newRow("no students, nothing typed") << "[]" << "" << "" << "keep" << "" << "Siswa" << "-" << qint64(-1);
        // The typed name no longer belongs to the preselected student, so the id 501 must not be
        // saved with it. The class stays, because nobody changed that field.
        QTest::newRow("another name typed over the preselected one")
            << kStudents << "" << "" << "Gilang Ramadhan" << "Ani Lestari" << "Gilang Ramadhan" << "7A" << qint64(-1);
    }
    void newCaseDialog()
    {
        QFETCH(QString, students);
        QFETCH(QString, givenName);
        QFETCH(QString, givenClass);
        QFETCH(QString, typedName);
        QFETCH(QString, shownName);
        QFETCH(QString, savedName);
        QFETCH(QString, savedClass);
        QFETCH(qint64, savedStudentId);
        seed("[]", students.toUtf8().constData());
        start();
        auto* view = openCases();
        // The reference carries no id. An empty name and class count as no student given, which
        // leads to the preselection.
        view->openNewCaseDialog(StudentRef{givenName, givenClass, std::nullopt});
        auto* dialog = openDialog<NewCaseDialog>("newCaseDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->width(), 480);
        QCOMPARE(dialog->picker()->nameEdit()->text(), shownName);
        if (typedName != "keep")
            dialog->picker()->nameEdit()->setText(typedName);

        // A title of blanks is refused; nothing is saved and the dialog stays.
        QTest::keyClicks(find<QLineEdit>(dialog, "newCaseTitle"), "   ");
        QTest::mouseClick(find<QPushButton>(dialog, "newCaseSave"), Qt::LeftButton);
        // The refusal happens within the click, so the message is compared at once, without a
        // retry.
        QCOMPARE(notice(), QString("Harap masukkan judul masalah!"));
        QCOMPARE(workspace()->noticeBar()->durationMs(), 4000);
        QVERIFY(dialog->isVisible());
        QCOMPARE(api->casesList().size(), size_t(0));

        // Blanks around the title and the description are cut off before saving, which is why the
        // expected values below have none.
        find<QLineEdit>(dialog, "newCaseTitle")->setText("  Konflik dengan teman sebangku ");
        auto* category = find<QComboBox>(dialog, "newCaseCategory");
        QCOMPARE(category->currentText(), QString("Pribadi & Emosional"));
        category->setCurrentIndex(1);
        // The entry shown is longer than the value saved: "Sosial & Pergaulan" is stored as
        // "Sosial", the form that the category filter uses.
        QCOMPARE(category->currentText(), QString("Sosial & Pergaulan"));
        QTest::keyClicks(find<QPlainTextEdit>(dialog, "newCaseDescription"), " Sering diejek. ");
        if (QTest::currentDataTag() == QByteArray("first student preselected"))
            saveOverWindow(host.get(), dialog, "cases_new_case_dialog");
        // Taken just before the save. Without a student from the list the saved id is the current
        // time in milliseconds, so it must not be smaller than this value.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QTest::mouseClick(find<QPushButton>(dialog, "newCaseSave"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QTRY_COMPARE(api->casesList().size(), size_t(1));
        const Json c = api->casesList()[0];
        QCOMPARE(c["student_name"], Json(savedName.toStdString()));
        QCOMPARE(c["student_class"], Json(savedClass.toStdString()));
        QCOMPARE(c["case_title"], Json("Konflik dengan teman sebangku"));
        QCOMPARE(c["category"], Json("Sosial"));
        QCOMPARE(c["case_description"], Json("Sering diejek."));
        QCOMPARE(c["status"], Json("open"));
        if (savedStudentId >= 0)
            QCOMPARE(c["student_id"], Json(savedStudentId));
        else
            QVERIFY(c["student_id"].get<qint64>() >= before);
        QCOMPARE(store->pendingQueue().back()["entity_type"], Json("case"));
        QTRY_COMPARE(notice(), QString("Kasus bimbingan berhasil didaftarkan!"));
        QCOMPARE(rows(view), 1);
    }

    void newSessionDialog()
    {
        seed();
        start();
        auto* view = openCases();
        // From the row's own button: the dialog is for that row's case.
        const QRect rowRect = view->list()->visualRect(view->list()->model()->index(1, 0));
        // The button is painted by the delegate and is not a widget that could be found by name.
        // The click therefore aims at the middle of the rectangle that the delegate computes for
        // the row.
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {},
                          CaseRowDelegate::addSessionButtonRect(rowRect).center());
        auto* dialog = openDialog<NewSessionDialog>("newSessionDialog");
        QVERIFY(dialog);
        QVERIFY(!view->detailPane()->isVisible()); // the button does not select the row
        QCOMPARE(find<QLabel>(dialog, "newSessionStudent")->text(), QString("Budi Santoso (8B)"));
        QTest::mouseClick(find<QPushButton>(dialog, "newSessionCancel"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());

        // From the detail pane, with the pane open: saving closes it.
        clickRow(view, 0);
        QTest::mouseClick(find<QPushButton>(view->detailPane(), "detailNewSession"), Qt::LeftButton);
        dialog = openDialog<NewSessionDialog>("newSessionDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->width(), 450);
        // Notes made of blanks count as empty. The message appears, the dialog stays open and case
        // 1 keeps its two sessions.
        QTest::keyClicks(find<QPlainTextEdit>(dialog, "newSessionNotes"), "   ");
        QTest::mouseClick(find<QPushButton>(dialog, "newSessionSave"), Qt::LeftButton);
        QCOMPARE(notice(), QString("Catatan sesi konseling tidak boleh kosong!"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(caseById(Json(1))["sessions"].size(), size_t(2));

        auto* type = find<QComboBox>(dialog, "newSessionType");
        QCOMPARE(type->currentText(), QString("Konseling Individual Tatap Muka"));
        type->setCurrentText("Konsultasi Bersama Wali Siswa");
        // Typed after the three blanks that are still in the field, with one more at the end. The
        // stored note has neither, so both ends are trimmed.
        QTest::keyClicks(find<QPlainTextEdit>(dialog, "newSessionNotes"), "Siswa berkomitmen mengumpulkan tugas. ");
        saveOverWindow(host.get(), dialog, "cases_new_session_dialog");
        QTest::mouseClick(find<QPushButton>(dialog, "newSessionSave"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QTRY_COMPARE(caseById(Json(1))["sessions"].size(), size_t(3));
        const Json s = caseById(Json(1))["sessions"][2];
        // As with the category, the stored type is shorter than the entry chosen: "Konsultasi
        // Bersama Wali Siswa" becomes "Konsultasi Wali Siswa".
        QCOMPARE(s["session_type"], Json("Konsultasi Wali Siswa"));
        QCOMPARE(s["session_notes"], Json("Siswa berkomitmen mengumpulkan tugas."));
        // The count saved with the case has to follow the list: two sessions before, three now,
        // with the new one at the end.
        QCOMPARE(caseById(Json(1))["sessions_count"], Json(3));
        QTRY_COMPARE(notice(), QString("Sesi konseling berhasil dicatat!"));
        QVERIFY(!view->detailPane()->isVisible());
        QCOMPARE(store->pendingQueue().back()["entity_type"], Json("session"));
    }

    // The row's own button where it is painted while the detail pane narrows the list: it opens the
    // dialog for that row's case and leaves the selection alone.
    void rowButtonWithThePaneOpen()
    {
        seed();
        start();
        auto* view = openCases();
        clickRow(view, 0);
        QVERIFY(view->detailPane()->isVisible());
        QCoreApplication::processEvents();
        QListView* list = view->list();
        // The row is painted as wide as the narrowed list, whatever width the list laid it out with.
        const QRect row = list->visualRect(list->model()->index(1, 0));
        // Only the width is replaced, with that of the viewport. The button's place is worked out
        // from this rectangle, so the wider one from the list's layout could send the click past
        // the visible part of the row.
        const QRect shown(row.left(), row.top(), list->viewport()->width(), row.height());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CaseRowDelegate::addSessionButtonRect(shown).center());
        auto* dialog = openDialog<NewSessionDialog>("newSessionDialog");
        QVERIFY(dialog);
        QCOMPARE(find<QLabel>(dialog, "newSessionStudent")->text(), QString("Budi Santoso (8B)"));
        // The dialog belongs to case 2 while case 1 stays selected. A click that fell on the row
        // itself would have changed the selection.
        QCOMPARE(view->state().selectedCase()->id, qint64(1));
    }

    // "Tambah Sesi Konseling" and the profile of a row by the keyboard, and the rows for a screen reader.
    void rowCommandsByKeyboard()
    {
        seed();
        start();
        auto* view = openCases();
        // Has to exist before the first request, since it records the requests made while it is
        // alive.
        ProfileRequestSpy profiles;
        QListView* list = view->list();
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(view->state().selectedCase()->id, qint64(2));
        // The helper runs the entry named and gives back the labels of the whole menu, so this
        // line checks the menu's contents and order as well as the command.
        QCOMPARE(runFromRowMenu(list, "Tambah Sesi Konseling"), QStringList({"Tambah Sesi Konseling", "Profil Siswa"}));
        auto* dialog = openDialog<NewSessionDialog>("newSessionDialog");
        QVERIFY(dialog);
        QCOMPARE(find<QLabel>(dialog, "newSessionStudent")->text(), QString("Budi Santoso (8B)"));
        QTest::keyClicks(find<QPlainTextEdit>(dialog, "newSessionNotes"), "Dibahas lewat papan ketik.");
        QTest::mouseClick(find<QPushButton>(dialog, "newSessionSave"), Qt::LeftButton);
        QTRY_COMPARE(caseById(Json(2))["sessions"].size(), size_t(1));
        QCOMPARE(caseById(Json(2))["sessions"][0]["session_notes"], Json("Dibahas lewat papan ketik."));

        // The dialog had the focus, so the list needs it back before it can react to the arrow
        // keys.
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(view->state().selectedCase()->id, qint64(1));
        QVERIFY(!runFromRowMenu(list, "Profil Siswa").isEmpty());
        // A key consists of the stored id, the name and the class, joined by vertical bars.
        QTRY_COMPARE(profiles.keys(), QStringList{"501|Ani Lestari|7A"});

        // Enter on a row with none chosen opens that row's case.
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!view->detailPane()->isVisible());
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(view->detailPane()->isVisible());

        const AccessibleRow row = accessibleRow(list, 1);
        QCOMPARE(row.role, QAccessible::ListItem);
        // What a screen reader gets for the row: name, class and title in this order. More may
        // follow, so just the beginning is compared.
        QVERIFY2(row.name.startsWith("Budi Santoso, 8B, Konflik Teman"), qPrintable(row.name));
        QVERIFY(row.actions.contains("Tambah Sesi Konseling") && row.actions.contains("Profil Siswa"));
    }

    void formulationDialog()
    {
        seed();
        FakeHttpServer::Reply slow = FakeHttpServer::json(200, kFormulation);
        // The delay keeps the waiting dialog open long enough to be looked at and to receive the
        // Escape key before the answer replaces it.
        slow.delayMs = 300;
        server->on("/counseling/ai/formulate", slow);
        start();
        auto* view = openCases();
        clickRow(view, 0);
        QTest::mouseClick(find<QPushButton>(view->detailPane(), "detailFormulation"), Qt::LeftButton);
        auto* waiting = openDialog<FormulationWaitingDialog>("aiWaitingDialog");
        QVERIFY(waiting);
        QCOMPARE(find<QLabel>(waiting, "aiWaitingText")->text(), QString("Menyusun Formulasi Konseling AI..."));
        QTest::keyClick(waiting, Qt::Key_Escape); // cannot be dismissed
        QVERIFY(waiting->isVisible());
        saveOverWindow(host.get(), waiting, "cases_formulation_waiting");

        QTRY_VERIFY(openDialog<FormulationResultDialog>("aiFormulationDialog"));
        auto* result = openDialog<FormulationResultDialog>("aiFormulationDialog");
        QVERIFY(!openDialog<FormulationWaitingDialog>("aiWaitingDialog"));
        const Json sent = json::parse(server->requestsTo("/counseling/ai/formulate").at(0).body.toStdString());
        // The whole body is compared, so an additional field would fail the test too. The order of
        // the keys does not matter, because both sides are parsed.
        QCOMPARE(sent, json::parse(R"({"student_name":"Ani Lestari","category":"Belajar","title":"Motivasi Belajar Rendah",
            "description":"Sering tidak mengumpulkan tugas dan tampak lesu di kelas.","points":0})"));
        QCOMPARE(result->width(), 580);
        QCOMPARE(find<QLabel>(result, "formulationApproach")->text(),
                 QString("Pendekatan Terpilih: SFBT (Solution-Focused Brief Therapy)"));
        QCOMPARE(result->findChildren<QLabel*>("formulationInsight").size(), 2);
        QCOMPARE(result->findChildren<QLabel*>("formulationStep").size(), 1);
        // The answer has "homework": null. The section must be left out entirely, title included,
        // rather than shown empty.
        QVERIFY(!result->findChild<QWidget*>("formulationHomeworkTitle")); // no homework, no section
        saveOverWindow(host.get(), result, "cases_formulation_result");

        // The question buttons are numbered from 0, so this one copies the second question. Its
        // quotation marks are part of the text and are copied with it.
        auto* copyOne = find<QToolButton>(result, "copyQuestion1");
        QCOMPARE(copyOne->toolTip(), QString("Salin Pertanyaan"));
        QTest::mouseClick(copyOne, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QString("\"Apa langkah kecil hari ini?\""));
        QCOMPARE(notice(), QString("Pertanyaan disalin ke clipboard!"));
        QCOMPARE(workspace()->noticeBar()->durationMs(), 1000);
        QVERIFY(result->isVisible());

        QTest::mouseClick(find<QPushButton>(result, "formulationCopyAll"), Qt::LeftButton);
        // The copied text has the approach, the insights and the questions; the action step shown
        // in the dialog is not part of it. Unlike copying a single question, this closes the
        // dialog, and its notice lasts 4000 instead of 1000.
        QCOMPARE(QApplication::clipboard()->text(), QString("FORMULASI KONSELING AI: Ani Lestari\n"
                                                            "Pendekatan: SFBT (Solution-Focused Brief Therapy)\n"
                                                            "\n"
                                                            "Wawasan:\n"
                                                            "- Demotivasi situasional.\n"
                                                            "- Butuh tujuan konkret.\n"
                                                            "\n"
                                                            "Pertanyaan Pemantik:\n"
                                                            "- \"Kapan kamu merasa berhasil?\"\n"
                                                            "- \"Apa langkah kecil hari ini?\"\n"));
        QVERIFY(!result->isVisible());
        QCOMPARE(notice(), QString("Seluruh formulasi konseling disalin ke clipboard!"));
        QCOMPARE(workspace()->noticeBar()->durationMs(), 4000);
    }

    // The assistant buttons of the two dialogs pass their own texts; the dialogs stay open.
    void formulationFromTheDialogs()
    {
        seed();
        server->on("/counseling/ai/formulate", FakeHttpServer::json(500, "{}")); // the local rule answers
        start();
        auto* view = openCases();
        view->openNewCaseDialog({});
        auto* caseDialog = openDialog<NewCaseDialog>("newCaseDialog");
        // Clears the preselected student, and the title has not been filled in either. The request
        // then carries the placeholders checked below instead of empty strings.
        caseDialog->picker()->nameEdit()->clear();
        QTest::mouseClick(find<QPushButton>(caseDialog, "newCaseAi"), Qt::LeftButton);
        QTRY_VERIFY(openDialog<FormulationResultDialog>("aiFormulationDialog"));
        auto* result = openDialog<FormulationResultDialog>("aiFormulationDialog");
        Json sent = json::parse(server->requestsTo("/counseling/ai/formulate").at(0).body.toStdString());
        QCOMPARE(sent["student_name"], Json("Siswa"));
        QCOMPARE(sent["title"], Json("Kasus Konseling"));
        QCOMPARE(sent["category"], Json("Pribadi"));
        // The local rule: "Pribadi" with this title is REBT, which has homework.
        QCOMPARE(find<QLabel>(result, "formulationApproach")->text(),
                 QString("Pendekatan Terpilih: REBT (Rational Emotive Behavior Therapy)"));
        QVERIFY(result->findChild<QWidget*>("formulationHomeworkTitle"));
        QTest::mouseClick(find<QPushButton>(result, "formulationClose"), Qt::LeftButton);
        QVERIFY(caseDialog->isVisible());
        QTest::mouseClick(find<QPushButton>(caseDialog, "newCaseCancel"), Qt::LeftButton);
        QCOMPARE(api->casesList().size(), size_t(6)); // "Batal" saves nothing

        clickRow(view, 1);
        view->openNewSessionDialog(*view->state().selectedCase());
        auto* sessionDialog = openDialog<NewSessionDialog>("newSessionDialog");
        QTest::mouseClick(find<QPushButton>(sessionDialog, "newSessionAi"), Qt::LeftButton);
        QTRY_VERIFY(openDialog<FormulationResultDialog>("aiFormulationDialog"));
        // The second request to the endpoint: index 0 was the one from the case dialog. It takes
        // title and description from the case that the session belongs to.
        sent = json::parse(server->requestsTo("/counseling/ai/formulate").at(1).body.toStdString());
        QCOMPARE(sent["student_name"], Json("Budi Santoso"));
        QCOMPARE(sent["title"], Json("Konflik Teman"));
        QCOMPARE(sent["description"], Json("Bertengkar di kantin."));
        // Closes the result directly, without a button. The session dialog underneath has to stay
        // open, so that what was entered there is not lost.
        openDialog<FormulationResultDialog>("aiFormulationDialog")->reject();
        QVERIFY(sessionDialog->isVisible());
    }

    void behaviorContractDialog()
    {
        seed();
        start();
        auto* view = openCases();
        clickRow(view, 1);
        QTest::mouseClick(find<QPushButton>(view->detailPane(), "detailContract"), Qt::LeftButton);
        auto* dialog = openDialog<BehaviorContractDialog>("behaviorContractDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->width(), 550);
        // The expected text comes from the same generator that the service offers. The test
        // therefore checks that the dialog passes on the right names, class and title and shows
        // the result unchanged, not the wording of the contract.
        const QString expected = AiCounselorService::generateBehaviorContract(api->counselorName(), api->schoolName(),
                                                                              "8B", "Budi Santoso", "Konflik Teman")
                                     .contractText;
        QCOMPARE(dialog->contractBox()->text(), expected);
        // The two signature columns are lined up with blanks, which works as long as all
        // characters have the same width.
        QVERIFY(QFontInfo(dialog->contractBox()->font()).fixedPitch());
        QVERIFY(dialog->contractBox()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(find<QLabel>(dialog, "contractIntro")->text(),
                 QString("Dokumen perjanjian formal dengan target komitmen terukur, reward, dan konsekuensi logis untuk "
                         "Budi Santoso:"));
        // The signature line keeps its columns: it is not broken.
        const QFontMetrics fm(dialog->contractBox()->font());
        // 20 characters, 20 blanks and 25 characters make a line of 65 columns, which has to fit
        // into the box without wrapping.
        const QString signature = "Siswa yang Berjanji," + QString(20, ' ') + "Guru Bimbingan Konseling,";
        QVERIFY(fm.horizontalAdvance(signature) <= dialog->contractBox()->width());
        saveOverWindow(host.get(), dialog, "cases_behavior_contract");
        QTest::mouseClick(find<QPushButton>(dialog, "contractCopy"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), expected);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(notice(), QString("Draf Kontrak Perilaku berhasil disalin!"));
    }

    // Every way into the new-case dialog: no student is passed, so the first student is preselected.
    void newCaseCommands_data()
    {
        // The tab to start from comes first, since a ribbon button has to be on the ribbon of the
        // tab shown. Ctrl+N starts from tab 5 to show that the shortcut works away from the cases
        // tab and the dashboard.
        QTest::addColumn<int>("startTab");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("Ctrl+N") << 5 << "ctrl+n";
        QTest::newRow("ribbon Catat Kasus") << 0 << "ribbonNewCase";
        QTest::newRow("ribbon Kasus Baru") << 2 << "ribbonCasesNew";
        QTest::newRow("dashboard Catat Kasus Baru") << 0 << "homeNewCase";
        QTest::newRow("view's Kasus Baru") << 2 << "caseNewButton";
    }
    void newCaseCommands()
    {
        QFETCH(int, startTab);
        QFETCH(QString, trigger);
        seed();
        start();
        QTest::mouseClick(find<QToolButton>(workspace(), QString("ribbonTab%1").arg(startTab)), Qt::LeftButton);
        if (trigger == "ctrl+n") {
            // A keyboard shortcut is matched against the active window, so the window is activated
            // and given the focus before the key is sent.
            host->activateWindow();
            workspace()->setFocus();
            QTest::keyClick(workspace(), Qt::Key_N, Qt::ControlModifier);
        } else {
            // The triggers are buttons of different classes, and QAbstractButton is the base that
            // finds them all by name.
            QTest::mouseClick(find<QAbstractButton>(workspace(), trigger), Qt::LeftButton);
        }
        QCOMPARE(workspace()->selectedTab(), 2);
        QTRY_VERIFY(openDialog<NewCaseDialog>("newCaseDialog"));
        auto* dialog = openDialog<NewCaseDialog>("newCaseDialog");
        QCOMPARE(dialog->picker()->nameEdit()->text(), QString("Ani Lestari"));
        QCOMPARE(dialog->picker()->classEdit()->text(), QString("7A"));
        QCOMPARE(dialog->studentId(), std::optional<qint64>(501));
    }

    void filterCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("rows");
        // Counts for kCases: cases 3 and 6 are in "Pribadi". A category button leaves the status
        // at "Semua" and a status button leaves the category there, which the last columns spell
        // out.
        QTest::newRow("Konseling Individual") << "ribbonCatPribadi" << "Pribadi" << "Semua" << 2;
        QTest::newRow("Konseling Kelompok") << "ribbonCatSosial" << "Sosial" << "Semua" << 1;
        QTest::newRow("Bimbingan Karir & Studi") << "ribbonCatKarir" << "Karir" << "Semua" << 1;
        // Case 1 is open and case 6 has no status, which the filter treats as open, so there are
        // two.
        QTest::newRow("Kasus Baru (Open), with the case stored without a status") << "ribbonStatusOpen" << "Semua" << "Open" << 2;
        QTest::newRow("Sedang Berjalan") << "ribbonStatusRunning" << "Semua" << "Berjalan" << 1;
        QTest::newRow("Selesai / Terbimbing") << "ribbonStatusDone" << "Semua" << "Selesai" << 1;
    }
    void filterCommands()
    {
        QFETCH(QString, button);
        QFETCH(QString, category);
        QFETCH(QString, status);
        QFETCH(int, rows);
        seed();
        start();
        auto* view = openCases();
        workspace()->_onTabChanged(0);
        // The dashboard is opened first, then the ribbon is set to the cases buttons so that they
        // can be clicked. The command itself has to end on the cases tab.
        workspace()->ribbon()->setSelectedTab(2);
        QTest::mouseClick(find<QToolButton>(workspace(), button), Qt::LeftButton);
        QCOMPARE(workspace()->selectedTab(), 2);
        QTRY_COMPARE(view->state().categoryFilter(), category);
        QTRY_COMPARE(view->state().statusFilter(), status);
        // The filter is checked twice, in the view's state and in the combo box, because a command
        // from the ribbon has to bring both into line.
        QCOMPARE(find<QComboBox>(view, "caseCategoryFilter")->currentText(), category);
        QCOMPARE(find<QComboBox>(view, "caseStatusFilter")->currentText(), status);
        // The column fetched above is a local variable that hides the member function of the same
        // name, hence the this->.
        QCOMPARE(this->rows(view), rows);
    }

    // "Urutkan:" chosen with the mouse: the active cases quiet for longest come first, the closed one last;
    // the cases past 14 days carry the red mark, here and on the dashboard.
    void longestWithoutSessionByMouse()
    {
        // Days without a session are counted up to today, so the clock is fixed before anything is
        // loaded. With the real date each mark would change from day to day.
        Clock::fixAt(QDateTime(QDate(2026, 3, 31), QTime(9, 0)));
        seed(kQuietCases);
        start();
        auto* view = openCases();
        auto* order = find<QComboBox>(view, "caseOrder");
        QCOMPARE(order->currentText(), QString("Terbaru"));
        const QStringList listed = {"Ani Lestari", "Budi Santoso", "Citra Dewi", "Dimas", "Eka", "Fajar"};
        QCOMPARE(namesInOrder(view), listed);
        // Case 2 counts from its own date, 10 to 31 March, which is 21 days. Case 5 counts from
        // the later of its sessions, 20 February: 8 days to the end of the month and 31 more make
        // 39, although that session is not the last in the list. Case 4 has exactly 14 days and no
        // mark, because a mark needs more than the limit.
        QCOMPARE(marks(view->list()->model()), (QStringList{"", "21 hari tanpa sesi", "", "", "39 hari tanpa sesi", ""}));

        clickRow(view, 1); // Budi stays chosen across the change of order
        QTest::mouseClick(order, Qt::LeftButton);
        QTRY_VERIFY(order->view()->isVisible());
        // The popup takes no click in its first moments (it would be the release of the click that opened it).
        const QPoint item = order->view()->visualRect(order->view()->model()->index(1, 0)).center();
        // The pointer is moved onto the entry first, as a real hand would do, so that the popup
        // has it highlighted when the click comes.
        QTest::mouseMove(order->view()->viewport(), item);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(order->view()->viewport(), Qt::LeftButton, {}, item);
        QTRY_VERIFY(!order->view()->isVisible());
        QCOMPARE(order->currentText(), QString("Terlama tanpa sesi"));
        // Sorted by days without a session: 39, 21, 14 and 11, then the active case without any
        // date, and the closed case at the end.
        QCOMPARE(namesInOrder(view), (QStringList{"Eka", "Budi Santoso", "Dimas", "Ani Lestari", "Fajar", "Citra Dewi"}));
        QCOMPARE(marks(view->list()->model()), (QStringList{"39 hari tanpa sesi", "21 hari tanpa sesi", "", "", "", ""}));
        QCOMPARE(view->state().selectedCase()->id, qint64(2));
        // The chosen case was in row 1 before and is in row 1 again, so its id is checked as well
        // to show that the selection follows the case.
        QCOMPARE(view->state().selectedVisibleRow(), 1);
        saveScreenshot(host.get(), "cases_longest_without_session");

        // Down walks the rows in the new order.
        view->list()->setFocus();
        // The case below in the new order is id 4. In the stored order it would have been id 3.
        QTest::keyClick(view->list(), Qt::Key_Down);
        QCOMPARE(view->state().selectedCase()->id, qint64(4));
        QTest::keyClick(view->list(), Qt::Key_Escape);

        // The dashboard's latest cases carry the same marks.
        auto* recent = find<QListView>(workspace()->viewAt(0), "recentCasesList");
        workspace()->_onTabChanged(0);
        QTRY_COMPARE(recent->model()->rowCount(), 6);
        // The dashboard keeps the stored order, whatever is chosen in the cases tab, so the marks
        // stand at the same places as in the first check.
        QCOMPARE(marks(recent->model()), (QStringList{"", "21 hari tanpa sesi", "", "", "39 hari tanpa sesi", ""}));
        saveScreenshot(host.get(), "home_recent_cases_marks");
    }

    // The same by keyboard: Tab from the search field reaches "Urutkan:", the arrows change the order.
    // A threshold of 21 days in the settings leaves Budi's 21 days unmarked and Eka's 39 marked.
    void longestWithoutSessionByKeyboard()
    {
        Clock::fixAt(QDateTime(QDate(2026, 3, 31), QTime(9, 0)));
        // Written before start(), so that the setting is in place whichever moment the application
        // reads it.
        QSettings(QSettings::UserScope, "TarvoCounselor", "TarvoCounselor").setValue(CaseRules::kStaleSessionDaysKey, 21);
        // A failed check returns from the test at once. The guard removes the setting in that case
        // too, so the tests that follow find the default limit again.
        const auto forget = qScopeGuard([] {
            QSettings(QSettings::UserScope, "TarvoCounselor", "TarvoCounselor").remove(CaseRules::kStaleSessionDaysKey);
        });
        seed(kQuietCases);
        start();
        auto* view = openCases();
        auto* order = find<QComboBox>(view, "caseOrder");
        auto* search = find<QLineEdit>(view, "caseSearch");
        QTest::mouseClick(search, Qt::LeftButton);
        QTRY_VERIFY(search->hasFocus());
        // Tabs on until the order box has the focus, at most six times. The test thus does not
        // depend on the exact number of fields in between, but still ends if the box cannot be
        // reached.
        for (int i = 0; i < 6 && !order->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(order->hasFocus());
        // On a closed combo box the arrow keys change the current entry directly, without a popup.
        QTest::keyClick(order, Qt::Key_Down);
        QCOMPARE(order->currentText(), QString("Terlama tanpa sesi"));
        QCOMPARE(namesInOrder(view), (QStringList{"Eka", "Budi Santoso", "Dimas", "Ani Lestari", "Fajar", "Citra Dewi"}));
        // 21 days is not more than the threshold of 21.
        QCOMPARE(marks(view->list()->model()), (QStringList{"39 hari tanpa sesi", "", "", "", "", ""}));
        QTest::keyClick(order, Qt::Key_Up);
        QCOMPARE(order->currentText(), QString("Terbaru"));
        QCOMPARE(namesInOrder(view), (QStringList{"Ani Lestari", "Budi Santoso", "Citra Dewi", "Dimas", "Eka", "Fajar"}));
    }

    // Ctrl+Return on the list and "Profil" beside the student's name in the detail pane ask for the chosen
    // case's student, the id as stored (a case without one: its name and class).
    void detailPaneOpensTheProfile()
    {
        Json cases = json::parse(kCases);
        // One case gets a text as student id, next to a number in case 1 and none at all in case
        // 3, so all three forms are requested below.
        cases[1]["student_id"] = "s-502";
        seed(json::dump(cases).c_str());
        start();
        auto* view = openCases();
        ProfileRequestSpy spy;
        clickRow(view, 0);
        QVERIFY(view->list()->hasFocus());
        QTest::keyClick(view->list(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(spy.keys(), QStringList{"501|Ani Lestari|7A"});
        QTest::keyClick(view->list(), Qt::Key_Down);
        QTest::keyClick(view->list(), Qt::Key_Down);
        QCOMPARE(view->state().selectedCase()->id, qint64(3));
        QTest::keyClick(view->list(), Qt::Key_Return, Qt::ControlModifier);
        // Without a student id the key begins with "null", and the student is identified by name
        // and class.
        QCOMPARE(spy.keys().last(), QString("null|Citra Dewi|7A"));

        spy.clear();
        QTest::keyClick(view->list(), Qt::Key_Up);
        auto* profile = find<QPushButton>(view->detailPane(), "detailProfile");
        QVERIFY(profile->isVisible());
        QCOMPARE(profile->text(), QString("Profil"));
        QTest::mouseClick(profile, Qt::LeftButton);
        // The id is written as JSON, so the quotation marks show that the text id was passed on as
        // text. The number 501 above has none.
        QCOMPARE(spy.keys(), QStringList{R"("s-502"|Budi Santoso|8B)"});
        saveScreenshot(host.get(), "cases_detail_profile_button");
    }

    void dashboardRowsSelectTheirCase()
    {
        seed();
        start();
        // The view is fetched without openCases(), so that the dashboard is still the tab shown
        // and the click on its row has to do the switching.
        auto* view = qobject_cast<RibbonCasesView*>(workspace()->viewAt(2));
        auto* list = find<QListView>(workspace()->viewAt(0), "recentCasesList");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(workspace()->selectedTab(), 2);
        // The tab changes at once, while the selection follows through the event loop and needs a
        // retry.
        QTRY_VERIFY(view->state().selectedCase());
        QCOMPARE(view->state().selectedCase()->id, qint64(2));
        QVERIFY(view->detailPane()->isVisible());

        // A case whose id is not a number: the tab opens, the selection stays as it was.
        workspace()->_onTabChanged(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(5, 0)).center());
        QCOMPARE(workspace()->selectedTab(), 2);
        // A selection made by mistake would arrive late as well. The pause gives it time before
        // the old one is checked.
        QTest::qWait(30);
        QVERIFY(view->state().selectedCase());
        QCOMPARE(view->state().selectedCase()->id, qint64(2));
        QVERIFY(view->detailPane()->isVisible());

        // "Kasus Aktif" only switches the tab.
        workspace()->_onTabChanged(0);
        QTest::mouseClick(find<MetricCard>(workspace()->viewAt(0), "cardActiveCases"), Qt::LeftButton);
        QCOMPARE(workspace()->selectedTab(), 2);
        QVERIFY(view->state().selectedCase());
        QCOMPARE(view->state().selectedCase()->id, qint64(2));
        QVERIFY(view->detailPane()->isVisible());
    }

    // Leaving the tab and coming back (which reads the list again) keeps the chosen case and the search;
    // a case changed meanwhile shows its new state.
    void selectionAndSearchSurviveTabSwitches()
    {
        seed();
        start();
        auto* view = openCases();
        auto* search = find<QLineEdit>(view, "caseSearch");
        search->setFocus();
        QTest::keyClicks(search, "a");
        clickRow(view, 1);
        // Remembers the title instead of writing it out, since which case is in row 1 depends on
        // what the search leaves.
        const QString title = find<QLabel>(view->detailPane(), "detailTitle")->text();
        QVERIFY(view->state().selectedCase());
        // A copy of the id: reading the list again replaces the selected record, so a reference
        // into it must not be kept.
        const Json id = view->state().selectedCase()->storedId;
        // Goes through the service and not through the view's own button. The loop below then
        // expects the new status in the pane together with the old selection.
        await(api->updateCaseStatus(id, "resolved")); // a change made elsewhere
        for (int tab : {0, 3}) {
            QTest::mouseClick(find<QToolButton>(workspace(), QString("ribbonTab%1").arg(tab)), Qt::LeftButton);
            QCOMPARE(workspace()->selectedTab(), tab);
            QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab2"), Qt::LeftButton);
            QCOMPARE(workspace()->selectedTab(), 2);
            QVERIFY(view->state().selectedCase());
            QCOMPARE(view->state().selectedCase()->storedId, id);
            QVERIFY(view->detailPane()->isVisible());
            QCOMPARE(find<QLabel>(view->detailPane(), "detailTitle")->text(), title);
            QCOMPARE(find<QLabel>(view->detailPane(), "detailStatus")->text(), QString("RESOLVED"));
            QCOMPARE(search->text(), QString("a"));
            QCOMPARE(view->state().searchQuery(), QString("a"));
        }
    }

    // A change made elsewhere while the tab is shown is read at once and keeps the chosen case; "Segarkan"
    // and a sync reload the list and close the detail pane.
    void refreshAndSyncReloadTheList()
    {
        seed();
        start();
        auto* view = openCases();
        clickRow(view, 0);
        const Json chosen = view->state().selectedCase()->storedId;
        const QString firstRow = rowTitle(view, 0);
        // No refreshCases() follows: unlike seed(), a change made through the service reaches the
        // open view by itself. The new case is put first, so the previous first row is now row 1
        // and the selection has to move with its case.
        await(api->createCase("Karir", "", "9A", 9, "Gita", "Minat seni"));
        QCOMPARE(rows(view), 7);
        QCOMPARE(rowTitle(view, 0), QString("Gita — Minat seni"));
        QCOMPARE(rowTitle(view, 1), firstRow);
        QCOMPARE(view->state().selectedCase()->storedId, chosen);
        QVERIFY(view->detailPane()->isVisible());
        // The refresh button is on the ribbon of tab 0, so that ribbon is brought up before it is
        // clicked.
        workspace()->ribbon()->setSelectedTab(0);
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonRefresh"), Qt::LeftButton);
        QCOMPARE(rows(view), 7);
        QVERIFY(!view->detailPane()->isVisible());

        clickRow(view, 0);
        server->on("/counseling/desktop/sync-push", FakeHttpServer::json(200, "{}"));
        // The pulled list has a single case, which takes the place of the seven local ones. It has
        // no student name, so its row begins with the placeholder "Siswa".
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, R"({"data":{"cases":[{"id":77,"case_title":"Dari server"}]}})"));
        workspace()->setFocus();
        QTest::keyClick(workspace(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(rows(view), 1);
        QVERIFY(!view->detailPane()->isVisible());
        QCOMPARE(rowTitle(view, 0), QString("Siswa — Dari server"));

        // Clearing the local database empties the list.
        workspace()->_handleClearLocalDatabase();
        QTest::mouseClick(openDialog<ConfirmDialog>("clearDatabaseDialog")->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(rows(view), 0);
        QCOMPARE(find<QLabel>(view, "casesEmptyTitle")->text(), QString("Belum ada data kasus konseling."));
    }

    void largeListScreenshot()
    {
        PulledData p;
        p.cases = Json::array();
        p.students = json::parse(kStudents);
        const char* statuses[] = {"open", "in_progress", "panggilan_ortu", "home_visit", "resolved", "selesai"};
        const char* categories[] = {"Pribadi", "Sosial", "Belajar", "Karir", "Kedisiplinan"};
        // The remainders run through all combinations, since 6 statuses and 5 categories have no
        // common factor. For i = 4 the class is "8B", the category "Kedisiplinan" and the status
        // "resolved". The long texts are there to show in the pictures how rows are shortened.
        for (int i = 0; i < 1000; ++i)
            p.cases->push_back({{"id", 1000 + i},
                                {"student_name", "Siswa dengan nama yang cukup panjang nomor " + std::to_string(i)},
                                {"student_class", std::string(1, char('7' + i % 3)) + char('A' + i % 3)},
                                {"case_title", "Judul kasus konseling " + std::to_string(i)},
                                {"category", categories[i % 5]},
                                {"case_description", "Uraian gejala yang panjang sekali, sehingga harus dipotong dengan "
                                                     "elipsis agar tetap satu baris di dalam daftar kasus konseling."},
                                {"status", statuses[i % 6]},
                                {"case_date", "2026-01-15"},
                                {"counselor_name", "Dra. Rina Kartika, S.Pd., M.Pd., Kons."},
                                {"sessions", Json::array({{{"session_type", "Konseling Individual"}}})}});
        await(store->savePulledData(p));
        start();
        auto* view = openCases();
        QCOMPARE(rows(view), 1000);
        saveScreenshot(host.get(), "cases_large_dataset");
        clickRow(view, 2);
        saveScreenshot(host.get(), "cases_large_dataset_selected");
    }

    // Against the real reference backend: a case and a session made through the dialogs, marked done,
    // synced; the backend then holds the case with its session, resolved.
    void endToEndAgainstTheReferenceBackend()
    {
#ifndef DEVSERVER_BIN
        // Without the path of the backend set at build time the test is reported as skipped
        // instead of passing without having done anything.
        QSKIP("built without the reference backend");
#else
        DevserverProcess backend;
        QVERIFY(backend.start(DEVSERVER_BIN, tmp->path() + "/server.sqlite"));
        // Starts without a saved session, because this test logs in to the real backend.
        start(false);
        // Restores the default limits in place of the short ones from start(), which are meant for
        // the scripted server.
        api->timeouts() = ApiTimeouts{};
        const Json login = await(api->login(backend.apiUrl(), "guru.bk", "bk12345"));
        QVERIFY(login["success"].get<bool>());
        QTRY_VERIFY(workspace());
        // The login is followed by loading the backend's data. The new-case dialog preselects a
        // student, so the students have to be there before it is opened.
        QTRY_VERIFY(api->studentsList().size() > 100);

        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonNewCase"), Qt::LeftButton);
        QTRY_VERIFY(openDialog<NewCaseDialog>("newCaseDialog"));
        auto* dialog = openDialog<NewCaseDialog>("newCaseDialog");
        // The time in the title makes it unique, so the row and the record found later can be told
        // from those the backend already has.
        const QString title = "Uji ujung ke ujung " + QString::number(QDateTime::currentMSecsSinceEpoch());
        find<QLineEdit>(dialog, "newCaseTitle")->setText(title);
        QTest::mouseClick(find<QPushButton>(dialog, "newCaseSave"), Qt::LeftButton);
        auto* view = qobject_cast<RibbonCasesView*>(workspace()->viewAt(2));
        QTRY_COMPARE(view->list()->model()->index(0, 0).data().toString().endsWith(title), true);

        QTest::qWait(QApplication::doubleClickInterval()); // not the second click of a double click on "Simpan"
        clickRow(view, 0);
        const qint64 id = view->state().selectedCase()->id;
        QTest::mouseClick(find<QPushButton>(view->detailPane(), "detailNewSession"), Qt::LeftButton);
        auto* session = openDialog<NewSessionDialog>("newSessionDialog");
        QTest::keyClicks(find<QPlainTextEdit>(session, "newSessionNotes"), "Sesi pertama bersama siswa.");
        QTest::mouseClick(find<QPushButton>(session, "newSessionSave"), Qt::LeftButton);
        QTRY_COMPARE(caseById(Json(id))["sessions"].size(), size_t(1));
        // Saving a session closes the detail pane, so the case has to be selected again before its
        // buttons can be used.
        view->selectCaseById(id);
        QTest::mouseClick(find<QPushButton>(view->detailPane(), "caseActionDone"), Qt::LeftButton);
        QTRY_COMPARE(caseById(Json(id))["status"], Json("resolved"));

        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab0"), Qt::LeftButton);
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonSync"), Qt::LeftButton);
        // Pushing and pulling against a real process takes longer than the default limit of a
        // retrying check, so it gets 15 seconds. When it fails, the message shows the notice that
        // was there instead.
        QTRY_VERIFY2_WITH_TIMEOUT(notice().startsWith("Tarik data modul BK berhasil"), qPrintable(notice()), 15000);
        // Nothing may be left in the queue, which means that the case, the session and the new
        // status have all been sent.
        QCOMPARE(api->pendingCount(), 0);

        // A second desk pulls what the backend holds.
        OfflineStore otherStore(tmp->path() + "/other");
        ApiService other(otherStore);
        await(other.whenRestored());
        QVERIFY(await(other.login(backend.apiUrl(), "guru.bk", "bk12345"))["success"].get<bool>());
        Json held;
        for (const auto& c : other.casesList())
            if (c.value("id", Json()) == Json(id))
                held = c;
        QVERIFY(held.is_object());
        QCOMPARE(held["case_title"], Json(title.toStdString()));
        QCOMPARE(held["status"], Json("resolved"));
        QCOMPARE(held["sessions"].size(), size_t(1));
        QCOMPARE(held["sessions"][0]["session_notes"], Json("Sesi pertama bersama siswa."));
        // Shuts the second service down while its store and the backend process still exist.
        other.dispose();
#endif
    }
};

// Generates main() with a QApplication, which widgets need, and runs the private slots as tests,
// each with its table from the slot of the same name ending in _data. The generated file is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestCasesView)
#include "test_cases_view.moc"
