#pragma once

#include "dev_api.h"

#include <QAbstractHttpServer>

// Hands every request to DevApi and writes its JSON answer; logs one line per request to stderr
// (time, method, path without the query, status, duration) and never a header or a body.
class DevHttpServer : public QAbstractHttpServer {
public:
    explicit DevHttpServer(DevApi& api, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    DevApi& m_api;
};
