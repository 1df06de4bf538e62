// The reference backend as a school server under load, on SQLite and on PostgreSQL (a throwaway cluster):
// 50 desks of 5 schools log in, push 200 items each in five pushes with a pull after each, all at once,
// then send their last push again. Reports latency per endpoint and items per second, and checks that
// nothing was lost or doubled and that no school sees another school's records. Then the session
// figures: 3,000 sessions to one case, and 5,000 kept sessions released by their case, with the time a
// ping waits meanwhile. Loopback only; stops by itself. Release build (make bench).

#include "bench_util.h"
#include "dev_json.h"
#include "dev_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kSchools = 5;
// Desk numbers run from 1 to 10. They are part of the user names and record ids, and checkSchool
// derives its expected totals from this count.
constexpr int kDesksPerSchool = 10;
constexpr int kRounds = 5;
// Must equal the number of items roundItems builds. A replayed push counts as skipped whole only
// when the server reports exactly this many.
constexpr int kItemsPerRound = 40; // 200 items per desk
// Point items pick their student modulo this number, which gives student ids 1 to 20.
constexpr int kStudents = 20;      // per school, the points go to these
const QString kPassword = QStringLiteral("sandi-uji-123");
constexpr qint64 kLimitMs = 300000; // the whole run ends by then, whatever happens

// The server's own process.
class Server {
public:
    // Starts the process and waits until it prints the address it listens on, which base() then
    // returns. Port 0 lets the system choose a free port, so the address is known only from that
    // output. Returns false when the process cannot start, or when its output ends or pauses for
    // 60 seconds before the address appears.
    bool start(const QStringList& databaseArgs)
    {
        m_process.setProgram(QStringLiteral(DEVSERVER_BIN));
        m_process.setArguments(
            QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--no-demo")} +
            databaseArgs);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // Standard error is discarded, so only standard output has to be read for the address.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        // Output can arrive in pieces, so it is collected and matched as a whole each time. The
        // pattern requires "/api" after the digits, so a port number cut off in the middle cannot
        // match as a shorter one.
        QByteArray out;
        static const QRegularExpression line(
            QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+/api)"));
        while (m_process.waitForReadyRead(60000)) {
            out += m_process.readAllStandardOutput();
            const auto m = line.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                m_base = m.captured(1);
                return true;
            }
        }
        return false;
    }
    // Asks the process to end, kills it if it is still running after 5 seconds, then waits again
    // so that the process is gone before QProcess is destroyed. The next server on the same
    // database starts only after this.
    ~Server()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString base() const { return m_base; }

private:
    QProcess m_process;
    QString m_base;
};

