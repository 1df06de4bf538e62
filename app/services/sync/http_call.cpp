#include "http_call.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QSslCertificate>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <coroutine>
#include <memory>

namespace Http {

namespace {

// Resumes the waiting coroutine once, when the reply finishes or when it is destroyed before that.
struct ReplyDone {
    QPointer<QNetworkReply> reply;

    bool await_ready() const { return !reply || reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto* context = new QObject();
        auto resumed = std::make_shared<bool>(false);
        auto resume = [handle, context, resumed]() {
            if (*resumed)
                return;
            *resumed = true;
            context->deleteLater();
            handle.resume();
        };
        QObject::connect(reply, &QNetworkReply::finished, context, resume);
        // Destroyed with its manager (its owner is going away): resume later, from the event loop, when
        // the owner is gone for good and the caller's guard sees that.
        QObject::connect(reply, &QObject::destroyed, context, [resume]() {
            QMetaObject::invokeMethod(QCoreApplication::instance(), resume, Qt::QueuedConnection);
        });
    }
    void await_resume() const {}
};

Failure classify(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return Failure::Network;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer timeout of the connect limit
        return Failure::Timeout;
    default:
        return Failure::Other;
    }
}

// Errors of the transfer itself: the connection closed or reset mid-answer, a time-out, a broken answer.
// With one of them the answer did not arrive whole, whatever status line came before it. The other errors
// are those Qt derives from the status of a complete answer (401, 404, 407, 418, 500, ...).
bool isTransferError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code > 0 && code < 100)
           || (code > 100 && code < 200 && error != QNetworkReply::ProxyAuthenticationRequiredError)
           || error == QNetworkReply::ProtocolFailure;
}

// A header value that would end its line early (CR, LF, NUL or another control character) and smuggle in
// further headers or a second request.
bool breaksTheHeaderLine(const QByteArray& value)
{
    return std::any_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7f;
    });
}

} // namespace

Client::Client(QObject* parent)
    : Client(QSettings(QSettings::UserScope, QStringLiteral("TarvoCounselor"), QStringLiteral("TarvoCounselor")),
             parent)
{
}

Client::Client(const QSettings& settings, QObject* parent) : QNetworkAccessManager(parent)
{
    const QString path = settings.value(QLatin1String(kCaCertificateKey)).toString().trimmed();
    if (path.isEmpty())
        return;
    const QList<QSslCertificate> school = QSslCertificate::fromPath(path, QSsl::Pem);
    if (school.isEmpty()) {
        // Nothing is trusted in its place: a server with a certificate of the school fails its handshake.
        qWarning("%s: no PEM certificate in %s", kCaCertificateKey, qPrintable(path));
        return;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + school);
    _tls = tls;
}

QNetworkReply* Client::createRequest(Operation op, const QNetworkRequest& request, QIODevice* data)
{
    if (!_tls || request.url().scheme() != QLatin1String("https"))
        return QNetworkAccessManager::createRequest(op, request, data);
    QNetworkRequest withTls(request);
    withTls.setSslConfiguration(*_tls);
    return QNetworkAccessManager::createRequest(op, withTls, data);
}

bool Response::isHtml() const
{
    return text.trimmed().startsWith(QLatin1Char('<')) || contentType.contains(QLatin1String("text/html"));
}

Json Response::json() const
{
    const QByteArray utf8 = text.toUtf8();
    return json::parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

QString decodeBody(const QByteArray& body, const QString& contentType)
{
    const QString lower = contentType.toLower();
    const int at = lower.indexOf(QLatin1String("charset="));
    if (at >= 0) {
        QString charset = lower.mid(at + 8);
        const int end = charset.indexOf(QLatin1Char(';'));
        if (end >= 0)
            charset.truncate(end);
        charset = charset.trimmed();
        charset.remove(QLatin1Char('"'));
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    if (lower.contains(QLatin1String("application/json")))
        return QString::fromUtf8(body);
    return QString::fromLatin1(body);
}

QCoro::Task<Response> send(QNetworkAccessManager* client, QByteArray verb, QString url, Headers headers,
                           QByteArray body, int limitMs, int connectLimitMs)
{
    Response response;
    const QUrl target(url);
    if (!target.isValid() || target.scheme().isEmpty() || target.host().isEmpty()) {
        // Nothing can be sent: the request itself is malformed.
        response.failure = Failure::Other;
        response.errorText = QStringLiteral("Invalid URL: no host specified in \"%1\"").arg(url);
        co_return response;
    }
    for (const auto& [name, value] : headers) {
        if (breaksTheHeaderLine(name) || breaksTheHeaderLine(value)) {
            response.failure = Failure::Other;
            response.errorText = QStringLiteral("Invalid header: control character in %1").arg(QString::fromLatin1(name));
            co_return response;
        }
    }
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (connectLimitMs > 0)
        request.setTransferTimeout(connectLimitMs);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    QPointer<QNetworkReply> reply = client->sendCustomRequest(request, verb, body);
    auto timedOut = std::make_shared<bool>(false);
    if (limitMs > 0) {
        QNetworkReply* raw = reply.data();
        auto* timer = new QTimer(raw);
        timer->setSingleShot(true);
        // A raw pointer: the connection lives only as long as the reply. (A QPointer to the reply kept in
        // one of the reply's own connections outlives its guard block while the reply is destroyed.)
        QObject::connect(timer, &QTimer::timeout, raw, [timedOut, raw]() {
            *timedOut = true;
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        });
        timer->start(limitMs);
    }

    ReplyDone done{reply}; // named: gcc 12 mishandles temporaries that live across a co_await
    co_await done;

    if (!reply) {
        response.failure = Failure::Other;
        response.errorText = QStringLiteral("the HTTP client was closed");
        co_return response;
    }
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*timedOut) {
        response.failure = Failure::Timeout;
        response.errorText = QStringLiteral("timeout");
    } else if (status.isValid() && status.toInt() > 0
               && !isTransferError(reply->error())) {
        response.answered = true;
        response.status = status.toInt();
        response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        response.text = decodeBody(reply->readAll(), response.contentType);
    } else {
        response.failure = classify(reply->error());
        response.errorText = reply->errorString();
    }
    co_return response;
}

} // namespace Http
