// A full two-way sync against a local reference backend holding a large school: push of 200 queued items,
// then the pull. Release build (make bench).
#include "bench_util.h"
#include "devserver_process.h"
#include "services/sync/api_service.h"
#include "services/sync/http_call.h"
#include "services/sync/offline_store.h"
#include "platform/token_protector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <vector>


using bench::median;
using bench::ms;
using bench::report;

// Every round shares one store and one backend, so later rounds sync against what earlier ones
// pushed. A failed start, login or sync ends the run with 1 before any median is reported.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    // Set before the store and the API service are made, so that whatever they look up through
    // this variable is found in the temporary directory and not in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
    TokenProtector::setKeyringEnabled(false);
    DevserverProcess server;
    if (!server.start(QStringLiteral(DEVSERVER_BIN), tmp.path() + "/server.sqlite", {QStringLiteral("--large-school")})) {
        std::fprintf(stderr, "the reference backend did not start\n");
        return 1;
    }
    OfflineStore store(tmp.path() + "/desk");
    ApiService api(store);
    // The restore has to end before the login, or the two could overlap in the same service.
    QCoro::waitFor(api.whenRestored());
    const Json login = QCoro::waitFor(api.login(server.apiUrl(), QStringLiteral("guru.bk"), QStringLiteral("bk12345")));
    if (!login.value("success", false)) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    std::printf("pulled: %zu students, %zu cases, %zu at-risk rows\n", api.studentsList().size(),
                api.casesList().size(), api.atRiskList().size());

    std::vector<double> syncs;
    for (int round = 0; round < 5; ++round) {
        // Queued before the clock starts. The items spread over students 1 to 50, four each; i =
        // 0, 3, 6 and so on are rewards, which makes 67 rewards and 133 violations.
        for (int i = 0; i < 200; ++i) {
            Json point = Json::object();
            point["student_id"] = 1 + (i % 50);
            point["type"] = i % 3 ? "violation" : "reward";
            point["points"] = 5;
            QCoro::waitFor(store.enqueuePending("point", point));
        }
        QElapsedTimer t;
        t.start();
        const SyncResult r = QCoro::waitFor(api.syncData());
        syncs.push_back(ms(t));
        // An item left in the queue fails the run as well, because the time would then not stand
        // for a push of all 200.
        if (!r.success || store.pendingCount() != 0) {
            std::fprintf(stderr, "sync failed: %s\n", qPrintable(r.message));
            return 1;
        }
    }

    // The local storing of the same pull on its own.
    QNetworkAccessManager client;
    const QString url = api.apiUrl() + QStringLiteral("/counseling/desktop/sync-pull");
    // Fetched once and outside the timing, so the rounds below store identical data with no
    // network in the figure.
    const Http::Response pull = QCoro::waitFor(Http::send(&client, "GET", url, api._headers(), {}, 15000, 20000));
    const Json data = pull.json()["data"];
    std::vector<double> stores;
    for (int round = 0; round < 5; ++round) {
        // Built anew each round because savePulledData is handed the object by move; copying the
        // lists out of the response stays outside the clock.
        PulledData p;
        p.cases = data["cases"];
        p.atRisk = data["at_risk"];
        p.referrals = data["referrals"];
        p.parentCalls = data["parent_calls"];
        p.homeVisits = data["home_visits"];
        p.appointments = data["appointments"];
        p.assessments = data["assessments"];
        p.students = data["students"];
        p.classes = data["classes"];
        p.schedules = data["schedules"];
        p.schoolKop = data["school_kop"];
        p.letterTemplates = data["letter_templates"];
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(store.savePulledData(std::move(p)));
        stores.push_back(ms(t));
    }
    const double s = median(syncs), l = median(stores);
    report("full sync: push 200 items + pull of the large school", s, 1500);
    report("  of which storing the pull locally", l, 60);
    return 0;
}
