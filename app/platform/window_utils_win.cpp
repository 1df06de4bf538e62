/*
 * Renames one window of this process using user32 functions looked up at run time. EnumWindows
 * calls collectWindow for each top-level window, which gathers those of this process in a
 * Collector. chooseTitleWindow then picks one of them, and that one gets the new title.
 */
#ifdef _WIN32

#include "window_utils_win.h"

#include "window_title_target.h"

#include <windows.h>

namespace {

using EnumWindowsFn = BOOL(WINAPI*)(WNDENUMPROC, LPARAM);
using ThreadProcessIdFn = DWORD(WINAPI*)(HWND, LPDWORD);
using ClassNameFn = int(WINAPI*)(HWND, LPWSTR, int);
using WindowTextFn = int(WINAPI*)(HWND, LPWSTR, int);

struct Collector {
    ThreadProcessIdFn processOf = nullptr;
    ClassNameFn classOf = nullptr;
    WindowTextFn textOf = nullptr;
    DWORD ownProcess = 0;
    std::vector<TopLevelWindow> windows;
};

BOOL CALLBACK collectWindow(HWND hwnd, LPARAM param)
{
    auto* c = reinterpret_cast<Collector*>(param);
    DWORD pid = 0;
    c->processOf(hwnd, &pid);
    // Only our own windows are ever renamed, so only their names are read.
    if (pid != c->ownProcess)
        return TRUE;
    TopLevelWindow w;
    w.handle = reinterpret_cast<std::uintptr_t>(hwnd);
    w.processId = pid;
    // Room for 255 characters and the terminator: a longer name is cut, and a failed read leaves
    // the field empty.
    wchar_t buffer[256] = {};
    if (c->classOf(hwnd, buffer, 256) > 0)
        w.className = buffer;
    wchar_t title[256] = {};
    if (c->textOf(hwnd, title, 256) > 0)
        w.title = title;
    c->windows.push_back(std::move(w));
    // TRUE keeps the enumeration going; FALSE would end it at this window.
    return TRUE;
}

template <typename Fn> Fn lookup(HMODULE module, const char* name)
{
    // A missing function gives null, which passes through the casts and is tested by the caller.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

bool setNativeWindowTitle(const wchar_t* className, const wchar_t* fallbackTitle, const wchar_t* newTitle)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32)
        user32 = LoadLibraryW(L"user32.dll");
    if (!user32)
        return false;
    using SetWindowTextFn = BOOL(WINAPI*)(HWND, LPCWSTR);
    using ForegroundFn = HWND(WINAPI*)();
    auto enumWindows = lookup<EnumWindowsFn>(user32, "EnumWindows");
    auto setText = lookup<SetWindowTextFn>(user32, "SetWindowTextW");
    auto foreground = lookup<ForegroundFn>(user32, "GetForegroundWindow");
    Collector c;
    c.processOf = lookup<ThreadProcessIdFn>(user32, "GetWindowThreadProcessId");
    c.classOf = lookup<ClassNameFn>(user32, "GetClassNameW");
    c.textOf = lookup<WindowTextFn>(user32, "GetWindowTextW");
    c.ownProcess = GetCurrentProcessId();
    // Checked before the enumeration starts, because collectWindow calls its three pointers
    // without testing them.
    if (!enumWindows || !setText || !foreground || !c.processOf || !c.classOf || !c.textOf)
        return false;
    // EnumWindows returns only after the last callback, so the collector can live on the stack.
    enumWindows(collectWindow, reinterpret_cast<LPARAM>(&c));
    const auto chosen = chooseTitleWindow(c.windows, c.ownProcess, reinterpret_cast<std::uintptr_t>(foreground()),
                                          className, fallbackTitle);
    if (!chosen)
        return false;
    return setText(reinterpret_cast<HWND>(*chosen), newTitle) != 0;
}

#endif
