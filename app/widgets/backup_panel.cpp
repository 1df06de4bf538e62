/*
 * Shows the local database copies and runs the work on them: list, back up, restore and export.
 * The slow steps are coroutines that hold a QPointer to the panel and test it after each wait,
 * because the panel can be destroyed meanwhile. _backups runs parallel to the rows of the list, so
 * a row number is the index of its copy. _busy marks running work, and updateButtons() turns it
 * and the current row into enabled buttons, so it has to follow a change of either. Both ways to
 * restore meet in askRestore(), and restore() runs after the confirmation.
 */
#include "backup_panel.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "widgets/brand.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/spinner.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

// Shared by all panels. While it is empty, chooseFile() opens the real file dialogs. Being a local
// static, it is built on first use, so a test can set it before a panel exists.
BackupPanel::FileChooser& testChooser()
{
    static BackupPanel::FileChooser chooser;
    return chooser;
}

// Runs on a worker thread, so it takes its own copy of the list and touches no widget or panel
// member.
std::vector<LocalBackups::Info> describeAll(std::vector<LocalBackups::Info> list)
{
    for (auto& info : list) {
        // describe() builds the whole entry anew from the path, so the date the listing found is
        // saved first and put back afterwards.
        const QDateTime takenAt = info.takenAt;
        info = LocalBackups::describe(info.path);
        info.takenAt = takenAt;
    }
    return list;
}

QPushButton* button(const QString& objectName, const QString& icon, const QString& text, const QColor& color,
                    QWidget* parent)
{
    auto* b = new QPushButton(Icons::icon(icon, color, 16), text, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(DialogStyle::outlinedButton(color));
    return b;
}

} // namespace

BackupPanel::BackupPanel(ApiService& api, QWidget* parent) : QWidget(parent), _api(api)
{
    setObjectName(QStringLiteral("backupPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* titleRow = new QHBoxLayout();
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("history"), Theme::purple, 18));
    auto* title = new QLabel(QStringLiteral("Cadangan Data Lokal"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    auto* caption = new QLabel(QStringLiteral("Salinan dibuat otomatis sebelum tarik data server dan sebelum database "
                                              "lokal dibersihkan. 20 cadangan terakhir disimpan."),
                               this);
    caption->setWordWrap(true);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::grey.name()));
    layout->addWidget(caption);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("backupList"));
    _list->setFixedHeight(124);
    _list->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid %1; border-radius: 6px; font-size: 12px; }"
                                        "QListWidget::item { padding: 4px 6px; }"
                                        "QListWidget::item:selected { background: #F3E8FF; color: %2; }")
                             .arg(Theme::lightGrey.name(), Theme::text.name()));
    layout->addWidget(_list);
    // A child of the list and not part of a layout, so it floats over the empty rows at a fixed
    // place. reload() shows or hides it.
    _empty = new QLabel(QStringLiteral("Belum ada cadangan."), _list);
    _empty->setObjectName(QStringLiteral("backupEmpty"));
    _empty->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::grey.name()));
    _empty->move(10, 8);
    _empty->adjustSize();

    // Two rows, so every label fits the dialog's width.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    auto* fileButtons = new QHBoxLayout();
    fileButtons->setSpacing(6);
    _now = button(QStringLiteral("backupNow"), QStringLiteral("save"), QStringLiteral("Cadangkan Sekarang"),
                  Theme::purple, this);
    _restore = button(QStringLiteral("backupRestore"), QStringLiteral("restore"), QStringLiteral("Pulihkan"),
                      Theme::red, this);
    _export = button(QStringLiteral("backupExport"), QStringLiteral("file_download"), QStringLiteral("Simpan ke File..."),
                     Theme::teal, this);
    _import = button(QStringLiteral("backupImport"), QStringLiteral("file_upload"),
                     QStringLiteral("Pulihkan dari File..."), Theme::teal, this);
    buttons->addWidget(_now);
    buttons->addWidget(_restore);
    buttons->addStretch(1);
    fileButtons->addWidget(_export);
    fileButtons->addWidget(_import);
    fileButtons->addStretch(1);
    layout->addLayout(buttons);
    layout->addLayout(fileButtons);

    // Three of these slots are coroutines. The lambdas drop the returned task, which does not
    // cancel it: the coroutine runs on by itself, even past the life of the panel.
    connect(_now, &QPushButton::clicked, this, [this] { backupNow(); });
    connect(_restore, &QPushButton::clicked, this, &BackupPanel::restoreSelected);
    connect(_export, &QPushButton::clicked, this, [this] { exportSelected(); });
    connect(_import, &QPushButton::clicked, this, [this] { restoreFromFile(); });
    _spin = new QTimer(this);
    _spin->setInterval(80);
    connect(_spin, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 80 ms make one turn in 960 ms; the remainder takes 330 +
        // 30 back to 0.
        _spinAngle = (_spinAngle + 30) % 360;
        _import->setIcon(QIcon(Spinner::pixmap(_spinAngle, Theme::teal, 16)));
    });
    connect(_list, &QListWidget::currentRowChanged, this, &BackupPanel::updateButtons);
    // The buttons get their first state here, with no row chosen. reload() then runs inside the
    // constructor up to its first wait, so the undetailed rows are there before the panel is
    // shown.
    updateButtons();
    reload();
}

