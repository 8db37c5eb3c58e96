// The parameter set-up of one slot's engine record: interface values and messages, values another
// slot's set-up forwarded, and the host's changes through MIDI assignments, the off pulses,
// partners and macros. Audio thread: nothing here allocates, locks or throws.

#include "VelmoraProcessor/ProcessDataManager.h"

#include "Params/InstrumentTable.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataQueues.h"
#include "VelmoraProcessor/RealtimeLog.h"
#include "basictools/CLog.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {

constexpr auto kControllersPerChannel = static_cast<uint32_t>(ParameterDescriptors::kMidiCcHelpersPerChannel);
constexpr auto kMidiHelperCount = static_cast<uint32_t>(ParameterDescriptors::kMidiCcHelperCount);
// Partner chains and single mappings are followed this far at most: a loop in the contents
// file must not hang the audio thread.
constexpr int kMaxLinkDepth = 8;

uint32_t RoomIn(const ParameterPacketList& inList) noexcept
{
    return inList.mCount < ProcessDataWithBuffers::kParamsInCapacity
               ? ProcessDataWithBuffers::kParamsInCapacity - inList.mCount
               : 0;
}

void Log(std::string_view inCategory, int inLevel, const auto&... inPieces) noexcept
{
    CLog::GetInstance().LogConcat(inCategory, inLevel, inPieces...);
}

} // namespace

const ParamDescriptor& ProcessDataManager::DescriptorOf(ParamId inId, uint32_t inCurrentSlot,
                                                        const PlugInHandler& inHandler) const
{
    const uint32_t slot = SlotOf(inId);
    const ParameterDescriptors* descriptors =
        slot == inCurrentSlot ? inHandler.GetParameterDescriptors() : SlotDescriptors(slot);
    const ParamDescriptor* found = descriptors != nullptr ? descriptors->FindDescriptor(LocalIdOf(inId)) : nullptr;
    return found != nullptr ? *found : ParamDescriptor::GetDefault();
}

void ProcessDataManager::AppendEnginePackets(const ParamDescriptor& inDesc, float inValue, int32_t inSampleOffset,
                                             ProcessDataWithBuffers& ioRecord, PlugInHandler& inHandler)
{
    ParameterPacketList& params = ioRecord.mParamsIn;
    ParameterPacket packet;
    if (!inHandler.CreateParameterPacket(inDesc, packet, inValue))
        return;
    if (RoomIn(params) > 0)
        params.mPackets[params.mCount++] = ParameterPacket{packet.mParamId, inSampleOffset, packet.mValue};
    if (const std::optional<int32_t> second = inDesc.GetPreProcessorParamId(); second && RoomIn(params) > 0)
        params.mPackets[params.mCount++] =
            ParameterPacket{static_cast<uint32_t>(*second), inSampleOffset, packet.mValue};
}

bool ProcessDataManager::SetUpParams(Steinberg::Vst::IParameterChanges* inChanges, ProcessDataWithBuffers& ioRecord,
                                     uint32_t inSlot, PlugInHandler& inHandler)
{
    if (inSlot >= kSlotCount)
        return false;
    const SlotQueues& queues = mQueues[inSlot];
    const int32_t queueCount = inChanges != nullptr ? inChanges->getParameterCount() : 0;
    // Most blocks bring nothing queued and no host change: the set-up, out of line, is not entered
    // for them (a small function the block set-up takes in line).
    if (queueCount <= 0 && queues.mMessageInputQueue.IsEmpty() && queues.mParamInputQueue.IsEmpty() &&
        queues.mSlotParamQueue.IsEmpty())
        return true;
    return SetUpQueuedParams(inChanges, queueCount, ioRecord, inSlot, inHandler);
}

