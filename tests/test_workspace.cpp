/*
 * Runs the counselor application's real widgets against a fake HTTP server and a temporary data
 * folder, from the login screen through the workspace tabs to the settings, backup and logout
 * dialogs. The base fixture supplies the store, the server and the service; start() puts the
 * application widget into a host window, with or without a saved session, and the tests then find
 * widgets by object name, click or type, and compare texts, tabs, requests and stored data. Work
 * that ends later is awaited or polled with the QTRY macros, which keep the event loop turning.
 * Each test begins with init() and ends with cleanup(), which destroys the window before the
 * service beneath it.
 */
#include "devserver_process.h"
#include "gui_support.h"
#include "platform/file_opener.h"
#include "platform/token_protector.h"
#include "screens/login_screen.h"
#include "screens/main_counselor_window.h"
#include "service_test_base.h"
#include "services/sync/api_service.h"
#include "services/sync/local_backups.h"
#include "services/sync/offline_store.h"
#include "tarvo_counselor_app.h"
#include "test_support.h"
#include "utils/clock.h"
#include "views/discipline/early_warning.h"
#include "views/home/ribbon_home_view.h"
#include "widgets/backup_panel.h"
#include "widgets/brand.h"
#include "widgets/confirm_dialog.h"
#include "widgets/json_list_model.h"
#include "widgets/office_ribbon_bar.h"
#include "widgets/print_dialog_runner.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <sys/stat.h>

#include <thread>

namespace {
Json j(const char* text)
{
    return json::parse(text);
}

// Builds a successful login reply with token, user and school nested under "data". The role is
// pasted into the JSON without escaping, so it must be a plain word with no quotes or backslashes.
QByteArray shapeA(const char* role)
{
    return QByteArray(R"({"status":"success","data":{"token":"tok","user":{"id":5,"name":"Bu Rina","nip":"1980","role":")") +
           role + R"("},"school":{"id":1,"name":"SMP Negeri 3 Sorenda"}}})";
}
} // namespace

class TestWorkspace : public ServiceTestBase {
    Q_OBJECT

    std::unique_ptr<QWidget> host;
    // Owned by host through Qt parentage, so it is valid from start() until host is reset. A
    // second start() in the same test gives it a new value.
    TarvoCounselorApp* root = nullptr;

    // Builds the service and the window around it. With loggedIn set, a session is stored first
    // and the tests find the workspace; without it they find the login screen. It returns after
    // the restore has ended.
    void start(bool loggedIn)
    {
        // The session has to be on disk before the service is created below, because the restore
        // that whenRestored() waits for reads it from the store. The address in it is the fake
        // server's, so later syncs go there.
        if (loggedIn)
            await(store->saveAuthSession(json::parse(
                QStringLiteral(R"({"token":"t","api_url":"%1","user":{"id":9,"name":"Bu Rina Kartika, S.Pd.","nip":"1977"},)"
                               R"("school":{"id":1,"name":"SMP Negeri 3 Sorenda"}})")
                    .arg(server->apiUrl())
                    .toStdString())));
        api = std::make_unique<ApiService>(*store);
        auto& t = api->timeouts();
        // One short value for these limits, so a request that gets no timely answer ends quickly
        // instead of holding up the run. The reference backend test puts the defaults back.
        t.connectionTest = t.login = t.syncPush = t.syncPull = t.fallbackStudents = t.fallbackCases = t.fallbackLists = 500;
        // The window is built before the restore ends, as in the program.
        host = std::make_unique<QWidget>();
        host->setObjectName("WINHOST_RUNNER_WIN32_WINDOW");
        host->resize(1280, 720);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TarvoCounselorApp(*api, host.get());
        layout->addWidget(root);
        host->show();
        // The restore ends asynchronously. The event pass after it lets work that was queued
        // meanwhile run before a test asks which screen is shown.
        await(api->whenRestored());
        QCoreApplication::processEvents();
    }

    // Both accessors ask root on each call, because login and logout replace the screens. Tests
    // also use a null result to tell that the other screen is showing, so don't keep a returned
    // pointer across a login or logout.
    LoginScreen* login() const { return root->loginScreen(); }
    MainCounselorWindow* workspace() const { return root->mainWindow(); }
    // Returns null after a warning, so the log names the missing widget even when the caller uses
    // the result at once. Tests that expect a widget to be absent call findChild() directly, which
    // keeps this warning out of their output.
    template <typename T> T* find(QWidget* in, const QString& name) const
    {
        T* w = in->findChild<T*>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }
    // Runs the event loop for 20 ms, enough for operations the workspace puts off until after the
    // next frame.
    void settle() { QTest::qWait(20); }

private slots:
    // Qt Test calls this once before the first test, so the theme is in place before any window is
    // built.
    void initTestCase() { TarvoCounselorApp::applyTheme(); }
    void init()
    {
        setUpService();
        // The reports tab prints, saves and exports for real: keep it off the printer and the home folder.
        qunsetenv("USERPROFILE");
        // encodeName() gives the path in the file system's own encoding, the form an environment
        // variable needs. The folder lies inside the test's temporary directory, so exports land
        // there.
        qputenv("HOME", QFile::encodeName(tmp->path() + "/home"));
        // Both replacements are static and so outlive a single test; cleanup() sets them back to
        // empty functions.
        FileOpener::setHandlerForTests([](FileOpener::Action, const QString&) {});
        PrintDialogRunner::setDialogStepForTests([](QPrinter&, QWidget*) { return false; });
    }
    void cleanup()
    {
        // The widgets hold a reference to the service and react to its signals, so they go before
        // the base fixture takes the service and its store down.
        host.reset();
        tearDownService();
        FileOpener::setHandlerForTests({});
        PrintDialogRunner::setDialogStepForTests({});
    }

    void loginValidation()
    {
        start(false);
        QVERIFY(login());
        // start() gives the host no title, so this text must have been set by the application
        // widget placed inside it.
        QCOMPARE(host->windowTitle(), QString("Tarvo Councelor"));
        saveScreenshot(host.get(), "login_empty");
        // Three spaces go into each field. The address and the user name count as empty after
        // trimming, while the password is taken as typed, so two errors are expected and not
        // three.
        find<QLineEdit>(login(), "addressField")->setText("   ");
        find<QLineEdit>(login(), "userField")->setText("   ");
        find<QLineEdit>(login(), "passwordField")->setText("   ");
        QTest::mouseClick(find<QPushButton>(login(), "loginButton"), Qt::LeftButton);
        QCOMPARE(find<QLabel>(login(), "addressError")->text(), QString("Alamat API wajib diisi"));
        QVERIFY(find<QLabel>(login(), "addressError")->isVisible());
        QCOMPARE(find<QLabel>(login(), "userError")->text(), QString("Email atau username wajib diisi"));
        QVERIFY(find<QLabel>(login(), "userError")->isVisible());
        QVERIFY(!find<QLabel>(login(), "passwordError")->isVisible()); // spaces are a password
        // A refused form must not leave the screen busy, and the empty request list shows that the
        // check happens before any network traffic.
        QVERIFY(!login()->isLoggingIn());
        QVERIFY(server->requests.isEmpty());
    }

