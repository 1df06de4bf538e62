/*
 * Keeps the choices behind the reports tab (document type, its editable record, target student,
 * formatting) and turns them into a printable document. A chosen type loads its saved record;
 * building a document then parses the selected student label back into name, class and numbers,
 * fills the record's tags with them and hands the result to the generator for that type. Setters
 * store the value first and then emit changed(), so listeners read the new state. When stored data
 * changes, refreshStudents() and followSavedTemplate() have to be called to catch up; both compare
 * with what was last read and do little when nothing moved. The static rules at the end work on
 * their arguments rather than on this object's state.
 */
#include "ribbon_reports_view_state.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "utils/clock.h"
#include "utils/indonesian_date.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>

using LetterTemplates::Record;
using LetterTemplates::StoreOutcome;

namespace {

// The stored students without copying the collection (it holds thousands of records).
const Json& storedStudents(const ApiService& api)
{
    // The empty array is static because the function returns a reference, which has to outlive the
    // call when the stored value is not an array.
    static const Json none = Json::array();
    const Json& students = api.store().value("students");
    return students.is_array() ? students : none;
}

// "name (class)" of a student or an at-risk row, the name from the first of the keys that holds one.
QString studentLabel(const Json& record, std::initializer_list<std::string_view> nameKeys)
{
    // A record without a name or class still gets a label, "Siswa (-)" when both are missing.
    // parseStudentData() takes this "name (class)" form apart again, so the two have to change
    // together.
    return json::qs(json::firstText(record, nameKeys, "Siswa")) + QStringLiteral(" (") +
           json::qs(json::firstText(record, {"class_name"}, "-")) + QLatin1Char(')');
}

// A missing key, a null and a value that json::textOf() cannot turn into text all come out as "-",
// so the caller needs no check of its own.
QString textOrDash(const Json& record, const char* key)
{
    auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return QStringLiteral("-");
    const std::optional<std::string> text = json::textOf(*it);
    return text ? json::qs(*text) : QStringLiteral("-");
}

} // namespace

const QList<double>& RibbonReportsViewState::fontSizes()
{
    static const QList<double> sizes{10, 11, 12, 14};
    return sizes;
}

const QStringList& RibbonReportsViewState::fontFamilies()
{
    static const QStringList families{QStringLiteral("Times New Roman"), QStringLiteral("Segoe UI"),
                                      QStringLiteral("Georgia"), QStringLiteral("Arial")};
    return families;
}

RibbonReportsViewState::RibbonReportsViewState(ApiService& api, QObject* parent) : QObject(parent), _api(api)
{
    // The first type shows what the counselor saved for it, as any type chosen later does.
    _loadSavedTemplateForCurrent();
}

void RibbonReportsViewState::setEditorMode(bool editor)
{
    _isEditorMode = editor;
    emit changed();
}

// The font family and size belong to the record, so they go along when the template is saved and
// are replaced when another is loaded. Bold, italic, underline and alignment are members of this
// object, which loading a record leaves as they are.
void RibbonReportsViewState::setFontFamily(const QString& family)
{
    _record.fontFamily = family;
    emit changed();
}

void RibbonReportsViewState::setFontSize(double size)
{
    _record.fontSize = size;
    emit changed();
}

void RibbonReportsViewState::setBold(bool on)
{
    _isBold = on;
    emit changed();
}

void RibbonReportsViewState::setItalic(bool on)
{
    _isItalic = on;
    emit changed();
}

void RibbonReportsViewState::setUnderline(bool on)
{
    _isUnderline = on;
    emit changed();
}

void RibbonReportsViewState::setTextAlign(TextAlign align)
{
    _textAlign = align;
    emit changed();
}

void RibbonReportsViewState::setSelectedStudentLabel(const QString& label)
{
    // A label that is not in the current list is ignored without a signal, so the selection stays
    // on one the picker can show.
    if (!_labels.contains(label))
        return;
    _selectedStudentLabel = label;
    emit changed();
}

