/*
 * Keeps schools, accounts, login tokens, records and pushed changes in one SQL database, either a
 * SQLite file or a PostgreSQL database. open() picks the engine, creates or migrates the schema
 * and can fill in the demo school; the other store methods then work over that one connection.
 * Records are stored as compact JSON text beside a few columns to search by, and reads join those
 * texts into lists without parsing them, except for cases that have pushed sessions. A push runs
 * as one transaction: an item with an id is claimed in applied_items, applied or kept in
 * deferred_items until its record arrives, and running point totals are gathered in m_totals and
 * written just before the commit. Prepared statements and m_totals are shared between calls, so
 * the statements are dropped whenever the connection goes, and the totals are cleared at the end
 * of a push.
 */
#include "dev_store.h"

#include "password_hash.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <limits>

#include <cmath>

namespace {

// open() compares this with the schema_version row in meta. A new database is built straight from
// kSchema while an older one goes through migrate(), so a change of schema has to raise this
// number, change kSchema and add a migration step that ends in the same shape.
constexpr int kSchemaVersion = 4;

// The schema as it is now. "{SERIAL}" is a key the database numbers itself.
const char* const kSchema[] = {
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE schools (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE users (id INTEGER PRIMARY KEY, slot TEXT UNIQUE, username TEXT NOT NULL,"
    " email TEXT NOT NULL, nip TEXT NOT NULL, school_id INTEGER NOT NULL REFERENCES schools(id),"
    " is_counselor INTEGER NOT NULL, password_hash TEXT NOT NULL, record TEXT NOT NULL)",
    "CREATE UNIQUE INDEX users_by_name ON users (lower(username))",
    "CREATE INDEX users_by_email ON users (lower(email))",
    "CREATE INDEX users_by_nip ON users (nip)",
    "CREATE TABLE tokens (token_hash TEXT PRIMARY KEY,"
    " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, school_id INTEGER NOT NULL,"
    " created_at BIGINT NOT NULL, expires_at BIGINT NOT NULL)",
    "CREATE TABLE records (school_id INTEGER NOT NULL, collection TEXT NOT NULL, seq BIGINT NOT NULL,"
    " rec_key TEXT, body TEXT NOT NULL, PRIMARY KEY (school_id, collection, seq))",
    "CREATE INDEX records_by_key ON records (school_id, collection, rec_key)",
    "CREATE TABLE settings (school_id INTEGER NOT NULL, name TEXT NOT NULL, body TEXT NOT NULL,"
    " PRIMARY KEY (school_id, name))",
    // An item is known again by its id, the account that sent it and a hash of what it says. Rows from
    // before accounts were told apart have user 0 and an empty hash: they match their id alone.
    "CREATE TABLE applied_items (school_id INTEGER NOT NULL, item_id TEXT NOT NULL, user_id INTEGER NOT NULL,"
    " item_hash TEXT NOT NULL, entity_type TEXT NOT NULL, outcome TEXT NOT NULL, applied_at TEXT NOT NULL,"
    " PRIMARY KEY (school_id, item_id, user_id, item_hash))",
    // Changes to records the server does not have yet wait here until the record arrives.
    "CREATE TABLE deferred_items (seq {SERIAL}, school_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
    " collection TEXT NOT NULL, rec_key TEXT NOT NULL, item_id TEXT, item_hash TEXT NOT NULL,"
    " entity_type TEXT NOT NULL, payload TEXT NOT NULL, received_at TEXT NOT NULL, received_ms BIGINT NOT "
    "NULL)",
    "CREATE INDEX deferred_by_record ON deferred_items (school_id, collection, rec_key, seq)",
    "CREATE INDEX deferred_by_account ON deferred_items (school_id, user_id)",
    "CREATE INDEX deferred_by_age ON deferred_items (received_ms)",
    // Every applied point item kept whole. `item_key` tells items apart as applied_items does;
    // `record_date` is the day the record names when it names one (yyyy-MM-dd), else NULL; `applied_ms` when
    // the server applied it (milliseconds since the epoch); `body` the record as compact JSON.
    "CREATE TABLE point_records (seq {SERIAL}, school_id INTEGER NOT NULL, item_key TEXT NOT NULL,"
    " student_key TEXT NOT NULL, record_date TEXT, applied_ms BIGINT NOT NULL, body TEXT NOT NULL,"
    " UNIQUE (school_id, item_key))",
    "CREATE INDEX point_records_by_date ON point_records (school_id, record_date, applied_ms)",
    // Sessions pushed to a case; one with an id replaces the case's session of that id.
    "CREATE TABLE case_sessions (seq {SERIAL}, school_id INTEGER NOT NULL, case_key TEXT NOT NULL,"
    " session_key TEXT, body TEXT NOT NULL)",
    "CREATE UNIQUE INDEX case_sessions_by_id ON case_sessions (school_id, case_key, session_key)",
    "CREATE INDEX case_sessions_by_case ON case_sessions (school_id, case_key, seq)",
};

// Files of versions 1 to 3 (one school, SQLite only) are brought to version 3 first ...
constexpr const char* kVersion2[] = {
    "CREATE TABLE IF NOT EXISTS deferred_items (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " collection TEXT NOT NULL, rec_key TEXT NOT NULL, item_id TEXT, entity_type TEXT NOT NULL,"
    " payload TEXT NOT NULL, received_at TEXT NOT NULL)",
};
// A version 1 file runs both lists and a version 2 file just this one. The tables must exist even
// when empty, because the version 4 copies below select from them and would fail on a missing
// table.
constexpr const char* kVersion3[] = {
    "CREATE TABLE IF NOT EXISTS point_records (seq INTEGER PRIMARY KEY, item_id TEXT NOT NULL UNIQUE,"
    " student_key TEXT NOT NULL, record_date TEXT, applied_ms INTEGER NOT NULL, body TEXT NOT NULL)",
};

// ... and then every table moves to the new shape under school 1, the only school they knew.
// (Tables are rebuilt as SQLite wants: new table, copy, drop the old one, rename.)
constexpr const char* kVersion4Copies[] = {
    "INSERT INTO users_new (id, slot, username, email, nip, school_id, is_counselor, password_hash, record)"
    " SELECT id, slot, username, email, nip, school_id, is_counselor, password_hash, record FROM users",
    "INSERT INTO records_new (school_id, collection, seq, rec_key, body)"
    " SELECT 1, collection, seq, rec_key, body FROM records",
    "INSERT INTO settings_new (school_id, name, body) SELECT 1, name, body FROM settings",
    "INSERT INTO applied_items_new (school_id, item_id, user_id, item_hash, entity_type, outcome, applied_at)"
    " SELECT 1, item_id, 0, '', entity_type, outcome, applied_at FROM applied_items",
    "INSERT INTO deferred_items_new (seq, school_id, user_id, collection, rec_key, item_id, item_hash,"
    " entity_type, payload, received_at, received_ms) SELECT seq, 1, 0, collection, rec_key, item_id, '',"
    " entity_type, payload, received_at, ? FROM deferred_items",
    "INSERT INTO point_records_new (seq, school_id, item_key, student_key, record_date, applied_ms, body)"
    " SELECT seq, 1, item_id, student_key, record_date, applied_ms, body FROM point_records",
};
// migrate() uses these names three times: to build the table as name_new, to drop the old one and
// to rename the new one. A table listed here needs its statement in kVersion4Copies too, or its
// rows are lost with the old table.
const std::string kRebuiltTables[] = {"users",         "records",        "settings",
                                      "applied_items", "deferred_items", "point_records"};

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// issueToken() and tokenOwner() both go through this, so the tokens table holds digests of 64 hex
// digits and not the tokens themselves. Changing the hash or its spelling would make all stored
// tokens unknown.
QByteArray sha256Hex(const QString& token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// Token times are in seconds, while received_ms and applied_ms are in milliseconds; the two must
// not be compared with each other.
qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A running total as a whole number: integers as they are, reals and numeric texts rounded, else 0.
qint64 wholeOf(const Json& v)
{
    // This test also holds for unsigned values, since the JSON library counts them as integers.
    if (v.is_number_integer())
        return v.get<qint64>();
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (v.is_number_float())
        return std::llround(v.get<double>());
    if (v.is_string()) {
        bool ok = false;
        // A text such as " 12.5 " is trimmed, read as 12.5 and rounded to 13; "abc" leaves ok
        // false and counts as 0.
        const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
        return ok ? std::llround(d) : 0;
    }
    return 0;
}

// A text field of an object, or nothing when it is absent or not text.
const std::string* textField(const Json& object, const char* key)
{
    // The pointer leads into the object itself, so it holds only while that object lives and the
    // field is not changed or removed.
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// The day a date text names (its first ten characters as yyyy-MM-dd), or NULL when it names none.
QVariant dayOf(const std::string* date)
{
    if (date && date->size() >= 10) {
        const QString day = QString::fromStdString(date->substr(0, 10));
        // "2024-03-05T08:00" gives "2024-03-05", and "2024-02-30" is no valid date and ends as
        // NULL. The hyphen is tested as well because pointRecordsJson() compares the stored days
        // as text, which matches date order only when they are spelled alike.
        if (QDate::fromString(day, Qt::ISODate).isValid() && day.at(4) == QLatin1Char('-'))
            return day;
    }
    // A null that still has the text type, so that it is bound as NULL and not as an empty text.
    return QVariant(QMetaType::fromType<QString>());
}

// The bodies a query selected (compact JSON each), joined into JSON list text without re-encoding them.
std::optional<QByteArray> bodiesAsList(QSqlQuery& q)
{
    // Two bodies {"a":1} and {"a":2} become [{"a":1},{"a":2}], and no rows give []. The query must
    // have the body as its first column, and each body must already be valid JSON, since nothing
    // here checks it.
    QByteArray out("[");
    bool first = true;
    while (q.next()) {
        if (!first)
            out += ',';
        first = false;
        out += q.value(0).toString().toUtf8();
    }
    // next() returns false both after the last row and on a failure; without this test a list cut
    // short would pass for a whole one.
    if (q.lastError().isValid())
        return std::nullopt;
    out += ']';
    return out;
}

// The result is false in every case, so that a caller can pass on the error and leave with one
// return statement. A null error is allowed here.
bool report(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

// Tells two items with the same id apart by what they say. The payload is hashed in its compact
// form, so spacing in the request makes no difference, but the order of keys does, since Json
// keeps it. The line break keeps type and payload from running into each other, and the first 32
// hex digits (128 bits) of the digest are kept.
QString itemHash(const push::Item& item)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArray::fromStdString(item.entityType));
    h.addData(QByteArrayView("\n", 1));
    h.addData(QByteArray::fromStdString(devjson::dump(item.payload)));
    return QString::fromLatin1(h.result().toHex().left(32));
}

// The key an applied item is kept under in point_records: its id alone for rows from before accounts
// were told apart, else id, account and hash.
std::string itemKey(const std::string& id, int userId, const std::string& hash)
{
    // Id "p1" sent by account 7 with hash "ab12" gives "p1|7|ab12".
    return id + '|' + std::to_string(userId) + '|' + hash;
}

// For columns where a missing value must differ from an empty text. In a unique index NULLs do not
// clash, which is what lets several sessions without an id belong to one case.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// The parts of a postgresql:// URL Qt's driver takes.
struct ServerUrl {
    // There is no field for a password, because parseServerUrl() refuses a URL that carries one.
    QString user, host, database;
    int port = 5432;
};

std::optional<ServerUrl> parseServerUrl(const QString& location, QString* error)
{
    const QUrl url(location, QUrl::StrictMode);
    ServerUrl s;
    s.user = url.userName();
    s.host = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
    s.port = url.port(5432);
    // The path comes with its leading slash, "/school", which is cut off here. A further slash in
    // the rest means the URL does not name a single database, so it is refused below.
    s.database = url.path().mid(1);
    if (!url.isValid() || s.database.isEmpty() || s.database.contains(QLatin1Char('/'))) {
        *error = QStringLiteral("the database URL must read postgresql://user@host:port/dbname");
        return std::nullopt;
    }
    if (!url.password().isEmpty()) {
        *error = QStringLiteral("the database URL must not carry a password (command lines and logs show it);"
                                " give it in PGPASSWORD or ~/.pgpass");
        return std::nullopt;
    }
    return s;
}

// A database name the server may create: it becomes part of a statement, so only plain names pass.
bool plainName(const QString& name)
{
    // One leading letter or underscore and up to 62 more characters make 63, the longest name
    // PostgreSQL keeps by default. Upper-case letters, hyphens, spaces and an empty name do not
    // match.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    return plain.match(name).hasMatch();
}

// A short-lived connection of its own to a PostgreSQL database; closed and removed when it goes.
class ServerConnection {
public:
    // The random number in the connection name lets several of these exist at once beside the
    // store's own connection. A failed open is not thrown: the caller has to ask open() and then
    // error() before using db().
    ServerConnection(const ServerUrl& url, const QString& database)
        : m_name(QStringLiteral("tarvo_devserver_admin_%1").arg(QRandomGenerator::global()->generate()))
    {
        // This handle is local to the constructor on purpose. Qt wants no handle to a connection
        // left when removeDatabase() runs, so the class keeps the name and fetches the handle
        // again in db().
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(url.host);
        db.setPort(url.port);
        db.setUserName(url.user);
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    // Queries made on db() must be gone by now. The callers declare the connection before the
    // query, and C++ destroys them in the reverse order.
    ~ServerConnection() { QSqlDatabase::removeDatabase(m_name); }
    bool open() const { return m_open; }
    QString error() const { return m_error; }
    // The false keeps Qt from opening the connection by itself when it was found closed.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

} // namespace

// The object's address in hexadecimal makes the connection name unique among the stores alive in
// this process. Nothing is opened yet; that is left to open().
DevStore::DevStore() : m_connection(QStringLiteral("tarvo_devserver_%1").arg(quintptr(this), 0, 16)) {}

DevStore::~DevStore()
{
    close();
}

// Order matters: the prepared statements hold on to the connection, so they go first, then the
// database is closed, then m_db is emptied, and only then is the name removed, because Qt expects
// no handle to be in use at that point. A second call finds m_db invalid and does nothing more.
void DevStore::close()
{
    for (auto* slot : {&m_findStatement, &m_existsStatement, &m_replaceStatement, &m_pointRecordStatement,
                       &m_sessionStatement, &m_claimStatement, &m_legacyStatement})
        slot->reset();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// Sends a real statement to the database, since an open handle does not tell whether the server at
// the other end still answers.
bool DevStore::alive()
{
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("SELECT 1")) && q.next();
}

// Opens the same connection again with the settings m_db still holds from open(). The prepared
// statements are reset first and get prepared anew on their next use, through statement(). The
// error pointer must not be null.
bool DevStore::reconnect(QString* error)
{
    for (auto* slot : {&m_findStatement, &m_existsStatement, &m_replaceStatement, &m_pointRecordStatement,
                       &m_sessionStatement, &m_claimStatement, &m_legacyStatement})
        slot->reset(); // prepared on the lost connection
    m_db.close();
    if (!m_db.open()) {
        *error = m_db.lastError().text();
        return false;
    }
    return true;
}

// Whatever does not start with one of these two schemes is taken as the path of a SQLite file.
bool DevStore::isServerUrl(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

// Removes the stored data so that the next open() starts from an empty database: it drops the
// tables on a server and deletes the files under SQLite. It works on a connection of its own,
// without m_db. Success is also the answer when there was nothing to remove.
bool DevStore::reset(const QString& location, QString* error)
{
    if (isServerUrl(location)) {
        const auto url = parseServerUrl(location, error);
        if (!url)
            return false;
        ServerConnection c(*url, url->database);
        if (!c.open()) {
            *error = c.error();
            return false;
        }
        // The list names all the tables of kSchema. One added there has to be added here too: with
        // meta gone, open() would create the whole schema again and fail on the table that was
        // left. IF EXISTS lets this pass on an empty database, and other tables in the database
        // stay.
        QSqlQuery q(c.db());
        if (!q.exec(
                QStringLiteral("DROP TABLE IF EXISTS case_sessions, point_records, deferred_items,"
                               " applied_items, settings, records, tokens, users, schools, meta CASCADE")))
            return report(q, error);
        return true;
    }
    // In WAL mode SQLite keeps recent changes in the -wal file and its index in -shm; a rollback
    // journal ends in -journal. They belong to the database file and must go with it, or the next
    // file of that name would meet leftovers of the old one.
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        QFile f(location + suffix);
        if (f.exists() && !f.remove()) {
            *error = QStringLiteral("cannot remove %1: %2").arg(f.fileName(), f.errorString());
            return false;
        }
    }
    return true;
}

// Needed for PostgreSQL alone: SQLite creates its file when it is opened. True means that the
// database exists afterwards, whether or not this call made it.
bool DevStore::createDatabaseIfMissing(const QString& location, QString* error)
{
    if (!isServerUrl(location))
        return true;
    const auto url = parseServerUrl(location, error);
    if (!url)
        return false;
    if (!plainName(url->database)) {
        *error = QStringLiteral("a database to create needs a plain name (a-z, 0-9, _)");
        return false;
    }
    // A connection needs some database that exists already, so this one goes to the server's usual
    // maintenance database instead of the one that may be missing.
    ServerConnection c(*url, QStringLiteral("postgres"));
    if (!c.open()) {
        *error = c.error();
        return false;
    }
    // PostgreSQL has no CREATE DATABASE IF NOT EXISTS, so its catalogue is asked first.
    QSqlQuery q(c.db());
    q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    q.addBindValue(url->database);
    if (!q.exec())
        return report(q, error);
    if (q.next())
        return true;
    // The name was checked to be plain above: a statement cannot take it as a bound value.
    if (!q.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(url->database))) {
        // Another process may have created it in the meantime.
        QSqlQuery again(c.db());
        // A second query object is used so that q keeps the error of the failed CREATE, which is
        // what gets reported when the database is still not there.
        again.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        again.addBindValue(url->database);
        if (again.exec() && again.next())
            return true;
        return report(q, error);
    }
    return true;
}

// Turns a kSchema text into the dialect of the engine in use, so m_engine must be set before. Both
// forms give a number that rises with each new row, and the seq order of kept changes, sessions
// and point records rests on that.
QString DevStore::sql(const char* text) const
{
    QString s = QString::fromLatin1(text);
    s.replace(QLatin1String("{SERIAL}"), m_engine == Engine::Postgres ? QLatin1String("BIGSERIAL PRIMARY KEY")
                                                                      : QLatin1String("INTEGER PRIMARY KEY"));
    return s;
}

// For statements without values to bind. The error may be null, as it is when migrate() switches
// foreign keys back on.
bool DevStore::exec(const QString& sql, QString* error)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        return report(q, error);
    return true;
}

bool DevStore::begin(QString* error)
{
    if (m_db.transaction())
        return true;
    *error = m_db.lastError().text();
    return false;
}

// A failed commit is rolled back here, so that the connection is not left inside a transaction and
// the next begin() can work. Callers need no rollback of their own after it.
bool DevStore::commit(QString* error)
{
    if (m_db.commit())
        return true;
    *error = m_db.lastError().text();
    m_db.rollback();
    return false;
}

// Chooses the engine, connects, and brings the database to the current schema before anything else
// may use it. A database without tables is created and, when asked for, seeded; one of version 1
// to 3 is migrated; any other version than the current one is refused. On false, error holds the
// reason, and close() still has to clean up the registered connection.
bool DevStore::open(const QString& location, QString* error)
{
    // Set first, since the driver below and later sql() depend on it.
    m_engine = isServerUrl(location) ? Engine::Postgres : Engine::Sqlite;
    const QString driver = m_engine == Engine::Postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        *error = m_engine == Engine::Postgres
                     ? QStringLiteral("the Qt PostgreSQL driver (QPSQL) is not installed")
                     : QStringLiteral("the Qt SQLite driver (QSQLITE) is not installed");
        return false;
    }
    m_db = QSqlDatabase::addDatabase(driver, m_connection);
    if (m_engine == Engine::Postgres) {
        const auto url = parseServerUrl(location, error);
        if (!url)
            return false;
        m_db.setHostName(url->host);
        m_db.setPort(url->port);
        m_db.setUserName(url->user);
        m_db.setDatabaseName(url->database);
        m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        // SQLite creates a missing file but not a missing folder.
        const QFileInfo info(location);
        if (!QDir().mkpath(info.absolutePath())) {
            *error = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
            return false;
        }
        m_db.setDatabaseName(location);
    }
    if (!m_db.open()) {
        *error = m_db.lastError().text();
        return false;
    }
    // foreign_keys is off by default in SQLite and belongs to the connection, so without it the
    // references and the ON DELETE CASCADE of tokens would have no effect. WAL lets reading go on
    // beside a write, and NORMAL syncs less often in that mode.
    if (m_engine == Engine::Sqlite)
        for (const char* pragma :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"})
            if (!exec(QString::fromLatin1(pragma), error))
                return false;

    // A missing meta table marks an empty database. Creating the schema and seeding are two
    // transactions, in this order, since seeding fills the tables.
    if (!m_db.tables().contains(QStringLiteral("meta")))
        return migrate(0, error) && (!m_seedDemo || seedDemoSchool(error));

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(QStringLiteral("schema_version"));
    // A failed query, a missing row and a text that is no number all end as 0, which the range
    // check below refuses.
    const int version = q.exec() && q.next() ? q.value(0).toInt() : 0;
    // Ends the read before migrate() drops and renames tables; SQLite refuses to drop a table
    // while a statement is still reading.
    q.finish();
    // The variable keeps the old number after a successful migration. With version 2, migrate()
    // runs, and the check below lets 2 pass because it lies between 1 and 4. Version 5 skips the
    // migration and is refused.
    if (version >= 1 && version < kSchemaVersion && !migrate(version, error))
        return false;
    if (version < 1 || version > kSchemaVersion) {
        *error =
            QStringLiteral("%1 is not a database of this server version; start with --reset to recreate it")
                .arg(location);
        return false;
    }
    // Items applied before accounts were told apart are looked for only where there are any.
    q.prepare(QStringLiteral("SELECT 1 FROM applied_items WHERE item_hash = '' LIMIT 1"));
    if (!q.exec())
        return report(q, error);
    // Rows with an empty hash come from the version 4 copy alone, since itemHash() yields 32
    // digits. The flag spares applyPush() one query per item in databases that have no such rows.
    m_legacyItems = q.next();
    return true;
}

// Brings the database from a version to the current one in one transaction; its data stay as they are.
// Version 0 is an empty database.
bool DevStore::migrate(int from, QString* error)
{
    // A table rebuilt under SQLite must not take its dependants with it; the switch works outside a
    // transaction only.
    const bool rebuild = from >= 1 && from < 4;
    // Under SQLite, dropping a table with foreign keys on first deletes its rows, and through the
    // cascade that would remove the tokens of all users. The switch has to come before begin(), as
    // SQLite ignores it inside a transaction.
    if (rebuild && m_engine == Engine::Sqlite && !exec(QStringLiteral("PRAGMA foreign_keys=OFF"), error))
        return false;
    // All ways out from here pass through this, so that foreign keys come back on after success
    // and failure alike. It must run after the commit or rollback, for the same reason the switch
    // came before begin().
    auto done = [&](bool ok) {
        if (rebuild && m_engine == Engine::Sqlite)
            exec(QStringLiteral("PRAGMA foreign_keys=ON"), nullptr);
        return ok;
    };
    if (!begin(error))
        return done(false);
    // Rolls back first and switches foreign keys on afterwards. The error text has to be set
    // before this is called.
    auto fail = [&] {
        m_db.rollback();
        return done(false);
    };

    // A new database runs kSchema from top to bottom, so a table must stand in the list before the
    // tables and indexes that refer to it.
    if (from == 0) {
        for (const char* text : kSchema)
            if (!exec(sql(text), error))
                return fail();
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"));
        const std::pair<QString, QString> meta[] = {
            {QStringLiteral("schema_version"), QString::number(kSchemaVersion)},
            {QStringLiteral("created_at"), QDateTime::currentDateTime().toString(Qt::ISODate)},
        };
        // The prepared insert runs twice; after an exec(), addBindValue() starts again at the
        // first placeholder.
        for (const auto& [key, value] : meta) {
            q.addBindValue(key);
            q.addBindValue(value);
            if (!q.exec()) {
                report(q, error);
                return fail();
            }
        }
        return commit(error) ? done(true) : done(false);
    }

    // From version 1 both lists run, from version 2 the second one, from version 3 neither. These
    // texts are plain SQLite and do not go through sql().
    std::vector<const char*> steps;
    if (from < 2)
        steps.insert(steps.end(), std::begin(kVersion2), std::end(kVersion2));
    if (from < 3)
        steps.insert(steps.end(), std::begin(kVersion3), std::end(kVersion3));
    for (const char* text : steps)
        if (!exec(QString::fromLatin1(text), error))
            return fail();

    if (from < 4) {
        // The one school these files knew, under the name its record gives.
        QString schoolName = QStringLiteral("Sekolah");
        {
            // The inner block ends this query before the tables are dropped further down. When the
            // setting is missing, is no object or has no name, the placeholder name stays.
            QSqlQuery q(m_db);
            if (q.exec(QStringLiteral("SELECT body FROM settings WHERE name = 'school'")) && q.next()) {
                const Json school = devjson::parse(q.value(0).toByteArray());
                if (school.is_object())
                    if (const std::string* name = textField(school, "name"))
                        schoolName = devjson::qs(*name);
            }
        }
        // Tables that are new are made; those that change shape are made under a new name and filled.
        for (const char* text : kSchema) {
            QString statement = sql(text);
            // Matches CREATE TABLE statements alone, so the indexes are passed over here. They
            // have to wait: their names still belong to the old tables, and "ON users" would still
            // mean the old table.
            static const QRegularExpression table(QStringLiteral("^CREATE TABLE (\\w+) \\("));
            const auto m = table.match(statement);
            if (!m.hasMatch())
                continue;
            const QString name = m.captured(1);
            if (name == QLatin1String("meta") || name == QLatin1String("tokens"))
                continue; // unchanged
            // Replaces the name at the place where it was matched and nowhere else, so a reference
            // to another table inside the statement keeps its final name. Tables that are not on
            // the list, schools and case_sessions, are created under their own names.
            if (std::find(std::begin(kRebuiltTables), std::end(kRebuiltTables), name.toStdString()) !=
                std::end(kRebuiltTables))
                statement.replace(m.capturedStart(1), name.size(), name + QLatin1String("_new"));
            if (!exec(statement, error))
                return fail();
        }
        // The copied rows all go under school 1, and users_new refers to schools, so this row is
        // made before the copies run.
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("INSERT INTO schools (id, name) VALUES (1, ?)"));
        q.addBindValue(schoolName);
        if (!q.exec()) {
            report(q, error);
            return fail();
        }
        for (const char* copy : kVersion4Copies) {
            q.prepare(QString::fromLatin1(copy));
            // One of the copies has a placeholder: deferred_items had no received_ms before. It
            // gets the present time, so expireKeptItems() counts the age of old kept changes from
            // the migration and does not drop them at once.
            if (QString::fromLatin1(copy).contains(QLatin1Char('?')))
                q.addBindValue(QDateTime::currentMSecsSinceEpoch()); // kept changes start their time now
            if (!q.exec()) {
                report(q, error);
                return fail();
            }
        }
        // Runs after all copies are done. Dropping an old table also removes its indexes and frees
        // its name for the new one.
        for (const std::string& table : kRebuiltTables) {
            const QString name = QString::fromStdString(table);
            if (!exec(QStringLiteral("DROP TABLE %1").arg(name), error) ||
                !exec(QStringLiteral("ALTER TABLE %1_new RENAME TO %1").arg(name), error))
                return fail();
        }
        // Creates both plain and unique indexes, now that the tables have their final names and
        // the old indexes are gone.
        for (const char* text : kSchema)
            if (QString::fromLatin1(text).startsWith(QLatin1String("CREATE ")) &&
                QString::fromLatin1(text).contains(QLatin1String(" INDEX ")))
                if (!exec(sql(text), error))
                    return fail();
    }

    // The version changes in the same transaction as the tables, so a failure at any step leaves
    // the old tables together with the old number, and the next start can try again.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE meta SET value = ? WHERE key = 'schema_version'"));
    q.addBindValue(QString::number(kSchemaVersion));
    if (!q.exec()) {
        report(q, error);
        return fail();
    }
    return commit(error) ? done(true) : done(false);
}

// Writes the demo school in one transaction: the school, its settings and its records all appear,
// or none do. Accounts are not made here but by ensureAccount(), which needs this school to exist.
bool DevStore::seedDemoSchool(QString* error)
{
    if (!begin(error))
        return false;
    auto fail = [&] {
        m_db.rollback();
        return false;
    };
    // Read once and used both for building the data and for seed_day, so the two agree even when
    // midnight passes in between.
    const QDate today = QDate::currentDate();
    demo::DemoData data = demo::build(today);
    if (m_largeSchool)
        demo::enlarge(data);

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO schools (id, name) VALUES (?, ?)"));
    q.addBindValue(demo::kSchoolId);
    q.addBindValue(text(data.school.value("name", std::string())));
    if (!q.exec()) {
        report(q, error);
        return fail();
    }
    q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"));
    q.addBindValue(QStringLiteral("seed_day"));
    q.addBindValue(today.toString(Qt::ISODate));
    if (!q.exec()) {
        report(q, error);
        return fail();
    }

    q.prepare(QStringLiteral("INSERT INTO settings (school_id, name, body) VALUES (?, ?, ?)"));
    const std::pair<const char*, const Json*> settings[] = {{"school", &data.school},
                                                            {"school_kop", &data.schoolKop},
                                                            {"letter_templates", &data.letterTemplates}};
    for (const auto& [name, value] : settings) {
        q.addBindValue(demo::kSchoolId);
        q.addBindValue(QString::fromLatin1(name));
        q.addBindValue(text(devjson::dump(*value)));
        if (!q.exec()) {
            report(q, error);
            return fail();
        }
    }

    q.prepare(QStringLiteral(
        "INSERT INTO records (school_id, collection, seq, rec_key, body) VALUES (?, ?, ?, ?, ?)"));
    // The sequence starts at 1 in each collection, which the primary key of school, collection and
    // seq allows. Reads sort by seq, so the order of the built list is the order in which records
    // are returned.
    for (const auto& [collection, list] : data.collections) {
        const char* keyField = demo::keyFieldOf(collection);
        qint64 seq = 1;
        for (const auto& record : list) {
            q.addBindValue(demo::kSchoolId);
            q.addBindValue(text(collection));
            q.addBindValue(seq++);
            // The key is the JSON text of the id, the same form findRecord() is given later: the
            // number 5 is stored as 5, the text "5" with its quotes.
            q.addBindValue(text(devjson::idKey(record.value(keyField, Json()))));
            q.addBindValue(text(devjson::dump(record)));
            if (!q.exec()) {
                report(q, error);
                return fail();
            }
        }
    }
    return commit(error);
}

// Accounts and schools -------------------------------------------------------------------------------

bool DevStore::schoolExists(int schoolId)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 1 FROM schools WHERE id = ?"));
    q.addBindValue(schoolId);
    // A failed query gives the same answer as an unknown school: false.
    return q.exec() && q.next();
}

// Adds a school under the next free number, together with the "school" setting that describes it.
// The name is trimmed, must not be empty and must not exist already, whatever its upper and lower
// case. The id is set only after the commit has succeeded.
bool DevStore::addSchool(const QString& name, int* id, QString* error)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        *error = QStringLiteral("a school needs a name");
        return false;
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT id FROM schools WHERE lower(name) = lower(?)"));
    q.addBindValue(trimmed);
    if (!q.exec())
        return report(q, error);
    if (q.next()) {
        *error = QStringLiteral("a school named \"%1\" exists already (id %2)")
                     .arg(trimmed)
                     .arg(q.value(0).toInt());
        return false;
    }
    q.finish();
    if (!begin(error))
        return false;
    // With no schools yet COALESCE turns the missing maximum into 0, so the first id is 1; with
    // ids 1 and 4 the next is 5, and the gap is not filled. The number is taken inside the
    // transaction that uses it.
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM schools")) || !q.next()) {
        report(q, error);
        m_db.rollback();
        return false;
    }
    const int newId = q.value(0).toInt();
    q.finish();
    q.prepare(QStringLiteral("INSERT INTO schools (id, name) VALUES (?, ?)"));
    q.addBindValue(newId);
    q.addBindValue(trimmed);
    bool ok = q.exec();
    if (ok) {
        // school() reads this setting and not the schools table, and addAccount() puts it into the
        // user's record. Both rows are therefore written in the same transaction.
        q.prepare(QStringLiteral("INSERT INTO settings (school_id, name, body) VALUES (?, ?, ?)"));
        q.addBindValue(newId);
        q.addBindValue(QStringLiteral("school"));
        q.addBindValue(text(devjson::dump(Json{{"id", newId}, {"name", devjson::ss(trimmed)}})));
        ok = q.exec();
    }
    if (!ok) {
        report(q, error);
        m_db.rollback();
        return false;
    }
    if (!commit(error))
        return false;
    *id = newId;
    return true;
}

