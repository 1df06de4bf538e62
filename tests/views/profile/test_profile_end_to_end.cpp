// A student's profile against a real reference backend: the demo school pulled by a desk, a point recorded
// and synced, then the profile opened by Ctrl+K holds exactly the backend's records of that student.
#include "devserver_process.h"
#include "screens/main_counselor_window.h"
#include "services/sync/api_service.h"
#include "services/sync/http_call.h"
#include "services/sync/offline_store.h"
#include "tarvo_counselor_app.h"
#include "test_support.h"
#include "platform/token_protector.h"
#include "views/profile/quick_open_box.h"
#include "views/profile/student_profile_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QVBoxLayout>
#include <QtTest>

#include <map>

namespace {
// Hands the keys to firstText in the order given, with "" as the fallback, so {"full_name",
// "name"} allows for records that spell the field either way.
QString text(const Json& record, std::initializer_list<std::string_view> keys)
{
    return json::qs(json::firstText(record, keys, ""));
}
} // namespace

class TestProfileEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Declared after tmp, so it is destroyed first: the server object is gone before the directory
    // holding its SQLite file is removed.
    DevserverProcess server;

    // Reads the backend directly over HTTP instead of through the desk's store, so the expected
    // list doesn't depend on the code under test. It borrows the session headers of api, so login
    // must have succeeded before the call. An answer without "data" gives an empty object.
    Json backendData(ApiService& api)
    {
        QNetworkAccessManager client;
        const Http::Response r = await(Http::send(&client, "GET", server.apiUrl() + "/counseling/desktop/sync-pull",
                                                  api._headers(), {}, 10000, 5000));
        // A bad status is only logged here; the test itself stops later, when no cases are found.
        if (r.status != 200)
            qWarning("sync-pull answered %d", r.status);
        return r.json().value("data", Json::object());
    }

