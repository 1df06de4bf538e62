#pragma once

#include "ribbon_discipline_view_state.h"
#include "views/view_handles.h"
#include "widgets/notice_bar.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

class ApiService;
class QAbstractButton;
class QLabel;
class QLineEdit;
class PointHistoryDialog;
class QListView;
class QStackedWidget;
class QToolButton;
class RadarCardDelegate;
class RadarListModel;
class RecordPointDialog;
class RuleListModel;

// The "Kedisiplinan & Poin" tab: the at-risk radar, the rule catalog and the sanctions matrix, and the
// record-point dialog. Re-reads the at-risk collection on every change notification of the service.
class RibbonDisciplineView : public QWidget, public DisciplineViewHandle {
    Q_OBJECT
public:
    explicit RibbonDisciplineView(ApiService& api, QWidget* parent = nullptr);

    RibbonDisciplineViewState& state() { return _state; }

    // DisciplineViewHandle
    void openRecordPointDialog(bool reward, const StudentRef& student) override;
    void filterRuleCategory(const QString& category) override;
    void filterBySanctionStage(int points) override;
    void showNearThreshold() override;
    void showPointHistory(const QString& name, const QString& className, const Json& studentId,
                          const QString& pendingId) override;
    void refreshData() override;

    // The record-point dialog while it is open.
    RecordPointDialog* recordPointDialog() const;
    // The point history of a radar card's student while it is open.
    PointHistoryDialog* pointHistoryDialog() const;
    // Opens the point history of the student on a radar card.
    void openPointHistory(int row);
    QListView* radarList() const { return _radarList; }
    // Where a card's button is, in the radar list's viewport (tests click it).
    QRect radarButtonRect(int row, int button) const;

    // Saves a point the dialog handed on; shows the saved notice and redraws when the service took it.
    QCoro::Task<void> savePoint(DisciplineRules::PointToSave point);
    void openPointDialog(bool reward, const StudentRef& student, Json storedStudentId);

signals:
    // Actions on one student that other tabs carry out; the window connects them.
    void newParentCallRequested(const StudentRef& student);
    void newCaseRequested(const StudentRef& student);
    void noticeRequested(const QString& text, NoticeBar::Kind kind, int durationMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildRadarPage();
    QWidget* buildCatalogPage();
    QWidget* buildMatrixPage();
    void showSubTab(int index);
    void renderRadar();
    void renderRules();
    void radarButtonClicked(int row, int button);
    // Asks for the profile of the student on a radar card.
    void openProfile(int row);

    ApiService& _api;
    RibbonDisciplineViewState _state;
    QList<QAbstractButton*> _tabButtons;
    QStackedWidget* _pages = nullptr;

    QWidget* _chip = nullptr;
    QLabel* _chipText = nullptr;
    QToolButton* _nearChip = nullptr;
    QLineEdit* _search = nullptr;
    QStackedWidget* _radarStack = nullptr;
    QListView* _radarList = nullptr;
    RadarListModel* _radarModel = nullptr;
    RadarCardDelegate* _radarDelegate = nullptr;
    QLabel* _emptyTitle = nullptr;
    QLabel* _emptyHint = nullptr;

    QWidget* _categoryBar = nullptr;
    QLabel* _categoryText = nullptr;
    QListView* _ruleList = nullptr;
    RuleListModel* _ruleModel = nullptr;

    QPointer<RecordPointDialog> _dialog;
    QPointer<PointHistoryDialog> _history;
    // The at-risk list the radar was last drawn from (the store's shared snapshot); cards find their
    // record by position.
    std::shared_ptr<const Json> _atRisk = std::make_shared<const Json>(Json::array());
    // What it was drawn from besides: the revisions of the lists the warnings read, the day and the
    // warning settings. A notification that leaves these as they were redraws nothing.
    std::vector<qint64> _readFrom;
};
