#pragma once

#include "local_backups.h"
#include "utils/atomic_file.h"
#include "utils/json_util.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What one pull from the backend brought; a collection left empty (nullopt) keeps its local content.
struct PulledData {
    std::optional<Json> appointments;
    std::optional<Json> assessments;
    std::optional<Json> atRisk;
    std::optional<Json> cases;
    std::optional<Json> classes;
    std::optional<Json> homeVisits;
    std::optional<Json> parentCalls;
    std::optional<Json> referrals;
    std::optional<Json> schedules;
    std::optional<Json> students;
    std::optional<Json> schoolKop;
    std::optional<Json> letterTemplates;
    // Point records the backend knows; merged with the local ones by `pending_id`.
    std::optional<Json> pointRecords;
};

// The local database: one JSON document held in memory and written back whole after every change,
// plus the session file and the queue of changes waiting for upload.
//
// Every change is made in memory in one uninterrupted step and then persisted. Persists are serialised
// and coalesced: while one write is under way, later requests wait and are served by one write of the
// state current when it starts, so the file always ends with the latest state.
class OfflineStore : public QObject {
    Q_OBJECT
public:
    // The one store of the program.
    static OfflineStore& instance();

    // A store on its own folder; the program uses instance(), tests make their own.
    explicit OfflineStore(QString storageDir = {}, QObject* parent = nullptr);
    ~OfflineStore() override;

    static Json defaultDatabase();
    static Json defaultSchoolKop();

    // --- database file ---
    QCoro::Task<void> init();
    QCoro::Task<void> _persistDb();
    // Writes the current state at once if a write is under way or waiting; for the end of the program,
    // when the event loop that would run the queued write has stopped.
    void flushPendingWrites();
    bool isInitialized() const { return _isInitialized; }
    // The value under a top-level key (a null value when there is none). The reference holds until the
    // next change under that key.
    const Json& value(std::string_view key) const;
    // The value under a top-level key as stored (a null value when there is none), shared instead of copied:
    // while it is held, a change under that key is made to a copy, so the holder keeps it as it was.
    std::shared_ptr<const Json> stored(const char* key) const;
    // The whole database as one JSON object, in the file's order (a copy).
    Json whole() const;

    QString _storageDir() const;
    QString _dbFile() const;
    QString _authFile() const;

    // --- read accessors (new lists; elements that are not objects are skipped) ---
    Json cases() const { return collection("cases"); }
    Json atRisk() const { return collection("at_risk"); }
    Json referrals() const { return collection("referrals"); }
    Json parentCalls() const { return collection("parent_calls"); }
    Json homeVisits() const { return collection("home_visits"); }
    Json appointments() const { return collection("appointments"); }
    Json assessments() const { return collection("assessments"); }
    Json dailyJournals() const { return collection("daily_journals"); }
    Json students() const { return collection("students"); }
    Json classes() const { return collection("classes"); }
    Json schedules() const { return collection("schedules"); }
    Json pendingQueue() const { return collection("pending_sync_queue"); }
    // Every point ever recorded, whole (kept under `point_records`, only present once one was kept).
    Json pointRecords() const { return collection("point_records"); }
    // A collection as the accessors above give it, read-only and shared by every reader: while it holds only
    // objects this is the stored list itself, which a later change copies first instead of altering (so a
    // holder keeps what it was given). Views keep this instead of copies of their own.
    std::shared_ptr<const Json> snapshot(const char* key) const;
    // A number that changes whenever the value under this top-level key may have changed (the database
    // read, replaced or wiped included): a view that read a collection at one revision need not read it
    // again while the revision is the same.
    quint64 revision(const char* key) const;
    int pendingCount() const;
    // Number of student records, without copying them.
    int studentCount() const;
    std::optional<QString> lastSyncedAt() const;
    Json schoolKop() const;
    // Whether the collection holds a record whose `id` equals this one (compared as JSON values).
    bool hasRecord(const char* key, const Json& id) const;
    // The ids of the cases deleted at this desk (kept under `deleted_case_ids`): the backend knows no
    // deletions, so a pull leaves these cases out instead of bringing them back. A wipe forgets them.
    Json deletedCaseIds() const;

