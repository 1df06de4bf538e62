#pragma once

#include <QComboBox>

#include <functional>
#include <vector>

class QAbstractItemView;
class QCompleter;
class OfferedRowsModel;

// A drop-down of students that can be searched by typing. The mouse opens the whole list and picks from it
// as from any drop-down. Typing into the box offers the rows whose student matches the text (the matcher
// decides which, with the record dialogs' picker rule); Up/Down move through them, Enter or a click chooses
// one, Escape gives the box back the student chosen before. A text that matches nothing never changes the
// choice, and leaving the box, or Enter over such a text, shows the chosen student's label again.
//
// Without a typed text the keys act as in any drop-down (Up/Down step through the list, Space opens it),
// and Enter and Escape go on to the window: a dialog saves or closes as before.
class StudentFilterCombo : public QComboBox {
    Q_OBJECT
public:
    // The rows of the box's model offered for a typed text, in the order to show them.
    using Matcher = std::function<std::vector<int>(const QString& text)>;

    explicit StudentFilterCombo(QWidget* parent = nullptr);

    void setMatcher(Matcher matcher) { _matcher = std::move(matcher); }

    // The list of offered students, shown under the box while typing (its model's rows are the offered rows).
    QAbstractItemView* offeredList() const;
    // The row of the box's model that an offered row stands for, -1 when there is none.
    int offeredRow(int row) const;
    int offeredCount() const;
    // True while the box shows a typed text rather than the chosen student's label.
    bool isFiltering() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The keys of the open list of offered students; false when the list is closed or the key is not its.
    bool offeredKey(QKeyEvent* event);
    void offer(const QString& text);
    void hideOffered();
    void chooseOffered(int row);
    void restoreLabel();
    // A click on the label (not on a typed text) opens the whole list; true when it did.
    bool openOnClick(QMouseEvent* event);
    QString chosenLabel() const;

    Matcher _matcher;
    OfferedRowsModel* _offered = nullptr;
    QCompleter* _completer = nullptr;
};
