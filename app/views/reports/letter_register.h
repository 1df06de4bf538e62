#pragma once

#include "utils/json_util.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The register of the letters and documents made at this desk: one entry per saved PDF or printed
// document, with its status from draft to signed. Entries live in the local database only and are never
// uploaded. Everything here works on plain values; the store and the reports view call it.
namespace LetterRegister {

// The collection in the local database; it is added with the first entry.
inline constexpr const char* kCollection = "letter_register";

inline const QString kDraft = QStringLiteral("Draf");
inline const QString kPrinted = QStringLiteral("Dicetak");
inline const QString kHandedOver = QStringLiteral("Diserahkan");
inline const QString kSigned = QStringLiteral("Ditandatangani");

// The statuses in the order an entry passes them.
const QStringList& statusFlow();
// The status after this one; nullopt after the last one and for a status outside the flow.
std::optional<QString> nextStatus(const QString& status);

enum class Method { Pdf, Printer };
QString methodText(Method method); // "PDF", "Printer"
// A PDF starts as a draft, a printed document as printed.
QString initialStatus(Method method);

// The longest note a step keeps.
inline constexpr int kMaxNoteLength = 120;

struct Step {
    QString status;
    QString date; // yyyy-MM-dd
    QString note;
    bool operator==(const Step&) const = default;
};

struct Entry {
    QString id;
    QString nomorSurat;
    QString type;      // the document type key
    QString typeLabel; // its title
    Json studentId = nullptr;
    QString studentName;
    QString studentClass;
    QString date; // when it was made: local yyyy-MM-ddTHH:mm:ss
    QString method;
    QString filePath;
    QString status;
    std::vector<Step> history;
    QString signedCopyPath;
    // The warning stage (1 to 3) of a warning letter; nothing for any other document.
    std::optional<int> spStage;

    Json toJson() const;
    // Missing or mistyped keys read as empty (the student id as null, the stage as none).
    static Entry fromJson(const Json& record);
};

// --- the student a document is made for ---
struct StudentRef {
    Json id = nullptr;
    QString name;
    QString className;
};
// The stored student of exactly this name and class (its `id`), else the at-risk row of that name and class
// (its `student_id`); without either the id stays null.
StudentRef findStudent(const Json& students, const Json& atRisk, const QString& name, const QString& className);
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

// One step forward with its date and note (trimmed, at most kMaxNoteLength characters). Refused, with the
// reason, after the last status, for an invalid date, a date after today or before the previous step.
// The entry is unchanged then. Gives the reason, empty on success.
QString advance(Entry& entry, const QDate& date, const QString& note, const QDate& today);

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
