#include "atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace AtomicFile {

namespace {

void syncFolderOf(const QString& path)
{
#ifndef Q_OS_WIN
    // The rename lives in the folder's entries; flush them too so the new name survives a power cut.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

Result writeOnce(const QString& path, const QByteArray& data, const Options& options)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (options.fault == Fault::Open)
        return {false, QStringLiteral("cannot open a temporary file beside %1").arg(path)};
    // Unbuffered, so that a short write (disk full, file size limit) is seen here: through the buffer,
    // Qt 6.4 reports a partly written file as committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    if (options.ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (options.fault == Fault::Write || written != data.size()) {
        const QString err = options.fault == Fault::Write ? QStringLiteral("write failed") : file.errorString();
        file.cancelWriting();
        return {false, err};
    }
    if (options.fault == Fault::Commit) {
        file.cancelWriting();
        file.commit();
        return {false, QStringLiteral("commit failed")};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

} // namespace

Result write(const QString& path, const QByteArray& data, const Options& options)
{
    Result r = writeOnce(path, data, options);
#ifdef Q_OS_WIN
    // A virus scanner or a sync tool may hold the target open for a moment and refuse the rename.
    for (int attempt = 0; !r.ok && options.fault == Fault::None && attempt < 20; ++attempt) {
        QThread::msleep(100);
        r = writeOnce(path, data, options);
    }
#endif
    if (r.ok)
        syncFolderOf(path);
    return r;
}

bool copyAside(const QString& path, const QString& target, const Options& options)
{
    QFile src(path);
    if (!src.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = src.readAll();
    if (src.error() != QFileDevice::NoError)
        return false;
    return write(target, bytes, options).ok;
}

} // namespace AtomicFile
