#pragma once

#include <QString>

#include <functional>

// Where the program keeps its files on this platform.
namespace StoragePaths {

// Reads one environment variable; empty when unset.
using EnvLookup = std::function<QString(const char* name)>;

// The storage folder's path. Windows: APPDATA + "/TarvoCounselor", else "./TarvoCounselor". Elsewhere:
// APPDATA + "/TarvoCounselor" when set, else the XDG data home ($XDG_DATA_HOME when it is an absolute path,
// else $HOME/.local/share, else accountHome/.local/share) + "/TarvoCounselor" — never a folder under the
// working folder, so the data do not depend on where the program was started. accountHome is the
// account's home folder from the password database, for a process started without HOME.
QString storageDirPath(const EnvLookup& env, const QString& accountHome);

// Makes sure a folder exists and only its owner can enter it: a missing folder is created with its missing
// parents (each new one owner-only, 0700); an existing folder that others may read is narrowed to 0700.
// Parents that already exist are left as they are. True when the folder exists afterwards.
bool ensurePrivateDir(const QString& path);

// storageDirPath() for this process, ensured with ensurePrivateDir().
QString storageDir();

// The path of the folder for a small secret of the program's own (the token key file when no keyring runs),
// by the rules of storageDirPath(): Windows as there; elsewhere $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config, else accountHome/.config, else the temporary folder, + "/TarvoCounselor".
QString configDirPath(const EnvLookup& env, const QString& accountHome);

// configDirPath() for this process, ensured with ensurePrivateDir().
QString configDir();

} // namespace StoragePaths
