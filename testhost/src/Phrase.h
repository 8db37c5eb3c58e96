#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace VelmoraHost {

// The MIDI mapping check's control change: CC 74 on the first channel, which the plug-in's shipped
// layout for the generic MIDI controller assigns to "Cutoff"; its value darkens the phrase, which
// stays plainly heard (a value near the bottom closes the filter on every note).
inline constexpr int kCutoffController = 74;
inline constexpr int kCutoffControllerStart = 127;
inline constexpr int kCutoffControllerValue = 80;

// MIDI to play, time stamps in seconds.
// The built-in phrase: three single notes, then a three-note chord, as the instrument sounds.
juce::MidiMessageSequence BuiltInPhrase();

// The sequence with the mapping check's control changes before its first note.
juce::MidiMessageSequence WithCutoffController(const juce::MidiMessageSequence& inSequence);

// All tracks of a standard MIDI file merged into one sequence in seconds; false with a line in
// outError when the file cannot be read or holds no note.
bool ReadMidiFile(const std::string& inPath, juce::MidiMessageSequence& outSequence, std::string& outError);

// The time of the last event, in seconds.
double PhraseEndSeconds(const juce::MidiMessageSequence& inSequence);

// The sample at which an event falls at a sample rate (what the renderer uses).
juce::int64 EventSample(double inSeconds, double inSampleRate);

// The samples of the note-ons, in order (several notes at one time give one entry each).
std::vector<juce::int64> NoteOnSamples(const juce::MidiMessageSequence& inSequence, double inSampleRate);

} // namespace VelmoraHost
