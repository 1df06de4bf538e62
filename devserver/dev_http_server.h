#pragma once

#include "connection_guard.h"
#include "dev_api.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QSslConfiguration>

#include <optional>

class QTcpSocket;

// Hands every request to DevApi and writes its JSON answer, at once or when an answer that is worked out
// off the event thread is ready; logs one line per request to stderr (time, method, path without the
// query, status, duration) and never a header or a body.
class DevHttpServer : public QAbstractHttpServer {
public:
    explicit DevHttpServer(DevApi& api, QObject* parent = nullptr);

    // Listens on the address, over TLS when a configuration is given; every connection is held to the limits,
    // bodies to DevApi's. The port taken, or 0.
    quint16 listenGuarded(const QHostAddress& address, quint16 port, ConnectionLimits limits,
                          const std::optional<QSslConfiguration>& tls = std::nullopt);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    DevApi& m_api;
};
