#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// Time limits of one client connection. A connection that sends nothing for idleMs between requests is
// closed; so is one whose request has not fully arrived requestMs after its first byte (a client that
// trickles a byte at a time cannot hold a connection open).
struct ConnectionLimits {
    int idleMs = 30000;
    int requestMs = 30000;
};

// Watches one socket; a child of it, so it goes when the socket goes.
class ConnectionGuard : public QObject {
public:
    ConnectionGuard(QTcpSocket* socket, ConnectionLimits limits);

    // The guard of a socket made by GuardedTcpServer, else nullptr.
    static ConnectionGuard* of(QTcpSocket* socket);

    // A whole request has arrived and is being answered: no limit runs while the server works on it.
    void requestStarted();
    // The answer has been written: the idle limit starts.
    void answered();

private:
    enum class State { Idle, Receiving, Handling };

    void bytesArrived();
    void expired();

    QTcpSocket* m_socket;
    ConnectionLimits m_limits;
    State m_state = State::Idle;
    QTimer m_timer;
};

// A listener whose connections each get a ConnectionGuard before the HTTP server sees them.
class GuardedTcpServer : public QTcpServer {
public:
    explicit GuardedTcpServer(ConnectionLimits limits, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    ConnectionLimits m_limits;
};
