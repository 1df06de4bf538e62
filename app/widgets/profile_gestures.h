#pragma once

#include <QModelIndex>
#include <QPoint>

#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QWidget;

// Opening a student's profile from the rows or cards of a list, the same way in every view:
// - Ctrl+Return (or Ctrl+Enter) on the focused list opens the profile of its current row (the first row
//   when none is current yet);
// - a double click on a row opens it, where the view leaves double clicks to it;
// - the row menu (right click, context-menu key, Shift+F10; see RowActions) ends with "Profil Siswa".
// The view says what opening a row means (it hands the row's record to ProfileRequests).
namespace ProfileGestures {

using Open = std::function<void(const QModelIndex& index)>;
// Whether a double click at this point of a row (viewport coordinates) opens the profile; a view leaves
// out the buttons painted on its rows.
using DoubleClickAt = std::function<bool(const QModelIndex& index, const QPoint& pos)>;

struct Options {
    bool doubleClick = true;
    DoubleClickAt doubleClickAt; // empty: anywhere on the row
    bool contextMenu = true;
    // Whether a row has a profile to open (a card that keeps its student's name secret has none); empty:
    // every row.
    std::function<bool(const QModelIndex& index)> hasProfile;
};

// Watches the view and its viewport; everything it adds ends with the view.
void attach(QAbstractItemView* view, Open open, Options options = {});

// Ctrl+Return or Ctrl+Enter.
bool isOpenKey(const QKeyEvent* event);

} // namespace ProfileGestures
