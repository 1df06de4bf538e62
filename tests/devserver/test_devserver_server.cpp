// tarvo_devserver as a school server: items told apart by content, sessions at scale, the event thread
// free during long pushes, kept changes bounded and expiring, two processes on one database.

#include "dev_store.h"
#include "devserver_test_base.h"

#include <QSqlError>

namespace {

Json pointItem(const std::string& id, const Json& studentId, int points)
{
    return Json{
        {"id", id},
        {"entity_type", "point"},
        {"payload",
         Json{{"student_id", studentId}, {"type", "violation"}, {"points", points}, {"notes", "Terlambat"}}}};
}

Json sessionItem(const std::string& itemId, const Json& caseId, const Json& sessionId,
                 const std::string& notes)
{
    Json payload{{"case_id", caseId}, {"session_notes", notes}, {"counseling_date", "2025-03-08"}};
    if (!sessionId.is_null())
        payload["id"] = sessionId;
    return Json{{"id", itemId}, {"entity_type", "session"}, {"payload", payload}};
}

Json caseItem(const std::string& itemId, const Json& caseId)
{
    return Json{{"id", itemId},
                {"entity_type", "case"},
                {"payload", Json{{"id", caseId},
                                 {"student_name", "Ani"},
                                 {"status", "open"},
                                 {"sessions_count", 0},
                                 {"sessions", Json::array()}}}};
}

Json statusItem(const std::string& itemId, const Json& caseId)
{
    return Json{{"id", itemId},
                {"entity_type", "case_status_update"},
                {"payload", Json{{"case_id", caseId}, {"status", "closed"}}}};
}

} // namespace

class TestDevserverServer : public DevserverTestBase {
    Q_OBJECT

    Json atRiskRow(const Json& data, const Json& studentId) const
    {
        const Json* row = findBy(data["at_risk"], "student_id", studentId);
        return row ? *row : Json();
    }

    int pointRecordsNamed(const Json& data, const std::string& pendingId) const
    {
        int n = 0;
        for (const auto& r : data["point_records"])
            n += r.value("pending_id", std::string()) == pendingId;
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(startAndLogIn(), "the server did not start, or the demo accounts could not log in");
    }

    // The same item again is a replay and is skipped; another item under the same id (two desks in the same
    // millisecond, a clock set back) is applied.
    void itemsAreToldApartByWhatTheySay()
    {
        const Json before = pull();
        const Json student = before["at_risk"][0]["student_id"];
        const qint64 total = before["at_risk"][0]["total_points"].get<qint64>();

        Reply r = pushItems(Json::array({pointItem("off_1766100000000_point", student, 5)}));
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(r.json["applied"], Json(1));
        r = pushItems(Json::array({pointItem("off_1766100000000_point", student, 5)}));
        QCOMPARE(r.json["skipped"], Json(1));
        QCOMPARE(r.json["results"][0]["result"], Json("skipped"));
        r = pushItems(Json::array({pointItem("off_1766100000000_point", student, 7)}));
        QCOMPARE(r.json["applied"], Json(1));

        const Json after = pull();
        QCOMPARE(atRiskRow(after, student)["total_points"].get<qint64>(), total + 12);
        QCOMPARE(pointRecordsNamed(after, "off_1766100000000_point"), 2);
    }

