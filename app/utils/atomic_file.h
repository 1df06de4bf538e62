#pragma once

#include <QByteArray>
#include <QString>

// Replaces a whole file so that a reader (or a crash at any moment) sees either the old content or the
// new one, never a mix: the bytes go to a temporary file in the same folder, are flushed to disk and
// then renamed over the target.
namespace AtomicFile {

// A step at which a test can make the write fail.
enum class Fault { None, Open, Write, Commit };

struct Options {
    bool ownerOnly = false; // permissions 0600 on POSIX
    Fault fault = Fault::None;
};

struct Result {
    bool ok = false;
    QString error;
};

Result write(const QString& path, const QByteArray& data, const Options& options = {});

// Copies a file aside (for example a database that cannot be read) without touching the original.
bool copyAside(const QString& path, const QString& target, const Options& options = {});

} // namespace AtomicFile
