/*
 * Answers HTTP requests on loopback from the event loop, one request per connection. Bytes gather
 * in a property on each socket until the headers and the announced body are there. The request is
 * then recorded in requests and matched by path against the handlers, then the fixed routes, then
 * a 404. That lookup happens when the request is complete, so a path must be scripted before then.
 */
#include "fake_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

QByteArray FakeHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent)
{
    // Port 0 lets the system pick a free port, which apiUrl() reads back.
    _server.listen(QHostAddress::LocalHost, 0);
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handle(socket); });
        }
    });
}

QString FakeHttpServer::apiUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(_server.serverPort());
}

QList<FakeHttpServer::Request> FakeHttpServer::requestsTo(const QString& path) const
{
    QList<Request> out;
    for (const auto& r : requests)
        if (r.path == path)
            out.append(r);
    return out;
}

void FakeHttpServer::handle(QTcpSocket* socket)
{
    // A request may arrive in pieces, and readAll() takes them off the socket, so earlier ones are
    // kept in the property.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0 || socket->property("handled").toBool())
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = QString::fromUtf8(first.value(1));
    // Scripted and recorded paths go without the prefix: "/api/cases?x=1" becomes "/cases?x=1".
    if (request.path.startsWith(QLatin1String("/api")))
        request.path = request.path.mid(4);
    qsizetype length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // Without a Content-Length, length stays 0 and the request is complete at the blank line.
    if (buffer.size() < headerEnd + 4 + length)
        return; // wait for the rest of the body
    request.body = buffer.mid(headerEnd + 4, length);
    // Set before the answer, so bytes arriving during a delay don't record or answer the request
    // twice.
    socket->setProperty("handled", true);
    requests.append(request);

    Reply reply;
    if (_handlers.contains(request.path))
        reply = _handlers[request.path](request);
    else if (_routes.contains(request.path))
        reply = _routes[request.path];
    else
        reply = json(404, R"({"message":"Not Found"})");

    if (reply.hang)
        return;
    // The socket may be gone when a delayed answer runs; the guard is then null. The reply is
    // copied because handle() has returned by then.
    QPointer<QTcpSocket> guard(socket);
    auto answer = [guard, reply] {
        if (!guard)
            return;
        if (reply.drop) {
            guard->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        // With a 10-byte body and partBytes 4, the header says 10 and 4 bytes follow; 0 sends the
        // headers alone, and -1 means the whole body.
        if (reply.partBytes >= 0) {
            guard->write(out + reply.body.left(reply.partBytes));
            guard->flush();
            if (!reply.stallAfterPart)
                guard->disconnectFromHost();
            return;
        }
        out += reply.body;
        guard->write(out);
        // Closes only once the pending bytes are written, unlike abort(), which discards them.
        guard->disconnectFromHost();
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, answer);
    else
        answer();
}
