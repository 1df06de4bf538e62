/*
 * Builds the counsellor's letters, registers and reports as Document values, which serializePdf
 * hands to the PDF writer in a separate step. Each generator starts with startDocument, which
 * reads the letterhead record and puts the letterhead at the top of the body, then appends its own
 * elements, and ends with finishDocument, which adds the signature footer and moves the document
 * out. The record travels in the Frame, so the letterhead and the signatures come from the same
 * read. Form values arrive as Fields under shared keys such as "pembuka" and "penutup", and each
 * generator decides where such a value is printed.
 */
#include "counselor_print_service.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "utils/clock.h"
#include "utils/indonesian_date.h"

#include <QFile>

using namespace doc;

namespace {

const QColor kDarkGrey(0x42, 0x42, 0x42);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kPurple(0x58, 0x1c, 0x87);
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kLightFill(0xFA, 0xFA, 0xFA);
const QColor kLightBorder(0xBD, 0xBD, 0xBD);
const QColor kWarningFill(0xFF, 0xF8, 0xE1);
const QColor kWarningBorder(0xFF, 0x8F, 0x00);
const QColor kWarningText(0xFF, 0x6F, 0x00);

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

// Takes the style by value and returns the changed copy, so the helpers nest: spaced(bold(10),
// 0.5) is a bold 10 point style with 0.5 of letter spacing, and no shared style is altered.
TextStyle spaced(TextStyle s, qreal letterSpacing)
{
    s.letterSpacing = letterSpacing;
    return s;
}

TextStyle underlined(TextStyle s)
{
    s.underline = true;
    return s;
}

// QMarginsF takes left, top, right and bottom, hence the repeated pair: page(Portrait, 45, 40)
// gives 45 at the left and right and 40 at the top and bottom.
PageFormat page(QPageLayout::Orientation orientation, qreal leftRight, qreal topBottom)
{
    return PageFormat{orientation, QMarginsF(leftRight, topBottom, leftRight, topBottom)};
}

// These formats are shared, so a margin changed for one document moves others too. The summons
// format also serves the discipline pocket book, and the record format serves the interview
// record, the behaviour contract, the case register and the semester report. The journal is
// landscape to leave width for its eight columns.
const PageFormat kSummonsFormat = page(QPageLayout::Portrait, 45, 40);
const PageFormat kRecordFormat = page(QPageLayout::Portrait, 45, 38);
const PageFormat kJournalFormat = page(QPageLayout::Landscape, 35, 30);

QString field(const CounselorPrintService::Fields& fields, const char* key)
{
    return fields.value(QString::fromLatin1(key));
}

// Replaces empty text only; a value made of blanks is printed as it is.
QString orDash(const QString& s)
{
    return s.isEmpty() ? QStringLiteral("-") : s;
}

Element heading(const QString& title, qreal size = 11.5)
{
    return text(title, underlined(bold(size)), Align::Center);
}

Element numberLine(const QString& number, qreal size)
{
    return text(QStringLiteral("Nomor: ") + number, plain(size, kDarkGrey), Align::Center);
}

// Rows are written as brace lists in this member order. A row that gives just label and value is
// regular throughout, `true, true` makes both bold, and `false, true` makes only the value bold.
struct KeyValue {
    QString label;
    QString value;
    bool boldLabel = false;
    bool boldValue = false;
};

// Label, ":" and value without lines, moved right by `indent`.
Element keyValueTable(const std::vector<KeyValue>& rows, qreal indent, qreal labelWidth, qreal size)
{
    Table t;
    // The colon has a column of its own, so the colons line up however long each label is, and the
    // value takes the width that is left. With an indent of 18 and a label width of 90 the value
    // column starts at 18 + 90 + 12 = 120 points, cell padding aside. `labelWidth` has to suit the
    // longest label, as the column does not grow with it.
    t.columns = {{Sizing::Fixed, labelWidth}, {Sizing::Fixed, 12}, {Sizing::Flex, 1}};
    for (const auto& r : rows)
        t.rows.push_back({{r.label, r.boldLabel ? bold(size) : plain(size), Align::Left},
                          {QStringLiteral(":"), plain(size), Align::Left},
                          {r.value, r.boldValue ? bold(size) : plain(size), Align::Left}});
    return indented(indent, table(std::move(t)));
}

// Filled by position at every use, so the order of the members matters: the first four are all
// plain numbers, and swapping two of them still compiles. {8.5, 8, 5, 4, ...} means an 8.5 point
// header, 8 point cells, and padding of 5 sideways and 4 up and down.
struct GridSpec {
    qreal headerSize;
    qreal cellSize;
    qreal padH;
    qreal padV;
    std::vector<TableColumn> columns; // empty: sized by content
    std::vector<Align> aligns;        // per column; missing: left
};

// Every cell framed by 1 pt black lines, a bold header row without fill, regular body rows.
Element gridTable(const GridSpec& spec, const QStringList& header, const std::vector<QStringList>& rows)
{
    Table t;
    t.columns = spec.columns;
    t.borderWidth = 1;
    t.cellPaddingH = spec.padH;
    t.cellPaddingV = spec.padV;
    // Counts the header row pushed first below, so the header has to go in before the body rows.
    t.headerRows = 1;
    // A column past the end of `aligns` falls back to left, so a spec may list fewer alignments
    // than there are columns without reading beyond the vector.
    auto alignOf = [&](qsizetype c) { return size_t(c) < spec.aligns.size() ? spec.aligns[size_t(c)] : Align::Left; };
    std::vector<TableCell> head;
    for (qsizetype c = 0; c < header.size(); ++c)
        head.push_back({header[c], bold(spec.headerSize), alignOf(c)});
    t.rows.push_back(std::move(head));
    // Each row is built from its own length and is not compared with the header, so callers pass
    // as many strings per row as there are header titles.
    for (const QStringList& r : rows) {
        std::vector<TableCell> cells;
        for (qsizetype c = 0; c < r.size(); ++c)
            cells.push_back({r[c], plain(spec.cellSize), alignOf(c)});
        t.rows.push_back(std::move(cells));
    }
    return table(std::move(t));
}

// The defaults give the light grey panel used for form text. The behaviour contract overrides all
// of them to get its amber warning panel.
Box panel(qreal padding, QColor fill = kLightFill, qreal border = 0.5, QColor borderColor = kLightBorder)
{
    Box b;
    b.fill = fill;
    b.borderWidth = border;
    b.borderColor = borderColor;
    b.padding = padding;
    return b;
}

// Unlike panel(), this sets no fill and rounds the corners; it frames the student details at the
// head of the case register and the pocket book.
Box identityPanel(qreal padding)
{
    Box b;
    b.borderWidth = 0.8;
    b.borderColor = kLightBorder;
    b.radius = 4;
    b.padding = padding;
    return b;
}

// Lines of a column with `spacing` points between them.
Column lines(std::vector<Element> items, qreal spacing)
{
    Column c;
    for (size_t i = 0; i < items.size(); ++i) {
        // Gaps go between items and not before the first or after the last: three lines with a
        // spacing of 2 become line, gap, line, gap, line. A spacing of zero adds no gap elements.
        if (i > 0 && spacing > 0)
            c.push_back(gap(spacing));
        c.push_back(std::move(items[i]));
    }
    return c;
}

// Equal flex weights split the width in half whatever the two sides contain. Each side is a column
// of its own, so a long name that wraps on the left does not push the lines on the right down.
Element twoColumns(Column left, Column right)
{
    std::vector<RowItem> items;
    items.push_back(flex(1, std::move(left)));
    items.push_back(flex(1, std::move(right)));
    return row(std::move(items));
}

// Keeps "missing or null" apart from a present value, which kopText cannot do because it fills in
// a fallback. The logo lookup needs that difference. A list or map comes back as JSON text; its
// closing bracket is not Base64, so such a value ends up as no logo.
std::optional<QString> optionalText(const Json& kop, const char* key)
{
    const auto it = kop.find(key);
    if (it == kop.end() || it->is_null())
        return std::nullopt;
    if (auto t = json::textOf(*it))
        return json::qs(*t);
    return json::qs(json::dump(*it));
}

// Steps shared by every generator: the letterhead record, the two logos, the titled page with the
// letterhead on top.
struct Frame {
    Json kop;
    Document document;
};

Frame startDocument(const ApiService& service, const QString& title, const PageFormat& format)
{
    Frame f;
    f.kop = service.schoolKop();
    // An empty object makes the later lookups simply find nothing, so a document without a usable
    // record is still built, with the default letterhead texts and names.
    if (!f.kop.is_object())
        f.kop = Json::object();
    f.document.title = title;
    f.document.page = format;
    // The body starts out as the letterhead column. Generators append to it and must not assign a
    // new column, or the letterhead is lost.
    f.document.body = CounselorPrintService::officialKop(f.kop);
    return f;
}

// The signature block `gapBefore` under the body. The headmaster's name is the one letterhead value that
// must be text; any other kind makes the document fail when it is rendered or serialised.
Document finishDocument(Frame&& f, const ApiService& service, qreal gapBefore)
{
    f.document.footerGap = gapBefore;
    f.document.footer.push_back(CounselorPrintService::_buildOfficialSignatures(service.counselorName(), f.kop));
    // The signature block above is built in any case, since kopText can print any kind of value;
    // the check only records the error beside it. A missing or null name is no error, because the
    // default name was used. The error is stored in the document rather than raised here, so
    // callers still receive a complete Document.
    const auto it = f.kop.find("headmaster_name");
    if (it != f.kop.end() && !it->is_null() && !it->is_string())
        f.document.error = QStringLiteral("Nama kepala sekolah (headmaster_name) pada kop surat bukan teks.");
    return std::move(f.document);
}

void add(Column& body, Element e)
{
    body.push_back(std::move(e));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Texts

QString CounselorPrintService::signingPlace(const Json& kop)
{
    // The empty fallback lets one test below cover a missing village and a blank one. Trimming is
    // used for the test alone: " - " counts as no village and gives the default place, while a
    // real name is returned with its spacing untouched.
    const QString village = kopText(kop, {"village"}, QString());
    const QString trimmed = village.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-"))
        return QStringLiteral("Sorenda");
    return village;
}

QString CounselorPrintService::journalDate(const QDate& date)
{
    // Day and month are not padded, but the year is filled to four digits: 2 October 2026 becomes
    // "2/10/2026".
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString CounselorPrintService::academicYearLine(int year)
{
    // The given year is the first of the pair, so 2026 prints as "2026/2027".
    return QStringLiteral("Tahun Ajaran: %1/%2 \u2022 Semester: Ganjil").arg(year).arg(year + 1);
}

QString CounselorPrintService::kopText(const Json& kop, std::initializer_list<std::string_view> keys,
                                       const QString& fallback)
{
    if (!kop.is_object())
        return fallback;
    // Keys are tried in the order given and the first one present with a non-null value ends the
    // search. With {"kop_line_1", "kop_line1"}, a null under the first goes on to the second, but
    // any other value under the first hides the second.
    for (std::string_view key : keys) {
        const auto it = kop.find(std::string(key));
        if (it == kop.end() || it->is_null())
            continue;
        if (auto t = json::textOf(*it))
            return json::qs(*t);
        return json::qs(json::dump(*it)); // a list or map prints as its JSON text
    }
    return fallback;
}

// ---------------------------------------------------------------------------------------------------------
// Frame

std::optional<QImage> CounselorPrintService::_resolveLogoImage(const std::optional<QString>& base64,
                                                               const QString& resourcePath)
{
    // There are three outcomes. Absent or empty text uses the bundled picture, text that decodes
    // to an image uses that image, and text that is present but cannot be decoded gives no logo,
    // without falling back to the bundled one.
    if (base64 && !base64->isEmpty()) {
        QString data = *base64;
        // Drops a data URI prefix such as "data:image/png;base64,". The Base64 alphabet has no
        // comma, so cutting after the last one cannot remove picture data, and text without a
        // comma is kept whole.
        const qsizetype comma = data.lastIndexOf(QLatin1Char(','));
        if (comma >= 0)
            data = data.mid(comma + 1);
        // Standard alphabet with its padding; anything else is not Base64 and gives no logo at all.
        const QByteArray ascii = data.toLatin1();
        // The length test insists on full padding: "QUI=" has 4 characters and goes on, while
        // "QUI" has 3 and is refused.
        if (ascii.size() % 4 != 0 || data.size() != ascii.size())
            return std::nullopt;
        // Without the abort option Qt skips characters outside the alphabet and decodes the rest.
        // With it, a line break or a "-" or "_" from the URL variant makes the whole text invalid.
        const auto decoded = QByteArray::fromBase64Encoding(
            ascii, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        // Reached with nothing decoded when the text is a bare prefix, for example
        // "data:image/png;base64,": the part after the comma is empty, passes the length test and
        // decodes to zero bytes. That case counts as no logo given and goes on to the bundled
        // picture.
        if (!decoded.decoded.isEmpty()) {
            QImage image = QImage::fromData(decoded.decoded);
            if (image.isNull())
                return std::nullopt;
            return image;
        }
    }
    // ":/" is the root of Qt's compiled-in resources, so `resourcePath` is given without it. A
    // resource that cannot be opened or read as an image yields no logo instead of an error.
    QFile file(QStringLiteral(":/") + resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImage image = QImage::fromData(file.readAll());
    if (image.isNull())
        return std::nullopt;
    return image;
}

Column CounselorPrintService::_buildOfficialKopSync(const Json& kop, const std::optional<QImage>& regencyLogo,
                                                    const std::optional<QImage>& schoolLogo)
{
    // The two heading lines may be stored under either spelling of their key; the one with the
    // second underscore wins when both are set.
    const QString line1 = kopText(kop, {"kop_line_1", "kop_line1"}, QStringLiteral("PEMERINTAH KABUPATEN KARUSEMBA"));
    const QString line2 = kopText(kop, {"kop_line_2", "kop_line2"}, QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN"));
    const QString school = kopText(kop, {"school_name"}, QStringLiteral("SMP NEGERI 3 SORENDA"));
    const QString address = kopText(kop, {"address"}, QStringLiteral("Jl. Kampus Sekolah Resmi"));
    const QString phone = kopText(kop, {"phone"}, QStringLiteral("-"));
    const QString npsn = kopText(kop, {"npsn"}, QStringLiteral("-"));
    // The default comes from the store's own default letterhead, so the two stay the same. It is
    // fetched on each call, even when the record has a website, and get<std::string> requires that
    // entry to be a string.
    const QString website = kopText(kop, {"website"}, json::qs(OfflineStore::defaultSchoolKop()["website"].get<std::string>()));

    Column centre;
    add(centre, text(line1.toUpper(), spaced(bold(10), 0.5), Align::Center));
    add(centre, gap(1));
    add(centre, text(line2.toUpper(), spaced(bold(10.5), 0.5), Align::Center));
    add(centre, gap(2));
    add(centre, text(school.toUpper(), spaced(bold(13), 0.8), Align::Center));
    add(centre, gap(2));
    add(centre, text(QStringLiteral("UNIT LAYANAN BIMBINGAN KONSELING & TATA TERTIB SISWA"), spaced(bold(8.5, kPurple), 0.4),
                     Align::Center));
    add(centre, gap(2));
    add(centre, text(QStringLiteral("Alamat: ") + address + QStringLiteral(" \u2022 Telp: ") + phone
                         + QStringLiteral(" \u2022 NPSN: ") + npsn + QStringLiteral(" \u2022 Web: ") + website,
                     plain(7.2, kDarkGrey), Align::Center));

    // Both sides take 58 + 8 = 66 points, which keeps the text block centred between the margins.
    // A missing logo is passed as a null image in the same fixed cell, so the text does not shift
    // when one or both logos are absent.
    std::vector<RowItem> items;
    items.push_back(fixed(58, {image(regencyLogo.value_or(QImage()), 58, 58)}));
    items.push_back(fixed(8));
    items.push_back(flex(1, std::move(centre)));
    items.push_back(fixed(8));
    items.push_back(fixed(58, {image(schoolLogo.value_or(QImage()), 58, 58)}));

    Column block;
    add(block, row(std::move(items), CrossAlign::Center));
    add(block, gap(6));
    // The thick and the thin line form the double rule under the letterhead. The closing gap of 14
    // belongs to this block, so generators add their heading straight away without a gap of their
    // own.
    add(block, rule(2));
    add(block, gap(1.5));
    add(block, rule(0.6));
    add(block, gap(14));
    return block;
}

Column CounselorPrintService::officialKop(const Json& kop)
{
    // Static, because `record` is a reference that may be bound to it. Both branches of the choice
    // are const lvalues, so the record is not copied, pictures included.
    static const Json none = Json::object();
    const Json& record = kop.is_object() ? kop : none;
    // The logos are resolved independently: a broken regency picture removes that one alone and
    // leaves the school's in place.
    const auto regency = _resolveLogoImage(optionalText(record, "regency_logo_base64"),
                                           QString::fromLatin1(kRegencyLogoResource));
    const auto school = _resolveLogoImage(optionalText(record, "logo_base64"), QString::fromLatin1(kSchoolLogoResource));
    return _buildOfficialKopSync(record, regency, school);
}

Element CounselorPrintService::_buildOfficialSignatures(const QString& counselorName, const Json& kop)
{
    const QString headmaster = kopText(kop, {"headmaster_name"}, QStringLiteral("Marta Lirenda, S.Pd."));
    const QString nip = kopText(kop, {"headmaster_nip"}, QStringLiteral("19771212200412"));
    // The date is taken from the clock while the document is being built, so a Document kept and
    // serialised on a later day still shows the day it was generated.
    const QString dated = signingPlace(kop) + QStringLiteral(", ") + indonesianDate(Clock::now().date());

    Column left;
    add(left, text(QStringLiteral("Mengetahui,"), plain(10), Align::Center));
    add(left, text(QStringLiteral("Kepala Sekolah"), bold(10), Align::Center));
    // Leaves room for a handwritten signature. The right column repeats the same sequence of text
    // sizes and gaps, and the row aligns both at the top, so the two names stand level as long as
    // each line fits without wrapping. Change a gap in one column and the other needs the same
    // change.
    add(left, gap(48));
    add(left, text(headmaster, underlined(bold(10)), Align::Center));
    add(left, gap(2));
    add(left, text(QStringLiteral("NIP. ") + nip, plain(9), Align::Center));

    Column right;
    add(right, text(dated, plain(10), Align::Center));
    add(right, text(QStringLiteral("Guru Bimbingan Konseling,"), bold(10), Align::Center));
    add(right, gap(48));
    add(right, text(counselorName, underlined(bold(10)), Align::Center));
    add(right, gap(2));
    add(right, text(QStringLiteral("Konselor Resmi Sekolah"), plain(9, kGrey), Align::Center));

    std::vector<RowItem> items;
    // Each signature column is as wide as its longest line, and the empty flexible item between
    // them takes the remaining width, pushing the two blocks to the left and right margins.
    items.push_back(contentSized(std::move(left)));
    items.push_back(flex(1));
    items.push_back(contentSized(std::move(right)));
    return row(std::move(items), CrossAlign::Top);
}

doc::PdfResult CounselorPrintService::serializePdf(const Document& document)
{
    return doc::toPdf(document);
}

// ---------------------------------------------------------------------------------------------------------
// Letters

Document CounselorPrintService::generateSuratPanggilanPdf(const ApiService& service, const Fields& fields,
                                                          const QString& studentName, const QString& studentClass,
                                                          const QString& nis, const QString& nisn)
{
    Frame f = startDocument(service, QStringLiteral("Surat Panggilan Orang Tua - ") + studentName, kSummonsFormat);
    // Refers to the column inside `f`, which already holds the letterhead, so everything added
    // lands below it. finishDocument moves the document out of `f`, so nothing may be added
    // through this reference afterwards.
    Column& body = f.document.body;
    add(body, heading(QStringLiteral("SURAT PANGGILAN ORANG TUA / WALI (SP)")));
    add(body, gap(2));
    add(body, numberLine(field(fields, "nomor_surat"), 9.5));
    add(body, gap(14));
    add(body, text(QStringLiteral("Kepada Yth."), plain(10)));
    add(body, text(QStringLiteral("Bapak / Ibu Orang Tua / Wali dari:"), plain(10)));
    add(body, gap(4));
    // The first row is bold in both parts, the second uses the regular defaults. An empty number
    // shows as a dash: with no NIS and NISN "0051" the status reads "Siswa Aktif Terdaftar (NIS: -
    // / NISN: 0051)".
    add(body, keyValueTable({{QStringLiteral("Nama Siswa"), studentName + QStringLiteral(" (") + studentClass + QStringLiteral(")"), true, true},
                             {QStringLiteral("Status"),
                              QStringLiteral("Siswa Aktif Terdaftar (NIS: ") + orDash(nis) + QStringLiteral(" / NISN: ")
                                  + orDash(nisn) + QStringLiteral(")")}},
                            18, 90, 10));
    add(body, gap(10));
    add(body, paragraph(field(fields, "pembuka"), plain(10), 1.3));
    add(body, gap(8));
    // The appointment table sits deeper than the student table above: its values start at 24 + 100
    // + 12 = 136 points instead of 120.
    add(body, keyValueTable({{QStringLiteral("Hari / Tanggal"), field(fields, "hari_tanggal"), false, true},
                             {QStringLiteral("Waktu"), field(fields, "waktu")},
                             {QStringLiteral("Tempat"), field(fields, "tempat")},
                             {QStringLiteral("Keperluan"), field(fields, "keperluan"), false, true}},
                            24, 100, 10));
    add(body, gap(10));
    add(body, paragraph(field(fields, "penutup"), plain(10), 1.3));
    return finishDocument(std::move(f), service, 32);
}

Document CounselorPrintService::generateBeritaAcaraPdf(const ApiService& service, const Fields& fields,
                                                       const QString& studentName, const QString& studentClass,
                                                       const QString& nis, const QString& nisn)
{
    Frame f = startDocument(service, QStringLiteral("Berita Acara Konseling - ") + studentName, kRecordFormat);
    Column& body = f.document.body;
    add(body, heading(QStringLiteral("BERITA ACARA WAWANCARA KONSELING INDIVIDUAL")));
    add(body, gap(2));
    add(body, numberLine(field(fields, "nomor_surat"), 9));
    add(body, gap(12));
    // The date and place are set into the middle of a sentence, so these form values should be
    // short phrases without a closing full stop.
    add(body, paragraph(QStringLiteral("Pada hari ini, ") + field(fields, "hari_tanggal") + QStringLiteral(", bertempat di ")
                            + field(fields, "tempat")
                            + QStringLiteral(", telah dilaksanakan wawancara konseling individual terhadap peserta didik:"),
                        plain(9.5), 1.3));
    add(body, gap(8));
    add(body, keyValueTable({{QStringLiteral("Nama Siswa"), studentName + QStringLiteral(" (") + studentClass + QStringLiteral(")"), true, true},
                             {QStringLiteral("NIS / NISN"), orDash(nis) + QStringLiteral(" / ") + orDash(nisn)},
                             {QStringLiteral("Konselor"), service.counselorName()}},
                            18, 100, 9.5));
    add(body, gap(10));
    // Maps each section caption to the form key that fills it. In this document "waktu" holds the
    // account of the interview and not a time, unlike in the summons letter, so renaming or
    // reusing the key affects both. `after` is 0 for the last section because the footer gap
    // already separates it from the signatures.
    const struct {
        const char* caption;
        const char* key;
        qreal after;
    } sections[] = {{"A. Pokok Masalah / Topik Konseling:", "pembuka", 8},
                    {"B. Proses Wawancara & Dinamika Konseling:", "waktu", 8},
                    {"C. Kesepakatan & Rencana Tindak Lanjut:", "penutup", 0}};
    for (const auto& s : sections) {
        add(body, text(QString::fromUtf8(s.caption), bold(9.5)));
        add(body, gap(3));
        add(body, box({text(field(fields, s.key), plain(9))}, panel(7)));
        if (s.after > 0)
            add(body, gap(s.after));
    }
    return finishDocument(std::move(f), service, 22);
}

Document CounselorPrintService::generateKontrakPerilakuPdf(const ApiService& service, const Fields& fields,
                                                           const QString& studentName, const QString& studentClass,
                                                           const QString& nis, const QString& nisn)
{
    Frame f = startDocument(service, QStringLiteral("Kontrak Perilaku Siswa - ") + studentName, kRecordFormat);
    Column& body = f.document.body;
    // Read from the record already held in the frame. The name stands in running text here and
    // keeps its stored case, whereas the letterhead upper-cases it; hence the separate default in
    // mixed case.
    const QString schoolName = kopText(f.kop, {"school_name"}, QStringLiteral("SMP Negeri 3 Sorenda"));
    add(body, heading(QStringLiteral("SURAT PERNYATAAN & KONTRAK PERILAKU SISWA")));
    add(body, gap(2));
    add(body, numberLine(field(fields, "nomor_surat"), 9));
    add(body, gap(12));
    add(body, paragraph(QStringLiteral("Yang bertanda tangan di bawah ini, saya peserta didik terdaftar pada satuan pendidikan ")
                            + schoolName + QStringLiteral(":"),
                        plain(9.5), 0));
    add(body, gap(6));
    add(body, keyValueTable({{QStringLiteral("Nama Siswa"), studentName + QStringLiteral(" (") + studentClass + QStringLiteral(")"), true, true},
                             {QStringLiteral("NIS / NISN"), orDash(nis) + QStringLiteral(" / ") + orDash(nisn)},
                             {QStringLiteral("Orang Tua / Wali"), QStringLiteral("H. Sumarno")}},
                            18, 110, 9.5));
    add(body, gap(10));
    add(body, paragraph(QStringLiteral("Dengan penuh kesadaran dan tanpa paksaan dari pihak manapun, menyatakan berjanji serta "
                                       "berkomitmen dengan sungguh-sungguh untuk:"),
                        plain(9.5), 0));
    add(body, gap(6));
    // Text is built member by member because a fourth value, 1.4, is wanted here, while the text()
    // calls in these documents pass at most a string, a style and an alignment.
    add(body, box({Element{Text{field(fields, "pembuka"), plain(9), Align::Left, 1.4}}}, panel(8)));
    add(body, gap(8));
    add(body, paragraph(QStringLiteral("Apabila di kemudian hari saya melanggar kesepakatan kontrak ini, saya bersedia menerima "
                                       "sanksi konsekuensi:"),
                        plain(9.5), 0));
    add(body, gap(4));
    // The sanction is set apart by colour: bold amber text on a pale amber fill with a stronger
    // 0.8 border.
    add(body, box({text(field(fields, "penutup"), bold(9, kWarningText))}, panel(7, kWarningFill, 0.8, kWarningBorder)));
    return finishDocument(std::move(f), service, 22);
}

// ---------------------------------------------------------------------------------------------------------
// Registers and reports

Document CounselorPrintService::generateJurnalAbkinPdf(const ApiService& service, const Fields& fields,
                                                       const QString& studentName, const QString& studentClass)
{
    Frame f = startDocument(service, QStringLiteral("Jurnal Harian BK Standar ABKIN"), kJournalFormat);
    Column& body = f.document.body;
    // Read once, so the academic year and all dates in the table rest on the same day even if
    // midnight passes while the table is built.
    const QDate today = Clock::now().date();
    add(body, heading(QStringLiteral("JURNAL PELAKSANAAN PELAYANAN BIMBINGAN DAN KONSELING (STANDAR ABKIN)"), 11));
    add(body, gap(3));
    add(body, text(academicYearLine(today.year()), plain(9, kDarkGrey), Align::Center));
    add(body, gap(12));
    // The fixed columns add up to 24 + 70 + 110 + 80 + 85 + 40 = 409 points, and the two
    // description columns share the rest equally; in a body 772 points wide each would get (772 -
    // 409) / 2 = 181.5. Widths, alignments, header titles and the cells of each row all number
    // eight, so a new column has to be added to every one of them.
    GridSpec spec{8.5, 8, 5, 4,
                  {{Sizing::Fixed, 24}, {Sizing::Fixed, 70}, {Sizing::Fixed, 110}, {Sizing::Fixed, 80},
                   {Sizing::Fixed, 85}, {Sizing::Flex, 2}, {Sizing::Flex, 2}, {Sizing::Fixed, 40}},
                  {Align::Center, Align::Left, Align::Left, Align::Left, Align::Left, Align::Left, Align::Left, Align::Center}};
    add(body,
        gridTable(spec,
                  {QStringLiteral("No"), QStringLiteral("Hari/Tanggal"), QStringLiteral("Sasaran Siswa/Kelas"),
                   QStringLiteral("Bidang"), QStringLiteral("Fungsi Layanan"), QStringLiteral("Uraian Kegiatan"),
                   QStringLiteral("Hasil & Tindak Lanjut"), QStringLiteral("Paraf")},
                  {{QStringLiteral("1"), journalDate(today), studentName + QStringLiteral(" (") + studentClass + QStringLiteral(")"),
                    QStringLiteral("Belajar & Karir"), QStringLiteral("Pengembangan"), field(fields, "pembuka"),
                    field(fields, "penutup"), QStringLiteral("OK")},
                   {QStringLiteral("2"), journalDate(today.addDays(-2)), QStringLiteral("Raka Pratama (8B)"),
                    QStringLiteral("Sosial/Pribadi"), QStringLiteral("Pencegahan"),
                    QStringLiteral("Konseling kedisiplinan dan pembiasaan hadir tepat waktu sebelum jam pertama."),
                    QStringLiteral("Telah dibuat kesepakatan pembinaan dan koordinasi dengan wali kelas."), QStringLiteral("OK")},
                   {QStringLiteral("3"), journalDate(today.addDays(-5)), QStringLiteral("Sinta Lestari (9A)"),
                    QStringLiteral("Peminatan Karir"), QStringLiteral("Pemahaman"),
                    QStringLiteral("Eksplorasi minat studi lanjut SMA/SMK berbasis inventori Holland RIASEC."),
                    QStringLiteral("Siswa mantap memilih jalur vokasi kejuruan Farmasi & Komputer."), QStringLiteral("OK")}}));
    return finishDocument(std::move(f), service, 24);
}

Document CounselorPrintService::generateBukuIndukPdf(const ApiService& service, const Fields& fields,
                                                     const QString& studentName, const QString& studentClass,
                                                     const QString& nis, const QString& nisn)
{
    Frame f = startDocument(service, QStringLiteral("Buku Induk Kasus BK - ") + studentName, kRecordFormat);
    Column& body = f.document.body;
    add(body, heading(QStringLiteral("BUKU INDUK PEMBINAAN KASUS SISWA (KUMULATIF)")));
    add(body, gap(12));
    add(body, box({twoColumns(lines({text(QStringLiteral("Nama Siswa: ") + studentName, bold(9.5)),
                                     text(QStringLiteral("Kelas / Rombel: ") + studentClass, plain(9)),
                                     text(QStringLiteral("NIS / NISN: ") + orDash(nis) + QStringLiteral(" / ") + orDash(nisn), plain(9))},
                                    2),
                              lines({text(QStringLiteral("Orang Tua/Wali: H. Sumarno"), plain(9)),
                                     text(QStringLiteral("Status Bimbingan: Terbimbing Aktif"), bold(9, kGreen)),
                                     text(QStringLiteral("Alamat: Desa Sorenda, Kab. Karusemba"), plain(8.5))},
                                    2))},
                  identityPanel(9)));
    add(body, gap(14));
    add(body, text(QStringLiteral("Riwayat Permasalahan & Pembinaan Kasus Konseling:"), bold(9.5)));
    add(body, gap(6));
    // The empty braces leave the column list empty, so the widths follow the content. The
    // alignments still go by position: number, date and status are centred, and the three text
    // columns are left aligned.
    GridSpec spec{8.5, 8, 6, 4, {}, {Align::Center, Align::Center, Align::Left, Align::Left, Align::Left, Align::Center}};
    add(body, gridTable(spec,
                        {QStringLiteral("No"), QStringLiteral("Tanggal"), QStringLiteral("Bidang"),
                         QStringLiteral("Uraian Masalah / Gejala"), QStringLiteral("Bentuk Penanganan"), QStringLiteral("Status")},
                        {{QStringLiteral("1"), QStringLiteral("02/10/2026"), QStringLiteral("Akademik"),
                          QStringLiteral("Penurunan motivasi belajar matematika dan sering melamun di kelas."),
                          QStringLiteral("Konseling Individual (Sesi 1), asesmen diagnostik gaya belajar."), QStringLiteral("Selesai")},
                         {QStringLiteral("2"), QStringLiteral("08/10/2026"), QStringLiteral("Karir"),
                          QStringLiteral("Konsultasi peminatan penjurusan lanjutan dan analisis bakat RIASEC."),
                          QStringLiteral("Bimbingan Karir & inventori peminatan, rekomendasi penjurusan MIPA."),
                          QStringLiteral("Terbimbing")}}));
    add(body, gap(12));
    add(body, text(QStringLiteral("Catatan & Kesimpulan Konselor Sekolah:"), bold(9.5)));
    add(body, gap(4));
    // "penutup" is the one form value this register prints; it serves as the counsellor's closing
    // note.
    add(body, box({Element{Text{field(fields, "penutup"), plain(8.5), Align::Left, 1.3}}}, panel(8)));
    return finishDocument(std::move(f), service, 26);
}

Document CounselorPrintService::generateRekapSemesterPdf(const ApiService& service, const Fields& fields)
{
    Frame f = startDocument(service, QStringLiteral("Rekapitulasi Layanan BK Semesteran"), kRecordFormat);
    Column& body = f.document.body;
    add(body, heading(QStringLiteral("LAPORAN REKAPITULASI KASUS & LAYANAN BK SEMESTERAN")));
    add(body, gap(2));
    add(body, text(academicYearLine(Clock::now().date().year()), plain(9, kDarkGrey), Align::Center));
    add(body, gap(12));
    add(body, text(QStringLiteral("I. Ringkasan Kasus Berdasarkan Bidang Bimbingan:"), bold(9.5)));
    add(body, gap(6));
    GridSpec figures{8.5, 8, 6, 4, {}, {Align::Center, Align::Left, Align::Center, Align::Center, Align::Center, Align::Center}};
    // The total row is written out, not calculated, so it has to be changed together with the rows
    // above it. In each row the cases received equal those in process plus those completed, as in
    // 14 = 2 + 12, and the percentage is completed over received: 12 / 14 gives 85.7, and 43 / 50
    // gives 86.0 for the total.
    add(body, gridTable(figures,
                        {QStringLiteral("No"), QStringLiteral("Bidang Layanan"), QStringLiteral("Kasus Masuk"),
                         QStringLiteral("Dalam Proses"), QStringLiteral("Selesai Dibina"), QStringLiteral("Persentase (%)")},
                        {{"1", "Bimbingan Belajar & Akademik", "14", "2", "12", "85.7 %"},
                         {"2", "Bimbingan Pribadi (Sosioemosional)", "8", "1", "7", "87.5 %"},
                         {"3", "Bimbingan Sosial (Teman Sebaya)", "6", "1", "5", "83.3 %"},
                         {"4", "Bimbingan Karir & Orientasi Lulusan", "22", "3", "19", "86.4 %"},
                         {"", "TOTAL KESELURUHAN", "50", "7", "43", "86.0 %"}}));
    add(body, gap(12));
    add(body, text(QStringLiteral("II. Rekapitulasi Tindakan Lanjutan:"), bold(9.5)));
    add(body, gap(6));
    // A separate spec, since this table has four columns and its last one is left aligned text;
    // the six alignments of `figures` would centre it.
    GridSpec actions{8.5, 8, 6, 4, {}, {Align::Center, Align::Left, Align::Center, Align::Left}};
    add(body, gridTable(actions,
                        {QStringLiteral("No"), QStringLiteral("Bentuk Tindakan Khusus"), QStringLiteral("Frekuensi"),
                         QStringLiteral("Keterangan")},
                        {{"1", "Surat Panggilan Orang Tua / Wali (SP)", "12 kali", "Koordinasi dan komitmen pembinaan"},
                         {"2", "Kunjungan Rumah (Home Visit)", "4 kali", "Observasi kondisi lingkungan keluarga"},
                         {"3", "Rujukan Masuk Guru Mapel / Wali Kelas", "18 siswa", "Tindak lanjut absensi dan nilai"}}));
    add(body, gap(10));
    add(body, text(QStringLiteral("III. Rekomendasi Semester Depan:"), bold(9.5)));
    add(body, gap(4));
    add(body, box({Element{Text{field(fields, "penutup"), plain(8.5), Align::Left, 1.3}}}, panel(7)));
    return finishDocument(std::move(f), service, 22);
}

Document CounselorPrintService::generateBukuSakuPdf(const ApiService& service, const QString& studentName,
                                                    const QString& studentClass, const QString& nis, const QString& nisn)
{
    // This document takes no form fields: its variable content comes from the student arguments,
    // the letterhead record and the counsellor's name.
    Frame f = startDocument(service, QStringLiteral("Buku Saku Disiplin - ") + studentName, kSummonsFormat);
    Column& body = f.document.body;
    add(body, heading(QStringLiteral("BUKU SAKU KEDISIPLINAN & RIWAYAT POIN SISWA")));
    add(body, gap(12));
    add(body, box({twoColumns(lines({text(QStringLiteral("Nama: ") + studentName, bold(10)),
                                     text(QStringLiteral("Kelas: ") + studentClass, plain(9.5))},
                                    2),
                              lines({text(QStringLiteral("NIS: ") + orDash(nis) + QStringLiteral(" / NISN: ") + orDash(nisn), plain(9.5)),
                                     text(QStringLiteral("Status Disiplin: Terpantau Baik"), bold(9.5, kGreen))},
                                    2))},
                  identityPanel(10)));
    add(body, gap(14));
    add(body, text(QStringLiteral("Catatan Riwayat Tata Tertib & Bimbingan:"), bold(10)));
    add(body, gap(6));
    // Half a point larger than the tables of the other documents, for both header and cells. The
    // six alignments match the six titles in order, with points and status centred.
    GridSpec spec{9, 8.5, 6, 4, {}, {Align::Center, Align::Center, Align::Left, Align::Left, Align::Center, Align::Center}};
    add(body, gridTable(spec,
                        {QStringLiteral("No"), QStringLiteral("Tanggal"), QStringLiteral("Uraian Pelanggaran / Prestasi"),
                         QStringLiteral("Kategori"), QStringLiteral("Poin"), QStringLiteral("Status")},
                        {{"1", "01/10/2026", "Konsultasi Perencanaan Studi & Minat Bakat", "Bimbingan", "0", "Selesai"},
                         {"2", "05/10/2026", "Terlambat Masuk Sekolah Pukul 07.20", "Kedisiplinan", "-5", "Dibina"},
                         {"3", "08/10/2026", "Juara 2 Lomba Tahfidz Tingkat Gugus", "Prestasi", "+20", "Diapresiasi"}}));
    return finishDocument(std::move(f), service, 36);
}
