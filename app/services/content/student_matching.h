#pragma once

#include "utils/json_util.h"

#include <QString>

#include <memory>
#include <vector>

// Which students the picker offers for the text typed into its name field, and how a student reads in
// the picker. Pure logic: no widgets.
namespace StudentMatching {

// Students offered while the name field is empty, and the most offered for a query.
inline constexpr int kOfferedWhenEmpty = 15;
inline constexpr int kMaxMatches = 20;

// How one student shows in the drop-down and what choosing it writes into the two fields.
struct StudentRowText {
    QString name;      // full_name, "Siswa" when missing
    QString nis;       // nis, "-" when missing
    QString className; // class_name, "-" when missing
    bool female = false;
};
StudentRowText rowText(const Json& student);

// The name field's text after choosing a student: full_name, empty when missing.
QString chosenName(const Json& student);
// The class field's text after choosing a student: class_name, "-" when missing.
QString chosenClass(const Json& student);

} // namespace StudentMatching

// The lower-cased searchable texts (full_name, nis, class_name) of a student list, made once per list
// so that a keystroke costs only substring tests. Elements of the list that are not objects are no
// students: they are never offered and not counted.
class StudentIndex {
public:
    StudentIndex() = default;
    explicit StudentIndex(const Json& students);

    // The index of a shared list (the store's snapshot): made once and handed to every picker opened on
    // the same list, until another list is asked for. Interface thread only.
    static std::shared_ptr<const StudentIndex> of(const std::shared_ptr<const Json>& students);

    // Positions in the list of the students offered for a query, in stored order: the first 15 students
    // for an empty query, else the first 20 whose full_name, nis or class_name (as text, lower-cased)
    // contains the lower-cased query as typed (not trimmed).
    std::vector<int> match(const QString& query) const;

    // The number of student records in the list.
    int size() const { return int(_entries.size()); }

private:
    struct Entry {
        int position;
        QString name;
        QString nis;
        QString className;
    };
    std::vector<Entry> _entries;
};

// One-off matching over a list (builds the index for this call).
std::vector<int> matchStudents(const Json& students, const QString& query);
