#pragma once

#include "assistant_dialogs.h"
#include "case_list_model.h"
#include "ribbon_cases_view_state.h"
#include "views/view_handles.h"
#include "widgets/notice_bar.h"

#include <QElapsedTimer>
#include <QWidget>

class ApiService;
class CaseDetailPane;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

// the case, session and assistant dialogs.
class RibbonCasesView : public QWidget, public CasesViewHandle {
    Q_OBJECT
public:
    explicit RibbonCasesView(ApiService& api, QWidget* parent = nullptr);

    RibbonCasesViewState& state() { return *_state; }
    QListView* list() const { return _list; }
    CaseDetailPane* detailPane() const { return _detail; }

    // The window's handle.
    void openNewCaseDialog(const StudentRef& student) override { _state->openNewCaseDialog(student); }
    void filterByCategory(const QString& category) override { _state->filterByCategory(category); }
    void filterByStatus(const QString& status) override { _state->filterByStatus(status); }
    void selectCaseById(qint64 caseId) override { _state->selectCaseById(caseId); }
    void refreshCases() override { _state->refreshCases(); }
    void openNewSessionDialog(const CounselingCaseModel& c) { _state->openNewSessionDialog(c); }

signals:
    void noticeRequested(const QString& text, NoticeBar::Kind kind, int durationMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The list is read again whenever the tab comes into view: a sync the service ran by itself (the first
    // one after a login) changes the cases without the window asking the view to reload.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildListPane();
    void render();
    void moveSelection(int step);
    void confirmDelete();
    // Asks for the profile of the selected case's student.
    void openSelectedProfile();
    Notifier notifier();
    void showNewCaseDialog(const StudentRef& student);
    void showNewSessionDialog(const CounselingCaseModel& c);
    void showFormulation(QWidget* over, const QString& name, const QString& category, const QString& title,
                         const QString& description);
    QCoro::Task<void> saveNewCase(CaseRules::NewCaseInput input);
    QCoro::Task<void> saveSession(Json caseId, QString notes, QString sessionType);
    QCoro::Task<void> setStatus(QString status);
    QCoro::Task<void> deleteCase(Json caseId);
    // The red notice of an action whose record the store no longer holds.
    void sayNotFound();

    ApiService& _api;
    RibbonCasesViewState* _state;
    CasesListModel* _model;
    QLineEdit* _search = nullptr;
    QComboBox* _categoryFilter = nullptr;
    QComboBox* _statusFilter = nullptr;
    QComboBox* _order = nullptr;
    QStackedWidget* _listStack = nullptr;
    QListView* _list = nullptr;
    QLabel* _emptyTitle = nullptr;
    QLabel* _emptyHint = nullptr;
    CaseDetailPane* _detail = nullptr;
    // The case the detail pane shows: its place in the list and its id as stored, and the read it came from.
    std::optional<int> _shownPos;
    Json _shownId;
    quint64 _shownGeneration = 0;
    // Since a dialog of this view saved: the second click of a double click on its save button lands on
    // the list once the dialog has closed, and must not select a case.
    QElapsedTimer _savedAt;
    bool justSaved() const;
};
