#pragma once

// Windows: opening saved files and folders, free of Qt so that it compiles on its own. Paths use
// backslashes. Each call starts the program and returns without waiting; false when it could not start.
namespace winshell {
bool openFile(const wchar_t* path);
bool showInFolder(const wchar_t* filePath);
bool openFolder(const wchar_t* folderPath);
} // namespace winshell
