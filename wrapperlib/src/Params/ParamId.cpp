#include "Params/ParamId.h"

#include "basictools/CLog.h"

#include <array>

namespace Velmora::WrapperLib {

uint32_t GetSlotIdFromParamId(ParamId inId, uint32_t inSlotCount)
{
    const uint32_t outSlotId = SlotOf(inId);
    if (outSlotId >= inSlotCount)
        VLOG("internal", CLog::kError, "out of range slot id ", MakeLogNamedValue("outSlotId", outSlotId),
             MakeLogNamedValue("mSlotNb", inSlotCount));
    return outSlotId;
}

std::string_view ChangeSourceName(ParamChangeSource inSource) noexcept
{
    static constexpr std::array<std::string_view, ChangeSource::kLastNamed + 1> kNames = {
        "Host",
        "Wrapper",
        "Controller",
        "Engine",
        "Other",
        "MidiCcAfterTakeover",
        "MidiCcRaw",
        "Unassigned7",
        "PresetLoading",
        "MacroManager",
        "EditWithoutGesture",
        "MacroGesture",
        "RpnNrpn",
    };
    return inSource < kNames.size() ? kNames[inSource] : std::string_view("Counter");
}

} // namespace Velmora::WrapperLib
