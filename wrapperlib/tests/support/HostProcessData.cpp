#include "HostProcessData.h"

namespace Velmora::WrapperLib::Testing {

using namespace Steinberg;

tresult PLUGIN_API HostParamValueQueue::getPoint(int32 inIndex, int32& outOffset, Vst::ParamValue& outValue)
{
    if (inIndex < 0 || inIndex >= getPointCount() || mUnreadable.contains(inIndex))
        return kResultFalse;
    outOffset = mPoints[static_cast<size_t>(inIndex)].first;
    outValue = mPoints[static_cast<size_t>(inIndex)].second;
    return kResultOk;
}

tresult PLUGIN_API HostParamValueQueue::addPoint(int32 inOffset, Vst::ParamValue inValue, int32& outIndex)
{
    if (mPoints.size() == mPoints.capacity())
        return kResultFalse;
    outIndex = getPointCount();
    mPoints.emplace_back(inOffset, inValue);
    return kResultOk;
}

HostParameterChanges::HostParameterChanges(size_t inQueues, size_t inPoints)
{
    mQueues.reserve(inQueues);
    for (size_t i = 0; i < inQueues; ++i)
        mQueues.emplace_back(inPoints);
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::getParameterData(int32 inIndex)
{
    return inIndex >= 0 && static_cast<size_t>(inIndex) < mUsed ? &mQueues[static_cast<size_t>(inIndex)] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::addParameterData(const Vst::ParamID& inId, int32& outIndex)
{
    for (size_t i = 0; i < mUsed; ++i)
        if (mQueues[i].getParameterId() == inId)
        {
            outIndex = static_cast<int32>(i);
            return &mQueues[i];
        }
    if (mUsed == mQueues.size())
        return nullptr;
    outIndex = static_cast<int32>(mUsed);
    mQueues[mUsed].Reset(inId);
    return &mQueues[mUsed++];
}

HostParamValueQueue& HostParameterChanges::Add(Vst::ParamID inId, int32 inOffset, double inValue)
{
    int32 index = 0;
    auto* queue = static_cast<HostParamValueQueue*>(addParameterData(inId, index));
    int32 point = 0;
    queue->addPoint(inOffset, inValue, point);
    return *queue;
}

tresult PLUGIN_API HostEventList::getEvent(int32 inIndex, Vst::Event& outEvent)
{
    if (inIndex < 0 || inIndex >= getEventCount() || mUnreadable.contains(inIndex))
        return kResultFalse;
    outEvent = mEvents[static_cast<size_t>(inIndex)];
    return kResultOk;
}

tresult PLUGIN_API HostEventList::addEvent(Vst::Event& inEvent)
{
    if (mEvents.size() == mEvents.capacity())
        return kResultFalse;
    mEvents.push_back(inEvent);
    return kResultOk;
}

void HostEventList::AddNoteOn(int16_t inChannel, int16_t inPitch, float inVelocity, int32_t inOffset)
{
    Vst::Event event{};
    event.type = Vst::Event::kNoteOnEvent;
    event.sampleOffset = inOffset;
    event.noteOn.channel = inChannel;
    event.noteOn.pitch = inPitch;
    event.noteOn.velocity = inVelocity;
    event.noteOn.noteId = -1;
    addEvent(event);
}

void HostEventList::AddNoteOff(int16_t inChannel, int16_t inPitch, float inVelocity, int32_t inOffset)
{
    Vst::Event event{};
    event.type = Vst::Event::kNoteOffEvent;
    event.sampleOffset = inOffset;
    event.noteOff.channel = inChannel;
    event.noteOff.pitch = inPitch;
    event.noteOff.velocity = inVelocity;
    event.noteOff.noteId = -1;
    addEvent(event);
}

void HostEventList::AddData(std::vector<uint8_t> inBytes, uint32_t inType, int32_t inOffset)
{
    mData.push_back(std::move(inBytes));
    Vst::Event event{};
    event.type = Vst::Event::kDataEvent;
    event.sampleOffset = inOffset;
    event.data.size = static_cast<uint32>(mData.back().size());
    event.data.type = inType;
    event.data.bytes = mData.back().data();
    addEvent(event);
}

HostBlock::HostBlock(int32_t inOutputChannels, int32_t inInputChannels, int32_t inSideChainChannels,
                     int32_t inChannelSamples)
{
    const int32_t total = inOutputChannels + inInputChannels + inSideChainChannels;
    mChannels.assign(static_cast<size_t>(total), std::vector<float>(static_cast<size_t>(inChannelSamples), 0.0f));
    for (auto& channel : mChannels)
        mPointers.push_back(channel.data());
    mOutputBus.numChannels = inOutputChannels;
    mOutputBus.channelBuffers32 = mPointers.data();
    size_t next = static_cast<size_t>(inOutputChannels);
    for (int32_t count : {inInputChannels, inSideChainChannels})
    {
        if (count == 0)
            break;
        Vst::AudioBusBuffers bus{};
        bus.numChannels = count;
        bus.channelBuffers32 = mPointers.data() + next;
        mFirstInput.push_back(next);
        mInputBuses.push_back(bus);
        next += static_cast<size_t>(count);
    }
    mData.processMode = Vst::kRealtime;
    mData.symbolicSampleSize = Vst::kSample32;
    mData.numOutputs = 1;
    mData.outputs = &mOutputBus;
    mData.numInputs = static_cast<int32>(mInputBuses.size());
    mData.inputs = mInputBuses.empty() ? nullptr : mInputBuses.data();
    mData.inputParameterChanges = &mChanges;
    mData.inputEvents = &mInput;
    mData.outputEvents = &mOutput;
    Start(64);
}

void HostBlock::Start(int32_t inSamples)
{
    mData.numSamples = inSamples;
    mChanges.Clear();
    mInput.Clear();
    mOutput.Clear();
}

} // namespace Velmora::WrapperLib::Testing