// Adds an account by hand, with no slot, and builds its JSON record from the given fields and the
// school's setting. The checks come before the transaction, so a refusal leaves nothing to undo.
// The error must not be null, while userId may be.
bool DevStore::addAccount(const NewAccount& a, int* userId, QString* error)
{
    const QString username = a.username.trimmed();
    if (username.isEmpty()) {
        *error = QStringLiteral("the user name must not be empty");
        return false;
    }
    if (!schoolExists(a.schoolId)) {
        *error = QStringLiteral("there is no school with id %1").arg(a.schoolId);
        return false;
    }
    // Whoever logs in with the name, the e-mail or the NIP: none of them may name two accounts.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 1 FROM users WHERE lower(username) = lower(?) OR lower(email) = lower(?)"
                             " OR nip = ? LIMIT 1"));
    // The identifiers given are each compared with all three columns, which is why the value is
    // bound three times. A new user name that equals another account's e-mail is thus refused as
    // well.
    const std::pair<QString, const char*> identifiers[] = {
        {username, "user name"}, {a.email.trimmed(), "e-mail"}, {a.nip.trimmed(), "NIP"}};
    for (const auto& [identifier, what] : identifiers) {
        // Empty e-mails and NIPs are left out; otherwise the second account without a NIP would be
        // refused because of the first.
        if (identifier.isEmpty())
            continue;
        for (int i = 0; i < 3; ++i)
            q.addBindValue(identifier);
        if (!q.exec())
            return report(q, error);
        if (q.next()) {
            *error = QStringLiteral("the %1 \"%2\" is taken by another account")
                         .arg(QLatin1String(what), identifier);
            return false;
        }
        q.finish();
    }
    QString nip = a.nip.trimmed();
    if (nip.isNull())
        nip = QStringLiteral(""); // a null text would be stored as NULL
    const Json school = this->school(a.schoolId);
    QString email = a.email.trimmed();
    // A missing e-mail is made from the user name and the part after the first @ of the school's
    // own mail, or sekolah.local when the school has none. A user name that contains an @ already
    // is taken whole.
    if (email.isEmpty()) {
        const std::string* schoolMail = school.is_object() ? textField(school, "email") : nullptr;
        const QString domain = schoolMail && schoolMail->find('@') != std::string::npos
                                   ? devjson::qs(schoolMail->substr(schoolMail->find('@') + 1))
                                   : QStringLiteral("sekolah.local");
        email = username.contains(QLatin1Char('@')) ? username : username + QLatin1Char('@') + domain;
    }

    if (!begin(error))
        return false;
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM users")) || !q.next()) {
        report(q, error);
        m_db.rollback();
        return false;
    }
    // Accounts added here are numbered from 100 up: a highest id of 3 gives max(4, 100) = 100, a
    // highest id of 120 gives 121.
    const int id = std::max(q.value(0).toInt(), 100);
    q.finish();
    const std::string role = a.counselor ? "counselor" : "teacher";
    const std::string name = devjson::ss(a.fullName.trimmed().isEmpty() ? username : a.fullName.trimmed());
    const std::string position = a.counselor ? "Guru Bimbingan dan Konseling" : "Guru";
    // The record is a snapshot: it holds a copy of the school's setting as it is now, and a later
    // change of that setting does not reach it. It is stored whole and handed out by
    // loginCandidates() without being built again.
    const Json record{
        {"id", id},
        {"name", name},
        {"email", devjson::ss(email)},
        {"username", devjson::ss(username)},
        {"nip", devjson::ss(nip)},
        {"role", role},
        {"roles", Json::array({role})},
        {"primary_role", role},
        {"position", position},
        {"employee", Json{{"id", id}, {"nip", devjson::ss(nip)}, {"name", name}, {"position", position}}},
        {"school_id", a.schoolId},
        {"school", school}};
    // The NULL slot marks an account added by hand; ensureAccount() looks for exactly that and
    // refuses to take over its user name.
    q.prepare(QStringLiteral(
        "INSERT INTO users (id, slot, username, email, nip, school_id, is_counselor, password_hash, record)"
        " VALUES (?, NULL, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(username);
    q.addBindValue(email);
    q.addBindValue(nip);
    q.addBindValue(a.schoolId);
    q.addBindValue(a.counselor ? 1 : 0);
    q.addBindValue(password_hash::hash(a.password));
    q.addBindValue(text(devjson::dump(record)));
    if (!q.exec()) {
        report(q, error);
        m_db.rollback();
        return false;
    }
    if (!commit(error))
        return false;
    if (userId)
        *userId = id;
    return true;
}

// Makes the account of a slot match the given user name and password, whether or not it exists
// yet, so it can run at each start with the same values. It needs the demo school and refuses a
// user name that an account added by hand already has.
bool DevStore::ensureAccount(demo::AccountSlot slot, const QString& username, const QString& password,
                             QString* error)
{
    const demo::AccountProfile profile = demo::profileOf(slot);
    const QString slotName = QString::fromLatin1(demo::slotName(slot));
    if (!schoolExists(demo::kSchoolId)) {
        *error = QStringLiteral("the demo school is not in this database");
        return false;
    }
    // Built anew on each call, so the stored record follows the present user name and the school's
    // present setting.
    const Json record = demo::userRecord(slot, username, school(demo::kSchoolId));

    QSqlQuery q(m_db);
    // This has to be checked before the insert: ON CONFLICT(slot) below handles a clash of slots,
    // while a clash on the unique user name would surface as a bare database error.
    q.prepare(QStringLiteral("SELECT 1 FROM users WHERE lower(username) = lower(?) AND slot IS NULL"));
    q.addBindValue(username);
    if (!q.exec())
        return report(q, error);
    if (q.next()) {
        *error = QStringLiteral("the user name %1 belongs to an account added by hand").arg(username);
        return false;
    }
    // Another slot may hold this name from an earlier configuration: park it under a placeholder until
    // its own configuration renames it.
    q.prepare(QStringLiteral("UPDATE users SET username = '~' || slot || '~' || id WHERE lower(username) = "
                             "lower(?) AND slot <> ?"));
    // A slot "a" with id 3 is parked as "~a~3". The id keeps the placeholders apart, as the index
    // on user names is unique. The slot being set keeps its row, because the second value leaves
    // it out.
    q.addBindValue(username);
    q.addBindValue(slotName);
    if (!q.exec())
        return report(q, error);

    q.prepare(QStringLiteral("SELECT password_hash FROM users WHERE slot = ?"));
    q.addBindValue(slotName);
    if (!q.exec())
        return report(q, error);
    QString hash;
    if (q.next()) {
        hash = q.value(0).toString();
        // A stored hash that still fits the password is kept as it is; a new one is made only when
        // the password has changed.
        if (!password_hash::verify(password, hash))
            hash = password_hash::hash(password);
    } else {
        hash = password_hash::hash(password);
    }

    // The update leaves out the id, so an existing account keeps the one it has, and the tokens
    // that refer to it stay attached. Rows without a slot cannot meet this conflict, since NULLs
    // do not count as equal.
    q.prepare(QStringLiteral(
        "INSERT INTO users (id, slot, username, email, nip, school_id, is_counselor, password_hash, record)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT(slot) DO UPDATE SET username = excluded.username, email = excluded.email,"
        " nip = excluded.nip, school_id = excluded.school_id, is_counselor = excluded.is_counselor,"
        " password_hash = excluded.password_hash, record = excluded.record"));
    q.addBindValue(profile.userId);
    q.addBindValue(slotName);
    q.addBindValue(username);
    q.addBindValue(demo::emailFor(username));
    q.addBindValue(text(record.value("nip", std::string())));
    q.addBindValue(demo::kSchoolId);
    q.addBindValue(profile.counselor ? 1 : 0);
    q.addBindValue(hash);
    q.addBindValue(text(devjson::dump(record)));
    if (!q.exec())
        return report(q, error);
    return true;
}

// Finds the accounts an identifier may mean, by user name, e-mail or NIP. There can be several,
// since neither the e-mail nor the NIP column is unique, and they come in the order of their ids
// with their hashes, so that the password can be checked apart from the store. An empty list means
// no match; no value means that the query failed.
std::optional<std::vector<DevStore::LoginCandidate>> DevStore::loginCandidates(const QString& identifier)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "SELECT id, school_id, is_counselor, password_hash, record FROM users"
        " WHERE lower(username) = lower(?) OR lower(email) = lower(?) OR nip = ? ORDER BY id"));
    q.addBindValue(identifier);
    q.addBindValue(identifier);
    q.addBindValue(identifier);
    std::vector<LoginCandidate> found;
    if (!q.exec())
        return std::nullopt;
    while (q.next()) {
        LoginCandidate c;
        c.account.userId = q.value(0).toInt();
        c.account.schoolId = q.value(1).toInt();
        c.account.counselor = q.value(2).toInt() != 0;
        c.passwordHash = q.value(3).toString();
        c.account.record = devjson::parse(q.value(4).toByteArray());
        found.push_back(std::move(c));
    }
    return found;
}

