#pragma once

#include "models/appointment_model.h"
#include "intervention_forms.h"
#include "widgets/notice_bar.h"

#include <QDialog>

#include <functional>
#include <memory>

class ApiService;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class StudentSelectorField;

// How a dialog reports a notice (refusals, the copied letter) to the window that shows notices; the
// dialogs also show it on a line of their own, as the window's notice sits behind a modal dialog.
using NoticeSink = std::function<void(const QString& text, NoticeBar::Kind kind, int durationMs)>;

// "Tanggapi & Konfirmasi" on an appointment card: status and reply to the student. No field is required;
// "Simpan Tanggapan" closes the dialog and hands over the reply.
class AppointmentResponseDialog : public QDialog {
    Q_OBJECT
public:
    AppointmentResponseDialog(const AppointmentModel& appointment,
                              std::function<void(const InterventionForms::AppointmentReply&)> onSave,
                              QWidget* parent);

    QComboBox* statusBox() const { return _status; }
    QPlainTextEdit* replyEdit() const { return _reply; }

private:
    AppointmentModel _appointment;
    QComboBox* _status;
    QPlainTextEdit* _reply;
};

// A new parent summons letter ("SP"): the student picker, the parent's name, a free-text date, the reason
// and "AI Draf Empatik", which writes a reason and shows the composed invitation letter in a panel under
// the reason field with a copy button.
class ParentCallDialog : public QDialog {
    Q_OBJECT
public:
    // students: the store's shared snapshot of the student records, for the picker.
    ParentCallDialog(ApiService& api, std::shared_ptr<const Json> students,
                     const InterventionForms::StudentPrefill& prefill,
                     std::function<void(const InterventionForms::ParentCallRequest&)> onIssue,
                     NoticeSink notice, QWidget* parent);

    StudentSelectorField* picker() const { return _picker; }
    QLineEdit* parentEdit() const { return _parent; }
    QLineEdit* dateEdit() const { return _date; }
    QPlainTextEdit* reasonEdit() const { return _reason; }
    QPlainTextEdit* letterView() const { return _letter; }
    QFrame* letterPanel() const { return _letterPanel; }
    // The line inside the dialog that shows a refusal or the copied letter.
    QLabel* noticeLine() const { return _noticeLine; }
    // The id of the chosen student (null when none); it does not go into the summons record.
    const Json& studentId() const { return _studentId; }

    void draftEmpathically();
    void issue();

private:
    InterventionForms::ParentCallInput input() const;

    ApiService& _api;
    std::function<void(const InterventionForms::ParentCallRequest&)> _onIssue;
    NoticeSink _notice;
    StudentSelectorField* _picker;
    QLineEdit* _parent;
    QLineEdit* _date;
    QPlainTextEdit* _reason;
    QScrollArea* _body;
    QFrame* _letterPanel;
    QPlainTextEdit* _letter;
    QLabel* _noticeLine;
    Json _studentId = nullptr;
};

// A new home-visit record: the student picker, a free-text visit date and the findings.
class HomeVisitDialog : public QDialog {
    Q_OBJECT
public:
    HomeVisitDialog(std::shared_ptr<const Json> students, const InterventionForms::StudentPrefill& prefill,
                    std::function<void(const InterventionForms::HomeVisitRequest&)> onSave, NoticeSink notice,
                    QWidget* parent);

    StudentSelectorField* picker() const { return _picker; }
    QLineEdit* dateEdit() const { return _date; }
    QPlainTextEdit* findingsEdit() const { return _findings; }
    QLabel* noticeLine() const { return _noticeLine; }

    void save();

private:
    std::function<void(const InterventionForms::HomeVisitRequest&)> _onSave;
    NoticeSink _notice;
    StudentSelectorField* _picker;
    QLineEdit* _date;
    QPlainTextEdit* _findings;
    QLabel* _noticeLine;
};
