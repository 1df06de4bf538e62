/*
 * Builds a header of tabs over four pages of cards and turns clicks into calls on a view state
 * object. That object holds the records, the role filter and the selected sub-tab; its changed
 * signal runs render, and its subTabChanged signal runs showSubTab. Card buttons go through
 * onCardButton to coroutines that await the state and then report the outcome as a notice,
 * provided the view still exists. The dialogs work the same way, handing their result to a
 * callback that starts such a coroutine. Tabs, models, lists and page stacks are all indexed by
 * the same sub-tab number.
 */
#include "ribbon_interventions_view.h"

#include "intervention_cards.h"
#include "intervention_dialogs.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "views/profile/profile_requests.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/profile_gestures.h"
#include "widgets/side_scroll_area.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using State = RibbonInterventionsViewState;

struct SubTabInfo {
    const char* objectName;
    const char* label;
    const char* icon;
};
// The position is the sub-tab number, so the order has to match State::SubTab, and so does that of
// kListNames, kEmptyNames and the texts in buildEmptyState. A new sub-tab needs an entry in each
// of them.
constexpr SubTabInfo kSubTabs[State::kSubTabCount] = {
    {"subTabReferrals", "Rujukan Guru / Wali Kelas", "move_to_inbox"},
    {"subTabAppointments", "Janji Temu Siswa Mandiri", "event"},
    {"subTabParentCalls", "Panggilan Orang Tua (SP)", "mail"},
    {"subTabHomeVisits", "Home Visit (Kunjungan Rumah)", "home"},
};

const char* const kListNames[State::kSubTabCount] = {"referralsList", "appointmentsList", "parentCallsList",
                                                     "homeVisitsList"};
const char* const kEmptyNames[State::kSubTabCount] = {"referralsEmpty", "appointmentsEmpty",
                                                      "parentCallsEmpty", "homeVisitsEmpty"};

QString headerButtonSheet(const QColor& color)
{
    // darker(115) divides the brightness by 1.15, so the hover shade follows from whichever colour
    // is passed in.
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                          " padding: 7px 10px; font-size: 12px; font-weight: 700; }"
                          "QPushButton:hover { background: %2; }")
        .arg(color.name(), color.darker(115).name());
}

QLabel* plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

RibbonInterventionsView::RibbonInterventionsView(ApiService& api, QWidget* parent)
    : QWidget(parent), _api(api), _state(new RibbonInterventionsViewState(api, this))
{
    setObjectName(QStringLiteral("ribbonInterventionsView"));
    // A QWidget subclass needs this attribute to paint a background set by style sheet. The
    // selector by object name keeps that background from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#ribbonInterventionsView { background: %1; }").arg(Theme::page.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // On a narrow window the sub-tabs and their buttons scroll sideways rather than widening the view.
    // Made in its place: a header moved under a new parent is styled again, whole.
    auto* strip = new SideScrollArea(this);
    layout->addWidget(strip);
    strip->setContent(buildHeader(strip->viewport()));

    _pages = new QStackedWidget(this);
    _pages->setObjectName(QStringLiteral("interventionPages"));
    // Pages are added in sub-tab order, so an index in _pages equals the sub-tab number showSubTab
    // receives. Only the referrals page gets a bar above its list; the others pass null.
    for (int i = 0; i < State::kSubTabCount; ++i)
        _pages->addWidget(buildPage(i, i == State::Referrals ? buildFilterBar() : nullptr));
    layout->addWidget(_pages, 1);

    // Connected only once header and pages exist, since both slots use those widgets without null
    // checks. The two direct calls then show the state as it already is, without waiting for a
    // first signal.
    connect(_state, &State::changed, this, &RibbonInterventionsView::render);
    connect(_state, &State::subTabChanged, this, &RibbonInterventionsView::showSubTab);
    render();
    showSubTab(_state->subTab());
}

