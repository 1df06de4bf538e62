/*
 * Generates a large synthetic school data set and writes it to disk for the benchmarks. pull()
 * creates the students first and then derives the other collections, most of which copy a
 * student's name and class into their rows. database() lays those collections over the store's
 * default database, and writeDatabase() clears the directory, saves the result as JSON and can add
 * point records and a login session. Values come from a seeded generator or from the row number,
 * so the order of draws is part of the result: an extra draw changes the random values after it.
 */
#include "large_dataset.h"

#include <QDate>
#include <QFile>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <random>
#include <string>

namespace LargeDataset {

namespace {

// Twenty first names and fifteen last names give 300 combinations, so among 2,000 students full
// names repeat. Use the id to tell students apart.
const char* kFirst[] = {"Ahmad", "Siti", "Budi", "Dewi", "Rizky", "Putri", "Andi", "Nur", "Fajar", "Ayu",
                        "Dimas", "Rina", "Yusuf", "Intan", "Bayu", "Lestari", "Agus", "Wulan", "Hendra", "Maya"};
const char* kLast[] = {"Pratama", "Wijaya", "Saputra", "Lestari", "Hidayat", "Kusuma", "Nugroho", "Rahmawati",
                       "Setiawan", "Permata", "Santoso", "Anggraini", "Firmansyah", "Maharani", "Gunawan"};
const char* kClasses[] = {"7A", "7B", "7C", "8A", "8B", "8C", "9A", "9B", "9C"};
const char* kCategories[] = {"Pribadi", "Sosial", "Belajar", "Karir", "Kedisiplinan"};
const char* kStatuses[] = {"open", "in_progress", "panggilan_ortu", "home_visit", "resolved", "selesai"};
const char* kDays[] = {"Senin", "Selasa", "Rabu", "Kamis", "Jumat"};
const char* kSubjects[] = {"Matematika", "Bahasa Indonesia", "IPA", "IPS", "Bahasa Inggris", "PJOK", "Seni Budaya"};

// Holds the one random engine that a data set draws from. Each pick, range, date or sentence
// advances it, so the same seed and the same sequence of calls give the same values.
struct Gen {
    std::mt19937 rng;
    explicit Gen(unsigned seed) : rng(seed) {}
    template <size_t N> const char* pick(const char* const (&a)[N]) { return a[rng() % N]; }
    // Both ends are included: range(1, 12) takes a remainder of 0 to 11 and adds 1. hi must not be
    // below lo, since hi = lo - 1 would make the divisor zero.
    int range(int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); }
    // Days stop at 28, so the date exists in whichever month is drawn.
    std::string date() { return "2025-" + pad(range(1, 12)) + "-" + pad(range(1, 28)); }
    // Pads to two digits: 7 becomes "07" and 12 stays as it is. Meant for numbers from zero up,
    // because a minus sign would end up behind the inserted zero.
    static std::string pad(int n)
    {
        std::string s = std::to_string(n);
        if (n < 10)
            s.insert(0, 1, '0');
        return s;
    }
    // Joins random words with single spaces and ends with a full stop; zero words give just ".".
    // The 16 in the remainder is the length of the word list and must change with it.
    std::string sentence(int words)
    {
        static const char* w[] = {"siswa", "sering", "terlambat", "masuk", "kelas", "dan", "tidak", "mengerjakan",
                                  "tugas", "rumah", "orang", "tua", "sudah", "dihubungi", "untuk", "pembinaan"};
        std::string s;
        for (int i = 0; i < words; ++i)
            s += std::string(i ? " " : "") + w[rng() % 16];
        return s + ".";
    }
};

Json studentRef(const Json& student)
{
    return student;
}

} // namespace

// Multiplier for the row counts, taken from the environment: 3 gives 6,000 students. An unset
// variable, text that is not a number, zero or a negative value all give 1. The nine classes do
// not grow with it.
int scale()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("TARVO_BENCH_SCALE", &ok);
    return ok && s > 0 ? s : 1;
}