    void chipsAndTestResult()
    {
        // The ping reply is ready from the start, so the empty request list after the first
        // attempt comes from the blank address being refused and not from a server that could not
        // answer.
        server->on("/ping", FakeHttpServer::json(200, R"({"ok":true})"));
        start(false);
        auto* online = find<QToolButton>(login(), "chipOnline");
        auto* offline = find<QToolButton>(login(), "chipOffline");
        // A fresh login screen starts with the online address in its field, so the matching chip
        // is lit before anything is clicked.
        QVERIFY(online->property("highlighted").toBool());
        auto* address = find<QLineEdit>(login(), "addressField");
        address->setText("  ");
        await(login()->testConnection());
        QCOMPARE(*login()->testMessage(), QString("Alamat API tidak boleh kosong"));
        QVERIFY(server->requests.isEmpty());

        QTest::mouseClick(offline, Qt::LeftButton);
        QCOMPARE(address->text(), QString(ApiService::kLocalApiUrl));
        QVERIFY(offline->property("highlighted").toBool());
        QVERIFY(!online->property("highlighted").toBool());
        QVERIFY(!login()->testMessage().has_value()); // the chip clears the result

        // The highlight follows the text of the field. The fake server's address equals neither
        // preset, so neither chip may stay lit.
        address->setText(server->apiUrl());
        QVERIFY(!offline->property("highlighted").toBool() && !online->property("highlighted").toBool());
        await(login()->testConnection());
        QVERIFY(*login()->testSuccess());
        QVERIFY(login()->testMessage()->endsWith("— API Siap Digunakan"));
        QVERIFY(find<QWidget>(login(), "testLine")->isVisible());
        saveScreenshot(host.get(), "login_test_result");
    }

    void failedLoginShowsTheMessageAndClearsItOnRetry()
    {
        server->on("/counseling/desktop/login", FakeHttpServer::json(401, R"({"message":"Kata sandi salah."})"));
        start(false);
        find<QLineEdit>(login(), "addressField")->setText(server->apiUrl());
        find<QLineEdit>(login(), "userField")->setText("guru.bk");
        find<QLineEdit>(login(), "passwordField")->setText("x");
        await(login()->login());
        QCOMPARE(*login()->loginError(), QString("Kata sandi salah."));
        QCOMPARE(find<QLabel>(login(), "loginError")->text(), QString("Kata sandi salah."));
        saveScreenshot(host.get(), "login_error");

        // The second attempt gets a reply held back for 200 ms. That leaves time to see the state
        // in between: the old error has to vanish when the attempt begins, not when its answer
        // comes.
        server->on("/counseling/desktop/login", FakeHttpServer::Reply{.delayMs = 200});
        // The running login is kept without awaiting it, so the next three checks see it in
        // progress.
        auto running = login()->login();
        QVERIFY(!login()->loginError().has_value());
        QVERIFY(login()->isLoggingIn());
        QVERIFY(!find<QPushButton>(login(), "loginButton")->isEnabled());
        // Awaited before the test returns, so the login does not continue while cleanup() destroys
        // the screen it reports to.
        await(std::move(running));
    }

