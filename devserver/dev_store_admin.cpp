#include "dev_store_admin.h"

#include "dev_store.h"
#include "password_hash.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

namespace {

// Account ids start above the demo accounts' fixed ids, so the demo accounts always find theirs free.
constexpr int kFirstAccountId = 1000;

// The store's open connection, found by the name the store gives it.
QSqlDatabase databaseOf(DevStore& store)
{
    return QSqlDatabase::database(QStringLiteral("tarvo_devserver_%1").arg(quintptr(&store), 0, 16), false);
}

bool failed(const QSqlQuery& q, QString* error)
{
    *error = q.lastError().text();
    return false;
}

// The schools beside the store's own school (the one a log-in answers with), which is always the first.
bool ensureSchools(DevStore& store, QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schools (id INTEGER PRIMARY KEY,"
                               " name TEXT NOT NULL COLLATE NOCASE)")))
        return failed(q, error);
    const Json school = store.school();
    const Json id = school.value("id", Json());
    if (!id.is_number_integer())
        return true;
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO schools (id, name) VALUES (?, ?)"));
    q.addBindValue(id.get<int>());
    q.addBindValue(devjson::qs(school.value("name", std::string())));
    return q.exec() || failed(q, error);
}

// Runs `body` in one transaction; a false from it (or a failed commit) undoes everything.
template <typename Body> bool inTransaction(QSqlDatabase& db, QString* error, Body&& body)
{
    if (!db.isOpen()) {
        *error = QStringLiteral("the database is not open");
        return false;
    }
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    if (!body() || !db.commit()) {
        if (error->isEmpty())
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

// Whether an account logs in with this identifier already (user name, e-mail or NIP; names in any case).
std::optional<bool> identifierTaken(QSqlDatabase& db, const QString& identifier, QString* error)
{
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT 1 FROM users WHERE username = ? COLLATE NOCASE OR email = ? COLLATE NOCASE"
                       " OR nip = ? LIMIT 1"));
    q.addBindValue(identifier);
    q.addBindValue(identifier);
    q.addBindValue(identifier);
    if (!q.exec()) {
        failed(q, error);
        return std::nullopt;
    }
    return q.next();
}

} // namespace

bool addSchool(DevStore& store, const QString& name, int* newId, QString* error)
{
    const QString trimmed = name.simplified();
    if (trimmed.isEmpty()) {
        *error = QStringLiteral("the school needs a name");
        return false;
    }
    QSqlDatabase db = databaseOf(store);
    error->clear();
    return inTransaction(db, error, [&] {
        if (!ensureSchools(store, db, error))
            return false;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT id FROM schools WHERE name = ?"));
        q.addBindValue(trimmed);
        if (!q.exec())
            return failed(q, error);
        if (q.next()) {
            *error = QStringLiteral("a school named \"%1\" exists already (id %2)")
                         .arg(trimmed)
                         .arg(q.value(0).toInt());
            return false;
        }
        q.prepare(QStringLiteral("INSERT INTO schools (name) VALUES (?)"));
        q.addBindValue(trimmed);
        if (!q.exec())
            return failed(q, error);
        *newId = q.lastInsertId().toInt();
        return true;
    });
}

bool addAccount(DevStore& store, const NewAccount& account, QString* error)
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
    if (account.password.toUcs4().size() < kMinimumPasswordLength)
        return refuse(
            QStringLiteral("the password is too short (at least %1 characters)").arg(kMinimumPasswordLength));
    if (!email.isEmpty() && !email.contains(QLatin1Char('@')))
        return refuse(QStringLiteral("the e-mail address has no @"));
    if (!nip.isEmpty() && !QRegularExpression(QStringLiteral("^[0-9]+$")).match(nip).hasMatch())
        return refuse(QStringLiteral("the NIP holds digits only"));

    QSqlDatabase db = databaseOf(store);
    error->clear();
    return inTransaction(db, error, [&] {
        if (!ensureSchools(store, db, error))
            return false;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT name FROM schools WHERE id = ?"));
        q.addBindValue(account.schoolId);
        if (!q.exec())
            return failed(q, error);
        if (!q.next())
            return refuse(QStringLiteral("there is no school with id %1").arg(account.schoolId));
        const QString schoolName = q.value(0).toString();

        const std::pair<const QString*, const char*> identifiers[] = {
            {&username, "user name"}, {&email, "e-mail"}, {&nip, "NIP"}};
        for (const auto& [identifier, what] : identifiers) {
            if (identifier->isEmpty())
                continue;
            const auto taken = identifierTaken(db, *identifier, error);
            if (!taken)
                return false;
            if (*taken)
                return refuse(QStringLiteral("the %1 \"%2\" is taken by another account")
                                  .arg(QLatin1String(what), *identifier));
        }

        q.prepare(QStringLiteral("SELECT max(coalesce(max(id), 0) + 1, ?) FROM users"));
        q.addBindValue(kFirstAccountId);
        if (!q.exec() || !q.next())
            return failed(q, error);
        const int id = q.value(0).toInt();
        const char* role = account.counselor ? "counselor" : "teacher";
        const QString name = account.fullName.trimmed().isEmpty() ? username : account.fullName.trimmed();
        const Json record{{"id", id},
                          {"name", devjson::ss(name)},
                          {"email", devjson::ss(email)},
                          {"username", devjson::ss(username)},
                          {"nip", devjson::ss(nip)},
                          {"role", role},
                          {"roles", Json::array({role})},
                          {"primary_role", role},
                          {"position", account.counselor ? "Guru Bimbingan dan Konseling" : "Guru"},
                          {"school_id", account.schoolId},
                          {"school", Json{{"id", account.schoolId}, {"name", devjson::ss(schoolName)}}}};
        q.prepare(QStringLiteral("INSERT INTO users (id, slot, username, email, nip, school_id, "
                                 "is_counselor, password_hash, record)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("account:%1").arg(id));
        q.addBindValue(username);
        q.addBindValue(email.isNull() ? QStringLiteral("") : email); // a null text would bind as NULL
        q.addBindValue(nip.isNull() ? QStringLiteral("") : nip);
        q.addBindValue(account.schoolId);
        q.addBindValue(account.counselor ? 1 : 0);
        q.addBindValue(password_hash::hash(account.password));
        q.addBindValue(devjson::qs(devjson::dump(record)));
        return q.exec() || failed(q, error);
    });
}
