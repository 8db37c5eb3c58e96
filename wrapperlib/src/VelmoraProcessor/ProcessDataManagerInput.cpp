// The host's input into one slot's engine record: the block set-up, the audio buses, and the MIDI
// from the deferred and interface queues and the host's events. Audio thread.

#include "VelmoraProcessor/ProcessDataManager.h"

#include "VelmoraProcessor/BenchFloor.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataQueues.h"
#include "VelmoraProcessor/RealtimeLog.h"
#include "basictools/AlwaysInline.h"
#include "basictools/CLog.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"

#include <algorithm>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;
using Steinberg::Vst::AudioBusBuffers;
using Steinberg::Vst::Event;

namespace {

constexpr std::string_view kConversionName = "SteinbergToVelmoraMIDIPacket";

uint8_t ToMidiByte(float inValue) noexcept
{
    return static_cast<uint8_t>(std::clamp(static_cast<int>(inValue * 127.0f), 0, 127));
}

// Copies up to two channel pointers of a bus into the record's array.
void CopyChannels(float** outChannels, const AudioBusBuffers& inBus, uint32_t inCount) noexcept
{
    for (uint32_t channel = 0; channel < inCount; ++channel)
        outChannels[channel] = inBus.channelBuffers32[channel];
}

// SetUpAudio's work, taken in line by the block set-up: at short blocks a call of its own costs
// about as much as the mapping.
VELMORA_ALWAYS_INLINE void MapAudioBuses(const Steinberg::Vst::ProcessData& inHost, ProcessDataWithBuffers& ioRecord,
                                         PlugInHandler& inHandler)
{
    ioRecord.mNumSamples = static_cast<uint32_t>(std::max(inHost.numSamples, 0));
    const bool hasOutput = inHost.numOutputs > 0 && inHost.outputs != nullptr;
    ioRecord.mNumOutputs = hasOutput ? static_cast<uint32_t>(std::max(inHost.outputs[0].numChannels, 0)) : 0;

    const AudioBusBuffers* inputBus = nullptr;
    const AudioBusBuffers* sideChainBus = nullptr;
    if (inHost.numInputs > 0 && inHost.inputs != nullptr)
    {
        if (ioRecord.mNumAuxChannels > 0 && ioRecord.mNumInputs == 0)
            sideChainBus = &inHost.inputs[0];
        else if (inHandler.GetInfo().mVersion != 0)
        {
            inputBus = &inHost.inputs[0];
            if (inHost.numInputs > 1)
                sideChainBus = &inHost.inputs[1];
        }
    }
    if (inputBus == nullptr)
        ioRecord.mNumInputs = 0;
    if (sideChainBus == nullptr)
        ioRecord.mNumAuxChannels = 0;

    PlugInHandler::LayoutNotice& notice = inHandler.GetLayoutNotice();
    constexpr uint32_t kNone = PlugInHandler::LayoutNotice::kNone;
    // An unsupported channel count is logged when it first comes, not again while it stays.
    const auto LogLayoutOnce = [](uint32_t& ioLast, uint32_t inUnsupported, const char* inText)
    {
        if (inUnsupported != kNone && inUnsupported != ioLast)
            CLog::GetInstance().LogConcat("process", CLog::kInfo, inText, inUnsupported);
        ioLast = inUnsupported;
    };
    if (!hasOutput)
    {
        if (!notice.mNoOutputBus)
            CLog::GetInstance().LogConcat("process", CLog::kInfo, "no output bus ...");
        notice.mNoOutputBus = true;
    }
    else
    {
        notice.mNoOutputBus = false;
        const uint32_t inputs = ioRecord.mNumInputs;
        uint32_t unsupportedInputs = kNone;
        if (inputs == 0)
            ioRecord.mInputs = nullptr;
        else if (inputs <= 2)
        {
            if (inputBus->numChannels < static_cast<int32_t>(inputs) || inputBus->channelBuffers32 == nullptr ||
                inputBus->channelBuffers32[0] == nullptr)
            {
                ioRecord.mNumInputs = 0;
                ioRecord.mInputs = nullptr;
            }
            else
                CopyChannels(ioRecord.mInputs, *inputBus, inputs);
        }
        else
            unsupportedInputs = inputs;
        LogLayoutOnce(notice.mInputs, unsupportedInputs, "nb of channels not supported: ");

        const uint32_t outputs = ioRecord.mNumOutputs;
        const AudioBusBuffers& outputBus = inHost.outputs[0];
        uint32_t unsupportedOutputs = kNone;
        if (outputs == 1 || outputs == 2)
        {
            // A bus without its channel array turns the outputs off: the record would otherwise keep
            // the last block's pointers, and the engine write into buffers the host no longer gave it.
            if (outputBus.channelBuffers32 == nullptr)
            {
                ioRecord.mNumOutputs = 0;
                ioRecord.mOutputs = nullptr;
            }
            else
                CopyChannels(ioRecord.mOutputs, outputBus, outputs);
        }
        else
            unsupportedOutputs = outputs;
        LogLayoutOnce(notice.mOutputs, unsupportedOutputs, "nb of channels not supported: ");

        const uint32_t sideChains = ioRecord.mNumAuxChannels;
        uint32_t unsupportedSideChains = kNone;
        if (sideChains == 0)
            ioRecord.mAuxInputs = nullptr;
        else if (sideChains > 2)
            unsupportedSideChains = sideChains;
        else if (sideChainBus->numChannels < static_cast<int32_t>(sideChains) ||
                 sideChainBus->channelBuffers32 == nullptr || sideChainBus->channelBuffers32[0] == nullptr)
        {
            ioRecord.mNumAuxChannels = 0;
            ioRecord.mAuxInputs = nullptr;
        }
        else
            CopyChannels(ioRecord.mAuxInputs, *sideChainBus, sideChains);
        LogLayoutOnce(notice.mSideChains, unsupportedSideChains, "nb of aux channels not supported: ");
    }

    const uint32_t streams = inHandler.GetInfo().mFeedbackStreamNumber;
    ioRecord.mNumFeedbackStreams = streams;
    if (streams != 0)
        ioRecord.mFeedbackStreams = const_cast<float**>(inHandler.GetFeedbackBuffers().data());
}

} // namespace

