#pragma once

#include "utils/json_util.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QSslConfiguration>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QSettings;

// One HTTP exchange with the backend, awaited safely: an overall time limit of our own (set before the
// abort, which is delivered by a queued call), and a wait that also ends when the reply is destroyed
// with its manager.
namespace Http {

using Headers = QList<QPair<QByteArray, QByteArray>>;

enum class Failure { None, Timeout, Network, Other };

struct Response {
    bool answered = false; // a whole answer arrived (a status line followed by a cut or stall is none)
    int status = 0;
    QString contentType;
    QString text; // body decoded by the charset of its Content-Type
    Failure failure = Failure::None;
    QString errorText; // for failures without an answer

    // A web server's page (an error or login page) rather than the API.
    bool isHtml() const;
    // The body as JSON; discarded when it is not JSON.
    Json json() const;
};

// The HTTP client for the backend: Qt's, which checks certificates against the system's CA store, plus the
// school's own CA certificate when the settings name one (sync/caCertificate: the path of a PEM file), for a
// school server whose certificate the school issued itself. Certificate errors are never ignored.
class Client : public QNetworkAccessManager {
public:
    static constexpr const char* kCaCertificateKey = "sync/caCertificate";

    // Reads the setting from the program's settings (TarvoCounselor.conf).
    explicit Client(QObject* parent = nullptr);
    Client(const QSettings& settings, QObject* parent);

    // The TLS configuration every request gets; none when no CA certificate is set (Qt's default applies).
    const std::optional<QSslConfiguration>& tls() const { return _tls; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override;

private:
    std::optional<QSslConfiguration> _tls;
};

// GET, POST, ...; body may be empty. limitMs 0 means no overall limit (only the connect limit).
// A header holding a control character is not sent at all: the call fails without a request.
QCoro::Task<Response> send(QNetworkAccessManager* client, QByteArray verb, QString url, Headers headers,
                           QByteArray body, int limitMs, int connectLimitMs);

// Decodes a body with the charset named in the Content-Type; without one, JSON is UTF-8 and anything
// else Latin-1.
QString decodeBody(const QByteArray& body, const QString& contentType);

} // namespace Http
