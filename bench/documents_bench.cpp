// Time to generate and serialise each of the seven documents, and the student summary of a student with forty
// records (several pages), with the large data set loaded; run in a Release build (make bench).
#include "large_dataset.h"
#include "services/sync/api_service.h"
#include "services/documents/counselor_print_service.h"
#include "services/documents/document_renderer.h"
#include "views/profile/student_summary.h"
#include "platform/token_protector.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Fields = CounselorPrintService::Fields;

// One set of form values serves the six generators that take Fields; buku_saku and ringkasan_siswa
// are built without it. The pembuka value holds line breaks, a lead-in followed by four numbered
// lines, so it is more than one wrapped paragraph.
Fields sampleFields()
{
    return {{"nomor_surat", "421.5 / 012 / SP-BK / SMPN3SRD / 2025"},
            {"judul_surat", "SURAT PANGGILAN ORANG TUA / WALI (SP)"},
            {"pembuka", "Dengan hormat, sehubungan dengan evaluasi perkembangan kedisiplinan dan pembinaan belajar siswa "
                        "tersebut di sekolah, kami mengharap kehadiran Bapak/Ibu pada:\n1. Satu\n2. Dua\n3. Tiga\n4. Empat"},
            {"hari_tanggal", "Kamis, 9 Oktober 2025"},
            {"waktu", "09.00 - Selesai"},
            {"tempat", "Ruang Bimbingan & Konseling (BK)"},
            {"keperluan", "Klarifikasi Disiplin Siswa & Penandatanganan Komitmen"},
            {"penutup", "Mengingat pentingnya hal ini demi masa depan putra/putri Bapak/Ibu, kehadiran tepat pada waktunya "
                        "sangat kami harapkan. Atas perhatian dan kerjasamanya kami ucapkan terima kasih."}};
}

