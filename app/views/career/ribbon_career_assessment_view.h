#pragma once

#include "add_assessment_dialog.h"
#include "ribbon_career_view_state.h"
#include "views/view_handles.h"
#include "widgets/notice_bar.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class ApiService;
class InfoCard;
class JsonListModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;
class StudentLabelModel;

// The "Asesmen & Karir" tab: the VAK and RIASEC result lists with their cards, the fixed tracking panel,
// the career-report form, and the add-assessment dialog. It redraws on every change notification of the
// service, so a saved assessment is listed at once.
class RibbonCareerAssessmentView : public QWidget, public CareerAssessmentViewHandle {
    Q_OBJECT
public:
    explicit RibbonCareerAssessmentView(ApiService& api, QWidget* parent = nullptr);

    RibbonCareerAssessmentViewState& state() { return _state; }
    // The add-assessment dialog while it is open.
    AddAssessmentDialog* dialog() const { return _dialog; }
    JsonListModel* vakModel() const { return _vakModel; }
    JsonListModel* riasecModel() const { return _riasecModel; }
    // The local students as last read (what the add-assessment dialog offers).
    std::shared_ptr<const Json> studentsSnapshot() const;

    // CareerAssessmentViewHandle
    void openDiagnosticFormDialog() override { _state.openDiagnosticFormDialog(); }
    void switchSubTab(int index) override { _state.switchSubTab(index); }
    void showAssessment(int ordinal) override;

    // Re-reads assessments, classes and students and redraws.
    void refresh();

signals:
    void noticeRequested(const QString& text, NoticeBar::Kind kind, int durationMs);

private:
    void onDataChanged();
    QWidget* buildHeader();
    QWidget* buildToolRow();
    QWidget* buildVakPage();
    QWidget* buildRiasecPage();
    QWidget* buildTrackingPage();
    QWidget* buildCareerPage();
    QWidget* buildListPanel(bool vak, QWidget* parent);
    void applyFilter();
    void redrawCareer();
    void _showAddAssessmentDialog();
    void copyReport();

    ApiService& _api;
    RibbonCareerAssessmentViewState _state;
    // The stored assessments as last read (the store's shared snapshot).
    std::shared_ptr<const Json> _assessments = std::make_shared<const Json>(Json::array());
    QStringList _classOptions;
    // The revisions of the assessments, classes and students at the last refresh(): a change notification
    // that leaves them as they were redraws nothing.
    std::vector<quint64> _readFrom;

    QTabBar* _tabs = nullptr;
    QComboBox* _classBox = nullptr;
    QLineEdit* _search = nullptr;
    QStackedWidget* _pages = nullptr;
    InfoCard* _vakCards[3] = {};
    JsonListModel* _vakModel = nullptr;
    JsonListModel* _riasecModel = nullptr;
    QLabel* _vakCount = nullptr;
    QLabel* _riasecCount = nullptr;
    QStackedWidget* _vakStack = nullptr;
    QStackedWidget* _riasecStack = nullptr;

    StudentLabelModel* _careerStudents = nullptr;
    QComboBox* _studentBox = nullptr;
    QComboBox* _dilemmaBox = nullptr;
    QPushButton* _analyze = nullptr;
    QPushButton* _copy = nullptr;
    QWidget* _reportCard = nullptr;
    QPlainTextEdit* _reportText = nullptr;
    QTimer* _spin = nullptr;
    int _spinAngle = 0;
    bool _shownBusy = false;

    QPointer<AddAssessmentDialog> _dialog;
};
