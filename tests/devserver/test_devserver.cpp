// End-to-end tests of tarvo_devserver: logins, access rights, push and pull, fallback lists, formulation.

#include "devserver_test_base.h"
#include "school_year.h"

#include <map>

// Pushes, pulls and logs in over real HTTP against one running server and checks the answers the
// desk depends on. QtTest runs the private slots in the order they are declared, and a slot ending
// in _data fills the rows that its partner then reads with QFETCH, one run per row. The server and
// its database live from initTestCase to cleanupTestCase and nothing is reset in between, so what
// one slot pushes is still there for the next. For that reason the sync checks take a pull first
// and compare a later pull with it, or use record and item ids of their own. The usual path is
// pushItems, then pull, then findBy on the collection concerned.
class TestDevserver : public DevserverTestBase {
    Q_OBJECT

private slots:
    // QtTest runs this once before the other slots and runs none of them when it fails. It leaves
    // the two tokens in the base class, where pull and pushItems pick up the counselor's.
    void initTestCase()
    {
        // One false stands for several causes: no temporary directory, no start line from the
        // server, or an empty token from either log-in. The server's own stderr, through
        // m_server.log(), is the place to tell them apart.
        QVERIFY2(startAndLogIn(), "the server did not start, or the demo accounts could not log in");
    }

