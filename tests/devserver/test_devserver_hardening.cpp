// tarvo_devserver under hostile or heavy input: deep and malformed bodies, secrets, restarts, failed
// reads, slow hashing, throttled logins, idle connections, configured accounts.

#include "devserver_test_base.h"

#include <QSqlError>

// Checks that the server refuses or survives difficult input without losing data or revealing
// secrets. The body and secrets tests share the server and token that initTestCase sets up, and
// compare what a pull returns before and after a request. Tests that restart the server, damage
// its tables, lock accounts or change its options start a process on their own database, so that
// those effects stay out of the other tests. Timing is measured with raw connections that share
// one clock.
class TestDevserverHardening : public DevserverTestBase {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(startAndLogIn(), "the server did not start, or the demo accounts could not log in");
    }

    void deepBodiesAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Far above the limit of 256, so that a parser recursing once per level would be likely to
        // run out of stack.
        constexpr int kDeep = 100000;
        const QByteArray open(kDeep, '['), close(kDeep, ']');
        QTest::newRow("push, deep payload")
            << "/counseling/desktop/sync-push"
            << R"({"items":[{"id":"off_deep","entity_type":"assessment","payload":{"id":1765000000600,"x":)" +
                   open + close + "}}]}"
            << 422;
        // No closing brace ever comes, so the depth has to be noticed while the opening ones are
        // read.
        QTest::newRow("push, deep and never closed")
            << "/counseling/desktop/sync-push" << QByteArray(kDeep, '{') << 422;
        // Each "{" becomes {"a": and the innermost value is 1. With two levels the body would be
        // {"a":{"a":1}}: valid JSON whose only fault is its depth.
        QTest::newRow("push, deep objects")
            << "/counseling/desktop/sync-push"
            << QByteArray(kDeep, '{').replace("{", R"({"a":)") + "1" + QByteArray(kDeep, '}') << 422;
        QTest::newRow("login, deep") << "/counseling/desktop/login"
                                     << R"({"username":"guru.bk","password":"bk12345","x":)" + open + close +
                                            "}"
                                     << 422;
        QTest::newRow("formulation, deep") << "/counseling/ai/formulate"
                                           << R"({"student_name":"A","x":)" + open + close + "}" << 422;
        // The limit itself: 256 levels pass, 257 do not; brackets inside texts do not count.
        QTest::newRow("login, 256 levels") << "/counseling/desktop/login"
                                           << R"({"username":"guru.bk","password":"bk12345","x":)" +
                                                  QByteArray(255, '[') + QByteArray(255, ']') + "}"
                                           << 200;
        // The outer object counts as a level. The row before has 255 lists plus the object, 256 in
        // all, and passes; here 256 lists plus the object make 257.
        QTest::newRow("login, 257 levels") << "/counseling/desktop/login"
                                           << R"({"username":"guru.bk","password":"bk12345","x":)" +
                                                  QByteArray(256, '[') + QByteArray(256, ']') + "}"
                                           << 422;
        // The text begins with an escaped quote. A depth check that ignored the backslash would
        // think the text had ended there and count the 300 brackets behind it.
        QTest::newRow("login, brackets in a text")
            << "/counseling/desktop/login"
            << R"({"username":"guru.bk","password":"bk12345","x":"\")" + QByteArray(300, '[') + "\"}" << 200;
    }
    void deepBodiesAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const Json before = pull();
        const Reply r = call("POST", path, body, bearer(m_counselorToken));
        QCOMPARE(r.status, status);
        // Even the refusals have to come as a JSON object.
        QVERIFY(r.json.is_object());
        // The ping shows that the process is still alive after the body.
        QCOMPARE(call("GET", "/ping").status, 200);
        // The rows expecting 200 are plain log-ins; only refusals have to prove that the data
        // stayed the same.
        if (status != 200)
            QCOMPARE(pull(), before);
    }

    void malformedPushChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Valid on its own. It is used in the mixed row below and sent again alone at the end of
        // the test function.
        const QByteArray good =
            R"({"id":"off_1765000000200_point","entity_type":"point","payload":{"student_id":1,"points":50}})";
        QTest::newRow("not JSON") << QByteArray("{\"items\": [");
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("no items") << QByteArray("{}");
        QTest::newRow("empty items") << QByteArray(R"({"items":[]})");
        QTest::newRow("items not a list") << QByteArray(R"({"items":{"a":1}})");
        QTest::newRow("item not an object") << QByteArray(R"({"items":[5]})");
        QTest::newRow("unknown entity type")
            << QByteArray(R"({"items":[{"entity_type":"grade","payload":{}}]})");
        QTest::newRow("payload not an object")
            << QByteArray(R"({"items":[{"entity_type":"case","payload":"x"}]})");
        QTest::newRow("case without id")
            << QByteArray(R"({"items":[{"entity_type":"case","payload":{"student_id":1}}]})");
        QTest::newRow("status without text") << QByteArray(
            R"({"items":[{"entity_type":"case_status_update","payload":{"case_id":1,"status":3}}]})");
        // The number is given as text; it has to be refused and not converted.
        QTest::newRow("points not whole")
            << QByteArray(R"({"items":[{"entity_type":"point","payload":{"student_id":1,"points":"10"}}]})");
        QTest::newRow("item id not text")
            << QByteArray(R"({"items":[{"id":{"x":1},"entity_type":"point","payload":{"student_id":1}}]})");
        // The good item comes first, so it may already have been handled when the bad one is
        // found. The whole batch must still leave no trace.
        QTest::newRow("good item, then a bad one")
            << "{\"items\":[" + good + R"(,{"entity_type":"session","payload":{}}]})";
        // A body without "items" is read as one item, as restartKeepsDataAndResetReseeds sends it,
        // so what is wrong here is the missing payload.
        QTest::newRow("single item without payload") << QByteArray(R"({"entity_type":"point"})");
    }
    void malformedPushChangesNothing()
    {
        QFETCH(QByteArray, body);
        const Json before = pull();
        const Reply r = call("POST", "/counseling/desktop/sync-push", body, bearer(m_counselorToken));
        QCOMPARE(r.status, 422);
        QCOMPARE(r.contentType, QByteArray("application/json; charset=utf-8"));
        // A missing key gives a null value, which fails the type check.
        QVERIFY(r.json.value("message", Json()).is_string());
        QVERIFY(r.json.value("errors", Json()).is_object());
        QCOMPARE(pull(), before);
        // Nothing of a refused batch counts as applied: the good item goes through when sent alone.
        if (body.contains("off_1765000000200_point")) {
            // Had the refused batch recorded the item's id, the server would skip the item now and
            // `applied` would not be 1. Only the mixed row contains this id.
            const Reply again =
                pushItems(Json::array({Json{{"id", "off_1765000000200_point"},
                                            {"entity_type", "point"},
                                            {"payload", Json{{"student_id", 1}, {"points", 50}}}}}));
            QCOMPARE(again.json["applied"], Json(1));
        }
    }

    // Lists of the fallback pull ----------------------------------------------------------------------

    void secretsStayOutOfFileAndLog()
    {
        QVERIFY(!login("guru.bk", "bk12345").isEmpty());
        // One log-in that works and one that fails, so that both kinds of password have had the
        // chance to reach the file and the log.
        QVERIFY(login("guru.bk", "wrong-secret-123").isEmpty());
        QByteArray stored;
        if (testPostgresBase().isEmpty()) {
            // SQLite may still hold the latest changes in the "-wal" file beside the database, so
            // looking at the main file alone could miss them. A file that is absent is passed
            // over.
            for (const char* suffix : {"", "-wal"})
                if (QFile f(m_dir.filePath(QStringLiteral("main.sqlite") + suffix)); f.open(QIODevice::ReadOnly))
                    stored += f.readAll();
        } else {
            // Every text the server keeps about accounts and sessions.
            QSqlDatabase sql = openServerDatabase(m_dir.filePath(QStringLiteral("main.sqlite")), QStringLiteral("peek"));
            QVERIFY(sql.isOpen());
            QSqlQuery q(QStringLiteral("SELECT username || password_hash || record FROM users UNION ALL"
                                       " SELECT token_hash FROM tokens"),
                        sql);
            while (q.next())
                stored += q.value(0).toString().toUtf8();
        }
        // Stands after the block, where the handle and the query are gone. In the SQLite case no
        // such connection exists and the call does nothing.
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        // The checks below would pass on an empty text without proving anything.
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains("bk12345"));
        QVERIFY(!stored.contains("mapel12345"));
        QVERIFY(!stored.contains(m_counselorToken.toLatin1()));

        // The log comes from another process and may lag behind the reply, so the line is waited
        // for before the log is copied.
        QTRY_VERIFY(m_server.log().contains("POST /api/counseling/desktop/login 401"));
        const QByteArray log = m_server.log();
        QVERIFY(log.contains("GET /api/counseling/desktop/sync-pull 200"));
        QVERIFY(!log.contains("bk12345"));
        QVERIFY(!log.contains("wrong-secret-123"));
        QVERIFY(!log.contains(m_counselorToken.toLatin1()));
    }

    void restartKeepsDataAndResetReseeds()
    {
        const QString db = m_dir.filePath("restart.sqlite");
        {
            ServerProcess server;
            QVERIFY(server.start(db));
            const QString token = login("guru.bk", "bk12345", server.base());
            const Json item{{"entity_type", "case_status_update"},
                            {"payload", Json{{"case_id", 1}, {"status", "selesai"}}}};
            QCOMPARE(
                call("POST", "/counseling/desktop/sync-push", bytesOf(item), bearer(token), server.base())
                    .status,
                200);
        }
        // Starts the server on the same file once more and returns case 1 as it serves it. A
        // failed start or a missing case gives a null value, whose status equals neither expected
        // text. The case is copied out, since findBy returns a pointer into the local list.
        auto caseOne = [&](const QStringList& extra) {
            ServerProcess server;
            if (!server.start(db, extra))
                return Json();
            const QString token = login("guru.bk", "bk12345", server.base());
            const Reply r = call("GET", "/counseling-cases?per_page=1000", {}, bearer(token), server.base());
            const Json cases = r.json.value("data", Json::array());
            const Json* c = findBy(cases, "id", Json(1));
            return c ? *c : Json();
        };
        QCOMPARE(caseOne({})["status"], Json("selesai"));
        // The changed status "selesai" survived the plain restart just before; with --reset the
        // case has its initial "open" again.
        QCOMPARE(caseOne({"--reset"})["status"], Json("open"));
    }

    // A database file of an earlier version is brought up to date at start and keeps all it holds.
    void olderDatabaseFilesAreUpgraded_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 1") << 1;
        QTest::newRow("version 2") << 2;
    }
    void olderDatabaseFilesAreUpgraded()
    {
        if (!testPostgresBase().isEmpty())
            QSKIP("files of the older versions are SQLite files");
        QFETCH(int, version);
        const QString db = m_dir.filePath(QStringLiteral("old-%1.sqlite").arg(version));
        // Case 41 is already in the old file. Case 42 arrives only later in the test, and the
        // session that belongs to it has to wait until then.
        const Json oldCase{{"id", 41},         {"student_id", 5},     {"student_name", "Budi"},
                           {"status", "open"}, {"sessions_count", 0}, {"sessions", Json::array()}};
        const Json waitingCase{{"id", 42},         {"student_id", 6},     {"student_name", "Citra"},
                               {"status", "open"}, {"sessions_count", 0}, {"sessions", Json::array()}};
        const Json waitingSession{{"case_id", 42}, {"id", 4201}, {"session_notes", "Sesi lama"}};
        const Json oldRow{{"student_id", 5}, {"name", "Budi"}, {"class_name", "7A"}, {"total_points", 30}};
        const QString connection = QStringLiteral("old-file");
        {
            QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            sql.setDatabaseName(db);
            QVERIFY(sql.open());
            QSqlQuery q(sql);
            // The tables of those versions, as they were.
            QStringList schema = {
                "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
                "CREATE TABLE users (id INTEGER PRIMARY KEY, slot TEXT NOT NULL UNIQUE,"
                " username TEXT NOT NULL UNIQUE COLLATE NOCASE, email TEXT NOT NULL COLLATE NOCASE,"
                " nip TEXT NOT NULL, school_id INTEGER NOT NULL, is_counselor INTEGER NOT NULL,"
                " password_hash TEXT NOT NULL, record TEXT NOT NULL)",
                "CREATE TABLE tokens (token_hash TEXT PRIMARY KEY,"
                " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, school_id INTEGER NOT "
                "NULL,"
                " created_at INTEGER NOT NULL, expires_at INTEGER NOT NULL)",
                "CREATE TABLE records (collection TEXT NOT NULL, seq INTEGER NOT NULL, rec_key TEXT,"
                " body TEXT NOT NULL, PRIMARY KEY (collection, seq))",
                "CREATE INDEX records_by_key ON records (collection, rec_key)",
                "CREATE TABLE settings (name TEXT PRIMARY KEY, body TEXT NOT NULL)",
                "CREATE TABLE applied_items (item_id TEXT PRIMARY KEY, entity_type TEXT NOT NULL,"
                " outcome TEXT NOT NULL, applied_at TEXT NOT NULL)",
            };
            // Version 2 can keep changes whose record has not arrived yet; version 1 has no table
            // for them.
            if (version >= 2)
                schema += QStringList{
                    "CREATE TABLE deferred_items (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " collection TEXT NOT NULL, rec_key TEXT NOT NULL, item_id TEXT, entity_type TEXT NOT "
                    "NULL,"
                    " payload TEXT NOT NULL, received_at TEXT NOT NULL)",
                    "CREATE INDEX deferred_by_record ON deferred_items (collection, rec_key, seq)"};
            for (const QString& statement : schema)
                QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));

            // Binds the values to the question marks in order. All calls share `q`, and prepare()
            // discards the statement before.
            const auto insert = [&](const QString& sql, const QVariantList& values) {
                q.prepare(sql);
                for (const QVariant& v : values)
                    q.addBindValue(v);
                return q.exec();
            };
            QVERIFY(insert("INSERT INTO meta (key, value) VALUES ('schema_version', ?)",
                           {QString::number(version)}));
            QVERIFY(insert("INSERT INTO settings (name, body) VALUES ('school', ?)",
                           {QString::fromUtf8(bytesOf(Json{{"id", 1}, {"name", "SMP Lama"}}))}));
            QVERIFY(
                insert("INSERT INTO records (collection, seq, rec_key, body) VALUES ('cases', 1, '41', ?)",
                       {QString::fromUtf8(bytesOf(oldCase))}));
            QVERIFY(
                insert("INSERT INTO records (collection, seq, rec_key, body) VALUES ('at_risk', 1, '5', ?)",
                       {QString::fromUtf8(bytesOf(oldRow))}));
            // The id is marked as applied although the file has no point record for it, so the
            // mark alone must stop a repeat.
            QVERIFY(
                insert("INSERT INTO applied_items VALUES ('off_old_1_point', 'point', 'applied', 'x')", {}));
            if (version >= 2) {
                // In version 2 the session for case 42 was deferred before the upgrade: its id is
                // noted and its payload waits in deferred_items.
                QVERIFY(insert(
                    "INSERT INTO applied_items VALUES ('off_old_2_session', 'session', 'deferred', 'x')",
                    {}));
                QVERIFY(
                    insert("INSERT INTO deferred_items (collection, rec_key, item_id, entity_type, payload,"
                           " received_at) VALUES ('cases', '42', 'off_old_2_session', 'session', ?, 'x')",
                           {QString::fromUtf8(bytesOf(waitingSession))}));
            }
        }
        // The test's own connection is gone before the server opens the file.
        QSqlDatabase::removeDatabase(connection);

        ServerProcess server;
        QVERIFY(server.start(db));
        // The old file has no accounts in it, so the server has to add the demo accounts during
        // the upgrade for this log-in to work.
        QString token = login("guru.bk", "bk12345", server.base());
        QVERIFY(!token.isEmpty());
        const auto pullFrom = [&] {
            const Reply r = call("GET", "/counseling/desktop/sync-pull", {}, bearer(token), server.base());
            return r.status == 200 ? r.json.value("data", Json()) : Json();
        };
        Json data = pullFrom();
        QCOMPARE(data["cases"], Json::array({oldCase}));
        QCOMPARE(data["at_risk"], Json::array({oldRow}));
        // The old file has no point records, and the upgrade must not invent any from the stored
        // total.
        QCOMPARE(data["point_records"], Json::array());

        // What was applied before stays applied: sent again it is skipped and makes no record.
        const auto point = [](const char* id) {
            return Json{{"id", id},
                        {"entity_type", "point"},
                        {"payload", Json{{"student_id", 5}, {"type", "violation"}, {"points", 10}}}};
        };
        // The first id is already marked as applied in the file, the second is new: one is
        // skipped, one counted.
        Json items = Json::array({point("off_old_1_point"), point("off_new_1_point")});
        // A version 1 file could not hold the waiting session, so it is sent now. From here on
        // both rows have one session waiting for case 42.
        if (version < 2)
            items.push_back(
                Json{{"id", "off_new_2_session"}, {"entity_type", "session"}, {"payload", waitingSession}});
        Reply r = call("POST", "/counseling/desktop/sync-push", bytesOf(Json{{"items", items}}),
                       bearer(token), server.base());
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(r.json["skipped"], Json(1));
        // The change kept for a case still to come is released when the case arrives.
        r = call("POST", "/counseling/desktop/sync-push",
                 bytesOf(Json{{"items", Json::array({Json{{"id", "off_new_3_case"},
                                                          {"entity_type", "case"},
                                                          {"payload", waitingCase}}})}}),
                 bearer(token), server.base());
        // Exactly one waiting session is released, whether it was deferred by the old file or by
        // the push just before.
        QCOMPARE(r.json["released"], Json(1));

        data = pullFrom();
        // 30 from the old file plus 10 from the new item; a repeated old item would have made it
        // 50.
        QCOMPARE((*findBy(data["at_risk"], "student_id", Json(5)))["total_points"], Json(40));
        // Only the new item leaves a record, which carries the item's id as pending_id.
        QCOMPARE(data["point_records"].size(), size_t(1));
        QCOMPARE(data["point_records"][0]["pending_id"], Json("off_new_1_point"));
        // The released session has to end up inside the case it waited for.
        QCOMPARE((*findBy(data["cases"], "id", Json(42)))["sessions"].size(), size_t(1));
        QVERIFY(findBy(data["cases"], "id", Json(41)));

        // The file now says it is up to date, and a restart serves it as it was left.
        server.stop();
        {
            QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            sql.setDatabaseName(db);
            QVERIFY(sql.open());
            QSqlQuery q(QStringLiteral("SELECT value FROM meta WHERE key = 'schema_version'"), sql);
            QVERIFY(q.next());
            // Compared with the old version only, so the test need not change when the schema
            // moves on.
            QVERIFY(q.value(0).toInt() > version);
        }
        QSqlDatabase::removeDatabase(connection);
        QVERIFY(server.start(db));
        token = login("guru.bk", "bk12345", server.base());
        // Everything has to be equal to the last pull, so a second start must not upgrade or apply
        // anything again.
        QCOMPARE(pullFrom(), data);
    }

    // A read that fails on the server is answered 500: an empty list would make the desk drop its copy.
    void failedReadsAreNotEmptyLists()
    {
        const QString db = m_dir.filePath("broken.sqlite");
        ServerProcess server;
        QVERIFY(server.start(db));
        const QString token = login("guru.bk", "bk12345", server.base());
        QVERIFY(!token.isEmpty());
        const QStringList lists = {"/students?all=1&per_page=2000",
                                   "/students?per_page=5&page=2",
                                   "/counseling-cases?per_page=1000",
                                   "/classes",
                                   "/schedules",
                                   "/talent-assessments"};
        const QString pullPath = QStringLiteral("/counseling/desktop/sync-pull");
        // Gives the status of a GET. A failure whose body lacks a text message, or that contains
        // `data`, becomes -1 and so matches neither 200 nor 500.
        auto statusOf = [&](const QString& path) {
            const Reply r = call("GET", path, {}, bearer(token), server.base());
            if (r.status != 200 && (!r.json.is_object() || !r.json.value("message", Json()).is_string() ||
                                    r.json.contains("data")))
                return -1; // a failure must carry a message and no data
            return r.status;
        };
        const QString connection = QStringLiteral("tamper");
        {
            QSqlDatabase sql = openServerDatabase(db, connection);
            QVERIFY(sql.isOpen());
            QSqlQuery q(sql);
            // Each table with the paths that read it. Without `records` all the lists and the pull
            // fail; without `settings` or `point_records` only the pull does, and the lists must
            // go on answering 200.
            const std::vector<std::pair<QString, QStringList>> broken = {
                {QStringLiteral("records"), lists + QStringList{pullPath}},
                {QStringLiteral("settings"), QStringList{pullPath}},
                {QStringLiteral("point_records"), QStringList{pullPath}},
            };
            for (const auto& [table, failing] : broken) {
                // Renaming makes the running server's queries fail while the contents stay intact,
                // so the table can be put back afterwards.
                QVERIFY(q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(table)));
                for (const QString& path : lists + QStringList{pullPath})
                    QVERIFY2(statusOf(path) == (failing.contains(path) ? 500 : 200),
                             qPrintable(table + " " + path));
                QVERIFY(q.exec(QStringLiteral("ALTER TABLE gone RENAME TO %1").arg(table)));
                // The same server must recover by itself once the table is back; the next round
                // also depends on it.
                QCOMPARE(statusOf(pullPath), 200);
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }

    // Password hashes are worked out off the event thread: a burst of log-ins does not hold up the others.
    void hashingLeavesOtherRequestsFree()
    {
        ServerProcess server;
        QVERIFY(server.start(m_dir.filePath("busy.sqlite")));
        QElapsedTimer clock;
        clock.start();
        constexpr int kLogins = 16; // fewer than one address may fail before it is slowed down
        // All exchanges share one clock, so their answer times can be compared directly.
        std::vector<std::unique_ptr<RawExchange>> logins;
        for (int i = 0; i < kLogins; ++i) {
            logins.push_back(std::make_unique<RawExchange>(server.base(), &clock));
            // Sent without waiting for a reply, so that all 16 log-ins are under way together. The
            // names belong to no account, and the answer is still expected to be 401.
            logins.back()->send(RawExchange::request(
                "POST", "/counseling/desktop/login",
                bytesOf(Json{{"username", "tamu." + std::to_string(i)}, {"password", "salah"}})));
        }
        QTest::qWait(150); // the server has taken the log-ins up and is hashing
        RawExchange ping(server.base(), &clock);
        ping.send(RawExchange::request("GET", "/ping"));
        QTRY_VERIFY_WITH_TIMEOUT(ping.answered(), 60000);
        QCOMPARE(ping.status(), 200);
        int answeredFirst = 0;
        // Counts the log-ins answered no later than the ping.
        for (const auto& login : logins)
            answeredFirst += login->answered() && login->answeredAt() <= ping.answeredAt() ? 1 : 0;
        // Every reply has to be in before its status is read.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(logins.begin(), logins.end(), [](const auto& l) { return l->answered(); }), 120000);
        for (const auto& login : logins)
            QCOMPARE(login->status(), 401);
        // If the hashes were worked out on the event thread, the ping would have to queue behind
        // the log-ins. Up to 8 of the 16 are tolerated, since some may finish during the 150 ms
        // head start.
        QVERIFY2(answeredFirst <= kLogins / 2,
                 qPrintable(
                     QStringLiteral("the ping waited for %1 of %2 log-ins").arg(answeredFirst).arg(kLogins)));
    }

    // Failed log-ins are slowed down per account and per address, without hashing while a lock runs.
    void repeatedFailuresAreSlowedDown()
    {
        ServerProcess server;
        QVERIFY(server.start(m_dir.filePath("throttle.sqlite")));
        auto attempt = [&](const std::string& user, const std::string& password) {
            return call("POST", "/counseling/desktop/login",
                        bytesOf(Json{{"username", user}, {"password", password}}), {}, server.base());
        };
        // Five failures are still answered with 401; the sixth attempt is the first to meet the
        // lock.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(attempt("guru.bk", "salah").status, 401);
        // The right password waits as well, under another name of the same account.
        const Reply locked = attempt("guru.bk@smpn3sorenda.sch.id", "bk12345");
        QCOMPARE(locked.status, 429);
        QVERIFY(locked.json.value("message", Json()).is_string());
        // A missing or unreadable Retry-After header converts to 0 and fails the range check
        // below.
        const int wait = locked.retryAfter.toInt();
        QVERIFY2(wait >= 1 && wait <= 60, locked.retryAfter.constData());
        QCOMPARE(attempt("guru.mapel", "mapel12345").status, 200); // another account is not held up
        // Waits as long as the server asked plus 200 ms: a Retry-After of 2 gives 2200 ms.
        QTest::qWait(wait * 1000 + 200);
        QCOMPARE(attempt("guru.bk", "bk12345").status, 200);
        QCOMPARE(attempt("guru.bk", "salah").status, 401); // a success starts the account afresh

        // Attempts sent all at once cannot slip past the limit while their hashes are worked out.
        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<RawExchange>> burst;
        // Ten wrong passwords at once for an account that has just logged in successfully. An
        // attempt has to count when it arrives and not when its hash is ready, or all ten could
        // pass the check together.
        for (int i = 0; i < 10; ++i) {
            burst.push_back(std::make_unique<RawExchange>(server.base(), &clock));
            burst.back()->send(
                RawExchange::request("POST", "/counseling/desktop/login",
                                     bytesOf(Json{{"username", "guru.mapel"}, {"password", "salah"}})));
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(burst.begin(), burst.end(), [](const auto& e) { return e->answered(); }), 60000);
        int refused = 0, wrong = 0;
        for (const auto& e : burst) {
            refused += e->status() == 429 ? 1 : 0;
            wrong += e->status() == 401 ? 1 : 0;
        }
        // No other status may occur. How the ten split depends on timing, so only the upper limit
        // of five 401 replies is fixed.
        QCOMPARE(refused + wrong, 10);
        QVERIFY2(wrong <= 5, qPrintable(QString::number(wrong)));

        // One address trying many names is slowed down too, even on a name that never failed.
        int firstRefused = -1;
        // A new name each time, so no account collects failures and only the address can be the
        // reason for a 429. The loop ends at the first one.
        for (int i = 0; i < 30 && firstRefused < 0; ++i) {
            const Reply r = attempt("tamu.baru." + std::to_string(i), "salah");
            if (r.status == 429)
                firstRefused = i;
            else
                QCOMPARE(r.status, 401);
        }
        // Fails if no attempt was refused (-1), and also if the very first was (0): the failures
        // sent earlier from this address must not have used up its allowance.
        QVERIFY(firstRefused > 0);
        // The slowed address may still use other endpoints.
        QCOMPARE(call("GET", "/ping", {}, {}, server.base()).status, 200);
    }

    // Connections that idle between requests, or whose request stalls or trickles, are closed.
    void idleAndHalfSentConnectionsAreClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("trickled"); // then one byte every 100 ms
        QTest::addColumn<bool>("answered");
        // The blank line that ends a request head is missing, so this alone is half a head.
        const QByteArray head = "POST /api/counseling/desktop/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        QTest::newRow("nothing sent") << QByteArray() << QByteArray() << false;
        QTest::newRow("half a head") << head << QByteArray() << false;
        // 60 bytes are announced but only 12 are sent, so the server keeps waiting for the other
        // 48.
        QTest::newRow("head without its body")
            << head + "Content-Type: application/json\r\nContent-Length: 60\r\n\r\n{\"username\":"
            << QByteArray() << false;
        // The header has 211 bytes, which take about 21 seconds at one per 100 ms. The connection
        // is never quiet for the idle limit of 0.5 seconds, so the limit on the whole request has
        // to close it.
        QTest::newRow("head trickled in")
            << QByteArray("GET /api/ping HTTP/1.1\r\n") << "X-Padding: " + QByteArray(200, 'a') << false;
        QTest::newRow("answered, then idle") << RawExchange::request("GET", "/ping") << QByteArray() << true;
    }
    void idleAndHalfSentConnectionsAreClosed()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, trickled);
        QFETCH(bool, answered);
        // The first row starts this server and the others reuse it. Its short limits would disturb
        // the other tests, so it is kept apart from the shared one.
        if (m_strict.base().isEmpty())
            QVERIFY(m_strict.start(m_dir.filePath("strict.sqlite"),
                                   {"--idle-timeout", "0.5", "--request-timeout", "1"}));
        QElapsedTimer clock;
        clock.start();
        RawExchange exchange(m_strict.base(), &clock);
        exchange.send(sent);
        QTimer drip;
        qsizetype next = 0;
        // The lambda uses the exchange and the position by reference. The timer is declared after
        // the exchange and therefore destroyed first, so it cannot fire into an exchange that is
        // gone.
        connect(&drip, &QTimer::timeout, this, [&] {
            if (!exchange.closed() && next < trickled.size())
                exchange.send(trickled.mid(next++, 1));
        });
        if (!trickled.isEmpty())
            drip.start(100);
        QTRY_VERIFY_WITH_TIMEOUT(exchange.closed(), 8000);
        // A request that was never completed is closed without a reply; the complete one gets its
        // reply first and is closed for idling afterwards.
        QCOMPARE(exchange.answered(), answered);
        if (answered)
            QCOMPARE(exchange.status(), 200);
        // The limits are 0.5 and 1 second; the rest up to 6 seconds is room for a slow machine.
        QVERIFY2(exchange.closedAt() < 6000, qPrintable(QString::number(exchange.closedAt())));
    }

    void configuredAccountsAndFallbackMode()
    {
        ServerProcess server;
        // The teacher is configured by options and the counselor by environment variables, so one
        // start covers both ways.
        QVERIFY(server.start(
            m_dir.filePath("configured.sqlite"),
            {"--no-pull-endpoint", "--teacher-user", "wali.7a", "--teacher-password", "Wali#2025"},
            {{"TARVO_DEV_COUNSELOR_USER", "konselor@sekolah.test"},
             {"TARVO_DEV_COUNSELOR_PASSWORD", "Rahasia!9"}}));
        // Configured accounts replace the demo ones; the demo passwords must not work beside them.
        QVERIFY(login("guru.bk", "bk12345", server.base()).isEmpty());
        QVERIFY(login("guru.mapel", "mapel12345", server.base()).isEmpty());
        QVERIFY(!login("wali.7a", "Wali#2025", server.base()).isEmpty());
        const QString token = login("konselor@sekolah.test", "Rahasia!9", server.base());
        QVERIFY(!token.isEmpty());

        // Without the pull endpoint the desk falls back to the lists, which still answer.
        const Reply pullReply =
            call("GET", "/counseling/desktop/sync-pull", {}, bearer(token), server.base());
        QCOMPARE(pullReply.status, 404);
        QVERIFY(pullReply.json.is_object());
        QCOMPARE(call("GET", "/students?all=1&per_page=2000", {}, bearer(token), server.base()).status, 200);
        // Only the pull is switched off. The push path still exists, so a GET on it is the wrong
        // method (405) and not an unknown path (404).
        QCOMPARE(call("GET", "/counseling/desktop/sync-push", {}, bearer(token), server.base()).status, 405);
    }

    void cleanupTestCase() { stopServers(); }
};

// No GUI application is created, so the tests need no display; the core event loop is enough for
// the timers and sockets.
QTEST_GUILESS_MAIN(TestDevserverHardening)
#include "test_devserver_hardening.moc"
