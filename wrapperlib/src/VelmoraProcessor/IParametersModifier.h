#pragma once

#include "Params/ParamDescriptor.h"
#include "Params/ParamId.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Velmora::WrapperLib {

class ParamInterface;
class ParameterDescriptors;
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
        const uint32_t index = InternalParamIds::GetParamIndex(inLocalId);
        return index < table.size() ? table[index] : nullptr;
    }
};

// One part of a preset as a converter sees it before the preset goes to a hardware instrument.
struct PresetConversionContext
{
    const ParameterDescriptors* mDescriptors = nullptr;
    // The part's slot text ("" for the first part).
    std::string mSlotText;
    int32_t mPart = 0;
    JuceVelmoraLib::PresetData* mPreset = nullptr;
    // The part's identity: the preset's own for part 0, else child part - 1.
    JuceVelmoraLib::PresetDataId* mPartId = nullptr;
};

// Converts the parts of a preset that go to hardware. This product converts nothing; a product
// that must derives from it and hands its own out through GetPresetConverter.
class VersionnedPresetConverter
{
public:
    virtual ~VersionnedPresetConverter() = default;
    // True when the part was converted.
    virtual bool Convert(PresetConversionContext& /*ioContext*/) { return false; }
};

// What the engine host, the process-data bridge, the actions and the preset code ask of the edit
// controller about parameter values, slots and presets; the controller implements it. Unlike the
// other faces it carries data: the controller's initialised and stopped flags, the reserved
// parameter tables of both table sets, the slot count with the descriptor of identifiers beyond
// the slots, and the default preset. The engine host holds it without owning it.
//
// Table sets: the live set (0) and the loading set (1) that a preset load fills on the preset
// loader's thread. GetCurrentRecordSet tells the calling thread which one it sees.
class IParametersModifier
{
public:
    // Kinds of IParametersModifier::GetParamValue.
    static constexpr int32_t kFloatKind = 1;
    static constexpr int32_t kDataKind = 2;
    // An internal parameter read by the process-data bridge: a 4-byte value.
    static constexpr int32_t kInternalValueKind = 4;

    // Slots of an instrument.
    static constexpr uint32_t mSlotNb = 3;

    IParametersModifier();
    virtual ~IParametersModifier();
    IParametersModifier(const IParametersModifier&) = delete;
    IParametersModifier& operator=(const IParametersModifier&) = delete;

    // The current float value of a parameter of the slot; none when it holds data or does not exist.
    virtual std::optional<float> GetParamFloatForSlot(ParamId inId, const SlotContext& inSlot) const = 0;
    // The current float value of a parameter in the caller's table set; -1 when there is none.
    virtual float GetParamValue(ParamId inId) const = 0;
    // The same with the parameter's changed mark; -1 (mark untouched) when there is none.
    virtual float GetParamValueAndChanged(ParamId inId, bool& outChanged) const = 0;
    // The current data of a parameter: its bytes (null when it has none) and their count.
    virtual const void* GetParamData(ParamId inId, size_t& outSize) const = 0;
    // The current bytes of the internal parameter of the identifier's index (a float's 4 bytes) and
    // its changed mark, which is also the result. This base gives none.
    virtual bool GetInternalParamData(ParamId inId, int32_t& outLength, const void*& outData, bool& outChanged) const;
    // The current value of any parameter, as a kind and its bytes; false when it does not exist.
    virtual bool GetParamValue(ParamId inId, int32_t& outKind, const void*& outData, size_t& outSize) const = 0;

    // Fills the default preset from the user's saved default, else the first featured preset, else
    // the first file of a factory bank; true when a preset file was read. The controller reads the
    // files (the preset code is above this library).
    virtual bool InitDefaultPreset(const std::string& inBank) = 0;
    // The converter of presets that go to hardware; the base hands out one that converts nothing.
    virtual VersionnedPresetConverter& GetPresetConverter();

    // Whether the slot's record in the caller's table set holds an instrument, and which.
    virtual bool SlotHasInstrument(uint32_t inSlot) const = 0;
    virtual uint32_t GetSlotInstrumentId(uint32_t inSlot) const = 0;

    // Whether the engine host refreshes the slot's second list of engine parameter states too.
    virtual bool WantsSecondStateList(uint32_t inSlot) const = 0;
    // The table set the calling thread sees (1: the loading set).
    virtual int32_t GetCurrentRecordSet() const = 0;
    // The identifier of the slot's preset-loading parameter in that table set; kNoParamId for none.
    virtual ParamId GetPresetLoadingParamId(int32_t inRecordSet, uint32_t inSlot) const = 0;
    // The slot's polyphony limiter; null when it has none and for slots above 2.
    virtual const PolyLimiter* GetPolyLimiter(uint32_t inSlot) const = 0;

    // With the flag set, exchanges the slot's reserved parameter tables between the live and the
    // loading set. The slot must be below mSlotNb (others are ignored).
    virtual void SwapSlotTables(uint32_t inSlot, bool inFlag);

    // Whether a MIDI controller row of the identifier's slot, in the caller's table set, holds the
    // identifier. Audio thread: reads only, never waits.
    bool IsMidiControllerParam(ParamId inId) const noexcept;
    // The same for one row (0 to 13).
    bool IsMidiControllerRowParam(uint32_t inRow, ParamId inId) const noexcept;

    // The reserved tables of a table set (0 live, 1 loading).
    const ReservedParamIds& GetReservedParamIds(int32_t inTableSet) const noexcept;
    // What descriptor look-ups give for an identifier beyond the slots.
    const ParamDescriptor& GetDefaultDescriptor() const noexcept { return mDefaultDescriptor; }
    const JuceVelmoraLib::PresetData& GetDefaultPreset() const noexcept { return mDefaultPreset; }
    bool IsInitialized() const noexcept { return mInitialized != 0; }
    bool IsStopped() const noexcept { return mStopped.load() != 0; }

protected:
    ReservedParamIds& GetReservedParamIds(int32_t inTableSet) noexcept;

    // Set by initialisation, cleared by termination; the process path is silent while clear.
    uint8_t mInitialized = 0;
    // Set at the start of termination; read by the parameter path on any thread.
    std::atomic<uint8_t> mStopped{0};
    ReservedParamIds mReservedParamIds{0};
    ReservedParamIds mLoadingReservedParamIds{1};
    ParamDescriptor mDefaultDescriptor;
    // Filled by InitDefaultPreset; initialisation applies it as the first state.
    JuceVelmoraLib::PresetData mDefaultPreset;
};

} // namespace Velmora::WrapperLib
