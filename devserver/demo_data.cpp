/*
 * Builds the sample school data set: students and classes first, then the timetables, counselling
 * cases and other records that refer to them. One seeded generator is passed through the builders
 * in a fixed order, so adding, removing or moving a single draw changes whatever is generated
 * after it. Dates in the case, referral, call, visit, appointment and assessment rows are offsets
 * from the day given to build(), while the school year and the students' entry and birth years are
 * fixed in the code. Later builders hold pointers into the student index made by the first one, so
 * that index must stay unchanged until build() returns. Account records are made separately from a
 * slot and a user name, and enlarge() pads finished lists by repeating their rows.
 */
#include "demo_data.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>

namespace demo {
namespace {

// Changing the seed replaces the names, phone numbers, addresses, shuffled timetables and scores
// together, so anything that relies on a particular generated student stops matching.
constexpr std::uint32_t kSeed = 20250714u;
// Three grades of three classes make 9 * 34 = 306 students. buildAssessments() has the grade
// boundaries written out as 204 and 102, so those numbers must change together with this one.
constexpr int kStudentsPerClass = 34;
constexpr auto kSchoolName = "SMP Negeri 3 Sorenda";
constexpr auto kDomain = "smpn3sorenda.sch.id";

// Deterministic on every platform: raw mt19937 output, no library distributions.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : m_gen(seed) {}
    // Takes one raw output modulo n, giving 0 to n - 1. n must be positive, since zero would
    // divide by zero. One call consumes exactly one generator output.
    int below(int n) { return int(m_gen() % std::uint32_t(n)); }
    // Both ends are included: between(1, 4) is 1 + below(4), so 1, 2, 3 or 4. hi must not be
    // smaller than lo.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // chance(40) is true for the draws 0 to 39 and false for 40 to 99. It uses up a draw even for
    // 0 or 100 percent.
    bool chance(int percent) { return below(100) < percent; }
    template <typename C> const auto& pick(const C& items)
    {
        // Returns a reference into the container, so the container has to outlive its use. An
        // empty container would make below() divide by zero. The result depends on the container's
        // size, so adding one entry to a list can change earlier picks as well as later ones.
        return items[std::size_t(below(int(items.size())))];
    }
    // Built as text so that leading zeros survive: the draws 0, 4, 7 give "047". One draw is spent
    // per digit, and a count of zero gives an empty string.
    std::string digits(int count)
    {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += char('0' + below(10));
        return s;
    }

private:
    std::mt19937 m_gen;
};

using Names = std::vector<const char*>;

// These lists are filled during static initialisation, whose order between source files is not
// fixed, so build() must not be called from a static initialiser in another file.
const Names kMaleFirst = {"Ahmad",  "Andi",  "Arif",   "Bagus",    "Bayu",    "Budi",   "Dimas", "Dani",
                          "Eko",    "Fajar", "Farhan", "Galih",    "Gilang",  "Hendra", "Ilham", "Irfan",
                          "Joko",   "Kevin", "Lukman", "Muhammad", "Naufal",  "Putra",  "Rafi",  "Rizky",
                          "Satria", "Teguh", "Wahyu",  "Yoga",     "Yusuf",   "Zaki",   "Aldi",  "Bima",
                          "Raka",   "Reza",  "Fikri",  "Yohanes",  "Stefanus"};
const Names kFemaleFirst = {"Aisyah", "Ayu",    "Bunga", "Citra", "Dewi",    "Dinda",   "Eka",
                            "Fitri",  "Gita",   "Indah", "Intan", "Kartika", "Laras",   "Maya",
                            "Nabila", "Nadia",  "Nur",   "Putri", "Rani",    "Ratna",   "Salsabila",
                            "Sari",   "Siti",   "Tiara", "Wulan", "Yuni",    "Zahra",   "Anisa",
                            "Amelia", "Keisha", "Nayla", "Alya",  "Maria",   "Yosefina"};
const Names kMaleLast = {"Pratama", "Saputra",  "Wijaya",     "Hidayat", "Nugroho", "Setiawan", "Kurniawan",
                         "Santoso", "Ramadhan", "Firmansyah", "Gunawan", "Kusuma",  "Siregar",  "Harahap",
                         "Tanjung", "Manurung", "Ndapa",      "Bata",    "Lewa",    "Prasetyo"};
const Names kFemaleLast = {"Lestari", "Wulandari", "Rahmawati", "Permata",  "Anggraini",   "Maharani",
                           "Puspita", "Safitri",   "Utami",     "Kusuma",   "Pertiwi",     "Handayani",
                           "Ndapa",   "Lewa",      "Oktaviani", "Febriani", "Purnamasari", "Ayuningtyas"};
const Names kStreets = {"Melati",   "Kenanga",    "Flamboyan", "Cempaka",    "Anggrek",
                        "Mawar",    "Teratai",    "Nangka",    "Pattimura",  "Diponegoro",
                        "Sudirman", "Ahmad Yani", "Pelabuhan", "Pasar Lama", "Merdeka"};
const Names kVillages = {"Desa Sorenda",       "Desa Lirang",     "Desa Tamboru",
                         "Kelurahan Wae Kelo", "Desa Manggarupa", "Desa Kalimaru"};
// Each prefix has four digits; with the eight drawn in buildStudents() a phone number is twelve
// digits long.
const Names kPhonePrefixes = {"0812", "0813", "0821", "0822", "0852", "0853", "0877", "0878", "0817", "0895"};

// The teacher list must not be empty: buildSchedules() takes an index modulo its size, and
// buildReferrals() reads the first entry directly.
struct Subject {
    const char* name;
    std::vector<const char*> teachers; // by grade 7, 8, 9 (wrapping)
    const char* notes;
};

// The position in this list is the subject's identity: weeklyBlocks() refers to entries by index
// and buildReferrals() uses the first seven. Append new subjects at the end, or renumber the
// blocks as well. The list is made on the first call and shared afterwards.
const std::vector<Subject>& subjects()
{
    static const std::vector<Subject> list = {
        {"Matematika", {"Sri Wahyuni, S.Pd.", "Drs. Yohanes Bata", "Sri Wahyuni, S.Pd."}, ""},
        {"Bahasa Indonesia", {"Ratna Puspitasari, S.Pd.", "Maria Goreti Lewa, S.Pd."}, ""},
        {"Ilmu Pengetahuan Alam (IPA)", {"Hendrikus Ndapa, S.Si.", "Nur Aini, S.Pd."}, "Laboratorium IPA"},
        {"Ilmu Pengetahuan Sosial (IPS)", {"Agus Salim, S.Pd.", "Fransiska Bulu, S.Pd."}, ""},
        {"Bahasa Inggris", {"Yuliana Kartika, S.Pd.", "Benediktus Rangga, S.Pd."}, ""},
        {"Pendidikan Agama dan Budi Pekerti", {"H. Abdul Rahman, S.Ag.", "Petrus Lado, S.Ag."}, ""},
        {"Pendidikan Pancasila", {"Siti Maryam, S.Pd.", "Gregorius Wona, S.Pd."}, ""},
        {"Pendidikan Jasmani, Olahraga, dan Kesehatan", {"Rudi Hartono, S.Pd."}, "Lapangan Olahraga"},
        {"Seni Budaya", {"Anastasia Dhiu, S.Sn."}, "Ruang Seni"},
        {"Informatika", {"Bayu Saputra, S.Kom."}, "Laboratorium Komputer"},
        {"Prakarya", {"Elisabeth Nona, S.Pd."}, ""},
        {"Bimbingan Klasikal BK", {kCounselorName}, "Layanan klasikal Guru BK"},
    };
    return list;
}

// Weekly blocks of periods per subject (index into subjects()), 36 periods in all.
const std::vector<std::pair<int, int>>& weeklyBlocks()
{
    // Each pair is a subject index and a number of consecutive periods. Fifteen double and six
    // single blocks give 15 * 2 + 6 = 36, the same as the 7 + 8 + 8 + 8 + 5 periods in weekDays().
    // Subject 0, for example, gets 2 + 2 + 1 = 5 periods a week.
    static const std::vector<std::pair<int, int>> blocks = {
        {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {0, 2}, {1, 2}, {2, 2},  {6, 2}, {7, 2},
        {3, 2}, {4, 2}, {8, 2}, {9, 2}, {0, 1}, {1, 1}, {2, 1}, {5, 1}, {10, 1}, {11, 1}};
    return blocks;
}

// Times are ready-made "HH:MM" text that is copied into the schedule rows; nothing here parses or
// compares them.
struct Period {
    const char* start;
    const char* end;
};

// On a day without a ceremony the two times and the notes are null pointers as well, so they may
// be read only after ceremony has been tested.
struct Day {
    int number;
    const char* name;
    const char* ceremony; // null when the day has none
    Period ceremonyTime;
    const char* ceremonyNotes;
    std::vector<Period> periods;
};

const std::vector<Day>& weekDays()
{
    // Periods last 40 minutes and breaks are simply gaps between them, such as 09:45 to 10:05 on
    // the first day; no schedule row is made for a break. Adding or dropping a period here also
    // changes how far a class gets through its 36 weekly subject periods.
    static const std::vector<Day> days = {
        {1,
         "Senin",
         "Upacara Bendera",
         {"07:00", "07:45"},
         "Seluruh siswa berseragam lengkap dengan topi dan dasi",
         {{"07:45", "08:25"},
          {"08:25", "09:05"},
          {"09:05", "09:45"},
          {"10:05", "10:45"},
          {"10:45", "11:25"},
          {"11:25", "12:05"},
          {"12:05", "12:45"}}},
        {2,
         "Selasa",
         nullptr,
         {},
         nullptr,
         {{"07:00", "07:40"},
          {"07:40", "08:20"},
          {"08:20", "09:00"},
          {"09:00", "09:40"},
          {"10:00", "10:40"},
          {"10:40", "11:20"},
          {"11:20", "12:00"},
          {"12:00", "12:40"}}},
        {3,
         "Rabu",
         nullptr,
         {},
         nullptr,
         {{"07:00", "07:40"},
          {"07:40", "08:20"},
          {"08:20", "09:00"},
          {"09:00", "09:40"},
          {"10:00", "10:40"},
          {"10:40", "11:20"},
          {"11:20", "12:00"},
          {"12:00", "12:40"}}},
        {4,
         "Kamis",
         nullptr,
         {},
         nullptr,
         {{"07:00", "07:40"},
          {"07:40", "08:20"},
          {"08:20", "09:00"},
          {"09:00", "09:40"},
          {"10:00", "10:40"},
          {"10:40", "11:20"},
          {"11:20", "12:00"},
          {"12:00", "12:40"}}},
        {5,
         "Jumat",
         "Apel Pagi & Jumat Bersih",
         {"07:00", "07:30"},
         "Apel pagi dilanjutkan kerja bakti kelas",
         {{"07:30", "08:10"},
          {"08:10", "08:50"},
          {"08:50", "09:30"},
          {"09:30", "10:10"},
          {"10:10", "10:50"}}},
    };
    return days;
}

// Ordered by class: 7A, 7B, 7C, 8A and so on up to 9C. buildStudents() indexes it with classId - 1
// and buildReferrals() works out the same position from the class name, so reordering it changes
// both in step, while a tenth class would need a tenth entry.
const std::vector<const char*> kHomeroomTeachers = {
    "Maria Goreti Lewa, S.Pd.", "Agus Salim, S.Pd.",      "Nur Aini, S.Pd.",
    "Drs. Yohanes Bata",        "Yuliana Kartika, S.Pd.", "Siti Maryam, S.Pd.",
    "Sri Wahyuni, S.Pd.",       "Hendrikus Ndapa, S.Si.", "Ratna Puspitasari, S.Pd."};

// A small typed copy of a student's JSON row, so that later builders need not read JSON. Ids run
// from 1 without gaps in the order of the list, so the student with a given id is at position id -
// 1 both here and in the JSON array.
struct Student {
    int id;
    std::string name;
    std::string className;
    bool male;
};

// An invalid QDate gives an empty string rather than an error.
QString isoDate(const QDate& d)
{
    return d.toString(Qt::ISODate);
}
QString isoDateTime(const QDate& d, int hour, int minute)
{
    // The UTC time spec makes Qt end the text with "Z", as in "T08:15:00Z". Without it the value
    // would be written as local time with no zone mark.
    return QDateTime(d, QTime(hour, minute), Qt::UTC).toString(Qt::ISODate);
}

std::string firstNameOf(const std::string& fullName)
{
    // When there is no space, find() returns npos and substr() then yields the whole name. For a
    // name with two given names only the first is returned.
    return fullName.substr(0, fullName.find(' '));
}

// Students, classes ---------------------------------------------------------------------------------

std::string makeName(Rng& rng, bool male, std::set<std::string>& used)
{
    for (;;) {
        std::string name = male ? rng.pick(kMaleFirst) : rng.pick(kFemaleFirst);
        // About two names in five get a second given name, which costs an extra draw; the number
        // of draws per student therefore varies.
        if (rng.chance(40))
            name += std::string(" ") + (male ? rng.pick(kMaleFirst) : rng.pick(kFemaleFirst));
        name += std::string(" ") + (male ? rng.pick(kMaleLast) : rng.pick(kFemaleLast));
        // insert() reports whether the name was new, so the test and the reservation are one step.
        if (name.find(' ') != std::string::npos && used.insert(name).second)
            return name;
    }
}

// Works grade by grade and class by class: it draws a full roster, sorts it, and only then hands
// out ids and the remaining details. The typed index and the JSON array receive the same students
// in the same order, which buildParentCalls() relies on.
void buildStudents(Rng& rng, Json& students, Json& classes, std::vector<Student>& index)
{
    std::set<std::string> used;
    int nextId = 1;
    int classId = 1;
    for (int grade = 7; grade <= 9; ++grade) {
        // Grade 7 entered in 2025, grade 8 in 2024 and grade 9 in 2023. With 13 years taken off,
        // the birth years are 2012, 2011 and 2010.
        const int entryYear = 2025 - (grade - 7);
        const int birthYear = entryYear - 13;
        // Declared outside the section loop, so the serial runs on through a grade's three
        // classes: A ends at 34 and B starts at 35. It restarts with each grade, where the year
        // digits of the number keep it unique.
        int serial = 1;
        for (char section : {'A', 'B', 'C'}) {
            const std::string className = std::to_string(grade) + section;
            std::vector<std::pair<std::string, bool>> roster;
            for (int i = 0; i < kStudentsPerClass; ++i) {
                const bool male = rng.chance(50);
                roster.emplace_back(makeName(rng, male, used), male);
            }
            // Names are unique, so the sort is purely alphabetical and the flag in the pair never
            // decides. Sorting before ids are given makes ids and serials follow the alphabetical
            // order within a class.
            std::sort(roster.begin(), roster.end());
            for (const auto& [name, male] : roster) {
                const int id = nextId++;
                char nis[16];
                // Two digits of the entry year, two of the next year and a three-digit serial: the
                // first student of 7A gets "2526001" and the first of 7B "2526035". Seven
                // characters and the terminator fit easily into the buffer.
                std::snprintf(nis, sizeof nis, "%02d%02d%03d", entryYear % 100, (entryYear + 1) % 100,
                              serial++);
                // Ids 4, 13, 22 and so on get the short form, so whoever reads these rows meets
                // both spellings of gender.
                const bool shortGender = id % 9 == 4; // older records still say L / P
                const char* gender = shortGender ? (male ? "L" : "P") : (male ? "male" : "female");
                // Ids 7, 32, 57 and so on have "-" in place of a number, which gives readers of
                // the data a missing phone to handle. No digits are drawn for them, so changing
                // this condition shifts the data that follows.
                std::string phone =
                    id % 25 == 7 ? "-" : std::string(rng.pick(kPhonePrefixes)) + rng.digits(8);
                std::string address =
                    "Jl. " + std::string(rng.pick(kStreets)) + " No. " + std::to_string(rng.between(1, 120)) +
                    ", RT 00" + std::to_string(rng.between(1, 9)) + "/RW 00" +
                    std::to_string(rng.between(1, 5)) + ", " + rng.pick(kVillages) + ", Kec. Sorenda";
                // Drawn without the uniqueness set and without regard to the student's own
                // surname, so two students may have parents of the same name.
                const std::string parent = std::string(rng.pick(kMaleFirst)) + " " + rng.pick(kMaleLast);
                // The nisn is "0", the two-digit birth year and seven random digits, ten in all;
                // this length holds because the birth years 2010 to 2012 each leave two digits.
                // The birth day stops at 28, so whatever month is drawn the date is valid.
                students.push_back(
                    Json{{"id", id},
                         {"nis", std::string(nis)},
                         {"nisn", "0" + std::to_string(birthYear % 100) + rng.digits(7)},
                         {"full_name", name},
                         {"gender", gender},
                         {"class_name", className},
                         {"class_id", classId},
                         {"parent_phone", phone},
                         {"address", address},
                         {"parent_name", parent},
                         {"birth_date",
                          devjson::ss(isoDate(QDate(birthYear, rng.between(1, 12), rng.between(1, 28))))}});
                // Must stay in step with the push to the JSON array above, with one entry in each
                // for every id.
                index.push_back(Student{id, name, className, male});
            }
            // Written after the class's students, with the classId they already carry; the counter
            // goes up only afterwards. The student count is the constant, which is exactly the
            // number of roster entries drawn.
            classes.push_back(Json{{"id", classId},
                                   {"name", className},
                                   {"grade_level", grade},
                                   {"homeroom_teacher", kHomeroomTeachers[std::size_t(classId - 1)]},
                                   {"academic_year", "2025/2026"},
                                   {"student_count", kStudentsPerClass}});
            ++classId;
        }
    }
}

// Schedules ------------------------------------------------------------------------------------------

void buildSchedules(Rng& rng, const Json& classes, Json& schedules)
{
    int nextId = 1;
    std::vector<std::pair<int, int>> gradeOrder[3];
    for (int g = 0; g < 3; ++g) {
        gradeOrder[g] = weeklyBlocks();
        // Walks down from the last of the 21 blocks and swaps each with one at or before its own
        // position, which takes 20 draws per grade. It moves whole blocks, so a double period
        // remains two neighbouring entries.
        for (std::size_t i = gradeOrder[g].size(); i > 1; --i) // Fisher-Yates with our own generator
            std::swap(gradeOrder[g][i - 1], gradeOrder[g][std::size_t(rng.below(int(i)))]);
    }
    for (const auto& cls : classes) {
        // The grade has to be 7, 8 or 9, since grade - 7 indexes a three-element array. The
        // section comes from the last letter of the class name: "8B" gives 1.
        const int grade = cls["grade_level"].get<int>();
        const std::string className = cls["name"].get<std::string>();
        const int section = className.back() - 'A';
        // Classes of one grade start the same week at different blocks, so a teacher is rarely
        // wanted in two rooms at once.
        auto blocks = gradeOrder[grade - 7];
        // Section A starts at block 0, B at block 5 and C at block 10. The offset must not exceed
        // the 21 blocks, so with this step a grade can have at most five sections (A to E, offset
        // 20).
        std::rotate(blocks.begin(), blocks.begin() + section * 5, blocks.end());
        // One subject index per period: the blocks {0, 2}, {10, 1} become 0, 0, 10.
        std::vector<int> periods;
        for (const auto& [subject, count] : blocks)
            for (int i = 0; i < count; ++i)
                periods.push_back(subject);
        // Runs on through the whole week and is not reset each day, so the second day continues at
        // entry 7. Since the first day has seven periods, a double block can be split between two
        // days.
        std::size_t next = 0;
        for (const auto& day : weekDays()) {
            if (day.ceremony) {
                // A ceremony comes before the lessons and takes none of the 36 subject periods. It
                // shares the id counter with the lesson rows, so ids are unique across both types.
                schedules.push_back(Json{{"id", nextId++},
                                         {"day_name", day.name},
                                         {"day_number", day.number},
                                         {"start_time", day.ceremonyTime.start},
                                         {"end_time", day.ceremonyTime.end},
                                         {"schedule_type", "apel"},
                                         {"subject_name", day.ceremony},
                                         {"teacher_name", "Wakasek Kesiswaan & Pembina Upacara"},
                                         {"class_name", className},
                                         {"notes", day.ceremonyNotes}});
            }
            for (const auto& period : day.periods) {
                // The week has exactly as many periods as the list, so the modulo changes nothing
                // at present; with a longer week it would start the list again instead of reading
                // past its end.
                const Subject& subject = subjects()[std::size_t(periods[next++ % periods.size()])];
                // With two teachers, grades 7 and 9 share the first (0 % 2 and 2 % 2 are both 0)
                // and grade 8 has the second. With a single teacher every grade gets that one.
                const char* teacher = subject.teachers[std::size_t(grade - 7) % subject.teachers.size()];
                schedules.push_back(Json{{"id", nextId++},
                                         {"day_name", day.name},
                                         {"day_number", day.number},
                                         {"start_time", period.start},
                                         {"end_time", period.end},
                                         {"schedule_type", "mata_pelajaran"},
                                         {"subject_name", subject.name},
                                         {"teacher_name", teacher},
                                         {"class_name", className},
                                         {"notes", subject.notes}});
            }
        }
    }
}

// Cases ----------------------------------------------------------------------------------------------

struct CaseTemplate {
    const char* category;
    const char* title;
    const char* description; // "%s" stands for the student's first name
};

// The order matters: buildCases() takes the entries in turn, so neighbouring cases share a
// category in groups of three. A description may name the student more than once.
const std::vector<CaseTemplate> kCaseTemplates = {
    {"Belajar", "Malas mengerjakan tugas",
     "%s sudah lima kali tidak mengumpulkan tugas Matematika dan IPA. Wali kelas melaporkan %s sering "
     "terlihat lesu di kelas."},
    {"Belajar", "Nilai menurun drastis semester ini",
     "Rata-rata nilai %s turun dari 82 menjadi 65 sejak awal semester; orang tua belum mengetahui "
     "penyebabnya."},
    {"Belajar", "Sering tidur di kelas",
     "Guru mapel melaporkan %s tertidur pada jam pertama hampir setiap hari. Diduga kurang tidur karena "
     "bermain gawai hingga larut malam."},
    {"Kedisiplinan", "Sering terlambat datang ke sekolah",
     "%s tercatat terlambat lebih dari 15 menit sebanyak 8 kali dalam sebulan terakhir."},
    {"Kedisiplinan", "Membolos jam pelajaran",
     "%s meninggalkan kelas setelah jam istirahat tanpa izin dan ditemukan di warung dekat sekolah."},
    {"Kedisiplinan", "Membawa HP tanpa izin saat jam pelajaran",
     "Gawai milik %s disita guru piket karena digunakan bermain gim saat pelajaran berlangsung."},
    {"Sosial", "Berkelahi dengan teman sekelas",
     "Terjadi perkelahian antara %s dan teman sekelas saat jam istirahat, dipicu saling ejek di media "
     "sosial."},
    {"Sosial", "Dugaan perundungan (bullying) verbal",
     "%s dilaporkan menerima ejekan berulang dari sekelompok teman; korban enggan masuk sekolah."},
    {"Sosial", "Menarik diri dari pergaulan",
     "%s lebih sering menyendiri saat istirahat dan tidak mau bergabung dalam kerja kelompok."},
    {"Pribadi", "Cemas menghadapi ujian",
     "%s mengeluh sakit perut dan sulit tidur setiap menjelang ulangan; prestasi sebenarnya cukup baik."},
    {"Pribadi", "Masalah keluarga (orang tua berpisah)",
     "Sejak orang tua berpisah, %s tinggal bersama nenek dan tampak murung serta mudah tersinggung."},
    {"Pribadi", "Kurang percaya diri tampil di depan kelas",
     "%s menolak presentasi di depan kelas dan menangis ketika ditunjuk guru."},
    {"Karir", "Bingung memilih SMA atau SMK",
     "%s belum dapat memutuskan antara SMA dan SMK Teknik; nilai rapor merata di semua mapel."},
    {"Karir", "Cita-cita berbeda dengan harapan orang tua",
     "%s ingin menjadi desainer grafis, sementara orang tua berharap %s masuk sekolah kedinasan."},
    {"Karir", "Bingung memilih jurusan lanjutan",
     "%s meminta bantuan memetakan minat karena ragu memilih jurusan IPA atau IPS di SMA."},
};

// buildCases() compares these texts: "open" gets no sessions, and "resolved" and "selesai" both
// count as closed. A new closing status must be added to that test too, or its cases are given
// sessions like running ones.
const std::vector<const char*> kCaseStatuses = {"open",       "in_progress", "panggilan_ortu",
                                                "home_visit", "resolved",    "selesai"};

const std::vector<const char*> kSessionTypes = {"Konseling Individual", "Konseling Kelompok",
                                                "Bimbingan Klasikal", "Konsultasi Wali Siswa"};

const std::vector<const char*> kSessionNotes = {
    "Siswa terbuka menceritakan kesulitannya. Disepakati target kecil untuk satu minggu ke depan.",
    "Dilakukan refleksi atas kejadian; siswa mengakui kekeliruan dan berkomitmen memperbaiki sikap.",
    "Siswa menyusun jadwal harian bersama konselor; tindak lanjut pemantauan oleh wali kelas.",
    "Orang tua hadir dan sepakat mendampingi belajar di rumah setiap malam selama dua minggu.",
    "Perkembangan positif: siswa hadir tepat waktu lima hari berturut-turut.",
    "Latihan relaksasi pernapasan dan teknik mengelola emosi saat merasa tertekan.",
};

// Copies the pattern and puts the name in at each "%s", however many there are. A percent sign
// followed by anything else is kept as it stands. Looking one character ahead is fine at the end
// of the text, because that character is then the terminating zero.
std::string fillName(const char* pattern, const std::string& firstName)
{
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += firstName;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Makes the cases from oldest to newest, each with its counselling sessions, and records the
// student of each case for the builders that follow. That list stays oldest first and may contain
// a student twice, since students are drawn with repetition.
void buildCases(Rng& rng, const QDate& today, const std::vector<Student>& students, Json& cases,
                std::vector<const Student*>& caseStudents)
{
    constexpr int kCases = 36;
    int nextSessionId = 1;
    for (int i = 0; i < kCases; ++i) {
        const Student& s = students[std::size_t(rng.below(int(students.size())))];
        // Fifteen templates and six statuses are cycled separately: case 20 gets template 5 and
        // status 2. The pairs repeat after 30 cases, so the last six have the same template and
        // status as the first six.
        const CaseTemplate& t = kCaseTemplates[std::size_t(i) % kCaseTemplates.size()];
        const char* status = kCaseStatuses[std::size_t(i) % kCaseStatuses.size()];
        // The first case is 144 to 146 days old and the last 4 to 6. The steps are four days and
        // the random part is at most two, so each case is at least two days later than the one
        // before; the reversal at the end depends on this.
        const QDate caseDate = today.addDays(-(kCases - i) * 4 - rng.below(3));
        const bool closed = std::string(status) == "resolved" || std::string(status) == "selesai";
        // Closed cases have 2 to 4 sessions and running ones 1 to 3. An open case has none and
        // also uses no draw here.
        const int sessionCount =
            std::string(status) == "open" ? 0 : (closed ? rng.between(2, 4) : rng.between(1, 3));
        Json sessions = Json::array();
        for (int k = 0; k < sessionCount; ++k) {
            // Sessions fall 2, 7, 12 and 17 days after the case. For a recent case that can pass
            // today, so the date is capped below: for a case 4 days old the second session would
            // be 3 days ahead and is dated today instead.
            const QDate when = caseDate.addDays(2 + k * 5);
            sessions.push_back(
                Json{{"id", nextSessionId++},
                     {"session_notes", rng.pick(kSessionNotes)},
                     {"session_type", k == 0 ? "Konseling Individual" : rng.pick(kSessionTypes)},
                     {"counseling_date", devjson::ss(isoDate(std::min(when, today)))}});
        }
        cases.push_back(Json{{"id", i + 1},
                             {"student_id", s.id},
                             {"student_name", s.name},
                             {"student_class", s.className},
                             {"case_title", t.title},
                             {"category", t.category},
                             {"case_description", fillName(t.description, firstNameOf(s.name))},
                             {"status", status},
                             {"case_date", devjson::ss(isoDate(caseDate))},
                             {"counselor_name", kCounselorName},
                             {"counselor_nip", kCounselorNip},
                             {"sessions_count", sessionCount},
                             {"sessions", sessions},
                             {"created_at", devjson::ss(isoDateTime(caseDate, 8, 15))}});
        // A pointer into the caller's student list, not a copy. It is valid only while that vector
        // exists and does not grow.
        caseStudents.push_back(&s);
    }
    // Newest first, as the cases list shows them.
    std::reverse(cases.begin(), cases.end());
}

// At-risk rows, referrals, parent calls, home visits, appointments -------------------------------------

void buildAtRisk(Rng& rng, const std::vector<Student>& students,
                 const std::vector<const Student*>& caseStudents, Json& atRisk)
{
    std::vector<const Student*> chosen;
    std::set<int> seen;
    // insert() is true only the first time an id is seen, so a student with several cases gets one
    // row.
    for (const Student* s : caseStudents)
        if (seen.insert(s->id).second)
            chosen.push_back(s);
    // Repeated draws are thrown away, so the loop ends only if there are at least 48 different
    // students; the school has 306. The cases supply at most 36, so some are always added here.
    while (chosen.size() < 48) {
        const Student& s = students[std::size_t(rng.below(int(students.size())))];
        if (seen.insert(s.id).second)
            chosen.push_back(&s);
    }
    // 20 is listed twice and so is twice as likely as any other total.
    static const std::array<int, 16> totals = {5, 10, 15, 20, 20, 25, 30, 35, 40, 45, 50, 55, 60, 75, 80, 95};
    std::vector<Json> rows;
    for (const Student* s : chosen)
        rows.push_back(Json{{"student_id", s->id},
                            {"name", s->name},
                            {"class_name", s->className},
                            {"total_points", totals[std::size_t(rng.below(int(totals.size())))]}});
    // Students with equal points keep the order in which they were chosen, which puts those with a
    // case before the ones added to fill the list.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return a["total_points"].get<int>() > b["total_points"].get<int>();
    });
    for (auto& r : rows)
        atRisk.push_back(std::move(r));
}

// Makes fourteen referrals, cycling through the reasons. The flag on a reason decides who refers
// the student: the homeroom teacher of the student's own class or a subject teacher.
void buildReferrals(Rng& rng, const QDate& today, const std::vector<Student>& students, Json& referrals)
{
    struct Reason {
        const char* text;
        bool homeroom;
    };
    static const std::vector<Reason> reasons = {
        {"Sering tidak mengerjakan PR dan tidak fokus saat pelajaran.", false},
        {"Tiga hari tidak masuk tanpa keterangan; orang tua sulit dihubungi.", true},
        {"Terlibat adu mulut dengan teman sekelas hingga hampir berkelahi.", false},
        {"Terlihat murung dan menangis di kelas; perlu pendampingan.", true},
        {"Nilai ulangan harian di bawah KKM pada empat mapel.", true},
        {"Kedapatan menyontek saat penilaian tengah semester.", false},
        {"Menolak mengikuti praktik olahraga tanpa alasan yang jelas.", false},
        {"Diduga menjadi korban ejekan teman sekelompok.", true},
    };
    static const std::vector<const char*> urgencies = {"high", "medium", "low"};
    for (int i = 0; i < 14; ++i) {
        const Student& s = students[std::size_t(rng.below(int(students.size())))];
        const Reason& r = reasons[std::size_t(i) % reasons.size()];
        std::string referrer;
        // Ids 30 to 35 follow the row number, not the teacher's name. They stay clear of the user
        // ids 12 and 27 in profileOf().
        int teacherId = 30 + i % 6;
        if (r.homeroom) {
            // Finds the class's place in the homeroom list from its name: "8B" gives 1 * 3 + 1 =
            // 4, the fifth entry. This needs a one-digit grade from 7 to 9 followed by a section
            // from A to C.
            const int classIndex = (s.className[0] - '7') * 3 + (s.className[1] - 'A');
            referrer =
                std::string(kHomeroomTeachers[std::size_t(classIndex)]) + " (Wali Kelas " + s.className + ")";
        } else {
            // Stays within the first seven subjects and takes the first teacher of each, whatever
            // the student's grade.
            const Subject& subj = subjects()[std::size_t(i % 7)];
            referrer = std::string(subj.teachers[0]) + " (Guru Mapel " + subj.name + ")";
        }
        // Row i is dated 3 * i to 3 * i + 2 days ago. These ranges do not overlap, so the rows are
        // already newest first and need no sort.
        const QDate date = today.addDays(-i * 3 - rng.below(3));
        referrals.push_back(Json{{"id", i + 1},
                                 {"student_id", s.id},
                                 {"student_name", s.name},
                                 {"student_class", s.className},
                                 {"referring_teacher", Json{{"id", teacherId}, {"name", referrer}}},
                                 {"referrer_name", referrer},
                                 {"reason", r.text},
                                 {"urgency", urgencies[std::size_t(i) % urgencies.size()]},
                                 {"status", i % 5 < 3 ? "pending" : "accepted"},
                                 {"date", devjson::ss(isoDate(date))},
                                 {"created_at", devjson::ss(isoDateTime(date, 9, 30))}});
    }
}

// Four calls lie ahead and six are in the past. There are no random draws here, so this builder
// can be changed without shifting the data made after it.
void buildParentCalls(const QDate& today, const std::vector<const Student*>& caseStudents,
                      const Json& students, Json& calls)
{
    static const std::vector<const char*> reasons = {
        "Akumulasi poin pelanggaran kedisiplinan telah mencapai batas SP-1.",
        "Membahas penurunan prestasi belajar dan rencana pendampingan di rumah.",
        "Tindak lanjut perkelahian dengan teman sekelas.",
        "Ketidakhadiran tanpa keterangan selama satu minggu.",
    };
    for (int i = 0; i < 10; ++i) {
        // Takes every third case student, positions 1, 4, 7 up to 28. The list must not be empty,
        // because of the modulo. A student with several cases can be picked more than once.
        const Student* s = caseStudents[std::size_t(i * 3 + 1) % caseStudents.size()];
        // The first four calls are 1, 3, 5 and 7 days ahead and the rest 24 to 54 days back. The
        // status below tests the same i < 4, so the two limits must be changed together.
        const QDate date = today.addDays(i < 4 ? i * 2 + 1 : -(i * 6));
        // The call number uses the year of the call itself, so a call planned for after New Year
        // carries the new year. The parent's name is looked up at position id - 1 in the JSON
        // students, which works only while ids run without gaps from 1.
        calls.push_back(
            Json{{"id", i + 1},
                 {"student_id", s->id},
                 {"student_name", s->name},
                 {"class", s->className},
                 {"call_number", "SP-" + std::to_string(100 + i) + "/BK/" + std::to_string(date.year())},
                 {"call_date", devjson::ss(isoDate(date))},
                 {"reason", reasons[std::size_t(i) % reasons.size()]},
                 {"status", i < 4 ? "Dijadwalkan" : "Selesai"},
                 {"parent_name", students[std::size_t(s->id - 1)]["parent_name"]}});
    }
}

// Makes six finished visits, 2 to 47 days back in steps of nine days, newest first. It takes no
// random draws.
void buildHomeVisits(const QDate& today, const std::vector<const Student*>& caseStudents, Json& visits)
{
    static const std::vector<const char*> findings = {
        "Siswa tinggal bersama nenek; orang tua bekerja di luar daerah. Kebutuhan belajar cukup terpenuhi, "
        "namun pengawasan malam kurang.",
        "Rumah jauh dari sekolah (7 km) dan siswa berjalan kaki; keterlambatan bukan karena malas. "
        "Disarankan bantuan transportasi desa.",
        "Orang tua kooperatif dan bersedia membatasi penggunaan gawai setelah pukul 21.00.",
        "Siswa membantu orang tua berjualan di pasar hingga malam; disepakati jadwal belajar pagi.",
        "Kondisi keluarga sedang berduka; siswa membutuhkan pendampingan emosional lanjutan.",
        "Lingkungan rumah kondusif; orang tua baru mengetahui masalah di sekolah dan siap bekerja sama.",
    };
    // findings is indexed directly, without a modulo, so the number of visits must not exceed the
    // number of texts.
    for (int i = 0; i < 6; ++i) {
        const Student* s = caseStudents[std::size_t(i * 5 + 3) % caseStudents.size()];
        visits.push_back(Json{{"id", i + 1},
                              {"student_name", s->name},
                              {"class", s->className},
                              {"visit_date", devjson::ss(isoDate(today.addDays(-(i * 9 + 2))))},
                              {"counselor", kCounselorName},
                              {"counselor_nip", kCounselorNip},
                              {"findings", findings[std::size_t(i)]},
                              {"status", "Selesai"}});
    }
}

// Makes twelve requests whose topics repeat after six, each with a reply and a date that depend on
// its status. A pending request has an empty reply.
void buildAppointments(Rng& rng, const QDate& today, const std::vector<Student>& students, Json& appointments)
{
    struct Request {
        const char* topic;
        const char* message;
    };
    static const std::vector<Request> requests = {
        {"curhat_pribadi", "Bu, saya ingin cerita soal masalah di rumah. Boleh ketemu saat istirahat?"},
        {"belajar", "Saya kesulitan mengikuti pelajaran Matematika, ingin minta saran cara belajar."},
        {"karir", "Saya bingung mau lanjut ke SMA atau SMK setelah lulus."},
        {"sosial", "Ada teman yang terus mengejek saya di grup kelas."},
        {"curhat_pribadi", "Saya sering cemas dan susah tidur menjelang ujian."},
        {"belajar", "Ingin konsultasi jadwal belajar karena sering lupa tugas."},
    };
    static const std::vector<const char*> timeSlots = {"Istirahat", "Istirahat Kedua", "Pulang Sekolah",
                                                       "Jam Kosong"};
    // One status per request, read without a modulo: raising the number of requests needs more
    // entries here. "disetujui" gets the same reply as "confirmed".
    static const std::vector<const char*> statuses = {"pending",   "pending",   "confirmed", "pending",
                                                      "selesai",   "disetujui", "pending",   "rejected",
                                                      "confirmed", "selesai",   "pending",   "confirmed"};
    for (int i = 0; i < 12; ++i) {
        const Student& s = students[std::size_t(rng.below(int(students.size())))];
        const Request& r = requests[std::size_t(i) % requests.size()];
        const std::string status = statuses[std::size_t(i)];
        std::string reply;
        if (status == "confirmed" || status == "disetujui")
            reply = "Baik ananda, jadwal konseling disetujui. Silakan hadir di Ruang BK sesuai jadwal.";
        else if (status == "rejected")
            reply = "Mohon maaf, Ibu ada rapat pada jam tersebut. Silakan ajukan hari lain.";
        else if (status == "selesai")
            reply = "Sesi sudah dilaksanakan. Terima kasih sudah berani bercerita.";
        // Finished requests lie in the past: number 4 is 7 days back and number 9 is 12. The
        // others are today when i is a multiple of four, else i % 6 days ahead: number 7 is
        // tomorrow and number 11 in five days.
        const QDate preferred =
            status == "selesai" ? today.addDays(-(i + 3)) : today.addDays(i % 4 == 0 ? 0 : i % 6);
        appointments.push_back(
            Json{{"id", i + 1},
                 {"student_id", s.id},
                 {"student_name", s.name},
                 {"student_class", s.className},
                 {"preferred_date", devjson::ss(isoDate(preferred))},
                 {"preferred_time_slot", rng.pick(timeSlots)},
                 {"topic_category", r.topic},
                 {"brief_message", r.message},
                 {"is_anonymous", i % 4 == 1},
                 {"status", status},
                 {"counselor_reply", reply},
                 {"created_at", devjson::ss(isoDateTime(today.addDays(-(i + 1)), 10, 5))}});
    }
}

// Assessments: the same scoring as the desk's questionnaires, on seeded answers.

int percentOf(int part, int whole)
{
    return whole <= 0 ? 0 : int(std::lround(double(part) / whole * 100.0));
}

// Nine answers from 1 to 4, three per learning style. With sums of 9, 7 and 8 the total is 24: the
// first style leads with 9 / 24 = 38%, its strength is 9 / 12 = 75 and the interest level is 24 /
// 36 = 67.
Json vakAssessment(Rng& rng, int id, const Student& s, const QDate& date)
{
    int sums[3] = {0, 0, 0};
    for (int item = 0; item < 9; ++item)
        sums[item / 3] += rng.between(1, 4);
    const int total = sums[0] + sums[1] + sums[2];
    // The comparisons are strict, so on a tie the earlier style wins. The result indexes both
    // names and strategies, which must keep the same order.
    int best = 0;
    if (sums[1] > sums[best])
        best = 1;
    if (sums[2] > sums[best])
        best = 2;
    static const char* names[] = {"Visual", "Auditori", "Kinestetik"};
    static const char* strategies[] = {
        "Strategi Belajar: Maksimalkan penggunaan diagram, mind mapping visual, kode warna/stabilo pada "
        "catatan, dan media video pembelajaran.",
        "Strategi Belajar: Prioritaskan penjelasan lisan guru, rekaman audio materi, diskusi kelompok "
        "interaktif, dan membaca rangkuman secara bersuara.",
        "Strategi Belajar: Maksimalkan praktikum langsung, simulasi gerak, pembuatan proyek miniatur/alat "
        "peraga, dan sediakan jeda peregangan gerak berkala."};
    return Json{{"id", id},
                {"student_id", s.id},
                {"student_name", s.name},
                {"student_class", s.className},
                {"talent_area", std::string(names[best]) + " (Dominan - " +
                                    std::to_string(percentOf(sums[best], total)) + "%)"},
                {"strength_level", percentOf(sums[best], 12)},
                {"interest_level", percentOf(total, 36)},
                {"recommendations", strategies[best]},
                {"assessment_date", devjson::ss(isoDate(date))},
                {"assessor_name", kCounselorName}};
}

// Twelve answers from 1 to 4, two per type, so a type scores 2 to 8 and the total is at most 48.
// Scores of 5, 7, 4, 7, 3, 6 give the code "ISC", a strength of 7 / 8 = 88 and an interest level
// of 32 / 48 = 67.
Json riasecAssessment(Rng& rng, int id, const Student& s, const QDate& date)
{
    struct Type {
        char code;
        const char* name;
        const char* rec;
    };
    // The rec texts begin with "): " because the return statement puts an opening bracket and the
    // code before them. The order of the entries matches the pairs of questions and also settles
    // ties.
    static const Type types[] = {
        {'R', "Realistic (Teknik & Mekanik)",
         "): Cocok memilih SMK Jurusan Teknik Otomotif, Mekatronika, Teknik Mesin, atau Teknik Bangunan. "
         "Prospek: Teknisi Industri, Mekanik Alat Berat, Ahli Konstruksi."},
        {'I', "Investigative (Sains & Riset)",
         "): Cocok memilih SMA Jurusan MIPA / IPA, Sains Biomedis, atau Teknik Informatika. Prospek: "
         "Peneliti Ilmiah, Data Analyst, Pengembang Perangkat Lunak, Dokter."},
        {'A', "Artistic (Kreatif & Seni)",
         "): Cocok memilih SMK DKV, Animasi, Seni Desain Grafis, Arsitektur, atau Sastra. Prospek: Graphic "
         "Designer, Animator, Content Creator, Kurator Seni."},
        {'S', "Social (Edukasi & Pelayanan)",
         "): Cocok memilih SMA Jurusan IPS, Ilmu Pendidikan/Keguruan, Psikologi, atau Keperawatan. Prospek: "
         "Guru, Konselor BK, Tenaga Medis, Pekerja Sosial."},
        {'E', "Enterprising (Bisnis & Kepemimpinan)",
         "): Cocok memilih SMA IPS / SMK Bisnis Manajemen, Pemasaran, atau Hukum. Prospek: Entrepreneur, "
         "Manajer Pemasaran, Public Relations, Pengacara."},
        {'C', "Conventional (Data & Administrasi)",
         "): Cocok memilih SMK Akuntansi Keuangan, Administrasi Perkantoran, atau Sistem Informasi Bisnis. "
         "Prospek: Auditor, Akuntan, Pegawai Bank, Administrator."},
    };
    std::array<int, 6> scores{};
    int total = 0;
    for (int item = 0; item < 12; ++item) {
        const int answer = rng.between(1, 4);
        scores[std::size_t(item / 2)] += answer;
        total += answer;
    }
    // Sorts positions instead of scores, so the types table can still be looked up afterwards. The
    // sort is stable, so types with equal scores stay in table order and the code does not depend
    // on the sort's inner workings.
    std::array<int, 6> order = {0, 1, 2, 3, 4, 5};
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return scores[std::size_t(a)] > scores[std::size_t(b)]; });
    std::string code;
    for (int k = 0; k < 3; ++k)
        code += types[order[std::size_t(k)]].code;
    const Type& top = types[order[0]];
    return Json{{"id", id},
                {"student_id", s.id},
                {"student_name", s.name},
                {"student_class", s.className},
                {"talent_area", std::string(top.name) + " (Kode: " + code + ")"},
                {"strength_level", percentOf(scores[std::size_t(order[0])], 8)},
                {"interest_level", percentOf(total, 48)},
                {"recommendations", "Rekomendasi Jalur Karir (" + code + top.rec},
                {"assessment_date", devjson::ss(isoDate(date))},
                {"assessor_name", kCounselorName}};
}

