#include "Macros/MappingUpgrade.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <array>
#include <exception>

namespace Velmora::WrapperLib {

namespace {

constexpr std::array<int32_t, 8> kEightInstruments = {71, 77, 78, 82, 84, 86, 96, 101};

// The version that last saved the preset; none, older than every limit, when the text is empty or
// no version (a damaged library row). Refusing it would leave the slot with the previous preset's
// mappings.
std::optional<Version> ReadVersionLast(std::string_view inText)
{
    if (inText.empty())
        return std::nullopt;
    try
    {
        return Version(inText);
    }
    catch (const std::exception& inError)
    {
        VLOG("preset", CLog::kError,
             "Preset last saved by an unreadable version, its mappings read as an older one's: ", inError.what());
        return std::nullopt;
    }
}

bool IsOlderThan(const std::optional<Version>& inVersion, const Version& inLimit)
{
    return !inVersion || *inVersion < inLimit;
}

bool IsEightInstrument(int32_t inKey)
{
    return std::find(kEightInstruments.begin(), kEightInstruments.end(), inKey) != kEightInstruments.end();
}

// The part instrument of slot 1 or 2; 0 for any other slot.
int32_t PartInstrument(const PresetIdentityForUpgrade& inPreset, uint32_t inSlot)
{
    return inSlot == 1 ? inPreset.mInstrumentPart1 : inSlot == 2 ? inPreset.mInstrumentPart2 : 0;
}

} // namespace

MappingUpgradeFlags ComputeMappingUpgradeFlags(uint32_t inSlot, const PresetIdentityForUpgrade& inPreset)
{
    MappingUpgradeFlags flags;
    if (inSlot != 0 || inPreset.mKind != 1 || inPreset.mConverted)
        return flags;
    const std::optional<Version> last = ReadVersionLast(inPreset.mVersionLast);
    flags.mSlotSpacing = IsOlderThan(last, Version(5, 2, 0));
    flags.mInstrument22 = flags.mSlotSpacing && (inPreset.mInstrumentPart1 == 22 || inPreset.mInstrumentPart2 == 22);
    flags.mEightInstruments = IsOlderThan(last, Version(5, 8, 5)) && (IsEightInstrument(inPreset.mInstrumentPart1) ||
                                                                      IsEightInstrument(inPreset.mInstrumentPart2));
    return flags;
}

std::optional<ParamId> UpgradeMappedTarget(const MappingUpgradeFlags& inFlags, const PresetIdentityForUpgrade& inPreset,
                                           ParamId inTarget, int32_t inFamilySlot, uint32_t inCurrentSlot,
                                           const MacroIndexFinder& inFindMacro1)
{
    std::optional<ParamId> upgraded;
    ParamId target = inTarget;
    if (inFlags.mSlotSpacing && target != kNoParamId && inFamilySlot == 0)
    {
        const ParamId low = InternalParamIds::GetParamIndex(target);
        if (low < 180'000)
            target = (target + (low / 60'000) * 940'000) | (target & kInternalParamBit);
        // Written back even when the value stays, as the old loader did.
        if (low < 180'000)
            upgraded = target;
    }
    if (target == kNoParamId || inCurrentSlot != 0)
        return upgraded;

    const uint32_t slot = SlotOf(target);
    const ParamId index = IndexOf(target);
    const int32_t part = PartInstrument(inPreset, slot);
    if (inFlags.mInstrument22 && part == 22 && !IsInternal(target) && index >= 1180 && index <= 1183)
        if (const std::optional<uint32_t> macro = inFindMacro1(22))
        {
            target = MakeParamId(slot, *macro + (index - 1180));
            upgraded = target;
        }
    if (inFlags.mEightInstruments && IsEightInstrument(part) && IsInternal(target) && index >= 142 && index <= 145)
        if (const std::optional<uint32_t> macro = inFindMacro1(part))
        {
            target = MakeParamId(slot, *macro + (index - 142));
            upgraded = target;
        }
    return upgraded;
}

} // namespace Velmora::WrapperLib