// Makes a new token for an account and returns it together with its end time. This is the one
// moment the plain token is at hand, because the table receives its digest. No value means that it
// could not be stored.
std::optional<DevStore::IssuedToken> DevStore::issueToken(const Account& account)
{
    // Eight words of 32 bits are 256 random bits from the system's generator, written as 64 hex
    // digits.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QString token =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
    const qint64 now = nowSecs();

    QSqlQuery q(m_db);
    // Clears out expired tokens on the way. The result is not looked at: tokenOwner() checks the
    // end time itself, so a row left behind does not let anyone in.
    q.prepare(QStringLiteral("DELETE FROM tokens WHERE expires_at <= ?"));
    q.addBindValue(now);
    q.exec();

    q.prepare(QStringLiteral("INSERT INTO tokens (token_hash, user_id, school_id, created_at, expires_at) "
                             "VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(QString::fromLatin1(sha256Hex(token)));
    q.addBindValue(account.userId);
    q.addBindValue(account.schoolId);
    q.addBindValue(now);
    q.addBindValue(now + kTokenLifetimeSecs);
    if (!q.exec())
        return std::nullopt;
    return IssuedToken{token, QDateTime::fromSecsSinceEpoch(now + kTokenLifetimeSecs, Qt::UTC)};
}

// Finds the account behind a token that is known and has not expired. No value can mean an unknown
// token or a failed query; a caller that must tell them apart passes failed, which is reset to
// false at the start and set only by a failing query.
std::optional<DevStore::TokenOwner> DevStore::tokenOwner(const QString& token, bool* failed)
{
    if (failed)
        *failed = false;
    if (token.isEmpty())
        return std::nullopt;
    // The counselor flag and the name are read from the account at the time of the call, so a
    // change there shows at once for tokens already given out; the school comes from the token's
    // own row. A token ends in the very second of expires_at, matching the <= used for the
    // clean-up in issueToken().
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("SELECT t.user_id, t.school_id, u.is_counselor, u.username, u.record FROM tokens t"
                       " JOIN users u ON u.id = t.user_id WHERE t.token_hash = ? AND t.expires_at > ?"));
    q.addBindValue(QString::fromLatin1(sha256Hex(token)));
    q.addBindValue(nowSecs());
    if (!q.exec()) {
        if (failed)
            *failed = true;
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    const Json record = devjson::parse(q.value(4).toByteArray());
    // The full name from the record is preferred; when it is missing or empty, the user name
    // stands in, so that point records have someone to name.
    const std::string* name = record.is_object() ? textField(record, "name") : nullptr;
    return TokenOwner{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt() != 0,
                      name && !name->empty() ? *name : q.value(3).toString().toStdString()};
}

// Reads ---------------------------------------------------------------------------------------------

Json DevStore::school(int schoolId)
{
    // A school without the setting and a failed read both give an empty object here.
    return devjson::parse(settingJson(schoolId, "school").value_or(QByteArrayLiteral("{}")));
}

// LIMIT 2 is enough to tell one school from several: a second row makes the answer empty, as it
// does when there is no school or the query fails.
std::string DevStore::onlySchoolName()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT name FROM schools ORDER BY id LIMIT 2")) || !q.next())
        return {};
    const std::string name = q.value(0).toString().toStdString();
    return q.next() ? std::string() : name;
}

// Cases come with the sessions pushed to them: a case that has any is read, given them, and written anew;
// the others pass through as they are stored.
bool DevStore::withSessions(int schoolId, QSqlQuery& bodies, QByteArray* out)
{
    struct Pending {
        // The byte offset in the list at which this case's text belongs. The body is held back, so
        // the list has a gap there until the second pass.
        qsizetype at;
        std::string key;
        QByteArray body;
    };
    std::vector<Pending> pending;
    QByteArray list("[");
    bool first = true;
    std::vector<std::string> keys;
    while (bodies.next()) {
        if (!first)
            list += ',';
        first = false;
        const QByteArray body = bodies.value(0).toString().toUtf8();
        // A NULL in the second column says that the case has no pushed sessions. For bodies {}, a
        // case with sessions, and {}, the list becomes [{},,{}] with the gap at offset 4.
        if (!bodies.value(1).isNull())
            pending.push_back({list.size(), bodies.value(1).toString().toStdString(), body});
        else
            list += body;
    }
    if (bodies.lastError().isValid())
        return false;
    list += ']';
    if (pending.empty()) {
        *out = std::move(list);
        return true;
    }

    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT session_key, body FROM case_sessions WHERE school_id = ? AND case_key = ?"
                       " ORDER BY seq"));
    QByteArray result;
    result.reserve(list.size() * 2);
    qsizetype copied = 0;
    // The gaps were noted in rising order, so a single pass fills them. In the example above bytes
    // 0 to 4, "[{},", are copied, then the rewritten case, and the closing copy adds the rest,
    // ",{}]".
    for (const auto& p : pending) {
        result += QByteArrayView(list).sliced(copied, p.at - copied);
        copied = p.at;
        Json record = devjson::parse(p.body);
        q.addBindValue(schoolId);
        q.addBindValue(text(p.key));
        if (!q.exec())
            return false;
        if (record.is_object()) {
            // Sessions that are part of the stored case come first, and the pushed ones follow in
            // the order they arrived. Anything under "sessions" that is no array gives way to an
            // empty one.
            Json sessions = record.value("sessions", Json::array());
            if (!sessions.is_array())
                sessions = Json::array();
            while (q.next()) {
                Json session = devjson::parse(q.value(1).toByteArray());
                bool replaced = false;
                if (!q.value(0).isNull()) {
                    // The session's key and idKey() are both the JSON text of an id, so 5 and "5"
                    // do not match each other. A pushed session takes the place of the stored one
                    // with its id instead of appearing twice.
                    const std::string key = q.value(0).toString().toStdString();
                    for (auto& existing : sessions)
                        if (existing.is_object() && existing.contains("id") &&
                            devjson::idKey(existing["id"]) == key) {
                            existing = session;
                            replaced = true;
                        }
                }
                if (!replaced)
                    sessions.push_back(std::move(session));
            }
            // Counted after the merge, and before the array is moved away in the next statement.
            record["sessions_count"] = sessions.size();
            record["sessions"] = std::move(sessions);
            result += devjson::bytes(record);
        } else {
            result += p.body;
        }
        // Ends this result so that the same prepared statement can run for the next case.
        q.finish();
    }
    result += QByteArrayView(list).sliced(copied);
    *out = std::move(result);
    return true;
}

