#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QKeyEvent;
class QLabel;
class QToolButton;
class QWidget;

// Keyboard access to the ribbon, as office suites have it. Alt pressed and released alone shows a letter
// badge on every tab and title-strip button; a tab's letter opens the tab and shows the letters of its
// buttons; a button's letters press it (a button with a menu opens the menu). Where two letters are needed,
// the first narrows the badges to those that start with it. Escape steps back one level; a click, Alt again
// or the window losing focus hides the badges. While badges are shown, keys go to the ribbon and never to
// the focused field.
class RibbonKeyTips : public QObject {
    Q_OBJECT
public:
    struct Entry {
        int tab;            // -1: the tabs and the title strip; 0-6: the buttons of that tab
        const char* button; // object name of the ribbon button
        const char* keys;   // one or two characters
    };
    // Every letter of the ribbon, fixed here so that they stay the same from one version to the next.
    static const QList<Entry>& table();

    enum class Level { Off, Tabs, Buttons };

    // ribbon: the bar whose buttons carry the letters; tabs: its tab buttons in order; currentTab: the
    // index of the tab shown.
    RibbonKeyTips(QWidget* ribbon, const QList<QToolButton*>& tabs, std::function<int()> currentTab);
    ~RibbonKeyTips() override;

    Level level() const { return _level; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Badge {
        QPointer<QToolButton> button;
        QString keys;
        QLabel* label = nullptr;
    };

    bool belongsHere(QObject* watched) const;
    bool handleKey(QKeyEvent* key);
    void showLevel(Level level);
    void hide();
    void clearBadges();
    void placeBadges();
    void type(QChar c);
    void press(QToolButton* button);

    QWidget* _ribbon;
    QList<QToolButton*> _tabs;
    std::function<int()> _currentTab;
    Level _level = Level::Off;
    QString _typed;
    bool _altAlone = false;
    QList<Badge> _badges;
};
