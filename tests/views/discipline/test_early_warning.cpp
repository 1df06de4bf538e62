/*
 * Checks the early-warning rules for students nearing a warning-letter level or collecting
 * violations quickly. Several tests come in pairs: a data function fills a table of named cases,
 * and the slot of the same name without the suffix runs once per row. JSON built by the two
 * helpers goes through the rule functions directly, through an offline store in a temporary
 * folder, or through the radar's view state. The surge and radar tests share one fixed list of
 * students and pass the current day as an argument, so their results do not depend on the clock.
 * Expected values are compact texts or numbers, where 0 or an empty text stands for nothing found.
 */
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "views/discipline/early_warning.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace EarlyWarning;

namespace {

Json j(const char* text)
{
    return json::parse(text);
}

// One point record; `extra` holds keys to add or to override (a null value removes the key).
Json record(const char* pendingId, Json studentId, const char* name, const char* cls, const char* type,
            int points, const char* date, const char* extra = "{}")
{
    // The time recorded is built from the date argument, so an empty date gives "T08:00:00". A
    // date changed later through `extra` leaves this field as it was, which lets a case break the
    // date while a plausible recording time stays in the record.
    Json r = {{"pending_id", pendingId},
              {"student_id", studentId},
              {"student_name", name},
              {"student_class", cls},
              {"type", type},
              {"points", points},
              {"notes", "catatan"},
              {"date", date},
              {"counselor", "Bu Sari"},
              {"recorded_at", std::string(date) + "T08:00:00"}};
    // Kept in a named object because items() only refers to it. Looping over the items of a
    // temporary would, before C++23, read an object already destroyed.
    const Json changes = j(extra);
    for (const auto& [key, value] : changes.items()) {
        // Null means removal only here. A null passed as the studentId argument stays in the
        // record as a null value, so the cases can tell a null id from a missing one.
        if (value.is_null())
            r.erase(key);
        else
            r[key] = value;
    }
    return r;
}

// The rows differ on purpose: a number id, a text id, no id at all, and a class stored under
// "class" instead of "class_name". Changing a total or the order affects several tests: surges are
// named through their position in this list, and the radar test relies on Budi being 3 points
// below 50 and Dewi 10 below 30.
const Json kAtRisk = j(R"([
    {"student_id":1,"name":"Ani","class_name":"7A","total_points":12},
    {"student_id":"s-2","name":"Budi","class_name":"8B","total_points":47},
    {"name":"Citra","class_name":"9C","total_points":5},
    {"student_id":4,"name":"Dewi","class":"7B","total_points":20}
])");

// "Ani:3 Budi:4" for the surges found, by name in list order.
QString describe(const std::vector<Surge>& found)
{
    // Positions are looked up in kAtRisk, so this works only for surges that were searched in that
    // same list.
    QStringList out;
    for (const Surge& s : found)
        out << QStringLiteral("%1:%2")
                   .arg(json::qs(kAtRisk[size_t(s.position)]["name"].get<std::string>()))
                   .arg(s.violations);
    // With no surges the joined text is empty, which is what the cases without a surge expect.
    return out.join(' ');
}

} // namespace

