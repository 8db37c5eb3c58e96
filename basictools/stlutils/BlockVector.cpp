#include "basictools/stlutils/BlockVector.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Velmora {

void PrefaultMemory(void* inBegin, size_t inSize) noexcept
{
#if defined(__linux__)
    // Linux 5.14 and later; an older kernel answers EINVAL and the pages come as they are written.
    constexpr int kPopulateWrite = 23; // MADV_POPULATE_WRITE
    static const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (pageSize == 0 || (pageSize & (pageSize - 1)) != 0)
        return;
    // Only whole pages inside the memory: the pages at its ends may hold other blocks of the heap.
    const auto begin = (reinterpret_cast<uintptr_t>(inBegin) + pageSize - 1) & ~(pageSize - 1);
    const auto end = (reinterpret_cast<uintptr_t>(inBegin) + inSize) & ~(pageSize - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
#else
    (void)inBegin;
    (void)inSize;
#endif
}

} // namespace Velmora
