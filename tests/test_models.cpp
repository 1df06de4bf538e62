/*
 * Checks how JSON records turn into typed models and back, using tables of small records and the
 * JSON text each should give. A table row names a record kind; the record is parsed, read through
 * that kind's model, written out again, and either one key or the whole text is compared.
 * Comparing the written form tests reading rules, defaults and output together. The appointment's
 * class is checked on the model itself because it is never written back, and the dashboard summary
 * is filled by hand since it is only written here. The tests share no state, so they can run in
 * any order.
 */
#include "models/appointment_model.h"
#include "models/counseling_case_model.h"
#include "models/dashboard_summary.h"
#include "models/home_visit_model.h"
#include "models/parent_call_model.h"
#include "models/referral_model.h"
#include "models/sync_result.h"

#include <QTest>

namespace {

// Turns a table's record text into a value and stops the whole run if the text is malformed, so a
// typing slip in a row can't pass as a model that fell back to its defaults.
Json parsed(const QString& text)
{
    // toStdString encodes as UTF-8, which keeps accented letters in the records intact on their
    // way into the parser.
    Json j = json::parse(text.toStdString());
    // Only malformed text ends up here. The text null is valid JSON and passes through as a null
    // value, which the row "appointment from null" relies on.
    if (j.is_discarded())
        qFatal("test record is not JSON: %s", qPrintable(text));
    return j;
}

// A record read through the typed model of `kind` and written back.
Json roundTrip(const QString& kind, const Json& record)
{
    // The kind strings are a private vocabulary between the tables and this chain; they are not
    // read from the record. A new model needs a branch here before rows can name it.
    if (kind == u"case")
        return CounselingCaseModel::fromJson(record).toJson();
    if (kind == u"referral")
        return ReferralModel::fromJson(record).toJson();
    if (kind == u"appointment")
        return AppointmentModel::fromJson(record).toJson();
    if (kind == u"parent_call")
        return ParentCallModel::fromJson(record).toJson();
    if (kind == u"home_visit")
        return HomeVisitModel::fromJson(record).toJson();
    // qFatal ends the process and does not return, so no value is needed after it. A misspelt kind
    // in a table therefore halts the run instead of failing one row.
    qFatal("unknown record kind %s", qPrintable(kind));
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs each as a test. A slot ending
// in _data is not a test: it runs first and fills the table for the slot of the same name, so the
// two names must stay paired.
class TestModels : public QObject {
    Q_OBJECT

private slots:
    void readsField_data();
    void readsField();
    void appointmentClass_data();
    void appointmentClass();
    void writesKeysInOrder_data();
    void writesKeysInOrder();
    // Has no _data partner, so it runs once.
    void dashboardSummary();
};

// Each row isolates one reading rule by giving a record with just the keys that matter. Expected
// values are JSON text, so a string carries its quotes: "17" in quotes and a bare 17 are different
// results.
void TestModels::readsField_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("key");      // toJson key that carries the field
    QTest::addColumn<QString>("expected"); // its value as JSON text

    // Keeps rows short by taking plain literals and converting them from UTF-8. The order of the
    // streamed values must match the order of the addColumn calls above, since Qt Test pairs them
    // by position.
    auto row = [](const char* name, const char* kind, const char* record, const char* key,
                  const char* expected) {
        QTest::newRow(name) << QString::fromUtf8(kind) << QString::fromUtf8(record) << QString::fromUtf8(key)
                            << QString::fromUtf8(expected);
    };

    // Integer fields.
    row("case id text 17", "case", R"({"id":"17"})", "id", "17");
    // Text that holds no number reads as 0, the same result as a missing or null id.
    row("case id text abc", "case", R"({"id":"abc"})", "id", "0");
    row("case id missing", "case", R"({"student_id":5})", "id", "0");
    row("case id null", "case", R"({"id":null})", "id", "0");
    // A real number counts as an integer only when it has no fraction: 17.0 gives 17, while 17.5
    // in the next row gives 0 and is not cut down to 17.
    row("case id whole real", "case", R"({"id":17.0})", "id", "17");
    row("case id fractional real", "case", R"({"id":17.5})", "id", "0");
    // A boolean is not taken as a number, so true gives 0 and not 1.
    row("case id boolean", "case", R"({"id":true})", "id", "0");
    // This id is far above 2147483647, the largest 32-bit signed value, so it survives only if the
    // model holds and writes ids in a wider type.
    row("case id desk millis", "case", R"({"id":1730793600123})", "id", "1730793600123");
    row("case student_id text", "case", R"({"student_id":"42"})", "student_id", "42");
    // An object in place of the id is not searched for an inner id: the 3 is ignored and the
    // result is 0.
    row("case student_id object", "case", R"({"student_id":{"id":3}})", "student_id", "0");
    row("referral id text", "referral", R"({"id":"17"})", "id", "17");
    row("appointment student_id", "appointment", R"({"student_id":"8"})", "student_id", "8");
    row("parent call id text abc", "parent_call", R"({"id":"abc"})", "id", "0");
    row("home visit id real", "home_visit", R"({"id":9.0})", "id", "9");

    // Student name, shared by every record.
    row("name flat wins", "case", R"({"student_name":"Ani","student":{"name":"Budi"}})", "student_name",
        R"("Ani")");
    // Inside the nested student, name is preferred to full_name; the next row shows full_name
    // serving when name is absent.
    row("name nested", "case", R"({"student":{"name":"Budi","full_name":"Budi S"}})", "student_name",
        R"("Budi")");
    row("name nested full_name", "referral", R"({"student":{"full_name":"Budi S"}})", "student_name",
        R"("Budi S")");
    // A null flat name counts as absent, so the search moves on to the nested student and does not
    // stop at the default.
    row("name null falls through", "appointment", R"({"student_name":null,"student":{"name":"Budi"}})",
        "student_name", R"("Budi")");
    // An object can't serve as a name either, so it is passed over just as null is.
    row("name object falls through", "parent_call",
        R"({"student_name":{"first":"A"},"student":{"full_name":"Cici"}})", "student_name", R"("Cici")");
    row("name student not object", "home_visit", R"({"student":"Dodi"})", "student_name", R"("Siswa")");
    // A plain number where text is expected is kept as its text, so 12 comes back as the string
    // "12", in contrast to the object above.
    row("name number as text", "case", R"({"student_name":12})", "student_name", R"("12")");
    row("name default", "case", "{}", "student_name", R"("Siswa")");

    // Counseling case.
    row("case class nested", "case", R"({"student":{"class_name":"X IPA 1"}})", "student_class",
        R"("X IPA 1")");
    row("case class flat wins", "case", R"({"student_class":"XI","student":{"class_name":"X"}})",
        "student_class", R"("XI")");
    row("case class default", "case", "{}", "student_class", R"("-")");
    row("case title default", "case", "{}", "case_title", R"("Kasus Bimbingan")");
    row("case category default", "case", "{}", "category", R"("Pribadi")");
    row("case description fallback", "case", R"({"description":"d"})", "case_description", R"("d")");
    row("case description wins", "case", R"({"description":"d","case_description":"cd"})", "case_description",
        R"("cd")");
    row("case description default", "case", "{}", "case_description", R"("")");
    row("case status default", "case", "{}", "status", R"("open")");
    row("case status list", "case", R"({"status":["open"]})", "status", R"("open")");
    // A boolean also becomes text. False is a value that is present, so it must not trigger the
    // default "open".
    row("case status boolean", "case", R"({"status":false})", "status", R"("false")");
    row("case date wins", "case", R"({"case_date":"2024-01-02","created_at":"2024-11-05T08:00:00Z"})",
        "case_date", R"("2024-01-02")");
    // Without a case_date, the first ten characters of created_at are used, which drops the time:
    // "2024-11-05T08:00:00Z" gives "2024-11-05".
    row("case date from created_at", "case", R"({"created_at":"2024-11-05T08:00:00Z"})", "case_date",
        R"("2024-11-05")");
    row("case date null uses created_at", "case", R"({"case_date":null,"created_at":"2024-11-05T08:00:00Z"})",
        "case_date", R"("2024-11-05")");
    // A created_at shorter than ten characters is kept whole, with no padding and no error.
    row("case date short created_at", "case", R"({"created_at":"2024"})", "case_date", R"("2024")");
    // The cut is made by character and not by byte. Each é takes two bytes in UTF-8, so a cut at
    // ten bytes would leave five letters where ten are expected.
    row("case date counts characters", "case", R"({"created_at":"ééééééééééééé"})", "case_date",
        R"("éééééééééé")");
    // An object in created_at yields an empty date; its inner date is not looked up.
    row("case date created_at object", "case", R"({"created_at":{"date":"2024-11-05"}})", "case_date",
        R"("")");
    row("case date neither", "case", "{}", "case_date", R"("")");
    row("case counselor nested", "case", R"({"counselor":{"name":"Bu Rina"}})", "counselor_name",
        R"("Bu Rina")");
    row("case counselor flat wins", "case", R"({"counselor_name":"Pak Joko","counselor":{"name":"Bu Rina"}})",
        "counselor_name", R"("Pak Joko")");
    row("case counselor default", "case", "{}", "counselor_name", R"("Guru BK")");
    // With no sessions_count in the record, the count comes from the length of the sessions list,
    // here 3.
    row("sessions counted", "case", R"({"sessions":[{"id":1},{"id":2},{"id":3}]})", "sessions_count", "3");
    // An empty list does not give 0. It falls to the default of 1, as do an absent list and a
    // sessions value that is not a list.
    row("sessions none", "case", R"({"sessions":[]})", "sessions_count", "1");
    row("sessions absent", "case", "{}", "sessions_count", "1");
    row("sessions not a list", "case", R"({"sessions":{"id":1}})", "sessions_count", "1");
    row("sessions count wins", "case", R"({"sessions_count":5,"sessions":[{"id":1}]})", "sessions_count",
        "5");
    // An explicit 0 is a readable count and is kept, so the fallback must test whether the value
    // could be read, not whether it is non-zero.
    row("sessions count zero kept", "case", R"({"sessions_count":0})", "sessions_count", "0");
    row("sessions count text", "case", R"({"sessions_count":"4"})", "sessions_count", "4");
    // Unlike an id, an unreadable count does not turn into 0: "abc" is set aside and the two
    // listed sessions give 2.
    row("sessions count unreadable", "case", R"({"sessions_count":"abc","sessions":[{"id":1},{"id":2}]})",
        "sessions_count", "2");
    row("sessions count fractional", "case", R"({"sessions_count":2.5,"sessions":[{"id":1},{"id":2}]})",
        "sessions_count", "2");
    // List entries that are not objects are dropped, so five entries leave one. The surviving
    // session keeps its own keys as they came.
    row("sessions keep objects only", "case", R"({"sessions":[1,{"id":1,"session_notes":"n"},"x",null,[]]})",
        "sessions", R"([{"id":1,"session_notes":"n"}])");
    // The count follows the filtered list: of three entries one is an object, so the result is 1
    // and not 3.
    row("sessions objects counted", "case", R"({"sessions":[1,{"id":1},"x"]})", "sessions_count", "1");

    // Referral.
    row("referrer nested wins", "referral",
        R"({"referrer_name":"Pak A","referring_teacher":{"name":"Bu B"}})", "referrer_name", R"("Bu B")");
    // The nested teacher takes precedence over the flat referrer_name, the reverse of the student
    // name rule, but only when it has a name. Here it holds just an id, so the flat name is used.
    row("referrer teacher without name", "referral",
        R"({"referrer_name":"Pak A","referring_teacher":{"id":4}})", "referrer_name", R"("Pak A")");
    row("referrer teacher null", "referral", R"({"referring_teacher":null,"referrer_name":"Pak A"})",
        "referrer_name", R"("Pak A")");
    row("referrer default", "referral", "{}", "referrer_name", R"("Guru / Wali Kelas")");
    row("referral reason default", "referral", "{}", "reason", R"("")");
    row("referral urgency default", "referral", "{}", "urgency", R"("medium")");
    row("referral status default", "referral", "{}", "status", R"("pending")");
    row("referral date wins", "referral", R"({"date":"2024-03-04","created_at":"2024-11-05T08:00:00Z"})",
        "date", R"("2024-03-04")");
    row("referral date from created_at", "referral", R"({"created_at":"2024-11-05T08:00:00Z"})", "date",
        R"("2024-11-05")");
    row("referral date neither", "referral", "{}", "date", R"("")");

    // Appointment.
    row("anonymous true", "appointment", R"({"is_anonymous":true})", "is_anonymous", "true");
    // is_anonymous accepts nothing but the JSON value true; the number 1 and the text "true" both
    // read as false.
    row("anonymous number 1", "appointment", R"({"is_anonymous":1})", "is_anonymous", "false");
    row("anonymous text true", "appointment", R"({"is_anonymous":"true"})", "is_anonymous", "false");
    row("anonymous false", "appointment", R"({"is_anonymous":false})", "is_anonymous", "false");
    // is_anonymous_initial follows the opposite rule: only a number equal to 1 counts, so 1 and
    // 1.0 are accepted while "1", true, 0 and 2 are not.
    row("anonymous initial 1", "appointment", R"({"is_anonymous_initial":1})", "is_anonymous", "true");
    row("anonymous initial 1.0", "appointment", R"({"is_anonymous_initial":1.0})", "is_anonymous", "true");
    row("anonymous initial text 1", "appointment", R"({"is_anonymous_initial":"1"})", "is_anonymous",
        "false");
    row("anonymous initial true", "appointment", R"({"is_anonymous_initial":true})", "is_anonymous", "false");
    row("anonymous initial 0", "appointment", R"({"is_anonymous_initial":0})", "is_anonymous", "false");
    row("anonymous initial 2", "appointment", R"({"is_anonymous_initial":2})", "is_anonymous", "false");
    // Either key is enough to make the appointment anonymous. A false is_anonymous does not cancel
    // an is_anonymous_initial of 1.
    row("anonymous false initial 1", "appointment", R"({"is_anonymous":false,"is_anonymous_initial":1})",
        "is_anonymous", "true");
    row("anonymous absent", "appointment", "{}", "is_anonymous", "false");
    row("preferred date fallback", "appointment", R"({"date":"2024-05-06"})", "preferred_date",
        R"("2024-05-06")");
    row("preferred date wins", "appointment", R"({"preferred_date":"2024-05-07","date":"2024-05-06"})",
        "preferred_date", R"("2024-05-07")");
    row("preferred date default", "appointment", "{}", "preferred_date", R"("")");
    row("time slot default", "appointment", "{}", "preferred_time_slot", R"("Istirahat")");
    row("topic default", "appointment", "{}", "topic_category", R"("curhat_pribadi")");
    row("message default", "appointment", "{}", "brief_message", R"("")");
    row("appointment status default", "appointment", "{}", "status", R"("diajukan")");
    row("reply default", "appointment", "{}", "counselor_reply", R"("")");

    // Parent call.
    row("call class default", "parent_call", R"({"student_name":"Ani"})", "class", R"("-")");
    // The default call number is a fixed text, not built from the id or from other records, so two
    // calls without a number get the same one.
    row("call number default", "parent_call", R"({"student_name":"Ani"})", "call_number", R"("SP-01/BK")");
    row("call class fallback", "parent_call", R"({"student_class":"IX B"})", "class", R"("IX B")");
    row("call class wins", "parent_call", R"({"class":"IX A","student_class":"IX B"})", "class", R"("IX A")");
    row("call date default", "parent_call", "{}", "call_date", R"("")");
    row("call reason default", "parent_call", "{}", "reason", R"("")");
    row("call status default", "parent_call", "{}", "status", R"("Dijadwalkan")");
    row("call parent default", "parent_call", "{}", "parent_name", R"("Orang Tua / Wali")");

    // Home visit.
    row("visit class fallback", "home_visit", R"({"student_class":"VIII C"})", "class", R"("VIII C")");
    row("visit class default", "home_visit", "{}", "class", R"("-")");
    row("visit counselor fallback", "home_visit", R"({"counselor_name":"Bu Rina"})", "counselor",
        R"("Bu Rina")");
    row("visit counselor wins", "home_visit", R"({"counselor":"Pak Joko","counselor_name":"Bu Rina"})",
        "counselor", R"("Pak Joko")");
    // A counselor object is skipped in favour of counselor_name and its inner name is not used,
    // whereas a counseling case does read counselor.name.
    row("visit counselor object", "home_visit", R"({"counselor":{"name":"X"},"counselor_name":"Bu Rina"})",
        "counselor", R"("Bu Rina")");
    row("visit counselor default", "home_visit", "{}", "counselor", R"("Guru BK")");
    row("visit date default", "home_visit", "{}", "visit_date", R"("")");
    row("visit findings default", "home_visit", "{}", "findings", R"("")");
    row("visit status default", "home_visit", "{}", "status", R"("Selesai")");
}

void TestModels::readsField()
{
    // QFETCH looks a column up by the variable's name and type, so renaming or retyping a variable
    // means changing the matching addColumn call too.
    QFETCH(QString, kind);
    QFETCH(QString, record);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const Json written = roundTrip(kind, parsed(record));
    const auto it = written.find(key.toStdString());
    // QVERIFY2 leaves the function when it fails, so the end iterator is never dereferenced below,
    // and a key that was not written is reported apart from a wrong value.
    QVERIFY2(it != written.end(), qPrintable(key + QStringLiteral(" not written")));
    // Dumping the value makes its JSON type part of the comparison: an id given as "17" must come
    // back as the number 17, without quotes.
    QCOMPARE(json::qs(json::dump(*it)), expected);
}

// The rows fix the order of preference: student_class, then class_name, then class, then "-". A
// null counts as absent, so the search goes on to the next key.
void TestModels::appointmentClass_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("expected");

