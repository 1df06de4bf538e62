/*
 * Turns the synced student and lesson JSON into filtered lists for Qt views, along with the
 * figures and texts shown around them. The state object keeps a shared snapshot of each JSON list,
 * derives search keys or rows from it, and records which positions pass the current filter. The
 * two list models at the end store no rows: they translate a list row into one of those positions
 * and ask the state. A change to a list is announced before it starts and again once its positions
 * are rebuilt, and the models tie their reset to that pair of signals.
 */
#include "ribbon_school_data_view_state.h"

#include <algorithm>
#include <limits>
#include <set>

namespace SchoolData {

namespace {

// The text form of one key (strings as they are, numbers and booleans as JSON text); nothing for a
// missing key, null, lists and objects. Read straight from the record: a reload reads every student.
// With a reading, equal texts are decoded once and shared.
std::optional<QString> textAt(const Json& record, const char* key, RowReading* shared = nullptr)
{
    const auto it = record.find(key);
    if (it == record.end())
        return std::nullopt;
    if (it->is_string()) {
        const auto& s = it->get_ref<const std::string&>();
        return shared ? shared->texts.text(s) : QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    // An nis stored as the number 12345 gives the text "12345", so it displays and searches like
    // one stored as a string.
    if (it->is_number() || it->is_boolean())
        return json::qs(json::dump(*it));
    return std::nullopt;
}

QString textOr(const Json& record, const char* key, const QString& fallback, RowReading* shared = nullptr)
{
    return textAt(record, key, shared).value_or(fallback);
}

QString lowered(const QString& text, RowReading* shared)
{
    return shared ? shared->lower.lowered(text) : SearchText::lowered(text);
}

// The set both drops duplicates and sorts. Comparison is case-sensitive, so "7A" and "7a" stay two
// entries, and uppercase sorts before lowercase.
QStringList sortedDistinct(const Json& list, std::initializer_list<QString> excluded)
{
    std::set<QString> names; // QString's ordering compares character codes
    json::forEachObject(list, [&](const Json& r) {
        const auto name = textAt(r, "class_name");
        if (name && std::find(excluded.begin(), excluded.end(), *name) == excluded.end())
            names.insert(*name);
    });
    return QStringList(names.begin(), names.end());
}

// A student's name: full_name, else name; none when neither holds a text.
std::optional<QString> nameAt(const Json& student)
{
    // An empty full_name still counts as a text and wins over name; the fallback applies when
    // full_name is missing, null, a list or an object.
    auto name = textAt(student, "full_name");
    return name ? name : textAt(student, "name");
}

Gender genderAt(const Json& student, RowReading* shared)
{
    return readGender(student.is_object() ? textAt(student, "gender", shared) : std::nullopt);
}

} // namespace

Gender readGender(const Json& student)
{
    return genderAt(student, nullptr);
}

Gender readGender(const std::optional<QString>& g)
{
    // Matching ignores case, so "L", "l" and "Male" all give Male. A missing or unknown value is
    // Neither, which leaves the student in the total but in neither gender count.
    if (!g)
        return Gender::Neither;
    const QString lower = g->toLower();
    if (lower == QLatin1String("male") || lower == QLatin1String("l"))
        return Gender::Male;
    if (lower == QLatin1String("female") || lower == QLatin1String("p"))
        return Gender::Female;
    return Gender::Neither;
}

QStringList studentClasses(const Json& students)
{
    // The student branch of reload applies these same exclusions in its own loop, so a change here
    // has to be made there too.
    return sortedDistinct(students, {QString(), QStringLiteral("-"), QStringLiteral("Tanpa Kelas")});
}

QStringList scheduleClasses(const Json& schedules)
{
    return sortedDistinct(schedules, {QString(), QStringLiteral("-")});
}

int percentage(int count, int total)
{
    if (total <= 0 || count <= 0)
        return 0;
    // The product is taken in 64 bits because count * 100 overflows a 32-bit int from about 21.5
    // million. The division rounds down: 1 of 3 gives 33 and 2 of 3 gives 66, so two shares need
    // not add up to 100.
    return int(qint64(count) * 100 / total);
}

QString dayLabel(int day)
{
    static const char* const labels[kDayCount] = {"Semua Hari", "Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu"};
    if (day < 0 || day >= kDayCount)
        return {};
    return QString::fromLatin1(labels[day]);
}

// Returns 0 when there is no usable whole number. As 0 is also the filter value for all days, such
// a row shows while no day is chosen and disappears under a specific one.
int dayNumberOf(const Json& scheduleRow)
{
    if (!scheduleRow.is_object())
        return 0;
    const auto it = scheduleRow.find("day_number");
    if (it == scheduleRow.end())
        return 0;
    const auto n = json::wholeNumber(*it);
    // The range is checked before narrowing, since a larger number cut down to int could land on a
    // real weekday.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return 0;
    return int(*n);
}

std::optional<SchoolDataSubView> parseSubView(const QString& name)
{
    if (name == QLatin1String("students"))
        return SchoolDataSubView::students;
    if (name == QLatin1String("schedules"))
        return SchoolDataSubView::schedules;
    return std::nullopt;
}

StudentRow StudentRow::read(const Json& s, RowReading* shared)
{
    StudentRow r;
    // The row borrows the record instead of copying it, so the JSON must outlive this pointer.
    r.record = &s;
    const auto name = nameAt(s);
    r.name = name.value_or(QStringLiteral("Siswa"));
    // The key is built from the real name, not from the "Siswa" placeholder, so searching "siswa"
    // doesn't bring up students without a name. The nis and nisn keys treat their "-" in the same
    // way.
    r.nameKey = SearchText::lowered(name.value_or(QString()));
    r.classText = textAt(s, "class_name", shared);
    r.className = r.classText.value_or(QStringLiteral("-"));
    const auto nis = textAt(s, "nis");
    r.nis = nis.value_or(QStringLiteral("-"));
    r.nisKey = SearchText::lowered(nis.value_or(QString()));
    const auto nisn = textAt(s, "nisn");
    r.nisn = nisn.value_or(QStringLiteral("-"));
    r.nisnKey = SearchText::lowered(nisn.value_or(QString()));
    r.phone = textOr(s, "parent_phone", QString());
    // A "-" stored as the phone number means none, so callers need to test for an empty string
    // alone.
    if (r.phone == QLatin1String("-"))
        r.phone.clear();
    r.gender = genderAt(s, shared);
    return r;
}

// Reads just what filtering needs, which keeps loading cheap; the texts for display are read later
// by studentRow.
StudentKey StudentKey::read(const Json& s, RowReading* shared)
{
    StudentKey k;
    k.record = &s;
    const QString nameText = nameAt(s).value_or(QString());
    const QString nis = textAt(s, "nis").value_or(QString());
    const QString nisn = textAt(s, "nisn").value_or(QString());
    // Name, nis and nisn become one lowered text, so a usual search costs one contains call per
    // student. The separator keeps the end of one field from running into the start of the next.
    k.search = SearchText::joinedLowered({&nameText, &nis, &nisn}, SearchText::kFieldSeparator);
    k.classText = textAt(s, "class_name", shared);
    k.gender = genderAt(s, shared);
    return k;
}

bool StudentFilter::matches(const StudentKey& key) const
{
    if (!search.isEmpty()) {
        const QString q = search.toLower();
        if (!q.contains(SearchText::kFieldSeparator)) {
            if (!key.search.contains(q))
                return false;
        } else {
            // A query holding the separator could match across two fields of the joined text: it is
            // matched field by field.
            const StudentRow row = key.record ? StudentRow::read(*key.record) : StudentRow();
            if (!row.nameKey.contains(q) && !row.nisKey.contains(q) && !row.nisnKey.contains(q))
                return false;
        }
    }
    // A student without a class has an empty optional here, which differs from any class name.
    // Filtering on "-" therefore doesn't find them, although their row displays "-".
    if (className != kAll && key.classText != className)
        return false;
    if (gender == kAll)
        return true;
    // Students read as Neither appear under kAll alone, and an unknown filter value matches
    // nobody.
    return (gender == QLatin1String("L") && key.gender == Gender::Male) ||
           (gender == QLatin1String("P") && key.gender == Gender::Female);
}

ScheduleRow ScheduleRow::read(const Json& s, RowReading* shared)
{
    ScheduleRow r;
    r.day = dayNumberOf(s);
    // Without a day name the row is labelled by its day number, so it never reads "Senin" under another
    // day's chip; with neither it reads "Senin".
    const QString numberedDay = r.day >= 1 && r.day < kDayCount ? dayLabel(r.day) : QStringLiteral("Senin");
    r.dayName = textOr(s, "day_name", numberedDay, shared);
    // Each missing end becomes "-": a start of "07:00" without an end time reads "07:00--".
    r.time = textOr(s, "start_time", QStringLiteral("-"), shared) + QLatin1Char('-') +
             textOr(s, "end_time", QStringLiteral("-"), shared);
    const auto subject = textAt(s, "subject_name", shared);
    r.subject = subject.value_or(QStringLiteral("Mata Pelajaran"));
    r.subjectKey = lowered(subject.value_or(QString()), shared);
    r.classText = textAt(s, "class_name", shared);
    r.className = r.classText.value_or(QStringLiteral("-"));
    r.notes = textOr(s, "notes", QString(), shared);
    r.notesKey = lowered(r.notes, shared);
    const auto teacher = textAt(s, "teacher_name", shared);
    r.teacher = teacher.value_or(QStringLiteral("-"));
    r.teacherKey = lowered(teacher.value_or(QString()), shared);
    // The comparison is exact and case-sensitive; a missing schedule_type compares unequal and
    // gives an ordinary lesson.
    r.ceremony = textAt(s, "schedule_type", shared) == QStringLiteral("apel");
    return r;
}

bool ScheduleFilter::matches(const ScheduleRow& row) const
{
    if (day != 0 && row.day != day)
        return false;
    if (className != kAll && row.classText != className)
        return false;
    if (search.isEmpty())
        return true;
    // The row keys were lowered when the row was read, so just the query needs it here. A hit in
    // any one of the three fields is enough.
    const QString q = search.toLower();
    return row.subjectKey.contains(q) || row.teacherKey.contains(q) || row.notesKey.contains(q);
}

} // namespace SchoolData

// ---------------------------------------------------------------------------------------------------------

using namespace SchoolData;

RibbonSchoolDataViewState::RibbonSchoolDataViewState(QObject* parent) : QObject(parent) {}

void RibbonSchoolDataViewState::reload(const Json& students, const Json& schedules)
{
    // Both values are copied into new snapshots, so the caller may change or drop its own
    // afterwards. The pointers are new each time, so an unchanged list is recognised by comparing
    // contents.
    reload(std::make_shared<const Json>(students), std::make_shared<const Json>(schedules));
}

namespace {
// Whether a snapshot holds what the one read last time held.
bool sameList(const std::shared_ptr<const Json>& now, const std::shared_ptr<const Json>& before)
{
    // The same pointer settles it without looking at the contents. The earlier snapshot can still
    // be null, but the new one can't, because reload replaces null first.
    return now == before || (before && *now == *before);
}
} // namespace

void RibbonSchoolDataViewState::reload(std::shared_ptr<const Json> studentsIn, std::shared_ptr<const Json> schedulesIn)
{
    // A null list is read as an empty one, so the snapshots can be dereferenced after loading
    // without a check.
    static const auto none = std::make_shared<const Json>(Json::array());
    std::shared_ptr<const Json> students = studentsIn ? std::move(studentsIn) : none;
    std::shared_ptr<const Json> schedules = schedulesIn ? std::move(schedulesIn) : none;
    // Most change notifications are about other records: the lists are read again only when they differ
    // from what was read last time, which costs one comparison instead of re-reading 2,000 students.
    if (_loaded && sameList(students, _studentsSource)) {
        // Equal, perhaps a new copy: the rows move over to it so the old one can go.
        size_t i = 0;
        // Equal lists hold the same objects in the same order, so the i-th object belongs to the
        // i-th key. This relies on the loop that fills _studentKeys visiting the same objects. The
        // pointers must move before the old snapshot is released on the next line.
        json::forEachObject(*students, [&](const Json& s) { _studentKeys[i++].record = &s; });
        _studentsSource = std::move(students);
    } else {
        emit studentsAboutToChange();
        // This may free the old JSON while the old keys still point into it, so they are cleared
        // before anything can read them.
        _studentsSource = std::move(students);
        _studentKeys.clear();
        _male = _female = 0;
        std::set<QString> classes; // QString's ordering compares character codes
        const Json& list = *_studentsSource;
        if (list.is_array()) {
            _studentKeys.reserve(list.size());
            // Lives for one load, so equal texts such as class names and genders are shared among
            // its rows.
            RowReading shared;
            for (const Json& s : list) {
                if (!s.is_object())
                    continue;
                const StudentKey& row = _studentKeys.emplace_back(StudentKey::read(s, &shared));
                _male += row.gender == Gender::Male;
                _female += row.gender == Gender::Female;
                if (row.classText && !row.classText->isEmpty() && *row.classText != QLatin1String("-") &&
                    *row.classText != QLatin1String("Tanpa Kelas"))
                    classes.insert(*row.classText);
            }
        }
        _classList = QStringList(classes.begin(), classes.end());
        // The positions must be rebuilt before the signal: after a shorter list arrives, the old
        // ones could point past the end. The filter itself survives a reload.
        applyStudentFilter();
        emit studentsChanged();
    }
    if (_loaded && sameList(schedules, _schedulesSource)) {
        // Swapping the snapshot is enough here, since schedule rows hold their own texts and no
        // pointer into the JSON.
        _schedulesSource = std::move(schedules);
    } else {
        emit schedulesAboutToChange();
        _schedulesSource = std::move(schedules);
        const Json& list = *_schedulesSource;
        _scheduleRows.clear();
        if (list.is_array()) {
            _scheduleRows.reserve(list.size());
            RowReading shared;
            json::forEachObject(list, [this, &shared](const Json& r) {
                _scheduleRows.push_back(ScheduleRow::read(r, &shared));
            });
        }
        _scheduleClassList = scheduleClasses(list);
        applyScheduleFilter();
        emit schedulesChanged();
    }
    // Until this is set both lists take the full path, so the first load sends its signals even
    // when there is no data.
    _loaded = true;
}

void RibbonSchoolDataViewState::switchSubView(SchoolDataSubView subView)
{
    if (_subView == subView)
        return;
    _subView = subView;
    emit subViewChanged();
}

void RibbonSchoolDataViewState::filterClass(const QString& className)
{
    // Each setter compares with its own filter, so a list already on this class isn't reset.
    setStudentClassFilter(className);
    setScheduleClassFilter(className);
}

void RibbonSchoolDataViewState::setStudentSearch(const QString& text)
{
    // Returning early spares the views a model reset, which would drop selection and scroll
    // position for nothing.
    if (_students.search == text)
        return;
    emit studentsAboutToChange();
    _students.search = text;
    applyStudentFilter();
    emit studentsChanged();
}

void RibbonSchoolDataViewState::setStudentClassFilter(const QString& className)
{
    if (_students.className == className)
        return;
    emit studentsAboutToChange();
    // The name isn't checked against the known classes; an unknown one simply leaves the list
    // empty.
    _students.className = className;
    applyStudentFilter();
    emit studentsChanged();
}

void RibbonSchoolDataViewState::setGenderFilter(const QString& gender)
{
    if (_students.gender == gender)
        return;
    emit studentsAboutToChange();
    _students.gender = gender;
    applyStudentFilter();
    emit studentsChanged();
}

void RibbonSchoolDataViewState::setDayFilter(int day)
{
    // A day outside the range is ignored and the current filter stays.
    if (day < 0 || day >= kDayCount || _schedules.day == day)
        return;
    emit schedulesAboutToChange();
    _schedules.day = day;
    applyScheduleFilter();
    emit schedulesChanged();
}

void RibbonSchoolDataViewState::setScheduleClassFilter(const QString& className)
{
    if (_schedules.className == className)
        return;
    emit schedulesAboutToChange();
    _schedules.className = className;
    applyScheduleFilter();
    emit schedulesChanged();
}

void RibbonSchoolDataViewState::setScheduleSearch(const QString& text)
{
    if (_schedules.search == text)
        return;
    emit schedulesAboutToChange();
    _schedules.search = text;
    applyScheduleFilter();
    emit schedulesChanged();
}

SchoolData::StudentRow RibbonSchoolDataViewState::studentRow(int position) const
{
    // The position counts within all loaded students, not within the filtered list. The full row
    // is read from the JSON on each call, and at() throws if the position is out of range.
    return SchoolData::StudentRow::read(*_studentKeys.at(size_t(position)).record);
}

void RibbonSchoolDataViewState::applyStudentFilter()
{
    _shownStudents.clear();
    // Walking in order keeps the shown students in the order of the JSON list.
    for (size_t i = 0; i < _studentKeys.size(); ++i)
        if (_students.matches(_studentKeys[i]))
            _shownStudents.push_back(int(i));
}

void RibbonSchoolDataViewState::applyScheduleFilter()
{
    _shownSchedules.clear();
    for (size_t i = 0; i < _scheduleRows.size(); ++i)
        if (_schedules.matches(_scheduleRows[i]))
            _shownSchedules.push_back(int(i));
}

QString RibbonSchoolDataViewState::totalCardLine() const
{
    return QString::number(_classList.size()) + QStringLiteral(" Rombongan Belajar");
}

QString RibbonSchoolDataViewState::malePercentLine() const
{
    // The share is taken of all loaded students, so filtering the list doesn't change it.
    return QString::number(percentage(_male, studentCount())) + QStringLiteral("% dari total siswa");
}

QString RibbonSchoolDataViewState::femalePercentLine() const
{
    return QString::number(percentage(_female, studentCount())) + QStringLiteral("% dari total siswa");
}

QString RibbonSchoolDataViewState::shownCountText() const
{
    return QStringLiteral("Menampilkan %1 dari %2 siswa").arg(_shownStudents.size()).arg(_studentKeys.size());
}

QStringList RibbonSchoolDataViewState::studentsEmptyText() const
{
    // Tells a filter that matches nothing from data that was never loaded. Both cases return two
    // lines, the second possibly empty.
    if (!_studentKeys.empty())
        return {QStringLiteral("Tidak ada siswa yang sesuai dengan filter pencarian."), QString()};
    return {QStringLiteral("Belum ada data siswa tersinkron dari server."),
            QStringLiteral("Silakan tekan tombol \"Sinkronisasi Dua Arah API\" pada toolbar.")};
}

QStringList RibbonSchoolDataViewState::schedulesEmptyText() const
{
    if (!_scheduleRows.empty())
        return {QStringLiteral("Tidak ada jadwal yang sesuai filter hari atau kelas."), QString()};
    return {QStringLiteral("Belum ada data jadwal pelajaran tersinkron."),
            QStringLiteral("Lakukan sinkronisasi untuk memuat jadwal dari sekolah.")};
}

// ---------------------------------------------------------------------------------------------------------

SchoolStudentListModel::SchoolStudentListModel(const RibbonSchoolDataViewState& state, QObject* parent)
    : QAbstractListModel(parent), _state(state)
{
    // The reset has to open before the state changes and close after it, or a view could ask for
    // rows that no longer exist.
    connect(&state, &RibbonSchoolDataViewState::studentsAboutToChange, this, &SchoolStudentListModel::beginResetModel);
    connect(&state, &RibbonSchoolDataViewState::studentsChanged, this, &SchoolStudentListModel::endResetModel);
}

int SchoolStudentListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_state.shownStudents().size());
}

