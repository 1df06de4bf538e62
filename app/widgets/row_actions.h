#pragma once

#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QString>

#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QMenu;

// One command a row of a list offers; `text` is the text of the button painted on the row.
struct RowAction {
    QString id;
    QString text;
};

// The commands painted on the rows and cards of a list, reached without the mouse:
// - Enter runs the row's main command (what a click or a double click on the row does);
// - the context-menu key, Shift+F10 and a right click open a menu of every command the row's painted
//   buttons offer, with the same texts, then "Profil Siswa" where the list opens profiles;
// - Delete runs the row's delete command where it has one;
// - a screen reader meets every row as a list item named by its text, with the commands as its actions.
// The arrow keys move the current row as in any list; the delegates draw it with a focus frame.
namespace RowActions {

struct Binding {
    // The row's commands, in the order they are painted.
    std::function<QList<RowAction>(const QModelIndex& index)> actions;
    // Runs one of them.
    std::function<void(const QModelIndex& index, const QString& id)> run;
    // The main command (Enter); empty: Enter does nothing here.
    std::function<void(const QModelIndex& index)> activate;
    // The id of the delete command among the row's actions; empty: Delete is left to the view.
    QString deleteId;
    // What a screen reader reads for the row (name, class, total, status); empty: the display text.
    std::function<QString(const QModelIndex& index)> describe;
};

// Binds the list; what it adds ends with the view. A second call replaces the commands but keeps the
// profile entry added by addProfileEntry.
void attach(QAbstractItemView* view, Binding binding);

// Adds the "Profil Siswa" entry at the end of the row menu (the lists that open profiles do this through
// ProfileGestures); `has` says whether a row has a profile (empty: every row).
void addProfileEntry(QAbstractItemView* view, std::function<void(const QModelIndex&)> open,
                     std::function<bool(const QModelIndex&)> has);

// The menu of a row (object name "rowMenu"), shown at a global position; nullptr when the row offers
// nothing. It deletes itself when closed.
QMenu* showMenu(QAbstractItemView* view, const QModelIndex& index, const QPoint& globalPos);

// The row's commands with the profile entry, as the menu and a screen reader offer them.
QList<RowAction> menuActions(const QAbstractItemView* view, const QModelIndex& index);
// Runs a command by id ("profile" for the profile entry); false when the row does not offer it.
bool run(QAbstractItemView* view, const QModelIndex& index, const QString& id);
// Runs the main command; false when the list has none.
bool activate(QAbstractItemView* view, const QModelIndex& index);
// The text read for a row.
QString describe(const QAbstractItemView* view, const QModelIndex& index);

// The context-menu key or Shift+F10.
bool isMenuKey(const QKeyEvent* event);

// The profile entry's id and text.
inline constexpr char kProfileId[] = "profile";
QString profileText();

} // namespace RowActions

class QPainter;
class QStyleOptionViewItem;
class QRect;

namespace RowActions {
// Draws the frame of the current row while its list has the focus (the arrow keys move it).
void paintFocusFrame(QPainter* painter, const QStyleOptionViewItem& option, const QRect& frame, qreal radius = 8);
} // namespace RowActions