// Returns a collection as JSON list text in the order of seq. A limit below 0 means the whole
// collection, and the offset then plays no part. Cases take the longer way through withSessions();
// the other collections are joined as stored. No value means that a query failed, while an empty
// collection gives [].
std::optional<QByteArray> DevStore::collectionJson(int schoolId, const std::string& collection, int offset,
                                                   int limit)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const bool cases = collection == "cases";
    // For cases, the second column names those that have pushed sessions.
    const QString columns =
        cases ? QStringLiteral("SELECT r.body, CASE WHEN EXISTS (SELECT 1 FROM case_sessions s WHERE"
                               " s.school_id = r.school_id AND s.case_key = r.rec_key) THEN r.rec_key END")
              : QStringLiteral("SELECT r.body");
    QString statement =
        columns + QStringLiteral(" FROM records r WHERE r.school_id = ? AND r.collection = ? ORDER BY r.seq");
    // The values are bound in the order of the placeholders, so limit comes before offset below.
    if (limit >= 0)
        statement += QStringLiteral(" LIMIT ? OFFSET ?");
    q.prepare(statement);
    q.addBindValue(schoolId);
    q.addBindValue(text(collection));
    if (limit >= 0) {
        q.addBindValue(limit);
        q.addBindValue(offset);
    }
    if (!q.exec())
        return std::nullopt;
    if (!cases)
        return bodiesAsList(q);
    QByteArray out;
    if (!withSessions(schoolId, q, &out))
        return std::nullopt;
    return out;
}

