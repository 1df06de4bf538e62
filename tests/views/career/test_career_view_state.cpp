// Rules of the "Asesmen & Karir" tab: record kinds, filters, the VAK cards, row texts, the career report
// and what the add-assessment dialog saves.
#include "views/career/ribbon_career_view_state.h"

#include <QSignalSpy>
#include <QtTest>

using namespace CareerRules;

namespace {
// Parses a JSON literal for the tests. The literals use the raw-string delimiter j because values
// such as "Visual (Dominan - 40%)" contain a closing parenthesis followed by a quote, which would
// end a plain R"( literal early.
Json j(const char* text)
{
    return json::parse(text);
}

// The report's lines as a counselor reads them, written out here independently of the code.
QStringList expectedReport(const QString& name, const QString& klass, const QString& dilemma, const QString& profile,
                           const QString& note, const QString& option1, const QString& option2)
{
    // The list has 25 entries, blank lines included, and careerReport() compares it by index, so a
    // line added here must also change the count there. The profile goes in twice, in the header
    // and in the first diagnosis bullet. option1 and option2 are whole lines with their own indent
    // and bullet. The newline that ends the report is not part of the list.
    return {
        "=== LAPORAN EKSPLORASI KARIR & PANDUAN KONSELING AI ===",
        "Nama Siswa    : " + name,
        "Kelas / Rombel: " + klass,
        "Fokus Masalah : " + dilemma,
        "Profil Asesmen: " + profile,
        "",
        "1. DIAGNOSIS INTEGRATIF:",
        "   • Berdasarkan pemetaan asesmen psikometri, siswa menunjukkan kecenderungan " + profile + ".",
        "   • Siswa memiliki potensi performa optimal apabila materi disajikan selaras dengan modalitas ini.",
        "   • Catatan asesmen eksisting: \"" + note + "\"",
        "",
        "2. PERTANYAAN REFLEKTIF UNTUK SESI KONSELING:",
        "   1) \"Ketika kamu memikirkan 5 tahun ke depan, suasana kerja seperti apa yang membuatmu bersemangat bangun pagi?\"",
        "   2) \"Apakah pilihan ini murni dari rasa penasaranmu sendiri atau ada kekhawatiran mengecewakan orang terdekat?\"",
        "   3) \"Jika harus memilih antara mendalami teori secara mendalam atau langsung praktik membuat produk, mana yang lebih kamu sukai?\"",
        "   4) \"Hal apa yang paling kamu butuhkan dari Guru BK dan orang tua untuk memantapkan langkahmu?\"",
        "",
        "3. REKOMENDASI JALUR STUDI & KARIR TERARAH:",
        option1,
        option2,
        "",
        "4. RENCANA TINDAK LANJUT GURU BK:",
        "   • Mengagendakan 1 kali sesi konseling individual mendalam sebelum batas waktu pengisian peminatan.",
        "   • Melibatkan wali kelas dalam memantau tren perkembangan nilai rapor pada mata pelajaran pendukung.",
        "   • Membuat lembar eksplorasi karir mandiri yang dibawa pulang untuk didiskusikan bersama keluarga.",
    };
}

// Shared input for the filter rows. Records 1 and 2 are VAK, 3 and 4 are RIASEC, and 5 has no
// talent area, so it belongs in both lists. Record 4 has no name, 7A and 7a differ only in case,
// and the last entry is not an object and must be skipped. Changing a record here changes the
// expected ids in filter_data().
const Json kRecords = j(R"j([
  {"student_id":1,"student_name":"Ani Lestari","student_class":"7A","talent_area":"Visual (Dominan - 40%)"},
  {"student_id":2,"student_name":"Budi","student_class":"7a","talent_area":"Kinestetik (Dominan - 38%)"},
  {"student_id":3,"student_name":"Citra Ani","student_class":"8B","talent_area":"Social (Edukasi & Pelayanan) (Kode: SIA)"},
  {"student_id":4,"student_class":"7A","talent_area":"Artistic (Kreatif & Seni) (Kode: AIS)"},
  {"student_id":5,"student_name":"Dedi","student_class":"7A"},
  "not a record"
])j");
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The name and type in each QFETCH must match an addColumn call in that
// _data slot. There is no shared fixture: tests of the view state build their own object, so the
// slots don't depend on each other's order.
class TestCareerViewState : public QObject {
    Q_OBJECT

private slots:
    void recordKind_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("vak");
        QTest::addColumn<bool>("riasec");
        QTest::newRow("visual") << R"j({"talent_area":"Visual (Dominan - 40%)"})j" << true << false;
        QTest::newRow("auditori, lower case") << R"j({"talent_area":"auditori"})j" << true << false;
        QTest::newRow("kinestetik quick input") << R"j({"talent_area":"Kinestetik (Dominan)"})j" << true << false;
        QTest::newRow("riasec") << R"j({"talent_area":"Realistic (Teknik & Mekanik) (Kode: RIA)"})j" << false << true;
        // Without a talent area a record counts as both kinds, so it shows up in both lists
        // instead of vanishing from them. Missing, null and empty are separate rows because they
        // are three different JSON shapes that must give the same answer.
        QTest::newRow("missing") << R"j({"student_name":"x"})j" << true << true;
        QTest::newRow("null") << R"j({"talent_area":null})j" << true << true;
        QTest::newRow("empty") << R"j({"talent_area":""})j" << true << true;
    }
    void recordKind()
    {
        QFETCH(QString, record);
        QFETCH(bool, vak);
        QFETCH(bool, riasec);
        const Json r = json::parse(record.toStdString());
        QCOMPARE(isVakRecord(r), vak);
        QCOMPARE(isRiasecRecord(r), riasec);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("klass");
        QTest::addColumn<bool>("vakList");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("vak, all") << "" << "Semua Kelas" << true << QList<int>{1, 2, 5};
        QTest::newRow("riasec, all") << "" << "Semua Kelas" << false << QList<int>{3, 4, 5};
        // The typed text normalizes to "ani". Records 1 and 3 both contain it, but 3 has a RIASEC
        // talent area, so the VAK list keeps only 1. The next row runs the same search on the
        // other list and gets 3.
        QTest::newRow("blanks around the search") << "  ANI " << "Semua Kelas" << true << QList<int>{1};
        QTest::newRow("search in the middle") << "ani" << "Semua Kelas" << false << QList<int>{3};
        // Record 2 is in 7a and drops out although it is VAK. Record 4 is in 7A but is RIASEC,
        // which leaves 1 and 5.
        QTest::newRow("class compares exactly") << "" << "7A" << true << QList<int>{1, 5};
        QTest::newRow("lower-case class") << "" << "7a" << true << QList<int>{2};
        // The RIASEC list for 7A holds records 4 and 5. Dedi has no "s", and record 4 has no name.
        // Its display name would be "Siswa #4", which does contain an "s", so this row proves that
        // the search ignores the fallback name.
        QTest::newRow("no name never matches a search") << "s" << "7A" << false << QList<int>{};
        // Citra Ani matches both the class and the search, but her record is RIASEC and this row
        // asks for the VAK list.
        QTest::newRow("class and search") << "ani" << "8B" << true << QList<int>{};
    }
    void filter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, klass);
        QFETCH(bool, vakList);
        QFETCH(QList<int>, ids);
        QList<int> got;
        // filterRecords returns positions in the input array, not records, so each one is looked
        // up again in kRecords. The comparison below also depends on order: matches must come back
        // in the order of the input.
        for (const size_t at : filterRecords(kRecords, normalizedSearch(typed), klass, vakList))
            got.append(kRecords[at]["student_id"].get<int>());
        QCOMPARE(got, ids);
    }

    void vakCards_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QStringList>("figures");
        // With nothing to count the cards show the fixed shares 40, 35 and 25 with a count of 0,
        // rather than dividing by zero.
        QTest::newRow("no records") << "[]" << QStringList{"40% (0)", "35% (0)", "25% (0)"};
        QTest::newRow("only riasec records") << R"j([{"talent_area":"Social"}])j"
                                             << QStringList{"40% (0)", "35% (0)", "25% (0)"};
        // The cards come in the order Visual, Auditori, Kinestetik. Two visual records and one
        // auditori make a total of 3, so the shares are 2/3 = 67%, 1/3 = 33% and 0%. The Realistic
        // record is left out of the total; with it the first card would read 50%.
        QTest::newRow("shares of the counts")
            << R"j([{"talent_area":"Visual (Dominan - 40%)"},{"talent_area":"visual"},{"talent_area":"Auditori"},{"talent_area":"Realistic"}])j"
            << QStringList{"67% (2)", "33% (1)", "0% (0)"};
        // "Visual-Kinestetik" adds one to two cards. The divisor is the sum of the three counts,
        // 3, not the number of records, 2, so each card shows 33% and the rounded shares add up to
        // 99.
        QTest::newRow("one record counts twice")
            << R"j([{"talent_area":"Visual-Kinestetik"},{"talent_area":"Auditori"}])j"
            << QStringList{"33% (1)", "33% (1)", "33% (1)"};
    }
    void vakCards()
    {
        QFETCH(QString, records);
        QFETCH(QStringList, figures);
        // The qualifier is needed: inside this slot the plain name vakCards finds the member
        // function, which hides the one brought in by the using directive. saveTarget() below has
        // the same clash.
        const auto cards = CareerRules::vakCards(json::parse(records.toStdString()));
        QStringList got;
        for (const auto& c : cards)
            got << vakCardFigure(c);
        QCOMPARE(got, figures);
    }

    void rowTexts()
    {
        // The stored name keeps its lower case in the row, and only the avatar letter is made
        // upper case.
        const Json full = j(R"j({"student_id":9,"student_name":"ani","student_class":"7A","assessment_date":"2026-01-02",
                                "talent_area":"Auditori (Dominan - 41%)","recommendations":"Diskusi."})j");
        QCOMPARE(recordName(full), QString("ani"));
        QCOMPARE(avatarLetter(full), QString("A"));
        QCOMPARE(vakSubtitle(full), QString("Kelas: 7A • Tanggal Asesmen: 2026-01-02"));
        QCOMPARE(riasecSubtitle(full), QString("Kelas: 7A • Tanggal: 2026-01-02"));
        QCOMPARE(vakTag(full), QString("Auditori (Dominan - 41%)"));
        QCOMPARE(vakTagTone(full), TagTone::Green);
        QCOMPARE(vakRecommendation(full), QString("Diskusi."));

        // A record with nothing but an id exercises the fallback of each text. The tag and its
        // tone must agree: with no talent area the tag reads Visual, so the tone is the Visual
        // blue.
        const Json bare = j(R"j({"student_id":9})j");
        QCOMPARE(recordName(bare), QString("Siswa #9"));
        QCOMPARE(avatarLetter(bare), QString("S"));
        QCOMPARE(vakSubtitle(bare), QString("Kelas: - • Tanggal Asesmen: -"));
        QCOMPARE(riasecSubtitle(bare), QString("Kelas: - • Tanggal: -"));
        QCOMPARE(vakTag(bare), QString("Visual (Dominan)"));
        QCOMPARE(vakTagTone(bare), TagTone::Blue);
        QCOMPARE(vakRecommendation(bare), QString("Dianjurkan menggunakan rangkuman visual saat belajar."));
        QCOMPARE(riasecTag(bare), QString("Investigative (Sains & Riset)"));
        QCOMPARE(riasecRecommendation(bare), QString("Cocok melanjutkan ke SMA Jurusan MIPA / Teknik Informatika."));
        QCOMPARE(vakTagTone(j(R"j({"talent_area":"Kinestetik (Dominan)"})j")), TagTone::Amber);
    }

    // The avatar shows the name's first character as a reader sees it: an emoji, a flag or a letter with a
    // combining accent stays whole.
    void avatarLetterTakesTheFirstGrapheme_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("plain") << "budi" << "B";
        // One code point here takes two QChars, so taking just the first QChar of the name would
        // leave half a surrogate pair.
        QTest::newRow("emoji outside the basic plane") << QString::fromUtf8("\xF0\x9F\x98\x80 Ani")
                                                       << QString::fromUtf8("\xF0\x9F\x98\x80");
        // Two code points, four QChars, but one grapheme. Cutting after the first code point would
        // break the flag.
        QTest::newRow("flag of two code points") << QString::fromUtf8("\xF0\x9F\x87\xAE\xF0\x9F\x87\xA9 Budi")
                                                 << QString::fromUtf8("\xF0\x9F\x87\xAE\xF0\x9F\x87\xA9");
        // Upper-casing changes the base letter and keeps the accent attached. The letter after a
        // \x escape must not be a hex digit, or the compiler would read it as part of the escape;
        // the "l" here is fine.
        QTest::newRow("combining accent") << QString::fromUtf8("e\xCC\x81lan") << QString::fromUtf8("E\xCC\x81");
        QTest::newRow("leading space") << "  citra" << "C";
        // A name of blanks gives the same letter as a missing name in rowTexts(), not an empty
        // avatar.
        QTest::newRow("spaces only") << "   " << "S";
    }
    void avatarLetterTakesTheFirstGrapheme()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        Json record = Json::object();
        // The name is assigned to the object instead of being pasted into JSON text, so no row
        // needs escaping.
        record["student_name"] = name.toStdString();
        QCOMPARE(avatarLetter(record), letter);
    }

    void studentLabelsAndClasses_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("label");
        // full_name wins over name when both are present. The id is used only when neither exists,
        // and it may be text, as in the third row.
        QTest::newRow("full name") << R"j({"id":1,"full_name":"Ani","name":"A","class_name":"7A"})j" << "Ani (7A)";
        QTest::newRow("name") << R"j({"id":1,"name":"Budi"})j" << "Budi (-)";
        QTest::newRow("id only") << R"j({"id":"S-7","class_name":"9C"})j" << "Siswa #S-7 (9C)";
    }
    void studentLabelsAndClasses()
    {
        QFETCH(QString, student);
        QFETCH(QString, label);
        QCOMPARE(studentLabel(json::parse(student.toStdString())), label);
        // The fixed "Semua Kelas" entry comes first. Classes with an empty or missing name are
        // left out, while 7A and 7a both stay because the class filter compares exactly. The input
        // doesn't vary by row, so this check simply repeats.
        QCOMPARE(classOptions(j(R"j([{"name":"7A"},{"name":""},{"id":3},{"name":"7a"}])j")),
                 QStringList({"Semua Kelas", "7A", "7a"}));
    }

    void saveTarget_data()
    {
        QTest::addColumn<QString>("student");
        // The rows wrap their ids in qint64() because Qt Test requires the streamed type to match
        // the column type, and a bare literal would be an int.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("klass");
        QTest::newRow("whole number") << R"j({"id":12,"full_name":"Ani","class_name":"7A"})j" << qint64(12) << "Ani" << "7A";
        // Numeric text is converted here, unlike in the report lookup, where the text "1" and the
        // number 1 are different ids.
        QTest::newRow("number as text") << R"j({"id":"34","name":"Budi"})j" << qint64(34) << "Budi" << "-";
        // An id that is not a number becomes 0, the same result as no id at all. The fallback name
        // is plain "Siswa", without the id that studentLabel() would append.
        QTest::newRow("text not a number") << R"j({"id":"S-34"})j" << qint64(0) << "Siswa" << "-";
        QTest::newRow("no id") << R"j({"full_name":"Cici","class_name":"9C"})j" << qint64(0) << "Cici" << "9C";
        QTest::newRow("whole real") << R"j({"id":7.0})j" << qint64(7) << "Siswa" << "-";
    }
    void saveTarget()
    {
        QFETCH(QString, student);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(QString, klass);
        const SaveTarget t = CareerRules::saveTarget(json::parse(student.toStdString()));
        QCOMPARE(t.studentId, id);
        QCOMPARE(t.studentName, name);
        QCOMPARE(t.studentClass, klass);
    }

    void careerReport_data()
    {
        // An index into dilemmas(), so the rows depend on the order of that list. The first two
        // questions have their own pair of recommendations, and indexes 2 to 4 share the general
        // pair.
        QTest::addColumn<int>("dilemma");
        QTest::addColumn<QString>("option1");
        QTest::addColumn<QString>("option2");
        const QString smaA = "   • Opsi A (SMA): Tepat jika siswa menargetkan studi lanjut jangka panjang (S1/D4) pada rumpun sains murni/akademik.";
        const QString smaB = "   • Opsi B (SMK): Sangat disarankan jika modalitas Kinestetik/Realistic dominan, berorientasi portofolio industri, dan sertifikasi BNSP.";
        const QString parentA = "   • Mediasi Tripartit: Fasilitasi dialog antara siswa dan orang tua dengan menyajikan data objektif minat RIASEC.";
        const QString parentB = "   • Titik Temu (Bridging): Cari profesi irisan, misalnya Kedokteran Gigi / Desain Ergonomis Medis / Bioteknologi.";
        const QString otherA = "   • Program Studi Ideal: Sains Data, Desain Komunikasi Visual, Rekayasa Perangkat Lunak, atau Manajemen Bisnis Terapan.";
        const QString otherB = "   • Langkah Pendukung: Ajak siswa mengikuti tes minat bakat lanjutan serta mengunjungi pameran pendidikan (Edufair).";
        QTest::newRow("SMA vs SMK") << 0 << smaA << smaB;
        QTest::newRow("parents") << 1 << parentA << parentB;
        QTest::newRow("grades") << 2 << otherA << otherB;
        QTest::newRow("holland") << 3 << otherA << otherB;
        QTest::newRow("vocational") << 4 << otherA << otherB;
    }
    void careerReport()
    {
        QFETCH(int, dilemma);
        QFETCH(QString, option1);
        QFETCH(QString, option2);
        const QString question = dilemmas().at(dilemma);
        // The first record has the id as text and another name, so it matches on neither. The
        // second matches by numeric id and supplies both profile and note. The third also matches,
        // but the first match wins, so "Later" must not appear.
        const Json assessments = j(R"j([{"student_id":"3","student_name":"Lain","talent_area":"X"},
                                       {"student_id":3,"talent_area":"Artistic (Kreatif & Seni) (Kode: AIS)","recommendations":"SMK DKV."},
                                       {"student_id":3,"talent_area":"Later"}])j");
        const ReportSubject s = reportSubject(j(R"j({"id":3,"full_name":"Ani","class_name":"8B"})j"), assessments);
        const QString report = composeCareerReport(s, question);
        QVERIFY(report.endsWith('\n'));
        // The closing newline is cut off first; otherwise split would add an empty 26th entry.
        const QStringList lines = report.chopped(1).split('\n');
        const QStringList expected = expectedReport("Ani", "8B", question, "Artistic (Kreatif & Seni) (Kode: AIS)",
                                                    "SMK DKV.", option1, option2);
        // QCOMPARE leaves the function on failure, so this check keeps the loop below from
        // indexing past the end of a short report.
        QCOMPARE(lines.size(), 25);
        for (int i = 0; i < 25; ++i)
            QCOMPARE(lines[i], expected[i]);
    }

    void reportSubjectLookup_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("assessments");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("klass");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("note");
        const QString defProfile = "Visual & Investigative (Sains/Teknologi)";
        const QString defNote = "Dianjurkan metode visual dan eksplorasi analitis.";
        // With no match the subject still gets a usable profile and note, so the report has no
        // gaps.
        QTest::newRow("no assessments") << R"j({"id":1,"full_name":"Ani","class_name":"7A"})j" << "[]" << "Ani" << "7A"
                                        << defProfile << defNote;
        // The ids 1 and 99 differ, so the match comes from the name. A missing class reads "Kelas"
        // in the report, not the "-" used in row texts and labels.
        QTest::newRow("same name, other id")
            << R"j({"id":1,"name":"Budi"})j" << R"j([{"student_id":99,"student_name":"Budi","talent_area":"Social"}])j"
            << "Budi" << "Kelas" << "Social" << defNote;
        // The text id doesn't equal the number, and the record has no name to match by, so both
        // defaults stay.
        QTest::newRow("id as text is another id")
            << R"j({"id":1,"full_name":"Ani"})j" << R"j([{"student_id":"1","talent_area":"Social"}])j" << "Ani" << "Kelas"
            << defProfile << defNote;
        // Profile and note fall back separately: the record is found, its note is used, and only
        // the profile is the default.
        QTest::newRow("record without talent area")
            << R"j({"id":2,"full_name":"Ani"})j" << R"j([{"student_id":2,"recommendations":"Catatan."}])j" << "Ani"
            << "Kelas" << defProfile << "Catatan.";
        // A null student must not match any record, even one with a name.
        QTest::newRow("no student") << "null" << R"j([{"student_name":"Ani","talent_area":"Social"}])j" << "Siswa"
                                    << "Kelas" << defProfile << defNote;
    }
    void reportSubjectLookup()
    {
        QFETCH(QString, student);
        QFETCH(QString, assessments);
        QFETCH(QString, name);
        QFETCH(QString, klass);
        QFETCH(QString, profile);
        QFETCH(QString, note);
        const ReportSubject s = reportSubject(json::parse(student.toStdString()), json::parse(assessments.toStdString()));
        QCOMPARE(s.name, name);
        QCOMPARE(s.className, klass);
        QCOMPARE(s.profile, profile);
        QCOMPARE(s.note, note);
    }

    void stateSubTabsAndFilters()
    {
        RibbonCareerAssessmentViewState state;
        QSignalSpy tabs(&state, &RibbonCareerAssessmentViewState::subTabChanged);
        // Valid tabs run from 0 to 3. The values are the nearest ones outside on either side and
        // one far outside; each must leave the tab unchanged and send no signal.
        for (int bad : {-1, 4, 100})
            state.switchSubTab(bad);
        QCOMPARE(tabs.count(), 0);
        QCOMPARE(state.subTab(), 0);
        state.switchSubTab(3);
        QCOMPARE(state.subTab(), 3);
        QCOMPARE(tabs.count(), 1);

        QCOMPARE(state.classFilter(), QString("Semua Kelas"));
        // The state stores the normalized search, so the getter returns the trimmed, lower-case
        // text rather than what was typed.
        state.setAssessmentSearch("  Ani  ");
        QCOMPARE(state.assessmentSearch(), QString("ani"));
        QCOMPARE(state.careerDilemma(), QString("Bingung Memilih Antara Jurusan SMA vs SMK"));

        // The first student becomes the report's student once; later lists do not override the choice.
        state.offerStudents(Json::array());
        QVERIFY(!state.careerStudent());
        // The first entry is not an object and is passed over, so the student with id 1 is chosen.
        state.offerStudents(j(R"j(["x",{"id":1},{"id":2}])j"));
        QCOMPARE((*state.careerStudent())["id"].get<int>(), 1);
        state.setCareerStudent(j(R"j({"id":2})j"));
        state.offerStudents(j(R"j([{"id":1}])j"));
        QCOMPARE((*state.careerStudent())["id"].get<int>(), 2);
    }

    void analysisComposesAfterThePauseAndRefusesASecondPress()
    {
        RibbonCareerAssessmentViewState state;
        state.offerStudents(j(R"j([{"id":5,"full_name":"Ani","class_name":"7A"}])j"));
        int reads = 0;
        Json assessments = Json::array();
        // Both variables are captured by reference, so the source returns the array as it is when
        // called, and reads counts the calls.
        const auto source = [&] {
            ++reads;
            return assessments;
        };
        // The timer starts before analyze(), so the measured time covers the whole pause.
        QElapsedTimer t;
        t.start();
        QVERIFY(state.analyze(source));
        QVERIFY(state.isAnalyzing());
        QVERIFY(!state.analyze(source));
        // A record saved during the pause is in the report.
        assessments.push_back(j(R"j({"student_id":5,"talent_area":"Visual (Dominan - 40%)"})j"));
        // Runs the event loop until the analysis ends or the macro's timeout passes. The pause
        // must stay well below that timeout.
        QTRY_VERIFY(!state.isAnalyzing());
        // The 5 ms margin allows for a timer that fires slightly early.
        QVERIFY(t.elapsed() >= RibbonCareerAssessmentViewState::kAnalysisDelayMs - 5);
        // One read proves that the refused press left nothing queued.
        QCOMPARE(reads, 1);
        QVERIFY(state.careerReport()->contains("Profil Asesmen: Visual (Dominan - 40%)\n"));
        // Another question keeps the last report until the next analysis.
        state.setCareerDilemma(dilemmas().at(1));
        // The question is part of the text composed earlier, so the old one must still be there
        // after the setter call.
        QVERIFY(state.careerReport()->contains("Fokus Masalah : Bingung Memilih Antara Jurusan SMA vs SMK\n"));
    }
};

// The guiless main creates a QCoreApplication, which gives the delayed analysis its event loop
// without needing a display. The moc include below is required because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestCareerViewState)
#include "test_career_view_state.moc"
