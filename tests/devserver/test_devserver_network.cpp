// tarvo_devserver on a network: where it listens and with which TLS, how many connections it keeps open,
// and request bodies too large to be read. Plain and TLS connections are held to the same limits.

#include "devserver_process.h"
#include "devserver_test_base.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kBodyLimit = 32 * kMiB;

// The peak resident memory of a process, in bytes (0 when it cannot be read).
qint64 peakMemory(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

QByteArray pushHead(const QByteArray& framing, const QString& token = {})
{
    QByteArray head = "POST /api/counseling/desktop/sync-push HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Content-Type: application/json\r\n" +
                      framing + "\r\n";
    if (!token.isEmpty())
        head += "Authorization: Bearer " + token.toLatin1() + "\r\n";
    return head + "\r\n";
}

Json bodyOf(const RawExchange& exchange)
{
    const QByteArray& got = exchange.got();
    const qsizetype end = got.indexOf("\r\n\r\n");
    return end < 0 ? Json()
                   : json::parse(std::string_view(got.constData() + end + 4, size_t(got.size() - end - 4)));
}

} // namespace

class TestDevserverNetwork : public DevserverTestBase {
    Q_OBJECT

    QString m_cert;
    QString m_key;
    QSslConfiguration m_trustTestCa; // the system's CAs and the test's own certificate
    ServerProcess m_tls;             // TLS on 127.0.0.1
    QString m_tlsToken;

    QStringList tlsArgs() const { return {"--tls-cert", m_cert, "--tls-key", m_key}; }
    const QSslConfiguration* tlsOf(bool tls) const { return tls ? &m_trustTestCa : nullptr; }
    ServerProcess& serverOf(bool tls) { return tls ? m_tls : m_server; }
    QString tokenOf(bool tls) const { return tls ? m_tlsToken : m_counselorToken; }

    // One request on a connection of its own; the exchange once it is answered or closed.
    std::unique_ptr<RawExchange> exchange(const QString& base, bool tls, const QByteArray& request,
                                          const QHostAddress& from = {}, int limitMs = 20000)
    {
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        auto e = std::make_unique<RawExchange>(base, &clock, tlsOf(tls), from);
        e->send(request);
        QTest::qWaitFor([&] { return e->answered() || e->closed(); }, limitMs);
        return e;
    }

