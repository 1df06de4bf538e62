/*
 * Checks how one student's point history is picked out of a mixed list of records, ordered, summed
 * and linked to corrections. The history is built oldest first for the running totals but returned
 * newest first. A second call can then shift those totals so that the newest matches a known
 * current total. The tests turn the rows into short texts and compare them with tables of expected
 * rows; the fixed records above all serve the history, the links and the check whether a record
 * may be corrected.
 */
#include "views/discipline/point_ledger.h"

#include <QtTest>

using PointLedger::Entry;
using PointLedger::Kind;

namespace {

// One student's records in every form a record may take, with others' records mixed in.
const char* kRecords = R"([
  {"pending_id":"off_100_point","student_id":1,"student_name":"Ani","student_class":"7A","type":"violation","points":15,"date":"2025-03-01","recorded_at":"2025-03-01T08:00:00"},
  {"pending_id":"off_200_point","student_id":1,"student_name":"Ani","student_class":"7A","type":"reward","points":5,"date":"2025-03-03","recorded_at":"2025-03-03T08:00:00"},
  {"pending_id":"off_150_point","student_id":1,"type":"violation","points":20,"date":"2025-03-02","recorded_at":"2025-03-05T08:00:00"},
  {"pending_id":"off_300_point","student_id":1,"type":"violation","points":-20,"corrects":"off_150_point","date":"2025-03-05","recorded_at":"2025-03-05T09:00:00"},
  {"pending_id":"off_400_point","student_id":1,"type":"violation","points":7,"date":"","recorded_at":"2025-02-01T00:00:00"},
  {"pending_id":"off_401_point","student_id":1,"type":"violation","points":3,"recorded_at":"2025-01-01T00:00:00"},
  {"pending_id":"off_500_point","student_id":"1","student_name":"Ani","student_class":"7A","type":"violation","points":99,"date":"2025-03-01"},
  {"pending_id":"off_600_point","student_name":"Ani","student_class":"7A","type":"violation","points":2,"date":"2025-03-04"},
  {"pending_id":"off_700_point","student_id":null,"student_name":"Ani","student_class":"7B","type":"violation","points":50,"date":"2025-03-04"},
  {"pending_id":"off_800_point","student_id":2,"student_name":"Ani","student_class":"7A","type":"violation","points":40,"date":"2025-03-04"},
  "not a record"
])";

// Records of one day: the time recorded orders them, then the pending id's milliseconds.
const char* kOneDay = R"([
  {"pending_id":"off_30_point","student_id":5,"type":"reward","points":4,"date":"2025-05-02","recorded_at":"2025-05-02T10:00:00"},
  {"pending_id":"off_20_point","student_id":5,"type":"violation","points":10,"date":"2025-05-02","recorded_at":"2025-05-02T09:00:00"},
  {"pending_id":"off_12_point","student_id":5,"type":"violation","points":1,"date":"2025-05-02"},
  {"pending_id":"off_9_point","student_id":5,"type":"violation","points":2,"date":"2025-05-02"},
  {"pending_id":"off_1_point","student_id":5,"type":"violation","points":"banyak","date":"kemarin"}
])";

// K stands for the remaining kind, a correction, which is kept apart from violations even though
// its record has the type "violation".
QString kindLetter(Kind k)
{
    return k == Kind::Violation ? "V" : k == Kind::Reward ? "R" : "K";
}

// "<pending id> <kind> <effect> =<total>" per row, as shown (newest first).
QStringList describe(const std::vector<Entry>& rows)
{
    // The effect is signed: a reward of 5 shows as -5. The total is the sum up to and including
    // that row, so it should be read from the bottom row upwards.
    QStringList out;
    for (const Entry& e : rows)
        out << QString("%1 %2 %3 =%4").arg(e.pendingId, kindLetter(e.kind)).arg(e.effect).arg(e.total);
    return out;
}

} // namespace