// A throwaway PostgreSQL cluster (scripts/pg-test-cluster).
class Cluster {
public:
    bool start(const QString& dir)
    {
        // Stored before the start command runs, so the destructor also calls stop after a start
        // that failed half way. An empty m_dir means start() was never called and there is nothing
        // to stop.
        m_dir = dir;
        if (QProcess::execute(QStringLiteral(PG_TEST_CLUSTER), {QStringLiteral("start"), dir}) != 0)
            return false;
        QFile f(dir + QStringLiteral("/url"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // The script leaves the address in a file named url. Trimming drops the line end, because
        // the caller appends a database name directly to this text.
        m_base = QString::fromUtf8(f.readAll()).trimmed();
        return true;
    }
    ~Cluster()
    {
        if (!m_dir.isEmpty())
            QProcess::execute(QStringLiteral(PG_TEST_CLUSTER), {QStringLiteral("stop"), m_dir});
    }
    QString base() const { return m_base; }

private:
    QString m_dir;
    QString m_base;
};

// Shared by prepare, which creates the accounts, and by the log-ins, so both sides agree on the
// names. School 2, desk 7 becomes "bk2.7".
std::string userOf(int school, int desk)
{
    return "bk" + std::to_string(school) + "." + std::to_string(desk);
}

// Five schools, ten counselors each, made through the store as the administrator's commands make them.
bool prepare(const QString& location, std::map<int, int>* schoolIds)
{
    // Local to this function, so the bench's own store is gone before runLoad starts the server on
    // the same database.
    DevStore store;
    // Set before open(), and the server gets --no-demo, so the database holds just the schools
    // made here.
    store.setSeedDemoSchool(false);
    QString error;
    if (!DevStore::createDatabaseIfMissing(location, &error) || !store.open(location, &error)) {
        std::fprintf(stderr, "cannot prepare %s: %s\n", qPrintable(location), qPrintable(error));
        return false;
    }
    for (int s = 1; s <= kSchools; ++s) {
        int id = 0;
        if (!store.addSchool(QStringLiteral("SMP Uji Beban %1").arg(s), &id, &error))
            return false;
        (*schoolIds)[s] = id;
        for (int d = 1; d <= kDesksPerSchool; ++d) {
            DevStore::NewAccount a;
            a.schoolId = id;
            a.counselor = true;
            a.username = QString::fromStdString(userOf(s, d));
            a.password = kPassword;
            if (!store.addAccount(a, nullptr, &error)) {
                std::fprintf(stderr, "cannot add an account: %s\n", qPrintable(error));
                return false;
            }
        }
    }
    return true;
}

// Record ids carry school, desk and number, so a record in the wrong school is seen at once.
qint64 recordId(int school, int desk, int n)
{
    return qint64(school) * 1000000000LL + qint64(desk) * 1000000LL + n;
}

// One round's items of a desk. Item ids repeat across desks and schools on purpose (two desks in the
// same millisecond): they are told apart by account and content.
Json roundItems(int school, int desk, int round)
{
    Json items = Json::array();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The item id is built from the round and the running number n. Round 2, n = 5 ends in 205,
    // and with n at most 39 the step of 100 keeps rounds from overlapping.
    auto item = [&](const std::string& type, int n, Json payload) {
        items.push_back(Json{{"id", "off_" + std::to_string(1766000000000 + round * 100 + n) + "_" + type},
                             {"entity_type", type},
                             {"payload", std::move(payload)}});
    };
    // Runs through the whole function rather than restarting for each type, so every item of the
    // round has its own number.
    int n = 0;
    for (int c = 0; c < 4; ++c) {
        // Within a desk the number is round * 10 + c, from 0 to 43 over the five rounds. Parent
        // calls start at 500, home visits at 700 and assessments at 900, so the ids of one desk do
        // not overlap across types.
        const qint64 caseId = recordId(school, desk, round * 10 + c);
        // The case goes in before its sessions, so in this run no session arrives ahead of the
        // case it names.
        item("case", n++,
             Json{{"id", caseId},
                  {"student_id", c + 1},
                  {"student_name", "Siswa " + std::to_string(c + 1)},
                  {"status", "open"},
                  {"case_date", devjson::ss(today)},
                  {"sessions_count", 0},
                  {"sessions", Json::array()}});
        for (int k = 0; k < 3; ++k)
            item("session", n++,
                 Json{{"case_id", caseId},
                      {"id", caseId * 10 + k},
                      {"session_notes", "Sesi " + std::to_string(k)},
                      {"counseling_date", devjson::ss(today)}});
    }
    // The student index shifts with the desk, so desks overlap on students while one desk's 12
    // points go to 12 different ones. Desk 10, p = 11 gives 21 % 20 + 1 = 2. These payloads have
    // no record id, so a doubled point shows up only in the count and the point totals.
    for (int p = 0; p < 12; ++p)
        item("point", n++,
             Json{{"student_id", (desk + p) % kStudents + 1},
                  {"student_name", "Siswa"},
                  {"student_class", "7A"},
                  {"type", "violation"},
                  {"points", 1 + p % 3},
                  {"notes", "Terlambat"},
                  {"date", devjson::ss(today)}});
    for (int k = 0; k < 4; ++k)
        item("parent_call", n++,
             Json{{"id", recordId(school, desk, 500 + round * 10 + k)},
                  {"student_name", "Siswa"},
                  {"status", "Dijadwalkan"}});
    for (int k = 0; k < 4; ++k)
        item("home_visit", n++,
             Json{{"id", recordId(school, desk, 700 + round * 10 + k)},
                  {"student_name", "Siswa"},
                  {"status", "Selesai"}});
    for (int k = 0; k < 2; ++k)
        item("assessment", n++,
             Json{{"id", recordId(school, desk, 900 + round * 10 + k)},
                  {"student_id", k + 1},
                  {"student_name", "Siswa"},
                  {"assessment_date", devjson::ss(today)}});
    // Closes the first two of the four cases created earlier in this same push, so the result
    // depends on the server applying the cases as well as the updates that follow them.
    for (int k = 0; k < 2; ++k)
        item("case_status_update", n++,
             Json{{"case_id", recordId(school, desk, round * 10 + k)}, {"status", "closed"}});
    return items;
}

// Filled by all desks through a raw pointer. The desks run on one event loop in one thread, so no
// lock is needed.
struct Latencies {
    std::map<std::string, std::vector<double>> byEndpoint;
    void add(const std::string& endpoint, double ms) { byEndpoint[endpoint].push_back(ms); }
};

// Takes the list by value because it sorts it. The index is p times the size, cut to the last
// element: with 250 samples p = 0.95 reads index 237, and p = 1.0 would be index 250 and becomes
// 249, the maximum.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// A desk: log in, then each round a push and a pull, then the last push once more.
class Desk : public QObject {
public:
    Desk(QString base, int school, int desk, Latencies* lat, std::function<void()> done)
        : m_base(std::move(base)), m_school(school), m_desk(desk), m_lat(lat), m_done(std::move(done))
    {
    }

    // Logs in, then calls loggedIn; run() starts the rounds.
    void start(std::function<void()> loggedIn)
    {
        m_loggedIn = std::move(loggedIn);
        login();
    }
    void run() { push(); }
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    QString token() const { return m_token; }
    int replaySkipped() const { return m_replaySkipped; }

private:
    // Sends one request, records its latency under the endpoint name and passes status and parsed
    // body to the callback. Failed requests are recorded too. Without an HTTP answer the status
    // attribute is empty and reads as 0, so the callbacks' check for 200 also catches lost
    // connections and timeouts. An unparsable body yields a discarded Json value rather than an
    // exception, so the callbacks check the status before reading it.
    void send(const QByteArray& method, const QString& path, const QByteArray& body,
              const std::string& endpoint, std::function<void(int, const Json&)> then)
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setTransferTimeout(120000);
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toLatin1());
        // Shared, because the lambda outlives this call and copies what it captures; QElapsedTimer
        // itself would be copied as a const value inside it.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        QNetworkReply* reply = m_nam.sendCustomRequest(request, method, body);
        // With this as the context object, the connection ends when the desk is destroyed, so a
        // late answer cannot call into a dead desk.
        connect(reply, &QNetworkReply::finished, this, [=, this] {
            m_lat->add(endpoint, bench::ms(*timer));
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray bytes = reply->readAll();
            // Deferred, because the reply is still emitting its signal and must not be deleted
            // directly here.
            reply->deleteLater();
            then(status, Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false));
        });
    }

    // Records the reason and counts the desk as done, so the loop waiting for all desks can end
    // without it. No further request follows, because the callers return straight afterwards.
    void fail(const std::string& why)
    {
        m_error = userOf(m_school, m_desk) + ": " + why;
        m_done();
    }

    void login()
    {
        const Json body{{"username", userOf(m_school, m_desk)}, {"password", devjson::ss(kPassword)}};
        send("POST", QStringLiteral("/counseling/desktop/login"), devjson::bytes(body), "login",
             [this](int status, const Json& j) {
                 if (status != 200)
                     return fail("login " + std::to_string(status));
                 m_token = QString::fromStdString(j["data"].value("token", std::string()));
                 m_loggedIn();
             });
    }

    void push()
    {
        // m_round counts finished rounds. At 5 all rounds are through, and the items of round 4,
        // the last one sent, go out a second time.
        const bool replay = m_round == kRounds;
        const Json items = roundItems(m_school, m_desk, replay ? kRounds - 1 : m_round);
        send("POST", QStringLiteral("/counseling/desktop/sync-push"), devjson::bytes(Json{{"items", items}}),
             "sync-push", [this, replay](int status, const Json& j) {
                 if (status != 200)
                     return fail("push " + std::to_string(status));
                 if (replay) {
                     // If the answer has no skipped field this becomes 0, which differs from 40
                     // and is reported as a failed replay.
                     m_replaySkipped = j.value("skipped", 0);
                     return m_done();
                 }
                 pull();
             });
    }

    void pull()
    {
        send("GET", QStringLiteral("/counseling/desktop/sync-pull"), {}, "sync-pull",
             [this](int status, const Json&) {
                 if (status != 200)
                     return fail("pull " + std::to_string(status));
                 // Moves on only after the pull has succeeded, so the next push always builds a
                 // new round.
                 ++m_round;
                 push();
             });
    }

    QNetworkAccessManager m_nam; // a desk of its own: its own connections
    QString m_base;
    int m_school;
    int m_desk;
    // Not owned. In runLoad the Latencies object is declared before the desks and therefore
    // outlives them.
    Latencies* m_lat;
    std::function<void()> m_done;
    std::function<void()> m_loggedIn;
    QString m_token;
    int m_round = 0;
    // Starts at -1, so a desk that never reached its replay cannot pass for one whose replay was
    // skipped.
    int m_replaySkipped = -1;
    std::string m_error;
};

