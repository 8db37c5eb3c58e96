#include "Wavetables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Velmora::TessaryEngine {

namespace {

template <size_t N> void Store(const std::vector<double>& inSum, std::array<float, N>& outCycle)
{
    for (size_t i = 0; i + 1 < N; ++i)
        outCycle[i] = static_cast<float>(inSum[i]);
    outCycle[N - 1] = outCycle[0];
}

} // namespace

const Wavetables& Wavetables::Get()
{
    static const Wavetables tables;
    return tables;
}

Wavetables::Wavetables()
{
    int level = 0;
    for (int step = 0; level < kLevels; ++step)
    {
        const int harmonics = static_cast<int>(std::floor(kMaxHarmonics * std::exp2(-step / 3.0) + 1e-9));
        if (harmonics < 1)
            break;
        if (level == 0 || harmonics < mHarmonics[level - 1])
            mHarmonics[level++] = harmonics;
    }

    // sin(2 pi m / N) for every m: harmonic k at sample n reads entry (k n) mod N, exactly.
    std::vector<double> sine(kSize);
    for (int m = 0; m < kSize; ++m)
        sine[m] = std::sin(2.0 * std::numbers::pi * m / kSize);
    for (int i = 0; i < kSize; ++i)
        mSine[i] = static_cast<float>(sine[i]);
    mSine[kSize] = mSine[0];

    // Each shape's series is summed once from the lowest harmonic up; a level is stored as soon as
    // its count of harmonics is in.
    std::vector<double> saw(kSize, 0.0);
    std::vector<double> triangle(kSize, 0.0);
    int next = kLevels - 1; // the level with the fewest harmonics comes first
    for (int k = 1; k <= kMaxHarmonics && next >= 0; ++k)
    {
        // The rising ramp 2 phi - 1 and the triangle that peaks at +1 a quarter cycle in.
        const double sawAmplitude = -2.0 / (std::numbers::pi * k);
        const double triangleAmplitude =
            k % 2 == 0 ? 0.0 : (((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0) * 8.0 / (std::numbers::pi * std::numbers::pi * k * k);
        const uint32_t mask = kSize - 1;
        for (uint32_t n = 0; n < static_cast<uint32_t>(kSize); ++n)
        {
            const double s = sine[(static_cast<uint32_t>(k) * n) & mask];
            saw[n] += sawAmplitude * s;
            triangle[n] += triangleAmplitude * s;
        }
        while (next >= 0 && mHarmonics[next] == k)
        {
            Store(saw, mTables[kSaw][next]);
            Store(triangle, mTables[kTriangle][next]);
            --next;
        }
    }
    mSilence.fill(0.0f);
}

int Wavetables::LevelFor(double inIncrement, int inHint) const noexcept
{
    if (!(inIncrement > 0.0))
        return 0;
    const double allowed = std::floor(0.5 / inIncrement);
    if (!(allowed >= 1.0))
        return kSilentLevel;
    // Harmonic counts fall with the level: the first (richest) level whose harmonics all fit.
    int level = std::clamp(inHint, 0, kLevels - 1);
    while (level > 0 && mHarmonics[level - 1] <= allowed)
        --level;
    while (level < kLevels - 1 && mHarmonics[level] > allowed)
        ++level;
    return level;
}

} // namespace Velmora::TessaryEngine
