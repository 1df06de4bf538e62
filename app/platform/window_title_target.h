#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Which top-level window the title setter may rename. Only windows of our own process are candidates:
// the host's window class first, then the host's old title, then the foreground window when it is ours.
// Another program's window (or another instance's) is never chosen, whatever its class or title.
struct TopLevelWindow {
    std::uintptr_t handle = 0;
    unsigned long processId = 0;
    std::wstring className;
    std::wstring title;
};

inline std::optional<std::uintptr_t> chooseTitleWindow(const std::vector<TopLevelWindow>& windows,
                                                       unsigned long ownProcessId, std::uintptr_t foreground,
                                                       const std::wstring& className,
                                                       const std::wstring& fallbackTitle)
{
    for (const auto& w : windows)
        if (w.processId == ownProcessId && w.className == className)
            return w.handle;
    for (const auto& w : windows)
        if (w.processId == ownProcessId && w.title == fallbackTitle)
            return w.handle;
    if (foreground != 0)
        for (const auto& w : windows)
            if (w.handle == foreground && w.processId == ownProcessId)
                return w.handle;
    return std::nullopt;
}