// A blocking request, for the checks after the run.
std::pair<int, Json> fetch(const QString& url, const QString& token, const QByteArray& method = "GET",
                           const QByteArray& body = {}, int limitMs = 120000)
{
    // A fresh manager per call means a fresh connection, so the time measured around a fetch
    // includes connecting.
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(limitMs);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
    // The nested loop keeps other events of this thread running while the call waits. runSessions
    // depends on that for its pings.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray bytes = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A direct delete is fine here, since the loop has returned and the reply is no longer inside
    // its signal.
    delete reply;
    return {status, Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false)};
}

// What one school must hold after the run, and whether it holds exactly that.
std::vector<std::string> checkSchool(int school, const Json& data)
{
    std::vector<std::string> problems;
    // A missing collection counts as empty, so it is reported as 0 instead of the wanted number.
    const auto expectCount = [&](const char* collection, size_t want) {
        const size_t got = data.value(collection, Json::array()).size();
        if (got != want)
            problems.push_back("school " + std::to_string(school) + " " + collection + ": " +
                               std::to_string(got) + " instead of " + std::to_string(want));
    };
    const size_t desks = kDesksPerSchool, rounds = kRounds;
    // With 10 desks and 5 rounds this is 200 cases, 200 parent calls, 200 home visits, 100
    // assessments and 600 points per school.
    expectCount("cases", desks * rounds * 4);
    expectCount("parent_calls", desks * rounds * 4);
    expectCount("home_visits", desks * rounds * 4);
    expectCount("assessments", desks * rounds * 2);
    expectCount("point_records", desks * rounds * 12);
    // point_records is left out because the bench sends points without a record id. The break
    // reports at most one foreign record per collection, which keeps the output short.
    for (const char* collection : {"cases", "parent_calls", "home_visits", "assessments"})
        for (const auto& r : data.value(collection, Json::array()))
            if (r.value("id", qint64(0)) / 1000000000LL != school) {
                problems.push_back("school " + std::to_string(school) +
                                   " sees a record of another school in " + collection);
                break;
            }
    int closed = 0;
    size_t sessions = 0;
    for (const auto& c : data.value("cases", Json::array())) {
        sessions += c.value("sessions", Json::array()).size();
        closed += c.value("status", std::string()) == "closed";
    }
    // 600 sessions: 50 rounds of 4 cases with 3 sessions each.
    if (sessions != desks * rounds * 12)
        problems.push_back("school " + std::to_string(school) + " sessions: " + std::to_string(sessions));
    // 100 closed cases: two of the four in each of the 50 rounds. More or fewer means a status
    // update was lost or hit the wrong case.
    if (closed != int(desks * rounds * 2))
        problems.push_back("school " + std::to_string(school) + " closed cases: " + std::to_string(closed));
    qint64 total = 0, want = 0;
    for (const auto& r : data.value("at_risk", Json::array()))
        total += r.value("total_points", qint64(0));
    // One desk's 12 points in a round add up to 4 * (1 + 2 + 3) = 24. Over 5 rounds and 10 desks
    // that makes 1200 for the school. The sum repeats the formula in roundItems and has to change
    // with it.
    for (int d = 1; d <= kDesksPerSchool; ++d)
        for (int p = 0; p < 12; ++p)
            want += (1 + p % 3) * kRounds;
    if (total != want)
        problems.push_back("school " + std::to_string(school) + " points: " + std::to_string(total) +
                           " instead of " + std::to_string(want));
    return problems;
}