// Makes 18 VAK and 12 RIASEC results, in a repeating pattern of three and two. Dates go back two
// days per row starting from yesterday, so the list is newest first.
void buildAssessments(Rng& rng, const QDate& today, const std::vector<Student>& students, Json& assessments)
{
    for (int i = 0; i < 30; ++i) {
        // VAK for the younger grades, RIASEC mostly for grade 9 who choose their next school.
        const bool riasec = i % 5 >= 3;
        // 204 is two grades of three classes of 34, and 102 is the third grade. RIASEC draws
        // positions 204 to 305 and VAK 0 to 203, which relies on students being stored grade by
        // grade.
        const std::size_t base = riasec ? 204 : 0; // grade 9 starts at index 204
        const Student& s = students[base + std::size_t(rng.below(riasec ? 102 : 204))];
        const QDate date = today.addDays(-(i * 2 + 1));
        assessments.push_back(riasec ? riasecAssessment(rng, i + 1, s, date)
                                     : vakAssessment(rng, i + 1, s, date));
    }
}

// Letterhead, letter templates --------------------------------------------------------------------

Json schoolRecord()
{
    return Json{{"id", kSchoolId},
                {"name", kSchoolName},
                {"npsn", "40123456"},
                {"address", "Jl. Melati No. 5, Desa Sorenda, Kec. Sorenda, Kabupaten Karusemba"},
                {"village", "Sorenda"},
                {"regency", "Kabupaten Karusemba"},
                {"phone", "081200000000"},
                {"email", std::string("info@") + kDomain},
                {"website", std::string("https://") + kDomain + "/"},
                {"abbreviation", "SMPN3SRD"}};
}

