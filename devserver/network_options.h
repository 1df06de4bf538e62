#pragma once

#include "connection_guard.h"

#include <QCommandLineOption>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QString>

#include <optional>

class QCommandLineParser;

// Where and how the server listens, as the options asked for it.
struct ListenSetup {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    std::optional<QSslConfiguration> tls;
    // Plain HTTP on an address other hosts can reach, asked for with --insecure-http.
    bool insecure = false;
    int maxConnections = 512;
    int maxConnectionsPerAddress = 64;

    // The address of the API, as printed on stdout once the server listens:
    // http://127.0.0.1:8000/api, https://0.0.0.0:8443/api, https://[::1]:8443/api.
    QString apiUrl(quint16 port) const;
};

// The options of the listening side: --listen, --tls-cert, --tls-key, --insecure-http, --max-connections,
// --max-connections-per-address.
class NetworkOptions {
public:
    NetworkOptions();

    // The options, for the parser (and the settings file).
    QList<QCommandLineOption> options() const;

    // Reads the options and the certificate files. False with a message when they are not usable, or when
    // they would serve plain HTTP beyond this machine without --insecure-http.
    bool read(const QCommandLineParser& parser, ListenSetup& setup, QString& error) const;

    // Loads a PEM certificate (the server's first, then its chain) and its PEM private key (RSA or EC).
    static bool loadTls(const QString& certFile, const QString& keyFile, QSslConfiguration& tls,
                        QString& error);

private:
    QCommandLineOption m_listen;
    QCommandLineOption m_cert;
    QCommandLineOption m_key;
    QCommandLineOption m_insecure;
    QCommandLineOption m_maxConnections;
    QCommandLineOption m_maxPerAddress;
};
