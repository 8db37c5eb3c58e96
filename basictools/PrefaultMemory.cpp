#include "basictools/PrefaultMemory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Velmora {

bool PrefaultMemory(const void* inBegin, size_t inSize) noexcept
{
#if defined(__linux__)
#if defined(MADV_POPULATE_WRITE)
    constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
    constexpr int kPopulateWrite = 23; // the value of Linux 5.14, for older system headers
#endif
    static const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (inBegin == nullptr || inSize == 0 || pageSize == 0 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const auto begin = reinterpret_cast<uintptr_t>(inBegin) & ~(pageSize - 1);
    const auto end = reinterpret_cast<uintptr_t>(inBegin) + inSize;
    return madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite) == 0;
#else
    (void)inBegin;
    (void)inSize;
    return false;
#endif
}

void WritePagesInPlace(void* ioBegin, size_t inSize) noexcept
{
    if (ioBegin == nullptr || inSize == 0)
        return;
#if defined(__linux__)
    const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#else
    const size_t pageSize = 4096;
#endif
    volatile unsigned char* const bytes = static_cast<unsigned char*>(ioBegin);
    // The first byte, then the first byte of each later page the memory reaches into.
    const size_t intoFirstPage = reinterpret_cast<uintptr_t>(ioBegin) % pageSize;
    bytes[0] = bytes[0];
    for (size_t at = pageSize - intoFirstPage; at < inSize; at += pageSize)
        bytes[at] = bytes[at];
}

void PrefaultOwnedMemory(void* ioBegin, size_t inSize) noexcept
{
    if (!PrefaultMemory(ioBegin, inSize))
        WritePagesInPlace(ioBegin, inSize);
}

} // namespace Velmora
