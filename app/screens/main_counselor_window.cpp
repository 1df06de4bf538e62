/*
 * Builds the counselor's workspace: a ribbon, a stack of scrollable tab pages, a status bar and a
 * student profile laid over the pages. Commands that act inside a tab share one path: a signal,
 * shortcut or profile entry reaches a handler, showTabThen switches the tab and makes its view if
 * needed, and the operation runs on that view one event loop turn later. Switching tabs parks an
 * open profile, which the status bar then offers again. Service changes arrive in redraw, while
 * _refreshAllViews reloads tab views that exist. Sync and wipe are coroutines that check after
 * their wait that the window still lives.
 */
#include "main_counselor_window.h"

#include "widgets/accessibility.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "views/career/ribbon_career_assessment_view.h"
#include "views/cases/ribbon_cases_view.h"
#include "views/discipline/ribbon_discipline_view.h"
#include "views/home/ribbon_home_view.h"
#include "views/interventions/ribbon_interventions_view.h"
#include "views/profile/profile_requests.h"
#include "views/profile/quick_open_box.h"
#include "views/profile/student_profile_panel.h"
#include "views/reports/ribbon_reports_view.h"
#include "views/school_data/ribbon_school_data_view.h"
#include "widgets/backup_panel.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/elided_label.h"
#include "widgets/icons.h"
#include "widgets/office_ribbon_bar.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Also handed to the notice bar as its bottom margin, so the two stay in step when the height
// changes.
constexpr int kStatusBarHeight = 26;
// How long the quick save notice stays up, and also the time _handleSync(true) leaves it before
// putting the result in its place.
constexpr int kQuickSaveNoticeMs = 1000;

// A thin vertical divider owned by the given parent. The caller keeps the pointer where the
// divider has to be hidden together with the item beside it.
QFrame* statusRule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedSize(1, 14);
    line->setStyleSheet(QStringLiteral("background: #CBD5E1;"));
    return line;
}

// Built from the same constants as the preset chips of the settings dialog, so the placeholder and
// the chips cannot drift apart.
QString localApiHint()
{
    return QString::fromLatin1(ApiService::kOnlineApiUrl) + QStringLiteral(" atau ") +
           QString::fromLatin1(ApiService::kLocalApiUrl);
}
} // namespace

