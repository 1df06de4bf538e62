#pragma once

#include "utils/json_util.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// Copies of the local database kept in a "backups" folder beside it, so that a bad pull from the server or
// a wipe made by mistake can be undone. A copy is taken from the file already on disk: a hard link where
// the file system allows it (the database is always replaced by a rename, so the link keeps the old
// content), a plain copy elsewhere. The newest copies are kept, the older ones removed.
//
// A copy's name carries the time it was made, by the clock of that moment. A name dated well ahead of the
// clock now (the clock once ran ahead) tells nothing of its age: such copies count as older than every
// copy dated by the clock now, so the copies made since are never the ones removed. The copy just made is
// never removed, nor the copy made before the latest wipe or restore (its name is kept in the folder).
class LocalBackups {
public:
    static constexpr int kKept = 20;
    static constexpr qint64 kSpacingMs = 10 * 60 * 1000;
    // A file larger than this is no database of this program (1,000 cases and 2,000 students take about
    // 2 MB); it is refused without being read.
    static constexpr qint64 kMaxFileBytes = 64ll * 1024 * 1024;

    struct Info {
        QString path;
        QDateTime takenAt; // local time, from the file name
        qint64 size = 0;
        // Filled by describe(): whether the copy reads as a database, and what it holds.
        bool readable = false;
        bool tooLarge = false; // larger than kMaxFileBytes, so not read
        int cases = 0;
        int students = 0;
        int pending = 0;
    };

    explicit LocalBackups(QString databaseFile);

    // The folder of the copies. When it is a link to another folder it is not used at all: no copy is made
    // there, none is listed, and the folder it leads to is neither narrowed nor pruned.
    QString folder() const;

    // Keeps a copy of the database file as it is on disk. Without force nothing is made when the newest copy
    // is younger than ten minutes. Gives the new copy's path; empty when none was made (no database file
    // yet, too soon, or a failure, which error then describes).
    QString snapshot(bool force, QString* error = nullptr) const;
    // A copy made before the whole database is replaced (a wipe or a restore): always made, and kept through
    // every later rotation until the next replacement makes its own.
    QString snapshotBeforeReplace(QString* error = nullptr) const;

    // The copies, newest first, without reading them: those dated by the clock now by their time, then
    // those dated ahead of it.
    std::vector<Info> list() const;
    // The copy made before the latest wipe or restore, if it is still there.
    QString keptBeforeReplace() const;

    // Reads a copy (or any file offered as a database) and fills in what it holds.
    static Info describe(const QString& path);

    // Reads a file as the local database is read at start: a JSON object, else nothing (also for a file
    // larger than kMaxFileBytes, which tooLarge then tells).
    static std::optional<Json> readDatabase(const QString& path, bool* tooLarge = nullptr);

    // Why a file offered for a restore is refused.
    static QString unreadableMessage();
    static QString tooLargeMessage();

    // "16 Desember 2026, 18:30:05" and, with details, " • 2,1 MB • 1.000 kasus • 2.000 siswa".
    static QString label(const Info& info, bool details = true);

    // Copies a file to a place the counselor chose (a USB stick), replacing what is there.
    static bool exportTo(const QString& source, const QString& target, QString* error = nullptr);

    // How far ahead of the clock a copy's name may be dated and still count as dated by it (a clock moved
    // back by a little, a copy renamed to stay apart from one of the same millisecond).
    static constexpr qint64 kAheadSlackMs = 60 * 60 * 1000;

private:
    QString make(bool force, bool beforeReplace, QString* error) const;
    void prune(const QString& justMade) const;

    QString _databaseFile;
};
