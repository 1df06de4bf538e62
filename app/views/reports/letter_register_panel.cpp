/*
 * Shows the stored letter entries in a searchable table and acts on the selected one: raise its
 * status, attach or open a signed copy, open its PDF, or export the whole register as CSV.
 * refresh() copies the matching entries into _shown and fills the table from it row by row;
 * redrawActions() then sets the buttons and the history text. Changes run the other way: a dialog
 * collects the input, a coroutine awaits the store, and refresh() reads the result back. Table row
 * r and _shown[r] must stay in step, because selected() maps one to the other.
 */
#include "letter_register_panel.h"

#include "platform/file_opener.h"
#include "services/documents/export_service.h"
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "utils/clock.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using LetterRegister::Entry;

namespace {

// The colour tints only the icon; the style sheet is the same for all action buttons. The parent
// owns the button.
QPushButton* actionButton(const QString& name, const QString& text, const QString& icon, const QColor& color,
                          QWidget* parent)
{
    auto* b = new QPushButton(Icons::icon(icon, color, 16), text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: #334155; border: 1px solid #CBD5E1;"
                       " border-radius: 5px; padding: 5px 10px; font-size: 12px; }"
                       "QPushButton:hover { background: #F8FAFC; }"
                       "QPushButton:disabled { color: #94A3B8; background: #F1F5F9; }"));
    return b;
}

// A student without a class gets no empty brackets: "Ani" in class "8A" gives "Ani (8A)", and
// without a class just "Ani".
QString studentText(const Entry& e)
{
    return e.studentClass.isEmpty()
               ? e.studentName
               : e.studentName + QStringLiteral(" (") + e.studentClass + QLatin1Char(')');
}

