#pragma once

#include "utils/json_util.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The register of the letters and documents made at this desk: one entry per saved PDF or printed
// document, with its status from draft to signed. Entries live in the local database only and are never
// uploaded.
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

// One step forward with its date and note (trimmed, at most kMaxNoteLength characters). Refused, with the
// reason, after the last status, for an invalid date, a date after today or before the previous step.
// The entry is unchanged then. Gives the reason, empty on success.
QString advance(Entry& entry, const QDate& date, const QString& note, const QDate& today);

} // namespace LetterRegister
