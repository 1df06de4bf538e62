/*
 * Holds the rules and the state behind the discipline tab, with no widgets involved. The free
 * functions read loosely shaped JSON rows, grade point totals, supply the fixed rule and sanction
 * tables, and turn a filled-in point form into a record to save. The state object keeps the full
 * at-risk list beside the filtered one. A setter that changes a filter rebuilds the matching list
 * from its source and then emits signals, while one given the current value leaves the list alone.
 * Listeners get the specific signal first and the general changed() after it.
 */
#include "ribbon_discipline_view_state.h"

#include <QRegularExpression>

namespace DisciplineRules {

// Tests the highest limit first, so a total above several limits gets the most severe level. Each
// limit is inclusive: a total equal to kSp2Points is already Sp2. Zero and negative totals end up
// as Watch.
WarningLevel warningLevel(qint64 total)
{
    if (total >= kSp3Points)
        return WarningLevel::Sp3;
    if (total >= kSp2Points)
        return WarningLevel::Sp2;
    if (total >= kSp1Points)
        return WarningLevel::Sp1;
    return WarningLevel::Watch;
}

QString warningLabel(WarningLevel level)
{
    switch (level) {
    case WarningLevel::Sp3:
        return QStringLiteral("Siaga Merah (SP-3)");
    case WarningLevel::Sp2:
        return QStringLiteral("Peringatan (SP-2)");
    case WarningLevel::Sp1:
        return QStringLiteral("Waspada (SP-1)");
    // Watch leaves the switch and shares the final return, which also covers a value outside the
    // enum. Without a default case, compilers can still warn when a new level isn't handled here.
    case WarningLevel::Watch:
        break;
    }
    return QStringLiteral("Pantauan Awal");
}

Tone warningTone(WarningLevel level)
{
    switch (level) {
    case WarningLevel::Sp3:
        return Tone::Red;
    case WarningLevel::Sp2:
        return Tone::DeepOrange;
    case WarningLevel::Sp1:
        return Tone::Amber;
    case WarningLevel::Watch:
        break;
    }
    return Tone::Purple;
}

namespace {

// The value of the first key that holds a non-null value.
const Json* firstPresent(const Json& row, std::initializer_list<const char*> keys)
{
    // The returned pointer refers into row, so it is valid only while row lives unchanged.
    // Anything but an object gives null, so callers needn't check the type first.
    if (!row.is_object())
        return nullptr;
    for (const char* key : keys)
        if (auto it = row.find(key); it != row.end() && !it->is_null())
            return &*it;
    return nullptr;
}

// A missing key and a stored null look the same to the caller; any other value is copied out with
// its type kept, so a text id stays text.
Json valueOrNull(const Json& row, const char* key)
{
    const Json* value = firstPresent(row, {key});
    return value ? *value : Json(nullptr);
}

} // namespace

// A null total_points falls through to points, but one that is present and can't be read as a
// number doesn't: it counts as 0. For example, {"total_points": null, "points": 40} is read from
// points.
qint64 totalPoints(const Json& row)
{
    const Json* value = firstPresent(row, {"total_points", "points"});
    return value ? json::roundedNumber(*value).value_or(0) : 0;
}

QString rowName(const Json& row)
{
    return json::qs(json::firstText(row, {"name"}, "Siswa"));
}

QString rowClass(const Json& row)
{
    return json::qs(json::firstText(row, {"class_name", "class"}, "-"));
}

// Differs from rowClass only in its fallback: empty text instead of "-", so typing "-" in the
// search doesn't bring up the rows that have no class.
QString rowSearchClass(const Json& row)
{
    return json::qs(json::firstText(row, {"class_name", "class"}, ""));
}

// Gives no value when the id is missing, null or not readable as a whole number. setAtRisk keeps
// the raw value next to it, so such an id isn't lost.
std::optional<qint64> rowStudentId(const Json& row)
{
    const Json* id = firstPresent(row, {"student_id"});
    return id ? json::wholeNumber(*id) : std::nullopt;
}

QString totalLine(qint64 total)
{
    return QStringLiteral("Akumulasi Poin Pelanggaran: %1 Poin").arg(total);
}

QString thresholdChipText(int threshold)
{
    return QStringLiteral("Filter: ≥ %1 Poin").arg(threshold);
}

// Built on the first call and shared afterwards, so the returned reference stays valid for the
// rest of the run. Points are positive for rewards too; the kind of a rule has to come from
// isViolation(), not from the sign.
const std::vector<Rule>& ruleCatalog()
{
    static const std::vector<Rule> rules = {
        {QStringLiteral("VIO-K-01"), QStringLiteral("Kelakuan"), QStringLiteral("Berkelahi / tawuran antar pelajar"), 75,
         QStringLiteral("Pelanggaran Berat")},
        {QStringLiteral("VIO-K-02"), QStringLiteral("Kelakuan"), QStringLiteral("Membawa/merokok di lingkungan sekolah"), 40,
         QStringLiteral("Pelanggaran Sedang")},
        {QStringLiteral("VIO-J-01"), QStringLiteral("Kerajinan"),
         QStringLiteral("Membolos / meninggalkan jam pelajaran tanpa izin"), 20, QStringLiteral("Pelanggaran Sedang")},
        {QStringLiteral("VIO-J-02"), QStringLiteral("Kerajinan"), QStringLiteral("Terlambat hadir ke sekolah (> 15 menit)"), 5,
         QStringLiteral("Pelanggaran Ringan")},
        {QStringLiteral("VIO-R-01"), QStringLiteral("Kerapian"),
         QStringLiteral("Seragam tidak sesuai ketentuan / tidak beratribut"), 5, QStringLiteral("Pelanggaran Ringan")},
        {QStringLiteral("REW-P-01"), QStringLiteral("Prestasi"), QStringLiteral("Juara 1 Lomba Tingkat Provinsi / Nasional"), 50,
         QStringLiteral("Penghargaan Prestasi")},
        {QStringLiteral("REW-P-02"), QStringLiteral("Prestasi"), QStringLiteral("Pengurus OSIS / MPK Aktif & Teladan"), 20,
         QStringLiteral("Penghargaan Karakter")},
        {QStringLiteral("REW-K-01"), QStringLiteral("Karakter"), QStringLiteral("Menyerahkan barang temuan ke pihak sekolah"), 10,
         QStringLiteral("Penghargaan Kejujuran")},
    };
    return rules;
}

// A case-insensitive partial match: "kela" finds Kelakuan, while "kera" finds both Kerajinan and
// Kerapian. An empty filter matches every rule, because every text contains the empty one.
bool ruleMatches(const Rule& rule, const QString& categoryFilter)
{
    if (categoryFilter == kAllCategories)
        return true;
    return rule.category.toLower().contains(categoryFilter.toLower());
}

QString rulePill(const Rule& rule)
{
    // Both kinds get a plus sign, so only the word tells them apart: "+75 Poin" for a violation,
    // "+50 Reward" for a reward.
    return QStringLiteral("+%1 %2").arg(rule.points).arg(rule.isViolation() ? QStringLiteral("Poin") : QStringLiteral("Reward"));
}

QString ruleDetail(const Rule& rule)
{
    return QStringLiteral("Kategori: ") + rule.category + QStringLiteral(" • ") + rule.type;
}

// The point ranges are display text only. warningLevel grades by the kSp constants, so a changed
// limit has to be changed in both places.
const std::vector<SanctionBand>& sanctionsMatrix()
{
    static const std::vector<SanctionBand> bands = {
        {QStringLiteral("10 - 25 Poin"), QStringLiteral("Peringatan Lisan & Bimbingan Wali Kelas"),
         QStringLiteral("Konseling preventif dan bimbingan wali kelas."), Tone::Blue},
        {QStringLiteral("26 - 49 Poin"), QStringLiteral("Surat Peringatan 1 (SP-1)"),
         QStringLiteral("Peringatan tertulis dan pemanggilan siswa ke ruang BK."), Tone::Amber},
        {QStringLiteral("50 - 74 Poin"), QStringLiteral("Surat Peringatan 2 (SP-2) & Panggilan Ortu"),
         QStringLiteral("Pemanggilan orang tua/wali ke sekolah untuk kontrak pembinaan."), Tone::DeepOrange},
        {QStringLiteral(">= 75 Poin"), QStringLiteral("Surat Peringatan 3 (SP-3) & Sidang Disiplin"),
         QStringLiteral("Skorsing pembinaan bersama kepala sekolah dan komite."), Tone::Red},
    };
    return bands;
}

DialogStart dialogStart(const StudentRef& given, const Json& students)
{
    DialogStart start{given.studentName, given.studentClass, given.studentId};
    // An id or a name is enough to keep the given student as it is. Only when both are missing is
    // a student taken from the list.
    if (given.studentId || !given.studentName.isEmpty() || !students.is_array())
        return start;
    for (const Json& s : students) {
        if (!s.is_object())
            continue;
        start.name = json::qs(json::firstText(s, {"full_name", "name"}, ""));
        start.className = json::qs(json::firstText(s, {"class_name"}, "-"));
        const Json* id = firstPresent(s, {"id"});
        start.studentId = id ? json::wholeNumber(*id) : std::nullopt;
        // Stops at the first object in the list, even if it has no name or usable id; entries that
        // aren't objects were skipped before.
        break;
    }
    return start;
}

// Text that isn't a whole number, or doesn't fit 64 bits, becomes 10: " 15 " gives 15, while ""
// and "1.5" give 10. No range is checked here; weightAcceptable does that.
qint64 weightPoints(const QString& text)
{
    bool ok = false;
    const qint64 points = text.trimmed().toLongLong(&ok);
    return ok ? points : 10;
}

bool weightAcceptable(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return true; // not a whole number: the usual 10 points
    // The text consists of digits here, so a failed conversion means overflow. It is refused,
    // since weightPoints would quietly turn such a huge number into 10.
    bool ok = false;
    const qint64 points = t.toLongLong(&ok);
    return ok && points >= -kMaxWeight && points <= kMaxWeight;
}

// Compares trimmed names and classes without regard to case. An empty class or "-" means the class
// is unknown and isn't compared. An empty name finds nobody, otherwise it would match students
// stored without a name.
std::optional<Json> uniqueStudent(const QString& name, const QString& className, const Json& students)
{
    const QString wantedName = name.trimmed();
    const QString wantedClass = className.trimmed();
    const bool checkClass = !wantedClass.isEmpty() && wantedClass != QStringLiteral("-");
    if (wantedName.isEmpty())
        return std::nullopt;
    const Json* found = nullptr;
    int matches = 0;
    json::forEachObject(students, [&](const Json& s) {
        const QString n = json::qs(json::firstText(s, {"full_name", "name"}, "")).trimmed();
        if (n.compare(wantedName, Qt::CaseInsensitive) != 0)
            return;
        if (checkClass &&
            json::qs(json::firstText(s, {"class_name"}, "")).trimmed().compare(wantedClass, Qt::CaseInsensitive) != 0)
            return;
        ++matches;
        found = &s;
    });
    // Two students of the same name are as useless as none: picking one could book points on the
    // wrong student. The match is returned as a copy, so it doesn't depend on the list afterwards.
    if (matches != 1)
        return std::nullopt;
    return *found;
}

// No value can mean no match, several matches, or a single match whose id isn't a whole number,
// such as "abc-7".
std::optional<qint64> uniqueStudentId(const QString& name, const QString& className, const Json& students)
{
    const auto student = uniqueStudent(name, className, students);
    if (!student)
        return std::nullopt;
    const Json* id = firstPresent(*student, {"id"});
    return id ? json::wholeNumber(*id) : std::nullopt;
}

// Notes are the only required input; without them nothing is returned. The other fields fall back
// to defaults: "Siswa" for the name, "-" for the class and 10 for an unreadable weight.
std::optional<PointToSave> pointToSave(const PointForm& form, const Json& students, qint64 nowMillis)
{
    PointToSave point;
    point.notes = form.notes.trimmed();
    if (point.notes.isEmpty())
        return std::nullopt;
    const QString name = form.name.trimmed();
    const QString className = form.className.trimmed();
    point.studentName = name.isEmpty() ? QStringLiteral("Siswa") : name;
    point.studentClass = className.isEmpty() ? QStringLiteral("-") : className;
    std::optional<qint64> id;
    // The form's id counts only while the name is still the one it was chosen for. Once the name
    // is edited, keeping the id would book the points on the previously chosen student.
    if (form.studentId && name == form.idName.trimmed()) {
        id = form.studentId;
    } else {
        // A typed name: the one student of that name and class, else the one student of that name whatever
        // the class says (a class left from a student chosen before). The student's own class goes with it.
        auto student = uniqueStudent(name, className, students);
        if (!student)
            student = uniqueStudent(name, QString(), students);
        if (student) {
            const Json* studentId = firstPresent(*student, {"id"});
            id = studentId ? json::wholeNumber(*studentId) : std::nullopt;
            // An id stored as text ("abc-7") goes along as it is stored.
            if (studentId && !id && studentId->is_string())
                point.storedStudentId = *studentId;
            const QString ownClass = json::qs(json::firstText(*student, {"class_name"}, "")).trimmed();
            // The stored class replaces the typed one only if the student was found with a usable
            // id, numeric or text. Otherwise the typed class stays.
            if ((id || !point.storedStudentId.is_null()) && !ownClass.isEmpty())
                point.studentClass = ownClass;
        }
    }
    // Without a numeric id the current time in milliseconds fills the field. That also happens
    // when storedStudentId is set, so the text id must be looked at before this number is taken
    // for a real student.
    point.studentId = id.value_or(nowMillis);
    point.points = weightPoints(form.weight);
    point.type = form.reward ? QStringLiteral("reward") : QStringLiteral("violation");
    return point;
}

QString savedNotice(bool reward)
{
    return reward ? QStringLiteral("Poin penghargaan berhasil diberikan kepada siswa!")
                  : QStringLiteral("Poin pelanggaran berhasil dicatat ke Buku Saku!");
}

} // namespace DisciplineRules

