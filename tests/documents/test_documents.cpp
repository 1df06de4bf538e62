// The official PDF documents: the logo rule, the letterhead and signature texts, the seven generators checked
// on the real PDF bytes (qpdf, pdfinfo, pdftotext), and the renderer's page cut and image fitting.
#include "services/sync/api_service.h"
#include "services/documents/counselor_print_service.h"
#include "services/documents/document_renderer.h"
#include "services/sync/offline_store.h"
#include "test_support.h"
#include "utils/clock.h"
#include "utils/indonesian_date.h"
#include "platform/token_protector.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

using Fields = CounselorPrintService::Fields;

// A 3 × 2 PNG, as Base64.
QString pngBase64()
{
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Every text of a column in reading order (table cells row by row).
void collectTexts(const doc::Column& column, QStringList& out);
void collectTexts(const doc::Element& e, QStringList& out)
{
    if (const auto* t = std::get_if<doc::Text>(&e.node))
        out << t->text;
    else if (const auto* b = std::get_if<doc::Box>(&e.node))
        collectTexts(b->content, out);
    else if (const auto* r = std::get_if<doc::Row>(&e.node))
        for (const auto& item : r->items)
            collectTexts(item.content, out);
    else if (const auto* t = std::get_if<doc::Table>(&e.node))
        for (const auto& row : t->rows)
            for (const auto& cell : row)
                out << cell.text;
}
void collectTexts(const doc::Column& column, QStringList& out)
{
    for (const auto& e : column)
        collectTexts(e, out);
}

QStringList textsOf(const doc::Column& column)
{
    QStringList out;
    collectTexts(column, out);
    return out;
}

QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

struct Run {
    int exitCode = -1;
    QString out;
};

Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError())};
}

// Where each part is found, in order; -1 from the first part that is missing or out of order.
qsizetype findInOrder(const QString& text, const QStringList& parts, QString* missing)
{
    qsizetype from = 0;
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0) {
            *missing = part;
            return -1;
        }
        from = at + part.size();
    }
    return from;
}

struct Word {
    QString text;
    QRectF box;
};