// Data slots fill the tables and their namesakes check one row per run; the links test needs no
// table.
class TestPointLedger : public QObject {
    Q_OBJECT
private slots:
    void historyOfAStudent_data()
    {
        QTest::addColumn<QString>("records");
        // Held as JSON text so that the number 1, the text "1" and null stay distinct.
        QTest::addColumn<QString>("studentId"); // JSON text
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("rows");
        // Read from the bottom: 15, +20 = 35, -5 = 30, +2 = 32, -20 = 12, +3 = 15, +7 = 22.
        // off_150 is placed by its date, 2 March, not by its later recording time. The two records
        // without a date come after the dated ones in time, ordered between themselves by the time
        // recorded, although those times are earlier than every date.
        QTest::newRow("by id, and by name and class where a record has no id")
            << kRecords << "1" << "Ani" << "7A"
            << QStringList{"off_400_point V 7 =22",  "off_401_point V 3 =15",   "off_300_point K -20 =12",
                           "off_600_point V 2 =32",  "off_200_point R -5 =30",  "off_150_point V 20 =35",
                           "off_100_point V 15 =15"};
        // Only off_500 has the text id. off_600 has no id and joins through name and class, giving
        // 99 + 2 = 101.
        QTest::newRow("a text id is another student") << kRecords << "\"1\"" << "Ani" << "7A"
                                                      << QStringList{"off_600_point V 2 =101", "off_500_point V 99 =99"};
        QTest::newRow("a student without id: name and class only") << kRecords << "null" << "Ani" << "7B"
                                                                  << QStringList{"off_700_point V 50 =50"};
        // off_600 has no id and so belongs to both students called Ani in 7A. It shares its date
        // with off_800 and neither has a recording time, so the pending id puts it first.
        QTest::newRow("same name, other id: only the record without id is shared")
            << kRecords << "2" << "Ani" << "7A" << QStringList{"off_800_point V 40 =42", "off_600_point V 2 =2"};
        QTest::newRow("no records") << kRecords << "3" << "Zed" << "9A" << QStringList{};
        // An object instead of a list gives an empty history.
        QTest::newRow("not a list") << R"({"pending_id":"x"})" << "1" << "Ani" << "7A" << QStringList{};
        // In time order: off_9, off_12, off_20, off_30, off_1. Records without a recording time
        // come before those with one, and the ids compare as numbers, since as text 12 would
        // precede 9. The unreadable date goes last in time, so it is shown on top. Its points, the
        // word "banyak", count as 10: 9 + 10 = 19.
        QTest::newRow("one day: by time recorded, then by pending id; an odd date last")
            << kOneDay << "5" << "" << ""
            << QStringList{"off_1_point V 10 =19", "off_30_point R -4 =9", "off_20_point V 10 =13",
                           "off_12_point V 1 =3", "off_9_point V 2 =2"};
    }
    void historyOfAStudent()
    {
        QFETCH(QString, records);
        QFETCH(QString, studentId);
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QStringList, rows);
        // The records here hold the ids as JSON values, so the student's id is parsed as well
        // instead of being passed as a QString.
        const auto history = PointLedger::history(json::parse(records.toStdString()),
                                                  json::parse(studentId.toStdString()), name, className);
        QCOMPARE(describe(history), rows);
    }

    // A corrected record knows its correction and the day it was made; the correction knows what it reverses.
    void correctionsAndTheirRecordsKnowEachOther()
    {
        const Json records = json::parse(kRecords);
        const auto rows = PointLedger::history(records, Json(1), "Ani", "7A");
        QStringList links;
        // Only rows linked in either direction are listed, so a link on an unrelated row would add
        // a line and fail the comparison.
        for (const Entry& e : rows)
            if (!e.correctedBy.isEmpty() || !e.corrects.isEmpty())
                links << QString("%1 <- %2 on %3 / corrects %4").arg(e.pendingId, e.correctedBy, e.correctedOn, e.corrects);
        // Newest first, so the correction precedes its record. The day named on the corrected
        // record is the correction's date, 5 March, not its own. Unused links stay empty and leave
        // the double spaces.
        QCOMPARE(links, (QStringList{"off_300_point <-  on  / corrects off_150_point",
                                     "off_150_point <- off_300_point on 2025-03-05 / corrects "}));
    }

    // The totals are moved so the newest ends at the student's current total; what is left is the opening
    // amount (points from before records were kept).
    void alignToTotal_data()
    {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("opening");
        QTest::addColumn<QList<qint64>>("totals");
        // Records, oldest first: +15, -5 (reward), +10: running totals 15, 10, 20 before alignment.
        QTest::newRow("records explain the whole total") << qint64(20) << qint64(0) << QList<qint64>{20, 10, 15};
        // The newest total is 20 and should be 65, so the opening amount is 65 - 20 = 45. Adding
        // it to 20, 10 and 15 gives 65, 55 and 60.
        QTest::newRow("points from before the records") << qint64(65) << qint64(45) << QList<qint64>{65, 55, 60};
        // The opening amount may be negative: 5 - 20 = -15. Totals are shifted without stopping at
        // zero, so the middle one becomes -5.
        QTest::newRow("total below what the records say") << qint64(5) << qint64(-15) << QList<qint64>{5, -5, 0};
    }
    void alignToTotal()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, opening);
        QFETCH(QList<qint64>, totals);
        // These records have no name or class, so the empty texts passed below do not matter and
        // the id alone finds them.
        const Json records = json::parse(R"([
            {"pending_id":"off_1_point","student_id":1,"type":"violation","points":15,"date":"2026-12-01"},
            {"pending_id":"off_2_point","student_id":1,"type":"reward","points":5,"date":"2026-12-02"},
            {"pending_id":"off_3_point","student_id":1,"type":"violation","points":10,"date":"2026-12-03"}])");
        // Not const, because the alignment changes the totals inside these entries and returns
        // only the opening amount.
        auto entries = PointLedger::history(records, Json(1), QString(), QString());
        QCOMPARE(PointLedger::alignToTotal(entries, current), opening);
        QList<qint64> got;
        for (const auto& e : entries)
            got << e.total;
        QCOMPARE(got, totals);
        // With no entries there is nothing to shift, and the whole current total is the opening
        // amount.
        std::vector<PointLedger::Entry> none;
        QCOMPARE(PointLedger::alignToTotal(none, current), current);
    }

    void canCorrect_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("a plain record") << R"({"pending_id":"off_100_point","points":15})" << true;
        // The record needs no points for this check; a usable pending id is enough.
        QTest::newRow("a reward") << R"({"pending_id":"off_200_point","type":"reward"})" << true;
        // Nothing in this record says it was corrected. That is found in the full list, where
        // off_300 names it under "corrects", so the check needs both arguments.
        QTest::newRow("corrected already") << R"({"pending_id":"off_150_point"})" << false;
        // A correction cannot be corrected in turn.
        QTest::newRow("a correction") << R"({"pending_id":"off_300_point","corrects":"off_150_point"})" << false;
        // A correction points to its record by pending id, so a missing, empty or non-text id is
        // refused, as is a value that is not an object.
        QTest::newRow("no pending id") << R"({"points":15})" << false;
        QTest::newRow("an empty pending id") << R"({"pending_id":""})" << false;
        QTest::newRow("a number as pending id") << R"({"pending_id":100})" << false;
        QTest::newRow("not an object") << R"("off_100_point")" << false;
    }
    void canCorrect()
    {
        QFETCH(QString, record);
        QFETCH(bool, allowed);
        QCOMPARE(PointLedger::canCorrect(json::parse(record.toStdString()), json::parse(kRecords)), allowed);
    }
};

// Supplies main without a GUI, which makes this test a separate program; the generated .moc must
// follow the class it describes.
QTEST_GUILESS_MAIN(TestPointLedger)
#include "test_point_ledger.moc"
