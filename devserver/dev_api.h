#pragma once

#include "dev_store.h"
#include "login_throttle.h"
#include "store_worker.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrlQuery>

#include <variant>
#include <vector>

struct ApiRequest {
    QByteArray method; // "GET", "POST", ...
    QString path;      // decoded, e.g. "/api/ping"
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString peer; // the client's address, for slowing down failed log-ins
};

struct ApiResponse {
    int status = 200;
    QByteArray body;        // UTF-8 JSON
    int retryAfterSecs = 0; // sent as Retry-After when not 0
};

// The REST contract of the reference backend, independent of the HTTP transport: every answer is a
// JSON body with a status code.
class DevApi {
public:
    struct Options {
        bool pullEndpoint = true; // false: sync-pull answers 404, so the desk takes its fallback path
    };

    // Bounds a push by its size, not by its number of items: a long offline queue must still upload.
    static constexpr qsizetype kMaxBodyBytes = 32 * 1024 * 1024;

    // The store is used on the worker's thread only.
    DevApi(DevStore& store, StoreWorker& worker, Options options);

    // An answer now (public answers that need no data), or one that follows when work off the event
    // thread is done: everything that reads or writes the store runs on the worker's thread, and
    // password hashing (a tenth of a second each) on a pool of its own.
    using Answer = std::variant<ApiResponse, QFuture<ApiResponse>>;

    Answer handle(const ApiRequest& request);

private:
    enum class Access { Public, AnyUser, Counselor };
    enum class LoginShape { Desktop, Token };
    // A handler learns who calls (an empty owner on public routes).
    using Handler = ApiResponse (DevApi::*)(const ApiRequest&, const DevStore::TokenOwner&);
    using LaterHandler = QFuture<ApiResponse> (DevApi::*)(const ApiRequest&);
    struct Route {
        QString path; // after "/api"
        QByteArray method;
        Access access;
        Handler handler;
        LaterHandler later = nullptr; // instead of handler: manages its own threads
        bool usesStore = true;        // false: answered on the event thread at once
    };

    ApiResponse onStore(const ApiRequest& request, const Route& route);
    ApiResponse answerOnStore(const ApiRequest& request, const Route& route);
    template <typename F> auto reconnecting(F&& call);
    ApiResponse ping(const ApiRequest&, const DevStore::TokenOwner&);
    ApiResponse desktopPing(const ApiRequest&, const DevStore::TokenOwner&);
    QFuture<ApiResponse> desktopLogin(const ApiRequest&);
    QFuture<ApiResponse> tokenLogin(const ApiRequest&);
    QFuture<ApiResponse> login(const ApiRequest& request, const QString& identifier, const QString& password,
                               LoginShape shape);
    QFuture<ApiResponse> checkPassword(std::vector<DevStore::LoginCandidate> candidates,
                                       const QString& account, const QString& address,
                                       const QString& password, LoginShape shape);
    ApiResponse issueSession(const DevStore::Account& user, LoginShape shape);
    ApiResponse syncPush(const ApiRequest& request, const DevStore::TokenOwner& caller);
    ApiResponse syncPull(const ApiRequest&, const DevStore::TokenOwner&);
    ApiResponse students(const ApiRequest&, const DevStore::TokenOwner&);
    ApiResponse counselingCases(const ApiRequest&, const DevStore::TokenOwner&);
    ApiResponse classes(const ApiRequest&, const DevStore::TokenOwner&);
    ApiResponse schedules(const ApiRequest&, const DevStore::TokenOwner&);
    ApiResponse talentAssessments(const ApiRequest&, const DevStore::TokenOwner&);
    ApiResponse formulate(const ApiRequest&, const DevStore::TokenOwner&);

    ApiResponse page(int schoolId, const std::string& collection, const QUrlQuery& query, int defaultPerPage);
    ApiResponse wrappedList(int schoolId, const std::string& collection);
    static ApiResponse readFailure();

    DevStore& m_store;
    StoreWorker& m_worker;
    Options m_options;
    std::vector<Route> m_routes;
    LoginThrottle m_throttle;
    QThreadPool m_hashPool;
    QObject m_context; // where the continuations of hashing run: the event thread
};
