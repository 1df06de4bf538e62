#include "dev_store.h"

#include "password_hash.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>

#include <cmath>

namespace {

constexpr int kSchemaVersion = 3;

// Version 2: changes to records the server does not have yet wait here until the record arrives.
constexpr const char* kDeferredTable =
    "CREATE TABLE IF NOT EXISTS deferred_items (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " collection TEXT NOT NULL, rec_key TEXT NOT NULL, item_id TEXT, entity_type TEXT NOT NULL,"
    " payload TEXT NOT NULL, received_at TEXT NOT NULL)";
constexpr const char* kDeferredIndex =
    "CREATE INDEX IF NOT EXISTS deferred_by_record ON deferred_items (collection, rec_key, seq)";

// Version 3: every applied point item kept whole, one row each. `item_id` is the pending item's id (the
// record's pending_id), `record_date` the day the record names when it names one (yyyy-MM-dd), else NULL;
// `applied_ms` when the server applied it (milliseconds since the epoch); `body` the record as compact JSON.
constexpr const char* kPointRecordsTable =
    "CREATE TABLE IF NOT EXISTS point_records (seq INTEGER PRIMARY KEY, item_id TEXT NOT NULL UNIQUE,"
    " student_key TEXT NOT NULL, record_date TEXT, applied_ms INTEGER NOT NULL, body TEXT NOT NULL)";
constexpr const char* kPointRecordsByDate =
    "CREATE INDEX IF NOT EXISTS point_records_by_date ON point_records (record_date, applied_ms)";

const char* const kSchema[] = {
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE users (id INTEGER PRIMARY KEY, slot TEXT NOT NULL UNIQUE,"
    " username TEXT NOT NULL UNIQUE COLLATE NOCASE, email TEXT NOT NULL COLLATE NOCASE, nip TEXT NOT NULL,"
    " school_id INTEGER NOT NULL, is_counselor INTEGER NOT NULL, password_hash TEXT NOT NULL, record TEXT "
    "NOT NULL)",
    "CREATE TABLE tokens (token_hash TEXT PRIMARY KEY,"
    " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, school_id INTEGER NOT NULL,"
    " created_at INTEGER NOT NULL, expires_at INTEGER NOT NULL)",
    "CREATE TABLE records (collection TEXT NOT NULL, seq INTEGER NOT NULL, rec_key TEXT, body TEXT NOT NULL,"
    " PRIMARY KEY (collection, seq))",
    "CREATE INDEX records_by_key ON records (collection, rec_key)",
    "CREATE TABLE settings (name TEXT PRIMARY KEY, body TEXT NOT NULL)",
    "CREATE TABLE applied_items (item_id TEXT PRIMARY KEY, entity_type TEXT NOT NULL, outcome TEXT NOT NULL,"
    " applied_at TEXT NOT NULL)",
    kDeferredTable,
    kDeferredIndex,
    kPointRecordsTable,
    kPointRecordsByDate,
};

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

QByteArray sha256Hex(const QString& token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A running total as a whole number: integers as they are, reals and numeric texts rounded, else 0.
qint64 wholeOf(const Json& v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_float())
        return std::llround(v.get<double>());
    if (v.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
        return ok ? std::llround(d) : 0;
    }
    return 0;
}

// A text field of an object, or nothing when it is absent or not text.
const std::string* textField(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// The day a date text names (its first ten characters as yyyy-MM-dd), or NULL when it names none.
QVariant dayOf(const std::string* date)
{
    if (date && date->size() >= 10) {
        const QString day = QString::fromStdString(date->substr(0, 10));
        if (QDate::fromString(day, Qt::ISODate).isValid() && day.at(4) == QLatin1Char('-'))
            return day;
    }
    return QVariant(QMetaType::fromType<QString>());
}

// The bodies a query selected (compact JSON each), joined into JSON list text without re-encoding them.
std::optional<QByteArray> bodiesAsList(QSqlQuery& q)
{
    QByteArray out("[");
    bool first = true;
    while (q.next()) {
        if (!first)
            out += ',';
        first = false;
        out += q.value(0).toString().toUtf8();
    }
    if (q.lastError().isValid())
        return std::nullopt;
    out += ']';
    return out;
}

bool report(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

DevStore::DevStore() : m_connection(QStringLiteral("tarvo_devserver_%1").arg(quintptr(this), 0, 16)) {}

DevStore::~DevStore()
{
    m_findStatement.reset();
    m_replaceStatement.reset();
    m_pointRecordStatement.reset();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool DevStore::removeDatabaseFiles(const QString& path, QString* error)
{
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        QFile f(path + suffix);
        if (f.exists() && !f.remove()) {
            if (error)
                *error = QStringLiteral("cannot remove %1: %2").arg(f.fileName(), f.errorString());
            return false;
        }
    }
    return true;
}

bool DevStore::exec(const QString& sql, QString* error)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        return report(q, error);
    return true;
}

bool DevStore::open(const QString& path, QString* error)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        *error = QStringLiteral("the Qt SQLite driver (QSQLITE) is not installed");
        return false;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        *error = m_db.lastError().text();
        return false;
    }
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"})
        if (!exec(QString::fromLatin1(pragma), error))
            return false;

    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
        return report(q, error);
    if (q.value(0).toInt() == 0)
        return createSchemaAndSeed(error);

    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(QStringLiteral("schema_version"));
    const int version = q.exec() && q.next() ? q.value(0).toInt() : 0;
    q.finish();
    if (version >= 1 && version < kSchemaVersion)
        return upgrade(version, error);
    if (version != kSchemaVersion) {
        *error =
            QStringLiteral("%1 is not a database of this server version; start with --reset to recreate it")
                .arg(path);
        return false;
    }
    return true;
}

// Brings a file of an earlier version up to date in one transaction; its data stay as they are.
bool DevStore::upgrade(int version, QString* error)
{
    std::vector<const char*> steps;
    if (version < 2) // changes kept until their record arrives
        steps.insert(steps.end(), {kDeferredTable, kDeferredIndex});
    if (version < 3) // point records
        steps.insert(steps.end(), {kPointRecordsTable, kPointRecordsByDate});
    if (!m_db.transaction()) {
        *error = m_db.lastError().text();
        return false;
    }
    for (const char* sql : steps)
        if (!exec(QString::fromLatin1(sql), error)) {
            m_db.rollback();
            return false;
        }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE meta SET value = ? WHERE key = 'schema_version'"));
    q.addBindValue(QString::number(kSchemaVersion));
    if (!q.exec()) {
        report(q, error);
        m_db.rollback();
        return false;
    }
    if (!m_db.commit()) {
        *error = m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    return true;
}

bool DevStore::createSchemaAndSeed(QString* error)
{
    if (!m_db.transaction()) {
        *error = m_db.lastError().text();
        return false;
    }
    auto fail = [&] {
        m_db.rollback();
        return false;
    };
    for (const char* sql : kSchema)
        if (!exec(QString::fromLatin1(sql), error))
            return fail();

    const QDate today = QDate::currentDate();
    demo::DemoData data = demo::build(today);
    if (m_largeSchool)
        demo::enlarge(data);

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"));
    const std::pair<QString, QString> meta[] = {
        {QStringLiteral("schema_version"), QString::number(kSchemaVersion)},
        {QStringLiteral("seeded_at"), QDateTime::currentDateTime().toString(Qt::ISODate)},
        {QStringLiteral("seed_day"), today.toString(Qt::ISODate)},
    };
    for (const auto& [key, value] : meta) {
        q.addBindValue(key);
        q.addBindValue(value);
        if (!q.exec()) {
            report(q, error);
            return fail();
        }
    }

    q.prepare(QStringLiteral("INSERT INTO settings (name, body) VALUES (?, ?)"));
    const std::pair<const char*, const Json*> settings[] = {{"school", &data.school},
                                                            {"school_kop", &data.schoolKop},
                                                            {"letter_templates", &data.letterTemplates}};
    for (const auto& [name, value] : settings) {
        q.addBindValue(QString::fromLatin1(name));
        q.addBindValue(text(devjson::dump(*value)));
        if (!q.exec()) {
            report(q, error);
            return fail();
        }
    }

    q.prepare(QStringLiteral("INSERT INTO records (collection, seq, rec_key, body) VALUES (?, ?, ?, ?)"));
    for (const auto& [collection, list] : data.collections) {
        const char* keyField = demo::keyFieldOf(collection);
        qint64 seq = 1;
        for (const auto& record : list) {
            q.addBindValue(text(collection));
            q.addBindValue(seq++);
            q.addBindValue(text(devjson::idKey(record.value(keyField, Json()))));
            q.addBindValue(text(devjson::dump(record)));
            if (!q.exec()) {
                report(q, error);
                return fail();
            }
        }
    }
    if (!m_db.commit()) {
        *error = m_db.lastError().text();
        return fail();
    }
    return true;
}

// Accounts and tokens ------------------------------------------------------------------------------

bool DevStore::ensureAccount(demo::AccountSlot slot, const QString& username, const QString& password,
                             QString* error)
{
    const demo::AccountProfile profile = demo::profileOf(slot);
    const QString slotName = QString::fromLatin1(demo::slotName(slot));
    const Json record = demo::userRecord(slot, username, devjson::parse(settingJson("school").value_or(QByteArrayLiteral("{}"))));

    // Another slot may hold this name from an earlier configuration: park it under a placeholder until
    // its own configuration renames it.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "UPDATE users SET username = '~' || slot || '~' || id WHERE username = ? AND slot <> ?"));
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
        if (!password_hash::verify(password, hash))
            hash = password_hash::hash(password);
    } else {
        hash = password_hash::hash(password);
    }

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

std::vector<DevStore::LoginCandidate> DevStore::loginCandidates(const QString& identifier)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT id, school_id, is_counselor, password_hash, record FROM users"
                             " WHERE username = ? OR email = ? OR nip = ? ORDER BY id"));
    q.addBindValue(identifier);
    q.addBindValue(identifier);
    q.addBindValue(identifier);
    std::vector<LoginCandidate> found;
    if (q.exec())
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