// ---------------------------------------------------------------------------------------------------------

using namespace DisciplineRules;

RibbonDisciplineViewState::RibbonDisciplineViewState(QObject* parent) : QObject(parent)
{
    // Fills the rule list at once, so it is usable before any filter is set. The signals this
    // emits reach nobody, as nothing can be connected yet.
    filterRules();
}

void RibbonDisciplineViewState::setSubTab(int index)
{
    // An index outside Radar to Matrix is ignored, and so is the current one, which keeps a
    // listener that sets the tab again from looping.
    if (index < Radar || index > Matrix || index == _subTab)
        return;
    _subTab = index;
    emit subTabChanged(index);
    emit changed();
}

void RibbonDisciplineViewState::setSearchText(const QString& text)
{
    if (text == _search)
        return;
    _search = text;
    filterRadar();
}

void RibbonDisciplineViewState::filterBySanctionStage(int points)
{
    // The tab is switched before the early return, so choosing the stage that is already active
    // still brings the radar to the front. The near-threshold filter stays on and applies together
    // with the new limit.
    setSubTab(Radar);
    if (points == _threshold)
        return;
    _threshold = points;
    filterRadar();
}

void RibbonDisciplineViewState::clearThreshold()
{
    if (_threshold == 0)
        return;
    _threshold = 0;
    filterRadar();
}

