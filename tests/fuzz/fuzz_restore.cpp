// Feeds arbitrary bytes to the service's start-up restore as the session file (and as the database it loads
// first), then checks what the restore took up: a session only with a token that can go into a header.
#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "platform/token_protector.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace {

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
        // The restore tests the connection to whatever address the file names: send every request to a
        // loopback port where nothing listens, so the fuzzer never reaches the network.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 closed = probe.serverPort();
        probe.close();
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), closed));
    }
    QString dir() const { return tmp.path() + "/TarvoCounselor"; }
};

void writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char*>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Env env;
    OfflineStore store(env.dir());
    writeFile(store._authFile(), data, size);
    writeFile(store._dbFile(), data, size);

    {
        ApiService api(store);
        QCoro::waitFor(api.whenRestored());
        if (api.isLoggedIn()) {
            // A restored session holds a token fit for a header line.
            if (!api.token())
                __builtin_trap();
            const QByteArray token = api.token()->toUtf8();
            if (std::any_of(token.begin(), token.end(), [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7f; }))
                __builtin_trap();
            (void)api._headers();
            (void)api.counselorName();
            (void)api.schoolName();
        }
        (void)api.getDashboardSummary();
        (void)api.getCases();
    }
    QFile::remove(store._authFile());
    QFile::remove(store._dbFile());
    return 0;
}
