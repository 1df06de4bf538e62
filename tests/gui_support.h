#pragma once

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QTest>
#include <QWidget>

// Saves what a widget shows, for a person to look at (build/screenshots/NAME.png).
inline void saveScreenshot(QWidget* widget, const QString& name)
{
    QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral("screenshots");
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Saves what the user sees of a window and of the windows shown over it (a dialog, an open list), each
// painted where it is on the screen.
inline void saveScreenshotWith(QWidget* window, std::initializer_list<QWidget*> above, const QString& name)
{
    QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral("screenshots");
    QDir().mkpath(dir);
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    for (QWidget* w : above) {
        if (w && w->isVisible())
            painter.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), w->grab());
    }
    painter.end();
    picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A double click as the mouse makes it: press, release, then the double click and its release
// (QTest::mouseDClick alone sends only the double-click event).
inline void doubleClick(QWidget* widget, const QPoint& pos)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMenu>

#include <functional>

// Opens the row menu of the list's current row with Shift+F10 and runs one entry by the keyboard (Down
// until it is active, then Return). Gives the texts the menu offered; empty when no menu opened or the
// entry is not among them (then the menu is closed with Escape).
inline QStringList runFromRowMenu(QAbstractItemView* list, const QString& entry)
{
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = nullptr;
    for (int i = 0; i < 50 && !menu; ++i) {
        for (QMenu* m : list->findChildren<QMenu*>(QStringLiteral("rowMenu")))
            if (m->isVisible())
                menu = m;
        if (!menu)
            QTest::qWait(10);
    }
    if (!menu)
        return {};
    QStringList texts; // as shown, without mnemonic marks ("&&" shows "&", a single "&" shows nothing)
    for (QAction* a : menu->actions())
        texts << a->iconText();
    const int at = texts.indexOf(entry);
    if (at < 0) {
        QTest::keyClick(menu, Qt::Key_Escape);
        return {};
    }
    for (int i = 0; i < 20 && menu->activeAction() != menu->actions().at(at); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    return texts;
}

// A list row as a screen reader meets it: its name and its actions.
struct AccessibleRow {
    QString name;
    QStringList actions;
    QAccessible::Role role = QAccessible::NoRole;
};

inline AccessibleRow accessibleRow(QAbstractItemView* list, int row)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface* child = iface ? iface->child(row) : nullptr;
    if (!child)
        return {};
    AccessibleRow r{child->text(QAccessible::Name), {}, child->role()};
    if (QAccessibleActionInterface* actions = child->actionInterface())
        r.actions = actions->actionNames();
    return r;
}

// Runs a row's action as a screen reader does.
inline bool doAccessibleAction(QAbstractItemView* list, int row, const QString& action)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface* child = iface ? iface->child(row) : nullptr;
    QAccessibleActionInterface* actions = child ? child->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}

// Walks what a screen reader meets under a widget and lists the buttons it would find without a name
// (by object name, or by class when the widget has none). Hidden parts are skipped.
inline QStringList unnamedButtons(QWidget* root)
{
    QStringList missing;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* iface, int depth) {
        if (!iface || depth > 64 || iface->state().invisible)
            return;
        const QAccessible::Role role = iface->role();
        const bool button = role == QAccessible::Button || role == QAccessible::CheckBox ||
                            role == QAccessible::RadioButton || role == QAccessible::ButtonMenu ||
                            role == QAccessible::ButtonDropDown || role == QAccessible::PageTab;
        if (button && iface->text(QAccessible::Name).trimmed().isEmpty()) {
            QObject* o = iface->object();
            missing << (o ? (o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName())
                          : QStringLiteral("<item>"));
        }
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return missing;
}