std::optional<DevStore::IssuedToken> DevStore::issueToken(const Account& account)
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QString token =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
    const qint64 now = nowSecs();

    QSqlQuery q(m_db);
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

std::optional<DevStore::TokenOwner> DevStore::tokenOwner(const QString& token)
{
    if (token.isEmpty())
        return std::nullopt;
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("SELECT t.user_id, t.school_id, u.is_counselor, u.username, u.record FROM tokens t"
                       " JOIN users u ON u.id = t.user_id WHERE t.token_hash = ? AND t.expires_at > ?"));
    q.addBindValue(QString::fromLatin1(sha256Hex(token)));
    q.addBindValue(nowSecs());
    if (!q.exec() || !q.next())
        return std::nullopt;
    const Json record = devjson::parse(q.value(4).toByteArray());
    const std::string* name = record.is_object() ? textField(record, "name") : nullptr;
    return TokenOwner{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt() != 0,
                      name && !name->empty() ? *name : q.value(3).toString().toStdString()};
}

// Reads ---------------------------------------------------------------------------------------------

Json DevStore::school()
{
    return devjson::parse(settingJson("school").value_or(QByteArrayLiteral("{}")));
}

std::optional<QByteArray> DevStore::collectionJson(const std::string& collection, int offset, int limit)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT body FROM records WHERE collection = ? ORDER BY seq LIMIT ? OFFSET ?"));
    q.addBindValue(text(collection));
    q.addBindValue(limit);
    q.addBindValue(offset);
    if (!q.exec())
        return std::nullopt;
    return bodiesAsList(q);
}

