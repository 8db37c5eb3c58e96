#pragma once

#include "Checks.h"
#include "StateText.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace juce {
class AudioPluginInstance;
class MemoryBlock;
} // namespace juce

namespace VelmoraHost {

// What the VST3 half of the session check hands to the VST2 half, which runs once the VST3 host let
// the module go.
struct SessionCarry
{
    bool mReady = false;
    std::vector<uint8_t> mComponentState; // the component's own state inside the host's blob
    std::vector<float> mValues;           // every host parameter's value, in the plug-in's order
};

// The component's own state inside the blob JUCE's VST3 host keeps; empty when there is none.
std::vector<uint8_t> ComponentState(const juce::MemoryBlock& inBlob);

// Runs the host's message loop until inDone or the time is up; true when inDone held.
bool PumpUntil(const std::function<bool()>& inDone, std::chrono::milliseconds inLimit);

using InstanceMaker = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

// The session as a host saves it and opens it again: the host's blob of inSource restored into a
// fresh instance gives the same blob again, bit for bit, with every host parameter's value; the page
// and the preset's first macro mapping are in the state; the controller inController learned on
// inParameter still drives it there (its value in the restored instance's next state). The
// component's state and the values go to outCarry for the VST2 half.
std::vector<Finding> CheckSessionStateVst3(juce::AudioPluginInstance& inSource, const InstanceMaker& inMake,
                                           int inController, const std::string& inParameter, SessionCarry& outCarry);

// The VST2 half: the bundle's binary opened again as a VST2 host opens it, through our VST2 binary
// interface, its effect given the component's state as its chunk: it takes the same parameter values
// and gives the same chunk back, bit for bit.
std::vector<Finding> CheckSessionStateVst2(const std::string& inBinary, const SessionCarry& inCarry,
                                           double inSampleRate, int inBlockSize);

// The phrase on an instance that must stay silent (an unsupported rate): one finding "silence".
Finding CheckSilentPhrase(juce::AudioPluginInstance& ioInstance, double inSampleRate, int inBlockSize,
                          double inTailSeconds);

} // namespace VelmoraHost
