/*
 * Tests whether a counseling server can be reached and signs a counselor in to it. Both jobs walk
 * a fixed list of paths under the normalized address and stop at the first answer that counts. A
 * login answer goes through interpretLoginAnswer, which knows two JSON shapes and otherwise yields
 * a refusal text; an accepted one goes to _completeSuccessfulLogin, which fills the members, saves
 * the session and then runs the first sync. Outcomes travel as JSON maps from resultMap, with a
 * message for the user when something fails.
 */
#include "api_service.h"

#include "api_service_detail.h"
#include "offline_store.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>

using namespace api_detail;

// ---------------------------------------------------------------------------------------------------------
// Connection test

QCoro::Task<Json> ApiService::testConnection(QString address)
{
    // The service can be destroyed while a request is awaited. The QPointer then turns null, and
    // the coroutine must leave before it touches a member again.
    QPointer<ApiService> self(this);
    const QString base = normalizeApiUrl(address);
    QElapsedTimer stopwatch;
    stopwatch.start();
    const Http::Headers headers = {{"Accept", "application/json"}, {"User-Agent", kUserAgent}};
    std::optional<Http::Response> lastFailure;
    // Counterpart of lastFailure: that one keeps the latest request without an answer, this one
    // the latest answer that did not count. Together they choose the message after the loop.
    std::optional<int> lastStatus;

    auto finish = [&](bool success, const QString& message) {
        Json r = resultMap(success, message);
        r["latency_ms"] = stopwatch.elapsed();
        return r;
    };

    for (const char* path : {"/ping", "/counseling/desktop/ping", "/counseling-cases"}) {
        const QString url = base + QLatin1String(path);
        const int limit = _timeouts.connectionTest;
        const int connect = _timeouts.connect;
        const Http::Response r = co_await Http::send(_httpClient(), "GET", url, headers, {}, limit, connect);
        if (!self)
            co_return resultMap(false, {});
        if (!r.answered) {
            lastFailure = r;
            continue;
        }
        // Connected means a 200 whose body parses as JSON. An HTML page with status 200 falls
        // through to lastStatus below, while a 200 body that is neither HTML nor JSON moves on to
        // the next path and leaves no trace.
        if (r.status == 200 && !r.isHtml()) {
            Json data = r.json();
            if (data.is_discarded())
                continue;
            const qint64 ms = stopwatch.elapsed();
            _isOnline = true;
            notify();
            Json result = resultMap(true, QStringLiteral("Terhubung (%1 ms) — API Siap Digunakan").arg(ms));
            result["latency_ms"] = ms;
            result["server_data"] = std::move(data);
            co_return result;
        }
        // The probes carry no token, so 401 or 403 shows a live route that wants a login, and 405
        // one that wants another method. A 401 with a JSON body from /counseling-cases therefore
        // counts as connected.
        if ((r.status == 401 || r.status == 403 || r.status == 405) && !r.isHtml()) {
            const qint64 ms = stopwatch.elapsed();
            _isOnline = true;
            notify();
            Json result =
                resultMap(true, QStringLiteral("Terhubung (%1 ms) — API Server Siap Digunakan").arg(ms));
            result["latency_ms"] = ms;
            co_return result;
        }
        lastStatus = r.status;
    }

    QString message;
    // A request without an answer outweighs a status code: a timeout on the first path followed by
    // 404 on the other two still gives the timeout message.
    if (lastFailure) {
        switch (lastFailure->failure) {
        case Http::Failure::Timeout:
            message =
                QStringLiteral("Koneksi ke %1 timeout (> 20 detik). Periksa stabilitas jaringan internet.")
                    .arg(base);
            break;
        case Http::Failure::Network:
            message = QStringLiteral(
                          "Tidak dapat menghubungi server %1. Periksa koneksi internet atau nama domain.")
                          .arg(base);
            break;
        default:
            message = QStringLiteral("Gagal terhubung ke %1: %2").arg(base, lastFailure->errorText);
        }
    } else if (lastStatus) {
        message = QStringLiteral("Server merespons kode HTTP %1 (Endpoint belum siap).").arg(*lastStatus);
    } else {
        // Reached only when all three paths answered 200 with a body that is neither HTML nor
        // JSON, the one case that sets neither variable.
        message = QStringLiteral("Gagal terhubung ke %1.").arg(base);
    }
    _isOnline = false;
    notify();
    co_return finish(false, message);
}

// ---------------------------------------------------------------------------------------------------------
// Login

