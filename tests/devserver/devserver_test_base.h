#pragma once

// What the devserver suites share: the built server as a child process on a free loopback port, spoken to
// over real HTTP, and the requests the suites send.

#include "devserver_process.h"
#include "utils/json_util.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <set>

Q_DECLARE_METATYPE(Json)

// A connection of the test's own to the database a server of the test uses (to look into it or break it).
inline QSqlDatabase openServerDatabase(const QString& dbPath, const QString& connection)
{
    const QString base = testPostgresBase();
    QSqlDatabase sql = QSqlDatabase::addDatabase(base.isEmpty() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                                 connection);
    if (base.isEmpty()) {
        sql.setDatabaseName(dbPath);
    } else {
        const QUrl url(base);
        sql.setHostName(url.host());
        sql.setPort(url.port());
        sql.setUserName(url.userName());
        sql.setDatabaseName(testPostgresDatabase(dbPath));
    }
    sql.open();
    return sql;
}

// A tarvo_devserver child process.
class ServerProcess {
public:
    ~ServerProcess() { stop(); }

    // Starts the server on a free port; extra holds further options, env further environment variables.
    bool start(const QString& dbPath, const QStringList& extra = {},
               const QList<QPair<QString, QString>>& env = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"TARVO_DEV_COUNSELOR_USER", "TARVO_DEV_COUNSELOR_PASSWORD",
                                 "TARVO_DEV_TEACHER_USER", "TARVO_DEV_TEACHER_PASSWORD"})
            environment.remove(QString::fromLatin1(name));
        for (const auto& [name, value] : env)
            environment.insert(name, value);
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral(DEVSERVER_BIN));
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} +
                               devserverDatabaseArgs(dbPath) + extra);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray out;
        while (!out.contains('\n')) {
            if (!m_process.waitForReadyRead(30000))
                return false;
            out += m_process.readAllStandardOutput();
        }
        m_line = out.left(out.indexOf('\n')).trimmed();
        static const QByteArray prefix("listening on http");
        if (!m_line.startsWith(prefix) || !m_line.endsWith("/api"))
            return false;
        m_base = QString::fromLatin1(m_line.mid(QByteArray("listening on ").size()));
        return true;
    }

    // The line the server printed on stdout when it started listening.
    QByteArray startupLine() const { return m_line; }
    qint64 pid() const { return m_process.processId(); }

    // Waits for the server to end by itself: its exit code, or -1 when it still runs or crashed.
    int exitCode(int limitMs)
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(limitMs))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString base() const { return m_base; }

    // What the server wrote to stderr so far.
    QByteArray log()
    {
        m_log += m_process.readAllStandardError();
        return m_log;
    }

private:
    QProcess m_process;
    QString m_base;
    QByteArray m_line;
    QByteArray m_log;
};

struct Reply {
    int status = 0;
    QByteArray contentType;
    QByteArray retryAfter;
    QByteArray body;
    Json json;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Whether the desk would take this user record as a counselor: an accepted role among role, roles and
// primary_role, or a position that names counseling.
inline bool deskAcceptsAsCounselor(const Json& user)
{
    static const std::set<std::string> accepted = {"counselor", "guru_bk", "superadmin", "admin_sekolah"};
    auto lower = [](const Json& v) {
        return v.is_string() ? QString::fromStdString(v.get<std::string>()).toLower() : QString();
    };
    std::vector<QString> roles = {lower(user.value("role", Json())),
                                  lower(user.value("primary_role", Json()))};
    for (const auto& r : user.value("roles", Json::array()))
        roles.push_back(lower(r));
    for (const auto& r : roles)
        if (accepted.count(r.toStdString()))
            return true;
    QString position = lower(user.value("position", Json()));
    if (position.isEmpty() && user.value("employee", Json()).is_object())
        position = lower(user["employee"].value("position", Json()));
    return position.contains(QLatin1String("bk")) || position.contains(QLatin1String("konseling")) ||
           position.contains(QLatin1String("counselor"));
}

inline QByteArray bytesOf(const Json& value)
{
    return QByteArray::fromStdString(json::dump(value));
}

// One HTTP/1.1 exchange over a socket of its own: many can be open at once (the client library queues
// requests beyond six per server), and a request can be sent in pieces or not finished at all. Over TLS when
// a configuration is given; from another loopback address than 127.0.0.1 when one is given.
class RawExchange {
public:
    RawExchange(const QString& base, const QElapsedTimer* clock, const QSslConfiguration* tls = nullptr,
                const QHostAddress& from = {})
        : m_clock(clock)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
            m_got += m_socket.readAll();
            if (m_answeredAt < 0 && complete())
                m_answeredAt = m_clock->elapsed();
        });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_closedAt = m_clock->elapsed(); });
        QObject::connect(&m_socket, &QSslSocket::encrypted, [this] { m_encrypted = true; });
        if (!from.isNull())
            m_socket.bind(from);
        if (tls) {
            m_socket.setSslConfiguration(*tls);
            m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(QUrl(base).port()));
        } else {
            m_socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(base).port()));
        }
    }

    static QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& body = {})
    {
        return method + " /api" + path +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    void send(const QByteArray& bytes) { m_socket.write(bytes); }
    bool answered() const { return m_answeredAt >= 0; }
    bool closed() const { return m_closedAt >= 0; }
    qint64 answeredAt() const { return m_answeredAt; }
    qint64 closedAt() const { return m_closedAt; }
    int status() const { return m_got.startsWith("HTTP/1.1 ") ? m_got.mid(9, 3).toInt() : 0; }
    const QByteArray& got() const { return m_got; }
    bool encrypted() const { return m_encrypted; }
    void close() { m_socket.abort(); }
    qint64 bytesToWrite() const { return m_socket.bytesToWrite() + m_socket.encryptedBytesToWrite(); }

private:
    bool complete() const
    {
        const qsizetype end = m_got.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray head = m_got.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length =
            at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        return m_got.size() >= end + 4 + length;
    }

    const QElapsedTimer* m_clock;
    QSslSocket m_socket;
    bool m_encrypted = false;
    QByteArray m_got;
    qint64 m_answeredAt = -1;
    qint64 m_closedAt = -1;
};

