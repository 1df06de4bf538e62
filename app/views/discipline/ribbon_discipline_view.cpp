/*
 * Shows the discipline desk as three pages under one row of sub-tabs: the at-risk radar, the rule
 * catalog and the sanctions matrix. Input from the tabs, chips and search field goes to _state,
 * whose signals call the render methods, so the widgets follow the state and not each other.
 * refreshData() carries the store's records into _state when something it reads has changed. Cards
 * lead to the point dialog, the point history, the profile or a signal to the outside, and mouse,
 * keyboard and row menu share the same handlers for this.
 */
#include "ribbon_discipline_view.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "discipline_lists.h"
#include "point_history_dialog.h"
#include "early_warning.h"
#include "record_point_dialog.h"
#include "widgets/side_scroll_area.h"
#include "widgets/confirm_dialog.h"
#include "utils/clock.h"
#include "views/profile/profile_requests.h"
#include "widgets/icons.h"
#include "widgets/profile_gestures.h"
#include "widgets/row_actions.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace DisciplineRules;

namespace {

// Plain text format matters because these labels also show text set at run time, such as a
// category name; without it Qt could take a value containing tags for rich text.
QLabel* plainLabel(const QString& text, const QString& style, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(style);
    return l;
}

// The On pixmap is used while a checkable button is checked, so the tab icon turns from grey to
// purple without any code in showSubTab().
QIcon twoStateIcon(const QString& name)
{
    QIcon icon;
    icon.addPixmap(Icons::pixmap(name, Theme::grey, 18), QIcon::Normal, QIcon::Off);
    icon.addPixmap(Icons::pixmap(name, Theme::purple, 18), QIcon::Normal, QIcon::On);
    return icon;
}

// Uniform item sizes let the view measure one row and use that height for the others, so a
// delegate used with this list must give each row the same height. Selection and focus are off by
// default here; the radar page turns on Tab focus again for its own list.
QListView* cardList(const QString& objectName, QWidget* parent)
{
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->verticalScrollBar()->setSingleStep(24);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QListView { background: %1; border: none; }"
                                       "QScrollBar:vertical { width: 8px; background: transparent; margin: 2px 0; }"
                                       "QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 4px;"
                                       " min-height: 32px; }"
                                       "QScrollBar::handle:vertical:hover { background: #94A3B8; }"
                                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                            .arg(Theme::page.name()));
    return list;
}

} // namespace

