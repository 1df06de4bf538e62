// The widget-free rules of the "Kasus & Sesi" tab and its state object.
#include "service_test_base.h"
#include "views/cases/ribbon_cases_view_state.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using CaseRules::Tone;
// Needed for the tone to travel through the test tables: addColumn and QFETCH store a column's
// values by their registered Qt metatype. The macro has to stand at global scope, ahead of the
// first table that uses the type.
Q_DECLARE_METATYPE(CaseRules::Tone)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(CaseRules::CaseOrder)

namespace {
// Parses one record and builds the model from it directly, with no store or state object involved,
// so a rule can be tested against a case written out as JSON.
CounselingCaseModel caseWith(const char* record)
{
    return CounselingCaseModel::fromJson(json::parse(record));
}

// Eight cases covering every status code, the six categories and a few classes.
const char* kCases = R"([
  {"id":1,"student_name":"Ani Lestari","student_class":"7A","case_title":"Motivasi Belajar Rendah","category":"Belajar","status":"open"},
  {"id":2,"student_name":"Budi Santoso","student_class":"7A","case_title":"Konflik Teman","category":"Sosial","status":"in_progress"},
  {"id":3,"student_name":"Citra Dewi","student_class":"8B","case_title":"Bingung memilih jurusan","category":"Karir","status":"panggilan_ortu"},
  {"id":4,"student_name":"Dimas","student_class":"9C","case_title":"Sering terlambat","category":"Kedisiplinan","status":"home_visit"},
  {"id":5,"student_name":"Eka","student_class":"17A","case_title":"Cemas ujian","category":"Pribadi","status":"resolved"},
  {"id":6,"student_name":"Fajar","student_class":"8A","case_title":"Bolos","category":"Kedisiplinan","status":"selesai"},
  {"id":7,"student_name":"Gita","student_class":"9A","case_title":"Sedih","category":"Pribadi","status":"Resolved"},
  {"id":8,"student_name":"Hadi","student_class":"7a","case_title":"Karir musik","category":"Karir","status":"ditunda"}
])";
} // namespace

// Two kinds of test share this class. The CaseRules tests call plain functions with values from a
// table. The state tests run through the service: seed() fills the store, a RibbonCasesViewState
// is built on api, and the visible ids are compared. QtTest pairs a slot such as search() with
// search_data() and runs it once per table row, with init() and cleanup() around each run, so no
// row inherits the store or selection of the one before it.
class TestCasesViewState : public ServiceTestBase {
    Q_OBJECT

    std::unique_ptr<RibbonCasesViewState> state;

    // Fills the store with the given cases and waits until they are saved. The tests call it
    // before building the state, because they expect the rows to be there straight after
    // construction. It stays outside the private slots, since QtTest would otherwise take it for a
    // test.
    void seed(const char* cases)
    {
        PulledData p;
        p.cases = json::parse(cases);
        await(store->savePulledData(p));
    }
    // visibleRows() yields positions in the unfiltered case list, not ids, so each one goes
    // through caseAt(). The result keeps the display order, which lets one comparison check both
    // filtering and sorting. The pointer is used unchecked: call this while the listed cases still
    // exist in the store, because caseAt() gives nothing for a deleted one.
    std::vector<qint64> visibleIds() const
    {
        std::vector<qint64> ids;
        for (int i : state->visibleRows())
            ids.push_back(state->caseAt(i)->id);
        return ids;
    }

private slots:
    // Leaves the state unbuilt on purpose: each state test seeds its own cases first and then
    // constructs the state on top of them.
    void init()
    {
        setUpService();
        makeService();
    }
    void cleanup()
    {
        // The state was built on a reference to api, so it has to go before the service it refers
        // to is torn down.
        state.reset();
        tearDownService();
    }

