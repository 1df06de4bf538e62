#pragma once

#include "views/profile/student_profile.h"
#include "views/view_handles.h"
#include "widgets/notice_bar.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class ApiService;
class ElidedLabel;
class OfficeRibbonBar;
class QLabel;
class QStackedWidget;
class QDialog;
class QPushButton;
class QuickOpenBox;
class RibbonHomeView;
class StudentProfilePanel;

// The workspace shown while a counselor is logged in: ribbon, the seven tab views, status bar, shortcuts,
// notices and the commands of the ribbon.
class MainCounselorWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainCounselorWindow(ApiService& api, QWidget* parent = nullptr);

    int selectedTab() const { return _selectedTab; }
    NoticeBar* noticeBar() const { return _notice; }
    OfficeRibbonBar* ribbon() const { return _ribbon; }
    // The view of a tab; one whose tab has not been shown yet is made now.
    QWidget* viewAt(int index);

    // Commands of the ribbon, the shortcuts and the views.
    void _onTabChanged(int index);
    // quickSave: the quick-save notice stands for the progress, and the result follows it once it has been read.
    QCoro::Task<void> _handleSync(bool quickSave = false);
    void _handleQuickSave();
    void _handleUndo();
    void _handleRedo();
    void _onRefresh();
    void _handleLogout();
    void _handleClearLocalDatabase();
    void _handleNewCase(const StudentRef& student = {});
    void _handleNewSession();
    void _handleNewViolation(const StudentRef& student = {});
    void _handleNewReward(const StudentRef& student = {});
    void _handleNewParentCall(const StudentRef& student = {});
    void _handleNewHomeVisit(const StudentRef& student = {});
    void _handlePrintDocument();
    void _onNavigate(int tab, const QVariant& parameter = {});
    void _openSettingsDialog();
    void _refreshAllViews();

    // The "Cari Siswa" box of Ctrl+K, and the student profile over the work area.
    void openQuickSearch();
    void openProfile(const StudentProfile::StudentKey& key);
    // Hides the profile (another tab is shown); the status bar's button brings it back.
    void parkProfile();
    void returnToProfile();
    void closeProfile();
    // Shows a timeline entry's record in the tab it lives in.
    void openProfileEntry(const StudentProfile::Entry& entry);
    StudentProfilePanel* profilePanel() const { return _profile; }
    QuickOpenBox* quickOpenBox() const { return _quickOpen; }

    // Transient notice at the bottom of the window.
    void showNotice(const QString& text, NoticeBar::Kind kind, int durationMs, bool spinner = false);

    // The views of tabs 1-6 register their handles as they are built, the first time their tab is shown.
    void setSchoolDataView(SchoolDataViewHandle* view) { _schoolDataView = view; }
    void setCasesView(CasesViewHandle* view) { _casesView = view; }
    void setDisciplineView(DisciplineViewHandle* view) { _disciplineView = view; }
    void setInterventionsView(InterventionsViewHandle* view) { _interventionsView = view; }
    void setCareerAssessmentView(CareerAssessmentViewHandle* view) { _careerView = view; }
    void setReportsView(ReportsViewHandle* view) { _reportsView = view; }

signals:
    void tabSwitched(int index);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kTabCount = 7;
    QWidget* buildStatusBar();
    QWidget* ensureView(int index);
    QWidget* makeView(int index);
    QWidget* pageHost(int index) const; // where the view of a tab lives
    void addPage();
    void setPageView(int index, QWidget* view);
    // A view's notices are shown in the window's bar.
    template <typename View>
    void forwardNotices(View* view, void (View::*signal)(const QString&, NoticeBar::Kind, int))
    {
        connect(view, signal, this,
                [this](const QString& text, NoticeBar::Kind kind, int ms) { showNotice(text, kind, ms); });
    }
    void redraw();
    // Selects a tab, then after the next frame calls the operation on the tab's view (when it exists).
    template <typename Handle> void showTabThen(int tab, Handle* const& handle, std::function<void(Handle&)> op);
    QCoro::Task<void> clearDatabase();
    StudentProfilePanel* ensureProfile();
    void placeProfile();

    ApiService& _api;
    int _selectedTab = 0;
    OfficeRibbonBar* _ribbon = nullptr;
    QStackedWidget* _views = nullptr;
    RibbonHomeView* _home = nullptr;
    NoticeBar* _notice = nullptr;
    QLabel* _onlineIcon = nullptr;
    QLabel* _onlineText = nullptr;
    QLabel* _pendingBadge = nullptr;
    QWidget* _pendingSeparator = nullptr;
    ElidedLabel* _serverText = nullptr;
    // Made on first use: most sessions never open them, and the start stays quick.
    StudentProfilePanel* _profile = nullptr;
    QuickOpenBox* _quickOpen = nullptr;
    QPushButton* _statusLink = nullptr;
    QPushButton* _profileReturn = nullptr;
    QWidget* _profileReturnSeparator = nullptr;

    SchoolDataViewHandle* _schoolDataView = nullptr;
    CasesViewHandle* _casesView = nullptr;
    DisciplineViewHandle* _disciplineView = nullptr;
    InterventionsViewHandle* _interventionsView = nullptr;
    CareerAssessmentViewHandle* _careerView = nullptr;
    ReportsViewHandle* _reportsView = nullptr;
};
