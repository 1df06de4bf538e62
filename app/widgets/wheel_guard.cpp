#include "wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>

namespace WheelGuard {

namespace {

bool isBox(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// The drop-down or number box a widget belongs to: itself, or the box around its text field. A drop-down's
// open list is a window of its own and is scrolled as usual.
QWidget* guardedBox(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (isBox(widget))
        return widget;
    QWidget* parent = widget->isWindow() ? nullptr : widget->parentWidget();
    return parent && isBox(parent) ? parent : nullptr;
}

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            // Qt gives these boxes the focus on a mere wheel turn (Qt::WheelFocus); they keep click and Tab.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->focusPolicy() == Qt::WheelFocus && isBox(widget))
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel)
            return false;
        QWidget* box = guardedBox(watched);
        if (!box || box->hasFocus())
            return false;
        passToContainers(box, static_cast<QWheelEvent*>(event));
        // Handled here: Qt must neither give it to the box nor pass it on a second time.
        event->accept();
        return true;
    }

private:
    // Offers the turn to the box's containers, innermost first, until one takes it (a scroll area does).
    static void passToContainers(QWidget* box, const QWheelEvent* wheel)
    {
        const QPointF global = wheel->globalPosition();
        for (QPointer<QWidget> w = box->parentWidget(); w; w = w->parentWidget()) {
            QWheelEvent copy(w->mapFromGlobal(global), global, wheel->pixelDelta(), wheel->angleDelta(),
                             wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                             wheel->source());
            copy.ignore();
            QCoreApplication::sendEvent(w, &copy);
            if (!w || copy.isAccepted() || w->isWindow())
                return;
        }
    }
};

} // namespace

void install()
{
    static QPointer<Filter> filter;
    if (filter || !qApp)
        return;
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace WheelGuard
