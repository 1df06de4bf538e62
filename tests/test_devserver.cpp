// End-to-end tests of tarvo_devserver: the built server runs as a child process on a free loopback port
// and is spoken to over real HTTP.

#include "utils/json_util.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <set>

namespace {

// A tarvo_devserver child process.
class ServerProcess {
public:
    // Ends the child even when a failed check returns early from a test. It also lets a test scope
    // a server in a block, so that the database file is free before the next server opens it.
    ~ServerProcess() { stop(); }

    // Starts the server on a free port; extra holds further options, env further environment variables.
    bool start(const QString& dbPath, const QStringList& extra = {},
               const QList<QPair<QString, QString>>& env = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Account settings inherited from the developer's shell are removed first, since they
        // would change the accounts the tests log in with. Values from env are inserted
        // afterwards, so a test can still set these same names.
        for (const char* name : {"TARVO_DEV_COUNSELOR_USER", "TARVO_DEV_COUNSELOR_PASSWORD",
                                 "TARVO_DEV_TEACHER_USER", "TARVO_DEV_TEACHER_PASSWORD"})
            environment.remove(QString::fromLatin1(name));
        for (const auto& [name, value] : env)
            environment.insert(name, value);
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral(DEVSERVER_BIN));
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The number
        // chosen is known just from the line the server prints, which is why start() has to read
        // its output.
        m_process.setArguments(
            QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), dbPath} +
            extra);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray out;
        // The line may arrive in pieces, so output is gathered until a newline is seen. Silence
        // for 30 seconds, or a server that exits without printing the line, makes start() return
        // false.
        while (!out.contains('\n')) {
            if (!m_process.waitForReadyRead(30000))
                return false;
            out += m_process.readAllStandardOutput();
        }
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        static const QByteArray prefix("listening on http://127.0.0.1:");
        // Both ends of the line are checked, so that an error message printed in its place is not
        // taken for an address.
        if (!line.startsWith(prefix) || !line.endsWith("/api"))
            return false;
        // Drops the 13 characters of "listening on " and keeps the rest as the base. The base
        // therefore ends in /api, and call() has to add just the route, such as /ping.
        m_base = QString::fromLatin1(line.mid(QByteArray("listening on ").size()));
        return true;
    }

    void stop()
    {
        // Makes a second call harmless, as when the destructor runs after cleanupTestCase() has
        // already stopped the server.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Asks the server to end by itself first and kills it if it has not done so within 5
        // seconds. Both waits are bounded, so a hanging server cannot block the test run.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString base() const { return m_base; }

    // What the server wrote to stderr so far.
    QByteArray log()
    {
        // Reading empties the process's buffer, so each piece is appended to m_log. That way a
        // caller can ask again and again and still see the earlier lines.
        m_log += m_process.readAllStandardError();
        return m_log;
    }

private:
    QProcess m_process;
    QString m_base;
    QByteArray m_log;
};

// What call() brings back from one request. A request that got no HTTP answer leaves status at 0,
// which matches none of the expected codes. The json member is whatever parsing the body gave, so
// the tests check its kind before they read keys from it.
struct Reply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    Json json;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Whether the desk would take this user record as a counselor: an accepted role among role, roles and
// primary_role, or a position that names counseling.
bool deskAcceptsAsCounselor(const Json& user)
{
    // The names are in lower case because each candidate is lowered before the lookup.
    static const std::set<std::string> accepted = {"counselor", "guru_bk", "superadmin", "admin_sekolah"};
    // A missing or non-text value becomes an empty string, which is not among the accepted names,
    // so callers need no checks of their own.
    auto lower = [](const Json& v) {
        return v.is_string() ? QString::fromStdString(v.get<std::string>()).toLower() : QString();
    };
    std::vector<QString> roles = {lower(user.value("role", Json())),
                                  lower(user.value("primary_role", Json()))};
    for (const auto& r : user.value("roles", Json::array()))
        roles.push_back(lower(r));
    for (const auto& r : roles)
        if (accepted.count(r.toStdString()))
            return true;
    // Reached just when no role matched. The user's own position is preferred, and the employee
    // record is consulted when that is empty. A position "Guru BK" becomes "guru bk", which
    // contains "bk" and is accepted.
    QString position = lower(user.value("position", Json()));
    if (position.isEmpty() && user.value("employee", Json()).is_object())
        position = lower(user["employee"].value("position", Json()));
    return position.contains(QLatin1String("bk")) || position.contains(QLatin1String("konseling")) ||
           position.contains(QLatin1String("counselor"));
}

QByteArray bytesOf(const Json& value)
{
    return QByteArray::fromStdString(json::dump(value));
}

} // namespace

class TestDevserver : public QObject {
    Q_OBJECT

private:
    // Declared before the server and so destroyed after it: the server has stopped by the time the
    // folder with its database is removed.
    QTemporaryDir m_dir;
    ServerProcess m_server;
    QNetworkAccessManager m_nam;
    // Both tokens are fetched once in initTestCase() and shared by the later tests, so no test may
    // invalidate them.
    QString m_counselorToken;
    QString m_teacherToken;

    Reply call(const QByteArray& method, const QString& path, const QByteArray& body = {},
               const Headers& headers = {}, const QString& base = {})
    {
        // An empty base means the shared server. Tests that start a server of their own pass its
        // base() instead.
        QNetworkRequest request(QUrl((base.isEmpty() ? m_server.base() : base) + path));
        // Keeps the exchange on HTTP/1.1.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Accept", "application/json");
        // Applied after the defaults above, so a caller can replace one of them by naming the same
        // header.
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = m_nam.sendCustomRequest(request, method, body);
        QEventLoop loop;
        // Bounds the wait at 20 seconds. If it runs out, the status attribute is still unset and
        // becomes 0, so the test fails on its status check instead of hanging. The loop is the
        // timer's context object, so a timer that outlives the loop does nothing.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that has already finished would not signal again, and the loop would then sit
        // there until the timer ends it.
        if (!reply->isFinished())
            loop.exec();
        Reply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        r.body = reply->readAll();
        r.json = json::parse(std::string_view(r.body.constData(), size_t(r.body.size())));
        // The caller owns the reply. Its content has been copied into r by now, and deletion is
        // left to the event loop, as Qt asks for objects that may still have signals under way.
        reply->deleteLater();
        return r;
    }

