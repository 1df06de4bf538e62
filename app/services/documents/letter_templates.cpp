/*
 * Turns a template key into a letter ready for printing: built-in default texts, the user's saved
 * wording laid over them, and tags in double braces replaced by values. The kTypes table ties each
 * key to its titles and font size, and an unknown key is handled as the pocket book where defaults
 * are built. Defaults travel as JSON into a Record, whose texts stand in the order of kTextKeys;
 * toJson writes the form that applySavedTemplate reads back, and toFields gives the map that
 * fillTags works on. Tags that found no value stay in the text, where unfilledTags can list them.
 * Saving and resetting are coroutines that report the store's last write.
 */
#include "letter_templates.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "utils/clock.h"
#include "utils/indonesian_date.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

namespace LetterTemplates {

namespace {

// One row of the catalogue. The key identifies the type in lookups and in the branches that choose
// numbers and default texts, so renaming one means changing those comparisons too.
struct TypeInfo {
    const char* key;
    // Name shown for the type in the title list and in the notices.
    const char* title;
    // Default for judul_surat, the heading printed on the letter; the user may overwrite it in a
    // saved template.
    const char* heading;
    // Default font size of the type, used until a saved template brings a number of its own.
    double fontSize;
};

// Catalogue order is picker order.
constexpr TypeInfo kTypes[] = {
    {"surat_panggilan", "Surat Panggilan Orang Tua / Wali (SP)", "SURAT PANGGILAN ORANG TUA / WALI (SP)",
     11.0},
    {"buku_saku", "Buku Saku Tata Tertib & Riwayat Poin Siswa", "BUKU SAKU KEDISIPLINAN & RIWAYAT POIN SISWA",
     10.5},
    {"jurnal_abkin", "Jurnal Harian Layanan BK (Standar ABKIN)",
     "JURNAL PELAKSANAAN PELAYANAN BIMBINGAN DAN KONSELING (STANDAR ABKIN)", 10.5},
    {"buku_induk", "Buku Induk Kasus Bimbingan Konseling", "BUKU INDUK PEMBINAAN KASUS SISWA (KUMULATIF)",
     10.5},
    {"berita_acara", "Berita Acara Wawancara Konseling Individual",
     "BERITA ACARA WAWANCARA KONSELING INDIVIDUAL", 11.0},
    {"kontrak_perilaku", "Surat Pernyataan & Kontrak Perilaku Siswa",
     "SURAT PERNYATAAN & KONTRAK PERILAKU SISWA", 11.0},
    {"rekap_semester", "Laporan Rekapitulasi Kasus BK", "LAPORAN REKAPITULASI KASUS & LAYANAN BK SEMESTERAN",
     10.5},
};

// The type's entry; the pocket book for a key outside the catalogue.
const TypeInfo& typeInfo(const QString& key)
{
    for (const TypeInfo& t : kTypes)
        if (key == QLatin1String(t.key))
            return t;
    // The fallback is found by position, so the pocket book must stay second in kTypes; a row
    // inserted before it would silently change what unknown keys get.
    return kTypes[1];
}

// Position of a text key in kTextKeys, which is also its position in Record::texts, or -1 for a
// key that is not a text field. The font keys are handled apart from these.
int indexOf(std::string_view key)
{
    for (size_t i = 0; i < kTextKeys.size(); ++i)
        if (key == kTextKeys[i])
            return int(i);
    return -1;
}

// Joins the parts with line feeds between them and none after the last, so a numbered list ends
// without an empty line.
QString lines(std::initializer_list<const char*> parts)
{
    QStringList out;
    for (const char* p : parts)
        out << QString::fromUtf8(p);
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Built on the first call and kept for the life of the program, so callers may hold the reference.
// The order is that of kTypes.
const std::vector<std::pair<QString, QString>>& templateTitles()
{
    static const std::vector<std::pair<QString, QString>> titles = [] {
        std::vector<std::pair<QString, QString>> v;
        for (const TypeInfo& t : kTypes)
            v.emplace_back(QString::fromLatin1(t.key), QString::fromUtf8(t.title));
        return v;
    }();
    return titles;
}

// Exact, case-sensitive match. Needed beside typeInfo because that function answers for unknown
// keys as well and so cannot tell whether a key exists.
bool isTemplateKey(const QString& key)
{
    for (const TypeInfo& t : kTypes)
        if (key == QLatin1String(t.key))
            return true;
    return false;
}

QString titleOf(const QString& key)
{
    // Without the check an unknown key would get the pocket book's title; this way it gets an
    // empty string.
    return isTemplateKey(key) ? QString::fromUtf8(typeInfo(key).title) : QString();
}

// The tags offered for insertion. Filling accepts more than these: every key of kTextKeys works as
// a tag too, for example {{pembuka}}.
const std::vector<QString>& variableTags()
{
    static const std::vector<QString> tags = {
        QStringLiteral("{{nama_siswa}}"),  QStringLiteral("{{kelas_siswa}}"),
        QStringLiteral("{{nomor_surat}}"), QStringLiteral("{{hari_tanggal}}"),
        QStringLiteral("{{waktu}}"),       QStringLiteral("{{tempat}}"),
        QStringLiteral("{{keperluan}}"),   QStringLiteral("{{nama_kepsek}}"),
        QStringLiteral("{{nip_kepsek}}"),
    };
    return tags;
}

// ---------------------------------------------------------------------------------------------------------
// Record

QString* Record::text(std::string_view key)
{
    const int i = indexOf(key);
    return i < 0 ? nullptr : &texts[size_t(i)];
}

const QString* Record::text(std::string_view key) const
{
    const int i = indexOf(key);
    return i < 0 ? nullptr : &texts[size_t(i)];
}

// Uses the same key names as the default fields, so the saved text can later be laid over fresh
// defaults. Every text is written, also an empty one, which then replaces the default on loading.
Json Record::toJson() const
{
    Json j = Json::object();
    for (size_t i = 0; i < kTextKeys.size(); ++i)
        j[kTextKeys[i]] = json::ss(texts[i]);
    j["font_family"] = json::ss(fontFamily);
    j["font_size"] = double(fontSize);
    return j;
}

// Only the texts go into the map; font family and size are left out, so a caller has to take them
// from the record.
CounselorPrintService::Fields Record::toFields() const
{
    CounselorPrintService::Fields fields;
    for (size_t i = 0; i < kTextKeys.size(); ++i)
        fields.insert(QString::fromLatin1(kTextKeys[i]), texts[i]);
    return fields;
}

// ---------------------------------------------------------------------------------------------------------
// Defaults

QString schoolAbbreviation(const Json& kop)
{
    // Used whenever the letterhead gives no usable abbreviation: not an object, key absent, null,
    // a value without text, or only white space.
    const QString fallback = QStringLiteral("SMPN3SRD");
    const Json* value = kop.is_object() ? json::lookup(kop, "school_abbreviation") : nullptr;
    if (!value || value->is_null())
        return fallback;
    const auto text = json::textOf(*value);
    if (!text)
        return fallback;
    const QString trimmed = json::qs(*text).trimmed();
    if (trimmed.isEmpty())
        return fallback;
    // Upper case with inner spaces removed, so that " smp 1 kota " becomes "SMP1KOTA" and forms
    // one part of the letter number.
    return trimmed.toUpper().remove(QLatin1Char(' '));
}

// Puts a fixed prefix for the type before abbreviation and year: with "SMP1" in 2025 a summons
// gets "421.5 / 012 / SP-BK / SMP1 / 2025". The digits in the prefix are constant text and do not
// count letters.
QString _generateNomorSurat(const QString& key, const Json& kop)
{
    const QString abbr = schoolAbbreviation(kop);
    const QString year = QString::number(Clock::now().date().year());
    const QString tail = abbr + QStringLiteral(" / ") + year;
    // The key is taken from the catalogue entry, not from the argument, so an unknown key has
    // already become the pocket book and reaches the last return.
    const QString type = QString::fromLatin1(typeInfo(key).key);
    if (type == QLatin1String("surat_panggilan"))
        return QStringLiteral("421.5 / 012 / SP-BK / ") + tail;
    if (type == QLatin1String("berita_acara"))
        return QStringLiteral("421.5 / 008 / BA-BK / ") + tail;
    if (type == QLatin1String("kontrak_perilaku"))
        return QStringLiteral("421.5 / 005 / KP-BK / ") + tail;
    if (type == QLatin1String("jurnal_abkin"))
        return QStringLiteral("JURNAL-BK / ") + tail;
    if (type == QLatin1String("buku_induk"))
        return QStringLiteral("BUKU-INDUK / ") + tail;
    if (type == QLatin1String("rekap_semester"))
        return QStringLiteral("421.5 / 001 / REKAP-BK / ") + tail;
    return QStringLiteral("BUKU-SAKU / ") + tail;
}

QString dateText(const QDate& date)
{
    return indonesianDate(date);
}

// Builds the complete set of defaults for a type from the clock and the letterhead. The same
// fields serve all types, but their content differs: waktu is a time in one letter and a paragraph
// of notes in another, so field names alone do not tell what is printed.
Json _getDefaultFieldsForTemplate(const QString& key, const Json& kop)
{
    const QDate today = Clock::now().date();
    const int year = today.year();
    // The current calendar year and the next, for example 2025/2026 when the clock says 2025.
    const QString academicYears = QString::number(year) + QLatin1Char('/') + QString::number(year + 1);
    const TypeInfo& info = typeInfo(key);
    const QString type = QString::fromLatin1(info.key);

    // Today's date is the starting value; only the summons replaces it below. The other texts are
    // set in every branch.
    QString pembuka, hariTanggal = dateText(today), waktu, tempat, keperluan, penutup;
    if (type == QLatin1String("surat_panggilan")) {
        pembuka = QStringLiteral(
            "Dengan hormat, sehubungan dengan evaluasi perkembangan kedisiplinan dan pembinaan "
            "belajar siswa tersebut di sekolah, kami mengharap kehadiran Bapak/Ibu pada:");
        // The invitation is for two days ahead. Adding days to the date carries over month ends,
        // so 30 January gives 1 February.
        hariTanggal = dateText(today.addDays(2));
        waktu = QStringLiteral("09.00 - Selesai");
        tempat = QStringLiteral("Ruang Bimbingan & Konseling (BK)");
        keperluan = QStringLiteral("Klarifikasi Disiplin Siswa & Penandatanganan Komitmen");
        penutup = QStringLiteral(
            "Mengingat pentingnya hal ini demi masa depan putra/putri Bapak/Ibu, kehadiran tepat "
            "pada waktunya sangat kami harapkan. Atas perhatian dan kerjasamanya kami ucapkan "
            "terima kasih.");
    } else if (type == QLatin1String("berita_acara")) {
        pembuka =
            QStringLiteral("Klarifikasi motivasi belajar, penurunan konsentrasi pada jam pelajaran terakhir, "
                           "serta orientasi minat karir dan eksplorasi bakat siswa.");
        // Here waktu holds the account of the conversation, not a time.
        waktu = QStringLiteral("Konseli bersikap terbuka dan menceritakan kendala manajemen waktu. Konselor "
                               "memberikan penguatan positif dan restrukturisasi kognitif.");
        tempat = QStringLiteral("Ruang Bimbingan dan Konseling (BK)");
        keperluan = QStringLiteral("Wawancara Konseling Individual Siswa");
        penutup = lines({"1. Siswa berkomitmen membuat jadwal belajar mandiri di rumah.",
                         "2. Wali kelas dan Guru BK melakukan pemantauan berkala setiap 2 minggu sekali.",
                         "3. Dijadwalkan sesi evaluasi lanjutan."});
    } else if (type == QLatin1String("kontrak_perilaku")) {
        // For the contract pembuka holds the numbered pledges, one per line, and penutup the
        // consequences of breaking them.
        pembuka =
            lines({"1. Menaati seluruh tata tertib dan peraturan sekolah dengan penuh tanggung jawab.",
                   "2. Hadir tepat waktu sebelum pukul 07.00 WITA dan mengikuti pembelajaran secara aktif.",
                   "3. Tidak mengulangi tindakan pelanggaran tata tertib dan perbuatan indisipliner lainnya.",
                   "4. Bersedia dibimbing secara berkala oleh Guru BK dan Wali Kelas."});
        waktu = QStringLiteral("Berlaku Selama Semester Berjalan");
        tempat = QStringLiteral("Lingkungan Satuan Pendidikan");
        keperluan = QStringLiteral("Perjanjian Kontrak Perilaku & Kedisiplinan Siswa");
        penutup = QStringLiteral(
            "Pemberian Surat Peringatan (SP) tingkat lanjut, pemanggilan resmi orang tua/wali ke "
            "sekolah, dan/atau skorsing pembinaan di rumah.");
    } else if (type == QLatin1String("jurnal_abkin")) {
        pembuka = QStringLiteral(
            "Bimbingan konseling individual identifikasi gaya belajar VAK dan eksplorasi minat "
            "bakat karir lanjutan.");
        waktu = QStringLiteral("Jam Layanan Mandiri BK");
        tempat = QStringLiteral("Ruang Bimbingan & Konseling (BK)");
        keperluan = QStringLiteral("Belajar & Karir / Fungsi Pengembangan");
        penutup =
            QStringLiteral("Diberikan arahan strategi belajar mandiri mind-mapping dan pemantauan mingguan.");
    } else if (type == QLatin1String("buku_induk")) {
        pembuka =
            QStringLiteral("Catatan kumulatif pembinaan siswa mencakup asesmen diagnostik belajar, catatan "
                           "kasus, dan perkembangan perilaku selama bersekolah.");
        waktu = QStringLiteral("Tahun Ajaran ") + academicYears;
        tempat = QStringLiteral("Unit Layanan BK");
        keperluan = QStringLiteral("Portofolio Bimbingan Konseling Siswa");
        penutup = QStringLiteral(
            "Siswa menunjukkan kooperativitas yang sangat tinggi selama proses konseling "
            "individual. Potensi akademik sangat baik didukung modalitas belajar Visual. Perlu "
            "pemantauan berkala terkait manajemen waktu dan adaptasi kelompok.");
    } else if (type == QLatin1String("rekap_semester")) {
        pembuka =
            QStringLiteral("Laporan evaluasi komprehensif penanganan kasus siswa, bimbingan kelompok, serta "
                           "orientasi peminatan karir selama semester berjalan.");
        waktu = QStringLiteral("Semester Ganjil ") + academicYears;
        tempat = QStringLiteral("Satuan Pendidikan");
        keperluan = QStringLiteral("Laporan Pertanggungjawaban Pelayanan BK");
        penutup = lines(
            {"1. Mengintensifkan bimbingan klasikal pengenalan diri dan gaya belajar sejak awal semester "
             "baru.",
             "2. Peningkatan sinergi antara guru BK dengan wali kelas dalam deteksi dini siswa rentan.",
             "3. Pemanfaatan konseling karir digital untuk pemetaan minat studi lanjut siswa."});
    } else { // buku_saku
        pembuka = QStringLiteral(
            "Buku catatan kedisiplinan, rekaman poin tata tertib, reward prestasi, dan riwayat "
            "bimbingan kepribadian siswa.");
        waktu = QStringLiteral("Semester Berjalan");
        tempat = QStringLiteral("Satuan Pendidikan");
        keperluan = QStringLiteral("Monitoring Tata Tertib & Bimbingan");
        penutup = QStringLiteral(
            "Seluruh poin pelanggaran dan prestasi tercatat secara sah dan dipergunakan sebagai "
            "bahan evaluasi kenaikan kelas dan kelulusan siswa.");
    }

    Json j = Json::object();
    j["nomor_surat"] = json::ss(_generateNomorSurat(key, kop));
    j["judul_surat"] = info.heading;
    j["pembuka"] = json::ss(pembuka);
    j["hari_tanggal"] = json::ss(hariTanggal);
    j["waktu"] = json::ss(waktu);
    j["tempat"] = json::ss(tempat);
    j["keperluan"] = json::ss(keperluan);
    j["penutup"] = json::ss(penutup);
    j["font_family"] = kDefaultFontFamily;
    j["font_size"] = info.fontSize;
    return j;
}

// Never fails: a text that is absent or not a string becomes empty, while a missing or mistyped
// font entry leaves the value the Record starts with. If the argument is not an object, all texts
// are empty.
Record recordFromDefaults(const Json& defaults)
{
    Record r;
    const bool object = defaults.is_object();
    for (size_t i = 0; i < kTextKeys.size(); ++i) {
        const Json* v = object ? json::lookup(defaults, kTextKeys[i]) : nullptr;
        r.texts[i] = v && v->is_string() ? json::qs(v->get<std::string>()) : QString();
    }
    const Json* family = object ? json::lookup(defaults, "font_family") : nullptr;
    if (family && family->is_string())
        r.fontFamily = json::qs(family->get<std::string>());
    const Json* size = object ? json::lookup(defaults, "font_size") : nullptr;
    if (size && size->is_number())
        r.fontSize = size->get<double>();
    return r;
}

// ---------------------------------------------------------------------------------------------------------
// Saved templates

void applySavedTemplate(Record& record, const QString& savedText)
{
    const QByteArray utf8 = savedText.toUtf8();
    // The view points into utf8 without copying, so the byte array has to be a named variable that
    // outlives the parsing.
    const Json saved = json::parse(std::string_view(utf8.constData(), size_t(utf8.size())));
    if (!saved.is_object())
        return;

    // A text key: absent or null keeps the value, a string sets it, anything else stops the overlay.
    auto applyText = [&saved](const char* key, QString& target) {
        auto it = saved.find(key);
        if (it == saved.end() || it->is_null())
            return true;
        if (!it->is_string())
            return false;
        target = json::qs(it->get<std::string>());
        return true;
    };
    for (size_t i = 0; i < kTextKeys.size(); ++i)
        if (!applyText(kTextKeys[i], record.texts[i]))
            return;
    // Reached only when every text was accepted; a font family of the wrong type also keeps the
    // saved size from being read.
    if (!applyText("font_family", record.fontFamily))
        return;
    auto size = saved.find("font_size");
    // A size that is not a number is ignored and the default stays.
    if (size != saved.end() && size->is_number())
        record.fontSize = size->get<double>();
}

Record loadTemplateRecord(const ApiService& service, const QString& key)
{
    // The defaults come first so that keys missing from an older or partial save still have a
    // text. An empty saved text counts as no saved template.
    Record record = recordFromDefaults(_getDefaultFieldsForTemplate(key, service.schoolKop()));
    const std::optional<QString> saved = service.getLetterTemplate(key);
    if (saved && !saved->isEmpty())
        applySavedTemplate(record, *saved);
    return record;
}

namespace {

// Reads the result of the store's latest write, so it belongs directly after the awaited save or
// reset; a write in between would be reported instead.
StoreOutcome writeOutcome(const QPointer<ApiService>& service)
{
    // The service may have been destroyed while the coroutine was suspended. QPointer is then
    // null, and the caller gets an error rather than an access to a dead object.
    if (!service)
        return {false, QStringLiteral("layanan sudah ditutup")};
    const AtomicFile::Result& last = service->store().lastWriteResult();
    return {last.ok, last.ok ? QString() : last.error};
}

} // namespace

// Key and record are taken by value because the coroutine may outlive the caller's variables. The
// service is a reference, so after the wait it is reached only through the QPointer.
QCoro::Task<StoreOutcome> saveTemplateRecord(ApiService& service, QString key, Record record)
{
    QPointer<ApiService> self(&service);
    // Serialised before the first suspension, into a string that lives in the coroutine frame
    // until the save has finished.
    const QString text = json::qs(json::dump(record.toJson()));
    co_await service.saveLetterTemplate(key, text);
    co_return writeOutcome(self);
}

// Drops the saved wording, after which loadTemplateRecord yields the defaults again. Key and
// service are held as in saveTemplateRecord.
QCoro::Task<StoreOutcome> resetTemplateRecord(ApiService& service, QString key)
{
    QPointer<ApiService> self(&service);
    co_await service.resetLetterTemplate(key);
    co_return writeOutcome(self);
}

QString savedNotice(const QString& key)
{
    return QStringLiteral("Template \"") + titleOf(key) +
           QStringLiteral("\" berhasil disimpan ke penyimpanan Word lokal.");
}

QString resetNotice(const QString& key)
{
    return QStringLiteral("Template \"") + titleOf(key) +
           QStringLiteral("\" dikembalikan ke format standar sistem.");
}

QString saveFailedNotice(const QString& key, const QString& error)
{
    return QStringLiteral("Template \"") + titleOf(key) +
           QStringLiteral("\" gagal disimpan ke penyimpanan lokal: ") + error;
}

QString resetFailedNotice(const QString& key, const QString& error)
{
    return QStringLiteral("Template \"") + titleOf(key) +
           QStringLiteral("\" gagal dihapus dari penyimpanan lokal: ") + error;
}

// ---------------------------------------------------------------------------------------------------------
// Tags

TagInsertion insertTag(const QString& text, int selectionStart, int selectionEnd, const QString& tag)
{
    // A negative position means there is no selection: the tag goes to the end after a space, and
    // -1 says that there is no cursor position to set.
    if (selectionStart < 0 || selectionEnd < 0)
        return {text + QLatin1Char(' ') + tag, -1};
    const int length = int(text.size());
    // The ends may come in either order and may lie beyond the text, so they are sorted and
    // limited to its length. Equal ends insert without replacing anything.
    const int from = std::min({selectionStart, selectionEnd, length});
    const int to = std::min(std::max(selectionStart, selectionEnd), length);
    QString out = text;
    out.replace(from, to - from, tag);
    return {out, from + int(tag.size())};
}

// ---------------------------------------------------------------------------------------------------------
// Filling tags

namespace {

// Allows white space inside the braces and captures the bare name, so {{ waktu }} yields "waktu".
// Compiled once and shared by filling and by unfilledTags, which keeps both in agreement on what a
// tag is.
const QRegularExpression& tagPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\{\\{\\s*([A-Za-z0-9_]+)\\s*\\}\\}"));
    return pattern;
}

// Fills the fields one by one, each once; a field still being filled when its tag comes up again is a loop.
class TagFiller {
public:
    // Keeps references only, so the maps and values passed in must live as long as the filler.
    TagFiller(const CounselorPrintService::Fields& fields, const CounselorPrintService::Fields& defaults,
              const TagValues& values)
        : _fields(fields), _defaults(defaults), _values(values)
    {
    }

    // The filled text of one field, worked out at first need and then taken from _done. The key
    // stays in _open while its text is being filled, and that is how valueOf notices a loop.
    QString field(const QString& key)
    {
        if (const auto done = _done.constFind(key); done != _done.constEnd())
            return *done;
        _open.insert(key);
        const QString out = fill(_fields.value(key));
        _open.remove(key);
        _done.insert(key, out);
        return out;
    }

private:
    // Copies the text between tags and puts each value in place of its tag. Inserted values are
    // not searched again here, so braces inside a student's name stay as they are.
    QString fill(const QString& text)
    {
        if (!text.contains(QLatin1String("{{")))
            return text;
        QString out;
        qsizetype last = 0;
        auto matches = tagPattern().globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            out += QStringView(text).mid(last, m.capturedStart() - last);
            const QString value = valueOf(m.captured(1).toLower());
            // A blank value leaves the tag exactly as written, with its spacing and case, so the
            // gap remains visible and unfilledTags can report it.
            out += value.trimmed().isEmpty() ? m.captured(0) : value;
            last = m.capturedEnd();
        }
        out += QStringView(text).mid(last);
        return out;
    }

    // Names arrive in lower case, so {{Nama_Siswa}} works. The four personal values are looked up
    // before the letter's own fields; an unknown name gives an empty value, which keeps the tag.
    QString valueOf(const QString& name)
    {
        if (name == QLatin1String("nama_siswa"))
            return _values.studentName;
        if (name == QLatin1String("kelas_siswa"))
            return _values.studentClass;
        if (name == QLatin1String("nama_kepsek"))
            return _values.headmasterName;
        if (name == QLatin1String("nip_kepsek"))
            return _values.headmasterNip;
        if (indexOf(name.toStdString()) < 0)
            return {};
        // With pembuka "{{tempat}}" and tempat "{{pembuka}}", filling pembuka opens tempat, which
        // finds pembuka still open and takes its default text. That default is inserted unfilled,
        // which ends the recursion.
        return _open.contains(name) ? _defaults.value(name) : field(name);
    }

    const CounselorPrintService::Fields& _fields;
    const CounselorPrintService::Fields& _defaults;
    const TagValues& _values;
    // Finished fields, so a text used by several tags is filled once.
    QHash<QString, QString> _done;
    // Fields whose filling has begun but not ended, the current chain of nested tags.
    QSet<QString> _open;
};

} // namespace

// Returns a map with the same keys as the input. One filler serves all fields, so a field reached
// earlier through another's tag is not filled again.
CounselorPrintService::Fields fillTags(const CounselorPrintService::Fields& fields,
                                       const CounselorPrintService::Fields& defaults, const TagValues& values)
{
    TagFiller filler(fields, defaults, values);
    CounselorPrintService::Fields out;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        out.insert(it.key(), filler.field(it.key()));
    return out;
}

// Lists what is still in tag form, each spelling once and in order of first appearance. The
// comparison uses the text as written, so {{waktu}} and {{ waktu }} count as two. Meant for texts
// that fillTags has already gone through; before that it lists every tag.
QStringList unfilledTags(const QStringList& texts)
{
    QStringList out;
    for (const QString& text : texts) {
        if (!text.contains(QLatin1String("{{")))
            continue;
        auto matches = tagPattern().globalMatch(text);
        while (matches.hasNext()) {
            const QString tag = matches.next().captured(0);
            if (!out.contains(tag))
                out << tag;
        }
    }
    return out;
}

} // namespace LetterTemplates
