#pragma once

#include "utils/json_util.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One student's whole story, read from the local collections: who the student is, the running point
// total, when the counselor last met the student, and a timeline of every record about the student.
// Pure logic: no widgets.
namespace StudentProfile {

// How a student is named by a row or a card: the id when the row has one (compared as JSON values:
// 17 and "17" are different ids), the name and the class.
struct StudentKey {
    Json id = nullptr; // null when unknown
    QString name;
    QString className;
};
// The key of a student record: `id`, `full_name` (else `name`), `class_name`.
StudentKey keyOfStudent(const Json& student);
// The key of any record about a student: `student_id` (else `student.id`), `student_name` (else
// `student.name`, `student.full_name`, `name`), and the class from `student_class`, `student.class_name`,
// `class_name` or `class`.
StudentKey keyOfRecord(const Json& record);

// Whether a record is about a student: by id when both have one (compared as JSON values), else by the
// exact name and class ("-" counts as no class). A record that names no class is matched by name alone by
// the index, and only when no other student has that name.
enum class MatchKind { None, ById, ByName };
MatchKind matchKind(const StudentKey& student, const StudentKey& record);

enum class Kind { Case, Session, Point, Referral, Appointment, ParentCall, HomeVisit, Assessment };
// "Kasus", "Sesi", "Poin", "Rujukan", "Janji Temu", "Panggilan Orang Tua", "Kunjungan Rumah", "Asesmen"
QString kindLabel(Kind kind);

struct Entry {
    Kind kind = Kind::Case;
    QString date;   // yyyy-MM-dd; empty when the record has none
    QString title;  // one line: the case title, "Sesi: Konseling Individu", "Pelanggaran +10", ...
    QString detail; // one line: the status, the first line of the notes, the result line
    QString notes;  // the whole notes of a session or a point (the summary prints them only when asked)
    // Matched by name and class, not by id: shown with the "cocok nama" mark.
    bool nameMatch = false;
    // Where the record lives: its `id` (a point: its `pending_id`) and, for a session, its case's `id`.
    Json recordId = nullptr;
    Json caseId = nullptr;
    // The record's place among the records of its collection (elements that are not records not counted):
    // the row a view that lists the whole collection in stored order shows it in.
    int ordinal = -1;
    // Points: as recorded; a correction reverses the record it names, a corrected record was reversed.
    qint64 points = 0;
    bool correction = false;
    bool corrected = false;
};

struct Header {
    Json student = nullptr; // the student record; null when the student is known only from records
    QString name;
    QString className;
    QString nis;  // "-" when missing
    QString nisn; // "-" when missing
    QString gender;      // "Laki-laki", "Perempuan"
    QString parentName;  // empty when no record names one
    QString parentPhone; // empty when missing or "-"
    bool hasTotal = false; // the at-risk list has a row for the student
    qint64 totalPoints = 0;
    QString lastSeen; // yyyy-MM-dd of the newest session, home visit or completed appointment; empty: never
};

struct Profile {
    Header header;
    std::vector<Entry> timeline; // newest first; entries without a date last
};

// "Terakhir ditemui: 12 Desember 2026 (3 hari lalu)", "... (hari ini)", or "Belum pernah ditemui".
QString lastSeenText(const QString& lastSeen, const QDate& today);

// The records of every collection grouped by student, made in one pass over the local database and
// kept until the next change; a profile is then read from the student's own records only.
// The index reads the database in place: rebuild it after every change of the database (the store's
// change notification) and before the database goes away. Positions gone stale in between are skipped.
class Index {
public:
    Index() = default;
    // Gives the value under a top-level key of the database, nullptr when there is none.
    using Lists = std::function<const Json*(std::string_view key)>;
    explicit Index(const Json& db) { rebuild(db); }
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;
    // The database as one JSON object, which must outlive the index (or the next rebuild).
    void rebuild(const Json& db);
    // The database as its top-level values, read through `lists` at every use.
    void rebuild(Lists lists);

    // The position in the student list of the student a key names: by id when both have one, else by
    // exact name and class. -1 when no student matches.
    int find(const StudentKey& key) const;
    // The stored student list (an empty list before the first rebuild).
    const Json& students() const;

    // The profile of the student at this position of the student list.
    Profile profile(int studentPosition, const QDate& today) const;
    // The profile of the student a key names; a key that names no stored student still gets the records
    // that name it (header from the key).
    Profile profile(const StudentKey& key, const QDate& today) const;

private:
    struct Ref {
        const char* collection; // top-level key of the database
        int position;           // in that collection
        int ordinal;            // among the records (objects) of that collection
        bool nameMatch = false;
    };
    // Stored students a key names, with whether only by name and class.
    template <typename F> void forEachMatch(const StudentKey& key, F&& f) const;
    template <typename F> void forEachRecordMatch(const Json& record, F&& f) const;
    int positionOfId(const Json& id) const;
    std::vector<Ref> refsFor(const StudentKey& key) const;
    Profile build(const StudentKey& key, const Json* student, const std::vector<Ref>& refs, const QDate& today) const;
    std::optional<qint64> totalOf(const StudentKey& key, int studentPosition) const;

    // The array under a top-level key, nullptr when there is none.
    const Json* list(std::string_view key) const;

    Lists _lists;
    // Records of each student position.
    std::vector<std::vector<Ref>> _byStudent;
    // Running point total of each student position from the at-risk list.
    std::vector<std::optional<qint64>> _totals;
    // Whether the student at each position has an id.
    std::vector<bool> _studentIds;
    std::unordered_map<qint64, int> _byNumber;       // whole-number id -> first student position with it
    std::unordered_map<std::string, int> _byOtherId; // any other id, as typed text -> first student position
    int _studentsWithoutId = 0;
    QHash<QString, QList<int>> _byName; // name + "\n" + class -> student positions
    QHash<QString, QList<int>> _byNameOnly; // name -> student positions
};

} // namespace StudentProfile
