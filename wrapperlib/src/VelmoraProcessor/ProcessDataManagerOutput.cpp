// The engine's output: the tear-down of a slot's engine record on the audio thread, and the 20 ms
// drain of the output queues into the controller on the message thread.

#include "VelmoraProcessor/ProcessDataManager.h"

#include "Params/InstrumentTable.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/BenchFloor.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/ProcessDataQueues.h"
#include "VelmoraProcessor/RealtimeLog.h"
#include "basictools/CLog.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;
using Steinberg::Vst::Event;

namespace {

constexpr int32_t kPolyPressureController = Steinberg::Vst::kCtrlPolyPressure;
constexpr float kMidiScale = 1.0f / 127.0f;

// The slot's parameter of an engine parameter id; unknown ids are logged.
bool FindHostId(const ParameterDescriptors& inDescriptors, uint32_t inSlot, uint32_t inEngineId,
                ParamId& outId) noexcept
{
    if (inDescriptors.GetParamIdFromEngineId(inSlot, static_cast<int32_t>(inEngineId), outId))
        return true;
    CLog::GetInstance().LogConcat("parameters", CLog::kError,
                                  "Audio Engine parameter not found on processor (ProcessorParamId =", inEngineId, ")");
    return false;
}

// The host event of an engine MIDI packet; false for kinds the host is not given.
bool MakeHostEvent(const MIDIPacket& inPacket, uint8_t inChannel, Event& outEvent) noexcept
{
    outEvent = Event{};
    outEvent.busIndex = 0;
    outEvent.sampleOffset = inPacket.mSampleOffset;
    outEvent.ppqPosition = 0.0;
    outEvent.flags = 0;
    const uint8_t data1 = inPacket.mData1 & 0x7F;
    const uint8_t data2 = inPacket.mData2 & 0x7F;
    const auto legacy = [&](int32_t inController, uint8_t inValue, uint8_t inValue2)
    {
        outEvent.type = Event::kLegacyMIDICCOutEvent;
        outEvent.midiCCOut.controlNumber = static_cast<Steinberg::uint8>(inController);
        outEvent.midiCCOut.channel = static_cast<Steinberg::int8>(inChannel);
        outEvent.midiCCOut.value = static_cast<Steinberg::int8>(inValue);
        outEvent.midiCCOut.value2 = static_cast<Steinberg::int8>(inValue2);
    };
    switch (inPacket.mStatus & 0xF0)
    {
    case 0x90:
        if (data2 != 0)
        {
            outEvent.type = Event::kNoteOnEvent;
            outEvent.noteOn.channel = inChannel;
            outEvent.noteOn.pitch = data1;
            outEvent.noteOn.velocity = static_cast<float>(data2) * 0.007874016f;
            outEvent.noteOn.tuning = 0.0f;
            outEvent.noteOn.length = 0;
            outEvent.noteOn.noteId = 0;
            return true;
        }
        [[fallthrough]];
    case 0x80:
        outEvent.type = Event::kNoteOffEvent;
        outEvent.noteOff.channel = inChannel;
        outEvent.noteOff.pitch = data1;
        outEvent.noteOff.velocity = static_cast<float>(data2) * kMidiScale;
        outEvent.noteOff.noteId = 0;
        outEvent.noteOff.tuning = 0.0f;
        return true;
    case 0xA0:
        legacy(kPolyPressureController, data1, data2);
        return true;
    case 0xB0:
        legacy(data1, data2, 0);
        return true;
    case 0xD0:
        legacy(Steinberg::Vst::kAfterTouch, data1, 0);
        return true;
    case 0xE0:
        legacy(Steinberg::Vst::kPitchBend, data1, data2);
        return true;
    default:
        return false;
    }
}

} // namespace

bool ProcessDataManager::AddParameterPacketOnOutputQueue(uint32_t inSlot, const ParamOutputEntry& inEntry) noexcept
{
    if (mQueues[inSlot].mParamOutputQueue.Push(inEntry))
        return true;
    mParamOutputDrops[inSlot].Count();
    return false;
}

void ProcessDataManager::PushToOutputMidiManager(const IOutputMidiManager::ParameterEntry& inEntry) noexcept
{
    if (!mOutputMidiManager->PushParameter(inEntry))
        mHardwareOutputDrops.Count();
}

