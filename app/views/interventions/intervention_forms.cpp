/*
 * Turns raw dialog input and JSON student records into the values the intervention dialogs open
 * with and the requests they hand on. No state is kept beyond one constant table, which ties the
 * index of an appointment answer to its label and stored status. Opening values come from the
 * student reference or the first student of the list. On submission the request functions trim the
 * fields, then either set a refusal or put placeholders in blank optional ones.
 */
#include "intervention_forms.h"

#include "services/content/ai_counselor_service.h"

namespace InterventionForms {

const std::array<ResponseChoice, 3>& responseChoices()
{
    // The order matters: choiceIndex returns positions in this table and appointmentReply reads
    // them back. Being static, the table outlives the call, so the returned reference stays valid.
    static const std::array<ResponseChoice, 3> choices = {{
        {"Disetujui / Dikonfirmasi", "confirmed"},
        {"Jadwal Ulang / Berhalangan", "rejected"},
        {"Sesi Konseling Selesai", "completed"},
    }};
    return choices;
}

QString startingStatus(const QString& appointmentStatus)
{
    // Only "pending" is replaced. Any other status passes through, even one outside the table, for
    // which choiceIndex then gives -1.
    return appointmentStatus == QLatin1String("pending") ? QStringLiteral("confirmed") : appointmentStatus;
}

int choiceIndex(const QString& status)
{
    const auto& choices = responseChoices();
    for (size_t i = 0; i < choices.size(); ++i)
        if (status == QLatin1String(choices[i].status))
            return int(i);
    return -1;
}

QString startingReply(const QString& counselorReply)
{
    if (!counselorReply.isEmpty())
        return counselorReply;
    return QStringLiteral(
        "Baik ananda, jadwal konseling disetujui. Silakan hadir di Ruang BK sesuai jadwal yang "
        "telah ditentukan.");
}

AppointmentReply appointmentReply(const AppointmentModel& appointment, int chosenIndex,
                                  const QString& replyText)
{
    const auto& choices = responseChoices();
    // The sign is tested before the cast, because -1 as size_t would be a huge index. Index 1
    // gives "rejected"; index -1 gives "confirmed" for a pending appointment and keeps "completed"
    // for a completed one.
    const QString status = chosenIndex >= 0 && size_t(chosenIndex) < choices.size()
                               ? QString::fromLatin1(choices[size_t(chosenIndex)].status)
                               : startingStatus(appointment.status);
    return {status, replyText.trimmed()};
}

StudentPrefill prefillFrom(const Json& studentRecord)
{
    StudentPrefill p;
    // The lookups by key below need an object. Anything else, such as null, yields an empty name,
    // the class "-" and a null id.
    if (!studentRecord.is_object()) {
        p.className = QStringLiteral("-");
        return p;
    }
    p.name = json::qs(json::firstText(studentRecord, {"full_name", "name"}, ""));
    p.className = json::qs(json::firstText(studentRecord, {"class_name"}, "-"));
    p.studentId = studentRecord.value("id", Json(nullptr));
    return p;
}

StudentPrefill parentCallOpening(const StudentRef& given, const Json& students)
{
    // An id alone is enough to keep the given fields, even when the name is empty.
    if (!given.studentId && given.studentName.isEmpty() && students.is_array() && !students.empty())
        return prefillFrom(students.front());
    StudentPrefill p{given.studentName, given.studentClass, nullptr};
    if (given.studentId)
        p.studentId = *given.studentId;
    return p;
}

StudentPrefill homeVisitOpening(const StudentRef& given, const Json& students)
{
    // Here the name alone decides: a reference with an id but no name still gets the first
    // student, unlike in parentCallOpening.
    if (given.studentName.isEmpty() && students.is_array() && !students.empty()) {
        StudentPrefill p = prefillFrom(students.front());
        p.studentId = nullptr; // the home visit keeps no student id
        return p;
    }
    return {given.studentName, given.studentClass, nullptr};
}

std::optional<QString> parentNameOf(const Json& studentRecord)
{
    const auto name = json::firstTextOpt(studentRecord, {"parent_name"});
    // A missing name and an empty one both end as nullopt, so the caller has one case to handle.
    if (!name || name->empty())
        return std::nullopt;
    return json::qs(*name);
}

ParentCallRequest parentCallRequest(const ParentCallInput& input)
{
    ParentCallRequest r;
    r.studentName = input.studentName.trimmed();
    r.reason = input.reason.trimmed();
    // Tested after trimming, so a field of blanks counts as missing. A refused request leaves
    // class, parent and date empty.
    if (r.studentName.isEmpty() || r.reason.isEmpty()) {
        r.refusal = QStringLiteral("Nama siswa dan alasan panggilan wajib diisi!");
        return r;
    }
    const QString cls = input.studentClass.trimmed();
    r.studentClass = cls.isEmpty() ? QStringLiteral("-") : cls;
    const QString parent = input.parentName.trimmed();
    r.parentName = parent.isEmpty() ? QStringLiteral("Orang Tua / Wali") : parent;
    // The date has no placeholder: a blank one goes on as an empty string.
    r.callDate = input.callDate.trimmed();
    return r;
}

namespace {
QString nameOrSiswa(const QString& nameField)
{
    const QString name = nameField.trimmed();
    return name.isEmpty() ? QStringLiteral("Siswa") : name;
}
} // namespace

QString empathicReason(const QString& nameField)
{
    return QStringLiteral(
               "Pendampingan terpadu dan pembinaan perkembangan belajar serta penguatan motivasi ananda ") +
           nameOrSiswa(nameField) + QStringLiteral(" di lingkungan sekolah.");
}

QString empathicParentLetter(const ParentCallInput& input, const QString& counselorName,
                             const QString& counselorNip, const QString& schoolName)
{
    const QString parent = input.parentName.trimmed();
    const QString cls = input.studentClass.trimmed();
    // The letter addresses an unnamed parent as "Bapak/Ibu Orang Tua", while parentCallRequest
    // stores "Orang Tua / Wali" for the same blank field.
    return AiCounselorService::generateEmpatheticParentLetter(
        input.callDate.trimmed(), counselorName, counselorNip,
        parent.isEmpty() ? QStringLiteral("Bapak/Ibu Orang Tua") : parent, schoolName,
        cls.isEmpty() ? QStringLiteral("-") : cls, nameOrSiswa(input.studentName));
}

HomeVisitRequest homeVisitRequest(const HomeVisitInput& input)
{
    HomeVisitRequest r;
    r.studentName = input.studentName.trimmed();
    r.findings = input.findings.trimmed();
    // Same rule as for the summons: blanks count as missing, and a refusal returns before class
    // and date are filled.
    if (r.studentName.isEmpty() || r.findings.isEmpty()) {
        r.refusal = QStringLiteral("Nama siswa dan temuan kunjungan wajib diisi!");
        return r;
    }
    const QString cls = input.studentClass.trimmed();
    r.studentClass = cls.isEmpty() ? QStringLiteral("-") : cls;
    r.visitDate = input.visitDate.trimmed();
    return r;
}

} // namespace InterventionForms
