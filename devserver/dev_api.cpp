/*
 * Answers the HTTP requests of the development server. handle() looks up path and method in a
 * route table; most requests then go to the store's thread, where answerOnStore() checks the
 * bearer token and school before calling the handler, and onStore() repeats the request if the
 * database connection was lost. The two log-ins take another path: account lookup on the store's
 * thread, password hashing on a pool, throttle bookkeeping on the context's thread, then back to
 * the store for the token. Handlers touch m_store directly, so they must run on its thread.
 */
#include "dev_api.h"

#include "formulation.h"
#include "push_batch.h"

#include "password_hash.h"
#include "school_year.h"

#include <QDateTime>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <optional>
#include <variant>

namespace {

// Upper bound for a requested per_page; a listing asked for with all=1 is not held to it.
constexpr int kMaxPerPage = 5000;

ApiResponse json(int status, const Json& body)
{
    return ApiResponse{status, devjson::bytes(body)};
}

ApiResponse message(int status, const std::string& text)
{
    return json(status, Json{{"message", text}});
}

// Laravel-style validation answer: the first problem as the message, every problem under its field.
ApiResponse invalid(const Json& errors)
{
    // Stays the message when no field holds a list that begins with a text.
    std::string first = "Data yang diberikan tidak valid.";
    for (const auto& [field, list] : errors.items())
        if (list.is_array() && !list.empty() && list[0].is_string()) {
            first = list[0].get<std::string>();
            break;
        }
    return json(422, Json{{"message", first}, {"errors", errors}});
}

// Local time with its offset, e.g. 2025-03-07T09:15:02+08:00.
std::string serverTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Qt writes an offset in ISODate form for a time that carries one, but not for a plain local
    // time, hence the conversion first.
    return devjson::ss(now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate));
}

// A trimmed text field of a body, empty when absent or not a text.
std::string trimmedText(const Json& body, const char* key)
{
    // A value of another type, such as a number, counts as absent, so the log-ins report it as a
    // missing field.
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return {};
    return devjson::ss(devjson::qs(it->get<std::string>()).trimmed());
}

// Like trimmedText() but keeps blanks at both ends; used for passwords, where a leading or
// trailing space is part of what must match.
std::string rawText(const Json& body, const char* key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The fallback serves for an absent parameter, for text that is no number and for a number too
// large for an int, since toInt() reports all three through ok.
int intParam(const QUrlQuery& query, const char* name, int fallback)
{
    bool ok = false;
    const int v = query.queryItemValue(QString::fromLatin1(name)).toInt(&ok);
    return ok ? v : fallback;
}

// The scheme is matched in any letter case. Trimming comes first, so a bare "Bearer " shrinks to 6
// characters, fails the length test and gives an empty token.
QString bearerToken(const ApiRequest& r)
{
    const QByteArray header = r.headers.value("authorization").trimmed();
    if (header.size() < 7 || qstrnicmp(header.constData(), "bearer ", 7) != 0)
        return {};
    return QString::fromLatin1(header.mid(7).trimmed());
}

} // namespace

DevApi::DevApi(DevStore& store, StoreWorker& worker, Options options)
    : m_store(store), m_worker(worker), m_options(options)
{
    // One core stays free for the event thread, which answers everything else.
    m_hashPool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    // Fields in order: path, method, access, handler, later, usesStore. A route sets either
    // handler, which returns its answer, or later, which returns a future. /ping turns usesStore
    // off and so is answered without a trip to the store's thread.
    m_routes = {
        {QStringLiteral("/ping"), "GET", Access::Public, &DevApi::ping, nullptr, false},
        {QStringLiteral("/counseling/desktop/ping"), "GET", Access::Public, &DevApi::desktopPing},
        {QStringLiteral("/counseling/desktop/login"), "POST", Access::Public, nullptr, &DevApi::desktopLogin},
        {QStringLiteral("/auth/login"), "POST", Access::Public, nullptr, &DevApi::tokenLogin},
        {QStringLiteral("/login"), "POST", Access::Public, nullptr, &DevApi::tokenLogin},
        {QStringLiteral("/counseling/desktop/sync-push"), "POST", Access::Counselor, &DevApi::syncPush},
        {QStringLiteral("/students"), "GET", Access::AnyUser, &DevApi::students},
        {QStringLiteral("/classes"), "GET", Access::AnyUser, &DevApi::classes},
        {QStringLiteral("/schedules"), "GET", Access::AnyUser, &DevApi::schedules},
        {QStringLiteral("/counseling-cases"), "GET", Access::Counselor, &DevApi::counselingCases},
        {QStringLiteral("/talent-assessments"), "GET", Access::Counselor, &DevApi::talentAssessments},
        {QStringLiteral("/counseling/ai/formulate"), "POST", Access::Counselor, &DevApi::formulate},
    };
    // Without this option the path is not in the table and gets a 404; desktopPing() reports the
    // same option as sync_pull, so a client can learn it beforehand.
    if (m_options.pullEndpoint)
        m_routes.push_back(
            {QStringLiteral("/counseling/desktop/sync-pull"), "GET", Access::Counselor, &DevApi::syncPull});
}

