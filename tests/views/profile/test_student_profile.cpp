/*
 * Feeds one JSON school database to Index and compares the profiles it gathers, flattened to short
 * text lines, with hand-written lists. The first table checks the matching rule by itself: ids
 * decide when both sides have one, otherwise name and class do. The later tests rely on that rule
 * for the timeline, the header, the lookup by key, and an index whose database changed after it
 * was built. Student positions such as 0 or 3 are places in the "students" array of the fixture.
 * Today's date is passed in rather than read from the clock, so the expected texts stay true on
 * any day.
 */
#include "views/profile/student_profile.h"

#include <QtTest>

using namespace StudentProfile;

namespace {

// The expected values hang on this day: the session of 25 March 2026 lies after it, and 1 March is
// 19 days before it.
const QDate kToday(2026, 3, 20);

// The tests keep the result in a named local because an Index goes on reading the database it was
// built on. It must not be given a temporary.
Json parse(const char* text)
{
    return json::parse(text);
}

// Two students named alike in two classes, a student with a text id and one kept without an id.
const char* kSchool = R"J({
  "students": [
    {"id": 1, "full_name": "Budi Santoso", "class_name": "7A", "nis": "1001", "gender": "L", "parent_phone": "0812"},
    {"id": 2, "full_name": "Budi Santoso", "class_name": "8B", "nis": "1002", "gender": "L"},
    {"id": "s-9", "full_name": "Siti Aminah", "class_name": "9C", "nisn": "0099", "gender": "P"},
    {"full_name": "Andi", "class_name": "7C"},
    "no student"
  ],
  "at_risk": [
    {"student_id": 1, "name": "Budi Santoso", "class_name": "7A", "total_points": 55},
    {"student_id": "s-9", "name": "Siti Aminah", "class_name": "9C", "total_points": "12.5"}
  ],
  "cases": [
    {"id": 10, "student_id": 1, "student_name": "Budi Santoso", "student_class": "7A", "case_title": "Sering terlambat",
     "category": "Belajar", "status": "in_progress", "case_date": "2026-01-05",
     "sessions": [{"id": 101, "session_type": "Konseling Individu", "session_notes": "Bangun kesiangan.\nMain game sampai larut.", "counseling_date": "2026-02-10"},
                  {"id": 102, "session_type": "Konseling Individu", "session_notes": "Rencana tidur", "counseling_date": "2026-03-25"}]},
    {"id": 11, "student_id": 2, "student_name": "Budi Santoso", "student_class": "8B", "case_title": "Kasus kelas 8", "case_date": "2026-01-06"},
    {"id": 12, "student_id": 17, "student_name": "Budi Santoso", "student_class": "7A", "case_title": "Id orang lain", "case_date": "2026-01-07"}
  ],
  "point_records": [
    {"pending_id": "off_1_point", "student_id": 1, "student_name": "Budi Santoso", "student_class": "7A", "type": "violation", "points": 10, "notes": "Terlambat", "date": "2026-02-01"},
    {"pending_id": "off_2_point", "student_id": 1, "student_name": "Budi Santoso", "student_class": "7A", "type": "violation", "points": -10, "notes": "salah siswa", "date": "2026-02-02", "corrects": "off_1_point"},
    {"pending_id": "off_3_point", "student_id": 1, "student_name": "Budi Santoso", "student_class": "7A", "type": "reward", "points": 5, "notes": "Juara kelas", "date": "2026-02-03"}
  ],
  "referrals": [
    {"id": 20, "student_id": "s-9", "student_name": "Siti Aminah", "referrer_name": "Bu Rina", "reason": "Menangis di kelas", "status": "pending", "date": "2026-03-01"},
    {"id": 21, "student_id": 9, "student_name": "Siti Aminah", "reason": "Id angka", "date": "2026-03-02"}
  ],
  "appointments": [
    {"id": 30, "student_id": 77, "student_name": "Andi", "student_class": "7C", "topic_category": "belajar", "status": "selesai", "preferred_date": "2026-03-10"},
    {"id": 31, "student_id": 1, "student_name": "Budi Santoso", "topic_category": "pribadi", "status": "selesai", "preferred_date": "2026-03-12", "is_anonymous": true},
    {"id": 32, "student_id": 1, "student_name": "Budi Santoso", "topic_category": "karir", "status": "pending", "preferred_date": "2026-03-15"}
  ],
  "parent_calls": [
    {"id": 40, "student_name": "Budi Santoso", "class": "8B", "call_number": "SP-02/BK", "call_date": "2026-02-20", "reason": "Bolos", "parent_name": "Pak Harun"}
  ],
  "home_visits": [
    {"id": 50, "student_name": "Budi Santoso", "visit_date": "2026-02-21", "findings": "Tanpa kelas"},
    {"id": 51, "student_name": "Budi Santoso", "class": "7A", "visit_date": "2026-03-01", "findings": "Orang tua bekerja"}
  ],
  "assessments": [
    {"id": 60, "student_name": "Siti Aminah", "student_class": "9C", "talent_area": "Auditori (Dominan)", "recommendations": "Rekam penjelasan guru", "assessment_date": "2026-01-20"},
    {"id": 61, "student_id": 1, "student_name": "Budi Santoso", "student_class": "7A", "talent_area": "Realistic", "assessment_date": ""}
  ]
})J";

