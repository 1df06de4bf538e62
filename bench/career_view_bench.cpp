// The "Asesmen & Karir" tab with the large data set (500 assessments, 2,000 students): a keystroke in
// the search, a class change, the redraw after a change notification, opening the add-assessment dialog.
// Release build (make bench); runs on the offscreen platform.
#include "bench_util.h"
#include "large_dataset.h"
#include "screens/main_counselor_window.h"
#include "services/api_service.h"
#include "tarvo_counselor_app.h"
#include "utils/token_protector.h"
#include "views/add_assessment_dialog.h"
#include "views/ribbon_career_assessment_view.h"

#include <QApplication>
#include <QComboBox>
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

namespace {

void report(const char* what, const std::vector<double>& samples)
{
    const double worst = *std::max_element(samples.begin(), samples.end());
    bench::report(what, median(samples), 16);
    char line[96];
    std::snprintf(line, sizeof line, "  worst of %zu", samples.size());
    bench::report(line, worst, 33);
}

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
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(text.data(), qint64(text.size()));
        Json session = {{"token", "t"}, {"api_url", "http://127.0.0.1:1/api"}, {"user", {{"name", "Bu Rina"}}},
                        {"school", nullptr}};
        QCoro::waitFor(writer.saveAuthSession(session));
    }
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
    std::vector<double> keys;
    const QString word = QStringLiteral("siti");
    for (int round = 0; round < 8; ++round) {
        for (const QChar c : word) {
            QElapsedTimer t;
            t.start();
            type(search, Qt::Key_unknown, QString(c));
            view->repaint();
            keys.push_back(ms(t));
        }
        for (int i = 0; i < word.size(); ++i) {
            QElapsedTimer t;
            t.start();
            type(search, Qt::Key_Backspace, QString());
            view->repaint();
            keys.push_back(ms(t));
        }
    }
    report("career search: one keystroke (filter + repaint)", keys);

    auto* classBox = view->findChild<QComboBox*>(QStringLiteral("careerClassFilter"));
    std::vector<double> classes;
    for (int i = 0; i < 40; ++i) {
        const QString c = classBox->itemText((i + 1) % classBox->count());
        QElapsedTimer t;
        t.start();
        classBox->setCurrentIndex((i + 1) % classBox->count());
        view->state().setClassFilter(c);
        view->repaint();
        classes.push_back(ms(t));
    }
    view->state().setClassFilter(QStringLiteral("Semua Kelas"));
    report("career class change (filter + repaint)", classes);

    std::vector<double> redraws;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        view->refresh();
        view->repaint();
        redraws.push_back(ms(t));
    }
    report("career redraw after a change notification", redraws);

    std::vector<double> careerRedraws;
    view->switchSubTab(3);
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        view->refresh();
        view->repaint();
        careerRedraws.push_back(ms(t));
    }
    report("career report tab: redraw after a change notification", careerRedraws);

    std::vector<double> opens;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        auto* dialog = new AddAssessmentDialog(api, view);
        dialog->show();
        dialog->repaint();
        opens.push_back(ms(t));
        dialog->close();
        delete dialog;
    }
    report("open the add-assessment dialog (built + first paint)", opens);
    return 0;
}
