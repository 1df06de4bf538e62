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
#include <utility>
#include <vector>

// The reference backend's storage: one SQLite file through Qt SQL.
//
// Records are kept as compact JSON text, one row each, in the table `records` under their collection
// name; `seq` gives the order the collection is answered in (new desk records go to the front, as the
// desk shows them) and `rec_key` is the JSON text of the record's id (the student id for at-risk rows),
// so the number 5 and the text "5" stay different records. Every applied point item is also kept whole,
// as a point record of its own in `point_records`, besides the at-risk total it moves. Every statement is
// prepared with bound values; no input ever becomes part of SQL text.
class DevStore {
public:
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
        int skipped = 0;  // their id was applied before, or the record they create exists already
        int deferred = 0; // kept until the record they change arrives
        int released = 0; // kept earlier, applied now because their record arrived
        Json results = Json::array();
    };

    static constexpr int kTokenLifetimeSecs = 12 * 60 * 60;

    DevStore();
    ~DevStore();

    // Seeds a large school instead of the demo school when the database is created (benchmarks).
    void setLargeSchool(bool large) { m_largeSchool = large; }
    DevStore(const DevStore&) = delete;
    DevStore& operator=(const DevStore&) = delete;

    // Opens (creating when missing) the database file; a new file gets the schema and the demo data.
    bool open(const QString& path, QString* error);
    // Removes the database file and its journal files.
    static bool removeDatabaseFiles(const QString& path, QString* error);

    // Makes the account of a slot carry this user name and password (the hash is replaced only when the
    // password changed).
    bool ensureAccount(demo::AccountSlot slot, const QString& username, const QString& password,
                       QString* error);

    struct LoginCandidate {
        Account account;
        QString passwordHash;
    };

    // The accounts whose user name, e-mail or NIP is the identifier, with their stored password hashes;
    // the caller checks the password (off the event thread: a check takes a tenth of a second).
    std::vector<LoginCandidate> loginCandidates(const QString& identifier);

    std::optional<IssuedToken> issueToken(const Account& account);
    std::optional<TokenOwner> tokenOwner(const QString& token);

    Json school();

    // A collection as JSON list text, in answer order; limit < 0 means all. Nothing when the query failed:
    // an empty list would tell the desk that the collection is empty and make it drop its copy.
    std::optional<QByteArray> collectionJson(const std::string& collection, int offset = 0, int limit = -1);
    std::optional<int> collectionCount(const std::string& collection);
    // A stored setting ("school", "school_kop", "letter_templates") as JSON text, "{}" when it is not
    // stored; nothing when the query failed.
    std::optional<QByteArray> settingJson(const std::string& name);
    // The point records dated on or after `from` and those without a date, as JSON list text: newest
    // first (by date, then by when they were applied), undated ones last. Nothing when the query failed.
    std::optional<QByteArray> pointRecordsJson(const QDate& from);

    // Applies the items of a checked push in one transaction; false (and nothing changed) on a storage error.
    // `counselor` is the name of the pushing account, kept in the point records the push makes.
    bool applyPush(const push::Batch& batch, const std::string& counselor, PushSummary* summary,
                   QString* error);

private:
    bool m_largeSchool = false;
    struct Row {
        qint64 seq = 0;
        Json record;
    };

    // Who made a push and when; the point records it makes carry both.
    struct Pusher {
        std::string counselor;
        std::string recordedAt; // local time with its offset
        qint64 appliedMs = 0;
    };

    bool createSchemaAndSeed(QString* error);
    bool upgrade(int version, QString* error);
    bool exec(const QString& sql, QString* error);

    std::optional<Row> findRecord(const std::string& collection, const std::string& key);
    bool replaceRecord(const std::string& collection, qint64 seq, const Json& record);
    bool insertRecord(const std::string& collection, const std::string& key, const Json& record,
                      bool atFront);
    bool deferItem(const push::Item& item, const char* collection, const std::string& key);
    bool releaseDeferred(const std::string& collection, const std::string& key, int* released);

    // Applies one item; "applied", "exists" or "deferred" in *outcome.
    bool applyItem(const push::Item& item, const Pusher& by, std::string* outcome, int* released);
    // The name and class an at-risk row or point record shows for a student the item names only by id.
    std::pair<std::string, std::string> studentNameAndClass(const Json& studentId, const std::string& key);
    bool applyPoint(const push::Item& item, const Pusher& by, std::string* outcome);
    bool keepPointRecord(const push::Item& item, const Pusher& by, const std::string& studentKey,
                         const Json& type, qint64 points);

    QSqlQuery& statement(std::unique_ptr<QSqlQuery>& slot, const char* sql);

    QString m_connection;
    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_findStatement;
    std::unique_ptr<QSqlQuery> m_replaceStatement;
    std::unique_ptr<QSqlQuery> m_pointRecordStatement;
};
