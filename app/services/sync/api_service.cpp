/*
 * Holds the login session and identity in memory, keeps them in step with the local store, and
 * serves store data to screens. Construction starts an asynchronous restore of the saved session,
 * and restoreFinished() marks its end before any network check. The writing tasks here wait for
 * the store first and then call notify(), so listeners re-read finished state. Because the service
 * can be destroyed while a task is suspended, each task that touches members after a wait holds a
 * QPointer to it and stops once that is null.
 */
#include "api_service.h"

#include "api_service_detail.h"
#include "local_backups.h"
#include "offline_store.h"
#include "utils/clock.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>

using namespace api_detail;

namespace {
// Carries the result of reading a backup from the worker thread: no db means failure, and tooLarge
// then selects which message the user sees.
struct ReadBack {
    std::optional<Json> db;
    bool tooLarge = false;
};
} // namespace

ApiService::ApiService(OfflineStore& store, QObject* parent) : QObject(parent), _store(store)
{
    // The task is not awaited: it runs up to its first suspension inside the constructor and
    // finishes later from the event loop. Code that needs the session has to wait on
    // whenRestored().
    _initService();
}

ApiService::~ApiService()
{
    dispose();
}

void ApiService::dispose()
{
    // Makes a second call harmless, since the destructor calls this again after an explicit
    // dispose().
    if (_disposed)
        return;
    // Set before the delete, so code that runs during it gets no new client from _httpClient() and
    // emits no changed().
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
    // Certificates are checked against the system's CA store and the school's own CA, if the settings name
    // one; errors are never ignored.
    _client = new Http::Client(this);
    // Qt measures this as time without any bytes moving, not as total duration; the overall limit
    // of a request is passed along with each send.
    _client->setTransferTimeout(_timeouts.connect);
}

QNetworkAccessManager* ApiService::_httpClient()
{
    // Without this check a late request would create a fresh client after dispose().
    if (_disposed)
        return nullptr;
    if (!_client)
        _createHttpClient();
    return _client;
}

QString ApiService::normalizeApiUrl(const QString& url)
{
    // Surrounding blanks and trailing slashes go first, so that "host/api//" is recognised as
    // complete and stays "host/api", while "host/" becomes "host/api". Applying it twice gives the
    // same result as once.
    QString s = url.trimmed();
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    if (s.endsWith(QLatin1String("/api")))
        return s;
    return s + QStringLiteral("/api");
}

Http::Headers ApiService::_headers() const
{
    Http::Headers h = {
        {"Content-Type", "application/json"}, {"Accept", "application/json"}, {"User-Agent", kUserAgent}};
    if (_token)
        h.append({"Authorization", "Bearer " + _token->toUtf8()});
    // The school is null until a session supplies one; a school without an id, or with a null id,
    // sends no school header.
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
    // Lives in the coroutine frame, so it can still be tested after the service itself is gone.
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
        // When the saved session has no name, the default set in the class stays; the same goes
        // for the number and the school name below.
        if (auto name = json::firstTextOpt(_user, {"name"}))
            _counselorName = json::qs(*name);
        if (auto nip = json::firstTextOpt(_user, {"nip"}))
            _counselorNip = json::qs(*nip);
        if (auto school = json::firstTextOpt(_school, {"name"}))
            _schoolName = json::qs(*school);
        _isLoggedIn = true;
        // The flag is set before the signal because whenRestored() re-checks it on waking. Both
        // come before the connection test, so a slow network does not hold up whoever waits for
        // the restore.
        _restored = true;
        notify();
        emit restoreFinished();
        const QString address = _apiUrl;
        const Json test = co_await testConnection(address);
        if (!self)
            co_return;
        // An answer without a success field counts as offline.
        _isOnline = test.value("success", false);
        notify();
        co_return;
    }
    // Reached when there is no usable session; waiting callers must be released here too.
    _restored = true;
    emit restoreFinished();
}

QCoro::Task<void> ApiService::whenRestored()
{
    QPointer<ApiService> self(this);
    // The flag is tested before waiting because the signal may already have fired, and waiting for
    // it then would not end.
    while (self && !_restored)
        co_await qCoro(this, &ApiService::restoreFinished);
}

QCoro::Task<void> ApiService::logout()
{
    // Memory is cleared before the wait, so headers built while the file is being cleared no
    // longer carry the token.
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
    // The session in memory is dropped only after the store has finished, and only when the caller
    // does not keep it.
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
    // Only a copy that is there is reported as made.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        co_return Json{
            {"success", false},
            {"message",
             json::ss(QStringLiteral("Cadangan gagal dibuat: %1")
                          .arg(error.isEmpty() ? QStringLiteral("database lokal belum ada") : error))}};
    co_return Json{{"success", true},
                   {"message", json::ss(QStringLiteral("Cadangan data lokal dibuat: %1")
                                            .arg(LocalBackups::label(LocalBackups::describe(path), false)))},
                   {"path", json::ss(path)}};
}

