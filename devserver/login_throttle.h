#pragma once

#include <QHash>
#include <QString>

// Slows down guessing: after a number of failed log-ins for one account, or from one address, further
// attempts are refused without hashing until a lock has passed; each failure beyond the free ones doubles
// the lock, up to a maximum. A failure is forgotten after a quiet period.
//
// An attempt counts as failed from the moment it starts until it is known to have succeeded, so many
// attempts sent at once cannot slip past the limit while their passwords are being hashed.
class LoginThrottle {
public:
    struct Policy {
        int freeFailures;      // failures before the first lock
        qint64 firstLockMs;    // the lock after the last free failure; doubled by each further one
        qint64 maxLockMs;
        qint64 forgetAfterMs;  // a key without a failure for this long starts afresh
    };

    static constexpr Policy kAccountPolicy{5, 1000, 60000, 15 * 60 * 1000};
    // The server listens on the loopback address only, so every local program shares one address: it
    // gets more room than one account.
    static constexpr Policy kAddressPolicy{20, 1000, 60000, 15 * 60 * 1000};

    LoginThrottle(Policy account = kAccountPolicy, Policy address = kAddressPolicy);

    // Milliseconds until an attempt for this account from this address may be made; 0 when it may now.
    qint64 waitMs(const QString& account, const QString& address, qint64 nowMs);

    // Counts an attempt that is about to be checked as failed.
    void begin(const QString& account, const QString& address, qint64 nowMs);

    // The attempt counted by begin() found the right password: the account starts afresh, the address
    // gets its attempt back.
    void succeeded(const QString& account, const QString& address);

    // The attempt counted by begin() found a wrong password: a lock it earned runs from now, since the
    // check itself may have taken longer than the lock.
    void failed(const QString& account, const QString& address, qint64 nowMs);

private:
    struct Entry {
        int failures = 0;
        qint64 lockedUntilMs = 0;
        qint64 lastFailureMs = 0;
    };
    using Table = QHash<QString, Entry>;

    static qint64 waitIn(Table& table, const QString& key, const Policy& policy, qint64 nowMs);
    static void count(Table& table, const QString& key, const Policy& policy, qint64 nowMs);
    static void lock(Entry& e, const Policy& policy, qint64 nowMs);
    static void prune(Table& table, const Policy& policy, qint64 nowMs);

    Policy m_accountPolicy;
    Policy m_addressPolicy;
    Table m_accounts;
    Table m_addresses;
};
