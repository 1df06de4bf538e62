// The follow-up work of the "Rujukan & SP" tab against a real reference backend: a violation, an accepted
// referral, a summons issued and attended, a home visit, then a sync; the backend holds all of it and
// counts the points once.
#include "devserver_process.h"
#include "gui_support.h"
#include "screens/main_counselor_window.h"
#include "services/sync/api_service.h"
#include "services/sync/http_call.h"
#include "services/sync/offline_store.h"
#include "tarvo_counselor_app.h"
#include "test_support.h"
#include "platform/token_protector.h"
#include "views/interventions/intervention_cards.h"
#include "views/interventions/intervention_dialogs.h"
#include "views/interventions/ribbon_interventions_view.h"
#include "widgets/student_selector_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// The returned pointer points into `list`, so the caller must keep that JSON alive in a named
// variable. A record without an id reads as null and cannot match a real one; no match gives
// nullptr, which callers check before dereferencing.
const Json* byId(const Json& list, const Json& id)
{
    for (const auto& r : list)
        if (r.value("id", Json()) == id)
            return &r;
    return nullptr;
}

// Returns a plain number, so it can be given a temporary such as `backendData(api)["at_risk"]`. A
// student without a row counts as 0, which keeps the later `before + 15` comparison valid for one
// who had no points yet.
qint64 totalOf(const Json& atRisk, const Json& studentId)
{
    for (const auto& row : atRisk)
        if (row.value("student_id", Json()) == studentId)
            return json::roundedNumber(row.value("total_points", Json(0))).value_or(0);
    return 0;
}

QString text(const Json& record, const char* key)
{
    return json::qs(json::firstText(record, {key}, "<none>"));
}
} // namespace

class TestInterventionsEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Held as a member so that the backend started in initTestCase() keeps running until the test
    // object is destroyed.
    DevserverProcess server;

    // What the backend holds now, read over HTTP as a second desk would.
    Json backendData(ApiService& api)
    {
        // A separate network manager reads the server directly. Only the address and the headers
        // of the logged-in service are borrowed, so the answer does not come from the local store
        // under test.
        QNetworkAccessManager client;
        const Http::Response r =
            await(Http::send(&client, "GET", server.apiUrl() + "/counseling/desktop/sync-pull",
                             api._headers(), {}, 10000, 5000));
        if (r.status != 200)
            qWarning("sync-pull answered %d", r.status);
        // Another status only logs a warning. A JSON object without "data" becomes an empty
        // object, and the checks in the caller then fail.
        return r.json().value("data", Json::object());
    }

    // Returns a bool instead of using QVERIFY here, because a failing QVERIFY would only leave
    // this helper. The caller wraps the call in QVERIFY and so stops the test when the card
    // doesn't show that button.
    bool clickCard(RibbonInterventionsView* view, int subTab, int row, const char* button)
    {
        CardListView* list = view->list(subTab);
        // Scroll before asking for the rectangle: the click goes to viewport coordinates, and a
        // card further down would otherwise lie outside the visible area.
        list->scrollTo(list->model()->index(row, 0));
        const QRect r = list->buttonRect(row, button);
        if (r.isEmpty())
            return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        return true;
    }