class DevserverTestBase : public QObject {
protected:
    QTemporaryDir m_dir;
    ServerProcess m_server;
    ServerProcess m_strict; // short connection limits
    QNetworkAccessManager m_nam;
    QString m_counselorToken;
    QString m_teacherToken;

    Reply call(const QByteArray& method, const QString& path, const QByteArray& body = {},
               const Headers& headers = {}, const QString& base = {}, int limitMs = 20000)
    {
        QNetworkRequest request(QUrl((base.isEmpty() ? m_server.base() : base) + path));
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Accept", "application/json");
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = m_nam.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        Reply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        r.retryAfter = reply->rawHeader("Retry-After");
        r.body = reply->readAll();
        r.json = json::parse(std::string_view(r.body.constData(), size_t(r.body.size())));
        reply->deleteLater();
        return r;
    }

    Headers bearer(const QString& token) const { return {{"Authorization", "Bearer " + token.toLatin1()}}; }

    QString login(const QString& user, const QString& password, const QString& base = {})
    {
        const Reply r =
            call("POST", "/counseling/desktop/login",
                 bytesOf(Json{{"username", json::ss(user)}, {"password", json::ss(password)}}), {}, base);
        if (r.status != 200 || !r.json.is_object() || !r.json.contains("data"))
            return {};
        return json::qs(r.json["data"].value("token", std::string()));
    }

    // The name of an account, as its log-in answers it.
    QString userName(const QString& user, const QString& password)
    {
        const Reply r = call("POST", "/counseling/desktop/login",
                             bytesOf(Json{{"username", json::ss(user)}, {"password", json::ss(password)}}));
        if (r.status != 200 || !r.json.is_object() || !r.json.contains("data"))
            return {};
        return json::qs(r.json["data"]["user"].value("name", std::string()));
    }

    // The `data` object of a full pull with the counselor's token.
    Json pull()
    {
        const Reply r = call("GET", "/counseling/desktop/sync-pull", {},
                             bearer(m_counselorToken) + Headers{{"X-School-Id", "1"}});
        if (r.status != 200 || !r.json.is_object())
            return Json();
        return r.json.value("data", Json());
    }

    Reply pushItems(const Json& items)
    {
        return call("POST", "/counseling/desktop/sync-push", bytesOf(Json{{"items", items}}),
                    bearer(m_counselorToken));
    }

    static const Json* findBy(const Json& list, const char* key, const Json& value)
    {
        for (const auto& e : list)
            if (e.is_object() && e.value(key, Json()) == value)
                return &e;
        return nullptr;
    }

    // Starts the main server and logs in the demo counselor and teacher.
    bool startAndLogIn()
    {
        if (!m_dir.isValid() || !m_server.start(m_dir.filePath("main.sqlite")))
            return false;
        m_counselorToken = login("guru.bk", "bk12345");
        m_teacherToken = login("guru.mapel", "mapel12345");
        return !m_counselorToken.isEmpty() && !m_teacherToken.isEmpty();
    }

    void stopServers()
    {
        m_server.stop();
        m_strict.stop();
    }
};
