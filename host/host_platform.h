#pragma once

// Steps of the host that only Windows needs; elsewhere they do nothing.
namespace HostPlatform {
// Attaches to the parent console (or a new one under a debugger) and initialises COM.
void beginProcess();
void endProcess();
// Dark title bar when the user's theme asks for it; hwnd is the native window handle.
void applyTitleBarTheme(void* hwnd);
} // namespace HostPlatform
