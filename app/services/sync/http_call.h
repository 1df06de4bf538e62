#pragma once

#include "utils/json_util.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// One HTTP exchange with the backend, awaited safely: an overall time limit of our own (set before the
// abort, which is delivered by a queued call), and a wait that also ends when the reply is destroyed
// with its manager.
namespace Http {

using Headers = QList<QPair<QByteArray, QByteArray>>;

enum class Failure { None, Timeout, Network, Other };

struct Response {
    bool answered = false;   // a whole answer arrived (a status line followed by a cut or stall is none)
    int status = 0;
    QString contentType;
    QString text;            // body decoded by the charset of its Content-Type
    Failure failure = Failure::None;
    QString errorText;       // for failures without an answer

    // A web server's page (an error or login page) rather than the API.
    bool isHtml() const;
    // The body as JSON; discarded when it is not JSON.
    Json json() const;
};

// GET, POST, ...; body may be empty. limitMs 0 means no overall limit (only the connect limit).
// A header holding a control character is not sent at all: the call fails without a request.
QCoro::Task<Response> send(QNetworkAccessManager* client, QByteArray verb, QString url, Headers headers,
                           QByteArray body, int limitMs, int connectLimitMs);

// Decodes a body with the charset named in the Content-Type; without one, JSON is UTF-8 and anything
// else Latin-1.
QString decodeBody(const QByteArray& body, const QString& contentType);

} // namespace Http
