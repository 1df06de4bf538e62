/*
 * Turns one student's profile into a printable summary document, with helpers for the choice of
 * records, their wording and the output names. The build starts from the letterhead, adds a title
 * and the period, then walks the sections in a fixed order and skips those the options leave out.
 * For a record section it filters and sorts the timeline entries, and turns each into the texts of
 * one table row. The counselor's signature and the page footer close the document. Nothing is kept
 * between calls: the result depends on the service, the profile, the options and today's date.
 */
#include "student_summary.h"

#include "services/documents/counselor_print_service.h"
#include "services/sync/api_service.h"
#include "utils/clock.h"
#include "utils/indonesian_date.h"

#include <algorithm>

using namespace doc;
using StudentProfile::Entry;
using StudentProfile::Kind;

namespace StudentSummary {

namespace {

const QColor kDarkGrey(0x42, 0x42, 0x42);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kLightFill(0xFA, 0xFA, 0xFA);
const QColor kLightBorder(0xBD, 0xBD, 0xBD);

// Portrait A4 with the margins of the other records.
const PageFormat kFormat{QPageLayout::Portrait, QMarginsF(45, 38, 45, 34)};

TextStyle plain(qreal size, QColor color = QColor(Qt::black))
{
    TextStyle s;
    s.size = size;
    s.color = color;
    return s;
}

TextStyle bold(qreal size, QColor color = QColor(Qt::black))
{
    TextStyle s = plain(size, color);
    s.bold = true;
    return s;
}

// Trimming serves only the test: a blank text becomes "-", while other text comes back with its
// outer spaces.
QString orDash(const QString& s)
{
    return s.trimmed().isEmpty() ? QStringLiteral("-") : s;
}

// An empty or unreadable date gives an invalid QDate. Callers test isValid() and treat such an
// entry as undated.
QDate dateOf(const Entry& entry)
{
    return QDate::fromString(entry.date, Qt::ISODate);
}

// A session's detail is the first line of its notes; another record's detail that its notes hold came from
// them too. Either stays out of a summary without notes.
bool detailFromNotes(const Entry& e)
{
    if (e.kind == Kind::Session)
        return true;
    // QString::contains is true for an empty text, so an empty detail has to be ruled out before
    // the search.
    const QString detail = e.detail.trimmed();
    return !detail.isEmpty() && e.notes.contains(detail);
}

// QString::number already writes the minus sign, so only the plus is added: 5 gives "+5", -5 gives
// "-5" and 0 stays "0".
QString signedPoints(qint64 points)
{
    return points > 0 ? QStringLiteral("+") + QString::number(points) : QString::number(points);
}

// Numbers outside 1 to 6 fall back to digits, which also keeps the index inside the array.
QString roman(int n)
{
    static const char* const numerals[] = {"I", "II", "III", "IV", "V", "VI"};
    return n >= 1 && n <= 6 ? QString::fromLatin1(numerals[n - 1]) : QString::number(n);
}

// Tests the same two bounds as inRange, so an invalid date means an open end here too. Both bounds
// must be tested first, or a full range would print only its start.
QString periodText(const Options& o)
{
    if (o.from.isValid() && o.to.isValid())
        return QStringLiteral("Periode: %1 s.d. %2").arg(indonesianDate(o.from), indonesianDate(o.to));
    if (o.from.isValid())
        return QStringLiteral("Periode: sejak %1").arg(indonesianDate(o.from));
    if (o.to.isValid())
        return QStringLiteral("Periode: sampai %1").arg(indonesianDate(o.to));
    return QStringLiteral("Periode: seluruh catatan");
}

Element caption(const QString& text)
{
    // The parameter hides the function of the same name, so the call needs the doc:: prefix.
    return doc::text(text, bold(9.5));
}

// Label, ":" and value without lines.
Element identityTable(const std::vector<std::pair<QString, QString>>& rows)
{
    Table t;
    t.columns = {{Sizing::Fixed, 118}, {Sizing::Fixed, 10}, {Sizing::Flex, 1}};
    t.cellPaddingV = 1.5;
    // The name row is picked out by its label. The text must match the one in identitySection
    // exactly, or the name loses its bold type without any error.
    for (const auto& [label, value] : rows)
        t.rows.push_back(
            {{label, plain(9.5), Align::Left},
             {QStringLiteral(":"), plain(9.5), Align::Left},
             {value, label == QLatin1String("Nama Siswa") ? bold(9.5) : plain(9.5), Align::Left}});
    return table(std::move(t));
}

Element identitySection(const StudentProfile::Header& h)
{
    // A missing or unreadable date ends up as "Belum pernah ditemui" in the last row.
    const QDate seen = QDate::fromString(h.lastSeen, Qt::ISODate);
    // The total prints only when hasTotal is set, so a real total of 0 shows as "0" and an absent
    // one as "-". NIS and NISN are dashed separately: a student with only the first gets "123 /
    // -".
    std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("Nama Siswa"), orDash(h.name)},
        {QStringLiteral("Kelas"), orDash(h.className)},
        {QStringLiteral("NIS / NISN"), orDash(h.nis) + QStringLiteral(" / ") + orDash(h.nisn)},
        {QStringLiteral("Jenis Kelamin"), orDash(h.gender)},
        {QStringLiteral("Orang Tua / Wali"), orDash(h.parentName)},
        {QStringLiteral("Telepon Orang Tua"), orDash(h.parentPhone)},
        {QStringLiteral("Total Poin"), h.hasTotal ? QString::number(h.totalPoints) : QStringLiteral("-")},
        {QStringLiteral("Terakhir Ditemui"),
         seen.isValid() ? indonesianDate(seen) : QStringLiteral("Belum pernah ditemui")},
    };
    Box panel;
    panel.borderWidth = 0.8;
    panel.borderColor = kLightBorder;
    panel.radius = 4;
    panel.padding = 8;
    return box({identityTable(rows)}, panel);
}