// An unknown key changes nothing and emits nothing. The key has to be set before the load, which
// reads _selectedTemplate. The load replaces the record, including edits not yet saved, and emits
// recordLoaded() ahead of changed().
void RibbonReportsViewState::setTemplate(const QString& key)
{
    if (!LetterTemplates::isTemplateKey(key))
        return;
    _selectedTemplate = key;
    // Tags go to the opening paragraph again, which every type shows, until a field is tapped.
    _activeField = Pembuka;
    _loadSavedTemplateForCurrent();
    emit changed();
}

void RibbonReportsViewState::_loadSavedTemplateForCurrent()
{
    // The stored text is kept beside the parsed record so that followSavedTemplate() can tell
    // cheaply whether the store has moved on. Both have to be read for the same key.
    _loadedSavedText = _api.getLetterTemplate(_selectedTemplate);
    _record = LetterTemplates::loadTemplateRecord(_api, _selectedTemplate);
    emit recordLoaded();
}

// Returns true only when the shown record was replaced. Equal stored text ends the check before
// any parsing; differing text is remembered even if it parses to the record already shown, so the
// next call stops at the first comparison.
bool RibbonReportsViewState::followSavedTemplate()
{
    std::optional<QString> saved = _api.getLetterTemplate(_selectedTemplate);
    if (saved == _loadedSavedText)
        return false;
    _loadedSavedText = std::move(saved);
    // The counselor's own save comes back as the record already shown: nothing to reload.
    LetterTemplates::Record record = LetterTemplates::loadTemplateRecord(_api, _selectedTemplate);
    if (record == _record)
        return false;
    _record = std::move(record);
    emit recordLoaded();
    emit changed();
    return true;
}

QCoro::Task<StoreOutcome> RibbonReportsViewState::_saveCurrentTemplate()
{
    // The view can be closed while the save is awaited, which destroys this object. The guard is a
    // local of the coroutine and can still be read then; no member may be touched before it has
    // been checked.
    QPointer<RibbonReportsViewState> self(this);
    const StoreOutcome outcome =
        co_await LetterTemplates::saveTemplateRecord(_api, _selectedTemplate, _record);
    if (!self)
        co_return StoreOutcome{false, QStringLiteral("tampilan sudah ditutup")};
    co_return outcome;
}

QCoro::Task<StoreOutcome> RibbonReportsViewState::_resetCurrentTemplate()
{
    QPointer<RibbonReportsViewState> self(this);
    // The key is copied because setTemplate() may select another type while the reset is awaited.
    const QString key = _selectedTemplate;
    const StoreOutcome outcome = co_await LetterTemplates::resetTemplateRecord(_api, key);
    if (!self)
        co_return StoreOutcome{false, QStringLiteral("tampilan sudah ditutup")};
    // Reloads the type selected at this moment, which may differ from the one reset, and does so
    // whatever the outcome says. The record shown then comes from the store again, not from edits
    // held here.
    _loadSavedTemplateForCurrent();
    emit changed();
    co_return outcome;
}

// Rebuilds the labels only when the revision of the students or of the at-risk list has moved, and
// returns whether the labels differ. It emits no signal, so the caller has to redraw on true.
bool RibbonReportsViewState::refreshStudents()
{
    const std::pair<quint64, quint64> readAt{_api.store().revision("students"),
                                             _api.store().revision("at_risk")};
    if (_labelsReadAt == readAt)
        return false;
    _labelsReadAt = readAt;
    const Json& students = storedStudents(_api);
    // The two sources are tried in separate calls, each with the other left empty, to learn which
    // one supplied the labels. matchingStudentRows() needs that to index the same records.
    QStringList labels = studentLabels(students, Json::array());
    _labelsFromAtRisk = labels.isEmpty();
    if (_labelsFromAtRisk)
        labels = studentLabels(Json::array(), _api.atRiskList());
    const bool labelsChanged = labels != _labels;
    _labels = std::move(labels);
    // A record's NIS may have changed under an unchanged label.
    _search.reset();
    // Has to follow the new labels: a selection that vanished from the list moves to its first
    // entry, or to none when the list is empty.
    _selectedStudentLabel = resolveSelectedLabel(_labels, _selectedStudentLabel);
    return labelsChanged;
}