void ProcessDataManager::FreeInputMessages(ProcessDataWithBuffers& ioRecord, uint32_t inSlot) noexcept
{
    MessagePacketList& messages = ioRecord.mMessagesIn;
    for (uint32_t i = 0; i < messages.mCount; ++i)
        if (!mQueues[inSlot].mMessageFreeQueue.Push(messages.mPackets[i]))
            CLog::GetInstance().LogConcat("process", CLog::kError, "message free queue full: a payload is lost");
    messages.mCount = 0;
}

bool ProcessDataManager::TearDownVelmoraProcessData(ProcessDataWithBuffers& ioRecord,
                                                    Steinberg::Vst::ProcessData& inHost, uint32_t inSlot,
                                                    PlugInHandler& inHandler, bool inForward)
{
    RealtimeThreadScope realtime;
    if (inSlot >= kSlotCount)
    {
        CLog::GetInstance().LogConcat("process", CLog::kError, "Wrong slot id in TearDownVelmoraProcessData: ", inSlot);
        return false;
    }
    const ParameterDescriptors* descriptors = inHandler.GetParameterDescriptors();
    if (descriptors == nullptr)
    {
        CLog::GetInstance().LogConcat("process", CLog::kError, "Wrong InstrumentId in TearDownVelmoraProcessData: ",
                                      GetInstrumentInfo(static_cast<uint32_t>(inHandler.GetInstrumentKey())).mName);
        return false;
    }

    // Most blocks bring no message, parameter or note out of the engine: the lists' forwarding,
    // out of line, is not entered for them.
    if (!inForward)
    {
        ioRecord.mMessagesOut.mCount = 0;
        ioRecord.mParamsOut.mCount = 0;
    }
    else
    {
        if (ioRecord.mMessagesOut.mCount != 0)
            ForwardOutputMessages(ioRecord, inSlot, *descriptors);
        if (ioRecord.mParamsOut.mCount != 0 && !mParamOutputOverflow[inSlot].load(std::memory_order_acquire))
            ForwardOutputParameters(ioRecord, inSlot, inHandler, *descriptors);
    }
    HandBackInputMessages(ioRecord, inSlot);
    if (inForward)
        ForwardFeedback(ioRecord, inSlot);
    if constexpr (kFloorCutsMidi)
        return true;
    SendMidiToHost(ioRecord, inHost, inSlot);
    const auto countOf = [](const MIDIPacketList& inList) { return inList.mPackets != nullptr ? inList.mCount : 0; };
    if ((inForward || inSlot == 0) && (countOf(ioRecord.mMidiOut) != 0 || countOf(ioRecord.mMidiIn) != 0))
        PublishNoteStates(ioRecord, inSlot, *descriptors);
    if (mOutputMidiManager != nullptr && mOutputMidiManager->HasQueuedOutput())
        mOutputMidiManager->WakeSender();
    return true;
}

[[gnu::noinline]] void ProcessDataManager::ForwardOutputMessages(ProcessDataWithBuffers& ioRecord, uint32_t inSlot,
                                                                 const ParameterDescriptors& inDescriptors)
{
    SlotQueues& queues = mQueues[inSlot];
    MessagePacketList& messages = ioRecord.mMessagesOut;
    uint32_t count = messages.mPackets != nullptr ? messages.mCount : 0;
    if (count > ProcessDataWithBuffers::kMessagesOutPerBlock)
    {
        CLog::GetInstance().LogConcat("process", CLog::kError, "overflow too many output messages");
        count = ProcessDataWithBuffers::kMessagesOutPerBlock;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const MessagePacket& message = messages.mPackets[i];
        ParamId hostId = 0;
        if (!FindHostId(inDescriptors, inSlot, message.mParamId, hostId))
            continue;
        const ParamDescriptor* desc = inDescriptors.FindDescriptor(LocalIdOf(hostId));
        // A payload is placed only once a cell waits for it: nothing is placed and then lost.
        if (queues.mMessageOutputQueue.IsFull())
            continue;
        const auto size = static_cast<size_t>(message.mSize);
        MessagePacket packet;
        packet.mParamId = hostId;
        packet.mSize = message.mSize;
        std::byte* payload = queues.mPayloadRing.Allocate(size);
        packet.mInArena = payload != nullptr;
        if (payload == nullptr)
        {
            if (desc != nullptr && desc->mCanLoseMessages)
                continue;
            std::byte* block = nullptr;
            if (size > kLargePayloadBlockSize || !queues.mFreeLargeBlocks.Pop(block))
            {
                queues.mDroppedOutputMessages.Count();
                continue;
            }
            payload = block;
        }
        if (size > 0 && message.mData != nullptr)
            std::memcpy(payload, message.mData, size);
        packet.mData = payload;
        queues.mMessageOutputQueue.Push(packet);
    }
    messages.mCount = 0;
}

