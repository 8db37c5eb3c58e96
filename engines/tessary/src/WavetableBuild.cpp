// The generator of the built-in tables runs it (tools/MakeWavetables.cpp), and the tests compare its
// result with them; the engine itself never runs it.

#include "Wavetables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Velmora::TessaryEngine {

void Wavetables::Build(Data& outData)
{
    int level = 0;
    for (int step = 0; level < kLevels; ++step)
    {
        const int harmonics = static_cast<int>(std::floor(kMaxHarmonics * std::exp2(-step / 3.0) + 1e-9));
        if (harmonics < 1)
            break;
        if (level == 0 || harmonics < outData.mHarmonics[level - 1])
            outData.mHarmonics[level++] = harmonics;
    }

    for (int n = 0; n < kSize; ++n)
        outData.mSine[n] = static_cast<float>(std::sin(2.0 * std::numbers::pi * n / kSize));
    outData.mSine[kSize] = outData.mSine[0];

    // The amplitude of each harmonic: the rising ramp 2 phi - 1, and the triangle that peaks at +1
    // a quarter cycle in.
    std::array<double, kMaxHarmonics + 1> sawAmplitude{};
    std::array<double, kMaxHarmonics + 1> triangleAmplitude{};
    for (int k = 1; k <= kMaxHarmonics; ++k)
    {
        sawAmplitude[k] = -2.0 / (std::numbers::pi * k);
        triangleAmplitude[k] =
            k % 2 == 0 ? 0.0
                       : (((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0) * 8.0 / (std::numbers::pi * std::numbers::pi * k * k);
    }
    std::array<int, kMaxHarmonics + 1> levelOf;
    levelOf.fill(-1);
    for (int each = 0; each < kLevels; ++each)
        levelOf[outData.mHarmonics[each]] = each;

    // Both shapes are sums of sines, odd about phase 0: only the first half cycle is summed, the
    // second is its negation. Each sample's series is summed from the lowest harmonic up, its sines
    // by the recurrence sin((k + 1) x) = 2 cos(x) sin(k x) - sin((k - 1) x), for a block of samples
    // at a time (independent sums the compiler runs side by side); a level takes its value as soon
    // as its count of harmonics is in. In doubles, the recurrence's error (below 1e-12) stays far
    // under the tables' float resolution.
    constexpr int kHalf = kSize / 2;
    constexpr int kBlock = 32;
    const auto store = [&outData](int inLevel, int inSample, double inSaw, double inTriangle)
    {
        outData.mTables[kSaw][inLevel][inSample] = static_cast<float>(inSaw);
        outData.mTables[kTriangle][inLevel][inSample] = static_cast<float>(inTriangle);
        if (inSample > 0)
        {
            outData.mTables[kSaw][inLevel][kSize - inSample] = static_cast<float>(-inSaw);
            outData.mTables[kTriangle][inLevel][kSize - inSample] = static_cast<float>(-inTriangle);
        }
    };
    for (int first = 0; first <= kHalf; first += kBlock)
    {
        const int count = std::min(kBlock, kHalf + 1 - first);
        std::array<double, kBlock> twiceCosine{};
        std::array<double, kBlock> sine{};
        std::array<double, kBlock> previous{};
        std::array<double, kBlock> saw{};
        std::array<double, kBlock> triangle{};
        for (int j = 0; j < count; ++j)
        {
            // Exactly 0 at phases 0 and one half: the series vanish there.
            const double x = 2.0 * std::numbers::pi * (first + j) / kSize;
            twiceCosine[j] = 2.0 * std::cos(x);
            sine[j] = first + j == 0 || first + j == kHalf ? 0.0 : std::sin(x);
        }
        for (int k = 1; k <= kMaxHarmonics; ++k)
        {
            const double a = sawAmplitude[k];
            const double b = triangleAmplitude[k];
            for (int j = 0; j < kBlock; ++j)
            {
                saw[j] += a * sine[j];
                triangle[j] += b * sine[j];
                const double next = twiceCosine[j] * sine[j] - previous[j];
                previous[j] = sine[j];
                sine[j] = next;
            }
            if (const int stored = levelOf[k]; stored >= 0)
                for (int j = 0; j < count; ++j)
                    store(stored, first + j, saw[j], triangle[j]);
        }
    }
    for (auto& shape : outData.mTables)
        for (Cycle& cycle : shape)
            cycle[kSize] = cycle[0];
    outData.mSilence.fill(0.0f);
}

} // namespace Velmora::TessaryEngine
