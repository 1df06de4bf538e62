#pragma once

#include "demo_data.h"
#include "dev_json.h"
#include "push_batch.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The reference backend's storage, through Qt SQL: a SQLite file for one machine, or a PostgreSQL
// database for a school server (one schema; both engines run the same statements but for a few words).
//
// Every row belongs to a school. Records are kept as compact JSON text, one row each, in the table
// `records` under their collection name; `seq` gives the order the collection is answered in (new desk
// records go to the front, as the desk shows them) and `rec_key` is the JSON text of the record's id (the
// student id for at-risk rows), so the number 5 and the text "5" stay different records. Sessions pushed
// to a case are rows of their own in `case_sessions`, joined into the case when it is read, so a session
// costs one insert however many the case has. Every applied point item is also kept whole, as a point
// record of its own in `point_records`, besides the at-risk total it moves. Every statement is prepared
// with bound values; no input ever becomes part of SQL text.
//
// A DevStore is used from one thread: the one that opened it.
class DevStore {
public:
    enum class Engine { Sqlite, Postgres };

    struct Account {
        int userId = 0;
        int schoolId = 0;
        bool counselor = false;
        Json record; // the user record a log-in answers with
    };

    struct TokenOwner {
        int userId = 0;
        int schoolId = 0;
        bool counselor = false;
        std::string name; // the account's name (its user name when the record has none)
    };

    struct IssuedToken {
        QString token; // given to the client once; only its SHA-256 is stored
        QDateTime expiresAt;
    };

    struct PushSummary {
        int applied = 0;  // applied now
        int skipped = 0;  // applied before (the same item again), the record they create exists already,
                          // or the record they change can never arrive
        int deferred = 0; // kept until the record they change arrives
        int released = 0; // kept earlier, applied now because their record arrived
        Json results = Json::array();
    };

    // What happens to changes kept for records that have not arrived.
    struct KeptLimits {
        int perAccount = 2000; // a push that would keep more for one account is refused whole
        int days = 30;         // kept longer than this, they are dropped (and listed as expired)
    };

    struct KeptItem {
        qint64 seq = 0;
        int schoolId = 0;
        int userId = 0;
        std::string username;
        std::string collection;
        std::string recordKey;
        std::string itemId;
        std::string entityType;
        QDateTime receivedAt;
    };

    struct NewAccount {
        int schoolId = 0;
        bool counselor = false;
        QString username;
        QString password;
        QString fullName;
        QString nip;
        QString email; // empty: the user name when it is an address, else user name @ the school's domain
    };

    static constexpr int kTokenLifetimeSecs = 12 * 60 * 60;

    DevStore();
    ~DevStore();
    DevStore(const DevStore&) = delete;
    DevStore& operator=(const DevStore&) = delete;

    // Seeds a large school instead of the demo school when the database is created (benchmarks).
    void setLargeSchool(bool large) { m_largeSchool = large; }
    // When false, a new database starts with no school at all (a school server; schools and accounts are
    // added by the administrator).
    void setSeedDemoSchool(bool seed) { m_seedDemo = seed; }
    void setKeptLimits(KeptLimits limits) { m_kept = limits; }

    // Whether a location names a PostgreSQL database ("postgresql://" or "postgres://") rather than a file.
    static bool isServerUrl(const QString& location);

    // Opens a SQLite file (created when missing) or a PostgreSQL database named by a URL
    // postgresql://user@host:port/dbname. The password of a database account comes from PGPASSWORD or
    // ~/.pgpass, never from the URL. A new database gets the schema (and the demo school unless switched
    // off); an older one is brought up to date.
    bool open(const QString& location, QString* error);
    // Closes the connection; on the thread that opened it.
    void close();
    // Whether the database still answers; when it does not (a PostgreSQL server restarted, the network
    // between them broke), reconnect() opens the connection anew.
    bool alive();
    bool reconnect(QString* error);
    Engine engine() const { return m_engine; }

    // Removes everything: the SQLite file and its journal files, or the server's tables in a PostgreSQL
    // database. With `create`, a PostgreSQL database that does not exist yet is created (the account
    // needs the right to).
    static bool reset(const QString& location, QString* error);
    static bool createDatabaseIfMissing(const QString& location, QString* error);

    // Makes the account of a demo slot carry this user name and password (the hash is replaced only when
    // the password changed). The demo school must exist.
    bool ensureAccount(demo::AccountSlot slot, const QString& username, const QString& password,
                       QString* error);

    // A new school with an empty set of records; its id in *id.
    bool addSchool(const QString& name, int* id, QString* error);
    bool schoolExists(int schoolId);
    // A new account of a school; false with a message when the user name is taken or the school unknown.
    bool addAccount(const NewAccount& account, int* userId, QString* error);

    struct LoginCandidate {
        Account account;
        QString passwordHash;
    };

    // The accounts whose user name, e-mail or NIP is the identifier, with their stored password hashes;
    // the caller checks the password (on another thread: a check takes a tenth of a second).
    // Nothing when the look-up failed.
    std::optional<std::vector<LoginCandidate>> loginCandidates(const QString& identifier);

