/*
 * Seals and opens byte strings with DPAPI through one shared helper, which changes the output
 * string only on success.
 */
#ifdef _WIN32

#include "token_protector_win.h"

#include <windows.h>
#include <dpapi.h>

namespace dpapi {

namespace {
bool run(bool sealing, const std::string& in, std::string& out)
{
    DATA_BLOB input;
    input.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(in.data()));
    input.cbData = static_cast<DWORD>(in.size());
    DATA_BLOB output{};
    const BOOL ok = sealing
                        ? CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
                        : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
    if (!ok)
        return false;
    out.assign(reinterpret_cast<const char*>(output.pbData), output.cbData);
    // DPAPI allocates the output and the caller frees it with LocalFree. It is wiped first because
    // it holds the plain token when unsealing.
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return true;
}
} // namespace

bool protect(const std::string& plain, std::string& sealed)
{
    return run(true, plain, sealed);
}

bool unprotect(const std::string& sealed, std::string& plain)
{
    return run(false, sealed, plain);
}

} // namespace dpapi

#endif