Element recordTable(const std::vector<const Entry*>& entries, bool includeNotes)
{
    Table t;
    t.columns = {{Sizing::Fixed, 22},
                 {Sizing::Fixed, 60},
                 {Sizing::Fixed, 76},
                 {Sizing::Flex, 1},
                 {Sizing::Fixed, 78}};
    t.borderWidth = 0.8;
    t.cellPaddingH = 5;
    t.cellPaddingV = 3.5;
    t.headerRows = 1;
    // Columns, alignments, titles and the cells of a row are parallel lists of five. The loops
    // index the alignments by cell position, so a new column has to be added to all four in the
    // same place.
    const std::vector<Align> aligns{Align::Center, Align::Center, Align::Left, Align::Left, Align::Left};
    std::vector<TableCell> head;
    const QStringList titles{QStringLiteral("No"), QStringLiteral("Tanggal"), QStringLiteral("Jenis"),
                             QStringLiteral("Uraian"), QStringLiteral("Keterangan")};
    for (qsizetype c = 0; c < titles.size(); ++c)
        head.push_back({titles[c], bold(8.5), aligns[size_t(c)]});
    t.rows.push_back(std::move(head));
    // Numbering starts again at 1 in each section's table.
    int number = 0;
    for (const Entry* e : entries) {
        const Line line = lineOf(*e, includeNotes);
        const QStringList cells{QString::number(++number), line.date, line.kind, line.description,
                                line.remark};
        std::vector<TableCell> row;
        for (qsizetype c = 0; c < cells.size(); ++c)
            row.push_back({cells[c], plain(8.5), aligns[size_t(c)]});
        t.rows.push_back(std::move(row));
    }
    return table(std::move(t));
}

Element emptySection()
{
    Box b;
    b.fill = kLightFill;
    b.borderWidth = 0.5;
    b.borderColor = kLightBorder;
    b.padding = 6;
    return box({text(QStringLiteral("Tidak ada catatan pada periode ini."), plain(8.5, kGrey))}, b);
}

// The counselor's signature on the right, dated today at the letterhead's village.
Element signature(const ApiService& service, const Json& kop)
{
    const QString dated =
        CounselorPrintService::signingPlace(kop) + QStringLiteral(", ") + indonesianDate(Clock::now().date());
    TextStyle name = bold(10);
    name.underline = true;
    Column right{text(dated, plain(10), Align::Center),
                 text(QStringLiteral("Guru Bimbingan dan Konseling,"), bold(10), Align::Center),
                 gap(48),
                 text(service.counselorName(), name, Align::Center),
                 gap(2),
                 text(QStringLiteral("NIP. ") + orDash(service.counselorNip()), plain(9), Align::Center)};
    // The empty flexible item takes up the width left over, which pushes the signature block to
    // the right edge.
    std::vector<RowItem> items;
    items.push_back(flex(1));
    items.push_back(contentSized(std::move(right)));
    return row(std::move(items));
}

