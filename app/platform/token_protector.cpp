/*
 * Seals and opens the token on Windows by passing its bytes to the dpapi functions; no key is held
 * here, so the two key methods have nothing to do.
 */
#include "token_protector.h"

#include <QByteArray>

#ifdef Q_OS_WIN
#include "token_protector_win.h"

QCoro::Task<std::optional<QString>> TokenProtector::protect(QString token)
{
    const QByteArray plain = token.toUtf8();
    std::string sealed;
    if (!dpapi::protect(plain.toStdString(), sealed))
        co_return std::nullopt;
    co_return QString::fromLatin1(QByteArray::fromStdString(sealed).toBase64());
}

QCoro::Task<QString> TokenProtector::unprotect(QString stored)
{
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    std::string plain;
    // Strict decoding rejects plain text with foreign characters, and an empty result never
    // reaches DPAPI.
    if (!decoded || decoded.decoded.isEmpty() || !dpapi::unprotect(decoded.decoded.toStdString(), plain))
        co_return stored;
    co_return QString::fromUtf8(QByteArray::fromStdString(plain));
}

void TokenProtector::setKeyringEnabled(bool) {}
void TokenProtector::forgetCachedKey() {}

#endif
