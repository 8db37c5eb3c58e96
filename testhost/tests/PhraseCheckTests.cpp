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
// late by the latency.
juce::AudioBuffer<float> RenderPhrase(const juce::MidiMessageSequence& inPhrase, int inDetunedNote = -1,
                                      double inDetuneHertz = 0.0)
{
    const auto total = static_cast<int>(EventSample(PhraseEndSeconds(inPhrase) + kTail, kRate));
    juce::AudioBuffer<float> audio(2, total);
    audio.clear();
    for (const auto* event : inPhrase)
    {
        if (!event->message.isNoteOn())
            continue;
        const int note = event->message.getNoteNumber();
        const double hertz = 440.0 * std::exp2((note - 69) / 12.0) + (note == inDetunedNote ? inDetuneHertz : 0.0);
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
    ASSERT_EQ(findings.size(), 4u);
    for (const Finding& finding : findings)
        EXPECT_TRUE(finding.mPassed) << finding.mCheck << ": " << finding.mDetail;
    EXPECT_NE(findings[2].mDetail.find("6 note(s)"), std::string::npos) << findings[2].mDetail;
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