// The order matters: the pages are built first, because the render methods use their widgets, then
// the state signals are connected, and last the first rendering is done. Connecting before
// refreshData() lets signals raised by that first load reach the render methods.
RibbonDisciplineView::RibbonDisciplineView(ApiService& api, QWidget* parent) : QWidget(parent), _api(api)
{
    setObjectName(QStringLiteral("ribbonDisciplineView"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#ribbonDisciplineView { background: %1; }").arg(Theme::page.name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // On a narrow window the sub-tabs and their buttons scroll sideways rather than widening the view.
    // Each part is made in its place: a part moved under a new parent is styled again, whole.
    auto* strip = new SideScrollArea(this);
    layout->addWidget(strip);
    strip->setContent(buildHeader(strip->viewport()));
    _pages = new QStackedWidget(this);
    _pages->setObjectName(QStringLiteral("disciplinePages"));
    // The order of these three pages must match the order of the tabs in buildHeader(), since one
    // index is used for both: 0 is the radar, 1 the catalog and 2 the matrix.
    _pages->addWidget(buildRadarPage());
    _pages->addWidget(buildCatalogPage());
    _pages->addWidget(buildMatrixPage());
    layout->addWidget(_pages, 1);

    connect(&_state, &RibbonDisciplineViewState::subTabChanged, this, &RibbonDisciplineView::showSubTab);
    connect(&_state, &RibbonDisciplineViewState::radarChanged, this, &RibbonDisciplineView::renderRadar);
    connect(&_state, &RibbonDisciplineViewState::rulesChanged, this, &RibbonDisciplineView::renderRules);
    connect(&api, &ApiService::changed, this, &RibbonDisciplineView::refreshData);

    // The state may not have signalled anything yet, so the starting tab and the rule list are
    // drawn by hand once.
    showSubTab(_state.subTab());
    renderRules();
    refreshData();
}

// Makes the tab buttons and the two recording buttons. The parent is the scroll strip's viewport,
// so the header is created where it will stay. It also fills _tabButtons, which showSubTab() uses
// to mark the current tab.
QWidget* RibbonDisciplineView::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("disciplineHeader"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setStyleSheet(
        QStringLiteral("#disciplineHeader { background: white; border-bottom: 1px solid %1; }"
                       "#disciplineHeader QToolButton { border: none; border-bottom: 3px solid transparent;"
                       " padding: 12px 14px 9px 14px; color: %2; font-size: 13px; font-weight: 600;"
                       " background: transparent; }"
                       "#disciplineHeader QToolButton:hover { background: #F8FAFC; }"
                       "#disciplineHeader QToolButton:checked { color: %3; border-bottom: 3px solid %3; }")
            .arg(Theme::lightGrey.name(), Theme::grey.name(), Theme::purple.name()));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 8, 0); // slim, so the row fits a 1093-pixel window without scrolling
    row->setSpacing(2);

    auto* group = new QButtonGroup(header);
    group->setExclusive(true);
    const std::pair<QString, QString> tabs[] = {
        {QStringLiteral("radar"), QStringLiteral("Siswa Pantauan (At-Risk)")},
        {QStringLiteral("menu_book"), QStringLiteral("Katalog Tata Tertib & Skor")},
        {QStringLiteral("table_chart"), QStringLiteral("Matriks Sanksi Sekolah")},
    };
    int index = 0;
    for (const auto& [icon, text] : tabs) {
        auto* tab = new QToolButton(header);
        tab->setObjectName(QStringLiteral("disciplineSubTab%1").arg(index));
        // Qt reads a single & in button text as the mark of a shortcut letter, so "Tertib & Skor"
        // would lose it. Doubling it shows one plain &.
        tab->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
        tab->setIcon(twoStateIcon(icon));
        tab->setIconSize(QSize(18, 18));
        tab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        group->addButton(tab, index);
        _tabButtons.append(tab);
        row->addWidget(tab, 0, Qt::AlignBottom);
        ++index;
    }
    // idClicked comes from a user's click and not from setChecked(), so showSubTab() can check a
    // button without sending the index back into the state.
    connect(group, &QButtonGroup::idClicked, &_state, &RibbonDisciplineViewState::setSubTab);
    row->addStretch(1);

    auto* violation = new QPushButton(Icons::icon(QStringLiteral("gavel"), Qt::white, 16),
                                      QStringLiteral("Catat Pelanggaran"), header);
    violation->setObjectName(QStringLiteral("disciplineRecordViolation"));
    violation->setStyleSheet(DialogStyle::filledButton(Theme::red));
    violation->setCursor(Qt::PointingHandCursor);
    auto* reward = new QPushButton(Icons::icon(QStringLiteral("military_tech"), Qt::white, 16), QStringLiteral("Beri Reward"),
                                   header);
    reward->setObjectName(QStringLiteral("disciplineGiveReward"));
    reward->setStyleSheet(DialogStyle::filledButton(Theme::green));
    reward->setCursor(Qt::PointingHandCursor);
    row->addWidget(violation);
    row->addSpacing(8);
    row->addWidget(reward);
    // An empty StudentRef means no card was involved, so the dialog chooses its own starting
    // student. Both header buttons use the same dialog and differ only in the reward flag.
    connect(violation, &QPushButton::clicked, this, [this] { openRecordPointDialog(false, {}); });
    connect(reward, &QPushButton::clicked, this, [this] { openRecordPointDialog(true, {}); });
    return header;
}

// Builds the info row with its filters above a stack of two: the card list at index 0 and the
// empty message at index 1. The chip, the empty texts and the stack index get their values in
// renderRadar(), so they are created without content here.
QWidget* RibbonDisciplineView::buildRadarPage()
{
    auto* page = new QWidget(_pages);
    page->setObjectName(QStringLiteral("radarPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 14, 20, 0);
    column->setSpacing(10);

    auto* info = new QHBoxLayout();
    info->setSpacing(8);
    auto* infoIcon = new QLabel(page);
    infoIcon->setPixmap(Icons::pixmap(QStringLiteral("info_outline"), Theme::purple, 16));
    info->addWidget(infoIcon);
    info->addWidget(plainLabel(QStringLiteral("Monitoring radar siswa akumulasi poin sanksi."),
                               QStringLiteral("color: %1; font-size: 12px;").arg(Theme::grey.name()), page));
    info->addSpacing(6);

    _chip = new QWidget(page);
    _chip->setObjectName(QStringLiteral("radarThresholdChip"));
    _chip->setAttribute(Qt::WA_StyledBackground, true);
    _chip->setStyleSheet(QStringLiteral("#radarThresholdChip { background: #FEE2E2; border: 1px solid #FECACA;"
                                        " border-radius: 12px; }"));
    auto* chipRow = new QHBoxLayout(_chip);
    chipRow->setContentsMargins(10, 2, 4, 2);
    chipRow->setSpacing(6);
    _chipText = plainLabel(QString(), QStringLiteral("color: %1; font-size: 11px; font-weight: 700;").arg(Theme::red.name()),
                           _chip);
    _chipText->setObjectName(QStringLiteral("radarThresholdText"));
    auto* chipClose = new QToolButton(_chip);
    chipClose->setObjectName(QStringLiteral("radarThresholdClear"));
    chipClose->setIcon(Icons::icon(QStringLiteral("close"), Theme::red, 14));
    chipClose->setIconSize(QSize(14, 14));
    chipClose->setToolTip(QStringLiteral("Reset filter"));
    chipClose->setCursor(Qt::PointingHandCursor);
    chipClose->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 1px; }"
                                            "QToolButton:hover { background: #FECACA; border-radius: 9px; }"));
    chipRow->addWidget(_chipText);
    chipRow->addWidget(chipClose);
    connect(chipClose, &QToolButton::clicked, &_state, &RibbonDisciplineViewState::clearThreshold);
    info->addWidget(_chip);

    // A toggle beside the threshold chip: only the students a few points short of a level.
    _nearChip = new QToolButton(page);
    _nearChip->setObjectName(QStringLiteral("radarNearThresholdChip"));
    _nearChip->setText(QStringLiteral("Menjelang SP"));
    _nearChip->setCheckable(true);
    _nearChip->setCursor(Qt::PointingHandCursor);
    _nearChip->setToolTip(QStringLiteral("Tampilkan siswa yang hampir mencapai tahap SP berikutnya"));
    _nearChip->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #CBD5E1; border-radius: 12px; background: white;"
                                            " color: %1; font-size: 11px; font-weight: 700; padding: 3px 10px; }"
                                            "QToolButton:hover { background: #FFF7ED; }"
                                            "QToolButton:checked { background: #FFEDD5; border: 1px solid #FDBA74; color: %2; }")
                                 .arg(Theme::grey.name(), Theme::deepOrange.name()));
    // toggled also fires when the code changes the check mark, which is why renderRadar() blocks
    // this button's signals while it copies the state into it.
    connect(_nearChip, &QToolButton::toggled, &_state, &RibbonDisciplineViewState::setNearThresholdOnly);
    info->addWidget(_nearChip);
    info->addStretch(1);

    _search = new QLineEdit(page);
    _search->setObjectName(QStringLiteral("radarSearch"));
    _search->setMinimumWidth(170);
    _search->setMaximumWidth(250);
    _search->setMinimumHeight(32);
    _search->setPlaceholderText(QStringLiteral("Cari nama / kelas siswa..."));
    _search->addAction(Icons::icon(QStringLiteral("search"), Theme::grey, 16), QLineEdit::LeadingPosition);
    _search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #CBD5E1; border-radius: 6px; padding: 2px 6px;"
                                          " background: white; color: %1; font-size: 12px; }"
                                          "QLineEdit:focus { border: 1px solid %2; }")
                               .arg(Theme::text.name(), Theme::purple.name()));
    // The state is told on each change of the text, so the filter follows the typing and there is
    // no separate search button.
    connect(_search, &QLineEdit::textChanged, &_state, &RibbonDisciplineViewState::setSearchText);
    info->addWidget(_search);
    column->addLayout(info);

    _radarStack = new QStackedWidget(page);
    _radarList = cardList(QStringLiteral("radarList"), page);
    // The model gets its rows from _state and not from the store, so a filter change needs only a
    // reload() of the model and no new reading of the records.
    _radarModel = new RadarListModel(_state, this);
    _radarDelegate = new RadarCardDelegate(this);
    _radarList->setModel(_radarModel);
    _radarList->setItemDelegate(_radarDelegate);
    // Without mouse tracking Qt sends move events only while a button is held down, and the hover
    // look of the cards in eventFilter() would not follow the pointer.
    _radarList->setMouseTracking(true);
    // Reached with Tab (a click on a card does not take the focus from the search field); Enter opens
    // the point history of the current card.
    _radarList->setFocusPolicy(Qt::TabFocus);
    // The viewport receives the mouse events of a scroll area, not the list itself, so the filter
    // has to sit there. Positions in those events then match what indexAt() and visualRect() use.
    _radarList->viewport()->installEventFilter(this);
    // Enter opens the current card's point history; the row menu offers the card's buttons.
    RowActions::attach(_radarList,
                       {.actions =
                            [](const QModelIndex&) {
                                // Each action's id is the button number written as text, and the
                                // run handler turns it back with toInt(). The menu and the painted
                                // buttons thus both end in radarButtonClicked() and cannot drift
                                // apart. The profile button is left out of this list.
                                QList<RowAction> actions;
                                for (int b : {RadarCardDelegate::AddPoint, RadarCardDelegate::AddReward,
                                              RadarCardDelegate::ParentCall, RadarCardDelegate::NewCase})
                                    actions.append({QString::number(b), RadarCardDelegate::buttonText(b)});
                                return actions;
                            },
                        .run = [this](const QModelIndex& index,
                                      const QString& id) { radarButtonClicked(index.row(), id.toInt()); },
                        .activate = [this](const QModelIndex& index) { openPointHistory(index.row()); },
                        .describe = [this](const QModelIndex& index) {
                            // The row is looked up at the time of asking, and an index that no
                            // longer has a row gives an empty text instead of a null access.
                            const auto* r = _radarModel->row(index.row());
                            return r ? QStringLiteral("%1, %2, %3 poin, %4")
                                           .arg(r->name, r->className, QString::number(r->total),
                                                DisciplineRules::warningLabel(r->level))
                                     : QString();
                        }});
    // A click on a card opens its point history: the profile is the card's "Profil" button, Ctrl+Return
    // and the right-click menu.
    ProfileGestures::attach(
        _radarList, [this](const QModelIndex& index) { openProfile(index.row()); }, {.doubleClick = false});
    _radarStack->addWidget(_radarList);

    auto* empty = new QWidget(page);
    empty->setObjectName(QStringLiteral("radarEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch(2);
    auto* shield = new QLabel(empty);
    shield->setPixmap(Icons::pixmap(QStringLiteral("shield"), QColor(0xCB, 0xD5, 0xE1), 64));
    shield->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(shield);
    _emptyTitle = plainLabel(QString(), QStringLiteral("color: #475569; font-size: 15px; font-weight: 700;"), empty);
    _emptyTitle->setObjectName(QStringLiteral("radarEmptyTitle"));
    _emptyTitle->setAlignment(Qt::AlignCenter);
    _emptyTitle->setWordWrap(true);
    _emptyHint = plainLabel(QString(), QStringLiteral("color: %1; font-size: 12px;").arg(Theme::grey.name()), empty);
    _emptyHint->setObjectName(QStringLiteral("radarEmptyHint"));
    _emptyHint->setAlignment(Qt::AlignCenter);
    _emptyHint->setWordWrap(true);
    emptyColumn->addWidget(_emptyTitle);
    emptyColumn->addWidget(_emptyHint);
    emptyColumn->addStretch(3);
    // Added second, so it has index 1, the number renderRadar() switches to when there is nothing
    // to list.
    _radarStack->addWidget(empty);
    column->addWidget(_radarStack, 1);
    return page;
}

// Builds the rule list with a bar above it that names the chosen category. The bar's button only
// tells the state to show all categories; renderRules() then hides the bar and refills the list.
QWidget* RibbonDisciplineView::buildCatalogPage()
{
    auto* page = new QWidget(_pages);
    page->setObjectName(QStringLiteral("catalogPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 14, 20, 0);
    column->setSpacing(10);

    _categoryBar = new QWidget(page);
    _categoryBar->setObjectName(QStringLiteral("catalogCategoryBar"));
    _categoryBar->setAttribute(Qt::WA_StyledBackground, true);
    _categoryBar->setStyleSheet(QStringLiteral("#catalogCategoryBar { background: #F3E8FF; border: 1px solid #E9D5FF;"
                                               " border-radius: 8px; }"));
    auto* bar = new QHBoxLayout(_categoryBar);
    bar->setContentsMargins(12, 4, 6, 4);
    auto* filterIcon = new QLabel(_categoryBar);
    filterIcon->setPixmap(Icons::pixmap(QStringLiteral("filter_alt"), Theme::purple, 16));
    bar->addWidget(filterIcon);
    _categoryText = plainLabel(QString(), QStringLiteral("color: %1; font-size: 12px; font-weight: 700;").arg(Theme::purple.name()),
                               _categoryBar);
    _categoryText->setObjectName(QStringLiteral("catalogCategoryText"));
    bar->addWidget(_categoryText, 1);
    auto* showAll = new QPushButton(QStringLiteral("Tampilkan Semua Kategori"), _categoryBar);
    showAll->setObjectName(QStringLiteral("catalogShowAll"));
    showAll->setCursor(Qt::PointingHandCursor);
    showAll->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-weight: 700;"
                                          " padding: 5px 10px; font-size: 12px; }"
                                          "QPushButton:hover { background: #E9D5FF; border-radius: 6px; }")
                               .arg(Theme::purple.name()));
    connect(showAll, &QPushButton::clicked, &_state, &RibbonDisciplineViewState::showAllCategories);
    bar->addWidget(showAll);
    column->addWidget(_categoryBar);

    _ruleList = cardList(QStringLiteral("ruleList"), page);
    _ruleModel = new RuleListModel(_state, this);
    _ruleList->setModel(_ruleModel);
    _ruleList->setItemDelegate(new RuleRowDelegate(this));
    column->addWidget(_ruleList, 1);
    return page;
}

// Builds the sanction bands once, as plain cards from the fixed list of sanctionsMatrix(). No
// render method touches them afterwards, so a band that changed at run time would not show up
// here.
QWidget* RibbonDisciplineView::buildMatrixPage()
{
    auto* page = new QWidget(_pages);
    page->setObjectName(QStringLiteral("matrixPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    int index = 0;
    for (const SanctionBand& band : sanctionsMatrix()) {
        const QColor color = DisciplineLook::color(band.tone);
        auto* card = new QWidget(page);
        card->setObjectName(QStringLiteral("matrixRow%1").arg(index++));
        card->setAttribute(Qt::WA_StyledBackground, true);
        // The style is tied to the card's own object name, for example #matrixRow0, so the border
        // and background do not spread to the labels inside. The name therefore has to be set, and
        // be different for each card, before this line.
        card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 10px; }")
                                .arg(card->objectName(), Theme::lightGrey.name()));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 16, 12);
        row->setSpacing(16);
        // The band's colour is used twice: at full strength for the text and, with an alpha of 30
        // out of 255, as a faint background.
        auto* range = plainLabel(band.range,
                                 QStringLiteral("background: rgba(%1,%2,%3,30); color: %4; border-radius: 8px;"
                                                " font-size: 13px; font-weight: 700;")
                                     .arg(color.red())
                                     .arg(color.green())
                                     .arg(color.blue())
                                     .arg(color.name()),
                                 card);
        range->setObjectName(QStringLiteral("matrixRange"));
        range->setAlignment(Qt::AlignCenter);
        range->setFixedSize(130, 52);
        row->addWidget(range);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(4);
        auto* title = plainLabel(band.title, QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(Theme::text.name()),
                                 card);
        title->setObjectName(QStringLiteral("matrixTitle"));
        auto* description = plainLabel(band.description,
                                       QStringLiteral("color: %1; font-size: 12px;").arg(Theme::grey.name()), card);
        description->setObjectName(QStringLiteral("matrixDescription"));
        description->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(description);
        row->addLayout(texts, 1);
        column->addWidget(card);
    }
    // The stretch takes the spare height, so the cards stay together at the top on a tall window.
    column->addStretch(1);
    return page;
}

