#pragma once

#include "models/counseling_case_model.h"
#include "assistant_dialogs.h"
#include "ribbon_cases_view_state.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class StudentSelectorField;

// "Registrasi Kasus Konseling Baru": student, category, title and first notes of a new case. "Simpan Kasus"
// checks the title, closes the dialog and hands the values on through saveRequested.
class NewCaseDialog : public ScrollDialog {
    Q_OBJECT
public:
    // students: the store's shared snapshot of the student records, for the picker.
    NewCaseDialog(const CaseRules::NewCaseStart& start, std::shared_ptr<const Json> students,
                  QWidget* parent);

    StudentSelectorField* picker() const { return _picker; }
    std::optional<qint64> studentId() const { return _studentId; }

signals:
    void saveRequested(const CaseRules::NewCaseInput& input);
    void formulationRequested(const QString& studentName, const QString& category, const QString& title,
                              const QString& description);
    void notice(const QString& text, NoticeBar::Kind kind, int durationMs);

private:
    void save();

    StudentSelectorField* _picker;
    QComboBox* _category;
    QLineEdit* _title;
    QPlainTextEdit* _description;
    std::optional<qint64> _studentId;
    QString _studentIdName; // the name that came with _studentId
};

// "Catat Sesi Konseling Baru": type and notes of one session of a case.
class NewSessionDialog : public ScrollDialog {
    Q_OBJECT
public:
    NewSessionDialog(const CounselingCaseModel& c, QWidget* parent);

signals:
    // For the case the dialog was opened with.
    void saveRequested(const QString& notes, const QString& sessionType);
    void formulationRequested(const QString& studentName, const QString& category, const QString& title,
                              const QString& description);
    void notice(const QString& text, NoticeBar::Kind kind, int durationMs);

private:
    void save();

    CounselingCaseModel _case;
    QComboBox* _type;
    QPlainTextEdit* _notes;
};
