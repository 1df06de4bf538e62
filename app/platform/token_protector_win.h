#pragma once

// Plain interface to the Windows data protection API, free of Qt so that it compiles on its own.
#include <string>

namespace dpapi {
bool protect(const std::string& plain, std::string& sealed);
bool unprotect(const std::string& sealed, std::string& plain);
} // namespace dpapi
