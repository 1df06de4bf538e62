#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Keeps the session token unreadable at rest. On Windows the user's data protection (DPAPI) seals it;
// elsewhere a secret key kept in the keyring (or, when no keyring runs, in a file only the user can read)
// seals it. The sealed bytes travel as Base64 text.
class TokenProtector {
public:
    // Base64 text of the sealed token; nullopt when no protection is available (then the token must
    // not be stored at all).
    static QCoro::Task<std::optional<QString>> protect(QString token);

    // The token inside a stored text. A text that cannot be unsealed is taken as a plain token, so
    // session files that hold the token in clear stay valid.
    static QCoro::Task<QString> unprotect(QString stored);

    // Tests and headless runs keep the keyring out of the way; the key file is used instead.
    static void setKeyringEnabled(bool enabled);
    // Forgets the key loaded in this run, so the next call loads it again.
    static void forgetCachedKey();
};
