#pragma once

// Hands heap pages freed by the program back to the system. The C library keeps freed memory for reuse;
// after a large one-off job (reading the database, building the workspace) most of it will not be
// needed again, and keeping it would count against the program's resident memory for the whole day.
// Linux (glibc): malloc_trim. Windows: _heapmin. Elsewhere: nothing.
namespace FreedMemory {

void giveBack();

} // namespace FreedMemory
