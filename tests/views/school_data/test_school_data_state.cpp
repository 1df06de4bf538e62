// The school-data tab's rules without widgets: gender reading, class lists, percentages, both filters.
#include "views/school_data/ribbon_school_data_view_state.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace SchoolData;

// The gender table below keeps Json values in a data column, and QTest stores its columns by
// metatype, so Json has to be known to Qt's type system before addColumn<Json>() and QFETCH(Json,
// ...) use it.
Q_DECLARE_METATYPE(Json)

namespace {
// Malformed text makes the parser throw, so a typo in a fixture stops the test instead of handing
// the code under test an empty value.
Json j(const char* text)
{
    return json::parse(text);
}

// The state gives positions as a std::vector while the tables hold QList<int>; QCOMPARE wants one
// type on both sides.
QList<int> toList(const std::vector<int>& v)
{
    return QList<int>(v.begin(), v.end());
}

// Positions 0-6; each row shows one trap for the filters.
Json students()
{
    // The id is the position plus one. Position 2 has a numeric NIS and a gender that is neither,
    // 3 keeps its name under "name", 4 has no name and no class, 5 has a double blank, a trailing
    // blank and a null NIS, and 6 has a number as its class. The expected lists below name these
    // positions, so add new rows at the end and then adjust the total of 7 in studentFilter().
    return j(R"([
      {"id":1,"full_name":"Budi Santoso","nis":"2025001","nisn":"0112233445","gender":"male","class_name":"7A"},
      {"id":2,"full_name":"Siti Aminah","nis":"2025002","nisn":"0119988776","gender":"P","class_name":"7A"},
      {"id":3,"full_name":"Ahmad Budiman","nis":12345,"gender":"X","class_name":"8B"},
      {"id":4,"name":"Rina Wulandari","nis":"3001","gender":"Female","class_name":"Tanpa Kelas"},
      {"id":5,"nis":"3002","gender":"l"},
      {"id":6,"full_name":"Dewi  Lestari ","nis":null,"nisn":7788,"gender":"female","class_name":"-"},
      {"id":7,"full_name":"Eko","nis":"9","gender":"L","class_name":9}
    ])");
}

Json schedules()
{
    // The day comes as a number, as text ("3"), as a fraction (3.5) and, at position 4, not at
    // all; position 5 has no subject. Rows are expected by position here too, so an inserted row
    // shifts the lists in the tests below.
    return j(R"([
      {"day_name":"Senin","day_number":1,"start_time":"07:00","end_time":"07:40","schedule_type":"apel",
       "subject_name":"Upacara Bendera","teacher_name":"Pembina","class_name":"7A","notes":"Lapangan utama"},
      {"day_name":"Rabu","day_number":3,"start_time":"08:00","end_time":"09:20","schedule_type":"mata_pelajaran",
       "subject_name":"Matematika","teacher_name":"Bu Ani","class_name":"7A","notes":""},
      {"day_name":"Rabu","day_number":"3","subject_name":"IPA Terpadu","teacher_name":"Pak Budi","class_name":"8B"},
      {"day_name":"Kamis","day_number":3.5,"subject_name":"Seni Budaya","teacher_name":"Bu Citra","class_name":"-"},
      {"subject_name":"Bahasa Inggris","teacher_name":"Mr. Dodi","class_name":"Tanpa Kelas","notes":"Lab Bahasa"},
      {"day_name":"Jumat","day_number":5,"teacher_name":"Bu Ani","class_name":"9C"}
    ])");
}
} // namespace

