/*
 * Checks the letter register in two layers: the rules that work on plain values, then the store
 * that keeps the entries on disk. Most rules are run as tables, where a slot ending in _data fills
 * the rows and its namesake runs once per row. Entries pass through the tests as JSON, the form
 * the register stores, and listed() turns them back into Entry objects for the matching rules. The
 * store tests make an entry, move its status, attach a signed copy and read it all back through a
 * second store opened on the same folder. Dates matter throughout, so the rules are given their
 * day as an argument, and the main store test fixes the shared clock, which is reset after each
 * test.
 */
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "utils/clock.h"
#include "views/reports/letter_register.h"

#include <QtTest>

using namespace LetterRegister;

// Qt Test carries table values in a QVariant, so a type used in addColumn and QFETCH has to be
// known to the meta-type system. Json and std::optional<QString> are declared here for that
// reason.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// An entry with a single step in its history. The date of that step is the earliest day the next
// step may have, so lastDate sets the lower limit in the advance tests.
Entry entryAt(const QString& status, const QString& lastDate)
{
    // Status and last history step are given the same value, as in an entry that has really
    // reached that status.
    Entry e;
    e.id = QStringLiteral("srt_1");
    e.status = status;
    e.history.push_back({status, lastDate, QStringLiteral("awal")});
    return e;
}

// A stored entry as the register keeps it, for the list and matching rules.
Json stored(const QString& id, const QString& name, const QString& cls, const QString& nomor,
            const QString& date, const QString& type = QStringLiteral("berita_acara"),
            Json studentId = nullptr, std::optional<int> stage = std::nullopt)
{
    Entry e;
    e.id = id;
    e.studentName = name;
    e.studentClass = cls;
    e.nomorSurat = nomor;
    e.date = date;
    e.type = type;
    // The id is kept as Json because its type counts in matching: 7 and "7" are different
    // students. Null means the entry has no id and can only be matched by name and class.
    e.studentId = std::move(studentId);
    e.spStage = stage;
    // Returned as JSON because listed() takes the stored array, not Entry objects.
    return e.toJson();
}

// Reduces a result to its ids in order, so one comparison checks both which entries were found and
// how they are sorted.
QStringList ids(const std::vector<Entry>& entries)
{
    QStringList out;
    for (const Entry& e : entries)
        out << e.id;
    return out;
}

} // namespace

class TestLetterRegister : public QObject {
    Q_OBJECT

private slots:
    // Runs after every table row and also when a check has ended a test early, so a clock fixed by
    // one test can't change the dates seen by the next.
    void cleanup() { Clock::reset(); }

    // The chain is Draf, Dicetak, Diserahkan, Ditandatangani, and a status may only move to its
    // direct neighbour.
    void statusMovesOneStepForward_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("next"); // empty: no step
        QTest::newRow("draft") << "Draf"
                               << "Dicetak";
        QTest::newRow("printed") << "Dicetak"
                                 << "Diserahkan";
        QTest::newRow("handed over") << "Diserahkan"
                                     << "Ditandatangani";
        QTest::newRow("signed is the last") << "Ditandatangani"
                                            << "";
        // A status outside the chain gives no next step instead of falling back to the first one.
        // The match is exact, so "draf" in lower case is just as unknown.
        QTest::newRow("unknown status") << "Selesai"
                                        << "";
        QTest::newRow("letter case counts") << "draf"
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void statusMovesOneStepForward()
    {
        QFETCH(QString, status);
        QFETCH(QString, next);
        // nextStatus returns an optional. An absent value is turned into an empty string here to
        // fit the text column.
        QCOMPARE(nextStatus(status).value_or(QString()), next);
    }

