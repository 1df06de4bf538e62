/*
 * Holds the whole local database in memory as a list of top-level values and writes it to disk as
 * one JSON file. Values come from init(), or from the defaults until then, and some collections
 * stay as text in _dumpCache until first asked for. Changes go through slot() or put(), which drop
 * what was derived from the old value, and then through _persistDb(), where one writer coroutine
 * serves all waiting callers. Most local edits change a collection and append an item to
 * pending_sync_queue before the first suspension, so both land in the same write. The login
 * session lives in a file of its own, outside this cycle.
 */
#include "offline_store.h"

#include "models/letter_register_entry.h"
#include "utils/checked_math.h"
#include "utils/clock.h"
#include "utils/next_emission.h"
#include "utils/storage_paths.h"
#include "platform/page_hints.h"
#include "platform/token_protector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

#ifndef TARVO_SCHOOL_EMAIL
// The build may define this itself; the fallback reaches users through defaultSchoolKop().
#define TARVO_SCHOOL_EMAIL "info@smpn3sorenda.example"
#endif
#ifndef TARVO_SCHOOL_WEBSITE
#define TARVO_SCHOOL_WEBSITE "https://smpn3sorenda.example/"
#endif

// The threshold is warnings, so the timing lines logged with qCDebug below stay silent until this
// category is enabled.
Q_LOGGING_CATEGORY(lcStore, "tarvo.store", QtWarningMsg)