[[gnu::noinline]] bool ProcessDataManager::SetUpQueuedParams(Steinberg::Vst::IParameterChanges* inChanges,
                                                             int32_t inQueueCount, ProcessDataWithBuffers& ioRecord,
                                                             uint32_t inSlot, PlugInHandler& inHandler)
{
    RealtimeThreadScope realtime;
    SlotQueues& queues = mQueues[inSlot];
    const int32_t queueCount = inQueueCount;

    MessagePacketList& messages = ioRecord.mMessagesIn;
    MessagePacket message;
    // A held queue keeps what came after its mark for the engine step it waits for.
    while (!IsHolding(mMessageMarkerSeen[inSlot], inSlot) &&
           messages.mCount < ProcessDataWithBuffers::kMessagesInCapacity && queues.mMessageInputQueue.Pop(message))
    {
        if (message.mParamId == kStepMarkerId && message.mData == nullptr)
            mMessageMarkerSeen[inSlot].store(static_cast<uint32_t>(message.mSize), std::memory_order_relaxed);
        else
            messages.mPackets[messages.mCount++] = message;
    }

    ParameterPacketList& params = ioRecord.mParamsIn;
    // The slot's instrument is looked up for the first entry, not on every block.
    std::optional<uint32_t> currentKey;
    GuiParamEntry entry;
    while (!IsHolding(mMarkerSeen[inSlot], inSlot) && RoomIn(params) > 1 && queues.mParamInputQueue.Pop(entry))
    {
        if (entry.mParamId == kStepMarkerId)
        {
            mMarkerSeen[inSlot].store(entry.mInstrumentKey, std::memory_order_relaxed);
            continue;
        }
        if (!currentKey)
            currentKey = mController != nullptr ? mController->GetSlotInstrumentKey(inSlot) : 0;
        if (entry.mInstrumentKey != *currentKey)
        {
            Log("message", CLog::kError, " GUI pushed an internal parameter for the wrong instrument");
            continue;
        }
        AppendEnginePackets(DescriptorOf(entry.mParamId, inSlot, inHandler), entry.mValue, 0, ioRecord, inHandler);
    }

    if (queues.mParamInputQueue.IsEmpty())
    {
        const uint32_t slotCount = PlayedSlotCount();
        SlotParamEntry forwarded;
        while (RoomIn(params) > 1 && queues.mSlotParamQueue.Pop(forwarded))
        {
            const uint32_t slot = SlotOf(forwarded.mParamId);
            const ParamDescriptor* desc = nullptr;
            if (slot < slotCount)
            {
                const ParameterDescriptors* descriptors = inHandler.GetParameterDescriptors();
                desc = descriptors != nullptr ? descriptors->FindDescriptor(LocalIdOf(forwarded.mParamId)) : nullptr;
            }
            else
                Log("internal", CLog::kError, "out of range param id ", forwarded.mParamId,
                    ". Deduced slot id :", slot);
            AppendEnginePackets(desc != nullptr ? *desc : ParamDescriptor::GetDefault(), forwarded.mValue,
                                forwarded.mSampleOffset, ioRecord, inHandler);
        }
    }

    // Most blocks bring no host queue; the macro tables' change is taken by the next that does,
    // before its look-ups.
    if (queueCount <= 0)
        return true;

    const ParameterDescriptors* own = inHandler.GetParameterDescriptors();
    const std::optional<uint32_t> firstHelper = own != nullptr ? own->GetFirstMidiCcHelperIndex() : std::nullopt;
    if (mMacroTargets != nullptr && mMacroTargets->TakeTablesChanged())
        mMacroMaps.Clear();

    bool result = true;
    for (int32_t queue = 0; queue < queueCount; ++queue)
        if (!ApplyHostQueue(*inChanges, queue, ioRecord, inSlot, inHandler, firstHelper))
            result = false;
    return result;
}

