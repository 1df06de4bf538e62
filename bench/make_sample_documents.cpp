// Writes all seven official documents with realistic texts into a folder, to look at:
//   make_sample_documents OUTPUT_FOLDER [--long]
// --long fills the long fields far beyond one page (shows how a page is cut above the signature block).
// Turn them into images with: pdftoppm -png -r 60 FILE.pdf PREFIX
#include "services/sync/api_service.h"
#include "services/documents/counselor_print_service.h"
#include "services/sync/offline_store.h"
#include "platform/token_protector.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

using Fields = CounselorPrintService::Fields;

// Builds seven sample documents through CounselorPrintService and writes each one as a PDF. Six of
// them take their texts from fields, which maps positional strings to the keys the generators
// expect; as all are strings, swapped arguments still compile. The title is the same in each, and
// the student's details go to the generators separately. Before that, main prepares a throwaway
// store with a saved session and waits until the ApiService has restored it, since every generator
// is handed that service. Rendering starts only when all documents have been built.
Fields fields(const QString& number, const QString& pembuka, const QString& hariTanggal, const QString& waktu,
              const QString& tempat, const QString& keperluan, const QString& penutup)
{
    return {{"nomor_surat", number}, {"judul_surat", "JUDUL DIUBAH DI EDITOR"}, {"pembuka", pembuka},
            {"hari_tanggal", hariTanggal}, {"waktu", waktu}, {"tempat", tempat}, {"keperluan", keperluan},
            {"penutup", penutup}};
}