void BackupPanel::setFileChooserForTests(FileChooser chooser)
{
    testChooser() = std::move(chooser);
}

// Returns an empty path on cancel. The real dialogs run their own event loop, so other slots can
// run, and the panel can even be destroyed, before this returns; callers check for that.
QString BackupPanel::chooseFile(bool save, const QString& suggested)
{
    if (testChooser())
        return testChooser()(this, save, suggested);
    const QString filter = QStringLiteral("Database Tarvo Counselor (*.json)");
    return save ? QFileDialog::getSaveFileName(this, QStringLiteral("Simpan Cadangan ke File"), suggested, filter)
                : QFileDialog::getOpenFileName(this, QStringLiteral("Pulihkan dari File Cadangan"), suggested, filter);
}

QCoro::Task<void> BackupPanel::reload()
{
    QPointer<BackupPanel> self(this);
    // The choice is remembered by path and not by row, since the new list may hold other copies or
    // another order. If the chosen copy moves from row 0 to row 1, the loop below finds it at 1.
    const QString selected = _list->currentRow() >= 0 && size_t(_list->currentRow()) < _backups.size()
                                 ? _backups[size_t(_list->currentRow())].path
                                 : QString();
    auto listed = _api.store().backups().list();
    // Without their details first, so the list shows at once.
    _backups = listed;
    _list->clear();
    for (const auto& info : _backups)
        _list->addItem(LocalBackups::label(info, false) + QStringLiteral(" • membaca..."));
    _empty->setVisible(_backups.empty());
    // The worker gets the local list by move; _backups kept a copy, so rows and entries still
    // match while the details are being read.
    QFuture<std::vector<LocalBackups::Info>> reading = QtConcurrent::run(describeAll, std::move(listed));
    auto described = co_await reading;
    if (!self)
        co_return;
    // Entries and rows are replaced together, with no wait in between, so a row never points at
    // the entry of another copy once control returns to the event loop.
    _backups = std::move(described);
    _list->clear();
    int row = -1;
    for (size_t i = 0; i < _backups.size(); ++i) {
        auto* item = new QListWidgetItem(LocalBackups::label(_backups[i]), _list);
        item->setIcon(Icons::icon(_backups[i].readable ? QStringLiteral("inventory_2") : QStringLiteral("error"),
                                  _backups[i].readable ? Theme::purple : Theme::red, 16));
        if (_backups[i].path == selected)
            row = int(i);
    }
    _empty->setVisible(_backups.empty());
    // The row is -1 when nothing was chosen or the chosen copy is gone, which leaves no current
    // row. Setting an unchanged row sends no signal, so updateButtons() is called explicitly as
    // well.
    _list->setCurrentRow(row);
    updateButtons();
}

