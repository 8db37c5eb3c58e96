// SQLite's memory for the database harnesses (DatabaseFuzzSupport.h tells why): blocks of up to
// 64 KiB from free lists of their size class, carved from slabs that are never given back; larger
// ones from malloc. A spin lock guards the lists: SQLite may be called from a population thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzCheck.h"

namespace Velmora::Fuzz::SqlitePools {

namespace {

struct Methods
{
    void* (*xMalloc)(int);
    void (*xFree)(void*);
    void* (*xRealloc)(void*, int);
    int (*xSize)(void*);
    int (*xRoundup)(int);
    int (*xInit)(void*);
    void (*xShutdown)(void*);
    void* pAppData;
};

constexpr size_t kHeader = 16;
// 16-byte classes up to 2 KiB (statement pieces), 1 KiB classes up to 64 KiB (pages and their caches).
constexpr size_t kSmall = 2048;
constexpr size_t kLargest = 65536 + 1024;
constexpr size_t kSmallClasses = kSmall / 16;
constexpr size_t kClasses = kSmallClasses + (kLargest - kSmall) / 1024 + 1;
constexpr size_t kSlab = size_t{1} << 22;

void* gFree[kClasses];
char* gSlab = nullptr;
size_t gSlabUsed = kSlab;
size_t gLive = 0;
std::atomic_flag gLock = ATOMIC_FLAG_INIT;

struct Lock
{
    Lock()
    {
        while (gLock.test_and_set(std::memory_order_acquire))
        {
        }
    }
    ~Lock() { gLock.clear(std::memory_order_release); }
};

size_t Rounded(size_t inSize)
{
    return inSize <= kSmall ? (inSize + 15) / 16 * 16 : (inSize + 1023) / 1024 * 1024;
}

size_t ClassOf(size_t inRounded)
{
    return inRounded <= kSmall ? inRounded / 16 : kSmallClasses + (inRounded - kSmall) / 1024;
}

size_t StoredSize(void* inBlock)
{
    size_t size = 0;
    std::memcpy(&size, static_cast<char*>(inBlock) - kHeader, sizeof(size));
    return size;
}

void* Malloc(int inSize)
{
    if (inSize <= 0)
        return nullptr;
    const size_t size = Rounded(static_cast<size_t>(inSize));
    char* block = nullptr;
    {
        Lock lock;
        if (size > kLargest)
            block = static_cast<char*>(std::malloc(kHeader + size));
        else if (void*& head = gFree[ClassOf(size)]; head != nullptr)
        {
            block = static_cast<char*>(head);
            std::memcpy(&head, block + kHeader, sizeof(void*));
        }
        else
        {
            if (gSlabUsed + kHeader + size > kSlab)
            {
                // Never freed: the blocks of a slab come and go through the lists.
                gSlab = static_cast<char*>(std::malloc(kSlab));
                static char** slabs = nullptr;
                static size_t slabCount = 0;
                // Kept reachable, so that the leak check at exit does not count them.
                slabs = static_cast<char**>(std::realloc(slabs, (slabCount + 1) * sizeof(char*)));
                Check(gSlab != nullptr && slabs != nullptr);
                slabs[slabCount++] = gSlab;
                gSlabUsed = 0;
            }
            block = gSlab + gSlabUsed;
            gSlabUsed += kHeader + size;
        }
        if (block == nullptr)
            return nullptr;
        ++gLive;
    }
    std::memcpy(block, &size, sizeof(size));
    return block + kHeader;
}

void Free(void* inBlock)
{
    if (inBlock == nullptr)
        return;
    char* const block = static_cast<char*>(inBlock) - kHeader;
    const size_t size = StoredSize(inBlock);
    Lock lock;
    --gLive;
    if (size > kLargest)
        std::free(block);
    else
    {
        void*& head = gFree[ClassOf(size)];
        std::memcpy(block + kHeader, &head, sizeof(void*));
        head = block;
    }
}

int Size(void* inBlock)
{
    return inBlock == nullptr ? 0 : static_cast<int>(StoredSize(inBlock));
}

void* Realloc(void* inBlock, int inSize)
{
    if (inBlock == nullptr)
        return Malloc(inSize);
    const size_t old = StoredSize(inBlock);
    if (inSize > 0 && Rounded(static_cast<size_t>(inSize)) == old)
        return inBlock;
    void* const moved = Malloc(inSize);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, inBlock, old < static_cast<size_t>(inSize) ? old : static_cast<size_t>(inSize));
    Free(inBlock);
    return moved;
}

int Roundup(int inSize)
{
    return static_cast<int>(Rounded(static_cast<size_t>(inSize > 0 ? inSize : 0)));
}

int Init(void*)
{
    return 0;
}

void Shutdown(void*) {}

} // namespace

void Install(void* (*inGetFunction)(const char*))
{
    using Config = int (*)(int, ...);
    const auto config = reinterpret_cast<Config>(inGetFunction("sqlite3_config"));
    static const Methods methods{Malloc, Free, Realloc, Size, Roundup, Init, Shutdown, nullptr};
    constexpr int kConfigMalloc = 4;
    Check(config != nullptr && config(kConfigMalloc, &methods) == 0);
}

size_t Live()
{
    Lock lock;
    return gLive;
}

} // namespace Velmora::Fuzz::SqlitePools