Json schoolKop()
{
    // The two letterhead lines are stored under two spellings each, with and without the second
    // underscore. The texts must be kept equal, or the result depends on which key a reader uses.
    return Json{{"school_name", "SMP NEGERI 3 SORENDA"},
                {"kop_line1", "PEMERINTAH KABUPATEN KARUSEMBA"},
                {"kop_line_1", "PEMERINTAH KABUPATEN KARUSEMBA"},
                {"kop_line2", "DINAS PENDIDIKAN DAN KEBUDAYAAN"},
                {"kop_line_2", "DINAS PENDIDIKAN DAN KEBUDAYAAN"},
                {"headmaster_name", "Marta Lirenda, S.Pd."},
                {"headmaster_nip", "197712122004122003"},
                {"address", "Jl. Melati No. 5, Desa Sorenda, Kec. Sorenda, Kabupaten Karusemba"},
                {"phone", "081200000000"},
                {"email", std::string("info@") + kDomain},
                {"website", std::string("https://") + kDomain + "/"},
                {"npsn", "40123456"},
                {"village", "Sorenda"},
                {"school_abbreviation", "SMPN3SRD"}};
}

// Gives the letter types one common set of keys. Placeholders in double braces are stored as they
// are; nothing here fills them in. The font family is the same for each, only the size is passed
// in.
Json templateRecord(const std::string& number, const char* heading, const char* opening, const char* day,
                    const char* time, const char* place, const char* purpose, const char* closing,
                    double fontSize)
{
    return Json{{"nomor_surat", number}, {"judul_surat", heading}, {"pembuka", opening},
                {"hari_tanggal", day},   {"waktu", time},          {"tempat", place},
                {"keperluan", purpose},  {"penutup", closing},     {"font_family", "Times New Roman"},
                {"font_size", fontSize}};
}

