/*
 * Checks the scoring of two questionnaires, VAK (nine answers, three modalities) and RIASEC
 * (twelve answers, six types), and the quick input that takes a dominant group and two percentages
 * directly. The expected numbers follow one path: answers are brought to the right length and into
 * 1..4, added up per group, turned into rounded percentages and ranked, with ties going to the
 * earlier group. Table-driven slots compare the dumped JSON result with one built from a row's
 * numbers, and further slots hold the live panel data to fixed values and to that same JSON. The
 * slots share no mutable state, so they can run alone or in another order.
 */
#include "services/content/assessment_scoring.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <limits>

using namespace AssessmentScoring;

namespace {

// Builds uniform answer lists; rep(9, 3) is nine answers of 3, and a value outside 1..4 is passed
// on untouched so that clamping can be tested.
Answers rep(int count, int value)
{
    // Parentheses matter here: Answers{count, value} would be a list of two elements instead of
    // count copies of value.
    return Answers(count, value);
}

// Answers given as pairs per RIASEC type, e.g. pairs({{1, 2}, ...}).
Answers pairs(std::initializer_list<std::pair<int, int>> perType)
{
    // The number of pairs is not checked. With fewer than six the list is short, and scoring would
    // fill the rest with 3.
    Answers out;
    for (const auto& [a, b] : perType)
        out << a << b;
    return out;
}

// Turns a whole result into one string, so a single QCOMPARE covers every key at once and prints
// the differing texts when it fails.
QString dumped(const Json& j)
{
    return QString::fromStdString(json::dump(j));
}

// Meant for text fields whose key is known to be present; numeric fields are read with get<int>()
// where they are needed.
QString textAt(const Json& record, const char* key)
{
    return QString::fromStdString(record.at(key).get<std::string>());
}

// Tells VAK texts from RIASEC ones by looking for a modality name anywhere in the text, ignoring
// case. "Visual (Dominan - 33%)" counts, "Social (Edukasi & Pelayanan)" does not. No RIASEC label
// may therefore contain one of these three words.
bool namesAModality(const QString& text)
{
    const QString upper = text.toUpper();
    return upper.contains(QLatin1String("VISUAL")) || upper.contains(QLatin1String("AUDITORI")) ||
           upper.contains(QLatin1String("KINESTETIK"));
}

// The three strategy texts are written out in full and not fetched from the scoring code, so a
// change of wording there fails the vakResult rows until it is repeated here.
const QString kVisualStrategy = QStringLiteral(
    "Strategi Belajar: Maksimalkan penggunaan diagram, mind mapping visual, kode warna/stabilo pada catatan, dan "
    "media video pembelajaran.");
const QString kAuditoriStrategy = QStringLiteral(
    "Strategi Belajar: Prioritaskan penjelasan lisan guru, rekaman audio materi, diskusi kelompok interaktif, dan "
    "membaca rangkuman secara bersuara.");
const QString kKinestetikStrategy = QStringLiteral(
    "Strategi Belajar: Maksimalkan praktikum langsung, simulasi gerak, pembuatan proyek miniatur/alat peraga, dan "
    "sediakan jeda peregangan gerak berkala.");

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table first, then the
// slot of the same name runs once per row. The names and types in QFETCH must match those in
// addColumn, and the values of a row must be streamed in column order.
class TestAssessmentScoring : public QObject {
    Q_OBJECT
private slots:
    // ---- Questionnaire contents -------------------------------------------------------------------

    void itemsAreNumberedAndGrouped()
    {
        const auto& vak = vakItems();
        QCOMPARE(vak.size(), kVakItemCount);
        // The printed number is one higher than the index, so the texts run from "1. " to "9. ".
        // Inserting or moving a question means renumbering those after it.
        for (int i = 0; i < vak.size(); ++i) {
            QVERIFY2(vak[i].text.startsWith(QString::number(i + 1) + QStringLiteral(". ")), qPrintable(vak[i].text));
            // Three neighbouring questions form a modality: indexes 0-2 Visual, 3-5 Auditori, 6-8
            // Kinestetik. The cast also ties the enum values 0, 1, 2 to that order, and the answer
            // lists in vakResult_data depend on it.
            QCOMPARE(vak[i].modality, VakModality(i / 3));
        }
        const auto& riasec = riasecItems();
        QCOMPARE(riasec.size(), kRiasecItemCount);
        for (int i = 0; i < riasec.size(); ++i) {
            QVERIFY2(riasec[i].text.startsWith(QString::number(i + 1) + QStringLiteral(". ")),
                     qPrintable(riasec[i].text));
            // A type is a plain index, two neighbouring questions each: 0 and 1 belong to type 0,
            // 10 and 11 to type 5.
            QCOMPARE(riasec[i].type, i / 2);
        }
        // Joining the codes checks the order of the table as well as its contents. The position in
        // riasecTypes() is the type index used for scores, ranking and tie-breaking, so reordering
        // the table would change results.
        QString codes;
        for (const auto& t : riasecTypes()) {
            codes += t.code;
            QVERIFY(t.barLabel.startsWith(t.code + QStringLiteral(" - ")));
            // The tail opens with the closing bracket because the recommendation is put together
            // as "Rekomendasi Jalur Karir (" + top code + tail. Dropping "): " from a tail would
            // leave the bracket open.
            QVERIFY(t.recommendationTail.startsWith(QStringLiteral("): Cocok memilih ")));
        }
        QCOMPARE(codes, QStringLiteral("RIASEC"));
        QCOMPARE(vakModalityColor(VakModality::Visual), TagColor::Blue);
        QCOMPARE(vakModalityColor(VakModality::Auditori), TagColor::Teal);
        QCOMPARE(vakModalityColor(VakModality::Kinestetik), TagColor::Orange);
    }

