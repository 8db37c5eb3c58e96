#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace VelmoraHost {

// What a phrase must show with --expect sound: no sample above full scale, no offset, every note
// within 1 Hz of its equal-tempered pitch (A4 = 440 Hz), and silence at the end of the tail.
inline constexpr float kPhrasePeakLimit = 1.0f;
inline constexpr double kPhraseOffsetLimit = 1.0e-3;
inline constexpr double kPitchTolerance = 1.0; // Hz
inline constexpr float kTailSilence = 1.0e-4f; // -80 dBFS
// With --expect level, the phrase's peak: loud enough to hear the instrument at a listening level,
// with room left for a larger chord.
inline constexpr double kPhraseLevelLowDbfs = -18.0;
inline constexpr double kPhraseLevelHighDbfs = -3.0;

struct Finding
{
    bool mPassed = true;
    std::string mCheck;  // "peak", "offset", "pitch", "tail"
    std::string mDetail; // what was seen
};

struct AudioStats
{
    bool mFinite = true;
    juce::int64 mFirstNonFinite = -1; // sample index
    float mPeak = 0.0f;
};

AudioStats Analyse(const juce::AudioBuffer<float>& inAudio);

// The phrase checks of a render of inSequence (seconds, the render starting at 0) whose output is
// late by inLatency samples; the tail check needs a tail of at least half a second.
std::vector<Finding> CheckPhrase(const juce::AudioBuffer<float>& inAudio, const juce::MidiMessageSequence& inSequence,
                                 double inSampleRate, int inLatency, double inTailSeconds);

// The "level" finding: the peak of a render within the phrase's level window.
Finding CheckPhraseLevel(float inPeak);

// Writes a 32-bit float WAV; false with a line in outError.
bool WriteWav(const std::string& inPath, const juce::AudioBuffer<float>& inAudio, double inSampleRate,
              std::string& outError);

bool BitIdentical(const juce::AudioBuffer<float>& inA, const juce::AudioBuffer<float>& inB);

// The samples of a channel that are not zero, in order.
std::vector<juce::int64> NonZeroSamples(const juce::AudioBuffer<float>& inAudio, int inChannel);

} // namespace VelmoraHost