// Each value in the map is the output of devjson::dump() for a record, not the nested record
// itself. Only the year in the letter number comes from the given day.
Json letterTemplates(const QDate& today)
{
    const std::string year = std::to_string(today.year());
    Json map = Json::object();
    map["surat_panggilan"] = devjson::dump(templateRecord(
        "421.5 / 012 / SP-BK / SMPN3SRD / " + year, "SURAT PANGGILAN ORANG TUA / WALI (SP)",
        "Dengan hormat, sehubungan dengan perkembangan belajar dan kedisiplinan putra/putri Bapak/Ibu "
        "{{nama_siswa}} kelas {{kelas_siswa}}, kami mengharap kehadiran Bapak/Ibu pada:",
        "{{hari_tanggal}}", "08.30 WITA - selesai", "Ruang Bimbingan dan Konseling SMP Negeri 3 Sorenda",
        "Koordinasi pembinaan dan pendampingan siswa",
        "Demikian surat panggilan ini kami sampaikan. Atas perhatian dan kehadiran Bapak/Ibu kami ucapkan "
        "terima kasih.",
        11.0));
    // The shared keys carry other content for this letter: the opening holds the student's
    // statement and the time field holds the remark on how the interview went.
    map["berita_acara"] = devjson::dump(templateRecord(
        "421.5 / 008 / BA-BK / SMPN3SRD / " + year, "BERITA ACARA WAWANCARA KONSELING INDIVIDUAL",
        "Siswa menyampaikan permasalahan yang sedang dihadapi di sekolah maupun di rumah.",
        "{{hari_tanggal}}", "Wawancara berlangsung kondusif; siswa kooperatif dan terbuka.", "Ruang BK", "",
        "Siswa sepakat menjalankan rencana tindak lanjut dan akan dipantau selama dua minggu.", 11.0));
    // Here the opening is a list of promises separated by line breaks, and the date field holds
    // the length of the contract, 14 days. Time, place and purpose are left empty.
    map["kontrak_perilaku"] = devjson::dump(templateRecord(
        "421.5 / 005 / KP-BK / SMPN3SRD / " + year, "SURAT PERNYATAAN & KONTRAK PERILAKU SISWA",
        "Hadir tepat waktu setiap hari\nMengumpulkan tugas sesuai jadwal\nBersikap sopan kepada guru dan "
        "teman",
        "14 hari", "", "", "",
        "Apabila melanggar, siswa bersedia orang tuanya dipanggil ke sekolah dan mengikuti pembinaan "
        "lanjutan.",
        11.0));
    return map;
}

} // namespace