[[gnu::noinline]] void ProcessDataManager::ForwardOutputParameters(ProcessDataWithBuffers& ioRecord, uint32_t inSlot,
                                                                   const PlugInHandler& inHandler,
                                                                   const ParameterDescriptors& inDescriptors)
{
    const ParameterPacketList& params = ioRecord.mParamsOut;
    for (uint32_t i = 0; params.mPackets != nullptr && i < params.mCount; ++i)
    {
        const ParameterPacket& packet = params.mPackets[i];
        ParamId hostId = 0;
        if (!FindHostId(inDescriptors, inSlot, packet.mParamId, hostId))
            continue;
        const ParamDescriptor* found = inDescriptors.FindDescriptor(LocalIdOf(hostId));
        const ParamDescriptor& desc = found != nullptr ? *found : ParamDescriptor::GetDefault();
        const int32_t mode = desc.mTransmissionMode.Load();
        int32_t valueCount = 0;
        if (mode == TransmissionMode::kPreProcessor)
            valueCount = inHandler.GetPreProcessorValueCount(packet.mParamId);
        else if (!inHandler.AreAllParamsContinuous())
        {
            const PlugInHandler::ParamInfoMap& infos = inHandler.GetParamInfoMap(mode);
            if (const auto info = infos.find(packet.mParamId); info != infos.end())
                valueCount = info->second.mValueNumber;
        }
        const float value = ScaleIProcessorValueToParam(desc, valueCount, packet.mValue);
        if (!AddParameterPacketOnOutputQueue(inSlot, ParamOutputEntry{hostId, packet.mSampleOffset, value}))
        {
            mParamOutputOverflow[inSlot].store(true, std::memory_order_release);
            break;
        }
        if (mOutputMidiManager != nullptr && (desc.mBehaviourFlags & BehaviourFlag::kRealtimeMidi) != 0)
            PushToOutputMidiManager(IOutputMidiManager::ParameterEntry{hostId, packet.mSampleOffset, value, 0});
    }
    ioRecord.mParamsOut.mCount = 0;
}

void ProcessDataManager::ForwardFeedback(const ProcessDataWithBuffers& ioRecord, uint32_t inSlot)
{
    SlotQueues& queues = mQueues[inSlot];
    const size_t count = queues.mFeedbackCount.load(std::memory_order_acquire);
    if (ioRecord.mNumFeedbackStreams > count)
    {
        CLog::GetInstance().LogConcat("param", CLog::kError, "Too many feedback streams in the engine");
        return;
    }
    if (ioRecord.mFeedbackStreams == nullptr)
        return;
    for (uint32_t stream = 0; stream < ioRecord.mNumFeedbackStreams; ++stream)
        if (const float* samples = ioRecord.mFeedbackStreams[stream])
            queues.mFeedback[stream].Push(samples, ioRecord.mNumSamples);
}

void ProcessDataManager::SendMidiToHost(ProcessDataWithBuffers& ioRecord, Steinberg::Vst::ProcessData& inHost,
                                        uint32_t inSlot)
{
    const uint32_t hostMode = mHostMidiOutMode.load(std::memory_order_relaxed);
    if (inHost.outputEvents == nullptr || !mHostMidiOutEnabled.load(std::memory_order_relaxed) || hostMode == 0)
        return;
    OnMidiOutput(inSlot, ioRecord, inHost);
    const uint32_t slotMode = mSlotMidiOutMode[inSlot].load(std::memory_order_relaxed);
    if (hostMode == 3 || (hostMode == 1 && inSlot != 0) || slotMode == 2)
        return;
    const MIDIPacketList& source = slotMode == 0 || hostMode == 1 ? ioRecord.mMidiIn : ioRecord.mMidiOut;
    uint16_t channelOverride = mHostMidiOutChannel.load(std::memory_order_relaxed);
    if (inSlot != 0)
        if (const uint16_t own = mSlotMidiOutChannel[inSlot].load(std::memory_order_relaxed); (own >> 8) != 0)
            channelOverride = own;
    const bool overrideChannel = (channelOverride >> 8) != 0;
    for (uint32_t i = 0; source.mPackets != nullptr && i < source.mCount; ++i)
    {
        const MIDIPacket& packet = source.mPackets[i];
        const auto channel = static_cast<uint8_t>(overrideChannel ? (channelOverride & 0x0F) : (packet.mStatus & 0x0F));
        Event event;
        if (MakeHostEvent(packet, channel, event))
            inHost.outputEvents->addEvent(event);
    }
}

