#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "tarvo_counselor_app.h"
#include "platform/window_utils.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

// Entry of the app library, called by the host with its top-level window and the command-line arguments
// (which the program does not read). Returns 0 when the content is in place.
extern "C" Q_DECL_EXPORT int tarvo_app_main(QWidget* window, int argc, char** argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (!window || !qApp)
        return 1;
    WindowUtils::setWindowTitle();
    TarvoCounselorApp::applyTheme();

    // The one service of the run; disposed when the window goes.
    auto* api = new ApiService(OfflineStore::instance(), window);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, api, [api] {
        api->dispose();
        // The last change must reach the disk even though the event loop has stopped.
        OfflineStore::instance().flushPendingWrites();
    });

    auto* root = new TarvoCounselorApp(*api, window);
    auto* layout = window->layout() ? window->layout() : new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    WindowUtils::fitIntoScreen(window);
    return 0;
}
