/*
 * Makes, lists, thins out, reads and exports time-stamped copies of one database file. Both
 * snapshot methods go through make, which finds a free name, links or copies the file, records
 * that name when a replacement is coming, and only then prunes. A copy's age is read from its file
 * name alone, so the name format, the order given by list and the choice made by prune depend on
 * one another. Beyond the database path nothing is held in memory: the folder is looked at anew on
 * each call.
 */
#include "local_backups.h"

#include "utils/atomic_file.h"
#include "utils/clock.h"
#include "utils/indonesian_date.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString kPrefix = QStringLiteral("local_database-");
const QString kSuffix = QStringLiteral(".json");
// The fields have a fixed width and run from year to millisecond, so sorting the names as text
// also sorts them by time; list relies on this.
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
// Holds the file name of the copy made before the latest wipe or restore.
const QString kKeptName = QStringLiteral("kept-before-replace.txt");

// Takes the time from between prefix and suffix: local_database-20261216-183005-123.json gives 16
// December 2026, 18:30:05.123. Any other name gives an invalid QDateTime, which callers must test
// for.
QDateTime stampOf(const QString& fileName)
{
    if (!fileName.startsWith(kPrefix) || !fileName.endsWith(kSuffix))
        return {};
    const QString stamp = fileName.mid(kPrefix.size(), fileName.size() - kPrefix.size() - kSuffix.size());
    return QDateTime::fromString(stamp, kStampFormat);
}

// Counts only the objects in the list, so [{}, {}, 3] gives 2; a missing key or a value that is no
// array gives 0.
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
    return make(force, false, error);
}

QString LocalBackups::snapshotBeforeReplace(QString* error) const
{
    return make(true, true, error);
}

