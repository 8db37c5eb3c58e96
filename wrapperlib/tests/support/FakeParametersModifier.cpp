#include "FakeParametersModifier.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"

#include <cstring>

namespace Velmora::WrapperLib::Testing {

void FakeParam::SetValue(const void* inBytes, size_t inSize, ParamChangeSource /*inSource*/)
{
    if (mValue.IsFloat() && inSize == sizeof(float))
    {
        float value = 0.0f;
        std::memcpy(&value, inBytes, sizeof(float));
        Set(ParamValue(value));
    }
    else
        Set(ParamValue(inBytes, inSize));
}

void FakeParam::Set(ParamValue inValue)
{
    mValue = std::move(inValue);
    mValueSet = true;
    mChanged = true;
}

void FakeParametersModifier::AddSlot(uint32_t inSlot, uint32_t inInstrumentKey)
{
    const ParameterDescriptors& descriptors = InstrumentParamDescArray::GetInstance().Get(inInstrumentKey);
    Slot& slot = mSlots.at(inSlot);
    slot = Slot();
    slot.mInstrumentKey = inInstrumentKey;
    const auto build = [inSlot](const DescriptorTable& inTable, bool inInternal,
                                std::vector<std::unique_ptr<FakeParam>>& outParams,
                                std::vector<ParamInterface*>& outView)
    {
        for (uint32_t index = 0; index < inTable.size(); ++index)
        {
            outParams.push_back(
                std::make_unique<FakeParam>(MakeParamId(inSlot, index, inInternal), inTable[index].mDefaultValue));
            outView.push_back(outParams.back().get());
        }
    };
    build(descriptors.GetInternalDescriptors(), true, slot.mInternal, slot.mInternalView);
    build(descriptors.GetHostDescriptors(), false, slot.mHost, slot.mHostView);
}

SlotContext FakeParametersModifier::GetSlotContext(uint32_t inSlot) const
{
    const Slot& slot = mSlots.at(inSlot);
    return SlotContext{slot.mInstrumentKey, inSlot, slot.mInternalView, slot.mHostView};
}

FakeParam* FakeParametersModifier::Find(ParamId inId) const
{
    const uint32_t slot = SlotOf(inId);
    if (slot >= kSlotCount)
        return nullptr;
    const auto& params = IsInternal(inId) ? mSlots[slot].mInternal : mSlots[slot].mHost;
    const uint32_t index = IndexOf(inId);
    return index < params.size() ? params[index].get() : nullptr;
}

std::optional<float> FakeParametersModifier::GetParamFloatForSlot(ParamId inId, const SlotContext& inSlot) const
{
    mAsked.push_back(inId);
    if (mMissing.contains(inId))
        return std::nullopt;
    const ParamInterface* param = inSlot.FindParam(LocalIdOf(inId));
    return param != nullptr ? param->GetValue().TryGetFloat() : std::nullopt;
}

float FakeParametersModifier::GetParamValue(ParamId inId) const
{
    bool changed = false;
    return GetParamValueAndChanged(inId, changed);
}

float FakeParametersModifier::GetParamValueAndChanged(ParamId inId, bool& outChanged) const
{
    const FakeParam* param = Find(inId);
    if (param == nullptr)
        return -1.0f;
    outChanged = param->IsChanged();
    return param->GetValue().TryGetFloat().value_or(0.0f);
}

uint32_t FakeParametersModifier::GetSlotInstrumentId(uint32_t inSlot) const
{
    return inSlot < kSlotCount ? mSlots[inSlot].mInstrumentKey : 0;
}

const void* FakeParametersModifier::GetParamData(ParamId inId, size_t& outSize) const
{
    mAsked.push_back(inId);
    const FakeParam* param = Find(inId);
    if (param == nullptr || !param->GetValue().IsData())
    {
        outSize = 0;
        return nullptr;
    }
    outSize = param->GetValue().GetSize();
    return param->GetValue().GetBytes();
}

bool FakeParametersModifier::GetParamValue(ParamId inId, int32_t& outKind, const void*& outData, size_t& outSize) const
{
    const FakeParam* param = Find(inId);
    if (param == nullptr)
        return false;
    outKind = param->GetValue().IsData() ? kDataKind : kFloatKind;
    outData = param->GetValue().GetBytes();
    outSize = param->GetValue().GetSize();
    return true;
}

bool FakeParametersModifier::WantsSecondStateList(uint32_t inSlot) const
{
    return inSlot < kSlotCount && mWantsSecondList[inSlot];
}

ParamId FakeParametersModifier::GetPresetLoadingParamId(int32_t inRecordSet, uint32_t inSlot) const
{
    if (inRecordSet < 0 || inRecordSet > 1 || inSlot >= kSlotCount)
        return kNoParamId;
    return mPresetLoadingIds[static_cast<size_t>(inRecordSet)][inSlot];
}

const PolyLimiter* FakeParametersModifier::GetPolyLimiter(uint32_t inSlot) const
{
    return inSlot < kSlotCount ? mPolyLimiters[inSlot] : nullptr;
}

} // namespace Velmora::WrapperLib::Testing
