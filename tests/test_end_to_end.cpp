// The desk against a real reference backend over real HTTP.
#include "devserver_process.h"
#include "services/api_service.h"
#include "services/http_call.h"
#include "services/offline_store.h"
#include "test_support.h"
#include "utils/token_protector.h"

#include <QNetworkAccessManager>
#include <QtTest>

namespace {
// A student who is not on the list counts as 0, as does a total that cannot be read as a number.
// That lets the caller expect "before + 15" even for a student who had no points yet.
qint64 totalOf(const Json& atRisk, const Json& studentId)
{
    for (const auto& row : atRisk)
        if (row.value("student_id", Json()) == studentId)
            return json::roundedNumber(row.value("total_points", Json(0))).value_or(0);
    return 0;
}

// Counts instead of stopping at the first match, so an item applied twice shows up as 2.
int countId(const Json& list, qint64 id)
{
    int n = 0;
    for (const auto& r : list)
        if (r.value("id", Json()) == Json(id))
            ++n;
    return n;
}
} // namespace

// The tests share one server, whose data carries over from one to the next, but each opens its
// store in a directory of its own so that no session or queue is inherited.
class TestEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Declared after tmp, so it is destroyed before the directory that holds its database.
    DevserverProcess server;

private slots:
    void initTestCase()
    {
        // Keyring and configuration directory are redirected before any store or service exists,
        // which keeps the run away from the user's own settings.
        TokenProtector::setKeyringEnabled(false);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
        QVERIFY(server.start(DEVSERVER_BIN, tmp.path() + "/server.sqlite"));
    }

    void teacherIsRefused()
    {
        OfflineStore store(tmp.path() + "/teacher");
        ApiService api(store);
        // Each test waits for the restore to finish before logging in, so the two cannot overlap.
        await(api.whenRestored());
        const Json r = await(api.login(server.apiUrl(), "guru.mapel", "mapel12345"));
        QVERIFY(!r["success"].get<bool>());
        QCOMPARE(json::qs(r["message"].get<std::string>()),
                 QString("Akses Ditolak: Pengguna Sri Wahyuni, S.Pd. (teacher) bukan Guru Bimbingan Konseling (Counselor)."));
        QVERIFY(!api.isLoggedIn());
    }

    void wrongPasswordShowsTheServersMessage()
    {
        OfflineStore store(tmp.path() + "/wrong");
        ApiService api(store);
        await(api.whenRestored());
        const Json r = await(api.login(server.apiUrl(), "guru.bk", "salah"));
        QVERIFY(!r["success"].get<bool>());
        QVERIFY(!r["message"].get<std::string>().empty());
    }

    void localChangesGoUpAndComeBack()
    {
        OfflineStore store(tmp.path() + "/desk");
        ApiService api(store);
        await(api.whenRestored());
        // The extra slash after the address and the spaces around the user name are deliberate:
        // login has to succeed in spite of them.
        const Json login = await(api.login(server.apiUrl() + "/", " guru.bk ", "bk12345"));
        QVERIFY2(login["success"].get<bool>(), login["message"].get<std::string>().c_str());
        QVERIFY(api.isLoggedIn());
        QVERIFY(api.studentsList().size() > 100); // the first sync pulled the school
        QVERIFY(api.lastSyncedAt().has_value());

        // Work offline: nothing is pushed at once, everything waits in the queue.
        const QString dead = QStringLiteral("http://127.0.0.1:1/api");
        // Nothing is expected to listen on port 1, so the attempt fails and turns the service
        // offline. The dead address must not replace the real one, as syncData() below still has
        // to reach the server.
        await(api.testConnection(dead));
        QVERIFY(!api.isOnline());
        const Json student = api.studentsList()[3];
        const Json sid = student["id"];
        // Taken before the violation is recorded, as the baseline for both later totals.
        const qint64 before = totalOf(api.atRiskList(), sid);
        const QString name = json::qs(student["full_name"].get<std::string>());
        QVERIFY(await(api.createCase("Belajar", "Sering tidak mengerjakan PR", "8B", sid.get<qint64>(), name,
                                     "Tugas tidak dikerjakan")));
        QVERIFY(await(api.recordPoint("Terlambat tiga kali", 15, "8B", sid.get<qint64>(), name, "violation")));
        // Expects the new case at the front of the list. Its id has to survive the push, since the
        // pulled list is searched for the same one.
        const qint64 caseId = api.getCases()[0].id;
        QCOMPARE(api.pendingCount(), 2);
        // Copied before the sync empties the queue, to be sent a second time below.
        const Json queue = store.pendingQueue();

        const SyncResult sync = await(api.syncData());
        QVERIFY2(sync.success, qPrintable(sync.message));
        QVERIFY2(sync.message.endsWith(", 2 transaksi diunggah."), qPrintable(sync.message));
        QCOMPARE(api.pendingCount(), 0);
        QCOMPARE(countId(api.casesList(), caseId), 1); // the pushed case came back with the pull
        // With 20 points before, the total must be 35; a violation counted twice would give 50.
        QCOMPARE(totalOf(api.atRiskList(), sid), before + 15);

        // The same items again (as when a push and a sync overlap): the server applies them once.
        QNetworkAccessManager client;
        Json body = Json::object();
        body["items"] = queue;
        const std::string text = json::dump(body);
        const QString url = server.apiUrl() + "/counseling/desktop/sync-push";
        // Sent directly, because the service's own queue is empty by now, but with its headers so
        // that the request belongs to the same session.
        const Http::Response again = await(Http::send(&client, "POST", url, api._headers(),
                                                      QByteArray::fromStdString(text), 5000, 5000));
        QCOMPARE(again.status, 200);
        // Pulls again, so the checks below see the server's state after the repeat and not the
        // lists from the first sync.
        const SyncResult second = await(api.syncData());
        QVERIFY(second.success);
        QCOMPARE(countId(api.casesList(), caseId), 1);
        QCOMPARE(totalOf(api.atRiskList(), sid), before + 15);
    }

    void immediatePushWhileOnline()
    {
        OfflineStore store(tmp.path() + "/online");
        ApiService api(store);
        await(api.whenRestored());
        QVERIFY(await(api.login(server.apiUrl(), "guru.bk", "bk12345"))["success"].get<bool>());
        QVERIFY(await(api.createHomeVisit("Rumah rapi, orang tua kooperatif.", "9A", "Citra", "2025-03-07")));
        // The visit is queued before it is sent, so the count is still 1 when createHomeVisit()
        // finishes; the push then empties it in the background.
        QCOMPARE(api.pendingCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(api.pendingCount(), 0, 5000); // the immediate push took it
    }

    void fallbackPullAgainstAnOlderBackend()
    {
        QTemporaryDir other;
        DevserverProcess old;
        // A second server with its own database is started without the pull endpoint, leaving the
        // shared one as it was.
        QVERIFY(old.start(DEVSERVER_BIN, other.path() + "/old.sqlite", {"--no-pull-endpoint"}));
        OfflineStore store(tmp.path() + "/fallback");
        ApiService api(store);
        await(api.whenRestored());
        QVERIFY(await(api.login(old.apiUrl(), "guru.bk", "bk12345"))["success"].get<bool>());
        const SyncResult r = await(api.syncData());
        // The start of the message tells which way the data came; the lists below must be filled
        // by that route too.
        QVERIFY2(r.message.startsWith("Tarik data server online berhasil: "), qPrintable(r.message));
        QVERIFY(!api.studentsList().empty());
        QVERIFY(!api.casesList().empty());
        QVERIFY(!api.atRiskList().empty());
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
