#pragma once

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <pluginterfaces/base/ftypes.h>

#include <cstdint>

namespace Steinberg {
class IBStream;
}

namespace Velmora::WrapperLib {

class BaseController;

// The host's state calls (host calls): the stream written from the current preset and its context,
// and the stream read into the state record, which is then handed to the message thread to apply
// (at once when the caller is there; nothing waits for the audio thread). It keeps the record, the
// component half our AU wrapper sends on its own and whether a state arrived, and reaches the rest
// through the controller's public face.
class HostStateFace
{
public:
    explicit HostStateFace(BaseController& ioController) noexcept : mController(ioController) {}
    HostStateFace(const HostStateFace&) = delete;
    HostStateFace& operator=(const HostStateFace&) = delete;

    // getState: writes the current preset with its values, parts and the browser, modified and MIDI
    // context. kResultFalse when the capture failed (logged); what was written stays in the stream.
    // On the message thread a preset load under way (a host's program change, the browser's) ends
    // first, within kLoadWaitLimitMs: the host saves what plays next, not what it is about to replace.
    Steinberg::tresult Save(Steinberg::IBStream* ioStream);
    static constexpr int kLoadWaitLimitMs = 2000;
    // setState: reads the stream into the state record and posts it (message kind 2). kInvalidArgument
    // for no stream; kResultFalse when the stream holds no state that reads whole, and then nothing of
    // the current state changes.
    Steinberg::tresult Load(Steinberg::IBStream* ioStream);
    // The edit controller's setState: nothing for an empty stream. Projects saved before the state
    // was split hold the whole state here too: it is read as the component's when the component's
    // setState has not brought one, and otherwise left (it is the same state).
    Steinberg::tresult LoadControllerHalf(Steinberg::IBStream* ioStream);
    // Only under our AU wrapper in FL: keeps the component half, merged by the next setState.
    Steinberg::tresult LoadComponentHalf(Steinberg::IBStream* ioStream);

    // The record the host's last state that read whole filled.
    const JuceVelmoraLib::PresetData& GetRecord() const noexcept { return mStateData; }
    // Whether a state read whole since the instance began.
    bool HasReceivedState() const noexcept { return mStateDataReceived; }
    // setState calls with a stream; numbers the debug dumps.
    uint32_t GetCallCount() const noexcept { return mStateCallCount; }
    // What the tests set up and compare.
    JuceVelmoraLib::PresetData& Record() noexcept { return mStateData; }
    JuceVelmoraLib::PresetData& ComponentHalf() noexcept { return mComponentStateData; }
    bool& ReceivedState() noexcept { return mStateDataReceived; }

private:
    void FinishLoadsUnderWay();

    BaseController& mController;
    uint32_t mStateCallCount = 0;
    bool mStateDataReceived = false;
    JuceVelmoraLib::PresetData mStateData;
    // The component half of a state, until the next setState merges it.
    JuceVelmoraLib::PresetData mComponentStateData;
};

} // namespace Velmora::WrapperLib
