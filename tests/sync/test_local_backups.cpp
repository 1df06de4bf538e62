/*
 * Drives the store and the API service through pulls, wipes, manual copies and restores, and
 * checks the result in up to three places: the collections in memory, local_database.json, and the
 * list of copies. Pulls go straight to the store while wipes, manual copies and restores go
 * through the API service, and both act on the same data folder. Time is a fixed clock that a test
 * moves by hand, since spacing, order and pruning of copies depend on it. The first pull of a test
 * only seeds the data: no file exists yet, so it leaves no copy and later counts start from zero.
 */
#include "service_test_base.h"
#include "services/sync/local_backups.h"

#include <QDir>
#include <QFileInfo>

// Copies of the local database made before pulls and wipes, and restoring them.
class TestLocalBackups : public ServiceTestBase {
    Q_OBJECT

    QDateTime t0 = QDateTime(QDate(2026, 12, 16), QTime(8, 0));

    // The baseline that other tests count against: two cases and three students, with at least one
    // record in each other list so that a collection lost in a restore shows up. A case carries a
    // nested session, so the comparison also covers data below the top level.
    static PulledData fullSchool()
    {
        PulledData p;
        p.students = json::parse(R"([{"id":1,"full_name":"Ani"},{"id":2,"full_name":"Budi"},{"id":3,"full_name":"Citra"}])");
        // The two raw literals are adjacent, so the compiler joins them into one JSON array; the
        // comma closing the first one separates the two cases.
        p.cases = json::parse(R"([{"id":10,"case_title":"Bolos","status":"open","sessions":[{"notes":"n"}]},)"
                              R"({"id":11,"case_title":"Rapor","status":"resolved"}])");
        p.atRisk = json::parse(R"([{"student_id":1,"name":"Ani","total_points":55}])");
        p.referrals = json::parse(R"([{"id":5,"status":"pending"}])");
        p.parentCalls = json::parse(R"([{"id":6,"status":"Dijadwalkan"}])");
        p.homeVisits = json::parse(R"([{"id":7,"status":"Selesai"}])");
        p.schedules = json::parse(R"([{"id":8,"day":"Senin"}])");
        return p;
    }
    // Sets six lists to explicit empty arrays, which is how a pull says that the server has no
    // records. The schedules are not among them and keep whatever PulledData starts with.
    static PulledData emptyPull()
    {
        PulledData p;
        // The loop goes over pointers so that the assignment reaches the members of p and not
        // copies of them.
        for (auto* list : {&p.students, &p.cases, &p.atRisk, &p.referrals, &p.parentCalls, &p.homeVisits})
            *list = Json::array();
        return p;
    }
    // Every collection that a pull or a wipe replaces.
    static Json records(const OfflineStore& s)
    {
        // Each inner pair starts with a string, so nlohmann builds an object keyed by collection.
        // Two snapshots can then be compared with a single QCOMPARE.
        return Json{{"cases", s.cases()},           {"students", s.students()},    {"at_risk", s.atRisk()},
                    {"referrals", s.referrals()},   {"parent_calls", s.parentCalls()},
                    {"home_visits", s.homeVisits()}, {"schedules", s.schedules()}};
    }
    // Minutes count from t0 and not from the previous call, so at(12) after at(11) moves the clock
    // by one minute. It can also move the clock back, as the test with copies dated in 2030 does.
    void at(int minutes) { Clock::fixAt(t0.addSecs(minutes * 60)); }
    // Newest first: the tests take front() as the copy just made and back() as the oldest one
    // kept.
    std::vector<LocalBackups::Info> backups() const { return store->backups().list(); }

private slots:
    // QtTest runs this before every test function and again for every data row, so no row sees the
    // files or copies of another. The clock is fixed before the service is built, so that nothing
    // in its start-up reads the real time.
    void init()
    {
        setUpService();
        at(0);
        makeService();
    }
    void cleanup() { tearDownService(); }

