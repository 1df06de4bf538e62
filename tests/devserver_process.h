#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The PostgreSQL cluster the tests run against, when they are run for it: TARVO_TEST_POSTGRES_FILE names
// a file holding the cluster's base URL (postgresql://user@host:port/). Empty: the tests use SQLite files.
inline QString testPostgresBase()
{
    const QString file = qEnvironmentVariable("TARVO_TEST_POSTGRES_FILE");
    if (file.isEmpty())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("TARVO_TEST_POSTGRES_FILE is set, but %s cannot be read", qPrintable(file));
    return QString::fromUtf8(f.readAll()).trimmed();
}

// The database name a test's server uses for dbPath on the test cluster.
inline QString testPostgresDatabase(const QString& dbPath)
{
    const QByteArray digest = QCryptographicHash::hash(dbPath.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("t_") + QString::fromLatin1(digest.left(24));
}

// The options that give a server its database: a SQLite file, or, against PostgreSQL, a database of
// its own named after that file, so that each test keeps its own data and a restart finds it again.
inline QStringList devserverDatabaseArgs(const QString& dbPath)
{
    const QString base = testPostgresBase();
    if (base.isEmpty())
        return {QStringLiteral("--db"), dbPath};
    return {QStringLiteral("--database"), base + testPostgresDatabase(dbPath), QStringLiteral("--create-database")};
}

// A throwaway self-signed certificate for 127.0.0.1 (its own CA) and its key, as PEM files made by openssl.
inline bool makeLoopbackCertificate(const QString& certFile, const QString& keyFile, QString* error = nullptr)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", keyFile, "-out", certFile});
    const bool made = openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
                      openssl.exitCode() == 0;
    if (!made && error)
        *error = QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString();
    return made;
}

// The reference backend as a child process on a free loopback port.
class DevserverProcess {
public:
    // Starts the server on a database file of its own; false when it did not come up.
    bool start(const QString& program, const QString& dbPath, const QStringList& extra = {})
    {
        _process.setProgram(program);
        _process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} +
                              devserverDatabaseArgs(dbPath) + extra);
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        _process.start();
        if (!_process.waitForStarted(10000))
            return false;
        QByteArray out;
        static const QRegularExpression line(QStringLiteral("listening on (https?://127\\.0\\.0\\.1:\\d+/api)"));
        while (_process.waitForReadyRead(30000)) {
            out += _process.readAllStandardOutput();
            const auto m = line.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                _apiUrl = m.captured(1);
                return true;
            }
        }
        return false;
    }
    QString apiUrl() const { return _apiUrl; }
    ~DevserverProcess() { stop(); }

    // Ends the server: asked first, killed when it does not go within two seconds (a server stopped or
    // starved by a loaded machine). Never waits longer than that, so a test that fails still ends quickly.
    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.terminate();
        if (_process.waitForFinished(2000))
            return;
        _process.kill();
        _process.waitForFinished(2000);
    }

private:
    QProcess _process;
    QString _apiUrl;
};