// "<kind> <title> [<date>]" with " ~" for a name match, newest first.
QStringList describe(const Profile& p)
{
    // The kind label comes before the title, so a title that itself starts with that label shows
    // it twice, as in "Kunjungan Rumah Kunjungan Rumah". All values go into a single arg call, so
    // a percent sign in a title cannot be taken for a placeholder.
    QStringList out;
    for (const Entry& e : p.timeline)
        out << QStringLiteral("%1 %2 [%3]%4").arg(kindLabel(e.kind), e.title, e.date, e.nameMatch ? " ~" : "");
    return out;
}

} // namespace

class TestStudentProfile : public QObject {
    Q_OBJECT
private slots:
    void recordsMatchAStudentByIdElseByNameAndClass_data()
    {
        QTest::addColumn<QString>("student"); // JSON of a student record
        QTest::addColumn<QString>("record");  // JSON of a record about a student
        QTest::addColumn<int>("expected");
        // The match kinds pass through the table as int, which needs no metatype declaration for
        // the enum.
        const int none = int(MatchKind::None), byId = int(MatchKind::ById), byName = int(MatchKind::ByName);
        const QString budi = R"({"id":17,"full_name":"Budi","class_name":"7A"})";
        QTest::newRow("same number id") << budi << R"({"student_id":17,"student_name":"Lain","student_class":"9Z"})" << byId;
        // Both sides carry an id, and the number 17 is not the text "17". Name and class agree
        // here but are not consulted once two ids have been compared.
        QTest::newRow("number and text id differ") << budi << R"({"student_id":"17","student_name":"Budi","student_class":"7A"})" << none;
        QTest::newRow("17 and 17.0 are one number") << budi << R"({"student_id":17.0})" << byId;
        QTest::newRow("text ids") << R"({"id":"a-1","full_name":"Budi","class_name":"7A"})" << R"({"student_id":"a-1"})" << byId;
        QTest::newRow("other id, same name") << budi << R"({"student_id":18,"student_name":"Budi","student_class":"7A"})" << none;
        QTest::newRow("record without id") << budi << R"({"student_name":"Budi","class":"7A"})" << byName;
        QTest::newRow("null id counts as none") << budi << R"({"student_id":null,"student_name":"Budi","student_class":"7A"})" << byName;
        // One missing id on either side is enough to fall back to name and class; the record's id
        // 5 is then ignored.
        QTest::newRow("student without id") << R"({"full_name":"Budi","class_name":"7A"})" << R"({"student_id":5,"student_name":"Budi","student_class":"7A"})" << byName;
        QTest::newRow("same name, other class") << budi << R"({"student_name":"Budi","student_class":"7B"})" << none;
        QTest::newRow("name differs in case") << budi << R"({"student_name":"budi","student_class":"7A"})" << none;
        QTest::newRow("nested student object") << budi << R"({"student":{"name":"Budi","class_name":"7A"}})" << byName;
        // The student has no class and the record has "-". Both count as no class, so they agree
        // and the name settles it.
        QTest::newRow("dash is no class") << R"({"full_name":"Budi"})" << R"({"student_name":"Budi","class":"-"})" << byName;
    }
    void recordsMatchAStudentByIdElseByNameAndClass()
    {
        QFETCH(QString, student);
        QFETCH(QString, record);
        QFETCH(int, expected);
        const Json s = json::parse(student.toStdString());
        const Json r = json::parse(record.toStdString());
        // The two key functions turn differently named fields into one shape: a student has
        // full_name and class_name, a record student_name with student_class or class, or a nested
        // student object. Only then can matchKind compare them.
        QCOMPARE(int(matchKind(keyOfStudent(s), keyOfRecord(r))), expected);
    }

