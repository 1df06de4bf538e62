/*
 * Advises the kernel about the page-aligned part of a large block; a refusal is ignored.
 */
#include "page_hints.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace PageHints {

void preferLargePages(void* start, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Below the size of one large page there is nothing to gain.
    constexpr std::size_t kWorthIt = std::size_t(4) << 20;
    if (!start || bytes < kWorthIt)
        return;
    // madvise needs a page-aligned start. Rounding the start up and the end down stays inside the
    // block: with 4096-byte pages, a start of 5000 becomes 8192.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = (std::uintptr_t(start) + page - 1) / page * page;
    const auto end = (std::uintptr_t(start) + bytes) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace PageHints
