#pragma once

#include "models/letter_register_entry.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rules of the register of letters and documents made at this desk (the entries themselves and their
// status steps are in models/letter_register_entry.h): the student a document is for, warning letters,
// new entries, the list and its CSV. Everything here works on plain values.
namespace LetterRegister {

// --- the student a document is made for ---
struct StudentRef {
    Json id = nullptr;
    QString name;
    QString className;
};
// The stored student of exactly this name and class (its `id`), else the at-risk row of that name and class
// (its `student_id`); without either the id stays null.
StudentRef findStudent(const Json& students, const Json& atRisk, const QString& name,
                       const QString& className);
// Compared by id (as JSON values) when both have one, else by exact name and class.
bool sameStudent(const Entry& entry, const StudentRef& student);
// The student's running total on the at-risk list, 0 when the student has no row there.
qint64 totalPoints(const Json& atRisk, const StudentRef& student);

// --- documents and warning letters ---
// Whether the document of this type prints a letter number.
bool hasLetterNumber(const QString& typeKey);
// Whether the type is a written warning (SP) letter.
bool isWarningLetter(const QString& typeKey);
// The stage a warning letter stands for: the one its number or heading names ("SP-2", "SP 2", "SP2"),
// else the highest stage due at the student's total; nothing when neither gives one.
std::optional<int> warningStageOf(const QString& nomorSurat, const QString& heading, qint64 totalPoints);
// The highest stage due at a total (1 from 30 points, 2 from 50, 3 from 75); 0 below the first.
int stageDue(qint64 totalPoints);
// The highest stage that is due at the student's total and has no warning letter of that stage in the
// register for the student, as "SP-2 belum diterbitkan"; nullopt when none is missing.
std::optional<QString> missingWarningLetter(qint64 totalPoints, const StudentRef& student,
                                            const std::vector<Entry>& entries);

// --- making and changing entries ---
struct NewDocument {
    QString type;
    // How the list names the type; empty: the title of the letter template of that type, else the type itself.
    QString typeLabel;
    QString nomorSurat;
    StudentRef student;
    Method method = Method::Pdf;
    QString filePath;
    std::optional<int> spStage;
};
// An id that none of the stored entries has: "srt_" + milliseconds, later than every stored one.
QString newId(const Json& stored, qint64 nowMillis);
// The entry as made now: its first status with the day as the first step of its history.
Entry makeEntry(const NewDocument& document, const QString& id, const QDateTime& made);

// --- the list ---
// Whether the student name or the letter number holds the query (trimmed, any letter case); a blank query
// matches every entry.
bool matches(const Entry& entry, const QString& query);
// The stored entries that match, newest first (by date made, then by id).
std::vector<Entry> listed(const Json& stored, const QString& query);
// How a row shows the date made and a step's date: "7 Mei 2025".
QString shownDate(const QString& isoDate);

// --- CSV ---
// "Register_Surat_BK_<yyyy-MM-dd>.csv" for the day given.
QString csvFileName(const QDate& day);
// The entries as CSV in the form of the case export: byte order mark, header, one line per entry.
QByteArray csv(const std::vector<Entry>& entries);

} // namespace LetterRegister