    void loginShapes_data()
    {
        // Bodies are raw bytes instead of Json values, so spaces, key order and extra keys reach
        // the server exactly as written here.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // True when user, school and token stand side by side under `data` next to a status text;
        // false when user and token are at the top level and the school sits inside the user.
        QTest::addColumn<bool>("shapeA");
        // What deskAcceptsAsCounselor must say about the returned user. A teacher logs in with 200
        // as well; only the user record tells the two apart.
        QTest::addColumn<bool>("counselor");
        // The spaces around the user name are deliberate: the server has to trim them before it
        // looks the account up, since the row expects 200.
        QTest::newRow("desktop, counselor")
            << "/counseling/desktop/login" << QByteArray(R"({"username":"  guru.bk ","password":"bk12345"})")
            << true << true;
        QTest::newRow("desktop, teacher")
            << "/counseling/desktop/login"
            << QByteArray(R"({"username":"guru.mapel","password":"mapel12345"})") << true << false;
        // The same name is sent under three keys together with a device name, and the route has to
        // accept the lot. The next row does this on the shorter route, with the teacher's account.
        QTest::newRow("auth/login, counselor")
            << "/auth/login"
            << QByteArray(
                   R"({"login":"guru.bk","username":"guru.bk","email":"guru.bk","password":"bk12345","device_name":"tarvo_counselor_windows"})")
            << false << true;
        QTest::newRow("login, teacher")
            << "/login"
            << QByteArray(
                   R"({"login":"guru.mapel","username":"guru.mapel","email":"guru.mapel","password":"mapel12345","device_name":"tarvo_counselor_windows"})")
            << false << false;
        // The e-mail alone identifies the account, and its upper-case letters must not matter.
        // Passwords are different: loginRefusals has a row where only the case is wrong and 401 is
        // due.
        QTest::newRow("auth/login by e-mail")
            << "/auth/login" << QByteArray(R"({"email":"GURU.BK@smpn3sorenda.sch.id","password":"bk12345"})")
            << false << true;
        // The employee number goes in the ordinary username field, so one field has to match more
        // than the user name.
        QTest::newRow("desktop by NIP")
            << "/counseling/desktop/login"
            << QByteArray(R"({"username":"198603152010012015","password":"bk12345"})") << true << true;
    }
    // Brings both answer shapes down to the same three values, user, school and token, so that the
    // checks after the branch are written once and hold for either shape.
    void loginShapes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, shapeA);
        QFETCH(bool, counselor);
        const Reply r = call("POST", path, body);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("application/json; charset=utf-8"));
        QVERIFY(r.json.is_object());

        Json user, school, token;
        if (shapeA) {
            // value() with a null default turns a missing key into a failed comparison that shows
            // both sides.
            QCOMPARE(r.json.value("status", Json()), Json("success"));
            QVERIFY(r.json["data"].is_object());
            user = r.json["data"].value("user", Json());
            school = r.json["data"].value("school", Json());
            token = r.json["data"].value("token", Json());
        } else {
            user = r.json.value("user", Json());
            school = user.value("school", Json());
            token = r.json.value("token", Json());
        }
        // is_string has to come first, because get<std::string> throws on any other type. The
        // length is a lower bound, so longer tokens pass too.
        QVERIFY(token.is_string() && token.get<std::string>().size() >= 32);
        QVERIFY(user.is_object());
        // The null check is needed beside contains: a key that is present with a null value would
        // otherwise count as delivered.
        for (const char* key : {"id", "name", "email", "username", "nip", "role", "primary_role", "position"})
            QVERIFY2(user.contains(key) && !user[key].is_null(), key);
        QVERIFY(user["roles"].is_array());
        QVERIFY(user["employee"].is_object());
        QVERIFY(school.is_object() && school["id"].is_number_integer() && school["name"].is_string());
        // Runs the desk's own kind of decision on the record: role, primary_role and roles first,
        // then the position, or the employee's position when the user has none. A teacher's record
        // must therefore miss on all of them, the text of the position included.
        QCOMPARE(deskAcceptsAsCounselor(user), counselor);

        // The token opens the data endpoints of its school.
        const Reply classes = call("GET", "/classes", {},
                                   bearer(json::qs(token.get<std::string>())) +
                                       Headers{{"X-School-Id", QByteArray::number(school["id"].get<int>())}});
        // The school id in the header is the one the log-in has just returned, so a log-in naming
        // a school its token may not use fails here. The route is open to teachers as well, which
        // is why the rows with counselor set to false also expect 200.
        QCOMPARE(classes.status, 200);
    }

    void loginRefusals_data()
    {
        // Two kinds of refusal: 401 when the body is usable but the credentials do not match, 422
        // when a needed field is missing or the body cannot be read. The 401 rows leave errorField
        // empty because they carry no field errors to look at.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorField"); // for 422: a key of `errors`
        QTest::newRow("wrong password")
            << "/counseling/desktop/login" << QByteArray(R"({"username":"guru.bk","password":"bk1234"})")
            << 401 << "";
        // The password is a valid one, but of another account. It must be compared with the
        // account named in the body and not merely be known to the server.
        QTest::newRow("password of the other account")
            << "/auth/login" << QByteArray(R"({"login":"guru.bk","password":"mapel12345"})") << 401 << "";
        // An unknown user gets the same 401 as a wrong password, so the status does not reveal
        // which of the two was wrong.
        QTest::newRow("unknown user")
            << "/login" << QByteArray(R"({"login":"nobody","password":"bk12345"})") << 401 << "";
        QTest::newRow("password case matters")
            << "/counseling/desktop/login" << QByteArray(R"({"username":"guru.bk","password":"BK12345"})")
            << 401 << "";
        QTest::newRow("no password") << "/counseling/desktop/login" << QByteArray(R"({"username":"guru.bk"})")
                                     << 422 << "password";
        // Only spaces count as no user name once trimmed, so this is a 422 about the field and not
        // a 401 for an unknown user.
        QTest::newRow("blank user name")
            << "/counseling/desktop/login" << QByteArray(R"({"username":"   ","password":"bk12345"})") << 422
            << "username";
        // The key in `errors` follows the route: a missing identifier is reported under login here
        // and under username on the desktop route in the row before.
        QTest::newRow("no identifier")
            << "/auth/login" << QByteArray(R"({"password":"bk12345","device_name":"x"})") << 422 << "login";
        // Form-encoded text, while call() still announces application/json. No single field can be
        // blamed, so the error is filed under body.
        QTest::newRow("not JSON") << "/login" << QByteArray("username=guru.bk&password=bk12345") << 422
                                  << "body";
    }
    // Checks the common form of a refusal, JSON with a message text, and then the field errors of
    // a 422.
    void loginRefusals()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, errorField);
        const Reply r = call("POST", path, body);
        QCOMPARE(r.status, status);
        QCOMPARE(r.contentType, QByteArray("application/json; charset=utf-8"));
        QVERIFY(r.json.is_object());
        QVERIFY(r.json.value("message", Json()).is_string());
        // A refusal must carry neither of the keys a successful log-in uses, in whichever of the
        // two shapes, so a client testing for their presence cannot take it for a success.
        QVERIFY(!r.json.contains("token") && !r.json.contains("data"));
        // Limited to 422 because the other rows have an empty errorField, which names no key to
        // look up.
        if (status == 422) {
            const Json errors = r.json.value("errors", Json());
            QVERIFY(errors.is_object());
            QVERIFY2(errors.contains(json::ss(errorField)), r.body.constData());
            // Errors are a list of texts per field, even when there is just one.
            QVERIFY(errors[json::ss(errorField)].is_array() && errors[json::ss(errorField)][0].is_string());
        }
    }

    // Reachability and access -------------------------------------------------------------------------

    void publicAnswers_data()
    {
        // No row sends a token. The table separates a route that needs one (401), a path that does
        // not exist (404) and a path that exists for another method (405).
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("ping") << QByteArray("GET") << "/ping" << 200;
        QTest::newRow("desktop ping") << QByteArray("GET") << "/counseling/desktop/ping" << 200;
        // 401 and not 404: an unauthenticated probe of a protected route still shows that the
        // server is up and knows the route.
        QTest::newRow("cases probe without token") << QByteArray("GET") << "/counseling-cases" << 401;
        QTest::newRow("unknown route") << QByteArray("GET") << "/no/such/thing" << 404;
        // The base address ends in /api, so the request is for /api/../ping. Neither that text nor
        // /ping, which it names once the dots are resolved, is a route, although /api/ping in the
        // first row answers 200.
        QTest::newRow("outside the prefix") << QByteArray("GET") << "/../ping" << 404;
        // The path is the log-in route used with POST above. Reaching it with GET has to be told
        // apart from an unknown path.
        QTest::newRow("wrong method") << QByteArray("GET") << "/counseling/desktop/login" << 405;
    }
    // Errors have to be JSON objects like the successes, with the same content type, because
    // clients parse the body before they know what went wrong.
    void publicAnswers()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        const Reply r = call(method, path);
        QCOMPARE(r.status, status);
        QCOMPARE(r.contentType, QByteArray("application/json; charset=utf-8"));
        QVERIFY2(r.json.is_object(), r.body.constData());
        if (status != 200)
            QVERIFY(r.json.value("message", Json()).is_string());
    }

    void accessControl_data()
    {
        // One row per protected route. The flag decides a single expectation in accessControl:
        // whether a teacher's token gets 403 or 200.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("counselorOnly");
        QTest::newRow("pull") << QByteArray("GET") << "/counseling/desktop/sync-pull" << true;
        QTest::newRow("push") << QByteArray("POST") << "/counseling/desktop/sync-push" << true;
        QTest::newRow("cases") << QByteArray("GET") << "/counseling-cases?per_page=1000" << true;
        QTest::newRow("assessments") << QByteArray("GET") << "/talent-assessments" << true;
        QTest::newRow("formulate") << QByteArray("POST") << "/counseling/ai/formulate" << true;
        QTest::newRow("students") << QByteArray("GET") << "/students?all=1&per_page=2000" << false;
        QTest::newRow("classes") << QByteArray("GET") << "/classes" << false;
        QTest::newRow("schedules") << QByteArray("GET") << "/schedules" << false;
    }
    // Sends the same request to one route with six sets of headers, from no credentials at all up
    // to a teacher of the right school, and expects each to stop at its own status.
    void accessControl()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, counselorOnly);
        // The body of a POST is deliberately not JSON. The cases expect 401 or 403 for it, so
        // access has to be decided before the body is looked at; parsing first would show up as
        // another status. Both POST routes are counselor-only, so no case needs this body to
        // succeed.
        const QByteArray body = method == "POST" ? QByteArray("not json") : QByteArray();
        // Order of the cases: no header, a scheme without a token, a well-formed token the server
        // never issued, a real token without the scheme, a counselor with another school's id, and
        // a teacher with the right school. The first four are 401, as nobody is identified; the
        // fifth is 403, as the user is known but not allowed there.
        const std::vector<std::pair<Headers, int>> cases = {
            {{}, 401},
            {{{"Authorization", "Bearer"}}, 401},
            {{{"Authorization", "Bearer " + QByteArray(64, 'a')}}, 401},
            {{{"Authorization", m_counselorToken.toLatin1()}}, 401}, // the scheme is missing
            {bearer(m_counselorToken) + Headers{{"X-School-Id", "2"}}, 403},
            {bearer(m_teacherToken) + Headers{{"X-School-Id", "1"}}, counselorOnly ? 403 : 200},
        };
        for (const auto& [headers, expected] : cases) {
            const Reply r = call(method, path, body, headers);
            QCOMPARE(r.status, expected);
            QCOMPARE(r.contentType, QByteArray("application/json; charset=utf-8"));
            // A list is allowed beside an object because /schedules answers the teacher with a
            // plain array.
            QVERIFY(r.json.is_object() || r.json.is_array());
            if (expected != 200)
                QVERIFY(r.json.value("message", Json()).is_string());
        }
    }

    // Sync ---------------------------------------------------------------------------------------------

    void pushedItemsShowInThePull()
    {
        // Pushes eleven items of ten entity types in one batch and reads their effect back from a
        // second pull. This first pull supplies existing records to change and the sizes and
        // values to compare with.
        const Json before = pull();
        QVERIFY(before.is_object());
        const Json& students = before["students"];
        // The demo data has to contain a record in each of these three states, since findBy
        // returns null when nothing matches and the results are used directly. A change to the
        // demo data that removes the last pending referral would break the setup here, not the
        // sync.
        const Json referral = *findBy(before["referrals"], "status", Json("pending"));
        const Json appointment = *findBy(before["appointments"], "status", Json("pending"));
        const Json parentCall = *findBy(before["parent_calls"], "status", Json("Dijadwalkan"));
        const Json knownRow = before["at_risk"][0];
        // A student without an at-risk row.
        Json newStudent;
        // Searches the student list for the first one with no at-risk row, because the check below
        // needs a total that starts from nothing.
        for (const auto& s : students)
            if (!findBy(before["at_risk"], "student_id", s["id"])) {
                newStudent = s;
                break;
            }
        QVERIFY(newStudent.is_object());
        // Ids made at the desk are this large, far above the 2147483647 of a signed 32-bit number,
        // so each step from JSON to the database and back has to keep 64 bits.
        const qint64 caseId = 1765000000001;

        // The case stands before its session and its status update, so those two find it and count
        // as applied; the reverse order is covered by changesWaitForTheirRecord. Names of "x" are
        // there to show that the server uses its own student record, and a created_at of "x" that
        // an unreadable time does not refuse an item.
        const Json items = Json::array({
            Json{{"id", "off_1765000000001_case"},
                 {"entity_type", "case"},
                 {"payload", Json{{"id", caseId},
                                  {"student_id", newStudent["id"]},
                                  {"student_name", newStudent["full_name"]},
                                  {"student_class", newStudent["class_name"]},
                                  {"case_title", "Sering terlambat"},
                                  {"category", "Kedisiplinan"},
                                  {"case_description", "Terlambat 4 kali."},
                                  {"status", "open"},
                                  {"case_date", "2025-03-07"},
                                  {"counselor_name", "Dewi"},
                                  {"counselor_nip", "1"},
                                  {"sessions_count", 1},
                                  {"sessions", Json::array()}}},
                 {"created_at", "2025-03-07T09:15:02.123456"}},
            Json{{"id", "off_1765000000002_session"},
                 {"entity_type", "session"},
                 {"payload", Json{{"case_id", caseId},
                                  {"id", 1765000000002},
                                  {"session_notes", "Sesi pertama"},
                                  {"session_type", "Konseling Individual"},
                                  {"counseling_date", "2025-03-08"}}},
                 {"created_at", "2025-03-08T09:00:00.000000"}},
            Json{{"id", "off_1765000000003_case_status_update"},
                 {"entity_type", "case_status_update"},
                 {"payload", Json{{"case_id", caseId}, {"status", "in_progress"}}},
                 {"created_at", "2025-03-08T09:01:00.000000"}},
            Json{{"id", "off_1765000000004_point"},
                 {"entity_type", "point"},
                 {"payload", Json{{"student_id", newStudent["id"]},
                                  {"student_name", "x"},
                                  {"student_class", "x"},
                                  {"type", "violation"},
                                  {"points", 15},
                                  {"notes", "Terlambat"},
                                  {"date", "2025-03-08"}}},
                 {"created_at", "2025-03-08T09:02:00.000000"}},
            Json{{"id", "off_1765000000005_point"},
                 {"entity_type", "point"},
                 {"payload", Json{{"student_id", knownRow["student_id"]}, {"type", "reward"}, {"points", 5}}},
                 {"created_at", "2025-03-08T09:03:00.000000"}},
            Json{{"id", "off_1765000000006_referral_status"},
                 {"entity_type", "referral_status"},
                 {"payload", Json{{"referral_id", referral["id"]}, {"status", "accepted"}}},
                 {"created_at", "x"}},
            Json{{"id", "off_1765000000007_appointment_status"},
                 {"entity_type", "appointment_status"},
                 {"payload", Json{{"appointment_id", appointment["id"]},
                                  {"status", "confirmed"},
                                  {"reply", "Silakan datang."}}},
                 {"created_at", "x"}},
            Json{{"id", "off_1765000000008_parent_call_status"},
                 {"entity_type", "parent_call_status"},
                 {"payload", Json{{"call_id", parentCall["id"]}, {"status", "Selesai"}}},
                 {"created_at", "x"}},
            Json{{"id", "off_1765000000009_parent_call"},
                 {"entity_type", "parent_call"},
                 {"payload", Json{{"id", 1765000000009},
                                  {"student_name", "A"},
                                  {"class", "7A"},
                                  {"call_number", "SP-000009/BK/2025"},
                                  {"call_date", "2025-03-10"},
                                  {"reason", "r"},
                                  {"status", "Dijadwalkan"},
                                  {"parent_name", "P"}}},
                 {"created_at", "x"}},
            Json{{"id", "off_1765000000010_home_visit"},
                 {"entity_type", "home_visit"},
                 {"payload", Json{{"id", 1765000000010},
                                  {"student_name", "A"},
                                  {"class", "7A"},
                                  {"visit_date", "2025-03-10"},
                                  {"counselor", "Dewi"},
                                  {"counselor_nip", "1"},
                                  {"findings", "f"},
                                  {"status", "Selesai"}}},
                 {"created_at", "x"}},
            Json{{"id", "off_1765000000011_assessment"},
                 {"entity_type", "assessment"},
                 {"payload", Json{{"id", 1765000000011},
                                  {"student_id", 1},
                                  {"student_name", "A"},
                                  {"student_class", "7A"},
                                  {"talent_area", "Visual (Dominan - 40%)"},
                                  {"strength_level", 75},
                                  {"interest_level", 70},
                                  {"recommendations", "r"},
                                  {"assessment_date", "2025-03-10"},
                                  {"assessor_name", "Dewi"}}},
                 {"created_at", "x"}},
        });
        const Reply r = pushItems(items);
        QVERIFY2(r.status == 200, r.body.constData());
        // All eleven must be applied. An item that was deferred or found no record would lower the
        // number while the answer could still be 200.
        QCOMPARE(r.json.value("applied", Json()), Json(items.size()));
        QCOMPARE(r.json.value("skipped", Json()), Json(0));

        const Json after = pull();
        // The new case comes first, keeps the desk's id, and carries its session and latest status.
        const Json& newCase = after["cases"][0];
        QCOMPARE(newCase["id"], Json(caseId));
        QCOMPARE(newCase["status"], Json("in_progress"));
        QCOMPARE(newCase["sessions"].size(), size_t(1));
        // The stored session is the payload without case_id: five fields go in and four come out,
        // because the case it hangs on already says where it belongs.
        QCOMPARE(newCase["sessions"][0], (Json{{"id", 1765000000002},
                                               {"session_notes", "Sesi pertama"},
                                               {"session_type", "Konseling Individual"},
                                               {"counseling_date", "2025-03-08"}}));
        // The case arrived with sessions_count 1 and an empty list. After one session the count
        // must match the list and stay 1; adding one to the value sent would give 2.
        QCOMPARE(newCase["sessions_count"], Json(1));
        QCOMPARE(after["cases"].size(), before["cases"].size() + 1);

        // A first violation makes a row named after the student; a reward lowers an existing total.
        const Json* row = findBy(after["at_risk"], "student_id", newStudent["id"]);
        // findBy returns null when no row was made, so the pointer is checked before the lines
        // below follow it.
        QVERIFY(row);
        QCOMPARE((*row)["total_points"], Json(15));
        // The item said "x" for name and class. The row must carry the values of the student
        // record instead.
        QCOMPARE((*row)["name"], newStudent["full_name"]);
        QCOMPARE((*row)["class_name"], newStudent["class_name"]);
        QCOMPARE((*findBy(after["at_risk"], "student_id", knownRow["student_id"]))["total_points"].get<int>(),
                 knownRow["total_points"].get<int>() - 5);

        QCOMPARE((*findBy(after["referrals"], "id", referral["id"]))["status"], Json("accepted"));
        const Json* appt = findBy(after["appointments"], "id", appointment["id"]);
        QCOMPARE((*appt)["status"], Json("confirmed"));
        QCOMPARE((*appt)["counselor_reply"], Json("Silakan datang."));
        QCOMPARE((*findBy(after["parent_calls"], "id", parentCall["id"]))["status"], Json("Selesai"));
        // A newly created record comes first in its collection, as the case did. The status change
        // a few items earlier went to another call, an existing one.
        QCOMPARE(after["parent_calls"][0]["id"], Json(1765000000009));
        QCOMPARE(after["home_visits"][0]["id"], Json(1765000000010));
        // items[10] is the eleventh item, the assessment, and its payload has to come back
        // unchanged. Inserting an item earlier in the batch shifts this index.
        QCOMPARE(after["assessments"][0], items[10]["payload"]);
        // Untouched collections stay as they were.
        QCOMPARE(after["students"], before["students"]);
        QCOMPARE(after["schedules"], before["schedules"]);
    }

    // The item id is what makes a push repeatable. The same point is sent four times in total,
    // twice in each of two pushes, and may count once.
    void itemsAreAppliedOnce()
    {
        const Json before = pull();
        const Json row = before["at_risk"][1];
        const Json point = Json{{"student_id", row["student_id"]}, {"type", "violation"}, {"points", 10}};
        // Three items with two distinct ids: the second repeats the first within the batch, and
        // the third is a session, so that a repeated append is covered as well as a repeated sum.
        const Json items = Json::array({
            Json{{"id", "off_1765000000100_point"}, {"entity_type", "point"}, {"payload", point}},
            Json{{"id", "off_1765000000100_point"},
                 {"entity_type", "point"},
                 {"payload", point}}, // same id, same batch
            Json{
                {"id", "off_1765000000101_session"},
                {"entity_type", "session"},
                {"payload",
                 Json{{"case_id", before["cases"][0]["id"]}, {"id", 1765000000101}, {"session_notes", "n"}}}},
        });
        Reply r = pushItems(items);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["applied"], Json(2));
        QCOMPARE(r.json["skipped"], Json(1));
        // Every id is known by now, the session's included, so nothing is applied and all three
        // are skipped. The answer is still 200, which lets a desk clear its queue.
        r = pushItems(items); // the whole queue again, as after a lost answer
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["applied"], Json(0));
        QCOMPARE(r.json["skipped"], Json(3));

        const Json after = pull();
        // Once gives 10 more than before; counting each of the four copies would give 40.
        QCOMPARE((*findBy(after["at_risk"], "student_id", row["student_id"]))["total_points"].get<int>(),
                 row["total_points"].get<int>() + 10);
        QCOMPARE(after["cases"][0]["sessions"].size(), before["cases"][0]["sessions"].size() + 1);

        // An item without an id cannot be recognised, but a record created again is neither doubled nor
        // replaced.
        const Json sameCase = Json{{"entity_type", "case"}, {"payload", after["cases"][0]}};
        // The body is a bare item, without the `items` list that pushItems wraps around it, so the
        // route has to accept a single item as the whole request too.
        QCOMPARE(
            call("POST", "/counseling/desktop/sync-push", bytesOf(sameCase), bearer(m_counselorToken)).status,
            200);
        // Compares the complete list and not just its size, so a second copy, a changed field and
        // a changed order would all be noticed.
        QCOMPARE(pull()["cases"], after["cases"]);
    }

    // A change to a record the server does not have yet is kept and applied when the record arrives, in
    // the order the changes came, whether the record comes in a later push or later in the same batch.
    void changesWaitForTheirRecord()
    {
        // Runs in three steps: changes first with no record, then the records, then both in the
        // wrong order within one batch. The ids are used by no other slot, so the server cannot
        // know these records beforehand.
        const Json before = pull();
        const qint64 caseId = 1765000000300;
        const qint64 callId = 1765000000301;
        const Json session{{"case_id", caseId},
                           {"id", 1765000000302},
                           {"session_notes", "Sesi sebelum kasusnya sampai"},
                           {"session_type", "Konseling Individual"},
                           {"counseling_date", "2025-03-08"}};
        // Four changes for two records, neither of which exists. Both status updates are for the
        // same case, and their order in the list is what decides its final status.
        const Json early = Json::array({
            Json{{"id", "off_1765000000302_session"}, {"entity_type", "session"}, {"payload", session}},
            Json{{"id", "off_1765000000303_case_status_update"},
                 {"entity_type", "case_status_update"},
                 {"payload", Json{{"case_id", caseId}, {"status", "in_progress"}}}},
            Json{{"entity_type", "case_status_update"}, // no id: the form of an older desk's immediate push
                 {"payload", Json{{"case_id", caseId}, {"status", "panggilan_ortu"}}}},
            Json{{"id", "off_1765000000304_parent_call_status"},
                 {"entity_type", "parent_call_status"},
                 {"payload", Json{{"call_id", callId}, {"status", "Selesai"}}}},
        });
        Reply r = pushItems(early);
        QCOMPARE(r.status, 200);
        // Deferred is an outcome of its own, reported beside a 200, so the desk may drop the items
        // from its queue. The results list follows the order of the items, and entry 0 is the
        // session.
        QCOMPARE(r.json["deferred"], Json(4));
        QCOMPARE(r.json["results"][0]["result"], Json("deferred"));
        QVERIFY(!findBy(pull()["cases"], "id", Json(caseId)));

        // The same item again (a sync after the immediate push) is not kept twice.
        r = pushItems(Json::array({early[0]}));
        // The id counts as seen from the moment the item is deferred, not only once it is applied.
        // Otherwise the session would wait twice and appear twice on the case.
        QCOMPARE(r.json["skipped"], Json(1));

        // Starts as open, with no sessions in the list, so what the case shows later can only come
        // from the waiting changes.
        const Json caseRecord{{"id", caseId},
                              {"student_id", 1},
                              {"student_name", "A"},
                              {"student_class", "7A"},
                              {"case_title", "T"},
                              {"category", "Pribadi"},
                              {"case_description", ""},
                              {"status", "open"},
                              {"case_date", "2025-03-07"},
                              {"counselor_name", "Dewi"},
                              {"counselor_nip", "1"},
                              {"sessions_count", 1},
                              {"sessions", Json::array()}};
        const Json callRecord{{"id", callId},
                              {"student_name", "A"},
                              {"class", "7A"},
                              {"call_number", "SP-1/BK/2025"},
                              {"call_date", "2025-03-10"},
                              {"reason", "r"},
                              {"status", "Dijadwalkan"},
                              {"parent_name", "P"}};
        r = pushItems(Json::array({
            Json{{"id", "off_1765000000300_case"}, {"entity_type", "case"}, {"payload", caseRecord}},
            Json{{"id", "off_1765000000301_parent_call"},
                 {"entity_type", "parent_call"},
                 {"payload", callRecord}},
        }));
        QCOMPARE(r.status, 200);
        // Applied counts just the two creations in this push. The four changes kept from the
        // earlier one are reported apart, as released.
        QCOMPARE(r.json["applied"], Json(2));
        QCOMPARE(r.json["released"], Json(4));

        const Json after = pull();
        const Json* c = findBy(after["cases"], "id", Json(caseId));
        QVERIFY(c);
        // Starting from open, the kept updates run as in_progress and then panggilan_ortu.
        // Releasing them in another order would leave in_progress.
        QCOMPARE((*c)["status"], Json("panggilan_ortu")); // the later change wins
        QCOMPARE((*c)["sessions_count"], Json(1));
        QCOMPARE((*c)["sessions"], Json::array({Json{{"id", 1765000000302},
                                                     {"session_notes", "Sesi sebelum kasusnya sampai"},
                                                     {"session_type", "Konseling Individual"},
                                                     {"counseling_date", "2025-03-08"}}}));
        QCOMPARE((*findBy(after["parent_calls"], "id", Json(callId)))["status"], Json("Selesai"));
        QCOMPARE(after["cases"].size(), before["cases"].size() + 1);

        // Within one batch: the session comes before its case and still lands on it.
        const qint64 laterCase = 1765000000310;
        // A copy of the first case with nothing but the id changed.
        Json laterRecord = caseRecord;
        laterRecord["id"] = laterCase;
        // The session is deferred when its turn comes and released by the case right after it, so
        // a waiting change has to be visible within the same push and not just to later ones.
        r = pushItems(Json::array({
            Json{{"id", "off_1765000000311_session"},
                 {"entity_type", "session"},
                 {"payload", Json{{"case_id", laterCase}, {"id", 1765000000311}, {"session_notes", "n"}}}},
            Json{{"id", "off_1765000000310_case"}, {"entity_type", "case"}, {"payload", laterRecord}},
        }));
        QCOMPARE(r.json["released"], Json(1));
        QCOMPARE((*findBy(pull()["cases"], "id", Json(laterCase)))["sessions"].size(), size_t(1));
    }

    // A creation that reaches the server again (its answer was lost, so the sync sends it once more) keeps
    // what was applied to the record since.
    void creationAgainKeepsLaterChanges_data()
    {
        // Each row has a record id of its own, because the rows share the database and a record
        // left by one would make the next row's first creation a repeat.
        QTest::addColumn<qint64>("recordId");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<Json>("created");
        QTest::addColumn<Json>("change");
        // The item id of the second sending, or null to send it without one. In neither case does
        // the server know the item, so the record's own id has to reveal the repeat.
        QTest::addColumn<Json>("replayId");
        const qint64 caseId = 1765000000400, callId = 1765000000410;
        const Json caseRecord{{"id", caseId},
                              {"student_id", 1},
                              {"status", "open"},
                              {"sessions_count", 1},
                              {"sessions", Json::array()}};
        // Has no item id yet; the test gives it one derived from the record id, which keeps the
        // rows apart.
        const Json sessionItem{
            {"entity_type", "session"},
            {"payload", Json{{"case_id", caseId}, {"id", 1765000000401}, {"session_notes", "x"}}}};
        QTest::newRow("case, replayed under a new item id")
            << caseId << "cases" << caseRecord << sessionItem << Json("off_1765000000499_case");
        Json caseTwo = caseRecord;
        caseTwo["id"] = caseId + 1;
        // The copy still points to the first case until its case_id is changed, so both ids have
        // to move together.
        Json sessionTwo = sessionItem;
        sessionTwo["payload"]["case_id"] = caseId + 1;
        QTest::newRow("case, replayed without an item id")
            << caseId + 1 << "cases" << caseTwo << sessionTwo << Json();
        QTest::newRow("parent call, replayed under a new item id")
            << callId << "parent_calls" << Json{{"id", callId}, {"status", "Dijadwalkan"}}
            << Json{{"entity_type", "parent_call_status"},
                    {"payload", Json{{"call_id", callId}, {"status", "Selesai"}}}}
            << Json("off_1765000000498_parent_call");
    }
    void creationAgainKeepsLaterChanges()
    {
        // Creates a record, changes it, sends the creation again and expects the changed record to
        // survive untouched.
        QFETCH(qint64, recordId);
        QFETCH(QString, collection);
        QFETCH(Json, created);
        QFETCH(Json, change);
        QFETCH(Json, replayId);
        const std::string type = collection == "cases" ? "case" : "parent_call";
        const std::string key = json::ss(collection);
        // The id ends in _first, so it differs from each replayId. If both were equal, the replay
        // would be skipped by item id and the comparison of records would never be reached.
        Json first{{"id", "off_" + std::to_string(recordId) + "_first"},
                   {"entity_type", type},
                   {"payload", created}};
        change["id"] = "off_" + std::to_string(recordId) + "_change";
        // Creation and change travel in one batch in the right order, so the change is applied at
        // once and does not have to wait.
        QCOMPARE(pushItems(Json::array({first, change})).status, 200);
        const Json stored = *findBy(pull()[key], "id", Json(recordId));
        // Guards the later comparison: had the change not been stored, a creation that overwrites
        // the record would leave the same content and go unnoticed.
        QVERIFY(stored != created); // the change landed

        Json replay{{"entity_type", type}, {"payload", created}};
        if (!replayId.is_null())
            replay["id"] = replayId;
        const Reply r = pushItems(Json::array({replay}));
        QCOMPARE(r.status, 200);
        // "exists" differs from skipped: the item is new, but the record it would create is
        // already there.
        QCOMPARE(r.json["results"][0]["result"], Json("exists"));
        const Json after = pull();
        QCOMPARE(*findBy(after[key], "id", Json(recordId)), stored);
        // findBy stops at the first match and would not see a duplicate behind it, so the copies
        // are counted over the whole collection.
        int copies = 0;
        for (const auto& record : after[key])
            copies += record.value("id", Json()) == Json(recordId) ? 1 : 0;
        QCOMPARE(copies, 1);
    }

    // Whatever the desk can queue is accepted: one refused item would block every later upload.
    void everyItemTheDeskCanWrite_data()
    {
        // The rows collect odd but possible values: nulls, empty texts, text ids, negative and
        // zero numbers. Result is the server's word for the single item sent.
        QTest::addColumn<Json>("item");
        QTest::addColumn<QString>("result");
        const qint64 timeId = 1718000000000; // a student made at a desk: milliseconds since 1970
        QTest::newRow("case: text student class null, empty description, time-based student id")
            << Json{{"entity_type", "case"},
                    {"payload", Json{{"id", 1765000000500},
                                     {"student_id", timeId},
                                     {"student_name", "Ani"},
                                     {"student_class", nullptr},
                                     {"case_title", ""},
                                     {"category", "Pribadi"},
                                     {"case_description", ""},
                                     {"status", "open"},
                                     {"case_date", "2025-03-07"},
                                     {"counselor_name", "Guru BK"},
                                     {"counselor_nip", "-"},
                                     {"sessions_count", 1},
                                     {"sessions", Json::array()}}}}
            << "applied";
        // The row after this one hangs a session on this case, so the two have to run in this
        // order. Run alone, the session would have no case to go to.
        QTest::newRow("case with a text id")
            << Json{{"entity_type", "case"}, {"payload", Json{{"id", "kasus-17"}, {"status", "open"}}}}
            << "applied";
        QTest::newRow("session on a case with a text id, empty notes")
            << Json{{"entity_type", "session"},
                    {"payload", Json{{"case_id", "kasus-17"},
                                     {"id", 1765000000501},
                                     {"session_notes", ""},
                                     {"session_type", ""},
                                     {"counseling_date", "2025-03-08"}}}}
            << "applied";
        // A null id matches no case, so the update waits like a change whose case has not arrived.
        // The push itself succeeds all the same.
        QTest::newRow("status update of a case with a null id, empty status")
            << Json{{"entity_type", "case_status_update"},
                    {"payload", Json{{"case_id", nullptr}, {"status", ""}}}}
            << "deferred";
        // The student id is one made at a desk. The point must be taken with a negative weight and
        // a null class too.
        QTest::newRow("negative violation, time-based student id")
            << Json{{"entity_type", "point"},
                    {"payload", Json{{"student_id", timeId},
                                     {"student_name", "Ani"},
                                     {"student_class", nullptr},
                                     {"type", "violation"},
                                     {"points", -5},
                                     {"notes", ""},
                                     {"date", "2025-03-08"}}}}
            << "applied";
        QTest::newRow("point of another type, text student id")
            << Json{{"entity_type", "point"},
                    {"payload", Json{{"student_id", "S-9"}, {"type", "prestasi"}, {"points", 3}}}}
            << "applied";
        QTest::newRow("referral with a text id")
            << Json{{"entity_type", "referral_status"},
                    {"payload",
                     Json{{"referral_id", "R-1"}, {"status", "accepted"}, {"handled_by", nullptr}}}}
            << "not_found"; // referrals are made on the server only: kept, it could never apply
        // The id is written 3.0, a real number where ids are otherwise whole numbers or texts. The
        // push has to stand this and report a result for the item.
        QTest::newRow("appointment with an empty reply and a real-number id")
            << Json{{"entity_type", "appointment_status"},
                    {"payload", Json{{"appointment_id", 3.0}, {"status", "rejected"}, {"reply", ""}}}}
            << "not_found";
        QTest::newRow("parent call with a null class")
            << Json{{"entity_type", "parent_call"},
                    {"payload", Json{{"id", 1765000000502},
                                     {"student_name", ""},
                                     {"class", nullptr},
                                     {"call_number", "SP-000502/BK/2025"},
                                     {"call_date", ""},
                                     {"reason", ""},
                                     {"status", "Dijadwalkan"},
                                     {"parent_name", ""}}}}
            << "applied";
        // An empty text is treated as an id nobody has, so the change is deferred; calls, unlike
        // appointments, can still arrive from a desk.
        QTest::newRow("parent call status of an empty-text id")
            << Json{{"entity_type", "parent_call_status"},
                    {"payload", Json{{"call_id", ""}, {"status", "Selesai"}}}}
            << "deferred";
        QTest::newRow("home visit with empty findings") << Json{{"entity_type", "home_visit"},
                                                                {"payload", Json{{"id", 1765000000503},
                                                                                 {"student_name", "Ani"},
                                                                                 {"class", nullptr},
                                                                                 {"visit_date", ""},
                                                                                 {"counselor", "Guru BK"},
                                                                                 {"counselor_nip", "-"},
                                                                                 {"findings", ""},
                                                                                 {"status", "Selesai"}}}}
                                                        << "applied";
        // Zero is a valid level and must not be taken for a missing value.
        QTest::newRow("assessment with a null class and zero levels")
            << Json{{"entity_type", "assessment"},
                    {"payload", Json{{"id", 1765000000504},
                                     {"student_id", timeId},
                                     {"student_name", "Ani"},
                                     {"student_class", nullptr},
                                     {"talent_area", ""},
                                     {"strength_level", 0},
                                     {"interest_level", 0},
                                     {"recommendations", ""},
                                     {"assessment_date", "2025-03-08"},
                                     {"assessor_name", "Guru BK"}}}}
            << "applied";
    }
    void everyItemTheDeskCanWrite()
    {
        // The fetched item is a local copy, so the id and time added below do not alter the row.
        QFETCH(Json, item);
        QFETCH(QString, result);
        // Built from the row's name, which makes it unique as long as no two rows share a name.
        // With a repeated id the later row would be skipped and miss its expected result.
        item["id"] = "off_" + std::string(QTest::currentDataTag());
        item["created_at"] = "2025-03-08T09:00:00.000000";
        const Reply r = pushItems(Json::array({item}));
        // 200 is required even where the result is deferred or not_found: those outcomes concern
        // one item, while another status would hold up the whole upload.
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(r.json["results"][0]["result"], Json(json::ss(result)));
    }

    void pointsFollowTheDesksRule()
    {
        const qint64 student = 1718000000777; // no at-risk row yet
        // Builds a point and leaves out the type or the points when they are null, so that the
        // server's defaults apply. The items have no id, which lets equal points be sent
        // repeatedly without being skipped.
        const auto point = [&](const Json& type, const Json& points) {
            Json p{{"student_id", student}};
            if (!type.is_null())
                p["type"] = type;
            if (!points.is_null())
                p["points"] = points;
            return Json{{"entity_type", "point"}, {"payload", p}};
        };
        // 10 when no points are given; no type counts as a violation, any other text as a reward.
        QCOMPARE(pushItems(Json::array({point(Json(), Json()), point("violation", -4), point("prestasi", 1)}))
                     .status,
                 200);
        // A violation adds its points, so the default 10 and the -4 give 6; any other type
        // subtracts, and its 1 leaves 5.
        QCOMPARE((*findBy(pull()["at_risk"], "student_id", Json(student)))["total_points"], Json(10 - 4 - 1));

        // A total stops at the ends of the range instead of wrapping round to the other sign.
        const qint64 top = std::numeric_limits<qint64>::max();
        // The total is 5 at this point, so adding the largest 64-bit value would overflow; it has
        // to stop at that value.
        QCOMPARE(pushItems(Json::array({point("violation", top)})).status, 200);
        QCOMPARE((*findBy(pull()["at_risk"], "student_id", Json(student)))["total_points"], Json(top));
        // Three are needed to pass the lower end: the first brings the total from the maximum to
        // 0, the second to minus the maximum, which is one above the minimum, and the third would
        // go beyond and stops at the minimum.
        QCOMPARE(pushItems(Json::array({point("prestasi", top), point("prestasi", top), point("prestasi", top)})).status,
                 200);
        QCOMPARE((*findBy(pull()["at_risk"], "student_id", Json(student)))["total_points"],
                 Json(std::numeric_limits<qint64>::min()));
    }

    // Point records ------------------------------------------------------------------------------------

    // The first day whose points a pull still serves, for days on both sides of 1 July.
    void pointRecordsBound_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        // A school year begins on 1 July and the bound is the start of the year before. On 1 July
        // 2026 the new year has just begun, so the bound is 1 July 2025.
        QTest::newRow("first day of a school year") << QDate(2026, 7, 1) << QDate(2025, 7, 1);
        // One day earlier, 30 June 2026 still belongs to the year that began in July 2025, so the
        // bound is 1 July 2024. The two rows pin the day on which it jumps by a year.
        QTest::newRow("last day of a school year") << QDate(2026, 6, 30) << QDate(2024, 7, 1);
        QTest::newRow("December") << QDate(2026, 12, 17) << QDate(2025, 7, 1);
        // Same bound as in December: the change of calendar year falls in the middle of a school
        // year and must not move it.
        QTest::newRow("New Year's Day") << QDate(2027, 1, 1) << QDate(2025, 7, 1);
        // 29 February 2028 lies in the year begun in July 2027, and the one before began in July
        // 2026.
        QTest::newRow("leap day") << QDate(2028, 2, 29) << QDate(2026, 7, 1);
    }
    void pointRecordsBound()
    {
        // Calls the rule directly in the test process, since a running server works with the real
        // date and could show just one of these days. pointRecordsBoundInThePull checks the effect
        // through the server.
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QCOMPARE(school_year::pointRecordsFrom(today), from);
    }

    // Each row: a point item's payload and the record the pull must show for it (besides pending_id,
    // counselor and recorded_at, which every record carries).
    void pointRecordFields_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<Json>("expected");
        // The current date keeps the records inside the range a pull serves, whenever the tests
        // are run.
        const std::string today = json::ss(QDate::currentDate().toString(Qt::ISODate));
        const Json full{{"student_id", 1718000000901},
                        {"student_name", "Ani Lestari"},
                        {"student_class", "8B"},
                        {"type", "violation"},
                        {"points", 15},
                        {"notes", "Terlambat"},
                        {"date", today}};
        // The same value stands for both columns: a complete payload has to come back field by
        // field as it was sent.
        QTest::newRow("violation") << full << full;
        Json reward = full;
        reward["type"] = "reward";
        reward["points"] = 5;
        reward["notes"] = "Juara kelas";
        QTest::newRow("reward") << reward << reward;
        // A correction keeps its type, its negative points and the id it names; none of them may
        // be normalised away.
        Json correction = full;
        correction["points"] = -15;
        correction["notes"] = "Koreksi: salah siswa";
        correction["corrects"] = "off_1718000000900_point";
        QTest::newRow("correction") << correction << correction;
        // A number in corrects cannot name an item id, which is text. The field is dropped and the
        // rest of the record kept, so the expected record is the plain one.
        Json oddCorrects = full;
        oddCorrects["corrects"] = 1718000000900;
        QTest::newRow("corrects that is not text") << oddCorrects << full;

        // A point without weight or type counts as a violation of 10 points, and is recorded so.
        const Json bare{{"student_id", "S-ledger-1"}};
        // The student is unknown, so the name is made from the id and the class becomes a dash.
        // The expected record has no date key either: a missing date stays missing and is not
        // filled with today.
        QTest::newRow("bare point") << bare
                                    << Json{{"student_id", "S-ledger-1"},
                                            {"student_name", "Siswa #S-ledger-1"},
                                            {"student_class", "-"},
                                            {"type", "violation"},
                                            {"points", 10},
                                            {"notes", ""}};
        // Without a name and class in the item, the student's own are shown.
        const Json student = pull()["students"][5];
        // Needs the server already while the rows are built, which works because initTestCase has
        // run by then. Date and type are given, so only the name, the class and the empty notes
        // come from the server.
        QTest::newRow("known student, no name in the item")
            << Json{{"student_id", student["id"]}, {"type", "reward"}, {"points", 2}, {"date", today}}
            << Json{{"student_id", student["id"]},
                    {"student_name", student["full_name"]},
                    {"student_class", student["class_name"]},
                    {"type", "reward"},
                    {"points", 2},
                    {"notes", ""},
                    {"date", today}};
    }
    void pointRecordFields()
    {
        // Sends one point, finds its record by the item id and compares in two parts: the three
        // fields set by the server first, then all that remains against the row.
        QFETCH(Json, payload);
        QFETCH(Json, expected);
        const std::string id = "off_ledger_" + std::string(QTest::currentDataTag()) + "_point";
        // A second of room on each side lets a recorded_at without fractions pass: a point stored
        // at 12:00:00.900 and written as 12:00:00 would otherwise seem older than its push. Server
        // and test run on the same machine and share its clock.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const Reply r =
            pushItems(Json::array({Json{{"id", id}, {"entity_type", "point"}, {"payload", payload}}}));
        QVERIFY2(r.status == 200, r.body.constData());
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        const Json records = pull()["point_records"];
        const Json* record = findBy(records, "pending_id", Json(id));
        QVERIFY2(record, id.c_str());
        Json rest = *record;
        // The item names no counselor. The name has to come from the account behind the token, and
        // it is read here from that account's log-in answer.
        QCOMPARE(rest["counselor"], Json(json::ss(userName("guru.bk", "bk12345"))));
        const QDateTime recordedAt =
            QDateTime::fromString(json::qs(rest["recorded_at"].get<std::string>()), Qt::ISODateWithMs);
        QVERIFY2(recordedAt.isValid() && recordedAt >= before && recordedAt <= after,
                 rest["recorded_at"].dump().c_str());
        // Already checked above and not part of the expected record, so they are taken off the
        // copy before the sizes are compared.
        for (const char* key : {"pending_id", "counselor", "recorded_at"})
            rest.erase(key);
        // Same fields, same values; key order aside.
        QCOMPARE(rest.size(), expected.size());
        // With the sizes equal, finding each expected key with its value also proves that there is
        // no extra field.
        for (const auto& [key, value] : expected.items())
            QVERIFY2(rest.contains(key) && rest[key] == value, (key + ": " + rest.dump()).c_str());
    }

    // A replayed item (its answer was lost, or a sync follows the immediate push) makes no second record
    // and moves no total twice; items without an id are each a point of their own.
    void pointRecordsAreKeptOnce()
    {
        const Json row = pull()["at_risk"][3];
        // A null id leaves the key out, which is how the two points without an id are made.
        const auto point = [&](const char* id, int points) {
            Json item{{"entity_type", "point"},
                      {"payload",
                       Json{{"student_id", row["student_id"]}, {"type", "violation"}, {"points", points}}}};
            if (id)
                item["id"] = id;
            return item;
        };
        const Json first = point("off_ledger_once_1_point", 4);
        QCOMPARE(pushItems(Json::array({first})).status, 200);
        // The first point is sent again twice around a new one, so only the 3 points of the new
        // one may move the total.
        QCOMPARE(pushItems(Json::array({first, point("off_ledger_once_2_point", 3), first})).status, 200);
        QCOMPARE(pushItems(Json::array({first})).json["skipped"], Json(1));
        // Two equal items without an id cannot be told from two real points, so both count and
        // each gets a record.
        QCOMPARE(pushItems(Json::array({point(nullptr, 2), point(nullptr, 2)})).status, 200);

        Json data = pull();
        QVERIFY(data["point_records"].is_array());
        std::map<std::string, int> seen;
        int withoutId = 0;
        for (const auto& r : data["point_records"]) {
            ++seen[r["pending_id"].get<std::string>()];
            // Item ids sent by these tests start with off_, so another pending_id for this student
            // was assigned by the server. rfind with position 0 tests just the beginning of the
            // text.
            if (r["student_id"] == row["student_id"] &&
                r["pending_id"].get<std::string>().rfind("off_", 0) != 0)
                ++withoutId;
        }
        // Indexing the map gives 0 for an id that never appeared, so a lost record fails here in
        // the same way as a doubled one.
        QCOMPARE(seen["off_ledger_once_1_point"], 1);
        QCOMPARE(seen["off_ledger_once_2_point"], 1);
        QCOMPARE(withoutId, 2);
        // Covers the whole ledger, records of earlier slots and ids given by the server included:
        // no pending_id may occur twice.
        for (const auto& [pendingId, count] : seen)
            QVERIFY2(count == 1, pendingId.c_str());
        // 4, 3, 2 and 2 make 11. Counting all four sendings of the first point would give 23.
        QCOMPARE((*findBy(data["at_risk"], "student_id", row["student_id"]))["total_points"].get<int>(),
                 row["total_points"].get<int>() + 4 + 3 + 2 + 2);
    }

    // A correction is a point of the opposite sign that names the record it reverses: the total goes back
    // and both records stay, the correction first.
    void correctionMovesTheTotalBack_data()
    {
        // Both types are needed because they move the total in opposite directions, so the
        // correction has to as well.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("points");
        QTest::newRow("violation") << "violation" << 25;
        QTest::newRow("reward") << "reward" << 7;
    }
    void correctionMovesTheTotalBack()
    {
        QFETCH(QString, type);
        QFETCH(int, points);
        const Json row = pull()["at_risk"][4];
        const std::string today = json::ss(QDate::currentDate().toString(Qt::ISODate));
        const std::string tag = QTest::currentDataTag();
        const std::string originalId = "off_ledger_" + tag + "_original_point";
        const std::string correctionId = "off_ledger_" + tag + "_correction_point";
        // Original and correction carry today's date, so the date cannot decide their order in the
        // ledger and the time of application must.
        const auto point = [&](const std::string& id, int weight, const std::string& notes) {
            return Json{{"id", id},
                        {"entity_type", "point"},
                        {"payload", Json{{"student_id", row["student_id"]},
                                         {"student_name", row["name"]},
                                         {"student_class", row["class_name"]},
                                         {"type", json::ss(type)},
                                         {"points", weight},
                                         {"notes", notes},
                                         {"date", today}}}};
        };
        // Pulls anew at each call, so it gives the total at that moment and not the one in the row
        // read at the start.
        const auto total = [&] {
            return (*findBy(pull()["at_risk"], "student_id", row["student_id"]))["total_points"].get<int>();
        };
        const int start = row["total_points"].get<int>();
        QCOMPARE(pushItems(Json::array({point(originalId, points, "Catatan")})).status, 200);
        const int moved = total();
        // If the original had no effect, a correction without effect would also end at the
        // starting total and pass.
        QVERIFY(moved != start);

        // Same type, opposite sign. For the violation, start + 25 - 25; for the reward, start - 7
        // + 7. Both end where they began.
        Json correction = point(correctionId, -points, "Koreksi: salah input");
        correction["payload"]["corrects"] = originalId;
        QCOMPARE(pushItems(Json::array({correction})).status, 200);
        QCOMPARE(total(), start);

        const Json records = pull()["point_records"];
        // Position of a record in the served list, or -1 when it is not there.
        const auto at = [&](const std::string& id) {
            for (size_t i = 0; i < records.size(); ++i)
                if (records[i]["pending_id"] == Json(id))
                    return int(i);
            return -1;
        };
        // Has to precede the order check, because a missing correction gives -1, which is less
        // than any position and would pass for first.
        QVERIFY(at(originalId) >= 0 && at(correctionId) >= 0);
        QVERIFY(at(correctionId) < at(originalId));
        QCOMPARE(records[at(correctionId)]["corrects"], Json(originalId));
        QCOMPARE(records[at(correctionId)]["points"], Json(-points));
        QCOMPARE(records[at(correctionId)]["type"], Json(json::ss(type)));
        // The link goes one way: the original record is not marked when it is corrected.
        QVERIFY(!records[at(originalId)].contains("corrects"));
    }

    // The pull serves the current school year and the one before; records without a (readable) date stay.
    void pointRecordsBoundInThePull_data()
    {
        QTest::addColumn<Json>("date"); // null: no date in the item
        QTest::addColumn<bool>("served");
        // Taken from the real date, so the rows move along with the calendar and stay on the edge
        // of the range.
        const QDate from = school_year::pointRecordsFrom(QDate::currentDate());
        const auto day = [](const QDate& d) { return Json(json::ss(d.toString(Qt::ISODate))); };
        QTest::newRow("first day served") << day(from) << true;
        QTest::newRow("day before it") << day(from.addDays(-1)) << false;
        QTest::newRow("a year before it") << day(from.addYears(-1)) << false;
        QTest::newRow("today") << day(QDate::currentDate()) << true;
        // The time of day does not count: a record one second before midnight still belongs to the
        // day before the bound and stays out.
        QTest::newRow("day before, with a time")
            << Json(json::ss(from.addDays(-1).toString(Qt::ISODate)) + "T23:59:59") << false;
        QTest::newRow("no date") << Json() << true;
        QTest::newRow("empty date") << Json("") << true;
        // Text that is no date cannot be placed before the bound, so the record is served and not
        // silently lost.
        QTest::newRow("unreadable date") << Json("kemarin") << true;
    }
    void pointRecordsBoundInThePull()
    {
        // The push must succeed in the rows that are not served too: the bound limits what a pull
        // returns, not what the server accepts.
        QFETCH(Json, date);
        QFETCH(bool, served);
        const std::string id = "off_ledger_bound_" + std::string(QTest::currentDataTag()) + "_point";
        Json payload{{"student_id", "S-ledger-2"}, {"type", "violation"}, {"points", 1}};
        if (!date.is_null())
            payload["date"] = date;
        QCOMPARE(
            pushItems(Json::array({Json{{"id", id}, {"entity_type", "point"}, {"payload", payload}}})).status,
            200);
        const Json records = pull()["point_records"];
        const Json* record = findBy(records, "pending_id", Json(id));
        QCOMPARE(record != nullptr, served);
        // A date that was sent is returned even when it is empty or unreadable, and none is made
        // up where the item had none.
        if (record)
            QCOMPARE(record->contains("date"), !date.is_null());
    }

    // Newest first: by date, then by when the server applied them; records without a date last.
    void pointRecordsNewestFirst()
    {
        const QDate today = QDate::currentDate();
        struct Sent {
            std::string id;
            Json date;
        };
        const auto daysAgo = [&](int n) { return Json(json::ss(today.addDays(-n).toString(Qt::ISODate))); };
        // Each push: the dates of its items (null: no date).
        const std::vector<std::vector<Json>> pushes = {{daysAgo(3), Json(), daysAgo(0), daysAgo(3)},
                                                       {daysAgo(3), Json(), daysAgo(10)}};
        // Filled in the order of pushes and of items within them, which the expected order below
        // relies on to break ties between equal dates.
        std::vector<Sent> sent; // in the order the server applies them
        for (size_t p = 0; p < pushes.size(); ++p) {
            Json items = Json::array();
            for (size_t i = 0; i < pushes[p].size(); ++i) {
                const std::string id =
                    "off_ledger_order_" + std::to_string(p) + "_" + std::to_string(i) + "_point";
                Json payload{{"student_id", "S-ledger-3"}, {"type", "violation"}, {"points", 1}};
                if (!pushes[p][i].is_null())
                    payload["date"] = pushes[p][i];
                items.push_back(Json{{"id", id}, {"entity_type", "point"}, {"payload", payload}});
                sent.push_back({id, pushes[p][i]});
            }
            QCOMPARE(pushItems(items).status, 200);
        }
        // Expected: a stable sort by date, newest first, of the records taken newest-applied first.
        std::vector<Sent> expected(sent.rbegin(), sent.rend());
        // Equal dates keep the reversed order, so later ones lead. By push and item the result is
        // 0_2 (today), then 1_0, 0_3 and 0_0 (three days ago), 1_2 (ten days ago), and last the
        // undated 1_1 and 0_1.
        std::stable_sort(expected.begin(), expected.end(), [](const Sent& a, const Sent& b) {
            // A dated record goes before an undated one, and two undated ones count as equal.
            // Returning true for that pair would break the strict ordering std::stable_sort
            // requires.
            if (a.date.is_null() || b.date.is_null())
                return !a.date.is_null() && b.date.is_null();
            // ISO dates have year, month and day at fixed widths, so comparing them as text gives
            // the order of the days.
            return a.date.get<std::string>() > b.date.get<std::string>();
        });
        std::vector<std::string> expectedIds, servedIds;
        for (const auto& s : expected)
            expectedIds.push_back(s.id);
        const Json records = pull()["point_records"];
        // The ledger also holds records of earlier slots, so only this slot's ids are picked out,
        // in the order served.
        for (const auto& r : records)
            if (r["pending_id"].get<std::string>().rfind("off_ledger_order_", 0) == 0)
                servedIds.push_back(r["pending_id"].get<std::string>());
        QCOMPARE(servedIds, expectedIds);

        // The whole list keeps the same order: dates never rise, undated records close it.
        bool undatedSeen = false;
        std::string previous;
        for (const auto& r : records) {
            // The first ten characters are the day, so a date with a time is read by its day. An
            // empty or unreadable text gives an invalid date and counts as undated, like the ones
            // left by pointRecordsBoundInThePull.
            const QDate d =
                QDate::fromString(json::qs(r.value("date", std::string()).substr(0, 10)), Qt::ISODate);
            if (!d.isValid()) {
                undatedSeen = true;
                continue;
            }
            const std::string iso = json::ss(d.toString(Qt::ISODate));
            // A dated record behind an undated one breaks the rule that undated records come last.
            QVERIFY2(!undatedSeen, r.dump().c_str());
            QVERIFY2(previous.empty() || iso <= previous, r.dump().c_str());
            previous = iso;
        }
    }

    // A counselor who worked offline for months uploads the whole queue in one push.
    void longQueueUploads()
    {
        // Uses one student for all points, so a single total shows afterwards whether each item
        // took effect exactly once.
        const Json before = pull();
        const Json row = before["at_risk"][2];
        constexpr int kItems = 30000;
        Json items = Json::array();
        // Each item has its own id, counted up from a fixed number, because repeated ids would be
        // skipped and not applied.
        for (int i = 0; i < kItems; ++i)
            items.push_back(Json{{"id", "off_" + std::to_string(1766000000000 + i) + "_point"},
                                 {"entity_type", "point"},
                                 {"payload", Json{{"student_id", row["student_id"]},
                                                  {"student_name", "x"},
                                                  {"student_class", "7A"},
                                                  {"type", "violation"},
                                                  {"points", 1},
                                                  {"notes", "Terlambat"},
                                                  {"date", "2025-03-08"}}},
                                 {"created_at", "2025-03-08T09:00:00.000000"}});
        // How long it takes is measured apart (about 11 s in a Debug build on a busy machine, under the
        // desk's 25 s); here the upload only has to be accepted whole.
        const Reply r = call("POST", "/counseling/desktop/sync-push", bytesOf(Json{{"items", items}}),
                             bearer(m_counselorToken), {}, 180000);
        // call() gives up after its limit and then leaves the status at 0, which fails here as
        // well. The body is cut to 300 bytes because an answer for this many items can be very
        // long.
        QVERIFY2(r.status == 200, r.body.left(300).constData());
        QCOMPARE(r.json["applied"], Json(kItems));
        QCOMPARE((*findBy(pull()["at_risk"], "student_id", row["student_id"]))["total_points"].get<int>(),
                 row["total_points"].get<int>() + kItems);
    }

    // Bodies nesting deeper than 256 levels are refused before they are parsed; the server stays up and
    // nothing is stored.
    void fallbackLists()
    {
        // Each list route must give the same records in the same order as the matching collection
        // of a full pull. Nothing is pushed in between, so this one pull serves all the
        // comparisons.
        const Json data = pull();
        const Headers auth = bearer(m_counselorToken) + Headers{{"X-School-Id", "1"}};

        Reply r = call("GET", "/students?all=1&per_page=2000", {}, auth);
        QCOMPARE(r.status, 200);
        QVERIFY(r.json["data"].is_array());
        // With all=1 and a large page the answer holds every student. The page rows further down
        // show what per_page does without it.
        QCOMPARE(r.json["data"], data["students"]);
        QVERIFY(r.json["data"].size() >= 250);
        std::set<std::string> genders, classNames;
        for (const auto& s : r.json["data"]) {
            for (const char* key : {"id", "nis", "nisn", "full_name", "gender", "class_name", "class_id",
                                    "parent_phone", "address"})
                QVERIFY2(s.contains(key), key);
            genders.insert(s["gender"].get<std::string>());
            classNames.insert(s["class_name"].get<std::string>());
        }
        // The sets are compared whole: both notations of gender must occur in the demo data, and
        // no fifth value may.
        QCOMPARE(genders, (std::set<std::string>{"L", "P", "female", "male"}));
        QCOMPARE(classNames, (std::set<std::string>{"7A", "7B", "7C", "8A", "8B", "8C", "9A", "9B", "9C"}));

        // Pages count from 1, so with 7 per page the second one starts after (2 - 1) * 7 = 7
        // students, at index 7.
        r = call("GET", "/students?per_page=7&page=2", {}, auth);
        QCOMPARE(r.json["data"].size(), size_t(7));
        QCOMPARE(r.json["data"][0], data["students"][7]);

        r = call("GET", "/counseling-cases?per_page=1000", {}, auth);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["data"], data["cases"]);
        std::set<std::string> statuses;
        for (const auto& c : r.json["data"])
            statuses.insert(c["status"].get<std::string>());
        // Each status has to occur at least once; other values would not fail the check.
        for (const char* s : {"open", "in_progress", "panggilan_ortu", "home_visit", "resolved", "selesai"})
            QVERIFY2(statuses.count(s), s);

        r = call("GET", "/classes", {}, auth);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["data"], data["classes"]);
        QCOMPARE(r.json["data"].size(), size_t(9));

        r = call("GET", "/schedules", {}, auth);
        QCOMPARE(r.status, 200);
        QVERIFY(r.json.is_array()); // a plain list
        QCOMPARE(r.json, data["schedules"]);
        std::set<int> days;
        bool ceremony = false;
        for (const auto& row : r.json) {
            for (const char* key : {"day_name", "day_number", "start_time", "end_time", "schedule_type",
                                    "subject_name", "teacher_name", "class_name", "notes"})
                QVERIFY2(row.contains(key), key);
            days.insert(row["day_number"].get<int>());
            ceremony = ceremony || row["schedule_type"] == "apel";
        }
        // Exactly the days 1 to 5: a missing day fails as well as a sixth.
        QCOMPARE(days, (std::set<int>{1, 2, 3, 4, 5}));
        QVERIFY(ceremony);

        r = call("GET", "/talent-assessments", {}, auth);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["data"], data["assessments"]);
    }

    void pullCarriesEveryCollection()
    {
        // Sent without X-School-Id, unlike pull() in the base class, so the header may be left
        // out. A wrong school id is refused, as accessControl shows.
        const Reply r = call("GET", "/counseling/desktop/sync-pull", {}, bearer(m_counselorToken));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json["status"], Json("success"));
        const Json& data = r.json["data"];
        for (const char* key : {"cases", "at_risk", "referrals", "parent_calls", "home_visits",
                                "appointments", "assessments", "students", "classes", "schedules"}) {
            // The check for emptiness matters because the loop below would pass over an empty list
            // without testing anything.
            QVERIFY2(data[key].is_array() && !data[key].empty(), key);
            for (const auto& e : data[key])
                QVERIFY2(e.is_object(), key);
        }
        // Some lines of the letterhead are wanted under two spellings, such as kop_line1 and
        // kop_line_1, and both have to be there. A missing key becomes null through the default
        // and fails as not being text.
        for (const char* key : {"school_name", "kop_line1", "kop_line_1", "kop_line2", "kop_line_2",
                                "headmaster_name", "headmaster_nip", "address", "phone", "email", "website",
                                "npsn", "village", "school_abbreviation"})
            QVERIFY2(data["school_kop"].value(key, Json()).is_string(), key);
        // Each letter template is a template record encoded as text.
        QVERIFY(!data["letter_templates"].empty());
        for (const auto& [key, text] : data["letter_templates"].items()) {
            QVERIFY(text.is_string());
            // The template is JSON inside a JSON string and needs a second parse. The font size
            // must be written as a real number: 12.0 passes, a plain 12 is an integer and fails.
            const Json record = json::parse(text.get<std::string>());
            QVERIFY2(record.is_object() && record["font_size"].is_number_float() &&
                         record["nomor_surat"].is_string(),
                     key.c_str());
        }
        // Both kinds of assessment, and anonymous appointments, are in the demo data.
        bool vak = false, riasec = false, anonymous = false;
        // The kind is read from the talent area alone, in any case of letters: one of three words
        // makes it vak, everything else counts as riasec. "Visual (Dominan - 40%)", for example,
        // is the first kind.
        for (const auto& a : data["assessments"]) {
            const QString area = json::qs(a["talent_area"].get<std::string>()).toUpper();
            const bool isVak =
                area.contains("VISUAL") || area.contains("AUDITORI") || area.contains("KINESTETIK");
            vak = vak || isVak;
            riasec = riasec || !isVak;
        }
        for (const auto& a : data["appointments"])
            anonymous = anonymous || a["is_anonymous"] == Json(true);
        QVERIFY(vak && riasec && anonymous);
    }

    // Counseling assistant ----------------------------------------------------------------------------

    void formulation_data()
    {
        // The category and title are all that varies between rows; the test adds the same student
        // name, description and points to each.
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::newRow("social") << "Sosial"
                                << "Sering berkelahi";
        QTest::newRow("study") << "Belajar"
                               << "Malas mengerjakan tugas";
        QTest::newRow("career") << "Karir"
                                << "Bingung memilih jurusan";
        QTest::newRow("personal") << "Pribadi"
                                  << "Cemas menghadapi ujian";
        QTest::newRow("empty texts") << ""
                                     << "";
    }
    void formulation()
    {
        // Checks that the answer is complete and speaks about this case, not how good its advice
        // is.
        QFETCH(QString, category);
        QFETCH(QString, title);
        const Json request{{"student_name", "Yohanes Ndapa"},
                           {"category", json::ss(category)},
                           {"title", json::ss(title)},
                           {"description", "Deskripsi."},
                           {"points", 0}};
        const Reply r = call("POST", "/counseling/ai/formulate", bytesOf(request), bearer(m_counselorToken));
        QCOMPARE(r.status, 200);
        const Json& data = r.json["data"];
        QVERIFY(data.is_object());
        for (const char* key : {"approach_name", "approach_description", "homework"})
            QVERIFY2(data[key].is_string() && !data[key].get<std::string>().empty(), key);
        QString all;
        // Collects the entries of the three lists in one text, so the checks below do not depend
        // on which list mentions the student or the category.
        for (const char* key : {"diagnostic_insights", "reflective_questions", "action_steps"}) {
            QVERIFY2(data[key].is_array() && !data[key].empty(), key);
            for (const auto& e : data[key]) {
                QVERIFY2(e.is_string(), key);
                all += json::qs(e.get<std::string>());
            }
        }
        // The name was sent in the request and occurs in none of the keys, so finding it shows
        // that the texts were made for this student.
        QVERIFY(all.contains("Yohanes Ndapa"));
        QVERIFY(all.contains(category));
    }

    void formulationFollowsTheCase()
    {
        // A set, so two cases that receive the same approach leave it smaller than the number of
        // cases.
        QSet<QString> approaches;
        for (const auto& [category, title] :
             {std::pair{"Sosial", "Sering berkelahi"}, std::pair{"Belajar", "Malas"},
              std::pair{"Karir", "Bingung memilih jurusan"}, std::pair{"Pribadi", "Cemas"}}) {
            const Json request{{"student_name", "A"},
                               {"category", category},
                               {"title", title},
                               {"description", ""},
                               {"points", 0}};
            const Reply r =
                call("POST", "/counseling/ai/formulate", bytesOf(request), bearer(m_counselorToken));
            QCOMPARE(r.status, 200);
            approaches.insert(json::qs(r.json["data"]["approach_name"].get<std::string>()));
        }
        // Four cases and four different names: an assistant that answers everything with one stock
        // approach would leave a single entry.
        QCOMPARE(approaches.size(), 4);
    }

    // Process-level behaviour -------------------------------------------------------------------------

    void cleanupTestCase() { stopServers(); }
};

// Creates a QCoreApplication without any GUI, which is enough for the event loop and network
// access that call() needs. The .moc include below is required because the class with Q_OBJECT is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDevserver)
#include "test_devserver.moc"
