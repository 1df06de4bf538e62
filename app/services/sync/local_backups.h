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
class LocalBackups {
public:
    static constexpr int kKept = 20;
    static constexpr qint64 kSpacingMs = 10 * 60 * 1000;

    struct Info {
        QString path;
        QDateTime takenAt; // local time, from the file name
        qint64 size = 0;
        // Filled by describe(): whether the copy reads as a database, and what it holds.
        bool readable = false;
        int cases = 0;
        int students = 0;
        int pending = 0;
    };

    explicit LocalBackups(QString databaseFile);

    QString folder() const;

    // Keeps a copy of the database file as it is on disk. Without force nothing is made when the newest copy
    // is younger than ten minutes. Gives the new copy's path; empty when none was made (no database file
    // yet, too soon, or a failure, which error then describes).
    QString snapshot(bool force, QString* error = nullptr) const;

    // The copies, newest first, without reading them.
    std::vector<Info> list() const;

    // Reads a copy (or any file offered as a database) and fills in what it holds.
    static Info describe(const QString& path);

    // Reads a file as the local database is read at start: a JSON object, else nothing.
    static std::optional<Json> readDatabase(const QString& path);

    // "16 Desember 2026, 18:30:05" and, with details, " • 2,1 MB • 1.000 kasus • 2.000 siswa".
    static QString label(const Info& info, bool details = true);

    // Copies a file to a place the counselor chose (a USB stick), replacing what is there.
    static bool exportTo(const QString& source, const QString& target, QString* error = nullptr);

private:
    void prune() const;

    QString _databaseFile;
};