    // Thousands of sessions on one case: each is a row of its own, read back in the order they came, a
    // session sent again under its id replaces the earlier one in place.
    void manySessionsOnOneCase()
    {
        const Json caseId = "kasus-banyak-sesi";
        QCOMPARE(pushItems(Json::array({caseItem("off_many_case", caseId)})).json["applied"], Json(1));
        constexpr int kSessions = 3000;
        Json items = Json::array();
        for (int i = 0; i < kSessions; ++i)
            items.push_back(sessionItem("off_many_s" + std::to_string(i), caseId, Json(100000 + i),
                                        "Sesi " + std::to_string(i)));
        items.push_back(sessionItem("off_many_noid", caseId, Json(), "Tanpa nomor"));
        Reply r = call("POST", "/counseling/desktop/sync-push", bytesOf(Json{{"items", items}}),
                       bearer(m_counselorToken), {}, 120000);
        QVERIFY2(r.status == 200, r.body.left(300).constData());
        QCOMPARE(r.json["applied"], Json(kSessions + 1));
        r = pushItems(
            Json::array({sessionItem("off_many_again", caseId, Json(100005), "Sesi 5 diperbaiki")}));
        QCOMPARE(r.json["applied"], Json(1));

        const Json data = pull();
        const Json* stored = findBy(data["cases"], "id", caseId);
        QVERIFY(stored);
        const Json& sessions = (*stored)["sessions"];
        QCOMPARE(sessions.size(), size_t(kSessions + 1));
        QCOMPARE((*stored)["sessions_count"], Json(kSessions + 1));
        QCOMPARE(sessions[0]["session_notes"], Json("Sesi 0"));
        QCOMPARE(sessions[5]["session_notes"], Json("Sesi 5 diperbaiki"));
        QCOMPARE(sessions[5]["id"], Json(100005));
        QCOMPARE(sessions[kSessions - 1]["session_notes"], Json("Sesi " + std::to_string(kSessions - 1)));
        QCOMPARE(sessions[kSessions]["session_notes"], Json("Tanpa nomor"));
        QVERIFY(!sessions[0].contains("case_id"));

        // The paged list answers the same case with its sessions.
        const Reply page = call("GET", "/counseling-cases?all=1", {}, bearer(m_counselorToken));
        const Json* listed = findBy(page.json["data"], "id", caseId);
        QVERIFY(listed);
        QCOMPARE((*listed)["sessions"], sessions);
    }

    // Sessions kept for a case that has not arrived are released when it does, in the order they came.
    void keptSessionsAreReleasedInOrder()
    {
        const Json caseId = "kasus-menyusul";
        constexpr int kSessions = 2000;
        Json items = Json::array();
        for (int i = 0; i < kSessions; ++i)
            items.push_back(sessionItem("off_late_s" + std::to_string(i), caseId, Json(200000 + i),
                                        "Sesi " + std::to_string(i)));
        Reply r = call("POST", "/counseling/desktop/sync-push", bytesOf(Json{{"items", items}}),
                       bearer(m_counselorToken), {}, 120000);
        QVERIFY2(r.status == 200, r.body.left(300).constData());
        QCOMPARE(r.json["deferred"], Json(kSessions));
        r = call("POST", "/counseling/desktop/sync-push",
                 bytesOf(Json{{"items", Json::array({caseItem("off_late_case", caseId)})}}),
                 bearer(m_counselorToken), {}, 120000);
        QCOMPARE(r.json["released"], Json(kSessions));
        const Json data = pull();
        const Json* stored = findBy(data["cases"], "id", caseId);
        QVERIFY(stored);
        QCOMPARE((*stored)["sessions"].size(), size_t(kSessions));
        QCOMPARE((*stored)["sessions"][kSessions - 1]["session_notes"],
                 Json("Sesi " + std::to_string(kSessions - 1)));
    }

