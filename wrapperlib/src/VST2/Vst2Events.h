#pragma once

// A VST2 host's events of one block as the VST3 lists a processor reads: notes become note
// events, controllers, pitch bend and pressure become parameter changes through the controller's
// MIDI mapping. All room is taken up front, so that the audio thread never allocates.

#include "VST2/Vst2Abi.h"
#include "VelmoraProcessor/LentUnknown.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <array>
#include <atomic>

namespace Velmora::WrapperLib::Vst2 {

class FixedEventList final : public Steinberg::Vst::IEventList
{
public:
    static constexpr int32_t kCapacity = 1024;

    VELMORA_LENT_FUNKNOWN

    Steinberg::int32 PLUGIN_API getEventCount() override { return mCount; }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 inIndex, Steinberg::Vst::Event& outEvent) override;
    // kResultFalse once full: later events of the block are dropped.
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& inEvent) override;
    void Clear() noexcept { mCount = 0; }

private:
    std::array<Steinberg::Vst::Event, kCapacity> mEvents{};
    int32_t mCount = 0;
};

class FixedParamQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    static constexpr int32_t kCapacity = 64;

    VELMORA_LENT_FUNKNOWN

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return mCount; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 inIndex, Steinberg::int32& outOffset,
                                           Steinberg::Vst::ParamValue& outValue) override;
    // A point at the offset of the last one replaces it; once full the last point takes the value.
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 inOffset, Steinberg::Vst::ParamValue inValue,
                                           Steinberg::int32& outIndex) override;
    void Reset(Steinberg::Vst::ParamID inId) noexcept
    {
        mId = inId;
        mCount = 0;
    }

private:
    struct Point
    {
        int32_t offset;
        double value;
    };
    Steinberg::Vst::ParamID mId = 0;
    std::array<Point, kCapacity> mPoints{};
    int32_t mCount = 0;
};

class FixedParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    static constexpr int32_t kCapacity = 128;

    VELMORA_LENT_FUNKNOWN

    Steinberg::int32 PLUGIN_API getParameterCount() override { return mCount; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 inIndex) override;
    // The parameter's queue, made on first use; null once every queue is taken.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& inId,
                                                                  Steinberg::int32& outIndex) override;
    void Add(Steinberg::Vst::ParamID inId, int32_t inOffset, double inValue) noexcept;
    void Clear() noexcept { mCount = 0; }

private:
    std::array<FixedParamQueue, kCapacity> mQueues{};
    int32_t mCount = 0;
};

// The controller's MIDI mapping as a table the audio thread reads. The mapping interface is a
// message-thread call (the controller's takes locks), so the table is filled there whenever the
// assignments may have changed, as a VST3 host caches them, and read on the audio thread without
// locks. Only bus 0 is mapped.
class MidiMappingTable final : public Steinberg::Vst::IMidiMapping
{
public:
    static constexpr int32_t kChannels = 16;

    MidiMappingTable() noexcept;

    VELMORA_LENT_FUNKNOWN

    // Message thread: asks inSource for every channel and controller (null: nothing is mapped).
    void Refresh(Steinberg::Vst::IMidiMapping* inSource);
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 inBusIndex, Steinberg::int16 inChannel,
                                                              Steinberg::Vst::CtrlNumber inNumber,
                                                              Steinberg::Vst::ParamID& outId) override;

private:
    std::array<std::atomic<Steinberg::Vst::ParamID>, kChannels * Steinberg::Vst::kCountCtrlNumber> mIds;
};

// Appends the block's events to the lists. Events that are not MIDI, sizes that do not fit their
// type, and negative offsets are skipped (a negative count gives nothing); an offset at or past
// inBlockSize comes at inBlockSize - 1; a
// controller without an assignment in inMapping (or without a mapping) is dropped. Never
// allocates or throws.
void ConvertEvents(const VstEvents* inEvents, int32_t inBlockSize, Steinberg::Vst::IMidiMapping* inMapping,
                   FixedEventList& outEvents, FixedParameterChanges& outChanges) noexcept;

} // namespace Velmora::WrapperLib::Vst2
