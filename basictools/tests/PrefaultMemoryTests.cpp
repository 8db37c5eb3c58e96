#include "basictools/PrefaultMemory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <memory>

using Velmora::PrefaultMemory;
using Velmora::WritePagesInPlace;

namespace {

// The calling thread's first page faults so far.
long ThreadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

size_t PageSize()
{
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// One write to every page of the memory; the first page faults that took. A read of each page
// goes first: a sanitizer's checks of the writes then find their own shadow pages mapped, while a
// page that was not present is only mapped for reading, and its write still faults.
long FaultsWritingEveryPage(std::byte* ioBegin, size_t inSize)
{
    const volatile std::byte* const reading = ioBegin;
    for (size_t at = 0; at < inSize; at += PageSize())
        (void)reading[at];
    const long before = ThreadMinorFaults();
    for (size_t at = 0; at < inSize; at += PageSize())
        ioBegin[at] = std::byte{1};
    ioBegin[inSize - 1] = std::byte{1};
    return ThreadMinorFaults() - before;
}

} // namespace

// The pages of a fresh block come present at once: its writes then take no page fault, and what
// the block's ends and inside held before stays (those ends share pages with other memory).
TEST(PrefaultMemory, LaterWritesTakeNoFirstFaultAndNothingChanges)
{
    struct Case
    {
        const char* mName;
        size_t mOffset; // from the allocation's start
        size_t mPages;
    };
    for (const Case& entry : {Case{"page-aligned", 0, 64}, Case{"mid-page", 100, 64}, Case{"within a page", 8, 0}})
    {
        SCOPED_TRACE(entry.mName);
        const size_t size = entry.mPages * PageSize() + 40;
        const auto allocation = std::make_unique_for_overwrite<std::byte[]>(size + 2 * PageSize());
        std::byte* const begin = allocation.get() + entry.mOffset;
        begin[0] = std::byte{0x5a};
        begin[size - 1] = std::byte{0xa5};

        if (!PrefaultMemory(begin, size))
            GTEST_SKIP() << "this kernel maps no pages ahead of their first write";

        EXPECT_EQ(begin[0], std::byte{0x5a});
        EXPECT_EQ(begin[size - 1], std::byte{0xa5});
        EXPECT_EQ(FaultsWritingEveryPage(begin, size), 0);
    }
}

// Where the system maps nothing ahead, owned memory is written in place: every page then present,
// every byte as it was.
TEST(PrefaultMemory, PagesWrittenInPlaceKeepWhatTheyHeldAndTakeNoLaterFault)
{
    for (const size_t offset : {size_t{0}, size_t{100}})
    {
        SCOPED_TRACE(offset);
        const size_t size = 64 * PageSize() + 40;
        const auto allocation = std::make_unique_for_overwrite<std::byte[]>(size + 2 * PageSize());
        std::byte* const begin = allocation.get() + offset;
        begin[0] = std::byte{0x5a};
        begin[PageSize() * 3 - offset] = std::byte{0x3c};
        begin[size - 1] = std::byte{0xa5};

        WritePagesInPlace(begin, size);

        EXPECT_EQ(begin[0], std::byte{0x5a});
        EXPECT_EQ(begin[PageSize() * 3 - offset], std::byte{0x3c});
        EXPECT_EQ(begin[size - 1], std::byte{0xa5});
        EXPECT_EQ(FaultsWritingEveryPage(begin, size), 0);
    }
}

TEST(PrefaultMemory, NothingToMapIsRefused)
{
    std::byte byte{};
    EXPECT_FALSE(PrefaultMemory(nullptr, 4096));
    EXPECT_FALSE(PrefaultMemory(&byte, 0));
}