std::optional<int> DevStore::collectionCount(const std::string& collection)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT count(*) FROM records WHERE collection = ?"));
    q.addBindValue(text(collection));
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

std::optional<QByteArray> DevStore::settingJson(const std::string& name)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT body FROM settings WHERE name = ?"));
    q.addBindValue(text(name));
    if (!q.exec())
        return std::nullopt;
    if (!q.next())
        return q.lastError().isValid() ? std::nullopt : std::optional<QByteArray>(QByteArrayLiteral("{}"));
    return q.value(0).toString().toUtf8();
}

std::optional<QByteArray> DevStore::pointRecordsJson(const QDate& from)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT body FROM point_records WHERE record_date IS NULL OR record_date >= ?"
                             " ORDER BY record_date IS NULL, record_date DESC, applied_ms DESC, seq DESC"));
    q.addBindValue(from.toString(Qt::ISODate));
    if (!q.exec())
        return std::nullopt;
    return bodiesAsList(q);
}

// Record changes ------------------------------------------------------------------------------------

// The statements a push runs for nearly every item stay prepared: a long queue runs them tens of
// thousands of times within the desk's time limit.
QSqlQuery& DevStore::statement(std::unique_ptr<QSqlQuery>& slot, const char* sql)
{
    if (!slot) {
        slot = std::make_unique<QSqlQuery>(m_db);
        slot->prepare(QString::fromLatin1(sql));
    }
    return *slot;
}