    void chipText_data()
    {
        // Picks the scale: false takes vakScale(), true takes riasecScale(). The values 1 to 4 are
        // the same in both, but the words differ.
        QTest::addColumn<bool>("riasec");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("vak 1") << false << 1 << "1 (Jarang)";
        QTest::newRow("vak 2") << false << 2 << "2 (Kadang)";
        QTest::newRow("vak 3") << false << 3 << "3 (Sering)";
        QTest::newRow("vak 4") << false << 4 << "4 (Selalu)";
        QTest::newRow("riasec 1") << true << 1 << "1 (Kurang Minat)";
        QTest::newRow("riasec 2") << true << 2 << "2 (Cukup Minat)";
        QTest::newRow("riasec 3") << true << 3 << "3 (Berminat)";
        QTest::newRow("riasec 4") << true << 4 << "4 (Sangat Minat)";
        // The last two rows lie one step beyond either end of the scale, where a lookup by value
        // without a range check would read outside the labels.
        QTest::newRow("below scale") << false << 0 << "";
        QTest::newRow("above scale") << true << 5 << "";
    }
    void chipText()
    {
        QFETCH(bool, riasec);
        QFETCH(int, value);
        QFETCH(QString, expected);
        // The namespace has to be spelled out, because inside the class the plain name finds this
        // slot and not the function under test. The same holds for the other slots named after the
        // function they call.
        QCOMPARE(AssessmentScoring::chipText(riasec ? riasecScale() : vakScale(), value), expected);
    }

    // ---- Answers ----------------------------------------------------------------------------------

    void normalizedAnswers_data()
    {
        QTest::addColumn<Answers>("input");
        QTest::addColumn<int>("count");
        QTest::addColumn<Answers>("expected");
        QTest::newRow("in range kept") << Answers{1, 2, 3, 4} << 4 << Answers{1, 2, 3, 4};
        // Padding alone turns an empty list into the start answers, so a form nobody has touched
        // and a missing list score alike.
        QTest::newRow("empty is the start") << Answers{} << 9 << rep(9, 3);
        // Padding goes at the end and leaves the given answers where they are: 4, 1 stays in front
        // and three 3s follow.
        QTest::newRow("short padded with 3") << Answers{4, 1} << 5 << Answers{4, 1, 3, 3, 3};
        QTest::newRow("surplus dropped") << Answers{1, 2, 3, 4, 4} << 3 << Answers{1, 2, 3};
        // Out-of-range values move to the nearer end of the scale and are not replaced by the
        // padding value: 0 and -7 become 1, 5 and 99 become 4.
        QTest::newRow("clamped") << Answers{0, -7, 5, 99} << 4 << Answers{1, 1, 4, 4};
        QTest::newRow("extremes clamped") << Answers{INT_MIN, INT_MAX} << 2 << Answers{1, 4};
        // A negative count must give an empty list and must not reach a resize or a loop bound as
        // a huge number.
        QTest::newRow("negative count") << Answers{1, 2} << -1 << Answers{};
    }
    void normalizedAnswers()
    {
        QFETCH(Answers, input);
        QFETCH(int, count);
        QFETCH(Answers, expected);
        QCOMPARE(AssessmentScoring::normalizedAnswers(input, count), expected);
    }

    void startAnswersScoreAsDocumented()
    {
        // Just the lists are checked here. What they score is fixed by the "start: all 3" rows: 9
        // of 12 per modality and 6 of 8 per type, 75% in both cases.
        QCOMPARE(startVakAnswers(), rep(9, 3));
        QCOMPARE(startRiasecAnswers(), rep(12, 3));
    }

    void randomSimulationIsUniformOneToFour()
    {
        // A fixed seed makes the draws the same on every run, so the tolerance check below cannot
        // fail now and then by chance.
        QRandomGenerator rng(20240611);
        // Five slots let a value index its own counter, leaving slot 0 unused. The range check has
        // to stay ahead of the increment: QVERIFY2 leaves the function on failure, so a bad value
        // never indexes the array.
        int seen[5] = {};
        constexpr int rounds = 1000;
        for (int r = 0; r < rounds; ++r) {
            const Answers vak = randomVakAnswers(rng);
            const Answers riasec = randomRiasecAnswers(rng);
            QCOMPARE(vak.size(), kVakItemCount);
            QCOMPARE(riasec.size(), kRiasecItemCount);
            for (int v : vak + riasec) {
                QVERIFY2(v >= 1 && v <= 4, qPrintable(QString::number(v)));
                ++seen[v];
            }
        }
        // 21,000 draws: each value near a quarter; a bias or a missing value falls far outside.
        const int draws = rounds * (kVakItemCount + kRiasecItemCount);
        // With 21,000 draws the expected count is 5,250 and the permitted distance is below 525,
        // so 4,726 to 5,774 passes. The standard deviation is about 63, which puts the limit more
        // than eight deviations out.
        for (int v = 1; v <= 4; ++v)
            QVERIFY2(std::abs(seen[v] - draws / 4) < draws / 40, qPrintable(QString::number(seen[v])));

        // Two generators with equal seeds must give equal lists, which shows that the draws depend
        // on the generator passed in and on no other source of randomness.
        QRandomGenerator a(7), b(7);
        QCOMPARE(randomAnswers(50, a), randomAnswers(50, b));
        QCOMPARE(randomAnswers(0, a), Answers{});

        // The overload without a generator cannot be predicted, so a property is tested instead:
        // normalising changes nothing, which holds only if the list already has nine values in
        // 1..4.
        const Answers unseeded = randomVakAnswers();
        QCOMPARE(AssessmentScoring::normalizedAnswers(unseeded, kVakItemCount), unseeded);
    }

