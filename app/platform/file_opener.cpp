/*
 * Sends each of the three requests through dispatch(), which picks the test handler if one is set
 * and the desktop otherwise. Results of the desktop calls are dropped.
 */
#include "file_opener.h"

#ifdef Q_OS_WIN
#include "file_opener_win.h"

#include <QDir>
#else
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#endif

namespace FileOpener {

namespace {

// A reference to the one shared handler, created on first use; setHandlerForTests() assigns
// through it.
Handler& handler()
{
    static Handler h;
    return h;
}

void dispatch(Action action, const QString& path)
{
    if (handler()) {
        handler()(action, path);
        return;
    }
#ifdef Q_OS_WIN
    // The shell functions expect backslashes. The string is a local variable because they receive
    // a pointer into it.
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    switch (action) {
    case Action::OpenFile:
        winshell::openFile(native.c_str());
        break;
    case Action::ShowInFolder:
        winshell::showInFolder(native.c_str());
        break;
    case Action::OpenFolder:
        winshell::openFolder(native.c_str());
        break;
    }
#else
    // Selecting a file is not possible here, so "/a/b.pdf" opens "/a".
    const QString target = action == Action::ShowInFolder ? QFileInfo(path).absolutePath() : path;
    QDesktopServices::openUrl(QUrl::fromLocalFile(target));
#endif
}

} // namespace

void openFile(const QString& filePath)
{
    dispatch(Action::OpenFile, filePath);
}
void showInFolder(const QString& filePath)
{
    dispatch(Action::ShowInFolder, filePath);
}
void openFolder(const QString& folderPath)
{
    dispatch(Action::OpenFolder, folderPath);
}

void setHandlerForTests(Handler h)
{
    handler() = std::move(h);
}

} // namespace FileOpener
