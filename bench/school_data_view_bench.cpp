// The "Data Sekolah" tab with the large data set (2,000 students, 400 schedule rows): a keystroke in
// each search box, a class or gender filter change, a day chip, and the redraw after a change
// notification (with the lists unchanged, and after a sync replaced them), each measured up to the
// painted view. Release build (make bench), offscreen.
#include "bench_util.h"
#include "large_dataset.h"
#include "services/sync/api_service.h"
#include "tarvo_counselor_app.h"
#include "platform/token_protector.h"
#include "views/school_data/ribbon_school_data_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

using bench::median;
using bench::ms;
using bench::threadCpuMs;
using bench::report;

namespace {

// Processor time of this thread: on a machine shared with other builds the wall time also counts the
// time the scheduler gave to others, so both are printed.
// Runs a step `n` times, each followed by painting the whole view (grab() paints every child, as a
// full repaint would); `prepare` runs untimed before each step. Median and worst.
void measure(const char* what, QWidget& view, int n, const std::function<void(int)>& step,
             const std::function<void(int)>& prepare = {})
{
    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < n; ++i) {
        if (prepare)
            prepare(i);
        QElapsedTimer t;
        const double cpuStart = threadCpuMs();
        t.start();
        step(i);
        (void)view.grab();
        times.push_back(ms(t));
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    char label[96];
    std::snprintf(label, sizeof label, "%s, median", what);
    report(label, median(times), 16);
    std::snprintf(label, sizeof label, "%s, worst", what);
    report(label, *std::max_element(times.begin(), times.end()), 33);
    std::printf("%-58s %8.2f ms median, %.2f ms worst (processor time of the UI thread)\n", "", median(cpu),
                *std::max_element(cpu.begin(), cpu.end()));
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

    // The work area of the 1280x720 window.
    RibbonSchoolDataView view(api);
    view.resize(1280, 531);
    view.show();
    (void)view.grab();
    std::printf("students %d, schedule rows %d\n", view.state().studentCount(), view.state().scheduleCount());

    auto* studentSearch = view.findChild<QLineEdit*>(QStringLiteral("studentSearch"));
    auto* studentClass = view.findChild<QComboBox*>(QStringLiteral("studentClassFilter"));
    auto* gender = view.findChild<QComboBox*>(QStringLiteral("genderFilter"));
    auto* scheduleSearch = view.findChild<QLineEdit*>(QStringLiteral("scheduleSearch"));
    auto* scheduleClass = view.findChild<QComboBox*>(QStringLiteral("scheduleClassFilter"));

    // Typing a name and deleting it again, one character at a time.
    const QString typed = QStringLiteral("siti rahma");
    auto typing = [&typed](QLineEdit* field) {
        return [field, typed](int i) {
            const int len = int(typed.size());
            const int k = i % (2 * len);
            field->setText(typed.left(k < len ? k + 1 : 2 * len - k - 1));
        };
    };
    measure("students: keystroke in the search box", view, 60, typing(studentSearch));
    studentSearch->clear();
    measure("students: class filter change", view, 40,
            [&](int i) { studentClass->setCurrentIndex((i + 1) % studentClass->count()); });
    studentClass->setCurrentIndex(0);
    measure("students: gender filter change", view, 30, [&](int i) { gender->setCurrentIndex((i + 1) % 3); });
    gender->setCurrentIndex(0);
    measure("students: redraw after a change notification", view, 30, [&](int) { emit api.changed(); });
    // A sync that replaced the students and schedule rows: the lists are read again.
    PulledData pulls[2] = {LargeDataset::pull(8), LargeDataset::pull(7)};
    auto storePull = [&](int i) {
        PulledData p;
        p.students = pulls[i % 2].students;
        p.schedules = pulls[i % 2].schedules;
        QCoro::waitFor(store.savePulledData(std::move(p)));
    };
    measure("students: redraw after a sync brought new lists", view, 20, [&](int) { emit api.changed(); }, storePull);

    view.switchSubView(QStringLiteral("schedules"));
    (void)view.grab();
    measure("schedule: keystroke in the search box", view, 60, typing(scheduleSearch));
    scheduleSearch->clear();
    measure("schedule: class filter change", view, 40,
            [&](int i) { scheduleClass->setCurrentIndex((i + 1) % scheduleClass->count()); });
    scheduleClass->setCurrentIndex(0);
    measure("schedule: day chip", view, 42, [&](int i) {
        view.findChild<QAbstractButton*>(QStringLiteral("dayChip%1").arg((i + 1) % 7))->click();
    });
    measure("schedule: redraw after a change notification", view, 30, [&](int) { emit api.changed(); });
    measure("schedule: redraw after a sync brought new lists", view, 20, [&](int) { emit api.changed(); }, storePull);
    return 0;
}
