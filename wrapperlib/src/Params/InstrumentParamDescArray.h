#pragma once

#include "Params/ParamDescriptor.h"
#include "Params/ParamId.h"
#include "Params/ParameterDescriptors.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace Velmora::WrapperLib {

// The process-wide table from instrument key to the instrument's descriptor set, shared by every
// plug-in instance in the host.
//
// The map is locked: instances may create and look up sets for different instruments at once.
// A set never moves or dies once created, so the references handed out stay valid without the
// lock. The audio thread does not come here (the look-ups lock, and Get throws): it keeps the
// set or descriptor pointers taken on the message thread and uses the set's noexcept look-ups.
class InstrumentParamDescArray
{
public:
    static InstrumentParamDescArray& GetInstance();

    InstrumentParamDescArray();
    ~InstrumentParamDescArray();
    InstrumentParamDescArray(const InstrumentParamDescArray&) = delete;
    InstrumentParamDescArray& operator=(const InstrumentParamDescArray&) = delete;

    // The key's set, created empty when the key has none.
    ParameterDescriptors& Create(uint32_t inKey);
    // Throws std::out_of_range "unordered_map::at: key not found" for an unknown key.
    ParameterDescriptors& Get(uint32_t inKey) const;
    // Null for key 0 or an unknown key.
    ParameterDescriptors* Find(uint32_t inKey) const;

    // The descriptor of a slot-local identifier (internal bit included); the default descriptor
    // (empty name) for an unknown key or index.
    const ParamDescriptor& GetDescriptor(uint32_t inKey, ParamId inLocalId) const;
    // The same for a full identifier; a slot not below inSlotCount logs "out of range param id "
    // ("internal", error) and gives the default descriptor.
    const ParamDescriptor& GetDescriptorOfParam(uint32_t inKey, ParamId inId, uint32_t inSlotCount) const;

    // Slot-local identifier of a name; none for an unknown key or name.
    std::optional<ParamId> GetParamIdFromName(uint32_t inKey, std::string_view inName) const;
    // "_Slot" + k + "_" + name gives the name's identifier in slot k; any other text is a name.
    std::optional<ParamId> GetParamIdFromString(uint32_t inKey, std::string_view inText) const;
    // None for an unknown key or an instrument without MIDI CC helpers.
    std::optional<uint32_t> GetFirstMIDICCHelperVstIndex(uint32_t inKey) const;
    // 0 for an unknown key.
    size_t GetVstParamCount(uint32_t inKey) const;
    size_t GetInternalParamCount(uint32_t inKey) const;
    // False for an unknown key or engine id, or a parameter that is not transmitted.
    bool GetParamIdFromEngineId(uint32_t inKey, uint32_t inSlot, int32_t inEngineId, ParamId& outId) const;

private:
    mutable std::mutex mMutex;
    std::unordered_map<uint32_t, std::unique_ptr<ParameterDescriptors>> mSets;
};

// Index check of the parameter-object builders. Mind the sense: true means the index is outside
// the instrument's table (logged, "parameters", error), false that the parameter exists. An
// unknown key throws std::out_of_range.
class InstrumentParamDescProxy
{
public:
    static bool GetDescriptorByIndex(const InstrumentParamDescArray& inArray, uint32_t inKey, uint32_t inIndex,
                                     bool inIsVst);
    // Over the process-wide table.
    static bool GetDescriptorByIndex(uint32_t inKey, uint32_t inIndex, bool inIsVst);
};

} // namespace Velmora::WrapperLib