bool ProcessDataManager::ApplyHostQueue(Steinberg::Vst::IParameterChanges& inChanges, int32_t inQueue,
                                        ProcessDataWithBuffers& ioRecord, uint32_t inSlot, PlugInHandler& inHandler,
                                        std::optional<uint32_t> inFirstHelper)
{
    Steinberg::Vst::IParamValueQueue* queue = inChanges.getParameterData(inQueue);
    if (queue == nullptr)
        return true;
    const int32_t pointCount = queue->getPointCount();
    if (pointCount <= 0)
        return true;
    const ParamId queueId = queue->getParameterId();

    // A MIDI control change the host sent as one of the 2,080 helper parameters: its assignment's
    // target takes the value. Instruments without helpers have no such mapping.
    ParamId id = queueId;
    bool mapped = false;
    CCAssignment assignment;
    int32_t controller = 0;
    int32_t channel = 0;
    if (IsSetUp() && inFirstHelper && queueId >= *inFirstHelper && queueId - *inFirstHelper < kMidiHelperCount)
    {
        const uint32_t k = queueId - *inFirstHelper;
        controller = static_cast<int32_t>(k % kControllersPerChannel);
        channel = static_cast<int32_t>(k / kControllersPerChannel);
        if (mMidiAssignments == nullptr)
            return true;
        assignment = mMidiAssignments->FindAssignmentByCC(controller, channel);
        if (assignment.mTarget == kNoParamId || !assignment.mEnabled || mController->IsMidiAssignmentSuspended())
            return true;
        if (ioRecord.mTransport.mOffline != 0 && (assignment.mTakeoverMode == 1 || assignment.mTakeoverMode == 2))
            assignment.mTakeoverMode = 0;
        id = assignment.mTarget;
        mapped = true;
    }

    // A slot the engine host does not play has no parameters a host was shown (a stale id, or a
    // faulty host): unknown, and dropped before its queue, whose pages were never written ahead.
    if (SlotOf(id) >= PlayedSlotCount() && SlotOf(id) < kSlotCount)
        return false;
    const ParamDescriptor& desc = DescriptorOf(id, inSlot, inHandler);
    if (desc.mName.empty())
    {
        Log("process", CLog::kError, "error paramid unknown");
        return false;
    }
    const int32_t mode = desc.mTransmissionMode.Load();
    if (mode == TransmissionMode::kNotTransmitted)
    {
        if (inSlot != 0 && desc.mProcessorIndex == -1)
            return true;
    }
    else
    {
        if (mPlugInsManager == nullptr || inSlot >= mPlugInsManager->GetSlotCount())
        {
            Log("process", CLog::kError, "invalid processor slot id");
            if (desc.mProcessorIndex != -1)
                return true;
        }
        else if (desc.mProcessorIndex != -1 && mPlugInsManager->GetSlots()[inSlot].mProcessorId != desc.mProcessorIndex)
            return true;
        if (desc.mProcessorParamId.Load() == -1)
        {
            Log("process", CLog::kError, "can't forward parameter ", desc.mName,
                " as it was not connected to a processor param");
            return false;
        }
    }

    const bool slot0Only = desc.mSlot0Only && inSlot != 0 && mode != TransmissionMode::kNotTransmitted;
    const bool macros =
        desc.IsMappingSource() && ((desc.mMacroMappingFlags & MacroMappingFlag::kMapAssignable) != 0 || mapped);
    const bool offPulse = inSlot == 0 && (id == mAllNotesOffId.load(std::memory_order_relaxed) ||
                                          id == mAllSoundsOffId.load(std::memory_order_relaxed));
    MacroReservation reservation;
    for (int32_t point = 0; point < pointCount; ++point)
    {
        int32_t offset = 0;
        Steinberg::Vst::ParamValue raw = 0.0;
        if (queue->getPoint(point, offset, raw) != Steinberg::kResultOk)
        {
            Log("process", CLog::kError, "error when reading event");
            continue;
        }
        auto value = static_cast<float>(raw);

        if (mapped)
        {
            const float range = assignment.mMax - assignment.mMin;
            const float current = mShadows.Get(id).value_or(0.0f);
            // The legacy relative mode names an encoder: its values are steps, relative whether or
            // not the assignment says so.
            const bool legacyRelative = assignment.mTakeoverMode == IMidiAssignments::kLegacyRelativeMode;
            float told = value;
            if (legacyRelative)
                mMidiAssignments->ComputeValueFromCC(IMidiAssignments::kAudioThreadContext, controller, channel,
                                                     assignment.mTakeoverMode, told, value);
            if (assignment.mRelative || legacyRelative)
                value = IMidiAssignments::StepRelative(current, told, assignment.mMin, assignment.mMax);
            else
            {
                float written = current;
                if (!mMidiAssignments->ComputeValueFromCC(IMidiAssignments::kAudioThreadContext, controller, channel,
                                                          assignment.mTakeoverMode, written,
                                                          value * range + assignment.mMin))
                    continue;
                value = written;
            }
        }

        if (offPulse)
        {
            AddParameterPacket(1.0f, ioRecord, id, offset, inSlot, inHandler);
            value = 0.0f;
        }
        if (!slot0Only)
        {
            AddParameterPacket(value, ioRecord, id, offset, inSlot, inHandler);
            UpdateLinkedValues(value, id);
        }
        if (macros && !reservation.mSkip)
            SendMacroTargets(desc, id, value, point, pointCount, offset, reservation, ioRecord, inSlot, inHandler);
    }

    // Positions whose packet could not be made are taken out, so that nothing stale reaches the engine.
    if (reservation.mBase != MacroReservation::kNone)
    {
        ParameterPacketList& params = ioRecord.mParamsIn;
        ParameterPacket* const packets = params.mPackets;
        const auto end =
            std::remove_if(packets + reservation.mBase, packets + params.mCount,
                           [](const ParameterPacket& inPacket) { return inPacket.mParamId == kUnusedParamId; });
        params.mCount = static_cast<uint32_t>(end - packets);
    }
    return true;
}

