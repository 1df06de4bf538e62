/*
 * Tidies a school name and tests the fields of an account in turn; the first test that fails sets
 * the message and ends the call before the store is reached.
 */
#include "dev_store_admin.h"

#include <QRegularExpression>

bool addSchool(DevStore& store, const QString& name, int* newId, QString* error)
{
    return store.addSchool(name.simplified(), newId, error);
}

bool addAccount(DevStore& store, const DevStore::NewAccount& account, QString* error)
{
    const QString username = account.username.trimmed();
    const QString email = account.email.trimmed();
    const QString nip = account.nip.trimmed();
    auto refuse = [error](const QString& why) {
        *error = why;
        return false;
    };
    if (username.isEmpty() || username.contains(QRegularExpression(QStringLiteral("\\s"))))
        return refuse(QStringLiteral("the user name must not be empty or hold spaces"));
    // Counted in code points, not UTF-16 units: an emoji takes two units in a QString but counts
    // as one character here.
    if (account.password.toUcs4().size() < kMinimumPasswordLength)
        return refuse(
            QStringLiteral("the password is too short (at least %1 characters)").arg(kMinimumPasswordLength));
    if (!email.isEmpty() && !email.contains(QLatin1Char('@')))
        return refuse(QStringLiteral("the e-mail address has no @"));
    if (!nip.isEmpty() && !QRegularExpression(QStringLiteral("^[0-9]+$")).match(nip).hasMatch())
        return refuse(QStringLiteral("the NIP holds digits only"));
    // The id of the new account is not wanted here, hence the null.
    return store.addAccount(account, nullptr, error);
}