    Headers bearer(const QString& token) const { return {{"Authorization", "Bearer " + token.toLatin1()}}; }

    QString login(const QString& user, const QString& password, const QString& base = {})
    {
        // Uses the desktop route, whose answer carries the token inside data. Any refusal or
        // unexpected shape ends in an empty string, so tests read an empty result as "log-in
        // refused" and a non-empty one as a usable token.
        const Reply r =
            call("POST", "/counseling/desktop/login",
                 bytesOf(Json{{"username", json::ss(user)}, {"password", json::ss(password)}}), {}, base);
        if (r.status != 200 || !r.json.is_object() || !r.json.contains("data"))
            return {};
        return json::qs(r.json["data"].value("token", std::string()));
    }

    // The `data` object of a full pull with the counselor's token.
    Json pull()
    {
        const Reply r = call("GET", "/counseling/desktop/sync-pull", {},
                             bearer(m_counselorToken) + Headers{{"X-School-Id", "1"}});
        // A failed pull gives a null value, so a test that goes on to use the data checks
        // is_object() first or fails in its comparison.
        if (r.status != 200 || !r.json.is_object())
            return Json();
        return r.json.value("data", Json());
    }

    Reply pushItems(const Json& items)
    {
        // Wraps the list as {"items": [...]}. The endpoint also takes a single bare item, and
        // tests of that form, or of broken bodies, go through call() directly.
        return call("POST", "/counseling/desktop/sync-push", bytesOf(Json{{"items", items}}),
                    bearer(m_counselorToken));
    }

    static const Json* findBy(const Json& list, const char* key, const Json& value)
    {
        // Returns the first match as a pointer into list, or null when there is none. The list
        // must outlive the pointer: a result found in a temporary may be used just within the same
        // expression. An element that lacks the key counts as holding null there.
        for (const auto& e : list)
            if (e.is_object() && e.value(key, Json()) == value)
                return &e;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Everything else depends on this server. When a check in initTestCase() fails, Qt Test
        // runs none of the test functions, so one start-up problem does not show up as dozens of
        // failures.
        QVERIFY2(m_server.start(m_dir.filePath("main.sqlite")), "the server did not report its port");
        m_counselorToken = login("guru.bk", "bk12345");
        m_teacherToken = login("guru.mapel", "mapel12345");
        QVERIFY(!m_counselorToken.isEmpty());
        QVERIFY(!m_teacherToken.isEmpty());
    }

    // Log-in ------------------------------------------------------------------------------------------