    // A row with text in "refused" expects exactly that message and an untouched entry. A row with
    // an empty "refused" expects the step to be taken with the note in "keptNote".
    void advanceTakesOrRefusesAStep_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("lastDate");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("keptNote");
        // The same day is written out again where advance() is called below. Change both together,
        // or the rows about today no longer test the limit.
        const QDate today(2025, 5, 7);
        // The blanks around the note are dropped before it is stored: " dicetak TU " is kept as
        // "dicetak TU".
        QTest::newRow("draft to printed") << "Draf"
                                          << "2025-05-01" << QDate(2025, 5, 3) << " dicetak TU "
                                          << ""
                                          << "dicetak TU";
        // Both date limits are inclusive. The previous step, the new step and today are all 7 May
        // here, and the step is accepted.
        QTest::newRow("same day as the previous step") << "Dicetak"
                                                       << "2025-05-07" << today << ""
                                                       << ""
                                                       << "";
        QTest::newRow("handed over to signed") << "Diserahkan"
                                               << "2025-05-02" << today << "ok"
                                               << ""
                                               << "ok";
        // A note that is too long is shortened, not refused. The row shows this only while
        // kMaxNoteLength is below the 200 characters given.
        QTest::newRow("note cut to its limit")
            << "Draf"
            << "2025-05-01" << today << QString(200, 'x') << "" << QString(kMaxNoteLength, 'x');
        // The date is valid here, so the status alone causes the refusal.
        QTest::newRow("past the last status") << "Ditandatangani"
                                              << "2025-05-01" << today << ""
                                              << "Status sudah tahap terakhir"
                                              << "";
        QTest::newRow("invalid date") << "Draf"
                                      << "2025-05-01" << QDate() << ""
                                      << "Tanggal tidak sah"
                                      << "";
        // One day past the limit: 8 May against a today of 7 May.
        QTest::newRow("after today") << "Draf"
                                     << "2025-05-01" << today.addDays(1) << ""
                                     << "Tanggal tidak boleh melewati hari ini"
                                     << "";
        // One day below the limit: 4 May against a previous step on 5 May.
        QTest::newRow("before the previous step") << "Dicetak"
                                                  << "2025-05-05" << QDate(2025, 5, 4) << ""
                                                  << "Tanggal tidak boleh sebelum tahap sebelumnya"
                                                  << "";
    }
    void advanceTakesOrRefusesAStep()
    {
        QFETCH(QString, status);
        QFETCH(QString, lastDate);
        QFETCH(QDate, date);
        QFETCH(QString, note);
        QFETCH(QString, refused);
        QFETCH(QString, keptNote);
        Entry e = entryAt(status, lastDate);
        // Taken before the call, so that a refused step can be shown to leave status, history and
        // notes as they were.
        const Json before = e.toJson();
        // advance() changes the entry in place and returns the reason for a refusal, or an empty
        // string when the step was taken.
        QCOMPARE(advance(e, date, note, QDate(2025, 5, 7)), refused);
        if (!refused.isEmpty()) {
            QCOMPARE(e.toJson(), before);
            return;
        }
        // Read without a check because only accepted steps get this far. The row with the last
        // status has already returned above.
        const QString next = *nextStatus(status);
        QCOMPARE(e.status, next);
        QCOMPARE(e.history.size(), size_t(2));
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas inside Step{...} would otherwise split the macro's arguments.
        QCOMPARE(e.history.back(), (Step{next, date.toString(Qt::ISODate), keptNote}));
    }

    // The method decides the first status: a PDF starts as "Draf", while a printed document is
    // already "Dicetak". The type decides whether a number and a warning stage are kept. The enum
    // travels as an int, which spares it a meta-type declaration, and is cast back in the test.
    void aNewEntryStartsByHowItWasMade_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("methodText");
        QTest::addColumn<bool>("keepsNumber");
        QTest::addColumn<bool>("keepsFile");
        QTest::addColumn<bool>("keepsStage");
        QTest::newRow("summons as pdf") << "surat_panggilan" << int(Method::Pdf) << "Draf"
                                        << "PDF" << true << true << true;
        // A printed document has no file of its own, so the path is dropped even though the
        // request carries one.
        QTest::newRow("summons printed") << "surat_panggilan" << int(Method::Printer) << "Dicetak"
                                         << "Printer" << true << false << true;
        // Only surat_panggilan keeps the stage; the other types in this table lose it.
        QTest::newRow("interview record") << "berita_acara" << int(Method::Pdf) << "Draf"
                                          << "PDF" << true << true << false;
        QTest::newRow("contract printed") << "kontrak_perilaku" << int(Method::Printer) << "Dicetak"
                                          << "Printer" << true << false << false;
        QTest::newRow("pocket book has no number") << "buku_saku" << int(Method::Pdf) << "Draf"
                                                   << "PDF" << false << true << false;
        QTest::newRow("journal has no number") << "jurnal_abkin" << int(Method::Printer) << "Dicetak"
                                               << "Printer" << false << false << false;
    }
    void aNewEntryStartsByHowItWasMade()
    {
        QFETCH(QString, type);
        QFETCH(int, method);
        QFETCH(QString, status);
        QFETCH(QString, methodText);
        QFETCH(bool, keepsNumber);
        QFETCH(bool, keepsFile);
        QFETCH(bool, keepsStage);
        // Each row sends the same number, path and stage. What is absent from the entry afterwards
        // was therefore dropped by makeEntry and not left out by the caller.
        NewDocument d;
        d.type = type;
        d.nomorSurat = QStringLiteral(" 421.5 / 099 / X ");
        d.student = {Json("S-7"), QStringLiteral("Raka"), QStringLiteral("8B")};
        d.method = Method(method);
        d.filePath = QStringLiteral("/tmp/a.pdf");
        d.spStage = 2;
        // The entry's own date keeps the time to the second, which the list needs for sorting,
        // while its first history step keeps only the day.
        const QDateTime made(QDate(2025, 5, 7), QTime(9, 30, 5));
        const Entry e = makeEntry(d, QStringLiteral("srt_5"), made);
        QCOMPARE(e.status, status);
        QCOMPARE(e.method, methodText);
        QCOMPARE(e.nomorSurat, keepsNumber ? QStringLiteral("421.5 / 099 / X") : QString());
        QCOMPARE(e.filePath, keepsFile ? d.filePath : QString());
        QCOMPARE(e.spStage, keepsStage ? std::optional<int>(2) : std::nullopt);
        QCOMPARE(e.date, QStringLiteral("2025-05-07T09:30:05"));
        // The label must be a readable name found for the type, not the type's key repeated.
        QVERIFY(!e.typeLabel.isEmpty() && e.typeLabel != type);
        QCOMPARE(e.history.size(), size_t(1));
        QCOMPARE(e.history[0].status, status);
        QCOMPARE(e.history[0].date, QStringLiteral("2025-05-07"));
        // What is stored reads back the same, the student id keeping its JSON type.
        const Entry back = Entry::fromJson(e.toJson());
        QCOMPARE(back.toJson(), e.toJson());
        QCOMPARE(back.studentId, Json("S-7"));
    }

    // A document that is no letter template names itself: by the label it brings, else by its type.
    void aTypeWithoutTemplateKeepsALabel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("own label") << "ringkasan_siswa" << "Ringkasan Siswa" << "Ringkasan Siswa";
        // With no template and no label given, the type itself is shown, so the register never has
        // a blank name for the document.
        QTest::newRow("unknown type without label") << "dokumen_baru" << "" << "dokumen_baru";
    }
    void aTypeWithoutTemplateKeepsALabel()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        NewDocument d;
        d.type = type;
        d.typeLabel = label;
        d.nomorSurat = QStringLiteral("X/1");
        const Entry e = makeEntry(d, QStringLiteral("srt_5"), QDateTime(QDate(2025, 5, 7), QTime(9, 0)));
        QCOMPARE(e.typeLabel, shown);
        QCOMPARE(e.type, type);
        QCOMPARE(e.nomorSurat, QString()); // only letters carry a number
        // The label has to survive storage, since a type without a template offers no other source
        // for it.
        QCOMPARE(Entry::fromJson(e.toJson()).typeLabel, shown);
    }

    // The expected number is the current time in milliseconds, or one more than the highest number
    // in use if that is larger. With 900 and 950 stored and the clock at 1000 the result is
    // srt_1000; with 1000 already taken it is srt_1001.
    void newIdsNeverRepeat_data()
    {
        QTest::addColumn<Json>("existing");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("id");
        QTest::newRow("empty register") << Json::array() << qint64(1000) << "srt_1000";
        QTest::newRow("older entries")
            << json::parse(R"([{"id":"srt_900"},{"id":"srt_950"}])") << qint64(1000) << "srt_1000";
        QTest::newRow("same millisecond")
            << json::parse(R"([{"id":"srt_1000"}])") << qint64(1000) << "srt_1001";
        // The highest id stands first on purpose. Looking only at the last entry would give 4001,
        // while the right answer is 5001.
        QTest::newRow("clock set back")
            << json::parse(R"([{"id":"srt_5000"},{"id":"srt_4000"}])") << qint64(1000) << "srt_5001";
        // Ids with another prefix and ids that are not text take no part in the count, so 9999
        // does not push the number up.
        QTest::newRow("foreign ids ignored")
            << json::parse(R"([{"id":"x_9999"},{"id":5}])") << qint64(1000) << "srt_1000";
    }
    void newIdsNeverRepeat()
    {
        QFETCH(Json, existing);
        QFETCH(qint64, now);
        QFETCH(QString, id);
        QCOMPARE(newId(existing, now), id);
    }

    // The query is trimmed and compared without regard to case, against the student's name and the
    // letter number. The class is left out, so "9A" finds nothing although two entries belong to
    // that class.
    void searchAndNewestFirst_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("blank shows all, newest first")
            << "  " << QStringList{"srt_4", "srt_3", "srt_2", "srt_1"};
        QTest::newRow("name in any case") << "SINTA" << QStringList{"srt_3", "srt_1"};
        QTest::newRow("part of a name") << "prat" << QStringList{"srt_4", "srt_2"};
        QTest::newRow("letter number") << "BA-BK" << QStringList{"srt_2"};
        QTest::newRow("trimmed") << " 012 " << QStringList{"srt_3"};
        QTest::newRow("class is not searched") << "9A" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void searchAndNewestFirst()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // The entries are added oldest first, so the expected order can only come from sorting.
        // Two of them share the time 11:00:00 to test the tie.
        Json all = Json::array();
        all.push_back(stored("srt_1", "Sinta Lestari", "9A", "", "2025-05-01T08:00:00"));
        all.push_back(
            stored("srt_2", "Raka Pratama", "8B", "421.5 / 008 / BA-BK / 2025", "2025-05-03T10:00:00"));
        all.push_back(
            stored("srt_3", "Sinta Lestari", "9A", "421.5 / 012 / SP-BK / 2025", "2025-05-03T11:00:00"));
        // Made in the same second as none before it, but entered later: the id decides.
        all.push_back(stored("srt_4", "Raka Pratama", "8B", "", "2025-05-03T11:00:00"));
        // An element that is not an object is passed over and must not spoil the rest of the list.
        all.push_back("not an entry");
        QCOMPARE(ids(listed(all, query)), expected);
    }

    // The lookup goes through the stored students first and falls back on the at-risk list. Points
    // are then read from the at-risk list for the student found.
    void theStudentIsFoundByNameAndClass_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<Json>("id");
        QTest::addColumn<qint64>("points");
        // The at-risk list writes this student as "R. Pratama", so the 55 points can only be
        // reached through the id.
        QTest::newRow("stored student, text id") << "Raka Pratama"
                                                 << "8B" << Json("S-7") << qint64(55);
        // The class separates two students of the same name. The points are stored as the text
        // "31" in this record and still have to be read as a number.
        QTest::newRow("same name, other class") << "Raka Pratama"
                                                << "9C" << Json(12) << qint64(31);
        QTest::newRow("only on the at-risk list") << "Bima Sakti"
                                                  << "7A" << Json(40) << qint64(80);
        // An unknown student has a null id, and the at-risk list holds a record with a null id and
        // 90 points. The two must not be paired, so the answer is 0.
        QTest::newRow("unknown") << "Nobody"
                                 << "7A" << Json(nullptr) << qint64(0);
        QTest::newRow("name must match exactly") << "raka pratama"
                                                 << "8B" << Json(nullptr) << qint64(0);
    }
    void theStudentIsFoundByNameAndClass()
    {
        QFETCH(QString, name);
        QFETCH(QString, cls);
        QFETCH(Json, id);
        QFETCH(qint64, points);
        const Json students = json::parse(R"([
            {"id":"S-7","full_name":"Raka Pratama","class_name":"8B"},
            {"id":12,"full_name":"Raka Pratama","class_name":"9C"}])");
        const Json atRisk = json::parse(R"([
            {"student_id":"S-7","name":"R. Pratama","class_name":"8B","total_points":55},
            {"student_id":12,"name":"Raka Pratama","class_name":"9C","total_points":"31"},
            {"student_id":40,"name":"Bima Sakti","class_name":"7A","total_points":80},
            {"student_id":null,"name":"Nobody","class_name":"7B","total_points":90}])");
        const StudentRef ref = findStudent(students, atRisk, name, cls);
        QCOMPARE(ref.id, id);
        QCOMPARE(totalPoints(atRisk, ref), points);
    }

    // A stage written in the number or the heading takes precedence over the points. The points
    // decide only when the text names none, with stage 1 from 30 and stage 2 from 50.
    void warningStageOfALetter_data()
    {
        QTest::addColumn<QString>("nomor");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<int>("stage"); // 0: none
        // By points alone 80 would mean stage 3, so the 2 shows that the written stage wins.
        QTest::newRow("named in the number") << "421.5 / SP-2 / 2025"
                                             << "SURAT" << qint64(80) << 2;
        // A small "sp" and a blank before the digit are accepted, and zero points do not stand in
        // the way.
        QTest::newRow("named in the heading") << "421.5 / 012 / SP-BK"
                                              << "Surat Peringatan (sp 3)" << qint64(0) << 3;
        QTest::newRow("written together") << "SP1/2025"
                                          << "" << qint64(60) << 1;
        QTest::newRow("SP-BK names no stage: points") << "421.5 / 012 / SP-BK / 2025"
                                                      << "(SP)" << qint64(50) << 2;
        QTest::newRow("SP-12 is no stage") << "SP-12"
                                           << "" << qint64(30) << 1;
        // One point below the first threshold, so neither source gives a stage.
        QTest::newRow("no stage and too few points") << "421.5 / 012 / SP-BK"
                                                     << "" << qint64(29) << 0;
    }
    void warningStageOfALetter()
    {
        QFETCH(QString, nomor);
        QFETCH(QString, heading);
        QFETCH(qint64, points);
        QFETCH(int, stage);
        QCOMPARE(warningStageOf(nomor, heading, points).value_or(0), stage);
    }

    // Letters fall due at 30, 50 and 75 points. The rows sit on both sides of each threshold, and
    // the answer names one missing letter at most.
    void theMissingWarningLetter_data()
    {
        QTest::addColumn<qint64>("points");
        QTest::addColumn<Json>("entries");
        QTest::addColumn<std::optional<QString>>("missing");
        const Json none = Json::array();
        // The defaults describe the very student the test asks about, so each later row changes
        // just the detail it is about.
        auto sp = [](int stage, Json id = Json(7), const char* name = "Raka", const char* cls = "8B",
                     const char* type = "surat_panggilan") {
            return stored("srt_" + QString::number(stage), name, cls, "", "2025-05-01T08:00:00", type, id,
                          stage);
        };
        // A typed empty value is needed because Qt Test checks each value against the column's
        // type, which a bare std::nullopt does not match.
        const std::optional<QString> nothing;
        QTest::newRow("29: nothing due") << qint64(29) << none << nothing;
        QTest::newRow("30: SP-1 due")
            << qint64(30) << none << std::optional<QString>("SP-1 belum diterbitkan");
        QTest::newRow("49 with SP-1") << qint64(49) << Json::array({sp(1)}) << nothing;
        QTest::newRow("50 with SP-1")
            << qint64(50) << Json::array({sp(1)}) << std::optional<QString>("SP-2 belum diterbitkan");
        QTest::newRow("74 with SP-1 and SP-2") << qint64(74) << Json::array({sp(1), sp(2)}) << nothing;
        QTest::newRow("75 with SP-1 and SP-2")
            << qint64(75) << Json::array({sp(1), sp(2)}) << std::optional<QString>("SP-3 belum diterbitkan");
        QTest::newRow("75 with all three") << qint64(75) << Json::array({sp(1), sp(2), sp(3)}) << nothing;
        // At 80 points all three letters are due. SP-3 exists, so SP-2 is reported and not SP-1:
        // the search goes from the highest stage down.
        QTest::newRow("80 with only SP-3: the highest missing")
            << qint64(80) << Json::array({sp(3)}) << std::optional<QString>("SP-2 belum diterbitkan");
        QTest::newRow("80 without any: SP-3")
            << qint64(80) << none << std::optional<QString>("SP-3 belum diterbitkan");
        QTest::newRow("other student's letter") << qint64(30) << Json::array({sp(1, Json(8))})
                                                << std::optional<QString>("SP-1 belum diterbitkan");
        QTest::newRow("id compared as JSON: \"7\" is not 7")
            << qint64(30) << Json::array({sp(1, Json("7"))})
            << std::optional<QString>("SP-1 belum diterbitkan");
        // Name and class are used only when the entry has no id.
        QTest::newRow("entry without id: name and class")
            << qint64(30) << Json::array({sp(1, nullptr)}) << nothing;
        QTest::newRow("entry without id, other class")
            << qint64(30) << Json::array({sp(1, nullptr, "Raka", "8C")})
            << std::optional<QString>("SP-1 belum diterbitkan");
        // Once both sides have an id, a changed name or class no longer matters.
        QTest::newRow("same id, other name: id decides")
            << qint64(30) << Json::array({sp(1, Json(7), "Raka P.", "8C")}) << nothing;
        // The entry does carry stage 1, but only surat_panggilan counts as a warning letter.
        QTest::newRow("another type is no warning letter")
            << qint64(30) << Json::array({sp(1, Json(7), "Raka", "8B", "kontrak_perilaku")})
            << std::optional<QString>("SP-1 belum diterbitkan");
    }
    void theMissingWarningLetter()
    {
        QFETCH(qint64, points);
        QFETCH(Json, entries);
        QFETCH(std::optional<QString>, missing);
        // An empty query lists everything, which turns the JSON rows into entries.
        const std::vector<Entry> registered = listed(entries, {});
        QCOMPARE(missingWarningLetter(points, StudentRef{Json(7), "Raka", "8B"}, registered), missing);
    }

    // Text fields are quoted and inner quotes doubled, while the date stands without quotes. Empty
    // fields are still written as a quoted pair, so every row has nine columns.
    void csvInTheFormOfTheCaseExport()
    {
        Entry a;
        a.nomorSurat = "421.5 / 012 / SP-BK / 2025";
        a.typeLabel = "Surat Panggilan Orang Tua / Wali (SP)";
        a.studentName = "Raka \"Ucok\" Pratama";
        a.studentClass = "8B";
        a.date = "2025-05-07T09:00:00";
        a.method = "PDF";
        a.status = "Draf";
        // The comma in the path shows why the quotes are needed: without them it would start a new
        // column.
        a.filePath = "/home/a,b.pdf";
        Entry b;
        b.typeLabel = "Buku Saku";
        // A text starting with "=" would be run as a formula by a spreadsheet, so an apostrophe is
        // put before it. The same happens to the leading "+" of the scan path below, while the
        // single "-" in the class stays as it is.
        b.studentName = "=HYPERLINK(\"x\")";
        b.studentClass = "-";
        b.date = "2025-05-06T08:00:00";
        b.method = "Printer";
        b.status = "Dicetak";
        b.signedCopyPath = "+scan.png";
        // The first three bytes are the UTF-8 byte order mark, by which spreadsheet programs
        // recognise the encoding.
        const QByteArray expected =
            "\xEF\xBB\xBF"
            "Nomor Surat,Jenis Dokumen,Nama Siswa,Kelas,Tanggal,Metode,Status,File PDF,Salinan Bertanda "
            "Tangan\n"
            "\"421.5 / 012 / SP-BK / 2025\",\"Surat Panggilan Orang Tua / Wali (SP)\",\"Raka \"\"Ucok\"\" "
            "Pratama\","
            "\"8B\",2025-05-07T09:00:00,\"PDF\",\"Draf\",\"/home/a,b.pdf\",\"\"\n"
            "\"\",\"Buku "
            "Saku\",\"'=HYPERLINK(\"\"x\"\")\",\"-\",2025-05-06T08:00:00,\"Printer\",\"Dicetak\",\"\","
            "\"'+scan.png\"\n";
        QCOMPARE(csv({a, b}), expected);
        QCOMPARE(csvFileName(QDate(2025, 5, 7)), QStringLiteral("Register_Surat_BK_2025-05-07.csv"));
    }

    // --- the store ---

    void theStoreKeepsTheRegisterLocally()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path() + "/TarvoCounselor";
        // Fixed before the entry is made, so that its first step is dated 7 May and the dates used
        // below fall on known sides of the limits.
        Clock::fixAt(QDateTime(QDate(2025, 5, 7), QTime(9, 0)));
        auto store = std::make_unique<OfflineStore>(dir);
        await(store->init());
        await(store->_persistDb());
        const QByteArray fresh = readBytes(dir + "/local_database.json");
        // A database without letters is written exactly as before: no register key at all.
        QCOMPARE(fresh, QByteArray::fromStdString(json::dump(OfflineStore::defaultDatabase())));
        QVERIFY(store->letterRegister().empty());

        NewDocument d;
        d.type = "surat_panggilan";
        d.student = {Json(1), "Raka Pratama", "8B"};
        // The id is built from the register's present content, so it has to be asked for before
        // the entry is added.
        const Entry e = makeEntry(d, newId(store->letterRegister(), Clock::nowMillis()), Clock::now());
        QVERIFY(await(store->addLetterRegisterEntry(e.toJson())));

        // 6 May lies before the draft's own first step, so the store passes on the refusal of the
        // register's rules.
        const OfflineStore::StepOutcome tooEarly =
            await(store->advanceLetterStatus(json::ss(e.id), QDate(2025, 5, 6), "x"));
        QCOMPARE(tooEarly.refused, QStringLiteral("Tanggal tidak boleh sebelum tahap sebelumnya"));
        // The real id is built from the clock's milliseconds, so "srt_1" matches no entry.
        const OfflineStore::StepOutcome unknown =
            await(store->advanceLetterStatus(Json("srt_1"), QDate(2025, 5, 7), "x"));
        QCOMPARE(unknown.refused, QStringLiteral("Surat tidak ditemukan"));
        const OfflineStore::StepOutcome step =
            await(store->advanceLetterStatus(json::ss(e.id), QDate(2025, 5, 7), "dicetak TU"));
        // The outcome has two parts: "refused" tells whether the rules allowed the step, and
        // "saved" whether it reached the disk.
        QVERIFY(step.refused.isEmpty());
        QVERIFY(step.saved);
        QVERIFY(await(store->attachSignedCopy(json::ss(e.id), "/scan/raka.pdf")));
        QVERIFY(!await(store->attachSignedCopy(Json("srt_1"), "/scan/other.pdf")));
        QCOMPARE(store->pendingCount(), 0); // nothing is queued for upload

        // Read back by a store of its own from the file.
        store.reset();
        // The first store is gone by now, so whatever the new one knows must have come from the
        // file.
        store = std::make_unique<OfflineStore>(dir);
        await(store->init());
        const std::vector<Entry> back = listed(store->letterRegister(), {});
        QCOMPARE(back.size(), size_t(1));
        QCOMPARE(back[0].status, kPrinted);
        QCOMPARE(back[0].history.size(), size_t(2));
        QCOMPARE(back[0].history[1], (Step{kPrinted, "2025-05-07", "dicetak TU"}));
        QCOMPARE(back[0].signedCopyPath, QStringLiteral("/scan/raka.pdf"));
        QCOMPARE(back[0].studentId, Json(1));

        // A pull replaces what the server sends and leaves the register alone.
        PulledData pulled;
        pulled.students = json::parse(R"([{"id":1,"full_name":"Raka Pratama","class_name":"8B"}])");
        await(store->savePulledData(pulled));
        QCOMPARE(store->letterRegister().size(), size_t(1));

        await(store->clearAllLocalData(true));
        QVERIFY(store->letterRegister().empty());
        // The key itself must be gone, not merely hold an empty array, so that the database again
        // looks like one that never had letters.
        QVERIFY(!store->whole().contains(kCollection));
    }

    // A failed write shows up in the return values, but the change is not taken back in memory.
    void aFailedWriteIsReported()
    {
        QTemporaryDir tmp;
        OfflineStore store(tmp.path() + "/TarvoCounselor");
        await(store.init());
        // Set only after init(), so that opening the store is not affected and the fault strikes
        // the writes under test.
        store.setWriteFaultForTests(AtomicFile::Fault::Commit);
        Entry e;
        e.id = "srt_1";
        e.status = kDraft;
        QVERIFY(!await(store.addLetterRegisterEntry(e.toJson())));
        // The entry was not written, yet it is found here because it stayed in memory. It has no
        // history, so there is no earlier step to limit the date, and today is always allowed.
        const OfflineStore::StepOutcome step =
            await(store.advanceLetterStatus(Json("srt_1"), Clock::now().date(), ""));
        // An empty refusal together with "saved" being false means the rules accepted the step and
        // only the writing failed.
        QVERIFY(step.refused.isEmpty());
        QVERIFY(!step.saved);
        QCOMPARE(Entry::fromJson(store.letterRegister()[0]).status, kPrinted); // memory holds it
    }
};

// Runs on QCoreApplication, as nothing here opens a window. The tests therefore need no display.
QTEST_GUILESS_MAIN(TestLetterRegister)
#include "test_letter_register.moc"