// Gives back either a finished response or a future of one, depending on the route.
DevApi::Answer DevApi::handle(const ApiRequest& request)
{
    static const QString prefix = QStringLiteral("/api");
    QString path = request.path;
    // "/api/ping//" becomes "/api/ping". The size test leaves a lone "/" in place.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The slash belongs to the test so that "/apix/ping" is not taken for an API path.
    if (!path.startsWith(prefix + QLatin1Char('/')))
        return message(404, "Endpoint tidak ditemukan.");
    // The leading slash stays, as the table's paths have one: "/api/ping" becomes "/ping".
    path = path.mid(prefix.size());

    const Route* match = nullptr;
    // Remembers that the path exists under another method, which makes the difference between 405
    // and 404 below.
    bool pathKnown = false;
    for (const auto& route : m_routes)
        if (route.path == path) {
            pathKnown = true;
            if (route.method == request.method)
                match = &route;
        }
    if (!match)
        return pathKnown ? message(405, "Metode " + request.method.toStdString() +
                                            " tidak didukung untuk endpoint ini.")
                         : message(404, "Endpoint tidak ditemukan.");
    // Comes before any handler runs, so an oversized body is refused without being parsed.
    if (request.body.size() > kMaxBodyBytes)
        return message(413, "Isi permintaan terlalu besar.");

    // Access is checked in answerOnStore(), which this path does not go through; the routes that
    // set later are the public log-ins.
    if (match->later)
        return (this->*(match->later))(request);
    if (!match->usesStore)
        return (this->*(match->handler))(request, DevStore::TokenOwner{});
    // The request and the route are copied into the task, because it runs on another thread and
    // may outlast the caller's reference.
    return m_worker.run([this, request, route = *match] { return onStore(request, route); });
}

// On the store's thread. A request that failed because the database stopped answering (a PostgreSQL
// server restarted) is answered once more on a new connection: what it changes is applied in one
// transaction, so it is applied whole once, or found applied (and skipped) when only the answer was lost.
ApiResponse DevApi::onStore(const ApiRequest& request, const Route& route)
{
    ApiResponse answer = answerOnStore(request, route);
    // A 500 while the connection still lives is returned as it stands, since a second run would
    // meet the same database. After a reconnect the whole request runs again, token check
    // included.
    if (answer.status == 500 && !m_store.alive()) {
        QString error;
        if (m_store.reconnect(&error))
            answer = answerOnStore(request, route);
    }
    return answer;
}

// A store call that found nothing because the database stopped answering is made once more on a new
// connection.
template <typename F> auto DevApi::reconnecting(F&& call)
{
    // For store calls made outside onStore(), that is, in the log-in chain. The result must test
    // false on failure, and the call may run twice.
    auto result = call();
    QString error;
    if (!result && !m_store.alive() && m_store.reconnect(&error))
        result = call();
    return result;
}

