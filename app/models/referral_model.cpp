/*
 * Converts a teacher's referral between its JSON record and the model. Nested and flat keys are
 * both accepted for the names, but toJson() writes only the flat ones, with the numeric id in
 * place of the raw one.
 */
#include "referral_model.h"

namespace {

QString text(const Json& record, std::initializer_list<std::string_view> keys, std::string_view fallback)
{
    return json::qs(json::firstText(record, keys, fallback));
}

// Gives 0 for an absent key as well as for a value that is no whole number.
qint64 integer(const Json& record, std::string_view key)
{
    const Json* v = json::lookup(record, key);
    return v ? json::wholeNumber(*v).value_or(0) : 0;
}

} // namespace

ReferralModel ReferralModel::fromJson(const Json& record)
{
    ReferralModel m;
    if (record.is_object())
        if (const auto it = record.find("id"); it != record.end())
            m.storedId = *it;
    m.id = integer(record, "id");
    m.studentId = integer(record, "student_id");
    m.studentName = text(record, {"student_name", "student.name", "student.full_name"}, "Siswa");
    m.referrerName = text(record, {"referring_teacher.name", "referrer_name"}, "Guru / Wali Kelas");
    m.reason = text(record, {"reason"}, "");
    m.urgency = text(record, {"urgency"}, "medium");
    m.status = text(record, {"status"}, "pending");
    // An own `date` is kept uncut. The creation time is the substitute, reduced to its first ten
    // characters, "2024-05-01T08:30:00" to "2024-05-01"; with neither, the date stays empty.
    if (auto d = json::firstTextOpt(record, {"date"}))
        m.date = json::qs(*d);
    else if (auto created = json::firstTextOpt(record, {"created_at"}))
        m.date = json::qs(*created).left(10);
    return m;
}

Json ReferralModel::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["student_id"] = studentId;
    j["student_name"] = json::ss(studentName);
    j["referrer_name"] = json::ss(referrerName);
    j["reason"] = json::ss(reason);
    j["urgency"] = json::ss(urgency);
    j["status"] = json::ss(status);
    j["date"] = json::ss(date);
    return j;
}
