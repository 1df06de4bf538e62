#pragma once

#include <QtGlobal>

#include <initializer_list>

class QAbstractButton;
class QDialog;
class QPushButton;
class QScrollArea;
class QWidget;

// What every dialog does for the keyboard: one main button that Enter presses, buttons beside an editor
// that a click does not take the focus to, a tab order that follows the form, and a height that never
// passes the screen.
namespace DialogKeys {

// `main` becomes the dialog's default button: Enter in a single-line field presses it. Every other push
// button of the dialog loses autoDefault, so focus resting on it (after a click or Tab) never moves Enter
// to it.
void setMainButton(QDialog* dialog, QPushButton* main);

// For a question that destroys something: the dialog opens with the focus on its safe button, which is
// also the default, so Enter (or a space) cancels. The other buttons lose autoDefault.
void setSafeButton(QDialog* dialog, QPushButton* safe);

// Buttons that act beside an editor (chips, toolbar and copy buttons, the assistant): a click leaves the
// focus where it is; Tab still reaches them.
void keepFocusOnClick(std::initializer_list<QAbstractButton*> buttons);
void keepFocusOnClick(QAbstractButton* button);

// A scroll area or frame whose blank parts must not take the focus from the field being edited.
void noFocusOnBlank(QWidget* area);

// The tab order, in the order given (top to bottom, left to right).
void setTabOrder(std::initializer_list<QWidget*> chain);

// A part made after its window was (a page made on first use) joins the window's focus chain at its
// end, behind everything else. Moves the part's widgets that Tab reaches, in their order, to just after
// the last other such widget of `owner`; `part` lies inside `owner`.
void placeLatePart(QWidget* owner, QWidget* part);

// The height the dialog may take on its screen (or the screen of the window it belongs to): the screen's
// available geometry less room for the window frame.
int availableHeight(const QWidget* dialog);

// Sizes a dialog whose fields sit in `area` to show them whole when they fit, else as much as the screen
// allows (and never more than the window it is opened over); what does not fit scrolls, the title and
// the buttons stay in view.
void fitHeight(QDialog* dialog, QScrollArea* area);

// For a dialog without a scroll area: a dialog taller than the screen is limited to it.
void capHeight(QDialog* dialog);

// A shown dialog that has grown (a draft letter, a notice line) is moved back inside its screen's available
// area, so nothing of it hangs below the screen.
void keepOnScreen(QWidget* dialog);

} // namespace DialogKeys
