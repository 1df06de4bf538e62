#pragma once

#include <QString>

#include <functional>

// Hands a saved file or a folder to the desktop without waiting and without looking at the outcome.
// No command interpreter is involved: the path always travels as one argument, so names of students or
// documents cannot become commands. Windows: ShellExecuteW for a file, explorer.exe for folders.
// Elsewhere: QDesktopServices (the desktop's URL handler); a folder cannot show a selected file there,
// so its folder is opened.
namespace FileOpener {

enum class Action {
    OpenFile,     // the file in the program associated with its type
    ShowInFolder, // the folder that holds the file, with the file selected where the platform can
    OpenFolder,   // a folder
};

void openFile(const QString& filePath);
void showInFolder(const QString& filePath);
void openFolder(const QString& folderPath);

// Test seam: while set, every request goes to the handler instead of the desktop. An empty function
// restores the desktop.
using Handler = std::function<void(Action action, const QString& path)>;
void setHandlerForTests(Handler handler);

} // namespace FileOpener
