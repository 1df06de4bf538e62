#pragma once

#include "dev_store.h"
#include "login_throttle.h"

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

    DevApi(DevStore& store, Options options);

    // An answer now, or one that follows when work off the event thread is done (log-ins, whose password
    // hashing takes a tenth of a second each). The future's result arrives on the event thread.
    using Answer = std::variant<ApiResponse, QFuture<ApiResponse>>;

    Answer handle(const ApiRequest& request);

private:
    enum class Access { Public, AnyUser, Counselor };
    enum class LoginShape { Desktop, Token };
    using Handler = ApiResponse (DevApi::*)(const ApiRequest&);
    using LaterHandler = QFuture<ApiResponse> (DevApi::*)(const ApiRequest&);
    using CallerHandler = ApiResponse (DevApi::*)(const ApiRequest&, const DevStore::TokenOwner&);
    struct Route {
        QString path; // after "/api"
        QByteArray method;
        Access access;
        Handler handler;
        LaterHandler later = nullptr;       // instead of handler
        CallerHandler withCaller = nullptr; // instead of handler, for a route with a token: who calls
    };

    ApiResponse ping(const ApiRequest&);
    ApiResponse desktopPing(const ApiRequest&);
    QFuture<ApiResponse> desktopLogin(const ApiRequest&);
    QFuture<ApiResponse> tokenLogin(const ApiRequest&);
    QFuture<ApiResponse> login(const ApiRequest& request, const QString& identifier, const QString& password,
                               LoginShape shape);
    ApiResponse syncPush(const ApiRequest& request, const DevStore::TokenOwner& caller);
    ApiResponse syncPull(const ApiRequest&);
    ApiResponse students(const ApiRequest&);
    ApiResponse counselingCases(const ApiRequest&);
    ApiResponse classes(const ApiRequest&);
    ApiResponse schedules(const ApiRequest&);
    ApiResponse talentAssessments(const ApiRequest&);
    ApiResponse formulate(const ApiRequest&);

    ApiResponse page(const std::string& collection, const QUrlQuery& query, int defaultPerPage);
    ApiResponse wrappedList(const std::string& collection);
    static ApiResponse readFailure();

    DevStore& m_store;
    Options m_options;
    std::vector<Route> m_routes;
    LoginThrottle m_throttle;
    QThreadPool m_hashPool;
    QObject m_context; // where the continuations of hashing run: the event thread
};
