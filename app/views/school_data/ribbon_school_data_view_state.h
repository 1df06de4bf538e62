#pragma once

#include "utils/json_util.h"
#include "utils/search_text.h"

#include <QAbstractListModel>
#include <QObject>

#include <memory>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The two halves of the school-data tab, in the order of their buttons.
enum class SchoolDataSubView { students, schedules };

// The rules of the school-data tab that need no widget: how a student's gender reads, which classes
// exist, the percentages of the figure cards and both list filters.
namespace SchoolData {

inline const QString kAll = QStringLiteral("Semua");
inline constexpr int kDayCount = 7; // 0 = every day, 1 = Senin ... 6 = Sabtu

enum class Gender { Male, Female, Neither };

// "male"/"l" and "female"/"p" in any case; anything else (or nothing) is neither.
Gender readGender(const Json& student);
Gender readGender(const std::optional<QString>& text);
// The distinct class names of the students, without "", "-" and "Tanpa Kelas", sorted by character code.
QStringList studentClasses(const Json& students);
// The distinct class names of the schedule rows, without "" and "-", sorted by character code.
QStringList scheduleClasses(const Json& schedules);
// count * 100 / total rounded down; 0 without students.
int percentage(int count, int total);
// "Semua Hari", "Senin" ... "Sabtu"; empty outside 0-6.
QString dayLabel(int day);
// The row's day_number when it is a whole number (also as text), else 0: such a row shows only
// under "Semua Hari".
int dayNumberOf(const Json& scheduleRow);
std::optional<SchoolDataSubView> parseSubView(const QString& name);

// What one read of a list shares between its rows: the texts that repeat (class, gender, subject, teacher)
// are decoded and lowered once.
struct RowReading {
    json::TextPool texts;
    SearchText::LowerCache lower;
};

// One student as the list shows it, read from the record when the row is painted or asked for.
struct StudentRow {
    QString name;      // full_name, else name, else "Siswa"
    QString className; // class_name, else "-"
    QString nis;       // else "-"
    QString nisn;      // else "-"
    QString phone;     // parent_phone; empty when absent or "-"
    Gender gender = Gender::Neither;
    std::optional<QString> classText; // the exact text of class_name, which the class filter compares
    QString nameKey, nisKey, nisnKey; // lower-cased search texts (empty when absent)
    const Json* record = nullptr;     // the student record in the state's snapshot, which a profile request hands on

    static StudentRow read(const Json& student, RowReading* shared = nullptr);
    bool female() const { return gender == Gender::Female; }
};

// What the filters read of one student, kept for every student of a read so that a keystroke costs only
// substring tests; the rest of the row is read when it is shown.
struct StudentKey {
    const Json* record = nullptr; // the student record in the state's snapshot
    QString search;               // name, NIS and NISN lower-cased, joined by SearchText::kFieldSeparator
    std::optional<QString> classText;
    Gender gender = Gender::Neither;

    static StudentKey read(const Json& student, RowReading* shared = nullptr);
};

struct StudentFilter {
    QString search;
    QString className = kAll;
    QString gender = kAll; // "Semua", "L" or "P"
    bool matches(const StudentKey& key) const;
};

// One schedule row as the list shows and filters it.
struct ScheduleRow {
    QString dayName;   // day_name, else the day of day_number, else "Senin"
    QString time;      // start_time + "-" + end_time, each "-" when absent
    QString subject;   // subject_name, else "Mata Pelajaran"
    QString className; // class_name, else "-"
    QString notes;     // empty when absent
    QString teacher;   // teacher_name, else "-"
    bool ceremony = false; // schedule_type "apel"
    int day = 0;
    std::optional<QString> classText;
    QString subjectKey, teacherKey, notesKey;

    static ScheduleRow read(const Json& row, RowReading* shared = nullptr);
};

struct ScheduleFilter {
    int day = 0;
    QString className = kAll;
    QString search;
    bool matches(const ScheduleRow& row) const;
};

} // namespace SchoolData

