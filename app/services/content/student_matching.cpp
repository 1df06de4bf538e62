/*
 * Turns the text typed into a picker into the list positions of matching students, and a student
 * record into display text. The index lower-cases three texts per record once; a query is
 * lower-cased and tested against them as a substring, yielding positions in the original list
 * rather than records. The latest index is kept in function statics beside a weak reference to its
 * list, so repeated requests for one list share it.
 */
#include "student_matching.h"

#include <algorithm>
#include <optional>

namespace {

// The text form of a record's key: strings as they are, numbers and booleans as JSON text;
// missing, null, objects and lists give nothing.
std::optional<QString> keyText(const Json& record, const char* key)
{
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end())
        return std::nullopt;
    if (auto t = json::textOf(*it))
        return json::qs(*t);
    return std::nullopt;
}

QString keyTextOr(const Json& record, const char* key, const QString& fallback)
{
    if (auto t = keyText(record, key))
        return *t;
    return fallback;
}

} // namespace

namespace StudentMatching {

StudentRowText rowText(const Json& student)
{
    StudentRowText r;
    r.name = keyTextOr(student, "full_name", QStringLiteral("Siswa"));
    r.nis = keyTextOr(student, "nis", QStringLiteral("-"));
    r.className = keyTextOr(student, "class_name", QStringLiteral("-"));
    // A missing gender counts as male.
    const QString gender = keyTextOr(student, "gender", QStringLiteral("male")).toLower();
    // The text was lower-cased above, so "Female" and "P" match too; any other text leaves
    // `female` false.
    r.female = gender == QLatin1String("female") || gender == QLatin1String("p");
    return r;
}

QString chosenName(const Json& student)
{
    return keyTextOr(student, "full_name", QString());
}

QString chosenClass(const Json& student)
{
    return keyTextOr(student, "class_name", QStringLiteral("-"));
}

} // namespace StudentMatching

std::shared_ptr<const StudentIndex> StudentIndex::of(const std::shared_ptr<const Json>& students)
{
    // Weak, so the cache does not keep an outdated list alive. The index copies its texts and no
    // longer needs the list once built.
    static std::weak_ptr<const Json> indexedList;
    static std::shared_ptr<const StudentIndex> index;
    if (!students)
        return std::make_shared<const StudentIndex>();
    // An expired list never compares equal, even when a new list took its address.
    if (!index || indexedList.lock() != students) {
        index = std::make_shared<const StudentIndex>(*students);
        indexedList = students;
    }
    return index;
}

StudentIndex::StudentIndex(const Json& students)
{
    if (!students.is_array())
        return;
    _entries.reserve(students.size());
    int position = 0;
    for (const Json& s : students) {
        if (s.is_object()) {
            // Missing texts become empty here, not "-" as in rowText, so typing "-" does not match
            // students who merely lack a value.
            _entries.push_back({position, keyTextOr(s, "full_name", {}).toLower(), keyTextOr(s, "nis", {}).toLower(),
                                keyTextOr(s, "class_name", {}).toLower()});
        }
        // Skipped elements count too, so positions stay indexes into the caller's list: [student,
        // 5, student] is stored as 0 and 2.
        ++position;
    }
}

std::vector<int> StudentIndex::match(const QString& query) const
{
    std::vector<int> out;
    if (query.isEmpty()) {
        const size_t n = std::min(_entries.size(), size_t(StudentMatching::kOfferedWhenEmpty));
        out.reserve(n);
        for (size_t i = 0; i < n; ++i)
            out.push_back(_entries[i].position);
        return out;
    }
    const QString q = query.toLower();
    for (const Entry& e : _entries) {
        if (e.name.contains(q) || e.nis.contains(q) || e.className.contains(q)) {
            out.push_back(e.position);
            if (out.size() == size_t(StudentMatching::kMaxMatches))
                break;
        }
    }
    return out;
}

std::vector<int> matchStudents(const Json& students, const QString& query)
{
    return StudentIndex(students).match(query);
}