std::optional<DevStore::Row> DevStore::findRecord(const std::string& collection, const std::string& key)
{
    QSqlQuery& q = statement(
        m_findStatement, "SELECT seq, body FROM records WHERE collection = ? AND rec_key = ? ORDER BY seq LIMIT 1");
    q.bindValue(0, text(collection));
    q.bindValue(1, text(key));
    if (!q.exec() || !q.next()) {
        q.finish();
        return std::nullopt;
    }
    Row row{q.value(0).toLongLong(), devjson::parse(q.value(1).toByteArray())};
    q.finish();
    if (!row.record.is_object())
        return std::nullopt;
    return row;
}

bool DevStore::replaceRecord(const std::string& collection, qint64 seq, const Json& record)
{
    QSqlQuery& q = statement(m_replaceStatement, "UPDATE records SET body = ? WHERE collection = ? AND seq = ?");
    q.bindValue(0, text(devjson::dump(record)));
    q.bindValue(1, text(collection));
    q.bindValue(2, seq);
    const bool ok = q.exec();
    q.finish();
    return ok;
}

bool DevStore::insertRecord(const std::string& collection, const std::string& key, const Json& record,
                            bool atFront)
{
    QSqlQuery q(m_db);
    q.prepare(atFront ? QStringLiteral("INSERT INTO records (collection, seq, rec_key, body) SELECT ?,"
                                       " COALESCE(MIN(seq), 1) - 1, ?, ? FROM records WHERE collection = ?")
                      : QStringLiteral("INSERT INTO records (collection, seq, rec_key, body) SELECT ?,"
                                       " COALESCE(MAX(seq), 0) + 1, ?, ? FROM records WHERE collection = ?"));
    q.addBindValue(text(collection));
    q.addBindValue(text(key));
    q.addBindValue(text(devjson::dump(record)));
    q.addBindValue(text(collection));
    return q.exec();
}

namespace {

// Where an item that changes an existing record finds it: the collection and the payload key of its id.
struct Target {
    const char* collection;
    const char* refKey;
};

std::optional<Target> changeTarget(const std::string& type)
{
    if (type == "session" || type == "case_status_update")
        return Target{"cases", "case_id"};
    if (type == "referral_status")
        return Target{"referrals", "referral_id"};
    if (type == "appointment_status")
        return Target{"appointments", "appointment_id"};
    if (type == "parent_call_status")
        return Target{"parent_calls", "call_id"};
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
    return nullptr;
}

// The record after one change item; the item has been checked by push::parse.
Json changedRecord(const std::string& type, const Json& p, Json record)
{
    if (type == "session") {
        Json session = p;
        session.erase("case_id");
        Json sessions = record.value("sessions", Json::array());
        if (!sessions.is_array())
            sessions = Json::array();
        bool replaced = false;
        if (session.contains("id"))
            for (auto& existing : sessions)
                if (existing.is_object() && existing.value("id", Json()) == session["id"]) {
                    existing = session;
                    replaced = true;
                }
        if (!replaced)
            sessions.push_back(session);
        record["sessions_count"] = sessions.size();
        record["sessions"] = std::move(sessions);
    } else if (type == "referral_status") {
        record["status"] = p.at("status");
        if (p.contains("handled_by") && !p["handled_by"].is_null())
            record["handled_by"] = p["handled_by"];
    } else if (type == "appointment_status") {
        record["status"] = p.at("status");
        if (p.contains("reply"))
            record["counselor_reply"] = p["reply"].is_string() ? p["reply"] : Json("");
    } else { // case_status_update, parent_call_status
        record["status"] = p.at("status");
    }
    return record;
}

} // namespace

bool DevStore::deferItem(const push::Item& item, const char* collection, const std::string& key)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO deferred_items (collection, rec_key, item_id, entity_type, payload,"
                             " received_at) VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(QString::fromLatin1(collection));
    q.addBindValue(text(key));
    q.addBindValue(item.id ? QVariant(text(*item.id)) : QVariant(QMetaType::fromType<QString>()));
    q.addBindValue(text(item.entityType));
    q.addBindValue(text(devjson::dump(item.payload)));
    q.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    return q.exec();
}

