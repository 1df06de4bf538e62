/*
 * Checks what OfflineStore leaves in local_database.json when a write step fails, the disk is
 * full, the folder is read-only, changes come in a burst, the program exits or the process is
 * killed. The failure tests seed a store with one saved case, note the file's bytes, make the next
 * write fail and expect those bytes unchanged. A shared check then lifts the fault, writes again
 * and expects both cases on disk. The kill test instead drives a child process and looks at the
 * file it leaves behind.
 */
#include "services/sync/offline_store.h"
#include "test_support.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>


class TestPersistence : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    QString dir() const { return tmp->path() + "/TarvoCounselor"; }
    QString dbPath() const { return dir() + "/local_database.json"; }

    // A store with one case written to disk.
    std::unique_ptr<OfflineStore> seededStore()
    {
        auto store = std::make_unique<OfflineStore>(dir());
        await(store->init());
        // Awaiting this puts the one-case file on disk before a test notes its bytes. The case
        // also leaves one entry in the sync queue, so later queue counts are one higher than the
        // changes a test makes.
        await(store->addLocalCase(json::parse(R"({"id":1,"case_title":"first"})")));
        return store;
    }

    // Memory holds the second case, the file still the first one only, and a later good write has both.
    void expectOldFileThenRecovery(OfflineStore& store, const QByteArray& before)
    {
        // Has to be read before the retry below, whose result replaces it.
        QVERIFY(!store.lastWriteResult().ok);
        QCOMPARE(readBytes(dbPath()), before);
        QCOMPARE(store.cases().size(), size_t(2));
        QCOMPARE(store.pendingCount(), 2);
        // Lifts an injected fault. In the full-disk and read-only tests none was set, and the
        // cause has already been undone by the caller.
        store.setWriteFaultForTests(AtomicFile::Fault::None);
        await(store._persistDb());
        QVERIFY(store.lastWriteResult().ok);
        QCOMPARE(readJson(dbPath())["cases"].size(), size_t(2));
        QCOMPARE(readJson(dbPath())["pending_sync_queue"].size(), size_t(2));
    }

    QStringList leftoverTempFiles() const
    {
        // The pattern needs a dot after the full name, so the database itself does not match, but
        // a sibling such as local_database.json.abc does.
        return QDir(dir()).entryList({"local_database.json.*"}, QDir::Files);
    }

