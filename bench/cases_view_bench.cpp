// The "Kasus & Sesi" tab with the large data set (1,000 cases with 3 sessions each): view creation, a
// keystroke in the search box, selecting a case, and a redraw after a change. Release build (make bench);
// runs on the offscreen platform. Every step ends with the window painted into an image (grab), so the
// figures include a complete paint of what the step changed.
#include "bench_util.h"
#include "large_dataset.h"
#include "services/sync/api_service.h"
#include "tarvo_counselor_app.h"
#include "platform/token_protector.h"
#include "views/cases/ribbon_cases_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <time.h>

using bench::median;
using bench::ms;
using bench::threadCpuMs;

namespace {

struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu; // time the UI thread spent on the CPU: what the step costs on a busy machine
};

void reportBoth(const char* what, const Samples& s)
{
    char label[160];
    std::snprintf(label, sizeof label, "%s, median", what);
    bench::report(label, median(s.wall), 16);
    std::snprintf(label, sizeof label, "%s, worst", what);
    bench::report(label, *std::max_element(s.wall.begin(), s.wall.end()), 33);
    std::printf("    UI-thread CPU time: median %.2f ms, worst %.2f ms\n", median(s.cpu),
                *std::max_element(s.cpu.begin(), s.cpu.end()));
}

// before(i), untimed, then step(i), timed.
Samples measure(int runs, const std::function<void(int)>& step, const std::function<void(int)>& before = {})
{
    Samples s;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before(i);
        const double cpu = threadCpuMs();
        QElapsedTimer t;
        t.start();
        step(i);
        s.wall.push_back(ms(t));
        s.cpu.push_back(threadCpuMs() - cpu);
    }
    return s;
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
    if (!LargeDataset::writeDatabase(dir, false))
        return 1;
    TarvoCounselorApp::applyTheme();
    OfflineStore store(dir);
    ApiService api(store);
    QCoro::waitFor(api.whenRestored());
    std::printf("cases in the database: %zu\n", api.casesList().size());

    // The work area of the window: 1280 wide, below the ribbon and above the status bar.
    QWidget window;
    window.resize(1280, 560);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();

    RibbonCasesView* view = nullptr;
    const auto creations = measure(15, [&](int) {
        delete view;
        view = new RibbonCasesView(api, &window);
        layout->addWidget(view);
        view->show();
        (void)window.grab();
    });
    reportBoth("view creation (read 1,000 cases, build, first paint)", creations);

    auto* search = view->findChild<QLineEdit*>(QStringLiteral("caseSearch"));
    const QString typed = QStringLiteral("siti 7");
    const auto keystrokes = measure(60, [&](int i) {
        // Types the query, then erases it, again and again.
        const int phase = i % (2 * typed.size());
        if (phase < typed.size())
            search->setText(search->text() + typed.at(phase));
        else
            search->setText(search->text().chopped(1));
        (void)window.grab();
    });
    reportBoth("keystroke in the search box (filter + repaint)", keystrokes);
    search->clear();

    const int rows = int(view->state().visibleRows().size());
    const auto selections = measure(60, [&](int i) {
        view->state().selectRow((i * 37) % rows);
        (void)window.grab();
    });
    reportBoth("select a case (detail pane built + painted)", selections);

    const auto redraws = measure(30, [&](int) {
        view->refreshCases();
        (void)window.grab();
    });
    reportBoth("redraw after a change (re-read 1,000 cases + repaint)", redraws);

    // The tab shown again after changes to other records (a point, a referral): the cases are not read again.
    const auto reshows = measure(
        30,
        [&](int) {
            view->state().reloadCases();
            (void)window.grab();
        },
        [&](int i) {
            QCoro::waitFor(
                api.store().addLocalPoint(Json{{"student_id", 1 + i}, {"type", "violation"}, {"points", 5}}));
        });
    reportBoth("tab shown again after a change to other records", reshows);
    return 0;
}
