// Keyboard access to the ribbon: Alt shows letters on the tabs, a tab's letter shows the letters of its
// buttons, the letters press the buttons; driven by key presses on the focused widget.
#include "gui_support.h"
#include "ribbon_window_fixture.h"
#include "views/profile/quick_open_box.h"
#include "widgets/ribbon_key_tips.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

class TestRibbonKeyTips : public RibbonWindowFixture {
    Q_OBJECT

    QWidget* focused() const
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w : host.get();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused(), key, modifiers);
        QCoreApplication::processEvents();
    }
    void alt() { press(Qt::Key_Alt); }
    void type(const QString& letters)
    {
        for (QChar c : letters)
            press(Qt::Key(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A')));
    }

    // The badges on screen, by their letters.
    QMap<QString, QLabel*> badges() const
    {
        QMap<QString, QLabel*> shown;
        for (QLabel* l : host->findChildren<QLabel*>())
            if (l->isVisible() && l->accessibleName().startsWith("KeyTip "))
                shown.insert(l->accessibleName().mid(7), l);
        return shown;
    }
    // The badge drawn at the bottom centre of a button, found by where it is, not by the table.
    QString badgeOn(QToolButton* b) const
    {
        const QRect r(b->mapTo(host.get(), QPoint(0, 0)), b->size());
        QStringList found;
        for (auto [keys, label] : badges().asKeyValueRange()) {
            const QPoint c = label->geometry().center();
            if (qAbs(c.x() - r.center().x()) <= 1 && qAbs(c.y() - (r.bottom() + 1)) <= 2)
                found.append(keys);
        }
        return found.size() == 1 ? found.first() : QString();
    }
    // Every button of a level carries exactly one badge, and no letters are the start of other letters.
    void checkLevel(const QList<QToolButton*>& buttons, const QString& where)
    {
        QStringList keys;
        for (QToolButton* b : buttons) {
            const QString k = badgeOn(b);
            QVERIFY2(!k.isEmpty(), qPrintable(where + ": no single badge on " + b->objectName()));
            QCOMPARE(badges().value(k)->text(), k);
            keys.append(k);
        }
        QCOMPARE(badges().size(), buttons.size());
        for (const QString& a : keys)
            for (const QString& b : keys)
                QVERIFY2(&a == &b || !b.startsWith(a), qPrintable(where + ": " + a + " clashes with " + b));
    }
    QList<QToolButton*> tabLevelButtons() const
    {
        QList<QToolButton*> buttons;
        for (int i = 0; i < 7; ++i)
            buttons.append(ribbon()->tabButton(i));
        for (QToolButton* b : ribbon()->findChild<QWidget*>("ribbonTitleStrip")->findChildren<QToolButton*>())
            if (b->isVisible())
                buttons.append(b);
        return buttons;
    }

private slots:
    void initTestCase() { TarvoCounselorApp::applyTheme(); }
    void init()
    {
        setUpService();
        startWorkspace();
    }
    void cleanup()
    {
        host.reset();
        tearDownService();
    }

    // Every tab and title-strip button, and every button of every tab, carries its own badge; no letters
    // clash within a level. Read from the widgets on screen, so a missing or doubled letter shows here.
    void everyButtonHasItsOwnLetters()
    {
        for (int tab = 0; tab < 7; ++tab) {
            alt();
            QCOMPARE(ribbon()->keyTips()->level(), RibbonKeyTips::Level::Tabs);
            checkLevel(tabLevelButtons(), "tabs");
            if (QTest::currentTestFailed())
                return;
            const QString tabKeys = badgeOn(ribbon()->tabButton(tab));
            if (tab == 0)
                saveScreenshot(host.get(), "keytips_tabs");
            type(tabKeys);
            QCOMPARE(workspace()->selectedTab(), tab);
            QCOMPARE(ribbon()->keyTips()->level(), RibbonKeyTips::Level::Buttons);
            checkLevel(pageButtons(), QString("tab %1").arg(tab));
            if (QTest::currentTestFailed())
                return;
            saveScreenshot(host.get(), QString("keytips_tab%1").arg(tab));
            press(Qt::Key_Escape);
            press(Qt::Key_Escape);
            QVERIFY(badges().isEmpty());
        }
    }

    void lettersPressTheirButton_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("tab");
        QTest::newRow("class 8") << "D8" << QByteArray(SIGNAL(classFilter(QString))) << QVariant("8A") << 1;
        QTest::newRow("two letters") << "KSB" << QByteArray(SIGNAL(caseStatusFilter(QString))) << QVariant("Berjalan") << 2;
        QTest::newRow("two letters, other") << "KKK" << QByteArray(SIGNAL(caseCategoryFilter(QString))) << QVariant("Sosial") << 2;
        QTest::newRow("stage") << "P3" << QByteArray(SIGNAL(sanctionStageFilter(int))) << QVariant(75) << 3;
        QTest::newRow("document") << "LSP" << QByteArray(SIGNAL(documentTemplate(QString))) << QVariant("surat_panggilan") << 6;
        QTest::newRow("career") << "AV" << QByteArray(SIGNAL(showVak())) << QVariant() << 5;
        QTest::newRow("title strip") << "3" << QByteArray(SIGNAL(redo())) << QVariant() << 0;
    }
    void lettersPressTheirButton()
    {
        QFETCH(QString, keys);
        QFETCH(QByteArray, signal);
        QFETCH(QVariant, value);
        QFETCH(int, tab);
        QSignalSpy spy(ribbon(), signal.constData());
        alt();
        type(keys);
        QCOMPARE(spy.size(), 1);
        if (value.isValid())
            QCOMPARE(spy.at(0).at(0), value);
        QCOMPARE(workspace()->selectedTab(), tab);
        QVERIFY(badges().isEmpty());
        QCOMPARE(ribbon()->keyTips()->level(), RibbonKeyTips::Level::Off);
    }

    // The first of two letters narrows the badges; a letter no button has changes nothing; Escape steps back.
    void firstLetterNarrowsAndEscapeStepsBack()
    {
        QSignalSpy status(ribbon(), &OfficeRibbonBar::caseStatusFilter);
        alt();
        type("K");
        const int all = badges().size();
        type("S");
        QCOMPARE(badges().keys(), (QStringList{"SB", "ST"}));
        type("Q");
        QCOMPARE(badges().size(), 2);
        press(Qt::Key_Escape);
        QCOMPARE(badges().size(), all);
        QCOMPARE(ribbon()->keyTips()->level(), RibbonKeyTips::Level::Buttons);
        press(Qt::Key_Escape);
        QCOMPARE(ribbon()->keyTips()->level(), RibbonKeyTips::Level::Tabs);
        QVERIFY(badges().contains("K") && badges().contains("1"));
        press(Qt::Key_Escape);
        QCOMPARE(ribbon()->keyTips()->level(), RibbonKeyTips::Level::Off);
        QVERIFY(badges().isEmpty());
        QCOMPARE(status.size(), 0);
        QCOMPARE(workspace()->selectedTab(), 2);
    }

    // While letters are shown, keys go to the ribbon, not to the field being edited; afterwards the field
    // gets them again. Ctrl shortcuts keep working and put the letters away.
    void lettersDoNotReachTheFocusedField()
    {
        clickTab(2);
        auto* search = workspace()->findChild<QLineEdit*>("caseSearch");
        QVERIFY(search && search->isVisible());
        QTest::mouseClick(search, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), search);
        type("ab");
        QCOMPARE(search->text(), QString("ab"));
        alt();
        type("K");
        type("S");
        type("Z");
        QCOMPARE(search->text(), QString("ab"));
        QVERIFY(!badges().isEmpty());
        press(Qt::Key_Escape);
        press(Qt::Key_Escape);
        press(Qt::Key_Escape);
        QVERIFY(badges().isEmpty());
        QCOMPARE(QApplication::focusWidget(), search);
        type("k");
        QCOMPARE(search->text(), QString("abk"));

        alt();
        QVERIFY(!badges().isEmpty());
        press(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(workspace()->quickOpenBox() && workspace()->quickOpenBox()->isVisible());
        QVERIFY(badges().isEmpty());
        QCOMPARE(ribbon()->keyTips()->level(), RibbonKeyTips::Level::Off);
    }

    // Alt used with another key is a shortcut and shows nothing; Alt again, a click or another window
    // taking the focus puts the letters away.
    void altAloneTogglesAndOtherActionsHide()
    {
        QTest::keyPress(focused(), Qt::Key_Alt);
        QTest::keyClick(focused(), Qt::Key_X, Qt::AltModifier);
        QTest::keyRelease(focused(), Qt::Key_Alt, Qt::AltModifier);
        QVERIFY(badges().isEmpty());

        alt();
        QCOMPARE(badges().size(), tabLevelButtons().size());
        alt();
        QVERIFY(badges().isEmpty());

        alt();
        type("D");
        QVERIFY(!badges().isEmpty());
        QTest::mouseClick(workspace()->viewAt(1), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(badges().isEmpty());
        QCOMPARE(ribbon()->keyTips()->level(), RibbonKeyTips::Level::Off);

        alt();
        QVERIFY(!badges().isEmpty());
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(badges().isEmpty());
        QCOMPARE(ribbon()->keyTips()->level(), RibbonKeyTips::Level::Off);
    }
};

QTEST_MAIN(TestRibbonKeyTips)
#include "test_ribbon_keytips.moc"