void RibbonDisciplineViewState::setNearThresholdOnly(bool on)
{
    if (on == _nearOnly)
        return;
    _nearOnly = on;
    filterRadar();
}

void RibbonDisciplineViewState::showNearThreshold()
{
    setSubTab(Radar);
    if (_nearOnly && _threshold == 0)
        return;
    // Both fields are set before the single filterRadar call, so listeners never see a list built
    // from half the change. The limit is dropped because it could hide students who are only
    // approaching one; the search text still applies.
    _nearOnly = true;
    _threshold = 0;
    filterRadar();
}

void RibbonDisciplineViewState::filterRuleCategory(const QString& category)
{
    setSubTab(Catalog);
    if (category == _category)
        return;
    _category = category;
    filterRules();
}

// Unlike filterRuleCategory, this leaves the current tab as it is.
void RibbonDisciplineViewState::showAllCategories()
{
    if (_category == kAllCategories)
        return;
    _category = kAllCategories;
    filterRules();
}

void RibbonDisciplineViewState::setAtRisk(const Json& rows, const std::vector<RowWarning>& warnings)
{
    _all.clear();
    if (rows.is_array()) {
        _all.reserve(rows.size());
        int position = 0;
        for (const Json& row : rows) {
            // Counts skipped entries as well, so the position remains the index into the original
            // rows and into warnings. For [object, null, object] the kept rows have positions 0
            // and 2.
            const int at = position++;
            if (!row.is_object())
                continue;
            const qint64 total = totalPoints(row);
            const QString name = rowName(row);
            // The lowercased name and class are stored once here, so filterRadar needn't convert
            // them on every keystroke. A row beyond the end of warnings gets a default RowWarning.
            _all.push_back({at, total, name, rowClass(row), name.toLower(), rowSearchClass(row).toLower(),
                            rowStudentId(row), warningLevel(total), valueOrNull(row, "student_id"),
                            size_t(at) < warnings.size() ? warnings[size_t(at)] : RowWarning{}});
        }
    }
    filterRadar();
}

