#include "host_platform.h"

#ifndef _WIN32
namespace HostPlatform {
void beginProcess() {}
void endProcess() {}
void applyTitleBarTheme(void*) {}
} // namespace HostPlatform
#endif