// Applies, in the order they came, the kept items that waited for this record.
bool DevStore::releaseDeferred(const std::string& collection, const std::string& key, int* released)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT seq, item_id, entity_type, payload FROM deferred_items"
                             " WHERE collection = ? AND rec_key = ? ORDER BY seq"));
    q.addBindValue(text(collection));
    q.addBindValue(text(key));
    if (!q.exec())
        return false;
    struct Waiting {
        qint64 seq;
        QVariant itemId;
        std::string type;
        Json payload;
    };
    std::vector<Waiting> waiting;
    while (q.next())
        waiting.push_back({q.value(0).toLongLong(), q.value(1), q.value(2).toString().toStdString(),
                           devjson::parse(q.value(3).toByteArray())});
    q.finish();

    QSqlQuery done(m_db);
    for (const auto& w : waiting) {
        const auto row = findRecord(collection, key);
        if (!row)
            return false;
        if (w.payload.is_object() && changeTarget(w.type)) {
            if (!replaceRecord(collection, row->seq, changedRecord(w.type, w.payload, row->record)))
                return false;
            ++*released;
        }
        done.prepare(QStringLiteral("DELETE FROM deferred_items WHERE seq = ?"));
        done.addBindValue(w.seq);
        if (!done.exec())
            return false;
        if (!w.itemId.isNull()) {
            done.prepare(QStringLiteral("UPDATE applied_items SET outcome = 'applied' WHERE item_id = ?"));
            done.addBindValue(w.itemId.toString());
            if (!done.exec())
                return false;
        }
    }
    return true;
}

