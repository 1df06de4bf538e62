/*
 * Turns stored JSON assessment and student records into the texts, filters and figures of the
 * career view, and keeps that view's state. The free functions hold no changing state: they read a
 * record or list and return texts, positions or small structs, with fixed Indonesian defaults for
 * missing fields. The state class stores what the user picked and emits changed() after each
 * change it accepts. For a report, analyze() waits for a timer, passes the chosen student and the
 * current assessments to reportSubject(), and hands the result with the chosen dilemma to
 * composeCareerReport().
 */
#include "ribbon_career_view_state.h"

#include "services/content/assessment_scoring.h"

#include <QTextBoundaryFinder>
#include <QTimer>

namespace CareerRules {

namespace {

// The text of a key, or nullopt when it is absent, null or has no text form.
std::optional<QString> text(const Json& record, std::string_view key)
{
    if (auto t = json::firstTextOpt(record, {key}))
        return json::qs(*t);
    return std::nullopt;
}

QString textOr(const Json& record, std::string_view key, const QString& fallback)
{
    return text(record, key).value_or(fallback);
}

// A missing area becomes an empty string, so the contains() tests below need no separate check for
// it.
QString talentArea(const Json& record)
{
    return textOr(record, "talent_area", QString());
}

} // namespace

bool isVakRecord(const Json& record)
{
    // Upper-casing makes the match ignore case, and AUDITORI is a stem: "Auditori" and
    // "Auditorial" both match.
    const QString area = talentArea(record).toUpper();
    return area.isEmpty() || area.contains(QLatin1String("VISUAL")) || area.contains(QLatin1String("AUDITORI")) ||
           area.contains(QLatin1String("KINESTETIK"));
}

bool isRiasecRecord(const Json& record)
{
    const QString area = talentArea(record).toUpper();
    // Not written as !isVakRecord(), because that would drop records with an empty area from this
    // list. A mixed area such as "Visual & Investigative" names a modality and so belongs to the
    // VAK list alone.
    return !(area.contains(QLatin1String("VISUAL")) || area.contains(QLatin1String("AUDITORI")) ||
             area.contains(QLatin1String("KINESTETIK")));
}

QString normalizedSearch(const QString& typed)
{
    return typed.trimmed().toLower();
}

bool passes(const Json& record, const QString& search, const QString& classFilter, bool vakList)
{
    // The search must come from normalizedSearch(): the name is lower-cased here but the search is
    // not, so a capital in it would never match. A record without a name fails any non-empty
    // search.
    if (!search.isEmpty() && !textOr(record, "student_name", QString()).toLower().contains(search))
        return false;
    if (classFilter != QLatin1String(kAllClasses)) {
        // A record without a class can pass only under kAllClasses. The comparison is exact, so
        // "7a" does not match the filter "7A".
        const auto klass = text(record, "student_class");
        if (!klass || *klass != classFilter)
            return false;
    }
    return vakList ? isVakRecord(record) : isRiasecRecord(record);
}

// Returns positions instead of copies, so they are valid only for this array as it stands and must
// be computed again when records are added, removed or reordered.
std::vector<size_t> filterRecords(const Json& assessments, const QString& search, const QString& classFilter,
                                  bool vakList)
{
    std::vector<size_t> out;
    if (!assessments.is_array())
        return out;
    // Entries that are not objects are skipped but still counted by i, so each result indexes the
    // original array directly.
    for (size_t i = 0; i < assessments.size(); ++i)
        if (const Json& r = assessments[i]; r.is_object() && passes(r, search, classFilter, vakList))
            out.push_back(i);
    return out;
}

// Counts mentions of a modality, not records: an area naming both visual and auditori adds one to
// two cards and two to the sum. Records without an area add nothing here, although isVakRecord()
// lists them.
std::array<VakCard, 3> vakCards(const Json& assessments)
{
    std::array<VakCard, 3> cards;
    json::forEachObject(assessments, [&](const Json& r) {
        const QString area = talentArea(r).toLower();
        if (area.contains(QLatin1String("visual")))
            ++cards[0].count;
        if (area.contains(QLatin1String("auditori")))
            ++cards[1].count;
        if (area.contains(QLatin1String("kinestetik")))
            ++cards[2].count;
    });
    const int sum = cards[0].count + cards[1].count + cards[2].count;
    // The fixed shares also keep a zero total away from the percentage calculation. The counts
    // stay 0, so the first card reads "40% (0)".
    if (sum == 0) {
        cards[0].share = 40;
        cards[1].share = 35;
        cards[2].share = 25;
    } else {
        // Each share is rounded on its own, so the three need not add up to 100: counts of 1, 1
        // and 1 give three equal whole numbers.
        for (auto& c : cards)
            c.share = AssessmentScoring::roundedPercent(c.count, sum);
    }
    return cards;
}

QString vakCardFigure(const VakCard& card)
{
    return QString::number(card.share) + QStringLiteral("% (") + QString::number(card.count) + QLatin1Char(')');
}

QStringList classOptions(const Json& classes)
{
    // The first entry is the same constant that passes() compares with, so choosing it switches
    // the class filter off. Names repeated in the input stay repeated.
    QStringList out{QString::fromLatin1(kAllClasses)};
    json::forEachObject(classes, [&](const Json& c) {
        const QString name = textOr(c, "name", QString());
        if (!name.isEmpty())
            out.append(name);
    });
    return out;
}

QString studentLabel(const Json& student)
{
    // Student records carry full_name or name, while assessment records carry student_name, which
    // is why recordName() is separate. A student with only the id text "7" is shown as "Siswa #7
    // (-)".
    QString name;
    if (auto t = json::firstTextOpt(student, {"full_name", "name"}))
        name = json::qs(*t);
    else
        name = QStringLiteral("Siswa #") + textOr(student, "id", QString());
    return name + QStringLiteral(" (") + textOr(student, "class_name", QStringLiteral("-")) + QLatin1Char(')');
}

QString recordName(const Json& record)
{
    if (auto name = text(record, "student_name"))
        return *name;
    return QStringLiteral("Siswa #") + textOr(record, "student_id", QString());
}

QString avatarLetter(const Json& record)
{
    // The first grapheme, not the first UTF-16 unit: an emoji or an accented letter made of several
    // code points stays whole.
    const QString name = textOr(record, "student_name", QString()).trimmed();
    // The name was trimmed first, so one made of blanks gets the "S" as well.
    if (name.isEmpty())
        return QStringLiteral("S");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    // toNextBoundary() gives -1 when it finds no boundary, and then the whole name is used.
    // Upper-casing comes last and can lengthen the result: "ß" becomes "SS".
    return name.left(end > 0 ? end : name.size()).toUpper();
}

QString vakSubtitle(const Json& record)
{
    return QStringLiteral("Kelas: ") + textOr(record, "student_class", QStringLiteral("-")) +
           QStringLiteral(" • Tanggal Asesmen: ") + textOr(record, "assessment_date", QStringLiteral("-"));
}

QString riasecSubtitle(const Json& record)
{
    return QStringLiteral("Kelas: ") + textOr(record, "student_class", QStringLiteral("-")) + QStringLiteral(" • Tanggal: ") +
           textOr(record, "assessment_date", QStringLiteral("-"));
}

// The default is what the VAK list shows for a record without an area; riasecTag() gives the same
// record a different default in the other list.
QString vakTag(const Json& record)
{
    return textOr(record, "talent_area", QStringLiteral("Visual (Dominan)"));
}

TagTone vakTagTone(const Json& record)
{
    // Works on the shown tag, not the raw field, so a record without an area gets the blue of its
    // default "Visual (Dominan)". The first match wins: an area naming visual and auditori is
    // blue. Amber takes kinestetik and everything else.
    const QString tag = vakTag(record).toLower();
    if (tag.contains(QLatin1String("visual")))
        return TagTone::Blue;
    if (tag.contains(QLatin1String("auditori")))
        return TagTone::Green;
    return TagTone::Amber;
}

QString vakRecommendation(const Json& record)
{
    return textOr(record, "recommendations", QStringLiteral("Dianjurkan menggunakan rangkuman visual saat belajar."));
}

QString riasecTag(const Json& record)
{
    return textOr(record, "talent_area", QStringLiteral("Investigative (Sains & Riset)"));
}

QString riasecRecommendation(const Json& record)
{
    return textOr(record, "recommendations",
                  QStringLiteral("Cocok melanjutkan ke SMA Jurusan MIPA / Teknik Informatika."));
}

const QStringList& dilemmas()
{
    // Built once on first use, so the returned reference stays valid between calls.
    // composeCareerReport() picks its advice by looking for "SMA vs SMK" and "Orang Tua" in these
    // texts; rewording an entry can change which advice it gets.
    static const QStringList list = {
        QStringLiteral("Bingung Memilih Antara Jurusan SMA vs SMK"),
        QStringLiteral("Minat Seni & Desain Tinggi tetapi Orang Tua Menyarankan Kedokteran/IPDN"),
        QStringLiteral("Nilai Akademik Menurun Akibat Ketidaksesuaian Gaya Belajar dengan Guru Mapel"),
        QStringLiteral("Eksplorasi Karir Masa Depan Berdasarkan Holland Code (RIASEC)"),
        QStringLiteral("Persiapan Pemilihan Konsentrasi Keahlian / Vokasi Industri"),
    };
    return list;
}

ReportSubject reportSubject(const Json& student, const Json& assessments)
{
    ReportSubject s;
    if (auto t = json::firstTextOpt(student, {"full_name", "name"}))
        s.name = json::qs(*t);
    else
        s.name = QStringLiteral("Siswa");
    s.className = textOr(student, "class_name", QStringLiteral("Kelas"));
    // Ids compare as JSON values, type included; a student without id is found by name only.
    const Json* id = student.is_object() ? json::lookup(student, "id") : nullptr;
    // A null id counts as no id, so two records with null ids are not taken for the same student.
    const bool hasId = id && !id->is_null();
    const Json* found = nullptr;
    if (assessments.is_array()) {
        for (const auto& r : assessments) {
            if (!r.is_object())
                continue;
            const Json* sid = json::lookup(r, "student_id");
            const bool sameId = hasId && sid && *sid == *id; // a number never equals a text
            const auto rname = text(r, "student_name");
            // The first record that matches by id or by name ends the search; an id match further
            // down has no priority over an earlier name match.
            if (sameId || (rname && *rname == s.name)) {
                found = &r;
                break;
            }
        }
    }
    // A named empty object, because r is a reference and needs something that lives as long as it
    // does. With no record found, both lookups below fall through to their defaults.
    const Json none = Json::object();
    const Json& r = found ? *found : none;
    s.profile = textOr(r, "talent_area", QStringLiteral("Visual & Investigative (Sains/Teknologi)"));
    s.note = textOr(r, "recommendations", QStringLiteral("Dianjurkan metode visual dan eksplorasi analitis."));
    return s;
}

QString composeCareerReport(const ReportSubject& subject, const QString& dilemma)
{
    QStringList lines;
    lines << QStringLiteral("=== LAPORAN EKSPLORASI KARIR & PANDUAN KONSELING AI ===")
          << QStringLiteral("Nama Siswa    : ") + subject.name << QStringLiteral("Kelas / Rombel: ") + subject.className
          << QStringLiteral("Fokus Masalah : ") + dilemma << QStringLiteral("Profil Asesmen: ") + subject.profile
          << QString() << QStringLiteral("1. DIAGNOSIS INTEGRATIF:")
          << QStringLiteral("   • Berdasarkan pemetaan asesmen psikometri, siswa menunjukkan kecenderungan ") +
                 subject.profile + QLatin1Char('.')
          << QStringLiteral("   • Siswa memiliki potensi performa optimal apabila materi disajikan selaras dengan modalitas ini.")
          << QStringLiteral("   • Catatan asesmen eksisting: \"") + subject.note + QLatin1Char('"') << QString()
          << QStringLiteral("2. PERTANYAAN REFLEKTIF UNTUK SESI KONSELING:")
          << QStringLiteral("   1) \"Ketika kamu memikirkan 5 tahun ke depan, suasana kerja seperti apa yang membuatmu "
                            "bersemangat bangun pagi?\"")
          << QStringLiteral("   2) \"Apakah pilihan ini murni dari rasa penasaranmu sendiri atau ada kekhawatiran "
                            "mengecewakan orang terdekat?\"")
          << QStringLiteral("   3) \"Jika harus memilih antara mendalami teori secara mendalam atau langsung praktik membuat "
                            "produk, mana yang lebih kamu sukai?\"")
          << QStringLiteral("   4) \"Hal apa yang paling kamu butuhkan dari Guru BK dan orang tua untuk memantapkan "
                            "langkahmu?\"")
          << QString() << QStringLiteral("3. REKOMENDASI JALUR STUDI & KARIR TERARAH:");
    // The first matching phrase decides, and a dilemma with neither phrase gets the general
    // advice, as the last three entries of dilemmas() do. Each branch adds two lines, so the total
    // is the same for all: 18 before, 2 here and 5 after make 25.
    if (dilemma.contains(QLatin1String("SMA vs SMK"))) {
        lines << QStringLiteral("   • Opsi A (SMA): Tepat jika siswa menargetkan studi lanjut jangka panjang (S1/D4) pada "
                                "rumpun sains murni/akademik.")
              << QStringLiteral("   • Opsi B (SMK): Sangat disarankan jika modalitas Kinestetik/Realistic dominan, "
                                "berorientasi portofolio industri, dan sertifikasi BNSP.");
    } else if (dilemma.contains(QLatin1String("Orang Tua"))) {
        lines << QStringLiteral("   • Mediasi Tripartit: Fasilitasi dialog antara siswa dan orang tua dengan menyajikan data "
                                "objektif minat RIASEC.")
              << QStringLiteral("   • Titik Temu (Bridging): Cari profesi irisan, misalnya Kedokteran Gigi / Desain "
                                "Ergonomis Medis / Bioteknologi.");
    } else {
        lines << QStringLiteral("   • Program Studi Ideal: Sains Data, Desain Komunikasi Visual, Rekayasa Perangkat Lunak, "
                                "atau Manajemen Bisnis Terapan.")
              << QStringLiteral("   • Langkah Pendukung: Ajak siswa mengikuti tes minat bakat lanjutan serta mengunjungi "
                                "pameran pendidikan (Edufair).");
    }
    lines << QString() << QStringLiteral("4. RENCANA TINDAK LANJUT GURU BK:")
          << QStringLiteral("   • Mengagendakan 1 kali sesi konseling individual mendalam sebelum batas waktu pengisian "
                            "peminatan.")
          << QStringLiteral("   • Melibatkan wali kelas dalam memantau tren perkembangan nilai rapor pada mata pelajaran "
                            "pendukung.")
          << QStringLiteral("   • Membuat lembar eksplorasi karir mandiri yang dibawa pulang untuk didiskusikan bersama "
                            "keluarga.");
    // Appended in a loop instead of joined, because a join would leave the last line without its
    // line feed.
    QString out;
    for (const auto& line : lines)
        out += line + QLatin1Char('\n');
    return out;
}

SaveTarget saveTarget(const Json& student)
{
    SaveTarget t;
    const Json* id = student.is_object() ? json::lookup(student, "id") : nullptr;
    // An id that is absent or is not a whole number is saved as 0, so 0 means that no usable id
    // was found.
    t.studentId = id ? json::wholeNumber(*id).value_or(0) : 0;
    if (auto n = json::firstTextOpt(student, {"full_name", "name"}))
        t.studentName = json::qs(*n);
    else
        t.studentName = QStringLiteral("Siswa");
    t.studentClass = textOr(student, "class_name", QStringLiteral("-"));
    return t;
}

} // namespace CareerRules