bool ProcessDataManager::SetUpVelmoraProcessData(Steinberg::Vst::ProcessData& inHost, ProcessDataWithBuffers& ioRecord,
                                                 uint32_t inSlot, PlugInHandler& inHandler, bool inWithParams,
                                                 bool inWithHostChanges)
{
    RealtimeThreadScope realtime;
    if (!IsSetUp())
        CLog::GetInstance().LogConcat("message", CLog::kError, "you need to call setup first");
    if (inSlot >= kSlotCount)
    {
        CLog::GetInstance().LogConcat(
            "process", CLog::kError,
            "This function be called from the audio thread, OR the audio thread ID is wrong which means another "
            "functions has been called from the wrong thread");
        return false;
    }
    // Messages a tear-down never handed back are freed, not forgotten.
    EmptyRecordLists(ioRecord, inSlot);

    MapAudioBuses(inHost, ioRecord, inHandler);
    Steinberg::Vst::IParameterChanges* const changes = inWithHostChanges ? inHost.inputParameterChanges : nullptr;
    const bool result =
        inWithParams && !kFloorCutsParameters ? SetUpParams(changes, ioRecord, inSlot, inHandler) : true;

    ioRecord.mMidiOut.mCount = 0;
    UseSlotMidiOutputs(ioRecord, ioRecord.mNumSlotMidiOuts);
    return result;
}

void ProcessDataManager::SetUpAudio(const Steinberg::Vst::ProcessData& inHost, ProcessDataWithBuffers& ioRecord,
                                    PlugInHandler& inHandler)
{
    MapAudioBuses(inHost, ioRecord, inHandler);
}

void ProcessDataManager::EmptyRecordLists(ProcessDataWithBuffers& ioRecord, uint32_t inSlot) noexcept
{
    HandBackInputMessages(ioRecord, inSlot);
    ioRecord.mMidiIn.mCount = 0;
    ioRecord.mMidiOut.mCount = 0;
    ioRecord.mParamsIn.mCount = 0;
    ioRecord.mParamsOut.mCount = 0;
    ioRecord.mMessagesOut.mCount = 0;
}

void ProcessDataManager::SetUpMidi(Steinberg::Vst::ProcessData& inHost, ProcessDataWithBuffers& ioRecord,
                                   uint32_t inSlot, PlugInHandler& inHandler, int32_t& ioTransitionCode)
{
    RealtimeThreadScope realtime;
    if (inSlot >= kSlotCount)
        return;
    // While an engine step waits, the slot's events wait with it: a note played meanwhile is for
    // the new sound, and the step's all-sounds-off would cut it.
    if (IsHoldingEvents(inSlot))
    {
        DeferHostEvents(inHost, inSlot);
        return;
    }
    SlotQueues& queues = mQueues[inSlot];
    MIDIPacket packet;
    while (ioTransitionCode != 2 && queues.mDeferredMidiQueue.Pop(packet))
        AddMidiPacketToEngine(inSlot, inHandler, ioRecord, packet, ioTransitionCode, true, false);
    OnMidiInput(inSlot, inHandler, inHost, ioRecord, ioTransitionCode);
    while (ioTransitionCode != 2 && queues.mMidiInputQueue.Pop(packet))
        AddMidiPacketToEngine(inSlot, inHandler, ioRecord, packet, ioTransitionCode, true, false);
    // Most blocks bring no event: the conversion is not entered for them.
    if (inHost.inputEvents != nullptr)
        if (const int32_t count = inHost.inputEvents->getEventCount(); count > 0)
            ConvertHostEvents(*inHost.inputEvents, count, &ioRecord, inSlot, &inHandler, ioTransitionCode);
}