private slots:
    void initTestCase()
    {
        // Both settings come before any store or service exists, so the run uses neither the
        // system keyring nor the user's own configuration directory.
        TokenProtector::setKeyringEnabled(false);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
        QVERIFY(server.start(DEVSERVER_BIN, tmp.path() + "/server.sqlite"));
        TarvoCounselorApp::applyTheme();
    }

    void followUpWorkReachesTheBackend()
    {
        OfflineStore store(tmp.path() + "/desk");
        ApiService api(store);
        await(api.whenRestored());
        const Json login = await(api.login(server.apiUrl(), "guru.bk", "bk12345"));
        QVERIFY2(login["success"].get<bool>(), login["message"].get<std::string>().c_str());

        // Declared after `store` and `api`, so it is destroyed before them. The window tree it
        // owns refers to the service and must go first.
        QWidget host;
        host.resize(1280, 720);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* root = new TarvoCounselorApp(api, &host);
        layout->addWidget(root);
        host.show();
        // The main window is not there as soon as the root is built, so this runs the event loop
        // until it appears or the timeout fails the test.
        QTRY_VERIFY(root->mainWindow());
        MainCounselorWindow* window = root->mainWindow();
        auto* view = qobject_cast<RibbonInterventionsView*>(window->viewAt(4));
        QVERIFY(view);
        // The `!` binds first: with 3 referrals it gives false, and false == 0 holds; with none it
        // gives true and the check fails.
        QVERIFY(!view->state().recordCount(RibbonInterventionsViewState::Referrals) ==
                0); // the first sync pulled the school's referrals

        // A violation, recorded as the discipline view does.
        const Json student = api.studentsList()[7];
        const Json sid = student["id"];
        const QString name = json::qs(student["full_name"].get<std::string>());
        const QString klass = json::qs(student["class_name"].get<std::string>());
        // Taken from the backend before the violation is recorded, so the test checks the increase
        // and doesn't depend on the points in the seed data.
        const qint64 before = totalOf(backendData(api)["at_risk"], sid);
        QVERIFY(await(api.recordPoint("Terlambat tiga kali dalam seminggu", 15, klass, sid.get<qint64>(),
                                      name, "violation")));

        // Accept the first referral still waiting, on its card.
        QTest::mouseClick(window->findChild<QToolButton*>("ribbonTab4"), Qt::LeftButton);
        int row = 0;
        // The size is tested first, so visibleReferral() is not called past the end. Handled cards
        // are skipped because the accept button belongs to those still waiting.
        while (row < int(view->state().visibleReferrals().size()) &&
               RibbonInterventionsViewState::referralHandled(view->state().visibleReferral(row).status))
            ++row;
        QVERIFY(row < int(view->state().visibleReferrals().size()));
        // The id is copied before the click, since accepting reloads the lists and the row may
        // then no longer identify the same referral.
        const qint64 referralId = view->state().visibleReferral(row).id;
        QVERIFY(clickCard(view, 0, row, "accept"));
        QTRY_COMPARE(window->noticeBar()->text(), QString("Rujukan diterima & dialokasikan ke layanan BK"));

        // Issue a summons for the student, then mark the parents as attended.
        window->_handleNewParentCall({name, klass, std::nullopt});
        // The dialog may open after the handler has returned, so wait for it before looking up its
        // fields.
        QTRY_VERIFY(window->findChild<ParentCallDialog*>("parentCallDialog"));
        auto* summons = window->findChild<ParentCallDialog*>("parentCallDialog");
        summons->parentEdit()->setText("Bapak Wali " + name);
        summons->reasonEdit()->setPlainText("Akumulasi poin pelanggaran mendekati batas SP-1.");
        QTest::mouseClick(summons->findChild<QPushButton*>("issueButton"), Qt::LeftButton);
        QTRY_COMPARE(window->noticeBar()->text(), QString("Surat Panggilan Orang Tua berhasil diterbitkan!"));
        // The summons just issued is expected at the front of the list. Name and status are
        // checked before its id is relied on, and row 0 is clicked below for the same reason.
        const ParentCallModel call = api.getParentCalls().front();
        QCOMPARE(call.studentName, name);
        QCOMPARE(call.status, QString("Dijadwalkan"));
        QTest::mouseClick(view->findChild<QToolButton*>("subTabParentCalls"), Qt::LeftButton);
        QVERIFY(clickCard(view, 2, 0, "attended"));
        QTRY_COMPARE(window->noticeBar()->text(),
                     QString("Surat Panggilan ditandai selesai (orang tua hadir)."));

        // A home visit.
        QTest::mouseClick(view->findChild<QPushButton*>("headerNewHomeVisit"), Qt::LeftButton);
        auto* visit = window->findChild<HomeVisitDialog*>("homeVisitDialog");
        QVERIFY(visit);
        visit->picker()->nameEdit()->setText(name);
        visit->picker()->classEdit()->setText(klass);
        visit->findingsEdit()->setPlainText("Orang tua kooperatif; disepakati jadwal belajar malam.");
        QTest::mouseClick(visit->findChild<QPushButton*>("saveVisitButton"), Qt::LeftButton);
        QTRY_COMPARE(window->noticeBar()->text(), QString("Catatan kunjungan rumah berhasil disimpan!"));
        // Copied now for its id, with which the record is looked up on the backend after the sync.
        const HomeVisitModel homeVisit = api.getHomeVisits().front();
        saveScreenshot(&host, "interventions_end_to_end");

        // The window's sync uploads whatever the immediate pushes left and pulls the backend's data.
        await(window->_handleSync());
        QCOMPARE(window->noticeBar()->kind(), NoticeBar::Kind::Success);
        // An empty queue shows that the summons, the visit, the points and the status changes have
        // all left the desk, whether at once or in this sync.
        QCOMPARE(api.pendingCount(), 0);

        const Json data = backendData(api);
        // `data` is a named local because the pointers from byId() refer into it until the end of
        // these checks.
        const Json* referral = byId(data["referrals"], Json(referralId));
        QVERIFY(referral);
        QCOMPARE(text(*referral, "status"), QString("accepted"));
        const Json* calls = byId(data["parent_calls"], Json(call.id));
        QVERIFY(calls);
        QCOMPARE(text(*calls, "call_number"), call.callNumber);
        QCOMPARE(text(*calls, "status"), QString("Selesai"));
        QCOMPARE(text(*calls, "parent_name"), "Bapak Wali " + name);
        const Json* visitOnServer = byId(data["home_visits"], Json(homeVisit.id));
        QVERIFY(visitOnServer);
        QCOMPARE(text(*visitOnServer, "counselor"), api.counselorName());
        QCOMPARE(text(*visitOnServer, "status"), QString("Selesai"));
        QCOMPARE(text(*visitOnServer, "findings"),
                 QString("Orang tua kooperatif; disepakati jadwal belajar malam."));
        // One violation of 15 points: an upload repeated by both the immediate push and the sync
        // would show as `before + 30`.
        QCOMPARE(totalOf(data["at_risk"], sid), before + 15);

        // The view shows what the sync pulled back; a second sync counts nothing again.
        QCOMPARE(view->state().parentCall(0).status, QString("Selesai"));
        QVERIFY(await(api.syncData()).success);
        QCOMPARE(totalOf(backendData(api)["at_risk"], sid), before + 15);
        // The desk's own list must agree with the backend, so the local copy of the violation is
        // not added on top of the total pulled back.
        QCOMPARE(totalOf(api.atRiskList(), sid), before + 15);
    }
};

QTEST_MAIN(TestInterventionsEndToEnd)
#include "test_interventions_end_to_end.moc"