// Who calls, then the handler.
ApiResponse DevApi::answerOnStore(const ApiRequest& request, const Route& route)
{
    DevStore::TokenOwner caller;
    if (route.access != Access::Public) {
        // Keeps a failed lookup apart from an unknown token. The failure must become a 500, which
        // onStore() reacts to; a 401 would end the request there and tell a client with a valid
        // token that it is logged out.
        bool failed = false;
        const auto owner = m_store.tokenOwner(bearerToken(request), &failed);
        if (failed)
            return readFailure();
        if (!owner)
            return message(401, "Unauthenticated.");
        // A request without the header passes and works on the token's own school. The comparison
        // is on bytes, so "01" does not match school 1.
        if (request.headers.contains("x-school-id") &&
            request.headers.value("x-school-id").trimmed() != QByteArray::number(owner->schoolId))
            return message(403, "Token ini tidak berlaku untuk sekolah yang diminta (X-School-Id).");
        if (route.access == Access::Counselor && !owner->counselor)
            return message(403, "Akses ditolak: layanan ini khusus Guru Bimbingan dan Konseling.");
        caller = *owner;
    }
    // For a public route the caller is still a default-made TokenOwner, so its handler must not
    // rely on a school or user.
    return (this->*(route.handler))(request, caller);
}

// Public endpoints ----------------------------------------------------------------------------------

ApiResponse DevApi::ping(const ApiRequest&, const DevStore::TokenOwner&)
{
    return json(200, Json{{"status", "ok"},
                          {"message", "Tarvo Counselor dev server siap."},
                          {"service", "tarvo_devserver"},
                          {"version", "1.0.0"},
                          {"server_time", serverTime()}});
}

// Reads the school name from the store, so unlike ping() it runs on the store's thread.
ApiResponse DevApi::desktopPing(const ApiRequest&, const DevStore::TokenOwner&)
{
    return json(200, Json{{"status", "ok"},
                          {"message", "Layanan desktop BK siap."},
                          {"service", "tarvo_devserver"},
                          {"school", m_store.onlySchoolName()},
                          {"features", Json{{"sync_pull", m_options.pullEndpoint}, {"ai_formulate", true}}},
                          {"server_time", serverTime()}});
}

// Log-in -------------------------------------------------------------------------------------------

namespace {

ApiResponse tooManyAttempts(qint64 waitMs)
{
    // Rounded up, so the client is not told to return too early: 1500 ms gives 2 seconds, 1 ms
    // gives 1.
    const int secs = int((waitMs + 999) / 1000);
    ApiResponse r = message(429, "Terlalu banyak percobaan masuk yang gagal. Coba lagi dalam " +
                                     std::to_string(secs) + " detik.");
    r.retryAfterSecs = secs;
    return r;
}

} // namespace

QFuture<ApiResponse> DevApi::desktopLogin(const ApiRequest& request)
{
    const Json body = devjson::parse(request.body);
    if (!body.is_object())
        return QtFuture::makeReadyFuture(
            invalid(Json{{"body", Json::array({"Isi permintaan harus berupa objek JSON."})}}));
    const std::string username = trimmedText(body, "username");
    const std::string password = rawText(body, "password");
    // Both fields are checked before answering, so one reply can name both problems.
    Json errors = Json::object();
    if (username.empty())
        errors["username"] = Json::array({"Username wajib diisi."});
    if (password.empty())
        errors["password"] = Json::array({"Kata sandi wajib diisi."});
    if (!errors.empty())
        return QtFuture::makeReadyFuture(invalid(errors));
    return login(request, devjson::qs(username), devjson::qs(password), LoginShape::Desktop);
}

QFuture<ApiResponse> DevApi::tokenLogin(const ApiRequest& request)
{
    const Json body = devjson::parse(request.body);
    if (!body.is_object())
        return QtFuture::makeReadyFuture(
            invalid(Json{{"body", Json::array({"Isi permintaan harus berupa objek JSON."})}}));
    std::string identifier;
    // The first key with a non-blank text wins: a blank "login" with "username" set to "dewi"
    // gives "dewi". If all three are empty, the error is filed under "login".
    for (const char* key : {"login", "username", "email"})
        if (identifier.empty())
            identifier = trimmedText(body, key);
    const std::string password = rawText(body, "password");
    Json errors = Json::object();
    if (identifier.empty())
        errors["login"] = Json::array({"Username, e-mail, atau NIP wajib diisi."});
    if (password.empty())
        errors["password"] = Json::array({"Kata sandi wajib diisi."});
    if (!errors.empty())
        return QtFuture::makeReadyFuture(invalid(errors));
    return login(request, devjson::qs(identifier), devjson::qs(password), LoginShape::Token);
}

