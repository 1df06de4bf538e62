#pragma once

#include "models/appointment_model.h"
#include "utils/json_util.h"
#include "views/view_handles.h"

#include <QString>

#include <array>
#include <optional>

// The rules of the three intervention dialogs, apart from their widgets: what a dialog starts with, what
// it refuses, and the arguments it hands to the service.
namespace InterventionForms {

// --- appointment response ---

struct ResponseChoice {
    const char* label;
    const char* status;
};
const std::array<ResponseChoice, 3>& responseChoices();

// The status the dialog starts with: "confirmed" for a pending appointment, otherwise its own status.
QString startingStatus(const QString& appointmentStatus);
// Position of a status among the three choices; -1 when it is none of them (no choice is shown).
int choiceIndex(const QString& status);
// The reply the dialog starts with: the existing counselor reply, or the standard confirmation.
QString startingReply(const QString& counselorReply);
// What "Simpan Tanggapan" stores: the chosen status (the starting one when nothing was chosen, choice -1)
// and the trimmed reply.
struct AppointmentReply {
    QString status;
    QString reply;
};
AppointmentReply appointmentReply(const AppointmentModel& appointment, int chosenIndex,
                                  const QString& replyText);

// --- opening the summons and home-visit dialogs ---

struct StudentPrefill {
    QString name;
    QString className;
    Json studentId = nullptr; // the chosen student's id (null when none)
};
// Name and class of a student record as the dialogs fill them: `full_name` (or `name`, else empty) and
// `class_name` ("-" when missing).
StudentPrefill prefillFrom(const Json& studentRecord);
// The summons dialog starts with the given student; without an id and a name it preselects the first
// student of the local database (when there is one).
StudentPrefill parentCallOpening(const StudentRef& given, const Json& students);
// The home-visit dialog starts with the given student; without a name it preselects the first student.
StudentPrefill homeVisitOpening(const StudentRef& given, const Json& students);
// The parent's name that choosing a student fills in; nullopt when the record has none.
std::optional<QString> parentNameOf(const Json& studentRecord);

// --- issuing a summons ---

struct ParentCallInput {
    QString studentName;
    QString studentClass;
    QString parentName;
    QString callDate;
    QString reason;
};
struct ParentCallRequest {
    std::optional<QString> refusal; // set when the dialog must stay open
    QString callDate;
    QString parentName;
    QString reason;
    QString studentClass;
    QString studentName;
};
ParentCallRequest parentCallRequest(const ParentCallInput& input);

// "AI Draf Empatik": the reason text it writes, and the letter the assistant composes beside it.
QString empathicReason(const QString& nameField);
QString empathicParentLetter(const ParentCallInput& input, const QString& counselorName,
                             const QString& counselorNip, const QString& schoolName);

// --- recording a home visit ---

struct HomeVisitInput {
    QString studentName;
    QString studentClass;
    QString visitDate;
    QString findings;
};
struct HomeVisitRequest {
    std::optional<QString> refusal;
    QString findings;
    QString studentClass;
    QString studentName;
    QString visitDate;
};
HomeVisitRequest homeVisitRequest(const HomeVisitInput& input);

} // namespace InterventionForms