std::optional<SchoolData::StudentRow> SchoolStudentListModel::row(int listRow) const
{
    const auto& shown = _state.shownStudents();
    if (listRow < 0 || size_t(listRow) >= shown.size())
        return std::nullopt;
    // With shown positions 0, 3 and 7, list row 1 reads the student at position 3.
    return _state.studentRow(shown[size_t(listRow)]);
}

QVariant SchoolStudentListModel::data(const QModelIndex& index, int role) const
{
    // The role is checked first because row() reads a whole student from the JSON, and views ask
    // for many other roles while painting.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    if (const auto r = row(index.row()))
        return r->name;
    return {};
}

SchoolScheduleListModel::SchoolScheduleListModel(const RibbonSchoolDataViewState& state, QObject* parent)
    : QAbstractListModel(parent), _state(state)
{
    connect(&state, &RibbonSchoolDataViewState::schedulesAboutToChange, this, &SchoolScheduleListModel::beginResetModel);
    connect(&state, &RibbonSchoolDataViewState::schedulesChanged, this, &SchoolScheduleListModel::endResetModel);
}

int SchoolScheduleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_state.shownSchedules().size());
}

const SchoolData::ScheduleRow* SchoolScheduleListModel::row(int listRow) const
{
    const auto& shown = _state.shownSchedules();
    if (listRow < 0 || size_t(listRow) >= shown.size())
        return nullptr;
    // Points into the state's own rows: a filter change leaves it valid, but loading a different
    // schedule doesn't, so it shouldn't be kept.
    return &_state.scheduleRow(shown[size_t(listRow)]);
}

QVariant SchoolScheduleListModel::data(const QModelIndex& index, int role) const
{
    const auto* r = index.isValid() ? row(index.row()) : nullptr;
    if (!r)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return r->subject;
    return {};
}
