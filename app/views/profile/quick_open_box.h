#pragma once

#include "services/content/student_matching.h"
#include "utils/json_util.h"

#include <QFrame>

#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class StudentMatchModel;

// The "Cari Siswa" box of Ctrl+K: a search field over the list of matching students, the same matching
// as the record dialogs' student picker. Enter or a click on a row chooses a student; Escape, or the focus
// leaving the box, closes it. A frame over the top of its parent (the main window), not a dialog.
class QuickOpenBox : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;

    explicit QuickOpenBox(QWidget* parent);

    // Shows the box over the given area of the parent with an empty search, ready for typing.
    // students: the stored student list, held (as it was) while the box is open.
    void popUp(std::shared_ptr<const Json> students, const QRect& area);
    void close();

    QLineEdit* searchField() const { return _search; }
    QListView* list() const { return _list; }

signals:
    // The student at this position of the student list the box was opened on was chosen; the box has closed.
    void studentChosen(int position, std::shared_ptr<const Json> students);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void choose(int row);
    void place();

    std::shared_ptr<const Json> _students;
    StudentIndex _index;
    StudentMatchModel* _model = nullptr;
    QLineEdit* _search = nullptr;
    QListView* _list = nullptr;
    QLabel* _empty = nullptr;
    QRect _area;
};