// ---------------------------------------------------------------------------------------------------------
// Rendering the state

void RibbonDisciplineView::showSubTab(int index)
{
    // QStackedWidget ignores an index it has no page for, and the check below guards the button
    // list in the same way, so an unknown index leaves the current page and tab as they are.
    _pages->setCurrentIndex(index);
    if (index >= 0 && index < _tabButtons.size())
        _tabButtons[index]->setChecked(true);
}

// Copies the state into the radar widgets. It is safe to call repeatedly, because it sets values
// from _state and does not add to what is already shown.
void RibbonDisciplineView::renderRadar()
{
    _radarModel->reload();
    _chip->setVisible(_state.hasThreshold());
    if (_nearChip->isChecked() != _state.nearThresholdOnly()) {
        // setChecked() would emit toggled and call setNearThresholdOnly() in the middle of this
        // redraw. The blocker lasts until the end of this block, so later clicks are reported as
        // usual.
        const QSignalBlocker quiet(_nearChip);
        _nearChip->setChecked(_state.nearThresholdOnly());
    }
    const QString chip = thresholdChipText(_state.threshold());
    // Skips the measuring when the text is the same, which is the usual case when only the list
    // has changed.
    if (chip != _chipText->text()) {
        _chipText->setText(chip);
        // The label is sized before its style sheet font applies; measure with that font ("≥" included).
        _chipText->ensurePolished();
        // The four extra pixels leave some slack around the measured width, so the last character
        // is not cut off.
        _chipText->setMinimumWidth(_chipText->fontMetrics().horizontalAdvance(chip) + 4);
    }
    const auto empty = _state.radarEmpty();
    _emptyTitle->setText(RibbonDisciplineViewState::emptyTitle(empty));
    _emptyHint->setText(RibbonDisciplineViewState::emptyHint(empty));
    // None means there are cards to show and selects the list at index 0; the other values select
    // the message at index 1, with the title and hint set just above.
    _radarStack->setCurrentIndex(empty == RibbonDisciplineViewState::RadarEmpty::None ? 0 : 1);
}

