// The test host's phrase checks on synthetic renders of the built-in phrase: a clean render passes
// every check, and each fault fails the one check it breaks; the level window of the phrase's peak.

#include "Checks.h"
#include "Phrase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

using namespace VelmoraHost;

namespace {

constexpr double kRate = 48000.0;
constexpr double kTail = 1.0;
constexpr int kLatency = 64;

// Every note of the phrase as a sine of its pitch plus a detune (for one note), with short ramps,
// late by the latency; a preset's sound inSemitones away, and a monophonic one's (of notes that start
// together, the last sounds).
juce::AudioBuffer<float> RenderPhrase(const juce::MidiMessageSequence& inPhrase, int inDetunedNote = -1,
                                      double inDetuneHertz = 0.0, int inSemitones = 0, bool inMonophonic = false)
{
    const auto total = static_cast<int>(EventSample(PhraseEndSeconds(inPhrase) + kTail, kRate));
    juce::AudioBuffer<float> audio(2, total);
    audio.clear();
    for (int index = 0; index < inPhrase.getNumEvents(); ++index)
    {
        const auto* event = inPhrase.getEventPointer(index);
        if (!event->message.isNoteOn())
            continue;
        bool later = false;
        for (int other = index + 1; other < inPhrase.getNumEvents(); ++other)
            later = later || (inPhrase.getEventPointer(other)->message.isNoteOn() &&
                              inPhrase.getEventPointer(other)->message.getTimeStamp() == event->message.getTimeStamp());
        if (inMonophonic && later)
            continue;
        const int note = event->message.getNoteNumber();
        const double hertz =
            440.0 * std::exp2((note - 69 + inSemitones) / 12.0) + (note == inDetunedNote ? inDetuneHertz : 0.0);
        const auto on = static_cast<int>(EventSample(event->message.getTimeStamp(), kRate)) + kLatency;
        const auto off = static_cast<int>(EventSample(event->noteOffObject->message.getTimeStamp(), kRate)) + kLatency;
        for (int i = on; i < std::min(off + 2400, total); ++i)
        {
            const double t = (i - on) / kRate;
            const double ramp = std::min({1.0, t / 0.005, std::max(0.0, (off + 2400 - i) / 2400.0)});
            const auto value = static_cast<float>(0.2 * ramp * std::sin(2.0 * std::numbers::pi * hertz * t));
            audio.addSample(0, i, value);
            audio.addSample(1, i, value);
        }
    }
    return audio;
}

std::vector<std::string> FailedChecks(const juce::AudioBuffer<float>& inAudio,
                                      const juce::MidiMessageSequence& inPhrase)
{
    std::vector<std::string> failed;
    for (const Finding& finding : CheckPhrase(inAudio, inPhrase, kRate, kLatency, kTail))
        if (!finding.mPassed)
            failed.push_back(finding.mCheck + ": " + finding.mDetail);
    return failed;
}

TEST(PhraseChecks, ACleanRenderPassesEveryCheck)
{
    const juce::MidiMessageSequence phrase = BuiltInPhrase();
    const std::vector<Finding> findings = CheckPhrase(RenderPhrase(phrase), phrase, kRate, kLatency, kTail);
    ASSERT_EQ(findings.size(), 5u);
    for (const Finding& finding : findings)
        EXPECT_TRUE(finding.mPassed) << finding.mCheck << ": " << finding.mDetail;
    EXPECT_EQ(findings[2].mDetail.rfind("6 note(s) heard, the quietest at -", 0), 0u) << findings[2].mDetail;
    EXPECT_NE(findings[3].mDetail.find("6 note(s) within 1 Hz"), std::string::npos) << findings[3].mDetail;
}

TEST(PhraseChecks, EachFaultFailsTheCheckItBreaks)
{
    const juce::MidiMessageSequence phrase = BuiltInPhrase();
    struct Case
    {
        const char* mName;
        std::function<juce::AudioBuffer<float>()> mRender;
        std::string mFailure; // the start of the only failed check
    };
    const Case cases[] = {
        {"a note 2 Hz off its pitch", [&] { return RenderPhrase(phrase, 64, 2.0); }, "pitch: note 64 at 331."},
        {"a sample above full scale",
         [&]
         {
             auto audio = RenderPhrase(phrase);
             audio.setSample(1, 60000, 1.25f);
             return audio;
         },
         "peak: peak 1.2500 above 1.0"},
        {"an offset",
         [&]
         {
             // While the notes sound, so that the tail stays silent.
             auto audio = RenderPhrase(phrase);
             for (int channel = 0; channel < 2; ++channel)
                 for (int i = 0; i < static_cast<int>(2.6 * kRate); ++i)
                     audio.addSample(channel, i, 0.002f);
             return audio;
         },
         "offset: mean 0.001"},
        {"sound at the end of the tail",
         [&]
         {
             auto audio = RenderPhrase(phrase);
             audio.setSample(0, audio.getNumSamples() - 100, 0.001f);
             return audio;
         },
         "tail: peak 0.001"},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::string> failed = FailedChecks(c.mRender(), phrase);
        ASSERT_EQ(failed.size(), 1u) << c.mName;
        EXPECT_EQ(failed.front().rfind(c.mFailure, 0), 0u) << c.mName << ": " << failed.front();
    }
}

// What a listener hears: a render that is silent, falls silent after its first note (a preset load
// whose engine step never ran), keeps only a fade's remains or loses one note fails "heard", though
// none is bit-identical to the clean render (what the roads once asked of a load's sound); a quiet
// but plainly audible render passes. The pitches fail where nothing sounds at them.
TEST(HeardChecks, WhatIsNotHeardFailsHowEverItDiffers)
{
    const juce::MidiMessageSequence phrase = BuiltInPhrase();
    const juce::AudioBuffer<float> clean = RenderPhrase(phrase);
    const auto after = [&](double inSeconds, float inGain)
    {
        juce::AudioBuffer<float> audio = clean;
        const int from = static_cast<int>(EventSample(inSeconds, kRate)) + kLatency;
        for (int channel = 0; channel < 2; ++channel)
            audio.applyGain(channel, from, audio.getNumSamples() - from, inGain);
        return audio;
    };
    struct Case
    {
        const char* mName;
        juce::AudioBuffer<float> mAudio;
        bool mHeard;
        bool mPitched;
        const char* mSeen; // the start of the "heard" finding's text
    };
    juce::AudioBuffer<float> silent(2, clean.getNumSamples());
    silent.clear();
    juce::AudioBuffer<float> chordless = clean;
    for (int channel = 0; channel < 2; ++channel)
        chordless.clear(channel, static_cast<int>(EventSample(1.6, kRate)), static_cast<int>(EventSample(0.9, kRate)));
    const Case cases[] = {
        {"silence", silent, false, false, "note 60 at 0.105 s -inf dBFS; note 64 at 0.613 s -inf dBFS;"},
        {"silent after the first note", after(0.58, 0.0f), false, false, "note 64 at 0.613 s -inf dBFS;"},
        {"a fade's remains after the first note", after(0.58, 1.0e-3f), false, true, "note 64 at 0.613 s -77."},
        {"the chord missing", chordless, false, false, "note 60 at 1.601 s -inf dBFS; note 64 at 1.601 s"},
        {"20 dB quieter", after(0.0, 0.1f), true, true, "6 note(s) heard, the quietest at -37."},
        {"clean", clean, true, true, "6 note(s) heard, the quietest at -17."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BitIdentical(c.mAudio, clean), std::string(c.mName) == "clean") << c.mName;
        const std::vector<Finding> findings = CheckHeard(c.mAudio, phrase, kRate, kLatency, Pitches::kPhrase);
        ASSERT_EQ(findings.size(), 2u) << c.mName;
        EXPECT_EQ(findings[0].mCheck, "heard");
        EXPECT_EQ(findings[0].mPassed, c.mHeard) << c.mName << ": " << findings[0].mDetail;
        EXPECT_EQ(findings[0].mDetail.rfind(c.mSeen, 0), 0u) << c.mName << ": " << findings[0].mDetail;
        EXPECT_EQ(findings[1].mCheck, "pitch");
        EXPECT_EQ(findings[1].mPassed, c.mPitched) << c.mName << ": " << findings[1].mDetail;
        EXPECT_EQ(CheckHeard(c.mAudio, phrase, kRate, kLatency, Pitches::kNone).size(), 1u) << c.mName;
    }
}

// Another preset may play the phrase in another octave (a bass an octave down) or one note of the
// chord (a monophonic lead): each note played alone holds to its pitch in that octave, where the
// phrase's own rule fails; a note off its pitch, or a fifth instead of an octave, fails both.
TEST(HeardChecks, APresetPlaysEachNoteAloneAtItsPitchInItsOctave)
{
    const juce::MidiMessageSequence phrase = BuiltInPhrase();
    struct Case
    {
        const char* mName;
        juce::AudioBuffer<float> mAudio;
        bool mPreset;
        bool mPhrase;
        const char* mSeen; // the start of the preset rule's "pitch" finding
    };
    const Case cases[] = {
        {"as played", RenderPhrase(phrase), true, true, "3 note(s) played alone within 1 Hz of their pitch as played"},
        {"an octave down", RenderPhrase(phrase, -1, 0.0, -12), true, false,
         "3 note(s) played alone within 1 Hz of their pitch 1 octave down"},
        {"two octaves down", RenderPhrase(phrase, -1, 0.0, -24), true, false,
         "3 note(s) played alone within 1 Hz of their pitch 2 octaves down"},
        {"monophonic", RenderPhrase(phrase, -1, 0.0, 0, true), true, false, "3 note(s) played alone"},
        {"a note 2 Hz off an octave down", RenderPhrase(phrase, 64, 2.0, -12), false, false, "note 64 at 166.8"},
        {"a fifth up", RenderPhrase(phrase, -1, 0.0, 7), false, false, "note 60 at "},
    };
    for (const Case& c : cases)
    {
        const std::vector<Finding> preset = CheckHeard(c.mAudio, phrase, kRate, kLatency, Pitches::kPreset);
        ASSERT_EQ(preset.size(), 2u) << c.mName;
        EXPECT_TRUE(preset[0].mPassed) << c.mName << ": " << preset[0].mDetail;
        EXPECT_EQ(preset[1].mPassed, c.mPreset) << c.mName << ": " << preset[1].mDetail;
        EXPECT_EQ(preset[1].mDetail.rfind(c.mSeen, 0), 0u) << c.mName << ": " << preset[1].mDetail;
        EXPECT_EQ(CheckHeard(c.mAudio, phrase, kRate, kLatency, Pitches::kPhrase)[1].mPassed, c.mPhrase) << c.mName;
    }
}

// A sequence without a note gives nothing to hear: both checks fail rather than pass on nothing.
TEST(HeardChecks, NoNoteIsNothingHeard)
{
    juce::AudioBuffer<float> audio(2, 4800);
    audio.clear();
    for (const Finding& finding : CheckHeard(audio, juce::MidiMessageSequence(), kRate, 0, Pitches::kPreset))
    {
        EXPECT_FALSE(finding.mPassed) << finding.mCheck;
        EXPECT_EQ(finding.mDetail, "no note played") << finding.mCheck;
    }
}

// The phrase's peak must sit where a listener hears the instrument: a near-silent render (a
// controller that closed the filter) and one near full scale both fail, the edges pass.
TEST(PhraseChecks, TheLevelWindowHoldsThePeakBetweenItsEdges)
{
    struct Case
    {
        float mPeak;
        bool mPassed;
        const char* mSeen; // the start of the finding's text
    };
    const Case cases[] = {
        {0.0084f, false, "peak -41.5 dBFS, quieter than -18 dBFS"},
        {0.126f, true, "peak -18.0 dBFS"},
        {0.25f, true, "peak -12.0 dBFS"},
        {0.707f, true, "peak -3.0 dBFS"},
        {0.9f, false, "peak -0.9 dBFS, louder than -3 dBFS"},
        {0.0f, false, "peak -inf dBFS, quieter"},
    };
    for (const Case& c : cases)
    {
        const Finding finding = CheckPhraseLevel(c.mPeak);
        EXPECT_EQ(finding.mCheck, "level");
        EXPECT_EQ(finding.mPassed, c.mPassed) << c.mPeak << ": " << finding.mDetail;
        EXPECT_EQ(finding.mDetail.rfind(c.mSeen, 0), 0u) << finding.mDetail;
    }
}

} // namespace

