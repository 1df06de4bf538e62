#include "connection_guard.h"

#include <QDateTime>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

namespace {

// The largest Content-Length of a head (the HTTP parser refuses a head that has two different ones);
// -1 when it declares none. A length too large to be read as a number counts as the largest there is.
qint64 declaredLength(const QByteArray& head)
{
    qint64 largest = -1;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray lower = line.trimmed().toLower();
        if (!lower.startsWith("content-length:"))
            continue;
        const QByteArray value = lower.mid(15).trimmed();
        if (value.isEmpty() ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue; // not a length: the HTTP parser refuses the request itself
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        largest = std::max(largest, ok ? length : std::numeric_limits<qint64>::max());
    }
    return largest;
}

} // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket* socket, ConnectionLimits limits, RefuseTooLarge refuse)
    : QObject(socket), m_socket(socket), m_limits(limits), m_refuse(std::move(refuse))
{
    setObjectName(QStringLiteral("tarvo_connection_guard"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionGuard::expired);
    // Connected before the HTTP server connects its own reader, so arriving bytes are seen (and counted)
    // before the server reads them.
    connect(socket, &QTcpSocket::readyRead, this, &ConnectionGuard::bytesArrived);
    m_timer.start(m_limits.idleMs);
}

ConnectionGuard* ConnectionGuard::of(QTcpSocket* socket)
{
    return socket ? socket->findChild<ConnectionGuard*>(QStringLiteral("tarvo_connection_guard"),
                                                        Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void ConnectionGuard::bytesArrived()
{
    if (m_state == State::Refused)
        return;
    // The bytes of a TLS handshake are no request (QSslServer limits how long a handshake may take).
    if (const auto* tls = qobject_cast<QSslSocket*>(m_socket); tls && !tls->isEncrypted())
        return;
    if (m_state == State::Idle) {
        m_state = State::Receiving;
        m_timer.start(m_limits.requestMs);
    }
    countRequestBytes();
}

// What is available now is what arrived since the last signal: the HTTP server reads everything each time.
void ConnectionGuard::countRequestBytes()
{
    const qint64 fresh = m_socket->bytesAvailable();
    if (fresh <= 0)
        return;
    if (m_headDone) {
        m_bodyBytes += fresh;
    } else {
        const QByteArray bytes = m_socket->peek(std::min<qint64>(fresh, kMaxHeadBytes - m_head.size()));
        const qsizetype searchFrom = std::max<qsizetype>(0, m_head.size() - 3);
        m_head += bytes;
        const qint64 beyond = fresh - bytes.size();
        const qsizetype end = m_head.indexOf("\r\n\r\n", searchFrom);
        if (end < 0) {
            if (m_head.size() < kMaxHeadBytes)
                return; // the rest of the head is still to come
            // A head this long has no length worth reading: all of it counts as body.
            m_headDone = true;
            m_bodyBytes = m_head.size() + beyond;
            m_requestLine = m_head.left(std::max<qsizetype>(0, m_head.indexOf("\r\n")));
            m_head.clear();
        } else {
            const QByteArray head = m_head.left(end);
            m_headDone = true;
            m_bodyBytes = m_head.size() - end - 4 + beyond;
            m_requestLine = head.left(head.contains("\r\n") ? head.indexOf("\r\n") : head.size());
            m_head.clear();
            if (declaredLength(head) > m_limits.maxBodyBytes) {
                refuse();
                return;
            }
        }
    }
    if (m_bodyBytes > m_limits.maxBodyBytes + kFramingAllowance)
        refuse();
}

void ConnectionGuard::refuse()
{
    m_state = State::Refused;
    // The HTTP server reads nothing more of this connection; what still arrives is thrown away.
    QObject::disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(m_socket, &QTcpSocket::readyRead, this, &ConnectionGuard::discardInput);
    discardInput();
    m_head.clear();
    if (m_refuse)
        m_refuse(m_socket, m_requestLine);
    else
        m_socket->disconnectFromHost();
    // A client that does not take the answer cannot hold the connection open.
    m_timer.start(m_limits.requestMs);
}

void ConnectionGuard::discardInput()
{
    // A read the HTTP server began keeps everything read until it ends; ended here, the bytes are freed.
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    m_socket->skip(m_socket->bytesAvailable());
}

void ConnectionGuard::requestStarted()
{
    if (m_state == State::Refused)
        return;
    m_state = State::Handling;
    m_timer.stop();
    m_head.clear();
    m_headDone = false;
    m_bodyBytes = 0;
    m_requestLine.clear();
}

void ConnectionGuard::answered()
{
    if (m_state == State::Refused)
        return;
    m_state = State::Idle;
    m_timer.start(m_limits.idleMs);
}

void ConnectionGuard::expired()
{
    if (m_state == State::Handling)
        return;
    // An idle keep-alive connection is closed politely; a request that stalls halfway is cut, and so is a
    // refused one whose answer could not be delivered.
    if (m_state == State::Idle)
        m_socket->disconnectFromHost();
    else
        m_socket->abort();
}

ConnectionGate::ConnectionGate(ConnectionLimits limits, RefuseTooLarge refuse)
    : m_limits(limits), m_refuse(std::move(refuse))
{
}

bool ConnectionGate::admit(QTcpSocket* socket)
{
    const QHostAddress peer = socket->peerAddress();
    const int fromPeer = m_open.value(peer);
    if (m_total >= m_limits.maxConnections || fromPeer >= m_limits.maxConnectionsPerAddress) {
        std::fprintf(stderr, "%s refused a connection from %s: %d open from it, %d in all\n",
                     QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8().constData(),
                     peer.toString().toUtf8().constData(), fromPeer, m_total);
        std::fflush(stderr);
        socket->abort();
        return false;
    }
    m_open[peer] = fromPeer + 1;
    ++m_total;
    // Released once, on whichever comes first: the disconnection or the socket's end.
    auto counted = std::make_shared<bool>(true);
    auto release = [this, counted, peer] {
        if (!std::exchange(*counted, false))
            return;
        --m_total;
        const auto it = m_open.find(peer);
        if (it != m_open.end() && --it.value() <= 0)
            m_open.erase(it);
    };
    QObject::connect(socket, &QAbstractSocket::disconnected, &m_receiver, release);
    QObject::connect(socket, &QObject::destroyed, &m_receiver, release);
    new ConnectionGuard(socket, m_limits, m_refuse);
    return true;
}

GuardedTcpServer::GuardedTcpServer(ConnectionLimits limits, RefuseTooLarge refuse, QObject* parent)
    : QTcpServer(parent), m_gate(limits, std::move(refuse))
{
    setMaxPendingConnections(limits.maxConnections);
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor) || !m_gate.admit(socket)) {
        delete socket;
        return;
    }
    addPendingConnection(socket);
}

GuardedSslServer::GuardedSslServer(const QSslConfiguration& tls, ConnectionLimits limits,
                                   RefuseTooLarge refuse, QObject* parent)
    : QSslServer(parent), m_gate(limits, std::move(refuse))
{
    setSslConfiguration(tls);
    // Connections still in their handshake count as pending: the caps bound them, not Qt's default of 30,
    // past which the listener would stop accepting anyone.
    setMaxPendingConnections(limits.maxConnections);
}

void GuardedSslServer::incomingConnection(qintptr descriptor)
{
    QSslServer::incomingConnection(descriptor);
    // QSslServer has made the socket as its newest child and started waiting for the handshake; nothing
    // has been read from it yet.
    QSslSocket* socket = nullptr;
    const QObjectList& kids = children();
    for (auto it = kids.crbegin(); it != kids.crend() && !socket; ++it)
        socket = qobject_cast<QSslSocket*>(*it);
    if (!socket || ConnectionGuard::of(socket) || socket->state() != QAbstractSocket::ConnectedState)
        return; // no new socket: the descriptor was not taken
    if (!m_gate.admit(socket))
        socket->deleteLater();
}
