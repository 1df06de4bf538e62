/*
 * Works out, from plain JSON lists, which at-risk students are just below a warning level, which
 * have had many violations lately, and which lack a warning letter their total makes due. The
 * limits come from readSettings(); radarWarnings() hands them to approaching() and surges() and
 * merges both results into one vector indexed like the at-risk list. addMissingLetters() then adds
 * to such a vector, so it runs after radarWarnings(). Results refer to rows by position, so the
 * list must stay the same between the calls.
 */
#include "early_warning.h"

#include "views/reports/letter_register.h"

#include <QSettings>

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace EarlyWarning {

namespace {

// Must stay in ascending order: approachedThreshold() stops at the first level above the total,
// and stageName() numbers the levels by their index here.
constexpr std::array<int, 3> kLevels = {DisciplineRules::kSp1Points, DisciplineRules::kSp2Points,
                                        DisciplineRules::kSp3Points};

// The value is read as text and then parsed, so " 7 " gives 7, while "7.5", "abc" and a number too
// large for int fail the parse and give the fallback, as does a number below `minimum`.
int readWhole(const QSettings& settings, const QString& key, int fallback, int minimum)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok && number >= minimum ? number : fallback;
}

// A student id worth comparing: present, not null and not an empty text.
const Json* usableId(const Json& record)
{
    if (!record.is_object())
        return nullptr;
    const auto it = record.find("student_id");
    if (it == record.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty()))
        return nullptr;
    // Points into `record`, so it is valid only as long as that JSON value is.
    return &*it;
}

bool isText(const Json& record, const char* key, const char* value)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

bool isCorrection(const Json& record)
{
    const auto it = record.find("corrects");
    return it != record.end() && !it->is_null();
}

} // namespace

Settings readSettings(const QSettings& settings)
{
    const Settings defaults;
    Settings s;
    s.nearPoints = readWhole(settings, kNearPointsKey, defaults.nearPoints, 0);
    s.surgeViolations = readWhole(settings, kSurgeViolationsKey, defaults.surgeViolations, 1);
    // The minimum of 1 matters: zero days would start the window in surges() on the day after
    // today, and no record could fall inside.
    s.surgeDays = readWhole(settings, kSurgeDaysKey, defaults.surgeDays, 1);
    return s;
}

Settings readSettings()
{
    // The program names no organization of its own; its settings live beside its other files
    // (on Linux ~/.config/TarvoCounselor/TarvoCounselor.conf).
    const QSettings settings(QSettings::UserScope, QStringLiteral("TarvoCounselor"),
                             QStringLiteral("TarvoCounselor"));
    return readSettings(settings);
}

// Only the nearest level above the total is looked at. With SP-2 at 50, a total past SP-1 and
// nearPoints 5, 45 gives 50 (5 away), 44 gives nothing, and 50 itself goes on to the SP-3 level.
std::optional<int> approachedThreshold(qint64 total, int nearPoints)
{
    for (int level : kLevels)
        if (total < level)
            return level - total <= nearPoints ? std::optional<int>(level) : std::nullopt;
    return std::nullopt;
}

QString stageName(int threshold)
{
    for (size_t i = 0; i < kLevels.size(); ++i)
        if (kLevels[i] == threshold)
            return QStringLiteral("SP-%1").arg(i + 1);
    return QStringLiteral("SP");
}

QString approachLabel(int threshold)
{
    return QStringLiteral("Menjelang %1 (%2)").arg(stageName(threshold)).arg(threshold);
}

QString dashboardLine(qint64 students)
{
    return QStringLiteral("Menjelang SP: %1 siswa").arg(students);
}

std::vector<Approach> approaching(const Json& atRisk, int nearPoints)
{
    std::vector<Approach> out;
    if (!atRisk.is_array())
        return out;
    // Counts each element, object or not, so that a position stays an index into atRisk.
    int position = 0;
    for (const Json& row : atRisk) {
        const int at = position++;
        if (!row.is_object())
            continue;
        if (const auto threshold = approachedThreshold(DisciplineRules::totalPoints(row), nearPoints))
            out.push_back({at, *threshold});
    }
    return out;
}

