// The "Rujukan & SP" tab with the large data set (300 referrals, 300 appointments, 200 parent calls,
// 200 home visits, 2,000 students): redraw after a change notification, sub-tab switch, opening each
// dialog. Release build (make bench); runs on the offscreen platform.
#include "bench_util.h"
#include "large_dataset.h"
#include "screens/main_counselor_window.h"
#include "services/sync/api_service.h"
#include "tarvo_counselor_app.h"
#include "platform/token_protector.h"
#include "views/interventions/intervention_dialogs.h"
#include "views/interventions/ribbon_interventions_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

using bench::median;
using bench::ms;
using bench::report;

namespace {

// Time this thread spent on the processor, in milliseconds: what a step costs without the other builds
// that share the machine.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Runs a step n times; each sample is the wall time and the processor time of one run.
Samples measure(int n, const std::function<void(int)>& before, const std::function<void(int)>& step)
{
    Samples s;
    for (int i = 0; i < n; ++i) {
        if (before)
            before(i);
        const double c0 = cpuMs();
        QElapsedTimer t;
        t.start();
        step(i);
        s.wall.push_back(ms(t));
        s.cpu.push_back(cpuMs() - c0);
    }
    return s;
}

void reportBoth(const char* what, const Samples& samples)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s, median", what);
    report(line, median(samples.wall), 16);
    std::snprintf(line, sizeof line, "%s, worst", what);
    report(line, *std::max_element(samples.wall.begin(), samples.wall.end()), 33);
    std::printf("%-58s %8.2f ms median, %.2f ms worst (processor time of this thread)\n", "",
                median(samples.cpu), *std::max_element(samples.cpu.begin(), samples.cpu.end()));
}

// Opens a dialog and paints it; closing it again is not timed.
Samples timeDialog(MainCounselorWindow* window, const char* name, const std::function<void()>& open)
{
    QDialog* dialog = nullptr;
    return measure(
        20,
        [&](int) {
            if (dialog) {
                dialog->setObjectName(QString()); // the next round must find the next dialog
                dialog->reject();
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        },
        [&](int) {
            open();
            dialog = window->findChild<QDialog*>(name);
            if (!dialog) {
                std::fprintf(stderr, "dialog %s did not open\n", name);
                std::exit(1);
            }
            (void)dialog->grab();
        });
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
    if (!LargeDataset::writeDatabase(dir, true))
        return 1;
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
    std::printf("rows: %zu referrals, %zu appointments, %zu parent calls, %zu home visits\n",
                s.recordCount(s.Referrals), s.recordCount(s.Appointments), s.recordCount(s.ParentCalls),
                s.recordCount(s.HomeVisits));

    // Painting is measured with grab(), which renders the widget whether or not the offscreen window has
    // been exposed yet.
    const Samples tabSwitch = measure(
        10, [window](int) { window->_onTabChanged(0); },
        [window](int) {
            window->_onTabChanged(4);
            (void)window->grab();
        });
    std::printf("%-58s %8.2f ms   (bar    50 ms) %s\n",
                "switch to the \"Rujukan & SP\" tab (incl. paint), median", median(tabSwitch.wall),
                median(tabSwitch.wall) <= 50 ? "ok" : "OVER");

    reportBoth("redraw after a change notification",
               measure(
                   40, [view](int i) { view->state().setSubTab(i % 4); },
                   [view](int) {
                       view->refreshReferrals();
                       (void)view->grab();
                   }));
    // The same after a change to one of its lists: a home visit recorded (written to the file before the
    // clock starts); that list is read again, the other three are not.
    reportBoth("redraw after a change to its records (a home visit added)",
               measure(
                   20,
                   [&store](int i) {
                       QCoro::waitFor(store.addLocalHomeVisit(Json{{"student_name", "Siswa " + std::to_string(i)},
                                                                   {"class", "7A"},
                                                                   {"visit_date", "2026-12-17"},
                                                                   {"findings", "Kunjungan"}}));
                   },
                   [view](int) {
                       view->refreshReferrals();
                       (void)view->grab();
                   }));
    reportBoth("switch sub-tab (incl. paint)", measure(40, {}, [view](int i) {
                   view->state().setSubTab((i + 1) % 4);
                   (void)view->grab();
               }));
    reportBoth("referral role filter (incl. paint)", measure(20, {}, [view](int i) {
                   view->filterReferralRole(i % 2 == 0 ? QStringLiteral("Wali Kelas")
                                                       : QStringLiteral("Semua"));
                   (void)view->grab();
               }));
    reportBoth("open the summons dialog (2,000 students in the picker)",
               timeDialog(window, "parentCallDialog", [view] { view->openNewParentCallDialog({}); }));
    reportBoth("open the home-visit dialog (2,000 students in the picker)",
               timeDialog(window, "homeVisitDialog", [view] { view->openNewHomeVisitDialog({}); }));
    reportBoth(
        "open the appointment response dialog",
        timeDialog(window, "appointmentResponseDialog", [view] { view->openAppointmentResponseDialog(0); }));
    return 0;
}
