#include "dev_http_server.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

#include <cstdio>

namespace {

QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

} // namespace

DevHttpServer::DevHttpServer(DevApi& api, QObject* parent) : QAbstractHttpServer(parent), m_api(api) {}

bool DevHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QElapsedTimer timer;
    timer.start();

    ApiRequest r;
    r.method = methodName(request.method());
    r.path = request.url().path();
    r.query = request.query();
    for (const auto& [name, value] : request.headers())
        r.headers.insert(name.toLower(), value);
    r.body = request.body();

    const ApiResponse answer = m_api.handle(r);
    makeResponder(request, socket)
        .write(answer.body,
               {{"Content-Type", "application/json; charset=utf-8"}, {"Cache-Control", "no-store"}},
               static_cast<QHttpServerResponder::StatusCode>(answer.status));

    // The encoded path cannot carry line breaks into the log.
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toUtf8();
    std::fprintf(stderr, "%s %s %s %d %lldms\n",
                 QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8().constData(),
                 r.method.constData(), path.constData(), answer.status,
                 static_cast<long long>(timer.elapsed()));
    std::fflush(stderr);
    return true;
}

void DevHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // handleRequest answers every request; this only keeps the base class satisfied.
    makeResponder(request, socket)
        .write(QByteArrayLiteral(R"({"message":"Endpoint tidak ditemukan."})"),
               {{"Content-Type", "application/json; charset=utf-8"}},
               QHttpServerResponder::StatusCode::NotFound);
}