// Returns rows of the label list for the records that match the text, in the order the index gives
// them. The index is built on the first search after a refresh and reused until refreshStudents()
// drops it, so typing does not rebuild it for each letter.
std::vector<int> RibbonReportsViewState::matchingStudentRows(const QString& text)
{
    if (!_search) {
        _search = std::make_unique<StudentSearch>();
        // The records behind the labels, read as the picker reads students; at-risk rows carry the name
        // under "name".
        Json atRiskRecords;
        if (_labelsFromAtRisk) {
            atRiskRecords = Json::array();
            json::forEachObject(_api.atRiskList(), [&](const Json& r) {
                Json record = Json::object();
                // Each pair is the key in the at-risk row and the key in the copy. A key missing
                // from the row stays missing, so the label computed from the copy equals the one
                // in the list.
                static constexpr const char* kKeys[][2] = {
                    {"name", "full_name"}, {"nis", "nis"}, {"class_name", "class_name"}};
                for (const auto& key : kKeys) {
                    if (auto it = r.find(key[0]); it != r.end())
                        record[key[1]] = *it;
                }
                atRiskRecords.push_back(std::move(record));
            });
        }
        const Json& records = _labelsFromAtRisk ? atRiskRecords : storedStudents(_api);
        QHash<QString, int> rowOfLabel;
        rowOfLabel.reserve(_labels.size());
        for (int row = 0; row < _labels.size(); ++row)
            rowOfLabel.insert(_labels[row], row);
        _search->index = StudentIndex(records);
        // One slot per record, at the record's position in the array, holding its label row. It
        // stays -1 for entries that are not objects and for labels not in the list.
        _search->rowOfPosition.assign(records.is_array() ? records.size() : 0, -1);
        for (size_t i = 0; i < _search->rowOfPosition.size(); ++i) {
            const Json& r = records[i];
            if (!r.is_object())
                continue;
            _search->rowOfPosition[i] = rowOfLabel.value(studentLabel(r, {"full_name", "name"}), -1);
        }
    }
    std::vector<int> rows;
    for (int position : _search->index.match(text)) {
        const int row = position >= 0 && size_t(position) < _search->rowOfPosition.size()
                            ? _search->rowOfPosition[size_t(position)]
                            : -1;
        // Records with the same name and class share one label, so several matches can lead to one
        // row. If positions 0 and 3 both map to row 0, the result holds 0 once.
        if (row >= 0 && std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    }
    return rows;
}

RibbonReportsViewState::StudentData RibbonReportsViewState::_getParsedStudentData() const
{
    return parseStudentData(_selectedStudentLabel, storedStudents(_api));
}

// The names for the tags come from the letterhead, with its fallbacks already applied. The
// defaults are built afresh for the selected type and the school's current letterhead, and are
// passed to fillTags() beside the edited fields.
CounselorPrintService::Fields RibbonReportsViewState::pageFields(const StudentData& student) const
{
    const Letterhead h = letterhead();
    const LetterTemplates::TagValues values{student.name, student.className, h.headmasterName,
                                            h.headmasterNip};
    const CounselorPrintService::Fields defaults =
        LetterTemplates::recordFromDefaults(
            LetterTemplates::_getDefaultFieldsForTemplate(_selectedTemplate, _api.schoolKop()))
            .toFields();
    return LetterTemplates::fillTags(generatorFields(), defaults, values);
}

QStringList RibbonReportsViewState::unfilledTags(const StudentData& student) const
{
    const CounselorPrintService::Fields page = pageFields(student);
    QStringList texts;
    // Only fields that the type shows are checked, so a tag left in a field hidden for this type
    // gives no warning the counselor could not act on.
    for (Field f : shownFields(_selectedTemplate))
        texts << page.value(QString::fromLatin1(LetterTemplates::kTextKeys[size_t(f)]));
    return LetterTemplates::unfilledTags(texts);
}

// The generators take different arguments: the semester recap takes no student and the journal no
// student numbers. The last call serves whichever key none of the comparisons matched, so a new
// type needs its own branch before it.
doc::Document RibbonReportsViewState::_generatePdfForCurrentTemplate(const StudentData& s) const
{
    const CounselorPrintService::Fields fields = pageFields(s);
    using P = CounselorPrintService;
    const QString& key = _selectedTemplate;
    if (key == QLatin1String("surat_panggilan"))
        return P::generateSuratPanggilanPdf(_api, fields, s.name, s.className, s.nis, s.nisn);
    if (key == QLatin1String("berita_acara"))
        return P::generateBeritaAcaraPdf(_api, fields, s.name, s.className, s.nis, s.nisn);
    if (key == QLatin1String("kontrak_perilaku"))
        return P::generateKontrakPerilakuPdf(_api, fields, s.name, s.className, s.nis, s.nisn);
    if (key == QLatin1String("jurnal_abkin"))
        return P::generateJurnalAbkinPdf(_api, fields, s.name, s.className);
    if (key == QLatin1String("buku_induk"))
        return P::generateBukuIndukPdf(_api, fields, s.name, s.className, s.nis, s.nisn);
    if (key == QLatin1String("rekap_semester"))
        return P::generateRekapSemesterPdf(_api, fields);
    return P::generateBukuSakuPdf(_api, s.name, s.className, s.nis, s.nisn);
}

RibbonReportsViewState::Letterhead RibbonReportsViewState::letterhead() const
{
    using P = CounselorPrintService;
    const Json kop = _api.schoolKop();
    Letterhead h;
    // Two spellings of the key are passed for each of the first two lines. These lines and the
    // school name are put in capitals; the address and the headmaster's details keep their case.
    h.line1 = P::kopText(kop, {"kop_line_1", "kop_line1"}, QStringLiteral("PEMERINTAH KABUPATEN KARUSEMBA"))
                  .toUpper();
    h.line2 = P::kopText(kop, {"kop_line_2", "kop_line2"}, QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN"))
                  .toUpper();
    h.schoolName = P::kopText(kop, {"school_name"}, QStringLiteral("SMP NEGERI 3 SORENDA")).toUpper();
    h.address = P::kopText(kop, {"address"}, QString::fromLatin1(kPlaceholderAddress));
    h.headmasterName = P::kopText(kop, {"headmaster_name"}, QStringLiteral("Marta Lirenda, S.Pd."));
    h.headmasterNip = P::kopText(kop, {"headmaster_nip"}, QStringLiteral("19771212200412"));
    // The date is read from the clock on each call, so a document built the next day carries that
    // day's date.
    h.signingPlaceAndDate = P::signingPlace(kop) + QStringLiteral(", ") + indonesianDate(Clock::now().date());
    return h;
}

QStringList RibbonReportsViewState::identityLines() const
{
    const Letterhead h = letterhead();
    return {QStringLiteral("Kepala Sekolah: ") + h.headmasterName, QStringLiteral("NIP: ") + h.headmasterNip,
            QStringLiteral("Konselor: ") + _api.counselorName(),
            QStringLiteral("NIP: ") + _api.counselorNip(), QStringLiteral("Kop: ") + h.schoolName};
}

// ---------------------------------------------------------------------------------------------------------
// Rules

QStringList RibbonReportsViewState::studentLabels(const Json& students, const Json& atRisk)
{
    // Labels keep the order of the records, and a repeated one is added only at its first place.
    // The set makes that check quick for thousands of students, where searching the list each time
    // would slow down as it grows.
    QStringList labels;
    QSet<QString> seen;
    auto add = [&](const QString& label) {
        if (!seen.contains(label)) {
            seen.insert(label);
            labels << label;
        }
    };
    json::forEachObject(students, [&](const Json& s) { add(studentLabel(s, {"full_name", "name"})); });
    // The at-risk rows are a fallback for when the students give no label at all; the two sources
    // are never mixed.
    if (!labels.isEmpty())
        return labels;
    json::forEachObject(atRisk, [&](const Json& r) { add(studentLabel(r, {"name"})); });
    return labels;
}

std::optional<QString> RibbonReportsViewState::resolveSelectedLabel(const QStringList& labels,
                                                                    const std::optional<QString>& current)
{
    // Without labels the documents use the sample student, also after the stored students are gone.
    if (labels.isEmpty())
        return std::nullopt;
    if (current && labels.contains(*current))
        return current;
    return labels.first();
}

RibbonReportsViewState::StudentData
RibbonReportsViewState::parseStudentData(const std::optional<QString>& label, const Json& students)
{
    const QString text = label ? *label : QString::fromLatin1(kSampleStudentLabel);
    StudentData out;
    // The last ")" and the "(" that opens it, brackets inside the class counted.
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    qsizetype open = -1;
    // Scans back from the last ")" and counts nested pairs. In "Budi (VII (A))" that bracket is at
    // 13; the ")" at 12 raises the depth to 1, the "(" at 10 brings it back to 0, and the "(" at 5
    // is the match. The name becomes "Budi" and the class "VII (A)".
    for (qsizetype i = close - 1, depth = 0; close > 0 && i >= 0; --i) {
        if (text[i] == QLatin1Char(')')) {
            ++depth;
        } else if (text[i] == QLatin1Char('(')) {
            if (depth == 0) {
                open = i;
                break;
            }
            --depth;
        }
    }
    if (open >= 0 && close > open) {
        out.name = text.left(open).trimmed();
        out.className = text.mid(open + 1, close - open - 1).trimmed();
    } else {
        // Without a matching pair of brackets the whole text is the name, and the class is the
        // sample one.
        out.name = text;
        out.className = QString::fromLatin1(kSampleStudentClass);
    }
    // Both numbers stay "-" unless a stored record has the wanted name. The comparison ignores
    // case and outer spaces, and the first match ends the search.
    out.nis = out.nisn = QStringLiteral("-");
    const QString wanted = out.name.toLower().trimmed();
    if (students.is_array())
        for (const Json& s : students) {
            if (!s.is_object())
                continue;
            const QString name = json::qs(json::firstText(s, {"full_name", "name"}, ""));
            if (name.toLower().trimmed() == wanted) {
                out.nis = textOrDash(s, "nis");
                out.nisn = textOrDash(s, "nisn");
                break;
            }
        }
    return out;
}

QString RibbonReportsViewState::pdfBaseName(const QString& key, const QString& studentName)
{
    return LetterTemplates::titleOf(key) + QLatin1Char('_') + studentName;
}

QString RibbonReportsViewState::printJobName(const QString& key, const QString& studentName)
{
    return LetterTemplates::titleOf(key) + QStringLiteral(" - ") + studentName;
}

// Lists the fields a type shows, in order. unfilledTags() relies on it too, so a field added to a
// type has to be listed here for its tags to be checked. Types without their own branch get just
// the number, title, opening and closing.
QList<RibbonReportsViewState::Field> RibbonReportsViewState::shownFields(const QString& key)
{
    if (key == QLatin1String("surat_panggilan"))
        return {NomorSurat, JudulSurat, Pembuka, HariTanggal, Waktu, Tempat, Keperluan, Penutup};
    if (key == QLatin1String("berita_acara"))
        return {NomorSurat, JudulSurat, Pembuka, HariTanggal, Waktu, Tempat, Penutup};
    if (key == QLatin1String("jurnal_abkin"))
        return {NomorSurat, JudulSurat, Pembuka, HariTanggal, Keperluan, Penutup};
    return {NomorSurat, JudulSurat, Pembuka, Penutup};
}

std::optional<QImage> RibbonReportsViewState::onScreenLogo(const std::optional<QString>& base64,
                                                           const QString& resourcePath)
{
    if (base64 && !base64->isEmpty()) {
        QString data = *base64;
        // A data URL carries a prefix such as "data:image/png;base64," before the content. Base64
        // has no comma, so whatever follows the last one is the data; text without a comma is used
        // whole.
        const qsizetype comma = data.lastIndexOf(QLatin1Char(','));
        if (comma >= 0)
            data = data.mid(comma + 1);
        const auto decoded =
            QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && !decoded.decoded.isEmpty()) {
            QImage image;
            if (image.loadFromData(decoded.decoded))
                return image;
        }
    }
    // Text that is not Base64, no bytes, or bytes that are no image: the school's resource image.
    QImage resource(QStringLiteral(":/") + resourcePath);
    // An empty result means that neither source gave an image, so the caller has to cope with
    // having no logo.
    if (resource.isNull())
        return std::nullopt;
    return resource;
}
