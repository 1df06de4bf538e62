// The "Rujukan & SP" tab with the large data set (300 referrals, 300 appointments, 200 parent calls,
// 200 home visits, 2,000 students): redraw after a change notification, sub-tab switch, opening each
// dialog. Release build (make bench); runs on the offscreen platform.
#include "bench_util.h"
#include "large_dataset.h"
#include "screens/main_counselor_window.h"
#include "services/api_service.h"
#include "tarvo_counselor_app.h"
#include "utils/token_protector.h"
#include "views/intervention_dialogs.h"
#include "views/ribbon_interventions_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using bench::median;
using bench::ms;
using bench::report;

namespace {

void reportBoth(const char* what, const std::vector<double>& samples)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s, median", what);
    report(line, median(samples), 16);
    std::snprintf(line, sizeof line, "%s, worst", what);
    report(line, *std::max_element(samples.begin(), samples.end()), 33);
}

// Opens a dialog, paints it, and closes it again (the closing is not timed).
std::vector<double> timeDialog(MainCounselorWindow* window, const char* name, const std::function<void()>& open)
{
    std::vector<double> samples;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        open();
        auto* dialog = window->findChild<QDialog*>(name);
        if (!dialog) {
            std::fprintf(stderr, "dialog %s did not open\n", name);
            std::exit(1);
        }
        dialog->repaint();
        samples.push_back(ms(t));
        dialog->setObjectName(QString()); // the next round must find the next dialog
        dialog->reject();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
    TokenProtector::setKeyringEnabled(false);
    const QString dir = tmp.path() + "/TarvoCounselor";
    {
        OfflineStore writer(dir);
        QCoro::waitFor(writer.clearAllLocalData(true));
        const std::string text = json::dump(LargeDataset::database());
        QFile f(dir + "/local_database.json");
        f.open(QIODevice::WriteOnly);
        f.write(text.data(), qint64(text.size()));
        Json session = {{"token", "t"}, {"api_url", "http://127.0.0.1:1/api"}, {"user", {{"name", "Bu Rina"}}},
                        {"school", nullptr}};
        QCoro::waitFor(writer.saveAuthSession(session));
    }
    TarvoCounselorApp::applyTheme();

    OfflineStore store(dir);
    ApiService api(store);
    QWidget host;
    host.resize(1280, 720);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* root = new TarvoCounselorApp(api, &host);
    layout->addWidget(root);
    QCoro::waitFor(api.whenRestored());
    host.show();
    MainCounselorWindow* window = root->mainWindow();
    if (!window) {
        std::fprintf(stderr, "the workspace did not open\n");
        return 1;
    }
    auto* view = qobject_cast<RibbonInterventionsView*>(window->viewAt(4));
    const auto& s = view->state();
    std::printf("rows: %zu referrals, %zu appointments, %zu parent calls, %zu home visits\n", s.referrals().size(),
                s.appointments().size(), s.parentCalls().size(), s.homeVisits().size());

    std::vector<double> tabSwitch;
    for (int i = 0; i < 14; ++i) {
        QElapsedTimer t;
        t.start();
        window->_onTabChanged(i % 2 == 0 ? 4 : 0);
        window->repaint();
        if (i % 2 == 0)
            tabSwitch.push_back(ms(t));
    }
    report("switch to the \"Rujukan & SP\" tab (incl. repaint), median", median(tabSwitch), 50);
    window->_onTabChanged(4);

    std::vector<double> redraws;
    for (int i = 0; i < 40; ++i) {
        view->state().setSubTab(i % 4);
        view->repaint();
        QElapsedTimer t;
        t.start();
        view->refreshReferrals();
        view->repaint();
        redraws.push_back(ms(t));
    }
    reportBoth("redraw after a change notification", redraws);

    std::vector<double> switches;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer t;
        t.start();
        view->state().setSubTab((i + 1) % 4);
        view->repaint();
        switches.push_back(ms(t));
    }
    reportBoth("switch sub-tab (incl. repaint)", switches);

    std::vector<double> filters;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        view->filterReferralRole(i % 2 == 0 ? QStringLiteral("Wali Kelas") : QStringLiteral("Semua"));
        view->repaint();
        filters.push_back(ms(t));
    }
    reportBoth("referral role filter (incl. repaint)", filters);

    reportBoth("open the summons dialog",
               timeDialog(window, "parentCallDialog", [view] { view->openNewParentCallDialog({}); }));
    reportBoth("open the home-visit dialog",
               timeDialog(window, "homeVisitDialog", [view] { view->openNewHomeVisitDialog({}); }));
    reportBoth("open the appointment response dialog",
               timeDialog(window, "appointmentResponseDialog", [view] { view->openAppointmentResponseDialog(0); }));
    return 0;
}
