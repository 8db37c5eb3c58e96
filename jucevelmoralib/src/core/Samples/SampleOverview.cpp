#include "jucevelmoralib/src/core/Samples/SampleOverview.h"

#include "basictools/InputLimits.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr float kEmptyMinimum = std::numeric_limits<float>::max();
constexpr float kEmptyMaximum = -std::numeric_limits<float>::max();

void Merge(std::pair<float, float>& ioRange, std::pair<float, float> inOther)
{
    ioRange.first = inOther.first < ioRange.first ? inOther.first : ioRange.first;
    ioRange.second = inOther.second > ioRange.second ? inOther.second : ioRange.second;
}

} // namespace

std::pair<float, float> MinMaxOverview::Scan(const float* inSamples, size_t inFirst, size_t inLast)
{
    std::pair<float, float> range{kEmptyMinimum, kEmptyMaximum};
    for (size_t i = inFirst; i < inLast; ++i)
    {
        const float value = inSamples[i];
        range.first = value < range.first ? value : range.first;
        range.second = value > range.second ? value : range.second;
    }
    return range;
}

void MinMaxOverview::Build(const float* inSamples, size_t inCount)
{
    mLevels.clear();
    mCount = inCount;
    const size_t blocks = inCount / kBlockFrames;
    if (blocks == 0)
        return;
    auto& first = mLevels.emplace_back();
    first.reserve(blocks);
    for (size_t b = 0; b < blocks; ++b)
        first.push_back(Scan(inSamples, b * kBlockFrames, (b + 1) * kBlockFrames));
    while (mLevels.back().size() >= 2)
    {
        const auto& below = mLevels.back();
        std::vector<std::pair<float, float>> level;
        level.reserve(below.size() / 2);
        for (size_t b = 0; b + 1 < below.size(); b += 2)
        {
            auto range = below[b];
            Merge(range, below[b + 1]);
            level.push_back(range);
        }
        mLevels.push_back(std::move(level));
    }
}

std::pair<float, float> MinMaxOverview::Range(const float* inSamples, size_t inCount, size_t inFirst,
                                              size_t inLast) const
{
    inLast = std::min(inLast, inCount);
    if (inFirst >= inLast)
        return {kEmptyMinimum, kEmptyMaximum};
    if (!Covers(inCount) || mLevels.empty() || inLast - inFirst < 2 * kBlockFrames)
        return Scan(inSamples, inFirst, inLast);
    const size_t alignedStart = (inFirst + kBlockFrames - 1) / kBlockFrames * kBlockFrames;
    const size_t alignedEnd = inLast / kBlockFrames * kBlockFrames;
    auto range = Scan(inSamples, inFirst, alignedStart);
    Merge(range, Scan(inSamples, alignedEnd, inLast));
    // The largest block starting at each position that still ends inside the range.
    size_t block = alignedStart / kBlockFrames;
    const size_t endBlock = alignedEnd / kBlockFrames;
    while (block < endBlock)
    {
        size_t level = 0;
        while (level + 1 < mLevels.size() && block % (size_t{2} << level) == 0 &&
               block + (size_t{2} << level) <= endBlock)
            ++level;
        const size_t span = size_t{1} << level;
        Merge(range, mLevels[level][block >> level]);
        block += span;
    }
    return range;
}

bool ReadSampleFrames(SndfileWrapper& ioFile, std::vector<float>& outFirst, std::vector<float>& outSecond,
                      uint64_t inLimitMs, MinMaxOverview* outFirstOverview, MinMaxOverview* outSecondOverview)
{
    const Sndfile::SF_INFO& info = ioFile.mInfo;
    int64_t frames = std::max<int64_t>(info.frames, 0);
    if (inLimitMs != 0)
    {
        // Only a time limit needs the rate: without one every frame is read, whatever it says.
        if (info.samplerate <= 0)
            throw std::length_error("the sample rate " + std::to_string(info.samplerate) + " is not valid");
        const auto limited =
            static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(info.samplerate) * inLimitMs / 1000u,
                                                    static_cast<uint64_t>(std::numeric_limits<int64_t>::max())));
        frames = std::min(frames, limited);
    }
    if (frames > static_cast<int64_t>(InputLimits::kSampleFrames))
        throw std::length_error(InputLimits::LimitRefusal("sample frames", frames, InputLimits::kSampleFrames));
    const auto count = static_cast<size_t>(frames);
    int64_t read = 0;
    if (info.channels == 2)
    {
        outFirst.assign(count, 0.0f);
        outSecond.assign(count, 0.0f);
        std::array<float, 1024> block{};
        size_t position = 0;
        while (position < count)
        {
            const auto wanted = static_cast<Sndfile::sf_count_t>(std::min<size_t>(512, count - position));
            const Sndfile::sf_count_t got = std::min(ioFile.ReadFloatFrames(block.data(), wanted), wanted);
            if (got <= 0)
                break;
            for (Sndfile::sf_count_t i = 0; i < got; ++i)
            {
                outFirst[position + static_cast<size_t>(i)] = block[static_cast<size_t>(2 * i)];
                outSecond[position + static_cast<size_t>(i)] = block[static_cast<size_t>(2 * i + 1)];
            }
            position += static_cast<size_t>(got);
        }
        read = static_cast<int64_t>(position);
    }
    else if (info.channels == 1)
    {
        outFirst.assign(count, 0.0f);
        if (count != 0)
            read = std::clamp<int64_t>(ioFile.ReadFloatFrames(outFirst.data(), frames), 0, frames);
    }
    else
        return false;
    if (outFirstOverview != nullptr)
        outFirstOverview->Build(outFirst.data(), outFirst.size());
    if (outSecondOverview != nullptr)
    {
        if (info.channels == 2 && &outSecond != &outFirst)
            outSecondOverview->Build(outSecond.data(), outSecond.size());
        else
            outSecondOverview->Clear();
    }
    return read == static_cast<int64_t>(outFirst.size());
}

} // namespace Velmora::JuceVelmoraLib
