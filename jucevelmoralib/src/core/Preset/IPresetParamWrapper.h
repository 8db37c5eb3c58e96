#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct PresetData;

// The bridge between preset records and an instrument's parameters: it writes a record's values into
// the parameters and reads the parameters' values into a record. The preset manager owns one.
class IPresetParamWrapper
{
public:
    virtual ~IPresetParamWrapper() = default;

    //--- Change sources: what the parameter writes that follow count as.
    // A restore of the host's saved state.
    virtual void SetChangeSourceStateRestore() {}
    // A preset load.
    virtual void SetChangeSourcePresetLoad() {}
    // The writes of a part copy.
    virtual void SetChangeMode(int32_t /*inMode*/) {}

    //--- Adjustments before a whole preset is applied: the values of a record, and a check of its parts
    // whose answer the caller may read.
    virtual void AdjustValuesBeforeApply(const PresetData& /*inPreset*/, std::vector<uint32_t>& /*ioIds*/) {}
    virtual int32_t CheckPresetParts(const PresetData& /*inPreset*/) { return 0; }

    //--- One parameter.
    // Writes the parameter from the record; a parameter the record does not name takes the value the
    // wrapper gives an unnamed parameter.
    virtual void ApplyParamFromPreset(const PresetData& inPreset, uint32_t inId) = 0;
    // Writes the parameter's current value into the record under its name.
    virtual void StoreParamInPreset(PresetData& ioPreset, uint32_t inId) = 0;
    virtual std::string GetParamDisplayName(uint32_t inId) const = 0;
    // The key under which presets store the parameter.
    virtual std::string GetParamName(uint32_t inId) const = 0;
    // -1 for none.
    virtual int32_t GetParamGroup(uint32_t inId) const = 0;
    // The slot's parameter identifiers in table order; the selector narrows them (0: all).
    virtual std::vector<uint32_t> GetParamIds(uint32_t inSlot, int32_t inSelector = 0) const = 0;

    // Writes a whole preset into the parameters of the slot (0: the whole instrument) and answers
    // whether it was applied. A multi-part instrument (keys 1, 50, 60) whose preset is not in multi
    // mode takes the parameters of slot 0; a whole preset in multi mode also fills its parts' slots.
    virtual bool ApplyPreset(const PresetData& inPreset, uint32_t inSlot, bool inAsync);

    // A copy of the record carrying the live values of slot 0 and, with inWithParts, of each part of a
    // multi-part record that lives in a slot of its own.
    PresetData CaptureValues(const PresetData& inBase, bool inWithParts);

    // The version text with which presets of the instrument are stamped before a save.
    virtual std::string GetInstrumentVersion(int32_t inInstrumentKey) const = 0;

    // The instrument keys whose parts live in slots 1 and 2.
    static bool IsMultiPartInstrument(int32_t inInstrumentKey) noexcept;

private:
    // The identifiers a whole record holds: slot 0's, then those of its first inPartCount parts, each once.
    std::vector<uint32_t> GetParamIdsWithParts(size_t inPartCount) const;
};

} // namespace Velmora::JuceVelmoraLib
