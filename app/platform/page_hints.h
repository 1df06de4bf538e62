#pragma once

#include <cstddef>

// Hints to the system about how the program will use a block of memory.
// Linux: madvise. Elsewhere: nothing.
namespace PageHints {

// A large block about to be filled once from start to end (a file read whole, a parser's buffers): it may be
// backed by large pages, so that filling it takes a few hundred page faults instead of one per 4 KiB. The
// kernel decides; where large pages are off, nothing changes. Only the whole pages inside the block are
// affected.
void preferLargePages(void* start, std::size_t bytes);

} // namespace PageHints