QCoro::Task<Json> ApiService::restoreLocalDatabase(QString backupFile, bool keepUnsentChanges)
{
    QPointer<ApiService> self(this);
    // Captures nothing from the service, so the worker can finish reading even if the service is
    // destroyed meanwhile.
    auto read = [](QString path) {
        ReadBack out;
        out.db = LocalBackups::readDatabase(path, &out.tooLarge);
        return out;
    };
    QFuture<ReadBack> reading = QtConcurrent::run(read, backupFile);
    ReadBack readBack = co_await reading;
    if (!self)
        co_return Json{{"success", false}, {"message", ""}};
    // The store has not been touched yet, so an unreadable file leaves the current data as it is.
    if (!readBack.db)
        co_return Json{{"success", false},
                       {"message", json::ss(readBack.tooLarge ? LocalBackups::tooLargeMessage()
                                                              : LocalBackups::unreadableMessage())}};
    const OfflineStore::RestoreOutcome outcome =
        co_await _store.restoreDatabase(std::move(*readBack.db), keepUnsentChanges);
    if (!self)
        co_return Json{{"success", false}, {"message", ""}};
    if (!outcome.replaced)
        co_return Json{{"success", false},
                       {"message", json::ss(QStringLiteral("Pemulihan dibatalkan: keadaan data saat ini tidak dapat "
                                                           "disimpan lebih dulu (%1). Tidak ada data yang diubah.")
                                                .arg(outcome.error))}};
    // From here the data in memory is the restored one, even if writing it to disk failed, so
    // screens must refresh before the saved check.
    notify();
    if (!outcome.saved)
        co_return Json{{"success", false},
                       {"message", "Data dipulihkan di layar, tetapi belum tersimpan ke disk: " +
                                       outcome.error.toStdString()}};
    co_return Json{{"success", true}, {"message", "Data lokal berhasil dipulihkan dari cadangan."}};
}

// ---------------------------------------------------------------------------------------------------------
// Reads

Json ApiService::casesList() const
{
    // Returned by value, as in the list readers below: the caller holds a snapshot that later
    // store changes do not alter.
    return _store.cases();
}
Json ApiService::atRiskList() const
{
    return _store.atRisk();
}
Json ApiService::studentsList() const
{
    return _store.students();
}
Json ApiService::classesList() const
{
    return _store.classes();
}
Json ApiService::schedulesList() const
{
    return _store.schedules();
}
Json ApiService::assessmentsList() const
{
    return _store.assessments();
}
Json ApiService::dailyJournalsList() const
{
    return _store.dailyJournals();
}
int ApiService::pendingCount() const
{
    return _store.pendingCount();
}
std::optional<QString> ApiService::lastSyncedAt() const
{
    return _store.lastSyncedAt();
}
Json ApiService::schoolKop() const
{
    return _store.schoolKop();
}
std::optional<QString> ApiService::getLetterTemplate(const QString& key) const
{
    return _store.getLetterTemplate(key);
}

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
// Converts every element in list order, without filtering. The models are built anew on each call,
// so changing them does not change the store.
template <typename Model> std::vector<Model> typed(const Json& list)
{
    std::vector<Model> out;
    out.reserve(list.size());
    for (const auto& record : list)
        out.push_back(Model::fromJson(record));
    return out;
}
} // namespace

std::vector<CounselingCaseModel> ApiService::getCases() const
{
    return typed<CounselingCaseModel>(_store.cases());
}
std::vector<ReferralModel> ApiService::getReferrals() const
{
    return typed<ReferralModel>(_store.referrals());
}
std::vector<AppointmentModel> ApiService::getAppointments() const
{
    return typed<AppointmentModel>(_store.appointments());
}
std::vector<ParentCallModel> ApiService::getParentCalls() const
{
    return typed<ParentCallModel>(_store.parentCalls());
}
std::vector<HomeVisitModel> ApiService::getHomeVisits() const
{
    return typed<HomeVisitModel>(_store.homeVisits());
}

DashboardSummary ApiService::getDashboardSummary() const
{
    // Adds the at-risk rows to the plain figures; callers that need only the counts avoid that
    // copy by using dashboardFigures().
    DashboardSummary s = dashboardFigures();
    s.atRiskList = _store.atRisk();
    return s;
}

DashboardSummary ApiService::dashboardFigures() const
{
    DashboardSummary s;
    // Counted in place: the figures need no copy of the lists.
    auto each = [this](const char* key, auto&& f) { json::forEachObject(_store.value(key), f); };
    // A missing or non-text field matches nothing, so a case without a status is counted as active
    // below.
    auto textIs = [](const Json& record, const char* key, const char* value) {
        auto it = record.find(key);
        return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == value;
    };
    s.recentCases = Json::array();
    each("cases", [&](const Json& c) {
        if (!textIs(c, "status", "resolved") && !textIs(c, "status", "selesai"))
            ++s.activeCases;
        // Takes the first ten cases in store order, whatever their status: with 12 cases of which
        // 3 are resolved, activeCases is 9 and recentCases holds 10.
        if (s.recentCases.size() < 10)
            s.recentCases.push_back(c);
    });
    each("at_risk", [&](const Json&) { ++s.atRiskStudents; });
    each("referrals", [&](const Json& r) {
        if (textIs(r, "status", "pending"))
            ++s.pendingReferrals;
    });
    // Kept in a named variable because the lambda below passes its c_str() pointer on.
    const std::string today = json::ss(Clock::todayIso());
    each("appointments", [&](const Json& a) {
        // An appointment counts once if it is pending, whatever its date, or if its preferred date
        // is today.
        if (textIs(a, "status", "pending") || textIs(a, "preferred_date", today.c_str()))
            ++s.todayAppointments;
    });
    return s;
}
