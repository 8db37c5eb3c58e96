#pragma once

// Targets stored by older multi presets, rewritten to what the current tables use.

#include "Params/ParamId.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace Velmora::WrapperLib {

// The identity fields of the current preset that decide which upgrades apply.
struct PresetIdentityForUpgrade
{
    int32_t mKind = 0; // 1: a multi preset
    bool mConverted = false;
    int32_t mInstrumentPart1 = 0;
    int32_t mInstrumentPart2 = 0;
    std::string_view mVersionLast;
};

struct MappingUpgradeFlags
{
    // Slots spaced 60,000 apart (before 5.2.0).
    bool mSlotSpacing = false;
    // Instrument 22's macros at 1180..1183 (before 5.2.0).
    bool mInstrument22 = false;
    // Eight instruments' macros at internal 142..145 (before 5.8.5).
    bool mEightInstruments = false;
};

MappingUpgradeFlags ComputeMappingUpgradeFlags(uint32_t inSlot, const PresetIdentityForUpgrade& inPreset);

// The index of "__Macro1" in an instrument's table; none without a table or such a parameter.
using MacroIndexFinder = std::function<std::optional<uint32_t>(int32_t inInstrumentKey)>;

// The rules in order, each on the result of the one before; none when the target stays.
std::optional<ParamId> UpgradeMappedTarget(const MappingUpgradeFlags& inFlags, const PresetIdentityForUpgrade& inPreset,
                                           ParamId inTarget, int32_t inFamilySlot, uint32_t inCurrentSlot,
                                           const MacroIndexFinder& inFindMacro1);

} // namespace Velmora::WrapperLib
