/*
 * Joins the filter bar, the case list and the detail pane into one tab around a single view state.
 * Most user actions go to that state or open a dialog, and the state's changed signal runs
 * render(), which brings the list, the empty page, the drop-downs and the detail pane in line with
 * it. Saving, deleting and status changes are coroutines that the view may not outlive, so they
 * hold a QPointer and test it after waiting. Deletions and new sessions name their case by its
 * stored id, not by its row, since rows can shift while a dialog is open.
 */
#include "ribbon_cases_view.h"

#include "case_detail_pane.h"
#include "case_dialogs.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "views/profile/profile_requests.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/profile_gestures.h"
#include "widgets/row_actions.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

RibbonCasesView::RibbonCasesView(ApiService& api, QWidget* parent)
    : QWidget(parent), _api(api), _state(new RibbonCasesViewState(api, this))
{
    setObjectName(QStringLiteral("ribbonCasesView"));
    // A QWidget subclass paints the background from its style sheet only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#ribbonCasesView { background: white; }"));
    // The model keeps a reference to the state, and buildListPane() puts the model on the list, so
    // the order state, model, list pane has to stay.
    _model = new CasesListModel(*_state, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The list and the detail pane share the width 3 to 2, about 600 and 400 of 1000 px; while the
    // pane is hidden the list takes it all.
    row->addWidget(buildListPane(), 3);
    _detail = new CaseDetailPane(this);
    _detail->hide();
    row->addWidget(_detail, 2);

    // Connected once both panes exist, because render() uses their widgets without checking for
    // null.
    connect(_state, &RibbonCasesViewState::changed, this, &RibbonCasesView::render);
    // The rows read their texts from the store when painted: a change to the cases while the tab is shown
    // is read at once (a hidden tab reads when shown again).
    connect(&api, &ApiService::changed, this, [this] {
        if (isVisible())
            _state->reloadIfChanged();
    });
    connect(_state, &RibbonCasesViewState::newCaseDialogRequested, this, &RibbonCasesView::showNewCaseDialog);
    connect(_state, &RibbonCasesViewState::newSessionDialogRequested, this, &RibbonCasesView::showNewSessionDialog);

    connect(_detail, &CaseDetailPane::closeRequested, _state, &RibbonCasesViewState::clearSelection);
    // The pane's signals carry no case. The selected one is looked up when the button is pressed,
    // and nothing happens if there is none by then.
    connect(_detail, &CaseDetailPane::newSessionRequested, this, [this] {
        if (const auto& c = _state->selectedCase())
            openNewSessionDialog(*c);
    });
    connect(_detail, &CaseDetailPane::formulationRequested, this, [this] {
        if (const auto& c = _state->selectedCase())
            showFormulation(this, c->studentName, c->category, c->caseTitle, c->caseDescription);
    });
    connect(_detail, &CaseDetailPane::contractRequested, this, [this] {
        if (const auto& c = _state->selectedCase())
            AssistantDialogs::showBehaviorContractDialog(this, _api, *c, notifier());
    });
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    connect(_detail, &CaseDetailPane::statusRequested, this,
            [this](const QString& status) { setStatus(status); });
    connect(_detail, &CaseDetailPane::deleteRequested, this, &RibbonCasesView::confirmDelete);
    connect(_detail, &CaseDetailPane::profileRequested, this, &RibbonCasesView::openSelectedProfile);
    // Sets the empty page, the drop-downs and the hidden pane for the first time, before any
    // change has been signalled.
    render();
}

QWidget* RibbonCasesView::buildListPane()
{
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("caseListPane"));
    pane->setStyleSheet(QStringLiteral(
        "QLineEdit, QComboBox { border: 1px solid #CBD5E1; border-radius: 6px; padding: 5px 8px; background: white;"
        " color: %1; font-size: 13px; } QLineEdit:focus, QComboBox:focus { border: 1px solid %2; }"
        " QLabel { color: %1; }")
                            .arg(Theme::text.name(), Theme::purple.name()));
    auto* col = new QVBoxLayout(pane);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* bar = new QWidget(pane);
    bar->setObjectName(QStringLiteral("caseListBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    // The #caseListBar selector keeps the background and the border line off the widgets inside
    // the bar, which a rule without a selector would reach as well.
    bar->setStyleSheet(QStringLiteral("#caseListBar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(Theme::page.name(), Theme::lightGrey.name()));
    auto* barCol = new QVBoxLayout(bar);
    barCol->setContentsMargins(16, 12, 16, 10);
    barCol->setSpacing(8);
    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    _search = new QLineEdit(bar);
    _search->setObjectName(QStringLiteral("caseSearch"));
    _search->setPlaceholderText(QStringLiteral("Cari nama siswa, kelas, judul kasus..."));
    _search->setMinimumHeight(34);
    _search->setClearButtonEnabled(true);
    _search->addAction(Icons::icon(QStringLiteral("search"), Theme::grey, 18), QLineEdit::LeadingPosition);
    top->addWidget(_search, 1);
    auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white, 18), QStringLiteral("Kasus Baru"), bar);
    add->setObjectName(QStringLiteral("caseNewButton"));
    add->setCursor(Qt::PointingHandCursor);
    add->setMinimumHeight(34);
    add->setStyleSheet(DialogStyle::filledButton(Theme::purple));
    top->addWidget(add);
    barCol->addLayout(top);

    auto* filters = new QHBoxLayout();
    filters->setSpacing(8);
    auto label = [bar](const QString& text) {
        auto* l = new QLabel(text, bar);
        l->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
        return l;
    };
    _categoryFilter = new QComboBox(bar);
    _categoryFilter->setObjectName(QStringLiteral("caseCategoryFilter"));
    _categoryFilter->addItems(CaseRules::categoryFilterValues());
    _categoryFilter->setMinimumWidth(150);
    _statusFilter = new QComboBox(bar);
    _statusFilter->setObjectName(QStringLiteral("caseStatusFilter"));
    _statusFilter->addItems(CaseRules::statusFilterValues());
    _statusFilter->setMinimumWidth(130);
    _order = new QComboBox(bar);
    _order->setObjectName(QStringLiteral("caseOrder"));
    _order->addItems(CaseRules::caseOrderValues());
    _order->setMinimumWidth(160);
    filters->addWidget(label(QStringLiteral("Kategori:")));
    filters->addWidget(_categoryFilter);
    filters->addStretch(1);
    filters->addWidget(label(QStringLiteral("Urutkan:")));
    filters->addWidget(_order);
    filters->addSpacing(8);
    filters->addWidget(label(QStringLiteral("Status:")));
    filters->addWidget(_statusFilter);
    barCol->addLayout(filters);
    col->addWidget(bar);

    // The order of the pages counts: render() picks 0 for the list and 1 for the empty page.
    _listStack = new QStackedWidget(pane);
    _list = new QListView(_listStack);
    _list->setObjectName(QStringLiteral("casesList"));
    _list->setModel(_model);
    auto* delegate = new CaseRowDelegate(_list);
    _list->setItemDelegate(delegate);
    // Lets the view measure one row for all of them, which holds as long as the delegate gives
    // every row the same height.
    _list->setUniformItemSizes(true);
    // The hover colours of rows and button need mouse moves while no button is held.
    _list->setMouseTracking(true);
    _list->setFrameShape(QFrame::NoFrame);
    // The chosen case lives in the view state and the delegate paints it; a selection kept by Qt
    // would be a second one that could disagree.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    // No editor opens, yet the view still passes mouse events to the delegate's editorEvent(),
    // where the clicks are handled.
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setStyleSheet(QStringLiteral("QListView { background: white; border: none; }"));
    _list->viewport()->setAttribute(Qt::WA_Hover);
    _list->viewport()->setCursor(Qt::PointingHandCursor);
    // The same filter serves the list and the search field, so the arrow keys move through the
    // cases while the counselor is still typing.
    _list->installEventFilter(this);
    _search->installEventFilter(this);
    _listStack->addWidget(_list);

    auto* empty = new QWidget(_listStack);
    empty->setObjectName(QStringLiteral("casesEmpty"));
    auto* emptyCol = new QVBoxLayout(empty);
    emptyCol->addStretch(1);
    auto* folder = new QLabel(empty);
    folder->setPixmap(Icons::pixmap(QStringLiteral("folder_open"), Theme::lightGrey.darker(130), 56));
    folder->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(folder);
    _emptyTitle = new QLabel(empty);
    _emptyTitle->setObjectName(QStringLiteral("casesEmptyTitle"));
    _emptyTitle->setAlignment(Qt::AlignCenter);
    _emptyTitle->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(Theme::grey.name()));
    _emptyHint = new QLabel(empty);
    _emptyHint->setObjectName(QStringLiteral("casesEmptyHint"));
    _emptyHint->setAlignment(Qt::AlignCenter);
    _emptyHint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(Theme::grey.name()));
    emptyCol->addWidget(_emptyTitle);
    emptyCol->addWidget(_emptyHint);
    emptyCol->addStretch(2);
    _listStack->addWidget(empty);
    col->addWidget(_listStack, 1);

    // The connections come after the drop-downs have been filled: addItems() on an empty one makes
    // the first entry current, and that would go to the state as a choice.
    connect(_search, &QLineEdit::textChanged, _state, &RibbonCasesViewState::setSearchQuery);
    connect(add, &QPushButton::clicked, this, [this] { openNewCaseDialog({}); });
    // A drop-down without a current entry has an empty text, which is not a filter value and is
    // not passed on.
    connect(_categoryFilter, &QComboBox::currentTextChanged, this, [this](const QString& value) {
        if (!value.isEmpty())
            _state->filterByCategory(value);
    });
    connect(_statusFilter, &QComboBox::currentTextChanged, this, [this](const QString& value) {
        if (!value.isEmpty())
            _state->filterByStatus(value);
    });
    connect(_order, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The order is told by index, not by text: 1 is longest without a session, anything else,
        // -1 included, is newest. render() maps it back with the same 1 and 0, so
        // caseOrderValues() has to keep these places.
        _state->setOrder(index == 1 ? CaseRules::CaseOrder::LongestWithoutSession : CaseRules::CaseOrder::Newest);
    });
    connect(delegate, &CaseRowDelegate::rowClicked, this, [this](int row) {
        if (justSaved())
            return;
        // With the focus on the list, the arrow keys, Escape and Delete go on from the row just
        // clicked.
        _list->setFocus();
        _state->toggleRow(row);
    });
    connect(delegate, &CaseRowDelegate::addSessionClicked, this, [this](int row) {
        if (justSaved())
            return;
        if (const auto c = _model->caseAt(row))
            openNewSessionDialog(*c);
    });
    // Enter opens the current row's case; the row menu offers "Tambah Sesi Konseling" and the profile.
    RowActions::attach(_list, {.actions =
                                   [](const QModelIndex&) {
                                       return QList<RowAction>{{QStringLiteral("addSession"),
                                                                QStringLiteral("Tambah Sesi Konseling")}};
                                   },
                               .run =
                                   [this](const QModelIndex& index, const QString&) {
                                       // The action's key is ignored because addSession is the
                                       // only action listed above; a second one would need a
                                       // branch here.
                                       if (const auto c = _model->caseAt(index.row()))
                                           openNewSessionDialog(*c);
                                   },
                               .activate =
                                   [this](const QModelIndex& index) { _state->selectRow(index.row()); },
                               .describe =
                                   [this](const QModelIndex& index) {
                                       // The case may have left the store since the rows were
                                       // read; the row is then described by an empty text.
                                       const auto c = _model->caseAt(index.row());
                                       return c ? QStringLiteral("%1, %2, %3, %4, %5 Sesi Layanan")
                                                      .arg(c->studentName, c->studentClass, c->caseTitle,
                                                           CaseRules::statusBadge(c->status).text,
                                                           QString::number(c->sessionsCount))
                                                : QString();
                                   }});
    RowActions::addProfileEntry(
        _list,
        [this](const QModelIndex& index) {
            // openSelectedProfile() works on the selection, so the row has to be chosen first.
            _state->selectRow(index.row());
            openSelectedProfile();
        },
        {});
    return pane;
}

