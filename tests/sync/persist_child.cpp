// Persists the database in a loop until it is killed; the persistence suite kills it at random moments
// and checks that the file on disk is always whole.
#include "services/sync/offline_store.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {
QCoro::Task<void> churn(OfflineStore& store)
{
    co_await store.init();
    // A database of some size, so that a kill often lands inside a write.
    for (int i = 0; i < 300; ++i) {
        Json c = Json::object();
        c["id"] = i;
        c["case_title"] = std::string(200, 'x');
        co_await store.addLocalCase(c);
        if (i == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
    for (qint64 n = 0;; ++n) {
        Json point = Json::object();
        point["student_id"] = n % 50;
        point["points"] = 1;
        co_await store.addLocalPoint(point);
        if (n % 20 == 19)
            co_await store.clearAllPending();
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    OfflineStore store(QString::fromLocal8Bit(argv[1]));
    QTimer::singleShot(0, [&store] { churn(store); });
    return app.exec();
}
