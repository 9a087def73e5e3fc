/*
 * Sets glibc's threshold for separately mapped blocks and trims its heaps on request.
 */
#include "platform/allocatortuning.h"

#include <malloc.h>

#include <mutex>

void mapLargeBlocksApart()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 128 * 1024); });
}

void giveBackFreedMemory()
{
#if !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0);
#endif
}
