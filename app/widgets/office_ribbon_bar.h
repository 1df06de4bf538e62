#pragma once

#include <QWidget>

#include <memory>
#include <vector>

class ApiService;
class QLabel;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;
class RibbonKeyTips;

// The command surface of the workspace: title strip, tab strip and the command groups of the selected tab.
// It keeps no state: every button emits one command signal, and labels that depend on data are re-read from
// the service in refresh().
class OfficeRibbonBar : public QWidget {
    Q_OBJECT
public:
    explicit OfficeRibbonBar(ApiService& api, QWidget* parent = nullptr);

    void setSelectedTab(int index);
    int selectedTab() const { return _selected; }
    // Re-reads the pending count, the online flag and the names.
    void refresh();

    static QStringList tabLabels();

    QToolButton* tabButton(int index) const { return _tabs.value(index); }
    RibbonKeyTips* keyTips() const { return _keyTips; }

    // How much room the buttons of a group take: large buttons as built, large buttons turned into small
    // ones stacked in columns of three, or every button as its icon alone.
    enum class Fit { Large, Small, IconOnly };

signals:
    void tabChanged(int index);
    void sync();
    void refreshRequested();
    void logout();
    void clearLocalDatabase();
    void quickSave();
    void undo();
    void redo();
    void newCase();
    void newSession();
    void newViolation();
    void newReward();
    void newParentCall();
    void newHomeVisit();
    void printDocument();
    void caseCategoryFilter(const QString& category);
    void caseStatusFilter(const QString& status);
    void ruleCategoryFilter(const QString& category);
    void sanctionStageFilter(int points);
    void referralRoleFilter(const QString& role);
    void acceptReferral();
    void documentTemplate(const QString& key);
    void exportPdf();
    void exportCsv();
    void showStudents();
    void showSchedules();
    void classFilter(const QString& className);
    void openAssessmentForm();
    void showVak();
    void showRiasec();
    void showTracerStudy();
    void showCareerCounseling();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Group {
        QWidget* widget = nullptr;
        QHBoxLayout* row = nullptr;
        QList<QToolButton*> buttons;
        Fit fit = Fit::Large;
    };
    struct Page {
        QWidget* widget = nullptr;
        QList<Group*> groups;
        int fittedWidth = -1; // the width the page was last fitted to
    };

    QWidget* buildTitleStrip();
    QWidget* buildTabStrip();
    QWidget* buildBody();
    // A tab's page: beginPage() before its buttons are made, page() once its groups are.
    void beginPage();
    void page(const QList<QWidget*>& groups);
    QWidget* holder(); // what a button is made in: the group being made on the page being made
    QWidget* group(const QString& caption, const QList<QWidget*>& buttons);
    QToolButton* large(const QString& objectName, const QString& label, const QString& icon, const QColor& color);
    QToolButton* small(const QString& objectName, const QString& label, const QString& icon);
    void layOut(Group& group, Fit fit);
    int requiredWidth(const Page& page) const;
    // Shrinks the groups of a page, right-most first, until they fit the width of the ribbon.
    void fitPage(int index);
    QToolButton* titleButton(const QString& objectName, const QString& icon, const QString& tooltip);

    ApiService& _api;
    int _selected = 0;
    QList<QToolButton*> _tabs;
    std::vector<std::unique_ptr<Group>> _groups;
    QList<Page> _pages;
    RibbonKeyTips* _keyTips = nullptr;
    QStackedWidget* _body = nullptr;
    QWidget* _pageInMaking = nullptr; // between beginPage() and page()
    QWidget* _groupInMaking = nullptr; // made by holder(), taken by group()
    QToolButton* _syncLarge = nullptr;
    QToolButton* _syncTitle = nullptr;
    QLabel* _syncBadge = nullptr;
    QLabel* _schoolLabel = nullptr;
    QLabel* _statusPill = nullptr;
    QLabel* _counselorLabel = nullptr;
};