QWidget* RibbonInterventionsView::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("interventionsHeader"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    // An unchecked tab already has a transparent 3 px bottom border, so its label does not move
    // when the border turns purple on selection.
    header->setStyleSheet(
        QStringLiteral(
            "#interventionsHeader { background: white; border-bottom: 1px solid %1; }"
            "QToolButton { border: none; border-bottom: 3px solid transparent; background: transparent;"
            " color: %2; font-size: 12px; font-weight: 600; padding: 0 5px; }"
            "QToolButton:hover { color: %3; background: #FAF5FF; }"
            "QToolButton:checked { color: %3; border-bottom: 3px solid %3; font-weight: 700; }")
            .arg(Theme::lightGrey.name(), Theme::grey.name(), Theme::purple.name()));
    header->setFixedHeight(52);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(header);
    // Exclusive, so checking one tab unchecks the previous one; showSubTab relies on this and only
    // ever checks.
    group->setExclusive(true);
    for (int i = 0; i < State::kSubTabCount; ++i) {
        auto* tab = new QToolButton(header);
        tab->setObjectName(QString::fromLatin1(kSubTabs[i].objectName));
        tab->setText(QString::fromUtf8(kSubTabs[i].label));
        tab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setFixedHeight(52);
        tab->setIconSize(QSize(18, 18));
        // Qt picks the On pixmap while the button is checked, so the icon changes colour with the
        // label and needs no code on a switch.
        QIcon icon;
        icon.addPixmap(Icons::pixmap(QString::fromLatin1(kSubTabs[i].icon), Theme::grey, 18), QIcon::Normal,
                       QIcon::Off);
        icon.addPixmap(Icons::pixmap(QString::fromLatin1(kSubTabs[i].icon), Theme::purple, 18), QIcon::Normal,
                       QIcon::On);
        tab->setIcon(icon);
        // Room for the bold label of the selected tab, so selecting never clips it.
        QFont bold = tab->font();
        // Size and weight repeat the checked rule of the style sheet above; if that rule changes,
        // this measurement has to change with it.
        bold.setPixelSize(12);
        bold.setBold(true);
        // The added 36 px include the 18 px icon: a bold label 150 px wide gives a minimum width
        // of 186 px.
        tab->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(tab->text()) + 18 + 4 + 14);
        // The id is the sub-tab number, which idClicked later passes straight to setSubTab.
        group->addButton(tab, i);
        row->addWidget(tab);
        _tabs[size_t(i)] = tab;
    }
    // idClicked comes from user clicks and not from setChecked, so showSubTab can check a tab
    // without calling back into the state.
    connect(group, &QButtonGroup::idClicked, _state, &State::setSubTab);
    row->addStretch(1);

    auto* newCall = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white, 16),
                                    QStringLiteral("Buat Surat Panggilan"), header);
    newCall->setObjectName(QStringLiteral("headerNewParentCall"));
    newCall->setCursor(Qt::PointingHandCursor);
    newCall->setStyleSheet(headerButtonSheet(Theme::purple));
    auto* newVisit = new QPushButton(Icons::icon(QStringLiteral("home"), Qt::white, 16),
                                     QStringLiteral("Catat Home Visit"), header);
    newVisit->setObjectName(QStringLiteral("headerNewHomeVisit"));
    newVisit->setCursor(Qt::PointingHandCursor);
    newVisit->setStyleSheet(headerButtonSheet(Theme::teal));
    row->addWidget(newCall);
    row->addSpacing(4);
    row->addWidget(newVisit);
    // An empty reference leaves the choice to the opening rules, which preselect the first student
    // if there is one.
    connect(newCall, &QPushButton::clicked, this, [this] { openNewParentCallDialog({}); });
    connect(newVisit, &QPushButton::clicked, this, [this] { openNewHomeVisitDialog({}); });
    return header;
}