// Words with their boxes in points, from pdftotext -bbox.
std::vector<Word> wordsOf(const QString& pdfPath)
{
    const Run r = run(tool("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    std::vector<Word> words;
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(r.out); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

const Word* findWord(const std::vector<Word>& words, const QString& text)
{
    for (const auto& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// Words with their boxes of every page, from pdftotext -bbox.
std::vector<std::vector<Word>> pagesOf(const QString& pdfPath)
{
    const Run r = run(tool("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    std::vector<std::vector<Word>> pages;
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const QStringList parts = r.out.split(QStringLiteral("<page "));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        std::vector<Word>& words = pages.emplace_back();
        for (auto it = re.globalMatch(parts[i]); it.hasNext();) {
            const auto m = it.next();
            words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
    }
    return pages;
}

QString joined(const std::vector<Word>& words)
{
    QStringList texts;
    for (const Word& w : words)
        texts << w.text;
    return texts.join(QLatin1Char(' '));
}

// A document over several pages with 40 pt margins, "Halaman n dari m" at the bottom of every page 8 pt below
// the body's room.
doc::Document flowing(doc::Column body)
{
    doc::Document d;
    d.title = QStringLiteral("Uji Halaman");
    d.page.margins = QMarginsF(40, 40, 40, 40);
    d.multiPage = true;
    d.body = std::move(body);
    d.pageFooterGap = 8;
    doc::TextStyle small;
    small.size = 8;
    d.pageFooter.push_back(doc::text(QStringLiteral("Halaman ") + doc::kPageNumber + QStringLiteral(" dari ")
                                         + doc::kPageCount,
                                     small, doc::Align::Right));
    return d;
}

Fields distinctFields()
{
    return {{"nomor_surat", "NO/77/TEST"},          {"judul_surat", "JUDUL DARI EDITOR"},
            {"pembuka", "Isi pembuka uji."},        {"hari_tanggal", "Kamis, 9 Oktober 2025"},
            {"waktu", "Isi waktu uji."},            {"tempat", "Ruang BK Uji"},
            {"keperluan", "Isi keperluan uji."},    {"penutup", "Isi penutup uji."}};
}

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<OfflineStore> store;
    std::unique_ptr<ApiService> api;

    QString dir() const { return tmp->path() + "/TarvoCounselor"; }

    // A signed-in counselor "Bu Rina Kartika" and, when given, the stored letterhead record.
    void makeService(const char* kop = nullptr)
    {
        QDir().mkpath(dir());
        if (kop) {
            Json db = Json::object();
            db["school_kop"] = json::parse(kop);
            QVERIFY(db["school_kop"].is_object());
            QVERIFY(writeBytes(dir() + "/local_database.json", QByteArray::fromStdString(json::dump(db))));
        }
        store = std::make_unique<OfflineStore>(dir());
        await(store->saveAuthSession(json::parse(
            "{\"token\":\"t\",\"api_url\":\"http://127.0.0.1:9/api\",\"user\":{\"id\":9,\"name\":\"Bu Rina Kartika\"},"
            "\"school\":null}")));
        api = std::make_unique<ApiService>(*store);
        await(api->whenRestored());
        QCOMPARE(api->counselorName(), QStringLiteral("Bu Rina Kartika"));
    }

    QString writePdf(const doc::Document& d, const QString& name)
    {
        const doc::PdfResult pdf = CounselorPrintService::serializePdf(d);
        if (!pdf.ok())
            return {};
        const QString path = tmp->path() + QLatin1Char('/') + name + QStringLiteral(".pdf");
        return writeBytes(path, pdf.bytes) ? path : QString();
    }

    QString layoutText(const QString& pdfPath)
    {
        // Justified lines and table columns come out with runs of blanks; one blank is enough to compare.
        static const QRegularExpression blanks(QStringLiteral(" {2,}"));
        return run(tool("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")}).out.replace(blanks, QStringLiteral(" "));
    }

private slots:
    void initTestCase()
    {
        TokenProtector::setKeyringEnabled(false);
        for (const char* t : {"qpdf", "pdfinfo", "pdftotext"})
            if (tool(t).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is missing: install poppler-utils and qpdf (make deps)").arg(t)));
    }
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp->path() + "/config"));
        TokenProtector::forgetCachedKey();
        Clock::fixAt(QDateTime(QDate(2025, 5, 7), QTime(10, 30)));
    }
    void cleanup()
    {
        api.reset();
        store.reset();
        Clock::reset();
    }

    // --- the logo rule ---
    void resolveLogoImage_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QSize>("expected"); // invalid: no image

        const QString school = QString::fromLatin1(CounselorPrintService::kSchoolLogoResource);
        const QSize fromResource(256, 256);
        QTest::newRow("data URL") << true << "data:image/png;base64," + pngBase64() << school << QSize(3, 2);
        QTest::newRow("plain Base64") << true << pngBase64() << school << QSize(3, 2);
        QTest::newRow("comma inside prefix, last comma counts") << true << "x,y;base64," + pngBase64() << school << QSize(3, 2);
        QTest::newRow("not Base64: no fallback") << true << "@@kein-bild@@" << school << QSize();
        QTest::newRow("not Base64, length of four") << true << "@@@@kein-bild!!!" << school << QSize();
        QTest::newRow("URL-safe alphabet") << true << "ab-_" << school << QSize();
        QTest::newRow("Base64 of bytes that are no image") << true << QString::fromLatin1(QByteArray("hello world!").toBase64())
                                                           << school << QSize();
        QTest::newRow("Base64 without its padding") << true << pngBase64().remove(QLatin1Char('=')).append("A") << school
                                                    << QSize();
        QTest::newRow("empty text: resource") << true << "" << school << fromResource;
        QTest::newRow("data URL without data: resource") << true << "data:image/png;base64," << school << fromResource;
        QTest::newRow("absent: resource") << false << "" << school << fromResource;
        QTest::newRow("regency resource") << false << "" << QString::fromLatin1(CounselorPrintService::kRegencyLogoResource)
                                          << fromResource;
        QTest::newRow("counselor resource") << false << "" << QString::fromLatin1(CounselorPrintService::kCounselorLogoResource)
                                            << fromResource;
        QTest::newRow("missing resource") << false << "" << "assets/images/none.png" << QSize();
    }
    void resolveLogoImage()
    {
        QFETCH(bool, present);
        QFETCH(QString, text);
        QFETCH(QString, resource);
        QFETCH(QSize, expected);
        const auto image = CounselorPrintService::_resolveLogoImage(present ? std::optional<QString>(text) : std::nullopt,
                                                                    resource);
        QCOMPARE(image.has_value(), expected.isValid());
        if (image)
            QCOMPARE(image->size(), expected);
    }

    // A logo that cannot be had leaves its box blank; the letterhead still carries both boxes.
    void letterheadLogoBoxes()
    {
        makeService(R"({"headmaster_name":"Drs. Ahmad","logo_base64":"@@","regency_logo_base64":null})");
        const doc::Document d = CounselorPrintService::generateSuratPanggilanPdf(*api, distinctFields(), "A", "7A", "1", "2");
        const auto& row = std::get<doc::Row>(d.body.front().node);
        const auto& left = std::get<doc::Image>(row.items.front().content.front().node);
        const auto& right = std::get<doc::Image>(row.items.back().content.front().node);
        QCOMPARE(left.image.size(), QSize(256, 256)); // the regency resource
        QVERIFY(right.image.isNull());
        QCOMPARE(QSizeF(right.width, right.height), QSizeF(58, 58));
        QVERIFY(CounselorPrintService::serializePdf(d).ok());
    }

    // --- letterhead and signature texts ---
    void letterheadTexts_data()
    {
        QTest::addColumn<QString>("kop");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("every value null") << R"({"kop_line_1":null,"kop_line1":null,"kop_line_2":null,"kop_line2":null,)" R"("school_name":null,"address":null,"phone":null,"npsn":null,"website":null,"headmaster_name":null,)" R"("headmaster_nip":null,"village":null})"
                                          << QStringList{"PEMERINTAH KABUPATEN KARUSEMBA", "DINAS PENDIDIKAN DAN KEBUDAYAAN",
                                                         "SMP NEGERI 3 SORENDA",
                                                         "UNIT LAYANAN BIMBINGAN KONSELING & TATA TERTIB SISWA",
                                                         "Alamat: Jl. Kampus Sekolah Resmi \u2022 Telp: - \u2022 NPSN: - \u2022 Web: "
                                                         "https://smpn3sorenda.example/",
                                                         "Mengetahui,", "Kepala Sekolah", "Marta Lirenda, S.Pd.",
                                                         "NIP. 19771212200412", "Sorenda, 7 Mei 2025",
                                                         "Guru Bimbingan Konseling,", "Bu Rina Kartika", "Konselor Resmi Sekolah"};
        QTest::newRow("second key names, upper-cased") << R"({"kop_line_1":null,"kop_line1":"pemerintah kota lirang",)" R"("kop_line2":"dinas pendidikan","school_name":"smp harapan"})"
                                                       << QStringList{"PEMERINTAH KOTA LIRANG", "DINAS PENDIDIKAN", "SMP HARAPAN"};
        QTest::newRow("underscored key first") << R"({"kop_line_1":"satu","kop_line1":"dua"})" << QStringList{"SATU"};
        QTest::newRow("values that are not text print in text form")
            << R"({"phone":81200000000,"npsn":40123456,"address":"Jl. Mawar 1","website":"https:\/\/a.example\/","headmaster_nip":197701})"
            << QStringList{"Alamat: Jl. Mawar 1 \u2022 Telp: 81200000000 \u2022 NPSN: 40123456 \u2022 Web: https://a.example/",
                           "NIP. 197701"};
    }
    void letterheadTexts()
    {
        QFETCH(QString, kop);
        QFETCH(QStringList, expected);
        const Json record = json::parse(kop.toStdString());
        QVERIFY(record.is_object());
        doc::Column frame = CounselorPrintService::_buildOfficialKopSync(record, std::nullopt, std::nullopt);
        frame.push_back(CounselorPrintService::_buildOfficialSignatures(QStringLiteral("Bu Rina Kartika"), record));
        const QStringList texts = textsOf(frame);
        QString missing;
        QVERIFY2(findInOrder(texts.join(QLatin1Char('\n')), expected, &missing) >= 0, qPrintable(missing));
    }

    // The stored letterhead reaches the documents through the store (kop_line1 when kop_line_1 is null).
    void letterheadFromStore()
    {
        makeService(R"({"kop_line_1":null,"kop_line1":"pemerintah kabupaten lirang","headmaster_name":"Drs. Ahmad Fauzi",)" R"("village":"Tanjung Batu"})");
        const QString path = writePdf(CounselorPrintService::generateSuratPanggilanPdf(*api, distinctFields(), "Nadia", "9C", "11", "22"),
                                      QStringLiteral("kop"));
        QVERIFY(!path.isEmpty());
        QString missing;
        QVERIFY2(findInOrder(layoutText(path), {"PEMERINTAH KABUPATEN LIRANG", "Tanjung Batu, 7 Mei 2025", "Drs. Ahmad Fauzi"},
                             &missing) >= 0,
                 qPrintable(missing));
    }

    void signingPlace_data()
    {
        QTest::addColumn<QString>("kop");
        QTest::addColumn<QString>("place");
        QTest::newRow("village") << R"({"village":"Tanjung Batu"})" << "Tanjung Batu";
        QTest::newRow("null") << R"({"village":null})" << "Sorenda";
        QTest::newRow("absent") << R"({})" << "Sorenda";
        QTest::newRow("empty") << R"({"village":""})" << "Sorenda";
        QTest::newRow("hyphen") << R"({"village":"-"})" << "Sorenda";
        QTest::newRow("number") << R"({"village":12})" << "12";
    }
    void signingPlace()
    {
        QFETCH(QString, kop);
        QFETCH(QString, place);
        const Json record = json::parse(kop.toStdString());
        QCOMPARE(CounselorPrintService::signingPlace(record), place);
        const doc::Column block{CounselorPrintService::_buildOfficialSignatures(QStringLiteral("X"), record)};
        QVERIFY(textsOf(block).contains(place + QStringLiteral(", 7 Mei 2025")));
    }

    void dates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("indonesian");
        QTest::addColumn<QString>("journal");
        QTest::newRow("7 May") << QDate(2025, 5, 7) << "7 Mei 2025" << "7/5/2025";
        QTest::newRow("1 January") << QDate(2026, 1, 1) << "1 Januari 2026" << "1/1/2026";
        QTest::newRow("29 February") << QDate(2024, 2, 29) << "29 Februari 2024" << "29/2/2024";
        QTest::newRow("31 December") << QDate(2025, 12, 31) << "31 Desember 2025" << "31/12/2025";
        QTest::newRow("October") << QDate(2025, 10, 9) << "9 Oktober 2025" << "9/10/2025";
    }
    void dates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, indonesian);
        QFETCH(QString, journal);
        QCOMPARE(indonesianDate(date), indonesian);
        QCOMPARE(CounselorPrintService::journalDate(date), journal);
    }

    // --- the seven documents on real PDF bytes ---
    void documents_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QStringList>("inOrder");

        const QStringList kop{"PEMERINTAH KABUPATEN KARUSEMBA", "DINAS PENDIDIKAN DAN KEBUDAYAAN", "SMP NEGERI 3 SORENDA",
                              "UNIT LAYANAN BIMBINGAN KONSELING & TATA TERTIB SISWA", "Alamat:"};
        const QStringList signatures{"Mengetahui,", "Sorenda, 7 Mei 2025", "Kepala Sekolah", "Guru Bimbingan Konseling,",
                                     "Marta Lirenda, S.Pd.", "Bu Rina Kartika", "NIP. 19771212200412",
                                     "Konselor Resmi Sekolah"};
        QTest::newRow("surat_panggilan")
            << "surat_panggilan" << "Surat Panggilan Orang Tua - Nadia Putri" << false
            << kop + QStringList{"SURAT PANGGILAN ORANG TUA / WALI (SP)", "Nomor: NO/77/TEST", "Kepada Yth.",
                                 "Bapak / Ibu Orang Tua / Wali dari:", "Nama Siswa", ":", "Nadia Putri (9C)", "Status", ":",
                                 "Siswa Aktif Terdaftar (NIS: 2324111 / NISN: -)", "Isi pembuka uji.", "Hari / Tanggal", ":",
                                 "Kamis, 9 Oktober 2025", "Waktu", ":", "Isi waktu uji.", "Tempat", ":", "Ruang BK Uji",
                                 "Keperluan", ":", "Isi keperluan uji.", "Isi penutup uji."}
                   + signatures;
        QTest::newRow("berita_acara")
            << "berita_acara" << "Berita Acara Konseling - Nadia Putri" << false
            << kop + QStringList{"BERITA ACARA WAWANCARA KONSELING INDIVIDUAL", "Nomor: NO/77/TEST",
                                 "Pada hari ini, Kamis, 9 Oktober 2025, bertempat di Ruang BK Uji, telah", "Nama Siswa",
                                 "Nadia Putri (9C)", "NIS / NISN", "2324111 / -", "Konselor", "Bu Rina Kartika",
                                 "A. Pokok Masalah / Topik Konseling:", "Isi pembuka uji.",
                                 "B. Proses Wawancara & Dinamika Konseling:", "Isi waktu uji.",
                                 "C. Kesepakatan & Rencana Tindak Lanjut:", "Isi penutup uji."}
                   + signatures;
        QTest::newRow("kontrak_perilaku")
            << "kontrak_perilaku" << "Kontrak Perilaku Siswa - Nadia Putri" << false
            << kop + QStringList{"SURAT PERNYATAAN & KONTRAK PERILAKU SISWA", "Nomor: NO/77/TEST",
                                 "Yang bertanda tangan di bawah ini, saya peserta didik terdaftar pada satuan pendidikan",
                                 "SMP NEGERI 3 SORENDA:", "Nama Siswa", "Nadia Putri (9C)", "NIS / NISN", "2324111 / -",
                                 "Orang Tua / Wali", "H. Sumarno", "Dengan penuh kesadaran", "Isi pembuka uji.",
                                 "Apabila di kemudian hari saya melanggar kesepakatan kontrak ini", "Isi penutup uji."}
                   + signatures;
        QTest::newRow("jurnal_abkin")
            << "jurnal_abkin" << "Jurnal Harian BK Standar ABKIN" << true
            << kop + QStringList{"JURNAL PELAKSANAAN PELAYANAN BIMBINGAN DAN KONSELING (STANDAR ABKIN)",
                                 "Tahun Ajaran: 2025/2026 \u2022 Semester: Ganjil", "No", "Hari/Tanggal", "Sasaran Siswa/Kelas",
                                 "Bidang", "Fungsi Layanan", "Uraian Kegiatan", "Hasil & Tindak Lanjut", "Paraf", "1", "7/5/2025",
                                 "Nadia Putri (9C)", "Belajar & Karir", "Pengembangan", "Isi pembuka uji.", "Isi penutup uji.",
                                 "OK", "2", "5/5/2025", "Raka Pratama (8B)", "Sosial/Pribadi", "Pencegahan", "OK", "3",
                                 "2/5/2025", "Sinta Lestari (9A)", "Peminatan Karir", "Pemahaman", "OK"}
                   + signatures;
        QTest::newRow("buku_induk")
            << "buku_induk" << "Buku Induk Kasus BK - Nadia Putri" << false
            << kop + QStringList{"BUKU INDUK PEMBINAAN KASUS SISWA (KUMULATIF)", "Nama Siswa: Nadia Putri",
                                 "Orang Tua/Wali: H. Sumarno", "Kelas / Rombel: 9C", "Status Bimbingan: Terbimbing Aktif",
                                 "NIS / NISN: 2324111 / -", "Alamat: Desa Sorenda, Kab. Karusemba",
                                 "Riwayat Permasalahan & Pembinaan Kasus Konseling:", "No", "Tanggal", "Bidang",
                                 "Uraian Masalah / Gejala", "Bentuk Penanganan", "Status", "1", "02/10/2026", "Akademik",
                                 "Selesai", "2", "08/10/2026", "Karir", "Terbimbing", "Catatan & Kesimpulan Konselor Sekolah:",
                                 "Isi penutup uji."}
                   + signatures;
        QTest::newRow("rekap_semester")
            << "rekap_semester" << "Rekapitulasi Layanan BK Semesteran" << false
            << kop + QStringList{"LAPORAN REKAPITULASI KASUS & LAYANAN BK SEMESTERAN",
                                 "Tahun Ajaran: 2025/2026 \u2022 Semester: Ganjil",
                                 "I. Ringkasan Kasus Berdasarkan Bidang Bimbingan:", "No", "Bidang Layanan", "Kasus Masuk",
                                 "Dalam Proses", "Selesai Dibina", "Persentase (%)", "1", "Bimbingan Belajar & Akademik", "14",
                                 "2", "12", "85.7 %", "2", "Bimbingan Pribadi (Sosioemosional)", "8", "1", "7", "87.5 %", "3",
                                 "Bimbingan Sosial (Teman Sebaya)", "6", "1", "5", "83.3 %", "4",
                                 "Bimbingan Karir & Orientasi Lulusan", "22", "3", "19", "86.4 %", "TOTAL KESELURUHAN", "50", "7",
                                 "43", "86.0 %", "II. Rekapitulasi Tindakan Lanjutan:", "No", "Bentuk Tindakan Khusus",
                                 "Frekuensi", "Keterangan", "1", "Surat Panggilan Orang Tua / Wali (SP)", "12 kali",
                                 "Koordinasi dan komitmen pembinaan", "2", "Kunjungan Rumah (Home Visit)", "4 kali",
                                 "Observasi kondisi lingkungan keluarga", "3", "Rujukan Masuk Guru Mapel / Wali Kelas",
                                 "18 siswa", "Tindak lanjut absensi dan nilai", "III. Rekomendasi Semester Depan:",
                                 "Isi penutup uji."}
                   + signatures;
        QTest::newRow("buku_saku")
            << "buku_saku" << "Buku Saku Disiplin - Nadia Putri" << false
            << kop + QStringList{"BUKU SAKU KEDISIPLINAN & RIWAYAT POIN SISWA", "Nama: Nadia Putri", "NIS: 2324111 / NISN: -",
                                 "Kelas: 9C", "Status Disiplin: Terpantau Baik", "Catatan Riwayat Tata Tertib & Bimbingan:",
                                 "No", "Tanggal", "Uraian Pelanggaran / Prestasi", "Kategori", "Poin", "Status", "1",
                                 "01/10/2026", "Konsultasi Perencanaan Studi & Minat Bakat", "Bimbingan", "0", "Selesai", "2",
                                 "05/10/2026", "Terlambat Masuk Sekolah Pukul 07.20", "Kedisiplinan", "-5", "Dibina", "3",
                                 "08/10/2026", "Juara 2 Lomba Tahfidz Tingkat Gugus", "Prestasi", "+20", "Diapresiasi"}
                   + signatures;
    }
    void documents()
    {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(bool, landscape);
        QFETCH(QStringList, inOrder);
        makeService();
        const Fields f = distinctFields();
        const QString name = QStringLiteral("Nadia Putri"), cls = QStringLiteral("9C"), nis = QStringLiteral("2324111");
        const std::map<QString, std::function<doc::Document()>> generators{
            {"surat_panggilan", [&] { return CounselorPrintService::generateSuratPanggilanPdf(*api, f, name, cls, nis, {}); }},
            {"berita_acara", [&] { return CounselorPrintService::generateBeritaAcaraPdf(*api, f, name, cls, nis, {}); }},
            {"kontrak_perilaku", [&] { return CounselorPrintService::generateKontrakPerilakuPdf(*api, f, name, cls, nis, {}); }},
            {"jurnal_abkin", [&] { return CounselorPrintService::generateJurnalAbkinPdf(*api, f, name, cls); }},
            {"buku_induk", [&] { return CounselorPrintService::generateBukuIndukPdf(*api, f, name, cls, nis, {}); }},
            {"rekap_semester", [&] { return CounselorPrintService::generateRekapSemesterPdf(*api, f); }},
            {"buku_saku", [&] { return CounselorPrintService::generateBukuSakuPdf(*api, name, cls, nis, {}); }},
        };
        const QString path = writePdf(generators.at(type)(), type);
        QVERIFY(!path.isEmpty());

        const Run check = run(tool("qpdf"), {QStringLiteral("--check"), path});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out));

        const QString info = run(tool("pdfinfo"), {path}).out;
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages:\\s+1$"), QRegularExpression::MultilineOption)),
                 qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("Title:           ") + title + QLatin1Char('\n')), qPrintable(info));
        const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        const QSizeF pts(size.captured(1).toDouble(), size.captured(2).toDouble());
        const QSizeF a4 = landscape ? QSizeF(841.89, 595.28) : QSizeF(595.28, 841.89);
        QVERIFY2(qAbs(pts.width() - a4.width()) < 1 && qAbs(pts.height() - a4.height()) < 1, qPrintable(info));

        const QString text = layoutText(path);
        QString missing;
        QVERIFY2(findInOrder(text, inOrder, &missing) >= 0, qPrintable(QStringLiteral("missing or out of order: ") + missing
                                                                      + QStringLiteral("\n") + text));
        // The heading is the type's own; the editor's heading is never printed.
        QVERIFY(!text.contains(QStringLiteral("JUDUL DARI EDITOR")));
    }

    // The page margins are those of the type: the summons starts its text 45 pt from the left edge.
    void summonsMargins()
    {
        makeService();
        const QString path = writePdf(
            CounselorPrintService::generateSuratPanggilanPdf(*api, distinctFields(), "Nadia", "9C", "1", "2"), "margins");
        QVERIFY(!path.isEmpty());
        const auto words = wordsOf(path);
        const Word* kepada = findWord(words, QStringLiteral("Kepada"));
        QVERIFY(kepada);
        QVERIFY2(qAbs(kepada->box.left() - 45) < 1, qPrintable(QString::number(kepada->box.left())));
    }

    // Letter spacing is in points on every device (Qt scales its own spacing with the resolution).
    void letterSpacingInPoints()
    {
        auto wordWidth = [&](qreal spacing) -> qreal {
            doc::Document d;
            d.page.margins = QMarginsF(40, 40, 40, 40);
            doc::TextStyle s;
            s.size = 20;
            s.letterSpacing = spacing;
            d.body.push_back(doc::text(QStringLiteral("HHHHHHHHHHH"), s));
            const QString path = writePdf(d, QStringLiteral("spacing%1").arg(spacing));
            if (path.isEmpty())
                return -1;
            const std::vector<Word> words = wordsOf(path); // findWord points into this list
            const Word* w = findWord(words, QStringLiteral("HHHHHHHHHHH"));
            return w ? w->box.width() : -1;
        };
        const qreal plain = wordWidth(0);
        const qreal spaced = wordWidth(3);
        QVERIFY(plain > 0);
        // Ten gaps between eleven letters, 3 pt each (the spacing after the last letter may count or not).
        QVERIFY2(spaced - plain > 28 && spaced - plain < 34, qPrintable(QString::number(spaced - plain)));
    }

    // --- edge cases of the generators ---
    void journalDates_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("inOrder");
        QTest::newRow("3 March 2025") << QDate(2025, 3, 3)
                                      << QStringList{"Tahun Ajaran: 2025/2026", "3/3/2025", "1/3/2025", "26/2/2025"};
        QTest::newRow("1 January 2026") << QDate(2026, 1, 1)
                                        << QStringList{"Tahun Ajaran: 2026/2027", "1/1/2026", "30/12/2025", "27/12/2025",
                                                       "Sorenda, 1 Januari 2026"};
    }
    void journalDates()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, inOrder);
        makeService();
        Clock::fixAt(QDateTime(today, QTime(7, 0)));
        const QString path = writePdf(CounselorPrintService::generateJurnalAbkinPdf(*api, distinctFields(), "Nadia", "9C"),
                                      QStringLiteral("journal"));
        QVERIFY(!path.isEmpty());
        QString missing;
        QVERIFY2(findInOrder(layoutText(path), inOrder, &missing) >= 0, qPrintable(missing));
    }

    // A contract whose commitments are five lines prints them as five lines.
    void contractKeepsLineBreaks()
    {
        makeService();
        Fields f = distinctFields();
        f["pembuka"] = QStringLiteral("1. Satu janji.\n2. Dua janji.\r\n3. Tiga janji.\n4. Empat janji.\n5. Lima janji.");
        const QString path = writePdf(CounselorPrintService::generateKontrakPerilakuPdf(*api, f, "Nadia", "9C", "1", "2"),
                                      QStringLiteral("contract"));
        QVERIFY(!path.isEmpty());
        const QString text = layoutText(path);
        qsizetype from = 0;
        for (const char* line : {"1. Satu janji.", "2. Dua janji.", "3. Tiga janji.", "4. Empat janji.", "5. Lima janji."}) {
            const auto m = QRegularExpression(QStringLiteral("^\\s*") + QRegularExpression::escape(QString::fromLatin1(line))
                                                  + QStringLiteral("\\s*$"),
                                              QRegularExpression::MultilineOption)
                               .match(text, from);
            QVERIFY2(m.hasMatch(), line);
            from = m.capturedEnd();
        }
    }

    // Text longer than the page is cut above the signature block, which stays whole at the bottom; one page.
    // In a paragraph (summons) and in a table cell (journal: the row is cut, its frame closed at the cut).
    void longTextIsCutAboveTheSignatures_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qreal>("pageHeight");
        QTest::addColumn<qreal>("bottomMargin");
        QTest::addColumn<qreal>("gapAbove");
        QTest::addColumn<QStringList>("stillShown");
        QTest::addColumn<QStringList>("beyondTheCut");
        QTest::newRow("summons paragraph") << "surat_panggilan" << 841.89 << 40.0 << 32.0
                                           << QStringList{"Kepada", "Yth."} << QStringList{"penutup", "Keperluan"};
        QTest::newRow("journal table row") << "jurnal_abkin" << 595.28 << 30.0 << 24.0
                                           << QStringList{"Hari/Tanggal", "Pengembangan", "penutup"}
                                           << QStringList{"Pratama", "Lestari"};
    }
    void longTextIsCutAboveTheSignatures()
    {
        QFETCH(QString, type);
        QFETCH(qreal, pageHeight);
        QFETCH(qreal, bottomMargin);
        QFETCH(qreal, gapAbove);
        QFETCH(QStringList, stillShown);
        QFETCH(QStringList, beyondTheCut);
        makeService();
        Fields f = distinctFields();
        QStringList words;
        for (int i = 0; i < 1500; ++i)
            words << QStringLiteral("panjang");
        f["pembuka"] = words.join(QLatin1Char(' '));
        const doc::Document d = type == QLatin1String("jurnal_abkin")
                                    ? CounselorPrintService::generateJurnalAbkinPdf(*api, f, "Nadia", "9C")
                                    : CounselorPrintService::generateSuratPanggilanPdf(*api, f, "Nadia", "9C", "1", "2");
        const QString path = writePdf(d, QStringLiteral("long"));
        QVERIFY(!path.isEmpty());
        QVERIFY(run(tool("pdfinfo"), {path}).out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));

        const auto pdfWords = wordsOf(path);
        const Word* top = findWord(pdfWords, QStringLiteral("Mengetahui,"));
        const Word* nip = findWord(pdfWords, QStringLiteral("19771212200412"));
        QVERIFY(top && nip);
        // The signature block ends at the bottom margin ...
        QVERIFY2(nip->box.bottom() <= pageHeight - bottomMargin + 0.5, qPrintable(QString::number(nip->box.bottom())));
        QVERIFY(nip->box.bottom() > pageHeight - bottomMargin - 15);
        // ... and no body word reaches into it or into the gap above it.
        int drawn = 0;
        for (const auto& w : pdfWords)
            if (w.text == QLatin1String("panjang")) {
                ++drawn;
                QVERIFY2(w.box.bottom() <= top->box.top() - gapAbove + 1, qPrintable(QString::number(w.box.bottom())));
            }
        QVERIFY(drawn > 50);
        QVERIFY(drawn < 1500);
        for (const QString& w : stillShown)
            QVERIFY2(findWord(pdfWords, w), qPrintable(w));
        for (const QString& w : beyondTheCut)
            QVERIFY2(!findWord(pdfWords, w), qPrintable(w));
    }

    // A text far longer than the page costs no more than one a little longer than the page: what lies beyond
    // the page is not laid out, and the page shows the same.
    void aVeryLongTextIsLaidOutOnlyAsFarAsThePage()
    {
        makeService();
        auto summonsFor = [&](int repeats) {
            return CounselorPrintService::generateSuratPanggilanPdf(
                *api, distinctFields(), QStringLiteral("Kirana Ayu ").repeated(repeats).trimmed(), "8A", "1",
                "2");
        };
        const doc::Document longer = summonsFor(3000);      // 33 000 characters: a few pages' worth
        const doc::Document huge = summonsFor(400000 / 11); // 400 000 characters
        QElapsedTimer clock;
        // Each measured twice and the faster time taken, so a busy machine does not decide the outcome.
        auto fastest = [&](const std::function<void()>& work) {
            qint64 best = std::numeric_limits<qint64>::max();
            for (int i = 0; i < 2; ++i) {
                clock.start();
                work();
                best = std::min(best, clock.elapsed());
            }
            return best;
        };
        doc::Overflow overflow;
        const qint64 measureLonger = fastest([&] { doc::measureOverflow(longer); });
        const qint64 measureHuge = fastest([&] { overflow = doc::measureOverflow(huge); });
        QVERIFY(overflow.cut);
        QString path, reference;
        const qint64 writeLonger =
            fastest([&] { reference = writePdf(longer, QStringLiteral("longer-than-the-page")); });
        const qint64 writeHuge = fastest([&] { path = writePdf(huge, QStringLiteral("very-long")); });
        QVERIFY(!path.isEmpty() && !reference.isEmpty());
        qInfo("measured in %lld ms (33 000 characters) and %lld ms (400 000); written in %lld ms and %lld ms",
              measureLonger, measureHuge, writeLonger, writeHuge);
        QVERIFY2(measureHuge <= 2 * measureLonger + 150,
                 qPrintable(QStringLiteral("%1 ms against %2 ms").arg(measureHuge).arg(measureLonger)));
        QVERIFY2(writeHuge <= 2 * writeLonger + 150,
                 qPrintable(QStringLiteral("%1 ms against %2 ms").arg(writeHuge).arg(writeLonger)));
        QCOMPARE(layoutText(path), layoutText(reference));
    }

    // The headmaster's name is the one letterhead value that must be text; otherwise serialising fails.
    void headmasterNameMustBeText_data()
    {
        QTest::addColumn<QString>("kop");
        QTest::addColumn<bool>("ok");
        QTest::newRow("text") << R"({"headmaster_name":"Drs. Ahmad"})" << true;
        QTest::newRow("null: default name") << R"({"kop_line1":"X","headmaster_name":null})" << true;
        QTest::newRow("number") << R"({"headmaster_name":123})" << false;
        QTest::newRow("map") << R"({"headmaster_name":{"n":"a"}})" << false;
    }
    void headmasterNameMustBeText()
    {
        QFETCH(QString, kop);
        QFETCH(bool, ok);
        makeService(kop.toUtf8().constData());
        const doc::Document d = CounselorPrintService::generateBeritaAcaraPdf(*api, distinctFields(), "N", "9C", "1", "2");
        const doc::PdfResult pdf = CounselorPrintService::serializePdf(d);
        QCOMPARE(pdf.ok(), ok);
        QCOMPARE(pdf.bytes.isEmpty(), !ok);
        QImage image(100, 140, QImage::Format_RGB32);
        QPainter painter(&image);
        QString error;
        QCOMPARE(doc::render(d, painter, QRectF(0, 0, 100, 140), &error), ok);
        QCOMPARE(error.isEmpty(), ok);
    }

    // --- the renderer ---
    // An image keeps its proportions inside its box and is centred in it.
    void imageFitsCentred()
    {
        QImage wide(200, 100, QImage::Format_RGB32);
        wide.fill(Qt::red);
        doc::Document d;
        d.page.margins = QMarginsF(0, 0, 0, 0);
        d.body.push_back(doc::image(wide, 100, 100));
        const QImage page = doc::toImage(d, 72); // 1 pixel per point
        auto isRed = [&](int x, int y) {
            const QColor c = page.pixelColor(x, y);
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        auto isWhite = [&](int x, int y) { return page.pixelColor(x, y) == QColor(Qt::white); };
        QVERIFY(isWhite(50, 20)); // above: 25 pt of space
        QVERIFY(isRed(50, 30));
        QVERIFY(isRed(3, 50));
        QVERIFY(isRed(97, 70));
        QVERIFY(isWhite(50, 80)); // below
        QVERIFY(isWhite(110, 50)); // beside the box
    }

    // Rows: fixed items keep their width, flex items share the rest, content-sized items take their width;
    // the signature block puts its two columns against the two margins.
    void signatureColumnsAtTheMargins()
    {
        makeService();
        const QString path = writePdf(CounselorPrintService::generateBukuSakuPdf(*api, "Nadia", "9C", "1", "2"),
                                      QStringLiteral("sign"));
        QVERIFY(!path.isEmpty());
        const auto words = wordsOf(path);
        const Word* headmaster = findWord(words, QStringLiteral("Marta")); // widest line of the left column
        const Word* konseling = findWord(words, QStringLiteral("Konseling,")); // ends the widest right line
        QVERIFY(headmaster && konseling);
        QVERIFY2(qAbs(headmaster->box.left() - 45) < 1.5, qPrintable(QString::number(headmaster->box.left())));
        QVERIFY2(qAbs(konseling->box.right() - (595.28 - 45)) < 1.5, qPrintable(QString::number(konseling->box.right())));
    }
    // --- documents over several pages ---
    // A long table goes on over as many pages as it needs: every page starts with its header, no row is split
    // or lost or drawn twice, nothing reaches into the page footer, which numbers every page.
    void aLongTableFlowsOverPagesWithItsHeader()
    {
        doc::TextStyle plain, bold;
        plain.size = 9;
        bold.size = 9;
        bold.bold = true;
        doc::Table t;
        t.headerRows = 1;
        t.borderWidth = 0.5;
        t.cellPaddingH = 4;
        t.cellPaddingV = 3;
        t.columns = {{doc::Sizing::Fixed, 60}, {doc::Sizing::Flex, 1}};
        t.rows.push_back({{QStringLiteral("Nomor"), bold, doc::Align::Left}, {QStringLiteral("Uraian"), bold, doc::Align::Left}});
        constexpr int kRows = 150;
        for (int i = 1; i <= kRows; ++i) {
            const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            // Every seventh row runs over several lines, and its last word must stay on the row's page.
            const QString text = i % 7 == 0 ? QStringLiteral("awal%1 ").arg(n) + QStringLiteral("isi panjang ").repeated(30)
                                                   + QStringLiteral("akhir%1").arg(n)
                                             : QStringLiteral("akhir%1").arg(n);
            t.rows.push_back({{QStringLiteral("r") + n, plain, doc::Align::Left}, {text, plain, doc::Align::Left}});
        }
        doc::Document d = flowing({doc::text(QStringLiteral("Judul"), bold), doc::gap(6), doc::table(t)});

        const int m = doc::pageCount(d);
        QVERIFY2(m >= 3, qPrintable(QString::number(m)));
        QVERIFY(!doc::measureOverflow(d).cut);
        doc::Document onePage = d;
        onePage.multiPage = false;
        QCOMPARE(doc::pageCount(onePage), 1);
        QVERIFY(doc::measureOverflow(onePage).cut);

        const QString path = writePdf(d, QStringLiteral("table"));
        QVERIFY(!path.isEmpty());
        QVERIFY(run(tool("qpdf"), {QStringLiteral("--check"), path}).exitCode == 0);
        QVERIFY(run(tool("pdfinfo"), {path}).out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(m))));
        const auto pages = pagesOf(path);
        QCOMPARE(int(pages.size()), m);
        static const QRegularExpression rowNumber(QStringLiteral("^r(\\d{3})$"));
        int expected = 1;
        for (int p = 0; p < m; ++p) {
            const auto& words = pages[size_t(p)];
            QVERIFY2(joined(words).contains(QStringLiteral("Halaman %1 dari %2").arg(p + 1).arg(m)), qPrintable(joined(words)));
            const Word* footer = findWord(words, QStringLiteral("Halaman"));
            const Word* header = findWord(words, QStringLiteral("Nomor"));
            QVERIFY(footer && header);
            QCOMPARE(std::count_if(words.begin(), words.end(), [](const Word& w) { return w.text == QLatin1String("Nomor"); }), 1);
            for (const Word& w : words) {
                if (w.text == QLatin1String("Halaman") || w.text == QLatin1String("dari") || w.text.toInt() > 0)
                    continue;
                QVERIFY2(w.box.bottom() <= footer->box.top() - 8 + 1, qPrintable(w.text));
                const auto match = rowNumber.match(w.text);
                if (!match.hasMatch())
                    continue;
                QVERIFY2(w.box.top() > header->box.bottom(), qPrintable(w.text));
                QCOMPARE(match.captured(1).toInt(), expected);
                QVERIFY2(findWord(words, QStringLiteral("akhir") + match.captured(1)), qPrintable(w.text));
                ++expected;
            }
        }
        QCOMPARE(expected - 1, kRows);

        // Each page as an image; there is no page after the last.
        auto inked = [](const QImage& image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QVERIFY(inked(doc::toImage(d, 72, m - 1)));
        QVERIFY(!inked(doc::toImage(d, 72, m)));
    }

    // A long paragraph breaks between lines: every word once and in order, each page's text starting at the top
    // margin.
    void aLongParagraphBreaksBetweenLines()
    {
        doc::TextStyle style;
        style.size = 10;
        QStringList words;
        for (int i = 1; i <= 1500; ++i)
            words << QStringLiteral("k%1").arg(i, 4, 10, QLatin1Char('0'));
        doc::Document d = flowing({doc::paragraph(words.join(QLatin1Char(' ')), style, 3)});
        const int m = doc::pageCount(d);
        QVERIFY2(m >= 2, qPrintable(QString::number(m)));
        const QString path = writePdf(d, QStringLiteral("paragraph"));
        QVERIFY(!path.isEmpty());
        const auto pages = pagesOf(path);
        QCOMPARE(int(pages.size()), m);
        int expected = 1;
        for (int p = 0; p < m; ++p) {
            const Word* footer = findWord(pages[size_t(p)], QStringLiteral("Halaman"));
            QVERIFY(footer);
            qreal top = 1e9;
            for (const Word& w : pages[size_t(p)]) {
                if (!w.text.startsWith(QLatin1Char('k')))
                    continue;
                QCOMPARE(w.text, words[expected - 1]);
                ++expected;
                top = std::min(top, w.box.top());
                QVERIFY(w.box.bottom() <= footer->box.top() - 8 + 1);
            }
            QVERIFY2(top > 40 - 1 && top < 40 + 6, qPrintable(QString::number(top)));
        }
        QCOMPARE(expected - 1, int(words.size()));
    }

    // The signature block is never split: after the body when it fits there, else whole at the top of a new
    // page. A one-line caption goes with the table under it.
    void theSignatureBlockAndACaptionMoveWhole_data()
    {
        QTest::addColumn<qreal>("space");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("signaturePage");
        QTest::addColumn<int>("captionPage");
        QTest::newRow("everything fits") << 300.0 << 1 << 1 << 1;
        QTest::newRow("the signature moves") << 580.0 << 2 << 2 << 1;
        QTest::newRow("the caption moves with its table") << 700.0 << 2 << 2 << 2;
    }
    void theSignatureBlockAndACaptionMoveWhole()
    {
        QFETCH(qreal, space);
        QFETCH(int, pages);
        QFETCH(int, signaturePage);
        QFETCH(int, captionPage);
        doc::TextStyle style;
        style.size = 10;
        doc::Table t;
        t.headerRows = 1;
        t.cellPaddingV = 4;
        for (const char* cell : {"Kolom", "satu", "dua", "tiga"})
            t.rows.push_back({{QString::fromLatin1(cell), style, doc::Align::Left}});
        doc::Document d = flowing({doc::text(QStringLiteral("Awal"), style), doc::gap(space),
                                   doc::text(QStringLiteral("Keterangan"), style), doc::gap(4), doc::table(t)});
        d.footerGap = 20;
        d.footer = {doc::text(QStringLiteral("Mengetahui"), style), doc::gap(60), doc::text(QStringLiteral("Penandatangan"), style)};
        QCOMPARE(doc::pageCount(d), pages);
        const QString path = writePdf(d, QStringLiteral("signature"));
        QVERIFY(!path.isEmpty());
        const auto all = pagesOf(path);
        QCOMPARE(int(all.size()), pages);
        auto pageOf = [&](const QString& word) {
            for (size_t p = 0; p < all.size(); ++p)
                if (findWord(all[p], word))
                    return int(p) + 1;
            return 0;
        };
        QCOMPARE(pageOf(QStringLiteral("Mengetahui")), signaturePage);
        QCOMPARE(pageOf(QStringLiteral("Penandatangan")), signaturePage);
        QCOMPARE(pageOf(QStringLiteral("Keterangan")), captionPage);
        QCOMPARE(pageOf(QStringLiteral("Kolom")), captionPage);
        QCOMPARE(pageOf(QStringLiteral("tiga")), captionPage);
        const Word* sign = findWord(all[size_t(signaturePage - 1)], QStringLiteral("Mengetahui"));
        if (signaturePage > captionPage) // on a page of its own, it starts at the top margin
            QVERIFY2(sign->box.top() < 40 + 4, qPrintable(QString::number(sign->box.top())));
        else // 20 pt under the table
            QVERIFY(sign->box.top() > findWord(all[size_t(signaturePage - 1)], QStringLiteral("tiga"))->box.bottom() + 20);
    }
};

QTEST_MAIN(TestDocuments)
#include "test_documents.moc"