    // --- letter templates ---
    std::optional<QString> getLetterTemplate(const QString& key) const;
    QCoro::Task<void> saveLetterTemplate(QString key, QString text);
    QCoro::Task<void> resetLetterTemplate(QString key);

    // --- the register of letters made at this desk (local only, never queued for upload) ---
    // The stored entries; empty before the first one.
    Json letterRegister() const { return collection("letter_register"); }
    // Each gives whether the database file holds the change (memory holds it either way).
    QCoro::Task<bool> addLetterRegisterEntry(Json entry);
    struct StepOutcome {
        QString refused;    // why the step was not taken (nothing changed then); empty when it was
        bool saved = false; // the step is in the database file
    };
    // One status step forward with its date and note.
    QCoro::Task<StepOutcome> advanceLetterStatus(Json entryId, QDate date, QString note);
    // The path of the scanned signed copy; false when no entry has this id or the write failed.
    QCoro::Task<bool> attachSignedCopy(Json entryId, QString path);

    // Keeps a copy of the database file first (forced: a wipe always gets one).
    QCoro::Task<void> clearAllLocalData(bool keepSession);

    // --- copies of the database file ---
    LocalBackups backups() const { return LocalBackups(_dbFile()); }
    struct RestoreOutcome {
        bool replaced = false; // the data in memory are the copy's
        bool saved = false;    // ... and are on disk too
        QString error;         // why not
    };
    // Replaces the whole database with a copy read back (a JSON object). The current state is written and
    // kept as a copy first; when either fails nothing is replaced. keepCurrentQueue: the changes not yet
    // uploaded stay queued, whatever the copy held; otherwise, and always when nothing is queued now (after
    // a wipe), the copy's own queue comes back.
    QCoro::Task<RestoreOutcome> restoreDatabase(Json restored, bool keepCurrentQueue);
    // Counts the restores that replaced the data; what a pull begun under another count brought must not be
    // saved over what a restore brought back.
    quint64 restoreGeneration() const { return _restoreGeneration; }

    // --- session file ---
    QCoro::Task<std::optional<Json>> getAuthSession();
    QCoro::Task<void> saveAuthSession(Json session);
    QCoro::Task<void> clearAuthSession();

    // --- local changes and the pending-sync queue; each gives the id of the item it queued ---
    QCoro::Task<std::optional<std::string>> enqueuePending(std::string entityType, Json payload);
    QCoro::Task<std::optional<std::string>> addLocalCase(Json caseRecord);
    QCoro::Task<std::optional<std::string>> addLocalSession(Json caseId, Json session);
    QCoro::Task<std::optional<std::string>> updateLocalCaseStatus(Json caseId, std::string status);
    // Removes every case with this id and remembers the id; gives the number of cases removed.
    QCoro::Task<int> deleteLocalCase(Json caseId);
    // Moves the student's running total, keeps the whole point record (with `counselor` as the one who
    // recorded it) and queues the point. A point with `corrects` reverses the record with that pending
    // id: it is refused (nullopt, nothing changed) when that record is unknown, is itself a correction or
    // has been corrected already.
    QCoro::Task<std::optional<std::string>> addLocalPoint(Json point, std::string counselor = {});
    QCoro::Task<std::optional<std::string>> updateLocalReferralStatus(Json referralId);
    QCoro::Task<std::optional<std::string>> updateLocalAppointmentStatus(Json appointmentId, std::string status,
                                                                         std::string reply);
    QCoro::Task<std::optional<std::string>> addLocalParentCall(Json call);
    QCoro::Task<std::optional<std::string>> updateLocalParentCallStatus(Json callId);
    QCoro::Task<std::optional<std::string>> addLocalHomeVisit(Json visit);
    QCoro::Task<std::optional<std::string>> addLocalAssessment(Json assessment);
    QCoro::Task<void> clearPendingItems(std::vector<std::string> ids);
    QCoro::Task<void> clearAllPending();
    // Keeps a copy of the database file first (at most one every ten minutes).
    QCoro::Task<void> savePulledData(PulledData pulled);