// location is what the bench opens itself to create the schools, and databaseArgs tell the server
// to open the same database. The accounts stay in it afterwards, and runSessions logs in with one
// of them.
bool runLoad(const char* engine, const QStringList& databaseArgs, const QString& location)
{
    std::map<int, int> schoolIds;
    if (!prepare(location, &schoolIds))
        return false;
    Server server;
    if (!server.start(databaseArgs)) {
        std::fprintf(stderr, "%s: the server did not start\n", engine);
        return false;
    }
    Latencies lat;
    std::vector<std::unique_ptr<Desk>> desks;
    // Each desk lowers this once, when its chain of requests ends. What remains above 0 after the
    // wait is the number of unfinished desks.
    int left = kSchools * kDesksPerSchool;
    QEventLoop loop;
    for (int s = 1; s <= kSchools; ++s)
        for (int d = 1; d <= kDesksPerSchool; ++d)
            desks.push_back(std::make_unique<Desk>(server.base(), s, d, &lat, [&] {
                if (--left == 0)
                    loop.quit();
            }));
    // Log-ins first, eight at a time: every desk here shares one address, and the server slows down an
    // address with many log-ins open at once (desks at a school have addresses of their own).
    size_t next = 0;
    int loggedIn = 0;
    QEventLoop logins;
    std::function<void()> startNext = [&] {
        if (next < desks.size()) {
            Desk* d = desks[next++].get();
            d->start([&] {
                if (++loggedIn == int(desks.size()))
                    logins.quit();
                startNext();
            });
        }
    };
    for (int i = 0; i < 8; ++i)
        startNext();
    QTimer::singleShot(kLimitMs, &logins, &QEventLoop::quit);
    // quit() has no effect on a loop that is not running yet, so the loop is entered only while
    // log-ins are still outstanding.
    if (loggedIn < int(desks.size()))
        logins.exec();
    for (const auto& d : desks)
        if (d->failed()) {
            std::printf("%s: %s\n", engine, d->error().c_str());
            return false;
        }

    // Then every desk at once: five pushes, each followed by a pull, and the last push again.
    QElapsedTimer wall;
    // Started after the log-ins, so the throughput figure leaves them out.
    wall.start();
    for (auto& d : desks)
        d->run();
    QTimer::singleShot(kLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = bench::ms(wall) / 1000.0;

    bool ok = left == 0;
    if (!ok)
        std::printf("%s: %d desks had not finished after %lld s\n", engine, left, kLimitMs / 1000);
    for (const auto& d : desks)
        if (d->failed()) {
            std::printf("%s: %s\n", engine, d->error().c_str());
            ok = false;
        } else if (d->replaySkipped() != kItemsPerRound) {
            // A replay that was applied again, in full or in part, shows here as fewer than 40
            // skipped items, even if the totals checked later should happen to agree.
            std::printf("%s: a push sent again was not skipped whole (%d of %d)\n", engine,
                        d->replaySkipped(), kItemsPerRound);
            ok = false;
        }

    // 50 desks times 200 items is 10,000. The replayed items are not counted, while the time they
    // and the pulls take is part of the seconds, so the rate describes the whole mixed load rather
    // than pushes alone.
    const double items = double(kSchools * kDesksPerSchool * kRounds * kItemsPerRound);
    std::printf("\n%s: %d desks of %d schools, %d items each, %.1f s in all, %.0f items/s pushed\n", engine,
                kSchools * kDesksPerSchool, kSchools, kRounds * kItemsPerRound, seconds, items / seconds);
    std::printf("  %-10s %6s %9s %9s %9s %9s\n", "endpoint", "count", "p50 ms", "p95 ms", "p99 ms", "max ms");
    // With no failures the counts are 50 log-ins, 300 pushes (six per desk) and 250 pulls.
    for (const auto& [endpoint, v] : lat.byEndpoint)
        std::printf("  %-10s %6zu %9.1f %9.1f %9.1f %9.1f\n", endpoint.c_str(), v.size(), percentile(v, 0.5),
                    percentile(v, 0.95), percentile(v, 0.99), percentile(v, 1.0));

    // Each school holds exactly its own desks' records: nothing lost, nothing doubled, nothing foreign.
    std::vector<std::string> problems;
    for (int s = 1; s <= kSchools; ++s) {
        // Pulls with the token of the school's first desk: school 3 uses index 20. One desk is
        // enough, since checkSchool expects the answer to hold the records of all ten.
        const auto [status, body] = fetch(server.base() + "/counseling/desktop/sync-pull",
                                          desks[size_t((s - 1) * kDesksPerSchool)]->token());
        if (status != 200) {
            problems.push_back("pull of school " + std::to_string(s) + " answered " + std::to_string(status));
            continue;
        }
        // The data is read only after the status check, because an error answer may hold no usable
        // body.
        const auto found = checkSchool(s, body["data"]);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    for (const auto& p : problems)
        std::printf("  PROBLEM: %s\n", p.c_str());
    std::printf("  checked: every school holds exactly its own records: %s\n",
                problems.empty() ? "yes" : "NO");
    return ok && problems.empty();
}

// Sessions: 3,000 to one case in one push; 5,000 kept for a case and released by it; a ping meanwhile.
bool runSessions(const char* engine, const QStringList& databaseArgs)
{
    Server server;
    if (!server.start(databaseArgs +
                      QStringList{QStringLiteral("--max-kept-items"), QStringLiteral("10000")}))
        return false;
    // The demo school is not there (--no-demo): the bench's own school and account come from the load run.
    const auto [status, login] =
        fetch(server.base() + "/counseling/desktop/login", {}, "POST",
              devjson::bytes(Json{{"username", userOf(1, 1)}, {"password", devjson::ss(kPassword)}}));
    if (status != 200)
        return false;
    const QString token = QString::fromStdString(login["data"].value("token", std::string()));
    // Pushes the items in one request and prints how long the answer took. The ping timer fires
    // during the push because fetch runs an event loop in this same thread.
    auto timed = [&](const char* what, const Json& items) {
        // A ping every 50 ms while the push runs: the longest wait tells whether the event thread was free.
        QNetworkAccessManager pinger;
        double longestPing = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // Each ping has its own timer, since a new one starts every 50 ms even when earlier
            // ones are still waiting.
            auto t = std::make_shared<QElapsedTimer>();
            t->start();
            QNetworkReply* r = pinger.get(QNetworkRequest(QUrl(server.base() + "/ping")));
            QObject::connect(r, &QNetworkReply::finished, [&, r, t] {
                longestPing = std::max(longestPing, bench::ms(*t));
                r->deleteLater();
            });
        });
        tick.start(50);
        QElapsedTimer timer;
        timer.start();
        // Allows 300 seconds instead of fetch's default 120, as one request carries thousands of
        // items here.
        const auto [code, body] = fetch(server.base() + "/counseling/desktop/sync-push", token, "POST",
                                        devjson::bytes(Json{{"items", items}}), 300000);
        const double took = bench::ms(timer);
        tick.stop();
        std::printf("  %-44s %9.0f ms  (answer %d; longest ping meanwhile %.0f ms)\n", what, took, code,
                    longestPing);
        return code == 200;
    };
    std::printf("\n%s: sessions\n", engine);
    Json items = Json::array();
    Json caseItem{{"id", "off_bulk_case"},
                  {"entity_type", "case"},
                  {"payload", Json{{"id", 1}, {"status", "open"}, {"sessions", Json::array()}}}};
    // The case leads the list, so the 3,000 sessions behind it find it already there.
    items.push_back(caseItem);
    for (int i = 0; i < 3000; ++i)
        items.push_back(
            Json{{"id", "off_bulk_s" + std::to_string(i)},
                 {"entity_type", "session"},
                 {"payload", Json{{"case_id", 1}, {"id", i}, {"session_notes", "Catatan sesi"}}}});
    bool ok = timed("3,000 sessions to one case, one push", items);
    // No case item this time: case 2 does not exist yet, so the server has to keep these sessions.
    // 5,000 stays below the 10,000 passed as --max-kept-items.
    items = Json::array();
    for (int i = 0; i < 5000; ++i)
        items.push_back(
            Json{{"id", "off_kept_s" + std::to_string(i)},
                 {"entity_type", "session"},
                 {"payload", Json{{"case_id", 2}, {"id", i}, {"session_notes", "Catatan sesi"}}}});
    // timed() stands on the left of &&, so the step runs even when an earlier one has failed.
    ok = timed("5,000 sessions kept for a case to come", items) && ok;
    // Reuses the first case item with a new item id and case id 2, the id the kept sessions name.
    // This single item triggers the release of all 5,000. The check covers the answer's status,
    // not the number of sessions stored.
    caseItem["id"] = "off_bulk_case2";
    caseItem["payload"]["id"] = 2;
    ok = timed("the case arrives: 5,000 released", Json::array({caseItem})) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    bool ok = true;

    const QString sqlite = tmp.filePath(QStringLiteral("load.sqlite"));
    // The call comes before && ok, so a failed part does not stop the later ones and a single run
    // reports on both engines.
    ok = runLoad("SQLite", {QStringLiteral("--db"), sqlite}, sqlite) && ok;
    ok = runSessions("SQLite", {QStringLiteral("--db"), sqlite}) && ok;

    // Declared after tmp and so destroyed before it: the cluster is stopped while its directory
    // still exists.
    Cluster cluster;
    if (!cluster.start(tmp.filePath(QStringLiteral("pg")))) {
        std::printf("PostgreSQL: the test cluster did not start (scripts/setup-deps installs PostgreSQL)\n");
        return 1;
    }
    // The database name is appended directly to the address from the url file. prepare creates
    // that database if it is missing.
    const QString pg = cluster.base() + QStringLiteral("load");
    ok = runLoad("PostgreSQL", {QStringLiteral("--database"), pg}, pg) && ok;
    ok = runSessions("PostgreSQL", {QStringLiteral("--database"), pg}) && ok;
    std::printf("\n%s\n", ok ? "server load: all checks passed" : "server load: CHECKS FAILED");
    return ok ? 0 : 1;
}