void RibbonCasesView::render()
{
    const bool rowsChanged = _model->sync(_state->generation());
    // The rows can be the same while the selection has moved, and the model sends no signal for
    // that, so the painted rows are refreshed by hand.
    if (!rowsChanged)
        _list->viewport()->update();

    // An empty list has two causes with different advice. With no cases at all both flags are
    // true, so noCases is tested first; with five cases and a search that matches none, only
    // noneVisible is true.
    const bool noCases = _state->caseCount() == 0;
    const bool noneVisible = _state->visibleRows().empty();
    _listStack->setCurrentIndex(noneVisible ? 1 : 0);
    if (noCases) {
        _emptyTitle->setText(QStringLiteral("Belum ada data kasus konseling."));
        _emptyHint->setText(QStringLiteral("Klik tombol \"+ Kasus Baru\" untuk mulai mendata."));
    } else if (noneVisible) {
        _emptyTitle->setText(QStringLiteral("Tidak ada kasus yang sesuai dengan pencarian."));
        _emptyHint->setText(QStringLiteral("Coba ubah kata kunci atau filter status."));
    }

    // The drop-downs follow filters set from the ribbon; a value they do not hold shows blank.
    const QSignalBlocker blockCategory(_categoryFilter);
    // Without the blockers, setting the drop-downs here would send the values back to the state as
    // if the user had picked them. They hold until render() returns.
    const QSignalBlocker blockStatus(_statusFilter);
    const QSignalBlocker blockOrder(_order);
    _order->setCurrentIndex(_state->order() == CaseRules::CaseOrder::LongestWithoutSession ? 1 : 0);
    _categoryFilter->setCurrentIndex(_categoryFilter->findText(_state->categoryFilter()));
    _statusFilter->setCurrentIndex(_statusFilter->findText(_state->statusFilter()));

    const auto& selected = _state->selectedCase();
    if (!selected) {
        _detail->hide();
        // Forgetting what was shown makes the next selection count as another case, even when it
        // is the same one again.
        _shownPos.reset();
        _shownId = nullptr;
        return;
    }
    // Position and id are compared together, since after a reload another case can stand at the
    // old position. The same id at a new position, say 12 moving from 3 to 4, counts as another
    // case too.
    const bool otherCase = _shownPos != _state->selectedPosition() || _shownId != selected->storedId;
    // The same case is read into the pane again when the generation has moved on, since its
    // contents may have changed; the second argument tells showCase() that it is still the same
    // case.
    if (otherCase || _shownGeneration != _state->generation()) {
        _detail->showCase(*selected, !otherCase);
        _shownPos = _state->selectedPosition();
        _shownId = selected->storedId;
        _shownGeneration = _state->generation();
        // Scrolling happens only when the pane takes in a case, so a plain redraw does not pull
        // the list back from where the user has scrolled. The row is negative when a filter hides
        // the chosen case.
        const int row = _state->selectedVisibleRow();
        if (row >= 0)
            _list->scrollTo(_model->index(row, 0));
    }
    // The chosen case is the list's current row: the row menu keys and a screen reader start there.
    if (const int row = _state->selectedVisibleRow(); row >= 0 && _list->currentIndex().row() != row)
        _list->selectionModel()->setCurrentIndex(_model->index(row, 0), QItemSelectionModel::NoUpdate);
    // Shown last, once the pane holds the right case.
    _detail->show();
}

