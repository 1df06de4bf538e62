/*
 * Seals the token with libsodium's secretbox. Both directions get their key from loadKey, which
 * tries the cached key, then the keyring, then the key file. Only protect lets loadKey make a new
 * key; unprotect hands the stored text back when there is none. The two methods share one byte
 * layout, nonce then MAC and ciphertext, so a change to one must be made in the other.
 */
#include "token_protector.h"

#ifndef Q_OS_WIN

#include "utils/atomic_file.h"
#include "utils/storage_paths.h"

#include <QFile>
#include <QPointer>
#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>
#include <sodium.h>

namespace {

constexpr auto kService = "TarvoCounselor";
constexpr auto kKeyName = "session-token-key";

struct KeyState {
    bool keyringEnabled = true;
    std::optional<QByteArray> key;
};

KeyState& state()
{
    static KeyState s;
    return s;
}

bool keyringReachable()
{
    // Without a session bus the keyring cannot answer; asking would only wait for a time-out.
    return state().keyringEnabled && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

QString keyFilePath()
{
    return StoragePaths::configDir() + QStringLiteral("/token.key");
}

bool validKey(const QByteArray& k)
{
    // secretbox reads exactly this many bytes through a bare pointer, so a key of any other length
    // counts as absent.
    return k.size() == crypto_secretbox_KEYBYTES;
}

QCoro::Task<std::optional<QByteArray>> readKeyring()
{
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
    job->setAutoDelete(true);
    job->setKey(QString::fromLatin1(kKeyName));
    // The job deletes itself after finishing, so the guard tells whether it still exists when the
    // coroutine resumes.
    QPointer<QKeychain::Job> guard(job);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (!guard || job->error() != QKeychain::NoError)
        co_return std::nullopt;
    const QByteArray k = job->binaryData();
    if (!validKey(k))
        co_return std::nullopt;
    co_return k;
}

QCoro::Task<bool> writeKeyring(QByteArray key)
{
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
    job->setAutoDelete(true);
    job->setKey(QString::fromLatin1(kKeyName));
    job->setBinaryData(key);
    QPointer<QKeychain::Job> guard(job);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return guard && job->error() == QKeychain::NoError;
}

std::optional<QByteArray> readKeyFile()
{
    QFile f(keyFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray k = f.readAll();
    if (!validKey(k))
        return std::nullopt;
    return k;
}

// The key of this user: from the keyring, else from the key file; made and stored on first use.
QCoro::Task<std::optional<QByteArray>> loadKey(bool create)
{
    // A key is cached only after sodium_init has succeeded, so this early return may skip it.
    if (state().key)
        co_return state().key;
    if (sodium_init() < 0)
        co_return std::nullopt;

    // Asked once, so the read and the later write agree even if the setting changes during an
    // await.
    const bool keyring = keyringReachable();
    if (keyring) {
        if (auto k = co_await readKeyring()) {
            state().key = k;
            co_return k;
        }
    }
    if (auto k = readKeyFile()) {
        state().key = k;
        co_return k;
    }
    if (!create)
        co_return std::nullopt;

    QByteArray fresh(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(fresh.data(), size_t(fresh.size()));
    bool stored = false;
    if (keyring)
        stored = co_await writeKeyring(fresh);
    if (!stored)
        stored = AtomicFile::write(keyFilePath(), fresh, {.ownerOnly = true}).ok;
    // An unstored key is not used: a token sealed with it could not be opened in the next run.
    if (!stored)
        co_return std::nullopt;
    state().key = fresh;
    co_return fresh;
}

} // namespace

QCoro::Task<std::optional<QString>> TokenProtector::protect(QString token)
{
    const auto key = co_await loadKey(true);
    if (!key)
        co_return std::nullopt;
    const QByteArray plain = token.toUtf8();
    // With a 24-byte nonce and a 16-byte MAC, a 100-byte token takes 140 bytes, or 188 characters
    // of Base64.
    QByteArray sealed(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A nonce must not repeat under one key; a random one per call also makes equal tokens seal to
    // different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          size_t(plain.size()), nonce, reinterpret_cast<const unsigned char*>(key->constData()));
    co_return QString::fromLatin1(sealed.toBase64());
}

QCoro::Task<QString> TokenProtector::unprotect(QString stored)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Exactly the overhead is a sealed empty token; anything shorter is returned before a key is
    // looked for.
    if (!decoded || decoded.decoded.size() < overhead)
        co_return stored;
    const auto key = co_await loadKey(false);
    if (!key)
        co_return stored;
    const QByteArray& sealed = decoded.decoded;
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    // The MAC is checked first, so a wrong key or altered bytes end here and plain is dropped.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(key->constData()))
        != 0)
        co_return stored;
    co_return QString::fromUtf8(plain);
}

void TokenProtector::setKeyringEnabled(bool enabled)
{
    // A cached key stays in use; the setting counts from the next load.
    state().keyringEnabled = enabled;
}

void TokenProtector::forgetCachedKey()
{
    state().key.reset();
}

#endif