QCoro::Task<Json> ApiService::login(QString address, QString userName, QString password)
{
    QPointer<ApiService> self(this);
    const QString base = normalizeApiUrl(address);
    // The address is taken over before the first request, so it stays in place even when the login
    // fails.
    _apiUrl = base;
    const std::string name = json::ss(userName.trimmed());
    const Http::Headers headers = {
        {"Content-Type", "application/json"}, {"Accept", "application/json"}, {"User-Agent", kUserAgent}};

    // The first path takes only a username and a password. The other two get the same name under
    // three keys, so a server can read whichever one it knows, plus a device name.
    Json first = Json::object();
    first["username"] = name;
    first["password"] = json::ss(password);
    Json later = Json::object();
    later["login"] = name;
    later["username"] = name;
    later["email"] = name;
    later["password"] = json::ss(password);
    later["device_name"] = "tarvo_counselor_windows";
    // From here on the request bodies carry the password; reading this parameter further down
    // would give an empty text.
    password.fill(QLatin1Char(' '));
    password.clear();

    struct Attempt {
        const char* path;
        QByteArray body;
    };
    Attempt attempts[] = {{"/counseling/desktop/login", bodyOf(first)},
                          {"/auth/login", bodyOf(later)},
                          {"/login", bodyOf(later)}};
    first = nullptr;
    later = nullptr;

    std::optional<Http::Response> used;
    std::optional<Http::Response> lastFailure;
    for (auto& attempt : attempts) {
        const QString url = base + QLatin1String(attempt.path);
        const QByteArray body = attempt.body;
        const int limit = _timeouts.login;
        const int connect = _timeouts.connect;
        const Http::Response r =
            co_await Http::send(_httpClient(), "POST", url, headers, body, limit, connect);
        if (!self)
            co_return resultMap(false, {});
        if (!r.answered) {
            lastFailure = r;
            continue;
        }
        // These answers are taken to mean that the path is not served here, and the next one is
        // tried. Any other JSON answer ends the loop, refusals included: a 401 with JSON from the
        // first path is final and the password is not sent to /auth/login.
        if (r.isHtml() || r.status == 404 || r.status == 405 || r.json().is_discarded())
            continue;
        used = r;
        break;
    }
    // Has to wait until the loop is over, because each attempt takes its body from this array.
    for (auto& attempt : attempts)
        attempt.body.fill(0);

    // Only a request without an answer adds a cause to the message; three 404 answers leave the
    // bare sentence.
    if (!used) {
        QString message = QStringLiteral("Gagal melakukan login ke %1").arg(base);
        if (lastFailure && lastFailure->failure == Http::Failure::Timeout)
            message += QStringLiteral(": Waktu koneksi habis (timeout > 18 detik).");
        else if (lastFailure)
            message += QStringLiteral(": ") + lastFailure->errorText;
        co_return resultMap(false, message);
    }

    bool completed = false;
    QString token;
    Json user, school;
    Json refusal = interpretLoginAnswer(*used, completed, token, user, school);
    if (!completed)
        co_return refusal;
    co_return co_await _completeSuccessfulLogin(base, token, user, school);
}

