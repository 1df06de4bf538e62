/*
 * Gives a native window a new title, calling user32.dll through function pointers looked up at run
 * time. The window is sought by class name, then by fallbackTitle, and the foreground window is
 * the last choice. False means that the library, a function or a window was missing, or that
 * Windows did not set the text.
 */
#ifdef _WIN32

#include "window_utils_win.h"

#include <windows.h>

bool setNativeWindowTitle(const wchar_t* className, const wchar_t* fallbackTitle, const wchar_t* newTitle)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32)
        user32 = LoadLibraryW(L"user32.dll");
    if (!user32)
        return false;
    using FindWindowFn = HWND(WINAPI*)(LPCWSTR, LPCWSTR);
    using SetWindowTextFn = BOOL(WINAPI*)(HWND, LPCWSTR);
    using ForegroundFn = HWND(WINAPI*)();
    auto findWindow = reinterpret_cast<FindWindowFn>(reinterpret_cast<void*>(GetProcAddress(user32, "FindWindowW")));
    auto setText = reinterpret_cast<SetWindowTextFn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetWindowTextW")));
    auto foreground = reinterpret_cast<ForegroundFn>(reinterpret_cast<void*>(GetProcAddress(user32, "GetForegroundWindow")));
    if (!findWindow || !setText || !foreground)
        return false;
    HWND hwnd = findWindow(className, nullptr);
    if (!hwnd)
        hwnd = findWindow(nullptr, fallbackTitle);
    if (!hwnd)
        hwnd = foreground();
    if (!hwnd)
        return false;
    return setText(hwnd, newTitle) != 0;
}

#endif
