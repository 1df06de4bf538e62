#pragma once

#include "utils/json_util.h"

#include <QAbstractListModel>
#include <QDialog>

#include <memory>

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
class StudentFilterCombo;

// Student records as the rows of a drop-down, each labelled "Name (Class)". Labels are made when a row
// is shown, so two thousand students cost nothing until the list opens.
class StudentLabelModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The records as one shared, unchanging list (the store's snapshot: records only): a dialog opened now
    // keeps this list even if a sync replaces the students meanwhile, and two thousand students are not
    // copied to open it. No reset when the rows are unchanged.
    void setSnapshot(std::shared_ptr<const Json> students);
    std::shared_ptr<const Json> snapshot() const { return _students; }
    const Json& students() const { return *_students; }
    const Json* student(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const Json> _students = std::make_shared<const Json>(Json::array());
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

    // students: the local student records when the dialog opens.
    AddAssessmentDialog(ApiService& api, std::shared_ptr<const Json> students, QWidget* parent);

    int mode() const { return _mode; }
    void setMode(int mode);
    // In the questionnaire modes the box takes the questionnaire's recommendation again.
    void resetRecommendation();
    // "Simpan Hasil Asesmen": nothing without a student; otherwise saves, closes and emits saved().
    QCoro::Task<void> save();

    StudentFilterCombo* studentBox() const { return _studentBox; }
    QPlainTextEdit* recommendationBox() const { return _recommendation; }
    QuestionnairePanel* vakPanel() const { return _vak; }
    // Built on first use.
    QuestionnairePanel* riasecPanel();
    QuickInputPanel* quickPanel();

signals:
    // The notice for the workspace after a save.
    void saved(const QString& notice);

private:
    QWidget* buildTitle();
    void replacePage(int index, QWidget* page);
    QWidget* buildBar(std::shared_ptr<const Json> students);

    ApiService& _api;
    int _mode = Vak;
    bool _saving = false;
    StudentLabelModel* _students = nullptr;
    StudentFilterCombo* _studentBox = nullptr;
    QButtonGroup* _modes = nullptr;
    QStackedWidget* _body = nullptr;
    QuestionnairePanel* _vak = nullptr;
    QuestionnairePanel* _riasec = nullptr;
    QuickInputPanel* _quick = nullptr;
    QPlainTextEdit* _recommendation = nullptr;
    QPushButton* _save = nullptr;
};
