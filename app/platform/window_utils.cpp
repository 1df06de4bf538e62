#include "window_utils.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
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

namespace {
// Brings the window inside the screen again at its first show, when the size of its frame is known.
class RefitOnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            deleteLater();
            watched->removeEventFilter(this);
            // After the platform has placed the frame around the window.
            QTimer::singleShot(0, watched, [w = static_cast<QWidget*>(watched)] { WindowUtils::fitIntoScreen(w); });
        }
        return false;
    }
};
} // namespace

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
    if (!window->isVisible()) {
        // The frame is not known before the first show: keep room for a title bar and borders now, and
        // measure again once the window is shown.
        const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 6;
        frame = QMargins(border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
        window->installEventFilter(new RefitOnShow(window));
    }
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
