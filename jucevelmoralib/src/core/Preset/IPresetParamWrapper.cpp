#include "jucevelmoralib/src/core/Preset/IPresetParamWrapper.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <unordered_set>

namespace Velmora::JuceVelmoraLib {

bool IPresetParamWrapper::IsMultiPartInstrument(int32_t inInstrumentKey) noexcept
{
    return inInstrumentKey == 1 || inInstrumentKey == 50 || inInstrumentKey == 60;
}

bool IPresetParamWrapper::ApplyPreset(const PresetData& inPreset, uint32_t inSlot, bool /*inAsync*/)
{
    // A multi-part instrument's preset in single mode holds only the main slot's values.
    const bool singleOfMultiPart = IsMultiPartInstrument(inPreset.mId.mInstrumentKey) && inPreset.mId.mMode != 1;
    // A whole multi-part preset holds its parts' values too, as CaptureValues stores them.
    std::vector<uint32_t> ids = inSlot == 0 && inPreset.mId.mMode == 1 ? GetParamIdsWithParts(inPreset.mChildren.size())
                                                                       : GetParamIds(singleOfMultiPart ? 0 : inSlot);
    AdjustValuesBeforeApply(inPreset, ids);
    CheckPresetParts(inPreset);
    for (const uint32_t id : ids)
        ApplyParamFromPreset(inPreset, id);
    return true;
}

PresetData IPresetParamWrapper::CaptureValues(const PresetData& inBase, bool inWithParts)
{
    PresetData preset = inBase;
    for (const uint32_t id : inWithParts ? GetParamIdsWithParts(preset.mChildren.size()) : GetParamIds(0))
        StoreParamInPreset(preset, id);
    return preset;
}

std::vector<uint32_t> IPresetParamWrapper::GetParamIdsWithParts(size_t inPartCount) const
{
    std::vector<uint32_t> ids = GetParamIds(0);
    // Parts held by slot 0 came with it; the others have slots of their own (none: no identifiers).
    std::unordered_set<uint32_t> listed(ids.begin(), ids.end());
    for (uint32_t part = 1; part <= inPartCount; ++part)
        for (const uint32_t id : GetParamIds(part))
            if (listed.insert(id).second)
                ids.push_back(id);
    return ids;
}

} // namespace Velmora::JuceVelmoraLib
