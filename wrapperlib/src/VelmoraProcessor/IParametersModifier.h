#pragma once

#include "Params/ParamId.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace Velmora::WrapperLib
{

class ParamInterface;
class PolyLimiter;

// One slot as the edit controller hands it to the engine host: the slot's instrument and its
// parameter objects, indexed by table index (an internal parameter's without bit 31). A pointer
// may be null where a slot has no object for an index.
struct SlotContext
{
    uint32_t mInstrumentKey = 0;
    uint32_t mSlot = 0;
    std::span<ParamInterface* const> mInternalParams;
    std::span<ParamInterface* const> mHostParams;

    // The object of a slot-local identifier (internal bit included); null when there is none.
    ParamInterface* FindParam(ParamId inLocalId) const noexcept
    {
        const std::span<ParamInterface* const> table = IsInternal(inLocalId) ? mInternalParams : mHostParams;
        const uint32_t index = inLocalId & ~kInternalParamBit;
        return index < table.size() ? table[index] : nullptr;
    }
};

// What the engine host asks of the edit controller about parameter values. The controller
// implements it; the engine host holds it without owning it.
class IParametersModifier
{
public:
    // Kinds of IParametersModifier::GetParamValue.
    static constexpr int32_t kFloatKind = 1;
    static constexpr int32_t kDataKind = 2;
    // An internal parameter read by the process-data bridge: a 4-byte value.
    static constexpr int32_t kInternalValueKind = 4;

    virtual ~IParametersModifier() = default;

    // The current float value of a parameter of the slot; none when it holds data or does not exist.
    virtual std::optional<float> GetParamFloatForSlot(ParamId inId, const SlotContext& inSlot) const = 0;
    // The current data of a parameter: its bytes (null when it has none) and their count.
    virtual const void* GetParamData(ParamId inId, size_t& outSize) const = 0;
    // The current value of any parameter, as a kind and its bytes; false when it does not exist.
    virtual bool GetParamValue(ParamId inId, int32_t& outKind, const void*& outData, size_t& outSize) const = 0;
    // Whether the engine host refreshes the slot's second list of engine parameter states too.
    virtual bool WantsSecondStateList(uint32_t inSlot) const = 0;
    // Which of the controller's two sets of per-slot instrument records is current (1: the second).
    virtual int32_t GetCurrentRecordSet() const = 0;
    // The identifier of the slot's preset-loading parameter in that record set; kNoParamId for none.
    virtual ParamId GetPresetLoadingParamId(int32_t inRecordSet, uint32_t inSlot) const = 0;
    // The slot's polyphony limiter; null when it has none and for slots above 2.
    virtual const PolyLimiter* GetPolyLimiter(uint32_t inSlot) const = 0;
};

} // namespace Velmora::WrapperLib
