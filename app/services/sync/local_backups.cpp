#include "local_backups.h"

#include "utils/clock.h"
#include "utils/indonesian_date.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString kPrefix = QStringLiteral("local_database-");
const QString kSuffix = QStringLiteral(".json");
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

QDateTime stampOf(const QString& fileName)
{
    if (!fileName.startsWith(kPrefix) || !fileName.endsWith(kSuffix))
        return {};
    const QString stamp = fileName.mid(kPrefix.size(), fileName.size() - kPrefix.size() - kSuffix.size());
    return QDateTime::fromString(stamp, kStampFormat);
}

int listSize(const Json& db, const char* key)
{
    const auto it = db.find(key);
    if (it == db.end() || !it->is_array())
        return 0;
    int n = 0;
    for (const auto& item : *it)
        n += item.is_object() ? 1 : 0;
    return n;
}

bool ownerOnly(const QString& path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

LocalBackups::LocalBackups(QString databaseFile) : _databaseFile(std::move(databaseFile)) {}

QString LocalBackups::folder() const
{
    return QFileInfo(_databaseFile).absolutePath() + QStringLiteral("/backups");
}

QString LocalBackups::snapshot(bool force, QString* error) const
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    if (error)
        error->clear();
    if (!QFileInfo::exists(_databaseFile))
        return {};
    const QDateTime now = Clock::now();
    if (!force) {
        const auto existing = list();
        // A newest copy "in the future" (the clock was set back) does not hold new copies off.
        if (!existing.empty() && existing.front().takenAt <= now &&
            existing.front().takenAt.msecsTo(now) < kSpacingMs)
            return {};
    }
    QDir dir;
    if (!dir.mkpath(folder()))
        return fail(QStringLiteral("folder %1 tidak dapat dibuat").arg(folder()));
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QDateTime stamp = now;
    QString target;
    for (;; stamp = stamp.addMSecs(1)) {
        target = folder() + QLatin1Char('/') + kPrefix + stamp.toString(kStampFormat) + kSuffix;
        if (!QFileInfo::exists(target))
            break;
    }
    bool made = false;
#ifdef Q_OS_UNIX
    made = ::link(QFile::encodeName(_databaseFile).constData(), QFile::encodeName(target).constData()) == 0;
#endif
    if (!made) {
        QFile::remove(target);
        if (!QFile::copy(_databaseFile, target))
            return fail(QStringLiteral("%1 tidak dapat disalin ke %2").arg(_databaseFile, target));
    }
    ownerOnly(target);
    prune();
    return target;
}

std::vector<LocalBackups::Info> LocalBackups::list() const
{
    std::vector<Info> out;
    const QDir dir(folder());
    const auto entries =
        dir.entryInfoList({kPrefix + QLatin1Char('*') + kSuffix}, QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::Reversed);
    for (const QFileInfo& fi : entries) {
        Info info;
        info.takenAt = stampOf(fi.fileName());
        if (!info.takenAt.isValid())
            continue;
        info.path = fi.absoluteFilePath();
        info.size = fi.size();
        out.push_back(std::move(info));
    }
    return out;
}

void LocalBackups::prune() const
{
    const auto all = list();
    for (size_t i = kKept; i < all.size(); ++i)
        QFile::remove(all[i].path);
}

std::optional<Json> LocalBackups::readDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    Json parsed = json::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!parsed.is_object())
        return std::nullopt;
    return parsed;
}

LocalBackups::Info LocalBackups::describe(const QString& path)
{
    Info info;
    const QFileInfo fi(path);
    info.path = fi.absoluteFilePath();
    info.takenAt = stampOf(fi.fileName());
    if (!info.takenAt.isValid())
        info.takenAt = fi.lastModified();
    info.size = fi.size();
    if (const auto db = readDatabase(path)) {
        info.readable = true;
        info.cases = listSize(*db, "cases");
        info.students = listSize(*db, "students");
        info.pending = listSize(*db, "pending_sync_queue");
    }
    return info;
}

bool LocalBackups::exportTo(const QString& source, const QString& target, QString* error)
{
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return true;
    const QString temporary = target + QStringLiteral(".part");
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        if (error)
            *error = QStringLiteral("%1 tidak dapat ditulis").arg(target);
        return false;
    }
    // The counselor's earlier file at that place is replaced only by a complete copy.
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        if (error)
            *error = QStringLiteral("%1 tidak dapat ditulis").arg(target);
        return false;
    }
    ownerOnly(target);
    return true;
}

QString LocalBackups::label(const Info& info, bool details)
{
    QString text = indonesianDate(info.takenAt.date()) + QStringLiteral(", ") +
                   info.takenAt.time().toString(QStringLiteral("HH:mm:ss"));
    if (!details)
        return text;
    const QLocale indonesian(QLocale::Indonesian, QLocale::Indonesia);
    if (info.size < 1024 * 1024)
        text += QStringLiteral(" • ") + indonesian.toString(qMax<qint64>(1, (info.size + 1023) / 1024)) + QStringLiteral(" KB");
    else
        text += QStringLiteral(" • ") + indonesian.toString(double(info.size) / (1024.0 * 1024.0), 'f', 1) +
                QStringLiteral(" MB");
    if (!info.readable)
        return text + QStringLiteral(" • tidak terbaca");
    return text + QStringLiteral(" • ") + indonesian.toString(info.cases) + QStringLiteral(" kasus • ") +
           indonesian.toString(info.students) + QStringLiteral(" siswa");
}
