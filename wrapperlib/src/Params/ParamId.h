#pragma once

#include <cstdint>
#include <string_view>

namespace Velmora::WrapperLib {

// A parameter identifier: bit 31 marks an internal parameter; the rest is
// slot * 1,000,000 + the parameter's index in its instrument's table.
using ParamId = uint32_t;

inline constexpr ParamId kNoParamId = 0xFFFFFFFFu;
inline constexpr ParamId kInternalParamBit = 0x80000000u;
inline constexpr uint32_t kParamIdsPerSlot = 1'000'000u;

constexpr bool IsInternal(ParamId inId) noexcept
{
    return (inId & kInternalParamBit) != 0;
}

namespace InternalParamIds {
// The identifier without the internal bit: slot * 1,000,000 + the table index.
constexpr uint32_t GetParamIndex(ParamId inId) noexcept
{
    return inId & ~kInternalParamBit;
}
} // namespace InternalParamIds

constexpr uint32_t SlotOf(ParamId inId) noexcept
{
    return InternalParamIds::GetParamIndex(inId) / kParamIdsPerSlot;
}

// Index in the instrument's host or internal table, without the internal bit.
constexpr uint32_t IndexOf(ParamId inId) noexcept
{
    return InternalParamIds::GetParamIndex(inId) % kParamIdsPerSlot;
}

// The slot-local identifier (table index with the internal bit), as the descriptor tables use it.
constexpr ParamId LocalIdOf(ParamId inId) noexcept
{
    return (inId & kInternalParamBit) | IndexOf(inId);
}

// The caller keeps inIndex below 1,000,000 and the slot small enough for 31 bits.
constexpr ParamId MakeParamId(uint32_t inSlot, uint32_t inIndex, bool inInternal = false) noexcept
{
    return (inInternal ? kInternalParamBit : 0u) | (inSlot * kParamIdsPerSlot + inIndex);
}

// From a slot-local identifier (internal bit kept).
constexpr ParamId MakeParamIdFromLocal(uint32_t inSlot, ParamId inLocalId) noexcept
{
    return MakeParamId(inSlot, InternalParamIds::GetParamIndex(inLocalId), IsInternal(inLocalId));
}

// The slot of an identifier; a slot not below inSlotCount is logged ("internal", error) and still returned.
uint32_t GetSlotIdFromParamId(ParamId inId, uint32_t inSlotCount);

// The small numbers that travel with every parameter change. Numbers above 12 come from the
// controller's change-source counter and identify an action's own changes.
using ParamChangeSource = uint32_t;

namespace ChangeSource {
inline constexpr ParamChangeSource kHost = 0;
inline constexpr ParamChangeSource kWrapper = 1;
// Controller-side edits, actions and values from data files.
inline constexpr ParamChangeSource kController = 2;
inline constexpr ParamChangeSource kEngine = 3;
inline constexpr ParamChangeSource kOther = 4;
inline constexpr ParamChangeSource kMidiCcAfterTakeover = 5;
inline constexpr ParamChangeSource kMidiCcRaw = 6;
inline constexpr ParamChangeSource kUnassigned7 = 7;
inline constexpr ParamChangeSource kPresetLoading = 8;
inline constexpr ParamChangeSource kMacroManager = 9;
inline constexpr ParamChangeSource kEditWithoutGesture = 10;
inline constexpr ParamChangeSource kMacroGesture = 11;
inline constexpr ParamChangeSource kRpnNrpn = 12;
inline constexpr ParamChangeSource kLastNamed = kRpnNrpn;
} // namespace ChangeSource

// "Host", "Wrapper", ... for the named sources; "Counter" for the others.
std::string_view ChangeSourceName(ParamChangeSource inSource) noexcept;

} // namespace Velmora::WrapperLib
