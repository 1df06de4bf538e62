#pragma once

#include <QString>

// Where the program keeps its files on this platform.
namespace StoragePaths {

// The parent folder of the storage folder: APPDATA when set; on other platforms than Windows then the
// XDG data home ($XDG_DATA_HOME, else ~/.local/share) when it exists; "." otherwise.
QString appDataBase();

// appDataBase() + "/TarvoCounselor", created (one level only) when missing.
QString storageDir();

// The folder for a small secret of the program's own (the token key file when no keyring runs).
QString configDir();

} // namespace StoragePaths