// A slot named x_data() fills the table for x(), which QTest then runs once per row. Tests that
// need a state make their own, so no filter or list is carried over from one test or row to the
// next.
class TestSchoolDataState : public QObject {
    Q_OBJECT

private slots:
    void genderReading_data()
    {
        QTest::addColumn<Json>("student");
        QTest::addColumn<int>("gender");
        // Genders travel through the table as int, which spares the enum a metatype of its own;
        // genderReading() casts its result the same way.
        const int m = int(Gender::Male), f = int(Gender::Female), n = int(Gender::Neither);
        QTest::newRow("male") << j(R"({"gender":"male"})") << m;
        QTest::newRow("MALE") << j(R"({"gender":"MALE"})") << m;
        QTest::newRow("l") << j(R"({"gender":"l"})") << m;
        QTest::newRow("L") << j(R"({"gender":"L"})") << m;
        QTest::newRow("female") << j(R"({"gender":"female"})") << f;
        QTest::newRow("Female") << j(R"({"gender":"Female"})") << f;
        QTest::newRow("p") << j(R"({"gender":"p"})") << f;
        QTest::newRow("P") << j(R"({"gender":"P"})") << f;
        // Case is ignored but blanks are not trimmed, so " male" matches neither spelling.
        QTest::newRow("padded") << j(R"({"gender":" male"})") << n;
        QTest::newRow("other word") << j(R"({"gender":"laki-laki"})") << n;
        QTest::newRow("empty") << j(R"({"gender":""})") << n;
        QTest::newRow("null") << j(R"({"gender":null})") << n;
        QTest::newRow("missing") << j(R"({})") << n;
        // A gender that is not text counts as neither; no number is taken as a code for one.
        QTest::newRow("number") << j(R"({"gender":1})") << n;
    }
    void genderReading()
    {
        QFETCH(Json, student);
        QFETCH(int, gender);
        QCOMPARE(int(readGender(student)), gender);
    }

