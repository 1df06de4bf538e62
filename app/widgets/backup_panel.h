#pragma once

#include "services/sync/local_backups.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class ApiService;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

// "Cadangan Data Lokal" in the settings dialog: the copies kept of the local database, made before every
// pull and wipe, with their date, size and what they hold; restore one (after a confirmation), make one now,
// save one to a file of the counselor's choice or restore from such a file.
class BackupPanel : public QWidget {
    Q_OBJECT
public:
    explicit BackupPanel(ApiService& api, QWidget* parent = nullptr);

    // Reads the list again; the details of each copy are read off the interface thread.
    QCoro::Task<void> reload();
    const std::vector<LocalBackups::Info>& backups() const { return _backups; }

    // The file chooser asks the counselor; tests answer it instead (an empty name is a cancel).
    using FileChooser = std::function<QString(QWidget* parent, bool save, const QString& suggested)>;
    static void setFileChooserForTests(FileChooser chooser);

    QCoro::Task<void> backupNow();
    void restoreSelected();
    // Reads the chosen file off the interface thread, with a spinner on its button meanwhile.
    QCoro::Task<void> restoreFromFile();
    QCoro::Task<void> exportSelected();

signals:
    // A notice for the window's notice bar.
    void notice(const QString& text, bool success);
    // Local data were replaced: every view reads them again.
    void restored();

private:
    void askRestore(const LocalBackups::Info& info);
    QCoro::Task<void> restore(QString path, bool keepUnsent);
    void updateButtons();
    void setReadingFile(bool reading);
    QString chooseFile(bool save, const QString& suggested);

    ApiService& _api;
    QListWidget* _list = nullptr;
    QLabel* _empty = nullptr;
    QPushButton* _now = nullptr;
    QPushButton* _restore = nullptr;
    QPushButton* _export = nullptr;
    QPushButton* _import = nullptr;
    QTimer* _spin = nullptr;
    int _spinAngle = 0;
    std::vector<LocalBackups::Info> _backups;
    bool _busy = false;
};
