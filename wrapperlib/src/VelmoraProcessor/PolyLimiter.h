#pragma once

#include "Params/ParamId.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

// The voice-budget settings of one slot: for each instrument key of its table, two variants (the
// second when both other slots hold an instrument), each of up to three parameter values. The
// bulk update of the slot's engine sends the values of the variant in force.
class PolyLimiter
{
public:
    static constexpr size_t kMaxPairs = 3;

    struct Setting
    {
        std::string mParamName;
        float mValue = 0.0f;
    };
    using Variants = std::array<std::vector<Setting>, 2>;
    using Table = std::map<uint32_t, Variants>; // by instrument key

    struct Pair
    {
        ParamId mId = kNoParamId;
        float mValue = 0.0f;
    };

    PolyLimiter(uint32_t inSlot, Table inTable);

    // Forgets the settings in force; then, for a key of the table (not 0), takes its variant
    // (the second when inBothOtherSlotsFilled).
    void SetInstrument(uint32_t inInstrumentKey, bool inBothOtherSlotsFilled);
    // Takes the variant of a setting of the table, its parameters named in that instrument's
    // descriptors. A setting the table lacks leaves none in force; names the instrument does not
    // have give no pair.
    void ApplySetting(uint32_t inSetting, int32_t inVariant);

    // The (parameter identifier of the slot, value) pairs in force, at most kMaxPairs.
    std::span<const Pair> GetPairs() const noexcept { return {mPairs.data(), mPairCount}; }
    uint32_t GetInstrumentKey() const noexcept { return mInstrumentKey; }

private:
    uint32_t mSlot;
    Table mTable;
    uint32_t mInstrumentKey = 0;
    std::array<Pair, kMaxPairs> mPairs{};
    size_t mPairCount = 0;
};

} // namespace Velmora::WrapperLib
