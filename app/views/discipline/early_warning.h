#pragma once

#include "ribbon_discipline_view_state.h"
#include "utils/json_util.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class QSettings;

// Early warnings of the radar and the dashboard, without widgets: students a few points short of a
// warning level ("Menjelang SP"), and students with a burst of recent violations ("Lonjakan").
namespace EarlyWarning {

inline const QString kNearPointsKey = QStringLiteral("discipline/nearThresholdPoints");
inline const QString kSurgeViolationsKey = QStringLiteral("discipline/surgeViolations");
inline const QString kSurgeDaysKey = QStringLiteral("discipline/surgeDays");

struct Settings {
    int nearPoints = 5;      // how close below a level counts as approaching it
    int surgeViolations = 3; // this many violations ...
    int surgeDays = 30;      // ... within this many days, today included, make a surge
};

// The settings as stored; a missing value, or one that is not a whole number in range (0 and up for the
// distance, 1 and up for the others), keeps its default.
Settings readSettings(const QSettings& settings);
// The same from the program's own settings.
Settings readSettings();

// The warning level a total approaches: the first level above the total, when it is at most `nearPoints`
// away. A total exactly on a level is at that stage already and can only approach the next one; from
// the last level on nothing is approached.
std::optional<int> approachedThreshold(qint64 total, int nearPoints);
QString stageName(int threshold);       // "SP-2" for 50
QString approachLabel(int threshold);   // "Menjelang SP-2 (50)"
QString dashboardLine(qint64 students); // "Menjelang SP: 3 siswa"

// An at-risk row approaching a level; `position` is its place in the at-risk list.
struct Approach {
    int position;
    int threshold;
};
std::vector<Approach> approaching(const Json& atRisk, int nearPoints);

// The kept point records, given the database's value under `point_records`; none when that is not a list
// (absent included).
const Json& pointRecords(const Json& stored);

// The date of a record ("YYYY-MM-DD", optionally followed by a time); invalid when it has none usable.
QDate recordDate(const Json& record);

// Whether a point record belongs to an at-risk row: by `student_id` compared as JSON values when both
// hold one, otherwise by exact name and class.
bool recordBelongsTo(const Json& record, const Json& atRiskRow);

// An at-risk row with a surge: how many violations it has within the window ending `today`.
struct Surge {
    int position;
    int violations;
};
// Counted violations are records of type "violation" with positive points that correct nothing and that
// no other record corrects, dated within the last `surgeDays` days up to and including `today`.
std::vector<Surge> surges(const Json& atRisk, const Json& records, const Settings& settings,
                          const QDate& today);
QString surgeLabel(int violations, int days); // "Lonjakan: 3 pelanggaran / 30 hari"

// Both warnings for every at-risk row, by position, as the radar takes them.
std::vector<RibbonDisciplineViewState::RowWarning>
radarWarnings(const Json& atRisk, const Json& records, const Settings& settings, const QDate& today);

// Adds to each row's warnings the warning letter its total makes due and the letter register does not hold
// for the student ("SP-2 belum diterbitkan"); `letterRegister` is the stored register list.
void addMissingLetters(std::vector<RibbonDisciplineViewState::RowWarning>& warnings, const Json& atRisk,
                       const Json& letterRegister);

} // namespace EarlyWarning