void RibbonDisciplineView::renderRules()
{
    _ruleModel->reload();
    // kAllCategories stands for no filter, so the bar would have nothing to say and is hidden. Its
    // text is still set, but nobody sees it until a category is chosen.
    const bool filtered = _state.ruleCategory() != kAllCategories;
    _categoryBar->setVisible(filtered);
    _categoryText->setText(QStringLiteral("Kategori Terpilih: ") + _state.ruleCategory());
}

// ---------------------------------------------------------------------------------------------------------
// Operations

void RibbonDisciplineView::refreshData()
{
    // Brings the radar up to date with the store. It runs on each change notice of the service,
    // including those for unrelated data, so it first compares what it would read with what it
    // read last time and returns early when nothing differs.
    const OfflineStore& store = _api.store();
    const EarlyWarning::Settings settings = EarlyWarning::readSettings();
    const QDate today = QDate::fromString(Clock::todayIso(), Qt::ISODate);
    // These values together stand for the inputs of the warnings. The day is among them because
    // the surge count looks back from today, so the radar is recalculated after midnight even with
    // the same records. A new input to the calculation below must be added here too, or its
    // changes will go unnoticed.
    std::vector<qint64> readFrom = {
        qint64(store.revision("at_risk")),
        qint64(store.revision("point_records")),
        qint64(store.revision("letter_register")),
        today.toJulianDay(),
        settings.nearPoints,
        settings.surgeViolations,
        settings.surgeDays,
    };
    if (readFrom == _readFrom)
        return;
    // Remembered before the state is changed, so a call that comes back here during the update
    // finds equal values and stops at the check above.
    _readFrom = std::move(readFrom);

    // A redraw must not throw the counselor back to the top of a long radar.
    QScrollBar* bar = _radarList->verticalScrollBar();
    const int scrolled = bar->value();
    // The snapshot is kept as a member because openProfile() later uses a row's position as an
    // index into it. Cards and snapshot must come from the same reading, so both are replaced in
    // this method.
    _atRisk = store.snapshot("at_risk");
    const Json& atRisk = *_atRisk;
    auto warnings = EarlyWarning::radarWarnings(
        atRisk, EarlyWarning::pointRecords(store.value("point_records")), settings, today);
    // Adds to the warnings already worked out, so it has to run after radarWarnings() and before
    // the state receives them.
    EarlyWarning::addMissingLetters(warnings, atRisk, store.letterRegister());
    _state.setAtRisk(atRisk, warnings);
    if (scrolled > 0 && bar->value() != scrolled) {
        // QListView lays its items out later, and until then the scroll bar has an outdated range
        // that would cut the value short. Forcing the layout first makes the restored position
        // hold; if the list has become shorter, the bar stops at its new end.
        _radarList->doItemsLayout();
        bar->setValue(scrolled);
    }
}

