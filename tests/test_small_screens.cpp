// The workspace on small and scaled screens: a 1366x768 laptop at 125% leaves 1093x614 logical pixels.
// Every tab (and the sub-pages inside the tabs, and the student profile) is visited by clicking, and every
// button and field of the window below the ribbon must be either wholly on screen or brought there by a
// scroll area. Run once at scale 1 and once with QT_SCALE_FACTOR=1.25 (see CMakeLists.txt).
#include "devserver_process.h"
#include "gui_support.h"
#include "service_test_base.h"
#include "platform/window_utils.h"
#include "screens/main_counselor_window.h"
#include "tarvo_counselor_app.h"
#include "views/profile/quick_open_box.h"
#include "views/profile/student_profile_panel.h"
#include "widgets/office_ribbon_bar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

bool isInput(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

// Parts of another control (the line edit of a drop-down, the arrows of a tab bar, an editor on a list
// row) are judged with the control they belong to.
bool isPartOfAnother(const QWidget* w, const QWidget* top)
{
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTextEdit*>(p) ||
            qobject_cast<const QPlainTextEdit*>(p))
            return true;
    return false;
}

bool inLayout(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return false;
    for (const QLayout* layout : parent->findChildren<QLayout*>())
        if (layout->indexOf(w) >= 0)
            return true;
    return false;
}

// Whether offsets 0..max of a scroll bar can bring [start, start + length) inside [0, visible).
bool scrollable(int start, int length, int visible, int value, int max)
{
    const int content = start + value; // where the span sits in the scrolled content
    const int lowest = std::max(0, content + length - visible);
    const int highest = std::min(max, content);
    return lowest <= highest;
}

// Empty when `w` can be seen whole inside `top` (scrolling where a scroll area allows); otherwise why not.
// Scrollable fields (lists, text boxes) need only a useful part of themselves in sight.
QString reachProblem(const QWidget* w, const QWidget* top)
{
    QSize need = w->size();
    if (qobject_cast<const QAbstractScrollArea*>(w))
        need = need.boundedTo(QSize(80, 48));
    // A layout gives a control less than its least size only when the window is too small for the layout.
    if (inLayout(w) && QLayout::closestAcceptableSize(w, w->size()) != w->size()) {
        const QSize least = QLayout::closestAcceptableSize(w, QSize(0, 0));
        return QStringLiteral("squeezed to %1x%2, needs %3x%4")
            .arg(w->width()).arg(w->height()).arg(least.width()).arg(least.height());
    }
    QRect r(w->pos(), need);
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        auto* area = p->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) : nullptr;
        if (area && area->viewport() == p && qobject_cast<const QScrollArea*>(area)) {
            const QScrollBar* v = area->verticalScrollBar();
            const QScrollBar* h = area->horizontalScrollBar();
            if (!scrollable(r.top(), r.height(), p->height(), v->value(), v->maximum()) ||
                !scrollable(r.left(), r.width(), p->width(), h->value(), h->maximum()))
                return QStringLiteral("out of reach of the scroll area %1 (%2 in a %3x%4 view)")
                    .arg(area->objectName())
                    .arg(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()))
                    .arg(p->width()).arg(p->height());
            // Scrolled into view it lies somewhere in the viewport; the viewport itself must then be seen.
            r = QRect(QPoint(0, 0), r.size().boundedTo(p->size()));
        } else if (!p->rect().contains(r)) {
            return QStringLiteral("cut off by %1 %2 (%3,%4 %5x%6 in %7x%8)")
                .arg(QString::fromLatin1(p->metaObject()->className()), p->objectName())
                .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                .arg(p->width()).arg(p->height());
        }
        if (p == top)
            return {};
        r.translate(p->pos());
    }
    return QStringLiteral("not inside the window");
}

QString describe(const QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text().isEmpty() ? b->toolTip() : b->text();
    return QStringLiteral("%1 \"%2\" [%3]").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

} // namespace

class TestSmallScreens : public ServiceTestBase {
    Q_OBJECT

    std::unique_ptr<DevserverProcess> backend;
    std::unique_ptr<QWidget> host;
    TarvoCounselorApp* root = nullptr;