    std::optional<IssuedToken> issueToken(const Account& account);
    // Who holds a token; nothing when no valid token matches, or when the look-up failed (*failed then
    // says so: a failure must not read as a wrong token, which would log the desk out).
    std::optional<TokenOwner> tokenOwner(const QString& token, bool* failed = nullptr);

    Json school(int schoolId);
    // The name of the only school, empty when there are none or several.
    std::string onlySchoolName();

    // A collection of a school as JSON list text, in answer order; limit < 0 means all. Nothing when the
    // query failed: an empty list would tell the desk that the collection is empty and make it drop its copy.
    std::optional<QByteArray> collectionJson(int schoolId, const std::string& collection, int offset = 0,
                                             int limit = -1);
    std::optional<int> collectionCount(int schoolId, const std::string& collection);
    // A stored setting ("school", "school_kop", "letter_templates") as JSON text, "{}" when it is not
    // stored; nothing when the query failed.
    std::optional<QByteArray> settingJson(int schoolId, const std::string& name);
    // The point records dated on or after `from` and those without a date, as JSON list text: newest
    // first (by date, then by when they were applied), undated ones last. Nothing when the query failed.
    std::optional<QByteArray> pointRecordsJson(int schoolId, const QDate& from);

    // Applies the items of a checked push in one transaction; false (and nothing changed) on a storage
    // error, or when the caller's kept changes would pass their bound (*refused then says why).
    // An item is recognised again by its id, the account and its content together: the same item sent
    // again is skipped, a different item that reuses an id is applied.
    bool applyPush(const push::Batch& batch, const TokenOwner& caller, PushSummary* summary, QString* error,
                   QString* refused = nullptr);

    // The changes kept for records that have not arrived (schoolId 0: of every school), oldest first.
    std::optional<std::vector<KeptItem>> keptItems(int schoolId);
    // Drops kept changes older than the limit; how many in *dropped.
    bool expireKeptItems(int* dropped, QString* error);

private:
    struct Row {
        qint64 seq = 0;
        Json record;
    };

    // Who made a push and when; the point records it makes carry both.
    struct Pusher {
        int schoolId = 0;
        int userId = 0;
        std::string counselor;
        std::string recordedAt; // local time with its offset
        qint64 appliedMs = 0;
    };

    bool migrate(int from, QString* error);
    bool seedDemoSchool(QString* error);
    bool exec(const QString& sql, QString* error);
    QString sql(const char* text) const;
    bool begin(QString* error);
    bool commit(QString* error);

    std::optional<Row> findRecord(int schoolId, const std::string& collection, const std::string& key);
    bool recordExists(int schoolId, const std::string& collection, const std::string& key);
    bool replaceRecord(int schoolId, const std::string& collection, qint64 seq, const Json& record);
    bool insertRecord(int schoolId, const std::string& collection, const std::string& key, const Json& record,
                      bool atFront);
    bool addSession(int schoolId, const std::string& caseKey, const Json& payload);
    bool withSessions(int schoolId, QSqlQuery& bodies, QByteArray* out);
    bool deferItem(const push::Item& item, const Pusher& by, const std::string& itemHash,
                   const char* collection, const std::string& key);
    bool releaseDeferred(int schoolId, const std::string& collection, const std::string& key, int* released);
    bool applyChange(int schoolId, const std::string& type, const Json& payload, const char* collection,
                     const std::string& key);

    // Applies one item; "applied", "exists", "deferred" or "not_found" in *outcome.
    bool applyItem(const push::Item& item, const Pusher& by, const std::string& itemHash,
                   std::string* outcome, int* released);
    // The name and class an at-risk row or point record shows for a student the item names only by id.
    std::pair<std::string, std::string> studentNameAndClass(int schoolId, const Json& studentId,
                                                            const std::string& key);
    bool applyPoint(const push::Item& item, const Pusher& by, const std::string& itemHash);
    bool keepPointRecord(const push::Item& item, const Pusher& by, const std::string& itemHash,
                         const std::string& studentKey, const Json& type, qint64 points);

    QSqlQuery& statement(std::unique_ptr<QSqlQuery>& slot, const char* sql);

    // At-risk rows a push moves, written once at its end.
    struct Total {
        qint64 seq = 0;
        Json record;
        bool dirty = false;
    };
    std::unordered_map<std::string, Total> m_totals;
    bool m_legacyItems = false; // applied_items holds rows from before accounts were told apart

    bool m_largeSchool = false;
    bool m_seedDemo = true;
    KeptLimits m_kept;
    Engine m_engine = Engine::Sqlite;
    QString m_connection;
    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_findStatement;
    std::unique_ptr<QSqlQuery> m_existsStatement;
    std::unique_ptr<QSqlQuery> m_replaceStatement;
    std::unique_ptr<QSqlQuery> m_pointRecordStatement;
    std::unique_ptr<QSqlQuery> m_sessionStatement;
    std::unique_ptr<QSqlQuery> m_claimStatement;
    std::unique_ptr<QSqlQuery> m_legacyStatement;
};