void RibbonDisciplineView::filterBySanctionStage(int points)
{
    _state.filterBySanctionStage(points);
}

void RibbonDisciplineView::showNearThreshold()
{
    _state.showNearThreshold();
}

void RibbonDisciplineView::filterRuleCategory(const QString& category)
{
    _state.filterRuleCategory(category);
}

void RibbonDisciplineView::openRecordPointDialog(bool reward, const StudentRef& student)
{
    // Callers from outside have only a StudentRef and no stored id, so null is passed and the
    // dialog works with the student it is given.
    openPointDialog(reward, student, nullptr);
}

void RibbonDisciplineView::openPointDialog(bool reward, const StudentRef& student, Json storedStudentId)
{
    // Only one point dialog is open at a time. An older one is rejected, not accepted, so what was
    // typed in it is dropped and no point is submitted.
    if (_dialog)
        _dialog->reject();
    auto* dialog = new RecordPointDialog(reward, student, _api.store().snapshot("students"), this,
                                         std::move(storedStudentId));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // A refusal leaves the dialog open, and the message is passed on for the notice bar. Both
    // connections are made before open(), so no signal of the dialog is missed.
    connect(dialog, &RecordPointDialog::refused, this,
            [this](const QString& message) { emit noticeRequested(message, NoticeBar::Kind::Failure, 4000); });
    connect(dialog, &RecordPointDialog::submitted, this, [this](const PointToSave& point) { savePoint(point); });
    _dialog = dialog;
    // open() returns at once and does not wait for the dialog, so the result arrives later through
    // submitted. DeleteOnClose cleans the dialog up after it closes.
    dialog->open();
}