    MainCounselorWindow* window() const { return root ? root->mainWindow() : nullptr; }
    template <typename T> T* find(const QString& name) const
    {
        T* w = host->findChild<T*>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }
    void settle()
    {
        QTest::qWait(40);
        QCoreApplication::processEvents();
    }

    // Everything of the window outside the ribbon that cannot be reached, one line each.
    QStringList unreachable() const
    {
        QStringList problems;
        const QWidget* ribbon = window()->ribbon();
        for (QWidget* w : host->findChildren<QWidget*>()) {
            if (!w->isVisible() || !isInput(w) || ribbon->isAncestorOf(w) || isPartOfAnother(w, host.get()))
                continue;
            const QString problem = reachProblem(w, host.get());
            if (!problem.isEmpty())
                problems << describe(w) + QStringLiteral(": ") + problem;
        }
        return problems;
    }

    void check(const QString& sizeTag, const QString& page)
    {
        settle();
        saveScreenshot(host.get(), QStringLiteral("small_screens_%1_%2").arg(sizeTag, page));
        const QStringList problems = unreachable();
        // The views narrow down to the window; only their height may need the work area's scroll bar.
        for (auto* area : host->findChildren<QScrollArea*>())
            if (area->objectName().startsWith(QStringLiteral("workAreaPage")) && area->isVisible())
                QVERIFY2(area->horizontalScrollBar()->maximum() == 0,
                         qPrintable(QStringLiteral("%1: the view needs %2 pixels, the window has %3")
                                        .arg(page)
                                        .arg(area->widget()->minimumSizeHint().width())
                                        .arg(area->viewport()->width())));
        QVERIFY2(problems.isEmpty(), qPrintable(page + QStringLiteral(":\n  ") + problems.join(QStringLiteral("\n  "))));
    }

    void clickTab(int tab)
    {
        QTest::mouseClick(find<QToolButton>(QStringLiteral("ribbonTab%1").arg(tab)), Qt::LeftButton);
        QCOMPARE(window()->selectedTab(), tab);
    }

private slots:
    void init()
    {
        setUpService();
        qunsetenv("USERPROFILE");
        qputenv("HOME", QFile::encodeName(tmp->path() + "/home"));
    }
    void cleanup()
    {
        host.reset();
        root = nullptr;
        backend.reset();
        tearDownService();
    }