// The order of steps matters. The pages must exist before pageHost(0) is asked for, the home view
// is placed before the status bar exists so that setPageView leaves the focus chain alone, and
// redraw comes last because it uses the ribbon, the home view and the status bar labels without
// testing them.
MainCounselorWindow::MainCounselorWindow(ApiService& api, QWidget* parent) : QWidget(parent), _api(api)
{
    setObjectName(QStringLiteral("mainCounselorWindow"));
    Accessibility::nameIconButtonsFromTooltips();
    setFocusPolicy(Qt::StrongFocus);
    // A subclass of QWidget does not paint the background from its style sheet unless this
    // attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#mainCounselorWindow { background: %1; }").arg(Theme::page.name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _ribbon = new OfficeRibbonBar(api, this);
    layout->addWidget(_ribbon);

    _views = new QStackedWidget(this);
    _views->setObjectName(QStringLiteral("workArea"));
    // One page per ribbon tab, in tab order. The dashboard is made now; the view of another tab is made the
    // first time the tab is shown (ensureView): a counselor who opens one or two tabs does not pay for the
    // widgets and rows of the other five, at start or in memory.
    for (int tab = 0; tab < kTabCount; ++tab)
        addPage();
    _home = new RibbonHomeView(api, pageHost(0));
    setPageView(0, _home);

    layout->addWidget(_views, 1);
    layout->addWidget(buildStatusBar());

    // Made after the work area and the status bar, so it lies above them in the stacking order.
    // returnToProfile has to raise it again once the profile covers the work area.
    _notice = new NoticeBar(this);
    _notice->setBottomMargin(kStatusBarHeight);

    // Ribbon commands.
    auto* r = _ribbon;
    connect(r, &OfficeRibbonBar::tabChanged, this, &MainCounselorWindow::_onTabChanged);
    // Handlers called through a lambda here have a parameter with a default value. A connection to
    // a member function pointer cannot use defaults, so the lambda makes the call that fills it
    // in.
    connect(r, &OfficeRibbonBar::sync, this, [this] { _handleSync(); });
    connect(r, &OfficeRibbonBar::refreshRequested, this, &MainCounselorWindow::_onRefresh);
    connect(r, &OfficeRibbonBar::logout, this, &MainCounselorWindow::_handleLogout);
    connect(r, &OfficeRibbonBar::clearLocalDatabase, this, &MainCounselorWindow::_handleClearLocalDatabase);
    connect(r, &OfficeRibbonBar::quickSave, this, &MainCounselorWindow::_handleQuickSave);
    connect(r, &OfficeRibbonBar::undo, this, &MainCounselorWindow::_handleUndo);
    connect(r, &OfficeRibbonBar::redo, this, &MainCounselorWindow::_handleRedo);
    connect(r, &OfficeRibbonBar::newCase, this, [this] { _handleNewCase(); });
    connect(r, &OfficeRibbonBar::newSession, this, &MainCounselorWindow::_handleNewSession);
    connect(r, &OfficeRibbonBar::newViolation, this, [this] { _handleNewViolation(); });
    connect(r, &OfficeRibbonBar::newReward, this, [this] { _handleNewReward(); });
    connect(r, &OfficeRibbonBar::newParentCall, this, [this] { _handleNewParentCall(); });
    connect(r, &OfficeRibbonBar::newHomeVisit, this, [this] { _handleNewHomeVisit(); });
    connect(r, &OfficeRibbonBar::printDocument, this, &MainCounselorWindow::_handlePrintDocument);
    // The filter text is captured by value, because showTabThen runs the operation after this
    // handler has returned and the reference t may then be gone.
    connect(r, &OfficeRibbonBar::caseCategoryFilter, this, [this](const QString& t) {
        showTabThen<CasesViewHandle>(2, _casesView, [t](CasesViewHandle& v) { v.filterByCategory(t); });
    });
    connect(r, &OfficeRibbonBar::caseStatusFilter, this, [this](const QString& t) {
        showTabThen<CasesViewHandle>(2, _casesView, [t](CasesViewHandle& v) { v.filterByStatus(t); });
    });
    connect(r, &OfficeRibbonBar::ruleCategoryFilter, this, [this](const QString& t) {
        showTabThen<DisciplineViewHandle>(3, _disciplineView, [t](DisciplineViewHandle& v) { v.filterRuleCategory(t); });
    });
    connect(r, &OfficeRibbonBar::sanctionStageFilter, this, [this](int points) {
        showTabThen<DisciplineViewHandle>(3, _disciplineView,
                                          [points](DisciplineViewHandle& v) { v.filterBySanctionStage(points); });
    });
    connect(r, &OfficeRibbonBar::referralRoleFilter, this, [this](const QString& t) {
        showTabThen<InterventionsViewHandle>(4, _interventionsView,
                                             [t](InterventionsViewHandle& v) { v.filterReferralRole(t); });
    });
    connect(r, &OfficeRibbonBar::acceptReferral, this, [this] {
        showTabThen<InterventionsViewHandle>(4, _interventionsView,
                                             [](InterventionsViewHandle& v) { v.acceptFirstPendingReferral(); });
    });
    connect(r, &OfficeRibbonBar::documentTemplate, this, [this](const QString& key) {
        showTabThen<ReportsViewHandle>(6, _reportsView, [key](ReportsViewHandle& v) { v.setTemplate(key); });
    });
    connect(r, &OfficeRibbonBar::exportPdf, this, [this] {
        showTabThen<ReportsViewHandle>(6, _reportsView, [](ReportsViewHandle& v) { v.triggerExportPdf(); });
    });
    connect(r, &OfficeRibbonBar::exportCsv, this, [this] {
        showTabThen<ReportsViewHandle>(6, _reportsView, [](ReportsViewHandle& v) { v.triggerExportExcelCsv(); });
    });
    connect(r, &OfficeRibbonBar::showStudents, this, [this] {
        showTabThen<SchoolDataViewHandle>(1, _schoolDataView,
                                          [](SchoolDataViewHandle& v) { v.switchSubView(QStringLiteral("students")); });
    });
    connect(r, &OfficeRibbonBar::showSchedules, this, [this] {
        showTabThen<SchoolDataViewHandle>(1, _schoolDataView,
                                          [](SchoolDataViewHandle& v) { v.switchSubView(QStringLiteral("schedules")); });
    });
    connect(r, &OfficeRibbonBar::classFilter, this, [this](const QString& c) {
        showTabThen<SchoolDataViewHandle>(1, _schoolDataView, [c](SchoolDataViewHandle& v) { v.filterClass(c); });
    });
    connect(r, &OfficeRibbonBar::openAssessmentForm, this, [this] {
        showTabThen<CareerAssessmentViewHandle>(5, _careerView,
                                                [](CareerAssessmentViewHandle& v) { v.openDiagnosticFormDialog(); });
    });
    // These signals differ only in the sub tab they open, so the table pairs each with its index:
    // showTracerStudy, for instance, ends in switchSubTab(2) on tab 5. A further sub tab needs one
    // more row and no new connect call.
    const std::pair<void (OfficeRibbonBar::*)(), int> subTabs[] = {{&OfficeRibbonBar::showVak, 0},
                                                                   {&OfficeRibbonBar::showRiasec, 1},
                                                                   {&OfficeRibbonBar::showTracerStudy, 2},
                                                                   {&OfficeRibbonBar::showCareerCounseling, 3}};
    for (const auto& [signal, index] : subTabs) {
        // A plain copy for the lambda: index refers into the local array, which is gone by the
        // time a signal arrives.
        const int sub = index;
        connect(r, signal, this, [this, sub] {
            showTabThen<CareerAssessmentViewHandle>(5, _careerView,
                                                    [sub](CareerAssessmentViewHandle& v) { v.switchSubTab(sub); });
        });
    }

    // Home view callbacks.
    connect(_home, &RibbonHomeView::newCaseRequested, this, [this] { _handleNewCase(); });
    connect(_home, &RibbonHomeView::newViolationRequested, this, [this] { _handleNewViolation(); });
    connect(_home, &RibbonHomeView::navigate, this, &MainCounselorWindow::_onNavigate);

    // Shortcuts work wherever the focus is inside the window.
    auto shortcut = [this](const char* keys, std::function<void()> action) {
        auto* s = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, std::move(action));
    };
    shortcut("Ctrl+S", [this] { _handleSync(); });
    shortcut("Ctrl+N", [this] { _handleNewCase(); });
    shortcut("Ctrl+P", [this] { _handlePrintDocument(); });
    shortcut("Ctrl+K", [this] { openQuickSearch(); });
    // A text field takes Ctrl+K for itself on some systems (delete to the end of the line); the student
    // search must open from anywhere in the workspace.
    qApp->installEventFilter(this);
    // The requests come through one shared instance, so code that asks for a profile needs no
    // pointer to this window.
    connect(&ProfileRequests::instance(), &ProfileRequests::openRequested, this, &MainCounselorWindow::openProfile);
    // Resizes and moves of the work area are seen in eventFilter, which lays the profile over it
    // again.
    _views->installEventFilter(this);

    connect(&api, &ApiService::changed, this, &MainCounselorWindow::redraw);
    // The first fill is done by hand, since the connection above reacts only to later changes.
    redraw();
}

// Makes the view on demand just as a tab switch does, but without bringing its page to the front.
// An index outside the stack gives null.
QWidget* MainCounselorWindow::viewAt(int index)
{
    return ensureView(index);
}

// QStackedWidget::widget gives null for an index out of range and the cast passes that on, so the
// caller gets null as well. A page that already holds a view returns it unchanged, which is why
// index 0, filled in the constructor, does not go on to makeView.
QWidget* MainCounselorWindow::ensureView(int index)
{
    auto* page = qobject_cast<QScrollArea*>(_views->widget(index));
    if (!page)
        return nullptr;
    if (!page->widget())
        setPageView(index, makeView(index));
    return page->widget();
}

// The index must belong to an existing page: the cast is unchecked and the result is used at once.
// The viewport is the parent QScrollArea gives its content, so a view made with it as parent is
// not moved again by setWidget.
QWidget* MainCounselorWindow::pageHost(int index) const
{
    return static_cast<QScrollArea*>(_views->widget(index))->viewport();
}

