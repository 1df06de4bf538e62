#pragma once

#include "services/content/student_matching.h"
#include "utils/json_util.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QStyledItemDelegate;

// The rows of the picker's drop-down: the students offered for the current query, each with the texts
// it shows and its position in the student list.
class StudentMatchModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NisRole = Qt::UserRole + 1, // "NIS: " + nis
        ClassRole,                  // class_name, "-" when missing
        FemaleRole,                 // bool: the avatar is pink
        PositionRole,               // int: position of the student in the list
    };

    explicit StudentMatchModel(QObject* parent = nullptr);

    // Shows the students at these positions of the list; nothing happens when they are the rows shown.
    void setMatches(const Json& students, const std::vector<int>& positions);
    int positionAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        int position;
        StudentMatching::StudentRowText text;
    };
    std::vector<Row> _rows;
};

// Paints a row of a StudentMatchModel as the picker's drop-down does: avatar, name over NIS, class tag.
QStyledItemDelegate* makeStudentRowDelegate(QObject* parent);

// The student picker of the record dialogs: a searchable name field with a drop-down of matching
// students, and a free class field. Choosing a student fills both fields and emits studentSelected.
//
// The picker owns its two fields; the dialog fills them before showing the picker (nameEdit()->setText)
// and reads them when it saves. The drop-down is a frameless child of the top-level window, raised above
// the dialog's other widgets; it never takes the keyboard focus, so typing goes on in the name field
// (Up/Down move the highlight, Enter chooses it, Escape closes the list).
class StudentSelectorField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClassFieldWidth = 120;
    static constexpr int kDropDownWidth = 380;
    static constexpr int kDropDownMaxHeight = 250;

    // students: the student records of the local database as the dialog opens, the store's shared
    // read-only snapshot (OfflineStore::snapshot), which the picker keeps instead of a copy.
    explicit StudentSelectorField(std::shared_ptr<const Json> students, QWidget* parent = nullptr);
    explicit StudentSelectorField(Json students = Json::array(), QWidget* parent = nullptr);
    ~StudentSelectorField() override;

    void setStudents(std::shared_ptr<const Json> students);
    void setStudents(Json students);
    const Json& students() const { return *_students; }

    QLineEdit* nameEdit() const { return _nameEdit; }
    QLineEdit* classEdit() const { return _classEdit; }
    // The drop-down (its list view is a child named "studentDropDownList").
    QFrame* dropDown() const { return _dropDown; }
    bool isDropDownShown() const;

signals:
    // A student was chosen; the record is the whole student record map.
    void studentSelected(const Json& record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildDropDown();
    void refreshMatches();
    void updateDropDown();
    void placeDropDown();
    void hideDropDown();
    bool handleKey(int key);
    void moveHighlight(int step);
    void choose(int row);
    void clearFields();
    void watchAncestors();

    std::shared_ptr<const Json> _students = std::make_shared<const Json>(Json::array());
    std::shared_ptr<const StudentIndex> _index = std::make_shared<const StudentIndex>();
    StudentMatchModel* _model = nullptr;
    QLabel* _countLabel = nullptr;
    QLineEdit* _nameEdit = nullptr;
    QLineEdit* _classEdit = nullptr;
    QAction* _clearAction = nullptr;
    // Parented to the top-level window while shown; deleted with the picker.
    QPointer<QFrame> _dropDown;
    QListView* _list = nullptr;
    // Closed by a choice or Escape; opens again when the user types, presses Up/Down or refocuses.
    bool _dismissed = false;
};
