/*
 * Turns Ctrl+Return on a view and double clicks on its viewport into a call of the given open
 * function. A filter object owned by the view receives both events and checks whether the row has
 * a profile before it calls open. The row-menu entry is handed to RowActions, which handles the
 * menu events itself.
 */
#include "profile_gestures.h"

#include "row_actions.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace ProfileGestures {

namespace {

class Watcher : public QObject {
public:
    Watcher(QAbstractItemView* view, Open open, Options options)
        : QObject(view), _view(view), _viewport(view->viewport()), _open(std::move(open)), _options(std::move(options))
    {
        view->installEventFilter(this);
        _viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _view && event->type() == QEvent::KeyPress) {
            if (!isOpenKey(static_cast<QKeyEvent*>(event)))
                return false;
            QModelIndex index = _view->currentIndex();
            // With no current row, the first row is opened but not made current.
            if (!index.isValid() && _view->model() && _view->model()->rowCount() > 0)
                index = _view->model()->index(0, 0);
            if (index.isValid() && hasProfile(index))
                _open(index);
            // The key is consumed even when no profile opens, so the view never handles
            // Ctrl+Return itself.
            return true;
        }
        // Compared with the viewport kept at the start: while the view is being destroyed it is no longer
        // a scroll area, and asking it for its viewport would be undefined.
        if (watched != _viewport.data())
            return false;
        if (event->type() == QEvent::MouseButtonDblClick && _options.doubleClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            const QModelIndex index = _view->indexAt(pos);
            if (mouse->button() == Qt::LeftButton && index.isValid() && hasProfile(index) &&
                (!_options.doubleClickAt || _options.doubleClickAt(index, pos))) {
                _view->setCurrentIndex(index);
                _open(index);
                return true;
            }
            return false;
        }
        return false;
    }

private:
    bool hasProfile(const QModelIndex& index) const { return !_options.hasProfile || _options.hasProfile(index); }

    QAbstractItemView* _view;
    QPointer<QWidget> _viewport;
    Open _open;
    Options _options;
};

} // namespace

void attach(QAbstractItemView* view, Open open, Options options)
{
    // This passes copies and has to come first: the moves below hand open and options to the
    // watcher.
    if (options.contextMenu)
        RowActions::addProfileEntry(view, open, options.hasProfile);
    new Watcher(view, std::move(open), std::move(options));
}

bool isOpenKey(const QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is masked out because keypad Enter carries it. Otherwise Ctrl must stand
    // alone, so Ctrl+Shift+Return is refused.
    return enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace ProfileGestures