// Makes the view of one tab, registers it with the window so that later commands can reach it, and
// connects its requests to the same handlers the ribbon uses. The view is not yet set into its
// scroll area; ensureView does that next through setPageView. An index without a case of its own
// ends in the default branch as the reports view, so a new tab needs its own case.
QWidget* MainCounselorWindow::makeView(int index)
{
    ApiService& api = _api;
    // Made straight inside its page: a view made elsewhere and then moved there is styled a second time,
    // every one of its widgets.
    QWidget* host = pageHost(index);
    switch (index) {
    case 1: {
        auto* schoolData = new RibbonSchoolDataView(api, host);
        setSchoolDataView(schoolData);
        connect(schoolData, &RibbonSchoolDataView::newCaseRequested, this,
                [this](const QString& name, const QString& cls) {
                    // This signal brings only a name and a class, so the third part of the
                    // reference is left without a value.
                    _handleNewCase({name, cls, std::nullopt});
                });
        connect(schoolData, &RibbonSchoolDataView::newViolationRequested, this,
                [this](const QString& name, const QString& cls) {
                    _handleNewViolation({name, cls, std::nullopt});
                });
        connect(schoolData, &RibbonSchoolDataView::newParentCallRequested, this,
                [this](const QString& name, const QString& cls) {
                    _handleNewParentCall({name, cls, std::nullopt});
                });
        return schoolData;
    }
    case 2: {
        auto* cases = new RibbonCasesView(api, host);
        setCasesView(cases);
        forwardNotices(cases, &RibbonCasesView::noticeRequested);
        return cases;
    }
    case 3: {
        auto* discipline = new RibbonDisciplineView(api, host);
        setDisciplineView(discipline);
        // Requests from this view lead to other tabs: a parent call opens its dialog on tab 4, a
        // new case on tab 2. The student is passed on unchanged.
        connect(discipline, &RibbonDisciplineView::newParentCallRequested, this,
                [this](const StudentRef& s) { _handleNewParentCall(s); });
        connect(discipline, &RibbonDisciplineView::newCaseRequested, this,
                [this](const StudentRef& s) { _handleNewCase(s); });
        forwardNotices(discipline, &RibbonDisciplineView::noticeRequested);
        return discipline;
    }
    case 4: {
        auto* interventions = new RibbonInterventionsView(api, host);
        setInterventionsView(interventions);
        // A stored callback and not a connection, so Qt does not cut it when the window goes. It
        // relies on the view living inside this window and not outliving it.
        interventions->setNewCaseHandler([this](const StudentRef& student) { _handleNewCase(student); });
        forwardNotices(interventions, &RibbonInterventionsView::notice);
        return interventions;
    }
    case 5: {
        auto* career = new RibbonCareerAssessmentView(api, host);
        setCareerAssessmentView(career);
        forwardNotices(career, &RibbonCareerAssessmentView::noticeRequested);
        return career;
    }
    default: {
        auto* reports = new RibbonReportsView(api, host);
        setReportsView(reports);
        return reports;
    }
    }
}

// Appends one empty page, whose position in the stack is its tab index. The number of pages added
// is also the limit _onTabChanged checks an index against.
void MainCounselorWindow::addPage()
{
    // A view gets the whole work area; where the screen is smaller than the view can shrink to (a laptop
    // at 125%), the view keeps its least size and the work area scrolls, so no button is out of reach
    // and the window never has to grow past the screen.
    auto* page = new QScrollArea(_views);
    // count() is read before addWidget, so the first page is named workAreaPage0 and the number in
    // each name is the tab index. The style rule below selects by this name and so leaves scroll
    // areas inside a view untouched.
    page->setObjectName(QStringLiteral("workAreaPage%1").arg(_views->count()));
    page->setFrameShape(QFrame::NoFrame);
    page->setFocusPolicy(Qt::NoFocus); // a click on a blank part of a view leaves the focus in its field
    page->setWidgetResizable(true);
    page->setStyleSheet(QStringLiteral("QScrollArea#%1 { background: transparent; }").arg(page->objectName()));
    page->viewport()->setAutoFillBackground(false);
    _views->addWidget(page);
}

// Hands the view to its page, which owns it from then on, and mends the Tab order for a view made
// after the start. A QScrollArea deletes the widget it held before, so a second call for the same
// page would destroy the earlier view while pointers to it may still be kept.
void MainCounselorWindow::setPageView(int index, QWidget* view)
{
    auto* page = static_cast<QScrollArea*>(_views->widget(index));
    // A page not shown yet has not been laid out: given the work area's size first, it does not take the
    // new view for larger than the room it has and show scroll bars for a frame.
    page->resize(_views->size());
    page->setWidget(view);
    page->viewport()->setAutoFillBackground(false);
    // A widget made after the start joins the window's focus chain at its end, behind the status bar; the
    // status bar's buttons go back behind the view, so Tab still runs ribbon, view, status bar.
    if (!_statusLink)
        return;
    // The focus chain is a ring, so the widget before the window is the last one in it. The walk
    // goes back over widgets that Tab does not stop at, such as labels, and ends at the window
    // itself if there is no Tab stop.
    QWidget* last = previousInFocusChain();
    while (last != this && !(last->focusPolicy() & Qt::TabFocus))
        last = last->previousInFocusChain();
    // When the last Tab stop lies outside the new view, the view has put none at the end of the
    // chain and there is nothing to move.
    if (last == this || !view->isAncestorOf(last))
        return;
    // Traced through: ribbon, home, link, return button, new view becomes ribbon, home, new view,
    // link, return button. Two calls are needed because setTabOrder moves its second widget behind
    // the first and leaves the others where they are.
    QWidget::setTabOrder(last, _statusLink);
    QWidget::setTabOrder(_statusLink, _profileReturn);
}

