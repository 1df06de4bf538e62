#include "student_profile.h"

#include "utils/indonesian_date.h"

namespace StudentProfile {

namespace {

QString textAt(const Json& record, std::initializer_list<std::string_view> keys)
{
    const auto text = json::firstTextOpt(record, keys);
    return text ? json::qs(*text) : QString();
}

Json idAt(const Json& record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys)
        if (const Json* v = json::lookup(record, key); v && !v->is_null())
            return *v;
    return nullptr;
}

} // namespace

StudentKey keyOfStudent(const Json& student)
{
    return {idAt(student, {"id"}), textAt(student, {"full_name", "name"}), textAt(student, {"class_name"})};
}

StudentKey keyOfRecord(const Json& record)
{
    return {idAt(record, {"student_id", "student.id"}),
            textAt(record, {"student_name", "student.name", "student.full_name", "name"}),
            textAt(record, {"student_class", "student.class_name", "class_name", "class"})};
}

QString kindLabel(Kind kind)
{
    switch (kind) {
    case Kind::Case:
        return QStringLiteral("Kasus");
    case Kind::Session:
        return QStringLiteral("Sesi");
    case Kind::Point:
        return QStringLiteral("Poin");
    case Kind::Referral:
        return QStringLiteral("Rujukan");
    case Kind::Appointment:
        return QStringLiteral("Janji Temu");
    case Kind::ParentCall:
        return QStringLiteral("Panggilan Orang Tua");
    case Kind::HomeVisit:
        return QStringLiteral("Kunjungan Rumah");
    case Kind::Assessment:
        return QStringLiteral("Asesmen");
    }
    return {};
}

QString lastSeenText(const QString& lastSeen, const QDate& today)
{
    const QDate date = QDate::fromString(lastSeen, Qt::ISODate);
    if (!date.isValid())
        return QStringLiteral("Belum pernah ditemui");
    const qint64 days = date.daysTo(today);
    const QString ago = days <= 0 ? QStringLiteral("hari ini") : QStringLiteral("%1 hari lalu").arg(days);
    return QStringLiteral("Terakhir ditemui: %1 (%2)").arg(indonesianDate(date), ago);
}

} // namespace StudentProfile
