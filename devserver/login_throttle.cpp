/*
 * Keeps failure counts and locks in two tables, one by account and one by address, and makes a
 * caller wait for the longer of the two locks. A caller asks waitMs(), calls begin() before
 * checking the password, then reports succeeded() or failed(). Only begin() raises a count;
 * failed() just moves the times.
 */
#include "login_throttle.h"

#include <algorithm>
#include <utility>

namespace {
// Unknown user names make entries too; past this many, entries that hold no lock are dropped.
constexpr qsizetype kMaxEntries = 50000;
} // namespace

LoginThrottle::LoginThrottle(Policy account, Policy address) : m_accountPolicy(account), m_addressPolicy(address) {}

qint64 LoginThrottle::waitIn(Table& table, const QString& key, const Policy& policy, qint64 nowMs)
{
    const auto it = table.find(key);
    if (it == table.end())
        return 0;
    if (nowMs - it->lastFailureMs > policy.forgetAfterMs && nowMs >= it->lockedUntilMs) {
        table.erase(it);
        return 0;
    }
    return std::max<qint64>(0, it->lockedUntilMs - nowMs);
}

qint64 LoginThrottle::waitMs(const QString& account, const QString& address, qint64 nowMs)
{
    return std::max(waitIn(m_accounts, account, m_accountPolicy, nowMs),
                    waitIn(m_addresses, address, m_addressPolicy, nowMs));
}

void LoginThrottle::prune(Table& table, const Policy& policy, qint64 nowMs)
{
    if (table.size() < kMaxEntries)
        return;
    for (auto it = table.begin(); it != table.end();)
        if (it->lockedUntilMs <= nowMs || nowMs - it->lastFailureMs > policy.forgetAfterMs)
            it = table.erase(it);
        else
            ++it;
}

void LoginThrottle::count(Table& table, const QString& key, const Policy& policy, qint64 nowMs)
{
    // Must run before the entry is fetched: erasing from the table could invalidate the reference.
    prune(table, policy, nowMs);
    Entry& e = table[key];
    if (e.failures > 0 && nowMs - e.lastFailureMs > policy.forgetAfterMs)
        e = Entry{};
    ++e.failures;
    e.lastFailureMs = nowMs;
    lock(e, policy, nowMs);
}

void LoginThrottle::lock(Entry& e, const Policy& policy, qint64 nowMs)
{
    const int beyond = e.failures - policy.freeFailures;
    if (beyond < 0)
        return;
    // With 5 free failures, a first lock of 1000 ms and a maximum of 60000, the 5th failure locks
    // for 1 s, the 6th for 2 s, the 10th for 32 s and the 11th for 60 s instead of 64. The shift
    // stops at 30 to keep the product inside 64 bits.
    const qint64 span = std::min(policy.maxLockMs, policy.firstLockMs << std::min(beyond, 30));
    e.lockedUntilMs = std::max(e.lockedUntilMs, nowMs + span);
}

void LoginThrottle::failed(const QString& account, const QString& address, qint64 nowMs)
{
    for (auto [table, policy] : {std::pair{&m_accounts, &m_accountPolicy}, std::pair{&m_addresses, &m_addressPolicy}}) {
        const QString& key = table == &m_accounts ? account : address;
        // Looked up, not created: the entry may be gone since begin(), through pruning or another
        // attempt's success.
        if (const auto it = table->find(key); it != table->end()) {
            it->lastFailureMs = nowMs;
            lock(*it, *policy, nowMs);
        }
    }
}

void LoginThrottle::begin(const QString& account, const QString& address, qint64 nowMs)
{
    count(m_accounts, account, m_accountPolicy, nowMs);
    count(m_addresses, address, m_addressPolicy, nowMs);
}

void LoginThrottle::succeeded(const QString& account, const QString& address)
{
    m_accounts.remove(account);
    const auto it = m_addresses.find(address);
    if (it == m_addresses.end())
        return;
    // The lock is lifted only when the count drops below the free failures; otherwise earlier
    // failures keep it.
    if (--it->failures < m_addressPolicy.freeFailures)
        it->lockedUntilMs = 0;
    if (it->failures <= 0)
        m_addresses.erase(it);
}