std::pair<std::string, std::string> DevStore::studentNameAndClass(const Json& studentId,
                                                                  const std::string& key)
{
    std::string name =
        "Siswa #" + (studentId.is_string() ? studentId.get<std::string>() : devjson::dump(studentId));
    std::string className = "-";
    if (const auto student = findRecord("students", key)) {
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
bool DevStore::keepPointRecord(const push::Item& item, const Pusher& by, const std::string& studentKey,
                               const Json& type, qint64 points)
{
    const Json& p = item.payload;
    QVariant seq(QMetaType::fromType<qint64>());
    std::string pendingId;
    if (item.id) {
        pendingId = *item.id;
    } else {
        QSqlQuery next(m_db);
        if (!next.exec(QStringLiteral("SELECT COALESCE(MAX(seq), 0) + 1 FROM point_records")) || !next.next())
            return false;
        seq = next.value(0).toLongLong();
        pendingId = "srv_" + std::to_string(seq.toLongLong()) + "_point";
    }
    const std::string* name = textField(p, "student_name");
    const std::string* className = textField(p, "student_class");
    std::pair<std::string, std::string> known;
    if (!name || !className)
        known = studentNameAndClass(p.at("student_id"), studentKey);
    const std::string* notes = textField(p, "notes");
    const std::string* date = textField(p, "date");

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

    QSqlQuery& q =
        statement(m_pointRecordStatement,
                  "INSERT INTO point_records (seq, item_id, student_key, record_date, applied_ms, body)"
                  " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(item_id) DO NOTHING");
    q.bindValue(0, seq);
    q.bindValue(1, text(pendingId));
    q.bindValue(2, text(studentKey));
    q.bindValue(3, dayOf(date));
    q.bindValue(4, by.appliedMs);
    q.bindValue(5, text(devjson::dump(record)));
    const bool ok = q.exec();
    q.finish();
    return ok;
}

bool DevStore::applyPoint(const push::Item& item, const Pusher& by, std::string* outcome)
{
    const Json& point = item.payload;
    const Json& studentId = point.at("student_id");
    // The desk's own rule: 10 points when none are given; a type that is not text counts as a
    // violation, any text other than "violation" as a reward.
    const qint64 points =
        point.contains("points") && point["points"].is_number_integer() ? point["points"].get<qint64>() : 10;
    const Json type = point.value("type", Json());
    const bool violation = !type.is_string() || type == "violation";
    const std::string key = devjson::idKey(studentId);
    *outcome = "applied";
    if (!keepPointRecord(item, by, key, type, points))
        return false;
    if (const auto row = findRecord("at_risk", key)) {
        Json record = row->record;
        const qint64 total = wholeOf(record.value("total_points", Json(0)));
        qint64 sum = 0;
        // Checked: an absurd weight stops the total at the end of the range instead of wrapping it round.
        if (violation ? __builtin_add_overflow(total, points, &sum) : __builtin_sub_overflow(total, points, &sum))
            sum = (violation ? points > 0 : points < 0) ? std::numeric_limits<qint64>::max()
                                                        : std::numeric_limits<qint64>::min();
        record["total_points"] = sum;
        return replaceRecord("at_risk", row->seq, record);
    }
    const auto [name, className] = studentNameAndClass(studentId, key);
    const Json row{{"student_id", studentId},
                   {"name", name},
                   {"class_name", className},
                   {"total_points", violation ? points : 0}};
    return insertRecord("at_risk", key, row, false);
}

bool DevStore::applyItem(const push::Item& item, const Pusher& by, std::string* outcome, int* released)
{
    const Json& p = item.payload;
    const std::string& type = item.entityType;
    *outcome = "applied";
    if (type == "point")
        return applyPoint(item, by, outcome);

    if (const char* collection = creationCollection(type)) {
        // A creation that arrives again (its first answer was lost, or it came without an item id) must
        // not undo the sessions and status changes applied to the record since: the stored record stays.
        const std::string key = devjson::idKey(p.at("id"));
        if (findRecord(collection, key)) {
            *outcome = "exists";
            return true;
        }
        return insertRecord(collection, key, p, true) && releaseDeferred(collection, key, released);
    }

    const auto target = changeTarget(type);
    if (!target)
        return false; // push::parse lets no other type through
    const std::string key = devjson::idKey(p.at(target->refKey));
    const auto row = findRecord(target->collection, key);
    if (!row) {
        // The record may still be on its way (created offline, its creation queued behind this change):
        // the change is kept and applied when the record arrives, so answering 200 loses nothing.
        *outcome = "deferred";
        return deferItem(item, target->collection, key);
    }
    return replaceRecord(target->collection, row->seq, changedRecord(type, p, row->record));
}

bool DevStore::applyPush(const push::Batch& batch, const std::string& counselor, PushSummary* summary,
                         QString* error)
{
    if (!m_db.transaction()) {
        *error = m_db.lastError().text();
        return false;
    }
    PushSummary s;
    QSqlQuery seen(m_db);
    seen.prepare(QStringLiteral("SELECT 1 FROM applied_items WHERE item_id = ?"));
    QSqlQuery remember(m_db);
    remember.prepare(QStringLiteral(
        "INSERT INTO applied_items (item_id, entity_type, outcome, applied_at) VALUES (?, ?, ?, ?)"));
    const QDateTime clock = QDateTime::currentDateTime();
    const QString now = clock.toString(Qt::ISODateWithMs);
    const Pusher by{counselor,
                    clock.toOffsetFromUtc(clock.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString(),
                    clock.toMSecsSinceEpoch()};

    for (const auto& item : batch.items) {
        const Json idValue = item.id ? Json(*item.id) : Json();
        if (item.id) {
            seen.addBindValue(text(*item.id));
            if (!seen.exec()) {
                *error = seen.lastError().text();
                m_db.rollback();
                return false;
            }
            const bool already = seen.next();
            seen.finish();
            if (already) {
                ++s.skipped;
                s.results.push_back(
                    Json{{"id", idValue}, {"entity_type", item.entityType}, {"result", "skipped"}});
                continue;
            }
        }
        std::string outcome;
        if (!applyItem(item, by, &outcome, &s.released)) {
            *error =
                m_db.lastError().text().isEmpty() ? QStringLiteral("storage error") : m_db.lastError().text();
            m_db.rollback();
            return false;
        }
        if (item.id) {
            remember.addBindValue(text(*item.id));
            remember.addBindValue(text(item.entityType));
            remember.addBindValue(text(outcome));
            remember.addBindValue(now);
            if (!remember.exec()) {
                *error = remember.lastError().text();
                m_db.rollback();
                return false;
            }
        }
        if (outcome == "deferred")
            ++s.deferred;
        else if (outcome == "exists")
            ++s.skipped;
        else
            ++s.applied;
        s.results.push_back(Json{{"id", idValue}, {"entity_type", item.entityType}, {"result", outcome}});
    }
    if (!m_db.commit()) {
        *error = m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    *summary = std::move(s);
    return true;
}