    QTest::newRow("student_class wins") << R"({"student_class":"X","class_name":"Y","class":"Z"})"
                                        << "X";
    QTest::newRow("class_name") << R"({"class_name":"Y","class":"Z"})"
                                << "Y";
    QTest::newRow("class") << R"({"class":"Z"})"
                           << "Z";
    QTest::newRow("null skipped") << R"({"student_class":null,"class":"Z"})"
                                  << "Z";
    QTest::newRow("default") << "{}"
                             << "-";
}

void TestModels::appointmentClass()
{
    QFETCH(QString, record);
    QFETCH(QString, expected);

    // The model is kept in a variable because both the field and the written form are checked on
    // the same object.
    const AppointmentModel m = AppointmentModel::fromJson(parsed(record));
    QCOMPARE(m.studentClass, expected);
    // Guards the output format: a class that was read successfully must still not appear among the
    // written keys.
    QVERIFY(!m.toJson().contains("student_class"));
}

// Expected texts are compared character by character, so they are joined from adjacent literals
// that add no spaces or line breaks. The records may span lines freely, because the parser ignores
// whitespace between tokens.
void TestModels::writesKeysInOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("expected");

    // Full records with keys shuffled and extra keys the models do not know.
    QTest::newRow("case") << "case"
                          << R"({"sessions":[{"id":2,"session_notes":"n"}],"status":"resolved","extra":1,
                                 "counselor_name":"Bu Rina","case_date":"2024-11-05","category":"Belajar",
                                 "case_title":"Bolos","case_description":"sering bolos","student_class":"X A",
                                 "student_name":"Ani","student_id":7,"id":17,"sessions_count":4})"
                          << R"({"id":17,"student_id":7,"student_name":"Ani","student_class":"X A",)"
                             R"("case_title":"Bolos","category":"Belajar","case_description":"sering bolos",)"
                             R"("status":"resolved","case_date":"2024-11-05","counselor_name":"Bu Rina",)"
                             R"("sessions_count":4,"sessions":[{"id":2,"session_notes":"n"}]})";
    // The record holds both dates; the older created_at must neither replace date nor show up in
    // the output.
    QTest::newRow("referral") << "referral"
                              << R"({"date":"2024-11-05","status":"accepted","urgency":"high","reason":"r",
                                     "referrer_name":"Pak A","student_name":"Ani","student_id":7,"id":3,
                                     "created_at":"2020-01-01"})"
                              << R"({"id":3,"student_id":7,"student_name":"Ani","referrer_name":"Pak A",)"
                                 R"("reason":"r","urgency":"high","status":"accepted","date":"2024-11-05"})";
    // student_class is given but missing from the expected text, since this model reads the class
    // without writing it.
    QTest::newRow("appointment")
        << "appointment"
        << R"({"counselor_reply":"ok","status":"disetujui","is_anonymous":true,"brief_message":"m",
               "topic_category":"belajar","preferred_time_slot":"Pulang","preferred_date":"2024-11-06",
               "student_class":"X A","student_name":"Ani","student_id":7,"id":4})"
        << R"({"id":4,"student_id":7,"student_name":"Ani","preferred_date":"2024-11-06",)"
           R"("preferred_time_slot":"Pulang","topic_category":"belajar","brief_message":"m",)"
           R"("is_anonymous":true,"status":"disetujui","counselor_reply":"ok"})";
    // Parent calls and home visits write no student_id, unlike the other three kinds.
    QTest::newRow("parent call")
        << "parent_call"
        << R"({"parent_name":"Bu Sari","status":"Hadir","reason":"r","call_date":"2024-11-07",
               "call_number":"SP-02/BK","class":"IX A","student_name":"Ani","id":5})"
        << R"({"id":5,"student_name":"Ani","class":"IX A","call_number":"SP-02/BK",)"
           R"("call_date":"2024-11-07","reason":"r","status":"Hadir","parent_name":"Bu Sari"})";
    QTest::newRow("home visit")
        << "home_visit"
        << R"({"status":"Terjadwal","findings":"f","counselor":"Bu Rina","visit_date":"2024-11-08",
               "class":"VIII C","student_name":"Ani","id":6,"counselor_nip":"123"})"
        << R"({"id":6,"student_name":"Ani","class":"VIII C","visit_date":"2024-11-08",)"
           R"("counselor":"Bu Rina","findings":"f","status":"Terjadwal"})";

    // Records that are not objects read as all defaults.
    QTest::newRow("case from list") << "case"
                                    << "[1,2]"
                                    << R"({"id":0,"student_id":0,"student_name":"Siswa","student_class":"-",)"
                                       R"("case_title":"Kasus Bimbingan","category":"Pribadi",)"
                                       R"("case_description":"","status":"open","case_date":"",)"
                                       R"("counselor_name":"Guru BK","sessions_count":1,"sessions":[]})";
    // The quotes inside the raw literal make this a valid JSON string. Without them the text would
    // not parse and the run would stop in parsed().
    QTest::newRow("referral from text")
        << "referral"
        << R"("referral")"
        << R"({"id":0,"student_id":0,"student_name":"Siswa","referrer_name":"Guru / Wali Kelas",)"
           R"("reason":"","urgency":"medium","status":"pending","date":""})";
    QTest::newRow("appointment from null")
        << "appointment"
        << "null"
        << R"({"id":0,"student_id":0,"student_name":"Siswa","preferred_date":"",)"
           R"("preferred_time_slot":"Istirahat","topic_category":"curhat_pribadi","brief_message":"",)"
           R"("is_anonymous":false,"status":"diajukan","counselor_reply":""})";
    QTest::newRow("parent call from number")
        << "parent_call"
        << "42"
        << R"({"id":0,"student_name":"Siswa","class":"-","call_number":"SP-01/BK","call_date":"",)"
           R"("reason":"","status":"Dijadwalkan","parent_name":"Orang Tua / Wali"})";
    QTest::newRow("home visit from boolean")
        << "home_visit"
        << "true"
        << R"({"id":0,"student_name":"Siswa","class":"-","visit_date":"","counselor":"Guru BK",)"
           R"("findings":"","status":"Selesai"})";
}

