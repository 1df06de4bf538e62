#include "counseling_case_model.h"

namespace {

QString text(const Json& record, std::initializer_list<std::string_view> keys, std::string_view fallback)
{
    return json::qs(json::firstText(record, keys, fallback));
}

qint64 integer(const Json& record, std::string_view key)
{
    const Json* v = json::lookup(record, key);
    return v ? json::wholeNumber(*v).value_or(0) : 0;
}

} // namespace

CounselingCaseModel CounselingCaseModel::fromJson(const Json& record)
{
    CounselingCaseModel m;
    if (record.is_object())
        if (const auto it = record.find("id"); it != record.end())
            m.storedId = *it;
    m.id = integer(record, "id");
    m.studentId = integer(record, "student_id");
    m.studentName = text(record, {"student_name", "student.name", "student.full_name"}, "Siswa");
    m.studentClass = text(record, {"student_class", "student.class_name"}, "-");
    m.caseTitle = text(record, {"case_title"}, "Kasus Bimbingan");
    m.category = text(record, {"category"}, "Pribadi");
    m.caseDescription = text(record, {"case_description", "description"}, "");
    m.status = text(record, {"status"}, "open");
    if (auto d = json::firstTextOpt(record, {"case_date"}))
        m.caseDate = json::qs(*d);
    else if (auto created = json::firstTextOpt(record, {"created_at"}))
        m.caseDate = json::qs(*created).left(10);
    m.counselorName = text(record, {"counselor_name", "counselor.name"}, "Guru BK");

    if (const Json* sessions = json::lookup(record, "sessions"))
        json::forEachObject(*sessions, [&m](const Json& s) { m.sessions.push_back(s); });

    const Json* count = json::lookup(record, "sessions_count");
    const auto n = count ? json::wholeNumber(*count) : std::nullopt;
    if (n)
        m.sessionsCount = *n;
    else
        m.sessionsCount = m.sessions.empty() ? 1 : qint64(m.sessions.size());
    return m;
}

Json CounselingCaseModel::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["student_id"] = studentId;
    j["student_name"] = json::ss(studentName);
    j["student_class"] = json::ss(studentClass);
    j["case_title"] = json::ss(caseTitle);
    j["category"] = json::ss(category);
    j["case_description"] = json::ss(caseDescription);
    j["status"] = json::ss(status);
    j["case_date"] = json::ss(caseDate);
    j["counselor_name"] = json::ss(counselorName);
    j["sessions_count"] = sessionsCount;
    j["sessions"] = sessions.is_array() ? sessions : Json::array();
    return j;
}
