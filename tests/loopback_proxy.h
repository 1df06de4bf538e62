#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

// A TCP relay on 127.0.0.1 between the desk and a real server that can hold back or drop the answer to
// chosen requests, after the server has handled them: a lost answer, or an answer that arrives late while
// other requests overtake it.
class LoopbackProxy {
public:
    enum class Action { Pass, Hold, Drop };
    // Decides what becomes of the answer to a request (the bytes the client sent since the last answer).
    using Rule = std::function<Action(const QByteArray& request)>;

    bool start(const QString& targetApiUrl)
    {
        _targetPort = quint16(QUrl(targetApiUrl).port());
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            while (QTcpSocket* client = _server.nextPendingConnection())
                accept(client);
        });
        return _server.listen(QHostAddress::LocalHost, 0);
    }

    QString apiUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(_server.serverPort()); }
    void setRule(Rule rule) { _rule = std::move(rule); }
    int dropped() const { return _dropped; }

    int holding() const
    {
        int n = 0;
        for (const auto& link : _links)
            n += link->action == Action::Hold && link->answering ? 1 : 0;
        return n;
    }

    // Lets every held answer through.
    void release()
    {
        for (const auto& link : _links) {
            if (link->action != Action::Hold)
                continue;
            link->action = Action::Pass;
            if (link->client && !link->held.isEmpty())
                link->client->write(link->held);
            link->held.clear();
            if (link->client && (!link->upstream || link->upstream->state() == QAbstractSocket::UnconnectedState))
                link->client->disconnectFromHost();
        }
    }

private:
    struct Link {
        // QAbstractSocket, not QTcpSocket: the sockets signal from their base destructor, when they are no
        // longer QTcpSockets.
        QPointer<QAbstractSocket> client;
        QPointer<QAbstractSocket> upstream;
        QByteArray request;
        bool answering = false;
        Action action = Action::Pass;
        QByteArray held;
    };

    void accept(QTcpSocket* client)
    {
        _links.push_back(std::make_unique<Link>());
        Link* link = _links.back().get();
        auto* upstream = new QTcpSocket(&_server);
        link->client = client;
        link->upstream = upstream;

        auto fromClient = [link] {
            if (!link->client)
                return;
            const QByteArray data = link->client->readAll();
            if (data.isEmpty())
                return;
            if (link->answering) { // the next request on a kept-alive connection
                link->answering = false;
                link->request.clear();
            }
            link->request += data;
            if (link->upstream)
                link->upstream->write(data);
        };
        QObject::connect(client, &QTcpSocket::readyRead, client, fromClient);
        QObject::connect(upstream, &QTcpSocket::readyRead, upstream, [this, link] {
            const QByteArray data = link->upstream->readAll();
            if (!link->answering) {
                link->answering = true;
                link->action = _rule ? _rule(link->request) : Action::Pass;
                if (link->action == Action::Drop)
                    ++_dropped;
            }
            switch (link->action) {
            case Action::Pass:
                if (link->client)
                    link->client->write(data);
                break;
            case Action::Hold:
                link->held += data;
                break;
            case Action::Drop:
                if (link->client)
                    link->client->abort();
                link->upstream->abort();
                break;
            }
        });
        QObject::connect(upstream, &QTcpSocket::disconnected, upstream, [link] {
            if (link->client && link->action != Action::Hold)
                link->client->disconnectFromHost();
        });
        QObject::connect(client, &QTcpSocket::disconnected, client, [link] {
            if (link->upstream)
                link->upstream->disconnectFromHost();
        });
        upstream->connectToHost(QHostAddress::LocalHost, _targetPort);
        QTimer::singleShot(0, client, fromClient); // bytes that came before the connection above
    }

    quint16 _targetPort = 0;
    Rule _rule;
    int _dropped = 0;
    std::vector<std::unique_ptr<Link>> _links; // outlives the sockets, which the server below owns
    QTcpServer _server;
};
