// The "Asesmen & Karir" tab with the large data set (500 assessments, 2,000 students): a keystroke in
// the search, a class change, the redraw after its lists changed, opening the add-assessment dialog.
// Release build (make bench); runs on the offscreen platform.
#include "bench_util.h"
#include "large_dataset.h"
#include "screens/main_counselor_window.h"
#include "services/sync/api_service.h"
#include "tarvo_counselor_app.h"
#include "platform/token_protector.h"
#include "views/career/add_assessment_dialog.h"
#include "views/career/ribbon_career_assessment_view.h"
#include "widgets/json_list_model.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <ctime>
#include <vector>

using bench::median;
using bench::ms;

namespace {

// The thread's own processor time: on a loaded machine the wall time also holds the waits for a core.
double cpuMs()
{
    // This clock counts from an arbitrary start, so only the difference of two readings on the
    // same thread means anything.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500,000,000 ns give 2000 + 500 =
    // 2500.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Both vectors grow by one entry per timed step, so equal indexes belong to the same step.
struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Runs the step once on the calling thread. The processor clock is read outside the wall timer, so
// reading it does not count towards the wall time.
template <typename F> void sample(Samples& into, F&& step)
{
    QElapsedTimer t;
    const double c0 = cpuMs();
    t.start();
    step();
    into.wall.push_back(ms(t));
    into.cpu.push_back(cpuMs() - c0);
}

// Median and worst wall time against the bars, and the median processor time beside them.
void report(const char* what, const Samples& s)
{
    // median sorts its own copy, so the samples stay in the order taken. With 64 samples it
    // returns the sorted element at index 32, the upper of the two middle ones.
    bench::report(what, median(s.wall), 16);
    char line[96];
    std::snprintf(line, sizeof line, "  worst of %zu", s.wall.size());
    // There must be at least one sample: the maximum of an empty vector is its end, which may not
    // be dereferenced.
    bench::report(line, *std::max_element(s.wall.begin(), s.wall.end()), 33);
    std::printf("  processor time: median %.2f ms, worst %.2f ms\n", median(s.cpu),
                *std::max_element(s.cpu.begin(), s.cpu.end()));
}

// sendEvent delivers directly, so the field has handled both events on return. A character is
// inserted from the text, so its key may be Key_unknown; Backspace works by its key and needs no
// text.
void type(QLineEdit* edit, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &release);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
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
    // Declared after the store and the service, so it is destroyed before them, along with the
    // child widgets that were given the service.
    QWidget window;
    window.resize(1280, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* root = new TarvoCounselorApp(api, &window);
    layout->addWidget(root);
    QCoro::waitFor(api.whenRestored());
    window.show();
    MainCounselorWindow* main = root->mainWindow();
    if (!main) {
        std::fprintf(stderr, "the workspace did not open\n");
        return 1;
    }
    main->_onTabChanged(5);
    auto* view = qobject_cast<RibbonCareerAssessmentView*>(main->viewAt(5));
    (void)window.grab();
    std::printf("assessments %zu, students %zu, listed VAK %d, RIASEC %d\n", api.assessmentsList().size(),
                api.studentsList().size(), view->vakModel()->rowCount(), view->riasecModel()->rowCount());

    auto* search = view->findChild<QLineEdit*>(QStringLiteral("careerSearch"));
    search->setFocus();
    Samples keys;
    const QString word = QStringLiteral("siti");
    // Four letters typed and four erased make 8 samples a round, 64 in all, and each round leaves
    // the query as it found it.
    for (int round = 0; round < 8; ++round) {
        for (const QChar c : word)
            sample(keys, [&] {
                type(search, Qt::Key_unknown, QString(c));
                // repaint paints before it returns; update would only queue the paint, and it
                // would fall outside the timed step.
                view->repaint();
            });
        for (int i = 0; i < word.size(); ++i)
            sample(keys, [&] {
                type(search, Qt::Key_Backspace, QString());
                view->repaint();
            });
    }
    report("career search: one keystroke (filter + repaint)", keys);
    type(search, Qt::Key_unknown, QStringLiteral("x"));
    std::printf("  (after typing \"x\": %d VAK rows listed)\n", view->vakModel()->rowCount());
    type(search, Qt::Key_Backspace, QString());

    auto* classBox = view->findChild<QComboBox*>(QStringLiteral("careerClassFilter"));
    Samples classes;
    for (int i = 0; i < 40; ++i) {
        // Starts at 1 and wraps round: with 4 entries the order is 1, 2, 3, 0, 1.
        const int index = (i + 1) % classBox->count();
        sample(classes, [&] {
            classBox->setCurrentIndex(index);
            // Selecting an entry from code does not emit activated, so the filter is also set
            // directly on the state.
            view->state().setClassFilter(classBox->itemText(index));
            view->repaint();
        });
    }
    // Undone untimed, so the last class picked does not narrow the lists in the redraws below.
    view->state().setClassFilter(QStringLiteral("Semua Kelas"));
    report("career class change (filter + repaint)", classes);

    for (const int tab : {0, 3}) {
        view->switchSubTab(tab);
        Samples redraws;
        for (int i = 0; i < 30; ++i)
            sample(redraws, [&] {
                view->refresh();
                view->repaint();
            });
        // refresh() reads everything again, as a notification after a change to the assessments, classes
        // or students does; a notification that changed none of them reads nothing.
        report(tab == 0 ? "career VAK tab: redraw after its lists changed"
                        : "career report tab: redraw after its lists changed",
               redraws);
    }

    Samples opens;
    for (int i = 0; i < 20; ++i) {
        AddAssessmentDialog* dialog = nullptr;
        sample(opens, [&] {
            dialog = new AddAssessmentDialog(api, view->studentsSnapshot(), view);
            dialog->show();
            dialog->repaint();
        });
        // Closing and deleting stay untimed, and each dialog is gone before the next one is built.
        dialog->close();
        delete dialog;
    }
    report("open the add-assessment dialog (built + first paint)", opens);
    return 0;
}