std::optional<int> DevStore::collectionCount(int schoolId, const std::string& collection)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT count(*) FROM records WHERE school_id = ? AND collection = ?"));
    q.addBindValue(schoolId);
    q.addBindValue(text(collection));
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

// A setting that was never stored reads as {}, so callers can answer with it directly; no value is
// kept for a failed query.
std::optional<QByteArray> DevStore::settingJson(int schoolId, const std::string& name)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT body FROM settings WHERE school_id = ? AND name = ?"));
    q.addBindValue(schoolId);
    q.addBindValue(text(name));
    if (!q.exec())
        return std::nullopt;
    if (!q.next())
        return q.lastError().isValid() ? std::nullopt : std::optional<QByteArray>(QByteArrayLiteral("{}"));
    return q.value(0).toString().toUtf8();
}

// Returns the kept points from a day on, newest day first. Records that name no day cannot be
// placed before or after it, so they are always included, at the end of the list.
std::optional<QByteArray> DevStore::pointRecordsJson(int schoolId, const QDate& from)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // The days are compared as text, which equals date order for yyyy-MM-dd. The leading "IS NULL"
    // puts undated rows last on both engines, which by themselves sort NULLs to opposite ends.
    // Points of one push share applied_ms, so seq decides between them.
    q.prepare(QStringLiteral(
        "SELECT body FROM point_records WHERE school_id = ? AND (record_date IS NULL OR record_date >= ?)"
        " ORDER BY record_date IS NULL, record_date DESC, applied_ms DESC, seq DESC"));
    q.addBindValue(schoolId);
    q.addBindValue(from.toString(Qt::ISODate));
    if (!q.exec())
        return std::nullopt;
    return bodiesAsList(q);
}