const Json& pointRecords(const Json& stored)
{
    // Static, because the function returns a reference that must outlive the call.
    static const Json none = Json::array();
    return stored.is_array() ? stored : none;
}

QDate recordDate(const Json& record)
{
    const auto text = json::firstTextOpt(record, {"date"});
    if (!text || text->size() < 10)
        return {};
    // Refuses a longer text whose first ten characters only happen to look like a date:
    // "2024-05-03T08:00" passes, "2024-05-031" does not.
    if (text->size() > 10 && (*text)[10] != 'T' && (*text)[10] != ' ')
        return {};
    return QDate::fromString(QString::fromStdString(text->substr(0, 10)), Qt::ISODate);
}

bool recordBelongsTo(const Json& record, const Json& atRiskRow)
{
    if (!record.is_object() || !atRiskRow.is_object())
        return false;
    const Json* recordId = usableId(record);
    const Json* rowId = usableId(atRiskRow);
    // Two usable ids settle the matter, whatever the names say; the name is used only when at
    // least one side has no id.
    if (recordId && rowId)
        return *recordId == *rowId;
    const auto name = json::firstTextOpt(record, {"student_name"});
    const auto rowName = json::firstTextOpt(atRiskRow, {"name"});
    if (!name || !rowName || name->empty() || *name != *rowName)
        return false;
    // A missing class reads as "-" on both sides, so a record and a row that both lack one match
    // on the name alone.
    return json::firstText(record, {"student_class"}, "-") ==
           json::firstText(atRiskRow, {"class_name", "class"}, "-");
}

std::vector<Surge> surges(const Json& atRisk, const Json& records, const Settings& settings,
                          const QDate& today)
{
    std::vector<Surge> out;
    if (!atRisk.is_array() || !records.is_array() || !today.isValid())
        return out;
    // Collected from all records before filtering, since a correction may stand anywhere in the
    // list and be dated outside the window.
    std::set<std::string> corrected;
    json::forEachObject(records, [&](const Json& r) {
        if (const auto target = json::firstTextOpt(r, {"corrects"}))
            corrected.insert(*target);
    });
    // The window includes today, hence the 1: with 30 days and today 30 June, it starts on 1 June.
    const QDate first = today.addDays(1 - qint64(settings.surgeDays));
    // Dates are compared as text first ("YYYY-MM-DD" sorts as it reads); only those inside are parsed.
    const std::string firstText = first.toString(Qt::ISODate).toStdString();
    const std::string todayText = today.toString(Qt::ISODate).toStdString();
    std::vector<const Json*> counted;
    json::forEachObject(records, [&](const Json& r) {
        // The date first: it leaves out nearly every record of a long history with one look-up.
        const auto day = r.find("date");
        if (day == r.end() || !day->is_string())
            return;
        // Cuts off a time part without copying; a text shorter than ten characters is kept whole
        // and refused by recordDate() at the latest.
        const std::string_view prefix = std::string_view(day->get_ref<const std::string&>()).substr(0, 10);
        if (prefix < firstText || prefix > todayText)
            return;
        if (!isText(r, "type", "violation") || isCorrection(r))
            return;
        const auto points = r.contains("points") ? json::roundedNumber(r["points"]) : std::nullopt;
        if (!points || *points <= 0)
            return;
        // Text order alone lets a malformed date such as "2024-06-1x" into a window covering June,
        // so the date is parsed and compared again.
        const QDate date = recordDate(r);
        if (!date.isValid() || date < first || date > today)
            return;
        // A record without a `pending_id` cannot be matched to a correction and stays counted.
        if (const auto id = json::firstTextOpt(r, {"pending_id"}); id && corrected.count(*id))
            return;
        counted.push_back(&r);
    });
    if (counted.empty())
        return out;

    // The rows by what a record can match them by (see recordBelongsTo): the id when both have one, else the
    // name and class. A record with an id matches rows of that id and rows without one by name; a record
    // without an id matches any row by name.
    using NameKey = std::pair<std::string, std::string>;
    std::map<std::string, std::vector<int>> byId;
    std::map<NameKey, std::vector<int>> byNameWithoutId;
    std::map<NameKey, std::vector<int>> byName;
    auto idKey = [](const Json& id) { return json::dump(id); };
    int position = 0;
    for (const Json& row : atRisk) {
        const int at = position++;
        if (!row.is_object())
            continue;
        const Json* id = usableId(row);
        if (id)
            byId[idKey(*id)].push_back(at);
        const auto name = json::firstTextOpt(row, {"name"});
        if (!name || name->empty())
            continue;
        NameKey key{*name, json::firstText(row, {"class_name", "class"}, "-")};
        // The rows here and those in byId are disjoint, so a record with an id, which looks in
        // both, adds at most one to a row.
        if (!id)
            byNameWithoutId[key].push_back(at);
        byName[std::move(key)].push_back(at);
    }
    // An ordered map, so the surges come out in the order of the at-risk list.
    std::map<int, int> perRow;
    for (const Json* r : counted) {
        const auto name = json::firstTextOpt(*r, {"student_name"});
        const bool named = name && !name->empty();
        const NameKey key = named ? NameKey{*name, json::firstText(*r, {"student_class"}, "-")} : NameKey{};
        auto countIn = [&](const auto& index, const auto& k) {
            if (const auto hit = index.find(k); hit != index.end())
                for (int at : hit->second)
                    ++perRow[at];
        };
        if (const Json* id = usableId(*r)) {
            countIn(byId, idKey(*id));
            if (named)
                countIn(byNameWithoutId, key);
        } else if (named) {
            countIn(byName, key);
        }
    }
    for (const auto& [at, n] : perRow)
        if (n >= settings.surgeViolations)
            out.push_back({at, n});
    return out;
}

