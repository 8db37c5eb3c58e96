#include "Phrase.h"

#include <cmath>

namespace VelmoraHost {

juce::MidiMessageSequence BuiltInPhrase()
{
    struct Note
    {
        int mKey;
        double mOn;
        double mOff;
        juce::uint8 mVelocity;
    };
    // Times that fall inside host blocks at every usual block size, so offsets matter.
    static const Note kNotes[] = {
        {60, 0.105, 0.55, 100}, {64, 0.6125, 1.05, 90}, {67, 1.1003, 1.55, 80},
        {60, 1.6007, 2.4, 100}, {64, 1.6007, 2.4, 100}, {67, 1.6007, 2.4, 100},
    };
    juce::MidiMessageSequence sequence;
    for (const Note& note : kNotes)
    {
        sequence.addEvent(juce::MidiMessage::noteOn(1, note.mKey, note.mVelocity), note.mOn);
        sequence.addEvent(juce::MidiMessage::noteOff(1, note.mKey), note.mOff);
    }
    sequence.updateMatchedPairs();
    return sequence;
}

juce::MidiMessageSequence WithCutoffController(const juce::MidiMessageSequence& inSequence)
{
    juce::MidiMessageSequence sequence = inSequence;
    // Before the first note, as a hand turns the knob: first where the parameter is (the filter
    // open at its top), so that it picks the parameter up in every take-over mode, then to its value.
    sequence.addEvent(juce::MidiMessage::controllerEvent(1, kCutoffController, kCutoffControllerStart), 0.02);
    sequence.addEvent(juce::MidiMessage::controllerEvent(1, kCutoffController, kCutoffControllerValue), 0.05);
    sequence.updateMatchedPairs();
    return sequence;
}

bool ReadMidiFile(const std::string& inPath, juce::MidiMessageSequence& outSequence, std::string& outError)
{
    const juce::File file(inPath);
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
    {
        outError = "cannot open MIDI file " + inPath;
        return false;
    }
    juce::MidiFile midi;
    if (!midi.readFrom(stream))
    {
        outError = "not a standard MIDI file: " + inPath;
        return false;
    }
    midi.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence merged;
    for (int track = 0; track < midi.getNumTracks(); ++track)
        merged.addSequence(*midi.getTrack(track), 0.0);
    merged.updateMatchedPairs();
    bool hasNote = false;
    for (const auto* event : merged)
        hasNote = hasNote || event->message.isNoteOn();
    if (!hasNote)
    {
        outError = "the MIDI file holds no note: " + inPath;
        return false;
    }
    outSequence = std::move(merged);
    return true;
}

double PhraseEndSeconds(const juce::MidiMessageSequence& inSequence)
{
    return inSequence.getNumEvents() == 0 ? 0.0 : inSequence.getEndTime();
}

juce::int64 EventSample(double inSeconds, double inSampleRate)
{
    return static_cast<juce::int64>(std::llround(inSeconds * inSampleRate));
}

std::vector<juce::int64> NoteOnSamples(const juce::MidiMessageSequence& inSequence, double inSampleRate)
{
    std::vector<juce::int64> samples;
    for (const auto* event : inSequence)
        if (event->message.isNoteOn())
            samples.push_back(EventSample(event->message.getTimeStamp(), inSampleRate));
    return samples;
}

} // namespace VelmoraHost
