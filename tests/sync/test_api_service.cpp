/*
 * Drives ApiService against a scripted loopback server and compares the messages it returns, the
 * records and queue left in the store, and the requests the server received. The init slot
 * prepares a new folder, store and server for every data row but no service; a test creates that
 * with makeService or loggedIn, after it has saved whatever the start-up restore should find.
 * Replies must be scripted before the call that asks for them. Service, store and server are
 * shared through the base class, and a fixed Clock holds for the whole process until cleanup
 * resets it.
 */
#include "service_test_base.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "utils/clock.h"
#include "platform/token_protector.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

Json j(const char* text)
{
    return json::parse(text);
}

// Builds a login answer whose token, user and school sit under data, beside a status; the shape B
// rows further down have token and user at the top level. Role and position are pasted into the
// JSON text without escaping, so they must not contain quotes or backslashes.
QByteArray shapeA(const char* role, const char* position = "Guru Mapel")
{
    return QByteArray(R"({"status":"success","data":{"token":"tok-A","user":{"id":5,"name":"Bu Rina","nip":"1980",)"
                      R"("role":")") + role + R"(","position":")" + position + R"("},"school":{"id":3,"name":"SMPN 9"}}})";
}

// A loopback port where nothing listens.
quint16 closedPort()
{
    // Port 0 lets the system choose a free port. The server is destroyed on return, which gives
    // the port up, so a later connection to that number is refused at once instead of running into
    // a time limit.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

// Test data columns store their values by metatype, so the reply type has to be declared before
// addColumn and QFETCH use it below.
Q_DECLARE_METATYPE(FakeHttpServer::Reply)

class TestApiService : public ServiceTestBase {
    Q_OBJECT

    void waitForPending(int expected)
    {
        // Reads the count again after each changed signal, so counts in between are passed over,
        // and returns at once if the count already fits. The 3000 ms apply to each signal, not to
        // the whole wait. A failed QVERIFY leaves only this helper; the calling test runs on.
        QSignalSpy spy(api.get(), &ApiService::changed);
        while (api->pendingCount() != expected)
            QVERIFY(spy.wait(3000));
    }

    // Answers whose status line arrived but whose body was cut or stalled: no answer at all.
    static void addBrokenAnswerRows()
    {
        // Both replies start with a 200 and announce JSON, so a reader that trusts the status
        // alone would take them for success. The tests that use these rows fetch the column by the
        // name "broken", so it has to stay the same here and there.
        QTest::addColumn<FakeHttpServer::Reply>("broken");
        FakeHttpServer::Reply cut = FakeHttpServer::json(200, R"({"status":"success","data":[{"id":1}]})");
        cut.partBytes = 2;
        FakeHttpServer::Reply stall = cut;
        stall.stallAfterPart = true;
        QTest::newRow("200, two bytes, closed") << cut;
        QTest::newRow("200, then silence") << stall;
    }

private slots:
    void init() { setUpService(); }
    void cleanup() { tearDownService(); }

    void normalizeApiUrl_data()
    {
        // The rows fix the order of steps: surrounding blanks go, then trailing slashes, then /api
        // is added unless the address already ends in it. The comparison respects case, so /API
        // becomes /API/api, and an address of slashes alone shrinks to nothing and ends as /api.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks and slash") << "  https://x.id/api/  " << "https://x.id/api";
        QTest::newRow("no api") << "https://x.id" << "https://x.id/api";
        QTest::newRow("upper API") << "https://x.id/API" << "https://x.id/API/api";
        QTest::newRow("only slashes") << "///" << "/api";
        QTest::newRow("empty") << "" << "/api";
        QTest::newRow("many slashes") << "http://h:8000/api///" << "http://h:8000/api";
    }
    void normalizeApiUrl()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ApiService::normalizeApiUrl(input), expected);
    }

    void restore_data()
    {
        // The session column is the raw text of the session file; an empty array means that no
        // file is written. The rows that end logged out expect the default names although some of
        // their files name a user "A": a rejected session must not leave parts of itself behind.
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nip");
        QTest::addColumn<QString>("schoolName");
        QTest::newRow("none") << QByteArray() << false << "Guru Bimbingan Konseling" << "19771212200412"
                              << "SMP Negeri 3 Sorenda";
        QTest::newRow("null token") << QByteArray(R"({"token":null,"user":{"name":"A"}})") << false
                                    << "Guru Bimbingan Konseling" << "19771212200412" << "SMP Negeri 3 Sorenda";
        // Each field falls back on its own: the nip 55 is taken from the session, while the
        // missing name and school keep their defaults and the null address gives the built-in one.
        QTest::newRow("user without name") << QByteArray(R"({"token":"t","api_url":null,"user":{"nip":"55"}})") << true
                                           << "Guru Bimbingan Konseling" << "55" << "SMP Negeri 3 Sorenda";
        QTest::newRow("complete") << QByteArray(R"({"token":"t","user":{"name":"Bu Ani","nip":"1"},"school":{"id":2,"name":"SMPN 1"}})")
                                  << true << "Bu Ani" << "1" << "SMPN 1";
        QTest::newRow("malformed") << QByteArray(R"({"token":)") << false << "Guru Bimbingan Konseling"
                                   << "19771212200412" << "SMP Negeri 3 Sorenda";
        QTest::newRow("no token key") << QByteArray("{}") << false << "Guru Bimbingan Konseling" << "19771212200412"
                                      << "SMP Negeri 3 Sorenda";
        QTest::newRow("token not text") << QByteArray(R"({"token":42,"user":{"name":"A"}})") << false
                                        << "Guru Bimbingan Konseling" << "19771212200412" << "SMP Negeri 3 Sorenda";
        // The raw literal passes the backslashes on to the JSON parser, which turns them into a
        // real line break. The token becomes part of a header line, where a line break would begin
        // another header, so the whole session is refused.
        QTest::newRow("token with line break") << QByteArray(R"({"token":"t\r\nX-Injected: 1","user":{"name":"A"}})")
                                               << false << "Guru Bimbingan Konseling" << "19771212200412"
                                               << "SMP Negeri 3 Sorenda";
        // The token and user stand before the deep value and are well formed, so this row shows
        // that one field nested too deeply rejects the file as a whole.
        QTest::newRow("nested 100,000 levels")
            << QByteArray(R"({"token":"t","user":{"name":"A"},"school":)") + nestedLists(100000) + "}" << false
            << "Guru Bimbingan Konseling" << "19771212200412" << "SMP Negeri 3 Sorenda";
    }
    void restore()
    {
        QFETCH(QByteArray, session);
        QFETCH(bool, loggedIn);
        QFETCH(QString, name);
        QFETCH(QString, nip);
        QFETCH(QString, schoolName);
        QDir().mkpath(dir());
        // Written straight to disk, past the store, because malformed text could not be planted
        // through it. It has to happen before makeService, whose restore reads the file.
        if (!session.isEmpty())
            writeBytes(dir() + "/auth_session.json", session);
        makeService();
        QCOMPARE(api->isLoggedIn(), loggedIn);
        QCOMPARE(api->counselorName(), name);
        QCOMPARE(api->counselorNip(), nip);
        QCOMPARE(api->schoolName(), schoolName);
        // No row supplies an address, at most a null one, so every row ends at the built-in online
        // address whether it is logged in or not.
        QCOMPARE(api->apiUrl(), QString(ApiService::kOnlineApiUrl));
    }

    void restoreTestsTheConnectionWithoutSyncing()
    {
        const QString dead = QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort());
        // The session names a port that refuses connections, so the restore's connection test
        // fails quickly. User and school are null, which must not stop the token from being
        // restored.
        await(store->saveAuthSession(json::parse(QStringLiteral(R"({"token":"t","api_url":"%1","user":null,"school":null})")
                                                     .arg(dead)
                                                     .toStdString())));
        makeService();
        QCOMPARE(api->apiUrl(), dead);
        // Polled, because the restore's connection test may still be under way when whenRestored
        // completes.
        QTRY_VERIFY(!api->isOnline());
        QVERIFY(api->isLoggedIn()); // the session stays
        QVERIFY(!QFile::exists(dir() + "/local_database.json")); // nothing pulled or written
    }

    void connectionTest_data()
    {
        // A script lists endpoint=reply pairs, separated by semicolons. A reply is hang, drop, or
        // a three-digit status with an optional ending for the body: 200html is an HTML page with
        // status 200, and a bare 404 gets a JSON body like 404json would.
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message"); // %1 stands for the address
        QTest::newRow("second endpoint") << "ping=404;desk=200json" << true << "— API Siap Digunakan";
        // A status that says the endpoint is there is not enough: three HTML pages with 200 fail
        // the test, and the message names the code 200.
        QTest::newRow("all html") << "ping=200html;desk=200html;cases=200html" << false
                                  << "Server merespons kode HTTP 200 (Endpoint belum siap).";
        QTest::newRow("401 json") << "ping=401json" << true << "— API Server Siap Digunakan";
        // The HTML 403 is passed over, and so is the 404, although that one has a JSON body. The
        // JSON 405 is accepted, so it takes both a JSON body and a suitable status to recognise
        // the API.
        QTest::newRow("403 html is not the api") << "ping=403html;desk=404;cases=405json" << true
                                                 << "— API Server Siap Digunakan";
        // The first endpoint answers 200 with plain text, the second 500, the third 502. The
        // message names 502, the code of the last answer.
        QTest::newRow("200 not json") << "ping=200text;desk=500;cases=502" << false
                                      << "Server merespons kode HTTP 502 (Endpoint belum siap).";
        // The timeout at the first endpoint decides the message even though the other two answer
        // with 500 afterwards. The text speaks of 20 seconds whatever limit is set; makeService
        // uses 400 ms.
        QTest::newRow("timeout then 500") << "ping=hang;desk=500;cases=500" << false
                                          << "Koneksi ke %1 timeout (> 20 detik). Periksa stabilitas jaringan internet.";
        QTest::newRow("dropped") << "ping=drop;desk=drop;cases=drop" << false
                                 << "Tidak dapat menghubungi server %1. Periksa koneksi internet atau nama domain.";
    }
    void connectionTest()
    {
        QFETCH(QString, script);
        QFETCH(bool, success);
        QFETCH(QString, message);
        const QHash<QString, QString> paths = {
            {"ping", "/ping"}, {"desk", "/counseling/desktop/ping"}, {"cases", "/counseling-cases"}};
        // Turns each pair into a reply: for "cases=405json" kv is {"cases", "405json"}, left(3)
        // gives 405, and the last branch adds the JSON body. hang and drop are tested first
        // because they carry no status to read.
        for (const QString& part : script.split(';')) {
            const auto kv = part.split('=');
            FakeHttpServer::Reply r;
            const QString v = kv[1];
            if (v == "hang")
                r.hang = true;
            else if (v == "drop")
                r.drop = true;
            else if (v.endsWith("html"))
                r = FakeHttpServer::html(v.left(3).toInt());
            else if (v.endsWith("text"))
                r = FakeHttpServer::Reply{v.left(3).toInt(), "text/plain", "pong"};
            else
                r = FakeHttpServer::json(v.left(3).toInt(), R"({"status":"ok"})");
            server->on(paths[kv[0]], r);
        }
        makeService();
        QSignalSpy spy(api.get(), &ApiService::changed);
        // The added slash has to be normalised away, since the expected messages name the address
        // without it.
        const QString address = server->apiUrl() + "/";
        const Json result = await(api->testConnection(address));
        QCOMPARE(result["success"].get<bool>(), success);
        QCOMPARE(api->isOnline(), success);
        QVERIFY(spy.count() >= 1);
        const QString text = json::qs(result["message"].get<std::string>());
        if (success) {
            QVERIFY2(text.startsWith("Terhubung (") && text.endsWith(message), qPrintable(text));
            // The measured time differs from run to run, so the expected text is put together from
            // the latency that the result itself reports. This also checks that both show the same
            // number.
            QCOMPARE(text, QStringLiteral("Terhubung (%1 ms) ").arg(result["latency_ms"].get<qint64>()) + message);
        } else {
            // QString::arg prints a warning when the text has no place marker, so it is applied
            // only to messages that contain %1.
            QCOMPARE(text, message.contains("%1") ? message.arg(server->apiUrl()) : message);
        }
        QVERIFY(result["latency_ms"].is_number_integer());
        // The server's answer is handed back only with the wording for a usable 200. The rows that
        // succeed with a 401 or 405 end in a slightly different text and must have no server_data.
        QCOMPARE(result.contains("server_data"), text.endsWith("— API Siap Digunakan"));
        // No session was saved in this test, so there is no token that a request could carry.
        for (const auto& r : server->requests) {
            QVERIFY(r.header("Authorization").isEmpty());
            QCOMPARE(r.header("User-Agent"), QByteArray("TarvoCounselor/1.0.1 (Windows Desktop)"));
        }
    }

    void connectionTestOfAnEmptyAddressNamesTheFailure()
    {
        makeService();
        // Two blanks normalise to "/api", which has no host to connect to. The expected prefix is
        // 25 characters long, so a size above 25 proves that a reason follows it.
        const Json result = await(api->testConnection("  "));
        const QString text = json::qs(result["message"].get<std::string>());
        QVERIFY2(text.startsWith("Gagal terhubung ke /api: ") && text.size() > 25, qPrintable(text));
    }

    void login_data()
    {
        // The three columns are the answers of the three login paths in the order they are tried,
        // and attempts is the number of login requests expected in all. "none answers" therefore
        // counts 3 and a usable first answer counts 1.
        QTest::addColumn<QByteArray>("first");  // status|body; "" = 404
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QByteArray>("third");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("attempts");
        // Shape B, with the school inside the user. The row "401 message stops" reuses it as a
        // second answer that must stay unread.
        const QByteArray teacherB =
            R"(200|{"token":"tok-B","user":{"id":7,"name":"Pak Adi","role":"teacher","roles":["teacher"],"school":{"id":3}}})";
        QTest::newRow("shape A counselor") << QByteArray("200|" + shapeA("counselor")) << QByteArray() << QByteArray()
                                           << true << "Login berhasil sebagai Konselor Sekolah." << 1;
        // The role here is teacher, as in the refused rows; what admits the user is BK in the
        // position. The default position of shapeA has no BK, which is why the next row is
        // refused.
        QTest::newRow("position BK upper case") << QByteArray("200|" + shapeA("teacher", "Koordinator BK")) << QByteArray()
                                                << QByteArray() << true << "Login berhasil sebagai Konselor Sekolah." << 1;
        // The role is sent as "Teacher" and appears in the refusal as "teacher", so it is put in
        // lower case before it is shown.
        QTest::newRow("refused teacher A") << QByteArray("200|" + shapeA("Teacher")) << QByteArray() << QByteArray() << false
                                           << "Akses Ditolak: Pengguna Bu Rina (teacher) bukan Guru Bimbingan Konseling (Counselor)."
                                           << 1;
        QTest::newRow("refused teacher B") << QByteArray() << teacherB << QByteArray() << false
                                           << "Akses Ditolak: Pengguna Pak Adi (teacher) bukan Guru Bimbingan Konseling (Counselor)."
                                           << 2;
        // If the login went on after a 401, the second path would answer and the message would
        // become the refusal of Pak Adi, with two attempts.
        QTest::newRow("401 message stops") << QByteArray(R"(401|{"message":"Kata sandi salah."})") << teacherB
                                           << QByteArray() << false << "Kata sandi salah." << 1;
        QTest::newRow("422 first error") << QByteArray(R"(422|{"errors":{"username":["Username wajib diisi.","x"]}})")
                                         << QByteArray() << QByteArray() << false << "Username wajib diisi." << 1;
        QTest::newRow("401 bare") << QByteArray("401|{}") << QByteArray() << QByteArray() << false
                                  << "Username atau kata sandi tidak valid." << 1;
        // The body is valid JSON but a list, so looking for a message in it must cope with
        // something that is not an object and end at the text for the bare status.
        QTest::newRow("403 bare") << QByteArray("403|[]") << QByteArray() << QByteArray() << false
                                  << "Akses ditolak: Hanya Guru Bimbingan Konseling yang dapat masuk." << 1;
        QTest::newRow("500 bare") << QByteArray("500|{}") << QByteArray() << QByteArray() << false
                                  << "Gagal login (HTTP 500). Periksa kembali data Anda." << 1;
        // An HTML page and a 405 both mean that the path offers no login, so the next one is
        // tried. The 418 is a real answer: its message is reported, after three attempts.
        QTest::newRow("html and 405 fall through") << QByteArray("200|<html>") << QByteArray("405|{}")
                                                   << QByteArray("418|{\"message\":\"teapot\"}") << false << "teapot" << 3;
        // A token of the wrong type is an error in an answer that was otherwise recognised, so the
        // login stops there with one attempt instead of trying the other paths.
        QTest::newRow("token not text") << QByteArray(R"(200|{"status":"success","data":{"token":5,"user":{"role":"counselor"}}})")
                                        << QByteArray() << QByteArray() << false
                                        << "Terjadi kesalahan saat memproses data pengguna: token sesi bukan teks" << 1;
        QTest::newRow("none answers") << QByteArray() << QByteArray() << QByteArray() << false
                                      << "Gagal melakukan login ke %1" << 3;
        QTest::newRow("token with line break A")
            << QByteArray(R"(200|{"status":"success","data":{"token":"tok\r\nX-Injected: 1","user":{"role":"counselor"}}})")
            << QByteArray() << QByteArray() << false
            << "Terjadi kesalahan saat memproses data pengguna: token sesi memuat karakter kontrol" << 1;
        // The raw literal holds the escape as plain characters, so the byte array is not cut short
        // by a zero byte. Only the JSON parser makes the control character. The first column is
        // empty, which is why two attempts are expected.
        QTest::newRow("token with control character B") << QByteArray()
            << QByteArray(R"(200|{"token":"tok\u0000x","user":{"id":1,"name":"A","role":"counselor"}})") << QByteArray()
            << false << "Terjadi kesalahan saat memproses data pengguna: token sesi memuat karakter kontrol" << 2;
        // An answer nested too deeply is treated like one that is not JSON: the login moves on and
        // succeeds on the second path.
        QTest::newRow("nested 100,000 levels, then shape B")
            << QByteArray("200|") + nestedLists(100000)
            << QByteArray(R"(200|{"token":"tok-B","user":{"id":1,"name":"A","role":"counselor"}})") << QByteArray()
            << true << "Login berhasil sebagai Konselor Sekolah." << 2;
    }
    void login()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QByteArray, third);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(int, attempts);
        const QStringList paths = {"/counseling/desktop/login", "/auth/login", "/login"};
        const QList<QByteArray> scripts = {first, second, third};
        for (int i = 0; i < 3; ++i) {
            if (scripts[i].isEmpty())
                continue;
            // Splits at the first bar only, so the body may contain bars itself. "418|{...}" gives
            // status 418 and the JSON after the bar.
            const int bar = scripts[i].indexOf('|');
            const QByteArray body = scripts[i].mid(bar + 1);
            server->on(paths[i], FakeHttpServer::Reply{scripts[i].left(bar).toInt(),
                                                       body.startsWith('<') ? "text/html" : "application/json", body});
        }
        // Scripted for every row because a successful login runs a sync before it returns; the
        // single student here is what the store is checked for at the end.
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, R"({"data":{"students":[{"id":1}]}})"));
        makeService();
        // The blank after the address must be gone in apiUrl() below. The password has blanks
        // around and inside it, and the search in the session file uses its middle part, so it
        // would be found even if the ends had been trimmed.
        const Json result = await(api->login(server->apiUrl() + " ", "  guru.bk ", " pass word "));
        QCOMPARE(json::qs(result["message"].get<std::string>()),
                 message.contains("%1") ? message.arg(server->apiUrl()) : message);
        QCOMPARE(result["success"].get<bool>(), success);
        QCOMPARE(api->isLoggedIn(), success);
        QCOMPARE(api->apiUrl(), server->apiUrl()); // kept even when the login fails
        int made = 0;
        for (const auto& p : paths)
            made += int(server->requestsTo(p).size());
        QCOMPARE(made, attempts);
        // Only the three login paths are looked at, because the sync that follows a successful
        // login is sent with the new token.
        for (const auto& r : server->requests)
            if (paths.contains(r.path))
                QVERIFY(r.header("Authorization").isEmpty());
        if (success) {
            QCOMPARE(server->requestsTo("/counseling/desktop/sync-pull").size(), 1); // the first sync ran
            QCOMPARE(store->students().size(), size_t(1));
            const auto session = await(store->getAuthSession());
            QCOMPARE((*session)["api_url"], Json(json::ss(server->apiUrl())));
            QVERIFY(!readBytes(dir() + "/auth_session.json").contains("pass word"));
        }
    }

    void loginBodiesAndShapeBRecord()
    {
        // The first login path has no script and fails, so the login goes on to the second and the
        // server records both request bodies. The user's role is teacher, but the list of roles
        // contains counselor, which is enough to be admitted.
        server->on("/auth/login", FakeHttpServer::json(200, R"({"token":"tok-B","user":{"id":7,"name":"Pak Adi",)"
                                                            R"("email":"adi@x.id","username":"adi","role":"teacher",)"
                                                            R"("roles":["wali_kelas","counselor"],"school":{"id":3,"name":"SMPN 7"}}})"));
        makeService();
        const Json result = await(api->login(server->apiUrl(), "adi@x.id", "rahasia"));
        QVERIFY(result["success"].get<bool>());
        QCOMPARE(server->requestsTo("/counseling/desktop/login")[0].body,
                 QByteArray(R"({"username":"adi@x.id","password":"rahasia"})"));
        // The second path gets the same name under three keys, login, username and email, where
        // the first path gets it only as username.
        QCOMPARE(server->requestsTo("/auth/login")[0].body,
                 QByteArray(R"({"login":"adi@x.id","username":"adi@x.id","email":"adi@x.id","password":"rahasia",)"
                            R"("device_name":"tarvo_counselor_windows"})"));
        // The record shows the role that admitted the user, not the "teacher" that was sent. The
        // answer has no nip and no position, so these become "-" and the default title. Comparing
        // the dumped text fixes the order of the keys as well.
        QCOMPARE(json::dump(result["user"]),
                 std::string(R"({"id":7,"name":"Pak Adi","email":"adi@x.id","username":"adi","role":"counselor",)"
                             R"("nip":"-","position":"Guru Bimbingan Konseling"})"));
        QCOMPARE(api->counselorNip(), QString("-"));
        QCOMPARE(api->schoolName(), QString("SMPN 7"));
        // The school id was inside the user object and was a number; it must still reach the
        // header, as text.
        QCOMPARE(api->_headers().last(), (QPair<QByteArray, QByteArray>("X-School-Id", "3")));
    }

    void loginTimeoutsNameTheLimit()
    {
        // All three paths hang, so each attempt ends by its time limit and the last failure is a
        // timeout as well. makeService sets 400 ms, while the message names 18 seconds.
        for (const char* p : {"/counseling/desktop/login", "/auth/login", "/login"})
            server->on(p, FakeHttpServer::Reply{.hang = true});
        makeService();
        const Json result = await(api->login(server->apiUrl(), "a", "b"));
        QCOMPARE(json::qs(result["message"].get<std::string>()),
                 "Gagal melakukan login ke " + server->apiUrl() + ": Waktu koneksi habis (timeout > 18 detik).");
    }

    void syncPullsAndReportsCounts()
    {
        loggedIn();
        // Stored before the sync to tell apart two lists that the pull leaves out: classes, which
        // are kept, and referrals, which are emptied.
        PulledData local;
        local.classes = j(R"([{"name":"lokal"}])");
        local.referrals = j(R"([{"id":1}])");
        await(store->savePulledData(local));
        server->on("/counseling/desktop/sync-pull",
                   FakeHttpServer::json(200, R"({"data":{"cases":[{"id":1},{"id":2}],"students":[{"id":1}],)"
                                             R"("schedules":[{"day_name":"Senin"}],"at_risk":null,"school_kop":null}})"));
        const SyncResult r = await(api->syncData());
        QVERIFY(r.success);
        // The pull holds two cases, one student and one schedule, but the total in the message is
        // 3 and not the plain sum of 4. The null entries must not make the pull fail.
        QCOMPARE(r.message, QString("Tarik data modul BK berhasil: 3 data diperbarui (termasuk 1 siswa & 1 jadwal), "
                                    "0 transaksi diunggah."));
        QVERIFY(server->requestsTo("/counseling/desktop/sync-push").isEmpty()); // nothing queued, nothing pushed
        QCOMPARE(store->classes(), j(R"([{"name":"lokal"}])"));                 // absent list keeps local classes
        QCOMPARE(store->referrals(), Json::array());                            // absent referrals empty them
        const auto req = server->requestsTo("/counseling/desktop/sync-pull")[0];
        QCOMPARE(req.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(req.header("X-School-Id"), QByteArray("3"));
        QVERIFY(api->lastSyncedAt().has_value());
    }

    void syncPushesTheQueueAndKeepsItemsQueuedMeanwhile()
    {
        loggedIn();
        await(store->enqueuePending("case", j(R"({"id":1})")));
        await(store->enqueuePending("point", j(R"({"student_id":1})")));
        FakeHttpServer::Reply slow = FakeHttpServer::json(200, R"({"status":"success"})");
        // The delay keeps the push unanswered long enough for the third item to be queued while
        // the sync is under way.
        slow.delayMs = 150;
        server->on("/counseling/desktop/sync-push", slow);
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, R"({"data":{}})"));

        // Started here and awaited only after the session item is queued. The sync took two items,
        // so it must report 2 and remove exactly those; emptying the whole queue on success would
        // lose the third.
        auto sync = api->syncData();
        const auto during = await(store->enqueuePending("session", j(R"({"case_id":1})")));
        const SyncResult r = await(std::move(sync));
        QVERIFY(r.message.endsWith(", 2 transaksi diunggah."));
        QCOMPARE(store->pendingCount(), 1);
        QCOMPARE(store->pendingQueue()[0]["id"], Json(*during));
        const Json pushed = json::parse(server->requestsTo("/counseling/desktop/sync-push")[0].body.toStdString());
        QCOMPARE(keysOf(pushed), std::vector<std::string>{"items"});
        QCOMPARE(pushed["items"].size(), size_t(2));
        // A sync sends the queued items complete with created_at. The immediate push after a
        // single change, tested further down, leaves that field out.
        QCOMPARE(keysOf(pushed["items"][0]), (std::vector<std::string>{"id", "entity_type", "payload", "created_at"}));
    }

    void failedPushKeepsTheQueueButPullsStill()
    {
        loggedIn();
        await(store->enqueuePending("case", j(R"({"id":1})")));
        // A 200 with an HTML body does not confirm anything, so the item must stay queued. The
        // sync still counts as a success because the pull after it works.
        server->on("/counseling/desktop/sync-push", FakeHttpServer::html(200));
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, R"({"data":{}})"));
        const SyncResult r = await(api->syncData());
        QVERIFY(r.success);
        QVERIFY(r.message.endsWith(", 0 transaksi diunggah."));
        QCOMPARE(store->pendingCount(), 1);
    }

    void fallbackDerivesAtRiskRows()
    {
        loggedIn();
        // Cases that come without a date get today's, so the day is fixed to make the expected
        // case_date of 2025-03-07 hold.
        Clock::fixAt(QDateTime(QDate(2025, 3, 7), QTime(8, 0)));
        // The failed pull makes the sync ask for the separate lists scripted below. One of them
        // fails too, to show that the others are still stored.
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::html(404));
        // The "x" between the two students is not an object and is skipped, which leaves the 2
        // students in the message. The list of cases is counted in full with 5, including the case
        // without a student and the one whose student is unknown.
        server->on("/students?all=1&per_page=2000",
                   FakeHttpServer::json(200, R"({"data":[{"id":1,"name":"Ani","nis":123,"phone":"0812"},"x",{"id":2,"full_name":"Budi","class_name":"8B"}]})"));
        server->on("/counseling-cases?per_page=1000",
                   FakeHttpServer::json(200, R"([{"id":10,"student_id":2},{"id":11,"student_id":1,"description":"d"},)"
                                             R"({"id":12,"student_id":2},{"id":13},{"id":14,"student_id":99}])"));
        server->on("/classes", FakeHttpServer::json(200, R"({"data":[{"name":"7A"}]})"));
        server->on("/schedules", FakeHttpServer::json(200, R"([{"day_name":"Senin"},{"day_name":"Selasa"}])"));
        server->on("/talent-assessments", FakeHttpServer::json(500, "{}"));
        PulledData local;
        local.assessments = j(R"([{"id":"keep"}])");
        await(store->savePulledData(local));

        const SyncResult r = await(api->syncData());
        QCOMPARE(r.message, QString("Tarik data server online berhasil: 2 siswa, 5 kasus, 1 kelas, dan 2 jadwal "
                                    "tersimpan ke database lokal."));
        QVERIFY(r.success);
        // The stored student has one fixed shape: name becomes full_name, phone becomes
        // parent_phone, the number 123 becomes the text "123", and each missing field gets its
        // default.
        QCOMPARE(json::dump(store->students()[0]),
                 std::string(R"({"id":1,"nis":"123","nisn":"-","full_name":"Ani","gender":"male","class_name":"-",)"
                             R"("class_id":null,"parent_phone":"0812","address":"-"})"));
        // The case names its student "Siswa #1" although the pulled students include Ani with that
        // id. Missing names in a case are filled from the id, unlike in the at-risk rows below.
        QCOMPARE(json::dump(store->cases()[1]),
                 std::string(R"({"id":11,"student_id":1,"student_name":"Siswa #1","student_class":"-",)"
                             R"("case_title":"Kasus Konseling","category":"Kedisiplinan","description":"d",)"
                             R"("status":"open","case_date":"2025-03-07","counselor_name":"Pak Budi",)"
                             R"("counselor_nip":"1977","sessions_count":0,"sessions":[]})"));
        // Every case adds 10 points to its student. Student 2 has cases 10 and 12, so 20 points
        // and the first place; students 1 and 99 have 10 each. Case 13 names no student and yields
        // no row, and 99 is not among the pulled students, so a name is made from the id.
        QCOMPARE(json::dump(store->atRisk()),
                 std::string(R"([{"student_id":2,"name":"Budi","class_name":"8B","total_points":20},)"
                             R"({"student_id":1,"name":"Ani","class_name":"-","total_points":10},)"
                             R"({"student_id":99,"name":"Siswa #99","class_name":"-","total_points":10}])"));
        QCOMPARE(store->assessments(), j(R"([{"id":"keep"}])")); // failed request keeps local content
    }

    void fallbackWithOnlyClasses()
    {
        loggedIn();
        PulledData local;
        local.students = j(R"([{"id":1}])");
        local.cases = j(R"([{"id":2}])");
        await(store->savePulledData(local));
        // Only this path has a script. One list that arrives makes the fallback a success; the
        // lists that failed are reported as 0, but their local records stay.
        server->on("/classes", FakeHttpServer::json(200, R"([{"name":"9C"}])"));
        const SyncResult r = await(api->syncData());
        QVERIFY(r.success);
        QCOMPARE(r.message, QString("Tarik data server online berhasil: 0 siswa, 0 kasus, 1 kelas, dan 0 jadwal "
                                    "tersimpan ke database lokal."));
        QCOMPARE(store->students(), j(R"([{"id":1}])"));
        QCOMPARE(store->cases(), j(R"([{"id":2}])"));
    }

    void syncAgainstLoginPagesStoresNothing()
    {
        loggedIn();
        // Every address the sync asks answers with a page and status 200, so only the body tells
        // that no data came. Since none of the lists is usable, the sync has to fail as a whole.
        for (const char* p : {"/counseling/desktop/sync-pull", "/students?all=1&per_page=2000",
                              "/counseling-cases?per_page=1000", "/classes", "/schedules", "/talent-assessments"})
            server->on(p, FakeHttpServer::html(200));
        const QByteArray before = readBytes(dir() + "/local_database.json");
        const SyncResult r = await(api->syncData());
        QVERIFY(!r.success);
        QCOMPARE(r.message, "Gagal menarik data dari server (" + server->apiUrl() +
                                "). Periksa koneksi internet atau hak akses akun.");
        QVERIFY(!api->isOnline());
        // Compares the bytes on disk and not the records, so writing the file again with any
        // difference would show.
        QCOMPARE(readBytes(dir() + "/local_database.json"), before);
    }

    void pullWithANonObjectElementFallsBack()
    {
        loggedIn();
        // One number where a record belongs makes the whole pull unusable, and the message shows
        // that the fallback ran. In a fallback list such an element is merely skipped.
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, R"({"data":{"cases":[1]}})"));
        server->on("/classes", FakeHttpServer::json(200, R"([{"name":"9C"}])"));
        const SyncResult r = await(api->syncData());
        QVERIFY(r.message.startsWith("Tarik data server online berhasil: "));
    }

    void writesOfflineQueueWithoutRequests()
    {
        makeService(); // no token: nothing is pushed
        QSignalSpy spy(api.get(), &ApiService::changed);
        QVERIFY(await(api->createCase("Belajar", "Sering bolos", "8A", 12, "Ani", "Bolos")));
        // One signal for the whole change: storing the case and queueing it must not be announced
        // separately.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(api->pendingCount(), 1);
        const auto cases = api->getCases();
        QCOMPARE(cases[0].caseTitle, QString("Bolos"));
        QCOMPARE(cases[0].sessionsCount, 1);
        QCOMPARE(keysOf(store->cases()[0]),
                 (std::vector<std::string>{"id", "student_id", "student_name", "student_class", "case_title", "category",
                                           "case_description", "status", "case_date", "counselor_name",
                                           "counselor_nip", "sessions_count", "sessions"}));
        QVERIFY(await(api->addSession(cases[0].id, "Catatan", "individual")));
        // A new case is stored with a session count of 1, and the first session leaves it at 1
        // instead of raising it to 2.
        QCOMPARE(api->getCases()[0].sessionsCount, 1);
        QVERIFY(server->requests.isEmpty());
    }

    // Record ids arrive as numbers or as text; every operation on an existing record takes the id as it was
    // stored, finds exactly that record (77 and "77" are different ids), queues the id in the same form, and
    // says false when no record has it.
    void recordOperationsTakeTheStoredId_data()
    {
        QTest::addColumn<QString>("id");    // JSON text of the record's id
        QTest::addColumn<QString>("decoy"); // JSON text of another record's id that reads alike
        QTest::newRow("number") << "77" << "\"77\"";
        QTest::newRow("numeric text") << "\"77\"" << "77";
        QTest::newRow("text") << "\"abc-7\"" << "\"abc-8\"";
    }
    void recordOperationsTakeTheStoredId()
    {
        QFETCH(QString, id);
        QFETCH(QString, decoy);
        makeService();
        const Json idValue = json::parse(id.toStdString());
        const Json decoyValue = json::parse(decoy.toStdString());
        // Builds a list of two records that differ only in their id, with the decoy first. A
        // search that compared 77 and "77" as text would stop at the decoy and change the wrong
        // record.
        auto two = [&](const char* key, const char* value) {
            Json list = Json::array();
            for (const Json& v : {decoyValue, idValue})
                list.push_back(Json{{"id", v}, {key, value}});
            return list;
        };
        PulledData local;
        local.cases = two("status", "open");
        local.referrals = two("status", "pending");
        local.appointments = two("status", "diajukan");
        local.parentCalls = two("status", "Dijadwalkan");
        await(store->savePulledData(local));
        // Gives null both when no record has the id and when the record lacks the field. That is
        // why comparing the decoy's sessions with Json() further down means that it never received
        // any.
        auto field = [&](const Json& list, const Json& which, const char* key) {
            for (const Json& r : list)
                if (r["id"] == which)
                    return r.value(key, Json());
            return Json();
        };

        // Each of the five calls adds one item to the queue, in this order, and idKeys below lists
        // the payload fields in the same order. There is no session, so nothing is pushed and the
        // queue keeps all five.
        QVERIFY(await(api->updateCaseStatus(idValue, "resolved")));
        QCOMPARE(field(store->cases(), idValue, "status"), Json("resolved"));
        QVERIFY(await(api->addSession(idValue, "Catatan", "Konseling Individual")));
        QCOMPARE(field(store->cases(), idValue, "sessions_count"), Json(1));
        QVERIFY(await(api->updateReferralStatus(idValue)));
        QCOMPARE(field(store->referrals(), idValue, "status"), Json("accepted"));
        QVERIFY(await(api->updateAppointmentStatus(idValue, "disetujui", "Besok")));
        QCOMPARE(field(store->appointments(), idValue, "counselor_reply"), Json("Besok"));
        QVERIFY(await(api->updateParentCallStatus(idValue)));
        QCOMPARE(field(store->parentCalls(), idValue, "status"), Json("Selesai"));
        // The record that only reads alike is untouched.
        QCOMPARE(field(store->cases(), decoyValue, "status"), Json("open"));
        QCOMPARE(field(store->cases(), decoyValue, "sessions"), Json());
        QCOMPARE(field(store->referrals(), decoyValue, "status"), Json("pending"));
        QCOMPARE(field(store->appointments(), decoyValue, "status"), Json("diajukan"));
        QCOMPARE(field(store->parentCalls(), decoyValue, "status"), Json("Dijadwalkan"));
        // The queue carries the id in its stored form.
        const Json queue = store->pendingQueue();
        QCOMPARE(queue.size(), size_t(5));
        const char* idKeys[] = {"case_id", "case_id", "referral_id", "appointment_id", "call_id"};
        for (size_t i = 0; i < queue.size(); ++i)
            QCOMPARE(queue[i]["payload"][idKeys[i]], idValue);

        // No record with the id: false, nothing changed, no status item queued.
        const Json missing = "zzz";
        // A copy of the whole database, so the comparison after the refused calls covers every
        // list and not just the one each call works on.
        const Json db = store->whole();
        QVERIFY(!await(api->updateCaseStatus(missing, "resolved")));
        QVERIFY(!await(api->updateReferralStatus(missing)));
        QVERIFY(!await(api->updateAppointmentStatus(missing, "disetujui", "x")));
        QVERIFY(!await(api->updateParentCallStatus(missing)));
        QVERIFY(!await(api->deleteCase(missing)));
        QCOMPARE(store->whole(), db);
        // This call differs from the ones above: it returns false and leaves the cases alone, but
        // still queues its item. The count of 6 is the five earlier items plus this one, so the
        // refused calls queued nothing.
        QVERIFY(!await(api->addSession(missing, "Catatan", "Konseling Individual")));
        QCOMPARE(store->cases(), db["cases"]);
        QCOMPARE(store->pendingCount(), 6); // the session is still queued for the backend

        QVERIFY(await(api->deleteCase(idValue)));
        QCOMPARE(store->cases().size(), size_t(1));
        QCOMPARE(store->cases()[0]["id"], decoyValue);
    }

    void immediatePushRemovesExactlyItsItem()
    {
        loggedIn();
        server->on("/counseling/desktop/sync-push", FakeHttpServer::json(200, R"({"status":"success"})"));
        // Queued through the store and not through the service, so no push starts for it. It
        // stands first in the queue, before the item that recordPoint adds and pushes.
        await(store->enqueuePending("case", j(R"({"id":"older"})")));
        QVERIFY(await(api->recordPoint("Terlambat", 5, "7A", 3, "Ani", "violation")));
        // recordPoint returns before its push is answered, so both items are still there and the
        // id of the second can be read.
        QCOMPARE(api->pendingCount(), 2);
        const Json pointItemId = store->pendingQueue()[1]["id"];
        waitForPending(1);
        // The older item is the one left over, so the answered item was removed by its id;
        // removing the first in the queue would have taken the wrong one.
        QCOMPARE(store->pendingQueue()[0]["payload"], j(R"({"id":"older"})"));
        const Json body = json::parse(server->requestsTo("/counseling/desktop/sync-push")[0].body.toStdString());
        // The item goes with the pending item's id, so an overlapping sync's copy is recognised as the same.
        QCOMPARE(keysOf(body["items"][0]), (std::vector<std::string>{"id", "entity_type", "payload"}));
        QCOMPARE(body["items"][0]["id"], pointItemId);
        QCOMPARE(body["items"][0]["payload"]["type"], Json("violation"));
    }

    // The kept record names the logged-in counselor; a correction is a point of the opposite sign for the
    // same student that names the record it reverses. Only the correction's payload gains `corrects`.
    void correctingAPointReversesIt_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("points");
        QTest::newRow("violation") << "violation" << qint64(15);
        QTest::newRow("reward") << "reward" << qint64(20);
    }
    void correctingAPointReversesIt()
    {
        QFETCH(QString, type);
        QFETCH(qint64, points);
        loggedIn();
        server->on("/counseling/desktop/sync-push", FakeHttpServer::json(200, R"({"status":"success"})"));
        QVERIFY(await(api->recordPoint("Terlambat", points, "7A", Json("s-3"), "Ani", type)));
        // Waits until the push is confirmed, so that the correction's push comes second and the
        // two recorded requests can be told apart by position.
        waitForPending(0);
        const Json original = store->pointRecords()[0];
        QCOMPARE(original["counselor"], Json("Pak Budi"));
        QCOMPARE(original["student_id"], Json("s-3"));
        // The total after the point and before its correction, not the one before the point.
        const qint64 before = store->atRisk()[0]["total_points"].get<qint64>();

        QVERIFY(await(api->correctPoint(original, "  salah siswa ")));
        waitForPending(0);
        const Json records = store->pointRecords();
        QCOMPARE(records.size(), size_t(2));
        const Json& c = records[1];
        QCOMPARE(c["corrects"], original["pending_id"]);
        QCOMPARE(c["points"], Json(-points));
        QCOMPARE(c["type"], Json(type.toStdString()));
        // The reason loses its surrounding blanks before the prefix is put in front of it.
        QCOMPARE(c["notes"], Json("Koreksi: salah siswa"));
        QCOMPARE(c["date"], Json(Clock::todayIso().toStdString()));
        QCOMPARE(c["counselor"], Json("Pak Budi"));
        for (const char* key : {"student_id", "student_name", "student_class"})
            QCOMPARE(c[key], original[key]);
        // The running total is back where it was before the point.
        const qint64 after = store->atRisk()[0]["total_points"].get<qint64>();
        // A violation raises the total and a reward lowers it. Correcting a violation of 15 must
        // take 15 off again, and correcting a reward of 20 must add 20, although the type stays
        // the same and only the sign of the points changes.
        QCOMPARE(after, type == "violation" ? before - points : before + points);

        const auto pushes = server->requestsTo("/counseling/desktop/sync-push");
        QCOMPARE(pushes.size(), 2);
        const Json first = json::parse(pushes[0].body.toStdString())["items"][0]["payload"];
        const Json second = json::parse(pushes[1].body.toStdString())["items"][0]["payload"];
        // The kept record names the counselor, but the payload that is sent does not. An ordinary
        // point has no corrects field either.
        QCOMPARE(keysOf(first), (std::vector<std::string>{"student_id", "student_name", "student_class", "type",
                                                          "points", "notes", "date"}));
        QCOMPARE(second["corrects"], original["pending_id"]);
        QCOMPARE(second["points"], Json(-points));

        // Refused without a trace: a second correction, a correction of the correction, an empty reason.
        const Json correction = records[1];
        // Read after both pushes are done, so that any later difference in the file comes from one
        // of the three refused calls.
        const QByteArray file = readBytes(dir() + "/local_database.json");
        QVERIFY(!await(api->correctPoint(original, "lagi")));
        QVERIFY(!await(api->correctPoint(correction, "lagi")));
        // A record that has no correction yet, so the refusal cannot come from the rule that a
        // point is corrected only once.
        const Json otherRecord = {{"pending_id", "off_1_point"}, {"student_id", 4}, {"type", "violation"}, {"points", 5}};
        QVERIFY(!await(api->correctPoint(otherRecord, "   ")));
        // Gives a push that was started by mistake time to reach the server before its requests
        // are counted.
        QTest::qWait(20);
        QCOMPARE(readBytes(dir() + "/local_database.json"), file);
        QCOMPARE(server->requestsTo("/counseling/desktop/sync-push").size(), 2);
    }

    // The pull brings the backend's point records under data.point_records; they merge with the local
    // ones, and a list that is not one leaves them alone without spoiling the rest of the pull.
    void pullMergesPointRecords_data()
    {
        QTest::addColumn<QString>("records"); // JSON text put under data.point_records ("" for none); LOCAL is the local id
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("absent") << "" << QStringList{"Terlambat"};
        QTest::newRow("not a list") << R"("banyak")" << QStringList{"Terlambat"};
        // The record that carries the local id replaces the local one, so two notes are expected
        // and not three; the other id is added as a new record.
        QTest::newRow("server copy of the local record and another")
            << R"x([{"pending_id":"off_5_point","notes":"lain"},{"pending_id":"LOCAL","notes":"Terlambat (server)"}])x"
            << QStringList{"Terlambat (server)", "lain"};
    }
    void pullMergesPointRecords()
    {
        QFETCH(QString, records);
        QFETCH(QStringList, notes);
        loggedIn();
        QVERIFY(await(api->recordPoint("Terlambat", 5, "7A", 3, "Ani", "violation")));
        // The local id is made at run time, so a row cannot contain it; the word LOCAL in its text
        // is replaced by this id below.
        const QString local = QString::fromStdString(store->pointRecords()[0]["pending_id"].get<std::string>());
        QString data = R"({"students":[{"id":3,"full_name":"Ani"}])";
        if (!records.isEmpty())
            data += R"(,"point_records":)" + QString(records).replace("LOCAL", local);
        data += "}";
        server->on("/counseling/desktop/sync-push", FakeHttpServer::json(200, R"({"status":"success"})"));
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, (R"({"data":)" + data + "}").toUtf8()));
        const SyncResult r = await(api->syncData());
        QVERIFY(r.success);
        // The student came in the same pull, which shows that unusable point records do not spoil
        // the other lists.
        QCOMPARE(store->students().size(), size_t(1));
        QStringList got;
        for (const Json& rec : store->pointRecords())
            got << QString::fromStdString(rec["notes"].get<std::string>());
        // The order after merging is not what is tested, so the notes are sorted. The lists in the
        // rows must be in sorted order too, where capitals come before small letters: "Terlambat
        // (server)" before "lain".
        got.sort();
        QCOMPARE(got, notes);
    }

    void referralPushCarriesHandledByOnlyOnTheWire()
    {
        loggedIn();
        PulledData local;
        local.referrals = j(R"([{"id":4,"status":"pending"}])");
        await(store->savePulledData(local));
        server->on("/counseling/desktop/sync-push", FakeHttpServer::json(200, "{}"));
        await(api->updateReferralStatus(Json(4)));
        // Read before the push is answered, while the item is still queued. Its payload lacks
        // handled_by; the 9 in the sent body below is the user id from the saved session.
        QCOMPARE(store->pendingQueue()[0]["payload"], j(R"({"referral_id":4,"status":"accepted"})"));
        waitForPending(0);
        const Json body = json::parse(server->requestsTo("/counseling/desktop/sync-push")[0].body.toStdString());
        QCOMPARE(json::dump(body["items"][0]["payload"]),
                 std::string(R"({"referral_id":4,"status":"accepted","handled_by":9})"));
    }

    void failedImmediatePushLeavesItemQueued()
    {
        loggedIn();
        // The HTML page counts as no confirmation despite its 200, so the item must not leave the
        // queue.
        server->on("/counseling/desktop/sync-push", FakeHttpServer::html(200));
        QSignalSpy spy(api.get(), &ApiService::changed);
        await(api->createParentCall("2025-03-10", "Bpk. Slamet", "Alpa", "8B", "Budi"));
        QTRY_COMPARE(server->requestsTo("/counseling/desktop/sync-push").size(), 1);
        // The server notes a request before the service has dealt with the answer, so a short wait
        // is needed before checking that the item stayed. The service remains online: one
        // unconfirmed push does not change that state.
        QTest::qWait(50);
        QCOMPARE(api->pendingCount(), 1);
        QVERIFY(api->isOnline());
    }

    void parentCallNumberAndRecords()
    {
        // The number is made of the last six digits of the millisecond time and the year:
        // 1736000123456 in 2025 gives SP-123456/BK/2025.
        QCOMPARE(ApiService::parentCallNumber(1736000123456, 2025), QString("SP-123456/BK/2025"));
        makeService();
        // The source gives the time in microseconds and the records use milliseconds, so the value
        // is multiplied by 1000 here and the id comes out as 1736000123456. The call number is
        // drawn from the same moment, which the fixed clock makes predictable.
        Clock::setSource([] { return qint64(1736000123456) * 1000; });
        await(api->createParentCall("2025-01-06", "Ibu Sri", "Sering alpa", "9A", "Citra"));
        QCOMPARE(json::dump(store->parentCalls()[0]),
                 std::string(R"({"id":1736000123456,"student_name":"Citra","class":"9A","call_number":"SP-123456/BK/2025",)"
                             R"("call_date":"2025-01-06","reason":"Sering alpa","status":"Dijadwalkan","parent_name":"Ibu Sri"})"));
        await(api->createHomeVisit("Rumah rapi", "9A", "Citra", "2025-01-07"));
        QCOMPARE(keysOf(store->homeVisits()[0]),
                 (std::vector<std::string>{"id", "student_name", "class", "visit_date", "counselor", "counselor_nip",
                                           "findings", "status"}));
        // The interest level is the first argument and the strength level the third. Two different
        // values, 80 and 70, make a swap visible in the stored record.
        await(api->saveCareerAssessment(80, "IPA", 70, "9A", 4, "Citra", "VISUAL"));
        QCOMPARE(json::dump(store->assessments()[0]),
                 std::string(R"({"id":1736000123456,"student_id":4,"student_name":"Citra","student_class":"9A",)"
                             R"("talent_area":"VISUAL","strength_level":70,"interest_level":80,"recommendations":"IPA",)"
                             R"("assessment_date":"2025-01-04","assessor_name":"Guru Bimbingan Konseling"})"));
    }

    void dashboardSummary()
    {
        makeService();
        Clock::fixAt(QDateTime(QDate(2025, 3, 7), QTime(8, 0)));
        PulledData p;
        p.cases = Json::array();
        // Resolved and selesai count as closed, and the match respects case, so "Resolved" is
        // still active. Together with open and in_progress that gives 3.
        for (const char* s : {"open", "in_progress", "resolved", "selesai", "Resolved"})
            p.cases->push_back({{"status", s}});
        // Brings the list to 15 cases, more than the summary shows: recentCases must stop at 10
        // and begin with the first one stored.
        for (int i = 0; i < 10; ++i)
            p.cases->push_back({{"status", "resolved"}, {"n", i}});
        // Both rows count as at risk, including the one with 0 points: the number is the length of
        // the list. Of the referrals only the exact "pending" counts, so "Pending" is left out and
        // 1 remains.
        p.atRisk = j(R"([{"student_id":1,"total_points":0},{"student_id":2,"total_points":90}])");
        p.referrals = j(R"([{"status":"pending"},{"status":"accepted"},{"status":"Pending"}])");
        // The appointment with status pending counts without a date, and the one with diajukan
        // counts because its date is the fixed day. The third is for the day after, so 2 are
        // expected.
        p.appointments = j(R"([{"status":"pending"},{"status":"diajukan","preferred_date":"2025-03-07"},)"
                           R"({"status":"diajukan","preferred_date":"2025-03-08"}])");
        await(store->savePulledData(p));
        const DashboardSummary s = api->getDashboardSummary();
        QCOMPARE(s.activeCases, 3);
        QCOMPARE(s.atRiskStudents, 2);
        QCOMPARE(s.pendingReferrals, 1);
        QCOMPARE(s.todayAppointments, 2);
        QCOMPARE(s.recentCases.size(), size_t(10));
        QCOMPARE(s.recentCases[0], j(R"({"status":"open"})"));
    }

    void logoutAndWipe()
    {
        loggedIn();
        await(api->createCase("Pribadi", "d", "7A", 1, "Ani", "t"));
        await(api->logout());
        QVERIFY(!api->isLoggedIn());
        QVERIFY(!api->token().has_value());
        QCOMPARE(api->counselorName(), QString("Pak Budi")); // names stay
        QVERIFY(!QFile::exists(dir() + "/auth_session.json"));
        QCOMPARE(api->casesList().size(), size_t(1)); // local data stay

        // Saves a new session and builds another service on the same store, so the case created
        // before the logout is still there to be wiped.
        loggedIn();
        // With true the session outlives the wipe; with false the service is logged out as well.
        await(api->clearLocalDatabase(true));
        QVERIFY(api->isLoggedIn());
        QCOMPARE(api->pendingCount(), 0);
        QCOMPARE(api->casesList(), Json::array());
        await(api->clearLocalDatabase(false));
        QVERIFY(!api->isLoggedIn());
    }

    void headersWithControlCharactersAreNeverSent()
    {
        // A school id from a backend's answer goes into a header line like the token does.
        await(store->saveAuthSession(json::parse(
            QStringLiteral(R"({"token":"tok-1","api_url":"%1","user":null,"school":{"id":"3\r\nX-Injected: 1"}})")
                .arg(server->apiUrl())
                .toStdString())));
        // The pull is scripted to succeed, so if the sync fails it is because the service did not
        // send the request. The token itself is fine and the session is restored; only the school
        // id carries the line break.
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, R"({"data":{}})"));
        makeService();
        QVERIFY(api->isLoggedIn());
        const SyncResult r = await(api->syncData());
        QVERIFY(!r.success);
        // Looks at every request the server received, including those of the service's start.
        for (const auto& request : server->requests)
            QVERIFY2(request.header("X-Injected").isEmpty(), qPrintable(request.path));
        QVERIFY(server->requestsTo("/counseling/desktop/sync-pull").isEmpty());
    }

    void brokenPushAnswerKeepsTheQueue_data() { addBrokenAnswerRows(); }
    void brokenPushAnswerKeepsTheQueue()
    {
        QFETCH(FakeHttpServer::Reply, broken);
        loggedIn();
        // The inactivity limit ends a stalled answer before the overall limit, as in the program (20 s, 25 s).
        api->timeouts().connect = 250;
        api->timeouts().syncPush = 5000;
        server->on("/counseling/desktop/sync-push", broken);
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, R"({"data":{}})"));
        await(store->enqueuePending("case", j(R"({"id":1})")));
        const SyncResult r = await(api->syncData());
        QVERIFY2(r.message.endsWith(", 0 transaksi diunggah."), qPrintable(r.message));
        QCOMPARE(store->pendingCount(), 1);

        // The immediate push of a change, answered the same way, leaves its item queued too.
        QVERIFY(await(api->recordPoint("Terlambat", 5, "7A", 3, "Ani", "violation")));
        // The first request was the push of the sync, the second is that of the new point. Both
        // items, the case and the point, must still be queued at the end.
        QTRY_COMPARE(server->requestsTo("/counseling/desktop/sync-push").size(), 2);
        QTest::qWait(600); // past the inactivity limit
        QCOMPARE(store->pendingCount(), 2);
    }

    void brokenFallbackListKeepsLocalData_data()
    {
        addBrokenAnswerRows();
        // Unlike the two shared rows this answer arrives complete, and it is refused for its depth
        // alone.
        QTest::newRow("200, nested 100,000 levels") << FakeHttpServer::json(200, nestedLists(100000));
    }
    void brokenFallbackListKeepsLocalData()
    {
        QFETCH(FakeHttpServer::Reply, broken);
        loggedIn();
        api->timeouts().connect = 250;
        api->timeouts().fallbackStudents = api->timeouts().fallbackCases = 5000;
        PulledData local;
        local.students = j(R"([{"id":1,"full_name":"Ani"}])");
        local.cases = j(R"([{"id":2,"student_id":1}])");
        local.atRisk = j(R"([{"student_id":1,"total_points":10}])");
        await(store->savePulledData(local));
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(404, "{}"));
        server->on("/students?all=1&per_page=2000", broken);
        server->on("/counseling-cases?per_page=1000", broken);
        // One usable list keeps the sync from failing as a whole, so the test shows how a
        // successful fallback treats the broken lists.
        server->on("/classes", FakeHttpServer::json(200, R"([{"name":"9C"}])"));
        const SyncResult r = await(api->syncData());
        QCOMPARE(r.message, QString("Tarik data server online berhasil: 0 siswa, 0 kasus, 1 kelas, dan 0 jadwal "
                                    "tersimpan ke database lokal."));
        QCOMPARE(store->students(), *local.students);
        QCOMPARE(store->cases(), *local.cases);
        // A fallback derives the at-risk rows from the cases it reads. Without any cases they must
        // stay as stored, not be rebuilt as an empty list.
        QCOMPARE(store->atRisk(), *local.atRisk);
        QCOMPARE(store->classes(), j(R"([{"name":"9C"}])"));
    }

    // Answers nested far deeper than any record are malformed: each reader takes its way for a bad answer.
    void deeplyNestedAnswersAreMalformed()
    {
        const QByteArray deep = nestedLists(100000);
        // Has to come before the scripts below, because loggedIn sets its own answer for /ping and
        // waits for that request.
        loggedIn();
        // Connection test: on to the next endpoint.
        server->on("/ping", FakeHttpServer::json(200, R"({"data":)" + deep + "}"));
        server->on("/counseling/desktop/ping", FakeHttpServer::json(200, R"({"ok":1})"));
        const Json test = await(api->testConnection(server->apiUrl()));
        QVERIFY(test["success"].get<bool>());
        QCOMPARE(test["server_data"], j(R"({"ok":1})"));

        // Pull: the fallback runs, and what was stored before stays.
        PulledData local;
        local.students = j(R"([{"id":1}])");
        local.referrals = j(R"([{"id":7}])");
        await(store->savePulledData(local));
        server->on("/counseling/desktop/sync-pull", FakeHttpServer::json(200, R"({"data":{"cases":)" + deep + "}}"));
        server->on("/classes", FakeHttpServer::json(200, R"([{"name":"9C"}])"));
        const SyncResult r = await(api->syncData());
        QVERIFY2(r.message.startsWith("Tarik data server online berhasil: 0 siswa"), qPrintable(r.message));
        QCOMPARE(store->students(), j(R"([{"id":1}])"));
        // A pull that is accepted empties referrals it does not contain, as
        // syncPullsAndReportsCounts expects. The record still being here shows that the pull was
        // rejected as a whole.
        QCOMPARE(store->referrals(), j(R"([{"id":7}])"));
    }

    void serviceDeletedMidRequestIsSafe()
    {
        server->on("/ping", FakeHttpServer::Reply{.hang = true});
        makeService();
        // The task is kept without being awaited, so the service can be deleted while the request
        // hangs. The waits add up to about 80 ms, well below the 400 ms limit of the connection
        // test, so it is the deletion and not a timeout that must complete the task.
        auto pending = api->testConnection(server->apiUrl());
        QTest::qWait(30);
        api.reset(); // closes the client while the request is under way
        QTest::qWait(50);
        QVERIFY(pending.isReady());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestApiService)
#include "test_api_service.moc"
