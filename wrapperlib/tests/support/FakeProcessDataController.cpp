#include "FakeProcessDataController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Velmora::WrapperLib::Testing {

CCAssignment FakeMidiAssignments::FindAssignmentByCC(int32_t inController, int32_t inChannel) const noexcept
{
    const auto found = mAssignments.find({inController, inChannel});
    return found != mAssignments.end() ? found->second : CCAssignment();
}

bool FakeMidiAssignments::ComputeValueFromCC(int32_t /*inContext*/, int32_t /*inController*/, int32_t /*inChannel*/,
                                             int32_t inMode, float& ioValue, float inScaled) noexcept
{
    ++mComputeCalls;
    if (inMode == kLegacyRelativeMode)
    {
        // 1 to 63 up, 65 to 127 down (two's complement of the step), 64 still.
        const int v = static_cast<int>(std::clamp(std::trunc(inScaled * 128.0f), 0.0f, 127.0f));
        const int step = v < 64 ? v + 64 : (v == 64 ? 64 : 128 - v);
        ioValue = static_cast<float>(step) / 127.0f;
        return true;
    }
    if (inMode == kRefusingMode)
        return false;
    ioValue = inScaled;
    return true;
}

size_t FakeMacroTargets::ComputeTargetValues(ParamId inSource, float inValue, const ParamShadowTables& /*inShadows*/,
                                             LookupMaps& /*ioMaps*/, std::span<TargetValue> outTargets) noexcept
{
    ++mComputeCalls;
    const auto found = mTargets.find(inSource);
    if (found == mTargets.end())
        return 0;
    size_t count = 0;
    for (const Target& target : found->second)
        if (count < outTargets.size())
            outTargets[count++] = TargetValue{target.mTarget, std::clamp(inValue * target.mGain, 0.0f, 1.0f)};
    return count;
}

std::optional<ParamId> FakeMacroTargets::GetMappedParamTarget(ParamId inSource) const noexcept
{
    const auto found = mSingleTargets.find(inSource);
    return found != mSingleTargets.end() ? std::optional<ParamId>(found->second) : std::nullopt;
}

float FakeMacroTargets::GetTargetContribution(ParamId /*inTarget*/,
                                              const ParamShadowTables& /*inShadows*/) const noexcept
{
    return mContribution;
}

void FakeOutputMidiManager::ShowNote(uint8_t inNote, uint8_t inVelocity, bool inOn, uint32_t inSlot,
                                     uint8_t inChannel) noexcept
{
    const size_t at = mShownCount.fetch_add(1);
    if (at < mShown.size())
        mShown[at] = ShownNote{inNote, inVelocity, inOn, inSlot, inChannel};
}

std::vector<FakeOutputMidiManager::ParameterEntry> FakeOutputMidiManager::TakeParameters()
{
    std::vector<ParameterEntry> taken;
    ParameterEntry entry;
    while (mParameters.Pop(entry))
        taken.push_back(entry);
    return taken;
}

std::vector<uint32_t> FakeOutputMidiManager::TakeNotes()
{
    std::vector<uint32_t> taken;
    uint32_t message = 0;
    while (mNotes.Pop(message))
        taken.push_back(message);
    return taken;
}

FakeProcessDataController::FakeProcessDataController()
{
    for (auto& key : mInstrumentKeys)
        key = 0;
}

void FakeProcessDataController::AddSlot(uint32_t inSlot, uint32_t inInstrumentKey)
{
    FakeParametersModifier::AddSlot(inSlot, inInstrumentKey);
    mInstrumentKeys.at(inSlot) = inInstrumentKey;
    const ParameterDescriptors& descriptors = InstrumentParamDescArray::GetInstance().Get(inInstrumentKey);
    const auto idOf = [&](std::string_view inName) -> std::optional<ParamId>
    {
        const std::optional<ParamId> local = descriptors.FindParamIdByName(inName);
        return local ? std::optional<ParamId>(MakeParamIdFromLocal(inSlot, *local)) : std::nullopt;
    };
    mFirstNoteStates[inSlot] = idOf("KeyboardNote1");
    mMidiChannels[inSlot] = idOf("MIDI Channel");
    mCpus[inSlot] = idOf("CPU");
}

void FakeProcessDataController::SetParam(ParamId inId, ParamValue inValue)
{
    if (FakeParam* param = Find(inId))
        param->Set(std::move(inValue));
}

uint32_t FakeProcessDataController::GetSlotInstrumentKey(uint32_t inSlot) const noexcept
{
    return inSlot < kSlotCount ? mInstrumentKeys[inSlot].load() : 0;
}

std::optional<ParamId> FakeProcessDataController::GetReservedHelperParamId(uint32_t inEntry, uint32_t inSlot) const
{
    if (inSlot >= kSlotCount || inEntry != kFirstNoteStateEntry)
        return std::nullopt;
    return mFirstNoteStates[inSlot];
}

std::optional<ParamId> FakeProcessDataController::GetReservedInternalParamId(uint32_t inEntry, uint32_t inSlot) const
{
    if (inSlot >= kSlotCount)
        return std::nullopt;
    if (inEntry == kMidiChannelEntry)
        return mMidiChannels[inSlot];
    if (inEntry == kCpuEntry)
        return mCpus[inSlot];
    return std::nullopt;
}

const ParamDescriptor& FakeProcessDataController::GetParamDescriptor(ParamId inId) const
{
    const uint32_t slot = SlotOf(inId);
    if (slot >= kSlotCount)
        return ParamDescriptor::GetDefault();
    return InstrumentParamDescArray::GetInstance().GetDescriptor(GetSlotInstrumentKey(slot), LocalIdOf(inId));
}

std::optional<float> FakeProcessDataController::GetParamFloat(ParamId inId) const
{
    const FakeParam* param = Find(inId);
    return param != nullptr ? param->GetValue().TryGetFloat() : std::nullopt;
}

std::optional<float> FakeProcessDataController::GetInternalParamValue(ParamId inId) const noexcept
{
    const FakeParam* param = Find(inId);
    if (param == nullptr || param->GetValue().GetSize() != sizeof(float))
        return std::nullopt;
    return param->GetValue().TryGetFloat();
}

void FakeProcessDataController::SetParamValue(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue)
{
    if (mThrowFor == inId)
    {
        mThrowFor.reset();
        throw std::runtime_error("controller refused the value");
    }
    mSetCalls.push_back(SetCall{inSource, inId, inValue});
}

std::vector<ParamValue> FakeProcessDataController::ValuesSetFor(ParamId inId) const
{
    std::vector<ParamValue> values;
    for (const SetCall& call : mSetCalls)
        if (call.mId == inId)
            values.push_back(call.mValue);
    return values;
}

} // namespace Velmora::WrapperLib::Testing