[[gnu::noinline]] void ProcessDataManager::PublishNoteStates(ProcessDataWithBuffers& ioRecord, uint32_t inSlot,
                                                             const ParameterDescriptors& inDescriptors)
{
    const ParamId firstNoteState = mFirstNoteStateId.load(std::memory_order_relaxed);
    const ParamId noteBase = mNoteBaseId[inSlot].load(std::memory_order_relaxed);
    if (firstNoteState == kNoParamId || noteBase == kNoParamId)
        return;
    const auto countOf = [](const MIDIPacketList& inList) { return inList.mPackets != nullptr ? inList.mCount : 0; };
    if (countOf(ioRecord.mMidiOut) == 0 && countOf(ioRecord.mMidiIn) == 0)
        return;
    // The notes met this block, one bit each: only their states are published.
    std::array<uint64_t, 2> touched{};
    const bool toManager = mOutputMidiManager != nullptr && mOutputMidiManager->IsEnabled();

    const auto scan = [&](const MIDIPacketList& inList)
    {
        for (uint32_t i = 0; inList.mPackets != nullptr && i < inList.mCount; ++i)
        {
            const MIDIPacket& packet = inList.mPackets[i];
            const uint8_t note = packet.mData1 & 0x7F;
            const auto channel = static_cast<uint8_t>(packet.mStatus & 0x0F);
            if (IsNotePacket(packet))
            {
                const bool on = IsNoteOnPacket(packet);
                touched[note / 64] |= uint64_t{1} << (note % 64);
                NoteState& state = mNoteStates[note];
                state = NoteState{noteBase + note, 0, on ? static_cast<float>(packet.mData2 & 0x7F) * kMidiScale : 0.0f,
                                  channel};
                if (!toManager)
                    continue;
                PushToOutputMidiManager(IOutputMidiManager::ParameterEntry{state.mParamId, 0, state.mValue, note});
                if (mOutputMidiManager->GetState() == IOutputMidiManager::kShowsNotes)
                    mOutputMidiManager->ShowNote(note, on ? static_cast<uint8_t>(packet.mData2 & 0x7F) : 0, on, inSlot,
                                                 channel);
            }
            else if ((packet.mStatus & 0xF0) == 0xA0 && toManager)
            {
                if (!mPolyPressureResolved)
                {
                    if (const std::optional<ParamId> local =
                            inDescriptors.FindMidiControllerParam(kPolyPressureController))
                        mPolyPressureParamId = MakeParamIdFromLocal(inSlot, *local);
                    mPolyPressureResolved = true;
                }
                if (mPolyPressureParamId != kNoParamId)
                    PushToOutputMidiManager(IOutputMidiManager::ParameterEntry{
                        mPolyPressureParamId, 0, static_cast<float>(packet.mData2 & 0x7F) * kMidiScale, note});
            }
        }
    };
    scan(ioRecord.mMidiOut);
    scan(ioRecord.mMidiIn);

    for (uint32_t word = 0; word < touched.size(); ++word)
        for (uint64_t bits = touched[word]; bits != 0; bits &= bits - 1)
        {
            const auto note = static_cast<uint32_t>(word * 64 + static_cast<uint32_t>(std::countr_zero(bits)));
            const NoteState& state = mNoteStates[note];
            AddParameterPacketOnOutputQueue(inSlot, ParamOutputEntry{state.mParamId, 0, state.mValue});
            if (inSlot != 0)
                AddParameterPacketOnOutputQueue(inSlot, ParamOutputEntry{firstNoteState + note, 0, state.mValue});
        }
}

// --- the 20 ms drain ----------------------------------------------------------------------------

