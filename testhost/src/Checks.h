#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace VelmoraHost {

// The plug-in's safety clip never lets a sample beyond this through.
inline constexpr float kPeakLimit = 3.9810717f;

struct AudioStats
{
    bool mFinite = true;
    juce::int64 mFirstNonFinite = -1; // sample index
    float mPeak = 0.0f;
};

AudioStats Analyse(const juce::AudioBuffer<float>& inAudio);

// Writes a 32-bit float WAV; false with a line in outError.
bool WriteWav(const std::string& inPath, const juce::AudioBuffer<float>& inAudio, double inSampleRate,
              std::string& outError);

bool BitIdentical(const juce::AudioBuffer<float>& inA, const juce::AudioBuffer<float>& inB);

// The samples of a channel that are not zero, in order.
std::vector<juce::int64> NonZeroSamples(const juce::AudioBuffer<float>& inAudio, int inChannel);

} // namespace VelmoraHost
