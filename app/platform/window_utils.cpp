#include "window_utils.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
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

void WindowUtils::fitIntoScreen(QWidget* window)
{
    if (!window)
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                   outer.bottom() - inner.bottom());
    // Before the first show the frame is not known yet: keep room for a title bar.
    if (frame.isNull() && !window->testAttribute(Qt::WA_WState_Created))
        frame.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QRect free = screen->availableGeometry().marginsRemoved(frame);
    QRect g = inner;
    g.setSize(g.size().boundedTo(free.size()));
    if (g.right() > free.right())
        g.moveRight(free.right());
    if (g.bottom() > free.bottom())
        g.moveBottom(free.bottom());
    if (g.left() < free.left())
        g.moveLeft(free.left());
    if (g.top() < free.top())
        g.moveTop(free.top());
    if (g != inner)
        window->setGeometry(g);
}