// What the school-data tab shows: its filters, the students and schedule rows as last read from the
// local database, the figures, and which rows the filters let through (in stored order).
class RibbonSchoolDataViewState : public QObject {
    Q_OBJECT
public:
    explicit RibbonSchoolDataViewState(QObject* parent = nullptr);

    // Reads the stored students and schedule rows (elements that are not records are left out); a list
    // equal to the one read last time is kept as it is. Filters stay as they are. The state keeps the
    // snapshots it is given, read-only, and its rows point into them.
    void reload(std::shared_ptr<const Json> students, std::shared_ptr<const Json> schedules);
    void reload(const Json& students, const Json& schedules);

    // --- operations of the main window and the ribbon ---
    void switchSubView(SchoolDataSubView subView);
    // Sets the class of both lists.
    void filterClass(const QString& className);

    // --- filters ---
    void setStudentSearch(const QString& text);
    void setStudentClassFilter(const QString& className);
    void setGenderFilter(const QString& gender);
    void setDayFilter(int day);
    void setScheduleClassFilter(const QString& className);
    void setScheduleSearch(const QString& text);

    SchoolDataSubView subView() const { return _subView; }
    const QString& studentClassFilter() const { return _students.className; }
    const QString& studentSearch() const { return _students.search; }
    const QString& genderFilter() const { return _students.gender; }
    int dayFilter() const { return _schedules.day; }
    const QString& scheduleClassFilter() const { return _schedules.className; }
    const QString& scheduleSearch() const { return _schedules.search; }

    // --- students ---
    int studentCount() const { return int(_studentKeys.size()); }
    int maleCount() const { return _male; }
    int femaleCount() const { return _female; }
    const QStringList& classList() const { return _classList; }
    const std::vector<int>& shownStudents() const { return _shownStudents; }
    // The student at this place of the read list, read from its record.
    SchoolData::StudentRow studentRow(int position) const;

    QString totalCardLine() const;  // "<n> Rombongan Belajar"
    QString malePercentLine() const;   // "<p>% dari total siswa"
    QString femalePercentLine() const;
    QString shownCountText() const; // "Menampilkan <shown> dari <stored> siswa"
    // The empty-list message: the first line, and the second (empty when there is none).
    QStringList studentsEmptyText() const;

    // --- schedule ---
    int scheduleCount() const { return int(_scheduleRows.size()); }
    const QStringList& scheduleClassList() const { return _scheduleClassList; }
    const std::vector<int>& shownSchedules() const { return _shownSchedules; }
    const SchoolData::ScheduleRow& scheduleRow(int position) const { return _scheduleRows.at(size_t(position)); }
    QStringList schedulesEmptyText() const;

signals:
    void subViewChanged();
    // Sent before and after the shown students, their figures or their filters change (the list
    // models reset between the two).
    void studentsAboutToChange();
    void studentsChanged();
    // The same for the schedule rows.
    void schedulesAboutToChange();
    void schedulesChanged();

private:
    void applyStudentFilter();
    void applyScheduleFilter();

    SchoolDataSubView _subView = SchoolDataSubView::students;
    SchoolData::StudentFilter _students;
    SchoolData::ScheduleFilter _schedules;

    bool _loaded = false;
    std::shared_ptr<const Json> _studentsSource;
    std::shared_ptr<const Json> _schedulesSource;

    std::vector<SchoolData::StudentKey> _studentKeys;
    std::vector<SchoolData::ScheduleRow> _scheduleRows;
    std::vector<int> _shownStudents;
    std::vector<int> _shownSchedules;
    QStringList _classList;
    QStringList _scheduleClassList;
    int _male = 0;
    int _female = 0;
};

// The rows a list shows, for a QListView with a painting delegate.
class SchoolStudentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SchoolStudentListModel(const RibbonSchoolDataViewState& state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The student of a list row; none outside the list.
    std::optional<SchoolData::StudentRow> row(int listRow) const;

private:
    const RibbonSchoolDataViewState& _state;
};

class SchoolScheduleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SchoolScheduleListModel(const RibbonSchoolDataViewState& state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const SchoolData::ScheduleRow* row(int listRow) const;

private:
    const RibbonSchoolDataViewState& _state;
};