private slots:
    // Qt Test runs this before each test and each data row. Replacing the pointer deletes the
    // previous folder, so no database carries over.
    void init() { tmp = std::make_unique<QTemporaryDir>(); }

    void failedStepLeavesOldFile_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("open") << int(AtomicFile::Fault::Open);
        QTest::newRow("write") << int(AtomicFile::Fault::Write);
        QTest::newRow("commit") << int(AtomicFile::Fault::Commit);
    }
    void failedStepLeavesOldFile()
    {
        QFETCH(int, fault);
        auto store = seededStore();
        const QByteArray before = readBytes(dbPath());
        store->setWriteFaultForTests(AtomicFile::Fault(fault));
        await(store->addLocalCase(json::parse(R"({"id":2})")));
        expectOldFileThenRecovery(*store, before);
        // Runs after the recovery write, so it covers what both the failed and the good write left
        // behind.
        QVERIFY2(leftoverTempFiles().isEmpty(), qPrintable(leftoverTempFiles().join(',')));
    }

    void fullDiskLeavesOldFile()
    {
        auto store = seededStore();
        const QByteArray before = readBytes(dbPath());
        // A file size limit makes every write past it fail as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit tight = old;
        // With the signal ignored, a write past the limit returns an error instead of ending the
        // process. Just the soft limit is lowered, because an unprivileged process may raise it
        // again up to the unchanged hard limit.
        tight.rlim_cur = rlim_t(before.size());
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        Json big = json::parse(R"({"id":2})");
        // The description alone is as long as the whole old file. For a 300-byte file the new one
        // needs 300 bytes of text plus everything else, so it cannot fit.
        big["case_description"] = std::string(size_t(before.size()), 'x');
        await(store->addLocalCase(big));
        // Must come before the check, whose recovery write is larger than the tight limit.
        setrlimit(RLIMIT_FSIZE, &old);
        expectOldFileThenRecovery(*store, before);
    }

    void readOnlyFolderLeavesOldFile()
    {
        auto store = seededStore();
        const QByteArray before = readBytes(dbPath());
        if (!makeReadOnly(dir(), true))
            QSKIP("cannot make a folder read-only here");
        await(store->addLocalCase(json::parse(R"({"id":2})")));
        // The recovery write, and the later removal of the temporary folder, need write access
        // again.
        makeReadOnly(dir(), false);
        expectOldFileThenRecovery(*store, before);
    }

    void burstOfChangesEndsWithLatestState()
    {
        auto store = seededStore();
        // Fired without waiting, as a fast user would: later writes coalesce behind the running one.
        std::vector<QCoro::Task<std::optional<std::string>>> tasks;
        for (int i = 0; i < 50; ++i) {
            Json p = Json::object();
            p["student_id"] = 7;
            p["points"] = 1;
            tasks.push_back(store->addLocalPoint(p));
        }
        for (auto& t : tasks)
            await(std::move(t));
        const Json disk = readJson(dbPath());
        // 50 changes of 1 point for the same student add up to 50. The queue holds those 50 plus
        // the seeded case, hence 51.
        QCOMPARE(disk["at_risk"][0]["total_points"], Json(50));
        QCOMPARE(disk["pending_sync_queue"].size(), size_t(51));
    }

    void changesWaitingAtExitAreWritten()
    {
        auto store = seededStore();
        // Two changes whose writes never get an event loop to run in: one handed to the pool, one waiting.
        auto first = store->addLocalCase(json::parse(R"({"id":2})"));
        auto second = store->addLocalCase(json::parse(R"({"id":3})"));
        // No event loop has run since the two calls, so the flush itself has to finish both writes
        // before it returns.
        store->flushPendingWrites();
        QVERIFY(store->lastWriteResult().ok);
        QCOMPARE(readJson(dbPath())["cases"].size(), size_t(3));
        await(std::move(first));
        await(std::move(second));
        // Finishing the two tasks after the flush must not put an older snapshot, with fewer
        // cases, over the file.
        QCOMPARE(readJson(dbPath())["cases"].size(), size_t(3));
    }

    void changesAfterAFailedWriteAreWrittenAtExit()
    {
        auto store = seededStore();
        store->setWriteFaultForTests(AtomicFile::Fault::Write);
        await(store->addLocalCase(json::parse(R"({"id":2})")));
        QVERIFY(!store->lastWriteResult().ok);
        // Nothing waits to be written, but the file lags behind: the exit must still write it.
        store->setWriteFaultForTests(AtomicFile::Fault::None);
        store->flushPendingWrites();
        QVERIFY(store->lastWriteResult().ok);
        QCOMPARE(readJson(dbPath())["cases"].size(), size_t(2));
    }

    void killedMidWriteNeverLeavesAnUnreadableFile()
    {
        auto* rng = QRandomGenerator::global();
        int killedDuringChurn = 0;
        // The rounds share one folder, so each child after the first starts from the file its
        // killed predecessor left.
        for (int round = 0; round < 100; ++round) {
            QProcess child;
            child.start(PERSIST_CHILD, {dir()});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(10000));
            // A pause of 0 to 39 ms moves the kill to a different point of the child's work each
            // round.
            QTest::qSleep(int(rng->bounded(40)));
            if (child.state() == QProcess::Running)
                ++killedDuringChurn;
            child.kill();
            // Waiting for the end makes sure that nobody is still writing when the file is read.
            child.waitForFinished();

            const Json disk = readJson(dbPath());
            QVERIFY2(disk.is_object(), qPrintable(QString("round %1: unreadable database").arg(round)));
            QVERIFY(disk["cases"].is_array());
            QVERIFY(!disk["cases"].empty());
        }
        // A child that ended by itself before the kill would prove nothing, so a single such round
        // fails the test.
        QCOMPARE(killedDuringChurn, 100);
        // A store opened afterwards loads the file as it is, with nothing set aside as corrupt.
        OfflineStore store(dir());
        await(store.init());
        await(store._persistDb());
        QVERIFY(store.corruptCopyPath().isEmpty());
        QVERIFY(!store.cases().empty());
    }
};

QTEST_GUILESS_MAIN(TestPersistence)
#include "test_persistence.moc"