namespace {

// The collections every database holds, in the order a fresh database holds them (after last_synced_at).
constexpr const char* kListKeys[] = {"cases",    "at_risk",  "referrals", "parent_calls",
                                     "home_visits", "appointments", "assessments", "daily_journals",
                                     "students", "classes",  "schedules"};

// Ids of the cases deleted at this desk; only present once a case has been deleted.
constexpr const char* kDeletedCaseIds = "deleted_case_ids";

// Every point record; only present once the first one has been kept, so a fresh file stays as it was.
constexpr const char* kPointRecords = "point_records";

// The `pending_id` of a point record, when it is a non-empty text.
std::optional<std::string> pendingIdOf(const Json& record)
{
    // For a non-object both sides of the ternary are end(), and the object test runs again first,
    // so `it` is not dereferenced unless the field exists.
    const auto it = record.is_object() ? record.find("pending_id") : record.end();
    if (!record.is_object() || it == record.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        return std::nullopt;
    return it->get<std::string>();
}

// Whether a point record (or point item) reverses another record.
const Json* correctedIdOf(const Json& record)
{
    // A null "corrects" counts as no correction. The returned pointer leads into `record`, so it
    // lasts no longer than that object does.
    const auto it = record.is_object() ? record.find("corrects") : record.end();
    if (!record.is_object() || it == record.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::string idText(const Json& id)
{
    if (auto t = json::textOf(id))
        return *t;
    return json::dump(id);
}

// The collections the workspace does not read when it opens. Each is kept as its text, a quarter to a third
// of the memory it takes read, until something first asks for it: the tab that shows it, a change to it, a
// profile. Reading one then takes a few milliseconds per megabyte of text.
const std::initializer_list<std::string_view> kReadWhenAsked = {kPointRecords, "parent_calls", "home_visits",
                                                                "assessments", "schedules"};

// Missing leaves the values already in memory in place. Unreadable covers a file that exists but
// cannot be opened or read, or whose content is not a JSON object; init() treats it as something
// to keep aside before the first write.
struct LoadOutcome {
    enum Kind { Missing, Loaded, Unreadable } kind = Missing;
    json::ObjectWithTexts db;
};

// Shared, so that handing the result from the loading thread does not copy the whole database.
std::shared_ptr<LoadOutcome> loadFile(const QString& path)
{
    // Runs on a pool thread, so it works on the path alone and touches no member of the store.
    auto result = std::make_shared<LoadOutcome>();
    LoadOutcome& out = *result;
    QFile file(path);
    if (!file.exists())
        return result;
    // Set before the file is opened, so each early return below reports Unreadable without setting
    // it again.
    out.kind = LoadOutcome::Unreadable;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QElapsedTimer timer;
    timer.start();
    // Read with room after the text, so the reader need not copy it into a larger buffer first.
    const qint64 expected = file.size();
    // The buffer is longer than the file by kReadAhead bytes and is not zeroed first; the resize
    // after the read cuts it to the bytes really received.
    QByteArray bytes(qsizetype(expected) + qsizetype(json::kReadAhead), Qt::Uninitialized);
    PageHints::preferLargePages(bytes.data(), size_t(bytes.size()));
    const qint64 got = file.read(bytes.data(), expected);
    // A failed read gives -1, which becomes length 0 here; the error itself is tested two steps
    // further down. The room left behind the text is passed to the parser as capacity minus size.
    bytes.resize(std::max<qint64>(got, 0));
    if (got == expected)
        bytes += file.readAll(); // the file grew while being read
    if (got < 0 || file.error() != QFileDevice::NoError)
        return result;
    const qint64 readNs = timer.nsecsElapsed();
    json::ObjectWithTexts parsed =
        json::parseKeepingTexts(std::string_view(bytes.constData(), size_t(bytes.size())), kReadWhenAsked,
                                size_t(bytes.capacity() - bytes.size()));
    qCDebug(lcStore, "database file: %.1f MB read in %.1f ms, its records built in %.1f ms", double(bytes.size()) / 1e6,
            double(readNs) / 1e6, double(timer.nsecsElapsed() - readNs) / 1e6);
    if (!parsed.object.is_object())
        return result;
    out.kind = LoadOutcome::Loaded;
    out.db = std::move(parsed);
    return result;
}

} // namespace

OfflineStore& OfflineStore::instance()
{
    // The pointer is static, not the object, so no destructor of the store runs when the program
    // exits.
    static OfflineStore* store = new OfflineStore();
    return *store;
}

// Starting from the defaults lets the getters answer before init() has read the file.
OfflineStore::OfflineStore(QString storageDir, QObject* parent) : QObject(parent), _dir(std::move(storageDir))
{
    adopt(defaultDatabase());
}

OfflineStore::~OfflineStore() = default;

Json OfflineStore::defaultSchoolKop()
{
    // Serves as the letterhead of a new database and as the source of missing fields in
    // schoolKop(). The two heading lines are stored under two spellings each, so a change to one
    // must be made to the other as well.
    Json kop = Json::object();
    kop["school_name"] = "SMP NEGERI 3 SORENDA";
    kop["kop_line1"] = "PEMERINTAH KABUPATEN KARUSEMBA";
    kop["kop_line_1"] = "PEMERINTAH KABUPATEN KARUSEMBA";
    kop["kop_line2"] = "DINAS PENDIDIKAN DAN KEBUDAYAAN";
    kop["kop_line_2"] = "DINAS PENDIDIKAN DAN KEBUDAYAAN";
    kop["headmaster_name"] = "Marta Lirenda, S.Pd.";
    kop["headmaster_nip"] = "19771212200412";
    kop["address"] = "Jl. Melati No. 5, Desa Sorenda, Kec. Sorenda, Kabupaten Karusemba";
    kop["phone"] = "081200000000";
    kop["email"] = TARVO_SCHOOL_EMAIL;
    kop["website"] = TARVO_SCHOOL_WEBSITE;
    kop["npsn"] = "40123456";
    kop["village"] = "Sorenda";
    kop["school_abbreviation"] = "SMPN3SRD";
    return kop;
}

Json OfflineStore::defaultDatabase()
{
    // A key added here must also be added to completeDatabase(), or older files will lack it.
    // last_synced_at is left out there because lastSyncedAt() copes with its absence.
    Json db = Json::object();
    db["last_synced_at"] = nullptr;
    for (const char* key : kListKeys)
        db[key] = Json::array();
    db["school_kop"] = defaultSchoolKop();
    db["letter_templates"] = Json::object();
    db["pending_sync_queue"] = Json::array();
    return db;
}

QString OfflineStore::_storageDir() const
{
    // An empty _dir selects the application's common storage directory. A directory given to the
    // constructor goes through ensurePrivateDir() each time a path is built.
    if (_dir.isEmpty())
        return StoragePaths::storageDir();
    StoragePaths::ensurePrivateDir(_dir);
    return _dir;
}

QString OfflineStore::_dbFile() const
{
    return _storageDir() + QStringLiteral("/local_database.json");
}

QString OfflineStore::_authFile() const
{
    return _storageDir() + QStringLiteral("/auth_session.json");
}

// ---------------------------------------------------------------------------------------------------------
// Loading and persisting

QCoro::Task<void> OfflineStore::init()
{
    // Loads the file at most once. A caller that comes while the first one is still loading does
    // not start a second load but waits for the signal emitted at the end.
    if (_isInitialized)
        co_return;
    // The store can be destroyed while a coroutine is suspended. After each co_await, `self` must
    // be tested before a member is touched; the same pattern recurs in the methods below.
    QPointer<OfflineStore> self(this);
    if (_initRunning) {
        // writeAttempted is also emitted after ordinary writes, so the flag is tested again after
        // each wake-up.
        while (self && !_isInitialized)
            co_await nextEmission(this, &OfflineStore::writeAttempted);
        co_return;
    }
    _initRunning = true;
    const QString path = _dbFile();
    QFuture<std::shared_ptr<LoadOutcome>> loading = QtConcurrent::run(loadFile, path);
    const std::shared_ptr<LoadOutcome> outcome = co_await loading;
    LoadOutcome& loaded = *outcome;
    if (!self)
        co_return;

    // Must come before the texts are put into _dumpCache below. For a collection held as text that
    // cache has the only copy, and clearing it afterwards would lose the collection.
    forgetDerived();
    if (loaded.kind == LoadOutcome::Loaded) {
        completeDatabase(loaded.db.object);
        adopt(std::move(loaded.db.object));
        for (auto& [key, text] : loaded.db.texts) {
            // A null json marks a value held as text. The entry is used without a check, so the
            // parsed object must carry a key for each text it returns.
            entry(key)->json.reset();
            _dumpCache[key] = std::move(text);
        }
    } else if (loaded.kind == LoadOutcome::Unreadable) {
        // Kept as it is until the first write, which first moves it aside.
        _corruptSource = path;
    }
    // Items still queued from an earlier run have ids built from milliseconds; starting above the
    // largest keeps new ids from repeating them.
    _lastItemMillis = std::max(_lastItemMillis, largestQueuedMillis());
    // Both flags change before the signal, because the callers it wakes test them at once.
    _isInitialized = true;
    _initRunning = false;
    // Wakes callers of init() that arrived while loading.
    emit writeAttempted();
}

void OfflineStore::completeDatabase(Json& db)
{
    // Adds missing keys only. A key that is present with the wrong type is left alone here;
    // readers check the type, and listForWrite() replaces a non-array when the list is next
    // changed.
    for (const char* key : kListKeys)
        if (!db.contains(key))
            db[key] = Json::array();
    if (!db.contains("school_kop"))
        db["school_kop"] = defaultSchoolKop();
    if (!db.contains("letter_templates"))
        db["letter_templates"] = Json::object();
    if (!db.contains("pending_sync_queue"))
        db["pending_sync_queue"] = Json::array();
}

bool OfflineStore::keepCorruptCopy()
{
    // True means the database path may be overwritten: there was no unreadable file, it has
    // vanished, or it has been kept under another name.
    if (_corruptSource.isEmpty())
        return true;
    if (!QFile::exists(_corruptSource)) {
        _corruptSource.clear();
        return true;
    }
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The stamp has a resolution of one second, so a second copy within the same second gets "-2"
    // at its end and a third "-3".
    QString target = _corruptSource + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFile::exists(target); ++n)
        target = _corruptSource + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    // Renaming needs no read access to the file; a copy is the fallback where renaming is refused. The
    // renamed file keeps the rights it had, which may let others read it.
    const bool renamed = QFile::rename(_corruptSource, target);
    if (renamed)
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (renamed || AtomicFile::copyAside(_corruptSource, target, {.ownerOnly = true})) {
        // Clearing _corruptSource makes later calls return at once. After a plain copy the
        // unreadable file is still at its old path, and the next write replaces it.
        _corruptCopy = target;
        _corruptSource.clear();
        return true;
    }
    // _corruptSource stays set, so the next write tries again to keep the file aside.
    return false;
}

QCoro::Task<void> OfflineStore::_persistDb()
{
    // Returns once a write that includes the caller's change has been attempted, not necessarily
    // with success; a caller that needs the result reads _lastWrite.ok afterwards.
    QPointer<OfflineStore> self(this);
    if (_initRunning) {
        // A write now would replace the file before it was read.
        while (self && _initRunning)
            co_await nextEmission(this, &OfflineStore::writeAttempted);
        if (!self)
            co_return;
    }
    // The ticket numbers this request. If the writer is busy with a text that covers request 4 and
    // this one is 5, the end of that write does not release the caller; the writer goes round
    // again and sets _attempted to 5.
    const quint64 ticket = ++_requested;
    // The task is started and not awaited. It runs at once up to its first suspension and may even
    // finish there, which is why the loop below tests _attempted before it waits.
    if (!_writerActive)
        runWriter();
    while (self && _attempted < ticket)
        co_await nextEmission(this, &OfflineStore::writeAttempted);
}

QCoro::Task<void> OfflineStore::runWriter()
{
    // There is at most one writer at a time. Requests made while it waits for the disk only raise
    // _requested, so many changes can share the next write.
    QPointer<OfflineStore> self(this);
    _writerActive = true;
    while (_attempted < _requested) {
        // Taken before the text is built, with no suspension between the two, so the text holds
        // the changes of all requests up to this number.
        const quint64 covers = _requested;
        if (!keepCorruptCopy()) {
            // The unreadable file could not be kept aside: leave it, memory stays current.
            _lastWrite = {false, QStringLiteral("cannot keep the unreadable database file aside")};
        } else {
            // The text is built on the store's own thread and copied into `bytes`; the pool thread
            // works on that copy while memory goes on changing.
            const std::string text = serialise();
            const QByteArray bytes(text.data(), qsizetype(text.size()));
            const AtomicFile::Options options{.ownerOnly = true, .fault = _fault};
            // Named future: gcc 12 mishandles temporaries that live across a co_await.
            QFuture<AtomicFile::Result> writing = QtConcurrent::run(&AtomicFile::write, _dbFile(), bytes, options);
            AtomicFile::Result written = co_await writing;
            // The store may have been destroyed while the file was written.
            if (!self)
                co_return;
            _lastWrite = std::move(written);
        }
        // A failed attempt counts too, otherwise the callers in _persistDb() would wait forever.
        // Their changes stay in memory and go out with the next write.
        _attempted = covers;
        // A request made while this signal is handled finds _writerActive still true and starts no
        // second writer; the loop condition picks it up.
        emit writeAttempted();
    }
    _writerActive = false;
}

void OfflineStore::forgetDerived()
{
    // The cached text goes as well, so no entry with a null json may remain in use after this.
    // clearAllLocalData() and restoreDatabase() therefore adopt decoded values first. Raising
    // _replacedAt makes revision() grow for all keys at once.
    _dumpCache.clear();
    _snapshots.clear();
    _onlyObjects.clear();
    _replacedAt = ++_changes;
}

void OfflineStore::adopt(Json db)
{
    // Replaces the values but not the caches, so callers pair it with forgetDerived(). The order
    // of the keys becomes their order in the file. Holders of an earlier shared value keep it.
    _values.clear();
    _values.reserve(db.size());
    for (auto it = db.begin(); it != db.end(); ++it)
        _values.push_back({it.key(), std::make_shared<Json>(std::move(it.value()))});
}

namespace {
// The entry of a top-level key among the stored values (const or not), or null.
template <typename Values> auto* entryIn(Values& values, std::string_view key)
{
    for (auto& v : values)
        if (v.key == key)
            return &v;
    // Both returns must have the same type for `auto*`, so null is cast to the pointer type that
    // fits a const or non-const container.
    return decltype(&values.front())(nullptr);
}
} // namespace

// The pointer leads into the _values vector and is no longer valid once an entry is added.
OfflineStore::Value* OfflineStore::entry(std::string_view key)
{
    return entryIn(_values, key);
}

// Parses a value held as text on first use and keeps the result in the entry. The text stays in
// _dumpCache, so a collection that was read but not changed is not encoded again for the next
// write.
const std::shared_ptr<Json>& OfflineStore::decoded(const Value& v) const
{
    if (!v.json) {
        QElapsedTimer timer;
        timer.start();
        const auto text = _dumpCache.find(v.key);
        Q_ASSERT_X(text != _dumpCache.end(), "OfflineStore::decoded", "a value held as text lost its text");
        // Where asserts are compiled out, a lost text gives a null value instead of a stop.
        v.json = std::make_shared<Json>(text != _dumpCache.end() ? json::parse(text->second) : Json());
        qCDebug(lcStore, "%s read from its text when first asked for: %.1f ms", v.key.c_str(),
                double(timer.nsecsElapsed()) / 1e6);
    }
    return v.json;
}

const Json* OfflineStore::find(std::string_view key) const
{
    // The pointer must not be kept across a change to the same key: put() swaps the value, and
    // slot() may swap in a copy.
    const auto* v = entryIn(_values, key);
    return v ? decoded(*v).get() : nullptr;
}

const Json& OfflineStore::value(std::string_view key) const
{
    // A missing key gives this static null, so the reference stays valid either way.
    static const Json none;
    const Json* found = find(key);
    return found ? *found : none;
}

std::shared_ptr<const Json> OfflineStore::stored(const char* key) const
{
    // Shares the value without copying it. Holding the pointer raises its use count, which makes
    // slot() copy before the next change, so the holder goes on seeing the old state.
    const auto* v = entryIn(_values, key);
    return v ? decoded(*v) : std::make_shared<const Json>();
}

Json OfflineStore::whole() const
{
    // Copies all values and decodes those still held as text, so it costs far more than reading a
    // single key.
    Json db = Json::object();
    for (const Value& v : _values)
        db[v.key] = *decoded(v);
    return db;
}

// Gives access for changing a value in place. Make the change before suspending and before anyone
// takes the value through stored() or snapshot(); a later one would miss the caches dropped here
// and alter what that holder sees. The Json sits behind a shared pointer, so the reference
// survives entries added for other keys.
Json& OfflineStore::slot(const char* key)
{
    Value* v = entry(key);
    if (v)
        decoded(*v); // before its text is dropped
    _dumpCache.erase(key);
    _snapshots.erase(key);
    _onlyObjects.erase(key);
    _changedAt[key] = ++_changes;
    if (!v) {
        // A new key starts as null; callers turn it into the array or object they need. The
        // pointer is fetched again because push_back may move the entries.
        _values.push_back({key, std::make_shared<Json>()});
        v = &_values.back();
    } else if (v->json.use_count() > 1) {
        // A snapshot holder keeps the value as it was given.
        v->json = std::make_shared<Json>(*v->json);
    }
    return *v->json;
}

// Replaces a value as a whole. Unlike slot() it does not decode the old one, so a collection held
// as text is dropped without being parsed.
void OfflineStore::put(const char* key, Json value)
{
    _dumpCache.erase(key);
    _snapshots.erase(key);
    _onlyObjects.erase(key);
    _changedAt[key] = ++_changes;
    auto fresh = std::make_shared<Json>(std::move(value));
    if (Value* v = entry(key))
        v->json = std::move(fresh);
    else
        _values.push_back({key, std::move(fresh)});
}

std::string OfflineStore::serialise()
{
    // Compact JSON of the whole database, built from the text of each top-level value; only values changed
    // since the last write are encoded again.
    std::string text;
    // The last size is a good guess for the next one and spares repeated growth of a large string.
    text.reserve(_lastSize + 1024);
    text += '{';
    bool first = true;
    for (const Value& v : _values) {
        if (!first)
            text += ',';
        first = false;
        text += json::dump(Json(v.key));
        text += ':';
        // A value with a null json has its text here, so *v.json is encoded only for values that
        // have been decoded or changed.
        auto cached = _dumpCache.find(v.key);
        if (cached == _dumpCache.end())
            cached = _dumpCache.emplace(v.key, json::dump(*v.json)).first;
        // Encodes each decoded value once more and compares, which is costly but exists only where
        // asserts are enabled. It catches a change made through a reference kept after its text
        // was cached.
        Q_ASSERT_X(!v.json || cached->second == json::dump(*v.json), "OfflineStore::serialise",
                   "a change bypassed slot()");
        text += cached->second;
    }
    text += '}';
    _lastSize = text.size();
    return text;
}

void OfflineStore::flushPendingWrites()
{
    // After a failed write the file lags behind memory even with nothing queued: write it all now.
    if (!_writerActive && _attempted >= _requested && _lastWrite.ok)
        return;
    // A write already handed to the pool finishes first, so it cannot land after this one.
    QThreadPool::globalInstance()->waitForDone();
    // Writes on the calling thread, which blocks until the file is done. _attempted is not raised
    // here; a writer still suspended does that when it resumes.
    if (keepCorruptCopy()) {
        const std::string text = serialise();
        _lastWrite = AtomicFile::write(_dbFile(), QByteArray(text.data(), qsizetype(text.size())),
                                       {.ownerOnly = true, .fault = _fault});
    }
}

// ---------------------------------------------------------------------------------------------------------
// Reading

Json OfflineStore::collection(const char* key) const
{
    // Returns a copy with the objects of the list only; other elements are skipped, and a missing
    // key gives an empty array.
    Json out = Json::array();
    if (const Json* list = find(key))
        json::forEachObject(*list, [&](const Json& e) { out.push_back(e); });
    return out;
}

std::shared_ptr<const Json> OfflineStore::snapshot(const char* key) const
{
    // Shares the stored list when it consists of objects alone. Otherwise it builds a filtered
    // copy once: [{"id":1}, null] gives [{"id":1}], kept in _snapshots until the key changes.
    const std::string_view name(key);
    if (const auto* v = entryIn(_values, name)) {
        const std::shared_ptr<Json>& json = decoded(*v);
        // The result of the scan is remembered per key, so a long list is checked once after a
        // change and not on each call. slot() and put() forget it.
        bool onlyObjects = _onlyObjects.contains(name);
        if (!onlyObjects && json->is_array()) {
            onlyObjects = std::all_of(json->begin(), json->end(), [](const Json& e) { return e.is_object(); });
            if (onlyObjects)
                _onlyObjects.emplace(name);
        }
        if (onlyObjects)
            return json;
    }
    auto it = _snapshots.find(name);
    if (it == _snapshots.end())
        it = _snapshots.emplace(key, std::make_shared<const Json>(collection(key))).first;
    return it->second;
}

quint64 OfflineStore::revision(const char* key) const
{
    // Both numbers come from the same counter, so the larger is the latest change. A key changed
    // at 7 in a database replaced at 9 reports 9, and its next change reports a higher number.
    const auto it = _changedAt.find(std::string_view(key));
    return std::max(_replacedAt, it == _changedAt.end() ? 0 : it->second);
}

Json& OfflineStore::listForWrite(const char* key)
{
    Json& list = slot(key);
    // Applies to a key just created as null and to a stored value of the wrong type, whose content
    // is given up.
    if (!list.is_array())
        list = Json::array();
    return list;
}

int OfflineStore::pendingCount() const
{
    // Counts all elements of the queue, whatever their type, whereas studentCount() counts objects
    // only.
    const Json* it = find("pending_sync_queue");
    if (!it || !it->is_array())
        return 0;
    return int(it->size());
}

bool OfflineStore::hasRecord(const char* key, const Json& id) const
{
    const Json* it = find(key);
    if (!it || !it->is_array())
        return false;
    for (const Json& record : *it)
        if (record.is_object())
            if (const auto found = record.find("id"); found != record.end() && *found == id)
                return true;
    return false;
}

Json OfflineStore::deletedCaseIds() const
{
    const Json* it = find(kDeletedCaseIds);
    return it && it->is_array() ? *it : Json::array();
}

int OfflineStore::studentCount() const
{
    int n = 0;
    if (const Json* it = find("students"); it)
        json::forEachObject(*it, [&](const Json&) { ++n; });
    return n;
}

std::optional<QString> OfflineStore::lastSyncedAt() const
{
    const Json* it = find("last_synced_at");
    if (!it)
        return std::nullopt;
    if (auto t = json::textOf(*it))
        return json::qs(*t);
    return std::nullopt;
}

Json OfflineStore::schoolKop() const
{
    Json kop = Json::object();
    const Json* it = find("school_kop");
    if (it && it->is_object())
        kop = *it;
    // A missing, empty or non-object letterhead gives the defaults.
    if (kop.empty())
        return defaultSchoolKop();
    auto present = [&](const char* k) {
        auto f = kop.find(k);
        return f != kop.end() && !f->is_null();
    };
    // Without a headmaster name and a first heading line the stored letterhead is ignored as a
    // whole: {"phone":"1"} gives the defaults, not a mix.
    if (!present("headmaster_name") && !present("kop_line1"))
        return defaultSchoolKop();
    const Json defaults = defaultSchoolKop();
    // Fills absent keys only. {"kop_line1":"X","phone":null} keeps its null phone and gains the
    // other fields.
    for (auto d = defaults.begin(); d != defaults.end(); ++d)
        if (!kop.contains(d.key()))
            kop[d.key()] = d.value();
    return kop;
}

// ---------------------------------------------------------------------------------------------------------
// Letter templates and the wipe

std::optional<QString> OfflineStore::getLetterTemplate(const QString& key) const
{
    const Json* it = find("letter_templates");
    if (!it || !it->is_object())
        return std::nullopt;
    auto entry = it->find(json::ss(key));
    // A null template counts as none. One stored as something other than text is returned as its
    // JSON text.
    if (entry == it->end() || entry->is_null())
        return std::nullopt;
    if (entry->is_string())
        return json::qs(entry->get<std::string>());
    return json::qs(json::dump(*entry));
}

// The arguments are taken by value because the coroutine may still be suspended when the caller's
// own variables are gone.
QCoro::Task<void> OfflineStore::saveLetterTemplate(QString key, QString text)
{
    Json& templates = slot("letter_templates");
    if (!templates.is_object())
        templates = Json::object();
    templates[json::ss(key)] = json::ss(text);
    co_await _persistDb();
}

QCoro::Task<void> OfflineStore::resetLetterTemplate(QString key)
{
    Json& templates = slot("letter_templates");
    // Removing the key, not storing an empty text, makes getLetterTemplate() report that there is
    // no saved template.
    if (templates.is_object())
        templates.erase(json::ss(key));
    co_await _persistDb();
}

QCoro::Task<void> OfflineStore::clearAllLocalData(bool keepSession)
{
    QPointer<OfflineStore> self(this);
    // The copy is taken from the file, so the newest change is written first.
    co_await _persistDb();
    if (!self)
        co_return;
    backups().snapshotBeforeReplace();
    // There is no suspension between these two calls, so nobody sees the new values with the old
    // caches. Deleted case ids and point records vanish too, as the defaults lack them, while
    // _lastItemMillis stays and new item ids go on rising.
    adopt(defaultDatabase());
    forgetDerived();
    co_await _persistDb();
    if (self && !keepSession)
        co_await clearAuthSession();
}

// ---------------------------------------------------------------------------------------------------------
// Session file

QCoro::Task<std::optional<Json>> OfflineStore::getAuthSession()
{
    // A missing file, one that cannot be opened and content that is not an object all give no
    // session. No member is used after the co_await, so no QPointer is needed.
    QFile file(_authFile());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    Json session = json::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!session.is_object())
        co_return std::nullopt;
    auto token = session.find("token");
    // A token saved as null, because it could not be sealed, is passed on as null.
    if (token != session.end() && token->is_string()) {
        const QString stored = json::qs(token->get<std::string>());
        const QString plain = co_await TokenProtector::unprotect(stored);
        session["token"] = json::ss(plain);
    }
    co_return session;
}

QCoro::Task<void> OfflineStore::saveAuthSession(Json session)
{
    // Anything but an object is ignored and leaves an existing session file as it was.
    if (!session.is_object())
        co_return;
    QPointer<OfflineStore> self(this);
    auto token = session.find("token");
    if (token != session.end() && token->is_string()) {
        const QString plain = json::qs(token->get<std::string>());
        const auto sealed = co_await TokenProtector::protect(plain);
        if (!self)
            co_return;
        // Without a way to seal it the token is not kept at all: the next start asks for a login.
        session["token"] = sealed ? Json(json::ss(*sealed)) : Json(nullptr);
    }
    const std::string text = json::dump(session);
    AtomicFile::write(_authFile(), QByteArray(text.data(), qsizetype(text.size())), {.ownerOnly = true});
}

QCoro::Task<void> OfflineStore::clearAuthSession()
{
    // Done at once, on the calling thread; the coroutine form only matches the other session
    // methods.
    QFile::remove(_authFile());
    co_return;
}

// ---------------------------------------------------------------------------------------------------------
// Local changes

qint64 OfflineStore::largestQueuedMillis() const
{
    qint64 largest = 0;
    const Json* queue = find("pending_sync_queue");
    if (!queue)
        return largest;
    json::forEachObject(*queue, [&](const Json& item) {
        auto id = item.find("id");
        if (id == item.end() || !id->is_string())
            return;
        // "off_" + milliseconds + "_" + entity type
        const std::string& text = id->get_ref<const std::string&>();
        if (text.rfind("off_", 0) != 0)
            return;
        // The search starts behind the four characters of "off_". In "off_1500_home_visit" it
        // finds index 8, so the number is the 4 characters from index 4, "1500"; underscores in
        // the entity type do not matter.
        const size_t end = text.find('_', 4);
        if (end == std::string::npos)
            return;
        // An id whose middle part is not a whole number is passed over.
        if (auto ms = json::wholeNumber(Json(text.substr(4, end - 4))))
            largest = std::max(largest, *ms);
    });
    return largest;
}

Json OfflineStore::makePendingItem(const std::string& entityType, Json payload)
{
    // The millisecond part never repeats or goes backwards, within a run and (starting from the largest
    // one still queued) across runs, even when the clock has been set back meanwhile.
    const qint64 ms = std::max(Clock::nowMillis(), _lastItemMillis + 1);
    _lastItemMillis = ms;
    Json item = Json::object();
    item["id"] = "off_" + std::to_string(ms) + "_" + entityType;
    item["entity_type"] = entityType;
    item["payload"] = std::move(payload);
    item["created_at"] = json::ss(Clock::localIsoMicros());
    return item;
}

std::string OfflineStore::appendPending(const std::string& entityType, Json payload)
{
    Json item = makePendingItem(entityType, std::move(payload));
    // Read before the item is moved into the queue.
    std::string id = item["id"].get<std::string>();
    listForWrite("pending_sync_queue").push_back(std::move(item));
    return id;
}

template <typename Pred> int OfflineStore::findIndex(const Json& list, Pred&& pred)
{
    // Finds the first match. The predicate is called with objects only, so it may use find()
    // without a type check.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].is_object() && pred(list[i]))
            return int(i);
    return -1;
}

namespace {
// The lambda keeps a reference to `id`, so the id must outlive it. Ids are compared as JSON
// values: the number 12 does not match the text "12".
auto hasId(const Json& id)
{
    return [&id](const Json& record) {
        auto it = record.find("id");
        return it != record.end() && *it == id;
    };
}
} // namespace

QCoro::Task<std::optional<std::string>> OfflineStore::enqueuePending(std::string entityType, Json payload)
{
    std::string id = appendPending(entityType, std::move(payload));
    // The id is returned whether or not the write succeeded; the item is then at least queued in
    // memory.
    co_await _persistDb();
    co_return id;
}

QCoro::Task<std::optional<std::string>> OfflineStore::insertFirstAndQueue(const char* key, const char* entityType,
                                                                          Json record)
{
    // Puts the newest record first. The list takes a copy, and the original then moves on as the
    // payload of the queued item, so the order of these two steps matters.
    Json& list = listForWrite(key);
    list.insert(list.begin(), record);
    std::string id = appendPending(entityType, std::move(record));
    co_await _persistDb();
    co_return id;
}

QCoro::Task<std::optional<std::string>> OfflineStore::addLocalCase(Json caseRecord)
{
    return insertFirstAndQueue("cases", "case", std::move(caseRecord));
}

QCoro::Task<std::optional<std::string>> OfflineStore::addLocalParentCall(Json call)
{
    return insertFirstAndQueue("parent_calls", "parent_call", std::move(call));
}

QCoro::Task<std::optional<std::string>> OfflineStore::addLocalHomeVisit(Json visit)
{
    return insertFirstAndQueue("home_visits", "home_visit", std::move(visit));
}

QCoro::Task<std::optional<std::string>> OfflineStore::addLocalAssessment(Json assessment)
{
    return insertFirstAndQueue("assessments", "assessment", std::move(assessment));
}

QCoro::Task<std::optional<std::string>> OfflineStore::addLocalSession(Json caseId, Json session)
{
    Json& cases = listForWrite("cases");
    const int idx = findIndex(cases, hasId(caseId));
    // A case that is not in the list does not stop the session: it is still queued with the case
    // id.
    if (idx >= 0) {
        Json& record = cases[size_t(idx)];
        Json sessions = record.contains("sessions") && record["sessions"].is_array() ? record["sessions"]
                                                                                      : Json::array();
        sessions.push_back(session);
        // The count must be taken before the list is moved away on the next step. Two sessions
        // kept plus this one give 3.
        record["sessions_count"] = sessions.size();
        record["sessions"] = std::move(sessions);
    }
    Json payload = Json::object();
    payload["case_id"] = caseId;
    // The session's fields are laid flat beside case_id in the payload, not nested under a key of
    // their own.
    if (session.is_object())
        for (auto it = session.begin(); it != session.end(); ++it)
            payload[it.key()] = it.value();
    std::string id = appendPending("session", std::move(payload));
    co_await _persistDb();
    co_return id;
}

// Sets the given fields on the record with this id and leaves its other fields alone. An unknown
// id returns nothing, with no item queued and no write asked for.
QCoro::Task<std::optional<std::string>>
OfflineStore::setFieldsAndQueue(const char* key, Json id,
                                Json fields, const char* entityType, Json payload)
{
    Json& list = listForWrite(key);
    const int idx = findIndex(list, hasId(id));
    if (idx < 0)
        co_return std::nullopt;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        list[size_t(idx)][it.key()] = it.value();
    std::string itemId = appendPending(entityType, std::move(payload));
    co_await _persistDb();
    co_return itemId;
}

QCoro::Task<std::optional<std::string>> OfflineStore::updateLocalCaseStatus(Json caseId, std::string status)
{
    Json payload = {{"case_id", caseId}, {"status", status}};
    return setFieldsAndQueue("cases", caseId, Json{{"status", status}}, "case_status_update",
                                         std::move(payload));
}

// Queues nothing for upload. The id is remembered in the database instead, and savePulledData()
// uses it to leave the case out when it arrives again.
QCoro::Task<int> OfflineStore::deleteLocalCase(Json caseId)
{
    Json& cases = listForWrite("cases");
    Json kept = Json::array();
    int removed = 0;
    for (auto& c : cases) {
        if (c.is_object() && hasId(caseId)(c))
            ++removed;
        else
            kept.push_back(std::move(c));
    }
    // The loop has moved the kept cases out of the old list, so that list must be replaced before
    // anyone reads it.
    cases = std::move(kept);
    // A null id is not recorded, because it would match any pulled case whose id is null.
    if (removed > 0 && !caseId.is_null()) {
        Json& deleted = slot(kDeletedCaseIds);
        if (!deleted.is_array())
            deleted = Json::array();
        if (std::find(deleted.begin(), deleted.end(), caseId) == deleted.end())
            deleted.push_back(caseId);
    }
    co_await _persistDb();
    co_return removed;
}

bool OfflineStore::correctionAllowed(const Json& corrected) const
{
    // The record to be corrected must be known here, must not be a correction itself and must not
    // have been corrected already.
    if (!corrected.is_string())
        return false;
    const Json* records = find(kPointRecords);
    if (!records || !records->is_array())
        return false;
    bool known = false;
    // The scan cannot stop at the match, because the correction may stand after it. With A and B,
    // where B corrects A, both are refused; with A alone, A is allowed.
    for (const Json& record : *records) {
        if (!record.is_object())
            continue;
        if (const Json* c = correctedIdOf(record); c && *c == corrected)
            return false; // corrected already
        if (pendingIdOf(record) == corrected.get<std::string>()) {
            if (correctedIdOf(record))
                return false; // a correction is not corrected in turn
            known = true;
        }
    }
    return known;
}

QCoro::Task<std::optional<std::string>> OfflineStore::addLocalPoint(Json point, std::string counselor)
{
    const Json record = point.is_object() ? point : Json::object();
    // Points into `record`, which must therefore stay unchanged; `point` itself is moved into the
    // queued item further down.
    const Json* corrects = correctedIdOf(record);
    // Refused before anything is changed, so neither the totals nor the queue need undoing.
    if (corrects && !correctionAllowed(*corrects))
        co_return std::nullopt;
    const Json studentId = record.contains("student_id") ? record["student_id"] : Json(nullptr);
    // Ten points apply when the field is missing, null or not usable as a number.
    qint64 points = 10;
    if (auto p = record.find("points"); p != record.end() && !p->is_null())
        points = json::roundedNumber(*p).value_or(10);
    std::string type = "violation";
    if (auto t = record.find("type"); t != record.end() && t->is_string())
        type = t->get<std::string>();
    const bool violation = type == "violation";

    Json& atRisk = listForWrite("at_risk");
    const int idx = findIndex(atRisk, [&](const Json& row) {
        auto it = row.find("student_id");
        return it != row.end() && *it == studentId;
    });
    if (idx >= 0) {
        Json& row = atRisk[size_t(idx)];
        qint64 total = 0;
        if (auto t = row.find("total_points"); t != row.end())
            total = json::roundedNumber(*t).value_or(0);
        // A violation of 10 takes a total of 25 to 35; any other type takes it to 15.
        row["total_points"] = violation ? saturatingAdd(total, points) : saturatingSub(total, points);
    } else {
        Json student = Json::object();
        // Reading students here does not disturb `atRisk`, since that reference does not lead into
        // the list of entries.
        if (const Json* students = find("students"); students && students->is_array())
            if (const int s = findIndex(*students, hasId(studentId)); s >= 0)
                student = (*students)[size_t(s)];
        Json row = Json::object();
        row["student_id"] = studentId;
        // The student's own record supplies the name if there is one; otherwise student 12 appears
        // as "Siswa #12".
        row["name"] = json::firstText(student, {"full_name", "name"}, "Siswa #" + idText(studentId));
        row["class_name"] = json::firstText(student, {"class_name"}, "-");
        // A student not yet listed starts at 0 when the first record is not a violation, so there
        // is nothing to subtract from.
        row["total_points"] = violation ? points : 0;
        atRisk.push_back(std::move(row));
    }

    Json item = makePendingItem("point", std::move(point));
    std::string id = item["id"].get<std::string>();
    auto text = [&](const char* key) {
        auto it = record.find(key);
        return it != record.end() && it->is_string() ? *it : Json("");
    };
    Json kept = Json::object();
    // The same id stands in the queued item and in the kept record. It is what a correction refers
    // to and what mergePointRecords() uses to recognise the backend's copy.
    kept["pending_id"] = id;
    // A record without a student id stays without one, and does not gain a null field.
    if (record.contains("student_id"))
        kept["student_id"] = studentId;
    kept["student_name"] = text("student_name");
    kept["student_class"] = text("student_class");
    kept["type"] = type;
    kept["points"] = points;
    kept["notes"] = text("notes");
    kept["date"] = text("date");
    kept["counselor"] = std::move(counselor);
    // Copied from the queued item, so both carry the same time; it must be read before the item is
    // moved into the queue.
    kept["recorded_at"] = item["created_at"];
    if (corrects)
        kept["corrects"] = *corrects;
    listForWrite(kPointRecords).push_back(std::move(kept));
    listForWrite("pending_sync_queue").push_back(std::move(item));
    co_await _persistDb();
    co_return id;
}

QCoro::Task<std::optional<std::string>> OfflineStore::updateLocalReferralStatus(Json referralId)
{
    Json payload = {{"referral_id", referralId}, {"status", "accepted"}};
    return setFieldsAndQueue("referrals", referralId, Json{{"status", "accepted"}}, "referral_status",
                                         std::move(payload));
}

QCoro::Task<std::optional<std::string>>
OfflineStore::updateLocalAppointmentStatus(Json appointmentId, std::string status, std::string reply)
{
    Json payload = {{"appointment_id", appointmentId}, {"status", status}, {"reply", reply}};
    // The reply has two names: counselor_reply in the stored appointment and reply in the payload
    // for upload.
    return setFieldsAndQueue("appointments", appointmentId,
                                         Json{{"status", status}, {"counselor_reply", reply}}, "appointment_status",
                                         std::move(payload));
}

QCoro::Task<std::optional<std::string>> OfflineStore::updateLocalParentCallStatus(Json callId)
{
    Json payload = {{"call_id", callId}, {"status", "Selesai"}};
    return setFieldsAndQueue("parent_calls", callId, Json{{"status", "Selesai"}}, "parent_call_status",
                                         std::move(payload));
}

QCoro::Task<bool> OfflineStore::addLetterRegisterEntry(Json entry)
{
    if (!entry.is_object())
        co_return false;
    QPointer<OfflineStore> self(this);
    // No item is queued for upload here; the entry is kept in the local database alone.
    listForWrite(LetterRegister::kCollection).push_back(std::move(entry));
    co_await _persistDb();
    // False can also mean that the entry is in memory but the write failed, in which case it goes
    // out with the next one.
    co_return self && _lastWrite.ok;
}

QCoro::Task<OfflineStore::StepOutcome> OfflineStore::advanceLetterStatus(Json entryId, QDate date,
                                                                         QString note)
{
    // Looks the letter up through find() first, so a refused step does not mark the register as
    // changed.
    const Json* it = find(LetterRegister::kCollection);
    const int idx = it && it->is_array() ? findIndex(*it, hasId(entryId)) : -1;
    if (idx < 0)
        co_return StepOutcome{QStringLiteral("Surat tidak ditemukan"), false};
    LetterRegister::Entry entry = LetterRegister::Entry::fromJson((*it)[size_t(idx)]);
    // advance() works on the decoded copy and returns the reason for a refusal, or an empty text.
    // The stored record is still untouched at this point.
    const QString refused = LetterRegister::advance(entry, date, note, Clock::now().date());
    if (!refused.isEmpty())
        co_return StepOutcome{refused, false};
    // The index still holds, as nothing was suspended since the search, but `it` must not be used
    // any more because slot() may have swapped the value.
    Json& record = listForWrite(LetterRegister::kCollection)[size_t(idx)];
    const Json updated = entry.toJson();
    // Only these two fields are taken over, so other fields of the stored record are not lost in
    // the round trip through Entry.
    record["status"] = updated["status"];
    record["history"] = updated["history"];
    QPointer<OfflineStore> self(this);
    co_await _persistDb();
    co_return StepOutcome{QString(), self && _lastWrite.ok};
}

QCoro::Task<bool> OfflineStore::attachSignedCopy(Json entryId, QString path)
{
    const Json* it = find(LetterRegister::kCollection);
    const int idx = it && it->is_array() ? findIndex(*it, hasId(entryId)) : -1;
    // The path is trimmed only for this test and stored as given. It is a reference to a file,
    // which is neither opened nor copied here.
    if (idx < 0 || path.trimmed().isEmpty())
        co_return false;
    QPointer<OfflineStore> self(this);
    listForWrite(LetterRegister::kCollection)[size_t(idx)]["signed_copy_path"] = json::ss(path);
    co_await _persistDb();
    co_return self && _lastWrite.ok;
}

QCoro::Task<void> OfflineStore::clearPendingItems(std::vector<std::string> ids)
{
    const std::unordered_set<std::string> gone(ids.begin(), ids.end());
    Json& queue = listForWrite("pending_sync_queue");
    Json kept = Json::array();
    for (auto& item : queue) {
        // Removes the listed ids only, so items queued in the meantime stay. An element without a
        // text id cannot be matched and stays too.
        const auto it = item.is_object() ? item.find("id") : item.end();
        const bool drop = item.is_object() && it != item.end() && it->is_string()
                          && gone.count(it->get<std::string>()) > 0;
        if (!drop)
            kept.push_back(std::move(item));
    }
    queue = std::move(kept);
    co_await _persistDb();
}

QCoro::Task<void> OfflineStore::clearAllPending()
{
    put("pending_sync_queue", Json::array());
    co_await _persistDb();
}

QCoro::Task<OfflineStore::RestoreOutcome> OfflineStore::restoreDatabase(Json restored, bool keepCurrentQueue)
{
    QPointer<OfflineStore> self(this);
    if (!restored.is_object())
        co_return RestoreOutcome{false, false, QStringLiteral("not a database")};
    // What is in memory reaches the disk first, so the copy kept of it holds every change; a change made
    // while that write ran asks for another.
    do {
        co_await _persistDb();
        if (!self)
            co_return RestoreOutcome{};
    } while (_lastWrite.ok && _attempted < _requested);
    // Up to here nothing in memory has been replaced, so a failed write or a failed copy leaves
    // the current database in use.
    if (!_lastWrite.ok)
        co_return RestoreOutcome{false, false, _lastWrite.error};
    QString copyError;
    if (backups().snapshotBeforeReplace(&copyError).isEmpty())
        co_return RestoreOutcome{false, false,
                                 copyError.isEmpty() ? QStringLiteral("salinannya tidak dapat dibuat") : copyError};
    // From the end of the loop above to adopt() there is no suspension, so no local change can
    // slip in and be lost. The queue is copied now because adopt() drops the old one.
    Json queue = collection("pending_sync_queue");
    completeDatabase(restored);
    // With an empty current queue, the one in the restored database is kept even if
    // keepCurrentQueue is set.
    if (keepCurrentQueue && !queue.empty())
        restored["pending_sync_queue"] = std::move(queue);
    adopt(std::move(restored));
    // A queue brought back keeps its ids; new ones must not repeat them.
    _lastItemMillis = std::max(_lastItemMillis, largestQueuedMillis());
    forgetDerived();
    // From here on, what a pull begun earlier brought is no longer to be saved.
    ++_restoreGeneration;
    co_await _persistDb();
    if (!self)
        co_return RestoreOutcome{};
    // The first flag says that memory now holds the restored data, the second whether it also
    // reached the file; the first is true even if that write failed.
    co_return RestoreOutcome{true, _lastWrite.ok, _lastWrite.ok ? QString() : _lastWrite.error};
}

QCoro::Task<void> OfflineStore::savePulledData(PulledData pulled)
{
    backups().snapshot(false);
    // An absent list was not part of the pull and leaves the local one alone, while an empty list
    // that is present empties it.
    auto replace = [&](const char* key, std::optional<Json>& list) {
        if (list)
            put(key, std::move(*list));
    };
    // For these collections an empty or malformed list counts as no answer, so the local one
    // stays.
    auto replaceIfAny = [&](const char* key, std::optional<Json>& list) {
        if (list && list->is_array() && !list->empty())
            put(key, std::move(*list));
    };
    // Cases deleted at this desk stay deleted: the backend still sends them.
    if (pulled.cases && pulled.cases->is_array()) {
        const Json deleted = deletedCaseIds();
        if (!deleted.empty()) {
            // Cases without an id cannot have been deleted by id and pass through.
            Json kept = Json::array();
            for (auto& c : *pulled.cases) {
                const auto id = c.is_object() ? c.find("id") : c.end();
                const bool gone = c.is_object() && id != c.end()
                                  && std::find(deleted.begin(), deleted.end(), *id) != deleted.end();
                if (!gone)
                    kept.push_back(std::move(c));
            }
            pulled.cases = std::move(kept);
        }
    }
    replace("cases", pulled.cases);
    replace("at_risk", pulled.atRisk);
    replace("referrals", pulled.referrals);
    replace("parent_calls", pulled.parentCalls);
    replace("home_visits", pulled.homeVisits);
    replace("students", pulled.students);
    replaceIfAny("appointments", pulled.appointments);
    replaceIfAny("assessments", pulled.assessments);
    replaceIfAny("classes", pulled.classes);
    replaceIfAny("schedules", pulled.schedules);
    if (pulled.schoolKop && pulled.schoolKop->is_object() && !pulled.schoolKop->empty())
        put("school_kop", std::move(*pulled.schoolKop));
    if (pulled.letterTemplates && pulled.letterTemplates->is_object() && !pulled.letterTemplates->empty()) {
        // Merged key by key: a pulled template replaces the local one of the same key, and
        // templates known only here remain.
        Json& templates = slot("letter_templates");
        if (!templates.is_object())
            templates = Json::object();
        for (auto it = pulled.letterTemplates->begin(); it != pulled.letterTemplates->end(); ++it)
            templates[it.key()] = std::move(it.value());
    }
    if (pulled.pointRecords && pulled.pointRecords->is_array())
        mergePointRecords(*pulled.pointRecords);
    // All parts of the pull and this time are set before the first suspension, so no write can
    // hold just a part of them.
    put("last_synced_at", json::ss(Clock::localIsoMicros()));
    co_await _persistDb();
}

void OfflineStore::mergePointRecords(Json& pulled)
{
    // The backend's copy of a record wins; a record it does not know yet (not uploaded, or older than
    // what it sends) stays as kept here. No pending id appears twice.
    Json merged = Json::array();
    // Ids of the pulled records. With A and B pulled and B and C kept here, the result is A, the
    // pulled B, then C.
    std::unordered_set<std::string> seen;
    for (auto& record : pulled) {
        if (!record.is_object())
            continue;
        if (const auto id = pendingIdOf(record)) {
            if (!seen.insert(*id).second)
                continue;
        }
        merged.push_back(std::move(record));
    }
    // Points to the stored list, so it must be finished with before put() replaces that list.
    const Json* local = find(kPointRecords);
    if (local && local->is_array())
        for (const Json& record : *local) {
            if (!record.is_object())
                continue;
            const auto id = pendingIdOf(record);
            if (id && seen.count(*id) > 0)
                continue;
            merged.push_back(record);
        }
    // With nothing on either side the key stays absent, and the file does not gain an empty list.
    if (merged.empty() && !local)
        return;
    put(kPointRecords, std::move(merged));
}