    // Purple is both the colour of Pribadi and the fallback. The lower-case row therefore shows
    // that names are compared exactly: "sosial" gets the fallback Purple, not the Teal of
    // "Sosial".
    void categoryColour_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<Tone>("tone");
        QTest::newRow("Pribadi") << "Pribadi" << Tone::Purple;
        QTest::newRow("Sosial") << "Sosial" << Tone::Teal;
        QTest::newRow("Belajar") << "Belajar" << Tone::DarkAmber;
        QTest::newRow("Karir") << "Karir" << Tone::Blue;
        QTest::newRow("Kedisiplinan") << "Kedisiplinan" << Tone::Red;
        QTest::newRow("lower-case is not the category") << "sosial" << Tone::Purple;
        QTest::newRow("unknown") << "Lainnya" << Tone::Purple;
    }
    void categoryColour()
    {
        QFETCH(QString, category);
        QFETCH(Tone, tone);
        QCOMPARE(CaseRules::categoryTone(category), tone);
    }

    // Badge, filter group and actions of every status code, and of codes the view does not know.
    void statusRules_data()
    {
        // Three rules read the same status code differently. The badge ignores case, while the
        // filter group and the actions want the exact code. "Resolved" thus wears the green
        // "Selesai" badge, belongs to no group, and is still offered "mark as done" instead of
        // "reopen". An empty group column means that the case shows up under "Semua" alone.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<Tone>("badgeTone");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("actions");
        const QString start = "Mulai Penanganan (Sedang Berjalan)";
        const QString done = "Tandai Kasus Selesai (Terbimbing)";
        const QString reopen = "Buka Kembali Kasus (Sedang Berjalan)";
        QTest::newRow("open") << "open" << "Kasus Baru" << Tone::Purple << "Open" << QStringList{start, done};
        QTest::newRow("in_progress") << "in_progress" << "Sedang Berjalan" << Tone::Amber << "Berjalan" << QStringList{done};
        QTest::newRow("panggilan_ortu") << "panggilan_ortu" << "Sedang Berjalan" << Tone::Amber << "Berjalan"
                                        << QStringList{done};
        // An active case by its badge, yet its group is empty: filtering by "Berjalan" hides it
        // although the badge reads "Sedang Berjalan".
        QTest::newRow("home_visit: in no group") << "home_visit" << "Sedang Berjalan" << Tone::Amber << ""
                                                 << QStringList{done};
        QTest::newRow("resolved") << "resolved" << "Selesai" << Tone::Green << "Selesai" << QStringList{reopen};
        QTest::newRow("selesai") << "selesai" << "Selesai" << Tone::Green << "Selesai" << QStringList{reopen};
        QTest::newRow("Resolved: badge by lower case, actions by exact code")
            << "Resolved" << "Selesai" << Tone::Green << "" << QStringList{done};
        QTest::newRow("OPEN") << "OPEN" << "Kasus Baru" << Tone::Purple << "" << QStringList{done};
        // An unrecognised code falls back to the badge of a new case, but not to the actions of
        // one: "open" offers both start and done, "ditunda" just done.
        QTest::newRow("unknown") << "ditunda" << "Kasus Baru" << Tone::Purple << "" << QStringList{done};
        QTest::newRow("empty") << "" << "Kasus Baru" << Tone::Purple << "" << QStringList{done};
    }
    void statusRules()
    {
        QFETCH(QString, status);
        QFETCH(QString, badge);
        QFETCH(Tone, badgeTone);
        QFETCH(QString, group);
        QFETCH(QStringList, actions);
        QCOMPARE(CaseRules::statusBadge(status), (CaseRules::Badge{badge, badgeTone}));
        QCOMPARE(CaseRules::statusGroup(status), group);
        QStringList labels;
        for (const auto& a : CaseRules::statusActions(status)) {
            labels << a.label;
            // The label decides the expected target: "done" writes resolved, while both "start"
            // and "reopen" write in_progress. No action writes "selesai" or "open", although those
            // codes are understood when read.
            QCOMPARE(a.newStatus, a.label == "Tandai Kasus Selesai (Terbimbing)" ? QString("resolved") : QString("in_progress"));
        }
        QCOMPARE(labels, actions);
        CounselingCaseModel c;
        c.status = status;
        for (const QString& filter : {QString("Open"), QString("Berjalan"), QString("Selesai")})
            QCOMPARE(CaseRules::matchesStatus(c.status, filter), filter == group);
        QVERIFY(CaseRules::matchesStatus(c.status, "Semua"));
        QVERIFY(
            !CaseRules::matchesStatus(c.status, "Apa saja")); // a value outside the drop-down matches nothing
        // This matters for codes without a group, such as "ditunda". There the group is an empty
        // string too, so a bare comparison of filter and group would wrongly accept an empty
        // filter.
        QVERIFY(!CaseRules::matchesStatus(c.status, ""));
    }

    // The number is padded with blanks, not zeros, to a width of four: 42 takes two blanks and 7
    // takes three. The width is a minimum, so five or more digits are printed in full.
    void caseNumber_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("number");
        QTest::newRow("42") << qint64(42) << "#CS-  42";
        QTest::newRow("7") << qint64(7) << "#CS-   7";
        QTest::newRow("four digits") << qint64(1234) << "#CS-1234";
        QTest::newRow("five digits") << qint64(12345) << "#CS-12345";
        QTest::newRow("desk-made, 13 digits") << qint64(1736000123456) << "#CS-1736000123456";
        QTest::newRow("no id") << qint64(0) << "#CS-   0";
    }
    void caseNumber()
    {
        QFETCH(qint64, id);
        QFETCH(QString, number);
        QCOMPARE(CaseRules::caseNumber(id), number);
    }

    // The query is looked up as a case-insensitive substring of name, class or title. It is taken
    // as typed, blanks included: "ani " is found because a blank follows "Ani" in "Ani Lestari",
    // but " ani" is not, because nothing precedes the name.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        // The case: Ani Lestari, 7A, "Motivasi Belajar Rendah".
        QTest::newRow("empty") << "" << true;
        QTest::newRow("7a finds class 7A") << "7a" << true;
        QTest::newRow("part of the title, any case") << "BELAJAR ren" << true;
        QTest::newRow("name") << "lestari" << true;
        QTest::newRow("not trimmed") << " ani" << false;
        QTest::newRow("trailing blank inside the name") << "ani " << true;
        QTest::newRow("description is not searched") << "gejala" << false;
        QTest::newRow("category is not searched") << "pribadi" << false;
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(bool, matches);
        // Description and category hold the words that two rows search for, "gejala" and
        // "Pribadi". Those rows expect no match, so they would fail as soon as either field became
        // searchable.
        const auto c = caseWith(R"({"student_name":"Ani Lestari","student_class":"7A","case_title":"Motivasi Belajar Rendah",
                                    "case_description":"gejala","category":"Pribadi"})");
        QCOMPARE(CaseRules::matchesSearch(c, query), matches);
    }

    // The three filters together through the state, which keeps the list order.
    void filtersThroughTheState_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("all") << "" << "Semua" << "Semua" << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8};
        // A class is matched as a substring as well, so "7a" also brings up case 5 in class 17A.
        // Case 8 has its class stored in lower case and is found in the same way.
        QTest::newRow("7a: 7A, 7a and 17A") << "7a" << "Semua" << "Semua" << QList<qint64>{1, 2, 5, 8};
        QTest::newRow("Berjalan: not home_visit") << "" << "Semua" << "Berjalan" << QList<qint64>{2, 3};
        // Case 7 is stored as "Resolved". Its badge says "Selesai", but the group wants the exact
        // code, so the filter leaves it out.
        QTest::newRow("Selesai: not Resolved") << "" << "Semua" << "Selesai" << QList<qint64>{5, 6};
        QTest::newRow("Open") << "" << "Semua" << "Open" << QList<qint64>{1};
        QTest::newRow("category") << "" << "Kedisiplinan" << "Semua" << QList<qint64>{4, 6};
        QTest::newRow("category and status") << "" << "Karir" << "Berjalan" << QList<qint64>{3};
        // Pribadi narrows the list to cases 5 and 7, and "Selesai" then drops 7 for its
        // capitalised code. Eka also contains the "a", so case 5 remains.
        QTest::newRow("all three") << "a" << "Pribadi" << "Selesai" << QList<qint64>{5};
        QTest::newRow("nothing passes") << "zzz" << "Semua" << "Semua" << QList<qint64>{};
        QTest::newRow("title alone") << "TERLAMBAT"
                                     << "Semua"
                                     << "Semua" << QList<qint64>{4};
        // The end of one field and the start of the next are not one text, whatever lies between them.
        QTest::newRow("name into title") << "fajar bolos"
                                         << "Semua"
                                         << "Semua" << QList<qint64>{};
        // U+FFFF is a noncharacter that could serve as a separator if the fields were joined into
        // one search text. Typing it into the query must not let a match run across two fields.
        QTest::newRow("name into title, noncharacter") << QString("fajar") + QChar(0xFFFF) + "bolos"
                                                       << "Semua"
                                                       << "Semua" << QList<qint64>{};
    }
    void filtersThroughTheState()
    {
        QFETCH(QString, query);
        QFETCH(QString, category);
        QFETCH(QString, status);
        QFETCH(QList<qint64>, ids);
        seed(kCases);
        state = std::make_unique<RibbonCasesViewState>(*api);
        // Connected after construction, so that signals from building the state are not counted.
        QSignalSpy changed(state.get(), &RibbonCasesViewState::changed);
        state->setSearchQuery(query);
        state->filterByCategory(category);
        state->filterByStatus(status);
        QCOMPARE(visibleIds(), std::vector<qint64>(ids.begin(), ids.end()));
        // The two filter calls signal even when the value is "Semua". The search signals just when
        // the text differs from the initial empty one, which gives 2 signals for an empty query
        // and 3 otherwise.
        QCOMPARE(changed.count(), query.isEmpty() ? 2 : 3);
        // Filters survive a refresh; the selection does not.
        state->selectCaseById(5);
        state->refreshCases();
        QVERIFY(!state->selectedCase());
        QCOMPARE(visibleIds(), std::vector<qint64>(ids.begin(), ids.end()));
        QCOMPARE(state->searchQuery(), query);
    }

    // Record dates read as Qt reads the first ten characters as an ISO date, from QString and from UTF-8.
    void recordDateAgreesWithQt()
    {
        // The list mixes valid dates, impossible days, misplaced signs and blanks, digits from
        // another script and text after the tenth character. Both overloads face the same list
        // because lengths differ between them: "é" is one QString unit but two bytes in UTF-8, so
        // a position counted in bytes is not the same as one counted in characters.
        const QStringList texts = {
            "2026-03-07", "2026-03-07T10:00", "2026-03-07 10:00", "2026-03-07x", "2026-02-29", "2024-02-29",
            "2026-02-30", "0000-01-01",       "2026-00-10",       "9999-12-31",  "2026/03/07", "2026-3-07x",
            "+026-03-07", " 026-03-07",       "2026-03-0a",       "2026-03-07é", "٢٠٢٦-03-07", "2026-03",
            "",           "2026-03-071"};
        for (const QString& text : texts) {
            // A date may stand alone or be followed by "T" or a blank, which begins a time.
            // "2026-03-07x" and "2026-03-071" fail here although their first ten characters form a
            // valid date, so the expected result is a null QDate.
            const bool shaped =
                text.size() == 10 || (text.size() > 10 && (text[10] == 'T' || text[10] == ' '));
            const QDate qt = shaped ? QDate::fromString(text.left(10), Qt::ISODate) : QDate();
            QCOMPARE(CaseRules::recordDate(text), qt);
            QCOMPARE(CaseRules::recordDate(text.toStdString()), qt);
        }
        // Pins one result to a literal date, independent of what Qt's parser returns in the loop
        // above.
        QCOMPARE(CaseRules::recordDate(QStringLiteral("2026-03-07")), QDate(2026, 3, 7));
    }

    // Days without a session as of 2026-03-31, and the red mark at the default threshold of 14 days.
    void sessionGap_data()
    {
        // The source of the date is tried in order: the newest session with a usable date, then
        // case_date, then created_at. With sessions on 1 March, 10 March and 1 February the gap
        // runs from 10 March, so 31 March gives 21 days.
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("days"); // -1: no usable date
        QTest::addColumn<QString>("mark");
        QTest::newRow("newest session, not the first nor the case date")
            << R"({"status":"open","case_date":"2026-01-01","sessions":[{"counseling_date":"2026-03-01"},
                  {"counseling_date":"2026-03-10T09:30:00"},{"counseling_date":"2026-02-01"}]})"
            << false << 21 << "21 hari tanpa sesi";
        QTest::newRow("no sessions: the case date") << R"({"status":"in_progress","case_date":"2026-03-01"})" << false
                                                    << 30 << "30 hari tanpa sesi";
        QTest::newRow("no case date: the day it was created")
            << R"({"status":"open","created_at":"2026-03-16T08:00:00Z","sessions":[]})" << false << 15
            << "15 hari tanpa sesi";
        // The threshold is exclusive: 14 days at a threshold of 14 gives no mark, and 15 days in
        // the next row gives one.
        QTest::newRow("exactly 14 days: no mark") << R"({"case_date":"2026-03-17"})" << false << 14 << "";
        QTest::newRow("15 days: marked") << R"({"case_date":"2026-03-16"})" << false << 15 << "15 hari tanpa sesi";
        QTest::newRow("session without a usable date: the case date")
            << R"({"case_date":"2026-03-11","sessions":[{"counseling_date":"kemarin"},{"session_type":"Konseling Individual"}]})"
            << false << 20 << "20 hari tanpa sesi";
        // "2026-13-40" has the shape of a date but names no real day. It is skipped without
        // spoiling the session beside it, so the gap runs from 29 March: 2 days.
        QTest::newRow("garbage session date beside a good one")
            << R"({"case_date":"2026-01-01","sessions":[{"counseling_date":"2026-13-40"},{"counseling_date":"2026-03-29"}]})"
            << false << 2 << "";
        QTest::newRow("no dates at all") << R"({"status":"open"})" << false << -1 << "";
        QTest::newRow("case date in another form") << R"({"case_date":"16/03/2026"})" << false << -1 << "";
        QTest::newRow("date followed by something else") << R"({"case_date":"2026-03-01x"})" << false << -1 << "";
        // Ten days ahead would make the gap -10. It is held at 0, so a planned session counts as
        // contact today.
        QTest::newRow("a session dated ahead of today")
            << R"({"case_date":"2026-01-01","sessions":[{"counseling_date":"2026-04-10"}]})" << false << 0 << "";
        // Closed is decided without regard to case, as for the badge. The 60 days from 30 January
        // are still computed, and it is the closed flag that suppresses the mark.
        QTest::newRow("closed in capitals: days, no mark") << R"({"status":"Resolved","case_date":"2026-01-30"})"
                                                           << true << 60 << "";
        QTest::newRow("selesai") << R"({"status":"selesai","case_date":"2026-01-30"})" << true << 60 << "";
        // Only the first entry counts, which gives 11 days from 20 March. Had one of the later
        // dates been read, such as "2026-03-29é" or the number 20260330, the gap would shrink to 2
        // days or fewer. The number and the boolean also show that a value that is not a string is
        // passed over without failing.
        QTest::newRow("session dates with a blank, a letter after, short, a number, not ASCII")
            << R"({"case_date":"2026-01-01","sessions":[{"counseling_date":"2026-03-20 08:00"},
                  {"counseling_date":"2026-03-29é"},{"counseling_date":"2026-3-30"},{"counseling_date":20260330},
                  {"counseling_date":"２０２６-03-30"},{"counseling_date":"2026-03-2é"},{"counseling_date":true}]})"
            << false << 11 << "";
        QTest::newRow("session date followed by text that is not ASCII") << R"({"case_date":"2026-01-01",
                  "sessions":[{"counseling_date":"2026-03-25 — sore"}]})" << false
                                                                         << 6 << "";
    }
    void sessionGap()
    {
        QFETCH(QString, record);
        QFETCH(bool, closed);
        QFETCH(int, days);
        QFETCH(QString, mark);
        const Json stored = json::parse(record.toStdString());
        const auto c = CounselingCaseModel::fromJson(stored);
        const auto gap = CaseRules::sessionGap(c, QDate(2026, 3, 31));
        // The list reads the sessions where they are stored, beside a case read without them.
        const Json* sessions = json::lookup(stored, "sessions");
        // The summary model carries no sessions, so they are handed over separately, with an empty
        // array standing in when the record has no such key. Both overloads must give the same
        // gap; otherwise the list and the full case would show different days.
        QCOMPARE(CaseRules::sessionGap(CounselingCaseModel::summaryFromJson(stored),
                                       sessions ? *sessions : Json::array(), QDate(2026, 3, 31)),
                 gap);
        QCOMPARE(gap.closed, closed);
        // The table cannot hold "no date" in an int column, so -1 is turned into an empty optional
        // before the comparison.
        QCOMPARE(gap.days, days < 0 ? std::nullopt : std::optional<qint64>(days));
        QCOMPARE(CaseRules::staleMark(gap, CaseRules::kDefaultStaleSessionDays), mark);
    }

    // A stored value is used if it reads as a whole number of zero or more; blanks around it are
    // ignored. Anything else falls back to 14. Zero is a real setting, under which a 10-day gap is
    // marked, while a threshold of 10 leaves the same gap unmarked.
    void staleThreshold_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: not stored
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QString>("markAt10Days");
        QTest::newRow("not stored") << QVariant() << 14 << "";
        QTest::newRow("a week, as an ini file holds it") << QVariant(" 7 ") << 7 << "10 hari tanpa sesi";
        QTest::newRow("zero") << QVariant(0) << 0 << "10 hari tanpa sesi";
        QTest::newRow("exactly the days") << QVariant(10) << 10 << "";
        QTest::newRow("negative") << QVariant(-3) << 14 << "";
        QTest::newRow("not a number") << QVariant("dua minggu") << 14 << "";
    }
    void staleThreshold()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, threshold);
        QFETCH(QString, markAt10Days);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        // The writer lives in this inner block so that its destructor saves the file before the
        // reader opens it. In the "not stored" row the file is not created at all.
        if (stored.isValid()) {
            QSettings writer(path, QSettings::IniFormat);
            writer.setValue(CaseRules::kStaleSessionDaysKey, stored);
        }
        const QSettings reader(path, QSettings::IniFormat);
        QCOMPARE(CaseRules::readStaleSessionDays(reader), threshold);
        QCOMPARE(CaseRules::staleMark({false, 10}, CaseRules::readStaleSessionDays(reader)), markAt10Days);
    }

    // The order on its own: most days first, ties and the undated keep their order, closed cases last.
    void longestWithoutSessionFirst()
    {
        using CaseRules::SessionGap;
        // Rows are indexes into this vector, and the pairs are closed flag and days. The two 40s,
        // the two 3s and the two undated open entries test ties; the closed ones carry 90, none
        // and 1.
        const std::vector<SessionGap> gaps = {
            {false, 3}, {true, 90}, {false, std::nullopt}, {false, 40}, {true, std::nullopt},
            {false, 3}, {false, 0}, {false, std::nullopt}, {true, 1}, {false, 40},
        };
        // Open rows come first: 3 and 9 with 40 days, 0 and 5 with 3, then 6 with 0, then the
        // undated 2 and 7. Zero days is a known value and ranks ahead of an unknown one. The
        // closed rows 1, 4 and 8 keep their given order whatever their days.
        QCOMPARE(CaseRules::longestWithoutSessionFirst({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, gaps),
                 (std::vector<int>{3, 9, 0, 5, 6, 2, 7, 1, 4, 8}));
        // Only the rows given, in their given order where they tie.
        QCOMPARE(CaseRules::longestWithoutSessionFirst({8, 5, 1, 0, 2}, gaps), (std::vector<int>{5, 0, 2, 8, 1}));
        QCOMPARE(CaseRules::longestWithoutSessionFirst({}, gaps), std::vector<int>{});
    }

    // The order through the state, with the filters, across a refresh, and back to the list order.
    void orderThroughTheState_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<CaseRules::CaseOrder>("order");
        QTest::addColumn<QList<qint64>>("ids");
        using CaseRules::CaseOrder;
        QTest::newRow("as listed") << "Semua" << CaseOrder::Newest << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("longest without a session") << "Semua" << CaseOrder::LongestWithoutSession
                                                   << QList<qint64>{4, 2, 1, 6, 3, 5};
        QTest::newRow("with a status filter") << "Berjalan" << CaseOrder::LongestWithoutSession
                                              << QList<qint64>{2, 6};
    }
    void orderThroughTheState()
    {
        QFETCH(QString, status);
        QFETCH(CaseRules::CaseOrder, order);
        QFETCH(QList<qint64>, ids);
        // The gaps depend on today's date, so the clock is fixed before the state is built. From
        // 31 March 2026, 19 February lies 40 days back and 20 January lies 70 days back.
        Clock::fixAt(QDateTime(QDate(2026, 3, 31), QTime(9, 0)));
        // 1: 5 days since its session; 2: 40 days since its case date; 3: closed, 100 days; 4: 70 days;
        // 5: closed; 6: no usable date.
        seed(R"([
          {"id":1,"status":"open","case_date":"2026-01-01","sessions":[{"counseling_date":"2026-03-26"}]},
          {"id":2,"status":"in_progress","case_date":"2026-02-19"},
          {"id":3,"status":"resolved","case_date":"2025-12-21"},
          {"id":4,"status":"home_visit","created_at":"2026-01-20T10:00:00Z"},
          {"id":5,"status":"Selesai","case_date":"2026-03-30"},
          {"id":6,"status":"panggilan_ortu","case_date":"-"}
        ])");
        state = std::make_unique<RibbonCasesViewState>(*api);
        state->filterByStatus(status);
        // Attached after the status filter, so the count covers setOrder() alone. Choosing the
        // order that is already set stays silent, and Newest is the initial order, hence 0 signals
        // for it and 1 for the other.
        QSignalSpy changed(state.get(), &RibbonCasesViewState::changed);
        state->setOrder(order);
        QCOMPARE(changed.count(), order == CaseRules::CaseOrder::Newest ? 0 : 1);
        QCOMPARE(state->order(), order);
        QCOMPARE(visibleIds(), std::vector<qint64>(ids.begin(), ids.end()));
        state->refreshCases();
        QCOMPARE(visibleIds(), std::vector<qint64>(ids.begin(), ids.end()));
        // The marks: 40 and 70 days; 5 days, closed and undated cases have none.
        QStringList marks;
        // Walks the whole list by stored position, not the visible rows, so the marks are the same
        // whichever order or filter the table row has set.
        for (size_t i = 0; i < state->caseCount(); ++i)
            marks << state->staleMarkAt(int(i));
        QCOMPARE(marks, (QStringList{"", "40 hari tanpa sesi", "", "70 hari tanpa sesi", "", ""}));
        state->setOrder(CaseRules::CaseOrder::Newest);
        QCOMPARE(visibleIds(), status == "Semua" ? (std::vector<qint64>{1, 2, 3, 4, 5, 6}) : (std::vector<qint64>{2, 6}));
    }

    void aLongListIsReadInPartsAndJoinedInOrder()
    {
        // Long enough to be read in parts side by side; entries that are not cases fall on and near the
        // parts' edges. Every row must be the case stored at its place, with its own search text and mark.
        Clock::fixAt(QDateTime(QDate(2026, 3, 31), QTime(9, 0)));
        Json list = Json::array();
        std::vector<qint64> ids;
        for (int i = 0; i < 2501; ++i) {
            // Entries 0, 625, 1250, 1251, 1875 and 2500 are not objects: null at even places, a
            // string at odd ones. They are dropped when read, so 2495 cases remain and the
            // positions after a dropped entry no longer equal the ids.
            if (i % 625 == 0 || i == 1250 || i == 1251) {
                list.push_back(i % 2 ? Json("not a case") : Json());
                continue;
            }
            Json c = {{"id", i},
                      {"student_name", QString("Siswa-%1-x").arg(i).toStdString()},
                      {"case_title", "Kasus"},
                      {"status", i % 7 == 0 ? "resolved" : "open"},
                      {"case_date", QDate(2026, 1, 1).addDays(i % 80).toString(Qt::ISODate).toStdString()}};
            // The periods 3, 7 and 80 make neighbouring rows differ in session, status and date. A
            // mark that slipped by one row would therefore show up: case 1 is marked with 88 days,
            // while case 3 has a session 11 days back.
            if (i % 3 == 0)
                c["sessions"] = Json::array({{{"counseling_date", "2026-03-20"}}});
            list.push_back(c);
            ids.push_back(i);
        }
        seed(json::dump(list).c_str());
        state = std::make_unique<RibbonCasesViewState>(*api);
        QCOMPARE(state->caseCount(), ids.size());
        QCOMPARE(visibleIds(), ids);
        const QDate today(2026, 3, 31);
        const int threshold = CaseRules::readStaleSessionDays();
        size_t position = 0;
        // Position advances for real cases alone, mirroring how the state drops other entries. The
        // expected mark comes from reading one whole record at a time, which the joined list has
        // to reproduce.
        for (const Json& stored : list) {
            if (!stored.is_object())
                continue;
            const QString expected =
                CaseRules::staleMark(CaseRules::sessionGap(CounselingCaseModel::fromJson(stored), today), threshold);
            QCOMPARE(state->staleMarkAt(int(position)), expected);
            ++position;
        }
        // These ids sit next to the dropped entries: 624 and 626 around 625, 1249 and 1252 around
        // the pair in the middle, 1 and 2499 at the two ends. A search text attached to the wrong
        // row would return a different id or none.
        for (qint64 id : {qint64(1), qint64(624), qint64(626), qint64(1249), qint64(1252), qint64(2499)}) {
            state->setSearchQuery(QString("siswa-%1-x").arg(id));
            QCOMPARE(visibleIds(), std::vector<qint64>{id});
        }
    }

    // A zero-width space, U+200B, is put between the graphemes of a run longer than twelve, so
    // that a long word can wrap. Runs are measured between blanks: the 13 letters in "ab
    // abcdefghijklm" get 12 breaks, while the "ab" before them gets none.
    void breakAnywhere_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString z(QChar(0x200B));
        QTest::newRow("short words stay") << "Motivasi Belajar Rendah" << "Motivasi Belajar Rendah";
        QTest::newRow("twelve characters stay") << "abcdefghijkl x" << "abcdefghijkl x";
        QTest::newRow("a long run breaks after each character")
            << "ab abcdefghijklm" << "ab a" + z + "b" + z + "c" + z + "d" + z + "e" + z + "f" + z + "g" + z + "h" + z +
                                          "i" + z + "j" + z + "k" + z + "l" + z + "m";
        // A letter with its combining accent is one grapheme: no break between them.
        QString accented;
        // Thirteen graphemes of two code units each, joined by 12 breaks. The break goes before
        // each one but the first, so none is left at either end.
        for (int i = 0; i < 13; ++i)
            accented += (i ? z : QString()) + QString::fromUtf8("e\u0301");
        QTest::newRow("graphemes stay whole") << QString::fromUtf8("e\u0301").repeated(13) << accented;
        QTest::newRow("nothing") << "" << "";
    }
    void breakAnywhere()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString out = CaseRules::breakAnywhere(text);
        QCOMPARE(out, expected);
        // Taking the breaks out again must give back the input, which proves that nothing else in
        // the text was altered.
        QCOMPARE(QString(out).remove(QChar(0x200B)), text);
    }

    void selection()
    {
        // The last two records have no numeric id: one lacks it, the other holds a string. They
        // can be selected by row but not told apart by number.
        seed(R"([{"id":10,"case_title":"A"},{"id":11,"case_title":"B"},{"case_title":"no id"},{"id":"abc","case_title":"text id"}])");
        state = std::make_unique<RibbonCasesViewState>(*api);
        state->toggleRow(1);
        QCOMPARE(state->selectedCase()->id, qint64(11));
        QCOMPARE(state->selectedVisibleRow(), 1);
        state->toggleRow(1); // the highlighted row again
        QVERIFY(!state->selectedCase());
        // Two cases whose ids read as no number are still two rows: the second click selects the second.
        state->toggleRow(2);
        QCOMPARE(state->selectedCase()->caseTitle, QString("no id"));
        state->toggleRow(3);
        QVERIFY(state->selectedCase());
        QCOMPARE(state->selectedCase()->caseTitle, QString("text id"));
        // The stored id keeps the raw JSON value, so "abc" still identifies the case although it
        // yields no usable number.
        QCOMPARE(state->selectedCase()->storedId, Json("abc"));
        QCOMPARE(state->selectedVisibleRow(), 3);
        QVERIFY(state->isSelectedAt(3) && !state->isSelectedAt(2));
        // Read again (the tab shown anew): still that case; a refresh clears it.
        state->reloadCases();
        QCOMPARE(state->selectedVisibleRow(), 3);
        state->refreshCases();
        QVERIFY(!state->selectedCase());

        state->selectCaseById(10);
        QCOMPARE(state->selectedCase()->caseTitle, QString("A"));
        state->selectCaseById(999); // unknown: nothing changes
        QCOMPARE(state->selectedCase()->id, qint64(10));
        state->selectCaseById(0); // a case without a numeric id: nothing changes
        QCOMPARE(state->selectedCase()->id, qint64(10));

        // A case selected by id is read afresh, so it shows what the store holds now.
        await(api->addSession(10, "catatan", "Konseling Individual"));
        // Selecting by id is not a toggle: choosing case 10 while it is already selected keeps it
        // selected and reads it again, now with the added session.
        state->selectCaseById(10);
        QCOMPARE(state->selectedCase()->sessions.size(), size_t(1));

        state->filterByCategory("Karir"); // selected case filtered out: selected, but in no visible row
        QVERIFY(state->selectedCase());
        // Selection and visibility are separate. The case stays selected while filtered out, and
        // callers must expect -1 for its row.
        QCOMPARE(state->selectedVisibleRow(), -1);
    }

    // Showing the tab again reads the cases only when they changed (or the day did, which moves the days
    // without a session); a change to other records leaves the rows as they were read.
    void showingTheTabReadsOnlyWhatChanged()
    {
        Clock::fixAt(QDateTime(QDate(2025, 3, 7), QTime(9, 0)));
        seed(R"([{"id":30,"case_title":"A","case_date":"2025-03-01"},{"id":31,"case_title":"B"}])");
        state = std::make_unique<RibbonCasesViewState>(*api);
        // The generation number changes when the rows are read again, so comparing it before and
        // after reloadCases() tells a real re-read from a skipped one. On this day case 30 is 6
        // days old and bears no mark.
        const quint64 first = state->generation();
        QCOMPARE(state->staleMarkAt(0), QString());

        await(store->addLocalPoint(Json{{"student_id", 5}, {"type", "violation"}, {"points", 10}}));
        state->reloadCases();
        QCOMPARE(state->generation(), first);

        await(api->addSession(31, "catatan", "Konseling Individual"));
        state->reloadCases();
        QVERIFY(state->generation() != first);
        // The new session's date (today) now counts as the last contact: the re-read saw the session.
        QCOMPARE(state->sessionGaps()[1].days, std::optional<qint64>(0));

        const quint64 second = state->generation();
        // No record changes here, just the day. From 1 March to 7 April is 37 days, so case 30
        // must gain a mark, which would be missed if a reload looked at the records alone.
        Clock::fixAt(QDateTime(QDate(2025, 4, 7), QTime(9, 0)));
        state->reloadCases();
        QVERIFY(state->generation() != second);
        QVERIFY(!state->staleMarkAt(0).isEmpty());
        Clock::reset();
    }

    // Letters outside ASCII are lowered too, in any field, and an ASCII field beside them still is.
    void searchFindsLettersOutsideAscii()
    {
        seed(R"([{"id":1,"student_name":"ÉMILE Çelik","case_title":"KONFLIK","student_class":"7A"},
                 {"id":2,"student_name":"Budi","case_title":"ÜBER","student_class":"8B"}])");
        state = std::make_unique<RibbonCasesViewState>(*api);
        // Query and field are both lowered, so "ÇEL" finds "Çelik" and "über" finds "ÜBER". The
        // plain "e" finds both cases through the unaccented letter in "ÉMILE" and in "ÜBER".
        const std::vector<std::pair<QString, std::vector<qint64>>> queries = {
            {"émile", {1}}, {"ÇEL", {1}},  {"konflik", {1}}, {"7a", {1}},
            {"über", {2}},  {"budi", {2}}, {"e", {1, 2}}};
        for (const auto& [query, ids] : queries) {
            state->setSearchQuery(query);
            QCOMPARE(visibleIds(), ids);
        }
    }

    // The rows leave the session maps in the store; the case a click selects is read whole.
    void aSelectedRowCarriesItsSessions()
    {
        seed(R"([{"id":40,"case_title":"A","case_date":"2025-01-01","sessions":[
                    {"counseling_date":"2025-02-10","notes":"x"},7,{"counseling_date":"2025-02-20"}]}])");
        state = std::make_unique<RibbonCasesViewState>(*api);
        QVERIFY(state->caseAt(0)->sessions.empty());
        // The bare 7 among the sessions is not a session object. It is left out of the count here
        // and out of the sessions of the selected case below.
        QCOMPARE(state->caseAt(0)->sessionsCount, qint64(2));
        const QDate today = QDate::fromString(Clock::todayIso(), Qt::ISODate);
        // Uses the clock's own idea of today, so the expected days stay right on whatever date the
        // test runs. The gap is known although the row itself holds no sessions.
        QCOMPARE(state->sessionGaps()[0].days, std::optional<qint64>(QDate(2025, 2, 20).daysTo(today)));
        state->toggleRow(0);
        QCOMPARE(state->selectedCase()->sessions.size(), size_t(2));
        QCOMPARE(state->selectedCase()->sessions[0]["notes"], Json("x"));

        // The store changed and the list was not read again: a new case now stands first, and the row's
        // case is found by its id, sessions and all.
        await(api->createCase("Pribadi", "", "7A", 9, "Baru", "Kasus baru"));
        // Row 0 is still selected from above, and toggling a selected row deselects it. Clearing
        // first makes the next call a fresh selection that has to look the case up in the changed
        // store.
        state->clearSelection();
        state->toggleRow(0);
        QCOMPARE(state->selectedCase()->id, qint64(40));
        QCOMPARE(state->selectedCase()->sessions.size(), size_t(2));
        QCOMPARE(state->caseAt(0)->caseTitle, QString("A"));

        // The case deleted, still unseen: its row shows nothing and selects nothing.
        QVERIFY(await(api->deleteCase(Json(40))));
        // A row can outlive its case until the list is read again, so caseAt() may return nothing
        // for a valid row number and has to be checked.
        QVERIFY(!state->caseAt(0));
        state->clearSelection();
        state->toggleRow(0);
        QVERIFY(!state->selectedCase());
    }

    void statusActionKeepsTheSameCaseSelected()
    {
        seed(R"([{"id":20,"case_title":"A","status":"open"},{"id":21,"case_title":"B","status":"open"}])");
        state = std::make_unique<RibbonCasesViewState>(*api);
        state->selectCaseById(21);
        // Acts on whatever is selected, so a case must be chosen first. The second case is used on
        // purpose: falling back to the first row after the update would then be noticed.
        await(state->setSelectedCaseStatus("resolved"));
        QVERIFY(state->selectedCase());
        QCOMPARE(state->selectedCase()->id, qint64(21));
        QCOMPARE(state->selectedCase()->status, QString("resolved"));
        QCOMPARE(api->casesList()[1]["status"], Json("resolved"));
        QCOMPARE(api->casesList()[0]["status"], Json("open"));
        const Json queue = store->pendingQueue();
        // The change is applied to the local list at once and also queued, as a single entry
        // carrying the case id and the new status.
        QCOMPARE(queue.size(), size_t(1));
        QCOMPARE(queue[0]["entity_type"], Json("case_status_update"));
        QCOMPARE(queue[0]["payload"], json::parse(R"({"case_id":21,"status":"resolved"})"));
    }

    void deleteRemovesTheCaseAndClearsTheSelection()
    {
        seed(R"([{"id":30,"case_title":"A"},{"id":31,"case_title":"B"}])");
        state = std::make_unique<RibbonCasesViewState>(*api);
        state->selectCaseById(30);
        await(state->deleteCase(30));
        QVERIFY(!state->selectedCase());
        QCOMPARE(state->caseCount(), size_t(1));
        QCOMPARE(api->casesList().size(), size_t(1));
        QCOMPARE(api->casesList()[0]["id"], Json(31));
        QCOMPARE(store->pendingCount(), 0); // a deletion is not queued
    }

    // Each entry becomes a line starting with "- " under its heading. With empty lists both
    // headings and the blank line between them remain, so the text keeps its structure.
    void formulationSummary_data()
    {
        QTest::addColumn<QStringList>("insights");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lists") << QStringList{"Insight satu.", "Insight dua."}
                               << QStringList{"\"Kapan kamu merasa berhasil?\""}
                               << "FORMULASI KONSELING AI: Ani Lestari\n"
                                  "Pendekatan: SFBT (Solution-Focused Brief Therapy)\n"
                                  "\n"
                                  "Wawasan:\n"
                                  "- Insight satu.\n"
                                  "- Insight dua.\n"
                                  "\n"
                                  "Pertanyaan Pemantik:\n"
                                  "- \"Kapan kamu merasa berhasil?\"\n";
        QTest::newRow("empty lists") << QStringList{} << QStringList{}
                                     << "FORMULASI KONSELING AI: Ani Lestari\n"
                                        "Pendekatan: SFBT (Solution-Focused Brief Therapy)\n"
                                        "\n"
                                        "Wawasan:\n"
                                        "\n"
                                        "Pertanyaan Pemantik:\n";
    }
    void formulationSummary()
    {
        QFETCH(QStringList, insights);
        QFETCH(QStringList, questions);
        QFETCH(QString, expected);
        // Description, action steps and homework are not copied.
        const AiCounselorRecommendation r("SFBT (Solution-Focused Brief Therapy)", "Deskripsi pendekatan.", insights,
                                          questions, {"Langkah aksi."}, "Tugas rumah.");
        QCOMPARE(CaseRules::formulationSummary("Ani Lestari", r), expected);
    }

    // A given name or a given id is enough to keep the given student unchanged, even when the
    // other is missing. With neither, the first student in the list is taken; if the list is
    // empty, the given values stand, here class 8C with no id. For a listed student, full_name
    // falls back to name, a textual id "12" is read as 12, and a missing class becomes "-".
    void newCaseStart_data()
    {
        QTest::addColumn<QString>("givenName");
        QTest::addColumn<std::optional<qint64>>("givenId");
        QTest::addColumn<QString>("students");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        const QString two = R"([{"id":7,"full_name":"Ani","class_name":"7A"},{"id":8,"full_name":"Budi"}])";
        QTest::newRow("no student: the first one") << "" << std::optional<qint64>() << two << std::optional<qint64>(7)
                                                  << "Ani" << "7A";
        QTest::newRow("given name kept") << "Citra" << std::optional<qint64>() << two << std::optional<qint64>() << "Citra"
                                         << "8C";
        QTest::newRow("given id kept") << "" << std::optional<qint64>(99) << two << std::optional<qint64>(99) << ""
                                       << "8C";
        QTest::newRow("no students") << "" << std::optional<qint64>() << "[]" << std::optional<qint64>() << "" << "8C";
        QTest::newRow("name fallback, class dash")
            << "" << std::optional<qint64>() << R"([{"id":"12","name":"Dewi"}])" << std::optional<qint64>(12) << "Dewi"
            << "-";
        QTest::newRow("no name at all") << "" << std::optional<qint64>() << R"([{"id":3}])" << std::optional<qint64>(3)
                                        << "" << "-";
    }
    void newCaseStart()
    {
        QFETCH(QString, givenName);
        QFETCH(std::optional<qint64>, givenId);
        QFETCH(QString, students);
        QFETCH(std::optional<qint64>, id);
        QFETCH(QString, name);
        QFETCH(QString, className);
        const StudentRef given{givenName, "8C", givenId};
        const auto start = CaseRules::newCaseStart(given, json::parse(students.toStdString()));
        QCOMPARE(start.studentId, id);
        QCOMPARE(start.studentName, name);
        QCOMPARE(start.studentClass, className);
    }

    // The chosen id is kept if the trimmed name still equals the chosen name, or if no chosen name
    // was given. Typing "Budi Santoso" over the chosen "Ani" drops id 7, so the case is not tied
    // to the wrong student, and the supplied "now" value becomes the id. A blank title refuses the
    // input; a blank name becomes "Siswa" and a blank class "-".
    void newCaseInput_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<std::optional<qint64>>("chosenId");
        QTest::addColumn<QString>("chosenName");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QString>("savedClass");
        QTest::addColumn<qint64>("savedId");
        const qint64 now = 1736000123456;
        const std::optional<qint64> none;
        QTest::newRow("blank title refused") << "   " << "Ani" << "7A" << none << "" << false << "" << "" << qint64(0);
        QTest::newRow("trimmed, chosen id") << " Cemas " << " Ani " << " 7A " << std::optional<qint64>(7) << "Ani" << true
                                            << "Ani" << "7A" << qint64(7);
        QTest::newRow("empty name and class") << "Cemas" << "  " << "" << none << "" << true << "Siswa" << "-" << now;
        QTest::newRow("no student chosen: now") << "Cemas" << "Citra" << "8B" << none << "" << true << "Citra" << "8B"
                                                << now;
        QTest::newRow("another name typed over the chosen one")
            << "Cemas" << "Budi Santoso" << "7A" << std::optional<qint64>(7) << "Ani" << true << "Budi Santoso" << "7A"
            << now;
        QTest::newRow("given id without a name") << "Cemas" << "Budi" << "7A" << std::optional<qint64>(99) << "" << true
                                                 << "Budi" << "7A" << qint64(99);
    }
    void newCaseInput()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(std::optional<qint64>, chosenId);
        QFETCH(QString, chosenName);
        QFETCH(bool, saved);
        QFETCH(QString, savedName);
        QFETCH(QString, savedClass);
        QFETCH(qint64, savedId);
        const auto in = CaseRules::newCaseInput("Sosial", title, name, className, "  uraian  ", chosenId, chosenName,
                                                1736000123456);
        QCOMPARE(in.has_value(), saved);
        // A refused input has no fields to compare, so the run ends here once has_value() has
        // matched the table.
        if (!in)
            return;
        QCOMPARE(in->studentName, savedName);
        QCOMPARE(in->studentClass, savedClass);
        QCOMPARE(in->studentId, savedId);
        QCOMPARE(in->title, title.trimmed());
        QCOMPARE(in->description, QString("uraian"));
        QCOMPARE(in->category, QString("Sosial"));
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The .moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCasesViewState)
#include "test_cases_view_state.moc"
