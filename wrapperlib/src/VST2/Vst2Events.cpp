#include "VST2/Vst2Events.h"

#include <algorithm>
#include <cstddef>

namespace Velmora::WrapperLib::Vst2 {

using namespace Steinberg;

tresult FixedEventList::getEvent(int32 inIndex, Vst::Event& outEvent)
{
    if (inIndex < 0 || inIndex >= mCount)
        return kInvalidArgument;
    outEvent = mEvents[static_cast<size_t>(inIndex)];
    return kResultOk;
}

tresult FixedEventList::addEvent(Vst::Event& inEvent)
{
    if (mCount >= kCapacity)
        return kResultFalse;
    mEvents[static_cast<size_t>(mCount++)] = inEvent;
    return kResultOk;
}

tresult FixedParamQueue::getPoint(int32 inIndex, int32& outOffset, Vst::ParamValue& outValue)
{
    if (inIndex < 0 || inIndex >= mCount)
        return kInvalidArgument;
    outOffset = mPoints[static_cast<size_t>(inIndex)].offset;
    outValue = mPoints[static_cast<size_t>(inIndex)].value;
    return kResultOk;
}

tresult FixedParamQueue::addPoint(int32 inOffset, Vst::ParamValue inValue, int32& outIndex)
{
    if (mCount > 0 && (mCount == kCapacity || mPoints[static_cast<size_t>(mCount - 1)].offset >= inOffset))
    {
        // Points stay in offset order: a late or crowded point updates the last one.
        Point& last = mPoints[static_cast<size_t>(mCount - 1)];
        last.value = inValue;
        outIndex = mCount - 1;
        return kResultOk;
    }
    mPoints[static_cast<size_t>(mCount)] = {inOffset, inValue};
    outIndex = mCount++;
    return kResultOk;
}

Vst::IParamValueQueue* FixedParameterChanges::getParameterData(int32 inIndex)
{
    return inIndex >= 0 && inIndex < mCount ? &mQueues[static_cast<size_t>(inIndex)] : nullptr;
}

Vst::IParamValueQueue* FixedParameterChanges::addParameterData(const Vst::ParamID& inId, int32& outIndex)
{
    for (int32 i = 0; i < mCount; ++i)
        if (mQueues[static_cast<size_t>(i)].getParameterId() == inId)
        {
            outIndex = i;
            return &mQueues[static_cast<size_t>(i)];
        }
    if (mCount == kCapacity)
        return nullptr;
    outIndex = mCount;
    FixedParamQueue& queue = mQueues[static_cast<size_t>(mCount++)];
    queue.Reset(inId);
    return &queue;
}

void FixedParameterChanges::Add(Vst::ParamID inId, int32_t inOffset, double inValue) noexcept
{
    int32 index = 0;
    if (Vst::IParamValueQueue* queue = addParameterData(inId, index))
        queue->addPoint(inOffset, inValue, index);
}

namespace {

void AddController(Vst::IMidiMapping* inMapping, int16 inChannel, Vst::CtrlNumber inController, int32_t inOffset,
                   double inValue, FixedParameterChanges& outChanges) noexcept
{
    Vst::ParamID id = 0;
    if (inMapping && inMapping->getMidiControllerAssignment(0, inChannel, inController, id) == kResultOk)
        outChanges.Add(id, inOffset, inValue);
}

} // namespace

void ConvertEvents(const VstEvents* inEvents, int32_t inBlockSize, Vst::IMidiMapping* inMapping,
                   FixedEventList& outEvents, FixedParameterChanges& outChanges) noexcept
{
    if (!inEvents)
        return;
    // The pointer array runs on past its declared two entries, as the host allocated it.
    const auto* pointers =
        reinterpret_cast<VstEvent* const*>(reinterpret_cast<const char*>(inEvents) + offsetof(VstEvents, events));
    for (int32_t i = 0; i < inEvents->numEvents; ++i)
    {
        const VstEvent* event = pointers[i];
        if (!event || event->type != kMidiType || event->byteSize < static_cast<int32_t>(sizeof(VstMidiEvent)) - 8 ||
            event->deltaFrames < 0 || inBlockSize <= 0)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto status = static_cast<uint8_t>(midi->midiData[0]);
        const auto data1 = static_cast<uint8_t>(midi->midiData[1] & 0x7F);
        const auto data2 = static_cast<uint8_t>(midi->midiData[2] & 0x7F);
        const auto channel = static_cast<int16>(status & 0x0F);
        // An event past the block (a host's block longer than it declared) comes on its last
        // sample: early, where skipping it could leave a note hanging.
        const int32_t offset = std::min(midi->deltaFrames, inBlockSize - 1);

        Vst::Event note{};
        note.sampleOffset = offset;
        switch (status & 0xF0)
        {
        case 0x90:
            if (data2 > 0)
            {
                note.type = Vst::Event::kNoteOnEvent;
                note.noteOn = {channel, static_cast<int16>(data1), 0.f, data2 / 127.f, 0, -1};
                outEvents.addEvent(note);
                break;
            }
            [[fallthrough]]; // velocity 0 is a note-off
        case 0x80:
            note.type = Vst::Event::kNoteOffEvent;
            note.noteOff = {channel, static_cast<int16>(data1), data2 / 127.f, -1, 0.f};
            outEvents.addEvent(note);
            break;
        case 0xA0:
            note.type = Vst::Event::kPolyPressureEvent;
            note.polyPressure = {channel, static_cast<int16>(data1), data2 / 127.f, -1};
            outEvents.addEvent(note);
            break;
        case 0xB0:
            AddController(inMapping, channel, static_cast<Vst::CtrlNumber>(data1), offset, data2 / 127.0, outChanges);
            break;
        case 0xD0:
            AddController(inMapping, channel, Vst::kAfterTouch, offset, data1 / 127.0, outChanges);
            break;
        case 0xE0:
            AddController(inMapping, channel, Vst::kPitchBend, offset, ((data2 << 7) | data1) / 16383.0, outChanges);
            break;
        default:
            break;
        }
    }
}

MidiMappingTable::MidiMappingTable() noexcept
{
    for (auto& id : mIds)
        id.store(Vst::kNoParamId, std::memory_order_relaxed);
}

void MidiMappingTable::Refresh(Vst::IMidiMapping* inSource)
{
    for (int32_t channel = 0; channel < kChannels; ++channel)
        for (int32_t number = 0; number < Vst::kCountCtrlNumber; ++number)
        {
            Vst::ParamID id = Vst::kNoParamId;
            if (!inSource || inSource->getMidiControllerAssignment(
                                 0, static_cast<int16>(channel), static_cast<Vst::CtrlNumber>(number), id) != kResultOk)
                id = Vst::kNoParamId;
            mIds[static_cast<size_t>(channel * Vst::kCountCtrlNumber + number)].store(id, std::memory_order_relaxed);
        }
}

tresult PLUGIN_API MidiMappingTable::getMidiControllerAssignment(int32 inBusIndex, int16 inChannel,
                                                                 Vst::CtrlNumber inNumber, Vst::ParamID& outId)
{
    if (inBusIndex != 0 || inChannel < 0 || inChannel >= kChannels || inNumber < 0 || inNumber >= Vst::kCountCtrlNumber)
        return kResultFalse;
    const Vst::ParamID id =
        mIds[static_cast<size_t>(inChannel * Vst::kCountCtrlNumber + inNumber)].load(std::memory_order_relaxed);
    if (id == Vst::kNoParamId)
        return kResultFalse;
    outId = id;
    return kResultOk;
}

} // namespace Velmora::WrapperLib::Vst2