RecordPointDialog* RibbonDisciplineView::recordPointDialog() const
{
    return _dialog;
}

// The point is taken by value because the coroutine goes on after the signal handler has returned;
// a reference to the signal's argument would be dangling after the co_await.
QCoro::Task<void> RibbonDisciplineView::savePoint(PointToSave point)
{
    QPointer<RibbonDisciplineView> self(this);
    const bool reward = point.type == QStringLiteral("reward");
    // The id as stored wins over the number, so a record for a student with a text id carries the
    // same JSON value as the student's row. PointLedger::belongsTo() compares ids as JSON values,
    // where the text "7" and the number 7 are different.
    const Json studentId = point.storedStudentId.is_null() ? Json(point.studentId) : point.storedStudentId;
    const bool saved = co_await _api.recordPoint(point.notes, point.points, point.studentClass, studentId,
                                                 point.studentName, point.type);
    // The view can be destroyed while the call is pending, so self must be tested before any
    // member is used. A point that was not saved ends here, without a success notice.
    if (!self || !saved)
        co_return;
    emit noticeRequested(savedNotice(reward), NoticeBar::Kind::Success, 4000);
    // Costs little if a change notice has already updated the radar, because the comparison at the
    // start of refreshData() then returns early.
    refreshData();
}

// Gives the place of a card's button in viewport coordinates, the same ones eventFilter() tests
// clicks against. A row that does not exist or a button number out of range gives an empty
// rectangle.
QRect RibbonDisciplineView::radarButtonRect(int row, int button) const
{
    const QRect item = _radarList->visualRect(_radarModel->index(row));
    if (!item.isValid() || button < 0 || button >= RadarCardDelegate::ButtonCount)
        return {};
    return _radarDelegate->buttonRects(item)[size_t(button)];
}