uint32_t ProcessDataManager::SelectedMidiChannel() const noexcept
{
    const ParamId id = mMidiChannelId.load(std::memory_order_relaxed);
    if (id == kNoParamId || mController == nullptr)
        return 0;
    const std::optional<float> value = mController->GetInternalParamValue(id);
    if (!value)
        return mLastMidiChannel.load(std::memory_order_relaxed);
    const auto channel = static_cast<uint32_t>(std::clamp(*value, 0.0f, 1.0f) * 16.0f);
    mLastMidiChannel.store(channel, std::memory_order_relaxed);
    return channel;
}

void ProcessDataManager::DeferHostEvents(Steinberg::Vst::ProcessData& inHost, uint32_t inSlot)
{
    RealtimeThreadScope realtime;
    if (inSlot >= kSlotCount || inHost.inputEvents == nullptr)
        return;
    if (const int32_t count = inHost.inputEvents->getEventCount(); count > 0)
    {
        int32_t code = 2;
        ConvertHostEvents(*inHost.inputEvents, count, nullptr, inSlot, nullptr, code);
    }
}

void ProcessDataManager::DropSlotMidi(uint32_t inSlot) noexcept
{
    if (inSlot >= kSlotCount)
        return;
    // The audio thread is the consumer of both queues: emptying them is its own read.
    mQueues[inSlot].mMidiInputQueue.Reset();
    mQueues[inSlot].mDeferredMidiQueue.Reset();
}

void ProcessDataManager::DeferPacket(uint32_t inSlot, const MIDIPacket& inPacket) noexcept
{
    MIDIPacket deferred = inPacket;
    deferred.mSampleOffset = 0;
    mQueues[inSlot].mDeferredMidiQueue.Push(deferred);
}

