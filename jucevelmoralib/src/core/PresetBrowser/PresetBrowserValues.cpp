#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserValues.h"

#include <bit>

namespace Velmora::JuceVelmoraLib::PresetBrowserValues {

BrowseStep BrowseStep::FromPacked(int64_t inPacked)
{
    const auto bits = static_cast<uint64_t>(inPacked);
    return {static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu)),
            std::bit_cast<float>(static_cast<uint32_t>(bits >> 32))};
}

int64_t BrowseStep::Pack() const
{
    const uint64_t high = std::bit_cast<uint32_t>(mFraction);
    return static_cast<int64_t>((high << 32) | static_cast<uint32_t>(mSteps));
}

} // namespace Velmora::JuceVelmoraLib::PresetBrowserValues