    // The host makes its window 1280x720; on a smaller screen the program brings it inside the screen, and
    // the login screen still fits there.
    void windowOpensInsideTheScreen()
    {
        api = std::make_unique<ApiService>(*store);
        host = std::make_unique<QWidget>();
        host->setObjectName("WINHOST_RUNNER_WIN32_WINDOW");
        host->setGeometry(10, 10, 1280, 720);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TarvoCounselorApp(*api, host.get());
        layout->addWidget(root);
        WindowUtils::fitIntoScreen(host.get());
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        await(api->whenRestored());
        settle();
        settle();
        const QRect available = host->screen()->availableGeometry();
        QVERIFY2(available.contains(host->frameGeometry()),
                 qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(host->frameGeometry().x()).arg(host->frameGeometry().y())
                                .arg(host->frameGeometry().width()).arg(host->frameGeometry().height())
                                .arg(available.width()).arg(available.height())));
        QVERIFY(host->minimumSizeHint().width() <= available.width());
        QVERIFY(host->minimumSizeHint().height() <= available.height());
        saveScreenshot(host.get(), QStringLiteral("small_screens_login_%1x%2").arg(available.width()).arg(available.height()));
    }

    void everyViewFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1093x614") << QSize(1093, 614);
    }
    void everyViewFits()
    {
#ifndef DEVSERVER_BIN
        QSKIP("built without the reference backend");
#else
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("%1x%2_scale%3")
                                .arg(size.width()).arg(size.height())
                                .arg(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")));
        // The demo school of the reference backend: long names, full lists, every kind of record.
        backend = std::make_unique<DevserverProcess>();
        QVERIFY(backend->start(DEVSERVER_BIN, tmp->path() + "/server.sqlite"));
        api = std::make_unique<ApiService>(*store);
        host = std::make_unique<QWidget>();
        host->setObjectName("WINHOST_RUNNER_WIN32_WINDOW");
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TarvoCounselorApp(*api, host.get());
        layout->addWidget(root);
        host->resize(size);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        await(api->whenRestored());
        const Json login = await(api->login(backend->apiUrl(), "guru.bk", "bk12345"));
        QVERIFY2(login["success"].get<bool>(), login["message"].get<std::string>().c_str());
        QTRY_VERIFY(window() != nullptr);
        settle();

        // The window keeps the size it was given: nothing inside asks for more.
        const QSize least = host->minimumSizeHint();
        QVERIFY2(least.width() <= size.width() && least.height() <= size.height(),
                 qPrintable(QStringLiteral("the window needs at least %1x%2").arg(least.width()).arg(least.height())));
        QCOMPARE(host->size(), size);

        const int tabs = 7;
        for (int tab = 0; tab < tabs; ++tab) {
            clickTab(tab);
            check(tag, QStringLiteral("tab%1").arg(tab));
            switch (tab) {
            case 1:
                QTest::mouseClick(find<QAbstractButton>("schoolSubViewSchedules"), Qt::LeftButton);
                check(tag, "tab1_schedules");
                QTest::mouseClick(find<QAbstractButton>("schoolSubViewStudents"), Qt::LeftButton);
                break;
            case 2: {
                // A case chosen in the list opens its detail pane beside the list.
                auto* list = find<QListView>("casesList");
                QVERIFY(list->model()->rowCount() > 0);
                const QRect row = list->visualRect(list->model()->index(0, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 30, row.center().y()));
                QTRY_VERIFY(find<QWidget>("caseDetailClose")->isVisible());
                check(tag, "tab2_detail");
                QTest::mouseClick(find<QAbstractButton>("caseDetailClose"), Qt::LeftButton);
                break;
            }
            case 3:
                for (int sub = 1; sub < 3; ++sub) {
                    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("disciplineSubTab%1").arg(sub)), Qt::LeftButton);
                    check(tag, QStringLiteral("tab3_sub%1").arg(sub));
                }
                QTest::mouseClick(find<QAbstractButton>("disciplineSubTab0"), Qt::LeftButton);
                break;
            case 4:
                for (const char* sub : {"subTabAppointments", "subTabParentCalls", "subTabHomeVisits"}) {
                    QTest::mouseClick(find<QAbstractButton>(sub), Qt::LeftButton);
                    check(tag, QStringLiteral("tab4_") + QString::fromLatin1(sub));
                }
                QTest::mouseClick(find<QAbstractButton>("subTabReferrals"), Qt::LeftButton);
                break;
            case 5: {
                auto* bar = find<QTabBar>("careerTabs");
                for (int sub = 1; sub < bar->count(); ++sub) {
                    QVERIFY2(reachProblem(bar, host.get()).isEmpty(), qPrintable(reachProblem(bar, host.get())));
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(sub).center());
                    QCOMPARE(bar->currentIndex(), sub);
                    check(tag, QStringLiteral("tab5_sub%1").arg(sub));
                }
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
                break;
            }
            case 6:
                QTest::mouseClick(find<QAbstractButton>("registerButton"), Qt::LeftButton);
                check(tag, "tab6_register");
                QTest::mouseClick(find<QAbstractButton>("registerButton"), Qt::LeftButton);
                break;
            default:
                break;
            }
        }

        // The student profile over the work area: Ctrl+K, a student's name, Enter.
        const Json cases = api->casesList();
        QVERIFY(!cases.empty());
        const QString name = QString::fromStdString(cases[0]["student_name"].get<std::string>());
        window()->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window(), Qt::Key_K,
                        Qt::ControlModifier);
        QVERIFY(window()->quickOpenBox() && window()->quickOpenBox()->isVisible());
        QTest::keyClicks(window()->quickOpenBox()->searchField(), name);
        QTest::keyClick(window()->quickOpenBox()->searchField(), Qt::Key_Return);
        QVERIFY(window()->profilePanel() && window()->profilePanel()->isVisible());
        check(tag, "profile");
#endif
    }
};

QTEST_MAIN(TestSmallScreens)
#include "test_small_screens.moc"
