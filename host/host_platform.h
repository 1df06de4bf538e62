#pragma once

// Steps of the host that depend on the system; where a step has nothing to do, it does nothing.
namespace HostPlatform {
// Windows: attaches to the parent console (or a new one under a debugger) and initialises COM.
// Linux (glibc): restarts the program once so that its heap may use large pages (see host_platform.cpp).
void beginProcess(int argc, char** argv);
void endProcess();
// Dark title bar when the user's theme asks for it; hwnd is the native window handle.
void applyTitleBarTheme(void* hwnd);
} // namespace HostPlatform