    // ---- Rounding and VAK -------------------------------------------------------------------------

    void roundedPercent_data()
    {
        QTest::addColumn<double>("part");
        QTest::addColumn<double>("whole");
        QTest::addColumn<int>("expected");
        // Eighths are exact in binary, so these rows hit true halves. 12.5 and 62.5 are the ones
        // that tell rounding up from rounding to even, which would give 12 and 62; 37.5 and 87.5
        // become 38 and 88 under both rules.
        QTest::newRow("12.5 up") << 1.0 << 8.0 << 13;
        QTest::newRow("37.5 up") << 3.0 << 8.0 << 38;
        QTest::newRow("62.5 up, not to even") << 5.0 << 8.0 << 63;
        QTest::newRow("87.5 up") << 7.0 << 8.0 << 88;
        // Distinguishes rounding away from zero from adding a half and taking the floor, which
        // would give -62.
        QTest::newRow("negative half away from zero") << -5.0 << 8.0 << -63;
        QTest::newRow("below half down") << 1.0 << 3.0 << 33;
        QTest::newRow("above half up") << 2.0 << 3.0 << 67;
        QTest::newRow("zero part") << 0.0 << 36.0 << 0;
        QTest::newRow("whole") << 36.0 << 36.0 << 100;
        // Dividing by zero would yield infinity, and converting that to int is undefined, so a
        // zero whole must be caught before the division.
        QTest::newRow("zero whole") << 5.0 << 0.0 << 0;
    }
    void roundedPercent()
    {
        QFETCH(double, part);
        QFETCH(double, whole);
        QFETCH(int, expected);
        QCOMPARE(AssessmentScoring::roundedPercent(part, whole), expected);
    }

    void vakShares_data()
    {
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("k");
        QTest::addColumn<QList<int>>("expected");
        // Each share is rounded on its own, 3 / 9 = 33.3 to 33, and the missing point is not
        // handed out: the shares add up to 99.
        QTest::newRow("equal") << 3 << 3 << 3 << QList<int>{33, 33, 33};
        // A total of zero or less has no shares, so a fixed split that adds up to 100 is returned.
        // It differs from the 33, 33, 33 of equal positive scores. Normalised answers cannot lead
        // here, since a modality then scores at least 3.
        QTest::newRow("zero total fixed") << 0 << 0 << 0 << QList<int>{33, 33, 34};
        QTest::newRow("negative total fixed") << -3 << 1 << 1 << QList<int>{33, 33, 34};
        QTest::newRow("half up") << 6 << 5 << 5 << QList<int>{38, 31, 31};
        // 12 / 32 is 37.5 and rounds up twice, so the sum is 101. Code that uses the shares must
        // not count on exactly 100.
        QTest::newRow("sum over 100") << 12 << 12 << 8 << QList<int>{38, 38, 25};
    }
    void vakShares()
    {
        QFETCH(int, v);
        QFETCH(int, a);
        QFETCH(int, k);
        QFETCH(QList<int>, expected);
        const auto s = AssessmentScoring::vakShares(v, a, k);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE((QList<int>{s[0], s[1], s[2]}), expected);
    }