// ---------------------------------------------------------------------------------------------------------

RibbonCareerAssessmentViewState::RibbonCareerAssessmentViewState(QObject* parent)
    : QObject(parent), _careerDilemma(CareerRules::dilemmas().first())
{
}

void RibbonCareerAssessmentViewState::switchSubTab(int index)
{
    // Valid positions run from 0 to kTabCount - 1. Choosing the current tab again emits nothing.
    if (index < 0 || index >= kTabCount || index == _subTab)
        return;
    // The new value is stored before either signal, so a slot that reads subTab() already sees it.
    // subTabChanged comes before the general changed.
    _subTab = index;
    emit subTabChanged(index);
    emit changed();
}

void RibbonCareerAssessmentViewState::openDiagnosticFormDialog()
{
    emit dialogRequested();
}

void RibbonCareerAssessmentViewState::setAssessmentSearch(const QString& typed)
{
    const QString search = CareerRules::normalizedSearch(typed);
    // Compared after normalising, so typing "Budi " when "budi" is stored causes no signal and no
    // new filtering.
    if (search == _assessmentSearch)
        return;
    _assessmentSearch = search;
    emit filterChanged();
    emit changed();
}

void RibbonCareerAssessmentViewState::setClassFilter(const QString& className)
{
    // Taken as given, without trimming or lower-casing, because passes() compares the class
    // exactly.
    if (className == _classFilter)
        return;
    _classFilter = className;
    emit filterChanged();
    emit changed();
}