    // QtTest pairs a function ending in _data with the test of the same name and runs that test
    // once per row, here once for a pull and once for a wipe.
    void replacingOrWipingLeavesACopyThatRestoresEveryRecord_data()
    {
        QTest::addColumn<bool>("wipe");
        QTest::newRow("pull that empties every list") << false;
        QTest::newRow("wipe") << true;
    }
    void replacingOrWipingLeavesACopyThatRestoresEveryRecord()
    {
        QFETCH(bool, wipe);
        await(store->savePulledData(fullSchool())); // no file yet: nothing to copy
        QVERIFY(backups().empty());
        const Json before = records(*store);
        QCOMPARE(before["cases"].size(), size_t(2));

        // Eleven minutes on, past the ten-minute spacing, although with no earlier copy the pull
        // would not be held back anyway.
        at(11);
        if (wipe)
            await(api->clearLocalDatabase(true));
        else
            await(store->savePulledData(emptyPull()));
        QVERIFY(store->cases().empty() && store->students().empty());
        const auto kept = backups();
        QCOMPARE(int(kept.size()), 1);
        const auto info = LocalBackups::describe(kept.front().path);
        QVERIFY(info.readable);
        QCOMPARE(info.cases, 2);
        QCOMPARE(info.students, 3);
        // The copy holds student records, so neither the group nor other users may read it:
        // masking with those two bits must leave nothing.
        QCOMPARE(QFileInfo(kept.front().path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        // Only one minute after the last copy, yet the restore must still keep the state it
        // replaces. The spacing applies to pulls, not to restores.
        at(12);
        const Json result = await(api->restoreLocalDatabase(kept.front().path, true));
        QVERIFY2(result["success"].get<bool>(), result.dump().c_str());
        QCOMPARE(records(*store), before);
        // The restored state is what the file holds, and the state it replaced was kept as a copy first.
        QCOMPARE(readJson(dir() + "/local_database.json")["cases"], before["cases"]);
        QCOMPARE(int(backups().size()), 2);
        // The newest copy is the one the restore made, and it holds the emptied state, hence no
        // cases.
        QCOMPARE(LocalBackups::describe(backups().front().path).cases, 0);
    }

    // Timeline in minutes: the pull at 1 makes the first copy; at 9 only 8 have passed, so a pull
    // makes none, but a wipe at the same minute does. At 12 the first copy is 11 minutes old, but
    // the wipe's is only 3, so there is still no new one. At 20 the wipe's copy is 11 minutes old
    // and the third copy is made.
    void pullsAreCopiedAtMostEveryTenMinutesButAWipeAlways()
    {
        await(store->savePulledData(fullSchool()));
        at(1);
        await(store->savePulledData(fullSchool()));
        QCOMPARE(int(backups().size()), 1);
        at(9);
        await(store->savePulledData(fullSchool()));
        QCOMPARE(int(backups().size()), 1); // the copy of minute 1 is younger than ten minutes
        await(api->clearLocalDatabase(true));
        QCOMPARE(int(backups().size()), 2);
        at(12);
        await(store->savePulledData(fullSchool()));
        QCOMPARE(int(backups().size()), 2); // the spacing counts from the newest copy, the wipe's
        at(20);
        await(store->savePulledData(fullSchool()));
        QCOMPARE(int(backups().size()), 3);
    }

    void restoreKeepsTheUnsentChangesUnlessToldOtherwise_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("keep the unsent changes") << true;
        QTest::newRow("take the copy's queue") << false;
    }
    // The old item exists only in the copy and the new one only in the current queue, so the
    // single item left after the restore tells which queue won. The two are not merged: keeping
    // the unsent changes gives the new item alone, taking the copy's queue gives the old one
    // alone.
    void restoreKeepsTheUnsentChangesUnlessToldOtherwise()
    {
        QFETCH(bool, keep);
        await(store->savePulledData(fullSchool()));
        await(api->recordPoint("lama", 5, "7A", 1, "Ani", "violation")); // queued before the copy
        const std::string oldItem = store->pendingQueue()[0]["id"].get<std::string>();
        const Json copy = await(api->backupLocalDatabaseNow());
        QVERIFY(copy["success"].get<bool>());
        QVERIFY(copy["message"].get<std::string>().starts_with("Cadangan data lokal dibuat: 16 Desember 2026, 08:00:00"));
        // Empties the queue without a wipe. The difference matters: a queue dropped by a wipe does
        // come back even when the current changes are kept, as
        // undoingAWipeBringsBackTheChangesItDropped checks.
        await(store->clearAllPending());
        at(2);
        await(api->recordPoint("baru", 10, "7A", 2, "Budi", "violation")); // unsent work after the copy
        const std::string newItem = store->pendingQueue()[0]["id"].get<std::string>();

        const Json result = await(api->restoreLocalDatabase(json::qs(copy["path"].get<std::string>()), keep));
        QVERIFY(result["success"].get<bool>());
        const Json queue = store->pendingQueue();
        QCOMPARE(queue.size(), size_t(1));
        QCOMPARE(queue[0]["id"].get<std::string>(), keep ? newItem : oldItem);
        QCOMPARE(readJson(dir() + "/local_database.json")["pending_sync_queue"], queue);
    }

    void aFileThatIsNoDatabaseIsRefusedAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut short") << QByteArray(R"({"cases":[{"id":1)");
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("PK\x03\x04 zip");
        // A marker and not file content: the test compares against it and then writes no file, so
        // the path given to the restore does not exist.
        QTest::newRow("missing") << QByteArray("<missing>");
    }
    // Every row must end in the same message and leave memory, the file and the list of copies as
    // they were. No copy is made either, so a refused file does not use up a place among the kept
    // ones.
    void aFileThatIsNoDatabaseIsRefusedAndChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        await(store->savePulledData(fullSchool()));
        const QByteArray fileBefore = readBytes(dir() + "/local_database.json");
        const QString bad = tmp->path() + "/usb/cadangan.json";
        QDir().mkpath(tmp->path() + "/usb");
        if (bytes != "<missing>")
            QVERIFY(writeBytes(bad, bytes));
        // Set up after the seeding pull, so it counts only signals raised by the refused restore;
        // listeners must not be told of a change that did not happen.
        QSignalSpy changed(api.get(), &ApiService::changed);
        const Json result = await(api->restoreLocalDatabase(bad, true));
        QVERIFY(!result["success"].get<bool>());
        QCOMPARE(json::qs(result["message"].get<std::string>()),
                 QString("Berkas ini tidak dapat dibaca sebagai database Tarvo Counselor. Tidak ada data yang diubah."));
        QCOMPARE(store->cases().size(), size_t(2));
        QCOMPARE(readBytes(dir() + "/local_database.json"), fileBefore);
        QVERIFY(backups().empty());
        QCOMPARE(changed.count(), 0);
    }

    void aCopySavedToAFileRestoresFromThere()
    {
        await(store->savePulledData(fullSchool()));
        const Json copy = await(api->backupLocalDatabaseNow());
        const QString usb = tmp->path() + "/usb/cadangan-bk.json";
        QDir().mkpath(tmp->path() + "/usb");
        QString error;
        QVERIFY(LocalBackups::exportTo(json::qs(copy["path"].get<std::string>()), usb, &error));
        // No temporary .part file may stay beside the finished export.
        QVERIFY(!QFile::exists(usb + ".part"));
        await(api->clearLocalDatabase(true));
        QVERIFY(store->cases().empty());
        QVERIFY(await(api->restoreLocalDatabase(usb, true))["success"].get<bool>());
        QCOMPARE(store->cases().size(), size_t(2));
        // An export into a folder that does not exist must report failure and fill in the error,
        // not create the folder.
        QVERIFY(!LocalBackups::exportTo(usb, tmp->path() + "/no/such/folder/x.json", &error));
        QVERIFY(!error.isEmpty());
    }

    // Twenty-five copies at minutes 0 to 24 leave made[5] to made[24], which is twenty, and
    // made[4] is the last one pushed out. The copies are a minute apart, so passing true to
    // snapshot is what gets past the ten-minute spacing.
    void onlyTheNewestTwentyAreKept()
    {
        await(store->savePulledData(fullSchool()));
        QStringList made;
        for (int i = 0; i < 25; ++i) {
            at(i);
            made << store->backups().snapshot(true);
        }
        const auto kept = backups();
        QCOMPARE(int(kept.size()), LocalBackups::kKept);
        QCOMPARE(kept.front().path, made.last());
        QCOMPARE(kept.back().path, made[5]);
        QVERIFY(!QFile::exists(made[4]));
        // Copies made within the same millisecond (the clock fixed) stay apart.
        const QString a = store->backups().snapshot(true);
        const QString b = store->backups().snapshot(true);
        QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
    }

    // The clock once ran years ahead and left copies dated in the future; they are of unknown age, so the
    // copies made since are never the ones pushed out, and the copy holding the data a wipe or a restore
    // replaced outlives any number of later copies.
    void copiesDatedAheadNeverPushOutNewerOnes_data()
    {
        QTest::addColumn<bool>("wipe");
        QTest::newRow("wipe") << true;
        QTest::newRow("restore") << false;
    }
    void copiesDatedAheadNeverPushOutNewerOnes()
    {
        QFETCH(bool, wipe);
        await(store->savePulledData(fullSchool()));
        // Fills every place with copies dated 2030, so that any later copy dated 2026 would look
        // the oldest if order and pruning went by date alone.
        Clock::fixAt(QDateTime(QDate(2030, 1, 1), QTime(9, 0)));
        QStringList ahead;
        for (int i = 0; i < LocalBackups::kKept; ++i)
            ahead << store->backups().snapshot(true);
        QCOMPARE(int(backups().size()), LocalBackups::kKept);

        at(1);
        const Json now = await(api->backupLocalDatabaseNow());
        QVERIFY2(now["success"].get<bool>(), now.dump().c_str());
        const QString nowCopy = json::qs(now["path"].get<std::string>());
        QVERIFY(QFile::exists(nowCopy));
        // Though dated years before the others, this copy must be listed first and must have
        // survived the pruning that its own creation set off.
        QCOMPARE(backups().front().path, nowCopy);
        // Fourteen minutes after the manual copy, so the pull makes its own. The copies dated
        // ahead must not count as the newest for the spacing either, or no pull would be copied
        // until 2030.
        at(15);
        await(store->savePulledData(fullSchool()));
        QVERIFY(QFile::exists(nowCopy));
        QCOMPARE(int(backups().size()), LocalBackups::kKept);
        QVERIFY(backups().front().path != nowCopy); // the pull's copy, newer still

        at(30);
        if (wipe) {
            await(api->clearLocalDatabase(true));
        } else {
            const QString empty = tmp->path() + "/kosong.json";
            // An empty object is accepted as a database, unlike the empty file refused elsewhere,
            // and restoring it leaves no cases. Both rows therefore reach the same state: nothing
            // current, and the two cases held only by the newest copy.
            QVERIFY(writeBytes(empty, "{}"));
            QVERIFY(await(api->restoreLocalDatabase(empty, true))["success"].get<bool>());
        }
        QVERIFY(store->cases().empty());
        const QString replaced = backups().front().path;
        QCOMPARE(LocalBackups::describe(replaced).cases, 2);

        QStringList later;
        // Five more copies than there are places, at minutes 31, 42 and so on up to 295. Plain
        // rotation would push out the copy of the replaced data.
        for (int i = 0; i < LocalBackups::kKept + 5; ++i) {
            at(31 + 11 * i);
            later << store->backups().snapshot(true);
            QVERIFY(QFile::exists(later.last()));
        }
        const auto kept = backups();
        QCOMPARE(int(kept.size()), LocalBackups::kKept);
        QVERIFY2(QFile::exists(replaced), "the copy of what was replaced was rotated out");
        QCOMPARE(LocalBackups::describe(replaced).cases, 2);
        QCOMPARE(kept.front().path, later.last());
        for (const QString& path : ahead)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        // The newest nineteen of the later copies and the kept one.
        for (int i = 0; i < later.size(); ++i)
            QCOMPARE(QFile::exists(later[i]), i >= later.size() - (LocalBackups::kKept - 1));
    }

    // A restore keeps the current state as a copy first; when that state cannot be written and kept, nothing
    // is replaced. Full disk: the store's injectable write fault; no room for the copy: a plain file where
    // the backups folder should be.
    void aRestoreIsRefusedWhenTheCurrentStateCannotBeKept_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("database write fails (disk full)") << "write";
        QTest::newRow("the copy cannot be made") << "copy";
    }
    void aRestoreIsRefusedWhenTheCurrentStateCannotBeKept()
    {
        QFETCH(QString, fault);
        await(store->savePulledData(fullSchool()));
        const QString source = tmp->path() + "/usb.json";
        // The export takes any readable path, so the live database itself serves as the source
        // here. It is taken before the third case is added and so holds two.
        QVERIFY(LocalBackups::exportTo(dir() + "/local_database.json", source));
        at(3);
        if (fault == "write") {
            // From here on the store cannot write its file, so the case created below exists in
            // memory only.
            store->setWriteFaultForTests(AtomicFile::Fault::Write);
        } else {
            QDir(dir() + "/backups").removeRecursively();
            // A plain file with the folder's name keeps the folder from being created. The
            // database itself can still be written in this row.
            QVERIFY(writeBytes(dir() + "/backups", "not a folder"));
        }
        QVERIFY(await(api->createCase("Pribadi", "ditambah saat disk penuh", "7A", 1, "Ani", "Baru")));
        QCOMPARE(store->cases().size(), size_t(3));
        // Read after the case was added, since in the copy row the file may have changed with it.
        // What counts is that the refused restore changes nothing further.
        const QByteArray fileBefore = readBytes(dir() + "/local_database.json");

        const Json refused = await(api->restoreLocalDatabase(source, true));
        QVERIFY(!refused["success"].get<bool>());
        const QString message = json::qs(refused["message"].get<std::string>());
        QVERIFY2(message.startsWith("Pemulihan dibatalkan: keadaan data saat ini tidak dapat disimpan"), qPrintable(message));
        QVERIFY2(message.endsWith("Tidak ada data yang diubah."), qPrintable(message));
        QCOMPARE(store->cases().size(), size_t(3));
        QCOMPARE(readBytes(dir() + "/local_database.json"), fileBefore);

        // With room again the restore goes ahead, and the copy it keeps holds the case added meanwhile.
        store->setWriteFaultForTests(AtomicFile::Fault::None);
        // Clears the plain file of the copy row. The result is not checked because the write row
        // has no such file, and QFile::remove does not delete a folder.
        QFile::remove(dir() + "/backups");
        QVERIFY(await(api->restoreLocalDatabase(source, true))["success"].get<bool>());
        QCOMPARE(store->cases().size(), size_t(2));
        // Three cases in the copy show that the state in memory was written out before it was
        // copied; in the write row the file on disk had lacked the third case until then.
        QCOMPARE(LocalBackups::describe(backups().front().path).cases, 3);
    }

    // A wipe empties the queue; undoing it brings back the changes it dropped, whichever choice is made.
    void undoingAWipeBringsBackTheChangesItDropped_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("the recommended choice") << true;
        QTest::newRow("the copy's queue") << false;
    }
    // Compares the whole queue, ids included, so the restored changes must be the same items and
    // not new ones made from them.
    void undoingAWipeBringsBackTheChangesItDropped()
    {
        QFETCH(bool, keep);
        await(store->savePulledData(fullSchool()));
        await(api->recordPoint("lama", 5, "7A", 1, "Ani", "violation"));
        const Json queued = store->pendingQueue();
        QCOMPARE(queued.size(), size_t(1));
        at(3);
        await(api->clearLocalDatabase(true));
        QCOMPARE(store->pendingCount(), 0);
        const Json result = await(api->restoreLocalDatabase(backups().front().path, keep));
        QVERIFY(result["success"].get<bool>());
        QCOMPARE(store->pendingQueue(), queued);
        QCOMPARE(readJson(dir() + "/local_database.json")["pending_sync_queue"], queued);
        await(api->recordPoint("baru", 5, "7A", 2, "Budi", "violation"));
        QCOMPARE(store->pendingCount(), 2);
        // A change recorded after the restore must not get the id of one brought back, or the two
        // could not be told apart in the queue.
        QVERIFY(store->pendingQueue()[0]["id"] != store->pendingQueue()[1]["id"]);
    }

