#pragma once

// Decoded sample frames and their min/max overview: per channel, the minimum and maximum of each
// 256-frame block, then of pairs of blocks, halving level by level. A range's extremes come from
// the largest whole blocks inside it and the samples at its ends, so they equal a direct scan at a
// cost that grows with the logarithm of the range.

#include "jucevelmoralib/src/core/Samples/SndfileWrapper.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class MinMaxOverview
{
public:
    static constexpr size_t kBlockFrames = 256;

    // One pass over the samples, then one over each level.
    void Build(const float* inSamples, size_t inCount);
    void Clear()
    {
        mLevels.clear();
        mCount = 0;
    }
    bool Covers(size_t inCount) const noexcept { return mCount == inCount; }
    size_t GetLevelCount() const noexcept { return mLevels.size(); }

    // (minimum, maximum) of the samples [first, last); (3.4028235e38, -3.4028235e38) when empty.
    // The samples must be those the overview was built from (a direct scan when it was not).
    std::pair<float, float> Range(const float* inSamples, size_t inCount, size_t inFirst, size_t inLast) const;
    static std::pair<float, float> Scan(const float* inSamples, size_t inFirst, size_t inLast);

private:
    std::vector<std::vector<std::pair<float, float>>> mLevels;
    size_t mCount = 0;
};

// Reads the open file's frames into the channel vectors (the first, and the second for stereo),
// at most the limit in milliseconds (0: no limit). Stereo is split from 512-frame blocks, mono read
// in one call; other channel counts read nothing. Answers whether every frame was read. A frame
// count above InputLimits::kSampleFrames, or with a limit a sample rate of 0 or below, throws
// std::length_error before anything is allocated; the overviews, when given, are built from what
// was read.
bool ReadSampleFrames(SndfileWrapper& ioFile, std::vector<float>& outFirst, std::vector<float>& outSecond,
                      uint64_t inLimitMs, MinMaxOverview* outFirstOverview = nullptr,
                      MinMaxOverview* outSecondOverview = nullptr);

} // namespace Velmora::JuceVelmoraLib