void BackupPanel::updateButtons()
{
    const int row = _list->currentRow();
    // The upper bound also guards the moments when list and vector differ in length, as while
    // reload() fills the rows.
    const bool chosen = row >= 0 && size_t(row) < _backups.size();
    _now->setEnabled(!_busy);
    _import->setEnabled(!_busy);
    // A copy that cannot be read is not offered for restoring, but it can still be exported.
    _restore->setEnabled(!_busy && chosen && _backups[size_t(row)].readable);
    _export->setEnabled(!_busy && chosen);
}

QCoro::Task<void> BackupPanel::backupNow()
{
    QPointer<BackupPanel> self(this);
    _busy = true;
    updateButtons();
    const Json result = co_await _api.backupLocalDatabaseNow();
    if (!self)
        co_return;
    // Cleared before the reload, whose last step calls updateButtons() and so turns the buttons on
    // again. A reply without "success" counts as a failure.
    _busy = false;
    emit notice(json::qs(result.value("message", std::string())), result.value("success", false));
    co_await reload();
}

void BackupPanel::restoreSelected()
{
    const int row = _list->currentRow();
    if (row < 0 || size_t(row) >= _backups.size() || _busy)
        return;
    askRestore(_backups[size_t(row)]);
}

// Sets _busy along with the look of the button, so the other actions are blocked while a file is
// read. Each call with true needs one with false on every path where the panel still lives, or the
// buttons stay off and the timer keeps running.
void BackupPanel::setReadingFile(bool reading)
{
    _busy = reading;
    _import->setText(reading ? QStringLiteral("Membaca berkas...") : QStringLiteral("Pulihkan dari File..."));
    if (reading) {
        _spinAngle = 0;
        _import->setIcon(QIcon(Spinner::pixmap(_spinAngle, Theme::teal, 16)));
        _spin->start();
    } else {
        _spin->stop();
        _import->setIcon(Icons::icon(QStringLiteral("file_upload"), Theme::teal, 16));
    }
    updateButtons();
}