    void vakResult_data()
    {
        // The last two columns are derived from the scores: strength is the best score out of 12,
        // interest is the sum of all answers out of 36. For scores 3, 12, 6 that is 12 / 12 = 100
        // and 21 / 36 = 58.3, so 58.
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QList<int>>("scores"); // V, A, K
        QTest::addColumn<QList<int>>("shares"); // vPct, aPct, kPct
        QTest::addColumn<QString>("dominant");
        QTest::addColumn<QString>("recommendation");
        QTest::addColumn<int>("strength");
        QTest::addColumn<int>("interest");
        const QList<int> l33{33, 33, 33};
        QTest::newRow("start: all 3") << rep(9, 3) << QList<int>{9, 9, 9} << l33 << "Visual (Dominan - 33%)"
                                      << kVisualStrategy << 75 << 75;
        QTest::newRow("all 1") << rep(9, 1) << QList<int>{3, 3, 3} << l33 << "Visual (Dominan - 33%)"
                               << kVisualStrategy << 25 << 25;
        QTest::newRow("all 4") << rep(9, 4) << QList<int>{12, 12, 12} << l33 << "Visual (Dominan - 33%)"
                               << kVisualStrategy << 100 << 100;
        // This row and the next two cover the pairwise ties. The earlier modality in the order
        // Visual, Auditori, Kinestetik wins, so the comparison for the maximum must not let an
        // equal later score take over.
        QTest::newRow("V=A tie: Visual") << Answers{4, 4, 4, 4, 4, 4, 1, 1, 1} << QList<int>{12, 12, 3}
                                         << QList<int>{44, 44, 11} << "Visual (Dominan - 44%)" << kVisualStrategy
                                         << 100 << 75;
        QTest::newRow("V=K tie: Visual") << Answers{4, 4, 4, 1, 1, 1, 4, 4, 4} << QList<int>{12, 3, 12}
                                         << QList<int>{44, 11, 44} << "Visual (Dominan - 44%)" << kVisualStrategy
                                         << 100 << 75;
        QTest::newRow("A=K tie: Auditori") << Answers{1, 1, 1, 4, 4, 4, 4, 4, 4} << QList<int>{3, 12, 12}
                                           << QList<int>{11, 44, 44} << "Auditori (Dominan - 44%)"
                                           << kAuditoriStrategy << 100 << 75;
        QTest::newRow("Auditori alone") << Answers{1, 1, 1, 4, 4, 4, 2, 2, 2} << QList<int>{3, 12, 6}
                                        << QList<int>{14, 57, 29} << "Auditori (Dominan - 57%)" << kAuditoriStrategy
                                        << 100 << 58;
        // Shares of 24 points: 3 is 12.5 and becomes 13, 9 is 37.5 and becomes 38, 12 is 50. They
        // add up to 101.
        QTest::newRow("Kinestetik, halves 12.5 and 37.5") << Answers{1, 1, 1, 3, 3, 3, 4, 4, 4} << QList<int>{3, 9, 12}
                                                          << QList<int>{13, 38, 50} << "Kinestetik (Dominan - 50%)"
                                                          << kKinestetikStrategy << 100 << 67;
        // Differs from the start answers in the last value alone, showing that a lead of one point
        // is enough to beat the tie order. Strength is 10 / 12 = 83 and interest 28 / 36 = 78.
        QTest::newRow("Kinestetik by one") << Answers{3, 3, 3, 3, 3, 3, 3, 3, 4} << QList<int>{9, 9, 10}
                                           << QList<int>{32, 32, 36} << "Kinestetik (Dominan - 36%)"
                                           << kKinestetikStrategy << 83 << 78;
        QTest::newRow("half 37.5 up") << Answers{2, 2, 2, 2, 2, 1, 2, 2, 1} << QList<int>{6, 5, 5}
                                      << QList<int>{38, 31, 31} << "Visual (Dominan - 38%)" << kVisualStrategy << 50
                                      << 44;
        QTest::newRow("shares add to 101") << Answers{4, 4, 4, 4, 4, 4, 3, 3, 2} << QList<int>{12, 12, 8}
                                           << QList<int>{38, 38, 25} << "Visual (Dominan - 38%)" << kVisualStrategy
                                           << 100 << 89;
        // Answers that are not 9 values in 1..4 score as their normalised form.
        QTest::newRow("empty scores as start") << Answers{} << QList<int>{9, 9, 9} << l33 << "Visual (Dominan - 33%)"
                                               << kVisualStrategy << 75 << 75;
        // The list becomes 4, 4, 4, 4, 3, 3, 3, 3, 3, so the fourth answer counts for Auditori (4
        // + 3 + 3 = 10) and the total is 31.
        QTest::newRow("short padded with 3") << Answers{4, 4, 4, 4} << QList<int>{12, 10, 9}
                                             << QList<int>{39, 32, 29} << "Visual (Dominan - 39%)" << kVisualStrategy
                                             << 100 << 86;
        QTest::newRow("surplus ignored") << rep(9, 1) + Answers{4, 4, 4} << QList<int>{3, 3, 3} << l33
                                         << "Visual (Dominan - 33%)" << kVisualStrategy << 25 << 25;
        // Clamping gives 1, 1, 4 for Visual, hence 6. The clamped 99 counts as 4, and INT_MAX in
        // the last place does the same for Kinestetik.
        QTest::newRow("out of range clamped") << Answers{0, -5, 99, 1, 1, 1, 4, 4, INT_MAX} << QList<int>{6, 3, 12}
                                              << QList<int>{29, 14, 57} << "Kinestetik (Dominan - 57%)"
                                              << kKinestetikStrategy << 100 << 58;
        // Adding raw INT_MIN values would overflow, which is undefined for int. The row passes
        // only if clamping comes before the sums; it then equals "all 1".
        QTest::newRow("INT_MIN everywhere") << rep(9, INT_MIN) << QList<int>{3, 3, 3} << l33
                                            << "Visual (Dominan - 33%)" << kVisualStrategy << 25 << 25;
    }
    void vakResult()
    {
        QFETCH(Answers, answers);
        QFETCH(QList<int>, scores);
        QFETCH(QList<int>, shares);
        QFETCH(QString, dominant);
        QFETCH(QString, recommendation);
        QFETCH(int, strength);
        QFETCH(int, interest);

        // Json keeps the order of insertion, as the texts in quickInput show, and the comparison
        // is made on dumped text. These lines must therefore stay in the key order of the result.
        Json expected = Json::object();
        expected["vScore"] = scores[0];
        expected["aScore"] = scores[1];
        expected["kScore"] = scores[2];
        expected["vPct"] = shares[0];
        expected["aPct"] = shares[1];
        expected["kPct"] = shares[2];
        expected["dominant"] = dominant.toStdString();
        expected["recommendation"] = recommendation.toStdString();
        expected["strength"] = strength;
        expected["interest"] = interest;

        const Json result = computeVakResult(answers);
        QCOMPARE(dumped(result), dumped(expected)); // values and key order
        // The separate recommendation function has to reach the same text from the answers alone,
        // without going through a result.
        QCOMPARE(vakRecommendation(answers), recommendation);
        QVERIFY(namesAModality(dominant)); // so a saved VAK result is listed as a VAK record
    }

