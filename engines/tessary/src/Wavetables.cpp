#include "Wavetables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Velmora::TessaryEngine {

const Wavetables& Wavetables::Get() noexcept
{
    static constexpr Wavetables kTables(kWavetableData);
    return kTables;
}

void Wavetables::MapPages() const noexcept
{
    constexpr size_t kPage = 4096;
    const auto* bytes = reinterpret_cast<const volatile unsigned char*>(&mData);
    unsigned char sum = 0;
    for (size_t offset = 0; offset < sizeof(Data); offset += kPage)
        sum += bytes[offset];
    sum += bytes[sizeof(Data) - 1];
    static_cast<void>(sum);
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
    while (level > 0 && mData.mHarmonics[level - 1] <= allowed)
        --level;
    while (level < kLevels - 1 && mData.mHarmonics[level] > allowed)
        ++level;
    return level;
}

} // namespace Velmora::TessaryEngine