QCoro::Task<void> BackupPanel::restoreFromFile()
{
    QPointer<BackupPanel> self(this);
    if (_busy)
        co_return;
    const QString path =
        chooseFile(false, QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    // Tested right after the chooser, before any member is used, because its event loop may have
    // outlived the panel. A cancel ends here with nothing changed.
    if (!self || path.isEmpty())
        co_return;
    setReadingFile(true);
    QFuture<LocalBackups::Info> reading = QtConcurrent::run(&LocalBackups::describe, path);
    const LocalBackups::Info info = co_await reading;
    if (!self)
        co_return;
    // Ends the busy state before the outcome is looked at, so an unreadable file and a readable
    // one both give the buttons back.
    setReadingFile(false);
    if (!info.readable) {
        emit notice(info.tooLarge ? LocalBackups::tooLargeMessage() : LocalBackups::unreadableMessage(), false);
        co_return;
    }
    askRestore(info);
}

namespace {

// Which changes the restore leaves queued for upload, as the question says it.
QString uploadLine(int unsent, int inCopy)
{
    const QString head = QStringLiteral("Diunggah ke server pada sinkronisasi berikutnya: ");
    // With 3 changes queued now and 5 in the copy, the check box decides between them, so both
    // numbers are named: 3 if ticked, 5 if not.
    if (unsent > 0 && inCopy > 0)
        return head + QStringLiteral("%1 perubahan saat ini bila pilihan di bawah dicentang, atau %2 perubahan dari "
                                     "cadangan ini bila tidak.")
                          .arg(unsent)
                          .arg(inCopy);
    // With 3 queued now and 0 in the copy, clearing the box leaves nothing to upload, and the text
    // says so.
    if (unsent > 0)
        return head + QStringLiteral("%1 perubahan saat ini bila pilihan di bawah dicentang; tanpa centang, tidak "
                                     "ada yang diunggah.")
                          .arg(unsent);
    // Nothing is queued now (after a wipe, for one): the copy's queue comes back whole.
    if (inCopy > 0)
        return head + QStringLiteral("%1 perubahan dari cadangan ini.").arg(inCopy);
    return QStringLiteral("Tidak ada perubahan yang menunggu diunggah ke server.");
}

} // namespace

void BackupPanel::askRestore(const LocalBackups::Info& info)
{
    // Read once as the question opens, so the text, the check box and its label all give the same
    // number.
    const int unsent = _api.pendingCount();
    ConfirmDialog::Spec spec;
    spec.objectName = QStringLiteral("restoreBackupDialog");
    spec.titleIcon = QStringLiteral("restore");
    spec.titleIconColor = Theme::red;
    spec.title = QStringLiteral("Pulihkan Data Lokal");
    spec.lines = {QStringLiteral("Seluruh data lokal di komputer ini akan diganti dengan cadangan %1:")
                      .arg(LocalBackups::label(info, false)),
                  QStringLiteral("• %1 kasus, %2 siswa, beserta poin, rujukan, panggilan orang tua, kunjungan rumah, "
                                 "asesmen, kop surat, dan template surat di dalamnya")
                      .arg(info.cases)
                      .arg(info.students),
                  QString(),
                  QStringLiteral("Keadaan saat ini lebih dulu disimpan sebagai cadangan baru, sehingga dapat "
                                 "dikembalikan lagi."),
                  QString(),
                  uploadLine(unsent, info.pending)};
    spec.confirmText = QStringLiteral("Ya, Pulihkan");
    spec.destructive = true;
    spec.confirmIcon = QStringLiteral("restore");
    spec.confirmColor = Theme::red;
    // A choice only when something is queued now; otherwise the copy's queue comes back in any case.
    QCheckBox* keep = nullptr;
    if (unsent > 0) {
        keep = new QCheckBox(QStringLiteral("Pertahankan %1 perubahan yang belum diunggah ke server (disarankan)")
                                 .arg(unsent));
        keep->setObjectName(QStringLiteral("restoreKeepUnsent"));
        keep->setChecked(true);
    }
    // Stays null when nothing is queued, and the callback then passes true. Otherwise it reads the
    // box at the moment of confirming, so the last state the counselor left counts.
    QPointer<QCheckBox> keepBox(keep);
    // Copied because open() returns at once: info may refer to an entry of _backups, which a
    // reload can replace while the question is still on screen.
    const QString path = info.path;
    // Built with its choice in place before it opens, so it is sized for it.
    auto* dialog = new ConfirmDialog(
        spec, [this, path, keepBox] { restore(path, keepBox ? keepBox->isChecked() : true); }, this);
    if (keep) {
        // The box was made without a parent; from here the dialog owns it and deletes it with
        // itself.
        keep->setParent(dialog);
        dialog->addOption(keep);
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// The path is taken by value, since the coroutine is suspended during the restore and a reference
// could outlive the caller's string. The busy state blocks the panel's other actions until the
// reply is in.
QCoro::Task<void> BackupPanel::restore(QString path, bool keepUnsent)
{
    QPointer<BackupPanel> self(this);
    _busy = true;
    updateButtons();
    const Json result = co_await _api.restoreLocalDatabase(path, keepUnsent);
    if (!self)
        co_return;
    _busy = false;
    const bool ok = result.value("success", false);
    emit notice(json::qs(result.value("message", std::string())), ok);
    emit restored();
    co_await reload();
}

QCoro::Task<void> BackupPanel::exportSelected()
{
    QPointer<BackupPanel> self(this);
    const int row = _list->currentRow();
    if (row < 0 || size_t(row) >= _backups.size() || _busy)
        co_return;
    // Copied before the chooser opens: its event loop lets a running reload replace _backups,
    // which would leave a reference dangling.
    const LocalBackups::Info info = _backups[size_t(row)];
    const QString suggested = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QLatin1Char('/') +
                              QFileInfo(info.path).fileName();
    const QString target = chooseFile(true, suggested);
    if (!self || target.isEmpty())
        co_return;
    // Filled by the export and read only when it reports failure. The export is a plain call, so
    // the interface waits until it is done.
    QString error;
    if (LocalBackups::exportTo(info.path, target, &error))
        emit notice(QStringLiteral("Cadangan disimpan ke %1").arg(target), true);
    else
        emit notice(QStringLiteral("Cadangan gagal disimpan: %1").arg(error), false);
}
