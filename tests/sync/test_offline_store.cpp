/*
 * Exercises OfflineStore with Qt Test by comparing what the store answers in memory with the JSON
 * file it leaves on disk. Before a test or data row runs, init() makes a fresh temporary folder, a
 * fixed clock and a store that has not been loaded yet. A test then either loads that store, or
 * writes a database file first and calls reopen() to read it. Changes are coroutines that await()
 * runs to their end, so onDisk() can be read straight after. Slots ending in _data supply the rows
 * for the slot of the same name.
 */
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "utils/clock.h"
#include "utils/next_emission.h"

#include <QtTest>

namespace {
// The keys of a database that started empty, in file order. Tests compare this with keysOf(), so a
// moved key fails as surely as a missing one. The keys point_records and deleted_case_ids are
// absent because a fresh file has neither.
const std::vector<std::string> kFreshOrder = {
    "last_synced_at", "cases",    "at_risk",  "referrals",  "parent_calls",     "home_visits",       "appointments",
    "assessments",    "daily_journals", "students", "classes", "schedules", "school_kop", "letter_templates",
    "pending_sync_queue"};

Json j(const char* text)
{
    return json::parse(text);
}

// The same keys with the same values, in any order.
bool sameFields(const Json& a, const Json& b)
{
    // With equal sizes and unique keys, finding b's keys in a is enough; a cannot then hold an
    // extra one.
    if (!a.is_object() || !b.is_object() || a.size() != b.size())
        return false;
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()) || a[it.key()] != it.value())
            return false;
    return true;
}
} // namespace

// Qt Test calls init() and cleanup() around a test function, and again around a data row, so no
// state passes from one row to the next through tmp or store.
class TestOfflineStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // Declared after tmp, so if both are still alive at destruction the store goes before the
    // folder it works in.
    std::unique_ptr<OfflineStore> store;

    // The subfolder does not exist at first. A test that writes a file before loading the store
    // must call mkpath, while the others leave the creation to the store.
    QString dir() const { return tmp->path() + "/TarvoCounselor"; }
    QString dbPath() const { return dir() + "/local_database.json"; }
    Json onDisk() const { return readJson(dbPath()); }
    // Stands for a restart of the program: the new store shares nothing with the old one except
    // the file, so whatever it answers afterwards was read from disk.
    void reopen()
    {
        store = std::make_unique<OfflineStore>(dir());
        await(store->init());
    }