    // --- diagnostics and test seams ---
    // The outcome of the latest write attempt (writes fail silently for callers).
    const AtomicFile::Result& lastWriteResult() const { return _lastWrite; }
    void setWriteFaultForTests(AtomicFile::Fault fault) { _fault = fault; }
    // Where an unreadable database file was kept, if one was found at init.
    QString corruptCopyPath() const { return _corruptCopy; }

signals:
    void writeAttempted();

private:
    Json collection(const char* key) const;
    // The value under a top-level key, nullptr when there is none.
    const Json* find(std::string_view key) const;
    // The value under a top-level key, for changing it (added at the end when missing): its cached text and
    // snapshot are dropped, and it is copied first while a snapshot of it is held.
    Json& slot(const char* key);
    // Replaces the value under a top-level key, as slot() does but without copying the old value.
    void put(const char* key, Json value);
    // Takes a whole database (a JSON object) as the stored values.
    void adopt(Json db);
    std::string serialise();
    Json& listForWrite(const char* key);
    Json makePendingItem(const std::string& entityType, Json payload);
    // The millisecond part of the newest pending id in the queue (0 when there is none).
    qint64 largestQueuedMillis() const;
    // Appends an item to the queue in memory and gives its id.
    std::string appendPending(const std::string& entityType, Json payload);
    template <typename Pred> static int findIndex(const Json& list, Pred&& pred);
    // Whether a point may reverse the record with this pending id: a known record, not a correction
    // itself, not corrected yet.
    bool correctionAllowed(const Json& corrected) const;
    void mergePointRecords(Json& pulled);
    QCoro::Task<std::optional<std::string>> insertFirstAndQueue(const char* key, const char* entityType, Json record);
    QCoro::Task<std::optional<std::string>> setFieldsAndQueue(const char* key, Json id,
                                                              Json fields, const char* entityType, Json payload);
    bool keepCorruptCopy();
    // Adds the collections and records a database needs and lacks.
    static void completeDatabase(Json& db);
    QCoro::Task<void> runWriter();

    QString _dir;
    // The database by top-level key, in the file's order. Each value is owned jointly with the snapshots
    // handed out for it.
    // A value read from the file may be held as its text alone (in _dumpCache, json null) until it is first
    // asked for.
    struct Value {
        std::string key;
        mutable std::shared_ptr<Json> json;
    };
    std::vector<Value> _values;
    Value* entry(std::string_view key);
    // The value, read from its text first when it is held as text.
    const std::shared_ptr<Json>& decoded(const Value& v) const;
    // Snapshots of collections holding more than objects (filtered copies), per top-level key, and the keys
    // whose stored list was found to hold only objects; both dropped whenever the value may change.
    mutable std::map<std::string, std::shared_ptr<const Json>, std::less<>> _snapshots;
    mutable std::set<std::string, std::less<>> _onlyObjects;
    // Per top-level key the count of changes when it last changed; _replacedAt when the whole was replaced.
    std::map<std::string, quint64, std::less<>> _changedAt;
    quint64 _changes = 0;
    quint64 _replacedAt = 0;
    // Drops what was derived from the whole database (dumps, snapshots) after it was replaced.
    void forgetDerived();
    bool _isInitialized = false;
    bool _initRunning = false;

    // persist bookkeeping
    quint64 _requested = 0; // persists asked for
    quint64 _attempted = 0; // the newest request a finished write covered
    bool _writerActive = false;
    AtomicFile::Result _lastWrite{true, {}};
    AtomicFile::Fault _fault = AtomicFile::Fault::None;
    QString _corruptSource; // unreadable database still waiting to be copied aside
    QString _corruptCopy;

    quint64 _restoreGeneration = 0;
    qint64 _lastItemMillis = 0;
    std::map<std::string, std::string, std::less<>> _dumpCache; // encoded text of unchanged top-level values
    size_t _lastSize = 0;
};
