#ifdef _WIN32

#include "host_platform.h"

#include <windows.h>
#include <dwmapi.h>
#include <objbase.h>

#include <cstdio>

namespace HostPlatform {

void beginProcess(int, char**)
{
    // Print to the console we were started from; under a debugger without one, open a new console.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        if (AllocConsole()) {
            FILE* unused = nullptr;
            freopen_s(&unused, "CONOUT$", "w", stdout);
            freopen_s(&unused, "CONOUT$", "w", stderr);
        }
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void endProcess()
{
    CoUninitialize();
}

void applyTitleBarTheme(void* handle)
{
    HWND hwnd = static_cast<HWND>(handle);
    DWORD light = 1;
    DWORD size = sizeof(light);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    // DWMWA_USE_IMMERSIVE_DARK_MODE
    DwmSetWindowAttribute(hwnd, 20, &dark, sizeof(dark));
}

} // namespace HostPlatform

#endif
