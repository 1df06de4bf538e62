#include "api_service.h"

#include "services/local_backups.h"
#include "services/offline_store.h"
#include "utils/clock.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace {

const QByteArray kUserAgent = "TarvoCounselor/1.0.1 (Windows Desktop)";

QByteArray bodyOf(const Json& value)
{
    const std::string text = json::dump(value);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString lowerText(const Json* value)
{
    if (!value || value->is_null())
        return {};
    if (auto t = json::textOf(*value))
        return json::qs(*t).toLower();
    return json::qs(json::dump(*value)).toLower();
}

bool acceptedRole(const QString& role)
{
    static const QStringList roles = {QStringLiteral("counselor"), QStringLiteral("guru_bk"),
                                      QStringLiteral("superadmin"), QStringLiteral("admin_sekolah")};
    return roles.contains(role);
}

bool acceptedPosition(const QString& position)
{
    return position.contains(QLatin1String("bk")) || position.contains(QLatin1String("konseling"))
           || position.contains(QLatin1String("counselor"));
}

Json resultMap(bool success, const QString& message)
{
    Json r = Json::object();
    r["success"] = success;
    r["message"] = json::ss(message);
    return r;
}

// A value present and not null.
const Json* present(const Json& record, const char* key)
{
    const Json* v = json::lookup(record, key);
    return v && !v->is_null() ? v : nullptr;
}

Json valueOr(const Json& record, const char* key, Json fallback)
{
    if (const Json* v = present(record, key))
        return *v;
    return fallback;
}

// The `message` of an answer as text.
QString messageOf(const Json& body)
{
    const Json& m = body["message"];
    return json::qs(json::textOf(m).value_or(json::dump(m)));
}

std::string idText(const Json& id)
{
    if (auto t = json::textOf(id))
        return *t;
    return json::dump(id);
}

// A session token goes into a header line of every request: one with a control character (a line break
// above all) would add headers of its own, so it is no token.
bool usableToken(const std::string& token)
{
    return std::none_of(token.begin(), token.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

// The list in a fallback answer: `data` when it is a list, the body when it is one; objects only.
// A body that is not JSON at all (cut, garbled, nested too deep) gives no list: the collection keeps its
// local content rather than being emptied by a broken answer.
std::optional<Json> fallbackList(const Http::Response& r)
{
    Json out = Json::array();
    const Json body = r.json();
    if (body.is_discarded())
        return std::nullopt;
    const Json* list = nullptr;
    if (body.is_object() && body.contains("data") && body["data"].is_array())
        list = &body["data"];
    else if (body.is_array())
        list = &body;
    if (list)
        json::forEachObject(*list, [&](const Json& e) { out.push_back(e); });
    return out;
}

} // namespace

ApiService::ApiService(OfflineStore& store, QObject* parent) : QObject(parent), _store(store)
{
    _initService();
}

ApiService::~ApiService()
{
    dispose();
}

void ApiService::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    delete _client;
    _client = nullptr;
}

void ApiService::notify()
{
    if (!_disposed)
        emit changed();
}

void ApiService::_createHttpClient()
{
    _client = new QNetworkAccessManager(this);
    // TLS certificates are validated by Qt's defaults; errors are never ignored.
    _client->setTransferTimeout(_timeouts.connect);
}

QNetworkAccessManager* ApiService::_httpClient()
{
    if (_disposed)
        return nullptr;
    if (!_client)
        _createHttpClient();
    return _client;
}

QString ApiService::normalizeApiUrl(const QString& url)
{
    QString s = url.trimmed();
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    if (s.endsWith(QLatin1String("/api")))
        return s;
    return s + QStringLiteral("/api");
}

Http::Headers ApiService::_headers() const
{
    Http::Headers h = {{"Content-Type", "application/json"}, {"Accept", "application/json"}, {"User-Agent", kUserAgent}};
    if (_token)
        h.append({"Authorization", "Bearer " + _token->toUtf8()});
    if (_school.is_object()) {
        if (const Json* id = present(_school, "id"))
            h.append({"X-School-Id", QByteArray::fromStdString(idText(*id))});
    }
    return h;
}

// ---------------------------------------------------------------------------------------------------------
// Session

QCoro::Task<void> ApiService::_initService()
{
    QPointer<ApiService> self(this);
    co_await _store.init();
    if (!self)
        co_return;
    const std::optional<Json> session = co_await _store.getAuthSession();
    if (!self)
        co_return;
    // A file without a token (emptied, older, edited by hand) or with one that is no token is no session.
    const Json* savedToken = session && session->is_object() ? json::lookup(*session, "token") : nullptr;
    if (savedToken && savedToken->is_string() && usableToken(savedToken->get_ref<const std::string&>())) {
        const Json& s = *session;
        _token = json::qs(savedToken->get<std::string>());
        if (const Json* url = present(s, "api_url"); url && url->is_string())
            _apiUrl = json::qs(url->get<std::string>());
        _user = valueOr(s, "user", nullptr);
        _school = valueOr(s, "school", nullptr);
        if (auto name = json::firstTextOpt(_user, {"name"}))
            _counselorName = json::qs(*name);
        if (auto nip = json::firstTextOpt(_user, {"nip"}))
            _counselorNip = json::qs(*nip);
        if (auto school = json::firstTextOpt(_school, {"name"}))
            _schoolName = json::qs(*school);
        _isLoggedIn = true;
        _restored = true;
        notify();
        emit restoreFinished();
        const QString address = _apiUrl;
        const Json test = co_await testConnection(address);
        if (!self)
            co_return;
        _isOnline = test.value("success", false);
        notify();
        co_return;
    }
    _restored = true;
    emit restoreFinished();
}

QCoro::Task<void> ApiService::whenRestored()
{
    QPointer<ApiService> self(this);
    while (self && !_restored)
        co_await qCoro(this, &ApiService::restoreFinished);
}

QCoro::Task<void> ApiService::logout()
{
    _token.reset();
    _user = nullptr;
    _school = nullptr;
    _isLoggedIn = false;
    QPointer<ApiService> self(this);
    co_await _store.clearAuthSession();
    if (self)
        notify();
}

QCoro::Task<void> ApiService::clearLocalDatabase(bool keepSession)
{
    QPointer<ApiService> self(this);
    co_await _store.clearAllLocalData(keepSession);
    if (!self)
        co_return;
    if (!keepSession) {
        _token.reset();
        _user = nullptr;
        _school = nullptr;
        _isLoggedIn = false;
    }
    notify();
}

QCoro::Task<Json> ApiService::backupLocalDatabaseNow()
{
    QPointer<ApiService> self(this);
    // The copy is taken from the file, so the newest change is written first.
    co_await _store._persistDb();
    if (!self)
        co_return Json{{"success", false}, {"message", ""}};
    QString error;
    const QString path = _store.backups().snapshot(true, &error);
    if (path.isEmpty())
        co_return Json{{"success", false},
                       {"message", json::ss(QStringLiteral("Cadangan gagal dibuat: %1")
                                                .arg(error.isEmpty() ? QStringLiteral("database lokal belum ada")
                                                                     : error))}};
    co_return Json{{"success", true},
                   {"message", json::ss(QStringLiteral("Cadangan data lokal dibuat: %1")
                                            .arg(LocalBackups::label(LocalBackups::describe(path), false)))},
                   {"path", json::ss(path)}};
}

QCoro::Task<Json> ApiService::restoreLocalDatabase(QString backupFile, bool keepUnsentChanges)
{
    QPointer<ApiService> self(this);
    QFuture<std::optional<Json>> reading = QtConcurrent::run(&LocalBackups::readDatabase, backupFile);
    std::optional<Json> restored = co_await reading;
    if (!self)
        co_return Json{{"success", false}, {"message", ""}};
    if (!restored)
        co_return Json{{"success", false},
                       {"message", "Berkas ini tidak dapat dibaca sebagai database Tarvo Counselor. Tidak ada data "
                                   "yang diubah."}};
    const bool written = co_await _store.restoreDatabase(std::move(*restored), keepUnsentChanges);
    if (!self)
        co_return Json{{"success", false}, {"message", ""}};
    notify();
    if (!written)
        co_return Json{{"success", false},
                       {"message", "Data dipulihkan di layar, tetapi belum tersimpan ke disk: "
                                       + _store.lastWriteResult().error.toStdString()}};
    co_return Json{{"success", true}, {"message", "Data lokal berhasil dipulihkan dari cadangan."}};
}

// ---------------------------------------------------------------------------------------------------------
// Reads

Json ApiService::casesList() const { return _store.cases(); }
Json ApiService::atRiskList() const { return _store.atRisk(); }
Json ApiService::studentsList() const { return _store.students(); }
Json ApiService::classesList() const { return _store.classes(); }
Json ApiService::schedulesList() const { return _store.schedules(); }
Json ApiService::assessmentsList() const { return _store.assessments(); }
Json ApiService::dailyJournalsList() const { return _store.dailyJournals(); }
int ApiService::pendingCount() const { return _store.pendingCount(); }
std::optional<QString> ApiService::lastSyncedAt() const { return _store.lastSyncedAt(); }
Json ApiService::schoolKop() const { return _store.schoolKop(); }
std::optional<QString> ApiService::getLetterTemplate(const QString& key) const { return _store.getLetterTemplate(key); }

QCoro::Task<void> ApiService::saveLetterTemplate(QString key, QString text)
{
    QPointer<ApiService> self(this);
    co_await _store.saveLetterTemplate(key, text);
    if (self)
        notify();
}

QCoro::Task<void> ApiService::resetLetterTemplate(QString key)
{
    QPointer<ApiService> self(this);
    co_await _store.resetLetterTemplate(key);
    if (self)
        notify();
}

namespace {
template <typename Model> std::vector<Model> typed(const Json& list)
{
    std::vector<Model> out;
    out.reserve(list.size());
    for (const auto& record : list)
        out.push_back(Model::fromJson(record));
    return out;
}
} // namespace

std::vector<CounselingCaseModel> ApiService::getCases() const { return typed<CounselingCaseModel>(_store.cases()); }
std::vector<ReferralModel> ApiService::getReferrals() const { return typed<ReferralModel>(_store.referrals()); }
std::vector<AppointmentModel> ApiService::getAppointments() const
{
    return typed<AppointmentModel>(_store.appointments());
}
std::vector<ParentCallModel> ApiService::getParentCalls() const { return typed<ParentCallModel>(_store.parentCalls()); }
std::vector<HomeVisitModel> ApiService::getHomeVisits() const { return typed<HomeVisitModel>(_store.homeVisits()); }

DashboardSummary ApiService::getDashboardSummary() const
{
    DashboardSummary s;
    const Json cases = _store.cases();
    auto textIs = [](const Json& record, const char* key, const char* value) {
        auto it = record.find(key);
        return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == value;
    };
    for (const auto& c : cases)
        if (!textIs(c, "status", "resolved") && !textIs(c, "status", "selesai"))
            ++s.activeCases;
    s.atRiskList = _store.atRisk();
    s.atRiskStudents = qint64(s.atRiskList.size());
    for (const auto& r : _store.referrals())
        if (textIs(r, "status", "pending"))
            ++s.pendingReferrals;
    const std::string today = json::ss(Clock::todayIso());
    for (const auto& a : _store.appointments())
        if (textIs(a, "status", "pending") || textIs(a, "preferred_date", today.c_str()))
            ++s.todayAppointments;
    s.recentCases = Json::array();
    for (size_t i = 0; i < cases.size() && i < 10; ++i)
        s.recentCases.push_back(cases[i]);
    return s;
}

// ---------------------------------------------------------------------------------------------------------
// Connection test

QCoro::Task<Json> ApiService::testConnection(QString address)
{
    QPointer<ApiService> self(this);
    const QString base = normalizeApiUrl(address);
    QElapsedTimer stopwatch;
    stopwatch.start();
    const Http::Headers headers = {{"Accept", "application/json"}, {"User-Agent", kUserAgent}};
    std::optional<Http::Response> lastFailure;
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
        if ((r.status == 401 || r.status == 403 || r.status == 405) && !r.isHtml()) {
            const qint64 ms = stopwatch.elapsed();
            _isOnline = true;
            notify();
            Json result = resultMap(true, QStringLiteral("Terhubung (%1 ms) — API Server Siap Digunakan").arg(ms));
            result["latency_ms"] = ms;
            co_return result;
        }
        lastStatus = r.status;
    }

    QString message;
    if (lastFailure) {
        switch (lastFailure->failure) {
        case Http::Failure::Timeout:
            message = QStringLiteral("Koneksi ke %1 timeout (> 20 detik). Periksa stabilitas jaringan internet.").arg(base);
            break;
        case Http::Failure::Network:
            message = QStringLiteral("Tidak dapat menghubungi server %1. Periksa koneksi internet atau nama domain.")
                          .arg(base);
            break;
        default:
            message = QStringLiteral("Gagal terhubung ke %1: %2").arg(base, lastFailure->errorText);
        }
    } else if (lastStatus) {
        message = QStringLiteral("Server merespons kode HTTP %1 (Endpoint belum siap).").arg(*lastStatus);
    } else {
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
    _apiUrl = base;
    const std::string name = json::ss(userName.trimmed());
    const Http::Headers headers = {
        {"Content-Type", "application/json"}, {"Accept", "application/json"}, {"User-Agent", kUserAgent}};

    Json first = Json::object();
    first["username"] = name;
    first["password"] = json::ss(password);
    Json later = Json::object();
    later["login"] = name;
    later["username"] = name;
    later["email"] = name;
    later["password"] = json::ss(password);
    later["device_name"] = "tarvo_counselor_windows";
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
        const Http::Response r = co_await Http::send(_httpClient(), "POST", url, headers, body, limit, connect);
        if (!self)
            co_return resultMap(false, {});
        if (!r.answered) {
            lastFailure = r;
            continue;
        }
        if (r.isHtml() || r.status == 404 || r.status == 405 || r.json().is_discarded())
            continue;
        used = r;
        break;
    }
    for (auto& attempt : attempts)
        attempt.body.fill(0);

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

Json ApiService::interpretLoginAnswer(const Http::Response& answer, bool& completed, QString& token, Json& user,
                                      Json& school)
{
    completed = false;
    const Json body = answer.json();
    const int status = answer.status;
    auto processingError = [](const QString& what) {
        return resultMap(false, QStringLiteral("Terjadi kesalahan saat memproses data pengguna: ") + what);
    };
    auto refused = [](const Json& u, const QString& role) {
        const QString name = json::qs(json::firstText(u, {"name"}, ""));
        return resultMap(false, QStringLiteral("Akses Ditolak: Pengguna %1 (%2) bukan Guru Bimbingan Konseling (Counselor).")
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
    if (status == 200 && isObject && body.value("status", Json()) == Json("success") && body.contains("data")
        && body["data"].is_object()) {
        const Json& data = body["data"];
        if (!data.contains("user") || !data["user"].is_object())
            return processingError(QStringLiteral("data pengguna tidak ada dalam jawaban server"));
        const Json& u = data["user"];
        if (const QString wrong = tokenText(data.value("token", Json()), token); !wrong.isEmpty())
            return processingError(wrong);
        const QString role = lowerText(present(u, "role"));
        const QString position = lowerText(present(u, "position"));
        if (!acceptedRole(role) && !acceptedPosition(position))
            return refused(u, role);
        user = u;
        school = data.contains("school") && data["school"].is_object() ? data["school"] : Json(nullptr);
        completed = true;
        return {};
    }
    if (status == 200 && isObject && present(body, "token") && body.contains("user") && body["user"].is_object()) {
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
        if (role.isEmpty() && !present(u, "role"))
            role = lowerText(present(u, "primary_role"));
        QString position = lowerText(present(u, "position"));
        if (!present(u, "position") && employee && employee->is_object())
            position = lowerText(present(*employee, "position"));
        const bool accepted = acceptedRole(role) || std::any_of(roles.begin(), roles.end(), acceptedRole)
                              || acceptedPosition(position);
        if (!accepted)
            return refused(u, role);

        Json record = Json::object();
        record["id"] = valueOr(u, "id", nullptr);
        record["name"] = valueOr(u, "name", nullptr);
        record["email"] = valueOr(u, "email", nullptr);
        record["username"] = valueOr(u, "username", nullptr);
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
        record["position"] = position.isEmpty() ? std::string("Guru Bimbingan Konseling") : json::ss(position);
        user = std::move(record);
        school = s && s->is_object() ? *s : Json(nullptr);
        completed = true;
        return {};
    }
    if (status == 401 || status == 422) {
        if (isObject && present(body, "message"))
            return resultMap(false, messageOf(body));
        if (isObject && body.contains("errors") && body["errors"].is_object() && !body["errors"].empty()) {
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
        return resultMap(false, QStringLiteral("Akses ditolak: Hanya Guru Bimbingan Konseling yang dapat masuk."));
    }
    if (isObject && present(body, "message"))
        return resultMap(false, messageOf(body));
    return resultMap(false, QStringLiteral("Gagal login (HTTP %1). Periksa kembali data Anda.").arg(status));
}

QCoro::Task<Json> ApiService::_completeSuccessfulLogin(QString address, QString token, Json user, Json school)
{
    QPointer<ApiService> self(this);
    _token = token;
    _user = user;
    _school = school;
    _counselorName = json::qs(json::firstText(user, {"name"}, "Guru BK"));
    _counselorNip = json::qs(json::firstText(user, {"nip"}, "19771212200412"));
    if (auto name = json::firstTextOpt(school, {"name"}))
        _schoolName = json::qs(*name);
    _isLoggedIn = true;
    _isOnline = true;

    Json session = Json::object();
    session["token"] = json::ss(token);
    session["api_url"] = json::ss(address);
    session["user"] = user;
    session["school"] = school;
    co_await _store.saveAuthSession(session);
    if (!self)
        co_return resultMap(false, {});
    notify();
    const SyncResult firstSync = co_await syncData();
    Q_UNUSED(firstSync);
    Json result = resultMap(true, QStringLiteral("Login berhasil sebagai Konselor Sekolah."));
    result["user"] = user;
    co_return result;
}

// ---------------------------------------------------------------------------------------------------------
// Two-way sync

QCoro::Task<Http::Response> ApiService::get(QString path, int limitMs)
{
    const QString url = _apiUrl + path;
    const Http::Headers headers = _headers();
    const int connect = _timeouts.connect;
    co_return co_await Http::send(_httpClient(), "GET", url, headers, {}, limitMs, connect);
}

QCoro::Task<SyncResult> ApiService::syncData()
{
    QPointer<ApiService> self(this);
    const QString address = _apiUrl;

    // 1. Push what is queued; only the items sent leave the queue.
    int uploaded = 0;
    const Json queue = _store.pendingQueue();
    if (!queue.empty()) {
        Json body = Json::object();
        body["items"] = queue;
        const QString url = address + QStringLiteral("/counseling/desktop/sync-push");
        const QByteArray bytes = bodyOf(body);
        const Http::Headers headers = _headers();
        const int limit = _timeouts.syncPush;
        const int connect = _timeouts.connect;
        const Http::Response pushed = co_await Http::send(_httpClient(), "POST", url, headers, bytes, limit, connect);
        if (!self)
            co_return SyncResult{};
        if (pushed.answered && pushed.status == 200 && !pushed.isHtml()) {
            std::vector<std::string> ids;
            for (const auto& item : queue)
                if (item.contains("id") && item["id"].is_string())
                    ids.push_back(item["id"].get<std::string>());
            co_await _store.clearPendingItems(ids);
            if (!self)
                co_return SyncResult{};
            uploaded = int(queue.size());
        }
    }

    // 2. Pull everything at once.
    const QString pullPath = QStringLiteral("/counseling/desktop/sync-pull");
    const Http::Response pulled = co_await get(pullPath, _timeouts.syncPull);
    if (!self)
        co_return SyncResult{};
    if (pulled.answered && pulled.status == 200 && !pulled.isHtml()) {
        const Json body = pulled.json();
        if (body.is_object() && body.contains("data") && body["data"].is_object()) {
            const Json& data = body["data"];
            bool usable = true;
            auto list = [&](const char* key) {
                const Json* v = present(data, key);
                if (!v)
                    return Json::array();
                if (!v->is_array() || !std::all_of(v->begin(), v->end(), [](const Json& e) { return e.is_object(); })) {
                    usable = false;
                    return Json::array();
                }
                return *v;
            };
            auto object = [&](const char* key) {
                const Json* v = present(data, key);
                if (!v)
                    return Json::object();
                if (!v->is_object()) {
                    usable = false;
                    return Json::object();
                }
                return *v;
            };
            PulledData p;
            p.cases = list("cases");
            p.atRisk = list("at_risk");
            p.referrals = list("referrals");
            p.parentCalls = list("parent_calls");
            p.homeVisits = list("home_visits");
            p.appointments = list("appointments");
            p.assessments = list("assessments");
            p.students = list("students");
            p.classes = list("classes");
            p.schedules = list("schedules");
            p.schoolKop = object("school_kop");
            p.letterTemplates = object("letter_templates");
            if (usable) {
                const size_t total = p.cases->size() + p.atRisk->size() + p.referrals->size() + p.parentCalls->size()
                                     + p.homeVisits->size() + p.appointments->size() + p.assessments->size()
                                     + p.students->size();
                const size_t students = p.students->size();
                const size_t schedules = p.schedules->size();
                co_await _store.savePulledData(std::move(p));
                if (!self)
                    co_return SyncResult{};
                _isOnline = true;
                notify();
                co_return SyncResult{true, QStringLiteral("Tarik data modul BK berhasil: %1 data diperbarui (termasuk %2 "
                                                          "siswa & %3 jadwal), %4 transaksi diunggah.")
                                               .arg(total)
                                               .arg(students)
                                               .arg(schedules)
                                               .arg(uploaded)};
            }
        }
    }

    // 3. Older backends: the five list endpoints.
    struct Fetch {
        const char* path;
        int limit;
        std::optional<Json> list;
    };
    Fetch fetches[] = {{"/students?all=1&per_page=2000", _timeouts.fallbackStudents, {}},
                       {"/counseling-cases?per_page=1000", _timeouts.fallbackCases, {}},
                       {"/classes", _timeouts.fallbackLists, {}},
                       {"/schedules", _timeouts.fallbackLists, {}},
                       {"/talent-assessments", _timeouts.fallbackLists, {}}};
    for (auto& f : fetches) {
        const QString path = QLatin1String(f.path);
        const Http::Response r = co_await get(path, f.limit);
        if (!self)
            co_return SyncResult{};
        if (r.answered && r.status == 200 && !r.isHtml())
            f.list = fallbackList(r);
    }
    auto& [studentsFetch, casesFetch, classesFetch, schedulesFetch, assessmentsFetch] = fetches;

    std::optional<Json> students, cases, atRisk;
    if (studentsFetch.list) {
        students = Json::array();
        for (const auto& s : *studentsFetch.list) {
            const Json id = valueOr(s, "id", nullptr);
            Json m = Json::object();
            m["id"] = s.contains("id") ? s["id"] : Json(nullptr);
            m["nis"] = json::firstText(s, {"nis"}, "-");
            m["nisn"] = json::firstText(s, {"nisn"}, "-");
            m["full_name"] = json::firstText(s, {"full_name", "name"}, "Siswa #" + idText(id));
            m["gender"] = valueOr(s, "gender", "male");
            m["class_name"] = valueOr(s, "class_name", "-");
            m["class_id"] = s.contains("class_id") ? s["class_id"] : Json(nullptr);
            m["parent_phone"] = present(s, "parent_phone") ? s["parent_phone"] : valueOr(s, "phone", "-");
            m["address"] = valueOr(s, "address", "-");
            students->push_back(std::move(m));
        }
    }
    if (casesFetch.list) {
        cases = Json::array();
        const std::string today = json::ss(Clock::todayIso());
        for (const auto& c : *casesFetch.list) {
            const Json studentId = c.contains("student_id") ? c["student_id"] : Json(nullptr);
            Json m = Json::object();
            m["id"] = c.contains("id") ? c["id"] : Json(nullptr);
            m["student_id"] = studentId;
            m["student_name"] = valueOr(c, "student_name", "Siswa #" + idText(studentId));
            m["student_class"] = valueOr(c, "student_class", "-");
            m["case_title"] = valueOr(c, "case_title", "Kasus Konseling");
            m["category"] = valueOr(c, "category", "Kedisiplinan");
            m["description"] = present(c, "case_description") ? c["case_description"] : valueOr(c, "description", "");
            m["status"] = valueOr(c, "status", "open");
            m["case_date"] = valueOr(c, "case_date", today);
            m["counselor_name"] = valueOr(c, "counselor_name", json::ss(_counselorName));
            m["counselor_nip"] = valueOr(c, "counselor_nip", json::ss(_counselorNip));
            m["sessions_count"] = 0;
            m["sessions"] = Json::array();
            cases->push_back(std::move(m));
        }
        // One at-risk row per student with cases: 10 points per case, in order of first appearance.
        std::vector<std::pair<Json, int>> counts;
        for (const auto& c : *cases) {
            const Json& sid = c["student_id"];
            if (sid.is_null())
                continue;
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == sid; });
            if (it == counts.end())
                counts.emplace_back(sid, 1);
            else
                ++it->second;
        }
        atRisk = Json::array();
        for (const auto& [sid, n] : counts) {
            Json student = Json::object();
            if (students)
                for (const auto& s : *students)
                    if (s["id"] == sid) {
                        student = s;
                        break;
                    }
            Json row = Json::object();
            row["student_id"] = sid;
            row["name"] = json::firstText(student, {"full_name", "name"}, "Siswa #" + idText(sid));
            row["class_name"] = json::firstText(student, {"class_name"}, "-");
            row["total_points"] = n * 10;
            atRisk->push_back(std::move(row));
        }
    }

    const size_t nStudents = studentsFetch.list ? studentsFetch.list->size() : 0;
    const size_t nCases = casesFetch.list ? casesFetch.list->size() : 0;
    const size_t nClasses = classesFetch.list ? classesFetch.list->size() : 0;
    const size_t nSchedules = schedulesFetch.list ? schedulesFetch.list->size() : 0;
    if (nStudents > 0 || nCases > 0 || nClasses > 0) {
        PulledData p;
        p.students = std::move(students);
        p.cases = std::move(cases);
        p.atRisk = std::move(atRisk);
        p.classes = std::move(classesFetch.list);
        p.schedules = std::move(schedulesFetch.list);
        p.assessments = std::move(assessmentsFetch.list);
        co_await _store.savePulledData(std::move(p));
        if (!self)
            co_return SyncResult{};
        _isOnline = true;
        notify();
        co_return SyncResult{true, QStringLiteral("Tarik data server online berhasil: %1 siswa, %2 kasus, %3 kelas, dan "
                                                  "%4 jadwal tersimpan ke database lokal.")
                                       .arg(nStudents)
                                       .arg(nCases)
                                       .arg(nClasses)
                                       .arg(nSchedules)};
    }
    _isOnline = false;
    notify();
    co_return SyncResult{false, QStringLiteral("Gagal menarik data dari server (%1). Periksa koneksi internet atau hak "
                                               "akses akun.")
                                    .arg(address)};
}

// ---------------------------------------------------------------------------------------------------------
// Writing operations

QString ApiService::parentCallNumber(qint64 millis, int year)
{
    return QStringLiteral("SP-") + QString::number(millis).mid(7) + QStringLiteral("/BK/")
           + QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QCoro::Task<bool> ApiService::finishWrite(const char* entityType, Json payload, std::optional<std::string> itemId)
{
    notify();
    _pushSingleEntity(QString::fromLatin1(entityType), std::move(payload), std::move(itemId));
    co_return true;
}

QCoro::Task<void> ApiService::_pushSingleEntity(QString entityType, Json payload, std::optional<std::string> itemId)
{
    if (!_isOnline || !_token)
        co_return;
    QPointer<ApiService> self(this);
    // The pending item's id goes along, so a backend that also receives the item from an overlapping sync
    // applies it once; a backend that does not know the key ignores it.
    Json item = Json::object();
    if (itemId)
        item["id"] = *itemId;
    item["entity_type"] = json::ss(entityType);
    item["payload"] = std::move(payload);
    Json body = Json::object();
    body["items"] = Json::array();
    body["items"].push_back(std::move(item));
    const QString url = _apiUrl + QStringLiteral("/counseling/desktop/sync-push");
    const QByteArray bytes = bodyOf(body);
    const Http::Headers headers = _headers();
    const int connect = _timeouts.connect;
    const Http::Response r = co_await Http::send(_httpClient(), "POST", url, headers, bytes, 0, connect);
    if (!self)
        co_return;
    // A web page answered with 200 is not the API: the item stays queued.
    if (!(r.answered && r.status == 200 && !r.isHtml()))
        co_return;
    if (itemId) {
        std::vector<std::string> ids{*itemId};
        co_await _store.clearPendingItems(ids);
        if (!self)
            co_return;
    }
    notify();
}

QCoro::Task<bool> ApiService::createCase(QString category, QString description, QString studentClass,
                                         qint64 studentId, QString studentName, QString title)
{
    QPointer<ApiService> self(this);
    Json c = Json::object();
    c["id"] = Clock::nowMillis();
    c["student_id"] = studentId;
    c["student_name"] = json::ss(studentName);
    c["student_class"] = json::ss(studentClass);
    c["case_title"] = json::ss(title);
    c["category"] = json::ss(category);
    c["case_description"] = json::ss(description);
    c["status"] = "open";
    c["case_date"] = json::ss(Clock::todayIso());
    c["counselor_name"] = json::ss(_counselorName);
    c["counselor_nip"] = json::ss(_counselorNip);
    c["sessions_count"] = 1;
    c["sessions"] = Json::array();
    const Json record = c;
    const auto itemId = co_await _store.addLocalCase(std::move(c));
    if (!self)
        co_return true;
    co_return co_await finishWrite("case", record, itemId);
}

QCoro::Task<bool> ApiService::addSession(qint64 caseId, QString notes, QString sessionType)
{
    QPointer<ApiService> self(this);
    Json s = Json::object();
    s["id"] = Clock::nowMillis();
    s["session_notes"] = json::ss(notes);
    s["session_type"] = json::ss(sessionType);
    s["counseling_date"] = json::ss(Clock::todayIso());
    Json payload = Json::object();
    payload["case_id"] = caseId;
    for (auto it = s.begin(); it != s.end(); ++it)
        payload[it.key()] = it.value();
    const Json id = caseId;
    const auto itemId = co_await _store.addLocalSession(id, std::move(s));
    if (!self)
        co_return true;
    co_return co_await finishWrite("session", payload, itemId);
}

QCoro::Task<bool> ApiService::recordPoint(QString notes, qint64 points, QString studentClass, qint64 studentId,
                                          QString studentName, QString type)
{
    QPointer<ApiService> self(this);
    Json p = Json::object();
    p["student_id"] = studentId;
    p["student_name"] = json::ss(studentName);
    p["student_class"] = json::ss(studentClass);
    p["type"] = json::ss(type);
    p["points"] = points;
    p["notes"] = json::ss(notes);
    p["date"] = json::ss(Clock::todayIso());
    const Json record = p;
    const auto itemId = co_await _store.addLocalPoint(std::move(p));
    if (!self)
        co_return true;
    co_return co_await finishWrite("point", record, itemId);
}

QCoro::Task<bool> ApiService::updateCaseStatus(Json caseId, QString status)
{
    QPointer<ApiService> self(this);
    const std::string s = json::ss(status);
    const auto itemId = co_await _store.updateLocalCaseStatus(caseId, s);
    if (!self)
        co_return true;
    Json payload = Json::object();
    payload["case_id"] = caseId;
    payload["status"] = s;
    co_return co_await finishWrite("case_status_update", payload, itemId);
}

QCoro::Task<bool> ApiService::updateParentCallStatus(Json callId)
{
    QPointer<ApiService> self(this);
    const auto itemId = co_await _store.updateLocalParentCallStatus(callId);
    if (!self)
        co_return true;
    Json payload = Json::object();
    payload["call_id"] = callId;
    payload["status"] = "Selesai";
    co_return co_await finishWrite("parent_call_status", payload, itemId);
}

QCoro::Task<bool> ApiService::updateAppointmentStatus(Json appointmentId, QString status, QString reply)
{
    QPointer<ApiService> self(this);
    const std::string s = json::ss(status);
    const std::string r = json::ss(reply);
    const auto itemId = co_await _store.updateLocalAppointmentStatus(appointmentId, s, r);
    if (!self)
        co_return true;
    Json payload = Json::object();
    payload["appointment_id"] = appointmentId;
    payload["status"] = s;
    payload["reply"] = r;
    co_return co_await finishWrite("appointment_status", payload, itemId);
}

QCoro::Task<bool> ApiService::updateReferralStatus(Json referralId)
{
    QPointer<ApiService> self(this);
    const auto itemId = co_await _store.updateLocalReferralStatus(referralId);
    if (!self)
        co_return true;
    Json payload = Json::object();
    payload["referral_id"] = referralId;
    payload["status"] = "accepted";
    payload["handled_by"] = _user.is_object() ? valueOr(_user, "id", nullptr) : Json(nullptr);
    co_return co_await finishWrite("referral_status", payload, itemId);
}

QCoro::Task<bool> ApiService::createHomeVisit(QString findings, QString studentClass, QString studentName,
                                              QString visitDate)
{
    QPointer<ApiService> self(this);
    Json v = Json::object();
    v["id"] = Clock::nowMillis();
    v["student_name"] = json::ss(studentName);
    v["class"] = json::ss(studentClass);
    v["visit_date"] = json::ss(visitDate);
    v["counselor"] = json::ss(_counselorName);
    v["counselor_nip"] = json::ss(_counselorNip);
    v["findings"] = json::ss(findings);
    v["status"] = "Selesai";
    const Json record = v;
    const auto itemId = co_await _store.addLocalHomeVisit(std::move(v));
    if (!self)
        co_return true;
    co_return co_await finishWrite("home_visit", record, itemId);
}

QCoro::Task<bool> ApiService::createParentCall(QString callDate, QString parentName, QString reason,
                                               QString studentClass, QString studentName)
{
    QPointer<ApiService> self(this);
    const qint64 now = Clock::nowMillis();
    Json c = Json::object();
    c["id"] = now;
    c["student_name"] = json::ss(studentName);
    c["class"] = json::ss(studentClass);
    c["call_number"] = json::ss(parentCallNumber(now, Clock::now().date().year()));
    c["call_date"] = json::ss(callDate);
    c["reason"] = json::ss(reason);
    c["status"] = "Dijadwalkan";
    c["parent_name"] = json::ss(parentName);
    const Json record = c;
    const auto itemId = co_await _store.addLocalParentCall(std::move(c));
    if (!self)
        co_return true;
    co_return co_await finishWrite("parent_call", record, itemId);
}

QCoro::Task<bool> ApiService::saveCareerAssessment(qint64 interestLevel, QString recommendations, qint64 strengthLevel,
                                                   QString studentClass, qint64 studentId, QString studentName,
                                                   QString talentArea)
{
    QPointer<ApiService> self(this);
    Json a = Json::object();
    a["id"] = Clock::nowMillis();
    a["student_id"] = studentId;
    a["student_name"] = json::ss(studentName);
    a["student_class"] = json::ss(studentClass);
    a["talent_area"] = json::ss(talentArea);
    a["strength_level"] = strengthLevel;
    a["interest_level"] = interestLevel;
    a["recommendations"] = json::ss(recommendations);
    a["assessment_date"] = json::ss(Clock::todayIso());
    a["assessor_name"] = json::ss(_counselorName);
    const Json record = a;
    const auto itemId = co_await _store.addLocalAssessment(std::move(a));
    if (!self)
        co_return true;
    co_return co_await finishWrite("assessment", record, itemId);
}

QCoro::Task<bool> ApiService::deleteCase(Json caseId)
{
    QPointer<ApiService> self(this);
    co_await _store.deleteLocalCase(caseId);
    if (self)
        notify();
    co_return true;
}