// A row must pass every active filter: the limit, the near-threshold flag and the search, where a
// hit in either name or class is enough. A threshold of 0 means no limit, and a total equal to the
// limit stays: 50 passes a limit of 50. The order of the full list is kept.
void RibbonDisciplineViewState::filterRadar()
{
    _visible.clear();
    const QString query = _search.toLower();
    for (const RadarRow& row : _all) {
        if (_threshold > 0 && row.total < _threshold)
            continue;
        if (_nearOnly && !row.warning.approaching)
            continue;
        if (!query.isEmpty() && !row.nameLower.contains(query) && !row.classLower.contains(query))
            continue;
        _visible.push_back(row);
    }
    emit radarChanged();
    emit changed();
}

void RibbonDisciplineViewState::filterRules()
{
    _rules.clear();
    for (const Rule& rule : ruleCatalog())
        if (ruleMatches(rule, _category))
            _rules.push_back(rule);
    emit rulesChanged();
    emit changed();
}

// Tells an empty source list from one whose rows are all hidden by filters, so the hint to reset
// them appears only where that can help.
RibbonDisciplineViewState::RadarEmpty RibbonDisciplineViewState::radarEmpty() const
{
    if (!_visible.empty())
        return RadarEmpty::None;
    return _all.empty() ? RadarEmpty::NoRecords : RadarEmpty::NoMatch;
}

QString RibbonDisciplineViewState::emptyTitle(RadarEmpty kind)
{
    switch (kind) {
    case RadarEmpty::NoMatch:
        return QStringLiteral("Tidak ada siswa yang sesuai pencarian atau batas poin.");
    case RadarEmpty::NoRecords:
        return QStringLiteral("Tidak ada siswa berstatus pantauan khusus (At-Risk).");
    case RadarEmpty::None:
        break;
    }
    return {};
}

QString RibbonDisciplineViewState::emptyHint(RadarEmpty kind)
{
    switch (kind) {
    case RadarEmpty::NoMatch:
        return QStringLiteral("Coba ubah kata kunci atau reset filter tahapan SP.");
    case RadarEmpty::NoRecords:
        return QStringLiteral("Seluruh siswa tertib dan berada dalam batas poin aman.");
    case RadarEmpty::None:
        break;
    }
    return {};
}