    void loginSwitchesToTheWorkspaceAndLogoutBack()
    {
        server->on("/counseling/desktop/login", FakeHttpServer::json(200, shapeA("counselor")));
        // A pull follows a successful login. The single student in this reply is the one counted
        // at the end, after the logout.
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, R"({"data":{"students":[{"id":1,"full_name":"Ani"}]}})"));
        start(false);
        find<QLineEdit>(login(), "addressField")->setText(server->apiUrl());
        find<QLineEdit>(login(), "userField")->setText("guru.bk");
        find<QLineEdit>(login(), "passwordField")->setText("bk12345");
        await(login()->login());
        settle();
        QVERIFY(workspace());
        QCOMPARE(workspace()->selectedTab(), 0);

        workspace()->_onTabChanged(3);
        // Opens the question and returns without waiting for an answer, which is why the test can
        // go on to find the dialog and press its button. The other workspace dialogs are driven in
        // the same way.
        workspace()->_handleLogout();
        auto* dialog = find<ConfirmDialog>(workspace(), "logoutDialog");
        QVERIFY(dialog);
        saveScreenshot(dialog, "dialog_logout");
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(login() != nullptr);
        // Logging out removes the stored session, and with it the automatic login at the next
        // start, but leaves the local database alone.
        QVERIFY(!QFile::exists(dir() + "/auth_session.json"));
        QCOMPARE(find<QLineEdit>(login(), "userField")->text(), QString()); // a fresh screen
        QCOMPARE(find<QLineEdit>(login(), "addressField")->text(), QString(ApiService::kOnlineApiUrl));
        QCOMPARE(api->studentsList().size(), size_t(1)); // local data stay
    }

    void statusBarAndRibbonFollowTheQueue()
    {
        start(true);
        QVERIFY(workspace());
        // The badge is looked up once and read again after each change, so the status bar must
        // update this label in place and not build a new one.
        auto* badge = find<QLabel>(workspace(), "statusPending");
        QVERIFY(!badge->isVisible());
        QCOMPARE(find<QToolButton>(workspace(), "ribbonSync")->text(), QString("Sinkronkan"));
        QVERIFY(!find<QLabel>(workspace(), "titleSyncBadge")->isVisible());
        QCOMPARE(find<QLabel>(workspace(), "statusServer")->text(), "Server: " + server->apiUrl());

        // Each change to the data adds one entry to the upload queue: the case makes it 1, the
        // point below makes it 2. The texts are compared right after the await, so the widgets
        // must follow the service's notification without a delay.
        await(api->createCase("Pribadi", "d", "7A", 1, "Ani", "t"));
        QCOMPARE(badge->text(), QString("1 transaksi belum diunggah"));
        QVERIFY(badge->isVisible());
        await(api->recordPoint("n", 5, "7A", 1, "Ani", "violation"));
        QCOMPARE(find<QToolButton>(workspace(), "ribbonSync")->text(), QString("Sinkron (2)"));
        QCOMPARE(find<QLabel>(workspace(), "titleSyncBadge")->text(), QString("2"));
        QVERIFY(find<QLabel>(workspace(), "titleSyncBadge")->isVisible());
    }

    void commandsLandOnTheirTabs_data()
    {
        // "startTab" is the ribbon page that holds the button and "tab" is the work area tab
        // expected after the click. They differ where a command leads elsewhere: "ribbonPrint"
        // sits on page 0 and opens tab 6.
        QTest::addColumn<int>("startTab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("tab");
        QTest::newRow("new case") << 0 << "ribbonNewCase" << 2;
        QTest::newRow("session") << 0 << "ribbonNewSession" << 2;
        QTest::newRow("violation") << 0 << "ribbonNewViolation" << 3;
        QTest::newRow("print") << 0 << "ribbonPrint" << 6;
        QTest::newRow("students") << 1 << "ribbonStudents" << 1;
        QTest::newRow("class filter") << 1 << "ribbonClass8" << 1;
        QTest::newRow("category") << 2 << "ribbonCatKarir" << 2;
        QTest::newRow("sanction") << 3 << "ribbonSp2" << 3;
        QTest::newRow("reward") << 3 << "ribbonReward" << 3;
        QTest::newRow("parent call") << 4 << "ribbonParentCall" << 4;
        QTest::newRow("accept referral") << 4 << "ribbonRefAccept" << 4;
        QTest::newRow("assessment form") << 5 << "ribbonAssessmentForm" << 5;
        QTest::newRow("document") << 6 << "ribbonDocJurnal" << 6;
        QTest::newRow("csv") << 6 << "ribbonExportCsv" << 6;
    }
    void commandsLandOnTheirTabs()
    {
        QFETCH(int, startTab);
        QFETCH(QString, button);
        QFETCH(int, tab);
        start(true);
        QTest::mouseClick(find<QToolButton>(workspace(), QString("ribbonTab%1").arg(startTab)), Qt::LeftButton);
        QCOMPARE(workspace()->selectedTab(), startTab);
        workspace()->_onTabChanged(startTab == 0 ? 5 : 0); // start elsewhere so the switch shows
        // Brings back the ribbon page with the button while the work area stays elsewhere. For
        // "sanction" the work area goes to 0, the ribbon returns to page 3, and the click on
        // "ribbonSp2" must bring the work area back to 3.
        workspace()->ribbon()->setSelectedTab(startTab);
        QTest::mouseClick(find<QToolButton>(workspace(), button), Qt::LeftButton);
        QCOMPARE(workspace()->selectedTab(), tab);
        settle(); // the view operation runs after the next frame; with no view there, nothing happens
    }

    void ribbonPassesValuesAsSpecified()
    {
        start(true);
        // The spies record what the ribbon itself emits, so this checks the values handed over and
        // not what a view makes of them.
        QSignalSpy stage(workspace()->ribbon(), &OfficeRibbonBar::sanctionStageFilter);
        QSignalSpy klass(workspace()->ribbon(), &OfficeRibbonBar::classFilter);
        QSignalSpy tabs(workspace()->ribbon(), &OfficeRibbonBar::tabChanged);
        workspace()->ribbon()->setSelectedTab(3);
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonSp2"), Qt::LeftButton);
        // takeFirst() also removes the entry. The button for the second stage hands over the point
        // value 50, not the stage number.
        QCOMPARE(stage.takeFirst().at(0).toInt(), 50);
        workspace()->ribbon()->setSelectedTab(1);
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonClass9"), Qt::LeftButton);
        QCOMPARE(klass.takeFirst().at(0).toString(), QString("9A"));
        // A result of 1 here shows too that the two setSelectedTab() calls emitted no tabChanged;
        // otherwise the first recorded value would be 3.
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab1"), Qt::LeftButton);
        QCOMPARE(tabs.takeFirst().at(0).toInt(), 1); // also for the tab already selected
    }

    void shortcuts()
    {
        start(true);
        // Qt matches a shortcut against the active window and the focused widget, so both are set
        // up before any key is sent.
        host->activateWindow();
        workspace()->setFocus();
        QTest::keyClick(workspace(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(workspace()->selectedTab(), 2);
        QTest::keyClick(workspace(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(workspace()->selectedTab(), 6);
        // The reply must be registered before Ctrl+S, since the key press starts the pull. An
        // empty "data" object still counts as a successful pull.
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, R"({"data":{}})"));
        QTest::keyClick(workspace(), Qt::Key_S, Qt::ControlModifier);
        // Read straight after the key press: the starting notice has to appear at once, and the
        // result replaces it later, hence the polling below.
        QCOMPARE(workspace()->noticeBar()->text(), QString("Sedang melakukan sinkronisasi dua arah dengan server..."));
        QTRY_VERIFY(workspace()->noticeBar()->text().startsWith("Tarik data modul BK berhasil: "));
        QCOMPARE(workspace()->noticeBar()->kind(), NoticeBar::Kind::Success);
    }

    void quickNotices_data()
    {
        // These commands do no more than tell the user something. The test compares the notice and
        // then the bytes of the database file from before and after the click, so even a rewrite
        // with a changed timestamp would fail.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("undo") << "titleUndo" << "Tidak ada riwayat pembatalan (Undo).";
        QTest::newRow("redo") << "titleRedo" << "Tidak ada riwayat pengulangan (Redo).";
        QTest::newRow("refresh") << "ribbonRefresh" << "Tampilan data disegarkan.";
        QTest::newRow("session") << "ribbonNewSession" << "Pilih salah satu kasus lalu klik aksi Rekam Sesi";
    }
    void quickNotices()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        start(true);
        const QByteArray before = readBytes(dir() + "/local_database.json");
        QTest::mouseClick(find<QToolButton>(workspace(), button), Qt::LeftButton);
        QCOMPARE(workspace()->noticeBar()->text(), text);
        QCOMPARE(readBytes(dir() + "/local_database.json"), before);
    }

    void settingsDialogNormalisesTheAddress()
    {
        start(true);
        // An empty pull changes no list but records a time of synchronisation, which the info line
        // shows and which lastSyncedAt() must hold before it is dereferenced below.
        await(store->savePulledData({}));
        workspace()->_openSettingsDialog();
        auto* dialog = find<QDialog>(workspace(), "settingsDialog");
        QVERIFY(dialog);
        auto* address = find<QLineEdit>(dialog, "settingsAddress");
        QCOMPARE(address->text(), server->apiUrl());
        QVERIFY(find<QLabel>(dialog, "settingsInfo")->text().contains("Terakhir Sinkron: " + *api->lastSyncedAt()));
        QTest::mouseClick(find<QPushButton>(dialog, "settingsPreset1"), Qt::LeftButton);
        QCOMPARE(address->text(), QString(ApiService::kLocalApiUrl));
        saveScreenshot(dialog, "dialog_settings");
        // Drops the last four characters of the server's address and adds a slash. Saving has to
        // turn this back into the exact address, so both the surplus slash and the absent suffix
        // are dealt with.
        const QString unsuffixed = server->apiUrl().chopped(4);
        address->setText(unsuffixed + "/");
        QTest::mouseClick(find<QPushButton>(dialog, "settingsSave"), Qt::LeftButton);
        QCOMPARE(api->apiUrl(), server->apiUrl());
        QTRY_COMPARE(find<QLabel>(workspace(), "statusServer")->text(), "Server: " + server->apiUrl());
        // Saving the address also starts a synchronisation. The request goes out after the click
        // has returned, so it is polled for.
        QTRY_VERIFY(!server->requestsTo("/counseling/desktop/sync-pull").isEmpty());
    }

    void backupsAreListedMadeAndRestoredFromTheSettingsDialog()
    {
        start(true);
        PulledData p;
        p.students = j(R"([{"id":1,"full_name":"Ani"},{"id":2,"full_name":"Budi"}])");
        p.cases = j(R"([{"id":10,"case_title":"Bolos","status":"open"}])");
        await(store->savePulledData(p));
        workspace()->_openSettingsDialog();
        auto* dialog = find<QDialog>(workspace(), "settingsDialog");
        auto* panel = find<BackupPanel>(dialog, "backupPanel");
        auto* list = find<QListWidget>(panel, "backupList");
        // The panel lists the backups asynchronously, so its empty text may appear a moment after
        // the dialog. With nothing to select, the restore button must stay disabled.
        QTRY_VERIFY(find<QLabel>(panel, "backupEmpty")->isVisible());
        QVERIFY(!find<QPushButton>(panel, "backupRestore")->isEnabled());

        QTest::mouseClick(find<QPushButton>(panel, "backupNow"), Qt::LeftButton);
        QTRY_COMPARE(list->count(), 1);
        QTRY_VERIFY(list->item(0)->text().endsWith("1 kasus • 2 siswa"));
        QVERIFY(workspace()->noticeBar()->text().startsWith("Cadangan data lokal dibuat: "));
        saveScreenshot(dialog, "dialog_settings_backups");

        await(api->clearLocalDatabase(true)); // a wipe by mistake: it keeps a copy of its own
        // Made after the wipe, so exactly one unsent change exists when the backup is restored.
        // That makes the dialog offer the checkbox for keeping it.
        await(api->recordPoint("baru", 5, "7A", 1, "Ani", "violation"));
        QCOMPARE(api->pendingCount(), 1);
        // The wipe went through the service and not through this panel, so the list is reloaded
        // here. It then holds two copies: the one made by the button and the one made by the wipe.
        await(panel->reload());
        QCOMPARE(list->count(), 2);
        list->setCurrentRow(0); // the newest: the copy the wipe made
        QTest::mouseClick(find<QPushButton>(panel, "backupRestore"), Qt::LeftButton);
        auto* confirm = find<ConfirmDialog>(panel, "restoreBackupDialog");
        QVERIFY(confirm);
        QVERIFY(find<QLabel>(confirm, "dialogBody")->text().contains("1 kasus, 2 siswa"));
        auto* keep = find<QCheckBox>(confirm, "restoreKeepUnsent");
        QVERIFY(keep->isChecked());
        QVERIFY(keep->isVisible());
        // Maps the lower right corner of the checkbox into the dialog's coordinates. isVisible()
        // alone would also be true for a checkbox that is cut off at the dialog's edge.
        QVERIFY(confirm->rect().contains(keep->mapTo(confirm, keep->rect().bottomRight())));
        QCOMPARE(keep->text(), QString("Pertahankan 1 perubahan yang belum diunggah ke server (disarankan)"));
        saveScreenshot(confirm, "dialog_restore_backup");
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        // The wipe left no cases, so one case shows that the restore has finished. The checks
        // below rely on that, and the queue still holds the point recorded after the wipe.
        QTRY_COMPARE(api->casesList().size(), size_t(1));
        QCOMPARE(api->studentsList().size(), size_t(2));
        QCOMPARE(api->pendingCount(), 1); // the unsent point stays queued
        QTRY_COMPARE(workspace()->noticeBar()->text(), QString("Data lokal berhasil dipulihkan dari cadangan."));
        QTRY_COMPARE(list->count(), 3); // the state it replaced was kept first

        // A file that is no database is refused before anything is asked.
        const QString bad = tmp->path() + "/rusak.json";
        // Cut off in the middle of an array, so the file can be read but is not valid JSON.
        QVERIFY(writeBytes(bad, "{\"cases\": ["));
        // Takes the place of the file dialog. It answers a save request with an empty name and an
        // open request with the damaged file. It refers to a local string, so it is removed again
        // right after the click.
        BackupPanel::setFileChooserForTests([&](QWidget*, bool save, const QString&) { return save ? QString() : bad; });
        QTest::mouseClick(find<QPushButton>(panel, "backupImport"), Qt::LeftButton);
        BackupPanel::setFileChooserForTests({});
        // The file is read in the background, so the answer comes a moment later.
        QTRY_COMPARE(workspace()->noticeBar()->text(),
                     QString("Berkas ini tidak dapat dibaca sebagai database Tarvo Counselor. Tidak ada data yang diubah."));
        // Refused means that no question was opened and that the case restored above is still
        // there.
        QVERIFY(!panel->findChild<ConfirmDialog*>("restoreBackupDialog"));
        QCOMPARE(api->casesList().size(), size_t(1));
    }

    // Undoing a wipe: the wipe emptied the queue, so the question names the changes the copy brings back for
    // upload, and the restore keeps them queued.
    void undoingAWipeSaysWhichChangesWillBeUploaded()
    {
        start(true);
        PulledData p;
        p.students = j(R"([{"id":1,"full_name":"Ani"}])");
        p.cases = j(R"([{"id":10,"case_title":"Bolos","status":"open"}])");
        await(store->savePulledData(p));
        // This change waits for upload when the wipe comes. The wipe empties the queue, but the
        // copy it makes first still holds the change, which is why the restored queue has one
        // entry again.
        await(api->recordPoint("lama", 5, "7A", 1, "Ani", "violation"));
        await(api->clearLocalDatabase(true));
        QCOMPARE(api->pendingCount(), 0);
        workspace()->_openSettingsDialog();
        auto* dialog = find<QDialog>(workspace(), "settingsDialog");
        auto* panel = find<BackupPanel>(dialog, "backupPanel");
        auto* list = find<QListWidget>(panel, "backupList");
        QTRY_COMPARE(list->count(), 1);
        QTRY_VERIFY(list->item(0)->text().endsWith("1 kasus • 1 siswa"));
        // List rows are not widgets of their own, so the click goes to the viewport at the centre
        // of the row's rectangle. This selects the backup as a user would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTest::mouseClick(find<QPushButton>(panel, "backupRestore"), Qt::LeftButton);
        auto* confirm = find<ConfirmDialog>(panel, "restoreBackupDialog");
        QVERIFY(confirm);
        QVERIFY2(find<QLabel>(confirm, "dialogBody")->text().contains(
                     "Diunggah ke server pada sinkronisasi berikutnya: 1 perubahan dari cadangan ini."),
                 qPrintable(find<QLabel>(confirm, "dialogBody")->text()));
        // Nothing is queued now, so there is nothing to choose.
        QVERIFY(!confirm->findChild<QCheckBox*>("restoreKeepUnsent"));
        saveScreenshot(confirm, "dialog_restore_after_wipe");
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(api->casesList().size(), size_t(1));
        QCOMPARE(api->pendingCount(), 1);
    }

    // "Pulihkan dari File..." reads the chosen file away from the interface thread, with a spinner on the
    // button meanwhile, and refuses a file too large to be a database without reading it.
    void restoringFromAFileReadsItInTheBackground()
    {
        start(true);
        PulledData p;
        p.cases = j(R"([{"id":10,"case_title":"Bolos","status":"open"},{"id":11,"case_title":"Rapor","status":"open"}])");
        await(store->savePulledData(p));
        const QString good = tmp->path() + "/cadangan.json";
        // Exports the live database, so the file has the real format: two cases and no students,
        // the numbers the question must show later.
        QVERIFY(LocalBackups::exportTo(dir() + "/local_database.json", good));
        const QString huge = tmp->path() + "/besar.json";
        {
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize() sets the length without the test having to write the content. One byte over
            // the limit is the smallest size that must be refused.
            QVERIFY(f.resize(LocalBackups::kMaxFileBytes + 1));
        }
        workspace()->_openSettingsDialog();
        auto* dialog = find<QDialog>(workspace(), "settingsDialog");
        auto* panel = find<BackupPanel>(dialog, "backupPanel");
        auto* import = find<QPushButton>(panel, "backupImport");
        // A pipe stands for a slow disk: its reader waits until the test lets the writer go on.
        const QString pipe = tmp->path() + "/lambat.json";
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QSemaphore goOn;
        // Opening a pipe waits for the other end, and so does reading from it. The writer
        // therefore needs a thread of its own, or the test would block itself. It copies the good
        // export into the pipe, and closing the file then marks its end for the reader.
        std::thread writer([&] {
            goOn.tryAcquire(1, 10000); // the interface thread never waits on it longer
            QFile f(pipe);
            if (f.open(QIODevice::WriteOnly))
                f.write(readBytes(good));
        });
        // Declared after the thread, so it runs before the thread object is destroyed; destroying
        // a std::thread that has not been joined ends the program. The release comes first, so a
        // test that stops early does not leave the writer waiting for its permit.
        const auto joinWriter = qScopeGuard([&] {
            goOn.release();
            writer.join();
        });
        // The chooser below reads this variable by reference, so a new value is enough to make the
        // next click pick another file.
        QString chosen = pipe;
        BackupPanel::setFileChooserForTests([&](QWidget*, bool save, const QString&) { return save ? QString() : chosen; });
        const auto forgetChooser = qScopeGuard([] { BackupPanel::setFileChooserForTests({}); });

        QTest::mouseClick(import, Qt::LeftButton);
        // The click returns while the file is still being read, and the spinner turns meanwhile.
        QVERIFY(!panel->findChild<ConfirmDialog*>("restoreBackupDialog"));
        QVERIFY(!import->isEnabled());
        QCOMPARE(import->text(), QString("Membaca berkas..."));
        // The cache key changes when the button gets a different icon. A new key while the pipe is
        // still held shows that the spinner moved on, and so that the interface thread was not
        // blocked by the reading.
        const qint64 firstTurn = import->icon().cacheKey();
        QTRY_VERIFY(import->icon().cacheKey() != firstTurn);
        saveScreenshot(dialog, "dialog_settings_reading_file");
        goOn.release();
        QTRY_VERIFY(panel->findChild<ConfirmDialog*>("restoreBackupDialog"));
        auto* confirm = panel->findChild<ConfirmDialog*>("restoreBackupDialog");
        QVERIFY(find<QLabel>(confirm, "dialogBody")->text().contains("2 kasus, 0 siswa"));
        QCOMPARE(import->text(), QString("Pulihkan dari File..."));
        // Escape declines the restore. The button must be usable again before the second import,
        // or the next click would have no effect.
        QTest::keyClick(confirm, Qt::Key_Escape);
        QTRY_VERIFY(!panel->findChild<ConfirmDialog*>("restoreBackupDialog"));
        QTRY_VERIFY(import->isEnabled());

        chosen = huge;
        QTest::mouseClick(import, Qt::LeftButton);
        QTRY_COMPARE(workspace()->noticeBar()->text(),
                     QString("Berkas ini terlalu besar untuk database Tarvo Counselor (lebih dari 64 MB). Tidak ada data "
                             "yang diubah."));
        QVERIFY(!panel->findChild<ConfirmDialog*>("restoreBackupDialog"));
        QTRY_VERIFY(import->isEnabled());
        // Neither the declined file nor the one that was too large may have touched the two stored
        // cases.
        QCOMPARE(api->casesList().size(), size_t(2));
    }

    // The settings dialog by keyboard: it opens on the address; a click on a preset chip fills the field and
    // leaves the caret in it; Escape keeps the address the service had; Enter in the field saves it and syncs.
    void settingsDialogByKeyboard()
    {
        start(true);
        const QString before = api->apiUrl();
        workspace()->_openSettingsDialog();
        // QPointer turns null when the dialog is deleted, so the test can wait for the dialog to
        // be gone without holding a dangling pointer.
        QPointer<QDialog> dialog = find<QDialog>(workspace(), "settingsDialog");
        QVERIFY(dialog);
        auto* address = find<QLineEdit>(dialog, "settingsAddress");
        // Focus arrives when the window becomes active, which may be after the dialog has opened,
        // so it is polled for.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(address));
        QTest::mouseClick(find<QPushButton>(dialog, "settingsPreset1"), Qt::LeftButton);
        QCOMPARE(address->text(), QString(ApiService::kLocalApiUrl));
        // The click on the chip must not take the focus along: the keys that follow are sent to
        // whichever widget has it.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(address));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
        // The preset had changed the field but not the service, so leaving with Escape keeps the
        // earlier address.
        QCOMPARE(api->apiUrl(), before);

        workspace()->_openSettingsDialog();
        dialog = find<QDialog>(workspace(), "settingsDialog");
        QVERIFY(dialog);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(find<QLineEdit>(dialog, "settingsAddress")));
        // Selects the whole address, so the typed one replaces it and is not added to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), server->apiUrl());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!dialog);
        QCOMPARE(api->apiUrl(), server->apiUrl());
        QTRY_VERIFY(!server->requestsTo("/counseling/desktop/sync-pull").isEmpty());
    }

    // The question before the local data are wiped opens on "Batal": Enter keeps every record.
    void clearingQuestionEnterKeepsTheData()
    {
        start(true);
        await(api->createCase("Pribadi", "d", "7A", 1, "Ani", "t"));
        workspace()->_handleClearLocalDatabase();
        QPointer<ConfirmDialog> dialog = find<ConfirmDialog>(workspace(), "clearDatabaseDialog");
        QVERIFY(dialog);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->cancelButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The closed dialog may have been deleted or just hidden, and either will do.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        // A wipe started by mistake would end asynchronously. The short wait gives it time to
        // show, so that the case count below means something.
        QTest::qWait(50);
        QCOMPARE(api->casesList().size(), size_t(1));
    }

    void clearingKeepsTheSession()
    {
        start(true);
        await(api->createCase("Pribadi", "d", "7A", 1, "Ani", "t"));
        workspace()->_handleClearLocalDatabase();
        auto* dialog = find<ConfirmDialog>(workspace(), "clearDatabaseDialog");
        QVERIFY(dialog->findChild<QLabel*>("dialogBody")->text().contains(
            "Sesi login Anda tetap dipertahankan sehingga Anda dapat langsung menguji coba penarikan data baru dari "
            "server online (https://tarvo.example/api)."));
        saveScreenshot(dialog, "dialog_clear_database");
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(workspace()->noticeBar()->text(),
                     QString("Database lokal berhasil dibersihkan (0 data). Siap untuk uji coba tarik data dari server online."));
        // Clearing removes records and queued uploads but not the session, so the workspace stays
        // open and the user need not log in again.
        QVERIFY(api->isLoggedIn());
        QVERIFY(workspace());
        QVERIFY(!find<QLabel>(workspace(), "statusPending")->isVisible());
        QCOMPARE(api->casesList(), Json::array());
    }

    void dashboardFiguresAndEmptyTexts()
    {
        start(true);
        auto* home = workspace()->viewAt(0);
        QVERIFY(find<QWidget>(home, "atRiskPanelEmpty")->isVisible());
        QVERIFY(find<QWidget>(home, "recentCasesPanelEmpty")->isVisible());
        saveScreenshot(host.get(), "workspace_tab0_empty");

        PulledData p;
        p.students = j(R"([{"id":1,"full_name":"Ani"},{"id":2,"full_name":"Budi"},{"id":3,"full_name":"Citra"}])");
        p.cases = Json::array();
        const char* statuses[] = {"open", "Open", "selesai", "resolved", "in_progress"};
        // Twelve cases cycle through five statuses: "open" and "Open" come three times each, the
        // other three twice each. Leaving out the finished ones ("selesai" and "resolved", 2 + 2)
        // gives the 8 active cases expected below, so letter case must not matter.
        for (int i = 0; i < 12; ++i)
            p.cases->push_back({{"id", 100 + i}, {"case_title", "Kasus " + std::to_string(i)}, {"student_name", "Ani"},
                                {"student_class", "7A"}, {"category", "Pribadi"}, {"status", statuses[i % 5]}});
        p.atRisk = j(R"([{"student_id":1,"name":"Ani Lestari","class_name":"7A","total_points":55},{"student_id":2,"name":"Budi"}])");
        p.referrals = j(R"([{"status":"pending"},{"status":"pending"},{"status":"accepted"}])");
        await(store->savePulledData(p));
        await(api->recordPoint("n", 5, "7A", 3, "Citra", "violation")); // notifies, one item waits
        // Reads a card's text anew at each call. The at-risk figure is 3 because the pull brought
        // two students and the point recorded for Citra adds a third; of the three referrals, two
        // are pending.
        auto figure = [&](const char* card) { return find<MetricCard>(home, card)->figureText(); };
        QCOMPARE(figure("cardStudents"), QString("3"));
        QCOMPARE(figure("cardActiveCases"), QString("8"));
        QCOMPARE(figure("cardAtRisk"), QString("3"));
        QCOMPARE(figure("cardReferrals"), QString("2"));
        QCOMPARE(figure("cardPendingSync"), QString("1"));
        // The panel shows at most ten of the twelve cases, while the figures above count the whole
        // list.
        QCOMPARE(find<QListView>(home, "recentCasesList")->model()->rowCount(), 10);
        QCOMPARE(find<QListView>(home, "atRiskList")->model()->rowCount(), 3);
        QVERIFY(!find<QWidget>(home, "atRiskPanelEmpty")->isVisible());
        QCOMPARE(find<QLabel>(home, "homeTitle")->text(),
                 QString("Pusat Komando Bimbingan Konseling — Bu Rina Kartika, S.Pd."));
        saveScreenshot(host.get(), "workspace_tab0");

        // navigate carries the target tab and the id of the record to open. The spy keeps its
        // entries here, so its count grows from one step to the next.
        QSignalSpy nav(qobject_cast<RibbonHomeView*>(home), &RibbonHomeView::navigate);
        auto* list = find<QListView>(home, "recentCasesList");
        // Row 1 is the second case. Ids start at 100, so 101 is expected, together with tab 2.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(nav.count(), 1);
        QCOMPARE(nav.at(0).at(0).toInt(), 2);
        QCOMPARE(nav.at(0).at(1).toLongLong(), 101);

        // The keyboard: Down moves on from the row clicked, Enter opens the current row as a click does; Tab reaches the figure cards, Enter or Space presses them, and a screen reader reads
        // each card's label with its figure.
        list->setFocus(Qt::TabFocusReason);
        QCOMPARE(list->currentIndex().row(), 1); // the row clicked
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(nav.count(), 2);
        QCOMPARE(nav.at(1).at(0).toInt(), 2);
        QCOMPARE(Json(nav.at(1).at(1).toLongLong()), static_cast<JsonListModel*>(list->model())->record(2)["id"]);
        // Opening a case moved the work area to tab 2. The dashboard must be showing again before
        // its cards can take the focus.
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab0"), Qt::LeftButton);
        auto* students = find<MetricCard>(home, "cardStudents");
        QCOMPARE(QAccessible::queryAccessibleInterface(students)->text(QAccessible::Name), QString("Data Siswa: 3"));
        QCOMPARE(QAccessible::queryAccessibleInterface(students)->role(), QAccessible::Button);
        students->setFocus(Qt::TabFocusReason);
        QTest::keyClick(students, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), find<MetricCard>(home, "cardActiveCases"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(nav.count(), 3);
        QCOMPARE(nav.at(2).at(0).toInt(), 2);

        QTest::mouseClick(find<MetricCard>(home, "cardAtRisk"), Qt::LeftButton);
        QCOMPARE(workspace()->selectedTab(), 3);

        // A notification that changed no list (the connection, an upload) still brings in a changed
        // warning distance: Ani's 55 points are 20 below SP-3.
        auto* near = find<QPushButton>(home, "homeNearThreshold");
        // With the stored default distance Ani is not counted. The distance 20 just reaches her,
        // as the limit itself is included.
        QCOMPARE(near->text(), QString("Menjelang SP: 0 siswa"));
        QSettings(QSettings::UserScope, "TarvoCounselor", "TarvoCounselor")
            .setValue(EarlyWarning::kNearPointsKey, 20);
        // The work area is on tab 3 by now, so the dashboard has to refresh its text even while it
        // is not showing. The comparison follows at once, so the update must happen within the
        // signal.
        emit api->changed();
        QCOMPARE(near->text(), QString("Menjelang SP: 1 siswa"));
    }

    void loginScreenButtonsAreNamed()
    {
        start(false);
        // unnamedButtons() returns what it found, so a failure lists the offending buttons instead
        // of giving a bare count.
        const QStringList missing = unnamedButtons(host.get());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    // What a screen reader meets: no button of any tab without a name, and a notice named by its text (the
    // alert a screen reader speaks reads that name; the alert itself needs a platform with accessibility).
    void screenReaderMeetsNamedButtonsAndHearsNotices()
    {
        start(true);
        // One record in each of these lists, so that views which add buttons once there is
        // something to show are checked with content.
        PulledData p;
        p.students = j(R"([{"id":1,"full_name":"Ani Lestari","class_name":"7A"}])");
        p.cases = j(R"([{"id":1,"student_name":"Ani Lestari","student_class":"7A","case_title":"Kasus","status":"open"}])");
        p.atRisk = j(R"([{"student_id":1,"name":"Ani Lestari","class_name":"7A","total_points":55}])");
        p.referrals = j(R"([{"id":1,"student_name":"Ani Lestari","reason":"Sering absen","status":"pending"}])");
        await(store->savePulledData(p));
        // A tab's view is made when it is first shown, so each tab has to be opened before its
        // buttons can be found.
        for (int i = 0; i < 7; ++i) {
            QTest::mouseClick(find<QToolButton>(workspace(), QString("ribbonTab%1").arg(i)), Qt::LeftButton);
            QCoreApplication::processEvents();
            const QStringList missing = unnamedButtons(host.get());
            QVERIFY2(missing.isEmpty(), qPrintable(QString("tab %1: %2").arg(i).arg(missing.join(", "))));
        }
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonSync"), Qt::LeftButton);
        QTRY_COMPARE(QAccessible::queryAccessibleInterface(workspace()->noticeBar())->text(QAccessible::Name),
                     QString("Sedang melakukan sinkronisasi dua arah dengan server..."));
    }

    void selectedTabsAndSmallButtonsGetTheRoomTheyNeed()
    {
        start(true);
        for (int i = 0; i < 7; ++i) {
            QTest::mouseClick(find<QToolButton>(workspace(), QString("ribbonTab%1").arg(i)), Qt::LeftButton);
            QCoreApplication::processEvents();
            auto* tab = find<QToolButton>(workspace(), QString("ribbonTab%1").arg(i));
            // The bold label of the selected tab must fit the button it is drawn in.
            QFont bold = tab->font();
            bold.setBold(true);
            const int label = QFontMetrics(bold).horizontalAdvance(tab->text().replace("&&", "&"));
            QVERIFY2(tab->width() >= label + 28, qPrintable(QString("tab %1: %2 < %3").arg(i).arg(tab->width()).arg(label + 28)));
            QVERIFY(tab->width() >= tab->sizeHint().width());
        }
        workspace()->_onTabChanged(1);
        // Lets the layout of the newly shown ribbon page run; the widths read before that would be
        // old ones.
        QCoreApplication::processEvents();
        // The three stacked filter buttons share one width, so they line up.
        const int width = find<QToolButton>(workspace(), "ribbonClassAll")->width();
        for (const char* name : {"ribbonClass7", "ribbonClass8"}) {
            auto* b = find<QToolButton>(workspace(), name);
            QCOMPARE(b->width(), width);
            QVERIFY(b->width() >= b->sizeHint().width());
        }
        saveScreenshot(host.get(), "ribbon_tab1_filter_buttons");

        // Large buttons: every line of a label broken by hand, and every word, fits inside the button.
        int large = 0;
        for (QToolButton* b : workspace()->ribbon()->findChildren<QToolButton*>()) {
            if (b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
                continue;
            ++large;
            QFont f = b->font();
            // The width is measured at 10 pixels, whatever size the button's own font reports.
            f.setPixelSize(10);
            const QFontMetrics fm(f);
            const QString label = b->text().replace("&&", "&");
            // A label with line breaks is measured line by line. One without them may be wrapped
            // at its spaces, so its longest word decides. Four pixels of the button's width must
            // stay free.
            QStringList parts = label.split('\n');
            if (parts.size() == 1)
                parts = label.split(' ');
            for (const QString& part : parts)
                QVERIFY2(fm.horizontalAdvance(part) <= b->width() - 4, qPrintable(b->objectName() + ": " + part));
        }
        // Guards against a loop that found no large buttons and so checked nothing.
        QVERIFY(large > 20);
        workspace()->_onTabChanged(5);
        QCoreApplication::processEvents();
        saveScreenshot(host.get(), "ribbon_tab5_large_buttons");
    }

    void loginSpinnerTurnsWhileTheLoginRuns()
    {
        // The answer is held back well beyond the 150 ms wait below, so the login is still running
        // when the second picture is taken.
        server->on("/counseling/desktop/login", FakeHttpServer::Reply{.status = 401, .body = R"({"message":"x"})",
                                                                      .delayMs = 600});
        start(false);
        find<QLineEdit>(login(), "addressField")->setText(server->apiUrl());
        find<QLineEdit>(login(), "userField")->setText("guru.bk");
        find<QLineEdit>(login(), "passwordField")->setText("x");
        auto running = login()->login();
        auto* button = find<QPushButton>(login(), "loginButton");
        // The images are compared by their pixels, so an icon that was replaced by an identical
        // drawing would not pass for a turning spinner.
        const QImage first = button->icon().pixmap(18, 18).toImage();
        QTest::qWait(150);
        QVERIFY(login()->isLoggingIn());
        QVERIFY(button->icon().pixmap(18, 18).toImage() != first);
        await(std::move(running));
        QVERIFY(!login()->isLoggingIn());
        // The angle is read twice after the login has ended. Equal values show that the animation
        // was stopped and not just hidden.
        const int stopped = login()->spinnerAngle();
        QTest::qWait(150);
        QCOMPARE(login()->spinnerAngle(), stopped);
    }

    void markupFromTheBackendIsShownAsText()
    {
        server->on("/counseling/desktop/login",
                   FakeHttpServer::json(401, R"({"message":"<b>Kata sandi</b> salah <img src=x>"})"));
        start(false);
        find<QLineEdit>(login(), "addressField")->setText(server->apiUrl());
        find<QLineEdit>(login(), "userField")->setText("guru.bk");
        find<QLineEdit>(login(), "passwordField")->setText("x");
        await(login()->login());
        auto* error = find<QLabel>(login(), "loginError");
        // The label must show the tags literally. Qt's automatic text format would treat this
        // message as rich text, hence the check for PlainText as well.
        QCOMPARE(error->text(), QString("<b>Kata sandi</b> salah <img src=x>"));
        QCOMPARE(error->textFormat(), Qt::PlainText);
        // The window refers to the service that the second start() replaces, so it has to be gone
        // before then.
        host.reset();

        await(store->saveAuthSession(json::parse(
            QStringLiteral(R"({"token":"t","api_url":"%1","user":{"id":9,"name":"<b>Bu Rina</b>","nip":"1"},)"
                           R"("school":{"id":1,"name":"<i>SMP 3</i>"}})")
                .arg(server->apiUrl())
                .toStdString())));
        start(false);
        QVERIFY(workspace());
        workspace()->showNotice("<b>pesan server</b>", NoticeBar::Kind::Failure, 3000);
        int shown = 0;
        // Goes through the labels of the whole window instead of a list of names, so a label added
        // later that shows backend text is covered too. Labels without one of the two tags are
        // skipped.
        for (QLabel* label : host->findChildren<QLabel*>()) {
            if (!label->text().contains("<b>") && !label->text().contains("<i>"))
                continue;
            ++shown;
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName() + ": " + label->text()));
        }
        QVERIFY(shown >= 3); // the ribbon's school and counselor, the dashboard title, the notice
    }

    void quickSaveNoticeIsReadBeforeTheResult()
    {
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, R"({"data":{}})"));
        start(true);
        QTest::mouseClick(find<QToolButton>(workspace(), "titleQuickSave"), Qt::LeftButton);
        const QString saving("Menyimpan perubahan ke basis data lokal...");
        QCOMPARE(workspace()->noticeBar()->text(), saving);
        // The request shows that the sync has really started, so the notice checked after the wait
        // is one that held back a result.
        QTRY_VERIFY(!server->requests.isEmpty());
        QTest::qWait(400); // the sync is over by now; its result waits for the notice to be read
        QCOMPARE(workspace()->noticeBar()->text(), saving);
        QTRY_VERIFY_WITH_TIMEOUT(workspace()->noticeBar()->text().startsWith("Tarik data modul BK berhasil: "), 3000);
    }

    void dashboardSelectsOnlyCasesWithAnIntegerId()
    {
        // Records the ids it is asked to select and ignores the other calls, so the test sees
        // exactly what the workspace passes on.
        struct Cases : CasesViewHandle {
            QList<qint64> selected;
            void openNewCaseDialog(const StudentRef&) override {}
            void filterByCategory(const QString&) override {}
            void filterByStatus(const QString&) override {}
            void selectCaseById(qint64 id) override { selected.append(id); }
            void refreshCases() override {}
        } cases;
        start(true);
        workspace()->viewAt(
            2); // the tab's own view registers its handle when made: make it before replacing it
        workspace()->setCasesView(&cases);
        PulledData p;
        // Three kinds of id: a text, none at all and the integer 77. Clicking any of the rows
        // leads to the cases tab, but just the last one can name a case to select.
        p.cases = j(R"([{"id":"abc","case_title":"Teks","status":"open"},{"case_title":"Tanpa id","status":"open"},)"
                    R"({"id":77,"case_title":"Angka","status":"open"}])");
        await(store->savePulledData(p));
        emit api->changed();
        auto* home = workspace()->viewAt(0);
        auto* list = find<QListView>(home, "recentCasesList");
        QCOMPARE(list->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            // The click in the previous round moved to tab 2, so the dashboard is brought back
            // before the next row is clicked.
            workspace()->_onTabChanged(0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
            QCOMPARE(workspace()->selectedTab(), 2);
            // The selection is handed over after the next frame, so the loop waits for it before
            // going on.
            settle();
        }
        QCOMPARE(cases.selected, QList<qint64>{77});
        workspace()->setCasesView(nullptr);
    }

    void casesPulledByTheServiceShowWhenTheTabIsOpened()
    {
        start(true);
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab2"), Qt::LeftButton);
        // The pointer stays in use after the tab has been left and opened again, so the view must
        // be kept and refreshed, not made anew.
        auto* list = find<QListView>(workspace()->viewAt(2), "casesList");
        QCOMPARE(list->model()->rowCount(), 0);
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab0"), Qt::LeftButton);
        // A sync the service runs by itself (the first one after a login) only notifies.
        PulledData p;
        p.cases = j(R"([{"id":1,"case_title":"Bolos","status":"open"},{"id":2,"case_title":"Rapor","status":"open"}])");
        await(store->savePulledData(p));
        emit api->changed();
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab2"), Qt::LeftButton);
        QCOMPARE(list->model()->rowCount(), 2);
    }

    void aTabsViewIsMadeWhenFirstShownAndTabStillReachesTheStatusBar()
    {
        start(true);
        // The scroll area of a tab is there from the beginning; its widget() stays null until the
        // view is made on first showing.
        auto page = [this](int tab) {
            return find<QScrollArea>(workspace(), QString("workAreaPage%1").arg(tab));
        };
        for (int tab = 1; tab < 7; ++tab)
            QVERIFY2(!page(tab)->widget(), qPrintable(QString("tab %1 made before it was shown").arg(tab)));
        auto* link = find<QPushButton>(workspace(), "statusSettingsLink");
        // Shown in another order than the tabs': each view is made behind the status bar in the focus chain.
        for (int tab : {6, 2, 1, 4}) {
            QTest::mouseClick(find<QToolButton>(workspace(), QString("ribbonTab%1").arg(tab)),
                              Qt::LeftButton);
            QWidget* view = page(tab)->widget();
            QVERIFY(view && view->isVisible());
            // Made into a page that had not been laid out yet, the view still fits the work area at once.
            QVERIFY(!page(tab)->horizontalScrollBar()->isVisible());
            QVERIFY(!page(tab)->verticalScrollBar()->isVisible());
            // Goes both ways across the border: Shift+Tab from the link must enter the view just
            // made, and Tab from the widget reached must return to the link. A view added at the
            // end of the focus chain would fail the first step.
            link->setFocus(Qt::TabFocusReason);
            QTest::keyClick(link, Qt::Key_Tab, Qt::ShiftModifier);
            QWidget* last = QApplication::focusWidget();
            QVERIFY2(
                last && view->isAncestorOf(last),
                qPrintable(QString("tab %1: Shift+Tab from the status bar went to %2")
                               .arg(tab)
                               .arg(last ? last->metaObject()->className() + QString(" ") + last->objectName()
                                         : QString("nothing"))));
            QTest::keyClick(last, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), link);
        }
        // Tabs 3 and 5 were not opened, so making the other views must not have made these as
        // well.
        QVERIFY(!page(3)->widget());
        QVERIFY(!page(5)->widget());

        // The letter register is made when first opened; on Tab it still comes after the left panel and
        // before the status bar.
        QTest::mouseClick(find<QToolButton>(workspace(), "ribbonTab6"), Qt::LeftButton);
        QVERIFY(!workspace()->findChild<QWidget*>("letterRegisterPanel"));
        QTest::mouseClick(find<QPushButton>(workspace(), "registerButton"), Qt::LeftButton);
        auto* registerPanel = find<QWidget>(workspace(), "letterRegisterPanel");
        QVERIFY(registerPanel->isVisible());
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Tab, Qt::ShiftModifier);
        QWidget* last = QApplication::focusWidget();
        QVERIFY(last && registerPanel->isAncestorOf(last));
        QTest::keyClick(last, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), link);
        auto* search = find<QLineEdit>(registerPanel, "registerSearch");
        // Backwards from the search field the focus must leave the register and enter the left
        // panel, which puts the register between that panel and the status bar.
        search->setFocus(Qt::TabFocusReason);
        QTest::keyClick(search, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(find<QWidget>(workspace(), "reportsLeftPanel")->isAncestorOf(QApplication::focusWidget()));
    }

    void screenshotsOfEveryTab()
    {
        start(true);
        // Starts at 1, since dashboardFiguresAndEmptyTexts() takes the pictures of tab 0, both
        // empty and filled.
        for (int i = 1; i < 7; ++i) {
            QTest::mouseClick(find<QToolButton>(workspace(), QString("ribbonTab%1").arg(i)), Qt::LeftButton);
            QCOMPARE(workspace()->selectedTab(), i);
            saveScreenshot(host.get(), QString("workspace_tab%1").arg(i));
        }
    }

    void loginThroughTheScreenAgainstTheReferenceBackend()
    {
#ifndef DEVSERVER_BIN
        // The macro carries the path of the server program. Without it the test is reported as
        // skipped and not as passed.
        QSKIP("built without the reference backend");
#else
        // Runs the backend as a separate process with its database in the test's temporary folder,
        // so each run begins with fresh data. This test uses that server's address in place of the
        // fake one.
        DevserverProcess backend;
        QVERIFY(backend.start(DEVSERVER_BIN, tmp->path() + "/server.sqlite"));
        start(false);
        api->timeouts() = ApiTimeouts{}; // a real server: the program's own limits
        // The chip fills in the local preset, and the next line replaces it with the address of
        // the process just started.
        QTest::mouseClick(find<QToolButton>(login(), "chipOffline"), Qt::LeftButton);
        find<QLineEdit>(login(), "addressField")->setText(backend.apiUrl());
        QTest::keyClicks(find<QLineEdit>(login(), "userField"), "guru.bk");
        QTest::keyClicks(find<QLineEdit>(login(), "passwordField"), "bk12345");
        QTest::mouseClick(find<QPushButton>(login(), "loginButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(workspace() != nullptr, 10000);
        // The workspace opens before the first pull has ended. A student figure other than "0"
        // shows that the data have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(find<MetricCard>(workspace()->viewAt(0), "cardStudents")->figureText() != "0", 10000);
        QCOMPARE(api->counselorName(), QString("Dewi Anggraini, S.Pd., Kons."));
        QVERIFY(find<QLabel>(workspace(), "statusOnline")->text().startsWith("Online"));
        saveScreenshot(host.get(), "workspace_reference_backend");
#endif
    }

    void missingLogoFallsBackToTheShield()
    {
        // The path is a static setting, so the real one is put back at the end for whatever is
        // drawn afterwards.
        Brand::setLogoPathForTests(":/nothing/here.png");
        QVERIFY(Brand::logo().isNull());
        // logo() gives a null picture for an absent file, while logoOrShield() must still return
        // something to draw.
        QVERIFY(!Brand::logoOrShield(22, Qt::white).isNull());
        Brand::setLogoPathForTests(":/assets/images/logo_counselor.png");
    }
};

// These tests need widgets, focus and an event loop, so the macro creates a QApplication before
// running them.
QTEST_MAIN(TestWorkspace)
#include "test_workspace.moc"