PulledData pull(unsigned seed)
{
    Gen g(seed);
    const int n = scale();
    PulledData p;
    Json students = Json::array();
    for (int i = 1; i <= 2000 * n; ++i) {
        Json s = Json::object();
        s["id"] = i;
        s["nis"] = std::to_string(20250000 + i);
        // Stepping by 7 keeps the numbers distinct, and the leading zeros make ten digits: student
        // 1 gets "0081000007".
        s["nisn"] = "00" + std::to_string(81000000 + i * 7);
        s["full_name"] = std::string(g.pick(kFirst)) + " " + g.pick(kLast);
        s["gender"] = (i % 2) ? "male" : "female";
        s["class_name"] = g.pick(kClasses);
        s["class_id"] = g.range(1, 9);
        s["parent_phone"] = "0812" + std::to_string(10000000 + i);
        s["address"] = "Jl. Kenanga No. " + std::to_string(g.range(1, 99)) + ", Sorenda";
        students.push_back(std::move(s));
    }
    // Wraps the index round the student list, so callers can step through it with any non-negative
    // stride. At scale 1 case 999 asks for 2997, which is index 997 and therefore id 998. It
    // returns a reference into students, so that array must not grow or be moved from while the
    // loops below run.
    auto student = [&](int i) -> const Json& { return students[size_t(i % (2000 * n))]; };

    Json cases = Json::array();
    for (int i = 0; i < 1000 * n; ++i) {
        const Json& s = studentRef(student(i * 3));
        Json c = Json::object();
        // Each kind of record with a large id starts at its own hundred thousand, which keeps the
        // ranges apart. Sessions fill theirs fastest, at 3,000 ids per unit of scale, and would
        // run into the home visits from scale 34.
        c["id"] = 100000 + i;
        c["student_id"] = s["id"];
        c["student_name"] = s["full_name"];
        c["student_class"] = s["class_name"];
        c["case_title"] = "Kasus " + g.sentence(3);
        c["category"] = g.pick(kCategories);
        c["case_description"] = g.sentence(25);
        c["status"] = g.pick(kStatuses);
        c["case_date"] = g.date();
        c["counselor_name"] = "Guru BK";
        c["counselor_nip"] = "19771212200412";
        Json sessions = Json::array();
        for (int k = 0; k < 3; ++k)
            sessions.push_back({{"id", 500000 + i * 3 + k},
                                {"session_notes", g.sentence(20)},
                                {"session_type", "individual"},
                                {"counseling_date", g.date()}});
        // Must equal the bound of the session loop above. Session ids are numbered through all
        // cases: case index 2 owns 500006 to 500008.
        c["sessions_count"] = 3;
        c["sessions"] = std::move(sessions);
        cases.push_back(std::move(c));
    }
    Json atRisk = Json::array();
    for (int i = 0; i < 500 * n; ++i) {
        const Json& s = student(i * 4);
        atRisk.push_back({{"student_id", s["id"]}, {"name", s["full_name"]}, {"class_name", s["class_name"]},
                          {"total_points", g.range(5, 120)}});
    }
    Json referrals = Json::array();
    for (int i = 0; i < 300 * n; ++i) {
        const Json& s = student(i * 5);
        // Status and urgency follow the row number, not the generator: every third row is high and
        // every fourth accepted, so 100 and 75 of 300 at scale 1.
        referrals.push_back({{"id", 200000 + i}, {"student_id", s["id"]}, {"student_name", s["full_name"]},
                             {"referrer_name", "Wali Kelas " + s["class_name"].get<std::string>()},
                             {"reason", g.sentence(12)}, {"urgency", i % 3 ? "medium" : "high"},
                             {"status", i % 4 ? "pending" : "accepted"}, {"date", g.date()}});
    }
    Json appointments = Json::array();
    for (int i = 0; i < 300 * n; ++i) {
        const Json& s = student(i * 6);
        // Every seventh row is marked anonymous, beginning with the first, and still carries the
        // student's id and name.
        appointments.push_back({{"id", 300000 + i}, {"student_id", s["id"]}, {"student_name", s["full_name"]},
                                {"student_class", s["class_name"]}, {"preferred_date", g.date()},
                                {"preferred_time_slot", "Istirahat"}, {"topic_category", "curhat_pribadi"},
                                {"brief_message", g.sentence(10)}, {"is_anonymous", i % 7 == 0},
                                {"status", "diajukan"}, {"counselor_reply", ""}});
    }
    Json calls = Json::array();
    for (int i = 0; i < 200 * n; ++i) {
        const Json& s = student(i * 7);
        // Parent calls and home visits identify the student by name and class alone, without a
        // student_id, and use the key "class" where other records have student_class or
        // class_name.
        calls.push_back({{"id", 400000 + i}, {"student_name", s["full_name"]}, {"class", s["class_name"]},
                         {"call_number", "SP-0" + std::to_string(i % 3 + 1) + "/BK"}, {"call_date", g.date()},
                         {"reason", g.sentence(10)}, {"status", "Dijadwalkan"}, {"parent_name", "Orang Tua / Wali"}});
    }
    Json visits = Json::array();
    for (int i = 0; i < 200 * n; ++i) {
        const Json& s = student(i * 9);
        visits.push_back({{"id", 600000 + i}, {"student_name", s["full_name"]}, {"class", s["class_name"]},
                          {"visit_date", g.date()}, {"counselor", "Guru BK"}, {"counselor_nip", "19771212200412"},
                          {"findings", g.sentence(30)}, {"status", "Selesai"}});
    }
    Json assessments = Json::array();
    static const char* areas[] = {"VISUAL", "AUDITORI", "KINESTETIK", "Realistic", "Investigative", "Artistic",
                                  "Social", "Enterprising", "Conventional"};
    for (int i = 0; i < 500 * n; ++i) {
        const Json& s = student(i * 11);
        assessments.push_back({{"id", 700000 + i}, {"student_id", s["id"]}, {"student_name", s["full_name"]},
                               {"student_class", s["class_name"]}, {"talent_area", areas[i % 9]},
                               {"strength_level", g.range(40, 100)}, {"interest_level", g.range(40, 100)},
                               {"recommendations", g.sentence(15)}, {"assessment_date", g.date()},
                               {"assessor_name", "Guru BK"}});
    }
    Json classes = Json::array();
    for (int i = 0; i < 9; ++i)
        classes.push_back({{"id", i + 1}, {"name", kClasses[i]}});
    Json schedules = Json::array();
    // Weekday, hour and class cycle with periods 5, 7 and 9, so a combination returns after 315
    // rows. Row 12 is Rabu (day_number 3), 12:00 to 12:40, class 8A. Every fortieth row is an
    // apel.
    for (int i = 0; i < 400 * n; ++i) {
        const int day = i % 5;
        schedules.push_back({{"day_name", kDays[day]}, {"day_number", day + 1},
                             {"start_time", Gen::pad(7 + i % 7) + ":00"}, {"end_time", Gen::pad(7 + i % 7) + ":40"},
                             {"schedule_type", i % 40 == 0 ? "apel" : "pelajaran"}, {"subject_name", g.pick(kSubjects)},
                             {"teacher_name", std::string(g.pick(kFirst)) + ", S.Pd."},
                             {"class_name", kClasses[i % 9]}, {"notes", ""}});
    }
    // The moves come last because the loops above read students through the lambda.
    p.students = std::move(students);
    p.cases = std::move(cases);
    p.atRisk = std::move(atRisk);
    p.referrals = std::move(referrals);
    p.appointments = std::move(appointments);
    p.parentCalls = std::move(calls);
    p.homeVisits = std::move(visits);
    p.assessments = std::move(assessments);
    p.classes = std::move(classes);
    p.schedules = std::move(schedules);
    p.schoolKop = OfflineStore::defaultSchoolKop();
    p.letterTemplates = {{"surat_panggilan", "{\"font_size\":11.0}"}};
    return p;
}

