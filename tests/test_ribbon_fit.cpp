// The ribbon at narrow windows: groups give up room, right-most first, so that no button is cut.
// Registered twice with CTest: as is, and with QT_SCALE_FACTOR=1.25 (1366x768 at 125% is 1093 wide).
#include "gui_support.h"
#include "ribbon_window_fixture.h"

#include <QStackedWidget>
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
    }
    void noButtonIsCut()
    {
        QFETCH(QSize, size);
        startWorkspace(size);
        // The ribbon is what is measured here: the views under it ask for widths of their own, which would
        // hold the window wider than asked, so their stack is let go narrower.
        workspace()->findChild<QStackedWidget*>("workArea")->setMinimumWidth(1);
        QCoreApplication::processEvents();
        host->resize(size);
        QCoreApplication::processEvents();
        QCOMPARE(host->size(), size);
        for (int tab = 0; tab < 7; ++tab) {
            clickTab(tab);
            QCOMPARE(workspace()->selectedTab(), tab);
            checkNothingIsCut(QString("%1x%2 at %3%, tab %4").arg(size.width()).arg(size.height()).arg(scale()).arg(tab));
            if (QTest::currentTestFailed())
                return;
            saveScreenshot(host.get(), QString("ribbon_fit_%1x%2_scale%3_tab%4")
                                           .arg(size.width()).arg(size.height()).arg(scale()).arg(tab));
        }
    }

    // Narrowing the ribbon turns large buttons into small ones and, if that is not enough, into icons;
    // widening it brings the large buttons back. The pages of today's tabs fit a ribbon of the window's
    // smallest width (its tab strip), so the ribbon is narrowed alone, below that, down to the narrowest
    // its pages allow.
    void groupsShrinkAndGrowWithTheRibbon()
    {
        makeService();
        host = std::make_unique<QWidget>();
        host->resize(1280, 200);
        auto* bar = new OfficeRibbonBar(*api, host.get());
        connect(bar, &OfficeRibbonBar::tabChanged, bar, &OfficeRibbonBar::setSelectedTab);
        bar->resize(1280, bar->height());
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        auto* body = bar->findChild<QStackedWidget*>("ribbonBody");
        QSet<Qt::ToolButtonStyle> seen;
        for (int tab = 0; tab < 7; ++tab) {
            QTest::mouseClick(bar->tabButton(tab), Qt::LeftButton);
            QCOMPARE(bar->selectedTab(), tab);
            QWidget* page = body->currentWidget();
            QList<QToolButton*> large;
            for (QToolButton* b : page->findChildren<QToolButton*>())
                if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                    large.append(b);
            for (int width = 1280; width >= page->minimumWidth(); width -= 10) {
                bar->resize(width, bar->height());
                QCoreApplication::processEvents();
                QList<QRect> placed;
                for (QToolButton* b : page->findChildren<QToolButton*>()) {
                    const QRect r(b->mapTo(bar, QPoint(0, 0)), b->size());
                    const QString what = QString("tab %1 at %2: %3").arg(tab).arg(width).arg(b->objectName());
                    seen.insert(b->toolButtonStyle());
                    QVERIFY2(b->isVisible() && QRect(0, 0, width, bar->height()).contains(r), qPrintable(what + " cut"));
                    QVERIFY2(b->parentWidget()->rect().contains(b->geometry()), qPrintable(what + " outside its group"));
                    for (const QRect& other : placed)
                        QVERIFY2(!other.intersects(r), qPrintable(what + " overlaps another button"));
                    placed.append(r);
                    if (b->toolButtonStyle() == Qt::ToolButtonIconOnly)
                        QVERIFY2(!b->toolTip().isEmpty() && b->toolTip() == b->accessibleName(), qPrintable(what));
                }
                if (width == 1280 && tab == 0)
                    saveScreenshot(host.get(), QString("ribbon_alone_wide_scale%1").arg(scale()));
            }
            saveScreenshot(host.get(), QString("ribbon_alone_narrowest_scale%1_tab%2").arg(scale()).arg(tab));
            bar->resize(1280, bar->height());
            QCoreApplication::processEvents();
            for (QToolButton* b : large) {
                QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
                QVERIFY(b->toolTip().isEmpty());
            }
        }
        QVERIFY(seen.contains(Qt::ToolButtonTextBesideIcon));
        QVERIFY(seen.contains(Qt::ToolButtonIconOnly));
    }
};

QTEST_MAIN(TestRibbonFit)
#include "test_ribbon_fit.moc"