Column pageFooter()
{
    std::vector<RowItem> items;
    items.push_back(flex(1, {text(kConfidential, bold(7.5, kDarkGrey))}));
    items.push_back(
        contentSized({text(QStringLiteral("Halaman ") + kPageNumber + QStringLiteral(" dari ") + kPageCount,
                           plain(7.5, kDarkGrey), Align::Right)}));
    return {rule(0.5, kLightBorder), gap(3), row(std::move(items))};
}

} // namespace

// The switch has no default, so a compiler can warn when a new section is not handled. A value
// outside the enum counts as not chosen.
bool Options::chosen(Section section) const
{
    switch (section) {
    case Section::Identity:
        return identity;
    case Section::CasesAndSessions:
        return casesAndSessions;
    case Section::Discipline:
        return discipline;
    case Section::Interventions:
        return interventions;
    case Section::Assessments:
        return assessments;
    }
    return false;
}

bool Options::anySection() const
{
    return identity || casesAndSessions || discipline || interventions || assessments;
}

// Each kind belongs to exactly one section, so a record is printed at most once. No kind leads to
// Identity, which is filled from the profile's header instead.
Section sectionOf(Kind kind)
{
    switch (kind) {
    case Kind::Case:
    case Kind::Session:
        return Section::CasesAndSessions;
    case Kind::Point:
        return Section::Discipline;
    case Kind::Referral:
    case Kind::Appointment:
    case Kind::ParentCall:
    case Kind::HomeVisit:
        return Section::Interventions;
    case Kind::Assessment:
        return Section::Assessments;
    }
    return Section::Interventions;
}

QString sectionTitle(Section section)
{
    switch (section) {
    case Section::Identity:
        return QStringLiteral("Identitas Siswa");
    case Section::CasesAndSessions:
        return QStringLiteral("Kasus & Sesi Konseling");
    case Section::Discipline:
        return QStringLiteral("Riwayat Kedisiplinan");
    case Section::Interventions:
        return QStringLiteral("Intervensi");
    case Section::Assessments:
        return QStringLiteral("Asesmen");
    }
    return {};
}

// Both bounds are inclusive and either may be open. With a start of 2024-03-01 and no end, an
// entry of that day stays and one of 2024-02-29 drops out. An undated entry passes only when
// neither bound is set, as it can't be placed in a range.
bool inRange(const Entry& entry, const Options& options)
{
    const QDate date = dateOf(entry);
    if (!date.isValid())
        return !options.from.isValid() && !options.to.isValid();
    return (!options.from.isValid() || date >= options.from) && (!options.to.isValid() || date <= options.to);
}

std::vector<const Entry*> entriesOf(const StudentProfile::Profile& profile, Section section,
                                    const Options& options)
{
    // The lists hold pointers into the profile's timeline, so the result is valid only while that
    // profile lives and its timeline is unchanged.
    std::vector<const Entry*> dated, undated;
    for (const Entry& e : profile.timeline) {
        if (sectionOf(e.kind) != section || !inRange(e, options))
            continue;
        (dateOf(e).isValid() ? dated : undated).push_back(&e);
    }
    // The timeline is newest first; a summary reads from the oldest record on.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const Entry* a, const Entry* b) { return dateOf(*a) < dateOf(*b); });
    // Undated entries go last in their timeline order. Keeping them out of the sort matters, as an
    // invalid date would compare as earlier than the valid ones. Dated entries of the same day
    // also keep their timeline order, because the sort is stable.
    dated.insert(dated.end(), undated.begin(), undated.end());
    return dated;
}