// The accounts are looked up and the token issued on the store's thread, the password hashes derived on
// the hashing pool; the throttle lives on the event thread, where the attempts arrive.
QFuture<ApiResponse> DevApi::login(const ApiRequest& request, const QString& identifier,
                                   const QString& password, LoginShape shape)
{
    // Copied out because the steps below run after this method has returned, when the request may
    // be gone.
    const QString address = request.peer;
    // Attempts count from the moment they arrive, so many sent at once cannot slip past the limit while
    // their hashes are worked out; the address is checked before the accounts are looked up.
    const qint64 arrived = QDateTime::currentMSecsSinceEpoch();
    // Each step returns a future of its own; unwrap() flattens the nesting, so the caller sees one
    // future that ends with the final response, whether an early refusal or a session.
    return m_worker
        .run([this, identifier] { return reconnecting([&] { return m_store.loginCandidates(identifier); }); })
        .then(&m_context,
              [this, identifier, password, address, shape,
               arrived](std::optional<std::vector<DevStore::LoginCandidate>> found) -> QFuture<ApiResponse> {
                  // No value means the read failed; an empty list is a valid result, a name
                  // without an account, and goes on to the password check.
                  if (!found)
                      return QtFuture::makeReadyFuture(readFailure());
                  std::vector<DevStore::LoginCandidate> candidates = std::move(*found);
                  // An account is counted under its id, so its user name, e-mail and NIP share one limit; a
                  // name that matches no account is counted under the name.
                  const QString account =
                      candidates.empty() ? QStringLiteral("name:") + identifier.toLower()
                                         : QStringLiteral("user:%1").arg(candidates.front().account.userId);
                  // Tested before begin() and before any hashing, so a blocked attempt is not
                  // counted again and costs no work on the pool.
                  if (const qint64 wait = m_throttle.waitMs(account, address, arrived); wait > 0)
                      return QtFuture::makeReadyFuture(tooManyAttempts(wait));
                  // Opens the attempt under this account and address; checkPassword() closes it
                  // with failed() or succeeded() under the same pair.
                  m_throttle.begin(account, address, arrived);
                  return checkPassword(std::move(candidates), account, address, password, shape);
              })
        .unwrap();
}

QFuture<ApiResponse> DevApi::checkPassword(std::vector<DevStore::LoginCandidate> candidates,
                                           const QString& account, const QString& address,
                                           const QString& password, LoginShape shape)
{
    // Kept in the order of the candidates, so the index the pool returns also picks the account.
    QStringList hashes;
    for (const auto& c : candidates)
        hashes.append(c.passwordHash);
    // Password and hashes are captured by value, as the task runs on a pool thread. The result is
    // the index of the first hash that matches, or -1.
    QFuture<int> match = QtConcurrent::run(&m_hashPool, [password, hashes] {
        for (int i = 0; i < hashes.size(); ++i)
            if (password_hash::verify(password, hashes[i]))
                return i;
        if (hashes.isEmpty())
            password_hash::burnOneVerification(password); // an unknown name takes as long as a wrong password
        return -1;
    });
    return match
        .then(&m_context,
              [this, candidates, account, address, shape](int index) -> QFuture<ApiResponse> {
                  if (index < 0) {
                      m_throttle.failed(account, address, QDateTime::currentMSecsSinceEpoch());
                      return QtFuture::makeReadyFuture(message(401, "Username atau kata sandi salah."));
                  }
                  m_throttle.succeeded(account, address);
                  const DevStore::Account user = candidates[size_t(index)].account;
                  // Issuing the token touches the database, so the work returns to the store's
                  // thread.
                  return m_worker.run([this, user, shape] { return issueSession(user, shape); });
              })
        .unwrap();
}

// On the store's thread: the token and the answer of a successful log-in.
ApiResponse DevApi::issueSession(const DevStore::Account& user, LoginShape shape)
{
    // This step does not pass through onStore(), so it brings its own retry after a lost
    // connection.
    const auto token = reconnecting([&] { return m_store.issueToken(user); });
    if (!token)
        return message(500, "Token sesi tidak dapat dibuat.");
    const std::string expires = devjson::ss(token->expiresAt.toString(Qt::ISODate));
    // The desktop shape nests everything under "data" and adds the school record; the token shape
    // is flat and has no school.
    if (shape == LoginShape::Desktop)
        return json(200, Json{{"status", "success"},
                              {"message", "Login berhasil."},
                              {"data", Json{{"user", user.record},
                                            {"school", m_store.school(user.schoolId)},
                                            {"token", devjson::ss(token->token)},
                                            {"token_type", "Bearer"},
                                            {"expires_at", expires}}}});
    return json(200, Json{{"message", "Login berhasil."},
                          {"token", devjson::ss(token->token)},
                          {"token_type", "Bearer"},
                          {"expires_at", expires},
                          {"user", user.record}});
}