// Runs the builders in the order their inputs need: students first, then cases, then the lists
// drawn from case students. The generator is created anew for each call, so repeated calls with
// the same day return equal data.
DemoData build(const QDate& today)
{
    Rng rng(kSeed);
    DemoData data;
    data.school = schoolRecord();
    data.schoolKop = schoolKop();
    data.letterTemplates = letterTemplates(today);

    Json students = Json::array(), classes = Json::array(), schedules = Json::array(), cases = Json::array(),
         atRisk = Json::array(), referrals = Json::array(), parentCalls = Json::array(),
         homeVisits = Json::array(), appointments = Json::array(), assessments = Json::array();
    // Must outlive caseStudents, which points into it. Once buildCases() has run, adding to this
    // vector could move its elements and leave those pointers dangling.
    std::vector<Student> index;
    std::vector<const Student*> caseStudents;
    buildStudents(rng, students, classes, index);
    buildSchedules(rng, classes, schedules);
    buildCases(rng, today, index, cases, caseStudents);
    buildAtRisk(rng, index, caseStudents, atRisk);
    buildReferrals(rng, today, index, referrals);
    buildParentCalls(today, caseStudents, students, parentCalls);
    buildHomeVisits(today, caseStudents, homeVisits);
    buildAppointments(rng, today, index, appointments);
    buildAssessments(rng, today, index, assessments);

    // The arrays are moved out only here, after the last builder that reads one of them;
    // buildParentCalls() still needs students and buildSchedules() needs classes.
    data.collections = {{"cases", std::move(cases)},
                        {"at_risk", std::move(atRisk)},
                        {"referrals", std::move(referrals)},
                        {"parent_calls", std::move(parentCalls)},
                        {"home_visits", std::move(homeVisits)},
                        {"appointments", std::move(appointments)},
                        {"assessments", std::move(assessments)},
                        {"students", std::move(students)},
                        {"classes", std::move(classes)},
                        {"schedules", std::move(schedules)}};
    return data;
}

