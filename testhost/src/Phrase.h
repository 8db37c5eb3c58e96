#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace VelmoraHost {

// MIDI to play, time stamps in seconds.
// The built-in phrase: three single notes, then a three-note chord.
juce::MidiMessageSequence BuiltInPhrase();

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