QWidget* RibbonInterventionsView::buildFilterBar()
{
    // The view is only the first parent: buildPage puts the bar into a layout of the referrals
    // page, which takes it over. The member pointer stays valid for render.
    _filterBar = new QWidget(this);
    _filterBar->setObjectName(QStringLiteral("referralFilterBar"));
    _filterBar->setAttribute(Qt::WA_StyledBackground, true);
    _filterBar->setStyleSheet(
        QStringLiteral("#referralFilterBar { background: #F3E8FF; border: 1px solid #E9D5FF;"
                       " border-radius: 8px; }"));
    auto* row = new QHBoxLayout(_filterBar);
    row->setContentsMargins(12, 6, 8, 6);
    auto* icon = new QLabel(_filterBar);
    icon->setPixmap(Icons::pixmap(QStringLiteral("filter_list"), Theme::purple, 16));
    _filterText = plain(QString(), _filterBar);
    _filterText->setObjectName(QStringLiteral("referralFilterText"));
    _filterText->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(Theme::purple.name()));
    auto* showAll = new QPushButton(QStringLiteral("Tampilkan Semua Rujukan"), _filterBar);
    showAll->setObjectName(QStringLiteral("referralShowAll"));
    showAll->setCursor(Qt::PointingHandCursor);
    showAll->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                                          " font-size: 12px; font-weight: 700; padding: 4px 8px; }"
                                          "QPushButton:hover { background: white; border-radius: 4px; }")
                               .arg(Theme::purple.name()));
    row->addWidget(icon);
    // The stretch gives the text all spare width, which pushes the button to the right edge.
    row->addWidget(_filterText, 1);
    row->addWidget(showAll);
    // The handler only resets the filter in the state. Whether the bar is visible is decided in
    // render, from filterBarShown.
    connect(showAll, &QPushButton::clicked, this, [this] { _state->filterReferralRole(State::kAllRoles); });
    return _filterBar;
}

QWidget* RibbonInterventionsView::buildPage(int subTab, QWidget* above)
{
    auto* page = new QWidget(_pages);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(6);
    if (above) {
        auto* wrap = new QHBoxLayout();
        wrap->setContentsMargins(18, 0, 18, 0);
        wrap->addWidget(above);
        column->addLayout(wrap);
    }
    // Index 0 is the list and index 1 the empty state. render switches by these numbers, so the
    // two must be added in this order.
    auto* stack = new QStackedWidget(page);
    auto* model = new InterventionListModel(*_state, State::SubTab(subTab), this);
    auto* list = new CardListView(model, stack);
    list->setObjectName(QString::fromLatin1(kListNames[subTab]));
    stack->addWidget(list);
    stack->addWidget(buildEmptyState(subTab));
    column->addWidget(stack, 1);
    // The sub-tab is captured by value, so each page's handler tells onCardButton which list the
    // row belongs to.
    connect(list, &CardListView::buttonClicked, this,
            [this, subTab](int row, const QString& id) { onCardButton(subTab, row, id); });
    // A double click already shows a card's whole text: the profile is the card's "Profil" button,
    // Ctrl+Return and the right-click menu.
    ProfileGestures::attach(
        list, [this, subTab](const QModelIndex& index) { openProfile(subTab, index.row()); },
        {.doubleClick = false,
         .hasProfile = [this, subTab](const QModelIndex& index) { return hasProfile(subTab, index.row()); }});
    // render goes through these arrays without null checks, so each page has to fill its slots
    // before the constructor first calls it.
    _models[size_t(subTab)] = model;
    _lists[size_t(subTab)] = list;
    _pageStacks[size_t(subTab)] = stack;
    return page;
}

