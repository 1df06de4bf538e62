// The student summary document: which sections and records it holds for which choices, the date range, notes
// left out unless asked for, and a long history over several pages with the confidentiality line and the page
// number on each. Checked on the real PDF (pdftotext, pdfinfo).
#include "platform/token_protector.h"
#include "services/documents/document_renderer.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "utils/clock.h"
#include "views/profile/student_summary.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using StudentProfile::Entry;
using StudentProfile::Kind;
using StudentProfile::Profile;
using StudentSummary::Options;
using StudentSummary::Section;

namespace {

// Gives an empty string when the program is not on the PATH, which is how initTestCase notices a
// missing tool.
QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QString output(const QString& program, const QStringList& args)
{
    // Only standard output is returned. A program that cannot be started yields an empty text, so
    // callers looking for expected words fail.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The flags correction, corrected and nameMatch keep their defaults; a test that needs them sets
// them on the returned entry.
Entry entry(Kind kind, const QString& date, const QString& title, const QString& detail = {},
            const QString& notes = {}, qint64 points = 0)
{
    Entry e;
    e.kind = kind;
    e.date = date;
    e.title = title;
    e.detail = detail;
    e.notes = notes;
    e.points = points;
    return e;
}

// One record of every kind, each title a word of its own; newest first as a profile holds them.
Profile sampleProfile()
{
    Profile p;
    p.header.name = QStringLiteral("Dara Ayu Kirana");
    p.header.className = QStringLiteral("8A");
    p.header.nis = QStringLiteral("2324101");
    p.header.nisn = QStringLiteral("0112345678");
    p.header.gender = QStringLiteral("Perempuan");
    p.header.parentName = QStringLiteral("Sulastri");
    p.header.parentPhone = QStringLiteral("081234567890");
    p.header.hasTotal = true;
    p.header.totalPoints = 15;
    p.header.lastSeen = QStringLiteral("2025-04-20");
    // The session's detail repeats its notes, just as a real profile uses the first line of the
    // notes as detail. Keep the dates falling from top to bottom when adding an entry.
    p.timeline = {
        entry(Kind::Assessment, "2025-04-25", "AsesmenGayaBelajar", "Visual"),
        entry(Kind::HomeVisit, "2025-04-20", "KunjunganRumahKe1", "Orang tua hadir"),
        entry(Kind::ParentCall, "2025-04-10", "PanggilanOrangTua", "Terjadwal"),
        entry(Kind::Appointment, "2025-04-02", "JanjiTemuSiswa", "Selesai"),
        entry(Kind::Referral, "2025-03-28", "RujukanWaliKelas", "Diproses"),
        entry(Kind::Point, "2025-03-20", "PelanggaranTerlambat", "Kategori: Ketertiban", "", 15),
        entry(Kind::Session, "2025-03-12", "Sesi: Konseling Individu", "Siswa bercerita", "Siswa bercerita"),
        entry(Kind::Case, "2025-03-10", "KasusMotivasiBelajar", "open"),
    };
    return p;
}

} // namespace

class TestStudentSummary : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // The service is built on the store, so the store is declared first: members are destroyed in
    // reverse order and the service goes before it.
    std::unique_ptr<OfflineStore> store;
    std::unique_ptr<ApiService> api;

    // A signed-in counselor with a NIP and a letterhead naming its school and village.
    void makeService()
    {
        const QString dir = tmp->path() + "/TarvoCounselor";
        QDir().mkpath(dir);
        Json db = Json::object();
        db["school_kop"] = json::parse("{\"kop_line1\":\"Pemerintah Kota Contoh\",\"school_name\":\"SMP "
                                       "Negeri 9 Contoh\",\"village\":\"Wonorejo\"}");
        // The database file has to be in place before the store is opened on this directory. If
        // the check fails, it leaves only this helper, but Qt Test then skips the test function
        // because init has failed.
        QVERIFY(writeBytes(dir + "/local_database.json", QByteArray::fromStdString(json::dump(db))));
        store = std::make_unique<OfflineStore>(dir);
        // The session is saved before the service is created, so the service finds a signed-in
        // user to restore. The name and NIP given here are the ones expected in the signature.
        await(store->saveAuthSession(json::parse("{\"token\":\"t\",\"api_url\":\"http://127.0.0.1:9/"
                                                 "api\",\"user\":{\"id\":9,\"name\":\"Bu Rina Kartika\","
                                                 "\"nip\":\"198001012005012003\"},\"school\":null}")));
        api = std::make_unique<ApiService>(*store);
        // Restoring is asynchronous; without waiting, a document could be built before the user is
        // known.
        await(api->whenRestored());
    }

