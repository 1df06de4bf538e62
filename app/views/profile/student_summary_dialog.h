#pragma once

#include "student_profile.h"
#include "student_summary.h"
#include "views/reports/letter_register.h"
#include "widgets/notice_bar.h"

#include <QDialog>

class ApiService;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

// "Cetak Ringkasan Siswa": which parts of the student's story go into the summary, the date range, whether
// session notes are printed, then "Simpan PDF" or "Cetak". What is saved or printed enters the letter
// register. Modal to its window and deleted when closed; open it with open().
class StudentSummaryDialog : public QDialog {
    Q_OBJECT
public:
    StudentSummaryDialog(ApiService& api, StudentProfile::Profile profile, QWidget* parent);

    // The choices as they stand.
    StudentSummary::Options options() const;
    QPushButton* saveButton() const { return _save; }
    QPushButton* printButton() const { return _print; }
    // The line inside the dialog that shows a refusal or a failure.
    QLabel* noticeLine() const { return _noticeLine; }

private:
    void updateButtons();
    // False, with the reason on the notice line, when "Dari" lies after "Sampai".
    bool rangeIsValid();
    void savePdf();
    void print();
    void enterInRegister(LetterRegister::Method method, const QString& filePath);
    // The notice bar of the window the dialog belongs to; null when there is none.
    NoticeBar* windowNotices() const;
    void showNoticeLine(const QString& text, NoticeBar::Kind kind);

    ApiService& _api;
    StudentProfile::Profile _profile;
    QCheckBox* _identity;
    QCheckBox* _cases;
    QCheckBox* _discipline;
    QCheckBox* _interventions;
    QCheckBox* _assessments;
    QDateEdit* _from;
    QDateEdit* _to;
    QCheckBox* _notes;
    QLabel* _noticeLine;
    QPushButton* _save;
    QPushButton* _print;
};
