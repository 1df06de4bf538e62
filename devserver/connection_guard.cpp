#include "connection_guard.h"

#include <QTcpSocket>

ConnectionGuard::ConnectionGuard(QTcpSocket* socket, ConnectionLimits limits)
    : QObject(socket), m_socket(socket), m_limits(limits)
{
    setObjectName(QStringLiteral("tarvo_connection_guard"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionGuard::expired);
    // Connected before the HTTP server connects its own reader, so a request is seen arriving before it is
    // handled.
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
    if (m_state != State::Idle)
        return;
    m_state = State::Receiving;
    m_timer.start(m_limits.requestMs);
}

void ConnectionGuard::requestStarted()
{
    m_state = State::Handling;
    m_timer.stop();
}

void ConnectionGuard::answered()
{
    m_state = State::Idle;
    m_timer.start(m_limits.idleMs);
}

void ConnectionGuard::expired()
{
    if (m_state == State::Handling)
        return;
    // An idle keep-alive connection is closed politely; a request that stalls halfway is cut.
    if (m_state == State::Idle)
        m_socket->disconnectFromHost();
    else
        m_socket->abort();
}

GuardedTcpServer::GuardedTcpServer(ConnectionLimits limits, QObject* parent) : QTcpServer(parent), m_limits(limits) {}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    new ConnectionGuard(socket, m_limits);
    addPendingConnection(socket);
}