// Builds the bar and keeps pointers to the parts that change later. Their texts stay empty here:
// redraw fills the connection, pending and server parts, and parkProfile the profile button. The
// link and the profile button also mark the end of the Tab order for setPageView.
QWidget* MainCounselorWindow::buildStatusBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setFixedHeight(kStatusBarHeight);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#statusBar { background: #F1F5F9; border-top: 1px solid %1; }"
                                      "#statusBar QLabel { color: #334155; font-size: 11px; }")
                           .arg(Theme::lightGrey.name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);

    _onlineIcon = new QLabel(bar);
    _onlineText = new QLabel(bar);
    _onlineText->setObjectName(QStringLiteral("statusOnline"));
    row->addWidget(_onlineIcon);
    row->addWidget(_onlineText);
    // Kept so that redraw can hide it with the badge; a hidden badge would otherwise leave two
    // dividers side by side.
    _pendingSeparator = statusRule(bar);
    row->addWidget(_pendingSeparator);
    _pendingBadge = new QLabel(bar);
    _pendingBadge->setObjectName(QStringLiteral("statusPending"));
    _pendingBadge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 1px 8px;"
                                                " font-size: 10px; font-weight: 700;")
                                     .arg(Theme::amber.name()));
    row->addWidget(_pendingBadge);
    row->addWidget(statusRule(bar));
    // The address and the version give way (cut with "…") when the window is narrow.
    _serverText = new ElidedLabel(QString(), bar);
    _serverText->setObjectName(QStringLiteral("statusServer"));
    row->addWidget(_serverText, 1);
    row->addWidget(statusRule(bar));
    // In a button text a single & marks the mnemonic letter, so && is what shows one ampersand.
    auto* link = new QPushButton(Icons::icon(QStringLiteral("settings"), Theme::purple, 14),
                                 QStringLiteral("Status Sinkronisasi && Server"), bar);
    _statusLink = link;
    link->setObjectName(QStringLiteral("statusSettingsLink"));
    link->setCursor(Qt::PointingHandCursor);
    link->setFlat(true);
    link->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; text-decoration: underline;"
                                       " font-size: 11px; padding: 0; background: transparent; }")
                            .arg(Theme::purple.name()));
    connect(link, &QPushButton::clicked, this, &MainCounselorWindow::_openSettingsDialog);
    row->addWidget(link);
    // Divider and button start hidden and change together: parkProfile shows the pair,
    // returnToProfile and closeProfile hide it.
    _profileReturnSeparator = statusRule(bar);
    _profileReturnSeparator->hide();
    row->addWidget(_profileReturnSeparator);
    _profileReturn = new QPushButton(Icons::icon(QStringLiteral("account_circle"), Theme::purple, 14), QString(), bar);
    _profileReturn->setObjectName(QStringLiteral("statusProfileReturn"));
    _profileReturn->setToolTip(QStringLiteral("Kembali ke Profil Siswa"));
    _profileReturn->setCursor(Qt::PointingHandCursor);
    _profileReturn->setFlat(true);
    _profileReturn->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: 11px; font-weight: 600;"
                                                 " padding: 0; background: transparent; }")
                                      .arg(Theme::purple.name()));
    _profileReturn->hide();
    connect(_profileReturn, &QPushButton::clicked, this, &MainCounselorWindow::returnToProfile);
    row->addWidget(_profileReturn);
    row->addStretch(1);
    auto* version = new ElidedLabel(QStringLiteral("Tarvo Counselor Desktop v1.0.3 (Windows)"), bar);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(version);
    row->addWidget(statusRule(bar));
    auto* zoomIcon = new QLabel(bar);
    zoomIcon->setPixmap(Icons::pixmap(QStringLiteral("zoom_in"), Theme::grey, 14));
    row->addWidget(zoomIcon);
    row->addWidget(new QLabel(QStringLiteral("100%"), bar));
    return bar;
}

// Reads the whole state from the service each time and keeps no record of what changed, so it can
// be repeated freely once the window is built. It covers the status bar, the ribbon and the home
// page. The views of other tabs are reloaded by _refreshAllViews, so a caller that replaces the
// stored data, as a restored backup does, uses both.
void MainCounselorWindow::redraw()
{
    const bool online = _api.isOnline();
    _onlineIcon->setPixmap(online ? Icons::pixmap(QStringLiteral("cloud_done"), Theme::green, 15)
                                  : Icons::pixmap(QStringLiteral("cloud_off"), Theme::amber, 15));
    _onlineText->setText(online ? QStringLiteral("Online (Terhubung Cloud)") : QStringLiteral("Offline (Database Lokal PC)"));
    _onlineText->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg((online ? Theme::green : Theme::darkAmber).name()));
    const int pending = _api.pendingCount();
    // With nothing waiting, the badge and its divider disappear together; the text set below then
    // reads 0 but is not seen.
    _pendingBadge->setVisible(pending > 0);
    _pendingSeparator->setVisible(pending > 0);
    _pendingBadge->setText(QString::number(pending) + QStringLiteral(" transaksi belum diunggah"));
    _serverText->setText(QStringLiteral("Server: ") + _api.apiUrl());
    // _selectedTab is the window's own record of the current tab, so the ribbon is brought back in
    // line with it on each redraw.
    _ribbon->setSelectedTab(_selectedTab);
    _ribbon->refresh();
    _home->refresh();
}

void MainCounselorWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs each time the window is shown, after the base class. The focus goes to the window
    // itself, so none of its fields or buttons starts out with it.
    setFocus(Qt::OtherFocusReason);
}

void MainCounselorWindow::showNotice(const QString& text, NoticeBar::Kind kind, int durationMs, bool spinner)
{
    _notice->showNotice(text, kind, durationMs, spinner);
}

// ---------------------------------------------------------------------------------------------------------
// Commands

void MainCounselorWindow::_onTabChanged(int index)
{
    // An index without a page is turned away before anything changes, so _onNavigate can pass on
    // the tab it was given without checking it.
    if (index < 0 || index >= _views->count())
        return;
    // The view is made before its page comes to the front, so the page does not appear empty.
    ensureView(index);
    // The profile covers the work area and would hide the chosen tab. This runs even when the
    // index is the current one, so asking for the selected tab again also uncovers it.
    parkProfile();
    _selectedTab = index;
    _views->setCurrentIndex(index);
    _ribbon->setSelectedTab(index);
    // Sent last, so that a receiver finds the view made and both the stack and the ribbon
    // switched.
    emit tabSwitched(index);
}

