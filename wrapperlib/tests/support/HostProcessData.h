#pragma once

// A host's side of one process call, for tests: parameter changes and event lists with room
// allocated up front (the SDK copy we use has no such classes), and the audio buses of a block.

#include "VelmoraProcessor/LentUnknown.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib::Testing {

class HostParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit HostParamValueQueue(size_t inCapacity) { mPoints.reserve(inCapacity); }

    VELMORA_LENT_FUNKNOWN

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(mPoints.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 inIndex, Steinberg::int32& outOffset,
                                           Steinberg::Vst::ParamValue& outValue) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 inOffset, Steinberg::Vst::ParamValue inValue,
                                           Steinberg::int32& outIndex) override;

    void Reset(Steinberg::Vst::ParamID inId)
    {
        mId = inId;
        mPoints.clear();
        mUnreadable.clear();
    }
    // getPoint fails for that point.
    void MakeUnreadable(Steinberg::int32 inIndex) { mUnreadable.insert(inIndex); }

private:
    Steinberg::Vst::ParamID mId = 0;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> mPoints;
    std::set<Steinberg::int32> mUnreadable;
};

class HostParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    explicit HostParameterChanges(size_t inQueues = 64, size_t inPoints = 64);

    VELMORA_LENT_FUNKNOWN

    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(mUsed); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 inIndex) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& inId,
                                                                  Steinberg::int32& outIndex) override;

    // Appends a point to the parameter's queue (made on first use).
    HostParamValueQueue& Add(Steinberg::Vst::ParamID inId, Steinberg::int32 inOffset, double inValue);
    void Clear() { mUsed = 0; }

private:
    std::vector<HostParamValueQueue> mQueues;
    size_t mUsed = 0;
};

class HostEventList final : public Steinberg::Vst::IEventList
{
public:
    explicit HostEventList(size_t inCapacity = 2048) { mEvents.reserve(inCapacity); }

    VELMORA_LENT_FUNKNOWN

    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(mEvents.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 inIndex, Steinberg::Vst::Event& outEvent) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& inEvent) override;

    void AddNoteOn(int16_t inChannel, int16_t inPitch, float inVelocity, int32_t inOffset);
    void AddNoteOff(int16_t inChannel, int16_t inPitch, float inVelocity, int32_t inOffset);
    void AddData(std::vector<uint8_t> inBytes, uint32_t inType, int32_t inOffset);
    void MakeUnreadable(Steinberg::int32 inIndex) { mUnreadable.insert(inIndex); }
    void Clear()
    {
        mEvents.clear();
        mUnreadable.clear();
    }
    const std::vector<Steinberg::Vst::Event>& Events() const { return mEvents; }

private:
    std::vector<Steinberg::Vst::Event> mEvents;
    std::vector<std::vector<uint8_t>> mData;
    std::set<Steinberg::int32> mUnreadable;
};

// The host's process data of one block: one output bus and up to two input buses of 4,096-sample
// channels (or longer ones), with the lists above.
class HostBlock
{
public:
    static constexpr int32_t kMaxSamples = 4096;

    // Channel counts per bus: outputs, inputs (0: no bus), side-chain (0: no bus); the samples each
    // channel holds.
    HostBlock(int32_t inOutputChannels, int32_t inInputChannels = 0, int32_t inSideChainChannels = 0,
              int32_t inChannelSamples = kMaxSamples);
    HostBlock(const HostBlock&) = delete;
    HostBlock& operator=(const HostBlock&) = delete;

    // Empties the lists for the next block of inSamples.
    void Start(int32_t inSamples);

    Steinberg::Vst::ProcessData& Data() { return mData; }
    HostParameterChanges& Changes() { return mChanges; }
    HostEventList& Input() { return mInput; }
    HostEventList& Output() { return mOutput; }
    std::vector<float>& OutputChannel(size_t inChannel) { return mChannels[inChannel]; }
    std::vector<float>& InputChannel(size_t inBus, size_t inChannel)
    {
        return mChannels[mFirstInput[inBus] + inChannel];
    }

private:
    Steinberg::Vst::ProcessData mData{};
    std::vector<std::vector<float>> mChannels;
    std::vector<float*> mPointers;
    std::vector<size_t> mFirstInput;
    Steinberg::Vst::AudioBusBuffers mOutputBus{};
    std::vector<Steinberg::Vst::AudioBusBuffers> mInputBuses;
    HostParameterChanges mChanges;
    HostEventList mInput;
    HostEventList mOutput;
};

} // namespace Velmora::WrapperLib::Testing
