/*
 * Gives the rows of an item view one set of commands that can be reached by keys, by a popup menu
 * and through assistive technology. A watcher object, child of the view, holds the binding and an
 * optional profile entry; the free functions find it there, so nothing works on a view before
 * attach or addProfileEntry has created it. Keys, menu entries and accessible actions ask
 * menuActions what a row offers and end in run or the binding's activate. The accessible classes
 * present the view as a list whose row interfaces are cached by position and dropped when the
 * model's rows change.
 */
#include "row_actions.h"

#include "icons.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace RowActions {

namespace {

constexpr char kWatcherName[] = "rowActionsWatcher";

// Keeps a list's binding and turns its keys and right clicks into the row's commands.
class Watcher : public QObject {
public:
    explicit Watcher(QAbstractItemView* view) : QObject(view), _view(view), _viewport(view->viewport())
    {
        // The watcher is looked up by this name, so it has to be set before the free functions can
        // reach the binding.
        setObjectName(QString::fromLatin1(kWatcherName));
        view->installEventFilter(this);
        _viewport->installEventFilter(this);
    }

    Binding binding;
    // Kept apart from the binding, so that attach can replace the binding without losing the
    // profile entry, and the two can be set in either order.
    std::function<void(const QModelIndex&)> openProfile;
    std::function<bool(const QModelIndex&)> hasProfile;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _view && event->type() == QEvent::KeyPress)
            return keyPress(static_cast<QKeyEvent*>(event));
        if (event->type() != QEvent::ContextMenu)
            return false;
        // Compared with the viewport kept at the start: while the view is being destroyed it is no longer
        // a scroll area, and asking it for its viewport would be undefined.
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (watched == _viewport.data() && menuEvent->reason() == QContextMenuEvent::Mouse) {
            const QModelIndex index = _view->indexAt(menuEvent->pos());
            // A click beside the rows, or on a row without commands, is passed on and leaves the
            // current row as it was.
            if (!index.isValid() || menuActions(_view, index).isEmpty())
                return false;
            _view->setCurrentIndex(index);
            showMenu(_view, index, menuEvent->globalPos());
            return true;
        }
        // Requests other than a mouse click on the viewport, such as the one a menu key produces,
        // open the menu on the current row instead of at a pointer position.
        if (watched == _view || watched == _viewport.data())
            return openMenuOnCurrent();
        return false;
    }

private:
    // Returns the current row, or makes the first row current when there is none, so that the
    // selection shows which row the command is about to act on. The index is invalid when the view
    // has no model or no rows.
    QModelIndex currentOrFirst() const
    {
        QModelIndex index = _view->currentIndex();
        if (!index.isValid() && _view->model() && _view->model()->rowCount() > 0) {
            index = _view->model()->index(0, 0);
            _view->setCurrentIndex(index);
        }
        return index;
    }

    // Returns true even for an empty list or a row without commands, so the request counts as
    // handled and goes no further.
    bool openMenuOnCurrent()
    {
        const QModelIndex index = currentOrFirst();
        if (!index.isValid())
            return true;
        // Scrolling comes before the rectangle is read: visualRect follows the scroll position,
        // and a row out of sight would put the menu outside the list. A row at left 0, top 40 and
        // height 30 opens it at (24, 55) in the viewport.
        _view->scrollTo(index);
        const QRect rect = _view->visualRect(index);
        showMenu(_view, index, _view->viewport()->mapToGlobal(QPoint(rect.left() + 24, rect.top() + rect.height() / 2)));
        return true;
    }

    bool keyPress(QKeyEvent* key)
    {
        // Tested before the modifier check below, which would turn Shift+F10 away.
        if (isMenuKey(key))
            return openMenuOnCurrent();
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // Combinations such as Ctrl+Return are left to other filters and to the view. The keypad
        // flag does not count as a modifier, so keypad Enter works like Return.
        if (modifiers != Qt::NoModifier)
            return false;
        // Return is taken over only when the binding has an activate function; without one it
        // stays with the view.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && binding.activate) {
            if (const QModelIndex index = currentOrFirst(); index.isValid())
                binding.activate(index);
            return true;
        }
        if (key->key() == Qt::Key_Delete && !binding.deleteId.isEmpty()) {
            // Delete does not fall back to the first row as Return does: without a current row the
            // key is consumed and nothing is deleted. Going through run also means that a row
            // which does not offer the delete command ignores the key.
            const QModelIndex index = _view->currentIndex();
            if (index.isValid())
                run(_view, index, binding.deleteId);
            return true;
        }
        return false;
    }

    QAbstractItemView* _view;
    QPointer<QWidget> _viewport;
};