// Builds the cell texts of one record. includeNotes applies to notes of any kind of record, not
// just sessions. A detail taken from the notes is left out in both cases: without notes it would
// reveal them, and with notes it would appear twice.
Line lineOf(const Entry& e, bool includeNotes)
{
    Line line;
    const QDate date = dateOf(e);
    line.date = date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
    line.kind = StudentProfile::kindLabel(e.kind);

    QStringList description{e.title.trimmed()};
    if (!e.detail.trimmed().isEmpty() && !detailFromNotes(e))
        description << e.detail.trimmed();
    if (includeNotes && !e.notes.trimmed().isEmpty())
        description << QStringLiteral("Catatan: ") + e.notes.trimmed();
    // A blank title would otherwise leave an empty first line. After this, a record with no text
    // at all has an empty list and prints "-".
    description.removeAll(QString());
    line.description = description.isEmpty() ? QStringLiteral("-") : description.join(QLatin1Char('\n'));

    // The marks are independent and stack one per line: a correcting point entry of -5 gives "-5"
    // above "Koreksi".
    QStringList remark;
    if (e.kind == Kind::Point)
        remark << signedPoints(e.points);
    if (e.correction)
        remark << QStringLiteral("Koreksi");
    if (e.corrected)
        remark << QStringLiteral("Dikoreksi");
    if (e.nameMatch)
        remark << QStringLiteral("(cocok nama)");
    line.remark = remark.join(QLatin1Char('\n'));
    return line;
}

QString pdfBaseName(const QString& studentName)
{
    return kRegisterLabel + QLatin1Char('_') + studentName;
}

// build also uses this text as the document's title.
QString printJobName(const QString& studentName)
{
    return kRegisterLabel + QStringLiteral(" - ") + studentName;
}

Document build(const ApiService& service, const StudentProfile::Profile& profile, const Options& options)
{
    const StudentProfile::Header& h = profile.header;
    // The letterhead data feeds both the head of the page and the place beside the signature date.
    // Anything but a JSON object is replaced by an empty one, so both get an object.
    Json kop = service.schoolKop();
    if (!kop.is_object())
        kop = Json::object();

    Document d;
    d.title = printJobName(h.name);
    d.page = kFormat;
    d.multiPage = true;
    d.body = CounselorPrintService::officialKop(kop);
    // A reference, not a copy: what is pushed here lands in the document, below the letterhead.
    Column& body = d.body;
    TextStyle heading = bold(12);
    heading.underline = true;
    heading.letterSpacing = 0.6;
    body.push_back(text(QStringLiteral("RINGKASAN SISWA"), heading, Align::Center));
    body.push_back(gap(3));
    body.push_back(text(periodText(options), plain(9, kDarkGrey), Align::Center));
    if (!options.includeSessionNotes)
        body.push_back(
            text(QStringLiteral("Catatan sesi tidak disertakan."), plain(8.5, kGrey), Align::Center));
    // Without the identity section the sheet would not say whom it is about, so name and class are
    // still printed in one line.
    if (!options.identity) {
        body.push_back(gap(8));
        body.push_back(text(QStringLiteral("Nama Siswa: ") + orDash(h.name) +
                                QStringLiteral(" \u2022 Kelas: ") + orDash(h.className),
                            bold(9.5)));
    }

    // Records without a date are named when a range leaves them out, so none goes missing unseen.
    int undatedLeftOut = 0;
    // Counts only sections that are chosen. With a range set, three undated point records and one
    // undated assessment, a summary without assessments reports 3. Without a range the undated
    // records are in the tables, so there is nothing to report.
    if (options.from.isValid() || options.to.isValid())
        for (const Entry& e : profile.timeline)
            if (!dateOf(e).isValid() && options.chosen(sectionOf(e.kind)))
                ++undatedLeftOut;
    if (undatedLeftOut > 0)
        body.push_back(text(QStringLiteral("%1 catatan tanpa tanggal tidak disertakan.").arg(undatedLeftOut),
                            plain(8.5, kGrey), Align::Center));

    int number = 0;
    for (Section section : {Section::Identity, Section::CasesAndSessions, Section::Discipline,
                            Section::Interventions, Section::Assessments}) {
        if (!options.chosen(section))
            continue;
        body.push_back(gap(14));
        body.push_back(caption(roman(++number) + QStringLiteral(". ") + sectionTitle(section)));
        body.push_back(gap(5));
        if (section == Section::Identity) {
            body.push_back(identitySection(h));
            continue;
        }
        const auto entries = entriesOf(profile, section, options);
        // A chosen section without records keeps its heading and says so, which tells it apart
        // from a section that was not chosen.
        body.push_back(entries.empty() ? emptySection() : recordTable(entries, options.includeSessionNotes));
    }

    d.footerGap = 26;
    d.footer.push_back(signature(service, kop));
    d.pageFooterGap = 10;
    d.pageFooter = pageFooter();
    return d;
}

} // namespace StudentSummary