QString surgeLabel(int violations, int days)
{
    return QStringLiteral("Lonjakan: %1 pelanggaran / %2 hari").arg(violations).arg(days);
}

std::vector<RibbonDisciplineViewState::RowWarning> radarWarnings(const Json& atRisk, const Json& records,
                                                                 const Settings& settings, const QDate& today)
{
    // One entry per at-risk element, also for those that are not objects, so the positions from
    // approaching() and surges() lie inside the vector.
    std::vector<RibbonDisciplineViewState::RowWarning> out(atRisk.is_array() ? atRisk.size() : 0);
    for (const Approach& a : approaching(atRisk, settings.nearPoints))
        out[size_t(a.position)].approaching = a.threshold;
    for (const Surge& s : surges(atRisk, records, settings, today)) {
        out[size_t(s.position)].surgeViolations = s.violations;
        out[size_t(s.position)].surgeDays = settings.surgeDays;
    }
    return out;
}

void addMissingLetters(std::vector<RibbonDisciplineViewState::RowWarning>& warnings, const Json& atRisk,
                       const Json& letterRegister)
{
    if (!atRisk.is_array())
        return;
    std::vector<LetterRegister::Entry> letters;
    json::forEachObject(letterRegister, [&](const Json& e) { letters.push_back(LetterRegister::Entry::fromJson(e)); });
    // Stops at the end of the shorter list, so a vector of another length is not overrun.
    for (size_t at = 0; at < atRisk.size() && at < warnings.size(); ++at) {
        const Json& row = atRisk[at];
        if (!row.is_object())
            continue;
        const qint64 total = DisciplineRules::totalPoints(row);
        // Below the first level no letter is looked for, and the row's warning stays as it was.
        if (total < DisciplineRules::kSp1Points)
            continue;
        const LetterRegister::StudentRef student{row.value("student_id", Json(nullptr)), DisciplineRules::rowName(row),
                                                 DisciplineRules::rowClass(row)};
        if (auto missing = LetterRegister::missingWarningLetter(total, student, letters))
            warnings[at].missingLetter = *missing;
    }
}

} // namespace EarlyWarning
