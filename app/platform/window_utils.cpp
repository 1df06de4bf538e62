#include "window_utils.h"

#include <QApplication>
#include <QWidget>

#ifdef Q_OS_WIN
#include "window_utils_win.h"
#endif

namespace {
const char* const kTitle = "Tarvo Councelor";
}

void WindowUtils::setWindowTitle()
{
#ifdef Q_OS_WIN
    if (setNativeWindowTitle(L"WINHOST_RUNNER_WIN32_WINDOW", L"tarvo_desktop", L"Tarvo Councelor"))
        return;
#endif
    // Find the host's window by its object name, then by the old title, then take the active window.
    QWidget* target = nullptr;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w->objectName() == QLatin1String("WINHOST_RUNNER_WIN32_WINDOW")) {
            target = w;
            break;
        }
    if (!target)
        for (QWidget* w : tops)
            if (w->windowTitle() == QLatin1String("tarvo_desktop")) {
                target = w;
                break;
            }
    if (!target)
        target = QApplication::activeWindow();
    if (target)
        target->setWindowTitle(QString::fromLatin1(kTitle));
}