    // The status of GET /ping through a client of its own (0: no answer), trusting the test's certificate or
    // only the system's CAs.
    int pingStatus(const QString& base, bool trustTestCa)
    {
        QNetworkAccessManager client; // connections of a client are reused, whatever its requests trust
        QNetworkRequest request(QUrl(base + "/ping"));
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        if (trustTestCa)
            request.setSslConfiguration(m_trustTestCa);
        QNetworkReply* reply = client.get(request);
        QTest::qWaitFor([&] { return reply->isFinished(); }, 20000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_cert = m_dir.filePath("cert.pem");
        m_key = m_dir.filePath("key.pem");
        QString error;
        QVERIFY2(makeLoopbackCertificate(m_cert, m_key, &error), qPrintable(error));
        QVERIFY2(makeLoopbackCertificate(m_dir.filePath("other-cert.pem"), m_dir.filePath("other-key.pem"),
                                         &error),
                 qPrintable(error));
        const QList<QSslCertificate> ca = QSslCertificate::fromPath(m_cert);
        QCOMPARE(ca.size(), 1);
        m_trustTestCa = QSslConfiguration::defaultConfiguration();
        m_trustTestCa.setCaCertificates(QSslConfiguration::systemCaCertificates() + ca);

        QVERIFY2(startAndLogIn(), "the server did not start, or the demo accounts could not log in");
    }

    // The shared TLS server, started on first use, with the counselor logged in.
    bool tlsServerReady()
    {
        if (!m_tlsToken.isEmpty())
            return true;
        if (m_tls.base().isEmpty() && !m_tls.start(m_dir.filePath("tls.sqlite"), tlsArgs()))
            return false;
        const auto login = exchange(m_tls.base(), true,
                                    RawExchange::request("POST", "/counseling/desktop/login",
                                                         R"({"username":"guru.bk","password":"bk12345"})"));
        if (login->status() == 200)
            m_tlsToken = json::qs(bodyOf(*login)["data"].value("token", std::string()));
        return !m_tlsToken.isEmpty();
    }

    // Where the server listens and whether it starts: beyond loopback only with TLS or on purpose.
    void startupDependsOnAddressAndTls_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("line"); // the start of the startup line; empty: it must not start
        QTest::addColumn<QByteArray>("log");  // expected on stderr
        QTest::newRow("loopback, plain")
            << QStringList() << QByteArray("listening on http://127.0.0.1:") << QByteArray();
        QTest::newRow("loopback, TLS")
            << tlsArgs() << QByteArray("listening on https://127.0.0.1:") << QByteArray();
        QTest::newRow("all IPv4 addresses, TLS")
            << QStringList{"--listen", "0.0.0.0"} + tlsArgs() << QByteArray("listening on https://0.0.0.0:")
            << QByteArray();
        QTest::newRow("all IPv4 addresses, plain HTTP on purpose")
            << QStringList{"--listen", "0.0.0.0", "--insecure-http"}
            << QByteArray("listening on http://0.0.0.0:") << QByteArray("WARNING: plain HTTP on 0.0.0.0");
        QTest::newRow("all IPv4 addresses, plain HTTP")
            << QStringList{"--listen", "0.0.0.0"} << QByteArray() << QByteArray("--tls-cert");
        QTest::newRow("all IPv6 addresses, plain HTTP")
            << QStringList{"--listen", "::"} << QByteArray() << QByteArray("--tls-cert");
        QTest::newRow("not an address") << QStringList{"--listen", "sekolah.lan"} << QByteArray()
                                        << QByteArray("--listen wants an IP address");
        QTest::newRow("certificate file missing")
            << QStringList{"--tls-cert", m_dir.filePath("none.pem"), "--tls-key", m_key} << QByteArray()
            << QByteArray("cannot read");
        QTest::newRow("key file holds no key")
            << QStringList{"--tls-cert", m_cert, "--tls-key", m_cert} << QByteArray()
            << QByteArray("no unencrypted PEM private key");
        QTest::newRow("certificate file holds no certificate")
            << QStringList{"--tls-cert", m_key, "--tls-key", m_key} << QByteArray()
            << QByteArray("holds no PEM certificate");
        QTest::newRow("key of another certificate")
            << QStringList{"--tls-cert", m_cert, "--tls-key", m_dir.filePath("other-key.pem")} << QByteArray()
            << QByteArray("do not make a working TLS server");
        QTest::newRow("certificate without its key")
            << QStringList{"--tls-cert", m_cert} << QByteArray() << QByteArray("go together");
        QTest::newRow("no connection allowed")
            << QStringList{"--max-connections", "0"} << QByteArray() << QByteArray("--max-connections wants");
    }
    void startupDependsOnAddressAndTls()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, log);
        ServerProcess server;
        const bool started = server.start(m_dir.filePath("startup.sqlite"), args);
        if (line.isEmpty()) {
            QVERIFY2(!started, server.startupLine().constData());
            QCOMPARE(server.exitCode(10000), 1);
            QVERIFY2(server.log().contains(log), server.log().constData());
            return;
        }
        QVERIFY2(started, server.log().constData());
        QVERIFY2(server.startupLine().startsWith(line), server.startupLine().constData());
        QVERIFY2(server.log().contains(log), server.log().constData());
        const bool tls = line.contains("https");
        const QString port = QString::number(QUrl(server.base()).port());
        const QString https = "https://127.0.0.1:" + port + "/api";
        const QString http = "http://127.0.0.1:" + port + "/api";
        QCOMPARE(pingStatus(tls ? https : http, tls), 200);
        if (tls) {
            QCOMPARE(pingStatus(http, false), 0);  // plain HTTP to the TLS port gets no answer
            QCOMPARE(pingStatus(https, false), 0); // nor does a client that does not trust the certificate
        }
    }

    // A declared length over the limit is answered at once, before any of the body is read.
    void declaredBodiesOverTheLimitAreRefusedAtOnce_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("length");
        QTest::addColumn<bool>("refused");
        for (const bool tls : {false, true}) {
            const char* via = tls ? "TLS, " : "plain, ";
            QTest::addRow("%s1 GiB", via) << tls << QByteArray("1073741824") << true;
            QTest::addRow("%sone byte over the limit", via)
                << tls << QByteArray::number(kBodyLimit + 1) << true;
            QTest::addRow("%stoo long for a number", via) << tls << QByteArray(30, '9') << true;
            QTest::addRow("%sthe limit itself", via) << tls << QByteArray::number(kBodyLimit) << false;
        }
    }
    void declaredBodiesOverTheLimitAreRefusedAtOnce()
    {
        QFETCH(bool, tls);
        if (tls)
            QVERIFY2(tlsServerReady(), "the TLS server did not start");
        QFETCH(QByteArray, length);
        QFETCH(bool, refused);
        QElapsedTimer clock;
        clock.start();
        const auto e = exchange(serverOf(tls).base(), tls,
                                pushHead("Content-Length: " + length, tokenOf(tls)) + R"({"items":[)", {},
                                refused ? 5000 : 1000);
        if (!refused) {
            // The server waits for the rest of the body.
            QVERIFY(!e->answered());
            QVERIFY(!e->closed());
            return;
        }
        QVERIFY2(e->answered(), e->got().constData());
        QCOMPARE(e->status(), 413);
        QVERIFY(e->got().toLower().contains("\r\nconnection: close\r\n"));
        QVERIFY(bodyOf(*e).value("message", Json()).is_string());
        QTRY_VERIFY_WITH_TIMEOUT(e->closed(), 5000);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(exchange(serverOf(tls).base(), tls, RawExchange::request("GET", "/ping"))->status(), 200);
    }

    // A chunked body (no length declared) is cut once its bytes pass the limit: the server neither reads
    // nor holds the rest.
    void chunkedBodiesAreCutAtTheLimit_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }
    void chunkedBodiesAreCutAtTheLimit()
    {
        QFETCH(bool, tls);
        ServerProcess server;
        QVERIFY(server.start(m_dir.filePath(tls ? "chunked-tls.sqlite" : "chunked.sqlite"),
                             tls ? tlsArgs() : QStringList()));
        const qint64 before = peakMemory(server.pid());
        QVERIFY(before > 0);

        constexpr qint64 kBody = 512 * kMiB;
        const QByteArray chunk = QByteArray::number(kMiB, 16) + "\r\n" + QByteArray(kMiB, 'x') + "\r\n";
        QElapsedTimer clock;
        clock.start();
        RawExchange e(server.base(), &clock, tlsOf(tls));
        if (tls) // what is written before the handshake is buffered without limit
            QTRY_VERIFY_WITH_TIMEOUT(e.encrypted(), 10000);
        e.send(pushHead("Transfer-Encoding: chunked"));
        qint64 sent = 0;
        while (!e.closed() && sent < kBody && clock.elapsed() < 120000) {
            if (e.bytesToWrite() < 4 * kMiB) {
                e.send(chunk);
                sent += kMiB;
            } else {
                QTest::qWait(1);
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(e.closed(), 10000);
        // Refused with 413, or cut before the client could read the answer.
        QVERIFY2(e.status() == 413 || e.status() == 0, e.got().constData());
        QVERIFY2(sent <= 4 * kBodyLimit, qPrintable(QStringLiteral("%1 MiB sent").arg(sent / kMiB)));
        // Under AddressSanitizer freed memory waits in its quarantine (256 MiB by default), so the peak says
        // nothing about what the server kept; the limit itself is checked above in every build.
#if !defined(__SANITIZE_ADDRESS__)
        const qint64 grown = peakMemory(server.pid()) - before;
        QVERIFY2(grown < kBody / 3,
                 qPrintable(QStringLiteral("the server grew by %1 MiB").arg(grown / kMiB)));
#endif
        QCOMPARE(exchange(server.base(), tls, RawExchange::request("GET", "/ping"))->status(), 200);
    }

    // Bodies within the limit still arrive whole, by length or chunked.
    void pushesWithinTheLimitAreApplied_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("notesMiB");
        for (const bool tls : {false, true}) {
            const char* via = tls ? "TLS, " : "plain, ";
            QTest::addRow("%sby length, small", via) << tls << false << 0;
            QTest::addRow("%sby length, 24 MiB", via) << tls << false << 24;
            QTest::addRow("%schunked, small", via) << tls << true << 0;
            QTest::addRow("%schunked, 24 MiB", via) << tls << true << 24;
        }
    }
    void pushesWithinTheLimitAreApplied()
    {
        QFETCH(bool, tls);
        if (tls)
            QVERIFY2(tlsServerReady(), "the TLS server did not start");
        QFETCH(bool, chunked);
        QFETCH(int, notesMiB);
        const std::string id = std::string("off_net_") + QTest::currentDataTag() + "_point";
        const QByteArray body = bytesOf(Json{
            {"items",
             Json::array({Json{{"id", id},
                               {"entity_type", "point"},
                               {"payload", Json{{"student_id", 7},
                                                {"type", "violation"},
                                                {"points", 5},
                                                {"notes", std::string(size_t(notesMiB) * kMiB, 'n')}}}}})}});
        QByteArray request;
        if (chunked) {
            request = pushHead("Transfer-Encoding: chunked", tokenOf(tls));
            constexpr qsizetype kPiece = 1 << 16;
            for (qsizetype at = 0; at < body.size(); at += kPiece) {
                const QByteArray piece = body.mid(at, kPiece);
                request += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            }
            request += "0\r\n\r\n";
        } else {
            request = pushHead("Content-Length: " + QByteArray::number(body.size()), tokenOf(tls)) + body;
        }
        const auto e = exchange(serverOf(tls).base(), tls, request, {}, 60000);
        QCOMPARE(e->status(), 200);
        QCOMPARE(bodyOf(*e).value("applied", Json()), Json(1));
    }

    // Over a cap a connection is closed before anything is read; other clients are still served, and once
    // connections close, new ones are taken again.
    void connectionsAreCapped_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }
    void connectionsAreCapped()
    {
        QFETCH(bool, tls);
        ServerProcess server;
        QVERIFY(server.start(m_dir.filePath(tls ? "caps-tls.sqlite" : "caps.sqlite"),
                             QStringList{"--max-connections-per-address", "3", "--max-connections", "5"} +
                                 (tls ? tlsArgs() : QStringList())));
        const QByteArray ping = RawExchange::request("GET", "/ping");
        const QHostAddress first(QStringLiteral("127.0.0.1")), second(QStringLiteral("127.0.0.2")),
            third(QStringLiteral("127.0.0.3"));

        // Held open after their answer (the idle limit is 30 s).
        std::vector<std::unique_ptr<RawExchange>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(exchange(server.base(), tls, ping, first));
            QCOMPARE(held.back()->status(), 200);
        }
        auto refused = [&](const QHostAddress& from) {
            const auto e = exchange(server.base(), tls, ping, from, 5000);
            return e->closed() && !e->answered();
        };
        QVERIFY(refused(first));
        // Another address is served while the first is at its cap...
        held.push_back(exchange(server.base(), tls, ping, second));
        QCOMPARE(held.back()->status(), 200);
        held.push_back(exchange(server.base(), tls, ping, second));
        QCOMPARE(held.back()->status(), 200);
        // ...until all of them together reach theirs.
        QVERIFY(refused(third));
        for (const auto& e : held)
            QVERIFY(!e->closed());

        for (const auto& e : held)
            e->close();
        held.clear();
        QTRY_COMPARE_WITH_TIMEOUT(exchange(server.base(), tls, ping, first, 5000)->status(), 200, 10000);
        QCOMPARE(exchange(server.base(), tls, ping, third)->status(), 200);
    }

    // The time limits hold over TLS as well, from the handshake on.
    void timeLimitsHoldOverTls_data()
    {
        QTest::addColumn<bool>("handshake");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("answered");
        QTest::newRow("no handshake") << false << QByteArray() << false;
        QTest::newRow("nothing sent") << true << QByteArray() << false;
        QTest::newRow("half a head") << true << QByteArray("GET /api/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n")
                                     << false;
        QTest::newRow("answered, then idle") << true << RawExchange::request("GET", "/ping") << true;
    }
    void timeLimitsHoldOverTls()
    {
        QFETCH(bool, handshake);
        QFETCH(QByteArray, sent);
        QFETCH(bool, answered);
        if (m_strict.base().isEmpty())
            QVERIFY(
                m_strict.start(m_dir.filePath("strict-tls.sqlite"),
                               QStringList{"--idle-timeout", "0.5", "--request-timeout", "1"} + tlsArgs()));
        QElapsedTimer clock;
        clock.start();
        RawExchange e(m_strict.base(), &clock, handshake ? &m_trustTestCa : nullptr);
        e.send(sent);
        QTRY_VERIFY_WITH_TIMEOUT(e.closed(), 8000);
        QCOMPARE(e.encrypted(), handshake);
        QCOMPARE(e.answered(), answered);
        if (answered)
            QCOMPARE(e.status(), 200);
        QVERIFY2(e.closedAt() < 4000, qPrintable(QString::number(e.closedAt())));
    }

    void cleanupTestCase()
    {
        stopServers();
        m_tls.stop();
    }
};

QTEST_GUILESS_MAIN(TestDevserverNetwork)
#include "test_devserver_network.moc"
