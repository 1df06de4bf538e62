/*
 * Turns passwords into salted PBKDF2 texts and checks passwords against them. hash() draws a fresh
 * salt and stores scheme, iteration count, salt and key in one text; verify() reads them back,
 * derives again with the same parameters and compares in constant time. Because the count travels
 * with each text, a changed default leaves older hashes verifiable.
 */
#include "password_hash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace password_hash {
namespace {

constexpr auto kScheme = "pbkdf2-sha256";

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

QByteArray randomSalt()
{
    // Filled as 32-bit words, so kSaltBytes must stay a multiple of 4: 16 bytes are 4 words.
    quint32 words[kSaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), kSaltBytes);
}

} // namespace

QString hash(const QString& password, int iterations)
{
    const QByteArray salt = randomSalt();
    const QByteArray key = derive(password, salt, iterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool verify(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The upper bound keeps a damaged text from starting an enormous derivation.
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    // fromBase64() skips invalid characters by default instead of failing, so the decoded size has
    // to reveal a damaged key.
    if (salt.isEmpty() || key.size() != kKeyBytes)
        return false;
    return constantTimeEquals(derive(password, salt, iterations), key);
}

// The key is thrown away, only the work counts; it matches the cost of hashes stored with the
// default count.
void burnOneVerification(const QString& password)
{
    (void)derive(password, QByteArray(kSaltBytes, '\0'), kDefaultIterations);
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences collect by OR, so diff ends at zero only if every byte pair matched.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace password_hash
