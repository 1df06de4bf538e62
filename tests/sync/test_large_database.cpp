// A database ten times a large school's, read by the store's reader and by the reference parser: after
// the same changes both must leave the very same bytes in the file.
#include "large_dataset.h"
#include "services/sync/offline_store.h"
#include "utils/clock.h"
#include "utils/json_util.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorotask.h>

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const std::string& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// The changes a counselor makes in a day, in the same order and at the same instant on either store. The
// first leaves the point records as they were read; the last two add a point and reverse an old one.
void changeCases(OfflineStore& store)
{
    const Json firstCase = store.value("cases")[0]["id"];
    const Json lastCase = store.value("cases").back()["id"];
    QVERIFY(QCoro::waitFor(store.updateLocalCaseStatus(firstCase, "closed")).has_value());
    QVERIFY(QCoro::waitFor(store.addLocalSession(lastCase, Json{{"session_notes", "Sesi lanjutan — “kutip”"},
                                                                  {"counseling_date", "2026-12-17"}}))
                .has_value());
}

void changePoints(OfflineStore& store, const Json& corrected)
{
    QVERIFY(QCoro::waitFor(store.addLocalPoint(Json{{"student_id", 19999}, {"type", "violation"}, {"points", 15}},
                                               "Guru BK"))
                .has_value());
    QVERIFY(QCoro::waitFor(store.addLocalPoint(Json{{"student_id", corrected["student_id"]},
                                                    {"type", "violation"},
                                                    {"points", -15},
                                                    {"corrects", corrected["pending_id"]}},
                                               "Guru BK"))
                .has_value());
}
} // namespace

class TestLargeDatabase : public QObject {
    Q_OBJECT
private slots:
    void tenTimesTheSchoolWritesTheSameBytesAsTheReferenceReader()
    {
        qputenv("TARVO_BENCH_SCALE", "10");
        Json db = LargeDataset::database();
        db["point_records"] = LargeDataset::pointRecords(db["at_risk"], 20000);
        const Json corrected = db["point_records"][100];
        const size_t pointCount = db["point_records"].size();
        QVERIFY(!corrected.contains("corrects"));
        const std::string text = json::dump(db);
        db = Json();
        QVERIFY(text.size() > 20'000'000);
        Clock::fixAt(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));

        // The store's own reader, from the file.
        QTemporaryDir fastDir;
        QVERIFY(writeAll(fastDir.path() + "/local_database.json", text));
        OfflineStore fast(fastDir.path());
        QCoro::waitFor(fast.init());
        QVERIFY(fast.corruptCopyPath().isEmpty());
        QCOMPARE(fast.value("students").size(), size_t(20000));

        // The reference: nlohmann's parser, the database handed to a store whole.
        QTemporaryDir strictDir;
        OfflineStore strict(strictDir.path());
        QCoro::waitFor(strict.init());
        const Json reference = json::parseStrict(text);
        QVERIFY(reference.is_object());
        const auto restored = QCoro::waitFor(strict.restoreDatabase(reference, false));
        QVERIFY(restored.saved);
        // Read and written back without a change, the file is what it was.
        QVERIFY(readAll(strictDir.path() + "/local_database.json") == QByteArray::fromStdString(text));

        const auto sameFiles = [&] {
            return readAll(fastDir.path() + "/local_database.json") == readAll(strictDir.path() + "/local_database.json");
        };
        changeCases(fast);
        changeCases(strict);
        QVERIFY(readAll(fastDir.path() + "/local_database.json").size() > qsizetype(text.size()));
        QVERIFY2(sameFiles(), "the two files differ after the same changes to cases");
        changePoints(fast, corrected);
        changePoints(strict, corrected);
        QVERIFY2(sameFiles(), "the two files differ after the same points");
        QCOMPARE(fast.pointRecords().size(), pointCount + 2);
        QVERIFY(fast.whole() == strict.whole());
        QCOMPARE(json::dump(fast.pendingQueue()), json::dump(strict.pendingQueue()));
        Clock::reset();
    }
};

QTEST_GUILESS_MAIN(TestLargeDatabase)
#include "test_large_database.moc"
