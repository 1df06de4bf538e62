/*
 * Puts the application's root widget, built on a real service and store, into a shown and active
 * host window, so that tests can work the ribbon with mouse clicks. setUpService must have run
 * first, since startWorkspace saves a session against its store and server. The workspace is
 * looked up only after the service's restore has finished.
 */
#pragma once

#include "screens/main_counselor_window.h"
#include "service_test_base.h"
#include "tarvo_counselor_app.h"
#include "widgets/office_ribbon_bar.h"

#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>

// The workspace of a logged-in counselor in a window of its own, as the host shows it.
class RibbonWindowFixture : public ServiceTestBase {
protected:
    std::unique_ptr<QWidget> host;
    // Owned by host through the widget tree and null until startWorkspace has run. Reset host
    // before tearDownService destroys the service that root was built on.
    TarvoCounselorApp* root = nullptr;

    MainCounselorWindow* workspace() const { return root->mainWindow(); }
    OfficeRibbonBar* ribbon() const { return workspace()->ribbon(); }

    void startWorkspace(QSize size = {1280, 720})
    {
        saveSession();
        api = std::make_unique<ApiService>(*store);
        auto& t = api->timeouts();
        t.connectionTest = t.login = t.syncPush = t.syncPull = t.fallbackStudents = t.fallbackCases = t.fallbackLists = 500;
        host = std::make_unique<QWidget>();
        host->setObjectName("WINHOST_RUNNER_WIN32_WINDOW");
        host->resize(size);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TarvoCounselorApp(*api, host.get());
        layout->addWidget(root);
        host->show();
        await(api->whenRestored());
        QCoreApplication::processEvents();
        QVERIFY(workspace());
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
    }

    void clickTab(int index)
    {
        QTest::mouseClick(ribbon()->tabButton(index), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The buttons of the ribbon's current page, as a user sees them.
    QList<QToolButton*> pageButtons() const
    {
        QList<QToolButton*> shown;
        // findChildren searches all levels and returns hidden buttons too, so visibility decides;
        // before the host is shown the list stays empty.
        for (QToolButton* b : ribbon()->findChild<QWidget*>("ribbonBody")->findChildren<QToolButton*>())
            if (b->isVisible())
                shown.append(b);
        return shown;
    }
};
