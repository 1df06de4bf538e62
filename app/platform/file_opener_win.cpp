#ifdef _WIN32

#include "file_opener_win.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string>

namespace {

// One argument quoted for the command line so that the program's parser reads it back unchanged
// (backslashes before a quote are doubled, quotes are escaped).
std::wstring quoted(const wchar_t* argument)
{
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t* p = argument; *p; ++p) {
        if (*p == L'\\') {
            ++backslashes;
            continue;
        }
        if (*p == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
            out.push_back(L'"');
        } else {
            out.append(backslashes, L'\\');
            out.push_back(*p);
        }
        backslashes = 0;
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

// explorer.exe from the Windows folder (never looked up on the search path), given its arguments as one
// prepared command-line tail. Started without a console and without waiting.
bool startExplorer(const std::wstring& arguments)
{
    wchar_t windowsDir[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windowsDir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return false;
    const std::wstring program = std::wstring(windowsDir) + L"\\explorer.exe";
    std::wstring commandLine = quoted(program.c_str()) + L" " + arguments;

    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof(process));
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace

namespace winshell {

bool openFile(const wchar_t* path)
{
    // The file itself is the target of the "open" verb; no parameters, no command interpreter.
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool showInFolder(const wchar_t* filePath)
{
    return startExplorer(std::wstring(L"/select, ") + quoted(filePath));
}

bool openFolder(const wchar_t* folderPath)
{
    return startExplorer(quoted(folderPath));
}

} // namespace winshell

#endif