// Record changes ------------------------------------------------------------------------------------

// The statements a push runs for nearly every item stay prepared: a long queue runs them tens of
// thousands of times within the desk's time limit.
QSqlQuery& DevStore::statement(std::unique_ptr<QSqlQuery>& slot, const char* text)
{
    // The text counts on the first call alone; afterwards the slot's prepared query is returned
    // whatever text is passed, so a slot must stay with one statement. Callers bind by position
    // and finish the query when done, since the next caller gets the same object.
    if (!slot) {
        slot = std::make_unique<QSqlQuery>(m_db);
        slot->prepare(QString::fromLatin1(text));
    }
    return *slot;
}

// Looks a record up by the JSON text of its id, and takes the first in list order should the key
// occur twice. A missing record, a failed query and a body that is not an object all give no
// value. The seq in the result is what replaceRecord() needs to write the same row back.
std::optional<DevStore::Row> DevStore::findRecord(int schoolId, const std::string& collection,
                                                  const std::string& key)
{
    QSqlQuery& q = statement(m_findStatement, "SELECT seq, body FROM records WHERE school_id = ? AND"
                                              " collection = ? AND rec_key = ? ORDER BY seq LIMIT 1");
    q.bindValue(0, schoolId);
    q.bindValue(1, text(collection));
    q.bindValue(2, text(key));
    if (!q.exec() || !q.next()) {
        q.finish();
        return std::nullopt;
    }
    // Row and record are copied out before finish() discards the result they are read from.
    Row row{q.value(0).toLongLong(), devjson::parse(q.value(1).toByteArray())};
    q.finish();
    if (!row.record.is_object())
        return std::nullopt;
    return row;
}

// Lighter than findRecord(), as it neither fetches nor parses the body. False stands for a missing
// record and for a failed query.
bool DevStore::recordExists(int schoolId, const std::string& collection, const std::string& key)
{
    QSqlQuery& q =
        statement(m_existsStatement,
                  "SELECT 1 FROM records WHERE school_id = ? AND collection = ? AND rec_key = ? LIMIT 1");
    q.bindValue(0, schoolId);
    q.bindValue(1, text(collection));
    q.bindValue(2, text(key));
    const bool found = q.exec() && q.next();
    q.finish();
    return found;
}

// Overwrites the body and leaves rec_key alone, so the id inside the record must stay what it was.
// The place in the list does not change either.
bool DevStore::replaceRecord(int schoolId, const std::string& collection, qint64 seq, const Json& record)
{
    QSqlQuery& q = statement(
        m_replaceStatement, "UPDATE records SET body = ? WHERE school_id = ? AND collection = ? AND seq = ?");
    q.bindValue(0, text(devjson::dump(record)));
    q.bindValue(1, schoolId);
    q.bindValue(2, text(collection));
    q.bindValue(3, seq);
    const bool ok = q.exec();
    q.finish();
    return ok;
}

// Adds a record before the first or after the last of its collection. An empty collection gives 1
// - 1 = 0 at the front and 0 + 1 = 1 at the end; with rows 1 to 10 they are 0 and 11. Repeated
// inserts at the front run into negative numbers, which sort correctly. MIN and MAX without
// grouping yield one row even from an empty collection, so exactly one record is inserted.
bool DevStore::insertRecord(int schoolId, const std::string& collection, const std::string& key,
                            const Json& record, bool atFront)
{
    QSqlQuery q(m_db);
    q.prepare(
        atFront
            ? QStringLiteral(
                  "INSERT INTO records (school_id, collection, seq, rec_key, body) SELECT ?, ?,"
                  " COALESCE(MIN(seq), 1) - 1, ?, ? FROM records WHERE school_id = ? AND collection = ?")
            : QStringLiteral(
                  "INSERT INTO records (school_id, collection, seq, rec_key, body) SELECT ?, ?,"
                  " COALESCE(MAX(seq), 0) + 1, ?, ? FROM records WHERE school_id = ? AND collection = ?"));
    // School and collection are bound twice, once for the new row and once for the search of its
    // number.
    q.addBindValue(schoolId);
    q.addBindValue(text(collection));
    q.addBindValue(text(key));
    q.addBindValue(text(devjson::dump(record)));
    q.addBindValue(schoolId);
    q.addBindValue(text(collection));
    return q.exec();
}

// A session of a case, as a row of its own; one with an id replaces the earlier row of that id.
bool DevStore::addSession(int schoolId, const std::string& caseKey, const Json& payload)
{
    // The payload is copied so that the item stays unchanged; the case id is taken out because the
    // row has it as case_key.
    Json session = payload;
    session.erase("case_id");
    QSqlQuery& q =
        statement(m_sessionStatement,
                  "INSERT INTO case_sessions (school_id, case_key, session_key, body) VALUES (?, ?, ?, ?)"
                  " ON CONFLICT (school_id, case_key, session_key) DO UPDATE SET body = excluded.body");
    // A replaced row keeps its seq, so an edited session stays at its place in the case. Without
    // an id the key is NULL, which never conflicts, and the session becomes a new row.
    q.bindValue(0, schoolId);
    q.bindValue(1, text(caseKey));
    q.bindValue(2, session.contains("id") ? QVariant(text(devjson::idKey(session["id"]))) : nullText());
    q.bindValue(3, text(devjson::dump(session)));
    const bool ok = q.exec();
    q.finish();
    return ok;
}

namespace {

// Where an item that changes an existing record finds it: the collection and the payload key of its id.
struct Target {
    // Both texts point to string literals, so copies of a Target may be kept freely.
    const char* collection;
    const char* refKey;
    bool
        canArrive; // whether a push can create the record later; if not, a change to a missing one is dropped
};

// No value means that the type changes no existing record. releaseDeferred() uses that answer too,
// to check the type of a kept row before applying it.
std::optional<Target> changeTarget(const std::string& type)
{
    if (type == "session" || type == "case_status_update")
        return Target{"cases", "case_id", true};
    if (type == "referral_status") // referrals are made by teachers on the server, never pushed
        return Target{"referrals", "referral_id", false};
    if (type == "appointment_status") // appointments, too, are made on the server
        return Target{"appointments", "appointment_id", false};
    if (type == "parent_call_status")
        return Target{"parent_calls", "call_id", true};
    return std::nullopt;
}

// The collection a creation item adds its record to.
const char* creationCollection(const std::string& type)
{
    if (type == "case")
        return "cases";
    if (type == "parent_call")
        return "parent_calls";
    if (type == "home_visit")
        return "home_visits";
    if (type == "assessment")
        return "assessments";
    // The null tells applyItem() that the item creates nothing and has to be looked up in
    // changeTarget().
    return nullptr;
}

// The record after one status change; the item has been checked by push::parse.
Json changedRecord(const std::string& type, const Json& p, Json record)
{
    // The record is a copy of its own, and fields not named here keep their values. The contains()
    // tests come before the subscripts because reading a missing key of a constant object is
    // undefined.
    if (type == "referral_status") {
        record["status"] = p.at("status");
        if (p.contains("handled_by") && !p["handled_by"].is_null())
            record["handled_by"] = p["handled_by"];
    } else if (type == "appointment_status") {
        // Without a reply in the item the earlier one stays; a reply that is not text clears it to
        // an empty text.
        record["status"] = p.at("status");
        if (p.contains("reply"))
            record["counselor_reply"] = p["reply"].is_string() ? p["reply"] : Json("");
    } else { // case_status_update, parent_call_status
        record["status"] = p.at("status");
    }
    return record;
}

} // namespace

// Applies one change to a record known to exist.
bool DevStore::applyChange(int schoolId, const std::string& type, const Json& payload, const char* collection,
                           const std::string& key)
{
    // Sessions leave the case's own body untouched and go to case_sessions; withSessions() puts
    // them together when the cases are read.
    if (type == "session")
        return addSession(schoolId, key, payload);
    // The row is read afresh for each change, so two changes to one record in the same push build
    // on each other. A body that is no object counts as a failure, which ends the whole push.
    const auto row = findRecord(schoolId, collection, key);
    return row && replaceRecord(schoolId, collection, row->seq, changedRecord(type, payload, row->record));
}

// Stores a change whose record is not here yet. Account and hash are kept with it, so that
// releaseDeferred() and expireKeptItems() can find the matching row in applied_items and set its
// outcome. An item without an id has no such row, and NULL says so.
bool DevStore::deferItem(const push::Item& item, const Pusher& by, const std::string& itemHash,
                         const char* collection, const std::string& key)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "INSERT INTO deferred_items (school_id, user_id, collection, rec_key, item_id, item_hash,"
        " entity_type, payload, received_at, received_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(by.schoolId);
    q.addBindValue(by.userId);
    q.addBindValue(QString::fromLatin1(collection));
    q.addBindValue(text(key));
    q.addBindValue(item.id ? QVariant(text(*item.id)) : nullText());
    q.addBindValue(text(itemHash));
    q.addBindValue(text(item.entityType));
    q.addBindValue(text(devjson::dump(item.payload)));
    q.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    // The age is measured from this number; received_at holds the time as text.
    q.addBindValue(by.appliedMs);
    return q.exec();
}

