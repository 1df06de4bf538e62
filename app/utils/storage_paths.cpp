#include "storage_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

#ifndef Q_OS_WIN
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace StoragePaths {

namespace {

const QString kFolderName = QStringLiteral("/TarvoCounselor");

#ifndef Q_OS_WIN
// Takes the rights of group and others away from a folder; the owner's stay as they are.
void narrow(const QByteArray& native)
{
    struct stat st {};
    if (::stat(native.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(native.constData(), st.st_mode & 0700);
}

QString accountHomeOfThisProcess()
{
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return QFile::decodeName(pw->pw_dir);
    return {};
}
#endif

} // namespace

QString storageDirPath(const EnvLookup& env, const QString& accountHome)
{
    const QString appData = env("APPDATA");
    if (!appData.isEmpty())
        return appData + kFolderName;
#ifdef Q_OS_WIN
    Q_UNUSED(accountHome);
    return QStringLiteral(".") + kFolderName;
#else
    // The XDG rules ignore a relative data home; a relative HOME is as useless here.
    QString base = env("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(base)) {
        QString home = env("HOME");
        if (!QDir::isAbsolutePath(home))
            home = accountHome;
        // An account without any home folder (a bare container) still gets a fixed place of its own.
        base = QDir::isAbsolutePath(home) ? home + QStringLiteral("/.local/share") : QDir::tempPath();
    }
    return base + kFolderName;
#endif
}

bool ensurePrivateDir(const QString& path)
{
    if (path.isEmpty())
        return false;
#ifdef Q_OS_WIN
    return QFileInfo(path).isDir() || QDir().mkdir(path);
#else
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(target).isDir()) {
        narrow(QFile::encodeName(target));
        return true;
    }
    // Create the missing folders from the outermost in, each one owner-only from its first moment.
    QStringList missing;
    for (QString cur = target; !QFileInfo::exists(cur);) {
        missing.prepend(cur);
        const QString parent = QFileInfo(cur).path();
        if (parent == cur)
            break;
        cur = parent;
    }
    for (const QString& dir : missing) {
        const QByteArray native = QFile::encodeName(dir);
        if (::mkdir(native.constData(), 0700) == 0)
            ::chmod(native.constData(), 0700); // whatever the umask took away from the owner
        else if (errno != EEXIST)
            return false;

    }
    return QFileInfo(target).isDir();
#endif
}

QString storageDir()
{
    const EnvLookup env = [](const char* name) { return qEnvironmentVariable(name); };
#ifdef Q_OS_WIN
    const QString dir = storageDirPath(env, {});
#else
    const QString dir = storageDirPath(env, accountHomeOfThisProcess());
#endif
    ensurePrivateDir(dir);
    return dir;
}

QString configDirPath(const EnvLookup& env, const QString& accountHome)
{
#ifdef Q_OS_WIN
    return storageDirPath(env, accountHome);
#else
    QString base = env("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(base)) {
        QString home = env("HOME");
        if (!QDir::isAbsolutePath(home))
            home = accountHome;
        base = QDir::isAbsolutePath(home) ? home + QStringLiteral("/.config") : QDir::tempPath();
    }
    return base + kFolderName;
#endif
}

QString configDir()
{
#ifdef Q_OS_WIN
    return storageDir();
#else
    const EnvLookup env = [](const char* name) { return qEnvironmentVariable(name); };
    const QString dir = configDirPath(env, accountHomeOfThisProcess());
    ensurePrivateDir(dir);
    return dir;
#endif
}

} // namespace StoragePaths
