#pragma once

#include "intervention_forms.h"
#include "ribbon_interventions_view_state.h"
#include "views/view_handles.h"
#include "widgets/notice_bar.h"

#include <QWidget>

#include <array>
#include <functional>

class ApiService;
class CardListView;
class InterventionListModel;
class QLabel;
class QStackedWidget;
class QToolButton;

// The "Rujukan & SP" tab: referrals from teachers, students' appointments, parent summonses and home
// visits, each a list of painted cards with an empty state, and the header that opens the summons and
// home-visit dialogs.
class RibbonInterventionsView : public QWidget, public InterventionsViewHandle {
    Q_OBJECT
public:
    explicit RibbonInterventionsView(ApiService& api, QWidget* parent = nullptr);

    RibbonInterventionsViewState& state() const { return *_state; }
    CardListView* list(int subTab) const { return _lists[size_t(subTab)]; }

    // The window's new case (student name and class).
    void setNewCaseHandler(std::function<void(const StudentRef&)> handler) { _newCase = std::move(handler); }

    // InterventionsViewHandle
    void openNewParentCallDialog(const StudentRef& student) override;
    void openNewHomeVisitDialog(const StudentRef& student) override;
    void filterReferralRole(const QString& role) override;
    void acceptFirstPendingReferral() override;
    void refreshReferrals() override;
    void showRecord(int subTab, int ordinal, const Json& id) override;

    void openAppointmentResponseDialog(int row);

protected:
    // The lists are read again whenever the tab comes into view: a sync the service ran by itself (the first
    // one after a login) changes them without the window asking the view to reload.
    void showEvent(QShowEvent* event) override;

signals:
    // A transient notice for the window's notice bar.
    void notice(const QString& text, NoticeBar::Kind kind, int durationMs);

private:
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildPage(int subTab, QWidget* above);
    QWidget* buildEmptyState(int subTab);
    QWidget* buildFilterBar();
    void render();
    void showSubTab(int index);
    // Asks for the profile of the student of a card; an anonymous appointment has none.
    bool hasProfile(int subTab, int row) const;
    void openProfile(int subTab, int row);
    void onCardButton(int subTab, int row, const QString& id);
    void say(const QString& text, NoticeBar::Kind kind, int durationMs);

    QCoro::Task<void> acceptReferral(Json id);
    QCoro::Task<void> markAttended(Json id);
    QCoro::Task<void> saveResponse(Json id, QString status, QString reply);
    // The red notice of a card whose record the store no longer holds.
    void sayNotFound();
    QCoro::Task<void> issueParentCall(InterventionForms::ParentCallRequest request);
    QCoro::Task<void> recordHomeVisit(InterventionForms::HomeVisitRequest request);

    ApiService& _api;
    RibbonInterventionsViewState* _state;
    std::function<void(const StudentRef&)> _newCase;
    std::array<QToolButton*, 4> _tabs{};
    std::array<InterventionListModel*, 4> _models{};
    std::array<CardListView*, 4> _lists{};
    std::array<QStackedWidget*, 4> _pageStacks{};
    QStackedWidget* _pages = nullptr;
    QWidget* _filterBar = nullptr;
    QLabel* _filterText = nullptr;
    QLabel* _referralsEmptyTitle = nullptr;
};