// Carries out a card button for both the mouse and the row menu. The row is looked up again here,
// and a row that has gone in the meantime is ignored.
void RibbonDisciplineView::radarButtonClicked(int row, int button)
{
    const auto* r = _radarModel->row(row);
    if (!r)
        return;
    switch (button) {
    case RadarCardDelegate::AddPoint:
    case RadarCardDelegate::AddReward:
        // The row's student id goes along, so the points land on this row's running total.
        openPointDialog(button == RadarCardDelegate::AddReward, StudentRef{r->name, r->className, r->studentId},
                        r->storedStudentId);
        break;
    case RadarCardDelegate::ParentCall:
        // Only name and class are passed on here, with the id left empty on purpose, unlike the
        // point dialog above. The receiver of the signal has to find the student by those two.
        emit newParentCallRequested(StudentRef{r->name, r->className, std::nullopt});
        break;
    case RadarCardDelegate::NewCase:
        emit newCaseRequested(StudentRef{r->name, r->className, std::nullopt});
        break;
    case RadarCardDelegate::Profile:
        openProfile(row);
        break;
    default:
        break;
    }
}

// Opens the profile from the full at-risk record when it can. The row number will not do as an
// index because filters shorten the list: the first card shown may come from the eighth record,
// and position holds that place. The bounds and the object check cover a position that does not
// fit the snapshot.
void RibbonDisciplineView::openProfile(int row)
{
    const auto* r = _radarModel->row(row);
    if (!r)
        return;
    // The at-risk record the card was made from; the card's own values if it has gone.
    if (r->position >= 0 && size_t(r->position) < _atRisk->size() &&
        (*_atRisk)[size_t(r->position)].is_object())
        ProfileRequests::openRecord((*_atRisk)[size_t(r->position)]);
    else
        ProfileRequests::open({r->storedStudentId, r->name, r->className});
}

