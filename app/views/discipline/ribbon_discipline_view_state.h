#pragma once

#include "utils/json_util.h"
#include "views/view_handles.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// The rules of the "Kedisiplinan & Poin" tab that need no widgets: warning levels, the rule catalog, the
// sanctions matrix, the radar and catalog filters, and what the record-point dialog saves.
namespace DisciplineRules {

// The colour a level, rule or band is drawn in; the widgets map it onto the theme.
enum class Tone { Purple, Amber, DeepOrange, Red, Blue, Green };

enum class WarningLevel { Watch, Sp1, Sp2, Sp3 };

inline constexpr int kSp1Points = 30;
inline constexpr int kSp2Points = 50;
inline constexpr int kSp3Points = 75;

WarningLevel warningLevel(qint64 total);
QString warningLabel(WarningLevel level);
Tone warningTone(WarningLevel level);

// What a radar card reads from an at-risk row. The total is `total_points`, else `points`, else 0;
// backend rows may carry a real or a numeric text, which is rounded to whole points (halves away from
// zero) so that the level, the threshold and the circle agree on one figure.
qint64 totalPoints(const Json& row);
QString rowName(const Json& row);          // `name`, "Siswa" when missing
QString rowClass(const Json& row);         // `class_name`, else `class`, "-" when missing
QString rowSearchClass(const Json& row);   // the same without the "-": what the search looks in
std::optional<qint64> rowStudentId(const Json& row);

QString totalLine(qint64 total);           // "Akumulasi Poin Pelanggaran: 55 Poin"
QString thresholdChipText(int threshold);  // "Filter: ≥ 50 Poin"

struct Rule {
    QString code;
    QString category;
    QString name;
    int points;
    QString type;
    bool isViolation() const { return code.startsWith(QStringLiteral("VIO")); }
};

// The school's rules, built in and shown read-only.
const std::vector<Rule>& ruleCatalog();
inline const QString kAllCategories = QStringLiteral("Semua");
bool ruleMatches(const Rule& rule, const QString& categoryFilter);
QString rulePill(const Rule& rule);        // "+5 Poin" or "+50 Reward"
QString ruleDetail(const Rule& rule);      // "Kategori: Kerapian • Pelanggaran Ringan"

struct SanctionBand {
    QString range;
    QString title;
    QString description;
    Tone tone;
};
// Fixed reference text. Its SP-1 band starts at 26 points although the radar's SP-1 starts at 30.
const std::vector<SanctionBand>& sanctionsMatrix();

// --- record-point dialog ---

// What the dialog's fields start with: the given student, or, when neither a name nor an id is given,
// the first student of the local list.
struct DialogStart {
    QString name;
    QString className;
    std::optional<qint64> studentId;
};
DialogStart dialogStart(const StudentRef& given, const Json& students);

// The weight field as whole points; anything that is not a whole number gives 10.
qint64 weightPoints(const QString& text);

// The dialog's fields when "Simpan Poin" is pressed. `idName` is the name the student id came with
// (given, preselected or chosen in the picker).
struct PointForm {
    QString name;
    QString className;
    QString weight;
    QString notes;
    std::optional<qint64> studentId;
    QString idName;
    bool reward = false;
};

// The arguments of ApiService::recordPoint.
struct PointToSave {
    QString notes;
    qint64 points = 0;
    QString studentClass;
    qint64 studentId = 0;
    QString studentName;
    QString type;
    // The student id as stored on the student's or at-risk row, when the dialog holds one for this name;
    // it goes to the service in place of `studentId`, so that a text id stays text.
    Json storedStudentId = nullptr;
};

inline const QString kMissingNotes = QStringLiteral("Harap masukkan keterangan poin!");
// The largest weight, either way, that one point record may carry.
inline constexpr qint64 kMaxWeight = 1000;
inline const QString kWeightOutOfRange = QStringLiteral("Bobot poin harus berupa angka antara -1000 dan 1000!");

// Whether the weight field can be saved: any text that is not a whole number (it counts as 10), or a whole
// number within ±kMaxWeight. A number beyond that is a slip of the keyboard, and would make a nonsense total.
bool weightAcceptable(const QString& text);

// The point to save, or nullopt when the description is empty (the dialog then shows kMissingNotes).
//
// Running totals are kept per student id, so the id must belong to the student named in the dialog: an
// id is kept only while the name field still reads the name it came with; without one, a name (and
// class, when one is typed) that matches exactly one local student takes that student's id and class, as
// does a name that matches exactly one student whatever the class field says; only then does the current
// time stand in.
std::optional<PointToSave> pointToSave(const PointForm& form, const Json& students, qint64 nowMillis);

// The one local student with this name (and this class, unless the class is empty or "-"); nullopt when
// none or several match.
std::optional<Json> uniqueStudent(const QString& name, const QString& className, const Json& students);
// That student's id.
std::optional<qint64> uniqueStudentId(const QString& name, const QString& className, const Json& students);

QString savedNotice(bool reward);

} // namespace DisciplineRules

