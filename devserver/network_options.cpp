/*
 * Turns the listening options of the command line into a checked ListenSetup: an address,
 * connection limits and, when a certificate is given, a TLS configuration. NetworkOptions builds
 * the option objects once; options() hands them to the parser, and read() looks the values up
 * through the same members after parsing. read() stops at the first problem with a message in
 * error. For TLS it goes through loadTls(), which parses both PEM files and then tries them in a
 * handshake on loopback.
 */
#include "network_options.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

namespace {

// On a failed open, bytes stays as it was and error gets the path and Qt's reason.
bool readFile(const QString& path, QByteArray& bytes, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    return true;
}

// Whether a client can complete a handshake with the configuration: a certificate and a key that do not
// belong together (or a key the TLS library refuses) only show there. Tried on a loopback port of its own.
bool handshakeWorks(const QSslConfiguration& tls, QString& error)
{
    QSslServer server;
    server.setSslConfiguration(tls);
    // Port 0 lets the system pick a free port, so the trial needs no port number set aside for it.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return true; // no loopback port to try on: the real listener will tell
    QSslSocket client;
    // A self-signed certificate or one issued for another host name therefore passes the trial.
    client.setPeerVerifyMode(QSslSocket::VerifyNone); // only the server's own pair is checked here
    // Both ends live in this thread, so the handshake advances only while this loop runs. The loop
    // is also the context object of the connections, so they end with it, before client and server
    // are destroyed.
    QEventLoop loop;
    bool encrypted = false;
    QString problem;
    QObject::connect(&client, &QSslSocket::encrypted, &loop, [&] {
        encrypted = true;
        loop.quit();
    });
    QObject::connect(&client, &QAbstractSocket::errorOccurred, &loop, [&] {
        problem = client.errorString();
        loop.quit();
    });
    // The server side can tell why its own pair was refused, where the client may see little more
    // than a closed connection. A later report overwrites an earlier one.
    QObject::connect(&server, &QSslServer::errorOccurred, &loop,
                     [&](QSslSocket* socket, QAbstractSocket::SocketError) {
                         problem = socket->errorString();
                         loop.quit();
                     });
    // Bounds the wait when the handshake neither finishes nor fails; problem is then still empty,
    // which selects the timeout text below.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort());
    loop.exec();
    if (!encrypted)
        error = QStringLiteral("the certificate and the key do not make a working TLS server: %1")
                    .arg(problem.isEmpty() ? QStringLiteral("no handshake within 10 s") : problem);
    return encrypted;
}

} // namespace

QString ListenSetup::apiUrl(quint16 port) const
{
    QString host = address.toString();
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("%1://%2:%3/api")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(port);
}

// The default strings are what value() returns for an option that was not given, so read() parses
// them like typed input. They replace the defaults in ListenSetup, so a changed limit belongs in
// both places.
NetworkOptions::NetworkOptions()
    : m_listen(QStringLiteral("listen"),
               QStringLiteral("Address to listen on: 127.0.0.1 (default), 0.0.0.0, :: or one address of this "
                              "machine. Any but a loopback address needs TLS."),
               QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1")),
      m_cert(QStringLiteral("tls-cert"), QStringLiteral("Serve HTTPS with this PEM certificate (chain)."),
             QStringLiteral("FILE")),
      m_key(QStringLiteral("tls-key"), QStringLiteral("The PEM private key of --tls-cert."),
            QStringLiteral("FILE")),
      m_insecure(QStringLiteral("insecure-http"),
                 QStringLiteral("Allow plain HTTP on an address other machines can reach (passwords and "
                                "tokens travel readable).")),
      m_maxConnections(QStringLiteral("max-connections"),
                       QStringLiteral("Open connections at most, in all; more are closed at once."),
                       QStringLiteral("N"), QStringLiteral("512")),
      m_maxPerAddress(QStringLiteral("max-connections-per-address"),
                      QStringLiteral("Open connections at most from one address; more are closed at once."),
                      QStringLiteral("N"), QStringLiteral("64"))
{
}

QList<QCommandLineOption> NetworkOptions::options() const
{
    return {m_listen, m_cert, m_key, m_insecure, m_maxConnections, m_maxPerAddress};
}

// The parser must have processed the arguments already. Fields are written as they are checked, so
// after a false return setup may be partly filled.
bool NetworkOptions::read(const QCommandLineParser& parser, ListenSetup& setup, QString& error) const
{
    const QString listen = parser.value(m_listen).trimmed();
    // QHostAddress parses numeric addresses and looks up no names, so this one name is mapped by
    // hand, to 127.0.0.1.
    if (listen.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        setup.address = QHostAddress(QHostAddress::LocalHost);
    else if (!setup.address.setAddress(listen)) {
        error = QStringLiteral("--listen wants an IP address (127.0.0.1, 0.0.0.0, ::, ...), not \"%1\"")
                    .arg(listen);
        return false;
    }

    // Both limits share one range, so each option is paired with the field it fills: 1 and 100000
    // pass, while 0, 100001 and abc are refused.
    for (const auto& [option, target] : {std::pair{&m_maxConnections, &setup.maxConnections},
                                         std::pair{&m_maxPerAddress, &setup.maxConnectionsPerAddress}}) {
        bool ok = false;
        const int n = parser.value(*option).toInt(&ok);
        if (!ok || n < 1 || n > 100000) {
            error = QStringLiteral("--%1 wants a number from 1 to 100000").arg(option->names().first());
            return false;
        }
        *target = n;
    }

    if (parser.isSet(m_cert) != parser.isSet(m_key)) {
        error = QStringLiteral("--tls-cert and --tls-key go together");
        return false;
    }
    if (parser.isSet(m_cert)) {
        // Loaded into a local first, so setup.tls is set only once loadTls() has accepted the
        // pair.
        QSslConfiguration tls;
        if (!loadTls(parser.value(m_cert), parser.value(m_key), tls, error))
            return false;
        setup.tls = tls;
    }
    setup.insecure = false;
    if (!setup.tls && !setup.address.isLoopback()) {
        if (!parser.isSet(m_insecure)) {
            error = QStringLiteral(
                        "%1 can be reached from other machines: give --tls-cert and --tls-key to serve HTTPS "
                        "(or --insecure-http to send passwords and tokens readable over the network)")
                        .arg(setup.address.toString());
            return false;
        }
        setup.insecure = true;
    }
    return true;
}

bool NetworkOptions::loadTls(const QString& certFile, const QString& keyFile, QSslConfiguration& tls,
                             QString& error)
{
    // Checked first, so that a missing TLS library is reported as such and not as a bad file.
    if (!QSslSocket::supportsSsl()) {
        error = QStringLiteral("TLS is not available: Qt found no TLS library (OpenSSL)");
        return false;
    }
    QByteArray certBytes, keyBytes;
    if (!readFile(certFile, certBytes, error) || !readFile(keyFile, keyBytes, error))
        return false;
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certBytes, QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull()) {
        error = QStringLiteral("%1 holds no PEM certificate").arg(certFile);
        return false;
    }
    QSslKey key;
    // QSslKey must be told the algorithm and is null when the data does not fit, so RSA is tried,
    // then EC. No passphrase is passed, so an encrypted key ends up null too.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        key = QSslKey(keyBytes, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        error = QStringLiteral("%1 holds no unencrypted PEM private key (RSA or EC)").arg(keyFile);
        return false;
    }
    // Earlier failures leave the caller's tls alone; a failed trial handshake does not, so tls
    // counts only after true.
    tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients identify themselves with their log-in
    return handshakeWorks(tls, error);
}