// Applies, in the order they came, the kept items that waited for this record.
bool DevStore::releaseDeferred(int schoolId, const std::string& collection, const std::string& key,
                               int* released)
{
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("SELECT seq, item_id, user_id, item_hash, entity_type, payload FROM deferred_items"
                       " WHERE school_id = ? AND collection = ? AND rec_key = ? ORDER BY seq"));
    q.addBindValue(schoolId);
    q.addBindValue(text(collection));
    q.addBindValue(text(key));
    if (!q.exec())
        return false;
    // The rows are read into memory and the query finished before the loop starts, because the
    // loop deletes from the same table. The order by seq matters: of two kept status changes the
    // later one must win.
    struct Waiting {
        qint64 seq;
        QVariant itemId;
        int userId;
        QString hash;
        std::string type;
        Json payload;
    };
    std::vector<Waiting> waiting;
    while (q.next())
        waiting.push_back({q.value(0).toLongLong(), q.value(1), q.value(2).toInt(), q.value(3).toString(),
                           q.value(4).toString().toStdString(), devjson::parse(q.value(5).toByteArray())});
    q.finish();

    QSqlQuery done(m_db);
    for (const auto& w : waiting) {
        if (w.payload.is_object() && changeTarget(w.type)) {
            if (!applyChange(schoolId, w.type, w.payload, collection.c_str(), key))
                return false;
            ++*released;
        }
        // One query object serves two statements in turn, so it is prepared again for each.
        done.prepare(QStringLiteral("DELETE FROM deferred_items WHERE seq = ?"));
        done.addBindValue(w.seq);
        if (!done.exec())
            return false;
        // The item was answered as "deferred" when it came; from now on its row says "applied".
        // Items without an id left no row to update.
        if (!w.itemId.isNull()) {
            done.prepare(QStringLiteral("UPDATE applied_items SET outcome = 'applied' WHERE school_id = ? AND"
                                        " item_id = ? AND user_id = ? AND item_hash = ?"));
            done.addBindValue(schoolId);
            done.addBindValue(w.itemId.toString());
            done.addBindValue(w.userId);
            done.addBindValue(w.hash);
            if (!done.exec())
                return false;
        }
    }
    return true;
}

// Supplies a name and a class for points whose item does not bring them. The student's full_name
// goes before name; without a student record the result is "Siswa #12" and "-" for the id 12,
// written the same whether the id is a number or a text.
std::pair<std::string, std::string> DevStore::studentNameAndClass(int schoolId, const Json& studentId,
                                                                  const std::string& key)
{
    std::string name =
        "Siswa #" + (studentId.is_string() ? studentId.get<std::string>() : devjson::dump(studentId));
    std::string className = "-";
    if (const auto student = findRecord(schoolId, "students", key)) {
        if (const std::string* full = textField(student->record, "full_name"))
            name = *full;
        else if (const std::string* plain = textField(student->record, "name"))
            name = *plain;
        if (const std::string* c = textField(student->record, "class_name"))
            className = *c;
    }
    return {name, className};
}

// The point as a record of its own: the student, type and weight it was counted with, who pushed it and
// when. An item without an id gets one from the server, so that it too can be told apart.
bool DevStore::keepPointRecord(const push::Item& item, const Pusher& by, const std::string& itemHash,
                               const std::string& studentKey, const Json& type, qint64 points)
{
    const Json& p = item.payload;
    std::string pendingId;
    if (item.id) {
        pendingId = *item.id;
    } else {
        // With 41 as the highest seq the id becomes "srv_42_point". The number is read in the
        // push's transaction and the row is inserted right after, so the next item without an id
        // sees a higher maximum.
        QSqlQuery next(m_db);
        if (!next.exec(QStringLiteral("SELECT COALESCE(MAX(seq), 0) + 1 FROM point_records")) || !next.next())
            return false;
        pendingId = "srv_" + std::to_string(next.value(0).toLongLong()) + "_point";
    }
    const std::string* name = textField(p, "student_name");
    const std::string* className = textField(p, "student_class");
    // The student is looked up only when the item lacks the name or the class; a field the item
    // does bring is used as sent.
    std::pair<std::string, std::string> known;
    if (!name || !className)
        known = studentNameAndClass(by.schoolId, p.at("student_id"), studentKey);
    const std::string* notes = textField(p, "notes");
    const std::string* date = textField(p, "date");

    // A type that is not text is stored as "violation", in step with how applyPoint() counts it.
    Json record{{"pending_id", pendingId},
                {"student_id", p.at("student_id")},
                {"student_name", name ? *name : known.first},
                {"student_class", className ? *className : known.second},
                {"type", type.is_string() ? type : Json("violation")},
                {"points", points},
                {"notes", notes ? *notes : std::string()}};
    if (date)
        record["date"] = *date;
    record["counselor"] = by.counselor;
    record["recorded_at"] = by.recordedAt;
    if (const std::string* corrects = textField(p, "corrects"))
        record["corrects"] = *corrects;

    // A key that is stored already keeps its first record, and the insert still counts as a
    // success.
    QSqlQuery& q = statement(
        m_pointRecordStatement,
        "INSERT INTO point_records (school_id, item_key, student_key, record_date, applied_ms, body)"
        " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (school_id, item_key) DO NOTHING");
    q.bindValue(0, by.schoolId);
    // An id made by the server is unique by itself; one from an item is joined with account and
    // hash, as two accounts may use the same id.
    q.bindValue(1, text(item.id ? itemKey(pendingId, by.userId, itemHash) : pendingId));
    q.bindValue(2, text(studentKey));
    // A date that names no valid day leaves this column NULL, while the body keeps the text as it
    // was sent.
    q.bindValue(3, dayOf(date));
    q.bindValue(4, by.appliedMs);
    q.bindValue(5, text(devjson::dump(record)));
    const bool ok = q.exec();
    q.finish();
    return ok;
}

// Counts one point item: it stores the record of its own and then moves the student's total in
// "at_risk". Violations add their weight and rewards subtract it. The total is looked for in
// m_totals, then in the table, and a student found in neither gets a new row.
bool DevStore::applyPoint(const push::Item& item, const Pusher& by, const std::string& itemHash)
{
    const Json& point = item.payload;
    const Json& studentId = point.at("student_id");
    // The desk's own rule: 10 points when none are given; a type that is not text counts as a
    // violation, any text other than "violation" as a reward.
    const qint64 points =
        point.contains("points") && point["points"].is_number_integer() ? point["points"].get<qint64>() : 10;
    const Json type = point.value("type", Json());
    // Missing, non-text and "violation" types all count as a violation.
    const bool violation = !type.is_string() || type == "violation";
    const std::string key = devjson::idKey(studentId);
    if (!keepPointRecord(item, by, itemHash, key, type, points))
        return false;
    // A long queue moves the same totals many times: they are kept here during the push and written once.
    auto cached = m_totals.find(key);
    // Just loaded, the total is not dirty yet. The cache is keyed by the student alone and not by
    // the school, so it must not outlive a push, which belongs to a single school.
    if (cached == m_totals.end())
        if (const auto row = findRecord(by.schoolId, "at_risk", key))
            cached = m_totals.emplace(key, Total{row->seq, row->record, false}).first;
    if (cached != m_totals.end()) {
        Json& record = cached->second.record;
        // A total stored as the text "30" is read as 30 and written back as a number.
        const qint64 total = wholeOf(record.value("total_points", Json(0)));
        // With a total of 30, a violation of 10 gives 40 and a reward of 10 gives 20. When the
        // result does not fit, the sign decides the end: adding a positive or subtracting a
        // negative weight stops at the maximum, the other two cases at the minimum.
        qint64 sum = 0;
        // Checked: an absurd weight stops the total at the end of the range instead of wrapping it round.
        if (violation ? __builtin_add_overflow(total, points, &sum)
                      : __builtin_sub_overflow(total, points, &sum))
            sum = (violation ? points > 0 : points < 0) ? std::numeric_limits<qint64>::max()
                                                        : std::numeric_limits<qint64>::min();
        record["total_points"] = sum;
        // Nothing is written yet; applyPush() saves the dirty totals before its commit.
        cached->second.dirty = true;
        return true;
    }
    // The first item of a student starts the row: a violation with its points, a reward with 0 and
    // not below. The row is not put into the cache, so the next point for this student reads it
    // from the table.
    const auto [name, className] = studentNameAndClass(by.schoolId, studentId, key);
    const Json row{{"student_id", studentId},
                   {"name", name},
                   {"class_name", className},
                   {"total_points", violation ? points : 0}};
    return insertRecord(by.schoolId, "at_risk", key, row, false);
}

// Applies one item inside the running transaction and says through outcome what became of it:
// applied, exists, not_found or deferred. False means that the storage failed, and the caller then
// gives up the whole push. An item is a point, a creation or a change, tried in that order.
bool DevStore::applyItem(const push::Item& item, const Pusher& by, const std::string& itemHash,
                         std::string* outcome, int* released)
{
    const Json& p = item.payload;
    const std::string& type = item.entityType;
    *outcome = "applied";
    if (type == "point")
        return applyPoint(item, by, itemHash);

    if (const char* collection = creationCollection(type)) {
        // A creation that arrives again (its first answer was lost, or it came without an item id) must
        // not undo the sessions and status changes applied to the record since: the stored record stays.
        const std::string key = devjson::idKey(p.at("id"));
        if (recordExists(by.schoolId, collection, key)) {
            *outcome = "exists";
            return true;
        }
        // The record has to be stored first, because the changes that waited for it are applied to
        // it right afterwards. New records go to the front of their collection.
        return insertRecord(by.schoolId, collection, key, p, true) &&
               releaseDeferred(by.schoolId, collection, key, released);
    }

    const auto target = changeTarget(type);
    if (!target)
        return false; // push::parse lets no other type through
    // The payload names its record under a key that depends on the type, such as case_id or
    // call_id; changeTarget() says which.
    const std::string key = devjson::idKey(p.at(target->refKey));
    if (!recordExists(by.schoolId, target->collection, key)) {
        if (!target->canArrive) {
            // Nothing the desk sends can create this record: keeping the change would keep it for ever.
            *outcome = "not_found";
            return true;
        }
        // The record may still be on its way (created offline, its creation queued behind this change):
        // the change is kept and applied when the record arrives, so answering 200 loses nothing.
        *outcome = "deferred";
        return deferItem(item, by, itemHash, target->collection, key);
    }
    return applyChange(by.schoolId, type, p, target->collection, key);
}