    // ---- RIASEC -----------------------------------------------------------------------------------

    void riasecResult_data()
    {
        // Strength is the best type score out of 8 and interest is the sum of all answers out of
        // 48. The top code holds the three best types in falling order, with ties in the order R,
        // I, A, S, E, C.
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QList<int>>("scores"); // R, I, A, S, E, C
        QTest::addColumn<QString>("topCode");
        QTest::addColumn<QString>("dominant");
        QTest::addColumn<int>("strength");
        QTest::addColumn<int>("interest");
        QTest::newRow("start: all 3") << rep(12, 3) << rep(6, 6) << "RIA" << "Realistic (Teknik & Mekanik) (Kode: RIA)"
                                      << 75 << 75;
        QTest::newRow("all 4") << rep(12, 4) << rep(6, 8) << "RIA" << "Realistic (Teknik & Mekanik) (Kode: RIA)" << 100
                               << 100;
        QTest::newRow("all 1") << rep(12, 1) << rep(6, 2) << "RIA" << "Realistic (Teknik & Mekanik) (Kode: RIA)" << 25
                               << 25;
        QTest::newRow("S, I, A give SIA") << pairs({{1, 1}, {3, 4}, {4, 3}, {4, 4}, {1, 1}, {1, 1}})
                                          << QList<int>{2, 7, 7, 8, 2, 2} << "SIA"
                                          << "Social (Edukasi & Pelayanan) (Kode: SIA)" << 100 << 58;
        QTest::newRow("I=S at 8: I first, interest 62.5") << pairs({{1, 1}, {4, 4}, {3, 3}, {4, 4}, {2, 2}, {1, 1}})
                                                           << QList<int>{2, 8, 6, 8, 4, 2} << "ISA"
                                                           << "Investigative (Sains & Riset) (Kode: ISA)" << 100 << 63;
        // Five types tie at 2 behind C, so the second and third letters come from the tie order
        // alone: R, then I. The sum of 18 out of 48 is 37.5 and rounds up to 38.
        QTest::newRow("only C high, interest 37.5") << rep(10, 1) + Answers{4, 4} << QList<int>{2, 2, 2, 2, 2, 8}
                                                    << "CRI" << "Conventional (Data & Administrasi) (Kode: CRI)" << 100
                                                    << 38;
        // A is second with 6, and R takes third place from I, S and C, which also score 4.
        QTest::newRow("E leads, rest in fixed order") << pairs({{2, 2}, {2, 2}, {3, 3}, {2, 2}, {4, 4}, {2, 2}})
                                                      << QList<int>{4, 4, 6, 4, 8, 4} << "EAR"
                                                      << "Enterprising (Bisnis & Kepemimpinan) (Kode: EAR)" << 100
                                                      << 63;
        // The scores rise along the fixed order, so the ranking has to turn it round completely: C
        // 7, E 6, S 5. Strength is 7 / 8 = 87.5, rounded to 88, and interest 27 / 48 = 56.
        QTest::newRow("ascending scores, strength 87.5") << pairs({{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {3, 4}})
                                                         << QList<int>{2, 3, 4, 5, 6, 7} << "CES"
                                                         << "Conventional (Data & Administrasi) (Kode: CES)" << 88
                                                         << 56;
        // Here and in the next two rows both percentages fall on the same half: 3 / 8 and 18 / 48
        // are both 37.5. Swapping 1 and 2 within the pairs also shows that their order has no
        // effect.
        QTest::newRow("all 3 of 8: 37.5 and 37.5") << pairs({{1, 2}, {2, 1}, {1, 2}, {2, 1}, {1, 2}, {2, 1}})
                                                   << rep(6, 3) << "RIA" << "Realistic (Teknik & Mekanik) (Kode: RIA)"
                                                   << 38 << 38;
        QTest::newRow("all 5 of 8: 62.5 and 62.5") << pairs({{2, 3}, {3, 2}, {2, 3}, {3, 2}, {2, 3}, {3, 2}})
                                                   << rep(6, 5) << "RIA" << "Realistic (Teknik & Mekanik) (Kode: RIA)"
                                                   << 63 << 63;
        QTest::newRow("all 7 of 8: 87.5 and 87.5") << pairs({{3, 4}, {4, 3}, {3, 4}, {4, 3}, {3, 4}, {4, 3}})
                                                   << rep(6, 7) << "RIA" << "Realistic (Teknik & Mekanik) (Kode: RIA)"
                                                   << 88 << 88;
        // Answers that are not 12 values in 1..4 score as their normalised form.
        QTest::newRow("empty scores as start") << Answers{} << rep(6, 6) << "RIA"
                                               << "Realistic (Teknik & Mekanik) (Kode: RIA)" << 75 << 75;
        QTest::newRow("short padded with 3") << Answers{4, 4} << QList<int>{8, 6, 6, 6, 6, 6} << "RIA"
                                             << "Realistic (Teknik & Mekanik) (Kode: RIA)" << 100 << 79;
        QTest::newRow("surplus ignored") << rep(12, 1) + Answers{4, 4} << rep(6, 2) << "RIA"
                                         << "Realistic (Teknik & Mekanik) (Kode: RIA)" << 25 << 25;
        QTest::newRow("out of range clamped") << Answers{-1, 0, 5, 100} + rep(8, 3) << QList<int>{2, 8, 6, 6, 6, 6}
                                              << "IAS" << "Investigative (Sains & Riset) (Kode: IAS)" << 100 << 71;
    }
    void riasecResult()
    {
        QFETCH(Answers, answers);
        QFETCH(QList<int>, scores);
        QFETCH(QString, topCode);
        QFETCH(QString, dominant);
        QFETCH(int, strength);
        QFETCH(int, interest);

        // The first letter of the top code names the leading type. No letter occurs twice in
        // "RIASEC", so its position is the index into riasecTypes().
        const int first = int(QStringLiteral("RIASEC").indexOf(topCode.at(0)));
        // The tail comes from the scoring code's own table, so this slot checks that the right
        // tail is chosen but not its wording. The wording is checked in riasecRecommendationTexts.
        const QString recommendation =
            QStringLiteral("Rekomendasi Jalur Karir (") + topCode + riasecTypes()[first].recommendationTail;

        Json expected = Json::object();
        expected["rScore"] = scores[0];
        expected["iScore"] = scores[1];
        expected["aScore"] = scores[2];
        expected["sScore"] = scores[3];
        expected["eScore"] = scores[4];
        expected["cScore"] = scores[5];
        expected["topCode"] = topCode.toStdString();
        expected["dominant"] = dominant.toStdString();
        expected["recommendation"] = recommendation.toStdString();
        expected["strength"] = strength;
        expected["interest"] = interest;

        const Json result = computeRiasecResult(answers);
        QCOMPARE(dumped(result), dumped(expected)); // values and key order
        QCOMPARE(_computeRiasecRec(answers), recommendation);
        // The counterpart of the check in vakResult: a RIASEC label containing a modality name
        // would be taken for a VAK one.
        QVERIFY(!namesAModality(dominant)); // so a saved RIASEC result is listed as a RIASEC record
    }

    // The complete recommendation texts, one per leading type.
    void riasecRecommendationTexts_data()
    {
        // The index of the leading type, from which the slot builds its answers; the rows
        // therefore follow the order of riasecTypes().
        QTest::addColumn<int>("leader");
        QTest::addColumn<QString>("expected");
        QTest::newRow("R") << 0
                           << "Rekomendasi Jalur Karir (RIA): Cocok memilih SMK Jurusan Teknik Otomotif, Mekatronika, "
                              "Teknik Mesin, atau Teknik Bangunan. Prospek: Teknisi Industri, Mekanik Alat Berat, Ahli "
                              "Konstruksi.";
        QTest::newRow("I") << 1
                           << "Rekomendasi Jalur Karir (IRA): Cocok memilih SMA Jurusan MIPA / IPA, Sains Biomedis, atau "
                              "Teknik Informatika. Prospek: Peneliti Ilmiah, Data Analyst, Pengembang Perangkat Lunak, "
                              "Dokter.";
        QTest::newRow("A") << 2
                           << "Rekomendasi Jalur Karir (ARI): Cocok memilih SMK DKV, Animasi, Seni Desain Grafis, "
                              "Arsitektur, atau Sastra. Prospek: Graphic Designer, Animator, Content Creator, Kurator "
                              "Seni.";
        QTest::newRow("S") << 3
                           << "Rekomendasi Jalur Karir (SRI): Cocok memilih SMA Jurusan IPS, Ilmu Pendidikan/Keguruan, "
                              "Psikologi, atau Keperawatan. Prospek: Guru, Konselor BK, Tenaga Medis, Pekerja Sosial.";
        QTest::newRow("E") << 4
                           << "Rekomendasi Jalur Karir (ERI): Cocok memilih SMA IPS / SMK Bisnis Manajemen, Pemasaran, "
                              "atau Hukum. Prospek: Entrepreneur, Manajer Pemasaran, Public Relations, Pengacara.";
        QTest::newRow("C") << 5
                           << "Rekomendasi Jalur Karir (CRI): Cocok memilih SMK Akuntansi Keuangan, Administrasi "
                              "Perkantoran, atau Sistem Informasi Bisnis. Prospek: Auditor, Akuntan, Pegawai Bank, "
                              "Administrator.";
    }
    void riasecRecommendationTexts()
    {
        QFETCH(int, leader);
        QFETCH(QString, expected);
        // All types start at 2 points and the leader's two answers are raised to 4, giving it 8.
        // The other five tie, so the code goes on with the first two remaining letters: leader 2
        // gives ARI, leader 0 gives RIA.
        Answers answers = rep(12, 1);
        answers[2 * leader] = answers[2 * leader + 1] = 4;
        QCOMPARE(_computeRiasecRec(answers), expected);
        QCOMPARE(textAt(computeRiasecResult(answers), "recommendation"), expected);
    }

    void riasecRanking()
    {
        const auto order = AssessmentScoring::riasecRanking(pairs({{1, 1}, {4, 4}, {3, 3}, {4, 4}, {2, 2}, {1, 1}}));
        QCOMPARE((QList<int>(order.begin(), order.end())), (QList<int>{1, 3, 2, 4, 0, 5}));
    }

    // ---- Live score panels ------------------------------------------------------------------------

    void vakPanelBars()
    {
        const VakPanelData panel = vakPanel(Answers{4, 4, 4, 4, 4, 4, 1, 1, 1});
        const QStringList labels{"Visual", "Auditori", "Kinestetik"};
        const QStringList values{"12/12 (44%)", "12/12 (44%)", "3/12 (11%)"};
        // The fill is the rounded share divided by 100, not score / 12. A full 12 of 12 therefore
        // fills 0.44 of the bar, in step with the printed 44%; the unrounded 12 / 27 would fail
        // the comparison.
        const QList<double> fills{0.44, 0.44, 0.11};
        const QList<TagColor> colors{TagColor::Blue, TagColor::Teal, TagColor::Orange};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(panel.bars[size_t(i)].label, labels[i]);
            QCOMPARE(panel.bars[size_t(i)].valueText, values[i]);
            QCOMPARE(panel.bars[size_t(i)].fill, fills[i]);
            QCOMPARE(panel.bars[size_t(i)].color, colors[i]);
        }
        QCOMPARE(panel.dominant, QStringLiteral("Visual (Dominan - 44%)"));
    }

