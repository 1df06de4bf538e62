// Feeds arbitrary bytes to the database loader and to the session reader, then reads and writes the
// loaded database the way the program does.
#include "services/sync/offline_store.h"
#include "platform/token_protector.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

namespace {

// Process-wide set-up shared by all inputs. Members are built in order, so argc and argv must stay
// above app, which keeps a reference to argc.
struct Env {
    int argc = 1;
    char name[5] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir tmp;
    Env()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
        TokenProtector::setKeyringEnabled(false);
    }
    QString dir() const { return tmp.path() + "/TarvoCounselor"; }
};

void writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    // Truncate keeps the tail of a longer earlier input out of this one.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char*>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept, since a process may have only one QCoreApplication.
    static Env env;
    OfflineStore store(env.dir());
    // Both files get the same bytes, and must be in place before init() and getAuthSession() run.
    writeFile(store._dbFile(), data, size);
    writeFile(store._authFile(), data, size);

    // Blocks until the coroutine ends, running the event loop meanwhile, so Env's application must
    // exist.
    QCoro::waitFor(store.init());
    (void)store.schoolKop();
    (void)store.cases();
    (void)store.atRisk();
    (void)store.pendingCount();
    (void)store.lastSyncedAt();
    (void)store.getLetterTemplate(QStringLiteral("surat_panggilan"));
    // A small fixed record, so that the writes below work on whatever state the input left behind.
    Json point = Json::object();
    point["student_id"] = 1;
    point["points"] = 5;
    QCoro::waitFor(store.addLocalPoint(point));
    QCoro::waitFor(store.addLocalSession(Json(1), Json::object()));
    (void)QCoro::waitFor(store.getAuthSession());

    // Nothing the store wrote may be unreadable.
    QFile written(store._dbFile());
    written.open(QIODevice::ReadOnly);
    const QByteArray bytes = written.readAll();
    // The top level must be an object: a file holding just an array or a number traps as well.
    if (!json::parse(std::string_view(bytes.constData(), size_t(bytes.size()))).is_object())
        __builtin_trap();
    return 0;
}
