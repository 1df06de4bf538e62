#pragma once

#include "letter_register.h"

#include <QDialog>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class ApiService;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Asks for the date and note of the next status of a register entry. The date starts at today and cannot
// go past it; a step the register refuses keeps the dialog open with the reason.
class StatusStepDialog : public QDialog {
    Q_OBJECT
public:
    StatusStepDialog(const LetterRegister::Entry& entry, QWidget* parent);
    QDate date() const;
    QString note() const;

private:
    void trySave();

    LetterRegister::Entry _entry;
    QDateEdit* _date = nullptr;
    QLineEdit* _note = nullptr;
    QLabel* _error = nullptr;
};

// "Register Surat": the documents saved or printed at this desk, newest first, searchable by student name
// and letter number, with the actions on the selected entry and the CSV export.
class LetterRegisterPanel : public QWidget {
    Q_OBJECT
public:
    explicit LetterRegisterPanel(ApiService& api, QWidget* parent = nullptr);

    // Re-reads the stored entries; the selected entry stays selected. While the panel is hidden the read
    // waits until it is shown.
    void refresh();
    const std::vector<LetterRegister::Entry>& shownEntries() const { return _shown; }

    void exportCsv();

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // A notice for the window's bar; `folder` is offered to open when not empty.
    void noticeRequested(const QString& text, bool success, const QString& folder);

private:
    const LetterRegister::Entry* selected() const;
    void redrawActions();
    void askNextStatus();
    void askSignedCopy();
    void openPath(const QString& path);
    QCoro::Task<void> advance(Json id, QDate date, QString note);
    QCoro::Task<void> attach(Json id, QString path);

    ApiService& _api;
    std::vector<LetterRegister::Entry> _shown;
    QLineEdit* _search = nullptr;
    QTableWidget* _table = nullptr;
    QLabel* _empty = nullptr;
    QLabel* _history = nullptr;
    QPushButton* _advance = nullptr;
    QPushButton* _attach = nullptr;
    QPushButton* _openPdf = nullptr;
    QPushButton* _openCopy = nullptr;
    bool _unread = true;
};
