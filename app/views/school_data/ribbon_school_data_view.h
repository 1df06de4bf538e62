#pragma once

#include "ribbon_school_data_view_state.h"
#include "views/view_handles.h"

#include <QAbstractButton>
#include <QWidget>

class ElidedLabel;
class ApiService;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class FigureCard;
class SubViewButton;
class EmptyListNote;
class SchoolStudentListModel;
class SchoolScheduleListModel;
class StudentRowDelegate;

// The "Data Sekolah" tab: a read-only browser of the students and the lesson schedule as last synced.
// The three buttons of a student row hand the student's name and class to the main window, which opens
// the new-case, record-point or summons dialog on its tab.
class RibbonSchoolDataView : public QWidget, public SchoolDataViewHandle {
    Q_OBJECT
public:
    explicit RibbonSchoolDataView(ApiService& api, QWidget* parent = nullptr);

    RibbonSchoolDataViewState& state() { return _state; }

    // SchoolDataViewHandle
    void switchSubView(const QString& which) override;
    void filterClass(const QString& className) override;
    // Reads the local data again and redraws.
    void refreshData() override;

signals:
    void newCaseRequested(const QString& studentName, const QString& studentClass);
    void newViolationRequested(const QString& studentName, const QString& studentClass);
    void newParentCallRequested(const QString& studentName, const QString& studentClass);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildStudentsPage();
    QWidget* buildSchedulesPage();
    void onDataChanged();
    void showSubView();
    void showStudents();
    void showSchedules();
    void studentAction(int listRow, int action);

    ApiService& _api;
    RibbonSchoolDataViewState _state;
    // A change notification arrived while the tab was hidden: read again when it shows.
    bool _stale = false;

    SubViewButton* _studentsButton = nullptr;
    SubViewButton* _schedulesButton = nullptr;
    ElidedLabel* _schoolTitle = nullptr;
    QStackedWidget* _pages = nullptr;

    FigureCard* _totalCard = nullptr;
    FigureCard* _maleCard = nullptr;
    FigureCard* _femaleCard = nullptr;
    FigureCard* _classCard = nullptr;
    QLineEdit* _studentSearch = nullptr;
    QComboBox* _studentClass = nullptr;
    QComboBox* _gender = nullptr;
    QLabel* _shownCount = nullptr;
    QStackedWidget* _studentStack = nullptr;
    QListView* _studentList = nullptr;
    EmptyListNote* _studentsEmpty = nullptr;
    SchoolStudentListModel* _studentModel = nullptr;
    StudentRowDelegate* _studentDelegate = nullptr;

    QButtonGroup* _dayChips = nullptr;
    QLineEdit* _scheduleSearch = nullptr;
    QComboBox* _scheduleClass = nullptr;
    QStackedWidget* _scheduleStack = nullptr;
    QListView* _scheduleList = nullptr;
    EmptyListNote* _schedulesEmpty = nullptr;
    SchoolScheduleListModel* _scheduleModel = nullptr;
};

// A sub-view button of the header: symbol, label and a badge with a count; filled purple when active.
class SubViewButton : public QAbstractButton {
    Q_OBJECT
public:
    SubViewButton(const QString& objectName, const QString& icon, const QString& label, QWidget* parent);
    void setBadge(int count);
    QString label() const { return _label; }
    QString badgeText() const { return _badge; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString _icon;
    // Kept apart from QAbstractButton's text, which would take the "&" of the label as a mnemonic.
    QString _label;
    QString _badge = QStringLiteral("0");
    bool _hover = false;
};

// A figure card: title, large figure and the line under it.
class FigureCard : public QWidget {
    Q_OBJECT
public:
    FigureCard(const QString& objectName, const QString& icon, const QColor& color, const QString& title, QWidget* parent);
    void setFigure(int figure, const QString& line);
    QString figureText() const { return _figure; }
    QString line() const { return _line; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
    QColor _color;
    QString _title;
    QString _figure = QStringLiteral("0");
    QString _line;
};

// What a list shows when no row is there: a large symbol and one or two lines.
class EmptyListNote : public QWidget {
    Q_OBJECT
public:
    EmptyListNote(const QString& objectName, const QString& icon, QWidget* parent);
    // The first line and an optional second one.
    void setLines(const QStringList& lines);
    QString text() const;

private:
    QLabel* _first;
    QLabel* _second;
};
