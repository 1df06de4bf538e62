// tarvo_counselor: creates the program's one top-level window, loads the app library from the folder "data"
// beside the program, hands it the window and the arguments, shows the window at its first frame and runs
// the event loop.
#include "host_platform.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {
using AppEntry = int (*)(QWidget*, int, char**);

int fail()
{
    std::fputs("Failed to create view controller.\n", stderr);
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    HostPlatform::beginProcess(argc, argv);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tarvo_counselor"));
    app.setApplicationVersion(QStringLiteral("1.0.6+7"));

    QWidget window;
    window.setObjectName(QStringLiteral("WINHOST_RUNNER_WIN32_WINDOW"));
    window.setWindowTitle(QStringLiteral("tarvo_counselor"));
    window.setGeometry(10, 10, 1280, 720); // logical pixels: Qt scales them by the monitor's DPI

    const QString dataDir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    QLibrary library(dataDir + QStringLiteral("/app"));
    auto entry = reinterpret_cast<AppEntry>(library.resolve("tarvo_app_main"));
    if (!entry)
        return fail();

    // The arguments after the program path, in UTF-8 (Qt decodes the platform's form).
    const QStringList arguments = app.arguments().mid(1);
    std::vector<QByteArray> utf8;
    std::vector<char*> pointers;
    for (const QString& a : arguments)
        utf8.push_back(a.toUtf8());
    for (auto& a : utf8)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    if (entry(&window, int(arguments.size()), pointers.data()) != 0)
        return fail();

    HostPlatform::applyTitleBarTheme(reinterpret_cast<void*>(window.winId()));
    // Hidden until the content has been laid out; shown with the first frame.
    QTimer::singleShot(0, &window, [&window] {
        window.show();
        window.raise();
        window.activateWindow(); // the content takes the keyboard focus
    });
    const int code = app.exec();
    HostPlatform::endProcess();
    return code;
}
