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
// Every note, while held, sounds above this (the mix's RMS over the note's settled stretch): far
// below an instrument played at any usual level, far above a render that fell silent or kept only
// a fade's remains.
inline constexpr double kHeardFloorDbfs = -40.0;
// With --expect level, the phrase's peak: loud enough to hear the instrument at a listening level,
// with room left for a larger chord.
inline constexpr double kPhraseLevelLowDbfs = -18.0;
inline constexpr double kPhraseLevelHighDbfs = -3.0;

struct Finding
{
    bool mPassed = true;
    std::string mCheck;  // "peak", "offset", "heard", "pitch", "tail"
    std::string mDetail; // what was seen
};

struct AudioStats
{
    bool mFinite = true;
    juce::int64 mFirstNonFinite = -1; // sample index
    float mPeak = 0.0f;
};

AudioStats Analyse(const juce::AudioBuffer<float>& inAudio);

// How CheckHeard holds the notes to their pitches.
enum class Pitches
{
    kNone,   // not at all (values moved anywhere: a cutoff far below the notes bends the estimate)
    kPhrase, // every note within 1 Hz of its equal-tempered pitch, the chord's too (A4 = 440 Hz)
    kPreset, // each note played alone within 1 Hz of its pitch in the octave the preset plays it (a
             // bass an octave down); a chord's notes only heard, as a monophonic preset sounds one
};

// What a listener hears of a render of inSequence (seconds, the render starting at 0) whose output
// is late by inLatency samples: "heard", every note sounding above the floor while it is held; and,
// unless inPitches is kNone, "pitch", each note measured once where it sounds long enough with no
// other event (a sequence without such a stretch fails it).
std::vector<Finding> CheckHeard(const juce::AudioBuffer<float>& inAudio, const juce::MidiMessageSequence& inSequence,
                                double inSampleRate, int inLatency, Pitches inPitches);

// The phrase checks of a render of inSequence: "peak", "offset", those of CheckHeard and, with a
// tail of at least half a second, "tail".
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

// The first eight samples of a list as a line ("none" for none).
std::string JoinSamples(const std::vector<juce::int64>& inSamples);

// "onsets" of a render of notes that each start after silence: every stretch of sound that follows
// at least kOnsetSilenceSeconds of digital silence (or the render's start) begins, on either
// channel, at a note-on's sample plus inLatency, one stretch per note-on time.
inline constexpr double kOnsetSilenceSeconds = 0.01;
Finding CheckOnsets(const juce::AudioBuffer<float>& inAudio, const juce::MidiMessageSequence& inSequence,
                    double inSampleRate, int inLatency);

} // namespace VelmoraHost