// Qt Test runs the private slots as tests, except those ending in _data, which supply the rows for
// their namesake. A new test therefore has to be declared among these slots to run.
class TestEarlyWarning : public QObject {
    Q_OBJECT
private slots:
    // The levels are 30, 50 and 75. A level is approached when it lies above the total by at least
    // 1 and at most N points, so the distance N is included and a level already reached is not.
    void approachedLevel_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("near");
        QTest::addColumn<int>("expected"); // 0: nothing approached
        QTest::newRow("one point below SP-1") << qint64(29) << 5 << 30;
        QTest::newRow("exactly N below SP-1") << qint64(25) << 5 << 30;
        QTest::newRow("N+1 below SP-1") << qint64(24) << 5 << 0;
        QTest::newRow("exactly at SP-1, SP-2 far") << qint64(30) << 5 << 0;
        // At 30 the first level is already reached, so the next one is measured: 50 - 30 = 20,
        // which equals N and still counts.
        QTest::newRow("exactly at SP-1, SP-2 within a wide N") << qint64(30) << 20 << 50;
        // At 29 the next level is 30, one point away, and it is the one reported. The level at 50
        // is 21 points away and would miss N by one.
        QTest::newRow("one over SP-1, SP-2 just out of a wide N") << qint64(29) << 20 << 30;
        QTest::newRow("one point below SP-2") << qint64(49) << 5 << 50;
        QTest::newRow("exactly at SP-2") << qint64(50) << 5 << 0;
        QTest::newRow("exactly N below SP-3") << qint64(70) << 5 << 75;
        QTest::newRow("N+1 below SP-3") << qint64(69) << 5 << 0;
        QTest::newRow("exactly at SP-3") << qint64(75) << 5 << 0;
        // No level lies above 75, so even a huge distance finds nothing.
        QTest::newRow("exactly at SP-3, any N") << qint64(75) << 1000 << 0;
        QTest::newRow("above SP-3") << qint64(90) << 1000 << 0;
        // Negative totals are measured like others: 30 - (-10) = 40, exactly N.
        QTest::newRow("below zero, wide N") << qint64(-10) << 40 << 30;
        // With N at 0 even a total one point short is not reported, and a reached level never
        // counts as approached, so 0 switches the notice off.
        QTest::newRow("N of zero") << qint64(29) << 0 << 0;
    }
    void approachedLevel()
    {
        // The fetched names and types must match the columns exactly; qint64 in the table and int
        // here would fail the test at run time.
        QFETCH(qint64, total);
        QFETCH(int, near);
        QFETCH(int, expected);
        // No level is 0, so 0 can stand for an empty result without hiding a real one.
        QCOMPARE(approachedThreshold(total, near).value_or(0), expected);
    }

    void labels()
    {
        // The letter number in the text follows from the threshold: 30, 50 and 75 give SP-1, SP-2
        // and SP-3.
        const struct {
            int threshold;
            const char* text;
        } cases[] = {{30, "Menjelang SP-1 (30)"}, {50, "Menjelang SP-2 (50)"}, {75, "Menjelang SP-3 (75)"}};
        for (const auto& c : cases)
            QCOMPARE(approachLabel(c.threshold), QString::fromUtf8(c.text));
        // The count of violations comes first and the window in days second; both are ints, so
        // swapped arguments would still compile.
        QCOMPARE(surgeLabel(4, 30), QString("Lonjakan: 4 pelanggaran / 30 hari"));
        QCOMPARE(dashboardLine(2), QString("Menjelang SP: 2 siswa"));
    }

    // Rows read as the radar reads them: totals from either key and from numeric texts, non-rows skipped.
    void approachingRows()
    {
        // With N at 5, A is 4 below 50, B's 28.6 is close below 30, and E is 2 below 75. C sits
        // exactly on 50 with 75 out of reach, and D has no total, so neither is found.
        const Json rows = j(R"([
            {"student_id":1,"name":"A","total_points":46},
            "not a row",
            {"student_id":2,"name":"B","points":"28.6"},
            {"student_id":3,"name":"C","total_points":50},
            {"student_id":4,"name":"D"},
            {"student_id":5,"name":"E","total_points":73}
        ])");
        QList<std::pair<int, int>> found;
        for (const Approach& a : approaching(rows, 5))
            found << std::pair{a.position, a.threshold};
        // Positions count the skipped text too, so B is at 2, not 1. They index the original list,
        // not the list of usable rows. The extra parentheses keep the commas inside the braces
        // from splitting the macro's arguments.
        QCOMPARE(found, (QList<std::pair<int, int>>{{0, 50}, {2, 30}, {5, 75}}));
        // Something other than a list gives an empty result.
        QVERIFY(approaching(Json::object(), 5).empty());
    }

    // A reward lowers the running total; a student pushed over a level and rewarded back below it
    // approaches that level again.
    void aRewardBringsAStudentBackBelowALevel()
    {
        // Declared before the store, so it is destroyed after it: the folder stays in place for as
        // long as the store lives.
        QTemporaryDir tmp;
        OfflineStore store(tmp.path());
        PulledData pulled;
        pulled.atRisk = j(R"([{"student_id":7,"name":"Gita","class_name":"8C","total_points":44}])");
        // The pulled list has to be saved before points are added, because the later steps change
        // the total of this student.
        await(store.savePulledData(pulled));
        // QVERIFY returns from the function it stands in, here the lambda. A failed save is
        // recorded as a failure, but the surrounding test goes on to its next line.
        auto point = [&](const char* type, int points) {
            QVERIFY(await(store.addLocalPoint(Json{{"student_id", 7},
                                                   {"student_name", "Gita"},
                                                   {"student_class", "8C"},
                                                   {"type", type},
                                                   {"points", points},
                                                   {"notes", "x"}})));
        };
        // From 44 the total runs 46, 51, 48, 38. At 46 the level 50 is 4 away; at 51 it is passed
        // and 75 is 24 away; at 48 it is 2 away again; at 38 it is 12 away and out of reach.
        const struct {
            const char* type;
            int points;
            int expected;
        } steps[] = {{"violation", 2, 50}, {"violation", 5, 0}, {"reward", 3, 50}, {"reward", 10, 0}};
        // The starting total of 44 is 6 below 50, one more than N, so the first approach must come
        // from the first step.
        QCOMPARE(approachedThreshold(DisciplineRules::totalPoints(store.atRisk()[0]), 5).value_or(0), 0);
        for (const auto& step : steps) {
            point(step.type, step.points);
            // The list is read again after every step, since the total under test is the one the
            // store keeps after adding the point.
            const auto found = approaching(store.atRisk(), 5);
            QCOMPARE(found.empty() ? 0 : found.front().threshold, step.expected);
        }
    }

    void surgesFromRecords_data()
    {
        QTest::addColumn<Json>("records");
        QTest::addColumn<int>("violations");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("expected");
        // Today is 2026-03-31: a window of 30 days starts on 2026-03-02.
        auto ani = [](const char* id, const char* date, const char* extra = "{}") {
            // A 5-point violation matched by number id, so a case spells out only the date and
            // what differs.
            return record(id, 1, "Ani", "7A", "violation", 5, date, extra);
        };
        // Braces around several JSON objects build a list of records. All cases without a surge
        // leave fewer than the required number countable, often exactly one short, so one record
        // wrongly counted would show.
        QTest::newRow("three within the window")
            << Json{ani("p1", "2026-03-31"), ani("p2", "2026-03-15"), ani("p3", "2026-03-02")} << 3 << 30
            << "Ani:3";
        // 1 March is the 31st day counting back from today, so two records remain and the minimum
        // of 3 is missed.
        QTest::newRow("first day of the window counts, the day before does not")
            << Json{ani("p1", "2026-03-31"), ani("p2", "2026-03-15"), ani("p3", "2026-03-01")} << 3 << 30
            << "";
        QTest::newRow("a date after today does not count")
            << Json{ani("p1", "2026-03-31"), ani("p2", "2026-03-15"), ani("p3", "2026-04-01")} << 3 << 30
            << "";
        // The minimum only decides whether there is a surge; the number reported is the full
        // count. Two records on the same day count separately.
        QTest::newRow("four are reported as four") << Json{ani("p1", "2026-03-31"), ani("p2", "2026-03-31"),
                                                           ani("p3", "2026-03-10"), ani("p4", "2026-03-03")}
                                                   << 3 << 30 << "Ani:4";
        QTest::newRow("a date with a time counts")
            << Json{ani("p1", "2026-03-31T07:15:00"), ani("p2", "2026-03-15"), ani("p3", "2026-03-02")} << 3
            << 30 << "Ani:3";
        // Only p1 and p2 count. Rolled over, 30 February would become 2 March, just inside the
        // window, so it must be refused rather than adjusted. p7 and p8 keep a recording time
        // inside the window, which shows that it does not replace a missing or non-text date.
        QTest::newRow("records without a usable date do not count")
            << Json{ani("p1", "2026-03-31"),
                    ani("p2", "2026-03-15"),
                    ani("p3", ""),
                    ani("p4", "kemarin"),
                    ani("p5", "2026-02-30"),
                    ani("p6", "2026-03-2"),
                    ani("p7", "2026-03-20", R"({"date":null})"),
                    ani("p8", "2026-03-20", R"({"date":20260320})")}
            << 3 << 30 << "";
        // p4 takes out p2 and does not count itself, leaving p1 and p3. Skipping only the negative
        // record would leave three and a false surge.
        QTest::newRow("a corrected violation does not count, nor its correction")
            << Json{ani("p1", "2026-03-31"), ani("p2", "2026-03-15"), ani("p3", "2026-03-10"),
                    record("p4", 1, "Ani", "7A", "violation", -5, "2026-03-31",
                           R"({"corrects":"p2","notes":"Koreksi: salah"})")}
            << 3 << 30 << "";
        QTest::newRow("a correction of another student's record leaves these")
            << Json{ani("p1", "2026-03-31"), ani("p2", "2026-03-15"), ani("p3", "2026-03-10"),
                    record("p4", 4, "Dewi", "7B", "violation", -5, "2026-03-31", R"({"corrects":"p9"})")}
            << 3 << 30 << "Ani:3";
        // p3 has positive points and a date in the window; the "corrects" key alone excludes it,
        // even though p0 is not in the list.
        QTest::newRow("a record that corrects something is no violation, whatever its sign")
            << Json{ani("p1", "2026-03-31"), ani("p2", "2026-03-15"),
                    ani("p3", "2026-03-10", R"({"corrects":"p0"})")}
            << 3 << 30 << "";
        // The type is compared exactly, so "Violation" with a capital is not counted either. Only
        // p1 and p2 remain.
        QTest::newRow("rewards and points of zero or below do not count")
            << Json{ani("p1", "2026-03-31"),
                    ani("p2", "2026-03-15"),
                    record("p3", 1, "Ani", "7A", "reward", 10, "2026-03-20"),
                    ani("p4", "2026-03-20", R"({"points":0})"),
                    ani("p5", "2026-03-20", R"({"points":-5})"),
                    ani("p6", "2026-03-20", R"({"type":"Violation"})")}
            << 3 << 30 << "";
        // Name and class equal Ani's row, yet nothing matches: once both sides have an id, the ids
        // decide and their JSON types must agree.
        QTest::newRow("a text id does not match a number id")
            << Json{record("p1", "1", "Ani", "7A", "violation", 5, "2026-03-31"),
                    record("p2", "1", "Ani", "7A", "violation", 5, "2026-03-30"),
                    record("p3", "1", "Ani", "7A", "violation", 5, "2026-03-29")}
            << 3 << 30 << "";
        QTest::newRow("a text id matches the same text id")
            << Json{record("p1", "s-2", "B", "-", "violation", 5, "2026-03-31"),
                    record("p2", "s-2", "B", "-", "violation", 5, "2026-03-30"),
                    record("p3", "s-2", "B", "-", "violation", 5, "2026-03-29")}
            << 3 << 30 << "Budi:3";
        QTest::newRow("matching ids win over a differing name")
            << Json{ani("p1", "2026-03-31", R"({"student_name":"Ani L."})"), ani("p2", "2026-03-30"),
                    ani("p3", "2026-03-29", R"({"student_class":"8A"})")}
            << 3 << 30 << "Ani:3";
        // p1 carries Ani's name and class but the id 2, so only two records are hers.
        QTest::newRow("differing ids are not matched by name")
            << Json{ani("p1", "2026-03-31", R"({"student_id":2})"), ani("p2", "2026-03-30"),
                    ani("p3", "2026-03-29")}
            << 3 << 30 << "";
        // When the row has no id, the ids on the records are ignored, so 33, null and 34 all count
        // for Citra. p4 differs in letter case and p5 in class, which leaves three.
        QTest::newRow("without an id on the row: exact name and class")
            << Json{record("p1", 33, "Citra", "9C", "violation", 5, "2026-03-31"),
                    record("p2", nullptr, "Citra", "9C", "violation", 5, "2026-03-30"),
                    record("p3", 34, "Citra", "9C", "violation", 5, "2026-03-29"),
                    record("p4", 35, "citra", "9C", "violation", 5, "2026-03-28"),
                    record("p5", 36, "Citra", "9D", "violation", 5, "2026-03-27")}
            << 3 << 30 << "Citra:3";
        // p1 has a null id and p2 has no id key; both fall back to name and class, where Dewi's
        // class comes from "class". p3 matches by id.
        QTest::newRow("without an id on the record: name and the row's other class key")
            << Json{record("p1", nullptr, "Dewi", "7B", "violation", 5, "2026-03-31"),
                    record("p2", nullptr, "Dewi", "7B", "violation", 5, "2026-03-30",
                           R"({"student_id":null})"),
                    record("p3", 4, "Dewi", "7B", "violation", 5, "2026-03-29")}
            << 3 << 30 << "Dewi:3";
        // Seven days ending on 31 March start on 25 March. Both of Ani's records fall inside,
        // while Budi's of 24 March is a day early and leaves him with one.
        QTest::newRow("settings: two in a week")
            << Json{ani("p1", "2026-03-31"), ani("p2", "2026-03-25"),
                    record("p3", "s-2", "B", "-", "violation", 5, "2026-03-31"),
                    record("p4", "s-2", "B", "-", "violation", 5, "2026-03-24")}
            << 2 << 7 << "Ani:2";
    }
    void surgesFromRecords()
    {
        QFETCH(Json, records);
        QFETCH(int, violations);
        QFETCH(int, days);
        QFETCH(QString, expected);
        Settings settings;
        settings.surgeViolations = violations;
        settings.surgeDays = days;
        // The day is passed in rather than taken from the clock; the dates in the table hold only
        // for this one.
        QCOMPARE(describe(surges(kAtRisk, records, settings, QDate(2026, 3, 31))), expected);
    }

    void settingsAsStored_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QList<int>>("expected"); // near, surge violations, surge days
        // Expected defaults are read from a fresh Settings, so changing a default value does not
        // break these cases.
        const Settings d;
        const QList<int> defaults{d.nearPoints, d.surgeViolations, d.surgeDays};
        QTest::newRow("nothing stored") << QVariantMap{} << defaults;
        QTest::newRow("all set") << QVariantMap{{kNearPointsKey, 8},
                                                {kSurgeViolationsKey, 4},
                                                {kSurgeDaysKey, 14}}
                                 << QList<int>{8, 4, 14};
        // Texts are read as numbers with spaces around them ignored. Zero is a valid distance,
        // unlike a zero count of violations in the next case.
        QTest::newRow("texts as an ini file holds them")
            << QVariantMap{{kNearPointsKey, " 0 "}, {kSurgeViolationsKey, "2"}, {kSurgeDaysKey, "7"}}
            << QList<int>{0, 2, 7};
        // Each unusable value falls back to its own default: a negative distance, a count of zero
        // and a word.
        QTest::newRow("out of range or not a number")
            << QVariantMap{{kNearPointsKey, -1}, {kSurgeViolationsKey, 0}, {kSurgeDaysKey, "sebulan"}}
            << defaults;
    }
    void settingsAsStored()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QList<int>, expected);
        QTemporaryDir tmp;
        const QString path = tmp.filePath("settings.ini");
        {
            // The block ends the writer's life before the reader opens the file, because QSettings
            // writes pending changes at the latest when it is destroyed.
            QSettings writer(path, QSettings::IniFormat);
            for (auto it = stored.begin(); it != stored.end(); ++it)
                writer.setValue(it.key(), it.value());
        }
        const QSettings reader(path, QSettings::IniFormat);
        const Settings s = readSettings(reader);
        QCOMPARE((QList<int>{s.nearPoints, s.surgeViolations, s.surgeDays}), expected);
    }

    void recordsOfTheDatabase()
    {
        // Null and an object both become an empty list, so callers can loop over the result
        // without checking; a real list comes back unchanged.
        QCOMPARE(pointRecords(Json()), Json::array());
        QCOMPARE(pointRecords(j(R"({"a":1})")), Json::array());
        const Json kept = j(R"([{"pending_id":"off_1_point"}])");
        QCOMPARE(pointRecords(kept), kept);
    }

    // The highest warning letter due at a row's total and missing from the register for that student is named
    // on the row; a letter made for another student does not count.
    void missingWarningLetters_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString budi = R"({"student_id":7,"name":"Budi","class_name":"8B","total_points":%1})";
        auto letter = [](const char* student, int stage) {
            // The student's keys replace %1 first, then the stage fills both places marked %2, the
            // id and "sp_stage".
            return QStringLiteral(R"({"id":"r%2","type":"surat_panggilan","sp_stage":%2,%1})").arg(student).arg(stage);
        };
        // This letter and the next differ only in the student id, so name and class alone must not
        // tie a letter to a student who has an id.
        const QString own = letter(R"("student_id":7,"student_name":"Budi","student_class":"8B")", 2);
        const QString other = letter(R"("student_id":8,"student_name":"Budi","student_class":"8B")", 2);
        QTest::newRow("below the first level") << budi.arg(29) << "[]" << "";
        QTest::newRow("exactly at SP-1, no letter") << budi.arg(30) << "[]" << "SP-1 belum diterbitkan";
        QTest::newRow("SP-2 due, none made") << budi.arg(55) << "[]" << "SP-2 belum diterbitkan";
        const QString ownFirst = letter(R"("student_id":7,"student_name":"Budi","student_class":"8B")", 1);
        // At 55 the letters for 30 and 50 are due and both exist; the one for 75 is not due yet.
        QTest::newRow("SP-1 and SP-2 made for the student") << budi.arg(55) << "[" + ownFirst + "," + own + "]" << "";
        // Each stage is a letter of its own: an SP-2 does not stand in for the SP-1 never sent.
        QTest::newRow("only SP-2 made") << budi.arg(55) << "[" + own + "]" << "SP-1 belum diterbitkan";
        QTest::newRow("SP-2 made for another Budi") << budi.arg(55) << "[" + other + "]" << "SP-2 belum diterbitkan";
        // At 80 all three letters are due. SP-1 and SP-3 are missing, and the higher one is named.
        QTest::newRow("SP-3 due, only SP-2 made") << budi.arg(80) << "[" + own + "]" << "SP-3 belum diterbitkan";
        // A register that is not a list counts as holding no letters.
        QTest::newRow("register not a list") << budi.arg(55) << R"({"x":1})" << "SP-2 belum diterbitkan";
    }
    void missingWarningLetters()
    {
        QFETCH(QString, row);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // Json::array makes the list explicit; plain braces around a single value can be taken as
        // a copy of that value.
        const Json atRisk = Json::array({json::parse(row.toStdString())});
        // The warnings run parallel to the rows, so there has to be one entry per row before the
        // call, which fills them in place.
        std::vector<RibbonDisciplineViewState::RowWarning> warnings(1);
        addMissingLetters(warnings, atRisk, json::parse(stored.toStdString()));
        QCOMPARE(warnings[0].missingLetter, expected);
    }

    // The radar's filter keeps the rows the warnings say approach a level; the warnings ride on the rows.
    void radarFilterFollowsTheWarnings()
    {
        const Json records = Json{record("p1", "s-2", "Budi", "8B", "violation", 5, "2026-03-31"),
                                  record("p2", "s-2", "Budi", "8B", "violation", 5, "2026-03-30"),
                                  record("p3", "s-2", "Budi", "8B", "violation", 5, "2026-03-02")};
        RibbonDisciplineViewState state;
        // With the default settings only Budi approaches a level, at 47 of 50, and his three
        // records reach the default surge minimum, the last one on the first day of the window.
        state.setAtRisk(kAtRisk, radarWarnings(kAtRisk, records, Settings{}, QDate(2026, 3, 31)));
        QCOMPARE(state.radarRows().size(), size_t(4));
        // Both filters apply together, and Budi passes both. Dewi's 20 points are 10 short of 30,
        // beyond the default distance.
        state.filterBySanctionStage(20);
        state.setNearThresholdOnly(true);
        QCOMPARE(state.radarRows().size(), size_t(1));
        const auto& budi = state.radarRows().front();
        QCOMPARE(budi.name, QString("Budi"));
        QCOMPARE(budi.warning.approaching.value_or(0), 50);
        QCOMPARE(budi.warning.surgeViolations, 3);
        QCOMPARE(budi.warning.surgeDays, 30);
        // A wider distance brings Ani (12) and Citra (5) no closer than 18 and 25 points, Dewi (20)
        // within 10.
        Settings wide;
        wide.nearPoints = 10;
        // New rows and warnings replace the old ones while the filter for approaching students
        // stays on, so the list below is still filtered.
        state.setAtRisk(kAtRisk, radarWarnings(kAtRisk, records, wide, QDate(2026, 3, 31)));
        state.clearThreshold();
        QStringList names;
        for (const auto& r : state.radarRows())
            names << r.name;
        QCOMPARE(names, (QStringList{"Budi", "Dewi"}));
        // Opening the filter from elsewhere drops a threshold that would hide some of them.
        state.filterBySanctionStage(30);
        // Starts from another tab with a threshold set, so the next call has to change the tab and
        // the threshold as well as the filter.
        state.setSubTab(RibbonDisciplineViewState::Catalog);
        state.showNearThreshold();
        QCOMPARE(state.subTab(), int(RibbonDisciplineViewState::Radar));
        QCOMPARE(state.threshold(), 0);
        QCOMPARE(state.radarRows().size(), size_t(2));
        // All four rows return, which also shows that no threshold is left behind.
        state.setNearThresholdOnly(false);
        QCOMPARE(state.radarRows().size(), size_t(4));
    }
};

QTEST_GUILESS_MAIN(TestEarlyWarning)
#include "test_early_warning.moc"