void ProcessDataManager::SendMacroTargets(const ParamDescriptor& inDesc, ParamId inSource, float inValue,
                                          int32_t inPoint, int32_t inPointCount, int32_t inSampleOffset,
                                          MacroReservation& ioReservation, ProcessDataWithBuffers& ioRecord,
                                          uint32_t inSlot, PlugInHandler& inHandler)
{
    size_t count = mMacroTargets->ComputeTargetValues(inSource, inValue, mShadows, mMacroMaps, mMacroScratch);
    count = std::min(count, mMacroScratch.size());
    // This slot's targets; a target that is not transmitted needs a partner to reach the engine.
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const IMacroTargets::TargetValue target = mMacroScratch[i];
        if (SlotOf(target.mTarget) != inSlot)
            continue;
        const ParamDescriptor& targetDesc = DescriptorOf(target.mTarget, inSlot, inHandler);
        if (targetDesc.mTransmissionMode.Load() == TransmissionMode::kNotTransmitted &&
            targetDesc.mPartnerParamId == -1)
            continue;
        mMacroScratch[kept++] = target;
    }
    if (kept == 0)
        return;

    ParameterPacketList& params = ioRecord.mParamsIn;
    const auto points = static_cast<size_t>(inPointCount);
    if (ioReservation.mBase == MacroReservation::kNone)
    {
        if (RoomIn(params) < kept * points)
        {
            Log("process", CLog::kError, "too many param messages in input, overflow, mappable param ", inDesc.mName,
                " ignored");
            ioReservation.mSkip = true;
            return;
        }
        ioReservation.mBase = params.mCount;
        ioReservation.mTargets = kept;
        std::fill(params.mPackets + params.mCount, params.mPackets + params.mCount + kept * points, ParameterPacket());
        params.mCount += static_cast<uint32_t>(kept * points);
    }
    // Later points fill only the positions reserved at the first.
    kept = std::min(kept, ioReservation.mTargets);
    for (size_t t = 0; t < kept; ++t)
    {
        ParamId target = mMacroScratch[t].mTarget;
        float value = mMacroScratch[t].mValue;
        const ParamDescriptor* targetDesc = &DescriptorOf(target, inSlot, inHandler);
        mShadows.Set(target, value);
        if (targetDesc->mTransmissionMode.Load() == TransmissionMode::kNotTransmitted)
        {
            target = MakeParamIdFromLocal(inSlot, static_cast<ParamId>(targetDesc->mPartnerParamId));
            value = 1.0f - value;
            targetDesc = &DescriptorOf(target, inSlot, inHandler);
        }
        ParameterPacket packet;
        if (inHandler.CreateParameterPacket(*targetDesc, packet, value))
            params.mPackets[ioReservation.mBase + t * points + static_cast<size_t>(inPoint)] =
                ParameterPacket{packet.mParamId, inSampleOffset, packet.mValue};
    }
}

