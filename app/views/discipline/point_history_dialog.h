#pragma once

#include "point_ledger.h"

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class ApiService;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

// "Riwayat Poin — <nama> (<kelas>)": every point record of one student, newest first, with the running
// total, and the correction of a record that was recorded by mistake. Re-reads the records on every
// change notification of the service.
class PointHistoryDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { DateColumn = 0, KindColumn, PointsColumn, NotesColumn, CounselorColumn, TotalColumn, ColumnCount };

    PointHistoryDialog(ApiService& api, QString name, QString className, Json studentId, QWidget* parent = nullptr);

    QTableWidget* table() const { return _table; }
    QPushButton* correctButton() const { return _correct; }
    QLineEdit* reasonEdit() const { return _reason; }
    QPushButton* saveCorrectionButton() const { return _saveCorrection; }
    QLabel* notice() const { return _notice; }
    const std::vector<PointLedger::Entry>& entries() const { return _entries; }

    // Reads the records again, keeping the selected record selected.
    void reload();
    // Selects the row of the record with this pending id; false when the history has no such record.
    bool selectRecord(const QString& pendingId);

private:
    void updateCorrectButton();
    void startCorrection();
    void cancelCorrection();
    QCoro::Task<void> saveCorrection();
    void showNotice(const QString& text, bool failure);
    const PointLedger::Entry* selectedEntry() const;
    // Every kept point record, as the store holds them.
    const Json& allRecords() const;
    // The student's running total on the at-risk list, when the student has a row there.
    std::optional<qint64> currentTotal() const;

    ApiService& _api;
    QString _name;
    QString _className;
    Json _studentId;
    std::vector<PointLedger::Entry> _entries;
    qint64 _opening = 0; // the total before the first kept record; shown as a last row when not 0

    QStackedWidget* _stack = nullptr;
    QTableWidget* _table = nullptr;
    QLabel* _empty = nullptr;
    QPushButton* _correct = nullptr;
    QWidget* _reasonRow = nullptr;
    QLineEdit* _reason = nullptr;
    QPushButton* _saveCorrection = nullptr;
    QPushButton* _cancelCorrection = nullptr;
    QPushButton* _close = nullptr;
    QLabel* _notice = nullptr;
    bool _saving = false;
};