void RibbonCasesView::moveSelection(int step)
{
    const int count = int(_state->visibleRows().size());
    if (count == 0)
        return;
    const int current = _state->selectedVisibleRow();
    // Without a visible selection, Down starts at the first row and Up at the last. With 5 rows
    // and row 4 chosen, Down gives 5, clamped back to 4: nothing is selected anew.
    int next = current < 0 ? (step > 0 ? 0 : count - 1) : current + step;
    next = std::clamp(next, 0, count - 1);
    if (next != current)
        _state->selectRow(next);
    // Needed at the ends of the list as well: the selection stays there, but its row may have been
    // scrolled out of sight.
    _list->scrollTo(_model->index(next, 0));
}

bool RibbonCasesView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == _list || watched == _search)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Asked before the modifier test, which would hand on an open key that uses Ctrl or Alt.
        if (watched == _list && ProfileGestures::isOpenKey(key)) {
            openSelectedProfile();
            return true;
        }
        // Shift is not among these, so Shift with an arrow key moves the selection too.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return QWidget::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Up:
            moveSelection(-1);
            return true;
        case Qt::Key_Down:
            moveSelection(1);
            return true;
        case Qt::Key_Escape:
            // In the search field as well, Escape closes the case and leaves the typed text alone.
            _state->clearSelection();
            return true;
        case Qt::Key_Delete:
            // In the search field Delete has to go on removing text, so only the list asks about
            // the case.
            if (watched == _list) {
                confirmDelete();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RibbonCasesView::keyPressEvent(QKeyEvent* event)
{
    // Reached by keys that the focused child did not use, such as one in the detail pane. Without
    // a chosen case the key goes on to the parent widgets.
    if (event->key() == Qt::Key_Escape && _state->selectedCase()) {
        _state->clearSelection();
        return;
    }
    if (event->key() == Qt::Key_Delete && _state->selectedCase()) {
        confirmDelete();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RibbonCasesView::openSelectedProfile()
{
    const auto& selected = _state->selectedCase();
    if (!selected)
        return;
    // The case as stored, so that the student's id goes on as the value it is; the case as read when the
    // store has changed since.
    if (const Json* record = _state->storedRecordAt(_state->selectedPosition().value_or(-1)))
        ProfileRequests::openRecord(*record);
    else
        ProfileRequests::openRecord(selected->toJson());
}

void RibbonCasesView::confirmDelete()
{
    const auto& selected = _state->selectedCase();
    if (!selected)
        return;
    // The case asked about, even if a refresh changes the selection while the question is open; its id as
    // stored, so that a text id reaches the store as text.
    const Json id = selected->storedId;
    ConfirmDialog::Spec spec;
    spec.objectName = QStringLiteral("deleteCaseDialog");
    spec.titleIcon = QStringLiteral("warning");
    spec.titleIconColor = Theme::red;
    spec.title = QStringLiteral("Hapus Kasus Konseling");
    // The backend is never told of a deletion: the case goes from this computer only, and a sync does not
    // bring it back.
    spec.lines = {QStringLiteral("Apakah Anda yakin ingin menghapus kasus \"") + CaseRules::breakAnywhere(selected->caseTitle) +
                      QStringLiteral("\"?"),
                  QStringLiteral("Kasus dihapus dari komputer ini saja (database lokal) dan tidak dimuat lagi saat "
                                 "sinkronisasi; data di server tidak ikut terhapus.")};
    spec.confirmText = QStringLiteral("Hapus");
    spec.destructive = true;
    spec.confirmColor = Theme::red;
    // The answer arrives through a callback, by which time the tab may be gone; the callback holds
    // a guarded pointer and its own copy of the id.
    QPointer<RibbonCasesView> self(this);
    auto* dialog = ConfirmDialog::ask(spec, [self, id] {
        if (self)
            self->deleteCase(id);
    }, this);
    // Any text the counselor typed is shown as typed.
    for (auto* body : dialog->findChildren<QLabel*>(QStringLiteral("dialogBody")))
        body->setTextFormat(Qt::PlainText);
}

// The id is taken by value: a coroutine keeps its parameters in its own frame, while a reference
// could point to something gone once it has been suspended. The other coroutines here do the same.
QCoro::Task<void> RibbonCasesView::deleteCase(Json caseId)
{
    QPointer<RibbonCasesView> self(this);
    const bool removed = co_await _state->deleteCase(caseId);
    // The guard is read before any member is used after the wait. A deletion that worked shows no
    // notice.
    if (self && !removed)
        sayNotFound();
}

QCoro::Task<void> RibbonCasesView::setStatus(QString status)
{
    QPointer<RibbonCasesView> self(this);
    // Unlike a deletion this goes by the current selection, not by an id held from earlier.
    const bool found = co_await _state->setSelectedCaseStatus(status);
    if (self && !found)
        sayNotFound();
}

void RibbonCasesView::sayNotFound()
{
    emit noticeRequested(QStringLiteral("Data kasus tidak ditemukan di database lokal; tidak ada yang diubah."),
                         NoticeBar::Kind::Failure, 4000);
}

Notifier RibbonCasesView::notifier()
{
    QPointer<RibbonCasesView> self(this);
    // The returned function is handed to assistant dialogs and may be called after the view has
    // gone; it then does nothing.
    return [self](const QString& text, NoticeBar::Kind kind, int ms) {
        if (self)
            emit self->noticeRequested(text, kind, ms);
    };
}

void RibbonCasesView::showFormulation(QWidget* over, const QString& name, const QString& category, const QString& title,
                                      const QString& description)
{
    // The dialog opens over the widget that asked for it: the tab itself, or the new-case or
    // new-session dialog.
    AssistantDialogs::showAiFormulationDialog(over, _api, name, category, title, description, notifier());
}

void RibbonCasesView::showNewCaseDialog(const StudentRef& student)
{
    // One snapshot serves both the starting values and the picker, so the two agree on the
    // students even if the store changes while the dialog is open.
    const auto students = _api.store().snapshot("students");
    auto* dialog = new NewCaseDialog(CaseRules::newCaseStart(student, *students), students, this);
    connect(dialog, &NewCaseDialog::notice, this, &RibbonCasesView::noticeRequested);
    connect(dialog, &NewCaseDialog::saveRequested, this,
            [this](const CaseRules::NewCaseInput& input) { saveNewCase(input); });
    connect(dialog, &NewCaseDialog::formulationRequested, this,
            [this, dialog](const QString& name, const QString& category, const QString& title, const QString& desc) {
                showFormulation(dialog, name, category, title, desc);
            });
    dialog->openFitted();
}

void RibbonCasesView::showNewSessionDialog(const CounselingCaseModel& c)
{
    auto* dialog = new NewSessionDialog(c, this);
    connect(dialog, &NewSessionDialog::notice, this, &RibbonCasesView::noticeRequested);
    // The id is copied when the dialog opens, so the session goes to that case even if the
    // selection or the list changes before saving.
    connect(dialog, &NewSessionDialog::saveRequested, this,
            [this, id = c.storedId](const QString& notes, const QString& type) { saveSession(id, notes, type); });
    connect(dialog, &NewSessionDialog::formulationRequested, this,
            [this, dialog](const QString& name, const QString& category, const QString& title, const QString& desc) {
                showFormulation(dialog, name, category, title, desc);
            });
    dialog->openFitted();
}

bool RibbonCasesView::justSaved() const
{
    // The second click of a double click on a save button can land on the row that lay beneath the
    // dialog, so row clicks are dropped for that long. With an interval of 400 ms, a click 150 ms
    // after saving is ignored and one after 450 ms counts. Before the first save the timer is
    // invalid and the answer is false.
    return _savedAt.isValid() && _savedAt.elapsed() < QApplication::doubleClickInterval();
}

QCoro::Task<void> RibbonCasesView::saveNewCase(CaseRules::NewCaseInput input)
{
    // Started before the wait, because the stray click to be ignored can come while the save is
    // still running.
    _savedAt.start();
    QPointer<RibbonCasesView> self(this);
    co_await _api.createCase(input.category, input.description, input.studentClass, input.studentId, input.studentName,
                             input.title);
    // The case has been handed over by now; with the view gone there is only no one left to tell
    // or refresh.
    if (!self)
        co_return;
    emit noticeRequested(QStringLiteral("Kasus bimbingan berhasil didaftarkan!"), NoticeBar::Kind::Success, 4000);
    _state->refreshCases();
}

QCoro::Task<void> RibbonCasesView::saveSession(Json caseId, QString notes, QString sessionType)
{
    _savedAt.start();
    QPointer<RibbonCasesView> self(this);
    const bool found = co_await _api.addSession(caseId, notes, sessionType);
    if (!self)
        co_return;
    if (found)
        emit noticeRequested(QStringLiteral("Sesi konseling berhasil dicatat!"), NoticeBar::Kind::Success, 4000);
    else
        sayNotFound();
    // Runs on both outcomes: a case that was not found means the list shown may be out of date as
    // well.
    _state->refreshCases();
}

void RibbonCasesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming back to the tab is not a refresh: the chosen case stays chosen.
    _state->reloadCases();
}