QString LocalBackups::keptBeforeReplace() const
{
    QFile file(folder() + QLatin1Char('/') + kKeptName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString name = QString::fromUtf8(file.read(4096)).trimmed();
    // Only a copy's own name in this folder, never a path that leads elsewhere.
    if (!stampOf(name).isValid() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    const QString path = folder() + QLatin1Char('/') + name;
    // A recorded copy that has since been deleted gives an empty path, which matches no entry in
    // prune.
    return QFileInfo(path).isFile() ? QFileInfo(path).absoluteFilePath() : QString();
}

QString LocalBackups::make(bool force, bool beforeReplace, QString* error) const
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    // Cleared first, so that an empty result with an empty error means there was nothing to do,
    // not that something failed.
    if (error)
        error->clear();
    if (!QFileInfo::exists(_databaseFile))
        return {};
    // Checked before mkpath and setPermissions, which would both act on the folder behind the
    // link.
    if (QFileInfo(folder()).isSymLink())
        return fail(QStringLiteral("folder %1 adalah tautan ke folder lain").arg(folder()));
    const QDateTime now = Clock::now();
    if (!force) {
        // The first entry is the newest. With now at 18:30, a copy from 18:25 is 300,000 ms old,
        // under the 600,000 ms of kSpacingMs, so none is made.
        const auto existing = list();
        // A newest copy "in the future" (the clock was set back) does not hold new copies off.
        if (!existing.empty() && existing.front().takenAt <= now &&
            existing.front().takenAt.msecsTo(now) < kSpacingMs)
            return {};
    }
    QDir dir;
    if (!dir.mkpath(folder()))
        return fail(QStringLiteral("folder %1 tidak dapat dibuat").arg(folder()));
    // The owner's execute right is needed to reach the files inside the folder.
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QDateTime stamp = now;
    QString target;
    // Moves on a millisecond while the name is taken, so -123 becomes -124. The name must be free:
    // the fallback below removes whatever stands at target before it copies.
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
    // A hard link shares its permissions with the database file, so this narrows both.
    ownerOnly(target);
    // The name must be recorded before prune runs, as prune reads it back to know which copy to
    // protect. The copy recorded earlier loses its protection here.
    if (beforeReplace) {
        const QByteArray name = QFileInfo(target).fileName().toUtf8();
        const AtomicFile::Result kept =
            AtomicFile::write(folder() + QLatin1Char('/') + kKeptName, name, {.ownerOnly = true});
        // Without the record a later rotation could remove this copy, so it is given up and the
        // call fails.
        if (!kept.ok) {
            QFile::remove(target);
            return fail(QStringLiteral("%1 tidak dapat ditandai: %2").arg(target, kept.error));
        }
    }
    prune(target);
    if (!QFileInfo(target).isFile())
        return fail(QStringLiteral("%1 hilang setelah dibuat").arg(target));
    return target;
}

std::vector<LocalBackups::Info> LocalBackups::list() const
{
    std::vector<Info> dated, ahead;
    if (QFileInfo(folder()).isSymLink())
        return dated;
    const QDir dir(folder());
    const auto entries =
        dir.entryInfoList({kPrefix + QLatin1Char('*') + kSuffix}, QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::Reversed);
    // At 18:30 a copy stamped 19:20 still counts as dated, while one stamped 19:45 goes to the end
    // of the list.
    const QDateTime latestDated = Clock::now().addMSecs(kAheadSlackMs);
    for (const QFileInfo& fi : entries) {
        Info info;
        info.takenAt = stampOf(fi.fileName());
        // A file that fits the pattern but has no valid stamp is not listed, and so is never
        // pruned.
        if (!info.takenAt.isValid())
            continue;
        info.path = fi.absoluteFilePath();
        info.size = fi.size();
        (info.takenAt > latestDated ? ahead : dated).push_back(std::move(info));
    }
    for (auto& info : ahead)
        dated.push_back(std::move(info));
    return dated;
}

void LocalBackups::prune(const QString& justMade) const
{
    const QString kept = keptBeforeReplace();
    const auto all = list();
    auto isProtected = [&](const Info& info) { return info.path == justMade || info.path == kept; };
    // Protected copies take their places first: with two of them, the 18 newest others stay. A
    // copy that is both just made and recorded counts once, leaving 19.
    int room = kKept - int(std::count_if(all.begin(), all.end(), isProtected));
    for (const auto& info : all) {
        if (isProtected(info))
            continue;
        if (room > 0)
            --room;
        else
            QFile::remove(info.path);
    }
}

std::optional<Json> LocalBackups::readDatabase(const QString& path, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read no further than the limit, even from a file that grows meanwhile.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    // The one byte read beyond the limit tells a file of exactly kMaxFileBytes, which is accepted,
    // from a larger one.
    if (bytes.size() > kMaxFileBytes || file.size() > kMaxFileBytes) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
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
    // A file the user has renamed carries no stamp, so its modification time stands in.
    if (!info.takenAt.isValid())
        info.takenAt = fi.lastModified();
    info.size = fi.size();
    if (const auto db = readDatabase(path, &info.tooLarge)) {
        info.readable = true;
        info.cases = listSize(*db, "cases");
        info.students = listSize(*db, "students");
        info.pending = listSize(*db, "pending_sync_queue");
    }
    return info;
}

QString LocalBackups::unreadableMessage()
{
    return QStringLiteral("Berkas ini tidak dapat dibaca sebagai database Tarvo Counselor. Tidak ada data yang diubah.");
}

QString LocalBackups::tooLargeMessage()
{
    return QStringLiteral("Berkas ini terlalu besar untuk database Tarvo Counselor (lebih dari %1 MB). Tidak ada data "
                          "yang diubah.")
        .arg(kMaxFileBytes / (1024 * 1024));
}

bool LocalBackups::exportTo(const QString& source, const QString& target, QString* error)
{
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return true;
    // Written beside the target, so the final rename stays within one folder.
    const QString temporary = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover from an interrupted export would make it fail.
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
    // The details need an Info from describe: one from list has readable still false and would be
    // shown as "tidak terbaca".
    if (!details)
        return text;
    const QLocale indonesian(QLocale::Indonesian, QLocale::Indonesia);
    // Kilobytes are rounded up, so 1,500 bytes show as 2 KB, and an empty file shows as 1 KB.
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
