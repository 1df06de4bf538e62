// Student picker: filter as you type over the 2,000 students of the large data set.
// Run in a Release build (make bench). Needs no display: falls back to the offscreen platform.
#include "large_dataset.h"

#include "services/content/student_matching.h"
#include "widgets/student_selector_field.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Figures {
    double median;
    double worst;
};

Figures figures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

void report(const char* what, const Figures& f, double bar)
{
    std::printf("%-52s median %7.3f ms, worst %7.3f ms   (bar %2.0f ms) %s\n", what, f.median, f.worst, bar,
                f.worst <= bar ? "ok" : "OVER");
}

// What a counselor types: part of a name, a NIS, a class, and a name that matches nobody (a full scan).
QStringList queries(const Json& students)
{
    const QString name = json::qs(students[1234]["full_name"].get<std::string>());
    const QString nis = json::qs(students[1777]["nis"].get<std::string>());
    return {name.toLower(), nis.left(7), QStringLiteral("8b"), QStringLiteral("wahyu kurniawan x")};
}

void pressKey(QWidget* target, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Json students = *LargeDataset::pull().students;
    const QStringList typed = queries(students);
    const int rounds = 20;

    // Once per dialog opening: the lower-cased texts of the list.
    std::vector<double> builds;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const StudentIndex index(students);
        builds.push_back(ms(t));
        if (index.size() != 2000 * LargeDataset::scale())
            return 1;
    }
    report("index of 2,000 students (once per opening)", figures(builds), 16);

    // Matching and the drop-down's model, prefix by prefix.
    {
        const StudentIndex index(students);
        StudentMatchModel model;
        std::vector<double> steps;
        size_t offered = 0;
        for (int r = 0; r < rounds; ++r) {
            for (const QString& q : typed) {
                for (qsizetype n = 1; n <= q.size(); ++n) {
                    QElapsedTimer t;
                    t.start();
                    model.setMatches(students, index.match(q.left(n)));
                    steps.push_back(ms(t));
                    offered += size_t(model.rowCount());
                }
            }
        }
        report("filter per keystroke (matching + model)", figures(steps), 16);
        if (offered == 0)
            return 1;
    }

    // The whole picker in a dialog: a key event into the name field, matching, model, drop-down placed and painted.
    {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* picker = new StudentSelectorField(students, &dialog);
        layout->addWidget(picker);
        layout->addStretch(1);
        dialog.resize(560, 420);
        dialog.show();
        dialog.activateWindow();
        QElapsedTimer wait;
        wait.start();
        while (!dialog.isActiveWindow() && wait.elapsed() < 2000)
            QApplication::processEvents();
        picker->nameEdit()->setFocus();
        QApplication::processEvents();
        std::vector<double> steps;
        int shown = 0;
        for (int r = 0; r < rounds; ++r) {
            for (const QString& q : typed) {
                picker->nameEdit()->clear();
                QApplication::processEvents();
                for (QChar c : q) {
                    QElapsedTimer t;
                    t.start();
                    pressKey(picker->nameEdit(), c);
                    QApplication::processEvents();
                    steps.push_back(ms(t));
                    shown += picker->isDropDownShown() ? 1 : 0;
                }
            }
        }
        report("filter per keystroke (picker: key, list, paint)", figures(steps), 16);
        std::printf("drop-down shown on %d of %zu keystrokes\n", shown, steps.size());
        if (picker->nameEdit()->text() != typed.back())
            return 1;
    }
    return 0;
}