    void riasecPanelBars()
    {
        const RiasecPanelData panel = riasecPanel(pairs({{1, 1}, {4, 4}, {3, 3}, {4, 4}, {2, 2}, {1, 1}}));
        const QStringList labels{"R - Realistic", "I - Investigative", "A - Artistic",
                                 "S - Social",    "E - Enterprising",  "C - Conventional"};
        const QStringList values{"2/8", "8/8", "6/8", "8/8", "4/8", "2/8"};
        // Unlike the VAK bars, these fill by score out of 8, independent of the other types: 6 / 8
        // gives 0.75, and two bars can be full at once.
        const QList<double> fills{0.25, 1.0, 0.75, 1.0, 0.5, 0.25};
        const QList<TagColor> colors{TagColor::Red,   TagColor::Blue,   TagColor::Purple,
                                     TagColor::Green, TagColor::Orange, TagColor::BlueGrey};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(panel.bars[size_t(i)].label, labels[i]);
            QCOMPARE(panel.bars[size_t(i)].valueText, values[i]);
            QCOMPARE(panel.bars[size_t(i)].fill, fills[i]);
            QCOMPARE(panel.bars[size_t(i)].color, colors[i]);
        }
        QCOMPARE(panel.topCode, QStringLiteral("ISA"));
        QCOMPARE(panel.dominant, QStringLiteral("Investigative (Sains & Riset) (Kode: ISA)"));
    }

