#include "host_platform.h"

#ifndef _WIN32

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__GLIBC__)
#include <unistd.h>
#endif

namespace HostPlatform {

namespace {
#if defined(__GLIBC__)
constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kLargePages = "glibc.malloc.hugetlb";
// Set for the restarted process only: what GLIBC_TUNABLES held before ("-" when it was not set).
constexpr const char* kBefore = "TARVO_GLIBC_TUNABLES_BEFORE";

// The C library backs its heap with large pages only when told so as the process starts: reading the
// database builds some hundred thousand small records, and on 4 KiB pages every fresh page of them is a
// page fault, which was a third of the start. So the program restarts itself once, at its first line,
// with that setting added. A user who chose the setting already (either value) is left as they chose.
void preferLargeHeapPages(char** argv)
{
    if (const char* before = std::getenv(kBefore)) {
        // The restarted process: programs started from here (a file's viewer) get the environment as it was.
        if (std::strcmp(before, "-") == 0)
            unsetenv(kTunables);
        else
            setenv(kTunables, before, 1);
        unsetenv(kBefore);
        return;
    }
    const char* tunables = std::getenv(kTunables);
    if (tunables && std::strstr(tunables, kLargePages))
        return;
    const std::string before = tunables ? tunables : "-";
    std::string value = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    value += std::string(kLargePages) + "=1";
    setenv(kBefore, before.c_str(), 1);
    setenv(kTunables, value.c_str(), 1);
    // By its own path rather than /proc/self/exe, so the process keeps its name.
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        execv(self, argv);
    }
    // Not restarted: go on as started.
    if (tunables)
        setenv(kTunables, tunables, 1);
    else
        unsetenv(kTunables);
    unsetenv(kBefore);
}
#endif
} // namespace

void beginProcess(int argc, char** argv)
{
    (void)argc;
#if defined(__GLIBC__)
    preferLargeHeapPages(argv);
#else
    (void)argv;
#endif
}

void endProcess() {}
void applyTitleBarTheme(void*) {}

} // namespace HostPlatform

#endif
