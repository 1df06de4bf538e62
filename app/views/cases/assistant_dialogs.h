#pragma once

#include "models/ai_counselor_recommendation.h"
#include "models/counseling_case_model.h"
#include "widgets/notice_bar.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

class ApiService;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// Shows a transient notice on the workspace (text, kind, duration in ms).
using Notifier = std::function<void(const QString&, NoticeBar::Kind, int)>;

// The frame the case and assistant dialogs share: a fixed width, a title row, a scrollable body and a
// row of buttons at the bottom that stays in view.
class ScrollDialog : public QDialog {
    Q_OBJECT
public:
    ScrollDialog(const QString& objectName, int width, QWidget* parent);

    QHBoxLayout* titleRow() const { return _titleRow; }
    QVBoxLayout* body() const { return _body; }
    QHBoxLayout* buttons() const { return _buttons; }
    // Sizes the body to its content, at most as tall as the window allows, and shows the dialog
    // window-modal; deleted when closed.
    void openFitted();

private:
    QHBoxLayout* _titleRow;
    QVBoxLayout* _body;
    QHBoxLayout* _buttons;
    QScrollArea* _scroll;
};

// The card shown while a formulation is being composed. The user cannot dismiss it.
class FormulationWaitingDialog : public QDialog {
    Q_OBJECT
public:
    explicit FormulationWaitingDialog(QWidget* parent);
    void finish();
    void reject() override {} // Escape and the window's close do nothing

private:
    QLabel* _spinner;
    QTimer* _timer;
    int _angle = 0;
};

// The result of a case formulation: approach, insights, questions with their copy buttons, action steps
// and homework; "Salin Semua Ringkasan" copies the summary and closes.
class FormulationResultDialog : public ScrollDialog {
    Q_OBJECT
public:
    FormulationResultDialog(const QString& studentName, const AiCounselorRecommendation& formulation, Notifier notify,
                            QWidget* parent);
};

// The behavior-contract draft in a fixed-width box; "Salin Draf Kontrak" copies it and closes.
class BehaviorContractDialog : public ScrollDialog {
    Q_OBJECT
public:
    BehaviorContractDialog(const QString& studentName, const QString& contractText, Notifier notify, QWidget* parent);
    QLabel* contractBox() const { return _box; }

private:
    QLabel* _box;
};

namespace AssistantDialogs {

// Waiting card, formulation, then the result dialog over `over`, if it still exists by then.
QCoro::Task<void> showAiFormulationDialog(QPointer<QWidget> over, ApiService& api, QString studentName,
                                          QString category, QString caseTitle, QString description, Notifier notify);

// The contract for a case, drafted at once from the service's counselor and school names.
BehaviorContractDialog* showBehaviorContractDialog(QWidget* over, const ApiService& api, const CounselingCaseModel& c,
                                                   Notifier notify);

} // namespace AssistantDialogs