// Accounts --------------------------------------------------------------------------------------------

AccountProfile profileOf(AccountSlot slot)
{
    return slot == AccountSlot::Counselor ? AccountProfile{slot, 12, true} : AccountProfile{slot, 27, false};
}

const char* slotName(AccountSlot slot)
{
    return slot == AccountSlot::Counselor ? "counselor" : "teacher";
}

// A name that already contains "@" is returned unchanged, with no other check of its form;
// otherwise "@" and the school's domain are appended.
QString emailFor(const QString& username)
{
    return username.contains(QLatin1Char('@')) ? username
                                               : username + QLatin1Char('@') + QLatin1String(kDomain);
}

// Only the user name and e-mail come from the caller's input; name, number, position and role are
// fixed by the slot. The role is written in three places, as a single value, as a one-element list
// and as the primary role, and they must agree.
Json userRecord(AccountSlot slot, const QString& username, const Json& school)
{
    const AccountProfile profile = profileOf(slot);
    const bool counselor = slot == AccountSlot::Counselor;
    const char* name = counselor ? kCounselorName : "Sri Wahyuni, S.Pd.";
    const char* nip = counselor ? kCounselorNip : "198201172008012009";
    const char* position = counselor ? "Guru Bimbingan dan Konseling" : "Guru Mata Pelajaran Matematika";
    const char* role = counselor ? "counselor" : "teacher";
    return Json{{"id", profile.userId},
                {"name", name},
                {"email", devjson::ss(emailFor(username))},
                {"username", devjson::ss(username)},
                {"nip", nip},
                {"role", role},
                {"roles", Json::array({role})},
                {"primary_role", role},
                {"position", position},
                {"employee", Json{{"id", profile.userId + 100},
                                  {"nip", nip},
                                  {"name", name},
                                  {"position", position},
                                  {"employment_status", "PNS"}}},
                {"school_id", kSchoolId},
                {"school", school}};
}


