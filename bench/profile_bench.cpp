// The student profile with the large data set and 20,000 kept point records: Ctrl+K to a painted profile
// (with the index built again after a change), switching to another student, and the summary PDF of a
// student with 40 records. Release build (make bench); runs on the offscreen platform.
#include "bench_util.h"
#include "large_dataset.h"
#include "screens/main_counselor_window.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "tarvo_counselor_app.h"
#include "platform/token_protector.h"
#include "views/profile/quick_open_box.h"
#include "views/profile/student_profile.h"
#include "views/profile/student_profile_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <vector>

using bench::median;
using bench::ms;
using bench::report;

namespace {
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &up);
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
    if (!LargeDataset::writeDatabase(dir, true, 20000))
        return 1;
    TarvoCounselorApp::applyTheme();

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
    MainCounselorWindow* main = root->mainWindow();
    if (!main) {
        std::fprintf(stderr, "the workspace did not open\n");
        return 1;
    }
    const Json students = store.students();
    const Json atRisk = store.atRisk();

    // The index alone, built from the whole database.
    std::vector<double> builds;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        StudentProfile::Index index;
        index.rebuild([&store](std::string_view key) { return &store.value(key); });
        builds.push_back(ms(t));
    }
    std::printf("%-58s %8.2f ms\n", "profile index built from the whole database (median)", median(builds));

    // Ctrl+K, the NIS of an at-risk student typed key by key, Enter, the window painted. Each round follows a
    // change notification, so the index is built again inside the measured time.
    std::vector<double> opens;
    for (int i = 0; i < 20; ++i) {
        const Json& row = atRisk[size_t(i * 7 % atRisk.size())];
        QString nis;
        for (const Json& s : students)
            if (s.value("id", Json()) == row.value("student_id", Json()))
                nis = json::qs(json::firstText(s, {"nis"}, ""));
        // The profile closed, then a change: the index is stale until the next Ctrl+K.
        main->closeProfile();
        emit store.writeAttempted();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        main->setFocus();
        press(main, Qt::Key_K, Qt::ControlModifier);
        QuickOpenBox* box = main->quickOpenBox();
        if (!box || !box->isVisible()) {
            std::fprintf(stderr, "Ctrl+K did not open the search box\n");
            return 1;
        }
        for (const QChar c : nis)
            press(box->searchField(), 0, Qt::NoModifier, QString(c));
        press(box->searchField(), Qt::Key_Return);
        main->repaint();
        opens.push_back(ms(t));
        if (!main->profilePanel() || !main->profilePanel()->isVisible()) {
            std::fprintf(stderr, "the profile did not open\n");
            return 1;
        }
    }
    report("Ctrl+K, NIS typed, Enter, profile painted (median)", median(opens), 50);
    std::printf("%-58s %8.2f ms\n", "... slowest of 20", *std::max_element(opens.begin(), opens.end()));

    // Another student while the profile is open and the index is current: at-risk students, who hold the
    // kept point records (about 40 each) besides their other records.
    StudentProfilePanel* panel = main->profilePanel();
    std::vector<double> switches;
    size_t longest = 0;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer t;
        t.start();
        panel->showStudent(StudentProfile::keyOfRecord(atRisk[size_t(i * 11 % atRisk.size())]));
        main->repaint();
        switches.push_back(ms(t));
        longest = std::max(longest, panel->profile().timeline.size());
    }
    report("switch the profile to another student, painted (median)", median(switches), 16);
    std::printf("%-58s %zu\n", "... most entries of a student shown", longest);
    return 0;
}