void ProcessDataManager::AddParameterPacket(float inValue, ProcessDataWithBuffers& ioRecord, ParamId inId,
                                            int32_t inSampleOffset, uint32_t inSlot, PlugInHandler& inHandler)
{
    if (mPlugInsManager == nullptr)
        return;
    ParamId id = inId;
    float value = inValue;
    uint32_t slot = SlotOf(id);
    const ParamDescriptor* desc = &ParamDescriptor::GetDefault();
    if (slot < kSlotCount)
        desc = &DescriptorOf(id, inSlot, inHandler);
    else
        Log("internal", CLog::kError, "out of range param id ", id, ". Deduced slot id :", slot);

    // A parameter that is not transmitted reaches the engine through its partner, which takes 1 - v.
    for (int depth = 0; desc->mTransmissionMode.Load() == TransmissionMode::kNotTransmitted; ++depth)
    {
        if (desc->mPartnerParamId == -1 || depth == kMaxLinkDepth)
        {
            if ((desc->mHostFlags & HostFlag::kIsProgramChange) != 0)
                AddParameterPacketOnOutputQueue(inSlot, ParamOutputEntry{inId, 0, value});
            return;
        }
        id = MakeParamIdFromLocal(slot, static_cast<ParamId>(desc->mPartnerParamId));
        value = 1.0f - value;
        desc = &DescriptorOf(id, inSlot, inHandler);
    }

    if (slot != inSlot)
    {
        // The other slot's next set-up sends it; a slot the engine host does not play has none.
        if (slot < PlayedSlotCount())
            mQueues[slot].mSlotParamQueue.Push(SlotParamEntry{id, value, inSampleOffset});
        return;
    }
    ParameterPacket packet;
    if (!inHandler.CreateParameterPacket(*desc, packet, value))
    {
        Log("parameters", CLog::kError, "Failed to CreateParameterPacket for param : ", desc->mName);
        return;
    }
    // Each packet takes the room there is: with one place left, the processor's value still goes.
    ParameterPacketList& params = ioRecord.mParamsIn;
    const auto append = [&](uint32_t inEngineId)
    {
        if (RoomIn(params) == 0)
        {
            Log("process", CLog::kError, "too many param messages in input, overflow, param ", desc->mName, " ignored");
            return false;
        }
        params.mPackets[params.mCount++] = ParameterPacket{inEngineId, inSampleOffset, packet.mValue};
        return true;
    };
    if (append(packet.mParamId))
        if (const std::optional<int32_t> second = desc->GetPreProcessorParamId())
            append(static_cast<uint32_t>(*second));
}

void ProcessDataManager::UpdateLinkedValues(float inValue, ParamId inId)
{
    UpdateLinkedValues(inValue, inId, 0);
}

void ProcessDataManager::UpdateLinkedValues(float inValue, ParamId inId, int inDepth)
{
    mShadows.Set(inId, inValue);
    if (mMacroTargets == nullptr || inDepth == kMaxLinkDepth)
        return;
    const uint32_t slot = SlotOf(inId);
    const ParameterDescriptors* descriptors = SlotDescriptors(slot);
    const ParamDescriptor* desc = descriptors != nullptr ? descriptors->FindDescriptor(LocalIdOf(inId)) : nullptr;
    if (desc == nullptr || !desc->IsMappingSource())
        return;

    if (desc->mNbMappings == 1)
    {
        const std::optional<ParamId> target = mMacroTargets->GetMappedParamTarget(inId);
        if (!target)
            return;
        // A single mapping without a mapped slot passes the value on as it is.
        if (desc->mMappedSlot == -1)
            return UpdateLinkedValues(inValue, *target, inDepth + 1);
        if (SlotOf(*target) < ParamShadowTables::kSlotCount)
            mShadows.Set(*target,
                         std::clamp(mMacroTargets->GetTargetContribution(*target, mShadows) + inValue, 0.0f, 1.0f));
        return;
    }

    if (slot != 0 || desc->mNbMappings <= 4 || mController == nullptr ||
        mController->GetSlotInstrumentKey(0) != kPresetPlayerInstrumentKey)
        return;
    const size_t count = std::min(
        mMacroTargets->ComputeTargetValues(inId, inValue, mShadows, mMacroMaps, mMacroScratch), mMacroScratch.size());
    for (size_t i = 0; i < count; ++i)
    {
        const IMacroTargets::TargetValue& target = mMacroScratch[i];
        const uint32_t targetSlot = SlotOf(target.mTarget);
        if (targetSlot != 1 && targetSlot != 2)
            continue;
        const ParameterDescriptors* targetSet = SlotDescriptors(targetSlot);
        const ParamDescriptor* targetDesc =
            targetSet != nullptr ? targetSet->FindDescriptor(LocalIdOf(target.mTarget)) : nullptr;
        if (targetDesc != nullptr && targetDesc->GetMacroKind() == MacroKind::kMacro)
            mShadows.Set(target.mTarget, target.mValue);
    }
}

} // namespace Velmora::WrapperLib
