// The ribbon at narrow windows: groups give up room, right-most first, so that no button is cut.
// Registered twice with CTest: as is, and with QT_SCALE_FACTOR=1.25 (1366x768 at 125% is 1093 wide).
#include "gui_support.h"
#include "ribbon_window_fixture.h"

#include <QtTest>

class TestRibbonFit : public RibbonWindowFixture {
    Q_OBJECT

    QString scale() const
    {
        const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
        return factor.isEmpty() ? QString("100") : QString::number(qRound(factor.toDouble() * 100));
    }

    // Every shown button of the page lies inside the ribbon and inside its group, and no two overlap.
    void checkNothingIsCut(const QString& where)
    {
        const QRect ribbonRect = ribbon()->rect();
        const QList<QToolButton*> buttons = pageButtons();
        QVERIFY2(!buttons.isEmpty(), qPrintable(where));
        QList<QRect> placed;
        for (QToolButton* b : buttons) {
            const QRect r(b->mapTo(ribbon(), QPoint(0, 0)), b->size());
            const QString what = where + " " + b->objectName() + QString(" at %1,%2 %3x%4")
                                                                      .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            QVERIFY2(b->isVisible() && !b->visibleRegion().isEmpty(), qPrintable(what + " not shown"));
            QVERIFY2(ribbonRect.contains(r), qPrintable(what + " outside the ribbon"));
            QVERIFY2(b->parentWidget()->rect().contains(b->geometry()), qPrintable(what + " outside its group"));
            QVERIFY2(b->width() >= b->minimumSizeHint().width() || b->toolButtonStyle() == Qt::ToolButtonIconOnly,
                     qPrintable(what + " narrower than its text"));
            for (const QRect& other : placed)
                QVERIFY2(!other.intersects(r), qPrintable(what + " overlaps another button"));
            placed.append(r);
            if (b->toolButtonStyle() == Qt::ToolButtonIconOnly) {
                // The text that is no longer shown is still there for the mouse and for screen readers.
                QVERIFY2(!b->toolTip().isEmpty(), qPrintable(what));
                QCOMPARE(b->toolTip(), b->accessibleName());
            }
        }
        // The groups, each as wide as it asks to be: none is squeezed under the buttons it holds.
        for (QWidget* group : ribbon()->findChild<QWidget*>("ribbonBody")->findChildren<QWidget*>()) {
            if (group->isVisible() && group->layout() && group->findChild<QToolButton*>() &&
                group->parentWidget()->parentWidget() == ribbon()->findChild<QWidget*>("ribbonBody"))
                QVERIFY2(group->width() >= group->minimumSizeHint().width(), qPrintable(where + " group squeezed"));
        }
    }

private slots:
    void initTestCase() { TarvoCounselorApp::applyTheme(); }
    void init() { setUpService(); }
    void cleanup()
    {
        host.reset();
        tearDownService();
    }

    void noButtonIsCut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1093x614") << QSize(1093, 614);
        QTest::newRow("1280x720") << QSize(1280, 720);
        // Narrower still: here the groups must give up room for the widest tabs.
        QTest::newRow("760x560") << QSize(760, 560);
    }
    void noButtonIsCut()
    {
        QFETCH(QSize, size);
        startWorkspace(size);
        // The window is made as small as it may be; at the narrowest the ribbon decides how small that is.
        host->resize(size);
        QCoreApplication::processEvents();
        for (int tab = 0; tab < 7; ++tab) {
            clickTab(tab);
            QCOMPARE(workspace()->selectedTab(), tab);
            const QString where = QString("%1x%2 at %3%, tab %4").arg(host->width()).arg(host->height()).arg(scale()).arg(tab);
            checkNothingIsCut(where);
            if (QTest::currentTestFailed())
                return;
            saveScreenshot(host.get(), QString("ribbon_fit_%1x%2_scale%3_tab%4")
                                           .arg(size.width()).arg(size.height()).arg(scale()).arg(tab));
        }
    }

    // Narrowing the window turns large buttons into small ones and, if that is not enough, into icons;
    // widening it brings the large buttons back. Checked on the tab with the most large buttons.
    void groupsShrinkAndGrowWithTheWindow()
    {
        startWorkspace({1280, 720});
        clickTab(0);
        auto* sync = ribbon()->findChild<QToolButton*>("ribbonSync");
        auto* print = ribbon()->findChild<QToolButton*>("ribbonPrint");
        QCOMPARE(sync->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(print->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

        int narrowest = 1280;
        bool sawSmall = false;
        bool sawIcons = false;
        for (int width = 1280; width >= host->minimumWidth(); width -= 20) {
            host->resize(width, 720);
            QCoreApplication::processEvents();
            narrowest = host->width();
            sawSmall = sawSmall || sync->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ||
                       print->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
            sawIcons = sawIcons || sync->toolButtonStyle() == Qt::ToolButtonIconOnly;
            checkNothingIsCut(QString("width %1").arg(host->width()));
            if (QTest::currentTestFailed())
                return;
            if (host->width() > width)
                break; // the window would not get any narrower
        }
        QVERIFY2(sawSmall && sawIcons, qPrintable(QString("narrowest %1").arg(narrowest)));
        // The left-most group gives up its room last.
        host->resize(narrowest, 720);
        QCoreApplication::processEvents();
        saveScreenshot(host.get(), QString("ribbon_fit_narrowest_scale%1").arg(scale()));

        host->resize(1280, 720);
        QCoreApplication::processEvents();
        QCOMPARE(sync->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(print->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(sync->toolTip().isEmpty());
    }
};

QTEST_MAIN(TestRibbonFit)
#include "test_ribbon_fit.moc"