    // A long push is applied off the event thread: a ping sent meanwhile is answered before it.
    void pingIsAnsweredDuringALongPush()
    {
        const Json student = pull()["at_risk"][1]["student_id"];
        Json items = Json::array();
        for (int i = 0; i < 30000; ++i)
            items.push_back(pointItem("off_busy_" + std::to_string(i), student, 1));
        QNetworkRequest pushRequest(QUrl(m_server.base() + "/counseling/desktop/sync-push"));
        pushRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        pushRequest.setRawHeader("Authorization", "Bearer " + m_counselorToken.toLatin1());
        pushRequest.setTransferTimeout(180000);
        QNetworkReply* push = m_nam.post(pushRequest, bytesOf(Json{{"items", items}}));
        bool uploaded = false;
        connect(push, &QNetworkReply::uploadProgress, this,
                [&](qint64 sent, qint64 total) { uploaded = total > 0 && sent == total; });
        QTRY_VERIFY_WITH_TIMEOUT(uploaded, 60000);
        // The body has arrived; give the server a moment to read it and start applying.
        QTest::qWait(300);
        QVERIFY(!push->isFinished());

        QNetworkRequest pingRequest(QUrl(m_server.base() + "/ping"));
        QNetworkReply* ping = m_nam.get(pingRequest);
        QTRY_VERIFY_WITH_TIMEOUT(ping->isFinished() || push->isFinished(), 180000);
        QVERIFY2(ping->isFinished() && !push->isFinished(), "the ping waited for the push");
        QCOMPARE(ping->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QTRY_VERIFY_WITH_TIMEOUT(push->isFinished(), 180000);
        QCOMPARE(push->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        ping->deleteLater();
        push->deleteLater();
    }

    // Changes kept for records that have not arrived are bounded per account: a push that would pass the
    // bound is refused whole (the desk keeps its items), and room comes back as kept changes are released.
    void keptChangesAreBounded()
    {
        ServerProcess server;
        QVERIFY(server.start(m_dir.filePath("bounded.sqlite"), {"--max-kept-items", "3"}));
        const QString token = login("guru.bk", "bk12345", server.base());
        QVERIFY(!token.isEmpty());
        const auto push = [&](const Json& items) {
            return call("POST", "/counseling/desktop/sync-push", bytesOf(Json{{"items", items}}),
                        bearer(token), server.base());
        };
        Reply r = push(Json::array(
            {statusItem("off_k1", "k-1"), statusItem("off_k2", "k-2"), statusItem("off_k3", "k-3")}));
        QCOMPARE(r.json["deferred"], Json(3));
        const Json student = Json(1);
        r = push(Json::array({pointItem("off_k_point", student, 4), statusItem("off_k4", "k-4")}));
        QCOMPARE(r.status, 409);
        QVERIFY(r.json.value("message", std::string()).find("Terlalu banyak perubahan") != std::string::npos);
        // Nothing of the refused push was applied: sent again later, its point counts once.
        r = push(Json::array({caseItem("off_k1_case", "k-1")}));
        QCOMPARE(r.json["released"], Json(1));
        r = push(Json::array({pointItem("off_k_point", student, 4), statusItem("off_k4", "k-4")}));
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(r.json["applied"], Json(1));
        QCOMPARE(r.json["deferred"], Json(1));
    }

    // Kept changes older than the limit are dropped at start; the others still wait for their record.
    void keptChangesExpire()
    {
        const QString db = m_dir.filePath("expiring.sqlite");
        ServerProcess server;
        QVERIFY(server.start(db));
        QString token = login("guru.bk", "bk12345", server.base());
        Reply r =
            call("POST", "/counseling/desktop/sync-push",
                 bytesOf(Json{{"items", Json::array({sessionItem("off_old_s", "k-late", Json(1), "Lama"),
                                                     sessionItem("off_new_s", "k-late", Json(2), "Baru")})}}),
                 bearer(token), server.base());
        QCOMPARE(r.json["deferred"], Json(2));
        server.stop();
        {
            QSqlDatabase sql = openServerDatabase(db, QStringLiteral("age"));
            QVERIFY(sql.isOpen());
            QSqlQuery q(sql);
            QVERIFY2(q.exec(QStringLiteral(
                         "UPDATE deferred_items SET received_ms = 1000 WHERE item_id = 'off_old_s'")),
                     qPrintable(q.lastError().text()));
            QCOMPARE(q.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("age"));
        QVERIFY(server.start(db));
        // The administrator's list shows what still waits.
        QProcess list;
        list.start(QStringLiteral(DEVSERVER_BIN),
                   devserverDatabaseArgs(db) + QStringList{QStringLiteral("list-kept")});
        QVERIFY(list.waitForFinished(30000));
        QCOMPARE(list.exitCode(), 0);
        const QByteArray listed = list.readAllStandardOutput();
        QVERIFY2(listed.contains("off_new_s\tsession\twaits for cases \"k-late\""), listed.constData());
        QVERIFY(!listed.contains("off_old_s"));
        QVERIFY(listed.contains("guru.bk"));
        QVERIFY(listed.endsWith("1 kept change(s)\n"));

        token = login("guru.bk", "bk12345", server.base());
        r = call("POST", "/counseling/desktop/sync-push",
                 bytesOf(Json{{"items", Json::array({caseItem("off_late_k", "k-late")})}}), bearer(token),
                 server.base());
        QCOMPARE(r.json["released"], Json(1));
        const Reply pulled = call("GET", "/counseling/desktop/sync-pull", {}, bearer(token), server.base());
        const Json* stored = findBy(pulled.json["data"]["cases"], "id", Json("k-late"));
        QVERIFY(stored);
        QCOMPARE((*stored)["sessions"].size(), size_t(1));
        QCOMPARE((*stored)["sessions"][0]["session_notes"], Json("Baru"));
    }

    // Two server processes on one PostgreSQL database: the same items pushed to both at once are applied
    // once in all.
    void twoServersApplyAnItemOnce()
    {
        if (testPostgresBase().isEmpty())
            QSKIP("a SQLite file is for one server process");
        ServerProcess second;
        QVERIFY(second.start(m_dir.filePath("main.sqlite")));
        const QString otherToken = login("guru.bk", "bk12345", second.base());
        QVERIFY(!otherToken.isEmpty());
        const Json before = pull();
        const Json student = before["at_risk"][3]["student_id"];
        const qint64 total = atRiskRow(before, student)["total_points"].get<qint64>();
        constexpr int kItems = 400;
        Json items = Json::array();
        for (int i = 0; i < kItems; ++i)
            items.push_back(pointItem("off_twice_" + std::to_string(i), student, 1));
        const QByteArray body = bytesOf(Json{{"items", items}});

        std::vector<QNetworkReply*> replies;
        for (const QString& base : {m_server.base(), second.base(), m_server.base(), second.base()}) {
            QNetworkRequest request(QUrl(base + "/counseling/desktop/sync-push"));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            request.setRawHeader("Authorization",
                                 "Bearer " +
                                     (base == m_server.base() ? m_counselorToken : otherToken).toLatin1());
            replies.push_back(m_nam.post(request, body));
        }
        int applied = 0;
        for (QNetworkReply* reply : replies) {
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 120000);
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            applied += Json::parse(reply->readAll().toStdString())["applied"].get<int>();
            reply->deleteLater();
        }
        QCOMPARE(applied, kItems);
        const Json after = pull();
        QCOMPARE(atRiskRow(after, student)["total_points"].get<qint64>(), total + kItems);
        QCOMPARE(pointRecordsNamed(after, "off_twice_0"), 1);
    }

    // Two schools on one server: the same record ids, the same item ids, and neither sees nor changes the
    // other's records.
    void schoolsNeverMeet()
    {
        const QString db = m_dir.filePath(QStringLiteral("two-schools.sqlite"));
        const QStringList args = devserverDatabaseArgs(db);
        const QString location = args.at(1);
        {
            DevStore store;
            store.setSeedDemoSchool(false);
            QString error;
            QVERIFY2(DevStore::createDatabaseIfMissing(location, &error), qPrintable(error));
            QVERIFY2(store.open(location, &error), qPrintable(error));
            for (const char* name : {"SMP Satu", "SMP Dua"}) {
                int school = 0;
                QVERIFY2(store.addSchool(QString::fromLatin1(name), &school, &error), qPrintable(error));
                DevStore::NewAccount a;
                a.schoolId = school;
                a.counselor = true;
                a.username = QStringLiteral("bk.%1").arg(school);
                a.password = QStringLiteral("rahasia-123");
                QVERIFY2(store.addAccount(a, nullptr, &error), qPrintable(error));
            }
            // A user name is one across schools, whatever its case.
            DevStore::NewAccount taken;
            taken.schoolId = 2;
            taken.username = QStringLiteral("BK.1");
            taken.password = QStringLiteral("rahasia-123");
            QVERIFY(!store.addAccount(taken, nullptr, &error));
            taken.schoolId = 9;
            taken.username = QStringLiteral("bk.9");
            QVERIFY(!store.addAccount(taken, nullptr, &error));
        }
        ServerProcess server;
        QVERIFY(server.start(db, {QStringLiteral("--no-demo")}));
        const QString one = login("bk.1", "rahasia-123", server.base());
        const QString two = login("bk.2", "rahasia-123", server.base());
        QVERIFY(!one.isEmpty() && !two.isEmpty());
        const auto push = [&](const QString& token, const Json& items) {
            return call("POST", "/counseling/desktop/sync-push", bytesOf(Json{{"items", items}}),
                        bearer(token), server.base());
        };
        const auto data = [&](const QString& token) {
            return call("GET", "/counseling/desktop/sync-pull", {}, bearer(token), server.base())
                .json.value("data", Json());
        };
        Json first = caseItem("off_same_case", 7);
        first["payload"]["student_name"] = "Siswa Sekolah Satu";
        Json second = caseItem("off_same_case", 7);
        second["payload"]["student_name"] = "Siswa Sekolah Dua";
        QCOMPARE(push(one, Json::array({first, pointItem("off_same_point", 3, 5)})).json["applied"], Json(2));
        QCOMPARE(push(two, Json::array({second, pointItem("off_same_point", 3, 5)})).json["applied"],
                 Json(2));
        QCOMPARE(push(two, Json::array({statusItem("off_same_status", 7),
                                        sessionItem("off_same_s", 7, Json(1), "Dua")}))
                     .json["applied"],
                 Json(2));

        const Json a = data(one), b = data(two);
        QCOMPARE(a["cases"].size(), size_t(1));
        QCOMPARE(b["cases"].size(), size_t(1));
        QCOMPARE(a["cases"][0]["student_name"], Json("Siswa Sekolah Satu"));
        QCOMPARE(a["cases"][0]["status"], Json("open"));
        QCOMPARE(a["cases"][0]["sessions"], Json::array());
        QCOMPARE(b["cases"][0]["student_name"], Json("Siswa Sekolah Dua"));
        QCOMPARE(b["cases"][0]["status"], Json("closed"));
        QCOMPARE(b["cases"][0]["sessions"].size(), size_t(1));
        QCOMPARE(a["at_risk"][0]["total_points"], Json(5));
        QCOMPARE(b["at_risk"][0]["total_points"], Json(5));
        QCOMPARE(a["point_records"].size(), size_t(1));
        QCOMPARE(b["point_records"].size(), size_t(1));
        QCOMPARE(a["students"], Json::array());

        // A token works for its own school only.
        QCOMPARE(call("GET", "/counseling/desktop/sync-pull", {}, bearer(one) + Headers{{"X-School-Id", "2"}},
                      server.base())
                     .status,
                 403);
        const Reply logged =
            call("POST", "/counseling/desktop/login",
                 bytesOf(Json{{"username", "bk.2"}, {"password", "rahasia-123"}}), {}, server.base());
        QCOMPARE(logged.json["data"]["school"]["name"], Json("SMP Dua"));
        // With two schools the public ping names none.
        QCOMPARE(call("GET", "/counseling/desktop/ping", {}, {}, server.base()).json["school"], Json(""));
    }

    // A PostgreSQL server that restarts under the running server: the next requests reconnect and are
    // answered, a token stays valid (a failed look-up must not read as a wrong token and log the desk out).
    void aRestartedDatabaseIsReconnected()
    {
        if (testPostgresBase().isEmpty())
            QSKIP("a SQLite file has no connection to lose");
        // A cluster of this test's own: restarting the shared one would break the suites running beside it.
        const QString dir = m_dir.filePath(QStringLiteral("own-cluster"));
        const QString script = QStringLiteral(PG_TEST_CLUSTER);
        QCOMPARE(QProcess::execute(script, {QStringLiteral("start"), dir}), 0);
        QFile urlFile(dir + QStringLiteral("/url"));
        QVERIFY(urlFile.open(QIODevice::ReadOnly));
        const QString url = QString::fromUtf8(urlFile.readAll()).trimmed() + QStringLiteral("restart");
        ServerProcess server;
        QVERIFY(server.start(m_dir.filePath(QStringLiteral("unused.sqlite")),
                             {QStringLiteral("--database"), url, QStringLiteral("--create-database")}));
        const QString token = login("guru.bk", "bk12345", server.base());
        QVERIFY(!token.isEmpty());

        QCOMPARE(QProcess::execute(script, {QStringLiteral("restart"), dir}), 0);
        const Reply pulled = call("GET", "/counseling/desktop/sync-pull", {}, bearer(token), server.base());
        QCOMPARE(pulled.status, 200);
        QVERIFY(!pulled.json["data"]["students"].empty());
        QCOMPARE(call("POST", "/counseling/desktop/sync-push",
                      bytesOf(Json{{"items", Json::array({pointItem("off_after_restart", 1, 2)})}}),
                      bearer(token), server.base())
                     .json["applied"],
                 Json(1));
        QCOMPARE(QProcess::execute(script, {QStringLiteral("restart"), dir}), 0);
        QVERIFY(!login("guru.bk", "bk12345", server.base()).isEmpty());
        server.stop();
        QProcess::execute(script, {QStringLiteral("stop"), dir});
    }

    // A database password belongs in PGPASSWORD or ~/.pgpass: a URL that carries one is refused, and the
    // refusal does not repeat it.
    void aPasswordInTheUrlIsRefusedAndNotShown()
    {
        QProcess server;
        server.start(QStringLiteral(DEVSERVER_BIN),
                     {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
                      QStringLiteral("postgresql://tarvo:rahasia-db-77@127.0.0.1:1/tarvo")});
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitCode(), 1);
        const QByteArray said = server.readAllStandardError() + server.readAllStandardOutput();
        QVERIFY2(said.contains("must not carry a password"), said.constData());
        QVERIFY2(!said.contains("rahasia-db-77"), said.constData());
    }

    void cleanupTestCase() { stopServers(); }
};

QTEST_GUILESS_MAIN(TestDevserverServer)
#include "test_devserver_server.moc"