void RibbonCareerAssessmentViewState::setCareerStudent(std::optional<Json> student)
{
    // There is no equality check, so every call emits changed(). Passing nullopt clears the
    // choice, and a report made afterwards uses the default texts.
    _careerStudent = std::move(student);
    emit changed();
}

void RibbonCareerAssessmentViewState::offerStudents(const Json& students)
{
    // Once a student has been offered, later lists are ignored, so a refresh does not overwrite
    // the user's choice or refill a cleared one. An empty list, or one without objects, leaves the
    // flag unset and the next list gets its chance.
    if (_studentsOffered || !students.is_array())
        return;
    for (const auto& s : students) {
        if (s.is_object()) {
            // Set before setCareerStudent(), which emits changed(): a slot that offers the
            // students again then returns at the top instead of recursing.
            _studentsOffered = true;
            setCareerStudent(s);
            return;
        }
    }
}

void RibbonCareerAssessmentViewState::setCareerDilemma(const QString& dilemma)
{
    // A report already composed stays as it is; the new question takes effect when the next one is
    // composed.
    _careerDilemma = dilemma;
    emit changed();
}

bool RibbonCareerAssessmentViewState::analyze(std::function<Json()> assessments)
{
    if (_isAnalyzing)
        return false;
    _isAnalyzing = true;
    emit changed();
    // With this as the context object, the callback does not run if the state is destroyed during
    // the pause. The function is kept until then, so it must not be empty and whatever it refers
    // to must outlive the delay.
    QTimer::singleShot(kAnalysisDelayMs, this, [this, assessments = std::move(assessments)] {
        // Student and dilemma are read now, not when analyze() was called, so a change made during
        // the pause goes into the report. Without a student, the empty object leads to the default
        // name and class.
        const Json student = _careerStudent.value_or(Json::object());
        _careerReport = CareerRules::composeCareerReport(CareerRules::reportSubject(student, assessments()),
                                                         _careerDilemma);
        // Cleared before the signal, so listeners see the finished report and the idle state
        // together and may start another analysis from their slot.
        _isAnalyzing = false;
        emit changed();
    });
    return true;
}