void ProcessDataManager::timerCallback()
{
    CLog& log = CLog::GetInstance();
    DrainRealtimeLog();
    if (!IsSetUp())
        log.LogConcat("message", CLog::kError, "you need to call setup first");
    log.LogConcat("message", CLog::kDebug, "run ProcessDataManager::timerCallback");
    if (mController != nullptr)
        for (uint32_t slot = 0; slot < ParamShadowTables::kSlotCount; ++slot)
        {
            try
            {
                DrainSlot(slot);
            }
            catch (const std::exception& inError)
            {
                log.LogWithLocation("message", CLog::kError, __FILE__, __LINE__, __func__,
                                    "ProcessDataManager::timerCallback working quit unexpectedly", " (", inError.what(),
                                    ")");
            }
            catch (...)
            {
                log.LogWithLocation("message", CLog::kError, __FILE__, __LINE__, __func__,
                                    "ProcessDataManager::timerCallback working quit unexpectedly");
            }
            ReportDroppedOutput(slot, false);
            ReportParamOutputDrops(slot, false);
        }
    ReportHardwareOutputDrops(false);
    if (IsSetUp() && mController != nullptr)
        mController->UpdateFromEngineOutputs();
}

void ProcessDataManager::DrainSlot(uint32_t inSlot)
{
    SlotQueues& queues = mQueues[inSlot];
    FreeConsumedMessages(inSlot, kMaxFreedPerTick);

    const bool setUp = IsSetUp();
    size_t taken = 0;
    MessagePacket packet;
    while (taken < kMaxDrainedPerTick && queues.mMessageOutputQueue.Pop(packet))
    {
        ++taken;
        if (packet.mInArena)
            queues.mPayloadRing.CheckNext(packet);
        if (!setUp)
        {
            ReleaseOutputPayload(inSlot, packet);
            break;
        }
        // Released whatever the controller does with it: a payload left behind would stop the ring.
        try
        {
            mController->SetParamValue(ChangeSource::kEngine, packet.mParamId,
                                       ParamValue(packet.mData, static_cast<size_t>(packet.mSize)));
        }
        catch (...)
        {
            ReleaseOutputPayload(inSlot, packet);
            throw;
        }
        ReleaseOutputPayload(inSlot, packet);
    }
    if (taken > kMaxDrainedPerTick - 2)
        CLog::GetInstance().LogConditionFailure("message", "nb_messages_max >= 0", __FILE__, __LINE__,
                                                SourceFileName(__FILE__), ":", __LINE__, " [", __func__, "] ",
                                                "too many messages pushed on mMessageOutputQueue by audioengine");

    ParamOutputEntry entry;
    for (size_t i = 0; i < kMaxDrainedPerTick && setUp && queues.mParamOutputQueue.Pop(entry); ++i)
        mController->SetParamValue(ChangeSource::kEngine, entry.mParamId, ParamValue(entry.mValue));
    mParamOutputOverflow[inSlot].store(false, std::memory_order_release);
}

void ProcessDataManager::ReportParamOutputDrops(uint32_t inSlot, bool inRunEnds)
{
    // The values are the engine's news for the editor (notes, levels), later ones following: what a
    // busy host misses, not a fault.
    if (const uint64_t run = mParamOutputDrops[inSlot].TakeEndedRun(inRunEnds); run != 0)
        CLog::GetInstance().LogWithLocation("parameters", CLog::kNotice, __FILE__, __LINE__,
                                            "AddParameterPacketOnOutputQueue",
                                            "No more space available in the parameter output queue", ": ", run,
                                            " value(s) of slot ", inSlot, " dropped before the queue was drained");
}

void ProcessDataManager::ReportHardwareOutputDrops(bool inRunEnds)
{
    // The hardware controller's display follows the later values as well.
    if (const uint64_t run = mHardwareOutputDrops.TakeEndedRun(inRunEnds); run != 0)
        CLog::GetInstance().LogConcat("parameters", CLog::kNotice,
                                      "No more space available in the parameter outputqueue", ": ", run,
                                      " value(s) for the hardware controller dropped");
}

void ProcessDataManager::ReportDroppedOutput(uint32_t inSlot, bool inRunEnds)
{
    if (const uint64_t run = mQueues[inSlot].mDroppedOutputMessages.TakeEndedRun(inRunEnds); run != 0)
        CLog::GetInstance().LogConcat("message", CLog::kError, "output messages of slot ", inSlot, " lost: ", run,
                                      " found no room for their payload");
}

} // namespace Velmora::WrapperLib