// Applies a batch as a whole or not at all. An item with an id is applied once per account and
// content, so a client that got no answer can send the same batch again. On false, error is set,
// and refused as well when the sender has too many kept changes; summary is written only after a
// successful commit.
bool DevStore::applyPush(const push::Batch& batch, const TokenOwner& caller, PushSummary* summary,
                         QString* error, QString* refused)
{
    // Runs first because it has a transaction of its own, and so that changes past their time no
    // longer count against the sender's limit below.
    int expired = 0;
    if (!expireKeptItems(&expired, error))
        return false;
    if (!begin(error))
        return false;
    // Clears the cached totals along with the rollback: they describe changes the database no
    // longer has and would spoil the next push. The error text is taken before the rollback, and
    // one that is already set is not overwritten when no query is given.
    auto fail = [&](const QSqlQuery* q) {
        m_totals.clear();
        if (q)
            *error = q->lastError().text();
        else if (error->isEmpty())
            *error =
                m_db.lastError().text().isEmpty() ? QStringLiteral("storage error") : m_db.lastError().text();
        m_db.rollback();
        return false;
    };
    if (m_engine == Engine::Postgres) {
        // Pushes of one school run one after another even from several server processes: the order of
        // records and the exactly-once rule hold across them.
        QSqlQuery lock(m_db);
        lock.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"));
        lock.addBindValue(0x54617276); // this server's lock space
        // The second number is the school, so pushes of different schools do not wait for each
        // other. PostgreSQL frees the lock by itself when the transaction ends, by commit or by
        // rollback.
        lock.addBindValue(caller.schoolId);
        if (!lock.exec())
            return fail(&lock);
    }

    // Starts from the changes already kept for this account in this school and is raised in the
    // loop for each item deferred now.
    int kept = 0;
    {
        QSqlQuery count(m_db);
        count.prepare(
            QStringLiteral("SELECT count(*) FROM deferred_items WHERE school_id = ? AND user_id = ?"));
        count.addBindValue(caller.schoolId);
        count.addBindValue(caller.userId);
        if (!count.exec() || !count.next())
            return fail(&count);
        kept = count.value(0).toInt();
    }

    PushSummary s;
    QSqlQuery& legacy =
        statement(m_legacyStatement,
                  "SELECT 1 FROM applied_items WHERE school_id = ? AND item_id = ? AND item_hash = ''");
    // The claim is written as 'applied' in advance, since that is the usual outcome; the settle
    // statement below corrects the others.
    QSqlQuery& claim = statement(
        m_claimStatement,
        "INSERT INTO applied_items (school_id, item_id, user_id, item_hash, entity_type, outcome, applied_at)"
        " VALUES (?, ?, ?, ?, ?, 'applied', ?) ON CONFLICT DO NOTHING");
    QSqlQuery settle(m_db);
    settle.prepare(
        QStringLiteral("UPDATE applied_items SET outcome = ? WHERE school_id = ? AND item_id = ? AND"
                       " user_id = ? AND item_hash = ?"));
    // The clock is read once, so the items of a push all bear the same time.
    const QDateTime clock = QDateTime::currentDateTime();
    const QString now = clock.toString(Qt::ISODateWithMs);
    // The text made from the converted time includes its offset, such as +07:00, which Qt leaves
    // out for a plain local time.
    const Pusher by{caller.schoolId, caller.userId, caller.name,
                    clock.toOffsetFromUtc(clock.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString(),
                    clock.toMSecsSinceEpoch()};

    for (const auto& item : batch.items) {
        const Json idValue = item.id ? Json(*item.id) : Json();
        const QString hash = itemHash(item);
        // Items without an id cannot be recognised when they come again, so they pass without a
        // claim. A creation among them is still caught by the check for an existing record.
        if (item.id) {
            // The item's claim: the unique key lets exactly one push, of any process, apply it.
            bool already = false;
            if (m_legacyItems) {
                legacy.bindValue(0, caller.schoolId);
                legacy.bindValue(1, text(*item.id));
                if (!legacy.exec())
                    return fail(&legacy);
                // Rows from before accounts were told apart match on the id alone, whoever sent
                // the item and whatever it says.
                already = legacy.next();
                legacy.finish();
            }
            if (!already) {
                claim.bindValue(0, caller.schoolId);
                claim.bindValue(1, text(*item.id));
                claim.bindValue(2, caller.userId);
                claim.bindValue(3, hash);
                claim.bindValue(4, text(item.entityType));
                claim.bindValue(5, now);
                if (!claim.exec())
                    return fail(&claim);
                // No inserted row means that this id, account and hash were there before, from an
                // earlier push or from earlier in this batch. The same id with another content has
                // another hash and is applied as an item of its own.
                already = claim.numRowsAffected() == 0;
                claim.finish();
            }
            if (already) {
                ++s.skipped;
                s.results.push_back(
                    Json{{"id", idValue}, {"entity_type", item.entityType}, {"result", "skipped"}});
                continue;
            }
        }
        std::string outcome;
        if (!applyItem(item, by, hash.toStdString(), &outcome, &s.released))
            return fail(nullptr);
        // With a limit of 500 and 500 kept already, the next one counts as 501 and the whole push
        // is rolled back, including the items applied before it. Changes released during this push
        // do not lower the count.
        if (outcome == "deferred" && ++kept > m_kept.perAccount) {
            m_totals.clear();
            m_db.rollback();
            if (refused)
                *refused = QStringLiteral("Terlalu banyak perubahan yang menunggu data yang dirujuknya"
                                          " (lebih dari %1). Hubungi administrator server.")
                               .arg(m_kept.perAccount);
            *error = QStringLiteral("too many kept changes");
            return false;
        }
        // The claim already says 'applied', so the table is touched again only for another
        // outcome.
        if (item.id && outcome != "applied") {
            settle.bindValue(0, text(outcome));
            settle.bindValue(1, caller.schoolId);
            settle.bindValue(2, text(*item.id));
            settle.bindValue(3, caller.userId);
            settle.bindValue(4, hash);
            if (!settle.exec())
                return fail(&settle);
        }
        // "exists" and "not_found" are both counted as skipped, while the result list keeps the
        // exact word for the item.
        if (outcome == "deferred")
            ++s.deferred;
        else if (outcome == "exists" || outcome == "not_found")
            ++s.skipped;
        else
            ++s.applied;
        s.results.push_back(Json{{"id", idValue}, {"entity_type", item.entityType}, {"result", outcome}});
    }
    // A student with 300 points in the queue costs one update here instead of 300. This must stay
    // inside the transaction, so that totals and point records are saved together.
    for (const auto& [key, total] : m_totals)
        if (total.dirty && !replaceRecord(caller.schoolId, "at_risk", total.seq, total.record))
            return fail(nullptr);
    m_totals.clear();
    if (!commit(error))
        return false;
    *summary = std::move(s);
    return true;
}

// Kept changes ---------------------------------------------------------------------------------------

std::optional<std::vector<DevStore::KeptItem>> DevStore::keptItems(int schoolId)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // School 0 selects the kept changes of all schools, which is why the value is bound twice. The
    // left join keeps rows whose account is not found, such as migrated ones with user 0; their
    // user name comes back empty.
    q.prepare(QStringLiteral(
        "SELECT d.seq, d.school_id, d.user_id, COALESCE(u.username, ''), d.collection,"
        " d.rec_key, COALESCE(d.item_id, ''), d.entity_type, d.received_ms FROM deferred_items d"
        " LEFT JOIN users u ON u.id = d.user_id WHERE ? = 0 OR d.school_id = ? ORDER BY d.seq"));
    q.addBindValue(schoolId);
    q.addBindValue(schoolId);
    if (!q.exec())
        return std::nullopt;
    std::vector<KeptItem> items;
    while (q.next())
        items.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(),
                         q.value(3).toString().toStdString(), q.value(4).toString().toStdString(),
                         q.value(5).toString().toStdString(), q.value(6).toString().toStdString(),
                         q.value(7).toString().toStdString(),
                         QDateTime::fromMSecsSinceEpoch(q.value(8).toLongLong())});
    if (q.lastError().isValid())
        return std::nullopt;
    return items;
}

// Drops kept changes older than the allowed number of days, for all schools, and reports how many.
// It opens a transaction itself, so it must not be called inside another one.
bool DevStore::expireKeptItems(int* dropped, QString* error)
{
    *dropped = 0;
    // The days are widened to 64 bits before multiplying: 30 days are 2,592,000,000 ms, more than
    // a 32-bit integer holds.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() - qint64(m_kept.days) * 24 * 3600 * 1000;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT seq, school_id, item_id, user_id, item_hash FROM deferred_items"
                             " WHERE received_ms < ? ORDER BY seq"));
    q.addBindValue(before);
    if (!q.exec())
        return report(q, error);
    struct Old {
        qint64 seq;
        int schoolId;
        QVariant itemId;
        int userId;
        QString hash;
    };
    // Read completely and finished first, because the rows are deleted from the same table below.
    std::vector<Old> old;
    while (q.next())
        old.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2), q.value(3).toInt(),
                       q.value(4).toString()});
    q.finish();
    // With nothing to drop no transaction is started, which keeps the call cheap at the head of
    // each push.
    if (old.empty())
        return true;

    if (!begin(error))
        return false;
    QSqlQuery drop(m_db);
    drop.prepare(QStringLiteral("DELETE FROM deferred_items WHERE seq = ?"));
    QSqlQuery mark(m_db);
    mark.prepare(
        QStringLiteral("UPDATE applied_items SET outcome = 'expired' WHERE school_id = ? AND item_id = ?"
                       " AND user_id = ? AND item_hash = ?"));
    for (const auto& o : old) {
        drop.addBindValue(o.seq);
        bool ok = drop.exec();
        // The row in applied_items stays and is marked "expired". The same item sent again is
        // therefore still skipped and not kept a second time.
        if (ok && !o.itemId.isNull()) {
            mark.addBindValue(o.schoolId);
            mark.addBindValue(o.itemId.toString());
            mark.addBindValue(o.userId);
            mark.addBindValue(o.hash);
            ok = mark.exec();
            if (!ok)
                report(mark, error);
        } else if (!ok) {
            report(drop, error);
        }
        if (!ok) {
            m_db.rollback();
            return false;
        }
    }
    // The count is given out only after the commit; on any failure it stays 0.
    if (!commit(error))
        return false;
    *dropped = int(old.size());
    return true;
}
