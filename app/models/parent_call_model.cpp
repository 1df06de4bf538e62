/*
 * Converts a parent summons between its JSON record and the model. Missing texts get defaults,
 * including a call number, and these defaults are written out by toJson() like real values.
 */
#include "parent_call_model.h"

namespace {

QString text(const Json& record, std::initializer_list<std::string_view> keys, std::string_view fallback)
{
    return json::qs(json::firstText(record, keys, fallback));
}

} // namespace

ParentCallModel ParentCallModel::fromJson(const Json& record)
{
    ParentCallModel m;
    // The id is taken twice: raw here, null when absent, and as a whole number below, 0 when it
    // cannot be read as one.
    if (record.is_object())
        if (const auto it = record.find("id"); it != record.end())
            m.storedId = *it;
    if (const Json* id = json::lookup(record, "id"))
        m.id = json::wholeNumber(*id).value_or(0);
    m.studentName = text(record, {"student_name", "student.name", "student.full_name"}, "Siswa");
    m.className = text(record, {"class", "student_class"}, "-");
    m.callNumber = text(record, {"call_number"}, "SP-01/BK");
    m.callDate = text(record, {"call_date"}, "");
    m.reason = text(record, {"reason"}, "");
    m.status = text(record, {"status"}, "Dijadwalkan");
    m.parentName = text(record, {"parent_name"}, "Orang Tua / Wali");
    return m;
}

Json ParentCallModel::toJson() const
{
    Json j = Json::object();
    // Only the numeric id is written; `storedId` stays with the model. The class goes out as
    // `class` even if it was read from `student_class`.
    j["id"] = id;
    j["student_name"] = json::ss(studentName);
    j["class"] = json::ss(className);
    j["call_number"] = json::ss(callNumber);
    j["call_date"] = json::ss(callDate);
    j["reason"] = json::ss(reason);
    j["status"] = json::ss(status);
    j["parent_name"] = json::ss(parentName);
    return j;
}
