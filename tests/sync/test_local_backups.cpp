#include "service_test_base.h"
#include "services/sync/local_backups.h"

#include <QDir>
#include <QFileInfo>

// Copies of the local database made before pulls and wipes, and restoring them.
class TestLocalBackups : public ServiceTestBase {
    Q_OBJECT

    QDateTime t0 = QDateTime(QDate(2026, 12, 16), QTime(8, 0));

    static PulledData fullSchool()
    {
        PulledData p;
        p.students = json::parse(R"([{"id":1,"full_name":"Ani"},{"id":2,"full_name":"Budi"},{"id":3,"full_name":"Citra"}])");
        p.cases = json::parse(R"([{"id":10,"case_title":"Bolos","status":"open","sessions":[{"notes":"n"}]},)"
                              R"({"id":11,"case_title":"Rapor","status":"resolved"}])");
        p.atRisk = json::parse(R"([{"student_id":1,"name":"Ani","total_points":55}])");
        p.referrals = json::parse(R"([{"id":5,"status":"pending"}])");
        p.parentCalls = json::parse(R"([{"id":6,"status":"Dijadwalkan"}])");
        p.homeVisits = json::parse(R"([{"id":7,"status":"Selesai"}])");
        p.schedules = json::parse(R"([{"id":8,"day":"Senin"}])");
        return p;
    }
    static PulledData emptyPull()
    {
        PulledData p;
        for (auto* list : {&p.students, &p.cases, &p.atRisk, &p.referrals, &p.parentCalls, &p.homeVisits})
            *list = Json::array();
        return p;
    }
    // Every collection that a pull or a wipe replaces.
    static Json records(const OfflineStore& s)
    {
        return Json{{"cases", s.cases()},           {"students", s.students()},    {"at_risk", s.atRisk()},
                    {"referrals", s.referrals()},   {"parent_calls", s.parentCalls()},
                    {"home_visits", s.homeVisits()}, {"schedules", s.schedules()}};
    }
    void at(int minutes) { Clock::fixAt(t0.addSecs(minutes * 60)); }
    std::vector<LocalBackups::Info> backups() const { return store->backups().list(); }

private slots:
    void init()
    {
        setUpService();
        at(0);
        makeService();
    }
    void cleanup() { tearDownService(); }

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
        QCOMPARE(QFileInfo(kept.front().path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        at(12);
        const Json result = await(api->restoreLocalDatabase(kept.front().path, true));
        QVERIFY2(result["success"].get<bool>(), result.dump().c_str());
        QCOMPARE(records(*store), before);
        // The restored state is what the file holds, and the state it replaced was kept as a copy first.
        QCOMPARE(readJson(dir() + "/local_database.json")["cases"], before["cases"]);
        QCOMPARE(int(backups().size()), 2);
        QCOMPARE(LocalBackups::describe(backups().front().path).cases, 0);
    }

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
    void restoreKeepsTheUnsentChangesUnlessToldOtherwise()
    {
        QFETCH(bool, keep);
        await(store->savePulledData(fullSchool()));
        await(api->recordPoint("lama", 5, "7A", 1, "Ani", "violation")); // queued before the copy
        const std::string oldItem = store->pendingQueue()[0]["id"].get<std::string>();
        const Json copy = await(api->backupLocalDatabaseNow());
        QVERIFY(copy["success"].get<bool>());
        QVERIFY(copy["message"].get<std::string>().starts_with("Cadangan data lokal dibuat: 16 Desember 2026, 08:00:00"));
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
        QTest::newRow("missing") << QByteArray("<missing>");
    }
    void aFileThatIsNoDatabaseIsRefusedAndChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        await(store->savePulledData(fullSchool()));
        const QByteArray fileBefore = readBytes(dir() + "/local_database.json");
        const QString bad = tmp->path() + "/usb/cadangan.json";
        QDir().mkpath(tmp->path() + "/usb");
        if (bytes != "<missing>")
            QVERIFY(writeBytes(bad, bytes));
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
        QVERIFY(!QFile::exists(usb + ".part"));
        await(api->clearLocalDatabase(true));
        QVERIFY(store->cases().empty());
        QVERIFY(await(api->restoreLocalDatabase(usb, true))["success"].get<bool>());
        QCOMPARE(store->cases().size(), size_t(2));
        QVERIFY(!LocalBackups::exportTo(usb, tmp->path() + "/no/such/folder/x.json", &error));
        QVERIFY(!error.isEmpty());
    }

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

    void labelsReadAsACounselorWouldWriteThem()
    {
        LocalBackups::Info info;
        info.takenAt = QDateTime(QDate(2026, 1, 5), QTime(7, 3, 9));
        info.size = 2202010;
        info.readable = true;
        info.cases = 1000;
        info.students = 2000;
        QCOMPARE(LocalBackups::label(info), QString("5 Januari 2026, 07:03:09 • 2,1 MB • 1.000 kasus • 2.000 siswa"));
        QCOMPARE(LocalBackups::label(info, false), QString("5 Januari 2026, 07:03:09"));
        info.readable = false;
        QCOMPARE(LocalBackups::label(info), QString("5 Januari 2026, 07:03:09 • 2,1 MB • tidak terbaca"));
        info.size = 1500; // a small database reads in KB, never as "0,0 MB"
        QCOMPARE(LocalBackups::label(info), QString("5 Januari 2026, 07:03:09 • 2 KB • tidak terbaca"));
    }
};

QTEST_GUILESS_MAIN(TestLocalBackups)
#include "test_local_backups.moc"