// Sync ----------------------------------------------------------------------------------------------

ApiResponse DevApi::syncPush(const ApiRequest& request, const DevStore::TokenOwner& caller)
{
    auto parsed = push::parse(request.body);
    // A batch that cannot be parsed is answered here, before the store is touched.
    if (const auto* error = std::get_if<push::Error>(&parsed))
        return json(422, Json{{"status", "error"}, {"message", error->message}, {"errors", error->errors}});

    DevStore::PushSummary summary;
    QString storageError;
    QString refused;
    // On failure, a filled refused means the store declined the batch, answered 409 and not
    // retried. Otherwise it is a storage error, whose 500 lets onStore() reconnect and apply the
    // batch again.
    if (!m_store.applyPush(std::get<push::Batch>(parsed), caller, &summary, &storageError, &refused)) {
        // Refused whole: the desk keeps every item of it and nothing is lost.
        if (!refused.isEmpty())
            return json(409, Json{{"status", "error"}, {"message", devjson::ss(refused)}});
        return json(500, Json{{"status", "error"},
                              {"message", "Gagal menyimpan data: " + devjson::ss(storageError)}});
    }
    std::string text = std::to_string(summary.applied) + " item diterapkan, " +
                       std::to_string(summary.skipped) + " item sudah pernah diterapkan";
    // With 3 applied, 1 skipped and 2 deferred, all three counts appear in the sentence; with none
    // deferred, the last part is left out. Released items are reported just as a field.
    if (summary.deferred > 0)
        text += ", " + std::to_string(summary.deferred) + " item menunggu data yang dirujuknya";
    text += ".";
    return json(200, Json{{"status", "success"},
                          {"message", text},
                          {"applied", summary.applied},
                          {"skipped", summary.skipped},
                          {"deferred", summary.deferred},
                          {"released", summary.released},
                          {"results", summary.results}});
}

ApiResponse DevApi::syncPull(const ApiRequest&, const DevStore::TokenOwner& caller)
{
    // The stored records are compact JSON already; the answer is put together without re-encoding them.
    QByteArray out;
    // A starting size that spares repeated growth; a larger answer still grows the buffer.
    out.reserve(512 * 1024);
    out += R"({"status":"success","data":{)";
    // Each part ends with a comma, including the last setting further down; the chop after the
    // loops relies on that.
    for (const auto& name : demo::collectionNames()) {
        const auto list = m_store.collectionJson(caller.schoolId, name);
        // One failed read drops everything gathered so far, so a client gets the complete pull or
        // an error.
        if (!list)
            return readFailure();
        out += '"';
        out += name.c_str();
        out += "\":";
        out += *list;
        out += ',';
    }
    // Point records of this school year and the one before.
    const auto pointRecords =
        m_store.pointRecordsJson(caller.schoolId, school_year::pointRecordsFrom(QDate::currentDate()));
    if (!pointRecords)
        return readFailure();
    out += R"("point_records":)";
    out += *pointRecords;
    out += ',';
    for (const char* name : {"school_kop", "letter_templates"}) {
        const auto setting = m_store.settingJson(caller.schoolId, name);
        if (!setting)
            return readFailure();
        out += '"';
        out += name;
        out += "\":";
        out += *setting;
        out += ',';
    }
    // Removes the comma after the last setting, which would make the JSON invalid.
    out.chop(1);
    // Closes the data object and opens the time's string. The time is added unescaped, which works
    // because it has no quotes or backslashes.
    out += R"(},"server_time":")";
    out += QByteArray::fromStdString(serverTime());
    out += "\"}";
    return ApiResponse{200, out};
}

// A failed read is answered 500, never as an empty list the desk would store.
ApiResponse DevApi::readFailure()
{
    // The status matters beyond the client: onStore() looks for 500 before it tests the connection
    // and tries again.
    return message(500, "Gagal membaca data dari basis data server.");
}