// Checks in a fixed order: the wrapped shape (status "success" with a data object), the flat shape
// (token and user at the top level), then the refusals by status code. `completed` is the only
// sign of success. The token may already be written when the role check refuses, whereas user and
// school are set just before `completed` turns true.
Json ApiService::interpretLoginAnswer(const Http::Response& answer, bool& completed, QString& token,
                                      Json& user, Json& school)
{
    completed = false;
    const Json body = answer.json();
    const int status = answer.status;
    auto processingError = [](const QString& what) {
        return resultMap(false, QStringLiteral("Terjadi kesalahan saat memproses data pengguna: ") + what);
    };
    auto refused = [](const Json& u, const QString& role) {
        const QString name = json::qs(json::firstText(u, {"name"}, ""));
        return resultMap(
            false,
            QStringLiteral("Akses Ditolak: Pengguna %1 (%2) bukan Guru Bimbingan Konseling (Counselor).")
                .arg(name, role));
    };
    // Empty when the token is usable, else what is wrong with it.
    auto tokenText = [](const Json& t, QString& out) -> QString {
        if (!t.is_string())
            return QStringLiteral("token sesi bukan teks");
        if (!usableToken(t.get_ref<const std::string&>()))
            return QStringLiteral("token sesi memuat karakter kontrol");
        out = json::qs(t.get<std::string>());
        return {};
    };

    const bool isObject = body.is_object();
    // The object test must come first, since value() throws on JSON that is not an object. Once
    // this shape matches, a missing user or a bad token ends in an error and the flat shape is not
    // tried.
    if (status == 200 && isObject && body.value("status", Json()) == Json("success") &&
        body.contains("data") && body["data"].is_object()) {
        const Json& data = body["data"];
        if (!data.contains("user") || !data["user"].is_object())
            return processingError(QStringLiteral("data pengguna tidak ada dalam jawaban server"));
        const Json& u = data["user"];
        if (const QString wrong = tokenText(data.value("token", Json()), token); !wrong.isEmpty())
            return processingError(wrong);
        const QString role = lowerText(present(u, "role"));
        const QString position = lowerText(present(u, "position"));
        // Either an accepted role or an accepted position is enough.
        if (!acceptedRole(role) && !acceptedPosition(position))
            return refused(u, role);
        user = u;
        school = data.contains("school") && data["school"].is_object() ? data["school"] : Json(nullptr);
        completed = true;
        return {};
    }
    if (status == 200 && isObject && present(body, "token") && body.contains("user") &&
        body["user"].is_object()) {
        const Json& u = body["user"];
        if (const QString wrong = tokenText(body["token"], token); !wrong.isEmpty())
            return processingError(wrong);
        const Json* employee = present(u, "employee");
        const Json* s = present(u, "school");
        QStringList roles;
        if (const Json* list = present(u, "roles"); list && list->is_array())
            for (const auto& r : *list)
                roles.append(lowerText(&r));
        QString role = lowerText(present(u, "role"));
        // primary_role steps in only when no role is present; a role that is there but gives an
        // empty text stays empty. The position below follows the same rule, with the employee
        // record as its fallback.
        if (role.isEmpty() && !present(u, "role"))
            role = lowerText(present(u, "primary_role"));
        QString position = lowerText(present(u, "position"));
        if (!present(u, "position") && employee && employee->is_object())
            position = lowerText(present(*employee, "position"));
        const bool accepted = acceptedRole(role) || std::any_of(roles.begin(), roles.end(), acceptedRole) ||
                              acceptedPosition(position);
        if (!accepted)
            return refused(u, role);

        // The flat answer is reshaped into one record with name and nip at its top level, where
        // _completeSuccessfulLogin reads them. The wrapped shape keeps its user as sent.
        Json record = Json::object();
        record["id"] = valueOr(u, "id", nullptr);
        record["name"] = valueOr(u, "name", nullptr);
        record["email"] = valueOr(u, "email", nullptr);
        record["username"] = valueOr(u, "username", nullptr);
        // The list goes before the single role: "teacher" and "counselor" store "counselor",
        // "teacher" and "staff" store "teacher", and an empty list stores the single role.
        const QString storedRole = roles.contains(QStringLiteral("counselor")) ? QStringLiteral("counselor")
                                   : !roles.isEmpty()                          ? roles.first()
                                                                               : role;
        record["role"] = json::ss(storedRole);
        Json nip = "-";
        if (employee && employee->is_object() && present(*employee, "nip"))
            nip = (*employee)["nip"];
        else if (present(u, "nip"))
            nip = u["nip"];
        record["nip"] = nip;
        record["position"] =
            position.isEmpty() ? std::string("Guru Bimbingan Konseling") : json::ss(position);
        user = std::move(record);
        school = s && s->is_object() ? *s : Json(nullptr);
        completed = true;
        return {};
    }
    // The server's own message comes first, then the first validation error, then the fixed text.
    if (status == 401 || status == 422) {
        if (isObject && present(body, "message"))
            return resultMap(false, messageOf(body));
        if (isObject && body.contains("errors") && body["errors"].is_object() && !body["errors"].empty()) {
            // Only the first entry is looked at: {"errors":{"username":["wajib diisi"]}} gives
            // "wajib diisi". An entry without a text form is shown as dumped JSON, and one that is
            // not a filled array leads to the fixed text.
            const Json& firstValue = body["errors"].begin().value();
            if (firstValue.is_array() && !firstValue.empty()) {
                const Json& msg = firstValue[0];
                return resultMap(false, json::qs(json::textOf(msg).value_or(json::dump(msg))));
            }
        }
        return resultMap(false, QStringLiteral("Username atau kata sandi tidak valid."));
    }
    if (status == 403) {
        if (isObject && present(body, "message"))
            return resultMap(false, messageOf(body));
        return resultMap(false,
                         QStringLiteral("Akses ditolak: Hanya Guru Bimbingan Konseling yang dapat masuk."));
    }
    // Also takes a 200 that matched neither shape, such as one with only a message.
    if (isObject && present(body, "message"))
        return resultMap(false, messageOf(body));
    return resultMap(false, QStringLiteral("Gagal login (HTTP %1). Periksa kembali data Anda.").arg(status));
}

// Arguments are taken by value, so they live in the coroutine and remain usable after each await,
// even if the service is gone.
QCoro::Task<Json> ApiService::_completeSuccessfulLogin(QString address, QString token, Json user, Json school)
{
    QPointer<ApiService> self(this);
    _token = token;
    _user = user;
    _school = school;
    _counselorName = json::qs(json::firstText(user, {"name"}, "Guru BK"));
    _counselorNip = json::qs(json::firstText(user, {"nip"}, "19771212200412"));
    // A school without a name, or a null one, leaves the previous school name in place.
    if (auto name = json::firstTextOpt(school, {"name"}))
        _schoolName = json::qs(*name);
    _isLoggedIn = true;
    _isOnline = true;

    Json session = Json::object();
    session["token"] = json::ss(token);
    session["api_url"] = json::ss(address);
    session["user"] = user;
    session["school"] = school;
    // The session is stored before listeners are notified and before the sync starts.
    co_await _store.saveAuthSession(session);
    if (!self)
        co_return resultMap(false, {});
    notify();
    // The outcome of the first sync does not affect the login, which is reported as successful
    // either way. Nothing after this await touches a member, so no further check of `self` is
    // needed.
    const SyncResult firstSync = co_await syncData();
    Q_UNUSED(firstSync);
    Json result = resultMap(true, QStringLiteral("Login berhasil sebagai Konselor Sekolah."));
    result["user"] = user;
    co_return result;
}
