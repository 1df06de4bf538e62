/*
 * Checks the discipline rules and the radar and catalog state in RibbonDisciplineViewState,
 * without drawing anything. JSON text is parsed into rows or students and handed to the rule
 * functions or to a state object, and the results are compared with fixed values and Indonesian
 * texts. The radar tests share one fixture whose array positions serve as expected values, and the
 * catalog tests share one list of codes in catalog order. Each state object is created inside the
 * test that uses it, so no filter carries over between tests or data rows. Most checks are tables:
 * a slot ending in _data fills rows, and the slot with the same name without that ending runs once
 * per row.
 */
#include "views/discipline/ribbon_discipline_view_state.h"

#include <QSignalSpy>
#include <QtTest>

using namespace DisciplineRules;
using Level = WarningLevel;

// Test table columns store their values through Qt's metatype system, so these types must be
// declared at global scope before the first addColumn or QFETCH that names them.
Q_DECLARE_METATYPE(DisciplineRules::WarningLevel)
Q_DECLARE_METATYPE(DisciplineRules::Tone)
Q_DECLARE_METATYPE(RibbonDisciplineViewState::RadarEmpty)

namespace {

Json j(const char* text)
{
    return json::parse(text);
}

// Radar rows: levels on both sides of every bound, a negative total, odd keys, a text that is no row.
Json radarFixture()
{
    // Tests refer to these rows by array index, counted from 0, and the text at index 5 takes up a
    // number too. Inserting or reordering an entry shifts the expected positions in the radar
    // tests. Index 3 carries its values under "class" and "points"; index 7 has neither a class
    // nor a total.
    return j(R"([
        {"student_id":1,"name":"Ani Lestari","class_name":"7A","total_points":29},
        {"student_id":2,"name":"Budi Santoso","class_name":"8B","total_points":30},
        {"student_id":3,"name":"Citra","class_name":"9C","total_points":50},
        {"student_id":4,"name":"Dewi 8","class":"7B","points":80},
        {"student_id":5,"name":"Eko","class_name":"8A","total_points":-12},
        "not a row",
        {"student_id":6,"class_name":"8C","total_points":75},
        {"student_id":7,"name":"Fajar"}
    ])");
}

// Collects the index each visible row had in the collection handed in, not its place in the
// filtered list. Comparing these shows both which rows survived and that their order was kept.
QList<int> positions(const RibbonDisciplineViewState& state)
{
    QList<int> out;
    for (const auto& r : state.radarRows())
        out << r.position;
    return out;
}

// Keeps the order of the rules, so a comparison of codes fails on a reordered catalog as well as
// on a wrong selection.
QStringList codes(const std::vector<Rule>& rules)
{
    QStringList out;
    for (const auto& r : rules)
        out << r.code;
    return out;
}

// Catalog order matters here: ruleTexts picks rules by index, where 0 is VIO-K-01, 4 is VIO-R-01
// and 5 is REW-P-01.
const QStringList kAllCodes = {"VIO-K-01", "VIO-K-02", "VIO-J-01", "VIO-J-02",
                               "VIO-R-01", "REW-P-01", "REW-P-02", "REW-K-01"};

} // namespace