// Switches to a tab and runs op on its view in a later event loop turn. The handle is a reference
// to the member pointer because that pointer can still be null at the call: the view is made
// inside _onTabChanged, and the lambda reads the pointer when the timer fires. Pass a member and
// not a local variable, since the reference is used after this method has returned. The timer is
// bound to the window, so it does not fire once the window is gone.
template <typename Handle>
void MainCounselorWindow::showTabThen(int tab, Handle* const& handle, std::function<void(Handle&)> op)
{
    _onTabChanged(tab);
    // After the next frame, so the view is visible when its dialog opens or its filter changes.
    QTimer::singleShot(0, this, [&handle, op = std::move(op)] {
        // Without a view at this point the operation is dropped and the tab switch stands.
        if (handle)
            op(*handle);
    });
}

// Runs up to the co_await within the caller's event and then returns; the rest follows when the
// service has answered. The callers in this window drop the task, so the outcome reaches the user
// through the notice. With quickSave the opening notice is left out, because _handleQuickSave has
// already shown its own.
QCoro::Task<void> MainCounselorWindow::_handleSync(bool quickSave)
{
    // The window may be destroyed while the sync is running. The QPointer then turns null, and the
    // check after the wait leaves before a member is touched.
    QPointer<MainCounselorWindow> self(this);
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (!quickSave)
        showNotice(QStringLiteral("Sedang melakukan sinkronisasi dua arah dengan server..."), NoticeBar::Kind::Neutral,
                   2000, true);
    const SyncResult result = co_await _api.syncData();
    if (!self)
        co_return;
    // The views are reloaded whether the sync succeeded or failed; the result only decides the
    // message and its kind.
    _refreshAllViews();
    const auto kind = result.success ? NoticeBar::Kind::Success : NoticeBar::Kind::Failure;
    // What is left of the quick save notice's time. An answer after 300 ms leaves 700, so the
    // result waits that long; after 1400 ms the value is -400 and the result appears at once. A
    // normal sync gets 0 and does not wait.
    const qint64 unread = quickSave ? kQuickSaveNoticeMs - sinceStart.elapsed() : 0;
    // The delayed lambda takes a copy of the message, because result ends with the coroutine.
    // Bound to the window, it is dropped if the window goes first.
    if (unread > 0)
        QTimer::singleShot(unread, this, [this, message = result.message, kind] { showNotice(message, kind, 3000); });
    else
        showNotice(result.message, kind, 3000);
}

void MainCounselorWindow::_handleQuickSave()
{
    // Shown before the sync starts its clock, so the time measured in _handleSync is close to the
    // age of this notice.
    showNotice(QStringLiteral("Menyimpan perubahan ke basis data lokal..."), NoticeBar::Kind::Neutral,
               kQuickSaveNoticeMs);
    _handleSync(true);
}

void MainCounselorWindow::_handleUndo()
{
    showNotice(QStringLiteral("Tidak ada riwayat pembatalan (Undo)."), NoticeBar::Kind::Neutral, 1000);
}

void MainCounselorWindow::_handleRedo()
{
    showNotice(QStringLiteral("Tidak ada riwayat pengulangan (Redo)."), NoticeBar::Kind::Neutral, 1000);
}

void MainCounselorWindow::_onRefresh()
{
    // Both calls are needed: the first reloads tab views, the second the home page, the ribbon and
    // the status bar.
    _refreshAllViews();
    redraw();
    showNotice(QStringLiteral("Tampilan data disegarkan."), NoticeBar::Kind::Neutral, 1000);
}

// A tab that has not been opened has no view yet, hence the test before each call. Nothing is made
// here, so a refresh does not undo the saving of making views late.
void MainCounselorWindow::_refreshAllViews()
{
    if (_casesView)
        _casesView->refreshCases();
    if (_disciplineView)
        _disciplineView->refreshData();
    if (_interventionsView)
        _interventionsView->refreshReferrals();
    if (_schoolDataView)
        _schoolDataView->refreshData();
}

// The ribbon, Ctrl+N and the home page call this without a student; other views and the profile
// pass one. The student is copied into the operation, since the caller's object may be gone when
// it runs. The handlers for violations, rewards, parent calls and home visits follow the same
// pattern.
void MainCounselorWindow::_handleNewCase(const StudentRef& student)
{
    showTabThen<CasesViewHandle>(2, _casesView, [student](CasesViewHandle& v) { v.openNewCaseDialog(student); });
}

// Opens no dialog: a session is recorded on a case, so the user gets the cases tab and a notice to
// choose one first.
void MainCounselorWindow::_handleNewSession()
{
    _onTabChanged(2);
    showNotice(QStringLiteral("Pilih salah satu kasus lalu klik aksi Rekam Sesi"), NoticeBar::Kind::Neutral, 4000);
}

// Violations and rewards share one dialog, and the first argument tells them apart: false here,
// true in _handleNewReward.
void MainCounselorWindow::_handleNewViolation(const StudentRef& student)
{
    showTabThen<DisciplineViewHandle>(3, _disciplineView,
                                      [student](DisciplineViewHandle& v) { v.openRecordPointDialog(false, student); });
}

void MainCounselorWindow::_handleNewReward(const StudentRef& student)
{
    showTabThen<DisciplineViewHandle>(3, _disciplineView,
                                      [student](DisciplineViewHandle& v) { v.openRecordPointDialog(true, student); });
}

void MainCounselorWindow::_handleNewParentCall(const StudentRef& student)
{
    showTabThen<InterventionsViewHandle>(4, _interventionsView,
                                         [student](InterventionsViewHandle& v) { v.openNewParentCallDialog(student); });
}

void MainCounselorWindow::_handleNewHomeVisit(const StudentRef& student)
{
    showTabThen<InterventionsViewHandle>(4, _interventionsView,
                                         [student](InterventionsViewHandle& v) { v.openNewHomeVisitDialog(student); });
}

// Ctrl+P comes here from whichever tab is open, so the work area changes to the reports tab before
// the print starts.
void MainCounselorWindow::_handlePrintDocument()
{
    showTabThen<ReportsViewHandle>(6, _reportsView, [](ReportsViewHandle& v) { v.triggerPrint(); });
}

