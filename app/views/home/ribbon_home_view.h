#pragma once

#include "utils/json_util.h"

#include <QVariant>
#include <QAbstractButton>
#include <QWidget>

#include <vector>

class ApiService;
class JsonListModel;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class MetricCard;
class RecentCasesModel;

// The "Beranda" tab: greeting, five figures as clickable cards, the at-risk students and the latest cases.
// It keeps no data: refresh() re-reads from the service whatever may have changed since it last read.
class RibbonHomeView : public QWidget {
    Q_OBJECT
public:
    explicit RibbonHomeView(ApiService& api, QWidget* parent = nullptr);

    void refresh();
    // The figure in an at-risk row's red circle: the total the discipline tab's radar reads from the row.
    static QString atRiskBadgeText(const Json& row);

signals:
    void newCaseRequested();
    void newViolationRequested();
    // tab 3 with {"filter": "nearThreshold"} asks for the radar's "Menjelang SP" filter.
    void navigate(int tab, const QVariant& parameter);

private:
    QWidget* buildBanner(QWidget* parent);
    QWidget* buildPanel(QWidget* parent, const QString& objectName, const QString& icon, const QColor& iconColor,
                        const QString& title, QWidget* action, QListView* list, QLabel* empty, QStackedWidget*& stack);

    ApiService& _api;
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    MetricCard* _students = nullptr;
    MetricCard* _activeCases = nullptr;
    MetricCard* _atRisk = nullptr;
    MetricCard* _referrals = nullptr;
    MetricCard* _pending = nullptr;
    QPushButton* _nearThreshold = nullptr;
    JsonListModel* _atRiskModel = nullptr;
    RecentCasesModel* _casesModel = nullptr;
    QStackedWidget* _atRiskStack = nullptr;
    QStackedWidget* _casesStack = nullptr;
    // What the figures and lists were last built from: the revisions of the lists they count, the day and
    // the two settings that shape them. A notification that leaves all of these as they were (the
    // connection came back, an upload finished) rebuilds nothing.
    std::vector<qint64> _readFrom;
};

// A figure on a card: icon tile, large number, label and a forward arrow; the whole card is clickable.
// A button: Tab reaches it, Space or Enter presses it, a screen reader reads its label and figure.
class MetricCard : public QAbstractButton {
    Q_OBJECT
public:
    MetricCard(const QString& objectName, const QString& icon, const QString& label, QWidget* parent);
    void setFigure(qint64 value, const QColor& color);
    QString figureText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString _icon;
    QString _label;
    qint64 _value = 0;
    QColor _color;
    bool _hover = false;
};
