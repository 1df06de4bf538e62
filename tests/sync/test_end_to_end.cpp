// The desk against a real reference backend over real HTTP.
#include "devserver_process.h"
#include "loopback_proxy.h"
#include "services/sync/api_service.h"
#include "services/sync/http_call.h"
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "platform/token_protector.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <map>

namespace {
qint64 totalOf(const Json& atRisk, const Json& studentId)
{
    for (const auto& row : atRisk)
        if (row.value("student_id", Json()) == studentId)
            return json::roundedNumber(row.value("total_points", Json(0))).value_or(0);
    return 0;
}

int countId(const Json& list, qint64 id)
{
    int n = 0;
    for (const auto& r : list)
        if (r.value("id", Json()) == Json(id))
            ++n;
    return n;
}

const Json* findId(const Json& list, qint64 id)
{
    for (const auto& r : list)
        if (r.value("id", Json()) == Json(id))
            return &r;
    return nullptr;
}

bool isPush(const QByteArray& request)
{
    return request.startsWith("POST ") && request.contains("/counseling/desktop/sync-push");
}
} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    DevserverProcess server;
    DevserverProcess tlsServer; // HTTPS with a certificate of its own

private slots:
    void initTestCase()
    {
        TokenProtector::setKeyringEnabled(false);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
        QVERIFY(server.start(DEVSERVER_BIN, tmp.path() + "/server.sqlite"));
    }

    void teacherIsRefused()
    {
        OfflineStore store(tmp.path() + "/teacher");
        ApiService api(store);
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
        const Json login = await(api.login(server.apiUrl() + "/", " guru.bk ", "bk12345"));
        QVERIFY2(login["success"].get<bool>(), login["message"].get<std::string>().c_str());
        QVERIFY(api.isLoggedIn());
        QVERIFY(api.studentsList().size() > 100); // the first sync pulled the school
        QVERIFY(api.lastSyncedAt().has_value());

        // Work offline: nothing is pushed at once, everything waits in the queue.
        const QString dead = QStringLiteral("http://127.0.0.1:1/api");
        await(api.testConnection(dead));
        QVERIFY(!api.isOnline());
        const Json student = api.studentsList()[3];
        const Json sid = student["id"];
        const qint64 before = totalOf(api.atRiskList(), sid);
        const QString name = json::qs(student["full_name"].get<std::string>());
        QVERIFY(await(api.createCase("Belajar", "Sering tidak mengerjakan PR", "8B", sid.get<qint64>(), name,
                                     "Tugas tidak dikerjakan")));
        QVERIFY(await(api.recordPoint("Terlambat tiga kali", 15, "8B", sid.get<qint64>(), name, "violation")));
        const qint64 caseId = api.getCases()[0].id;
        QCOMPARE(api.pendingCount(), 2);
        const Json queue = store.pendingQueue();

        const SyncResult sync = await(api.syncData());
        QVERIFY2(sync.success, qPrintable(sync.message));
        QVERIFY2(sync.message.endsWith(", 2 transaksi diunggah."), qPrintable(sync.message));
        QCOMPARE(api.pendingCount(), 0);
        QCOMPARE(countId(api.casesList(), caseId), 1); // the pushed case came back with the pull
        QCOMPARE(totalOf(api.atRiskList(), sid), before + 15);

        // The same items again (as when the answer to a sync's push was lost): the server applies them once.
        QNetworkAccessManager client;
        Json body = Json::object();
        body["items"] = queue;
        const std::string text = json::dump(body);
        const QString url = server.apiUrl() + "/counseling/desktop/sync-push";
        const Http::Response again = await(Http::send(&client, "POST", url, api._headers(),
                                                      QByteArray::fromStdString(text), 5000, 5000));
        QCOMPARE(again.status, 200);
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
        QCOMPARE(api.pendingCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(api.pendingCount(), 0, 5000); // the immediate push took it
        await(store._persistDb()); // the store must not go while its last write is under way
    }

    // A case made offline, then, back online: its session by immediate push before the case has arrived,
    // a status change whose answer is lost, and a point whose immediate push is answered only after a
    // sync has sent it again. The backend ends with the case once, with its session and its status, and
    // the points counted once.
    void offlineCaseThroughLostAnswersAndAnOverlappingSync()
    {
        OfflineStore store(tmp.path() + "/overlap");
        ApiService api(store);
        await(api.whenRestored());
        LoopbackProxy proxy;
        QVERIFY(proxy.start(server.apiUrl()));
        const Json login = await(api.login(proxy.apiUrl(), "guru.bk", "bk12345"));
        QVERIFY2(login["success"].get<bool>(), login["message"].get<std::string>().c_str());

        // What the backend holds, read past the proxy.
        QNetworkAccessManager client;
        auto backend = [&] {
            const Http::Response r = await(Http::send(&client, "GET", server.apiUrl() + "/counseling/desktop/sync-pull",
                                                      api._headers(), {}, 10000, 10000));
            const Json body = r.json();
            return r.status == 200 && body.is_object() ? body.value("data", Json()) : Json();
        };
        const Json student = api.studentsList()[7];
        const Json sid = student["id"];
        const QString name = json::qs(student["full_name"].get<std::string>());
        const qint64 before = totalOf(backend()["at_risk"], sid);

        // Offline: the case and a first point wait in the queue.
        await(api.testConnection(QStringLiteral("http://127.0.0.1:1/api")));
        QVERIFY(!api.isOnline());
        QVERIFY(await(api.createCase("Pribadi", "Sering menyendiri", "8A", sid.get<qint64>(), name, "Menarik diri")));
        QVERIFY(await(api.recordPoint("Terlambat", 7, "8A", sid.get<qint64>(), name, "violation")));
        const qint64 caseId = api.getCases()[0].id;
        QCOMPARE(api.pendingCount(), 2);

        // Back online: the session goes up at once, before its case has reached the backend.
        QVERIFY(await(api.testConnection(proxy.apiUrl()))["success"].get<bool>());
        QVERIFY(await(api.addSession(caseId, "Sesi pertama", "Konseling Individual")));
        QTRY_COMPARE_WITH_TIMEOUT(api.pendingCount(), 2, 10000);

        // A lost answer: the status change reaches the backend, its answer never reaches the desk.
        proxy.setRule([](const QByteArray& r) { return isPush(r) ? LoopbackProxy::Action::Drop : LoopbackProxy::Action::Pass; });
        QVERIFY(await(api.updateCaseStatus(Json(caseId), "in_progress")));
        QTRY_VERIFY_WITH_TIMEOUT(proxy.dropped() >= 1, 10000);
        QTest::qWait(500); // a retry by the client library meets the same fate
        proxy.setRule({});
        QCOMPARE(api.pendingCount(), 3);

        // A sync overlapping an immediate push: the backend applies the point, its answer is held back while
        // the sync sends the whole queue, the point included, and pulls.
        bool heldOne = false;
        proxy.setRule([&heldOne](const QByteArray& r) {
            if (!isPush(r) || heldOne)
                return LoopbackProxy::Action::Pass;
            heldOne = true;
            return LoopbackProxy::Action::Hold;
        });
        QVERIFY(await(api.recordPoint("Tidak memakai atribut", 5, "8A", sid.get<qint64>(), name, "violation")));
        QTRY_COMPARE_WITH_TIMEOUT(proxy.holding(), 1, 10000);
        QCOMPARE(api.pendingCount(), 4);
        const SyncResult sync = await(api.syncData());
        QVERIFY2(sync.success, qPrintable(sync.message));
        QVERIFY2(sync.message.endsWith(", 4 transaksi diunggah."), qPrintable(sync.message));
        QCOMPARE(api.pendingCount(), 0);
        QSignalSpy settled(&api, &ApiService::changed);
        proxy.release(); // the late answer to the immediate push finds its item gone already
        QTRY_VERIFY_WITH_TIMEOUT(!settled.isEmpty(), 10000);
        QCOMPARE(api.pendingCount(), 0);

        const Json data = backend();
        QVERIFY(data.is_object());
        QCOMPARE(countId(data["cases"], caseId), 1);
        const Json& stored = *findId(data["cases"], caseId);
        QCOMPARE(stored["status"], Json("in_progress"));
        QCOMPARE(stored["sessions"].size(), size_t(1));
        QCOMPARE(stored["sessions"][0]["session_notes"], Json("Sesi pertama"));
        QCOMPARE(stored["sessions_count"], Json(1));
        QCOMPARE(totalOf(data["at_risk"], sid), before + 7 + 5);
        // The desk's pull brought the same back.
        QCOMPARE(countId(api.casesList(), caseId), 1);
        QCOMPARE((*findId(api.casesList(), caseId))["status"], Json("in_progress"));
        QCOMPARE(totalOf(api.atRiskList(), sid), before + 7 + 5);
        await(store._persistDb()); // the store must not go while its last write is under way
    }

    // Two desks of one school: what desk A records and corrects reaches desk B whole, with the same total, and
    // a second round of syncs doubles nothing.
    void pointHistoryReachesAnotherDesk()
    {
        OfflineStore storeA(tmp.path() + "/ledger-a");
        OfflineStore storeB(tmp.path() + "/ledger-b");
        ApiService a(storeA);
        ApiService b(storeB);
        for (ApiService* api : {&a, &b}) {
            await(api->whenRestored());
            const Json login = await(api->login(server.apiUrl(), "guru.bk", "bk12345"));
            QVERIFY2(login["success"].get<bool>(), login["message"].get<std::string>().c_str());
        }
        const Json student = a.studentsList()[11];
        const Json sid = student["id"];
        const QString name = json::qs(student["full_name"].get<std::string>());
        const QString cls = json::qs(student.value("class_name", std::string("-")));
        const qint64 before = totalOf(a.atRiskList(), sid);
        QVERIFY(await(a.recordPoint("Terlambat masuk kelas", 5, cls, sid, name, "violation")));
        QVERIFY(await(a.recordPoint("Tidak memakai atribut", 10, cls, sid, name, "violation")));
        QVERIFY(await(a.recordPoint("Juara lomba pidato", 20, cls, sid, name, "reward")));
        Json wrong;
        for (const auto& r : storeA.pointRecords())
            if (r.value("notes", std::string()) == "Tidak memakai atribut")
                wrong = r;
        QVERIFY(wrong.is_object());
        QVERIFY(await(a.correctPoint(wrong, "Salah siswa")));
        const qint64 expected = before + 5 + 10 - 20 - 10;

        auto recordsOf = [&](const OfflineStore& store) {
            std::map<std::string, Json> byId;
            for (const auto& r : store.pointRecords())
                if (r.value("student_id", Json()) == sid)
                    byId[r.value("pending_id", std::string())] = r;
            return byId;
        };
        for (int round = 0; round < 2; ++round) {
            for (ApiService* api : {&a, &b}) {
                const SyncResult r = await(api->syncData());
                QVERIFY2(r.success, qPrintable(r.message));
            }
            QCOMPARE(totalOf(a.atRiskList(), sid), expected);
            QCOMPARE(totalOf(b.atRiskList(), sid), expected);
            const auto mine = recordsOf(storeA);
            const auto theirs = recordsOf(storeB);
            QCOMPARE(int(theirs.size()), 4);
            QCOMPARE(int(storeB.pointRecords().size()), int(storeA.pointRecords().size()));
            for (const auto& [id, record] : mine) {
                QVERIFY2(theirs.count(id), id.c_str());
                const Json& other = theirs.at(id);
                for (const char* key : {"type", "points", "notes", "date", "student_name", "student_class"})
                    QCOMPARE(other.value(key, Json()), record.value(key, Json()));
                QCOMPARE(other.value("corrects", Json()), record.value("corrects", Json()));
                QVERIFY(!other.value("counselor", std::string()).empty());
            }
        }
    }

    void fallbackPullAgainstAnOlderBackend()
    {
        QTemporaryDir other;
        DevserverProcess old;
        QVERIFY(old.start(DEVSERVER_BIN, other.path() + "/old.sqlite", {"--no-pull-endpoint"}));
        OfflineStore store(tmp.path() + "/fallback");
        ApiService api(store);
        await(api.whenRestored());
        const Json login = await(api.login(old.apiUrl(), "guru.bk", "bk12345"));
        QVERIFY2(login["success"].get<bool>(), login["message"].get<std::string>().c_str());
        const SyncResult r = await(api.syncData());
        QVERIFY2(r.message.startsWith("Tarik data server online berhasil: "), qPrintable(r.message));
        QVERIFY(!api.studentsList().empty());
        QVERIFY(!api.casesList().empty());
        QVERIFY(!api.atRiskList().empty());
    }

    // A school server whose certificate the school issued itself: the desk trusts it only with the school's
    // CA certificate named in its settings; otherwise the handshake fails and the failure says so.
    void schoolCaCertificate_data()
    {
        QTest::addColumn<QString>("setting"); // a file in the test's folder; empty: the key is not set
        QTest::addColumn<bool>("connects");
        QTest::newRow("the school's CA") << "school-ca.pem" << true;
        QTest::newRow("not set") << "" << false;
        QTest::newRow("a file that is not there") << "missing.pem" << false;
        QTest::newRow("a file without a certificate") << "school-key.pem" << false;
    }
    void schoolCaCertificate()
    {
        QFETCH(QString, setting);
        QFETCH(bool, connects);
        if (tlsServer.apiUrl().isEmpty()) {
            QString error;
            QVERIFY2(makeLoopbackCertificate(tmp.filePath("school-ca.pem"), tmp.filePath("school-key.pem"), &error),
                     qPrintable(error));
            QVERIFY(tlsServer.start(DEVSERVER_BIN, tmp.path() + "/tls.sqlite",
                                    {"--tls-cert", tmp.filePath("school-ca.pem"), "--tls-key",
                                     tmp.filePath("school-key.pem")}));
        }
        QVERIFY(tlsServer.apiUrl().startsWith("https://"));
        {
            QSettings settings(QSettings::UserScope, QStringLiteral("TarvoCounselor"), QStringLiteral("TarvoCounselor"));
            if (setting.isEmpty())
                settings.remove(Http::Client::kCaCertificateKey);
            else
                settings.setValue(Http::Client::kCaCertificateKey, tmp.filePath(setting));
        }
        OfflineStore store(tmp.path() + "/school-ca-" + QString::number(qHash(QString(QTest::currentDataTag()))));
        ApiService api(store);
        await(api.whenRestored());
        const Json ping = await(api.testConnection(tlsServer.apiUrl()));
        const Json login = await(api.login(tlsServer.apiUrl(), "guru.bk", "bk12345"));
        const QString pingMessage = json::qs(ping["message"].get<std::string>());
        const QString loginMessage = json::qs(login["message"].get<std::string>());
        QCOMPARE(ping["success"].get<bool>(), connects);
        QCOMPARE(login["success"].get<bool>(), connects);
        QCOMPARE(api.isLoggedIn(), connects);
        if (connects) {
            QVERIFY(api.isOnline());
            return;
        }
        for (const QString& message : {pingMessage, loginMessage})
            QVERIFY2(message.contains(QLatin1String("SSL handshake failed")), qPrintable(message));
    }

    void cleanupTestCase() { tlsServer.stop(); }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
