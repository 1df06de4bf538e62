#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

// A scripted HTTP server on loopback for the backend client's tests: answers by path, records every
// request, and can answer slowly, never, or drop the connection.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path; // with the query
        QList<QPair<QByteArray, QByteArray>> headers; // in the order sent
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };
    struct Reply {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body = "{}";
        int delayMs = 0;
        bool drop = false;  // close the connection without an answer
        bool hang = false;  // never answer
        // Sends the status line and the headers (announcing the whole body) but only this many bytes of the
        // body, then closes the connection, or keeps it open in silence when stallAfterPart is set.
        int partBytes = -1;
        bool stallAfterPart = false;
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);
    // Base address ending in "/api".
    QString apiUrl() const;
    quint16 port() const { return _server.serverPort(); }

    // A fixed answer for a path (query included); anything unscripted gets 404.
    void on(const QString& path, Reply reply) { _routes[path] = std::move(reply); }
    void on(const QString& path, Handler handler) { _handlers[path] = std::move(handler); }
    void clear()
    {
        _routes.clear();
        _handlers.clear();
    }

    QList<Request> requests;
    QList<Request> requestsTo(const QString& path) const;

    static Reply json(int status, const QByteArray& body) { return Reply{status, "application/json", body}; }
    static Reply html(int status) { return Reply{status, "text/html", "<html><body>Login</body></html>"}; }

private:
    void handle(class QTcpSocket* socket);
    QTcpServer _server;
    QHash<QString, Reply> _routes;
    QHash<QString, Handler> _handlers;
};
