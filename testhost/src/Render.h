#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace VelmoraHost {

struct RenderResult
{
    juce::AudioBuffer<float> mAudio; // two channels: the main output's first two
    double mFirstBlockMs = 0.0;
    int mOutputChannels = 0; // what the plug-in's main output has
};

// Plays a sequence (seconds) through a prepared instance in host blocks of inBlockSize, each
// event at its own sample inside its block, then inTailSeconds more.
RenderResult Render(juce::AudioPluginInstance& ioInstance, const juce::MidiMessageSequence& inSequence,
                    double inSampleRate, int inBlockSize, double inTailSeconds);

} // namespace VelmoraHost