PointHistoryDialog* RibbonDisciplineView::pointHistoryDialog() const
{
    return _history;
}

void RibbonDisciplineView::openPointHistory(int row)
{
    // The empty pending id means that no particular record is asked for, so the history opens
    // without a chosen row.
    if (const auto* r = _radarModel->row(row))
        showPointHistory(r->name, r->className, r->storedStudentId, {});
}

void RibbonDisciplineView::showPointHistory(const QString& name, const QString& className, const Json& studentId,
                                            const QString& pendingId)
{
    // As with the point dialog, an open history is closed first, so two students' histories are
    // not on screen together.
    if (_history)
        _history->reject();
    auto* dialog = new PointHistoryDialog(_api, name, className, studentId, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    _history = dialog;
    dialog->open();
    // Called once the dialog is open and has its rows. The result is not used: if the record is
    // not in the history, the dialog simply stays open without it being selected.
    dialog->selectRecord(pendingId);
}

// Handles hover and clicks on the painted cards. Their buttons are drawn by the delegate and are
// not widgets, so they get no events of their own and are found by comparing the position with
// their rectangles. Returning true ends the event here; the rest goes on to the base class.
bool RibbonDisciplineView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _radarList->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = _radarList->indexAt(pos);
        // -1 stands for no button, which covers both the empty space below the cards and a part of
        // a card without a button.
        const int button = index.isValid() ? _radarDelegate->buttonAt(_radarList->visualRect(index), pos) : -1;
        if (event->type() == QEvent::MouseMove) {
            // setHover() tells whether the row or button differs from before, so moving within the
            // same button causes no repainting.
            if (_radarDelegate->setHover(index.isValid() ? index.row() : -1, button)) {
                _radarList->viewport()->setCursor(button >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
                _radarList->viewport()->update();
            }
        } else if (mouse->button() == Qt::LeftButton && button >= 0) {
            // Buttons are tested before the card they lie on; the other way round, a click on a
            // button would open the point history instead. The release, not the press, triggers
            // the action.
            radarButtonClicked(index.row(), button);
            return true;
        } else if (mouse->button() == Qt::LeftButton && index.isValid()
                   && RadarCardDelegate::cardRect(_radarList->visualRect(index)).contains(pos)) {
            // Makes the clicked card the current one, so that Enter and the row menu continue from
            // it. A click in the gap around the card's drawn rectangle does not get this far.
            _radarList->setCurrentIndex(index);
            openPointHistory(index.row());
            return true;
        }
        break;
    }
    case QEvent::Leave:
        // No move event arrives once the pointer is outside, so the last card would keep its hover
        // look without this reset.
        if (_radarDelegate->setHover(-1, -1))
            _radarList->viewport()->update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
