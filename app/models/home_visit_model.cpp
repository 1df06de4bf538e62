/*
 * Reads a home visit record into the model and writes it back. Reading accepts alternative keys,
 * writing settles on one: a record with `student_class` comes out with `class`, and
 * `counselor_name` becomes `counselor`.
 */
#include "home_visit_model.h"

namespace {

QString text(const Json& record, std::initializer_list<std::string_view> keys, std::string_view fallback)
{
    return json::qs(json::firstText(record, keys, fallback));
}

} // namespace

HomeVisitModel HomeVisitModel::fromJson(const Json& record)
{
    HomeVisitModel m;
    // No raw copy of the id is kept, so one that is not readable as a whole number ends as 0.
    if (const Json* id = json::lookup(record, "id"))
        m.id = json::wholeNumber(*id).value_or(0);
    m.studentName = text(record, {"student_name", "student.name", "student.full_name"}, "Siswa");
    m.className = text(record, {"class", "student_class"}, "-");
    m.visitDate = text(record, {"visit_date"}, "");
    m.counselor = text(record, {"counselor", "counselor_name"}, "Guru BK");
    m.findings = text(record, {"findings"}, "");
    m.status = text(record, {"status"}, "Selesai");
    return m;
}

Json HomeVisitModel::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["student_name"] = json::ss(studentName);
    j["class"] = json::ss(className);
    j["visit_date"] = json::ss(visitDate);
    j["counselor"] = json::ss(counselor);
    j["findings"] = json::ss(findings);
    j["status"] = json::ss(status);
    return j;
}