// Lists of the fallback pull ------------------------------------------------------------------------

ApiResponse DevApi::page(int schoolId, const std::string& collection, const QUrlQuery& query,
                         int defaultPerPage)
{
    const auto count = m_store.collectionCount(schoolId, collection);
    if (!count)
        return readFailure();
    const int total = *count;
    const bool all = query.queryItemValue(QStringLiteral("all")) == QLatin1String("1") ||
                     query.queryItemValue(QStringLiteral("all")) == QLatin1String("true");
    // With all=1 the page is as large as the collection, but at least 1, because the next line
    // divides by it. Otherwise per_page=0 becomes 1 and 9000 becomes 5000.
    const int perPage =
        all ? std::max(total, 1) : std::clamp(intParam(query, "per_page", defaultPerPage), 1, kMaxPerPage);
    // Division rounded up: 101 records at 50 per page give 150 / 50 = 3 pages. An empty collection
    // still has one page, which keeps the clamp's range valid.
    const int lastPage = std::max(1, (total + perPage - 1) / perPage);
    // A page past the end gives the last one: page=9 of 3 is answered as page 3, starting at
    // offset 100 with 50 per page.
    const int current = all ? 1 : std::clamp(intParam(query, "page", 1), 1, lastPage);

    const auto list = m_store.collectionJson(schoolId, collection, (current - 1) * perPage, perPage);
    if (!list)
        return readFailure();
    QByteArray out(R"({"data":)");
    out += *list;
    out += R"(,"meta":)";
    // Reports the values used after clamping, which may differ from those requested.
    out += devjson::bytes(
        Json{{"current_page", current}, {"per_page", perPage}, {"total", total}, {"last_page", lastPage}});
    out += '}';
    return ApiResponse{200, out};
}

ApiResponse DevApi::students(const ApiRequest& request, const DevStore::TokenOwner& caller)
{
    return page(caller.schoolId, "students", request.query, 50);
}

ApiResponse DevApi::counselingCases(const ApiRequest& request, const DevStore::TokenOwner& caller)
{
    return page(caller.schoolId, "cases", request.query, 15);
}

// Sends the whole collection under "data", without paging or meta.
ApiResponse DevApi::wrappedList(int schoolId, const std::string& collection)
{
    const auto list = m_store.collectionJson(schoolId, collection);
    if (!list)
        return readFailure();
    return ApiResponse{200, QByteArray(R"({"data":)") + *list + '}'};
}

ApiResponse DevApi::classes(const ApiRequest&, const DevStore::TokenOwner& caller)
{
    return wrappedList(caller.schoolId, "classes");
}

// Answers the bare list without a "data" wrapper, unlike classes(); a client has to read the two
// differently.
ApiResponse DevApi::schedules(const ApiRequest&, const DevStore::TokenOwner& caller)
{
    const auto list = m_store.collectionJson(caller.schoolId, "schedules");
    if (!list)
        return readFailure();
    return ApiResponse{200, *list};
}

ApiResponse DevApi::talentAssessments(const ApiRequest&, const DevStore::TokenOwner& caller)
{
    return wrappedList(caller.schoolId, "assessments");
}

// Counseling assistant ------------------------------------------------------------------------------

ApiResponse DevApi::formulate(const ApiRequest& request, const DevStore::TokenOwner&)
{
    // Uses nothing from the store, yet takes the same route through its thread, where the
    // counselor's token is checked.
    const Json body = devjson::parse(request.body);
    if (!body.is_object())
        return invalid(Json{{"body", Json::array({"Isi permintaan harus berupa objek JSON."})}});
    formulation::Request r;
    r.studentName = trimmedText(body, "student_name");
    r.category = trimmedText(body, "category");
    r.title = trimmedText(body, "title");
    r.description = trimmedText(body, "description");
    // Taken just when the JSON value is an integer; "12" as text or 12.5 leaves the request's
    // default in place.
    if (const auto it = body.find("points"); it != body.end() && it->is_number_integer())
        r.points = it->get<long long>();
    // Missing or blank text fields are passed on as empty strings and not refused with a 422.
    return json(
        200, Json{{"status", "success"}, {"source", "tarvo_devserver"}, {"data", formulation::formulate(r)}});
}