// Finds the watcher among the view's direct children by object name, and returns null for a null
// view or one that was never bound. Watcher declares no Q_OBJECT, so the name is what tells it
// from other children; no other direct child may carry it.
Watcher* watcherOf(const QAbstractItemView* view)
{
    return view ? view->findChild<Watcher*>(QString::fromLatin1(kWatcherName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// ---- Assistive technology -------------------------------------------------------------------------------

// A row of a bound list: a list item named by the row's text whose actions are the row's commands.
class RowInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowInterface(QAbstractItemView* view, int row) : _view(view), _row(row) {}

    // The index is built from the row number on each call rather than stored, so the interface
    // holds no index that could go stale. It is invalid once the view or its model is gone.
    QModelIndex index() const
    {
        return _view && _view->model() ? _view->model()->index(_row, 0, _view->rootIndex()) : QModelIndex();
    }

    bool isValid() const override { return index().isValid(); }
    // A row is no QObject, so Qt cannot find its interface through an object. ListInterface::child
    // registers it and keeps the id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return _view ? _view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        const QModelIndex i = index();
        if (!i.isValid())
            return {};
        if (t == QAccessible::Name)
            return describe(_view, i);
        if (t == QAccessible::Description)
            return i.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    QRect rect() const override
    {
        const QModelIndex i = index();
        if (!i.isValid())
            return {};
        const QRect r = _view->visualRect(i);
        // visualRect is relative to the viewport while accessibility works in screen coordinates,
        // so the corner is mapped and the size kept.
        return QRect(_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QModelIndex i = index();
        if (!i.isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        if (_view->selectionModel() && _view->selectionModel()->isSelected(i))
            s.selected = true;
        // Being current is not enough: the row reports focus only while the list itself has the
        // keyboard focus.
        if (_view->currentIndex() == i && _view->hasFocus())
            s.focused = true;
        if (!_view->viewport()->rect().intersects(_view->visualRect(i))) {
            s.offscreen = true;
            s.invisible = true;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed because the class has two bases: the action part lies at another
        // address than the start of the object, and a plain this turned into void* would point to
        // the wrong one.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // Lists the press action when the binding can activate rows, then the menu action, then the
    // row's commands by their visible text. doAction compares with the same texts, so the two have
    // to stay in step.
    QStringList actionNames() const override
    {
        QStringList names;
        const QModelIndex i = index();
        if (!i.isValid())
            return names;
        const Watcher* watcher = watcherOf(_view);
        if (watcher && watcher->binding.activate)
            names << pressAction();
        names << showMenuAction();
        for (const RowAction& a : menuActions(_view, i))
            names << a.text;
        return names;
    }

    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override { return name; }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction())
            return {QStringLiteral("Return")};
        if (name == showMenuAction())
            return {QStringLiteral("Shift+F10")};
        const Watcher* watcher = watcherOf(_view);
        const QModelIndex i = index();
        // The Delete key is reported only for the command whose id the binding names as deleteId,
        // and only while the row offers it.
        if (watcher && !watcher->binding.deleteId.isEmpty() && i.isValid())
            for (const RowAction& a : menuActions(_view, i))
                if (a.id == watcher->binding.deleteId && a.text == name)
                    return {QStringLiteral("Delete")};
        return {};
    }

    void doAction(const QString& name) override
    {
        const QModelIndex i = index();
        if (!i.isValid())
            return;
        // The row becomes current first, as it does after a right click, so the selection matches
        // the row the command runs on.
        _view->setCurrentIndex(i);
        if (name == pressAction()) {
            activate(_view, i);
            return;
        }
        if (name == showMenuAction()) {
            const QRect r = _view->visualRect(i);
            showMenu(_view, i, _view->viewport()->mapToGlobal(QPoint(r.left() + 24, r.center().y())));
            return;
        }
        // The commands are asked for again and matched by text; if two share a text, the first one
        // runs.
        for (const RowAction& a : menuActions(_view, i))
            if (a.text == name) {
                run(_view, i, a.id);
                return;
            }
    }

private:
    QPointer<QAbstractItemView> _view;
    int _row;
};

// A bound list: a list whose children are its rows (child i is row i, as the list's own focus events
// count them).
class ListInterface : public QAccessibleWidget {
public:
    explicit ListInterface(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::List) {}

    ~ListInterface() override { forgetRows(); }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    int childCount() const override
    {
        return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
    }

    // Hands out one interface per row and reuses it while its id is still registered. Qt's
    // registry is asked each time because an interface can be deleted there without this cache
    // knowing.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Has to come before the cache lookup: after a change of model the cached rows belong to
        // the old one.
        watchModel();
        if (const auto found = _rows.constFind(index); found != _rows.constEnd())
            if (QAccessibleInterface* cached = QAccessible::accessibleInterface(*found))
                return cached;
        auto* row = new RowInterface(view(), index);
        _rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    // Knows only the rows that child has already handed out; for others it returns -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = _rows.constBegin(); it != _rows.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    // Called from child, so the model is followed from the first time a row is asked for. When the
    // view has another model, the old connections and cached rows go before the new model is
    // connected.
    void watchModel() const
    {
        QAbstractItemModel* model = view()->model();
        if (model == _model)
            return;
        for (const QMetaObject::Connection& c : std::as_const(_connections))
            QObject::disconnect(c);
        _connections.clear();
        forgetRows();
        _model = model;
        if (!model)
            return;
        // Rows are addressed by position: any change of rows lets go of the interfaces handed out so far.
        auto* self = const_cast<ListInterface*>(this);
        const auto forget = [self] { self->forgetRows(); };
        _connections = {QObject::connect(model, &QAbstractItemModel::modelReset, view(), forget),
                        QObject::connect(model, &QAbstractItemModel::rowsInserted, view(), forget),
                        QObject::connect(model, &QAbstractItemModel::rowsRemoved, view(), forget),
                        QObject::connect(model, &QAbstractItemModel::rowsMoved, view(), forget),
                        QObject::connect(model, &QAbstractItemModel::layoutChanged, view(), forget)};
    }

    // Deletes the interfaces as well as the ids, so a pointer obtained from child must not be kept
    // across a change of rows.
    void forgetRows() const
    {
        for (const QAccessible::Id id : std::as_const(_rows))
            QAccessible::deleteAccessibleInterface(id);
        _rows.clear();
    }

    // Row number to accessible id, filled by child alone. The fields are mutable because Qt's
    // child query is const and still has to fill the cache.
    mutable QHash<int, QAccessible::Id> _rows;
    mutable QPointer<QAbstractItemModel> _model;
    mutable QList<QMetaObject::Connection> _connections;
};

// Returns null for objects that are not bound views, which leaves them to Qt's other factories.
QAccessibleInterface* listFactory(const QString&, QObject* object)
{
    auto* view = qobject_cast<QAbstractItemView*>(object);
    return view && watcherOf(view) ? new ListInterface(view) : nullptr;
}

// Returns the view's watcher, creating it on first use. The static initialiser runs once per
// program, so the factory is installed a single time however many lists are bound.
Watcher* ensureWatcher(QAbstractItemView* view)
{
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (Watcher* watcher = watcherOf(view))
        return watcher;
    // Created before the accessible interface is queried below, because listFactory makes a
    // ListInterface only for a view that already has its watcher.
    auto* watcher = new Watcher(view);
    // With assistive technology on, the list may already have been given Qt's own interface while it was
    // being built; it is let go so that the next query makes ours.
    if (QAccessible::isActive())
        if (QAccessibleInterface* earlier = QAccessible::queryAccessibleInterface(view);
            earlier && !dynamic_cast<ListInterface*>(earlier))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
    return watcher;
}

} // namespace

QString profileText()
{
    return QStringLiteral("Profil Siswa");
}

void attach(QAbstractItemView* view, Binding binding)
{
    ensureWatcher(view)->binding = std::move(binding);
}

void addProfileEntry(QAbstractItemView* view, std::function<void(const QModelIndex&)> open,
                     std::function<bool(const QModelIndex&)> has)
{
    Watcher* watcher = ensureWatcher(view);
    watcher->openProfile = std::move(open);
    watcher->hasProfile = std::move(has);
}

// The binding's commands come first and the profile entry last. The entry is left out when the
// binding already returns one with the profile id, so that it does not appear twice, or when
// hasProfile refuses the row. An unbound view or an invalid index gives an empty list.
QList<RowAction> menuActions(const QAbstractItemView* view, const QModelIndex& index)
{
    const Watcher* watcher = watcherOf(view);
    if (!watcher || !index.isValid())
        return {};
    QList<RowAction> actions = watcher->binding.actions ? watcher->binding.actions(index) : QList<RowAction>{};
    const bool painted = std::any_of(actions.cbegin(), actions.cend(),
                                     [](const RowAction& a) { return a.id == QLatin1String(kProfileId); });
    if (watcher->openProfile && !painted && (!watcher->hasProfile || watcher->hasProfile(index)))
        actions.append({QString::fromLatin1(kProfileId), profileText()});
    return actions;
}

// The result tells whether the row offers the id, not whether the command succeeded.
bool run(QAbstractItemView* view, const QModelIndex& index, const QString& id)
{
    const Watcher* watcher = watcherOf(view);
    if (!watcher || !index.isValid())
        return false;
    // The commands are asked for afresh, so an id that was valid when a menu opened is refused if
    // the row no longer offers it. The binding's own commands take precedence, including one with
    // the profile id.
    const QList<RowAction> own = watcher->binding.actions ? watcher->binding.actions(index) : QList<RowAction>{};
    if (std::any_of(own.cbegin(), own.cend(), [&id](const RowAction& a) { return a.id == id; })) {
        if (watcher->binding.run)
            watcher->binding.run(index, id);
        return true;
    }
    if (id == QLatin1String(kProfileId) && watcher->openProfile
        && (!watcher->hasProfile || watcher->hasProfile(index))) {
        watcher->openProfile(index);
        return true;
    }
    return false;
}

bool activate(QAbstractItemView* view, const QModelIndex& index)
{
    const Watcher* watcher = watcherOf(view);
    if (!watcher || !watcher->binding.activate || !index.isValid())
        return false;
    watcher->binding.activate(index);
    return true;
}

// The binding's description wins; without one, the accessible text is used, and the display text
// when that is empty.
QString describe(const QAbstractItemView* view, const QModelIndex& index)
{
    const Watcher* watcher = watcherOf(view);
    if (watcher && watcher->binding.describe)
        return watcher->binding.describe(index);
    const QString accessible = index.data(Qt::AccessibleTextRole).toString();
    return accessible.isEmpty() ? index.data(Qt::DisplayRole).toString() : accessible;
}

// Opens the menu and returns at once, without waiting for a choice; null means that the row has no
// commands. The menu deletes itself when closed, so a caller must not hold on to the pointer.
QMenu* showMenu(QAbstractItemView* view, const QModelIndex& index, const QPoint& globalPos)
{
    const QList<RowAction> actions = menuActions(view, index);
    if (actions.isEmpty())
        return nullptr;
    auto* menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The choice comes later, when rows may have moved or gone. The persistent index follows its
    // row and turns invalid if the row is removed, and the handler checks it and the view before
    // running anything.
    const QPersistentModelIndex row(index);
    const QPointer<QAbstractItemView> guarded(view);
    for (const RowAction& a : actions) {
        // "&" is shown as itself ("Terima & Disposisi"), not taken for a mnemonic.
        QAction* action = menu->addAction(QString(a.text).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setObjectName(a.id == QLatin1String(kProfileId) ? QStringLiteral("profileContextAction")
                                                                : QStringLiteral("rowAction_") + a.id);
        const QString id = a.id;
        QObject::connect(action, &QAction::triggered, view, [guarded, row, id] {
            if (guarded && row.isValid())
                run(guarded, row, id);
        });
    }
    // The first entry is highlighted so that the keyboard can use the menu straight away.
    menu->setActiveAction(menu->actions().first());
    menu->popup(globalPos);
    return menu;
}

bool isMenuKey(const QKeyEvent* event)
{
    // The modifiers must match exactly apart from the keypad flag: Shift+F10 passes,
    // Ctrl+Shift+F10 does not.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

} // namespace RowActions

namespace RowActions {

void paintFocusFrame(QPainter* painter, const QStyleOptionViewItem& option, const QRect& frame, qreal radius)
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Theme::blue, 2));
    // A pen 2 wide reaches 1 to each side of its path, so the inset of 1 keeps the line inside the
    // frame. A frame 100 by 40 gets a path of 98 by 38.
    painter->drawRoundedRect(QRectF(frame).adjusted(1, 1, -1, -1), radius, radius);
    painter->restore();
}

} // namespace RowActions