    // The pull of a sync under way when a restore is made is not saved over the restored data.
    void aSyncUnderWayDoesNotLandOverARestore()
    {
        saveSession();
        server->on("/ping", FakeHttpServer::json(200, R"({"ok":true})"));
        makeService();
        // Keeps the pull from timing out while the slow reply below is pending; the sync has to
        // fail because of the restore and not because of its time limit.
        api->timeouts().syncPull = 10000;
        await(store->savePulledData(fullSchool()));
        const QString source = tmp->path() + "/usb.json";
        QVERIFY(LocalBackups::exportTo(dir() + "/local_database.json", source));
        const QString pull = "/counseling/desktop/sync-pull";
        server->on(pull, FakeHttpServer::Reply{200, "application/json", R"({"data":{"cases":[],"students":[]}})", 1500});

        // The task is kept and not awaited, so the restore can run while the sync is still in
        // progress.
        auto sync = api->syncData();
        // Runs the event loop until the server has received the pull. Restoring earlier could come
        // before the request and would not test a reply that arrives late.
        QTRY_VERIFY(!server->requestsTo(pull).isEmpty());
        const Json restored = await(api->restoreLocalDatabase(source, true));
        QVERIFY(restored["success"].get<bool>());
        // Awaiting the held task lets the late reply come in. Its empty lists must be dropped and
        // the sync must report why; saved, they would have wiped the two restored cases.
        const SyncResult late = await(std::move(sync));
        QVERIFY(!late.success);
        QCOMPARE(late.message, QString("Sinkronisasi dibatalkan karena data lokal baru saja dipulihkan dari cadangan."));
        QCOMPARE(store->cases().size(), size_t(2));
        QCOMPARE(readJson(dir() + "/local_database.json")["cases"].size(), size_t(2));

        // A sync started after the restore is saved as usual.
        server->on(pull, FakeHttpServer::json(200, R"({"data":{"cases":[],"students":[]}})"));
        QVERIFY(await(api->syncData()).success);
        QVERIFY(store->cases().empty());
    }