    void loginShapes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // True for the answer that puts user, school and token side by side inside data. False for
        // the flat answer, with user and token at the top level and school inside the user.
        QTest::addColumn<bool>("shapeA");
        // The verdict expected from deskAcceptsAsCounselor(). A teacher's log-in succeeds with
        // status 200 too; what differs is the user record.
        QTest::addColumn<bool>("counselor");
        // The spaces around the user name are deliberate: the server has to trim them before it
        // looks up the account.
        QTest::newRow("desktop, counselor")
            << "/counseling/desktop/login" << QByteArray(R"({"username":"  guru.bk ","password":"bk12345"})")
            << true << true;
        QTest::newRow("desktop, teacher")
            << "/counseling/desktop/login"
            << QByteArray(R"({"username":"guru.mapel","password":"mapel12345"})") << true << false;
        QTest::newRow("auth/login, counselor")
            << "/auth/login"
            << QByteArray(
                   R"({"login":"guru.bk","username":"guru.bk","email":"guru.bk","password":"bk12345","device_name":"tarvo_counselor_windows"})")
            << false << true;
        QTest::newRow("login, teacher")
            << "/login"
            << QByteArray(
                   R"({"login":"guru.mapel","username":"guru.mapel","email":"guru.mapel","password":"mapel12345","device_name":"tarvo_counselor_windows"})")
            << false << false;
        // The upper-case part shows that the address is matched without regard to case, whereas a
        // password is compared exactly, as the refusals below check.
        QTest::newRow("auth/login by e-mail")
            << "/auth/login" << QByteArray(R"({"email":"GURU.BK@smpn3sorenda.sch.id","password":"bk12345"})")
            << false << true;
        // The number is sent in the username field, so that one field has to accept a user name or
        // a NIP.
        QTest::newRow("desktop by NIP")
            << "/counseling/desktop/login"
            << QByteArray(R"({"username":"198603152010012015","password":"bk12345"})") << true << true;
    }
    void loginShapes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, shapeA);
        QFETCH(bool, counselor);
        const Reply r = call("POST", path, body);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("application/json; charset=utf-8"));
        QVERIFY(r.json.is_object());

        // The two answer shapes are first brought into these three values, so the checks after the
        // branch are written once for both.
        Json user, school, token;
        if (shapeA) {
            QCOMPARE(r.json.value("status", Json()), Json("success"));
            QVERIFY(r.json["data"].is_object());
            user = r.json["data"].value("user", Json());
            school = r.json["data"].value("school", Json());
            token = r.json["data"].value("token", Json());
        } else {
            user = r.json.value("user", Json());
            school = user.value("school", Json());
            token = r.json.value("token", Json());
        }
        // A lower bound on the length alone; the tests do not fix the token's format.
        QVERIFY(token.is_string() && token.get<std::string>().size() >= 32);
        QVERIFY(user.is_object());
        // Each of these must be present and not null, whichever route was used and whichever
        // account logged in.
        for (const char* key : {"id", "name", "email", "username", "nip", "role", "primary_role", "position"})
            QVERIFY2(user.contains(key) && !user[key].is_null(), key);
        QVERIFY(user["roles"].is_array());
        QVERIFY(user["employee"].is_object());
        QVERIFY(school.is_object() && school["id"].is_number_integer() && school["name"].is_string());
        QCOMPARE(deskAcceptsAsCounselor(user), counselor);

        // The token opens the data endpoints of its school.
        const Reply classes = call("GET", "/classes", {},
                                   bearer(json::qs(token.get<std::string>())) +
                                       Headers{{"X-School-Id", QByteArray::number(school["id"].get<int>())}});
        // This list is open to teachers as well as counselors, so the check holds for the teacher
        // rows too. The school header is taken from the log-in answer itself, which proves that
        // token and school belong together.
        QCOMPARE(classes.status, 200);
    }

    void loginRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Used just when the status is 422. The rows with 401 leave it blank, because a failed
        // log-in is answered without naming a field.
        QTest::addColumn<QString>("errorField"); // for 422: a key of `errors`
        QTest::newRow("wrong password")
            << "/counseling/desktop/login" << QByteArray(R"({"username":"guru.bk","password":"bk1234"})")
            << 401 << "";
        // The password exists, but for the teacher's account. The row makes sure that it is
        // checked against the account named in the request.
        QTest::newRow("password of the other account")
            << "/auth/login" << QByteArray(R"({"login":"guru.bk","password":"mapel12345"})") << 401 << "";
        QTest::newRow("unknown user")
            << "/login" << QByteArray(R"({"login":"nobody","password":"bk12345"})") << 401 << "";
        QTest::newRow("password case matters")
            << "/counseling/desktop/login" << QByteArray(R"({"username":"guru.bk","password":"BK12345"})")
            << 401 << "";
        QTest::newRow("no password") << "/counseling/desktop/login" << QByteArray(R"({"username":"guru.bk"})")
                                     << 422 << "password";
        // Trimming leaves nothing of the three spaces, so the name counts as missing: 422 for an
        // incomplete request, not the 401 of an unknown user.
        QTest::newRow("blank user name")
            << "/counseling/desktop/login" << QByteArray(R"({"username":"   ","password":"bk12345"})") << 422
            << "username";
        // The key in errors follows the route: this one reports a missing identifier under login,
        // where the desktop route says username.
        QTest::newRow("no identifier")
            << "/auth/login" << QByteArray(R"({"password":"bk12345","device_name":"x"})") << 422 << "login";
        // A form-encoded body holds the right credentials but is not JSON, so the error is
        // reported for the body as a whole.
        QTest::newRow("not JSON") << "/login" << QByteArray("username=guru.bk&password=bk12345") << 422
                                  << "body";
    }
    void loginRefusals()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, errorField);
        const Reply r = call("POST", path, body);
        QCOMPARE(r.status, status);
        QCOMPARE(r.contentType, QByteArray("application/json; charset=utf-8"));
        QVERIFY(r.json.is_object());
        QVERIFY(r.json.value("message", Json()).is_string());
        // A refusal must not carry either of the places where a successful answer keeps its token.
        QVERIFY(!r.json.contains("token") && !r.json.contains("data"));
        if (status == 422) {
            const Json errors = r.json.value("errors", Json());
            QVERIFY(errors.is_object());
            QVERIFY2(errors.contains(json::ss(errorField)), r.body.constData());
            // Each entry of errors is a list of texts under the field's name, such as {"password":
            // ["..."]}, and the first text must be there.
            QVERIFY(errors[json::ss(errorField)].is_array() && errors[json::ss(errorField)][0].is_string());
        }
    }

    // Reachability and access -------------------------------------------------------------------------

    void publicAnswers_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("ping") << QByteArray("GET") << "/ping" << 200;
        QTest::newRow("desktop ping") << QByteArray("GET") << "/counseling/desktop/ping" << 200;
        // No row here sends a token. A 401 tells a client that the route exists and wants a
        // log-in, which differs from the 404 of an unknown route.
        QTest::newRow("cases probe without token") << QByteArray("GET") << "/counseling-cases" << 401;
        QTest::newRow("unknown route") << QByteArray("GET") << "/no/such/thing" << 404;
        // Added to the base, the path reads /api/../ping and resolves to /ping. That lies outside
        // the /api prefix, so it must not reach the ping route.
        QTest::newRow("outside the prefix") << QByteArray("GET") << "/../ping" << 404;
        // The path is known but takes POST, hence 405 and not 404.
        QTest::newRow("wrong method") << QByteArray("GET") << "/counseling/desktop/login" << 405;
    }
    void publicAnswers()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        const Reply r = call(method, path);
        QCOMPARE(r.status, status);
        // Holds for errors as well, so a client can parse every one of these answers the same way.
        QCOMPARE(r.contentType, QByteArray("application/json; charset=utf-8"));
        QVERIFY2(r.json.is_object(), r.body.constData());
        if (status != 200)
            QVERIFY(r.json.value("message", Json()).is_string());
    }

    void accessControl_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // True where a teacher's token must be refused with 403, false where it gets the list.
        QTest::addColumn<bool>("counselorOnly");
        QTest::newRow("pull") << QByteArray("GET") << "/counseling/desktop/sync-pull" << true;
        QTest::newRow("push") << QByteArray("POST") << "/counseling/desktop/sync-push" << true;
        QTest::newRow("cases") << QByteArray("GET") << "/counseling-cases?per_page=1000" << true;
        QTest::newRow("assessments") << QByteArray("GET") << "/talent-assessments" << true;
        QTest::newRow("formulate") << QByteArray("POST") << "/counseling/ai/formulate" << true;
        QTest::newRow("students") << QByteArray("GET") << "/students?all=1&per_page=2000" << false;
        QTest::newRow("classes") << QByteArray("GET") << "/classes" << false;
        QTest::newRow("schedules") << QByteArray("GET") << "/schedules" << false;
    }
    void accessControl()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, counselorOnly);
        // The body is unreadable on purpose. An answer of 401 or 403 then shows that access is
        // decided before the body is looked at; a server that parsed first would answer 422. Both
        // POST rows are for counselors alone, so no POST here is expected to succeed.
        const QByteArray body = method == "POST" ? QByteArray("not json") : QByteArray();
        // The entries separate the two kinds of refusal. A missing, incomplete or unknown token
        // gives 401, even when it looks well formed like the 64 letters. A valid token used for
        // the wrong thing gives 403: another school's id, even for the counselor, or a teacher on
        // a counselor's route.
        const std::vector<std::pair<Headers, int>> cases = {
            {{}, 401},
            {{{"Authorization", "Bearer"}}, 401},
            {{{"Authorization", "Bearer " + QByteArray(64, 'a')}}, 401},
            {{{"Authorization", m_counselorToken.toLatin1()}}, 401}, // the scheme is missing
            {bearer(m_counselorToken) + Headers{{"X-School-Id", "2"}}, 403},
            {bearer(m_teacherToken) + Headers{{"X-School-Id", "1"}}, counselorOnly ? 403 : 200},
        };
        for (const auto& [headers, expected] : cases) {
            const Reply r = call(method, path, body, headers);
            QCOMPARE(r.status, expected);
            QCOMPARE(r.contentType, QByteArray("application/json; charset=utf-8"));
            QVERIFY(r.json.is_object() || r.json.is_array());
            // Just the refusals carry a message. A successful answer may be a plain list, as for
            // the schedules, and has no keys to look up.
            if (expected != 200)
                QVERIFY(r.json.value("message", Json()).is_string());
        }
    }

    // Sync ---------------------------------------------------------------------------------------------

    void pushedItemsShowInThePull()
    {
        // The state before the push is kept whole, because most checks below compare against it
        // instead of against fixed numbers. This lets the test run on whatever earlier tests have
        // left in the shared database.
        const Json before = pull();
        QVERIFY(before.is_object());
        const Json& students = before["students"];
        // This and the next two lookups are dereferenced at once, so the data must still hold a
        // pending referral, a pending appointment and a call with status Dijadwalkan. The statuses
        // pushed below differ from these, which makes each change visible.
        const Json referral = *findBy(before["referrals"], "status", Json("pending"));
        const Json appointment = *findBy(before["appointments"], "status", Json("pending"));
        const Json parentCall = *findBy(before["parent_calls"], "status", Json("Dijadwalkan"));
        // Has a total already, so the reward below can be seen to lower it.
        const Json knownRow = before["at_risk"][0];
        // A student without an at-risk row.
        Json newStudent;
        // Takes the first student without a row, so that the violation pushed below has to create
        // one.
        for (const auto& s : students)
            if (!findBy(before["at_risk"], "student_id", s["id"])) {
                newStudent = s;
                break;
            }
        QVERIFY(newStudent.is_object());
        // The id is far above 2,147,483,647, the largest 32-bit value, so it needs a 64-bit type
        // here and has to survive the trip through the server in full.
        const qint64 caseId = 1765000000001;

        // One batch of eleven items that covers each of the ten entity types, with point used
        // twice. The order matters for the first three: the session and the status update name the
        // case by its id, so the case has to be applied before them. The others refer to records
        // that are already there or bring their own.
        const Json items = Json::array({
            Json{{"id", "off_1765000000001_case"},
                 {"entity_type", "case"},
                 {"payload", Json{{"id", caseId},
                                  {"student_id", newStudent["id"]},
                                  {"student_name", newStudent["full_name"]},
                                  {"student_class", newStudent["class_name"]},
                                  {"case_title", "Sering terlambat"},
                                  {"category", "Kedisiplinan"},
                                  {"case_description", "Terlambat 4 kali."},
                                  {"status", "open"},
                                  {"case_date", "2025-03-07"},
                                  {"counselor_name", "Dewi"},
                                  {"counselor_nip", "1"},
                                  {"sessions_count", 1},
                                  {"sessions", Json::array()}}},
                 {"created_at", "2025-03-07T09:15:02.123456"}},
            Json{{"id", "off_1765000000002_session"},
                 {"entity_type", "session"},
                 {"payload", Json{{"case_id", caseId},
                                  {"id", 1765000000002},
                                  {"session_notes", "Sesi pertama"},
                                  {"session_type", "Konseling Individual"},
                                  {"counseling_date", "2025-03-08"}}},
                 {"created_at", "2025-03-08T09:00:00.000000"}},
            Json{{"id", "off_1765000000003_case_status_update"},
                 {"entity_type", "case_status_update"},
                 {"payload", Json{{"case_id", caseId}, {"status", "in_progress"}}},
                 {"created_at", "2025-03-08T09:01:00.000000"}},
            Json{{"id", "off_1765000000004_point"},
                 {"entity_type", "point"},
                 {"payload", Json{{"student_id", newStudent["id"]},
                                  {"student_name", "x"},
                                  {"student_class", "x"},
                                  {"type", "violation"},
                                  {"points", 15},
                                  {"notes", "Terlambat"},
                                  {"date", "2025-03-08"}}},
                 {"created_at", "2025-03-08T09:02:00.000000"}},
            Json{{"id", "off_1765000000005_point"},
                 {"entity_type", "point"},
                 {"payload", Json{{"student_id", knownRow["student_id"]}, {"type", "reward"}, {"points", 5}}},
                 {"created_at", "2025-03-08T09:03:00.000000"}},
            Json{{"id", "off_1765000000006_referral_status"},
                 {"entity_type", "referral_status"},
                 {"payload", Json{{"referral_id", referral["id"]}, {"status", "accepted"}}},
                 {"created_at", "x"}},
            Json{{"id", "off_1765000000007_appointment_status"},
                 {"entity_type", "appointment_status"},
                 {"payload", Json{{"appointment_id", appointment["id"]},
                                  {"status", "confirmed"},
                                  {"reply", "Silakan datang."}}},
                 {"created_at", "x"}},
            Json{{"id", "off_1765000000008_parent_call_status"},
                 {"entity_type", "parent_call_status"},
                 {"payload", Json{{"call_id", parentCall["id"]}, {"status", "Selesai"}}},
                 {"created_at", "x"}},
            Json{{"id", "off_1765000000009_parent_call"},
                 {"entity_type", "parent_call"},
                 {"payload", Json{{"id", 1765000000009},
                                  {"student_name", "A"},
                                  {"class", "7A"},
                                  {"call_number", "SP-000009/BK/2025"},
                                  {"call_date", "2025-03-10"},
                                  {"reason", "r"},
                                  {"status", "Dijadwalkan"},
                                  {"parent_name", "P"}}},
                 {"created_at", "x"}},
            Json{{"id", "off_1765000000010_home_visit"},
                 {"entity_type", "home_visit"},
                 {"payload", Json{{"id", 1765000000010},
                                  {"student_name", "A"},
                                  {"class", "7A"},
                                  {"visit_date", "2025-03-10"},
                                  {"counselor", "Dewi"},
                                  {"counselor_nip", "1"},
                                  {"findings", "f"},
                                  {"status", "Selesai"}}},
                 {"created_at", "x"}},
            Json{{"id", "off_1765000000011_assessment"},
                 {"entity_type", "assessment"},
                 {"payload", Json{{"id", 1765000000011},
                                  {"student_id", 1},
                                  {"student_name", "A"},
                                  {"student_class", "7A"},
                                  {"talent_area", "Visual (Dominan - 40%)"},
                                  {"strength_level", 75},
                                  {"interest_level", 70},
                                  {"recommendations", "r"},
                                  {"assessment_date", "2025-03-10"},
                                  {"assessor_name", "Dewi"}}},
                 {"created_at", "x"}},
        });
        const Reply r = pushItems(items);
        QVERIFY2(r.status == 200, r.body.constData());
        // All eleven items have different ids that were not pushed before, so none may be skipped.
        QCOMPARE(r.json.value("applied", Json()), Json(items.size()));
        QCOMPARE(r.json.value("skipped", Json()), Json(0));

        const Json after = pull();
        // The new case comes first, keeps the desk's id, and carries its session and latest status.
        const Json& newCase = after["cases"][0];
        // The server must not hand out an id of its own, since the desk's later items refer to the
        // case by the id it chose.
        QCOMPARE(newCase["id"], Json(caseId));
        QCOMPARE(newCase["status"], Json("in_progress"));
        QCOMPARE(newCase["sessions"].size(), size_t(1));
        // The whole object is compared, so the case_id from the payload must not show up in the
        // stored session; it served to find the case.
        QCOMPARE(newCase["sessions"][0], (Json{{"id", 1765000000002},
                                               {"session_notes", "Sesi pertama"},
                                               {"session_type", "Konseling Individual"},
                                               {"counseling_date", "2025-03-08"}}));
        // The case was pushed with a count of 1 and an empty list. After the session item the
        // count must match the list, 1, and not grow to 2.
        QCOMPARE(newCase["sessions_count"], Json(1));
        QCOMPARE(after["cases"].size(), before["cases"].size() + 1);

        // A first violation makes a row named after the student; a reward lowers an existing total.
        const Json* row = findBy(after["at_risk"], "student_id", newStudent["id"]);
        QVERIFY(row);
        // The row did not exist, so the total starts at zero and 15 points give 15.
        QCOMPARE((*row)["total_points"], Json(15));
        // The point item carried "x" as name and class. Finding the student's real values here
        // shows that they were looked up by student_id.
        QCOMPARE((*row)["name"], newStudent["full_name"]);
        QCOMPARE((*row)["class_name"], newStudent["class_name"]);
        // A reward subtracts: a row that stood at 40 must now read 35.
        QCOMPARE((*findBy(after["at_risk"], "student_id", knownRow["student_id"]))["total_points"].get<int>(),
                 knownRow["total_points"].get<int>() - 5);

        QCOMPARE((*findBy(after["referrals"], "id", referral["id"]))["status"], Json("accepted"));
        const Json* appt = findBy(after["appointments"], "id", appointment["id"]);
        QCOMPARE((*appt)["status"], Json("confirmed"));
        // The item's reply field comes back under another name, counselor_reply.
        QCOMPARE((*appt)["counselor_reply"], Json("Silakan datang."));
        QCOMPARE((*findBy(after["parent_calls"], "id", parentCall["id"]))["status"], Json("Selesai"));
        // New calls and visits go to the front of their lists, as the new case did.
        QCOMPARE(after["parent_calls"][0]["id"], Json(1765000000009));
        QCOMPARE(after["home_visits"][0]["id"], Json(1765000000010));
        // Counting from zero, index 10 is the assessment at the end of the batch. It has to come
        // back with exactly the fields that were sent.
        QCOMPARE(after["assessments"][0], items[10]["payload"]);
        // Untouched collections stay as they were.
        QCOMPARE(after["students"], before["students"]);
        QCOMPARE(after["schedules"], before["schedules"]);
    }

    void itemsAreAppliedOnce()
    {
        const Json before = pull();
        // Any row that exists will do, since just the change of its total is checked.
        const Json row = before["at_risk"][1];
        const Json point = Json{{"student_id", row["student_id"]}, {"type", "violation"}, {"points", 10}};
        const Json items = Json::array({
            Json{{"id", "off_1765000000100_point"}, {"entity_type", "point"}, {"payload", point}},
            Json{{"id", "off_1765000000100_point"},
                 {"entity_type", "point"},
                 {"payload", point}}, // same id, same batch
            Json{
                {"id", "off_1765000000101_session"},
                {"entity_type", "session"},
                {"payload",
                 Json{{"case_id", before["cases"][0]["id"]}, {"id", 1765000000101}, {"session_notes", "n"}}}},
        });
        Reply r = pushItems(items);
        QCOMPARE(r.status, 200);
        // Three items with two different ids: the first point and the session are applied, and the
        // repeated point is skipped.
        QCOMPARE(r.json["applied"], Json(2));
        QCOMPARE(r.json["skipped"], Json(1));
        r = pushItems(items); // the whole queue again, as after a lost answer
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["applied"], Json(0));
        // Every id is known by now, so the repeat is still answered with 200 but changes nothing.
        // The desk can therefore resend its queue whenever an answer gets lost.
        QCOMPARE(r.json["skipped"], Json(3));

        const Json after = pull();
        // The point was sent four times, twice in each of two batches. Without the check by id the
        // total would rise by 40 instead of 10.
        QCOMPARE((*findBy(after["at_risk"], "student_id", row["student_id"]))["total_points"].get<int>(),
                 row["total_points"].get<int>() + 10);
        QCOMPARE(after["cases"][0]["sessions"].size(), before["cases"][0]["sessions"].size() + 1);

        // An item without an id (the desk's immediate push) cannot be recognised, but a record pushed again
        // replaces its earlier copy instead of doubling it.
        const Json sameCase = Json{{"entity_type", "case"}, {"payload", after["cases"][0]}};
        QCOMPARE(
            call("POST", "/counseling/desktop/sync-push", bytesOf(sameCase), bearer(m_counselorToken)).status,
            200);
        // Compares the complete list, which catches a doubled case, a moved one and a session lost
        // in the replacement.
        QCOMPARE(pull()["cases"], after["cases"]);
    }

    void malformedPushChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        // A valid item whose id also serves as a marker: the test looks for it in the body to find
        // the row that needs the extra step. It has no type, so the last step of the test also
        // shows that a point may come without one.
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
        // The number is sent as text. It has to be refused and not converted, even though it reads
        // as a whole number.
        QTest::newRow("points not whole")
            << QByteArray(R"({"items":[{"entity_type":"point","payload":{"student_id":1,"points":"10"}}]})");
        QTest::newRow("unknown point type")
            << QByteArray(R"({"items":[{"entity_type":"point","payload":{"student_id":1,"type":"bonus"}}]})");
        QTest::newRow("item id not text")
            << QByteArray(R"({"items":[{"id":{"x":1},"entity_type":"point","payload":{"student_id":1}}]})");
        // The valid item stands first, so a server that applied items one by one would already
        // have added its 50 points on reaching the bad one. The batch has to be taken or refused
        // as a whole.
        QTest::newRow("good item, then a bad one")
            << "{\"items\":[" + good + R"(,{"entity_type":"session","payload":{}}]})";
        QTest::newRow("single item without payload") << QByteArray(R"({"entity_type":"point"})");
    }
    void malformedPushChangesNothing()
    {
        QFETCH(QByteArray, body);
        // Pulled anew for every row, because a row that sends the good item alone does change the
        // data.
        const Json before = pull();
        const Reply r = call("POST", "/counseling/desktop/sync-push", body, bearer(m_counselorToken));
        QCOMPARE(r.status, 422);
        QCOMPARE(r.contentType, QByteArray("application/json; charset=utf-8"));
        QVERIFY(r.json.value("message", Json()).is_string());
        QVERIFY(r.json.value("errors", Json()).is_object());
        // Compares the whole data object, so a change in any collection is noticed.
        QCOMPARE(pull(), before);
        // Nothing of a refused batch counts as applied: the good item goes through when sent alone.
        if (body.contains("off_1765000000200_point")) {
            const Reply again =
                pushItems(Json::array({Json{{"id", "off_1765000000200_point"},
                                            {"entity_type", "point"},
                                            {"payload", Json{{"student_id", 1}, {"points", 50}}}}}));
            // Had the refused batch left the item's id on record, the answer here would be 0
            // applied and 1 skipped.
            QCOMPARE(again.json["applied"], Json(1));
        }
    }

    // Lists of the fallback pull ----------------------------------------------------------------------

    void fallbackLists()
    {
        // The full pull is the yardstick: each list route below must return the same records as
        // the matching collection in it. No test step changes anything in between, so the two can
        // be compared directly.
        const Json data = pull();
        const Headers auth = bearer(m_counselorToken) + Headers{{"X-School-Id", "1"}};

        Reply r = call("GET", "/students?all=1&per_page=2000", {}, auth);
        QCOMPARE(r.status, 200);
        QVERIFY(r.json["data"].is_array());
        QCOMPARE(r.json["data"], data["students"]);
        QVERIFY(r.json["data"].size() >= 250);
        std::set<std::string> genders, classNames;
        for (const auto& s : r.json["data"]) {
            for (const char* key : {"id", "nis", "nisn", "full_name", "gender", "class_name", "class_id",
                                    "parent_phone", "address"})
                QVERIFY2(s.contains(key), key);
            genders.insert(s["gender"].get<std::string>());
            classNames.insert(s["class_name"].get<std::string>());
        }
        // Sets drop repeats, so this is the exact range of values in use. The students must cover
        // both notations, single letters and words, and no third one.
        QCOMPARE(genders, (std::set<std::string>{"L", "P", "female", "male"}));
        QCOMPARE(classNames, (std::set<std::string>{"7A", "7B", "7C", "8A", "8B", "8C", "9A", "9B", "9C"}));

        r = call("GET", "/students?per_page=7&page=2", {}, auth);
        QCOMPARE(r.json["data"].size(), size_t(7));
        // Pages count from 1, so page 2 with 7 per page skips (2 - 1) * 7 = 7 students and begins
        // at index 7.
        QCOMPARE(r.json["data"][0], data["students"][7]);

        r = call("GET", "/counseling-cases?per_page=1000", {}, auth);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["data"], data["cases"]);
        std::set<std::string> statuses;
        for (const auto& c : r.json["data"])
            statuses.insert(c["status"].get<std::string>());
        // Each of these must occur at least once. Other values are allowed, unlike for the genders
        // and classes above, which are compared as exact sets.
        for (const char* s : {"open", "in_progress", "panggilan_ortu", "home_visit", "resolved", "selesai"})
            QVERIFY2(statuses.count(s), s);

        r = call("GET", "/classes", {}, auth);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["data"], data["classes"]);
        QCOMPARE(r.json["data"].size(), size_t(9));

        r = call("GET", "/schedules", {}, auth);
        QCOMPARE(r.status, 200);
        QVERIFY(r.json.is_array()); // a plain list
        QCOMPARE(r.json, data["schedules"]);
        std::set<int> days;
        bool ceremony = false;
        for (const auto& row : r.json) {
            for (const char* key : {"day_name", "day_number", "start_time", "end_time", "schedule_type",
                                    "subject_name", "teacher_name", "class_name", "notes"})
                QVERIFY2(row.contains(key), key);
            days.insert(row["day_number"].get<int>());
            // One matching row is enough, and the flag stays set once it has been found.
            ceremony = ceremony || row["schedule_type"] == "apel";
        }
        // Demands lessons on each of the five days and none on a day numbered otherwise.
        QCOMPARE(days, (std::set<int>{1, 2, 3, 4, 5}));
        QVERIFY(ceremony);

        r = call("GET", "/talent-assessments", {}, auth);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["data"], data["assessments"]);
    }

    void pullCarriesEveryCollection()
    {
        // Sent without the school header that pull() adds, so the token alone has to be enough to
        // choose the school.
        const Reply r = call("GET", "/counseling/desktop/sync-pull", {}, bearer(m_counselorToken));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["status"], Json("success"));
        const Json& data = r.json["data"];
        for (const char* key : {"cases", "at_risk", "referrals", "parent_calls", "home_visits",
                                "appointments", "assessments", "students", "classes", "schedules"}) {
            // An empty list fails too: the demo data must give every collection something to show.
            QVERIFY2(data[key].is_array() && !data[key].empty(), key);
            for (const auto& e : data[key])
                QVERIFY2(e.is_object(), key);
        }
        // Both spellings of the letterhead lines, with and without the second underscore, have to
        // be there. A missing key falls back to null, which is not a string, so it fails like a
        // wrong type.
        for (const char* key : {"school_name", "kop_line1", "kop_line_1", "kop_line2", "kop_line_2",
                                "headmaster_name", "headmaster_nip", "address", "phone", "email", "website",
                                "npsn", "village", "school_abbreviation"})
            QVERIFY2(data["school_kop"].value(key, Json()).is_string(), key);
        // Each letter template is a template record encoded as text.
        QVERIFY(!data["letter_templates"].empty());
        for (const auto& [key, text] : data["letter_templates"].items()) {
            QVERIFY(text.is_string());
            // Decoded a second time, because the value is JSON inside a JSON string.
            const Json record = json::parse(text.get<std::string>());
            // The size must be written as a decimal such as 12.0; a plain 12 would be read as an
            // integer and fail the check.
            QVERIFY2(record.is_object() && record["font_size"].is_number_float() &&
                         record["nomor_surat"].is_string(),
                     key.c_str());
        }
        // Both kinds of assessment, and anonymous appointments, are in the demo data.
        bool vak = false, riasec = false, anonymous = false;
        for (const auto& a : data["assessments"]) {
            // Upper case makes the search independent of spelling: "Visual (Dominan - 40%)"
            // contains VISUAL after the change and counts as the first kind. Any area without one
            // of the three words counts as the second kind.
            const QString area = json::qs(a["talent_area"].get<std::string>()).toUpper();
            const bool isVak =
                area.contains("VISUAL") || area.contains("AUDITORI") || area.contains("KINESTETIK");
            vak = vak || isVak;
            riasec = riasec || !isVak;
        }
        for (const auto& a : data["appointments"])
            anonymous = anonymous || a["is_anonymous"] == Json(true);
        // A single record of each sort is enough to satisfy this.
        QVERIFY(vak && riasec && anonymous);
    }

    // Counseling assistant ----------------------------------------------------------------------------

    void formulation_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::newRow("social") << "Sosial"
                                << "Sering berkelahi";
        QTest::newRow("study") << "Belajar"
                               << "Malas mengerjakan tugas";
        QTest::newRow("career") << "Karir"
                                << "Bingung memilih jurusan";
        QTest::newRow("personal") << "Pribadi"
                                  << "Cemas menghadapi ujian";
        // The assistant must give a complete answer even when category and title are left blank.
        QTest::newRow("empty texts") << ""
                                     << "";
    }
    void formulation()
    {
        QFETCH(QString, category);
        QFETCH(QString, title);
        const Json request{{"student_name", "Yohanes Ndapa"},
                           {"category", json::ss(category)},
                           {"title", json::ss(title)},
                           {"description", "Deskripsi."},
                           {"points", 0}};
        const Reply r = call("POST", "/counseling/ai/formulate", bytesOf(request), bearer(m_counselorToken));
        QCOMPARE(r.status, 200);
        const Json& data = r.json["data"];
        QVERIFY(data.is_object());
        // These three are single texts, and blank ones are refused as well as missing ones.
        for (const char* key : {"approach_name", "approach_description", "homework"})
            QVERIFY2(data[key].is_string() && !data[key].get<std::string>().empty(), key);
        // Collects the texts of all three lists. The name and category then have to turn up
        // somewhere among them, not in every list.
        QString all;
        for (const char* key : {"diagnostic_insights", "reflective_questions", "action_steps"}) {
            QVERIFY2(data[key].is_array() && !data[key].empty(), key);
            for (const auto& e : data[key]) {
                QVERIFY2(e.is_string(), key);
                all += json::qs(e.get<std::string>());
            }
        }
        QVERIFY(all.contains("Yohanes Ndapa"));
        QVERIFY(all.contains(category));
    }

    void formulationFollowsTheCase()
    {
        // A set keeps each approach name once, so its size tells how many different answers came
        // back.
        QSet<QString> approaches;
        for (const auto& [category, title] :
             {std::pair{"Sosial", "Sering berkelahi"}, std::pair{"Belajar", "Malas"},
              std::pair{"Karir", "Bingung memilih jurusan"}, std::pair{"Pribadi", "Cemas"}}) {
            const Json request{{"student_name", "A"},
                               {"category", category},
                               {"title", title},
                               {"description", ""},
                               {"points", 0}};
            const Reply r =
                call("POST", "/counseling/ai/formulate", bytesOf(request), bearer(m_counselorToken));
            QCOMPARE(r.status, 200);
            approaches.insert(json::qs(r.json["data"]["approach_name"].get<std::string>()));
        }
        // Four requests must give four different approaches. If two categories shared one, the set
        // would hold 3. Titles differ along with the categories, so the test does not say which of
        // the two decides.
        QCOMPARE(approaches.size(), 4);
    }

    // Process-level behaviour -------------------------------------------------------------------------

    void secretsStayOutOfFileAndLog()
    {
        // One accepted and one refused log-in put both kinds of event into the log. The wrong
        // password is a text of its own, so finding it later would show that refused input gets
        // logged.
        QVERIFY(!login("guru.bk", "bk12345").isEmpty());
        QVERIFY(login("guru.bk", "wrong-secret-123").isEmpty());
        QByteArray stored;
        // SQLite in write-ahead mode keeps recent changes in the -wal file until they are moved to
        // the main one, so both are read. A file that cannot be opened adds nothing.
        for (const char* suffix : {"", "-wal"})
            if (QFile f(m_dir.filePath(QStringLiteral("main.sqlite") + suffix)); f.open(QIODevice::ReadOnly))
                stored += f.readAll();
        // Without this, the three checks below would also pass if no file had been read.
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains("bk12345"));
        QVERIFY(!stored.contains("mapel12345"));
        // The token is in use by this very test class, so the server can recognise it and yet must
        // not keep it in readable form.
        QVERIFY(!stored.contains(m_counselorToken.toLatin1()));

        // The log crosses a pipe from another process and may arrive after the HTTP answer. The
        // macro repeats the check while running the event loop, and gives up after a few seconds.
        QTRY_VERIFY(m_server.log().contains("POST /api/counseling/desktop/login 401"));
        const QByteArray log = m_server.log();
        // This test makes no pull itself. The line comes from the pulls of earlier tests, so it
        // relies on running after at least one of them.
        QVERIFY(log.contains("GET /api/counseling/desktop/sync-pull 200"));
        // The three texts correspond to a good password, a refused one and a token sent in a
        // header.
        QVERIFY(!log.contains("bk12345"));
        QVERIFY(!log.contains("wrong-secret-123"));
        QVERIFY(!log.contains(m_counselorToken.toLatin1()));
    }

    void restartKeepsDataAndResetReseeds()
    {
        // A database of its own, so that neither the changed case nor the reset touches the shared
        // server's data.
        const QString db = m_dir.filePath("restart.sqlite");
        {
            // The block ends the first server before another one opens the same file.
            ServerProcess server;
            QVERIFY(server.start(db));
            const QString token = login("guru.bk", "bk12345", server.base());
            const Json item{{"entity_type", "case_status_update"},
                            {"payload", Json{{"case_id", 1}, {"status", "selesai"}}}};
            // A bare item without an id, pushed through the private server. It turns case 1 from
            // its initial "open" into "selesai", the value the restart has to preserve.
            QCOMPARE(
                call("POST", "/counseling/desktop/sync-push", bytesOf(item), bearer(token), server.base())
                    .status,
                200);
        }
        // Each call starts a server on the same file, reads case 1 and stops the server on return.
        // A server that does not start, or a missing case, gives null, so the comparison of the
        // status fails. A new log-in is made for each server.
        auto caseOne = [&](const QStringList& extra) {
            ServerProcess server;
            if (!server.start(db, extra))
                return Json();
            const QString token = login("guru.bk", "bk12345", server.base());
            const Reply r = call("GET", "/counseling-cases?per_page=1000", {}, bearer(token), server.base());
            const Json cases = r.json.value("data", Json::array());
            const Json* c = findBy(cases, "id", Json(1));
            // The pointer leads into the local list, so the case is copied before that list goes
            // away.
            return c ? *c : Json();
        };
        // Has to come before the reset: the plain restart must still find the pushed status, and
        // the reset then wipes it for good.
        QCOMPARE(caseOne({})["status"], Json("selesai"));
        QCOMPARE(caseOne({"--reset"})["status"], Json("open"));
    }

    void configuredAccountsAndFallbackMode()
    {
        ServerProcess server;
        // The two accounts are set in different ways on purpose, the teacher through options and
        // the counselor through the environment. start() removes inherited values for these names
        // first and then inserts the ones given here.
        QVERIFY(server.start(
            m_dir.filePath("configured.sqlite"),
            {"--no-pull-endpoint", "--teacher-user", "wali.7a", "--teacher-password", "Wali#2025"},
            {{"TARVO_DEV_COUNSELOR_USER", "konselor@sekolah.test"},
             {"TARVO_DEV_COUNSELOR_PASSWORD", "Rahasia!9"}}));
        // Configured accounts replace the built-in ones. If they were merely added, the default
        // log-ins would still succeed here and on the next line.
        QVERIFY(login("guru.bk", "bk12345", server.base()).isEmpty());
        QVERIFY(login("guru.mapel", "mapel12345", server.base()).isEmpty());
        QVERIFY(!login("wali.7a", "Wali#2025", server.base()).isEmpty());
        const QString token = login("konselor@sekolah.test", "Rahasia!9", server.base());
        QVERIFY(!token.isEmpty());

        // Without the pull endpoint the desk falls back to the lists, which still answer.
        const Reply pullReply =
            call("GET", "/counseling/desktop/sync-pull", {}, bearer(token), server.base());
        // The switched-off route answers like an unknown one but still in JSON, and that 404 is
        // what distinguishes it from a refused log-in.
        QCOMPARE(pullReply.status, 404);
        QVERIFY(pullReply.json.is_object());
        QCOMPARE(call("GET", "/students?all=1&per_page=2000", {}, bearer(token), server.base()).status, 200);
        // A GET on the push route gives 405, not 404, which shows that switching off the pull
        // leaves the push in place.
        QCOMPARE(call("GET", "/counseling/desktop/sync-push", {}, bearer(token), server.base()).status, 405);
    }

    // Qt Test calls this after the last test. The server is stopped here while the application
    // object still exists, and the destructor then finds nothing left to do.
    void cleanupTestCase() { m_server.stop(); }
};

// Runs the tests with a QCoreApplication, so no display is needed, yet there is an event loop for
// the network replies.
QTEST_GUILESS_MAIN(TestDevserver)
#include "test_devserver.moc"
