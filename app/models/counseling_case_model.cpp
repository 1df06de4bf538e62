/*
 * Reads a counseling case at three depths, each built on the one before: listingKeyFromJson()
 * takes what a list row needs, summaryFromJson() adds the description, counselor and session
 * count, and fromJson() adds the session maps. A field added to a shallower reader therefore
 * reaches the deeper ones too. toJson() writes the fields back under one fixed set of keys.
 */
#include "counseling_case_model.h"

namespace {

qint64 integer(const Json& record, std::string_view key)
{
    const Json* v = json::lookup(record, key);
    return v ? json::wholeNumber(*v).value_or(0) : 0;
}

} // namespace

CounselingCaseModel CounselingCaseModel::listingKeyFromJson(const Json& record, json::TextPool* pool)
{
    CounselingCaseModel m;
    if (record.is_object())
        if (const auto it = record.find("id"); it != record.end())
            m.storedId = *it;
    m.id = integer(record, "id");
    m.studentName = json::firstQText(record, {"student_name", "student.name", "student.full_name"}, "Siswa");
    // The pool goes only to texts that tend to repeat; the student's name and the title are read
    // without it.
    m.studentClass = json::firstQText(record, {"student_class", "student.class_name"}, "-", pool);
    m.caseTitle = json::firstQText(record, {"case_title"}, "Kasus Bimbingan");
    m.category = json::firstQText(record, {"category"}, "Pribadi", pool);
    m.status = json::firstQText(record, {"status"}, "open", pool);
    // `case_date` is taken as it stands. Only without it does the creation time serve, cut to its
    // date part: "2024-05-01T08:30:00" gives "2024-05-01".
    if (auto d = json::firstQTextOpt(record, {"case_date"}, pool))
        m.caseDate = *d;
    else if (auto created = json::firstQTextOpt(record, {"created_at"}))
        m.caseDate = created->left(10);
    return m;
}

CounselingCaseModel CounselingCaseModel::summaryFromJson(const Json& record, json::TextPool* pool)
{
    CounselingCaseModel m = listingKeyFromJson(record, pool);
    m.studentId = integer(record, "student_id");
    m.caseDescription = json::firstQText(record, {"case_description", "description"}, "");
    m.counselorName = json::firstQText(record, {"counselor_name", "counselor.name"}, "Guru BK", pool);

    // A stored count wins over the list, even when it is 0. Otherwise the session objects are
    // counted, with 1 as the least: three objects give 3, an empty or absent list gives 1.
    const Json* count = json::lookup(record, "sessions_count");
    const auto n = count ? json::wholeNumber(*count) : std::nullopt;
    if (n) {
        m.sessionsCount = *n;
    } else {
        qint64 sessions = 0;
        if (const Json* list = json::lookup(record, "sessions"))
            json::forEachObject(*list, [&sessions](const Json&) { ++sessions; });
        m.sessionsCount = sessions == 0 ? 1 : sessions;
    }
    return m;
}

CounselingCaseModel CounselingCaseModel::fromJson(const Json& record)
{
    CounselingCaseModel m = summaryFromJson(record);
    // The count was settled by the summary and is not adjusted to the number of maps copied here.
    if (const Json* sessions = json::lookup(record, "sessions"))
        json::forEachObject(*sessions, [&m](const Json& s) { m.sessions.push_back(s); });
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
    // Written as held, not derived from `sessions`; code that changes the list must keep the count
    // in step.
    j["sessions_count"] = sessionsCount;
    j["sessions"] = sessions.is_array() ? sessions : Json::array();
    return j;
}
