#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTimer>

#include <functional>

class QTcpSocket;

// Limits of client connections. A connection that sends nothing for idleMs between requests is closed; so
// is one whose request has not fully arrived requestMs after its first byte (a client that trickles a byte
// at a time cannot hold a connection open). A request whose body is declared or found to be larger than
// maxBodyBytes is refused while it arrives, before the HTTP server holds it. A new connection over one of
// the caps on open connections (per peer address, in total) is closed before anything is read from it.
struct ConnectionLimits {
    int idleMs = 30000;
    int requestMs = 30000;
    qint64 maxBodyBytes = 32 * 1024 * 1024;
    int maxConnections = 512;
    int maxConnectionsPerAddress = 64;
};

// Answers a request refused for its size and closes the connection; given the request line when it arrived.
using RefuseTooLarge = std::function<void(QTcpSocket* socket, const QByteArray& requestLine)>;

// Watches one socket; a child of it, so it goes when the socket goes.
class ConnectionGuard : public QObject {
public:
    ConnectionGuard(QTcpSocket* socket, ConnectionLimits limits, RefuseTooLarge refuse);

    // The guard of a socket made by one of the guarded listeners, else nullptr.
    static ConnectionGuard* of(QTcpSocket* socket);

    // A whole request has arrived and is being answered: no limit runs while the server works on it.
    void requestStarted();
    // The answer has been written: the idle limit starts.
    void answered();

    // A head is read up to this size to find the declared length; what a longer head holds counts as body.
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    // Chunked bodies are counted as they are sent, chunk sizes included: this much is allowed for those.
    static constexpr qint64 kFramingAllowance = 64 * 1024;

private:
    enum class State { Idle, Receiving, Handling, Refused };

    void bytesArrived();
    void countRequestBytes();
    void refuse();
    void discardInput();
    void expired();
    void startRequest();

    QTcpSocket* m_socket;
    ConnectionLimits m_limits;
    RefuseTooLarge m_refuse;
    State m_state = State::Idle;
    QTimer m_timer;
    // The request arriving now: its head until the blank line that ends it, then the bytes after it.
    QByteArray m_head;
    bool m_headDone = false;
    qint64 m_bodyBytes = 0;
    QByteArray m_requestLine;
};

// Counts the open connections per peer address and in total, and guards the ones it admits.
class ConnectionGate {
public:
    ConnectionGate(ConnectionLimits limits, RefuseTooLarge refuse);

    // A connection over a cap is closed at once and false is returned (the caller drops the socket);
    // otherwise it gets its guard and counts until it is disconnected or destroyed.
    bool admit(QTcpSocket* socket);

    const ConnectionLimits& limits() const { return m_limits; }

private:
    ConnectionLimits m_limits;
    RefuseTooLarge m_refuse;
    // The receiver of the sockets' signals: not the listener, since QSslServer cuts every connection
    // between a socket and itself once the handshake is done. Goes with the gate, and the connections with
    // it.
    QObject m_receiver;
    QHash<QHostAddress, int> m_open;
    int m_total = 0;
};

// A plain TCP listener whose connections pass the gate before the HTTP server sees them.
class GuardedTcpServer : public QTcpServer {
public:
    GuardedTcpServer(ConnectionLimits limits, RefuseTooLarge refuse, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    ConnectionGate m_gate;
};

// The same for TLS: QSslServer makes the socket and runs the handshake, the gate counts and guards it from
// the moment it is accepted, so connections that never finish their handshake count against the caps too.
class GuardedSslServer : public QSslServer {
public:
    GuardedSslServer(const QSslConfiguration& tls, ConnectionLimits limits, RefuseTooLarge refuse,
                     QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    ConnectionGate m_gate;
};