// Joins the copies with single spaces and adds none at the ends; zero times gives an empty string.
QString repeated(const QString& text, int times)
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts << text;
    return parts.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QGuiApplication, which loads its platform plugin while being constructed;
    // a platform chosen by the caller stays in force.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_sample_documents OUTPUT_FOLDER [--long]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Counts only as the second argument; any other text there is ignored. Wrapping it in
    // QByteArray compares the characters, where a bare == would compare two pointers.
    const bool longTexts = argc > 2 && QByteArray(argv[2]) == "--long";
    QDir().mkpath(out);

    // Comes before the store is made and before a session with a token is saved into it.
    TokenProtector::setKeyringEnabled(false);
    // Deletes its folder when destroyed. Locals go in reverse order, so declaring it before the
    // store and the service keeps the folder in place until both are gone.
    QTemporaryDir tmp;
    // On Linux Qt's standard configuration folder follows this variable, so what is looked up
    // there from now on lands in the temporary folder and not in the user's own settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
    OfflineStore store(tmp.path() + "/TarvoCounselor");
    // A signed-in counselor (the address answers nothing, so the start-up connection test fails quickly).
    QCoro::waitFor(store.saveAuthSession(json::parse(
        R"({"token":"sample","api_url":"http://127.0.0.1:9/api","user":{"id":7,"name":"Dra. Wulan Pertiwi, M.Pd.","nip":"19800512"},"school":{"id":1,"name":"SMP Negeri 3 Sorenda"}})")));
    // Created after the session has been saved, so there is one to restore.
    ApiService api(store);
    // The program never enters exec(); waitFor runs an event loop itself until the task is
    // finished, and only then are documents built.
    QCoro::waitFor(api.whenRestored());

    const QString year = QStringLiteral("2025");
    // Starts with a space because it is appended straight to a finished sentence. Without --long
    // it is empty and appending it changes nothing. Four documents take it in pembuka and two in
    // penutup.
    const QString extra = longTexts ? QStringLiteral(" ") + repeated(QStringLiteral(
        "Orang tua diharapkan membawa buku penghubung dan rapor semester lalu sebagai bahan diskusi bersama wali kelas."), 40)
                                    : QString();

    // file is the bare name; the folder and the .pdf ending are added when writing. The document
    // stays unrendered until the loop at the end.
    struct Sample {
        QString file;
        doc::Document document;
    };
    std::vector<Sample> samples;
    // Neighbouring literals are joined by the compiler before + is applied, so extra follows the
    // whole paragraph and not just its last piece.
    samples.push_back({"surat_panggilan", CounselorPrintService::generateSuratPanggilanPdf(
        api,
        fields("421.5 / 012 / SP-BK / SMPN3SRD / " + year,
               "Dengan hormat, sehubungan dengan evaluasi perkembangan kedisiplinan dan pembinaan belajar siswa tersebut di "
               "sekolah, kami mengharap kehadiran Bapak/Ibu pada:" + extra,
               "Kamis, 9 Oktober 2025", "09.00 - Selesai", "Ruang Bimbingan & Konseling (BK)",
               "Klarifikasi Disiplin Siswa & Penandatanganan Komitmen",
               "Mengingat pentingnya hal ini demi masa depan putra/putri Bapak/Ibu, kehadiran tepat pada waktunya sangat kami "
               "harapkan. Atas perhatian dan kerjasamanya kami ucapkan terima kasih."),
        "Dara Ayu Kirana", "8A", "2324101", "0112345678")});
    // The keys hold different matter from one document to the next: here waktu carries the account
    // of the talk and penutup the numbered agreements, split by line breaks. The last argument is
    // empty, unlike in the letter above, so this sample also covers a student without that detail.
    samples.push_back({"berita_acara", CounselorPrintService::generateBeritaAcaraPdf(
        api,
        fields("421.5 / 008 / BA-BK / SMPN3SRD / " + year,
               "Klarifikasi motivasi belajar, penurunan konsentrasi pada jam pelajaran terakhir, serta orientasi minat karir dan "
               "eksplorasi bakat siswa." + extra,
               "Selasa, 7 Oktober 2025",
               "Konseli bersikap terbuka dan menceritakan kendala manajemen waktu. Konselor memberikan penguatan positif dan "
               "restrukturisasi kognitif.",
               "Ruang Bimbingan dan Konseling (BK)", "Wawancara Konseling Individual Siswa",
               "1. Siswa berkomitmen membuat jadwal belajar mandiri di rumah.\n2. Wali kelas dan Guru BK melakukan pemantauan "
               "berkala setiap 2 minggu sekali.\n3. Dijadwalkan sesi evaluasi lanjutan."),
        "Raka Pratama", "8B", "2324102", "")});
    // pembuka holds the numbered rules, so with --long the fourth rule is the one that grows.
    // waktu gives the period of validity instead of an hour, and penutup the consequences.
    samples.push_back({"kontrak_perilaku", CounselorPrintService::generateKontrakPerilakuPdf(
        api,
        fields("421.5 / 005 / KP-BK / SMPN3SRD / " + year,
               "1. Menaati seluruh tata tertib dan peraturan sekolah dengan penuh tanggung jawab.\n2. Hadir tepat waktu sebelum "
               "pukul 07.00 WITA dan mengikuti pembelajaran secara aktif.\n3. Tidak mengulangi tindakan pelanggaran tata tertib "
               "dan perbuatan indisipliner lainnya.\n4. Bersedia dibimbing secara berkala oleh Guru BK dan Wali Kelas." + extra,
               "7 Oktober 2025", "Berlaku Selama Semester Berjalan", "Lingkungan Satuan Pendidikan",
               "Perjanjian Kontrak Perilaku & Kedisiplinan Siswa",
               "Pemberian Surat Peringatan (SP) tingkat lanjut, pemanggilan resmi orang tua/wali ke sekolah, dan/atau skorsing "
               "pembinaan di rumah."),
        "Sinta Lestari", "9A", "2324103", "0112345680")});
    // This generator is given just the student's name and class, without the two numbers the
    // others receive.
    samples.push_back({"jurnal_abkin", CounselorPrintService::generateJurnalAbkinPdf(
        api,
        fields("JURNAL-BK / SMPN3SRD / " + year,
               "Bimbingan konseling individual identifikasi gaya belajar VAK dan eksplorasi minat bakat karir lanjutan." + extra,
               "7 Oktober 2025", "Jam Layanan Mandiri BK", "Ruang Bimbingan & Konseling (BK)",
               "Belajar & Karir / Fungsi Pengembangan",
               "Diberikan arahan strategi belajar mandiri mind-mapping dan pemantauan mingguan."),
        "Dara Ayu Kirana", "8A")});
    // Here the long text goes into penutup, the closing notes on the student, and waktu holds the
    // school year.
    samples.push_back({"buku_induk", CounselorPrintService::generateBukuIndukPdf(
        api,
        fields("BUKU-INDUK / SMPN3SRD / " + year,
               "Catatan kumulatif pembinaan siswa mencakup asesmen diagnostik belajar, catatan kasus, dan perkembangan perilaku "
               "selama bersekolah.",
               "7 Oktober 2025", "Tahun Ajaran 2025/2026", "Unit Layanan BK", "Portofolio Bimbingan Konseling Siswa",
               "Siswa menunjukkan kooperativitas yang sangat tinggi selama proses konseling individual. Potensi akademik sangat "
               "baik didukung modalitas belajar Visual. Perlu pemantauan berkala terkait manajemen waktu dan adaptasi kelompok."
                   + extra),
        "Dara Ayu Kirana", "8A", "2324101", "0112345678")});
    // Covers a whole semester, so no student is passed; the recommendations in penutup are what
    // --long extends.
    samples.push_back({"rekap_semester", CounselorPrintService::generateRekapSemesterPdf(
        api, fields("421.5 / 001 / REKAP-BK / SMPN3SRD / " + year,
                    "Laporan evaluasi komprehensif penanganan kasus siswa, bimbingan kelompok, serta orientasi peminatan karir "
                    "selama semester berjalan.",
                    "7 Oktober 2025", "Semester Ganjil 2025/2026", "Satuan Pendidikan",
                    "Laporan Pertanggungjawaban Pelayanan BK",
                    "1. Mengintensifkan bimbingan klasikal pengenalan diri dan gaya belajar sejak awal semester baru.\n2. "
                    "Peningkatan sinergi antara guru BK dengan wali kelas dalam deteksi dini siswa rentan.\n3. Pemanfaatan "
                    "konseling karir digital untuk pemetaan minat studi lanjut siswa." + extra))});
    // Takes no fields at all, so this document comes out the same with and without --long.
    samples.push_back({"buku_saku", CounselorPrintService::generateBukuSakuPdf(api, "Dara Ayu Kirana", "8A", "2324101",
                                                                                 "0112345678")});

    for (const Sample& s : samples) {
        const doc::PdfResult pdf = CounselorPrintService::serializePdf(s.document);
        const QString path = out + QLatin1Char('/') + s.file + QStringLiteral(".pdf");
        QFile f(path);
        // The order of the tests matters: the file is opened only after a good rendering, because
        // opening for writing empties an existing PDF. write returns the number of bytes taken, or
        // -1, so the comparison also catches a partial write. The first failure ends the run and
        // keeps the PDFs already written.
        if (!pdf.ok() || !f.open(QIODevice::WriteOnly) || f.write(pdf.bytes) != pdf.bytes.size()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(pdf.error));
            return 1;
        }
        // size() returns qsizetype, whose width depends on the platform; the cast makes it match
        // %lld.
        std::printf("%s (%lld bytes)\n", qPrintable(path), static_cast<long long>(pdf.bytes.size()));
    }
    return 0;
}