    // The PDF of the summary, written to a file; empty on failure.
    QString pdfOf(const Profile& profile, const Options& options)
    {
        // Failure to render and failure to write both end in an empty path, so every caller checks
        // for that before reading the file.
        const doc::PdfResult pdf = doc::toPdf(StudentSummary::build(*api, profile, options));
        if (!pdf.ok())
            return {};
        const QString path = tmp->path() + QStringLiteral("/summary.pdf");
        return writeBytes(path, pdf.bytes) ? path : QString();
    }

    // The text of one page (from 1), or of all pages, on one line.
    QString textOf(const QString& path, int page = 0)
    {
        // For page 2 the call is "pdftotext -f 2 -l 2 summary.pdf -", where the last dash sends
        // the text to standard output. Joining all white space into single blanks lets a search
        // find a phrase that the layout broke over two lines.
        QStringList args;
        if (page > 0)
            args << "-f" << QString::number(page) << "-l" << QString::number(page);
        return output(tool("pdftotext"), args << path << "-").simplified();
    }

private slots:
    void initTestCase()
    {
        // Set once for the whole run, before the first init saves a session with a token.
        TokenProtector::setKeyringEnabled(false);
        // A failure in initTestCase stops the whole run, so a missing tool is reported once by
        // name instead of as many puzzling text mismatches.
        for (const char* t : {"pdfinfo", "pdftotext"})
            if (tool(t).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is missing: install poppler-utils (make deps)").arg(t)));
    }
    void init()
    {
        // Each test function and each data row gets its own directory, so no database, session or
        // PDF carries over to the next.
        tmp = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp->path() + "/config"));
        // The configuration directory has just changed, so a key remembered from the previous test
        // must not be used with the new one.
        TokenProtector::forgetCachedKey();
        // The document prints the current date, and the signature test expects "7 Mei 2025" from
        // this fixed clock. It is set before the service is created.
        Clock::fixAt(QDateTime(QDate(2025, 5, 7), QTime(10, 30)));
        makeService();
    }
    void cleanup()
    {
        // The service goes before the store it was built on. Both are gone before the next init
        // replaces the temporary directory.
        api.reset();
        store.reset();
        Clock::reset();
    }

    // Each chosen section is there with its records; the others and their records are not.
    void sectionsFollowTheChoices_data()
    {
        QTest::addColumn<QList<bool>>(
            "chosen"); // identity, cases & sessions, discipline, interventions, assessments
        QTest::newRow("all") << QList<bool>{true, true, true, true, true};
        QTest::newRow("identity only") << QList<bool>{true, false, false, false, false};
        QTest::newRow("discipline only") << QList<bool>{false, false, true, false, false};
        QTest::newRow("cases and assessments") << QList<bool>{false, true, false, false, true};
        QTest::newRow("interventions") << QList<bool>{false, false, false, true, false};
    }
    void sectionsFollowTheChoices()
    {
        QFETCH(QList<bool>, chosen);
        // The five choices are read by position, so the order in the data rows must stay the order
        // of these assignments.
        Options o;
        o.identity = chosen[0];
        o.casesAndSessions = chosen[1];
        o.discipline = chosen[2];
        o.interventions = chosen[3];
        o.assessments = chosen[4];
        const QString path = pdfOf(sampleProfile(), o);
        QVERIFY(!path.isEmpty());
        const QString text = textOf(path);
        QVERIFY(text.contains("RINGKASAN SISWA"));
        // The heading and the student's name are expected in every row, also when the identity
        // section is not chosen.
        QVERIFY(text.contains("Dara Ayu Kirana"));
        // The identity words show how the header is printed: NIS and NISN share one field, and the
        // last meeting 2025-04-20 is written out as "20 April 2025".
        const struct {
            Section section;
            QStringList words;
        } expected[] = {
            {Section::Identity,
             {"Identitas Siswa", "2324101 / 0112345678", "Sulastri", "081234567890", "20 April 2025"}},
            {Section::CasesAndSessions,
             {"Kasus & Sesi Konseling", "KasusMotivasiBelajar", "Konseling Individu"}},
            {Section::Discipline, {"Riwayat Kedisiplinan", "PelanggaranTerlambat", "Kategori: Ketertiban"}},
            {Section::Interventions,
             {"Intervensi", "RujukanWaliKelas", "JanjiTemuSiswa", "PanggilanOrangTua", "KunjunganRumahKe1"}},
            {Section::Assessments, {"Asesmen", "AsesmenGayaBelajar"}},
        };
        // Comparing with the choice tests both directions: a word must be present when its section
        // is chosen and absent when it is not.
        for (const auto& e : expected)
            for (const QString& word : e.words)
                QVERIFY2(text.contains(word) == o.chosen(e.section), qPrintable(word + " in: " + text));
        // The chosen sections are numbered in order.
        QStringList numbered;
        for (Section section : {Section::Identity, Section::CasesAndSessions, Section::Discipline,
                                Section::Interventions, Section::Assessments})
            if (o.chosen(section))
                numbered << StudentSummary::sectionTitle(section);
        // Numbers follow the place among the chosen sections, not a fixed number per section. With
        // only cases and assessments chosen, the assessments are "II", not "V".
        const QStringList roman{"I", "II", "III", "IV", "V"};
        qsizetype at = 0;
        for (qsizetype i = 0; i < numbered.size(); ++i) {
            // Each search starts at the previous hit, so a section printed before its predecessor
            // is not found. A miss gives -1 and the next check ends the test before that value is
            // used as a start.
            at = text.indexOf(roman[i] + QStringLiteral(". ") + numbered[i], at);
            QVERIFY2(at >= 0, qPrintable(numbered[i]));
        }
    }

    // The range keeps both of its days; a record without a date only stays when no bound is set, and the
    // document says how many were left out.
    void theDateRangeIsInclusive_data()
    {
        // A default QDate is null and stands for no bound on that side.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("kept"); // oldest first, undated last
        QTest::addColumn<bool>("undatedNamed");
        QTest::newRow("no bound") << QDate() << QDate()
                                  << QStringList{"Jan10", "Feb01", "Feb28", "Mar15", "TanpaTanggal"} << false;
        QTest::newRow("february") << QDate(2025, 2, 1) << QDate(2025, 2, 28) << QStringList{"Feb01", "Feb28"}
                                  << true;
        // Starting on 2 February drops the record of the 1st, while "february" above, starting on
        // the 1st, keeps it.
        QTest::newRow("from only") << QDate(2025, 2, 2) << QDate() << QStringList{"Feb28", "Mar15"} << true;
        QTest::newRow("to only") << QDate() << QDate(2025, 1, 10) << QStringList{"Jan10"} << true;
        QTest::newRow("one day") << QDate(2025, 3, 15) << QDate(2025, 3, 15) << QStringList{"Mar15"} << true;
    }
    void theDateRangeIsInclusive()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, kept);
        QFETCH(bool, undatedNamed);
        Profile p = sampleProfile();
        // All three kinds belong to the interventions section, so one call to entriesOf sees every
        // record. They are stored newest first, while the expected lists run from oldest to
        // newest, so the order has to be turned round on the way.
        p.timeline = {
            entry(Kind::Referral, "2025-03-15", "Mar15"), entry(Kind::Appointment, "2025-02-28", "Feb28"),
            entry(Kind::HomeVisit, "2025-02-01", "Feb01"), entry(Kind::Referral, "2025-01-10", "Jan10"),
            entry(Kind::ParentCall, "", "TanpaTanggal")};
        Options o;
        o.from = from;
        o.to = to;
        QStringList titles;
        // The entries come back as pointers, so the profile must stay alive and its timeline
        // unchanged while they are read.
        for (const Entry* e : StudentSummary::entriesOf(p, Section::Interventions, o))
            titles << e->title;
        QCOMPARE(titles, kept);

        const QString path = pdfOf(p, o);
        QVERIFY(!path.isEmpty());
        const QString text = textOf(path);
        for (const char* title : {"Jan10", "Feb01", "Feb28", "Mar15", "TanpaTanggal"})
            QVERIFY2(text.contains(title) == kept.contains(title), qPrintable(title));
        // The sentence appears only when a bound is set. Without one the undated record is printed
        // itself and there is nothing to report.
        QCOMPARE(text.contains("1 catatan tanpa tanggal tidak disertakan."), undatedNamed);
    }

    // Session and point notes are not printed by default, also not as a session's detail (the first line of
    // its notes); a detail of its own is. Asked for, the notes are there.
    void notesStayOutUnlessAsked_data()
    {
        QTest::addColumn<bool>("withNotes");
        QTest::newRow("default") << false;
        QTest::newRow("asked for") << true;
    }
    void notesStayOutUnlessAsked()
    {
        QFETCH(bool, withNotes);
        Profile p = sampleProfile();
        // The session's detail equals the first line of its notes and has to disappear with them.
        // The point's detail "Kategori: Kerapian" is not taken from its notes and has to stay.
        p.timeline = {
            entry(Kind::Point, "2025-04-01", "PelanggaranSeragam", "Kategori: Kerapian", "RahasiaPoinGamma",
                  5),
            entry(Kind::Session, "2025-03-12", "Sesi: Konseling Individu", "RahasiaSesiAlpha cerita",
                  "RahasiaSesiAlpha cerita\nRahasiaSesiBeta lanjutan"),
        };
        Options o;
        // Checked before the option is overwritten, so a changed default fails here even in the
        // row that asks for notes.
        QVERIFY(!o.includeSessionNotes); // the default
        o.includeSessionNotes = withNotes;
        const QString path = pdfOf(p, o);
        QVERIFY(!path.isEmpty());
        const QString text = textOf(path);
        QVERIFY(text.contains("Konseling Individu"));
        QVERIFY(text.contains("PelanggaranSeragam"));
        QVERIFY(text.contains("Kategori: Kerapian"));
        // The three markers sit in different places: Alpha in the session's detail and first line
        // of notes, Beta only in the second line, Gamma only in the point's notes. The marker in a
        // failure message therefore tells which path let text through or lost it.
        for (const char* secret : {"RahasiaSesiAlpha", "RahasiaSesiBeta", "RahasiaPoinGamma"})
            QVERIFY2(text.contains(secret) == withNotes, secret);
        // The document tells its reader that notes were left out, and must not say so when they
        // are printed.
        QCOMPARE(text.contains("Catatan sesi tidak disertakan."), !withNotes);
    }

    // Points carry their sign; corrections, corrected records and records matched by name are marked.
    void remarksOfARecord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<bool>("correction");
        QTest::addColumn<bool>("corrected");
        QTest::addColumn<bool>("nameMatch");
        QTest::addColumn<QString>("remark");
        QTest::newRow("violation") << int(Kind::Point) << qint64(10) << false << false << false << "+10";
        QTest::newRow("reward") << int(Kind::Point) << qint64(-5) << false << false << false << "-5";
        QTest::newRow("correction") << int(Kind::Point) << qint64(-10) << true << false << false
                                    << "-10\nKoreksi";
        // All parts at once fix their order: signed points, then the correction mark, then the
        // name match, each on its own line.
        QTest::newRow("corrected") << int(Kind::Point) << qint64(10) << false << true << true
                                   << "+10\nDikoreksi\n(cocok nama)";
        QTest::newRow("case by name")
            << int(Kind::Case) << qint64(0) << false << false << true << "(cocok nama)";
        // Only point entries show a number; a case with 0 points gives an empty remark, not "0".
        QTest::newRow("plain case") << int(Kind::Case) << qint64(0) << false << false << false << "";
    }
    void remarksOfARecord()
    {
        QFETCH(int, kind);
        QFETCH(qint64, points);
        QFETCH(bool, correction);
        QFETCH(bool, corrected);
        QFETCH(bool, nameMatch);
        QFETCH(QString, remark);
        Entry e = entry(Kind(kind), "2025-04-01", "Judul", {}, {}, points);
        e.correction = correction;
        e.corrected = corrected;
        e.nameMatch = nameMatch;
        const StudentSummary::Line line = StudentSummary::lineOf(e, false);
        QCOMPARE(line.remark, remark);
        // The entry holds the ISO date 2025-04-01, and the line prints it day first.
        QCOMPARE(line.date, QStringLiteral("01/04/2025"));
    }

    // Forty records fill several pages: the letterhead on the first, the table's header on every page that
    // continues it, the confidentiality line and "Halaman n dari m" on each, the signature on the last.
    void fortyRecordsFillSeveralPages()
    {
        Profile p = sampleProfile();
        p.timeline.clear();
        const Kind kinds[] = {Kind::Case, Kind::Session, Kind::Point, Kind::Referral, Kind::Appointment};
        // Counting down keeps the timeline newest first: record 40 falls on 1 May 2025 and record
        // 1 on 4 January, all before the fixed today. The remainder by 5 gives each kind eight
        // records, spread over three sections. Numbers are padded to two digits, as in
        // "Catatan07", because the pattern below reads exactly two.
        for (int i = 40; i >= 1; --i)
            p.timeline.push_back(
                entry(kinds[i % 5], QDate(2025, 1, 1).addDays(i * 3).toString(Qt::ISODate),
                      QStringLiteral("Catatan%1 ").arg(i, 2, 10, QLatin1Char('0')) +
                          QStringLiteral("tentang kehadiran dan tugas sekolah"),
                      QStringLiteral("Keterangan tambahan yang cukup panjang untuk dua baris isi tabel"), {},
                      i % 3));
        const QString path = pdfOf(p, Options{});
        QVERIFY(!path.isEmpty());
        // Kept for a person to look at, beside the screenshots.
        if (const QString shots = qEnvironmentVariable("SCREENSHOT_DIR"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            // QFile::copy does not overwrite an existing file, so the copy of an earlier run has
            // to be removed first.
            QFile::remove(shots + "/student_summary_40.pdf");
            QFile::copy(path, shots + "/student_summary_40.pdf");
        }
        const int m = doc::pageCount(StudentSummary::build(*api, p, Options{}));
        QVERIFY2(m >= 3, qPrintable(QString::number(m)));
        const QString info = output(tool("pdfinfo"), {path});
        // The page count of the layout must agree with that of the written file. The line end in
        // the pattern keeps a count of 3 from matching "Pages: 30".
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(m))));
        QVERIFY(info.contains("Ringkasan Siswa - Dara Ayu Kirana"));

        QStringList seen;
        for (int page = 1; page <= m; ++page) {
            const QString text = textOf(path, page);
            QVERIFY2(
                text.contains(QStringLiteral("RAHASIA \u2014 hanya untuk keperluan bimbingan dan konseling")),
                qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Halaman %1 dari %2").arg(page).arg(m)), qPrintable(text));
            // The letterhead prints the school name in capitals, unlike the stored "SMP Negeri 9
            // Contoh". The comparison also fails if it is repeated on a later page.
            QCOMPARE(text.contains("SMP NEGERI 9 CONTOH"), page == 1);
            QCOMPARE(text.contains("Bu Rina Kartika"), page == m);
            QCOMPARE(text.contains("NIP. 198001012005012003"), page == m);
            // Captures the record number on every page, so that the whole set can be compared
            // after the loop.
            static const QRegularExpression record(QStringLiteral("Catatan(\\d\\d)"));
            for (auto it = record.globalMatch(text); it.hasNext();)
                seen << it.next().captured(1);
            // The first and last pages are exempt. The header cells are found as one phrase
            // because textOf puts the page on a single line.
            if (page > 1 && page < m) // a page that continues a table starts with its header
                QVERIFY2(text.contains("No Tanggal Jenis Uraian Keterangan"), qPrintable(text));
        }
        // The place is the village of the letterhead and the date comes from the fixed clock.
        QCOMPARE(textOf(path, m).contains("Wonorejo, 7 Mei 2025"), true);
        QStringList all;
        for (int i = 1; i <= 40; ++i)
            all << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        // Records are grouped by section, so their numbers do not appear in order in the text.
        // Two-digit texts sort like numbers, and a row printed twice would leave 41 entries and
        // fail the comparison.
        std::sort(seen.begin(), seen.end());
        QCOMPARE(seen, all); // every record once
    }
};

// Laying out text for the PDF needs fonts, so this test runs with a GUI application and not with
// the core one.
QTEST_MAIN(TestStudentSummary)
#include "test_student_summary.moc"