// Qt Test finds the tests through the private slots and pairs data with test by name. Renaming a
// test without its _data slot leaves QFETCH with no data to fetch.
class TestDisciplineState : public QObject {
    Q_OBJECT
private slots:
    // The rows sit on both sides of each bound. 30, 50 and 75 already belong to the higher level,
    // while 29, 49 and 74 still belong to the lower one.
    void warningLevels_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Tone>("tone");
        // Rewards can push a total below zero, and such a total stays in the lowest level. The
        // qint64 casts are needed because a test row must supply exactly the column's type; a
        // plain int would be rejected when the row is filled.
        QTest::newRow("negative after rewards") << qint64(-40) << "Pantauan Awal" << Tone::Purple;
        QTest::newRow("zero") << qint64(0) << "Pantauan Awal" << Tone::Purple;
        QTest::newRow("29") << qint64(29) << "Pantauan Awal" << Tone::Purple;
        QTest::newRow("30") << qint64(30) << "Waspada (SP-1)" << Tone::Amber;
        QTest::newRow("49") << qint64(49) << "Waspada (SP-1)" << Tone::Amber;
        QTest::newRow("50") << qint64(50) << "Peringatan (SP-2)" << Tone::DeepOrange;
        QTest::newRow("74") << qint64(74) << "Peringatan (SP-2)" << Tone::DeepOrange;
        QTest::newRow("75") << qint64(75) << "Siaga Merah (SP-3)" << Tone::Red;
        QTest::newRow("far above") << qint64(1000) << "Siaga Merah (SP-3)" << Tone::Red;
    }
    void warningLevels()
    {
        QFETCH(qint64, total);
        QFETCH(QString, label);
        QFETCH(Tone, tone);
        // Label and tone are both read from this one level, so a row fails if either of them stops
        // matching the bounds.
        const Level level = warningLevel(total);
        QCOMPARE(warningLabel(level), label);
        QCOMPARE(warningTone(level), tone);
    }

    void readingAtRiskRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        // The class exists in two forms: the shown one, where a missing class becomes "-", and the
        // searched one, where it stays empty.
        QTest::addColumn<QString>("searchClass");
        QTest::addColumn<qint64>("studentId"); // -1: none
        QTest::newRow("desk row") << R"({"student_id":4,"name":"Ani","class_name":"7A","total_points":55})" << qint64(55)
                                  << "Ani" << "7A" << "7A" << qint64(4);
        QTest::newRow("points when total_points is missing") << R"({"points":20,"class":"8B"})" << qint64(20) << "Siswa"
                                                             << "8B" << "8B" << qint64(-1);
        // A null counts as missing, so the total comes from "points". Text that cannot be read
        // does not count as missing: in the "abc" row below, the total is 0 although "points"
        // holds 9.
        QTest::newRow("null total falls back to points") << R"({"total_points":null,"points":7})" << qint64(7) << "Siswa"
                                                         << "-" << "" << qint64(-1);
        QTest::newRow("nothing: 0, Siswa, -") << "{}" << qint64(0) << "Siswa" << "-" << "" << qint64(-1);
        QTest::newRow("class_name before class") << R"({"class_name":"9A","class":"9B"})" << qint64(0) << "Siswa" << "9A"
                                                 << "9A" << qint64(-1);
        // Rounding happens before the level is chosen, so 29.5 becomes 30 and thereby reaches the
        // SP-1 bound.
        QTest::newRow("backend real rounds") << R"({"total_points":29.5})" << qint64(30) << "Siswa" << "-" << ""
                                             << qint64(-1);
        // Numbers may arrive as text: blanks around the total are ignored, and the id "12" is read
        // as 12.
        QTest::newRow("backend text total") << R"({"total_points":" 45 ","student_id":"12"})" << qint64(45) << "Siswa"
                                            << "-" << "" << qint64(12);
        QTest::newRow("unreadable total is 0, not points") << R"({"total_points":"abc","points":9})" << qint64(0)
                                                           << "Siswa" << "-" << "" << qint64(-1);
        QTest::newRow("number as name") << R"({"name":123,"total_points":-5})" << qint64(-5) << "123" << "-" << ""
                                        << qint64(-1);
    }
    void readingAtRiskRows()
    {
        QFETCH(QString, row);
        QFETCH(qint64, total);
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, searchClass);
        QFETCH(qint64, studentId);
        const Json r = json::parse(row.toStdString());
        QCOMPARE(totalPoints(r), total);
        QCOMPARE(rowName(r), name);
        QCOMPARE(rowClass(r), className);
        QCOMPARE(rowSearchClass(r), searchClass);
        // A missing id is folded into -1 so that one column can express both cases. No data row
        // may therefore use -1 as a real id.
        QCOMPARE(rowStudentId(r).value_or(-1), studentId);
    }

    void radarFilter_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<RibbonDisciplineViewState::RadarEmpty>("empty");
        using E = RibbonDisciplineViewState::RadarEmpty;
        // Index 5 is absent because the text entry is dropped, yet the rows behind it keep 6 and
        // 7. Positions must not be renumbered after dropping or filtering.
        QTest::newRow("no filter: every row, stored order") << 0 << "" << QList<int>{0, 1, 2, 3, 4, 6, 7} << E::None;
        // The bound is inclusive: index 1 stands at exactly 30 and stays, while index 0 with 29 is
        // out.
        QTest::newRow("SP-1 from exactly 30") << 30 << "" << QList<int>{1, 2, 3, 6} << E::None;
        QTest::newRow("SP-2") << 50 << "" << QList<int>{2, 3, 6} << E::None;
        QTest::newRow("SP-3") << 75 << "" << QList<int>{3, 6} << E::None;
        // Threshold and search must both hold. From 50 upward remain indexes 2, 3 and 6; "8" then
        // matches "Dewi 8" by name and "8C" by class, while Citra in 9C drops out.
        QTest::newRow("threshold 50 and \"8\": name or class") << 50 << "8" << QList<int>{3, 6} << E::None;
        QTest::newRow("search by class, any case") << 0 << "8b" << QList<int>{1} << E::None;
        QTest::newRow("search by name, any case") << 0 << "BUDI" << QList<int>{1} << E::None;
        QTest::newRow("search reads class when class_name is missing") << 0 << "7b" << QList<int>{3} << E::None;
        QTest::newRow("the shown \"-\" of a missing class is not searched") << 0 << "-" << QList<int>{} << E::NoMatch;
        // Index 7 would show "Siswa" as its name, and the search reads the same fallback. The
        // class behaves differently, since its "-" is not searched.
        QTest::newRow("a missing name reads \"Siswa\", as shown") << 0 << "siswa" << QList<int>{6} << E::None;
        QTest::newRow("no match") << 0 << "zzz" << QList<int>{} << E::NoMatch;
        QTest::newRow("threshold above everyone") << 200 << "" << QList<int>{} << E::NoMatch;
        // Index 4 has -12 points, so treating -5 as a real bound would remove it. It stays because
        // a threshold below zero switches the filter off.
        QTest::newRow("negative threshold is no threshold") << -5 << "" << QList<int>{0, 1, 2, 3, 4, 6, 7} << E::None;
        // The leading blank is part of the search text, and no name or class in the fixture
        // contains " eko".
        QTest::newRow("search is not trimmed") << 0 << " eko" << QList<int>{} << E::NoMatch;
    }
    void radarFilter()
    {
        QFETCH(int, threshold);
        QFETCH(QString, search);
        QFETCH(QList<int>, expected);
        QFETCH(RibbonDisciplineViewState::RadarEmpty, empty);
        RibbonDisciplineViewState state;
        state.setAtRisk(radarFixture());
        state.filterBySanctionStage(threshold);
        state.setSearchText(search);
        QCOMPARE(positions(state), expected);
        QCOMPARE(state.radarEmpty(), empty);
    }

    // Separates a collection without rows from filters that hide every row, since each case shows
    // its own title and hint.
    void radarWithoutRecordsSaysSo()
    {
        RibbonDisciplineViewState state;
        state.setAtRisk(Json::array());
        using E = RibbonDisciplineViewState::RadarEmpty;
        QCOMPARE(state.radarEmpty(), E::NoRecords);
        QCOMPARE(RibbonDisciplineViewState::emptyTitle(E::NoRecords),
                 QString("Tidak ada siswa berstatus pantauan khusus (At-Risk)."));
        QCOMPARE(RibbonDisciplineViewState::emptyHint(E::NoRecords),
                 QString("Seluruh siswa tertib dan berada dalam batas poin aman."));
        QCOMPARE(RibbonDisciplineViewState::emptyTitle(E::NoMatch),
                 QString("Tidak ada siswa yang sesuai pencarian atau batas poin."));
        QCOMPARE(RibbonDisciplineViewState::emptyHint(E::NoMatch), QString("Coba ubah kata kunci atau reset filter tahapan SP."));
        state.setSearchText("x");
        QCOMPARE(state.radarEmpty(), E::NoRecords); // an empty collection is not a failed search
        // Entries that are not objects are left out of the count, so a filled array can still hold
        // zero at-risk rows.
        state.setAtRisk(j(R"(["no row", 5])"));
        QCOMPARE(state.atRiskCount(), 0);
    }

    // Without a threshold the student with -12 points is listed at the Watch level. Each of the
    // three stage bounds lies above -12, so choosing any of them hides the row.
    void negativeTotalIsHiddenByEveryStage()
    {
        RibbonDisciplineViewState state;
        state.setAtRisk(j(R"([{"student_id":5,"name":"Eko","total_points":-12}])"));
        QCOMPARE(state.radarRows().at(0).level, Level::Watch);
        for (int stage : {kSp1Points, kSp2Points, kSp3Points}) {
            state.filterBySanctionStage(stage);
            QVERIFY(state.radarRows().empty());
        }
    }

    // Walks through one session in order; each check depends on the calls before it, so steps
    // cannot be moved or removed on their own.
    void operationsMoveToTheirSubTabAndFiltersSurvive()
    {
        RibbonDisciplineViewState state;
        // The spy has to exist before the first operation, otherwise the move to the catalog would
        // go uncounted.
        QSignalSpy tabs(&state, &RibbonDisciplineViewState::subTabChanged);
        QCOMPARE(state.subTab(), int(RibbonDisciplineViewState::Radar));
        QCOMPARE(state.ruleCategory(), QString("Semua"));
        QVERIFY(!state.hasThreshold());

        state.filterRuleCategory("Kerapian");
        QCOMPARE(state.subTab(), int(RibbonDisciplineViewState::Catalog));
        QCOMPARE(codes(state.visibleRules()), QStringList{"VIO-R-01"});
        state.filterBySanctionStage(50);
        QCOMPARE(state.subTab(), int(RibbonDisciplineViewState::Radar));
        QVERIFY(state.hasThreshold());
        QCOMPARE(thresholdChipText(state.threshold()), QString("Filter: ≥ 50 Poin"));
        // Two moves so far: the category filter went from Radar to Catalog, and the stage filter
        // went back to Radar.
        QCOMPARE(tabs.count(), 2);

        // A redraw hands in the collection anew; search, threshold and category stay.
        state.setSearchText("8");
        state.setAtRisk(radarFixture());
        // Threshold 50 and search "8" were set before this collection arrived and still apply to
        // it, giving the same indexes as the matching radarFilter row.
        QCOMPARE(positions(state), (QList<int>{3, 6}));
        QCOMPARE(codes(state.visibleRules()), QStringList{"VIO-R-01"});

        // Stage 0 means no threshold, so it ends the filter just as clearThreshold does. A new
        // threshold is set afterwards so that clearThreshold has something to clear.
        state.filterBySanctionStage(0);
        QVERIFY(!state.hasThreshold());
        state.filterBySanctionStage(75);
        state.clearThreshold();
        QCOMPARE(state.threshold(), 0);
        state.showAllCategories();
        QCOMPARE(codes(state.visibleRules()), kAllCodes);
        QCOMPARE(state.subTab(), int(RibbonDisciplineViewState::Radar)); // resetting a filter does not move

        // An unknown index is ignored: the current sub-tab stays as it was.
        state.setSubTab(7); // no such sub-tab
        QCOMPARE(state.subTab(), int(RibbonDisciplineViewState::Radar));
        state.setSubTab(RibbonDisciplineViewState::Matrix);
        QCOMPARE(state.subTab(), int(RibbonDisciplineViewState::Matrix));
    }

    // The filter text is looked for inside a rule's category without regard to case. "Semua" in
    // exactly this spelling is the exception that selects the whole catalog.
    void catalogFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Semua") << "Semua" << kAllCodes;
        QTest::newRow("Kerapian (ribbon)") << "Kerapian" << QStringList{"VIO-R-01"};
        QTest::newRow("Kelakuan (ribbon)") << "Kelakuan" << QStringList{"VIO-K-01", "VIO-K-02"};
        QTest::newRow("Kerajinan (ribbon)") << "Kerajinan" << QStringList{"VIO-J-01", "VIO-J-02"};
        QTest::newRow("any case") << "pRESTASI" << QStringList{"REW-P-01", "REW-P-02"};
        // "ra" occurs in Kerajinan and Kerapian but not in Kelakuan or Prestasi, so the VIO-K and
        // REW-P rules are missing from the result.
        QTest::newRow("contained, not equal") << "ra" << QStringList{"VIO-J-01", "VIO-J-02", "VIO-R-01", "REW-K-01"};
        // Only the exact spelling stands for all categories. In lower case the text goes through
        // the normal search, and no category contains it.
        QTest::newRow("semua in lower case is a category text") << "semua" << QStringList{};
        QTest::newRow("nothing matches: empty list") << "Olahraga" << QStringList{};
        QTest::newRow("empty text is contained everywhere") << "" << kAllCodes;
    }
    void catalogFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        RibbonDisciplineViewState state;
        state.filterRuleCategory(filter);
        QCOMPARE(codes(state.visibleRules()), expected);
    }

    // The pill puts a plus sign before violations and rewards alike; only the word after the
    // number tells them apart.
    void ruleTexts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("violation");
        QTest::newRow("violation") << 4 << "+5 Poin" << "Kategori: Kerapian • Pelanggaran Ringan" << true;
        QTest::newRow("reward") << 5 << "+50 Reward" << "Kategori: Prestasi • Penghargaan Prestasi" << false;
        QTest::newRow("heaviest") << 0 << "+75 Poin" << "Kategori: Kelakuan • Pelanggaran Berat" << true;
    }
    void ruleTexts()
    {
        QFETCH(int, index);
        QFETCH(QString, pill);
        QFETCH(QString, detail);
        QFETCH(bool, violation);
        const Rule& rule = ruleCatalog().at(size_t(index));
        QCOMPARE(rulePill(rule), pill);
        QCOMPARE(ruleDetail(rule), detail);
        QCOMPARE(rule.isViolation(), violation);
    }

    void sanctionsMatrixKeepsItsOwnBands()
    {
        QStringList ranges;
        for (const auto& band : sanctionsMatrix())
            ranges << band.range;
        // SP-1 begins at 26 here, at 30 on the radar: the school's printed matrix is shown as it is.
        QCOMPARE(ranges, (QStringList{"10 - 25 Poin", "26 - 49 Poin", "50 - 74 Poin", ">= 75 Poin"}));
        QCOMPARE(sanctionsMatrix().at(1).title, QString("Surat Peringatan 1 (SP-1)"));
        QCOMPARE(sanctionsMatrix().at(3).tone, Tone::Red);
        // Totals from 26 to 29 read as SP-1 in the matrix but as Watch on the radar. The two sets
        // of bounds are separate, and changing one must not be carried over to the other.
        QCOMPARE(warningLevel(26), Level::Watch);
    }

    // The dialog falls back to the first student only when neither a name nor an id is given.
    // Otherwise the given values are taken as they are, even where some of them are empty.
    void dialogStart_data()
    {
        QTest::addColumn<QString>("givenName");
        QTest::addColumn<QString>("givenClass");
        QTest::addColumn<qint64>("givenId"); // -1: none
        QTest::addColumn<QString>("students");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<qint64>("studentId"); // -1: none
        // The leading text is not a student record, so "first student" here means the entry with
        // id 11, at index 1.
        const char* students = R"(["no record",{"id":11,"full_name":"Ahmad","class_name":"7A"},{"id":12,"full_name":"B"}])";
        QTest::newRow("no student: first student record") << "" << "" << qint64(-1) << students << "Ahmad" << "7A"
                                                          << qint64(11);
        // The given class 9C is replaced together with the name and id, so the fields never mix
        // one student's name with another's class in this case.
        QTest::newRow("only a class given: still the first student") << "" << "9C" << qint64(-1) << students << "Ahmad"
                                                                     << "7A" << qint64(11);
        // The id stays empty although a name is known: the student list is not searched at this
        // point. Matching a name to an id is left to pointToSave.
        QTest::newRow("name and class given") << "Budi" << "8B" << qint64(-1) << students << "Budi" << "8B" << qint64(-1);
        QTest::newRow("id given without name") << "" << "" << qint64(5) << students << "" << "" << qint64(5);
        QTest::newRow("radar card: all three") << "Citra" << "9C" << qint64(3) << students << "Citra" << "9C" << qint64(3);
        QTest::newRow("no students: empty fields") << "" << "" << qint64(-1) << "[]" << "" << "" << qint64(-1);
        // The name is taken from "name" when "full_name" is missing, and the text id "21" becomes
        // the number 21.
        QTest::newRow("first student with name only, no class") << "" << "" << qint64(-1)
                                                                << R"([{"id":"21","name":"Dodi"}])" << "Dodi" << "-"
                                                                << qint64(21);
        // A student without a class gives "-", whereas an empty student list leaves the class
        // field empty.
        QTest::newRow("first student with nothing") << "" << "" << qint64(-1) << R"([{}])" << "" << "-" << qint64(-1);
    }
    void dialogStart()
    {
        QFETCH(QString, givenName);
        QFETCH(QString, givenClass);
        QFETCH(qint64, givenId);
        QFETCH(QString, students);
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(qint64, studentId);
        StudentRef given{givenName, givenClass, givenId < 0 ? std::nullopt : std::optional<qint64>(givenId)};
        // The namespace must be written out. Inside this class the plain name finds the test slot
        // dialogStart first, which takes no arguments. The same holds for pointToSave below.
        const DialogStart start = DisciplineRules::dialogStart(given, json::parse(students.toStdString()));
        QCOMPARE(start.name, name);
        QCOMPARE(start.className, className);
        QCOMPARE(start.studentId.value_or(-1), studentId);
    }

    // Text that is not a whole number in its entirety counts as 10: "12.5" and "15a" are not cut
    // down to 12 or 15. Blanks around the number are allowed.
    void weight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("points");
        QTest::newRow("prefill") << "15" << qint64(15);
        QTest::newRow("blanks around") << "  20 " << qint64(20);
        QTest::newRow("abc gives 10, not the prefill") << "abc" << qint64(10);
        QTest::newRow("empty") << "" << qint64(10);
        QTest::newRow("not whole") << "12.5" << qint64(10);
        QTest::newRow("digits then letters") << "15a" << qint64(10);
        // This function only reads the number and sets no lower limit; the allowed range is
        // checked by weightAcceptable.
        QTest::newRow("negative is accepted") << "-5" << qint64(-5);
        QTest::newRow("zero") << "0" << qint64(0);
        // Twenty digits do not fit into 64 bits, so the text counts as unreadable and gives 10 as
        // well.
        QTest::newRow("too large for a number") << "99999999999999999999" << qint64(10);
    }
    void weight()
    {
        QFETCH(QString, text);
        QFETCH(qint64, points);
        QCOMPARE(weightPoints(text), points);
    }

    void pointToSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<qint64>("studentId"); // -1: none
        // The name that belonged to the id when the student was chosen. If the name field no
        // longer matches it, the id is not used, so points do not land on the student chosen
        // earlier.
        QTest::addColumn<QString>("idName");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<bool>("reward");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QString>("savedClass");
        QTest::addColumn<qint64>("savedId");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<QString>("type");
        // Must equal the time passed to pointToSave in the test below, because the rows expect it
        // as the saved id whenever no single student can be determined.
        const qint64 now = 1736000123456;
        QTest::newRow("nobody: Siswa, -, the time") << "  " << "" << qint64(-1) << "" << "abc" << false << "Siswa" << "-"
                                                    << now << qint64(10) << "violation";
        QTest::newRow("chosen student, trimmed") << " Ani Lestari " << " 7A " << qint64(1) << "Ani Lestari" << "15"
                                                 << false << "Ani Lestari" << "7A" << qint64(1) << qint64(15) << "violation";
        QTest::newRow("reward") << "Ani Lestari" << "7A" << qint64(1) << "Ani Lestari" << "20" << true << "Ani Lestari"
                                << "7A" << qint64(1) << qint64(20) << "reward";
        // Id 1 belongs to Ani Lestari, but the field now holds another name. The search ignores
        // case and finds id 2; the saved name keeps the typed spelling.
        QTest::newRow("name typed over the preselected student: its own id") << "budi santoso" << "8B" << qint64(1)
                                                                             << "Ani Lestari" << "5" << false
                                                                             << "budi santoso" << "8B" << qint64(2)
                                                                             << qint64(5) << "violation";
        QTest::newRow("name without id, class \"-\" is no class") << "Budi Santoso" << "-" << qint64(-1) << "" << "5"
                                                                 << false << "Budi Santoso" << "8B" << qint64(2) << qint64(5)
                                                                 << "violation";
        // Ids 3 and 4 both carry the name Rina, and without a class neither is preferred. Saving
        // under the time avoids picking one of them by chance.
        QTest::newRow("two students of that name: the time") << "Rina" << "" << qint64(-1) << "" << "5" << false << "Rina"
                                                             << "-" << now << qint64(5) << "violation";
        // The class is compared without regard to case and picks id 4, and the stored "9C" is
        // saved in place of the typed "9c".
        QTest::newRow("the class tells the two apart") << "Rina" << "9c" << qint64(-1) << "" << "5" << false << "Rina"
                                                       << "9C" << qint64(4) << qint64(5) << "violation";
        // The name is that of one student: it is that student, and the student's own class replaces the one
        // left in the class field.
        QTest::newRow("class that does not fit: the one student of that name")
            << "Budi Santoso" << "7A" << qint64(-1) << "" << "5" << false << "Budi Santoso" << "8B" << qint64(2)
            << qint64(5) << "violation";
        QTest::newRow("full name typed over the card's student, its class left") << "Budi Santoso" << "7A" << qint64(1)
                                                                                 << "Ani Lestari" << "5" << false
                                                                                 << "Budi Santoso" << "8B" << qint64(2)
                                                                                 << qint64(5) << "violation";
        // With no student determined there is no stored class to take over, so the typed 7A is
        // saved.
        QTest::newRow("two of that name and a class that fits neither: the time")
            << "Rina" << "7A" << qint64(-1) << "" << "5" << false << "Rina" << "7A" << now << qint64(5) << "violation";
        QTest::newRow("unknown name: the time") << "Gilang" << "7A" << qint64(-1) << "" << "5" << false << "Gilang"
                                                << "7A" << now << qint64(5) << "violation";
        // The empty name differs from "Ani Lestari", so id 1 is dropped. In the next row no name
        // was recorded with the id, so 77 stays even though no student in the list has it.
        QTest::newRow("name cleared after choosing: the time") << "" << "" << qint64(1) << "Ani Lestari" << "5" << false
                                                               << "Siswa" << "-" << now << qint64(5) << "violation";
        QTest::newRow("id given without a name stays") << "" << "" << qint64(77) << "" << "5" << false << "Siswa" << "-"
                                                       << qint64(77) << qint64(5) << "violation";
    }
    void pointToSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(qint64, studentId);
        QFETCH(QString, idName);
        QFETCH(QString, weight);
        QFETCH(bool, reward);
        QFETCH(QString, savedName);
        QFETCH(QString, savedClass);
        QFETCH(qint64, savedId);
        QFETCH(qint64, points);
        QFETCH(QString, type);
        const Json students = j(R"([{"id":1,"full_name":"Ani Lestari","class_name":"7A"},
                                    {"id":2,"full_name":"Budi Santoso","class_name":"8B"},
                                    {"id":3,"full_name":"Rina","class_name":"8A"},
                                    {"id":4,"full_name":"Rina","class_name":"9C"}])");
        // The fields are filled by position, so their order must follow PointForm. The blanks
        // around the notes are there for the last comparison, which expects them trimmed.
        PointForm form{name, className, weight, "  Merokok di kantin.  ",
                       studentId < 0 ? std::nullopt : std::optional<qint64>(studentId), idName, reward};
        const auto point = DisciplineRules::pointToSave(form, students, 1736000123456);
        // A failed QVERIFY leaves the test at once, which keeps the lines below from reading an
        // empty result.
        QVERIFY(point);
        QCOMPARE(point->studentName, savedName);
        QCOMPARE(point->studentClass, savedClass);
        QCOMPARE(point->studentId, savedId);
        QCOMPARE(point->points, points);
        QCOMPARE(point->type, type);
        QCOMPARE(point->notes, QString("Merokok di kantin."));
    }

    // A typed name that fits one student whose id is stored as text: that id goes along as it is stored.
    void typedNameOfAStudentWithATextId()
    {
        const Json students = j(R"([{"id":"abc-7","full_name":"Dewi Sartika","class_name":"9A"}])");
        PointForm form{"Dewi Sartika", "7A", "5", "Terlambat.", std::nullopt, "", false};
        const auto point = DisciplineRules::pointToSave(form, students, 1736000123456);
        QVERIFY(point);
        // "abc-7" cannot be expressed as a number, so the id is carried as the JSON value found in
        // the student record. The typed class 7A gives way to the stored 9A, as it does for
        // numeric ids.
        QCOMPARE(point->storedStudentId, Json("abc-7"));
        QCOMPARE(point->studentClass, QString("9A"));
    }

    // Both ends belong to the range: 1000 and -1000 pass, 1001 and -1001 do not.
    void weightRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("usual") << "15" << true;
        QTest::newRow("the top") << " 1000 " << true;
        QTest::newRow("the bottom") << "-1000" << true;
        QTest::newRow("one over") << "1001" << false;
        QTest::newRow("one under") << "-1001" << false;
        QTest::newRow("the largest whole number") << "9223372036854775807" << false;
        // weightPoints turns this same text into 10, which would lie within the range, yet it is
        // refused. The check therefore has to tell a number that is too large from text that is no
        // number, such as "abc", which passes as 10.
        QTest::newRow("beyond any whole number") << "99999999999999999999" << false;
        QTest::newRow("text counts as 10") << "abc" << true;
        QTest::newRow("empty counts as 10") << "" << true;
    }
    void weightRange()
    {
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        QCOMPARE(weightAcceptable(text), acceptable);
    }

    void emptyDescriptionIsRefused()
    {
        // Blanks, line breaks and tabs alone count as no description. Name, class, weight and id
        // are filled in, so the notes are the only reason for the empty result.
        for (const char* notes : {"", "   ", "\n\t "}) {
            PointForm form{"Ani", "7A", "15", notes, 1, "Ani", false};
            QVERIFY(!DisciplineRules::pointToSave(form, Json::array(), 1).has_value());
        }
        // The messages are compared word for word, so a change of wording has to be made here too.
        QCOMPARE(kMissingNotes, QString("Harap masukkan keterangan poin!"));
        QCOMPARE(kWeightOutOfRange, QString("Bobot poin harus berupa angka antara -1000 dan 1000!"));
        QCOMPARE(savedNotice(false), QString("Poin pelanggaran berhasil dicatat ke Buku Saku!"));
        QCOMPARE(savedNotice(true), QString("Poin penghargaan berhasil diberikan kepada siswa!"));
    }
};

// Provides a main function without a GUI application, which is enough because nothing here opens a
// window. The moc file is included below because the Q_OBJECT class is defined in this source file
// rather than in a header.
QTEST_GUILESS_MAIN(TestDisciplineState)
#include "test_discipline_state.moc"
