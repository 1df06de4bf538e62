#pragma once

#include "utils/json_util.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The rules of the "Asesmen & Karir" tab without any widget: which list a record belongs to, the
// filters, the VAK share cards, the row texts of both lists, the career report and what the
// add-assessment dialog saves for a student.
namespace CareerRules {

inline constexpr const char* kAllClasses = "Semua Kelas";

// A record is a VAK record when its talent area (in capitals) names one of the three modalities, or
// is empty; a RIASEC record when it names none of them. A record without talent area is in both lists.
bool isVakRecord(const Json& record);
bool isRiasecRecord(const Json& record);

// The search text as stored: trimmed and lower-cased.
QString normalizedSearch(const QString& typed);

// A record passes when the search (already normalised) is in its lower-cased student name, its class
// equals the filter exactly (or the filter is "Semua Kelas"), and it is of the list's kind.
bool passes(const Json& record, const QString& search, const QString& classFilter, bool vakList);
// The positions in `assessments` of its passing records, in stored order.
std::vector<size_t> filterRecords(const Json& assessments, const QString& search, const QString& classFilter,
                                  bool vakList);

struct VakCard {
    int count = 0;
    int share = 0; // per cent
};
// Visual, Auditori, Kinestetik over the whole list (no filter). With no counts the shares are 40, 35, 25.
std::array<VakCard, 3> vakCards(const Json& assessments);
QString vakCardFigure(const VakCard& card); // "40% (0)"

// "Semua Kelas" followed by every non-empty class name, in stored order.
QStringList classOptions(const Json& classes);

// The label of a student in the drop-downs: full name (else name, else "Siswa #" + id) + " (" + class + ")".
QString studentLabel(const Json& student);

// ---- rows of the two lists ----
enum class TagTone { Blue, Green, Amber, Violet };
QString recordName(const Json& record);   // student_name, else "Siswa #" + student_id
QString avatarLetter(const Json& record); // first letter of the name in capitals, "S" for no name
QString vakSubtitle(const Json& record);    // "Kelas: 7A • Tanggal Asesmen: 2026-01-02"
QString riasecSubtitle(const Json& record); // "Kelas: 7A • Tanggal: 2026-01-02"
QString vakTag(const Json& record);
TagTone vakTagTone(const Json& record);
QString vakRecommendation(const Json& record);
QString riasecTag(const Json& record);
QString riasecRecommendation(const Json& record);

// ---- career report ----
const QStringList& dilemmas(); // the five questions; the first is the start value

struct ReportSubject {
    QString name;
    QString className;
    QString profile;
    QString note;
};
// Name, class and the first assessment (stored order, no filter) of the student by id or by name.
ReportSubject reportSubject(const Json& student, const Json& assessments);
// The 25 lines of the report, each ended by a line feed.
QString composeCareerReport(const ReportSubject& subject, const QString& dilemma);

// ---- what the add-assessment dialog saves ----
struct SaveTarget {
    qint64 studentId = 0;
    QString studentName;
    QString studentClass;
};
SaveTarget saveTarget(const Json& student);

} // namespace CareerRules

// The state of the "Asesmen & Karir" view: the shown tab, the filters, the chosen student and question
// of the career report, and the report itself. The widget renders it; the main window reaches it through
// the view's handle.
class RibbonCareerAssessmentViewState : public QObject {
    Q_OBJECT
public:
    static constexpr int kTabCount = 4;
    static constexpr int kAnalysisDelayMs = 600;

    explicit RibbonCareerAssessmentViewState(QObject* parent = nullptr);

    int subTab() const { return _subTab; }
    const QString& assessmentSearch() const { return _assessmentSearch; }
    const QString& classFilter() const { return _classFilter; }
    const std::optional<Json>& careerStudent() const { return _careerStudent; }
    const QString& careerDilemma() const { return _careerDilemma; }
    bool isAnalyzing() const { return _isAnalyzing; }
    const std::optional<QString>& careerReport() const { return _careerReport; }

    // 0 VAK, 1 RIASEC, 2 tracking, 3 career report; other values do nothing.
    void switchSubTab(int index);
    // Asks the widget to open the add-assessment dialog.
    void openDiagnosticFormDialog();
    void setAssessmentSearch(const QString& typed);
    void setClassFilter(const QString& className);
    void setCareerStudent(std::optional<Json> student);
    // The first student becomes the report's student the first time students are there.
    void offerStudents(const Json& students);
    void setCareerDilemma(const QString& dilemma);

    // Composes the report after a short pause; refused (false) while one is being composed.
    // `assessments` is read when the pause ends, so a record saved meanwhile counts.
    bool analyze(std::function<Json()> assessments);

signals:
    void changed();
    void subTabChanged(int index);
    void filterChanged();
    void dialogRequested();

private:
    int _subTab = 0;
    QString _assessmentSearch;
    QString _classFilter = QString::fromLatin1(CareerRules::kAllClasses);
    std::optional<Json> _careerStudent;
    bool _studentsOffered = false;
    QString _careerDilemma;
    bool _isAnalyzing = false;
    std::optional<QString> _careerReport;
};