    void theTimelineHoldsEveryRecordOfTheStudentNewestFirst()
    {
        const Json db = parse(kSchool);
        const Index index(db);
        const Profile budi7 = index.profile(0, kToday);
        // The session after today still belongs to the timeline, and the undated assessment sorts
        // last. Three records naming a Budi Santoso are absent: case 12 has another id, visit 50
        // names no class, and appointment 31 is anonymous. The signs show the effect on the total:
        // a reward stored as 5 is shown as -5, a violation stored as 10 as +10.
        QCOMPARE(describe(budi7), QStringList({
                                      "Sesi Sesi: Konseling Individu [2026-03-25]",
                                      "Janji Temu Janji Temu: karir [2026-03-15]",
                                      "Kunjungan Rumah Kunjungan Rumah [2026-03-01] ~",
                                      "Sesi Sesi: Konseling Individu [2026-02-10]",
                                      "Poin Reward -5 [2026-02-03]",
                                      "Poin Koreksi -10 [2026-02-02]",
                                      "Poin Pelanggaran +10 [2026-02-01]",
                                      "Kasus Sering terlambat [2026-01-05]",
                                      "Asesmen Asesmen RIASEC: Realistic []",
                                  }));
        // The session shows the first line of its notes and keeps the whole notes; it knows its case.
        const Entry& session = budi7.timeline[3];
        QCOMPARE(session.detail, QStringLiteral("Bangun kesiangan."));
        QVERIFY(session.notes.contains("Main game"));
        // The session object in the fixture has no case id of its own; 10 is the id of the case
        // that contains it.
        QCOMPARE(session.caseId, Json(10));
        QCOMPARE(session.recordId, Json(101));
        // The corrected record and its correction.
        QVERIFY(budi7.timeline[6].corrected && !budi7.timeline[6].correction);
        // The link is the "corrects" field of the second point record, which holds the pending_id
        // of the first.
        QVERIFY(budi7.timeline[5].correction && !budi7.timeline[5].corrected);
        // A point record without an "id" is identified by its pending_id.
        QCOMPARE(budi7.timeline[6].recordId, Json("off_1_point"));
        QCOMPARE(budi7.timeline[7].detail, QStringLiteral("Sedang Berjalan • Belajar"));
        QCOMPARE(budi7.timeline[4].detail, QStringLiteral("Juara kelas"));
        QCOMPARE(budi7.timeline[6].detail, QStringLiteral("Terlambat • dikoreksi"));

        // The other Budi gets his own case and the summons naming his class, and nothing of 7A.
        const Profile budi8 = index.profile(1, kToday);
        // The summons has no student id, so it is matched by name and class 8B. Visit 50 has
        // neither id nor class and goes to neither Budi.
        QCOMPARE(describe(budi8), QStringList({"Panggilan Orang Tua Panggilan Orang Tua SP-02/BK [2026-02-20] ~",
                                               "Kasus Kasus kelas 8 [2026-01-06]"}));
        // The student record has no parent name, so the header takes it from the summons.
        QCOMPARE(budi8.header.parentName, QStringLiteral("Pak Harun"));

        // A text id matches only the same text; a record without id by name and class.
        const Profile siti = index.profile(2, kToday);
        // Referral 21 carries the number 9, which does not match "s-9" although the name is hers.
        // Assessment 60 has no id and comes in by name and class.
        QCOMPARE(describe(siti), QStringList({"Rujukan Rujukan dari Bu Rina [2026-03-01]",
                                              "Asesmen Asesmen VAK: Auditori (Dominan) [2026-01-20] ~"}));
        // A student kept without an id is found by name and class, whatever id the record carries.
        QCOMPARE(describe(index.profile(3, kToday)), QStringList({"Janji Temu Janji Temu: belajar [2026-03-10] ~"}));
    }

