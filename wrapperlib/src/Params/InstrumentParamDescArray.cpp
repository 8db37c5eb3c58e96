#include "Params/InstrumentParamDescArray.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/stlutils/Numbers.h"

#include <stdexcept>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kSlotPrefix = "_Slot";

// Named explicitly: the library's own wording differs between standard libraries.
[[noreturn]] void ThrowUnknownKey()
{
    throw std::out_of_range("unordered_map::at: key not found");
}

} // namespace

InstrumentParamDescArray& InstrumentParamDescArray::GetInstance()
{
    return CSingleton<InstrumentParamDescArray>::GetInstance();
}

InstrumentParamDescArray::InstrumentParamDescArray()
{
    // Build the fallback now, on a non-audio thread.
    ParamDescriptor::GetDefault();
}

InstrumentParamDescArray::~InstrumentParamDescArray() = default;

ParameterDescriptors& InstrumentParamDescArray::Create(uint32_t inKey)
{
    std::lock_guard lock(mMutex);
    auto& set = mSets[inKey];
    if (!set)
        set = std::make_unique<ParameterDescriptors>();
    return *set;
}

ParameterDescriptors& InstrumentParamDescArray::Get(uint32_t inKey) const
{
    std::lock_guard lock(mMutex);
    const auto it = mSets.find(inKey);
    if (it == mSets.end())
        ThrowUnknownKey();
    return *it->second;
}

ParameterDescriptors* InstrumentParamDescArray::Find(uint32_t inKey) const
{
    if (inKey == 0)
        return nullptr;
    std::lock_guard lock(mMutex);
    const auto it = mSets.find(inKey);
    return it != mSets.end() ? it->second.get() : nullptr;
}

const ParamDescriptor& InstrumentParamDescArray::GetDescriptor(uint32_t inKey, ParamId inLocalId) const
{
    if (const ParameterDescriptors* set = Find(inKey))
        if (const ParamDescriptor* descriptor = set->FindDescriptor(inLocalId))
            return *descriptor;
    return ParamDescriptor::GetDefault();
}

const ParamDescriptor& InstrumentParamDescArray::GetDescriptorOfParam(uint32_t inKey, ParamId inId,
                                                                      uint32_t inSlotCount) const
{
    const uint32_t slot = SlotOf(inId);
    if (slot >= inSlotCount)
    {
        VLOG("internal", CLog::kError, "out of range param id ", inId, ". Deduced slot id :", slot);
        return ParamDescriptor::GetDefault();
    }
    return GetDescriptor(inKey, LocalIdOf(inId));
}

std::optional<ParamId> InstrumentParamDescArray::GetParamIdFromName(uint32_t inKey, std::string_view inName) const
{
    if (const ParameterDescriptors* set = Find(inKey))
        return set->FindParamIdByName(inName);
    return std::nullopt;
}

std::optional<ParamId> InstrumentParamDescArray::GetParamIdFromString(uint32_t inKey, std::string_view inText) const
{
    if (inText.starts_with(kSlotPrefix))
    {
        const std::string_view rest = inText.substr(kSlotPrefix.size());
        size_t length = 0;
        const NumberText<uint32_t> read = WholeNumber<uint32_t>::Leading(rest, length);
        if (read && length < rest.size() && rest[length] == '_')
        {
            const uint32_t slot = read.mValue;
            const std::string_view name = rest.substr(length + 1);
            const auto localId = GetParamIdFromName(inKey, name);
            // The slot must leave room for the index below the internal bit.
            constexpr uint32_t kMaxSlot = (kInternalParamBit - 1) / kParamIdsPerSlot - 1;
            if (!localId || slot > kMaxSlot)
                return std::nullopt;
            return MakeParamIdFromLocal(slot, *localId);
        }
    }
    return GetParamIdFromName(inKey, inText);
}

std::optional<uint32_t> InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(uint32_t inKey) const
{
    if (const ParameterDescriptors* set = Find(inKey))
        return set->GetFirstMidiCcHelperIndex();
    return std::nullopt;
}

size_t InstrumentParamDescArray::GetVstParamCount(uint32_t inKey) const
{
    const ParameterDescriptors* set = Find(inKey);
    return set != nullptr ? set->GetHostParamCount() : 0;
}

size_t InstrumentParamDescArray::GetInternalParamCount(uint32_t inKey) const
{
    const ParameterDescriptors* set = Find(inKey);
    return set != nullptr ? set->GetInternalParamCount() : 0;
}

bool InstrumentParamDescArray::GetParamIdFromEngineId(uint32_t inKey, uint32_t inSlot, int32_t inEngineId,
                                                      ParamId& outId) const
{
    const ParameterDescriptors* set = Find(inKey);
    return set != nullptr && set->GetParamIdFromEngineId(inSlot, inEngineId, outId);
}

bool InstrumentParamDescProxy::GetDescriptorByIndex(const InstrumentParamDescArray& inArray, uint32_t inKey,
                                                    uint32_t inIndex, bool inIsVst)
{
    const ParameterDescriptors& set = inArray.Get(inKey);
    const size_t count = inIsVst ? set.GetHostParamCount() : set.GetInternalParamCount();
    inIndex &= ~kInternalParamBit;
    if (inIndex < count)
        return false;
    VLOG("parameters", CLog::kError,
         inIsVst ? "InstrumentParamDescProxy: out of range vst param index "
                 : "InstrumentParamDescProxy: out of range internal param index ",
         inIndex, " instrument ", inKey);
    return true;
}

bool InstrumentParamDescProxy::GetDescriptorByIndex(uint32_t inKey, uint32_t inIndex, bool inIsVst)
{
    return GetDescriptorByIndex(InstrumentParamDescArray::GetInstance(), inKey, inIndex, inIsVst);
}

} // namespace Velmora::WrapperLib
