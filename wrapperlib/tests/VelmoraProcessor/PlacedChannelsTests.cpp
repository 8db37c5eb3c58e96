#include "VelmoraProcessor/PlacedChannels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

using Velmora::WrapperLib::PlacedChannels;

namespace {

size_t SliceOf(const float* inChannel)
{
    const auto address = reinterpret_cast<uintptr_t>(inChannel);
    return address % PlacedChannels::kSpanBytes / (PlacedChannels::kSliceFloats * sizeof(float));
}

// Channels of several owners taken in a row (as the mixer and the slots' handlers and rebufferizers
// take them) start at slice boundaries past the first slices, each in a slice no other of them
// uses while there are no more channels than such slices; each holds its samples, zeroed, without
// touching another's.
TEST(PlacedChannelsTest, ChannelsInARowTileTheSpanWithoutOverlapping)
{
    constexpr size_t kSlices =
        PlacedChannels::kSpanBytes / (PlacedChannels::kSliceFloats * sizeof(float)) - PlacedChannels::kFirstSlice;
    struct Case
    {
        size_t mFloats;
        std::vector<size_t> mCounts;
    };
    for (const Case& test : {Case{4096, {1, 7, 4}}, Case{64, {3, 3, 3, 3}}, Case{5000, {2, 9, 1}}})
    {
        std::vector<PlacedChannels> owners(test.mCounts.size());
        for (size_t owner = 0; owner < owners.size(); ++owner)
            owners[owner].Allocate(test.mCounts[owner], test.mFloats);
        std::set<size_t> slices;
        std::vector<float*> all;
        for (size_t owner = 0; owner < owners.size(); ++owner)
        {
            ASSERT_EQ(owners[owner].Count(), test.mCounts[owner]);
            for (size_t channel = 0; channel < owners[owner].Count(); ++channel)
            {
                float* samples = owners[owner][channel];
                EXPECT_EQ(reinterpret_cast<uintptr_t>(samples) % (PlacedChannels::kSliceFloats * sizeof(float)), 0u);
                EXPECT_GE(SliceOf(samples), PlacedChannels::kFirstSlice);
                EXPECT_TRUE(
                    std::all_of(samples, samples + test.mFloats, [](float inValue) { return inValue == 0.0f; }));
                slices.insert(SliceOf(samples));
                all.push_back(samples);
            }
        }
        EXPECT_EQ(slices.size(), kSlices) << test.mFloats << " floats";
        for (size_t channel = 0; channel < all.size(); ++channel)
            std::fill_n(all[channel], test.mFloats, static_cast<float>(channel + 1));
        for (size_t channel = 0; channel < all.size(); ++channel)
            EXPECT_EQ(std::count(all[channel], all[channel] + test.mFloats, static_cast<float>(channel + 1)),
                      static_cast<long>(test.mFloats))
                << "channel " << channel << " of " << test.mFloats << " floats";
    }
}

TEST(PlacedChannelsTest, Reallocation)
{
    PlacedChannels channels;
    channels.Allocate(2, 256);
    channels.Allocate(0, 256);
    EXPECT_EQ(channels.Count(), 0u);
    channels.Allocate(3, 128);
    ASSERT_EQ(channels.Count(), 3u);
    EXPECT_EQ(channels.Channels()[2], channels[2]);
    std::fill_n(channels[2], 128, 1.0f);
}

} // namespace