    // The panels and the saved result must never disagree, whatever the answers.
    void panelsAgreeWithResults()
    {
        // The fixed seed repeats the same 300 answer sets on every run, so a mismatch found once
        // can be reproduced.
        QRandomGenerator rng(99);
        for (int round = 0; round < 300; ++round) {
            const Answers vak = randomVakAnswers(rng);
            const Json vr = computeVakResult(vak);
            const VakPanelData vp = vakPanel(vak);
            // The keys are listed in the order of the bars, V, A, K, so one index serves both the
            // panel and the result.
            const char* pct[3] = {"vPct", "aPct", "kPct"};
            const char* score[3] = {"vScore", "aScore", "kScore"};
            for (size_t i = 0; i < 3; ++i) {
                QCOMPARE(vp.bars[i].percent, vr.at(pct[i]).get<int>());
                QCOMPARE(vp.bars[i].score, vr.at(score[i]).get<int>());
                QVERIFY(vp.bars[i].fill >= 0.0 && vp.bars[i].fill <= 1.0);
            }
            QCOMPARE(vp.dominant, textAt(vr, "dominant"));
            QCOMPARE(vakRecommendation(vak), textAt(vr, "recommendation"));

            const Answers riasec = randomRiasecAnswers(rng);
            const Json rr = computeRiasecResult(riasec);
            const RiasecPanelData rp = riasecPanel(riasec);
            QCOMPARE(rp.topCode, textAt(rr, "topCode"));
            QCOMPARE(rp.dominant, textAt(rr, "dominant"));
            QCOMPARE(_computeRiasecRec(riasec), textAt(rr, "recommendation"));
            const char* rkeys[6] = {"rScore", "iScore", "aScore", "sScore", "eScore", "cScore"};
            // Zero is a sound starting value because a type scores at least 2. The maximum is
            // taken from the panel's scores and compared with the strength in the result, which
            // links the two by the rule best out of 8.
            int best = 0;
            for (size_t i = 0; i < 6; ++i) {
                QCOMPARE(rp.bars[i].score, rr.at(rkeys[i]).get<int>());
                best = std::max(best, rp.bars[i].score);
            }
            QCOMPARE(rr.at("strength").get<int>(), AssessmentScoring::roundedPercent(best, 8));
        }
    }