// Grows lists to a target size by repeating their own rows in turn with new ids. Copies go after
// the originals, so a list that was in date order no longer is as a whole. Fields not replaced
// below, such as names and student numbers, repeat those of the source row.
void enlarge(DemoData& data)
{
    const std::pair<const char*, size_t> targets[] = {
        {"students", 2000},   {"cases", 1000},       {"at_risk", 500},     {"referrals", 300}, {"appointments", 300},
        {"parent_calls", 200}, {"home_visits", 200}, {"assessments", 500}, {"schedules", 400}};
    for (auto& [name, list] : data.collections) {
        size_t target = 0;
        for (const auto& [n, count] : targets)
            if (name == n)
                target = count;
        // A list without a target, such as classes, is left as it is. The test for an empty list
        // is needed because the row to copy is chosen modulo the original size.
        if (target == 0 || list.empty())
            continue;
        // Taken before the loop because the list grows in it. Only original rows are copied: with
        // 48 rows, row 48 copies row 0 and row 49 copies row 1.
        const size_t original = list.size();
        const bool keyed = std::string(keyFieldOf(name)) == "id";
        // Starts far above the ids given by the builders, which are small numbers counted from 1.
        // It restarts for each list, so new ids are unique within a list but occur again in
        // others.
        long long nextId = 900000;
        for (size_t i = original; i < target; ++i) {
            // A real copy, not a reference: it is changed below, and the push_back() could move
            // the list's elements while a reference still pointed at one.
            Json copy = list[i % original];
            if (keyed && copy.contains("id"))
                copy["id"] = nextId++;
            // At-risk rows have no id of their own and are told apart by student, so the copies
            // need new student ids to remain distinct.
            if (name == "at_risk")
                copy["student_id"] = nextId++;
            // Copied cases get three new sessions in place of those of the source row, whose
            // session ids would otherwise occur twice. The session ids come from the same counter
            // as the case ids, and the stored count is set to match the three.
            if (name == "cases") {
                Json sessions = Json::array();
                for (int k = 0; k < 3; ++k)
                    sessions.push_back({{"id", nextId++},
                                        {"session_notes", "Sesi lanjutan: siswa menyampaikan perkembangan dan target minggu ini."},
                                        {"session_type", "individual"},
                                        {"counseling_date", "2025-03-07"}});
                copy["sessions"] = sessions;
                copy["sessions_count"] = 3;
            }
            list.push_back(std::move(copy));
        }
    }
}

} // namespace demo