private slots:
    void initTestCase()
    {
        // Both settings come before the test creates a store or service: the keyring is off and
        // XDG configuration lookups land in the temporary directory.
        TokenProtector::setKeyringEnabled(false);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
        QVERIFY(server.start(DEVSERVER_BIN, tmp.path() + "/server.sqlite"));
        TarvoCounselorApp::applyTheme();
    }

    void theProfileHoldsTheBackendsRecordsOfTheStudent()
    {
        // The desk gets its own directory beside the server's database, so the two sides share no
        // file and records pass between them through the API.
        OfflineStore store(tmp.path() + "/desk");
        ApiService api(store);
        await(api.whenRestored());
        const Json login = await(api.login(server.apiUrl(), "guru.bk", "bk12345"));
        QVERIFY2(login["success"].get<bool>(), login["message"].get<std::string>().c_str());

        // Declared after store and api, so it is destroyed before them, and the window tree it
        // owns goes while the service it was built on still exists.
        QWidget host;
        host.resize(1280, 720);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* root = new TarvoCounselorApp(api, &host);
        layout->addWidget(root);
        host.show();
        QTRY_VERIFY(root->mainWindow());
        MainCounselorWindow* window = root->mainWindow();

        // The student with the most cases at the backend, and a point for that student, synced.
        Json data = backendData(api);
        // Counts cases per student id; a case whose student_id is not a whole number is skipped.
        std::map<qint64, int> caseCount;
        for (const Json& c : data["cases"])
            if (const auto id = json::wholeNumber(c.value("student_id", Json())))
                ++caseCount[*id];
        // max_element on an empty map would return end(), which must not be dereferenced below.
        QVERIFY(!caseCount.empty());
        // The map is ordered by id and max_element keeps the first maximum, so a tie goes to the
        // lowest id: {3: 2, 5: 2} gives 3.
        const qint64 sid = std::max_element(caseCount.begin(), caseCount.end(), [](auto& a, auto& b) {
                               return a.second < b.second;
                           })->first;
        // Stays null if no student has the id, which the is_object() check then catches.
        Json student;
        for (const Json& s : data["students"])
            if (s.value("id", Json()) == Json(sid))
                student = s;
        QVERIFY(student.is_object());
        const QString name = text(student, {"full_name", "name"});
        const QString klass = text(student, {"class_name"});
        QVERIFY(await(api.recordPoint("Terlambat masuk kelas", 10, klass, sid, name, "violation")));
        QVERIFY(await(api.syncData()).success);
        // Read again after the sync, because the first copy was taken before the point existed.
        data = backendData(api);

        // What the backend holds about the student: by id where its records carry one, else name and class.
        QStringList expected;
        // Builds the same "kind | title" text as the loop over the timeline does further down, so
        // the two lists can be compared as plain strings.
        auto add = [&](const QString& kind, const QString& title) { expected << kind + " | " + title; };
        for (const Json& c : data["cases"])
            if (c.value("student_id", Json()) == Json(sid)) {
                // A case adds one line for itself and one per session, so a case with two sessions
                // accounts for three timeline entries.
                add("Kasus", text(c, {"case_title"}));
                for (const Json& s : c.value("sessions", Json::array()))
                    add("Sesi", "Sesi: " + text(s, {"session_type"}));
            }
        for (const Json& p : data["point_records"])
            if (p.value("student_id", Json()) == Json(sid))
                add("Poin", QString("Pelanggaran +%1").arg(json::wholeNumber(p["points"]).value_or(0)));
        for (const Json& r : data["referrals"])
            if (r.value("student_id", Json()) == Json(sid))
                add("Rujukan", "Rujukan dari " + text(r, {"referring_teacher.name", "referrer_name"}));
        // An anonymous appointment must not show up in the profile even when it carries the
        // student's id; a missing flag counts as not anonymous.
        for (const Json& a : data["appointments"])
            if (a.value("student_id", Json()) == Json(sid) && a.value("is_anonymous", Json(false)) != Json(true))
                add("Janji Temu", "Janji Temu: " + text(a, {"topic_category"}));
        // Matched on name and class together, since the name alone could belong to two students.
        // The class may be stored under either key.
        for (const Json& pc : data["parent_calls"])
            if (text(pc, {"student_name"}) == name && text(pc, {"class", "student_class"}) == klass)
                add("Panggilan Orang Tua", "Panggilan Orang Tua " + text(pc, {"call_number"}));
        for (const Json& v : data["home_visits"])
            if (text(v, {"student_name"}) == name && text(v, {"class", "student_class"}) == klass)
                add("Kunjungan Rumah", "Kunjungan Rumah");
        // The title of an assessment is not compared, so both lists use "*". Their number still
        // has to agree.
        for (const Json& a : data["assessments"])
            if (a.value("student_id", Json()) == Json(sid))
                expected << "Asesmen | *";
        // Keeps the comparison from passing on a nearly empty history.
        QVERIFY(expected.size() >= 3);

        // Ctrl+K, the student's NIS, Enter.
        host.activateWindow();
        window->setFocus();
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(window->quickOpenBox()->isVisible());
        QTest::keyClicks(window->quickOpenBox()->searchField(), text(student, {"nis"}));
        QTest::keyClick(window->quickOpenBox()->searchField(), Qt::Key_Return);
        StudentProfilePanel* panel = window->profilePanel();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->findChild<QLabel*>("profileName")->text(), name);

        QStringList shown;
        for (int row = 0; row < panel->timelineModel()->rowCount(); ++row) {
            const auto* e = panel->timelineModel()->entryAt(row);
            shown << StudentProfile::kindLabel(e->kind) + " | " +
                         (e->kind == StudentProfile::Kind::Assessment ? QString("*") : e->title);
        }
        // The expected lines are grouped by collection and the timeline has its own order, so both
        // are sorted. Duplicates still count, but the order on screen is not checked here.
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);
        // The point recorded here came back from the backend with this desk's counselor on it.
        QVERIFY(shown.contains("Poin | Pelanggaran +10"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestProfileEndToEnd)
#include "test_profile_end_to_end.moc"
