#pragma once

#include "Render.h"

#include "wrapperlib/src/VST2/Vst2Abi.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

namespace VelmoraHost {

namespace Vst2 = Velmora::WrapperLib::Vst2;

// The test host as a VST2 effect's host: its version and its name; "I/O changed" is taken (and
// counted while RenderVst2 plays).
intptr_t Vst2HostCall(Vst2::AEffect* inEffect, int32_t inOpcode, int32_t inIndex, intptr_t inValue, void* inPointer,
                      float inOption);
intptr_t Vst2Dispatch(Vst2::AEffect* inEffect, int32_t inOpcode, int32_t inIndex = 0, intptr_t inValue = 0,
                      void* inPointer = nullptr, float inOption = 0.f);

// A render through the binary's VST2 entry, and the initial delay the effect gave: after mains on
// (what a host compensates) and after the render (the host is told of a change by "I/O changed").
struct Vst2Render
{
    RenderResult mResult;
    int mLatency = 0;
    int mLatencyAfter = 0;
    int mIoChanges = 0; // "I/O changed" calls during the render
    std::string mError; // why nothing was rendered
};

// Plays a sequence (seconds) through the binary's VST2 entry as a VST2 host does: the effect opened,
// given the rate and the declared block size, turned on, and each block's MIDI handed over as
// events before it is processed; then inTailSeconds more, and the effect turned off and closed.
Vst2Render RenderVst2(const std::string& inBinary, const juce::MidiMessageSequence& inSequence, double inSampleRate,
                      HostBlocks inBlocks, double inTailSeconds);

} // namespace VelmoraHost