    void theHeaderReadsTheStudentTheTotalAndTheLastMeeting()
    {
        const Json db = parse(kSchool);
        const Index index(db);
        const Header budi = index.profile(0, kToday).header;
        QCOMPARE(budi.nis, QStringLiteral("1001"));
        // A field missing from the student record reads as a dash, not as an empty text.
        QCOMPARE(budi.nisn, QStringLiteral("-"));
        QCOMPARE(budi.gender, QStringLiteral("Laki-laki"));
        QCOMPARE(budi.parentPhone, QStringLiteral("0812"));
        QVERIFY(budi.hasTotal);
        // The total comes from the at_risk list and is not summed from the point records, which
        // would give 10 - 10 - 5 = -5.
        QCOMPARE(budi.totalPoints, 55);
        // The session of 25 March lies after today and the anonymous appointment is not his to show:
        // the home visit of 1 March is the newest meeting.
        QCOMPARE(budi.lastSeen, QStringLiteral("2026-03-01"));

        const Header siti = index.profile(2, kToday).header;
        QCOMPARE(siti.gender, QStringLiteral("Perempuan"));
        QCOMPARE(siti.totalPoints, 13); // "12.5" rounds half away from zero
        // She has only a pending referral and an assessment, and neither counts as a meeting.
        QCOMPARE(siti.lastSeen, QString());
        QCOMPARE(index.profile(3, kToday).header.lastSeen, QStringLiteral("2026-03-10")); // completed appointment
        // This student is not in the at_risk list; hasTotal keeps "no total known" apart from a
        // total of zero.
        QVERIFY(!index.profile(1, kToday).header.hasTotal);
    }

    void findingAStudentByKey()
    {
        const Json db = parse(kSchool);
        const Index index(db);
        // The result is the position in the students array, or -1. An id that fits needs neither
        // name nor class.
        QCOMPARE(index.find({Json(2), "", ""}), 1);
        // Name and class would fit position 1, but a given id that fits nobody ends the search.
        QCOMPARE(index.find({Json("2"), "Budi Santoso", "8B"}), -1);
        QCOMPARE(index.find({nullptr, "Budi Santoso", "8B"}), 1);
        QCOMPARE(index.find({nullptr, "Budi Santoso", ""}), -1); // two students of that name
        QCOMPARE(index.find({nullptr, "Siti Aminah", "-"}), 2);   // one of that name
        // A key naming no stored student still gets the records that name it: by its id, and records
        // without an id by its name and class.
        const Profile ghost = index.profile(StudentKey{Json(17), "Budi Santoso", "7A"}, kToday);
        // Id 17 brings in case 12, and name with class brings in visit 51, which has no id. The
        // records with student_id 1 stay out although they show the same name and class.
        QCOMPARE(describe(ghost), QStringList({"Kunjungan Rumah Kunjungan Rumah [2026-03-01] ~",
                                               "Kasus Id orang lain [2026-01-07]"}));
        QVERIFY(ghost.header.student.is_null());
        QCOMPARE(ghost.header.name, QStringLiteral("Budi Santoso"));
    }

    void aStaleIndexSkipsRecordsThatAreGone()
    {
        Json db = parse(kSchool);
        Index index(db);
        // The database changes under the index without a rebuild, so the positions it remembers
        // now point past the end of an array or into a value that is no array.
        db["cases"] = Json::array();
        db["point_records"] = "broken";
        const Profile budi = index.profile(0, kToday);
        // Of the nine entries, the case, its two sessions and the three point records are gone.
        QCOMPARE(describe(budi).size(), 3); // the appointment, the home visit and the assessment are still there
        db["students"] = Json::array();
        // Position 0 no longer exists, and the profile is empty rather than an error.
        QCOMPARE(index.profile(0, kToday).timeline.size(), size_t(0));
        index.rebuild(db);
        QCOMPARE(index.find({Json(1), "", ""}), -1);
    }

    void theLastSeenLine_data()
    {
        QTest::addColumn<QString>("lastSeen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("never") << "" << "Belum pernah ditemui";
        QTest::newRow("today") << "2026-03-20" << "Terakhir ditemui: 20 Maret 2026 (hari ini)";
        QTest::newRow("days ago") << "2026-03-01" << "Terakhir ditemui: 1 Maret 2026 (19 hari lalu)";
        // A text that is not a date reads the same as no meeting at all.
        QTest::newRow("garbage") << "kemarin" << "Belum pernah ditemui";
    }
    void theLastSeenLine()
    {
        QFETCH(QString, lastSeen);
        QFETCH(QString, expected);
        QCOMPARE(lastSeenText(lastSeen, kToday), expected);
    }
};

// These tests need no window system, so a plain core application is enough. The moc include below
// it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestStudentProfile)
#include "test_student_profile.moc"
