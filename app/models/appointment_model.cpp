/*
 * Turns an appointment record into the model and back. Reading accepts alternative keys for some
 * fields and fills gaps with Indonesian defaults; writing uses one fixed key per field. The two
 * directions are not mirror images: the student's class and the raw id are read but do not appear
 * in the written record.
 */
#include "appointment_model.h"

namespace {

QString text(const Json& record, std::initializer_list<std::string_view> keys, std::string_view fallback)
{
    return json::qs(json::firstText(record, keys, fallback));
}

// An absent key and a value without a usable whole number both give 0, so callers cannot tell
// either from a stored 0.
qint64 integer(const Json& record, std::string_view key)
{
    const Json* v = json::lookup(record, key);
    return v ? json::wholeNumber(*v).value_or(0) : 0;
}

// Backend records flag anonymity with the boolean `is_anonymous`; older ones with the number 1 in
// `is_anonymous_initial`. A 1 in `is_anonymous` or a "1" text is not a flag.
bool anonymous(const Json& record)
{
    const Json* flag = json::lookup(record, "is_anonymous");
    if (flag && flag->is_boolean() && flag->get<bool>())
        return true;
    // Reached also when `is_anonymous` is false, so a 1 here still makes the record anonymous.
    // JSON numbers compare by value, so 1.0 counts as well.
    const Json* initial = json::lookup(record, "is_anonymous_initial");
    return initial && initial->is_number() && *initial == Json(1);
}

} // namespace

AppointmentModel AppointmentModel::fromJson(const Json& record)
{
    AppointmentModel m;
    // Without the key `storedId` stays null, while `id` below becomes 0.
    if (record.is_object())
        if (const auto it = record.find("id"); it != record.end())
            m.storedId = *it;
    m.id = integer(record, "id");
    m.studentId = integer(record, "student_id");
    m.studentName = text(record, {"student_name", "student.name", "student.full_name"}, "Siswa");
    m.studentClass = text(record, {"student_class", "class_name", "class"}, "-");
    m.preferredDate = text(record, {"preferred_date", "date"}, "");
    m.preferredTimeSlot = text(record, {"preferred_time_slot"}, "Istirahat");
    m.topicCategory = text(record, {"topic_category"}, "curhat_pribadi");
    m.briefMessage = text(record, {"brief_message"}, "");
    m.isAnonymous = anonymous(record);
    m.status = text(record, {"status"}, "diajukan");
    m.counselorReply = text(record, {"counselor_reply"}, "");
    return m;
}

Json AppointmentModel::toJson() const
{
    Json j = Json::object();
    // The numeric id is written, not `storedId`: an id that could not be read as a whole number
    // goes out as 0.
    j["id"] = id;
    j["student_id"] = studentId;
    j["student_name"] = json::ss(studentName);
    j["preferred_date"] = json::ss(preferredDate);
    j["preferred_time_slot"] = json::ss(preferredTimeSlot);
    j["topic_category"] = json::ss(topicCategory);
    j["brief_message"] = json::ss(briefMessage);
    j["is_anonymous"] = isAnonymous;
    j["status"] = json::ss(status);
    j["counselor_reply"] = json::ss(counselorReply);
    return j;
}