// Starts from the store's defaults, so keys not assigned here keep their default values. The
// dereferences rely on pull() having filled each of these collections.
Json database(unsigned seed)
{
    PulledData p = pull(seed);
    Json db = OfflineStore::defaultDatabase();
    db["last_synced_at"] = "2025-03-07T09:15:02.123456";
    db["cases"] = *p.cases;
    db["at_risk"] = *p.atRisk;
    db["referrals"] = *p.referrals;
    db["parent_calls"] = *p.parentCalls;
    db["home_visits"] = *p.homeVisits;
    db["appointments"] = *p.appointments;
    db["assessments"] = *p.assessments;
    db["students"] = *p.students;
    db["classes"] = *p.classes;
    db["schedules"] = *p.schedules;
    db["letter_templates"] = *p.letterTemplates;
    // Counting from 10 keeps the ids equally long, and the payloads refer to students 1 to 20,
    // which exist at every scale.
    for (int i = 0; i < 20; ++i)
        db["pending_sync_queue"].push_back({{"id", "off_17180000000" + std::to_string(10 + i) + "_point"},
                                            {"entity_type", "point"},
                                            {"payload", {{"student_id", i + 1}, {"points", 5}}},
                                            {"created_at", "2025-03-07T09:15:02.123456"}});
    return db;
}