    // A backups folder that is a link to another folder is not used: that folder is neither narrowed nor
    // pruned.
    void aBackupsFolderThatIsALinkIsLeftAlone()
    {
        await(store->savePulledData(fullSchool()));
        const QString elsewhere = tmp->path() + "/elsewhere";
        QVERIFY(QDir().mkpath(elsewhere));
        // Open to group and others on purpose, so that a narrowing through the link would show.
        // The User bits are listed as well because Qt reports them for the current user beside the
        // Owner bits, and the final comparison is exact.
        const auto wide = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(elsewhere, wide));
        // Files named like copies, for 1 to 25 January 2026, with the day padded to two digits.
        // They are five over the limit, so a pruning through the link would delete some.
        for (int i = 0; i < LocalBackups::kKept + 5; ++i)
            QVERIFY(writeBytes(elsewhere + QString("/local_database-202601%1-080000-000.json").arg(i + 1, 2, 10, QChar('0')),
                               "{}"));
        // Creates the link at the backups path, pointing to the other folder. This works because
        // the single pull so far made no copy, so nothing stands at that path yet.
        QVERIFY(QFile::link(elsewhere, dir() + "/backups"));

        QString error;
        QVERIFY(store->backups().snapshot(true, &error).isEmpty());
        QVERIFY(!error.isEmpty());
        const Json now = await(api->backupLocalDatabaseNow());
        QVERIFY(!now["success"].get<bool>());
        // The 25 files behind the link must not be listed as copies either, or they could be
        // offered for a restore.
        QVERIFY(backups().empty());
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files).size(), LocalBackups::kKept + 5);
        QCOMPARE(QFile::permissions(elsewhere), wide);
    }

    void labelsReadAsACounselorWouldWriteThem()
    {
        LocalBackups::Info info;
        info.takenAt = QDateTime(QDate(2026, 1, 5), QTime(7, 3, 9));
        // 2202010 bytes divided by 1048576 is 2.1, written with a decimal comma as Indonesian
        // does, while the dot groups thousands in the counts.
        info.size = 2202010;
        info.readable = true;
        info.cases = 1000;
        info.students = 2000;
        QCOMPARE(LocalBackups::label(info), QString("5 Januari 2026, 07:03:09 • 2,1 MB • 1.000 kasus • 2.000 siswa"));
        // With false only the date and time remain, without size or counts.
        QCOMPARE(LocalBackups::label(info, false), QString("5 Januari 2026, 07:03:09"));
        // The counts stay set in info, yet the label must leave them out, since numbers from an
        // unreadable copy mean nothing.
        info.readable = false;
        QCOMPARE(LocalBackups::label(info), QString("5 Januari 2026, 07:03:09 • 2,1 MB • tidak terbaca"));
        info.size = 1500; // a small database reads in KB, never as "0,0 MB"
        QCOMPARE(LocalBackups::label(info), QString("5 Januari 2026, 07:03:09 • 2 KB • tidak terbaca"));
    }
};

// Runs the tests under a QCoreApplication: there is an event loop for the awaited tasks, but no
// display is needed.
QTEST_GUILESS_MAIN(TestLocalBackups)
#include "test_local_backups.moc"
