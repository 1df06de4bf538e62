// The discipline tab with the large data set (500 at-risk rows, 2,000 students, 20,000 point records): a
// keystroke in the radar search, switching the stage threshold, the redraw after a change notification,
// opening the record-point dialog and a student's point history. Each figure includes painting the view. Release build (make bench), offscreen.
#include "bench_util.h"
#include "large_dataset.h"
#include "screens/main_counselor_window.h"
#include "services/sync/api_service.h"
#include "tarvo_counselor_app.h"
#include "platform/token_protector.h"
#include "views/discipline/early_warning.h"
#include "views/discipline/point_history_dialog.h"
#include "views/discipline/record_point_dialog.h"
#include "views/discipline/ribbon_discipline_view.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <time.h>
#include <vector>

namespace {

struct Figures {
    double median;
    double worst;
    double cpuMedian;
    double cpuWorst;
};

using bench::threadCpuMs;

// Wall-clock and processor time: on a machine shared with other work the wall-clock figures include the
// time the scheduler gave to others, so both are reported.
// Times `step`; `after` runs untimed between the steps.
Figures measure(int rounds, const std::function<void(int)>& step, const std::function<void()>& after = {})
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        const double c0 = threadCpuMs();
        t.start();
        step(i);
        wall.push_back(bench::ms(t));
        cpu.push_back(threadCpuMs() - c0);
        if (after)
            after();
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], wall.back(), cpu[cpu.size() / 2], cpu.back()};
}

void report(const char* what, const Figures& f)
{
    const bool ok = f.median <= 16 && f.worst <= 33;
    std::printf("%-52s wall median %7.3f, worst %7.3f | cpu median %7.3f, worst %7.3f ms  (bar 16 / 33) %s\n", what,
                f.median, f.worst, f.cpuMedian, f.cpuWorst, ok ? "ok" : "OVER");
}