private slots:
    // Leaves the store unloaded so that a test can still put a file in place. The fixed time shows
    // up in expected values, such as created_at ending in 09:15:02.123000 and the corrupt copy's
    // suffix 091502.
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        Clock::fixAt(QDateTime(QDate(2025, 3, 7), QTime(9, 15, 2, 123)));
        store = std::make_unique<OfflineStore>(dir());
    }
    void cleanup()
    {
        // The store is dropped while the clock is still fixed. The folder stays until the next
        // init() replaces tmp.
        store.reset();
        Clock::reset();
    }

    // Notices of writes can queue up before a waiting change runs again: each reaches a live waiter once or
    // nothing (under AddressSanitizer, a notice that reached a waiter already gone is a use after free).
    void writeNoticesQueuedTogetherReachAWaiterOnce()
    {
        await(store->init());
        int resumed = 0;
        // The closure has a name because the coroutine reaches its captures through it after
        // suspending; calling a temporary lambda would leave the resumed code with a dead closure.
        const auto waiter = [&]() -> QCoro::Task<void> {
            co_await nextEmission(store.get(), &OfflineStore::writeAttempted);
            ++resumed;
        };
        // Runs as far as the co_await and returns suspended, so the waiter is already listening
        // when the signals below are emitted.
        waiter();
        emit store->writeAttempted();
        emit store->writeAttempted();
        // Two rounds, so that a resumption posted while the first round is running also gets its
        // turn before the count is checked.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(resumed, 1);

        // A change waiting for its own write, woken first by notices of others.
        bool done = false;
        const auto change = [&]() -> QCoro::Task<void> {
            // Named: gcc 12 mishandles temporaries that live across a co_await.
            Json point = Json{{"student_id", 5}, {"type", "violation"}, {"points", 10}};
            auto adding = store->addLocalPoint(std::move(point));
            co_await adding;
            done = true;
        };
        change();
        // Neither notice belongs to the point's own write. The change may wake for them, but it
        // has to finish normally all the same.
        emit store->writeAttempted();
        emit store->writeAttempted();
        // Keeps the event loop turning until the coroutine ends or the macro's time limit passes;
        // a plain check here would look before the write could return.
        QTRY_VERIFY(done);
        // One row for student 5 shows that being woken by foreign notices did not lose the change
        // or apply it twice.
        QCOMPARE(onDisk()["at_risk"].size(), size_t(1));
    }

    void firstRunCreatesFolderButWritesNothing()
    {
        await(store->init());
        QVERIFY(QFileInfo(dir()).isDir());
        // Loading without a file builds the defaults in memory; the file first appears with the
        // first change.
        QVERIFY(!QFile::exists(dbPath()));
        QCOMPARE(keysOf(store->whole()), kFreshOrder);
        QCOMPARE(store->schoolKop(), OfflineStore::defaultSchoolKop());
        QCOMPARE(store->cases().size(), size_t(0));
    }

    void freshFileKeyOrderAndCompactForm()
    {
        await(store->init());
        // Clearing an already empty queue still writes, which makes it the smallest way to get the
        // default database onto the disk.
        await(store->clearAllPending());
        const QByteArray bytes = readBytes(dbPath());
        QVERIFY(!bytes.contains('\n'));
        // Fixes the exact opening bytes: a store that has not synced writes null for the time, not
        // an empty text or a missing key.
        QVERIFY(bytes.startsWith(R"({"last_synced_at":null,"cases":[],"at_risk":[])"));
        QCOMPARE(keysOf(onDisk()), kFreshOrder);
        // The default letterhead holds both spellings of its line keys, kop_line1 and kop_line_1,
        // side by side. Dropping one as a duplicate would change the file format.
        QCOMPARE(keysOf(onDisk()["school_kop"]),
                 (std::vector<std::string>{"school_name", "kop_line1", "kop_line_1", "kop_line2", "kop_line_2",
                                           "headmaster_name", "headmaster_nip", "address", "phone", "email",
                                           "website", "npsn", "village", "school_abbreviation"}));
    }

    void partlyFilledFileGainsMissingKeysAfterItsOwn()
    {
        QDir().mkpath(dir());
        // Three cases in one file: a key the store does not know, a filled list, and a known key
        // whose value is null.
        writeBytes(dbPath(), R"({"extra":{"keep":1},"cases":[{"id":1}],"students":null})");
        reopen();
        // Keys already in the file keep their places, and the missing ones follow in the fresh
        // order. The one exception is last_synced_at, which is not added, so lastSyncedAt() has no
        // value below.
        const std::vector<std::string> expected = {
            "extra",       "cases",          "students",   "at_risk",          "referrals",
            "parent_calls", "home_visits",   "appointments", "assessments",    "daily_journals",
            "classes",     "schedules",      "school_kop", "letter_templates", "pending_sync_queue"};
        QCOMPARE(keysOf(store->whole()), expected);
        // A key that is present with null counts as present and is not filled with a default. The
        // raw value stays null while students() turns it into an empty list.
        QVERIFY(store->value("students").is_null());
        QCOMPARE(store->students(), Json::array());
        // Writes the database as it stands, so the completed keys can be checked on disk without
        // changing any record.
        await(store->_persistDb());
        QCOMPARE(keysOf(onDisk()), expected);
        QCOMPARE(onDisk()["extra"], j(R"({"keep":1})"));
        QVERIFY(!store->lastSyncedAt().has_value());
    }

    void accessorsSkipWhatIsNotARecord()
    {
        QDir().mkpath(dir());
        // Three kinds of bad content: a list with stray elements among its records, an object
        // where a list belongs, and a null queue.
        writeBytes(dbPath(), R"({"cases":[1,{"id":2},"x",null,{"id":3}],"students":{"id":1},)"
                             R"("pending_sync_queue":null})");
        reopen();
        // The number, the text and the null are dropped, and the two records keep their order.
        QCOMPARE(store->cases(), j(R"([{"id":2},{"id":3}])"));
        QCOMPARE(store->students(), Json::array());
        QCOMPARE(store->pendingCount(), 0);
        // Reading changes nothing that is stored.
        QCOMPARE(store->value("cases").size(), size_t(5));
        QVERIFY(store->value("students").is_object());
    }

    // Views share one snapshot per collection; a change to that collection, a pull, a restore or a wipe
    // gives readers a new one that holds it, while a snapshot already handed out stays as it was.
    void snapshotsAreSharedUntilTheirCollectionChanges()
    {
        QDir().mkpath(dir());
        // The stray 7 matters: this list cannot be handed out as stored, so the snapshot has to be
        // a filtered copy, and the next check shows that this copy is shared as well.
        writeBytes(dbPath(), R"({"cases":[{"id":1,"status":"open"},7],"students":[{"id":5}]})");
        reopen();
        const auto cases = store->snapshot("cases");
        const auto students = store->snapshot("students");
        QCOMPARE(*cases, j(R"([{"id":1,"status":"open"}])"));
        // Compares the pointers, not the contents: a second request must not build a second copy.
        QVERIFY(store->snapshot("cases") == cases);

        QVERIFY(await(store->updateLocalCaseStatus(Json(1), "closed")).has_value());
        QCOMPARE(*cases, j(R"([{"id":1,"status":"open"}])"));
        QCOMPARE((*store->snapshot("cases"))[0]["status"], Json("closed"));
        // The same pointer after a change to cases: renewal is per collection, so readers of
        // students need not refresh.
        QVERIFY(store->snapshot("students") == students);

        // Just students is set. The other members stay unset, which a pull treats as not
        // delivered.
        PulledData pulled;
        pulled.students = j(R"([{"id":6}])");
        await(store->savePulledData(pulled));
        QCOMPARE(*store->snapshot("students"), j(R"([{"id":6}])"));

        // An independent copy of the whole database, taken before the wipe so that there is
        // something to restore from.
        const Json copy = store->whole();
        await(store->clearAllLocalData(true));
        QCOMPARE(*store->snapshot("students"), Json::array());
        // The restore must also renew the snapshot: the one read after the wipe was empty, and
        // reusing it would hide student 6.
        QVERIFY(await(store->restoreDatabase(copy, false)).replaced);
        QCOMPARE(*store->snapshot("students"), j(R"([{"id":6}])"));
    }

    // A list of records only is handed out as the stored list itself. A change while it is held alters a
    // copy, so the holder keeps what it was given and the store and its file have the change; with no holder
    // the list is changed where it is.
    void aSnapshotOfRecordsIsTheStoredListCopiedOnlyOnChange()
    {
        QDir().mkpath(dir());
        writeBytes(dbPath(), R"({"cases":[{"id":1,"status":"open"},{"id":2,"status":"open"}]})");
        reopen();
        auto held = store->snapshot("cases");
        // Equal addresses show that no copy was made. This works here because both elements are
        // records, so nothing needs filtering out.
        QCOMPARE(held.get(), &store->value("cases"));

        // Since held still refers to the stored list, this change has to go to a copy. Editing in
        // place would alter what the holder was given.
        QVERIFY(await(store->updateLocalCaseStatus(Json(1), "closed")).has_value());
        QCOMPARE(*held, j(R"([{"id":1,"status":"open"},{"id":2,"status":"open"}])"));
        // The store has moved on to the copy, and held is now the sole owner of the old list.
        QVERIFY(held.get() != &store->value("cases"));
        QCOMPARE(store->value("cases")[0]["status"], Json("closed"));
        QCOMPARE(onDisk()["cases"][0]["status"], Json("closed"));

        // Lets go of the old list. The store's current list then has no outside holder, so the
        // next change may edit it in place.
        held.reset();
        const Json* stored = &store->value("cases");
        QVERIFY(await(store->updateLocalCaseStatus(Json(2), "closed")).has_value());
        // The same address after the change, so no copy was made. A regression here would cost a
        // full list copy per change but show no wrong data.
        QCOMPARE(&store->value("cases"), stored);
        QCOMPARE(onDisk()["cases"], j(R"([{"id":1,"status":"closed"},{"id":2,"status":"closed"}])"));

        // A pull replaces the list; a snapshot held from before keeps the old one.
        held = store->snapshot("cases");
        PulledData pulled;
        pulled.cases = j(R"([{"id":9}])");
        await(store->savePulledData(pulled));
        // The pull put a new list with one record in place; the held one still has its two.
        QCOMPARE(held->size(), size_t(2));
        QCOMPARE(*store->snapshot("cases"), j(R"([{"id":9}])"));
    }

    // Different ways in which a file can fail to be a usable database. They share one expected
    // outcome: start from defaults and keep the old bytes.
    void corruptFileIsKeptAsideBeforeTheFirstWrite_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray(R"({"cases":[{"id":1},)");
        QTest::newRow("not an object") << QByteArray(R"([{"id":1}])");
        QTest::newRow("empty") << QByteArray();
        // The length is given because the first byte is zero; without it the text would end there
        // and the row would repeat the empty one.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
        // Checks that very deep nesting is turned away like other unreadable content and does not
        // exhaust the stack of a recursive reader.
        QTest::newRow("nested 100,000 levels") << QByteArray(R"({"cases":)") + nestedLists(100000) + "}";
    }
    void corruptFileIsKeptAsideBeforeTheFirstWrite()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(dir());
        writeBytes(dbPath(), content);
        reopen();
        QCOMPARE(keysOf(store->whole()), kFreshOrder);
        QCOMPARE(readBytes(dbPath()), content); // untouched until a write
        // The first write is the moment of danger, since it replaces the unreadable file. The old
        // bytes have to be copied aside before that.
        await(store->addLocalCase(j(R"({"id":5})")));
        QVERIFY(!store->corruptCopyPath().isEmpty());
        QCOMPARE(readBytes(store->corruptCopyPath()), content);
        // The suffix is the clock's date and time to the second, so 09:15:02.123 becomes 091502.
        QVERIFY(store->corruptCopyPath().endsWith(".corrupt-20250307-091502"));
        QCOMPARE(onDisk()["cases"], j(R"([{"id":5}])"));
    }

    // Follows one case through creation, a session, a status change and deletion, checking the
    // list and the sync queue after the steps.
    void caseSessionStatusAndDelete()
    {
        await(store->init());
        // The result is the id of the queued item, not the id of the case; it is compared with the
        // queue further down.
        const auto caseItem = await(store->addLocalCase(j(R"({"id":1,"status":"open","sessions":[]})")));
        await(store->addLocalCase(j(R"({"id":2,"status":"open"})")));
        QCOMPARE(store->cases()[0]["id"], Json(2)); // newest first

        const auto sessionItem =
            await(store->addLocalSession(Json(1), j(R"({"id":9,"session_notes":"n","session_type":"individual",)"
                                                    R"("counseling_date":"2025-03-07"})")));
        // Case 1 is at index 1 because case 2 was put in front of it. The count is written by the
        // store: the case was given without a sessions_count.
        QCOMPARE(store->cases()[1]["sessions_count"], Json(1));
        QCOMPARE(store->cases()[1]["sessions"].size(), size_t(1));

        // Ids compare by value and type: the text "1" is not the number 1.
        QVERIFY(!await(store->updateLocalCaseStatus(Json("1"), "resolved")).has_value());
        const auto statusItem = await(store->updateLocalCaseStatus(Json(1), "resolved"));
        QVERIFY(statusItem.has_value());
        QCOMPARE(store->cases()[1]["status"], Json("resolved"));

        const Json queue = onDisk()["pending_sync_queue"];
        // Two cases, one session and one status change. The refused update with the text id left
        // nothing in the queue.
        QCOMPARE(queue.size(), size_t(4));
        QCOMPARE(queue[0]["id"], Json(*caseItem));
        // An item id is "off_", the clock's milliseconds, "_" and the kind of item. The first item
        // takes the clock's value unchanged.
        QCOMPARE(queue[0]["id"], Json("off_" + std::to_string(Clock::nowMillis()) + "_case"));
        QCOMPARE(keysOf(queue[0]), (std::vector<std::string>{"id", "entity_type", "payload", "created_at"}));
        // Six digits of fraction are written although the clock has three, so 123 milliseconds
        // become .123000.
        QCOMPARE(queue[0]["created_at"], Json("2025-03-07T09:15:02.123000"));
        QCOMPARE(queue[2]["id"], Json(*sessionItem));
        QCOMPARE(queue[2]["entity_type"], Json("session"));
        // Compared as text so that the key order counts: the case id is placed ahead of the
        // session's own fields.
        QCOMPARE(json::dump(queue[2]["payload"]),
                 std::string(R"({"case_id":1,"id":9,"session_notes":"n","session_type":"individual",)"
                             R"("counseling_date":"2025-03-07"})"));
        QCOMPARE(queue[3]["payload"], j(R"({"case_id":1,"status":"resolved"})"));
        QCOMPARE(queue[3]["entity_type"], Json("case_status_update"));

        // A session for a missing case is still queued; the cases stay as they were.
        const Json before = store->cases();
        QVERIFY(await(store->addLocalSession(Json(404), j(R"({"id":10})"))).has_value());
        QCOMPARE(store->cases(), before);
        QCOMPARE(store->pendingQueue().back()["payload"], j(R"({"case_id":404,"id":10})"));

        // A second case with id 2, so that the deletion below has two matches. Both must go, which
        // leaves case 1 alone.
        await(store->addLocalCase(j(R"({"id":2,"status":"dup"})")));
        await(store->deleteLocalCase(Json(2)));
        QCOMPARE(onDisk()["cases"].size(), size_t(1));
        // The four items from before, the session for case 404 and the repeated case 2 make six.
        QCOMPARE(store->pendingCount(), 6); // deleting queues nothing
    }

    void statusUpdatesOfOtherRecords()
    {
        await(store->init());
        PulledData pulled;
        // The ids are a text and two numbers, because lookup goes by value and type and has to
        // work for both.
        pulled.referrals = j(R"([{"id":"r1","status":"pending"}])");
        pulled.appointments = j(R"([{"id":7,"status":"diajukan"}])");
        pulled.parentCalls = j(R"([{"id":3,"status":"Dijadwalkan"}])");
        await(store->savePulledData(pulled));

        // No status is passed, so the store's default applies: "accepted" for a referral and, two
        // lines down, "Selesai" for a parent call.
        QVERIFY(await(store->updateLocalReferralStatus(Json("r1"))).has_value());
        QVERIFY(await(store->updateLocalAppointmentStatus(Json(7), "diterima", "Silakan datang")).has_value());
        QVERIFY(await(store->updateLocalParentCallStatus(Json(3))).has_value());
        // There is no call 4, so the result is empty and the queue below holds three items, not
        // four.
        QVERIFY(!await(store->updateLocalParentCallStatus(Json(4))).has_value());

        const Json db = onDisk();
        QCOMPARE(db["referrals"][0]["status"], Json("accepted"));
        // The reply is stored in the record as counselor_reply but queued as reply, so the two
        // names must not be merged.
        QCOMPARE(db["appointments"][0], j(R"({"id":7,"status":"diterima","counselor_reply":"Silakan datang"})"));
        QCOMPARE(db["parent_calls"][0]["status"], Json("Selesai"));
        const Json q = db["pending_sync_queue"];
        QCOMPARE(q.size(), size_t(3));
        // The payloads name their ids differently: referral_id, appointment_id and call_id.
        // Comparing the text fixes the key order too.
        QCOMPARE(json::dump(q[0]["payload"]), std::string(R"({"referral_id":"r1","status":"accepted"})"));
        QCOMPARE(json::dump(q[1]["payload"]),
                 std::string(R"({"appointment_id":7,"status":"diterima","reply":"Silakan datang"})"));
        QCOMPARE(json::dump(q[2]["payload"]), std::string(R"({"call_id":3,"status":"Selesai"})"));
        QCOMPARE(q[1]["entity_type"], Json("appointment_status"));
    }

    void newRecordsGoFirstAndAreQueuedWhole()
    {
        await(store->init());
        const Json visit = j(R"({"id":1,"student_name":"Ani","class":"7A"})");
        const Json call = j(R"({"id":2,"student_name":"Budi"})");
        const Json test = j(R"({"id":3,"talent_area":"VISUAL"})");
        await(store->addLocalHomeVisit(visit));
        await(store->addLocalHomeVisit(j(R"({"id":4})")));
        await(store->addLocalParentCall(call));
        await(store->addLocalAssessment(test));
        // The first visit is at index 1 because the later one was put in front.
        QCOMPARE(store->homeVisits()[1], visit);
        QCOMPARE(store->parentCalls()[0], call);
        QCOMPARE(store->assessments()[0], test);
        const Json q = store->pendingQueue();
        // The queue runs the other way round from the lists, oldest first: visit 1, visit 4, the
        // call, the assessment. That is why the call is at index 2.
        QCOMPARE(q[0]["entity_type"], Json("home_visit"));
        QCOMPARE(q[0]["payload"], visit);
        QCOMPARE(q[2]["entity_type"], Json("parent_call"));
        QCOMPARE(q[3]["entity_type"], Json("assessment"));
    }

    void pointTotals_data()
    {
        // The at_risk row before the point is added; empty text means that the student has no row
        // yet.
        QTest::addColumn<QString>("existingRow");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("expectedRow");
        const QString students = "";
        QTest::newRow("first violation") << "" << R"({"student_id":1,"type":"violation","points":15})"
                                         << R"({"student_id":1,"name":"Ani Lestari","class_name":"7A","total_points":15})";
        // A new row that starts with a reward opens at 0, not at -15.
        QTest::newRow("first reward") << "" << R"({"student_id":1,"type":"reward","points":15})"
                                      << R"({"student_id":1,"name":"Ani Lestari","class_name":"7A","total_points":0})";
        QTest::newRow("reward on 20") << R"({"student_id":1,"name":"A","class_name":"7A","total_points":20})"
                                      << R"({"student_id":1,"type":"reward","points":5})"
                                      << R"({"student_id":1,"name":"A","class_name":"7A","total_points":15})";
        // The floor at 0 is just for new rows. An existing total may go negative: 3 - 5 = -2.
        QTest::newRow("reward below zero") << R"({"student_id":1,"total_points":3})"
                                           << R"({"student_id":1,"type":"reward","points":5})"
                                           << R"({"student_id":1,"total_points":-2})";
        // A point without a type counts as a violation, and one without a weight counts as 10: 20
        // + 10 = 30.
        QTest::newRow("defaults: violation of 10") << R"({"student_id":1,"total_points":20})"
                                                   << R"({"student_id":1})"
                                                   << R"({"student_id":1,"total_points":30})";
        // The text "20" and the real 5.0 are both read as numbers, and the sum is written as the
        // integer 25, not 25.0.
        QTest::newRow("numeric text and real") << R"({"student_id":1,"total_points":"20"})"
                                               << R"({"student_id":1,"points":5.0})"
                                               << R"({"student_id":1,"total_points":25})";
        // A total that is an object reads as 0, and a weight that is not numeric text falls back
        // to 10, so the result is 0 + 10 = 10.
        QTest::newRow("unreadable values") << R"({"student_id":1,"total_points":{"x":1}})"
                                           << R"({"student_id":1,"points":"banyak"})"
                                           << R"({"student_id":1,"total_points":10})";
        // Nobody in the student list has id 99, so the name is built from the id and the class is
        // a dash.
        QTest::newRow("unknown student") << "" << R"({"student_id":99,"type":"violation","points":5})"
                                         << R"({"student_id":99,"name":"Siswa #99","class_name":"-","total_points":5})";
        // The text "1" does not match the student whose id is the number 1, so the fallback name
        // is used and the id keeps its type.
        QTest::newRow("text id is another student") << "" << R"({"student_id":"1","points":5})"
                                                    << R"({"student_id":"1","name":"Siswa #1","class_name":"-","total_points":5})";
        // Student 2 has name but no full_name and no class_name, so the name comes from the second
        // choice and the class becomes a dash.
        QTest::newRow("name fallback") << "" << R"({"student_id":2,"points":5})"
                                       << R"({"student_id":2,"name":"Budi","class_name":"-","total_points":5})";
        // Totals stop at the ends of the range instead of wrapping round to the other sign.
        QTest::newRow("huge violation stops at the top") << R"({"student_id":1,"total_points":5})"
                                                         << R"({"student_id":1,"points":9223372036854775807})"
                                                         << R"({"student_id":1,"total_points":9223372036854775807})";
        // The exact result, -5 - 9223372036854775807, lies 4 below the smallest 64-bit value, so
        // it is held at that value.
        QTest::newRow("huge reward stops at the bottom") << R"({"student_id":1,"total_points":-5})"
                                                         << R"({"student_id":1,"type":"reward","points":9223372036854775807})"
                                                         << R"({"student_id":1,"total_points":-9223372036854775808})";
        // This weight has no positive counterpart in 64 bits, so negating it first would overflow.
        // The exact result, 1 + 9223372036854775808, is above the top and is held there.
        QTest::newRow("most negative weight as a reward") << R"({"student_id":1,"total_points":1})"
                                                          << R"({"student_id":1,"type":"reward","points":-9223372036854775808})"
                                                          << R"({"student_id":1,"total_points":9223372036854775807})";
    }
    void pointTotals()
    {
        QFETCH(QString, existingRow);
        QFETCH(QString, point);
        QFETCH(QString, expectedRow);
        await(store->init());
        PulledData pulled;
        // The students that names are looked up in: the first carries full_name and a class, the
        // second just name.
        pulled.students = j(R"([{"id":1,"full_name":"Ani Lestari","class_name":"7A"},{"id":2,"name":"Budi"}])");
        // The member is optional and must hold a list before push_back can reach into it.
        pulled.atRisk = Json::array();
        if (!existingRow.isEmpty())
            pulled.atRisk->push_back(json::parse(existingRow.toStdString()));
        await(store->savePulledData(pulled));

        const Json p = json::parse(point.toStdString());
        const auto id = await(store->addLocalPoint(p));
        const Json rows = onDisk()["at_risk"];
        // One row in each case: a matching row was updated in place, or a new one was made, but
        // not both.
        QCOMPARE(rows.size(), size_t(1));
        // Comparing the text also checks the key order and the number form; 25.0 in place of 25
        // would fail.
        QCOMPARE(json::dump(rows[0]), json::dump(json::parse(expectedRow.toStdString())));
        // A pull queues nothing, so the point is the first item.
        const Json item = onDisk()["pending_sync_queue"][0];
        QCOMPARE(item["id"], Json(*id));
        QCOMPARE(item["entity_type"], Json("point"));
        // The payload is the point as given, even where the total used defaults: "banyak" is
        // queued as it came.
        QCOMPARE(item["payload"], p);
    }

    void pointForNonObjectDoesNotCrash()
    {
        await(store->init());
        // A point that is not an object is still accepted: it gets a queue id and leads to one
        // at_risk row.
        QVERIFY(await(store->addLocalPoint(Json("junk"))).has_value());
        QCOMPARE(store->atRisk().size(), size_t(1));
    }

    // A store destroyed while its file is being written (a test's end, the program closing) is not touched
    // when the write comes back, and the write still reaches the disk whole. A touch of the freed store is
    // caught by the sanitizer build.
    void destroyedWhileItsFileIsWritten()
    {
        await(store->init());
        store->addLocalCase(j(R"({"id":5,"title":"Ditulis saat ditutup"})")); // not awaited: the write runs
        store.reset();
        // Waits for the worker threads, then delivers what they posted back. A late touch of the
        // destroyed store would thus happen inside this test and not in a later one.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(onDisk()["cases"][0]["title"], Json("Ditulis saat ditutup"));
    }

    // The whole point record is kept beside the running total; the queued payload stays the point as given.
    void pointRecordIsKeptWhole_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("counselor");
        QTest::addColumn<QString>("expected"); // without pending_id and recorded_at, which come from the item
        QTest::newRow("violation, numeric id")
            << R"({"student_id":1,"student_name":"Ani Lestari","student_class":"7A","type":"violation","points":15,"notes":"Terlambat","date":"2025-03-07"})"
            << "Bu Rina"
            << R"({"student_id":1,"student_name":"Ani Lestari","student_class":"7A","type":"violation","points":15,"notes":"Terlambat","date":"2025-03-07","counselor":"Bu Rina"})";
        // A reward keeps its weight of 20 without a minus sign; the type field carries the
        // direction.
        QTest::newRow("reward, text id")
            << R"({"student_id":"s-9","student_name":"Budi","student_class":"8B","type":"reward","points":20,"notes":"Juara","date":"2025-03-06"})"
            << "Pak Dedi"
            << R"({"student_id":"s-9","student_name":"Budi","student_class":"8B","type":"reward","points":20,"notes":"Juara","date":"2025-03-06","counselor":"Pak Dedi"})";
        // The weight "7.5" is stored as the number 8. A missing date and counselor become empty
        // texts, while a missing student_id stays missing.
        QTest::newRow("no student id, no date, weight read as the total reads it")
            << R"({"student_name":"Citra","student_class":"9C","type":"violation","points":"7.5","notes":"x"})"
            << ""
            << R"({"student_name":"Citra","student_class":"9C","type":"violation","points":8,"notes":"x","date":"","counselor":""})";
    }
    void pointRecordIsKeptWhole()
    {
        QFETCH(QString, point);
        QFETCH(QString, counselor);
        QFETCH(QString, expected);
        await(store->init());
        const Json p = json::parse(point.toStdString());
        const auto id = await(store->addLocalPoint(p, counselor.toStdString()));
        QVERIFY(id.has_value());
        // Kept in a named value because item refers into it.
        const Json disk = onDisk();
        const Json& item = disk["pending_sync_queue"][0];
        QCOMPARE(item["payload"], p);
        Json want = json::parse(expected.toStdString());
        // The id and the time are not known beforehand, so they are taken from the queued item.
        // This also checks that the record and its item carry the same ones.
        want["pending_id"] = *id;
        want["recorded_at"] = item["created_at"];
        QCOMPARE(disk["point_records"].size(), size_t(1));
        QVERIFY2(sameFields(disk["point_records"][0], want), json::dump(disk["point_records"][0]).c_str());
        QCOMPARE(store->pointRecords(), disk["point_records"]);

        // A second point is a second record; the first stays as it was.
        await(store->addLocalPoint(p, counselor.toStdString()));
        // The clock stands still, yet the second record must not replace the first, although both
        // have the same content apart from their ids.
        QCOMPARE(store->pointRecords().size(), size_t(2));
        QVERIFY(sameFields(store->pointRecords()[0], want));
    }

    // A database that never kept a point record is written exactly as before, pulls included.
    void freshDatabaseFileHasNoPointRecords()
    {
        await(store->init());
        PulledData plain;
        plain.students = j(R"([{"id":1}])");
        await(store->savePulledData(plain));
        const QByteArray without = readBytes(dbPath());
        QCOMPARE(keysOf(onDisk()), kFreshOrder);

        // Starts over in a new folder, which dir() follows from here on. The clock is still fixed,
        // so last_synced_at is equal in both runs and the files can be compared byte for byte.
        tmp = std::make_unique<QTemporaryDir>();
        store = std::make_unique<OfflineStore>(dir());
        await(store->init());
        PulledData withEmpty = plain;
        // An empty list is not the same as an unset member, but it must not create the
        // point_records key either.
        withEmpty.pointRecords = Json::array();
        await(store->savePulledData(withEmpty));
        QCOMPARE(readBytes(dbPath()), without);
        QCOMPARE(store->pointRecords(), Json::array());
    }

    // Pulled records and local ones are merged by pending_id: the pulled copy wins, local-only ones stay,
    // nothing shows twice; a pull without a usable list keeps the local records.
    void pulledPointRecordsMergeByPendingId_data()
    {
        QTest::addColumn<QString>("pulled"); // JSON text, or empty for none; "L0"/"L1" stand for the local ids
        QTest::addColumn<QStringList>("notes"); // the notes of the records kept, in any order
        QTest::newRow("absent keeps local") << "" << QStringList{"lokal A", "lokal B"};
        QTest::newRow("not a list keeps local") << R"({"pending_id":"L0"})" << QStringList{"lokal A", "lokal B"};
        QTest::newRow("empty list keeps local") << "[]" << QStringList{"lokal A", "lokal B"};
        QTest::newRow("server copy wins, local-only stays")
            << R"([{"pending_id":"L0","notes":"server A"}])" << QStringList{"server A", "lokal B"};
        // The first id belongs to no local record and is added. The second replaces local record
        // B, and A stays because the pull does not mention it.
        QTest::newRow("other ids are added")
            << R"([{"pending_id":"off_1_point","notes":"lain"},{"pending_id":"L1","notes":"server B"}])"
            << QStringList{"lain", "server B", "lokal A"};
        // Within one pull the first record with an id is kept and the later one is dropped.
        QTest::newRow("a pulled id twice shows once")
            << R"([{"pending_id":"L0","notes":"server A"},{"pending_id":"L0","notes":"ulang"}])"
            << QStringList{"server A", "lokal B"};
        QTest::newRow("elements that are not objects are skipped")
            << R"([1,"x",{"pending_id":"L1","notes":"server B"}])" << QStringList{"server B", "lokal A"};
    }
    void pulledPointRecordsMergeByPendingId()
    {
        QFETCH(QString, pulled);
        QFETCH(QStringList, notes);
        await(store->init());
        const auto a = await(store->addLocalPoint(j(R"({"student_id":1,"points":5,"notes":"lokal A"})")));
        const auto b = await(store->addLocalPoint(j(R"({"student_id":1,"points":5,"notes":"lokal B"})")));
        QString text = pulled;
        // The real ids are made at run time, so the placeholders are filled in here. An id such as
        // off_123_point contains no "L1", so the second replacement cannot disturb the first.
        text.replace("L0", QString::fromStdString(*a)).replace("L1", QString::fromStdString(*b));
        PulledData p;
        // Empty text leaves pointRecords unset, which is the "absent" row; the row with "[]" sets
        // it to an empty list.
        if (!text.isEmpty())
            p.pointRecords = json::parse(text.toStdString());
        // Twice: a second identical pull changes nothing.
        for (int round = 0; round < 2; ++round) {
            await(store->savePulledData(p));
            QStringList got;
            const Json disk = onDisk();
            for (const Json& r : disk["point_records"])
                got << QString::fromStdString(r["notes"].get<std::string>());
            got.sort();
            QStringList want = notes;
            // Both sides are sorted, so this test does not fix the order in which merged records
            // are kept.
            want.sort();
            QCOMPARE(got, want);
        }
    }

    // Point records read from the file are held as their text until first asked for: a change to other data
    // writes them back as they were, and every way of reading them gives the records, a snapshot taken
    // before a new point included.
    void pointRecordsFromTheFileReachEveryReader()
    {
        // Escapes, a non-ASCII letter and a real number, as the file may hold them.
        const QByteArray records = "[{\"pending_id\":\"off_1_point\",\"student_id\":1,\"points\":15,"
                                   "\"notes\":\"Koreksi: \\\"salah\\\"\\nsiswa \xc3\xa9\"},"
                                   "{\"pending_id\":\"off_2_point\",\"student_id\":2,\"points\":1.5e1,"
                                   "\"corrects\":null}]";
        QVERIFY(QDir().mkpath(dir()));
        // The file has a space before the list and puts the records after another collection, so
        // the list's text has to be found inside the file.
        QVERIFY(writeBytes(dbPath(), R"({"cases":[{"id":7,"status":"active"}],"point_records": )" + records + "}"));
        await(store->init());
        // Touches just the cases, and nothing has asked for the records yet, so this write happens
        // while they are still held as text.
        QVERIFY(await(store->updateLocalCaseStatus(Json(7), "closed")).has_value());
        // Looks for the records in the form json::dump gives them, not byte for byte as typed
        // above.
        QVERIFY2(readBytes(dbPath()).contains(QByteArray::fromStdString(json::dump(json::parse(records.toStdString())))),
                 readBytes(dbPath()).constData());
        QCOMPARE(store->value("point_records"), json::parse(records.toStdString()));

        // A new store again holds the records as text, so this time the first reader is snapshot()
        // rather than value().
        reopen();
        const quint64 before = store->revision("point_records");
        const std::shared_ptr<const Json> held = store->snapshot("point_records");
        QCOMPARE(held->size(), size_t(2));
        // The point corrects a record that came from the file. Corrections of unknown records are
        // refused, so success shows that the check sees the loaded records too.
        QVERIFY(await(store->addLocalPoint(j(R"({"student_id":1,"points":-15,"corrects":"off_1_point"})"))));
        QCOMPARE(held->size(), size_t(2));
        // The revision has to move with the change, or readers that watch it would keep showing
        // two records.
        QVERIFY(store->revision("point_records") != before);
        QCOMPARE(store->pointRecords().size(), size_t(3));
        QCOMPARE(onDisk()["point_records"], store->pointRecords());
        QCOMPARE(store->whole()["point_records"], store->pointRecords());
    }

    void wipeEmptiesPointRecords()
    {
        await(store->init());
        await(store->addLocalPoint(j(R"({"student_id":1,"points":5})"), "Bu Rina"));
        QCOMPARE(store->pointRecords().size(), size_t(1));
        await(store->clearAllLocalData(true));
        QCOMPARE(store->pointRecords(), Json::array());
        // The key disappears from the file instead of staying as an empty list, so a wiped
        // database looks like a fresh one.
        QVERIFY(!onDisk().contains("point_records"));
        // The copy kept before the wipe still holds the record.
        const auto copies = store->backups().list();
        // The wipe makes this copy itself; the test did not ask for a backup.
        QCOMPARE(copies.size(), size_t(1));
        QCOMPARE(readJson(copies.front().path)["point_records"].size(), size_t(1));
    }

    // A record is corrected at most once, and a correction is not corrected; a refused correction changes
    // nothing at all.
    void correctionsAreRefusedWhenNotAllowed_data()
    {
        // The letters stand for records: A and B are local points, C is the earlier correction,
        // and P, Q and R are pulled.
        QTest::addColumn<QString>("firstCorrects");  // what an earlier accepted correction reverses ("" none)
        QTest::addColumn<QString>("corrects");       // what the correction under test reverses
        QTest::addColumn<bool>("accepted");
        QTest::newRow("first correction") << "" << "A" << true;
        QTest::newRow("corrected twice") << "A" << "A" << false;
        QTest::newRow("correcting a correction") << "A" << "C" << false;
        QTest::newRow("another record after one was corrected") << "A" << "B" << true;
        // This id is not in the letter table, so it is used as written and matches no record.
        QTest::newRow("unknown record") << "" << "off_1_point" << false;
        QTest::newRow("pulled record") << "" << "P" << true;
        // R, pulled along with Q, already reverses it, so corrections made elsewhere count against
        // the limit of one.
        QTest::newRow("pulled record corrected by a pulled correction") << "" << "Q" << false;
    }
    void correctionsAreRefusedWhenNotAllowed()
    {
        QFETCH(QString, firstCorrects);
        QFETCH(QString, corrects);
        QFETCH(bool, accepted);
        await(store->init());
        PulledData pulled;
        pulled.atRisk = j(R"([{"student_id":1,"total_points":30}])");
        pulled.pointRecords = j(R"([{"pending_id":"P","student_id":1,"type":"violation","points":4},
                                    {"pending_id":"Q","student_id":1,"type":"violation","points":6},
                                    {"pending_id":"R","student_id":1,"type":"violation","points":-6,"corrects":"Q"}])");
        await(store->savePulledData(pulled));
        std::map<QString, std::string> ids{{"P", "P"}, {"Q", "Q"}, {"R", "R"}};
        // A raises the total from 30 to 40, and B, a reward of 3, lowers it to 37.
        ids["A"] = *await(store->addLocalPoint(j(R"({"student_id":1,"type":"violation","points":10})")));
        ids["B"] = *await(store->addLocalPoint(j(R"({"student_id":1,"type":"reward","points":3})")));
        if (!firstCorrects.isEmpty()) {
            Json c = {{"student_id", 1}, {"type", "violation"}, {"points", -10}, {"corrects", ids[firstCorrects]}};
            const auto first = await(store->addLocalPoint(c));
            QVERIFY(first.has_value());
            ids["C"] = *first;
        }
        // The file just before the attempt; a refusal must leave it the same to the byte, which
        // covers the queue and the total as well.
        const QByteArray before = readBytes(dbPath());
        const size_t records = store->pointRecords().size();
        // Checks count() first because reading a missing letter with [] would add an empty id to
        // the map.
        const std::string target = ids.count(corrects) ? ids[corrects] : corrects.toStdString();
        Json c = {{"student_id", 1}, {"type", "violation"}, {"points", -1}, {"corrects", target}};
        const auto id = await(store->addLocalPoint(c, "Bu Rina"));
        QCOMPARE(id.has_value(), accepted);
        if (!accepted) {
            QCOMPARE(readBytes(dbPath()), before);
            QCOMPARE(store->pointRecords().size(), records);
            return;
        }
        // New point records go to the end, unlike cases and visits, which go to the front.
        const Json kept = store->pointRecords().back();
        QCOMPARE(kept["corrects"], Json(target));
        QCOMPARE(kept["pending_id"], Json(*id));
        // The queued payload is the correction as given; the counselor's name is kept in the
        // record but not added here.
        QCOMPARE(store->pendingQueue().back()["payload"], c);
        // A correction is an ordinary point of its sign on the running total.
        QCOMPARE(store->atRisk()[0]["total_points"],
                 Json(30 + 10 - 3 + (firstCorrects.isEmpty() ? 0 : -10) - 1));
    }

    void itemIdsStayUniqueWithinOneMillisecond()
    {
        await(store->init());
        // The clock is fixed, so both items are requested at the same millisecond and would get
        // the same id from the time alone.
        const auto a = await(store->enqueuePending("point", j(R"({"n":1})")));
        const auto b = await(store->enqueuePending("point", j(R"({"n":2})")));
        QVERIFY(*a != *b);
        const qint64 now = Clock::nowMillis();
        QCOMPARE(*a, "off_" + std::to_string(now) + "_point");
        // The second item moves one millisecond ahead of the clock instead of repeating the first
        // id.
        QCOMPARE(*b, "off_" + std::to_string(now + 1) + "_point");
        // Items are removed by id. If the two ids were equal, this would drop the second item
        // before it was sent.
        await(store->clearPendingItems({*a}));
        QCOMPARE(store->pendingCount(), 1);
        QCOMPARE(store->pendingQueue()[0]["payload"], j(R"({"n":2})"));
        await(store->clearAllPending());
        QCOMPARE(onDisk()["pending_sync_queue"], Json::array());
    }

    void itemIdsDoNotRepeatAcrossRuns()
    {
        // An earlier run queued items; since then the clock was set back to the moment of one of them.
        const qint64 now = Clock::nowMillis();
        const std::string same = "off_" + std::to_string(now) + "_point";
        const std::string later = "off_" + std::to_string(now + 5000) + "_case";
        QDir().mkpath(dir());
        // Besides the two timed ids there is one without a number in the middle and one that is
        // not text; neither may upset the search for the latest time.
        writeBytes(dbPath(), QByteArray::fromStdString(R"({"pending_sync_queue":[{"id":")" + same +
                                                       R"("},{"id":")" + later + R"("},{"id":"off_x_case"},{"id":7}]})"));
        reopen();
        const auto id = await(store->enqueuePending("point", j(R"({"n":1})")));
        // The new id follows the latest time in the queue, now + 5000, even though that item is of
        // another kind. Moving one past the clock would have avoided the first id alone.
        QCOMPARE(*id, "off_" + std::to_string(now + 5001) + "_point");
        await(store->clearPendingItems({*id}));
        // Removing the new item by its id leaves the four from the file, so it shared its id with
        // none of them.
        QCOMPARE(store->pendingCount(), 4);
        QCOMPARE(store->pendingQueue()[0]["id"], Json(same));
    }

    void filesAreForTheOwnerOnly()
    {
        // A folder and a database left readable for everyone (by an older version) are narrowed; what is
        // kept aside is not readable by others either.
        QDir().mkpath(dir());
        // Qt's permission values are hexadecimal, with one digit each for owner, user, group and
        // others, so 0x7755 stands for mode 755.
        QFile::setPermissions(dir(), QFileDevice::Permissions(0x7755));
        // Broken on purpose, so that the first write also makes a corrupt copy whose permissions
        // can be checked.
        writeBytes(dbPath(), "{broken");
        QFile::setPermissions(dbPath(), QFileDevice::Permissions(0x6644));
        reopen();
        await(store->addLocalCase(j(R"({"id":1,"case_description":"rahasia"})")));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString& path : {dir(), dbPath(), store->corruptCopyPath()})
            QVERIFY2(!(QFile::permissions(path) & others), qPrintable(path));
        // Narrowing must stop at group and others; without the owner's write right the store could
        // not save again.
        QVERIFY(QFile::permissions(dbPath()) & QFileDevice::WriteOwner);

        // A fresh folder, with missing parents, is the owner's alone from the start.
        const QString nested = tmp->path() + "/a/b/TarvoCounselor";
        OfflineStore fresh(nested);
        await(fresh.init());
        await(fresh.clearAllPending());
        for (const QString& path : {tmp->path() + "/a", nested, nested + "/local_database.json"})
            QVERIFY2(!(QFile::permissions(path) & others), qPrintable(path));
    }

    void savePulledDataReplaceOrKeep()
    {
        await(store->init());
        PulledData seed;
        // Fills ten lists through pointers to their members, so that the same record can be looked
        // for in each of them later.
        for (auto* list : {&seed.cases, &seed.atRisk, &seed.referrals, &seed.parentCalls, &seed.homeVisits,
                           &seed.students, &seed.appointments, &seed.assessments, &seed.classes, &seed.schedules})
            *list = j(R"([{"id":"local"}])");
        seed.letterTemplates = j(R"({"surat_panggilan":"A","buku_saku":"B"})");
        seed.schoolKop = j(R"({"school_name":"X","headmaster_name":"H","extra":1})");
        await(store->savePulledData(seed));
        // One waiting item, to show at the end that a pull leaves unsent work in the queue.
        await(store->enqueuePending("case", Json::object()));

        PulledData pull;
        // The lists are given but empty, which is different from leaving them unset.
        for (auto* list : {&pull.cases, &pull.atRisk, &pull.referrals, &pull.parentCalls, &pull.homeVisits,
                           &pull.students, &pull.appointments, &pull.assessments, &pull.classes, &pull.schedules})
            *list = Json::array();
        pull.schoolKop = Json::object();
        pull.letterTemplates = j(R"({"buku_saku":"B2","rekap_semester":"C"})");
        // Moves the clock a day ahead, so the sync time checked below can come from this pull and
        // not from the first.
        Clock::fixAt(QDateTime(QDate(2025, 3, 8), QTime(10, 0, 0, 5)));
        await(store->savePulledData(pull));

        const Json db = onDisk();
        // For these six an empty list from the server is taken at its word and clears the local
        // one.
        for (const char* replaced : {"cases", "at_risk", "referrals", "parent_calls", "home_visits", "students"})
            QVERIFY2(db[replaced].empty(), replaced);
        // For these four an empty list is ignored and the local records stay. The two groups must
        // not be treated alike.
        for (const char* kept : {"appointments", "assessments", "classes", "schedules"})
            QVERIFY2(db[kept] == j(R"([{"id":"local"}])"), kept);
        QCOMPARE(db["school_kop"], j(R"({"school_name":"X","headmaster_name":"H","extra":1})"));
        // Templates are merged by key: buku_saku is overwritten in its place, rekap_semester is
        // added at the end, and surat_panggilan stays.
        QCOMPARE(json::dump(db["letter_templates"]),
                 std::string(R"({"surat_panggilan":"A","buku_saku":"B2","rekap_semester":"C"})"));
        QCOMPARE(db["last_synced_at"], Json("2025-03-08T10:00:00.005000"));
        QCOMPARE(db["pending_sync_queue"].size(), size_t(1));

        // Collections left out keep their content; a given letterhead replaces the stored one whole.
        PulledData partial;
        partial.classes = j(R"([{"name":"7A"}])");
        partial.schoolKop = j(R"({"school_name":"Y"})");
        await(store->savePulledData(partial));
        // A list with content does replace the local classes; only the empty one was ignored
        // above.
        QCOMPARE(onDisk()["classes"], j(R"([{"name":"7A"}])"));
        QCOMPARE(onDisk()["appointments"], j(R"([{"id":"local"}])"));
        QCOMPARE(onDisk()["school_kop"], j(R"({"school_name":"Y"})"));
    }

    void schoolKopAsPrinted_data()
    {
        QTest::addColumn<QString>("stored");
        // Empty text in this column means that the headmaster is expected to be null.
        QTest::addColumn<QString>("headmaster");
        QTest::addColumn<QString>("schoolName");
        QTest::newRow("empty") << "{}" << "Marta Lirenda, S.Pd." << "SMP NEGERI 3 SORENDA";
        QTest::newRow("not an object") << "[1]" << "Marta Lirenda, S.Pd." << "SMP NEGERI 3 SORENDA";
        // The stored school name is not what gets printed: the expected name is the same in these
        // rows, whether or not the file holds another.
        QTest::newRow("only school name") << R"({"school_name":"SMP 1"})" << "Marta Lirenda, S.Pd."
                                          << "SMP NEGERI 3 SORENDA";
        QTest::newRow("only headmaster") << R"({"headmaster_name":"Budi, S.Pd."})" << "Budi, S.Pd."
                                         << "SMP NEGERI 3 SORENDA";
        // A missing headmaster gets the default, but one stored as null stays null. The row tells
        // the two apart.
        QTest::newRow("null headmaster, kop line") << R"({"headmaster_name":null,"kop_line1":"P"})" << ""
                                                   << "SMP NEGERI 3 SORENDA";
    }
    void schoolKopAsPrinted()
    {
        QFETCH(QString, stored);
        QFETCH(QString, headmaster);
        QFETCH(QString, schoolName);
        QDir().mkpath(dir());
        writeBytes(dbPath(), QByteArray(R"({"school_kop":)") + stored.toUtf8() + "}");
        reopen();
        const Json kop = store->schoolKop();
        if (headmaster.isEmpty())
            QVERIFY(kop["headmaster_name"].is_null()); // present nulls stay null
        else
            QCOMPARE(kop["headmaster_name"], Json(headmaster.toStdString()));
        QCOMPARE(kop["school_name"], Json(schoolName.toStdString()));
        // The result has the full set of default keys, whatever the stored record lacks.
        QCOMPARE(kop.size(), OfflineStore::defaultSchoolKop().size());
        // The defaults are filled in on reading and not written back, so even the stored "[1]" is
        // still there.
        QCOMPARE(json::dump(store->value("school_kop")),
                 stored.toStdString()); // the stored record is unchanged
    }

    void letterTemplates()
    {
        await(store->init());
        QVERIFY(!store->getLetterTemplate("surat_panggilan").has_value());
        // The template is kept as a text value. Its content looks like JSON but is not parsed, so
        // it comes back character for character.
        await(store->saveLetterTemplate("surat_panggilan", "{\"body\":\"x\"}"));
        QCOMPARE(*store->getLetterTemplate("surat_panggilan"), QString("{\"body\":\"x\"}"));
        QCOMPARE(onDisk()["letter_templates"]["surat_panggilan"], Json("{\"body\":\"x\"}"));

        const QByteArray before = readBytes(dbPath());
        // With the file gone, its return with the same bytes proves that the reset wrote it.
        QFile::remove(dbPath());
        await(store->resetLetterTemplate("buku_saku")); // nothing saved under it: the file is still written
        QCOMPARE(readBytes(dbPath()), before);
        await(store->resetLetterTemplate("surat_panggilan"));
        QVERIFY(!store->getLetterTemplate("surat_panggilan").has_value());
    }

    // The backend knows no deletions: a case deleted here stays deleted through later pulls (and a restart),
    // until the local database is wiped.
    void deletedCasesStayDeletedThroughPulls()
    {
        await(store->init());
        PulledData first;
        // The number 1 and the text "1" are two different cases here, and one case has no id at
        // all.
        first.cases = j(R"([{"id":1},{"id":"abc-7"},{"id":"1"},{"title":"no id"}])");
        await(store->savePulledData(first));
        QCOMPARE(await(store->deleteLocalCase(Json("abc-7"))), 1);
        // Removes one case, the one with the number; the text "1" stays and is found again after
        // the later pull.
        QCOMPARE(await(store->deleteLocalCase(Json(1))), 1);
        QCOMPARE(await(store->deleteLocalCase(Json(404))), 0); // nothing removed: nothing remembered
        // The ids are remembered in the order of deletion and with their types, because the filter
        // on later pulls depends on both.
        QCOMPARE(store->deletedCaseIds(), j(R"(["abc-7",1])"));
        QCOMPARE(store->pendingCount(), 0);

        // The remembered ids now have to come from the file and not from the old store's memory.
        reopen();
        PulledData again;
        again.cases = j(R"([{"id":1,"case_title":"back"},{"id":"abc-7"},{"id":"1"},{"id":2},{"title":"no id"}])");
        await(store->savePulledData(again));
        // Two of the five pulled cases are held back. The one without an id cannot match a
        // remembered id, so it passes.
        QCOMPARE(store->cases(), j(R"([{"id":"1"},{"id":2},{"title":"no id"}])"));
        QCOMPARE(onDisk()["cases"], store->cases());
        QCOMPARE(onDisk()["deleted_case_ids"], j(R"(["abc-7",1])"));

        await(store->clearAllLocalData(true));
        QCOMPARE(store->deletedCaseIds(), Json::array());
        // The same pull as before, now unfiltered: the wipe forgot the deletions, so all five
        // cases arrive.
        await(store->savePulledData(again));
        QCOMPARE(store->cases().size(), size_t(5));
    }

    void clearAllLocalDataKeepsOrDropsTheSession()
    {
        await(store->init());
        await(store->addLocalCase(j(R"({"id":1})")));
        // Written by hand, since the wipe concerns just the file's presence and not how it came
        // about.
        writeBytes(dir() + "/auth_session.json", R"({"token":"t"})");
        await(store->clearAllLocalData(true));
        QVERIFY(QFile::exists(dir() + "/auth_session.json"));
        // Cases and the queue are both gone, and the file holds the complete default database
        // rather than being removed.
        QCOMPARE(onDisk(), OfflineStore::defaultDatabase());
        // With false the session file is deleted as well; the call above passed true and kept it.
        await(store->clearAllLocalData(false));
        QVERIFY(!QFile::exists(dir() + "/auth_session.json"));
    }
};

// Runs the tests under a QCoreApplication: the coroutines need an event loop, but no display is
// involved.
QTEST_GUILESS_MAIN(TestOfflineStore)
#include "test_offline_store.moc"