QWidget* RibbonInterventionsView::buildEmptyState(int subTab)
{
    struct Texts {
        const char* icon;
        QString title;
        QString hint;
    };
    // The first title stays empty here because render sets it from the state; the other three are
    // fixed. The array is indexed by sub-tab number without a check, which holds for the
    // constructor's loop from 0 to kSubTabCount - 1.
    const Texts texts[State::kSubTabCount] = {
        {"inbox", QString(),
         QStringLiteral("Rujukan dari guru mapel atau wali kelas akan otomatis tampil di sini.")},
        {"event_available", QStringLiteral("Belum ada janji temu siswa mandiri yang diajukan."),
         QStringLiteral(
             "Siswa dapat memesan sesi konseling / curhat online secara mandiri via aplikasi Tarvo Siswa "
             "Android & Web.")},
        {"drafts", QStringLiteral("Belum ada Surat Panggilan Orang Tua yang diterbitkan."),
         QStringLiteral("Klik tombol \"Buat Surat Panggilan\" untuk menerbitkan surat pemanggilan resmi.")},
        {"home", QStringLiteral("Belum ada catatan kunjungan rumah (Home Visit)."),
         QStringLiteral(
             "Klik tombol \"Catat Home Visit\" untuk mendokumentasikan kunjungan ke kediaman siswa.")},
    };
    const Texts& t = texts[subTab];
    auto* empty = new QWidget(this);
    empty->setObjectName(QString::fromLatin1(kEmptyNames[subTab]));
    auto* column = new QVBoxLayout(empty);
    // The stretches above and below share the free height equally, so the extra 40 px of bottom
    // margin lift the block 20 px above the middle.
    column->setContentsMargins(40, 40, 40, 80);
    column->setSpacing(8);
    column->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::pixmap(QString::fromLatin1(t.icon), QColor(0x94, 0xA3, 0xB8), 56));
    auto* title = plain(t.title, empty);
    title->setObjectName(QString::fromLatin1(kEmptyNames[subTab]) + QStringLiteral("Title"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: #334155; font-size: 15px; font-weight: 700;"));
    auto* hint = plain(t.hint, empty);
    hint->setObjectName(QString::fromLatin1(kEmptyNames[subTab]) + QStringLiteral("Hint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::grey.name()));
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(hint);
    column->addStretch(1);
    // Kept only for the referrals page, whose title render rewrites on each change.
    if (subTab == State::Referrals)
        _referralsEmptyTitle = title;
    return empty;
}

void RibbonInterventionsView::render()
{
    // Reloading comes first, because the row counts read below choose between list and empty state
    // and must be those of the new data.
    for (auto* model : _models)
        model->reload();
    // A model without rows selects index 1, the empty state; otherwise index 0, the list.
    for (int i = 0; i < State::kSubTabCount; ++i)
        _pageStacks[size_t(i)]->setCurrentIndex(_models[size_t(i)]->rowCount() == 0 ? 1 : 0);
    _filterBar->setVisible(_state->filterBarShown());
    // The text is set even while the bar is hidden, so it is already right when the bar appears.
    _filterText->setText(QStringLiteral("Filter Rujukan: ") + _state->referralRoleFilter());
    _referralsEmptyTitle->setText(_state->referralsEmptyText());
}

void RibbonInterventionsView::showSubTab(int index)
{
    _pages->setCurrentIndex(index);
    // After a click the tab is already checked. A change made in the state, as by showRecord,
    // still has to check it here.
    if (auto* tab = _tabs[size_t(index)]; !tab->isChecked())
        tab->setChecked(true);
}

void RibbonInterventionsView::say(const QString& text, NoticeBar::Kind kind, int durationMs)
{
    // The view shows no notice itself: the text leaves as a signal, and the window decides where
    // it appears.
    emit notice(text, kind, durationMs);
}

// ---------------------------------------------------------------------------------------------------------
// Operations of the window

void RibbonInterventionsView::refreshReferrals()
{
    _state->refreshReferrals();
}

void RibbonInterventionsView::showRecord(int subTab, int ordinal, const Json& id)
{
    // The number comes from outside the view and later indexes _lists, so an unknown sub-tab ends
    // here without a notice.
    if (subTab < 0 || subTab >= State::kSubTabCount)
        return;
    // Refreshed before the lookup, so that the row is searched for in current data rather than in
    // what the list last showed.
    _state->refreshReferrals();
    int row = _state->rowOfRecord(subTab, ordinal, id);
    if (row < 0 && subTab == State::Referrals && _state->referralRoleFilter() != State::kAllRoles) {
        // Hidden by the role filter: show every referral.
        _state->filterReferralRole(State::kAllRoles);
        row = _state->rowOfRecord(subTab, ordinal, id);
    }
    // Switched even when the record was not found, so the notice appears beside the list it speaks
    // of.
    _state->setSubTab(subTab);
    CardListView* list = _lists[size_t(subTab)];
    // A negative row means not found. The upper bound is checked against the list's own model,
    // because the row was worked out by the state and not by that model.
    if (row < 0 || row >= list->model()->rowCount()) {
        say(QStringLiteral("Catatan ini tidak ditemukan di daftar."), NoticeBar::Kind::Failure, 4000);
        return;
    }
    const QModelIndex index = list->model()->index(row, 0);
    // Made current as well as scrolled to, so that the card has the keyboard focus once the list
    // gets it below.
    list->setCurrentIndex(index);
    list->scrollTo(index, QAbstractItemView::PositionAtCenter);
    list->setFocus(Qt::OtherFocusReason);
}

void RibbonInterventionsView::filterReferralRole(const QString& role)
{
    _state->filterReferralRole(role);
}

void RibbonInterventionsView::acceptFirstPendingReferral()
{
    // Nothing is accepted here: the counselor picks the referral on its card.
    _state->setSubTab(State::Referrals);
    say(QStringLiteral("Pilih salah satu rujukan masuk untuk Terima & Disposisi"), NoticeBar::Kind::Neutral,
        4000);
}

void RibbonInterventionsView::openNewParentCallDialog(const StudentRef& student)
{
    // The prefill and the dialog use the same snapshot, so the preselected student is one of those
    // the dialog is given.
    const auto students = _api.store().snapshot("students");
    const auto prefill = InterventionForms::parentCallOpening(student, *students);
    auto* dialog = new ParentCallDialog(
        _api, students, prefill,
        [this](const InterventionForms::ParentCallRequest& r) { issueParentCall(r); },
        [this](const QString& text, NoticeBar::Kind kind, int ms) { say(text, kind, ms); }, this);
    // open() returns at once, and the result arrives later through the callbacks. They capture
    // this, and the dialog is a child of the view, so it does not outlive the view.
    dialog->open();
}

void RibbonInterventionsView::openNewHomeVisitDialog(const StudentRef& student)
{
    const auto students = _api.store().snapshot("students");
    // Uses the home visit's own opening rule, which goes by the name alone and drops the id of a
    // preselected student.
    const auto prefill = InterventionForms::homeVisitOpening(student, *students);
    auto* dialog = new HomeVisitDialog(
        students, prefill, [this](const InterventionForms::HomeVisitRequest& r) { recordHomeVisit(r); },
        [this](const QString& text, NoticeBar::Kind kind, int ms) { say(text, kind, ms); }, this);
    dialog->open();
}

void RibbonInterventionsView::openAppointmentResponseDialog(int row)
{
    // The sign is tested before the cast. A row that no longer exists opens nothing.
    if (row < 0 || size_t(row) >= _state->recordCount(State::Appointments))
        return;
    // A local copy, with the id captured by value: the list may be reloaded while the dialog is
    // open and the row may then hold another record, so the answer is saved by id and not by row.
    const AppointmentModel appointment = _state->appointment(size_t(row));
    const Json id = appointment.storedId;
    auto* dialog = new AppointmentResponseDialog(
        appointment,
        [this, id](const InterventionForms::AppointmentReply& r) { saveResponse(id, r.status, r.reply); },
        this);
    dialog->open();
}

// ---------------------------------------------------------------------------------------------------------
// Card actions

bool RibbonInterventionsView::hasProfile(int subTab, int row) const
{
    // Only appointments can be anonymous. For the other sub-tabs the row is not looked at, so true
    // does not mean that the row exists.
    if (subTab != State::Appointments)
        return true;
    // The bounds come first, so the appointment is read only for a row that exists.
    return row >= 0 && size_t(row) < _state->recordCount(State::Appointments) &&
           !_state->appointment(size_t(row)).isAnonymous;
}

void RibbonInterventionsView::openProfile(int subTab, int row)
{
    // Checked again here because the "Profil" button arrives through onCardButton, which does not
    // ask hasProfile.
    if (!hasProfile(subTab, row))
        return;
    const Json& record = _state->recordAt(State::SubTab(subTab), row);
    // An empty record carries no student to look up, so the request is dropped silently.
    if (!record.empty())
        ProfileRequests::openRecord(record);
}

void RibbonInterventionsView::onCardButton(int subTab, int row, const QString& id)
{
    // Handled before the switch because it works alike on each sub-tab. It is the only button id
    // that does anything for home visits, which fall to the default case.
    if (id == QLatin1String("profile")) {
        openProfile(subTab, row);
        return;
    }
    switch (subTab) {
    case State::Referrals: {
        const ReferralModel r = _state->visibleReferral(row);
        // _newCase is empty until setNewCaseHandler is called, and calling an empty std::function
        // throws; hence the test next to "openCase". Without a handler the click does nothing.
        if (id == QLatin1String("accept"))
            acceptReferral(r.storedId);
        else if (id == QLatin1String("openCase") && _newCase)
            _newCase({r.studentName, QStringLiteral("-"), std::nullopt}); // a referral carries no class
        break;
    }
    case State::Appointments: {
        // The cast turns a negative row into a huge number, so this one comparison rejects both
        // ends.
        if (size_t(row) >= _state->recordCount(State::Appointments))
            break;
        // The actual name goes to the new case, also for an anonymous appointment.
        const AppointmentModel a = _state->appointment(size_t(row));
        if (id == QLatin1String("respond"))
            openAppointmentResponseDialog(row);
        else if (id == QLatin1String("openCase") && _newCase)
            _newCase({a.studentName, a.studentClass, std::nullopt});
        break;
    }
    case State::ParentCalls:
        // The bound is tested before parentCall reads the row; the cast covers negative rows as
        // well.
        if (id == QLatin1String("attended") && size_t(row) < _state->recordCount(State::ParentCalls))
            markAttended(_state->parentCall(size_t(row)).storedId);
        break;
    default:
        break;
    }
}

// The id is taken by value because the caller's record is gone once the coroutine suspends. A
// QCoro task starts at once and runs on after its Task object is dropped, which is how
// onCardButton uses it.
QCoro::Task<void> RibbonInterventionsView::acceptReferral(Json id)
{
    // The view can be destroyed while the state is working. The QPointer lives in the coroutine
    // frame and turns null then, so it must be tested before say or any member is used.
    QPointer<RibbonInterventionsView> self(this);
    const bool found = co_await _state->acceptReferral(id);
    if (!self)
        co_return;
    if (found)
        say(QStringLiteral("Rujukan diterima & dialokasikan ke layanan BK"), NoticeBar::Kind::Success, 4000);
    else
        sayNotFound();
}

QCoro::Task<void> RibbonInterventionsView::markAttended(Json id)
{
    QPointer<RibbonInterventionsView> self(this);
    // The result tells whether the id was found, and with it which of the two notices follows.
    const bool found = co_await _state->markParentCallAttended(id);
    if (!self)
        co_return;
    if (found)
        say(QStringLiteral("Surat Panggilan ditandai selesai (orang tua hadir)."), NoticeBar::Kind::Success,
            4000);
    else
        sayNotFound();
}

// Status and reply are copies too, since the dialog's AppointmentReply need not live until the
// coroutine resumes. The status is the stored code, such as "rejected", and not the label shown in
// the dialog.
QCoro::Task<void> RibbonInterventionsView::saveResponse(Json id, QString status, QString reply)
{
    QPointer<RibbonInterventionsView> self(this);
    const bool found = co_await _state->respondToAppointment(id, status, reply);
    // Tested before either branch, because both of them emit a signal of this view.
    if (!self)
        co_return;
    if (found)
        say(QStringLiteral("Tanggapan janji temu berhasil diperbarui!"), NoticeBar::Kind::Success, 4000);
    else
        sayNotFound();
}

void RibbonInterventionsView::sayNotFound()
{
    say(QStringLiteral("Data tidak ditemukan di database lokal; tidak ada yang diubah."), NoticeBar::Kind::Failure,
        4000);
}

QCoro::Task<void> RibbonInterventionsView::issueParentCall(InterventionForms::ParentCallRequest request)
{
    QPointer<RibbonInterventionsView> self(this);
    // The arguments are all QString, so the compiler would not notice two of them swapped; the
    // order is date, parent, reason, class, name.
    co_await _state->issueParentCall(request.callDate, request.parentName, request.reason,
                                     request.studentClass, request.studentName);
    // A new record has no id to look up, so there is no "not found" branch as in the card actions.
    // If the view is gone, only the notice is skipped, as the state's work is already done.
    if (self)
        say(QStringLiteral("Surat Panggilan Orang Tua berhasil diterbitkan!"), NoticeBar::Kind::Success,
            4000);
}

QCoro::Task<void> RibbonInterventionsView::recordHomeVisit(InterventionForms::HomeVisitRequest request)
{
    QPointer<RibbonInterventionsView> self(this);
    // Again plain strings whose order counts, and a different one from the summons: findings,
    // class, name, date.
    co_await _state->recordHomeVisit(request.findings, request.studentClass, request.studentName,
                                     request.visitDate);
    if (self)
        say(QStringLiteral("Catatan kunjungan rumah berhasil disimpan!"), NoticeBar::Kind::Success, 4000);
}

void RibbonInterventionsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Takes the same path as a refresh asked for by the window, so both ways of reloading behave
    // alike.
    refreshReferrals();
}