void ProcessDataManager::ConvertHostEvents(Steinberg::Vst::IEventList& inEvents, int32_t inCount,
                                           ProcessDataWithBuffers* ioRecord, uint32_t inSlot, PlugInHandler* inHandler,
                                           int32_t& ioTransitionCode)
{
    int32_t count = inCount;
    const uint32_t held = ioRecord != nullptr ? ioRecord->mMidiIn.mCount : 0;
    const uint32_t room =
        ProcessDataWithBuffers::kMidiInCapacity - std::min(held, ProcessDataWithBuffers::kMidiInCapacity);
    if (count > static_cast<int32_t>(room))
    {
        CLog::GetInstance().LogConcat("process", CLog::kError,
                                      "too many midi messages in input, overflow, some message are ignored");
        count = static_cast<int32_t>(room);
    }
    // The controller is asked only when there is an event to filter.
    const uint32_t selected = count > 0 ? SelectedMidiChannel() : 0;
    for (int32_t index = 0; index < count; ++index)
    {
        Event event{};
        if (inEvents.getEvent(index, event) != Steinberg::kResultOk)
        {
            CLog::GetInstance().LogConcat("process", CLog::kError, "error when reading event");
            continue;
        }
        MIDIPacket packet;
        packet.mSampleOffset = event.sampleOffset;
        packet.mSize = 3;
        // A note or pressure event as the packet of its kind, logged with its text.
        const auto convert = [&](uint8_t inKind, int16_t inChannel, int16_t inPitch, uint8_t inData2, int inLine,
                                 std::string_view inText)
        {
            packet.mStatus = static_cast<uint8_t>(inKind | (inChannel & 0x0F));
            packet.mData1 = static_cast<uint8_t>(inPitch & 0x7F);
            packet.mData2 = inData2;
            CLog::GetInstance().LogWithLocation("midi", CLog::kNotice, __FILE__, inLine, kConversionName, inText,
                                                inPitch, " vel ", static_cast<int>(inData2));
        };
        switch (event.type)
        {
        case Event::kNoteOnEvent:
            // A note-on of velocity 0 would be taken for a note-off.
            convert(0x90, event.noteOn.channel, event.noteOn.pitch,
                    std::max<uint8_t>(ToMidiByte(event.noteOn.velocity), 1), __LINE__, " send note ON ");
            break;
        case Event::kNoteOffEvent:
            convert(0x80, event.noteOff.channel, event.noteOff.pitch, ToMidiByte(event.noteOff.velocity), __LINE__,
                    " send note OFF ");
            break;
        case Event::kPolyPressureEvent:
            convert(0xA0, event.polyPressure.channel, event.polyPressure.pitch, ToMidiByte(event.polyPressure.pressure),
                    __LINE__, " send PolyPressure ");
            break;
        case Event::kDataEvent:
        {
            const auto& data = event.data;
            const uint8_t first = data.bytes != nullptr && data.size > 0 ? data.bytes[0] : 0;
            std::string_view text = "send data event not implemented";
            if (first >= 0xA0 && first < 0xF0)
            {
                switch (first & 0xF0)
                {
                case 0xA0:
                    text = "Receive Polyphonic aftertouch event : ignored";
                    break;
                case 0xB0:
                    text = "Receive CC event : ignored";
                    break;
                case 0xC0:
                    text = "Receive Program change event : already processed in processor";
                    break;
                case 0xD0:
                    text = "Receive Channel Aftertouch event : ignored";
                    break;
                default:
                    text = "Receive Pitchbend event : ignored";
                    break;
                }
            }
            else if (data.type == Steinberg::Vst::DataEvent::kMidiSysEx || first >= 0xF0)
                text = "Receive Sysex Data : ignored";
            CLog::GetInstance().LogConcat("midi", CLog::kNotice, text);
            continue;
        }
        default:
            CLog::GetInstance().LogConcat("midi", CLog::kInfo,
                                          "This case is not handled here, steinberg event type is ", event.type);
            continue;
        }

        const uint32_t channel = packet.mStatus & 0x0F;
        CLog::GetInstance().LogConcat("midi", CLog::kInfo, "Note on channel ", channel,
                                      " - selected channel = ", selected);
        // A note that sounds is released whatever the channel chosen since its note-on.
        if (selected != 0 && channel != selected - 1 && !ReleasesHeldNote(inSlot, packet))
            continue;
        if (inHandler == nullptr || ioRecord == nullptr)
            DeferPacket(inSlot, packet);
        else
            AddMidiPacketToEngine(inSlot, *inHandler, *ioRecord, packet, ioTransitionCode, true, false);
    }
}

bool ProcessDataManager::ReleasesHeldNote(uint32_t inSlot, const MIDIPacket& inPacket) const noexcept
{
    return inSlot < kSlotCount && IsNoteOffPacket(inPacket) && IsNoteHeld(mHeldNotes[inSlot], inPacket.mData1);
}

bool ProcessDataManager::AddMidiPacketToEngine(uint32_t inSlot, PlugInHandler& inHandler,
                                               ProcessDataWithBuffers& ioRecord, const MIDIPacket& inPacket,
                                               int32_t& ioTransitionCode, bool inDefer, bool inFlag)
{
    if (inSlot >= kSlotCount)
        return false;
    if (inDefer && ioTransitionCode == 2)
    {
        DeferPacket(inSlot, inPacket);
        return false;
    }

    const bool noteOn = IsNoteOnPacket(inPacket);
    bool keep = true;
    if (IsNotePacket(inPacket))
        FollowHeldNote(mHeldNotes[inSlot], mHeldNoteCount[inSlot], inPacket);
    else
    {
        const uint32_t firstWord = static_cast<uint32_t>(inPacket.mStatus) |
                                   (static_cast<uint32_t>(inPacket.mData1) << 8) |
                                   (static_cast<uint32_t>(inPacket.mData2) << 16);
        keep = AcceptMidiPacket(inSlot, inHandler, ioRecord, firstWord, inPacket.mSampleOffset, inFlag);
    }

    const bool hasInstrument = mController != nullptr && mController->GetSlotInstrumentKey(inSlot) != 0;
    const bool inTransition = mPlugInsManager != nullptr && mPlugInsManager->GetTransitionKind() != 0;
    if (inSlot == 0 || hasInstrument || inTransition)
    {
        MIDIPacketList& midi = ioRecord.mMidiIn;
        if (keep && !(noteOn && ioTransitionCode == 1) && midi.mCount < ProcessDataWithBuffers::kMidiInCapacity)
            midi.mPackets[midi.mCount++] = inPacket;
        if (inDefer && noteOn && ioTransitionCode == 1)
        {
            DeferPacket(inSlot, inPacket);
            ioTransitionCode = 2;
        }
    }
    return noteOn;
}

} // namespace Velmora::WrapperLib