// Comparing the whole text catches a moved, missing or extra key alike. It also needs a Json type
// that keeps insertion order: sorted keys would put case_title ahead of id.
void TestModels::writesKeysInOrder()
{
    QFETCH(QString, kind);
    QFETCH(QString, record);
    QFETCH(QString, expected);

    QCOMPARE(json::qs(json::dump(roundTrip(kind, parsed(record)))), expected);
}

void TestModels::dashboardSummary()
{
    // A summary that nobody has filled must already write zeros and empty lists, not nulls or
    // missing keys.
    DashboardSummary empty;
    QCOMPARE(json::qs(json::dump(empty.toJson())),
             QStringLiteral(R"({"active_cases":0,"at_risk_students":0,"today_appointments":0,)"
                            R"("pending_referrals":0,"at_risk_list":[],"recent_cases":[]})"));

    DashboardSummary s;
    // The four counters get different values, so two of them swapped in toJson would show up as a
    // mismatch.
    s.activeCases = 3;
    s.atRiskStudents = 2;
    s.todayAppointments = 1;
    s.pendingReferrals = 4;
    // The list is raw JSON with no typed model behind it, so its entries must come out with the
    // same keys, order and negative points.
    s.atRiskList = parsed(R"([{"student_id":7,"name":"Ani","class_name":"X A","total_points":-60}])");
    s.recentCases = Json(); // a list that was never filled still writes as a list
    QCOMPARE(json::qs(json::dump(s.toJson())),
             QStringLiteral(R"({"active_cases":3,"at_risk_students":2,"today_appointments":1,)"
                            R"("pending_referrals":4,)"
                            R"("at_risk_list":[{"student_id":7,"name":"Ani","class_name":"X A",)"
                            R"("total_points":-60}],"recent_cases":[]})"));
}

// Generates a main that creates no application object, which is enough because nothing here needs
// an event loop or a window. The moc include after it supplies the meta-object code for a Q_OBJECT
// class defined in a .cpp file; without it the program would not link.
QTEST_APPLESS_MAIN(TestModels)
#include "test_models.moc"
