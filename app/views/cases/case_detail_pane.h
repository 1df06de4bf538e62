#pragma once

#include "models/counseling_case_model.h"
#include "ribbon_cases_view_state.h"
#include "widgets/icons.h"

#include <QWidget>

class QLabel;

// The theme colour of a tone of the case rules.
inline QColor toneColor(CaseRules::Tone tone)
{
    switch (tone) {
    case CaseRules::Tone::Teal: return Theme::teal;
    case CaseRules::Tone::DarkAmber: return Theme::darkAmber;
    case CaseRules::Tone::Blue: return Theme::blue;
    case CaseRules::Tone::Red: return Theme::red;
    case CaseRules::Tone::Amber: return Theme::amber;
    case CaseRules::Tone::Green: return Theme::green;
    case CaseRules::Tone::Purple: break;
    }
    return Theme::purple;
}

// A round avatar with a person icon in `color` on a 12 % tint of it.
QPixmap caseAvatar(const QColor& color, int size);

class QPushButton;
class QVBoxLayout;

// The right-hand pane of the cases view: everything about one case, its sessions, the assistant's two
// tools and the status actions. Built once; showCase() fills it.
class CaseDetailPane : public QWidget {
    Q_OBJECT
public:
    explicit CaseDetailPane(QWidget* parent = nullptr);

    // sameCase: the case already shown, read again; another case starts at the top of the pane.
    void showCase(const CounselingCaseModel& c, bool sameCase = false);

signals:
    void closeRequested();
    void formulationRequested();
    void contractRequested();
    void newSessionRequested();
    void statusRequested(const QString& newStatus);
    void deleteRequested();
    // "Profil" beside the student's name.
    void profileRequested();

private:
    QLabel* _avatar;
    QLabel* _name;
    QLabel* _className;
    QLabel* _number;
    QLabel* _category;
    QLabel* _date;
    QLabel* _status;
    QLabel* _counselor;
    QLabel* _title;
    QLabel* _description;
    QWidget* _sessionsBlock;
    QVBoxLayout* _sessions;
    QVBoxLayout* _actions;
    class QScrollArea* _scroll;
};
