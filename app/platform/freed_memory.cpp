/*
 * Asks the platform's C library to release unused heap memory; the outcome is ignored.
 */
#include "freed_memory.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <malloc.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void giveBack()
{
#if defined(Q_OS_WIN)
    _heapmin();
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace FreedMemory
