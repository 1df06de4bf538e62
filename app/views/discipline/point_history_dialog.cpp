/*
 * Shows one student's point history and lets a single entry be cancelled by a correcting record.
 * reload() is the centre: it derives the entries from the store, aligns their totals with the
 * at-risk list and rebuilds the table, at construction, on ApiService::changed and after a save.
 * Table row n stands for `_entries[n]`, which the selection code relies on, with an optional
 * opening-balance row below the entries. Koreksi opens the reason line, and saveCorrection() sends
 * the selected record with that reason and waits. While it waits, `_saving` blocks a second save
 * and keeps updateCorrectButton() from closing the reason line.
 */
#include "point_history_dialog.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "early_warning.h"
#include "ribbon_discipline_view_state.h"
#include "utils/indonesian_date.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using PointLedger::Entry;
using PointLedger::Kind;

namespace {

// Set by reload() only on the notes cell of a corrected record; an empty value tells NotesDelegate
// to paint normally.
constexpr int kCorrectedOnRole = Qt::UserRole + 1;

QString shownDate(const QString& iso)
{
    const QDate date = QDate::fromString(iso, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return indonesianDate(date);
    return iso.isEmpty() ? QStringLiteral("-") : iso;
}

// Only the plus has to be added, as QString::number writes the minus itself: 5 gives "+5", -5
// gives "-5" and 0 gives "0".
QString signedPoints(qint64 value)
{
    return value > 0 ? QStringLiteral("+") + QString::number(value) : QString::number(value);
}

// The notes of a corrected record are struck through; "dikoreksi <tanggal>" follows them, not struck.
class NotesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in two steps: the style draws the cell without its text, so background and selection
    // look like those of other cells, then the notes and the mark are drawn by hand beside each
    // other.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString correctedOn = index.data(kCorrectedOnRole).toString();
        if (correctedOn.isEmpty()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString notes = opt.text;
        opt.text.clear();
        if (QStyle* style = opt.widget ? opt.widget->style() : nullptr)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        const QRect area = opt.rect.adjusted(6, 0, -6, 0);
        QFont mark = opt.font;
        if (mark.pixelSize() > 0)
            mark.setPixelSize(std::max(9, mark.pixelSize() - 1));
        else
            mark.setPointSizeF(std::max(7.0, mark.pointSizeF() - 1));
        mark.setBold(true);
        // reload() strikes out the item's font in a corrected row, and opt.font carries that over.
        mark.setStrikeOut(false);
        const QFontMetrics markMetrics(mark);
        // The mark keeps its room; the notes give way (a little slack against rounding in the measures).
        const int markWidth = std::min(markMetrics.horizontalAdvance(correctedOn) + 4, area.width());
        QFont struck = opt.font;
        struck.setStrikeOut(true);
        const QFontMetrics struckMetrics(struck);
        const int gap = 10;
        // With an area of 400 and a mark of 150, the notes get 400 - 150 - 10 = 240; in a very
        // narrow column they get 0 instead of a negative width.
        const int notesWidth = std::max(0, area.width() - markWidth - gap);
        const QString shown = struckMetrics.elidedText(notes, Qt::ElideRight, notesWidth);
        // The mark follows the notes directly: notes 80 wide put it at 90 from the left, while
        // notes that fill their 240 put it at 250, where its 150 end at the edge.
        const int notesUsed = std::min(struckMetrics.horizontalAdvance(shown), notesWidth);
        p->save();
        p->setFont(struck);
        p->setPen(QColor(0x94, 0xA3, 0xB8));
        p->drawText(QRect(area.left(), area.top(), notesWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        p->setFont(mark);
        p->setPen(Theme::red);
        p->drawText(QRect(area.left() + notesUsed + gap, area.top(), markWidth, area.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, markMetrics.elidedText(correctedOn, Qt::ElideRight, markWidth));
        p->restore();
    }
};

} // namespace

// A null `studentId` makes currentTotal() match the student by name and class. The widgets must
// exist before the first reload(), which fills the table and sets the page and the buttons.
PointHistoryDialog::PointHistoryDialog(ApiService& api, QString name, QString className, Json studentId,
                                       QWidget* parent)
    : QDialog(parent), _api(api), _name(std::move(name)), _className(std::move(className)),
      _studentId(std::move(studentId))
{
    setObjectName(QStringLiteral("pointHistoryDialog"));
    const QString titleText = QStringLiteral("Riwayat Poin — %1 (%2)").arg(_name, _className);
    setWindowTitle(titleText);
    setStyleSheet(DialogStyle::dialogSheet() +
                  QStringLiteral(" QLineEdit#pointCorrectionReason { border: 1px solid #CBD5E1; border-radius: 6px;"
                                 " padding: 6px; background: white; color: %1; font-size: 13px; }"
                                 " QLineEdit#pointCorrectionReason:focus { border: 1px solid %2; }"
                                 " QTableWidget#pointHistoryTable { border: 1px solid %3; border-radius: 6px;"
                                 " background: white; gridline-color: #F1F5F9; font-size: 12px; }"
                                 " QTableWidget#pointHistoryTable::item:selected { background: #EDE9FE; color: %1; }"
                                 " QHeaderView::section { background: #F8FAFC; color: %4; border: none;"
                                 " border-bottom: 1px solid %3; padding: 6px; font-size: 12px; font-weight: 700; }")
                      .arg(Theme::text.name(), Theme::purple.name(), Theme::lightGrey.name(), Theme::grey.name()));
    setMinimumSize(980, 440);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(10);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("history"), Theme::purple, 24));
    auto* title = new QLabel(titleText, this);
    title->setObjectName(QStringLiteral("pointHistoryTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    _stack = new QStackedWidget(this);
    _table = new QTableWidget(0, ColumnCount, this);
    _table->setObjectName(QStringLiteral("pointHistoryTable"));
    _table->setHorizontalHeaderLabels({QStringLiteral("Tanggal"), QStringLiteral("Jenis"), QStringLiteral("Poin"),
                                       QStringLiteral("Keterangan"), QStringLiteral("Konselor"),
                                       QStringLiteral("Total")});
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setWordWrap(false);
    _table->setShowGrid(false);
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setDefaultSectionSize(30);
    // The view does not take ownership of a delegate, so the table is made its parent.
    _table->setItemDelegateForColumn(NotesColumn, new NotesDelegate(_table));
    QHeaderView* header = _table->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Set after the call for all columns, which would overwrite it; the notes take the width the
    // fixed columns leave.
    header->setSectionResizeMode(NotesColumn, QHeaderView::Stretch);
    _table->setColumnWidth(DateColumn, 130);
    _table->setColumnWidth(KindColumn, 100);
    _table->setColumnWidth(PointsColumn, 60);
    _table->setColumnWidth(CounselorColumn, 200);
    _table->setColumnWidth(TotalColumn, 60);
    // Added first, so the table is page 0 and the label below is page 1, the numbers reload()
    // uses.
    _stack->addWidget(_table);
    _empty = new QLabel(QStringLiteral("Belum ada riwayat poin untuk siswa ini."), this);
    _empty->setObjectName(QStringLiteral("pointHistoryEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(Theme::grey.name()));
    _stack->addWidget(_empty);
    layout->addWidget(_stack, 1);
    connect(_table, &QTableWidget::itemSelectionChanged, this, &PointHistoryDialog::updateCorrectButton);

    _reasonRow = new QWidget(this);
    _reasonRow->setObjectName(QStringLiteral("pointCorrectionRow"));
    auto* reasonLine = new QHBoxLayout(_reasonRow);
    reasonLine->setContentsMargins(0, 0, 0, 0);
    reasonLine->setSpacing(8);
    auto* caption = new QLabel(QStringLiteral("Alasan koreksi:"), _reasonRow);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(Theme::text.name()));
    _reason = new QLineEdit(_reasonRow);
    _reason->setObjectName(QStringLiteral("pointCorrectionReason"));
    _reason->setPlaceholderText(QStringLiteral("Contoh: salah siswa"));
    _reason->setMinimumHeight(34);
    _cancelCorrection = new QPushButton(QStringLiteral("Batal"), _reasonRow);
    _cancelCorrection->setObjectName(QStringLiteral("pointCorrectionCancel"));
    _cancelCorrection->setStyleSheet(DialogStyle::textButton());
    // Push buttons in a dialog are auto-default, so one with focus would take over Enter from the
    // button set as default.
    _cancelCorrection->setAutoDefault(false);
    _saveCorrection = new QPushButton(QStringLiteral("Simpan Koreksi"), _reasonRow);
    _saveCorrection->setObjectName(QStringLiteral("pointCorrectionSave"));
    _saveCorrection->setStyleSheet(DialogStyle::filledButton(Theme::red));
    _saveCorrection->setAutoDefault(false);
    reasonLine->addWidget(caption);
    reasonLine->addWidget(_reason, 1);
    reasonLine->addWidget(_cancelCorrection);
    reasonLine->addWidget(_saveCorrection);
    _reasonRow->hide();
    layout->addWidget(_reasonRow);
    connect(_saveCorrection, &QPushButton::clicked, this, [this] { saveCorrection(); });
    connect(_cancelCorrection, &QPushButton::clicked, this, &PointHistoryDialog::cancelCorrection);

    _notice = new QLabel(this);
    _notice->setObjectName(QStringLiteral("pointHistoryNotice"));
    _notice->setTextFormat(Qt::PlainText);
    _notice->setWordWrap(true);
    _notice->hide();
    layout->addWidget(_notice);

    auto* buttons = new QHBoxLayout();
    _correct = new QPushButton(Icons::icon(QStringLiteral("undo"), Theme::red, 16), QStringLiteral("Koreksi"), this);
    _correct->setObjectName(QStringLiteral("pointCorrect"));
    _correct->setStyleSheet(DialogStyle::outlinedButton(Theme::red) +
                            QStringLiteral("QPushButton:disabled { color: #94A3B8; border-color: #CBD5E1; }"));
    _correct->setAutoDefault(false);
    _correct->setToolTip(QStringLiteral("Batalkan poin terpilih dengan poin koreksi"));
    connect(_correct, &QPushButton::clicked, this, &PointHistoryDialog::startCorrection);
    _close = new QPushButton(QStringLiteral("Tutup"), this);
    _close->setObjectName(QStringLiteral("pointHistoryClose"));
    _close->setStyleSheet(DialogStyle::filledButton(Theme::purple));
    _close->setDefault(true);
    connect(_close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(_correct);
    buttons->addStretch(1);
    buttons->addWidget(_close);
    layout->addLayout(buttons);

    // Changes to the store show at once. The signal may also arrive while saveCorrection() waits,
    // which is why updateCorrectButton() checks `_saving`.
    connect(&_api, &ApiService::changed, this, &PointHistoryDialog::reload);
    reload();
    DialogKeys::setTabOrder({_table, _reason, _cancelCorrection, _saveCorrection, _correct, _close});
    _table->setFocus(Qt::OtherFocusReason);
    DialogKeys::capHeight(this);
}

// Rebuilds entries, totals and rows from the store. The selected record is remembered by its
// pending id, since row numbers may shift when records are added, and is selected again at the
// end.
void PointHistoryDialog::reload()
{
    // Read before `_entries` is replaced, because selectedEntry() turns the table row into an
    // index into it.
    const QString selected = selectedEntry() ? selectedEntry()->pendingId : QString();
    _entries = PointLedger::history(allRecords(), _studentId, _name, _className);
    // The totals end where the radar stands; what the records do not explain shows as the opening amount.
    const std::optional<qint64> current = currentTotal();
    // A student missing from the at-risk list has no total to align to; the opening amount is then
    // 0 and the totals from history() stay.
    _opening = current && !_entries.empty() ? PointLedger::alignToTotal(_entries, *current) : 0;
    // The rows are rebuilt without passing through "nothing selected", which would end a correction
    // being written.
    const QSignalBlocker quiet(_table);
    // Going through zero rows deletes the old items, so no font, colour or tooltip of an earlier
    // entry is left over.
    _table->setRowCount(0);
    _table->setRowCount(int(_entries.size()) + (_opening != 0 ? 1 : 0));
    int reselect = -1;
    for (int row = 0; row < int(_entries.size()); ++row) {
        const Entry& e = _entries[size_t(row)];
        const bool corrected = !e.correctedBy.isEmpty();
        // Notes of several lines show on one; the tooltip gives them as written.
        const QString cells[ColumnCount] = {shownDate(e.date),  PointLedger::kindText(e.kind), signedPoints(e.effect),
                                            e.notes.simplified(),            e.counselor.isEmpty() ? QStringLiteral("-") : e.counselor,
                                            QString::number(e.total)};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The running total keeps its normal look in a corrected row; only the entry itself is
            // struck out.
            if (corrected && column != TotalColumn) {
                QFont font = item->font();
                font.setStrikeOut(true);
                item->setFont(font);
                item->setForeground(QColor(0x94, 0xA3, 0xB8));
            } else if (column == KindColumn) {
                item->setForeground(e.kind == Kind::Violation ? Theme::red
                                    : e.kind == Kind::Reward  ? Theme::green
                                                              : Theme::grey);
            }
            if (column == PointsColumn || column == TotalColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (column == NotesColumn) {
                item->setToolTip(e.notes);
                if (corrected)
                    item->setData(kCorrectedOnRole, QStringLiteral("dikoreksi ") + shownDate(e.correctedOn));
            }
            _table->setItem(row, column, item);
        }
        // An entry without a pending id cannot be told from others like it, so it loses the
        // selection.
        if (!selected.isEmpty() && e.pendingId == selected)
            reselect = row;
    }
    // Placed after the last entry, at index _entries.size(), where selectedEntry() finds no entry,
    // so this row cannot be corrected.
    if (_opening != 0) {
        const QString cells[ColumnCount] = {QStringLiteral("-"), QStringLiteral("Saldo awal"), QString(),
                                            QStringLiteral("Poin sebelum riwayat dicatat"), QStringLiteral("-"),
                                            QString::number(_opening)};
        const int row = int(_entries.size());
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setForeground(Theme::grey);
            if (column == TotalColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            _table->setItem(row, column, item);
        }
    }
    _stack->setCurrentIndex(_entries.empty() ? 1 : 0);
    _correct->setVisible(!_entries.empty());
    if (reselect >= 0)
        _table->selectRow(reselect);
    // The blocked table has not reported the new selection, so the button is brought up to date
    // here. When the selected record is gone or no longer correctable, this also closes an open
    // reason line, unless a save is running.
    updateCorrectButton();
}

// Selects the record with this id and scrolls to it; false when the id is empty or not in this
// student's history. Entries and rows share their index, so the entry's index is the table row.
bool PointHistoryDialog::selectRecord(const QString& pendingId)
{
    for (int row = 0; row < int(_entries.size()); ++row)
        if (!pendingId.isEmpty() && _entries[size_t(row)].pendingId == pendingId) {
            _table->selectRow(row);
            _table->scrollToItem(_table->item(row, 0));
            return true;
        }
    return false;
}

// The reference leads into the store, so take it anew after a change and do not hold it across a
// co_await.
const Json& PointHistoryDialog::allRecords() const
{
    // Read in place: a school's records run to tens of thousands, and a copy on every change would show.
    return EarlyWarning::pointRecords(_api.store().value("point_records"));
}

std::optional<qint64> PointHistoryDialog::currentTotal() const
{
    const bool byId = !_studentId.is_null();
    const Json& atRisk = _api.store().value("at_risk");
    if (!atRisk.is_array())
        return std::nullopt;
    for (const Json& row : atRisk) {
        if (!row.is_object())
            continue;
        const auto id = row.find("student_id");
        const bool rowHasId = id != row.end() && !id->is_null();
        // Ids decide when both sides have one; otherwise name and class must both be equal. A row
        // without an id can thus match a dialog that was opened with one.
        const bool same = byId && rowHasId ? *id == _studentId
                                           : DisciplineRules::rowName(row) == _name && DisciplineRules::rowClass(row) == _className;
        if (same)
            return DisciplineRules::totalPoints(row);
    }
    return std::nullopt;
}

// The pointer leads into `_entries` and is invalid after the next reload(), so copy what is needed
// before anything that may trigger one.
const Entry* PointHistoryDialog::selectedEntry() const
{
    if (!_table)
        return nullptr;
    const QList<QTableWidgetItem*> items = _table->selectedItems();
    if (items.isEmpty())
        return nullptr;
    const int row = items.first()->row();
    return row >= 0 && row < int(_entries.size()) ? &_entries[size_t(row)] : nullptr;
}

void PointHistoryDialog::updateCorrectButton()
{
    const Entry* e = selectedEntry();
    const bool can = e && PointLedger::canCorrect(e->record, allRecords());
    _correct->setEnabled(can && !_saving);
    // Choosing an entry that cannot be corrected gives up the reason being typed. During a save
    // this must not happen: the store may already hold the correction and report the change before
    // saveCorrection() resumes.
    if (!can && _reasonRow->isVisible() && !_saving)
        cancelCorrection();
}

void PointHistoryDialog::startCorrection()
{
    _notice->hide();
    _reasonRow->show();
    _reason->clear();
    _reason->setFocus();
    // Enter in the reason saves the correction.
    _saveCorrection->setDefault(true);
}

void PointHistoryDialog::cancelCorrection()
{
    _reasonRow->hide();
    _reason->clear();
    _notice->hide();
    // Gives Enter back to Tutup, undoing what startCorrection() set.
    _close->setDefault(true);
}

void PointHistoryDialog::showNotice(const QString& text, bool failure)
{
    _notice->setText(text);
    _notice->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;")
                               .arg((failure ? Theme::red : Theme::green).name()));
    _notice->show();
}

QCoro::Task<void> PointHistoryDialog::saveCorrection()
{
    // The record corrected is the one selected at the time of saving, and `_saving` stops a second
    // click or Enter from sending it twice.
    const Entry* e = selectedEntry();
    if (_saving || !e || !_reasonRow->isVisible())
        co_return;
    const QString reason = _reason->text().trimmed();
    if (reason.isEmpty()) {
        showNotice(QStringLiteral("Harap isi alasan koreksi!"), true);
        _reason->setFocus();
        co_return;
    }
    // The dialog can be destroyed while the request is awaited; the pointer then turns null and
    // the coroutine ends without touching a member.
    QPointer<PointHistoryDialog> self(this);
    // A copy, as a reload() during the wait replaces `_entries` and leaves `e` dangling.
    const Json original = e->record;
    _saving = true;
    _correct->setEnabled(false);
    _saveCorrection->setEnabled(false);
    const bool saved = co_await _api.correctPoint(original, reason);
    if (!self)
        co_return;
    // Cleared before reload(), since updateCorrectButton() keeps Koreksi disabled while it is set.
    _saving = false;
    _saveCorrection->setEnabled(true);
    if (!saved) {
        showNotice(QStringLiteral("Poin ini sudah dikoreksi dan tidak dapat dikoreksi lagi."), true);
        reload();
        co_return;
    }
    // Hidden before reload(), so that updateCorrectButton() sees no open correction when the entry
    // turns out to be corrected. The notice comes last, once the table has been rebuilt.
    _reasonRow->hide();
    _reason->clear();
    _close->setDefault(true);
    reload();
    showNotice(QStringLiteral("Koreksi poin berhasil dicatat."), false);
}
