#pragma once

#include "dev_store.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrlQuery>

#include <vector>

struct ApiRequest {
    QByteArray method; // "GET", "POST", ...
    QString path;      // decoded, e.g. "/api/ping"
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct ApiResponse {
    int status = 200;
    QByteArray body; // UTF-8 JSON
};

// The REST contract of the reference backend, independent of the HTTP transport: every answer is a
// JSON body with a status code.
class DevApi {
public:
    struct Options {
        bool pullEndpoint = true; // false: sync-pull answers 404, so the desk takes its fallback path
    };

    static constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;

    DevApi(DevStore& store, Options options);

    ApiResponse handle(const ApiRequest& request);

private:
    enum class Access { Public, AnyUser, Counselor };
    using Handler = ApiResponse (DevApi::*)(const ApiRequest&);
    struct Route {
        QString path; // after "/api"
        QByteArray method;
        Access access;
        Handler handler;
    };

    ApiResponse ping(const ApiRequest&);
    ApiResponse desktopPing(const ApiRequest&);
    ApiResponse desktopLogin(const ApiRequest&);
    ApiResponse tokenLogin(const ApiRequest&);
    ApiResponse syncPush(const ApiRequest&);
    ApiResponse syncPull(const ApiRequest&);
    ApiResponse students(const ApiRequest&);
    ApiResponse counselingCases(const ApiRequest&);
    ApiResponse classes(const ApiRequest&);
    ApiResponse schedules(const ApiRequest&);
    ApiResponse talentAssessments(const ApiRequest&);
    ApiResponse formulate(const ApiRequest&);

    ApiResponse page(const std::string& collection, const QUrlQuery& query, int defaultPerPage);

    DevStore& m_store;
    Options m_options;
    std::vector<Route> m_routes;
};