    void classLists()
    {
        // Empty, "-" and "Tanpa Kelas" are no classes of students; the order is by character code, not by
        // language ("Z" before "a"); numbers count by their text.
        const Json s = j(R"([{"class_name":"8B"},{"class_name":"7A"},{"class_name":"7A"},{"class_name":"-"},
            {"class_name":""},{"class_name":"Tanpa Kelas"},{},{"class_name":null},{"class_name":9},
            {"class_name":"a-kelas"},{"class_name":"Z"},"no record"])");
        // Twelve entries shrink to five names: the second "7A" merges with the first, the record
        // without a class and the null one add nothing, and the plain text at the end is passed
        // over instead of making the read fail.
        QCOMPARE(studentClasses(s), QStringList({"7A", "8B", "9", "Z", "a-kelas"}));
        // The schedule leaves out only empty texts and "-".
        QCOMPARE(scheduleClasses(s), QStringList({"7A", "8B", "9", "Tanpa Kelas", "Z", "a-kelas"}));
        QCOMPARE(studentClasses(Json::array()), QStringList());
        // A default-made Json is null and not an array; it has to read as no classes as well.
        QCOMPARE(studentClasses(Json()), QStringList());
    }

    void percentages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("a third") << 1 << 3 << 33;
        // The result is the whole part of count * 100 / total: 200 / 3 is 66.67 and gives 66, not
        // 67.
        QTest::newRow("two thirds round down") << 2 << 3 << 66;
        QTest::newRow("all") << 3 << 3 << 100;
        QTest::newRow("none") << 0 << 5 << 0;
        // A total of 0 must be answered without dividing; the cards show this case as long as no
        // student is loaded.
        QTest::newRow("no students") << 0 << 0 << 0;
        // 99900 / 1000 is 99.9 and gives 99, so 100 appears only when nobody is left out.
        QTest::newRow("999 of 1000") << 999 << 1000 << 99;
        QTest::newRow("large school") << 20000000 << 30000000 << 66; // no overflow of count * 100
    }
    void percentages()
    {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(int, percent);
        QCOMPARE(percentage(count, total), percent);
    }

    void studentFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QList<int>>("shown");
        // "Semua" is the filter value for no limit, for class and gender alike, and an empty
        // search matches every student.
        QTest::newRow("all") << "" << "Semua" << "Semua" << QList<int>{0, 1, 2, 3, 4, 5, 6};
        // Position 2 with gender "X" is neither here nor in the next row, so the two gender lists
        // together hold 6 of the 7 students.
        QTest::newRow("men: male, l and L") << "" << "Semua" << "L" << QList<int>{0, 4, 6};
        QTest::newRow("women: P, Female, female") << "" << "Semua" << "P" << QList<int>{1, 3, 5};
        // The search finds parts of words: "Budi Santoso" and "Ahmad Budiman" both contain the
        // query once case is ignored.
        QTest::newRow("name any case") << "BUDI" << "Semua" << "Semua" << QList<int>{0, 2};
        QTest::newRow("name fallback key") << "wulan" << "Semua" << "Semua" << QList<int>{3};
        QTest::newRow("NIS stored as a number") << "123" << "Semua" << "Semua" << QList<int>{2};
        QTest::newRow("NIS prefix") << "2025" << "Semua" << "Semua" << QList<int>{0, 1};
        QTest::newRow("NISN") << "99887" << "Semua" << "Semua" << QList<int>{1};
        QTest::newRow("NISN as a number") << "7788" << "Semua" << "Semua" << QList<int>{5};
        // Position 4 reads as "Siswa" in the list for want of a name, but the filter looks at what
        // is stored. Searching the fallback text would bring up a student by a word that is not in
        // the record.
        QTest::newRow("placeholder name is no name") << "siswa" << "Semua" << "Semua" << QList<int>{};
        // Neither the query nor the name is trimmed: "Dewi  Lestari " matches because of its own
        // trailing blank.
        QTest::newRow("blank is searched as typed") << "lestari " << "Semua" << "Semua" << QList<int>{5};
        QTest::newRow("a missing NIS is not its placeholder") << "-"
                                                              << "Semua"
                                                              << "Semua" << QList<int>{};
        // Name, NIS and NISN are searched as one text with a separator no keyboard types; a query that
        // holds the separator must still not match across two fields.
        QTest::newRow("separator across name and NIS")
            << QString("santoso") + QChar(0xFFFF) + QString("2025") << "Semua"
            << "Semua" << QList<int>{};
        // With the fields joined by this character, a plain substring test would find the query in
        // the joined text, so it has to be turned away before that.
        QTest::newRow("separator alone") << QString(QChar(0xFFFF)) << "Semua"
                                         << "Semua" << QList<int>{};
        QTest::newRow("class exactly") << "" << "7A" << "Semua" << QList<int>{0, 1};
        // Unlike the search, the class filter compares case too: "7a" does not find the students
        // of "7A".
        QTest::newRow("class not lower-cased") << "" << "7a" << "Semua" << QList<int>{};
        QTest::newRow("class given as a number") << "" << "9" << "Semua" << QList<int>{6};
        QTest::newRow("class and gender") << "" << "7A" << "P" << QList<int>{1};
        QTest::newRow("all three") << "budi" << "8B" << "Semua" << QList<int>{2};
        // Position 2 is the "ahmad" of the fixture; its gender "X" keeps it out as soon as a
        // gender is chosen.
        QTest::newRow("neither gender only under Semua") << "ahmad" << "Semua" << "L" << QList<int>{};
        QTest::newRow("class nobody has") << "" << "9A" << "Semua" << QList<int>{};
    }
    void studentFilter()
    {
        QFETCH(QString, search);
        QFETCH(QString, className);
        QFETCH(QString, gender);
        QFETCH(QList<int>, shown);
        RibbonSchoolDataViewState state;
        // The data comes first and the filters follow one by one, so a setter must narrow together
        // with the values set before it rather than replace them.
        state.reload(students(), Json::array());
        state.setStudentSearch(search);
        state.setStudentClassFilter(className);
        state.setGenderFilter(gender);
        QCOMPARE(toList(state.shownStudents()), shown);
        QCOMPARE(state.shownCountText(), QString("Menampilkan %1 dari 7 siswa").arg(shown.size()));
    }

    void scheduleFilter_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("shown");
        // Day 0 stands for no day filter, so positions 3 and 4 are listed although they have no
        // usable day number.
        QTest::newRow("every day") << 0 << "Semua" << "" << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("Rabu, also as text") << 3 << "Semua" << "" << QList<int>{1, 2};
        // Position 3 is named "Kamis", but the filter goes by day_number and not by the name.
        QTest::newRow("Kamis: 3.5 is no day") << 4 << "Semua" << "" << QList<int>{};
        // Position 4 is displayed as "Senin" by fallback while its day stays 0, which is why chip
        // 1 must not find it.
        QTest::newRow("Senin: a row without day is not Senin") << 1 << "Semua" << "" << QList<int>{0};
        QTest::newRow("class") << 0 << "7A" << "" << QList<int>{0, 1};
        QTest::newRow("day and class") << 3 << "7A" << "" << QList<int>{1};
        QTest::newRow("subject") << 0 << "Semua" << "matem" << QList<int>{1};
        QTest::newRow("teacher") << 0 << "Semua" << "BU ANI" << QList<int>{1, 5};
        QTest::newRow("notes") << 0 << "Semua" << "lab" << QList<int>{4};
        // Position 2 belongs to 8B, yet typing the class finds nothing; the class has its own
        // filter.
        QTest::newRow("class is not searched") << 0 << "Semua" << "8b" << QList<int>{};
        // The conditions are joined by "and": position 1 has the teacher "Bu Ani" too, but fails
        // on day 3 and class 7A.
        QTest::newRow("all three") << 5 << "9C" << "ani" << QList<int>{5};
    }
    void scheduleFilter()
    {
        QFETCH(int, day);
        QFETCH(QString, className);
        QFETCH(QString, search);
        QFETCH(QList<int>, shown);
        RibbonSchoolDataViewState state;
        state.reload(Json::array(), schedules());
        state.setDayFilter(day);
        state.setScheduleClassFilter(className);
        state.setScheduleSearch(search);
        QCOMPARE(toList(state.shownSchedules()), shown);
    }

    // The day a schedule row reads under: its name, else the day of its number, else "Senin".
    void scheduleDayName_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("dayName");
        QTest::addColumn<int>("day");
        QTest::newRow("name and number") << R"({"day_name":"Kamis","day_number":4})" << "Kamis" << 4;
        QTest::newRow("number only") << R"({"day_number":3})" << "Rabu" << 3;
        QTest::newRow("number as text only") << R"({"day_number":"6"})" << "Sabtu" << 6;
        QTest::newRow("null name") << R"({"day_name":null,"day_number":5})" << "Jumat" << 5;
        // The name falls back while the number is kept as stored, so dayName and day can disagree;
        // code that needs the day should not derive it from the name.
        QTest::newRow("number out of the week") << R"({"day_number":9})" << "Senin" << 9;
        // A row without a day gets 0, which no weekday uses, so it stays apart from a real "Senin"
        // with day 1.
        QTest::newRow("neither") << R"({"start_time":"07:00"})" << "Senin" << 0;
    }
    void scheduleDayName()
    {
        QFETCH(QString, row);
        QFETCH(QString, dayName);
        QFETCH(int, day);
        const ScheduleRow r = ScheduleRow::read(json::parse(row.toStdString()));
        QCOMPARE(r.dayName, dayName);
        QCOMPARE(r.day, day);
    }

    void rowsReadWithTheirFallbacks()
    {
        const StudentRow bare = StudentRow::read(j(R"({"parent_phone":"-"})"));
        QCOMPARE(bare.name, QString("Siswa"));
        QCOMPARE(bare.className, QString("-"));
        QCOMPARE(bare.nis, QString("-"));
        QCOMPARE(bare.nisn, QString("-"));
        QCOMPARE(bare.phone, QString()); // "-" shows no phone
        QVERIFY(!bare.female());
        // "full_name" wins over "name" when both are there, and the numeric NIS 2025 becomes the
        // text "2025".
        const StudentRow full = StudentRow::read(
            j(R"({"full_name":"Ani","name":"x","nis":2025,"nisn":"00123","class_name":"7A","parent_phone":"0812","gender":"p"})"));
        QCOMPARE(full.name, QString("Ani"));
        QCOMPARE(full.nis, QString("2025"));
        QCOMPARE(full.phone, QString("0812"));
        QVERIFY(full.female());

        const ScheduleRow none = ScheduleRow::read(j(R"({"start_time":"07:00"})"));
        QCOMPARE(none.dayName, QString("Senin"));
        // The time is start, "-" and end, and a missing end is itself read as "-": "07:00" + "-" +
        // "-" gives "07:00--".
        QCOMPARE(none.time, QString("07:00--"));
        QCOMPARE(none.subject, QString("Mata Pelajaran"));
        QCOMPARE(none.className, QString("-"));
        QCOMPARE(none.teacher, QString("-"));
        QVERIFY(!none.ceremony); // no type counts as a lesson
        QCOMPARE(none.day, 0);
        QVERIFY(ScheduleRow::read(j(R"({"schedule_type":"apel"})")).ceremony);
        // A ceremony needs exactly the type "apel"; a text that merely begins with the word is a
        // lesson.
        QVERIFY(!ScheduleRow::read(j(R"({"schedule_type":"Apel Pagi"})")).ceremony);
    }

    void figuresOfTheCards()
    {
        RibbonSchoolDataViewState state;
        QCOMPARE(state.malePercentLine(), QString("0% dari total siswa"));
        QCOMPARE(state.totalCardLine(), QString("0 Rombongan Belajar"));
        // Four entries, three students: the plain text at the end is not counted. The gender "?"
        // counts towards the total but towards neither gender, so the two shares are 1 * 100 / 3 =
        // 33 each and need not add up to 100.
        state.reload(j(R"([{"gender":"male","class_name":"7A"},{"gender":"P","class_name":"7B"},
                           {"gender":"?","class_name":"Tanpa Kelas"},"not a student"])"),
                     Json::array());
        QCOMPARE(state.studentCount(), 3);
        QCOMPARE(state.maleCount(), 1);
        QCOMPARE(state.femaleCount(), 1);
        QCOMPARE(state.malePercentLine(), QString("33% dari total siswa"));
        QCOMPARE(state.femalePercentLine(), QString("33% dari total siswa"));
        QCOMPARE(state.classList(), QStringList({"7A", "7B"}));
        QCOMPARE(state.totalCardLine(), QString("2 Rombongan Belajar"));
    }

    void emptyTexts()
    {
        RibbonSchoolDataViewState state;
        // Two entries come back in both situations, the message and a hint. Without data the hint
        // tells the user to sync; with data that the filters hide it is an empty text.
        QCOMPARE(state.studentsEmptyText(),
                 QStringList({"Belum ada data siswa tersinkron dari server.",
                              "Silakan tekan tombol \"Sinkronisasi Dua Arah API\" pada toolbar."}));
        QCOMPARE(state.schedulesEmptyText(), QStringList({"Belum ada data jadwal pelajaran tersinkron.",
                                                          "Lakukan sinkronisasi untuk memuat jadwal dari sekolah."}));
        state.reload(students(), schedules());
        // One call sets the class for students and schedules. "9A" occurs in neither fixture, the
        // nearest being the schedule's "9C", so both lists run empty while their data is still
        // there.
        state.filterClass("9A");
        QVERIFY(state.shownStudents().empty());
        QVERIFY(state.shownSchedules().empty());
        QCOMPARE(state.studentsEmptyText(),
                 QStringList({"Tidak ada siswa yang sesuai dengan filter pencarian.", QString()}));
        QCOMPARE(state.schedulesEmptyText(),
                 QStringList({"Tidak ada jadwal yang sesuai filter hari atau kelas.", QString()}));
    }

    void operationsAndFiltersSurviveAReload()
    {
        RibbonSchoolDataViewState state;
        QCOMPARE(state.subView(), SchoolDataSubView::students);
        QCOMPARE(state.studentClassFilter(), QString("Semua"));
        QCOMPARE(state.genderFilter(), QString("Semua"));
        QCOMPARE(state.scheduleClassFilter(), QString("Semua"));
        QCOMPARE(state.dayFilter(), 0);
        state.reload(students(), schedules());
        state.filterClass("7A");
        QCOMPARE(state.studentClassFilter(), QString("7A"));
        QCOMPARE(state.scheduleClassFilter(), QString("7A"));
        state.setDayFilter(3);
        state.setDayFilter(7); // no such chip: ignored
        QCOMPARE(state.dayFilter(), 3);
        state.switchSubView(SchoolDataSubView::schedules);
        QCOMPARE(*parseSubView("schedules"), SchoolDataSubView::schedules);
        // The name of a sub-view is matched with its case, and an unknown one gives an empty
        // result instead of a default.
        QVERIFY(!parseSubView("Schedules"));

        // New data from a sync: the filters stay, the lists follow the new rows.
        Json more = students();
        more.push_back(j(R"({"full_name":"Baru","class_name":"7A","gender":"male"})"));
        state.reload(more, schedules());
        QCOMPARE(state.subView(), SchoolDataSubView::schedules);
        // The added student takes position 7 and joins the 7A list at once, without the filter
        // being set again.
        QCOMPARE(toList(state.shownStudents()), QList<int>({0, 1, 7}));
        // Class 7A and day 3 both still hold: position 0 fails on the day and position 2 on the
        // class.
        QCOMPARE(toList(state.shownSchedules()), QList<int>({1}));
    }

    void aReloadOfTheSameListsChangesNothing()
    {
        RibbonSchoolDataViewState state;
        // The trailing underscore keeps the helpers students() and schedules() callable; a local
        // variable of the same name would hide them.
        QSignalSpy students_(&state, &RibbonSchoolDataViewState::studentsChanged);
        QSignalSpy schedules_(&state, &RibbonSchoolDataViewState::schedulesChanged);
        // Both lists are as empty as those of a new state, yet both signals are sent, so a
        // comparison with the old lists alone is not enough to decide.
        state.reload(Json::array(), Json::array()); // the first read always tells the screen
        QCOMPARE(students_.count(), 1);
        QCOMPARE(schedules_.count(), 1);
        state.reload(students(), schedules());
        state.reload(students(), schedules());
        // Three reloads so far but two signals: the third brought equal lists and stayed silent.
        QCOMPARE(students_.count(), 2);
        QCOMPARE(schedules_.count(), 2);
        // One changed value deep inside one record is a new list.
        Json renamed = students();
        renamed[6]["full_name"] = "Eko Prasetyo";
        state.reload(renamed, schedules());
        QCOMPARE(students_.count(), 3);
        // The two lists are compared separately, so a renamed student does not make the schedule
        // redraw.
        QCOMPARE(schedules_.count(), 2);
        QCOMPARE(state.studentRow(6).name, QString("Eko Prasetyo"));
        Json moved = schedules();
        moved[0]["day_number"] = 2;
        state.reload(renamed, moved);
        QCOMPARE(students_.count(), 3);
        QCOMPARE(state.scheduleRow(0).day, 2);
    }

    void modelsFollowTheFilters()
    {
        RibbonSchoolDataViewState state;
        // The state is declared before the models that follow it and is therefore destroyed after
        // them.
        SchoolStudentListModel students_(state);
        SchoolScheduleListModel schedules_(state);
        // The testers watch the models' signals and row counts through the filter changes below
        // and report a broken rule as a test failure.
        QAbstractItemModelTester t1(&students_, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester t2(&schedules_, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy studentResets(&students_, &QAbstractItemModel::modelReset);
        QSignalSpy scheduleResets(&schedules_, &QAbstractItemModel::modelReset);
        state.reload(students(), schedules());
        QCOMPARE(students_.rowCount(), 7);
        QCOMPARE(schedules_.rowCount(), 6);
        state.setGenderFilter("P");
        QCOMPARE(students_.rowCount(), 3);
        // Gender "P" leaves positions 1, 3 and 5, so model row 1 is the student at position 3.
        // Model rows count what is shown, not what is stored.
        QCOMPARE(students_.data(students_.index(1)).toString(), QString("Rina Wulandari"));
        QCOMPARE(students_.row(2)->name, QString("Dewi  Lestari "));
        // Three rows are shown, so row 3 is past the end and gives null.
        QVERIFY(!students_.row(3));
        QCOMPARE(scheduleResets.count(), 1); // a student filter leaves the schedule alone
        state.setScheduleSearch("bu ani");
        QCOMPARE(schedules_.rowCount(), 2);
        // "bu ani" leaves positions 1 and 5; the second has no subject and shows the fallback.
        QCOMPARE(schedules_.data(schedules_.index(1)).toString(), QString("Mata Pelajaran"));
        // One reset came from the reload and one from the gender filter; the schedule search added
        // none.
        QCOMPARE(studentResets.count(), 2);
        state.setScheduleSearch("bu ani"); // unchanged: no reset
        QCOMPARE(scheduleResets.count(), 2);
    }
};

// Runs on a QCoreApplication without a GUI, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TestSchoolDataState)
#include "test_school_data_state.moc"
