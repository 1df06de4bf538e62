#include "dev_http_server.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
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

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The status line and the headers every answer has, without the length and the blank line that end them.
QByteArray head(const ApiResponse& answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) +
                      "\r\nContent-Type: application/json; charset=utf-8\r\nCache-Control: no-store\r\n";
    if (answer.retryAfterSecs > 0)
        head += "Retry-After: " + QByteArray::number(answer.retryAfterSecs) + "\r\n";
    return head;
}

// Writes a whole answer. Written by hand rather than through QHttpServerResponder, whose socket pointer is
// not guarded: an answer that comes later must find the socket gone when the client has left meanwhile.
void writeAnswer(QTcpSocket* socket, const ApiResponse& answer)
{
    socket->write(head(answer) + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n");
    socket->write(answer.body);
    if (auto* guard = ConnectionGuard::of(socket))
        guard->answered();
}

void logLine(const QByteArray& method, const QByteArray& path, int status, qint64 elapsedMs)
{
    std::fprintf(stderr, "%s %s %s %d %lldms\n",
                 QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8().constData(), method.constData(),
                 path.constData(), status, static_cast<long long>(elapsedMs));
    std::fflush(stderr);
}

// Answers a request whose body is too large while it still arrives, and ends the connection: the rest of the
// body is never read.
void refuseTooLarge(QTcpSocket* socket, const QByteArray& requestLine)
{
    const ApiResponse answer{413, QByteArrayLiteral(R"({"message":"Isi permintaan terlalu besar."})")};
    socket->write(head(answer) + "Connection: close\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                  "\r\n\r\n" + answer.body);
    socket->disconnectFromHost();
    // The request line as sent: method, then the target; the path is encoded again for the log.
    const QList<QByteArray> parts = requestLine.split(' ');
    const QByteArray method = parts.value(0).left(16);
    const QByteArray path = QUrl::fromEncoded(parts.value(1)).path(QUrl::FullyEncoded).toUtf8();
    logLine(method.isEmpty() || !std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; })
                ? QByteArray("UNKNOWN")
                : method,
            path, answer.status, 0);
}

} // namespace

DevHttpServer::DevHttpServer(DevApi& api, QObject* parent) : QAbstractHttpServer(parent), m_api(api) {}

quint16 DevHttpServer::listenGuarded(const QHostAddress& address, quint16 port, ConnectionLimits limits,
                                     const std::optional<QSslConfiguration>& tls)
{
    limits.maxBodyBytes = DevApi::kMaxBodyBytes;
    QTcpServer* tcp = tls ? static_cast<QTcpServer*>(new GuardedSslServer(*tls, limits, refuseTooLarge, this))
                          : new GuardedTcpServer(limits, refuseTooLarge, this);
    if (!tcp->listen(address, port)) {
        delete tcp;
        return 0;
    }
    bind(tcp);
    return tcp->serverPort();
}

bool DevHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QElapsedTimer timer;
    timer.start();
    if (auto* guard = ConnectionGuard::of(socket))
        guard->requestStarted();

    ApiRequest r;
    r.method = methodName(request.method());
    r.path = request.url().path();
    r.query = request.query();
    for (const auto& [name, value] : request.headers())
        r.headers.insert(name.toLower(), value);
    r.body = request.body();
    r.peer = socket->peerAddress().toString();

    // The encoded path cannot carry line breaks into the log.
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toUtf8();
    DevApi::Answer answer = m_api.handle(r);
    if (const auto* now = std::get_if<ApiResponse>(&answer)) {
        writeAnswer(socket, *now);
        logLine(r.method, path, now->status, timer.elapsed());
        return true;
    }
    QPointer<QTcpSocket> target(socket);
    std::get<QFuture<ApiResponse>>(answer).then(this, [target, method = r.method, path, timer](ApiResponse later) {
        if (target && target->state() == QAbstractSocket::ConnectedState)
            writeAnswer(target, later);
        logLine(method, path, later.status, timer.elapsed());
    });
    return true;
}

void DevHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    // handleRequest answers every request; this only keeps the base class satisfied.
    writeAnswer(socket, ApiResponse{404, QByteArrayLiteral(R"({"message":"Endpoint tidak ditemukan."})")});
}