// The state of the "Kedisiplinan & Poin" view: sub-tab, radar search and threshold, rule category filter,
// and the lists derived from them. It lives as long as the main window.
class RibbonDisciplineViewState : public QObject {
    Q_OBJECT
public:
    enum SubTab { Radar = 0, Catalog = 1, Matrix = 2 };
    enum class RadarEmpty { None, NoMatch, NoRecords };

    // The early warnings of one at-risk row, worked out from outside (see early_warning.h).
    struct RowWarning {
        std::optional<int> approaching; // the warning level the total is a few points short of
        int surgeViolations = 0;        // recent violations when they make a surge, else 0
        int surgeDays = 0;              // the days they were counted over
        QString missingLetter;          // "SP-2 belum diterbitkan" when a due warning letter was never made
    };

    // One at-risk row as the radar shows it; `position` is its place in the at-risk list.
    struct RadarRow {
        int position;
        qint64 total;
        QString name;
        QString className;
        QString nameLower;
        QString classLower;
        std::optional<qint64> studentId;
        DisciplineRules::WarningLevel level;
        // `student_id` as stored (null when absent): the running total is found by this value.
        Json storedStudentId = nullptr;
        RowWarning warning = {};
    };

    explicit RibbonDisciplineViewState(QObject* parent = nullptr);

    int subTab() const { return _subTab; }
    void setSubTab(int index);

    const QString& searchText() const { return _search; }
    void setSearchText(const QString& text);

    int threshold() const { return _threshold; }
    bool hasThreshold() const { return _threshold > 0; }
    // Shows the radar with this threshold; 0 clears it.
    void filterBySanctionStage(int points);
    void clearThreshold();

    // "Menjelang SP": only the rows whose warning says they approach a level.
    bool nearThresholdOnly() const { return _nearOnly; }
    void setNearThresholdOnly(bool on);
    // Shows the radar with only those rows, without a threshold.
    void showNearThreshold();

    const QString& ruleCategory() const { return _category; }
    // Shows the catalog with this category filter.
    void filterRuleCategory(const QString& category);
    void showAllCategories();
    const std::vector<DisciplineRules::Rule>& visibleRules() const { return _rules; }

    // The at-risk collection as read from the store; every redraw hands it in anew. `warnings` go by
    // position in the collection; rows beyond them have none.
    void setAtRisk(const Json& rows, const std::vector<RowWarning>& warnings = {});
    int atRiskCount() const { return int(_all.size()); }
    const std::vector<RadarRow>& radarRows() const { return _visible; }
    RadarEmpty radarEmpty() const;
    static QString emptyTitle(RadarEmpty kind);
    static QString emptyHint(RadarEmpty kind);

signals:
    void subTabChanged(int index);
    void radarChanged();
    void rulesChanged();
    void changed();

private:
    void filterRadar();
    void filterRules();

    int _subTab = Radar;
    QString _search;
    int _threshold = 0;
    bool _nearOnly = false;
    QString _category = DisciplineRules::kAllCategories;
    std::vector<RadarRow> _all;
    std::vector<RadarRow> _visible;
    std::vector<DisciplineRules::Rule> _rules;
};