// The type of the parameter decides along with the tab. Tab 2 with the integer 57 selects case 57,
// while tab 2 with an empty parameter only switches. The types are compared exactly, so a sender
// has to pass an int or qint64 as the case id and a QVariantMap for the nearThreshold filter; a
// combination not listed here falls through to the plain switch.
void MainCounselorWindow::_onNavigate(int tab, const QVariant& parameter)
{
    if (tab == 2 && (parameter.typeId() == QMetaType::LongLong || parameter.typeId() == QMetaType::Int)) {
        const qint64 id = parameter.toLongLong();
        showTabThen<CasesViewHandle>(2, _casesView, [id](CasesViewHandle& v) { v.selectCaseById(id); });
    } else if (tab == 3 && parameter.typeId() == QMetaType::QString) {
        showTabThen<DisciplineViewHandle>(3, _disciplineView, [](DisciplineViewHandle& v) { v.filterBySanctionStage(0); });
    } else if (tab == 3 && parameter.typeId() == QMetaType::QVariantMap &&
               parameter.toMap().value(QStringLiteral("filter")) == QStringLiteral("nearThreshold")) {
        showTabThen<DisciplineViewHandle>(3, _disciplineView, [](DisciplineViewHandle& v) { v.showNearThreshold(); });
    } else {
        _onTabChanged(tab);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The student profile

StudentProfilePanel* MainCounselorWindow::ensureProfile()
{
    // One panel serves all students and is made at first use. The early return also keeps the
    // connections below from being made a second time, which would run each request twice.
    if (_profile)
        return _profile;
    _profile = new StudentProfilePanel(_api, this);
    // Hidden on purpose until returnToProfile has placed it over the work area and shows it.
    _profile->hide();
    connect(_profile, &StudentProfilePanel::closeRequested, this, &MainCounselorWindow::closeProfile);
    connect(_profile, &StudentProfilePanel::entryActivated, this, &MainCounselorWindow::openProfileEntry);
    // This request and the ones below end in showTabThen, which parks the panel. The user can
    // therefore return to the same student from the status bar after the dialog.
    connect(_profile, &StudentProfilePanel::newCaseRequested, this, [this](const StudentRef& s) { _handleNewCase(s); });
    connect(_profile, &StudentProfilePanel::recordPointRequested, this,
            [this](const StudentRef& s) { _handleNewViolation(s); });
    connect(_profile, &StudentProfilePanel::newParentCallRequested, this,
            [this](const StudentRef& s) { _handleNewParentCall(s); });
    connect(_profile, &StudentProfilePanel::newHomeVisitRequested, this,
            [this](const StudentRef& s) { _handleNewHomeVisit(s); });
    return _profile;
}

// The panel and the work area are children of the same window, so the geometry can be taken over
// without converting coordinates. Before the first profile there is nothing to place.
void MainCounselorWindow::placeProfile()
{
    if (_profile)
        _profile->setGeometry(_views->geometry());
}

// Installed on the whole application, so it is called for events of other windows too: it has to
// stay cheap and pass on what it does not handle. Qt sends ShortcutOverride to the focused widget
// before it runs a shortcut, and a widget that accepts it gets the key as ordinary input.
bool MainCounselorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // isAncestorOf is false for a widget in another window, so a field in a dialog keeps its
        // own Ctrl+K. The modifiers are compared as a whole, so Ctrl+Shift+K is left alone.
        if (key->key() == Qt::Key_K && key->modifiers() == Qt::ControlModifier && widget && isAncestorOf(widget)) {
            event->ignore(); // not taken by the field: the window's shortcut runs
            return true;
        }
    }
    // The panel is not part of a layout, so it has to follow the work area from here.
    if (watched == _views && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeProfile();
    return QWidget::eventFilter(watched, event);
}

// The box is made once and given the student list as stored at each opening. Its handler is
// connected in the same step, so a choice is handled once however often the box has been opened.
void MainCounselorWindow::openQuickSearch()
{
    if (!_quickOpen) {
        _quickOpen = new QuickOpenBox(this);
        // The position counts within the list that comes with the signal. The shared pointer keeps
        // that list readable even if the store has put a newer one in its place.
        connect(_quickOpen, &QuickOpenBox::studentChosen, this,
                [this](int position, const std::shared_ptr<const Json>& students) {
                    // A change to the students while the box was open leaves it on the list as it was: the
                    // student is then found again in the list as stored now.
                    if (students.get() == &_api.store().value("students"))
                        ensureProfile()->showStudentAt(position);
                    else
                        ensureProfile()->showStudent(
                            StudentProfile::keyOfStudent((*students)[size_t(position)]));
                    // Both branches only load the student; this call brings the panel to the
                    // front.
                    returnToProfile();
                });
    }
    _quickOpen->popUp(_api.store().stored("students"), _views->geometry());
}

void MainCounselorWindow::openProfile(const StudentProfile::StudentKey& key)
{
    // The student is loaded before the panel is shown, so the one from last time does not flash up
    // first.
    ensureProfile()->showStudent(key);
    returnToProfile();
}

// Shows the panel with the student it currently holds. It serves the status bar button and is also
// the last step of opening another student. Before the first profile is made it does nothing.
void MainCounselorWindow::returnToProfile()
{
    if (!_profile)
        return;
    placeProfile();
    _profile->show();
    _profile->raise();
    // raise() has just put the panel above its siblings, the notice bar among them; this puts
    // notices back on top.
    _notice->raise();
    // Has to come after show(), because a child of a hidden panel does not count as visible. When
    // the timeline is not shown, the panel itself takes the focus.
    _profile->timeline()->isVisible() ? _profile->timeline()->setFocus(Qt::OtherFocusReason)
                                      : _profile->setFocus(Qt::OtherFocusReason);
    _profileReturn->hide();
    _profileReturnSeparator->hide();
}

// Hides the panel but keeps its student and offers the way back in the status bar. The early
// return matters for tab switches without an open profile: a closed one does not turn up in the
// status bar, and one already parked keeps its button.
void MainCounselorWindow::parkProfile()
{
    if (!_profile || !_profile->isVisible())
        return;
    _profile->hide();
    // A long name is cut so that the status bar keeps its other parts on a narrow window.
    _profileReturn->setText(QStringLiteral("Profil: ") +
                            _profileReturn->fontMetrics().elidedText(_profile->studentName(), Qt::ElideRight, 220));
    _profileReturn->show();
    _profileReturnSeparator->show();
}

// Unlike parkProfile, this leaves no way back in the status bar. The panel object stays and is
// used again by ensureProfile for the next student.
void MainCounselorWindow::closeProfile()
{
    if (!_profile)
        return;
    // Asked before hide(), because Qt moves the focus away from a widget that is being hidden.
    const bool hadFocus = _profile->isAncestorOf(focusWidget());
    _profile->hide();
    _profileReturn->hide();
    _profileReturnSeparator->hide();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

// Leads from a timeline entry to its record in the tab that holds it. What the operation needs is
// copied into locals first: entry is a reference, and the operation runs after this method has
// returned.
void MainCounselorWindow::openProfileEntry(const StudentProfile::Entry& entry)
{
    using StudentProfile::Kind;
    switch (entry.kind) {
    case Kind::Case:
    case Kind::Session: {
        // A session is reached through the case it belongs to, so it uses caseId where a case uses
        // its own recordId. A session with caseId 12 thus selects case 12. A value that is not a
        // whole number becomes 0.
        const qint64 id = json::wholeNumber(entry.kind == Kind::Case ? entry.recordId : entry.caseId).value_or(0);
        showTabThen<CasesViewHandle>(2, _casesView, [id](CasesViewHandle& v) { v.selectCaseById(id); });
        break;
    }
    case Kind::Point: {
        const StudentRef student = _profile->studentRef();
        const StudentProfile::Header& h = _profile->profile().header;
        // A student that is not an object, or has no id, gives a JSON null here; the name and
        // class are passed along in either case.
        const Json id = h.student.is_object() && h.student.contains("id") ? h.student["id"] : Json(nullptr);
        // Filled only when the record id is a string; an id of another type leaves it empty.
        const QString pendingId = entry.recordId.is_string() ? json::qs(entry.recordId.get<std::string>()) : QString();
        showTabThen<DisciplineViewHandle>(3, _disciplineView, [student, id, pendingId](DisciplineViewHandle& v) {
            v.showPointHistory(student.studentName, student.studentClass, id, pendingId);
        });
        break;
    }
    case Kind::Referral:
    case Kind::Appointment:
    case Kind::ParentCall:
    case Kind::HomeVisit: {
        // These kinds share tab 4 and differ in the sub page: a parent call gives 2, for example.
        // The numbers must match what showRecord takes as its first argument.
        const int sub = entry.kind == Kind::Referral      ? 0
                        : entry.kind == Kind::Appointment ? 1
                        : entry.kind == Kind::ParentCall  ? 2
                                                          : 3;
        const int ordinal = entry.ordinal;
        const Json id = entry.recordId;
        showTabThen<InterventionsViewHandle>(4, _interventionsView, [sub, ordinal, id](InterventionsViewHandle& v) {
            v.showRecord(sub, ordinal, id);
        });
        break;
    }
    case Kind::Assessment: {
        // An assessment is looked up by its ordinal alone; no record id goes with it.
        const int ordinal = entry.ordinal;
        showTabThen<CareerAssessmentViewHandle>(5, _careerView,
                                                [ordinal](CareerAssessmentViewHandle& v) { v.showAssessment(ordinal); });
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Dialogs

void MainCounselorWindow::_handleLogout()
{
    ConfirmDialog::Spec spec;
    spec.objectName = QStringLiteral("logoutDialog");
    spec.titleIcon = QStringLiteral("logout");
    spec.titleIconColor = Theme::red;
    spec.title = QStringLiteral("Konfirmasi Keluar");
    spec.lines = {QStringLiteral("Apakah Anda yakin ingin keluar dari aplikasi Tarvo Counselor?"),
                  QStringLiteral("Data yang tersimpan di lokal komputer tetap aman.")};
    spec.confirmText = QStringLiteral("Keluar");
    spec.confirmColor = Theme::red;
    // The callback holds the service and not the window, so running it does not depend on the
    // window still being there.
    ApiService* api = &_api;
    ConfirmDialog::ask(spec, [api] { api->logout(); }, this);
}

void MainCounselorWindow::_handleClearLocalDatabase()
{
    ConfirmDialog::Spec spec;
    spec.objectName = QStringLiteral("clearDatabaseDialog");
    spec.titleIcon = QStringLiteral("cleaning_services");
    spec.titleIconColor = Theme::red;
    spec.title = QStringLiteral("Bersihkan Database Lokal");
    spec.lines = {QStringLiteral("Tindakan ini akan mengosongkan seluruh data lokal pada komputer ini:"),
                  QStringLiteral("• Data Siswa, Kelas, & Jadwal Mapel"),
                  QStringLiteral("• Data Kasus Konseling & Catatan Sesi"),
                  QStringLiteral("• Data Poin Pelanggaran & Penghargaan"),
                  QStringLiteral("• Data Rujukan, Panggilan Ortu, & Kunjungan Rumah"),
                  QStringLiteral("• Data Asesmen Diagnostik & Jurnal Harian"),
                  QString(),
                  QStringLiteral("Sesi login Anda tetap dipertahankan sehingga Anda dapat langsung menguji coba penarikan "
                                 "data baru dari server online (%1).")
                      .arg(QString::fromLatin1(ApiService::kOnlineApiUrl)),
                  QString(),
                  QStringLiteral("Apakah Anda yakin ingin membersihkan data lokal sekarang?")};
    spec.confirmText = QStringLiteral("Ya, Bersihkan Database Lokal");
    spec.destructive = true;
    spec.confirmIcon = QStringLiteral("delete");
    spec.confirmColor = Theme::red;
    // The clearing is started from the callback given to the dialog, not by this method, which
    // only puts the question.
    ConfirmDialog::ask(spec, [this] { clearDatabase(); }, this);
}

QCoro::Task<void> MainCounselorWindow::clearDatabase()
{
    // The same guard as in _handleSync: the window may go while the service is at work, and the
    // members below may then not be used.
    QPointer<MainCounselorWindow> self(this);
    co_await _api.clearLocalDatabase(true);
    if (!self)
        co_return;
    // Comes after the wait, so the views are reloaded once the clearing call has finished.
    _refreshAllViews();
    showNotice(QStringLiteral("Database lokal berhasil dibersihkan (0 data). Siap untuk uji coba tarik data dari server "
                              "online."),
               NoticeBar::Kind::Success, 4000);
}

// Makes a new dialog for each call and returns while it is still open, because open() does not
// block. For that reason the lambdas capture pointers and copies, not references to locals.
// WA_DeleteOnClose frees the dialog and its children when it closes.
void MainCounselorWindow::_openSettingsDialog()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("settingsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Pengaturan Koneksi Tarvo Counselor"));
    dialog->setStyleSheet(DialogStyle::dialogSheet());
    dialog->setMinimumWidth(560);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(12);

    auto* titleRow = new QHBoxLayout();
    auto* icon = new QLabel(dialog);
    icon->setPixmap(Icons::pixmap(QStringLiteral("settings"), Theme::purple, 24));
    auto* title = new QLabel(QStringLiteral("Pengaturan Koneksi Tarvo Counselor"), dialog);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    // The fields and the backups scroll between the title and the buttons on a short screen.
    auto* scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("settingsBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget is addressed by name, because a background set for QWidget in general
    // would carry over to the fields inside it.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #settingsBodyContent { background: white; }"));
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("settingsBodyContent"));
    auto* fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* address = new QLineEdit(_api.apiUrl(), content);
    address->setObjectName(QStringLiteral("settingsAddress"));
    address->setPlaceholderText(localApiHint());
    address->setMinimumHeight(34);

    auto* captionRow = new QHBoxLayout();
    auto* caption = new QLabel(QStringLiteral("Alamat URL Backend Tarvo (SaaS):"), content);
    caption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    captionRow->addWidget(caption, 1);
    const std::pair<QString, QString> presets[] = {
        {QStringLiteral("(a) Online"), QString::fromLatin1(ApiService::kOnlineApiUrl)},
        {QStringLiteral("(b) Offline"), QString::fromLatin1(ApiService::kLocalApiUrl)}};
    int n = 0;
    QList<QWidget*> chips;
    for (const auto& [label, url] : presets) {
        auto* chip = new QPushButton(label, content);
        chip->setObjectName(QStringLiteral("settingsPreset%1").arg(n++));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: #F3E8FF; color: %1; border: 1px solid #E9D5FF;"
                                           " border-radius: 12px; padding: 3px 10px; font-size: 11px; font-weight: 600; }"
                                           "QPushButton:hover { background: #E9D5FF; }")
                                .arg(Theme::purple.name()));
        // A copy for the lambda, since a click comes after the local presets array is gone.
        const QString target = url;
        // Only fills the field. The address does not reach the service until the user saves, so
        // closing the dialog discards it.
        connect(chip, &QPushButton::clicked, address, [address, target] { address->setText(target); });
        // A chip fills the field without taking the caret from it; Enter in the field still saves.
        DialogKeys::keepFocusOnClick(chip);
        chips << chip;
        captionRow->addWidget(chip);
    }
    fields->addLayout(captionRow);
    fields->addWidget(address);

    auto* info = new QLabel(content);
    // The lines contain names taken from data. By default a QLabel guesses the format and would
    // render a text that looks like HTML as markup.
    info->setTextFormat(Qt::PlainText);
    info->setObjectName(QStringLiteral("settingsInfo"));
    QStringList lines = {QStringLiteral("Akun Konselor: ") + _api.counselorName(),
                         QStringLiteral("Sekolah: ") + _api.schoolName()};
    if (const auto last = _api.lastSyncedAt())
        lines.append(QStringLiteral("Terakhir Sinkron: ") + *last);
    info->setText(lines.join(QLatin1Char('\n')));
    info->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 6px; padding: 10px;"
                                       " color: #334155;")
                            .arg(Theme::page.name(), Theme::lightGrey.name()));
    fields->addWidget(info);

    auto* backups = new BackupPanel(_api, content);
    fields->addWidget(backups);
    connect(backups, &BackupPanel::notice, this, [this](const QString& text, bool success) {
        showNotice(text, success ? NoticeBar::Kind::Success : NoticeBar::Kind::Failure, 4000);
    });
    // A restore changes the data beneath open views, the home page and the status bar alike, so
    // both refreshes run.
    connect(backups, &BackupPanel::restored, this, [this] {
        _refreshAllViews();
        redraw();
    });

    auto* buttons = new QHBoxLayout();
    auto* clear = new QPushButton(Icons::icon(QStringLiteral("cleaning_services"), Theme::red, 16),
                                  QStringLiteral("Bersihkan DB Lokal"), dialog);
    clear->setObjectName(QStringLiteral("settingsClear"));
    clear->setStyleSheet(DialogStyle::outlinedButton(Theme::red));
    auto* close = new QPushButton(QStringLiteral("Tutup"), dialog);
    close->setObjectName(QStringLiteral("settingsClose"));
    close->setStyleSheet(DialogStyle::textButton());
    auto* save = new QPushButton(Icons::icon(QStringLiteral("cloud_sync"), Qt::white, 16),
                                 QStringLiteral("Simpan && Sinkronkan"), dialog);
    save->setObjectName(QStringLiteral("settingsSave"));
    save->setStyleSheet(DialogStyle::filledButton(Theme::purple));
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    DialogKeys::setMainButton(dialog, save);
    // The chips sit above the field, the backups below it, then the buttons.
    QList<QWidget*> order = chips;
    // The panel's widgets are looked up by object name. findChild gives null for a name it does
    // not find, which the loop below allows for.
    order << address << backups->findChild<QWidget*>(QStringLiteral("backupList"));
    for (const char* name : {"backupNow", "backupRestore", "backupExport", "backupImport"})
        order << backups->findChild<QWidget*>(QString::fromLatin1(name));
    order << clear << close << save;
    // Links neighbours pair by pair: first preset to second, second to the address, the address to
    // the backup list, and so on to the save button. A null entry drops the pairs it is part of,
    // and the other links are still made.
    for (qsizetype i = 1; i < order.size(); ++i)
        if (order[i - 1] && order[i])
            QWidget::setTabOrder(order[i - 1], order[i]);
    address->setFocus(Qt::OtherFocusReason);
    DialogKeys::fitHeight(dialog, scroll);

    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(clear, &QPushButton::clicked, this, [this, dialog] {
        // The settings close first, so the confirmation does not open on top of another modal
        // dialog.
        dialog->reject();
        _handleClearLocalDatabase();
    });
    connect(save, &QPushButton::clicked, this, [this, dialog, address] {
        // The address is set before the sync starts, so the new value is in place by then. It is
        // read from the field before accept(), which closes the dialog that owns the field.
        _api.setApiUrl(address->text());
        dialog->accept();
        _handleSync();
    });
    dialog->open();
}
