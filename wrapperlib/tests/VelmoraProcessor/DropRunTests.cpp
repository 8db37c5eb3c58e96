#include "VelmoraProcessor/DropRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Velmora::WrapperLib::DropRun;

namespace {

// One look of the reporting thread: the refusals counted since the previous look, whether the run
// must end now, and what the look tells.
struct Look
{
    uint64_t mCounted = 0;
    bool mRunEnds = false;
    uint64_t mTold = 0;
};

} // namespace

// A run of refusals is told once, with its whole count, by the first look that finds no new one or
// when the queue goes; nothing while it goes on, nothing twice.
TEST(DropRun, ARunIsToldOnceWhenALookFindsNoMoreOrTheRunMustEnd)
{
    const std::vector<std::pair<const char*, std::vector<Look>>> cases{
        {"nothing refused", {{0, false, 0}, {0, false, 0}, {0, true, 0}}},
        {"one refusal, then a quiet look", {{1, false, 0}, {0, false, 1}, {0, false, 0}}},
        {"a run over three looks", {{4, false, 0}, {5, false, 0}, {2, false, 0}, {0, false, 11}}},
        {"two runs", {{3, false, 0}, {0, false, 3}, {2, false, 0}, {0, false, 2}}},
        {"the queue goes during a run", {{6, false, 0}, {1, true, 7}, {0, true, 0}}},
        {"the queue goes after a told run", {{2, false, 0}, {0, false, 2}, {0, true, 0}}},
    };
    for (const auto& [name, looks] : cases)
    {
        DropRun drops;
        uint64_t total = 0;
        for (size_t i = 0; i < looks.size(); ++i)
        {
            for (uint64_t n = 0; n < looks[i].mCounted; ++n)
                drops.Count();
            total += looks[i].mCounted;
            EXPECT_EQ(drops.TakeEndedRun(looks[i].mRunEnds), looks[i].mTold) << name << ", look " << i;
            EXPECT_EQ(drops.Total(), total) << name << ", look " << i;
        }
    }
}
