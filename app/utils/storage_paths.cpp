#include "storage_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace StoragePaths {

QString appDataBase()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty())
        return appData;
#ifndef Q_OS_WIN
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (xdg.isEmpty()) {
        const QString home = qEnvironmentVariable("HOME");
        if (!home.isEmpty())
            xdg = home + QStringLiteral("/.local/share");
    }
    if (!xdg.isEmpty() && QFileInfo(xdg).isDir())
        return xdg;
#endif
    return QStringLiteral(".");
}

QString storageDir()
{
    const QString dir = appDataBase() + QStringLiteral("/TarvoCounselor");
    if (!QFileInfo(dir).isDir())
        QDir().mkdir(dir);
    return dir;
}

QString configDir()
{
#ifdef Q_OS_WIN
    return storageDir();
#else
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        const QString home = qEnvironmentVariable("HOME");
        base = home.isEmpty() ? QStringLiteral(".") : home + QStringLiteral("/.config");
    }
    const QString dir = base + QStringLiteral("/TarvoCounselor");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
#endif
}

} // namespace StoragePaths