// One line per step in stored order: status, date and, where there is one, the note. The path of
// the signed copy follows last, so two steps and a copy give three lines.
QString historyText(const Entry& e)
{
    QStringList lines;
    for (const LetterRegister::Step& s : e.history) {
        QString line = s.status + QStringLiteral(" — ") + LetterRegister::shownDate(s.date);
        if (!s.note.isEmpty())
            line += QStringLiteral(": ") + s.note;
        lines << line;
    }
    if (!e.signedCopyPath.isEmpty())
        lines << QStringLiteral("Salinan bertanda tangan: ") + e.signedCopyPath;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The step dialog

StatusStepDialog::StatusStepDialog(const Entry& entry, QWidget* parent) : QDialog(parent), _entry(entry)
{
    // _entry is a copy, so the dialog does not depend on the panel's list, which a refresh may
    // replace while the dialog is open.
    setObjectName(QStringLiteral("statusStepDialog"));
    setWindowTitle(QStringLiteral("Naikkan Status Surat"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(18, 16, 18, 16);
    v->setSpacing(8);
    // An entry with no next status would show the same status on both sides of the arrow;
    // askNextStatus() does not open the dialog for one.
    auto* step = new QLabel(entry.status + QStringLiteral("  →  ") +
                                LetterRegister::nextStatus(entry.status).value_or(entry.status),
                            this);
    step->setObjectName(QStringLiteral("stepStatuses"));
    step->setStyleSheet(
        QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(Theme::darkPurple.name()));
    v->addWidget(step);
    auto* who = new QLabel(entry.typeLabel + QStringLiteral(" — ") + studentText(entry), this);
    who->setWordWrap(true);
    who->setStyleSheet(QStringLiteral("color: #475569; font-size: 12px;"));
    v->addWidget(who);

    v->addWidget(new QLabel(QStringLiteral("Tanggal:"), this));
    _date = new QDateEdit(Clock::now().date(), this);
    _date->setObjectName(QStringLiteral("stepDate"));
    _date->setCalendarPopup(true);
    _date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    // This limit is fixed when the dialog opens. trySave() asks the clock again, so its check uses
    // the day of saving.
    _date->setMaximumDate(Clock::now().date());
    v->addWidget(_date);
    v->addWidget(new QLabel(QStringLiteral("Catatan:"), this));
    _note = new QLineEdit(this);
    _note->setObjectName(QStringLiteral("stepNote"));
    _note->setMaxLength(LetterRegister::kMaxNoteLength);
    _note->setPlaceholderText(QStringLiteral("Catatan singkat (opsional)"));
    v->addWidget(_note);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("stepError"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::red.name()));
    // Hidden until trySave() has a reason to show.
    _error->hide();
    v->addWidget(_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("stepCancel"));
    auto* save = new QPushButton(QStringLiteral("Simpan"), this);
    save->setObjectName(QStringLiteral("stepSave"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    v->addLayout(buttons);
    DialogKeys::setMainButton(this, save);
    DialogKeys::setTabOrder({_date, _note, cancel, save});
    _date->setFocus(Qt::OtherFocusReason);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Save runs the check first instead of accepting directly, so this button emits accepted()
    // only for a step that passed.
    connect(save, &QPushButton::clicked, this, &StatusStepDialog::trySave);
    setMinimumWidth(380);
}

QDate StatusStepDialog::date() const
{
    return _date->date();
}

QString StatusStepDialog::note() const
{
    return _note->text();
}

// Tries the step on a copy of the entry and closes the dialog only if it is taken. The stored
// entry is not changed here; that happens in LetterRegisterPanel::advance() once the dialog is
// accepted.
void StatusStepDialog::trySave()
{
    // A fresh copy for each attempt, so nothing from an earlier press of Save carries over into
    // the next one.
    Entry probe = _entry;
    const QString refused = LetterRegister::advance(probe, date(), note(), Clock::now().date());
    // An empty string means the step was taken; other text is the reason shown to the user, who
    // can correct the input and save again.
    if (!refused.isEmpty()) {
        _error->setText(refused);
        _error->show();
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------------------------
// The panel

LetterRegisterPanel::LetterRegisterPanel(ApiService& api, QWidget* parent) : QWidget(parent), _api(api)
{
    setObjectName(QStringLiteral("letterRegisterPanel"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one widget, so the background does not spread to the child widgets.
    setStyleSheet(QStringLiteral("#letterRegisterPanel { background: #EEF1F5; }"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(8);

    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Register Surat"), this);
    title->setObjectName(QStringLiteral("registerTitle"));
    title->setStyleSheet(QStringLiteral("#registerTitle { color: %1; font-size: 15px; font-weight: 700; }")
                             .arg(Theme::darkPurple.name()));
    head->addWidget(title);
    head->addSpacing(12);
    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("registerSearch"));
    _search->setPlaceholderText(QStringLiteral("Cari nama siswa atau nomor surat..."));
    _search->setClearButtonEnabled(true);
    _search->setMinimumHeight(30);
    _search->addAction(Icons::icon(QStringLiteral("search"), Theme::grey, 16), QLineEdit::LeadingPosition);
    head->addWidget(_search, 1);
    auto* csv = new QPushButton(Icons::icon(QStringLiteral("table_view"), Qt::white, 16),
                                QStringLiteral("Ekspor CSV"), this);
    csv->setObjectName(QStringLiteral("registerCsvButton"));
    csv->setCursor(Qt::PointingHandCursor);
    csv->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                       " padding: 6px 12px; font-weight: 600; font-size: 12px; }"
                       "QPushButton:hover { background: %2; }")
            .arg(Theme::green.name(), Theme::green.darker(115).name()));
    head->addWidget(csv);
    v->addLayout(head);

    // The six columns must match the order and number of the cells that refresh() writes for each
    // row.
    _table = new QTableWidget(0, 6, this);
    _table->setObjectName(QStringLiteral("registerTable"));
    _table->setHorizontalHeaderLabels({QStringLiteral("Nomor Surat"), QStringLiteral("Jenis Dokumen"),
                                       QStringLiteral("Siswa (Kelas)"), QStringLiteral("Tanggal"),
                                       QStringLiteral("Metode"), QStringLiteral("Status")});
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With wrapping off, long text is elided at the right; the tooltips set in refresh() still
    // show it in full.
    _table->setWordWrap(false);
    _table->setTextElideMode(Qt::ElideRight);
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setDefaultSectionSize(30);
    // The number, the student and the short columns take what they need; the type gets the rest.
    QHeaderView* header = _table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all columns, which would otherwise overwrite the mode of this one.
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setMinimumSectionSize(60);
    _table->setStyleSheet(
        QStringLiteral("QTableWidget { background: white; border: 1px solid #E2E8F0;"
                       " font-size: 12px; gridline-color: #F1F5F9; }"
                       "QTableWidget::item:selected { background: #F3E8FF; color: #1E293B; }"
                       "QHeaderView::section { background: #F8FAFC; color: #334155; border: none;"
                       " border-bottom: 1px solid #E2E8F0; padding: 5px; font-weight: 600; }"));
    v->addWidget(_table, 1);
    _empty = new QLabel(
        QStringLiteral("Belum ada surat di register. Setiap dokumen yang disimpan sebagai PDF atau "
                       "dicetak tercatat di sini."),
        this);
    _empty->setObjectName(QStringLiteral("registerEmpty"));
    _empty->setWordWrap(true);
    _empty->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12px; padding: 4px;"));
    v->addWidget(_empty);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    _advance = actionButton(QStringLiteral("advanceStatusButton"), QStringLiteral("Naikkan Status"),
                            QStringLiteral("arrow_forward"), Theme::purple, this);
    _attach = actionButton(QStringLiteral("attachCopyButton"), QStringLiteral("Lampirkan Salinan"),
                           QStringLiteral("attach_file"), Theme::teal, this);
    _openPdf = actionButton(QStringLiteral("openPdfButton"), QStringLiteral("Buka PDF"),
                            QStringLiteral("picture_as_pdf"), Theme::red, this);
    _openCopy = actionButton(QStringLiteral("openCopyButton"), QStringLiteral("Buka Salinan"),
                             QStringLiteral("file_open"), Theme::blue, this);
    for (QPushButton* b : {_advance, _attach, _openPdf, _openCopy})
        actions->addWidget(b);
    actions->addStretch(1);
    v->addLayout(actions);

    _history = new QLabel(this);
    _history->setObjectName(QStringLiteral("registerHistory"));
    // Notes are typed by the user. QLabel's automatic detection could take one that looks like
    // markup for rich text and change how it shows.
    _history->setTextFormat(Qt::PlainText);
    _history->setWordWrap(true);
    _history->setMinimumHeight(60);
    _history->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _history->setStyleSheet(
        QStringLiteral("#registerHistory { background: white; border: 1px solid #E2E8F0;"
                       " border-radius: 6px; padding: 6px 8px; color: #334155; font-size: 12px; }"));
    v->addWidget(_history);

    // Each change of the search text lists the register anew; there is no separate filter on the
    // table.
    connect(_search, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(_table, &QTableWidget::itemSelectionChanged, this, [this] { redrawActions(); });
    connect(csv, &QPushButton::clicked, this, &LetterRegisterPanel::exportCsv);
    connect(_advance, &QPushButton::clicked, this, &LetterRegisterPanel::askNextStatus);
    connect(_attach, &QPushButton::clicked, this, &LetterRegisterPanel::askSignedCopy);
    connect(_openPdf, &QPushButton::clicked, this, [this] {
        // The entry is looked up at the moment of the click, so no pointer into _shown is kept
        // across a refresh.
        if (const Entry* e = selected())
            openPath(e->filePath);
    });
    connect(_openCopy, &QPushButton::clicked, this, [this] {
        if (const Entry* e = selected())
            openPath(e->signedCopyPath);
    });
    // Covers changes made elsewhere in the program as well as those started from this panel.
    connect(&_api, &ApiService::changed, this, &LetterRegisterPanel::refresh);
    // The panel is not visible yet, so this call only marks the list as unread; the first
    // showEvent() does the reading.
    refresh();
}

// Returns the entry behind the selected row, or null if there is none. The pointer leads into
// _shown and is valid only until the next refresh() replaces that vector, so callers copy what
// they need before they open a dialog or await the store.
const Entry* LetterRegisterPanel::selected() const
{
    const int row = _table->currentRow();
    // A row can be current without being selected, for instance after clearSelection(), so both
    // are checked. The size check keeps a row outside _shown from being used as an index.
    if (row < 0 || row >= int(_shown.size()) || !_table->selectionModel()->isRowSelected(row, {}))
        return nullptr;
    return &_shown[size_t(row)];
}

void LetterRegisterPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Catches up on the changes that arrived while the panel was hidden. However many there were,
    // the list is read once.
    if (_unread)
        refresh();
}

void LetterRegisterPanel::refresh()
{
    // Every row is a set of table items: a register that nobody sees is not rebuilt on each change.
    _unread = !isVisible();
    // The flag stays set until a call finds the panel visible, and showEvent() uses it to decide
    // whether to read.
    if (_unread)
        return;
    const Entry* before = selected();
    // The id is copied because `before` points into _shown, which the next statement replaces.
    const QString keep = before ? before->id : QString();
    _shown = LetterRegister::listed(_api.store().letterRegister(), _search->text());
    // Without the block, clearing and selecting rows would run redrawActions() halfway through,
    // while the table rows and _shown do not match yet. This is why it is called by hand at the
    // end.
    const QSignalBlocker block(_table);
    _table->clearSelection();
    _table->setRowCount(int(_shown.size()));
    int keepRow = -1;
    for (int r = 0; r < int(_shown.size()); ++r) {
        const Entry& e = _shown[size_t(r)];
        // Same order as the header labels. A letter without a number shows "-" rather than an
        // empty cell.
        const QStringList cells{e.nomorSurat.isEmpty() ? QStringLiteral("-") : e.nomorSurat,
                                e.typeLabel,
                                studentText(e),
                                LetterRegister::shownDate(e.date),
                                e.method,
                                e.status};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]);
            // The table takes ownership of the item and deletes the one that was in the cell
            // before.
            _table->setItem(r, c, item);
        }
        // Compared by id, as a new entry or another search can move the entry to a different row.
        if (e.id == keep)
            keepRow = r;
    }
    // selectRow() makes the row current as well as selected, and selected() needs both. If the
    // entry is gone or no longer matches the search, the current cell is cleared too, so no other
    // entry takes its place.
    if (keepRow >= 0)
        _table->selectRow(keepRow);
    else
        _table->setCurrentCell(-1, -1);
    // Looks at the whole register, not at _shown: a search without a match leaves the table empty
    // but does not claim that nothing was recorded.
    const bool anyStored = !_api.store().letterRegister().empty();
    _empty->setVisible(!anyStored);
    redrawActions();
}

// Sets each button by what the selected entry allows. With nothing selected all four are off and
// the history shows a hint instead.
void LetterRegisterPanel::redrawActions()
{
    const Entry* e = selected();
    // An entry in its last status has no next one, so it cannot be raised further.
    _advance->setEnabled(e && LetterRegister::nextStatus(e->status).has_value());
    _attach->setEnabled(e != nullptr);
    _openPdf->setEnabled(e && !e->filePath.isEmpty());
    _openCopy->setEnabled(e && !e->signedCopyPath.isEmpty());
    _history->setText(e ? historyText(*e) : QStringLiteral("Pilih surat untuk melihat riwayat statusnya."));
}

void LetterRegisterPanel::askNextStatus()
{
    const Entry* e = selected();
    // Checked here as well as through the button state, since the dialog relies on a next status
    // being there.
    if (!e || !LetterRegister::nextStatus(e->status))
        return;
    auto* dialog = new StatusStepDialog(*e, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A refresh while the dialog is open may invalidate `e`, so only the id travels on and the
    // store finds the entry by it.
    const Json id = json::ss(e->id);
    // The dialog still exists when accepted() is emitted, so its date and note are read here and
    // handed over by value.
    connect(dialog, &QDialog::accepted, this,
            [this, dialog, id] { advance(id, dialog->date(), dialog->note()); });
    // open() returns at once; the rest happens in the handler above.
    dialog->open();
}

// The parameters are taken by value because the coroutine outlives the signal handler that starts
// it; references could dangle after the first suspension.
QCoro::Task<void> LetterRegisterPanel::advance(Json id, QDate date, QString note)
{
    QPointer<LetterRegisterPanel> self(this);
    const OfflineStore::StepOutcome outcome = co_await _api.store().advanceLetterStatus(id, date, note);
    // The panel may have been destroyed during the wait. Nothing of it, _api included, may be
    // touched before this check.
    if (!self)
        co_return;
    // Runs after a refusal or a failed write too, so the table shows what the store holds now.
    refresh();
    // The store can still refuse a step that the dialog let through. A refusal and a failed write
    // get separate messages; success gets none, as the new status is visible in the table.
    if (!outcome.refused.isEmpty())
        emit noticeRequested(QStringLiteral("Status surat tidak diubah: ") + outcome.refused, false, {});
    else if (!outcome.saved)
        emit noticeRequested(QStringLiteral("Gagal menyimpan register surat: ") +
                                 _api.store().lastWriteResult().error,
                             false, {});
}

void LetterRegisterPanel::askSignedCopy()
{
    const Entry* e = selected();
    if (!e)
        return;
    // Starts in the folder of the entry's own PDF, so "/docs/a.pdf" opens "/docs"; without a PDF
    // it starts in the export folder.
    const QString start = !e->filePath.isEmpty() ? QFileInfo(e->filePath).absolutePath()
                                                 : ExportService::getExportDirectory().path;
    auto* dialog =
        new QFileDialog(this, QStringLiteral("Pilih Salinan Bertanda Tangan"), start,
                        QStringLiteral("Dokumen hasil pindai (*.pdf *.png *.jpg *.jpeg);;Semua file (*)"));
    dialog->setObjectName(QStringLiteral("signedCopyDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // One existing file only, so fileSelected() delivers a single path.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const Json id = json::ss(e->id);
    connect(dialog, &QFileDialog::fileSelected, this, [this, id](const QString& path) { attach(id, path); });
    dialog->open();
}

// Same pattern as advance(): values instead of references, and a check that the panel still exists
// after the wait. Here success is reported as well, with the path.
QCoro::Task<void> LetterRegisterPanel::attach(Json id, QString path)
{
    QPointer<LetterRegisterPanel> self(this);
    const bool saved = co_await _api.store().attachSignedCopy(id, path);
    if (!self)
        co_return;
    refresh();
    if (saved)
        emit noticeRequested(QStringLiteral("Salinan bertanda tangan dilampirkan: ") + path, true, {});
    else
        emit noticeRequested(QStringLiteral("Gagal menyimpan register surat: ") +
                                 _api.store().lastWriteResult().error,
                             false, {});
}

void LetterRegisterPanel::openPath(const QString& path)
{
    if (path.isEmpty())
        return;
    // The entry holds only a path, and the file may have been moved or deleted since. The user
    // then gets a notice that names the path.
    if (!QFileInfo::exists(path)) {
        emit noticeRequested(QStringLiteral("File tidak ditemukan: ") + path, false, {});
        return;
    }
    FileOpener::openFile(path);
}

void LetterRegisterPanel::exportCsv()
{
    // Every entry, whatever the search shows.
    const std::vector<Entry> all = LetterRegister::listed(_api.store().letterRegister(), {});
    // The day names the file, and the number of entries is passed along for the success notice.
    const ExportService::Result result = ExportService::exportCsvFile(
        LetterRegister::csvFileName(Clock::now().date()), LetterRegister::csv(all), int(all.size()));
    // Success passes the folder on so that the window can offer to open it; a failure passes none.
    if (result.ok())
        emit noticeRequested(QStringLiteral("Ekspor Register Surat berhasil: ") +
                                 QString::number(result.count) + QStringLiteral(" surat disimpan ke ") +
                                 result.path,
                             true, result.folder);
    else
        emit noticeRequested(ExportService::csvFailedNotice(result.error), false, {});
}
