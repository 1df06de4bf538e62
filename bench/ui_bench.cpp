// Screen figures with the large data set: start to first frame, dashboard redraw, tab switch.
// Release build (make bench); runs on the offscreen platform.
#include "bench_util.h"
#include "large_dataset.h"
#include "screens/main_counselor_window.h"
#include "services/sync/api_service.h"
#include "tarvo_counselor_app.h"
#include "platform/token_protector.h"
#include "views/home/ribbon_home_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

using bench::median;
using bench::ms;
using bench::report;

#ifdef TARVO_PROGRAM
// Starts a program and gives the milliseconds until it writes a line holding `marker` to standard error
// (-1 when it ends or a minute passes first). The program is left running.
static double msUntilLine(QProcess& process, const QString& binary, const QByteArray& marker)
{
    QElapsedTimer t;
    t.start();
    process.setReadChannel(QProcess::StandardError);
    process.start(binary, {});
    QByteArray said;
    while (t.elapsed() < 60000) {
        process.waitForReadyRead(50);
        said += process.readAllStandardError();
        if (said.contains(marker))
            return ms(t);
        if (process.state() == QProcess::NotRunning)
            break;
    }
    std::fprintf(stderr, "%s did not say \"%s\"\n", qPrintable(binary), marker.constData());
    return -1;
}

static void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished();
}
#endif

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
    TokenProtector::setKeyringEnabled(false);
    const QString dir = tmp.path() + "/TarvoCounselor";
    if (!LargeDataset::writeDatabase(dir, true, 20000))
        return 1;
    TarvoCounselorApp::applyTheme();

    // Start to first frame: load, restore the session, build the workspace and paint it.
    QElapsedTimer start;
    start.start();
    OfflineStore store(dir);
    ApiService api(store);
    QWidget window;
    window.resize(1280, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* root = new TarvoCounselorApp(api, &window);
    layout->addWidget(root);
    QCoro::waitFor(api.whenRestored());
    window.show();
    (void)window.grab();
    report("start to first frame (load + restore + workspace painted)", ms(start), 400);

    MainCounselorWindow* main = root->mainWindow();
    if (!main) {
        std::fprintf(stderr, "the workspace did not open\n");
        return 1;
    }
    auto* home = qobject_cast<RibbonHomeView*>(main->viewAt(0));
    // The dashboard refreshed and repainted `rounds` times; `before` runs ahead of each, outside the timing.
    auto dashboardRedraws = [&](int rounds, const std::function<void(int)>& before) {
        std::vector<double> out;
        for (int i = 0; i < rounds; ++i) {
            before(i);
            QElapsedTimer t;
            t.start();
            home->refresh();
            home->repaint();
            out.push_back(ms(t));
        }
        return out;
    };
    report("dashboard redraw on a change notification", median(dashboardRedraws(30, [](int) {})), 16);
    // The same after a change to what it counts: a case recorded (written before the clock starts).
    const auto changedRedraws = dashboardRedraws(20, [&](int i) {
        QCoro::waitFor(store.addLocalCase(Json{{"student_name", "Siswa " + std::to_string(i)},
                                               {"student_class", "7A"},
                                               {"title", "Kasus baru"},
                                               {"status", "active"}}));
    });
    report("dashboard redraw after a case was added", median(changedRedraws), 16);

    std::printf("%-58s %8.1f MB   (scale %d)\n", "resident memory, workspace as opened (only the dashboard)",
                bench::residentMb(), LargeDataset::scale());
    // The first time a tab is shown its view is made; later switches show the view already made.
    std::vector<double> switches;
    for (int tab = 1; tab < 7; ++tab) {
        QElapsedTimer t;
        t.start();
        main->viewAt(tab);
        const double made = ms(t);
        main->_onTabChanged(tab);
        main->repaint();
        const std::string what = "tab " + std::to_string(tab) + " shown for the first time (its view made)";
        report(what.c_str(), ms(t), 50);
        std::printf("%-58s %8.2f ms\n", "  of which making the view", made);
    }
    for (int i = 0; i < 28; ++i) {
        QElapsedTimer t;
        t.start();
        main->_onTabChanged(i % 7);
        main->repaint();
        switches.push_back(ms(t));
    }
    report("switch ribbon tab (incl. repaint)", median(switches), 50);

    // Settled: the timers the workspace starts have run and nothing is painting.
    {
        QEventLoop settle;
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        settle.exec();
    }
    std::printf("%-58s %8.1f MB   (scale %d)\n", "resident memory after settling (every tab shown)",
                bench::residentMb(), LargeDataset::scale());
#ifdef TARVO_PROGRAM
    // The program itself on the same folder, as a counselor starts it with a saved session, beside a bare Qt
    // window started the same way: the time until each has painted (the program: its workspace, with the
    // data), and the program's resident memory once the workspace has been open a few seconds (no
    // benchmark code or data generator in it).
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.path() + QStringLiteral("/config"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // the token key file, as above
        // TARVO_BENCH_PLATFORM=xcb (with DISPLAY set) starts both on a real display instead.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   qEnvironmentVariable("TARVO_BENCH_PLATFORM", QStringLiteral("offscreen")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarvo.startup.debug=true"));
        store.flushPendingWrites();
        // TARVO_BENCH_PROGRAM: another build of the program to compare, on the same data.
        const QString binary = qEnvironmentVariable("TARVO_BENCH_PROGRAM", QStringLiteral(TARVO_PROGRAM));
        std::vector<double> programStarts;
        std::vector<double> helloStarts;
        for (int round = 0; round < 5; ++round) {
            QProcess hello;
            hello.setProcessEnvironment(env);
            helloStarts.push_back(msUntilLine(hello, QStringLiteral(TARVO_HELLO_WINDOW), "painted"));
            stop(hello);
            QProcess program;
            program.setProcessEnvironment(env);
            programStarts.push_back(msUntilLine(program, binary, "workspace painted"));
            stop(program);
        }
        const double helloStart = median(helloStarts);
        const double programStart = median(programStarts);
        std::printf("%-58s %8.1f ms   (median of 5)\n", "a bare Qt window: start to first paint", helloStart);
        std::printf("%-58s %8.1f ms   (%.1fx the bare window; goal 2x)\n",
                    "the program: start to its workspace painted", programStart, programStart / helloStart);

        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(binary, {});
        if (program.waitForStarted()) {
            QEventLoop settle;
            QTimer::singleShot(6000, &settle, &QEventLoop::quit);
            settle.exec();
            std::printf("%-58s %8.1f MB   (scale %d)\n", "the program: resident memory, workspace open 6 s",
                        bench::residentMb(qint64(program.processId())), LargeDataset::scale());
            stop(program);
        }
    }
#endif
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-58s %8.1f MB   (bar   200 MB)\n", "peak resident memory (workspace, large data set)",
                double(usage.ru_maxrss) / 1024.0);
    return 0;
}