// The onsets of notes that each start after silence: a render late by the latency passes; one that
// starts a note a sample early or late, a stray click in a silence, or notes late by another amount
// than the latency the host was given fail it.
TEST(OnsetChecks, EveryNoteMustStartAtItsSamplePlusTheLatency)
{
    juce::MidiMessageSequence notes;
    for (const auto& [key, seconds] : {std::pair{60, 0.0}, std::pair{64, 1.0}, std::pair{67, 2.0}})
    {
        notes.addEvent(juce::MidiMessage::noteOn(1, key, juce::uint8{100}), seconds);
        notes.addEvent(juce::MidiMessage::noteOff(1, key), seconds + 0.4);
    }
    notes.updateMatchedPairs();
    struct Case
    {
        const char* mName;
        int mLate;          // samples every note sounds after its note-on
        int mShiftedNote;   // a note that starts a sample late (-1: none)
        juce::int64 mClick; // a lone sample in a silence (-1: none)
        bool mPassed;
    };
    const Case cases[] = {
        {"on time", kLatency, -1, -1, true},
        {"late by another amount", kLatency + 64, -1, -1, false},
        {"without the latency", 0, -1, -1, false},
        {"one note a sample late", kLatency, 1, -1, false},
        {"a click in a silence", kLatency, -1, 84000, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        juce::AudioBuffer<float> audio(2, static_cast<int>(3 * kRate));
        audio.clear();
        int index = 0;
        for (const juce::int64 on : NoteOnSamples(notes, kRate))
        {
            const auto start = static_cast<int>(on) + entry.mLate + (index++ == entry.mShiftedNote ? 1 : 0);
            for (int i = start; i < start + static_cast<int>(0.5 * kRate); ++i)
                audio.setSample(i % 2, i, 0.1f); // one channel at a time: either may start a note
        }
        if (entry.mClick >= 0)
            audio.setSample(1, static_cast<int>(entry.mClick), 0.01f);
        const Finding finding = CheckOnsets(audio, notes, kRate, kLatency);
        EXPECT_EQ(finding.mPassed, entry.mPassed) << finding.mDetail;
    }
}