    void panelTexts()
    {
        // Pins the panel wording literally. The constants are decoded as UTF-8, so they have to be
        // stored in that encoding if non-ASCII characters are ever added.
        QCOMPARE(QString::fromUtf8(kVakPanelHeading), QStringLiteral("Deteksi Otomatis VAK"));
        QCOMPARE(QString::fromUtf8(kRiasecPanelHeading), QStringLiteral("Holland Codes (RIASEC)"));
        QCOMPARE(QString::fromUtf8(kShuffleTooltip), QStringLiteral("Simulasi Jawaban Acak"));
        QCOMPARE(QString::fromUtf8(kVakDominantCaption), QStringLiteral("Hasil Diagnostik Dominan:"));
        QCOMPARE(QString::fromUtf8(kVakFootnote),
                 QStringLiteral("Deteksi ini mengagregasi 9 indikator instrumen VAK ABKIN secara langsung."));
        QCOMPARE(QString::fromUtf8(kRiasecTopCodeCaption), QStringLiteral("Top-3 Holland Code Terdeteksi:"));
    }

    // ---- Quick input ------------------------------------------------------------------------------

    void snapQuickSlider_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("expected");
        // Valid positions run from 30 to 100 in steps of 2, counted from the minimum. A position
        // is rounded to the nearest step, with halves going up.
        QTest::newRow("minimum") << 30.0 << 30;
        QTest::newRow("maximum") << 100.0 << 100;
        QTest::newRow("start strength is a step") << 80.0 << 80;
        // 85 lies midway between two steps: (85 - 30) / 2 = 27.5, which rounds to 28 and gives 30
        // + 56 = 86.
        QTest::newRow("start interest snaps up") << 85.0 << 86;
        QTest::newRow("just below half") << 84.9 << 84;
        QTest::newRow("just above half") << 85.1 << 86;
        QTest::newRow("half above minimum") << 31.0 << 32;
        // The last half step, 34.5, rounds up to 35 and lands exactly on the maximum, not beyond
        // it.
        QTest::newRow("half below maximum") << 99.0 << 100;
        QTest::newRow("below range") << 29.0 << 30;
        QTest::newRow("far below") << -500.0 << 30;
        QTest::newRow("above range") << 100.9 << 100;
        QTest::newRow("far above") << 1e9 << 100;
        // Infinity has to be limited while it is still a double, since converting it to int is
        // undefined.
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << 100;
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 30;
        // Comparisons with NaN are false, so an ordinary clamp may let it through. It needs a case
        // of its own, and the result is the minimum.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 30;
    }
    void snapQuickSlider()
    {
        QFETCH(double, position);
        QFETCH(int, expected);
        QCOMPARE(AssessmentScoring::snapQuickSlider(position), expected);
    }

    void quickInput()
    {
        // The position in this list carries meaning: the first three entries are modalities and
        // the remaining six follow the RIASEC order. Some labels differ from the computed ones,
        // such as "Realistic (Mekanik & Fisik)" beside "Realistic (Teknik & Mekanik)", so the two
        // sets have to be maintained separately.
        const QStringList& choices = quickChoices();
        QCOMPARE(choices,
                 (QStringList{"Visual (Dominan)", "Auditori (Dominan)", "Kinestetik (Dominan)",
                              "Realistic (Mekanik & Fisik)", "Investigative (Sains & Analitis)",
                              "Artistic (Kreatif & Seni)", "Social (Edukasi & Pelayanan)",
                              "Enterprising (Bisnis & Kepemimpinan)", "Conventional (Data & Administrasi)"}));
        // The three modalities are listed as VAK records, the six families as RIASEC records.
        for (int i = 0; i < choices.size(); ++i)
            QCOMPARE(namesAModality(choices[i]), i < 3);

        // Ties the number of divisions to the step of 2 that the snapping rows expect. Changing
        // the range or the divisions means revising those rows too.
        QCOMPARE((kQuickSliderMax - kQuickSliderMin) / kQuickSliderDivisions, 2);
        QCOMPARE(quickStrengthLabel(kQuickStartStrength), QStringLiteral("Tingkat Kekuatan Modalitas: 80%"));
        // The start interest of 85 is not a slider step and is shown as it is. Snapping applies to
        // slider positions and would turn it into 86.
        QCOMPARE(quickInterestLabel(kQuickStartInterest), QStringLiteral("Tingkat Minat Karir: 85%"));
        QCOMPARE(quickSliderValueText(86), QStringLiteral("86%"));
        QCOMPARE(QString::fromUtf8(kQuickHeading),
                 QStringLiteral("Input Ringkas Hasil Psikotes / Asesmen Kertas Eksternal:"));
        QCOMPARE(QString::fromUtf8(kQuickChoiceCaption), QStringLiteral("Modalitas / Rumpun Minat Dominan:"));

        // The interest stays 85 in the result as well, so quickInputResult does not snap its
        // values to steps.
        QCOMPARE(dumped(quickInputResult(choices[0], kQuickStartStrength, kQuickStartInterest)),
                 QStringLiteral("{\"dominant\":\"Visual (Dominan)\",\"strength\":80,\"interest\":85}"));
        // Values outside the slider range are limited to its ends: 12 becomes 30 and 250 becomes
        // 100.
        QCOMPARE(dumped(quickInputResult(choices[8], 12, 250)),
                 QStringLiteral("{\"dominant\":\"Conventional (Data & Administrasi)\",\"strength\":30,"
                                "\"interest\":100}"));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include after it must
// stay, because a Q_OBJECT class defined in a .cpp file gets its meta-object code from there.
QTEST_GUILESS_MAIN(TestAssessmentScoring)
#include "test_assessment_scoring.moc"