void typeKey(QWidget* target, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
    TokenProtector::setKeyringEnabled(false);
    const QString dir = tmp.path() + "/TarvoCounselor";
    if (!LargeDataset::writeDatabase(dir, false, 20000))
        return 1;
    TarvoCounselorApp::applyTheme();

    OfflineStore store(dir);
    ApiService api(store);
    QCoro::waitFor(api.whenRestored());
    QWidget host;
    host.resize(1280, 720);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* window = new MainCounselorWindow(api, &host);
    layout->addWidget(window);
    host.show();
    window->_onTabChanged(3);
    auto* view = qobject_cast<RibbonDisciplineView*>(window->viewAt(3));
    if (!view || view->state().atRiskCount() != 500 * LargeDataset::scale()) {
        std::fprintf(stderr, "the discipline view does not show every at-risk row\n");
        return 1;
    }
    (void)host.grab();
    auto* search = view->findChild<QLineEdit*>(QStringLiteral("radarSearch"));
    search->setFocus();

    // Names and classes as a counselor types them, each followed by erasing it again: matches, a class, a
    // text that matches nobody (every row scanned, then the empty state).
    const QString name = view->state().radarRows().at(321).name.left(6).toLower();
    const QStringList words = {name, QStringLiteral("8b"), QStringLiteral("zzzq")};
    std::vector<std::pair<int, QString>> keys;
    for (const QString& w : words) {
        for (QChar c : w)
            keys.emplace_back(0, QString(c));
        for (int i = 0; i < w.size(); ++i)
            keys.emplace_back(Qt::Key_Backspace, QString());
    }
    const Figures typing = measure(int(keys.size()) * 3, [&](int i) {
        const auto& [key, text] = keys[size_t(i) % keys.size()];
        typeKey(search, key, text);
        (void)view->grab();
    });
    report("radar search keystroke (filter + paint)", typing);
    if (!search->text().isEmpty())
        return 1;

    const int stages[] = {30, 50, 75, 0};
    const Figures thresholds = measure(40, [&](int i) {
        view->filterBySanctionStage(stages[i % 4]);
        (void)view->grab();
    });
    report("switch the stage threshold (filter + paint)", thresholds);

    const Figures redraw = measure(40, [&](int) {
        view->refreshData();
        (void)view->grab();
    });
    report("redraw after a change notification (this view)", redraw);
    // The same after a change to what it draws: a violation recorded (saved before the clock starts),
    // which changes the at-risk list and the point records.
    auto recordViolation = [&api](int i) {
        QCoro::waitFor(api.recordPoint(QStringLiteral("Terlambat"), 5, QStringLiteral("7A"),
                                       qint64(1 + i % 50), QStringLiteral("Siswa %1").arg(1 + i % 50),
                                       QStringLiteral("violation")));
    };
    int recorded = 0;
    recordViolation(recorded);
    const Figures changedRedraw = measure(
        20,
        [&](int) {
            view->refreshData();
            (void)view->grab();
        },
        [&] { recordViolation(++recorded); });
    report("redraw after a violation was recorded (this view)", changedRedraw);

    // The whole notification for comparison: every listener of the service redraws (window, ribbon, the
    // home dashboard, this view) and the visible view is painted.
    const Figures notification = measure(40, [&](int) {
        emit api.changed();
        (void)view->grab();
    });
    report("  whole change notification, all listeners", notification);

    // The list scrolled half-way, as after working down the radar.
    view->radarList()->verticalScrollBar()->setValue(view->radarList()->verticalScrollBar()->maximum() / 2);
    const Figures scrolledRedraw = measure(40, [&](int) {
        view->refreshData();
        (void)view->grab();
    });
    report("redraw after a change notification, radar scrolled", scrolledRedraw);

    const Figures opening = measure(
        30,
        [&](int i) {
            view->openRecordPointDialog(i % 2 == 1, {});
            (void)view->recordPointDialog()->grab();
        },
        [&] {
            view->recordPointDialog()->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    report("open the record-point dialog (2,000 students)", opening);

    // Both early-warning lists over the 500 at-risk rows and the 20,000 point records, as every redraw of the
    // radar works them out, and the radar redrawn with the "Menjelang SP" filter on.
    const QDate today = QDate::currentDate();
    const EarlyWarning::Settings settings;
    const Figures warnings = measure(40, [&](int) {
        const Json atRisk = store.atRisk();
        auto w = EarlyWarning::radarWarnings(atRisk, EarlyWarning::pointRecords(store.value("point_records")),
                                             settings, today);
        EarlyWarning::addMissingLetters(w, atRisk, store.letterRegister());
        if (w.size() != atRisk.size())
            std::abort();
    });
    report("compute both early-warning lists (20,000 records)", warnings);
    view->state().setNearThresholdOnly(true);
    (void)view->grab();
    const Figures nearRedraw = measure(40, [&](int) {
        view->refreshData();
        (void)view->grab();
    });
    report("redraw of the radar with \"Menjelang SP\" on", nearRedraw);
    view->state().setNearThresholdOnly(false);

    const Figures history = measure(
        30,
        [&](int i) {
            view->openPointHistory((i * 37) % int(view->state().radarRows().size()));
            (void)view->pointHistoryDialog()->grab();
        },
        [&] {
            view->pointHistoryDialog()->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    report("open a student's point history (20,000 records)", history);

    // Where the opening goes: reading the students, building the dialog, showing and painting it.
    const Figures reading = measure(30, [&](int) { (void)store.snapshot("students"); });
    report("  of which: take the store's shared student list", reading);
    const Figures building = measure(
        30, [&](int i) { new RecordPointDialog(i % 2 == 1, {}, store.snapshot("students"), view); },
        [&] {
            for (auto* d : view->findChildren<RecordPointDialog*>())
                delete d;
        });
    report("  of which: build the dialog (read included)", building);
    return 0;
}