// Draws students from atRisk with repetition, so one student can have many records. atRisk must
// not be empty when count is above zero, and count must not be negative. Dates reach back up to
// 730 days from today, so even with a fixed seed they move with the day of the run.
Json pointRecords(const Json& atRisk, int count, unsigned seed)
{
    Gen g(seed);
    const QDate today = QDate::currentDate();
    std::vector<std::pair<std::string, Json>> dated;
    dated.reserve(size_t(count));
    std::vector<size_t> correctable;
    for (int i = 0; i < count; ++i) {
        const Json& row = atRisk[size_t(g.range(0, int(atRisk.size()) - 1))];
        const std::string day = today.addDays(-g.range(0, 730)).toString(Qt::ISODate).toStdString();
        const bool reward = g.range(0, 9) == 0;
        // About one record in ten is a reward of 20 points; the others are violations of 5, 10, 15
        // or 20. The pending_id follows the order of generation, not the date.
        Json r = {{"pending_id", "off_" + std::to_string(1700000000000LL + i) + "_point"},
                  {"student_id", row["student_id"]},
                  {"student_name", row["name"]},
                  {"student_class", row["class_name"]},
                  {"type", reward ? "reward" : "violation"},
                  {"points", reward ? 20 : g.range(1, 4) * 5},
                  {"notes", g.sentence(g.range(3, 9))},
                  {"date", day},
                  {"counselor", "Bu Rina"},
                  {"recorded_at", day + "T08:00:00.000000"}};
        dated.emplace_back(day, std::move(r));
    }
    // ISO dates sort correctly as plain text. The stable sort keeps records of one day in the
    // order they were generated, so their pending_ids still rise within the day.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    Json records = Json::array();
    for (auto& [day, r] : dated) {
        // One record in fifty is corrected the same day.
        const bool correct = records.size() % 50 == 7;
        records.push_back(r);
        // The size was read before the push, so the records at positions 7, 57, 107 and so on are
        // corrected, each directly followed by its correction. Corrections come on top of count:
        // 100 requested records return 102.
        if (correct) {
            // The copy keeps the date and student and negates the points, so 15 and -15 cancel
            // out. The original stays unchanged and is linked through corrects.
            Json c = r;
            c["pending_id"] = r["pending_id"].get<std::string>() + "c";
            c["points"] = -r["points"].get<int>();
            c["notes"] = "Koreksi: salah siswa";
            c["corrects"] = r["pending_id"];
            records.push_back(std::move(c));
        }
    }
    return records;
}

// Clears the directory first, so nothing saved afterwards is wiped, then writes the database file
// directly instead of through the store. Returns false if the file cannot be opened or is written
// only in part.
bool writeDatabase(const QString& dir, bool withSession, int withPointRecords)
{
    OfflineStore writer(dir);
    QCoro::waitFor(writer.clearAllLocalData(true));
    // Point records are drawn from this database's own at_risk rows, so they can only be added
    // once it is built. Zero or fewer requested leaves the default entry alone.
    Json db = database();
    if (withPointRecords > 0)
        db["point_records"] = pointRecords(db["at_risk"], withPointRecords);
    const std::string text = json::dump(db);
    QFile f(dir + QStringLiteral("/local_database.json"));
    if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return false;
    // Closing flushes the buffered text, so the file is complete before the caller opens a store
    // on it.
    f.close();
    if (withSession) {
        // The service address is a port on the local machine, so the session does not point at a
        // real school server.
        Json session = {{"token", "t"},
                        {"api_url", "http://127.0.0.1:1/api"},
                        {"user", {{"name", "Bu Rina"}}},
                        {"school", nullptr}};
        QCoro::waitFor(writer.saveAuthSession(session));
    }
    return true;
}

} // namespace LargeDataset
