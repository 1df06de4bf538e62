#pragma once

#include "utils/json_util.h"

#include <QAbstractListModel>
#include <QDialog>

#include <qcoro/qcorotask.h>

class ApiService;
class QButtonGroup;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QuestionnairePanel;
class QuickInputPanel;

// Student records as the rows of a drop-down, each labelled "Name (Class)". Labels are made when a row
// is shown, so two thousand students cost nothing until the list opens.
class StudentLabelModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Takes the student records (elements that are not objects are left out); no reset when unchanged.
    void setStudents(const Json& students);
    const Json& students() const { return _students; }
    const Json* student(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Json _students = Json::array();
};

// Makes a combo box cheap with thousands of rows: no width scan over all labels, uniform popup rows.
void makeLargeComboFast(QComboBox* box, int minimumChars);

// "Asesmen Diagnostik Terpadu": pick a student, answer the VAK or RIASEC questionnaire or type in a paper
// test's result, check the recommendation and save it as an assessment record. Everything in it is fresh
// at each opening and dropped when it closes.
class AddAssessmentDialog : public QDialog {
    Q_OBJECT
public:
    enum Mode { Vak = 0, Riasec = 1, Quick = 2 };
    static constexpr int kWidth = 780;
    static constexpr int kHeight = 560;

    AddAssessmentDialog(ApiService& api, QWidget* parent);

    int mode() const { return _mode; }
    void setMode(int mode);
    // In the questionnaire modes the box takes the questionnaire's recommendation again.
    void resetRecommendation();
    // "Simpan Hasil Asesmen": nothing without a student; otherwise saves, closes and emits saved().
    QCoro::Task<void> save();

    QComboBox* studentBox() const { return _studentBox; }
    QPlainTextEdit* recommendationBox() const { return _recommendation; }
    QuestionnairePanel* vakPanel() const { return _vak; }
    QuestionnairePanel* riasecPanel() const { return _riasec; }
    QuickInputPanel* quickPanel() const { return _quick; }

signals:
    // The notice for the workspace after a save.
    void saved(const QString& notice);

private:
    QWidget* buildTitle();
    QWidget* buildBar();

    ApiService& _api;
    int _mode = Vak;
    bool _saving = false;
    StudentLabelModel* _students = nullptr;
    QComboBox* _studentBox = nullptr;
    QButtonGroup* _modes = nullptr;
    QStackedWidget* _body = nullptr;
    QuestionnairePanel* _vak = nullptr;
    QuestionnairePanel* _riasec = nullptr;
    QuickInputPanel* _quick = nullptr;
    QPlainTextEdit* _recommendation = nullptr;
    QPushButton* _save = nullptr;
};