// A student with forty records of every kind, newest first, as a profile holds them.
StudentProfile::Profile fortyRecords()
{
    using StudentProfile::Kind;
    StudentProfile::Profile p;
    p.header.name = QStringLiteral("Dara Ayu Kirana");
    p.header.className = QStringLiteral("8A");
    p.header.nis = QStringLiteral("2324101");
    p.header.nisn = QStringLiteral("0112345678");
    p.header.gender = QStringLiteral("Perempuan");
    p.header.parentName = QStringLiteral("Sulastri");
    p.header.hasTotal = true;
    p.header.totalPoints = 35;
    p.header.lastSeen = QStringLiteral("2025-04-20");
    const Kind kinds[] = {Kind::Case,        Kind::Session,    Kind::Point,     Kind::Referral,
                          Kind::Appointment, Kind::ParentCall, Kind::HomeVisit, Kind::Assessment};
    // Counting down puts the newest entry first: i = 40 falls on 2025-05-01 (120 days after 1
    // January) and i = 1 on 2025-01-04. Counting up would reverse the order promised above.
    for (int i = 40; i >= 1; --i) {
        StudentProfile::Entry e;
        // Forty entries over eight kinds give five of each. The remainder picks the kind, so i =
        // 40 is a Case, i = 39 an Assessment, and the Point entries fall on i = 34, 26, 18, 10 and
        // 2.
        e.kind = kinds[i % 8];
        e.date = QDate(2025, 1, 1).addDays(i * 3).toString(Qt::ISODate);
        e.title = QStringLiteral("Catatan %1: konsultasi kehadiran, tugas sekolah dan hubungan dengan teman").arg(i);
        e.detail = QStringLiteral("Ditindaklanjuti bersama wali kelas");
        e.notes = QStringLiteral("Siswa bercerita tentang kesulitan belajar di rumah.\nRencana: pertemuan berikutnya.");
        e.points = e.kind == Kind::Point ? 5 : 0;
        p.timeline.push_back(e);
    }
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QGuiApplication is constructed, so the variable has to be
    // set before that. A value already in the environment wins, which lets a run use another
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TokenProtector::setKeyringEnabled(false);
    QTemporaryDir tmp;
    // Points the configuration directory into the temporary one before the store and service
    // exist; QTemporaryDir removes its contents when main returns.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
    const QString dir = tmp.path() + "/TarvoCounselor";
    // The database file has to be complete before OfflineStore is constructed on the same
    // directory. The false argument leaves out a saved login session.
    if (!LargeDataset::writeDatabase(dir, false))
        return 1;
    OfflineStore store(dir);
    ApiService api(store);
    // Blocks until the restore task has finished, so that loading is not counted in the first
    // document's time.
    QCoro::waitFor(api.whenRestored());

    const Fields fields = sampleFields();
    const QString name = QStringLiteral("Dara Ayu Kirana"), cls = QStringLiteral("8A"), nis = QStringLiteral("2324101"),
                  nisn = QStringLiteral("0112345678");
    const StudentProfile::Profile student = fortyRecords();
    // Each make builds a new document on every call. The lambdas capture by reference, so api,
    // fields, student and the four strings must outlive this table. The bar is the limit in
    // milliseconds: 100 unless a row gives its own, as ringkasan_siswa does with 300.
    const struct {
        const char* what;
        std::function<doc::Document()> make;
        double bar = 100;
    } documents[] = {
        {"surat_panggilan", [&] { return CounselorPrintService::generateSuratPanggilanPdf(api, fields, name, cls, nis, nisn); }},
        {"berita_acara", [&] { return CounselorPrintService::generateBeritaAcaraPdf(api, fields, name, cls, nis, nisn); }},
        {"kontrak_perilaku", [&] { return CounselorPrintService::generateKontrakPerilakuPdf(api, fields, name, cls, nis, nisn); }},
        {"jurnal_abkin", [&] { return CounselorPrintService::generateJurnalAbkinPdf(api, fields, name, cls); }},
        {"buku_induk", [&] { return CounselorPrintService::generateBukuIndukPdf(api, fields, name, cls, nis, nisn); }},
        {"rekap_semester", [&] { return CounselorPrintService::generateRekapSemesterPdf(api, fields); }},
        {"buku_saku", [&] { return CounselorPrintService::generateBukuSakuPdf(api, name, cls, nis, nisn); }},
        {"ringkasan_siswa", [&] { return StudentSummary::build(api, student, StudentSummary::Options{}); }, 300},
    };

    // The first document also registers the bundled font; that one-time cost is shown on its own.
    {
        QElapsedTimer t;
        t.start();
        const doc::PdfResult pdf = CounselorPrintService::serializePdf(documents[0].make());
        std::printf("%-58s %8.2f ms   (once per run)\n", "first document (font registration included)",
                    double(t.nsecsElapsed()) / 1e6);
        if (!pdf.ok())
            return 1;
    }
    // An odd number of runs gives a true middle value: after sorting, index 15 / 2 = 7 has seven
    // times on either side.
    const int runs = 15;
    for (const auto& d : documents) {
        std::vector<double> times;
        qsizetype bytes = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            // The clock covers both building the document and turning it into PDF bytes. The check
            // for an error comes after the time is taken, and one failed run ends the whole
            // benchmark with exit code 1.
            const doc::PdfResult pdf = CounselorPrintService::serializePdf(d.make());
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            if (!pdf.ok()) {
                std::fprintf(stderr, "%s: %s\n", d.what, qPrintable(pdf.error));
                return 1;
            }
            bytes = pdf.bytes.size();
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const double worst = times.back();
        char label[96];
        // The page count needs a document of its own, built here outside the timed loop.
        const int pages = doc::pageCount(d.make());
        std::snprintf(label, sizeof label, "generate + serialise %s (%lld KB, %d %s)", d.what,
                      static_cast<long long>(bytes / 1024), pages, pages == 1 ? "page" : "pages");
        // The verdict compares the slowest run, not the median, with the bar: a single run of 101
        // ms against a bar of 100 prints OVER. It is only printed; the exit code stays 0.
        std::printf("%-58s %8.2f ms   max %6.2f ms (bar %3.0f ms) %s\n", label, median, worst, d.bar,
                    worst <= d.bar ? "ok" : "OVER");
    }
    return 0;
}
