// The engine's sound as a player meets it: headroom, silence, timing, voices, modes, controllers,
// the matrix, and what it reports and streams.

#include "EngineHarness.h"

#include "basictools/testing/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

using namespace Velmora::TessaryEngine;
using namespace Velmora::TessaryEngine::Testing;
using Velmora::Testing::Spectrum;

namespace {

constexpr double kRate = 48000.0;

double PitchOf(const std::vector<float>& inSamples, size_t inStart, size_t inCount, double inExpected)
{
    const Spectrum spectrum(inSamples.data() + inStart, inCount, kRate, 1 << 17);
    return spectrum.Peak(inExpected * 0.95, inExpected * 1.05).first;
}

double NoteHertz(double inNote)
{
    return 440.0 * std::exp2((inNote - 69.0) / 12.0);
}

float PeakOf(const std::vector<float>& inSamples, size_t inFrom, size_t inTo)
{
    float peak = 0.0f;
    for (size_t i = inFrom; i < std::min(inTo, inSamples.size()); ++i)
        peak = std::max(peak, std::fabs(inSamples[i]));
    return peak;
}

// The largest step between neighbouring samples: a click shows as one much larger than the rest.
float LargestStep(const std::vector<float>& inSamples, size_t inFrom, size_t inTo)
{
    float step = 0.0f;
    for (size_t i = std::max<size_t>(inFrom, 1); i < std::min(inTo, inSamples.size()); ++i)
        step = std::max(step, std::fabs(inSamples[i] - inSamples[i - 1]));
    return step;
}

// Eight voices of full velocity on the default patch stay below the output stage's knee (0.9), so
// the knee never shapes the default sound, whatever the chord.
TEST(Headroom, EightFullVelocityVoicesOfTheDefaultPatchStayBelowTheKnee)
{
    const std::vector<std::vector<int>> chords = {
        {48, 52, 55, 60, 64, 67, 72, 76}, // spread major chord
        {36, 48, 60, 72, 84, 96, 43, 55}, // octaves: harmonics line up
        {60, 61, 62, 63, 64, 65, 66, 67}, // cluster: fundamentals beat together
    };
    for (const std::vector<int>& chord : chords)
    {
        EngineHarness engine(kRate);
        for (int note : chord)
            engine.NoteOn(note, 127, 100);
        const Rendered audio = engine.Render(48000);
        EXPECT_LE(audio.Peak(), 0.9f) << "chord from " << chord.front();
        EXPECT_GT(audio.Peak(), 0.2f);
    }
}

// The hottest settings still leave nothing above full scale and nothing that is not a number.
TEST(Headroom, ExtremeSettingsStayFiniteAndWithinFullScale)
{
    struct Setting
    {
        uint32_t mId;
        float mValue; // normalised
    };
    const std::vector<std::vector<Setting>> patches = {
        {{kVolume, 1.0f}, {kUnisonVoices, 1.0f}, {kDrive, 1.0f}, {kResonance, 1.0f}},
        {{kFilterType, 0.4f}, {kResonance, 1.0f}, {kCutoff, 1.0f}, {kKeyTrack, 1.0f}, {kVolume, 1.0f}},
        {{kFilterType, 1.0f}, {kCutoff, 0.0f}, {kFilterEnvAmount, 1.0f}, {kResonance, 1.0f}},
        {{OscParamId(0, kOscWave), 1.0f}, {OscParamId(1, kOscWave), 1.0f}, {kSubLevel, 1.0f}, {kVolume, 1.0f}},
        {{OscParamId(0, kOscOctave), 1.0f},
         {OscParamId(1, kOscOctave), 1.0f},
         {kUnisonVoices, 1.0f},
         {kUnisonDetune, 1.0f},
         {kUnisonSpread, 1.0f}},
    };
    for (size_t p = 0; p < patches.size(); ++p)
    {
        EngineHarness engine(kRate);
        for (const Setting& setting : patches[p])
            engine.Set(setting.mId, setting.mValue);
        for (int note = 24; note < 120; note += 6)
            engine.NoteOn(note, 127, 0);
        const Rendered audio = engine.Render(24000);
        for (const std::vector<float>* channel : {&audio.mLeft, &audio.mRight})
            for (float sample : *channel)
                ASSERT_TRUE(std::isfinite(sample) && std::fabs(sample) <= 1.0f) << "patch " << p << ": " << sample;
    }
}

// Values that are not numbers are refused and change nothing.
TEST(Parameters, ValuesThatAreNotNumbersAreRefused)
{
    EngineHarness engine(kRate);
    const float before = [&]
    {
        float value = 0.0f;
        engine.Engine().GetParameterValue(kCutoff, &value);
        return value;
    }();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(engine.Engine().SetParameterValue(kCutoff, bad));
    EXPECT_FALSE(engine.Engine().SetParameterValue(kParamCount, 0.5f));
    float after = 0.0f;
    ASSERT_TRUE(engine.Engine().GetParameterValue(kCutoff, &after));
    EXPECT_EQ(after, before);
}

// A phrase leaves no offset, and once the last release is over the output is exactly silent and
// no voice is reported.
TEST(Output, NoOffsetAndExactSilenceAfterTheReleases)
{
    EngineHarness engine(kRate);
    engine.SetMapped(OscParamId(0, kOscPulseWidth), 10.0f); // a narrow pulse carries the most offset
    engine.SetItem(OscParamId(0, kOscWave), kWaveSquare);
    const int notes[] = {36, 43, 60, 64, 67};
    for (size_t i = 0; i < std::size(notes); ++i)
    {
        engine.NoteOn(notes[i], 110, static_cast<int64_t>(i) * 4800);
        engine.NoteOff(notes[i], 48000 + static_cast<int64_t>(i) * 2400);
    }
    const Rendered audio = engine.Render(2 * 48000);
    EXPECT_LT(std::fabs(audio.Mean()), 1.0e-3);
    EXPECT_GT(audio.Peak(), 0.1f);
    const Rendered tail = engine.Render(24000);
    EXPECT_EQ(PeakOf(tail.mLeft, 12000, 24000), 0.0f);
    EXPECT_EQ(PeakOf(tail.mRight, 12000, 24000), 0.0f);
    EXPECT_EQ(engine.Reported(kVoiceCount), 0.0f);
}

// A note sounds from the sample its event names, wherever in the block it falls.
TEST(Timing, NotesStartAtTheirSample)
{
    for (int64_t at : {0, 1, 17, 63, 64 + 5, 3 * 64 + 40})
    {
        EngineHarness engine(kRate);
        engine.NoteOn(60, 100, at);
        const Rendered audio = engine.Render(1024);
        const auto first = std::find_if(audio.mLeft.begin(), audio.mLeft.end(), [](float inX) { return inX != 0.0f; });
        EXPECT_EQ(first - audio.mLeft.begin(), at);
    }
}

// Velocity scales the level by the amount the amplitude envelope's velocity asks.
TEST(Voices, VelocityScalesTheLevel)
{
    const auto peakAt = [](int inVelocity, float inAmount)
    {
        EngineHarness engine(kRate);
        engine.SetMapped(EnvParamId(0, kEnvVelocity), inAmount);
        engine.NoteOn(60, inVelocity, 0);
        return engine.Render(12000).Peak();
    };
    EXPECT_NEAR(peakAt(64, 100.0f) / peakAt(127, 100.0f), 64.0 / 127.0, 0.02);
    EXPECT_NEAR(peakAt(32, 0.0f) / peakAt(127, 0.0f), 1.0, 0.01);
}

// More notes than the polyphony allows take the oldest voice, which fades out instead of cutting:
// around the steal no step between samples is larger than the same notes make without one.
TEST(Voices, StealingTheOldestVoiceDoesNotClick)
{
    const auto render = [](int32_t inPolyphonyItem)
    {
        EngineHarness engine(kRate);
        engine.SetItem(kPolyphony, inPolyphonyItem);
        // Sines: their own steps are small, so a cut would stand out.
        engine.SetItem(OscParamId(0, kOscWave), kWaveSine);
        engine.SetMapped(OscParamId(1, kOscLevel), -60.0f);
        engine.SetMapped(kCutoff, 20000.0f);
        engine.NoteOn(48, 127, 0);
        engine.NoteOn(55, 127, 4800);
        engine.NoteOn(62, 127, 9600 + 13); // with two voices, takes the voice of 48
        Rendered audio = engine.Render(14400);
        return std::make_pair(std::move(audio), engine.Reported(kVoiceCount));
    };
    const auto [stolen, stolenVoices] = render(1);
    const auto [free, freeVoices] = render(2);
    EXPECT_EQ(stolenVoices, 2.0f / 16.0f);
    EXPECT_EQ(freeVoices, 3.0f / 16.0f);
    EXPECT_LE(LargestStep(stolen.mLeft, 9600, 9900), 1.2f * LargestStep(free.mLeft, 9600, 9900));
}

struct ModeCase
{
    const char* mName;
    int32_t mMode;
    bool mRetriggers; // the second, overlapping note restarts the amplitude envelope
};

class MonoModes : public ::testing::TestWithParam<ModeCase>
{
};

// In mono and legato one voice plays the newest note; mono restarts the envelopes, legato glides
// on; releasing the newest note goes back to the one still held.
TEST_P(MonoModes, OneVoicePlaysTheNewestHeldNote)
{
    const ModeCase& mode = GetParam();
    EngineHarness engine(kRate);
    engine.SetItem(kVoiceMode, mode.mMode);
    engine.SetMapped(OscParamId(1, kOscLevel), -60.0f);
    engine.NoteOn(60, 100, 0);
    engine.NoteOn(67, 100, 24000);
    engine.NoteOff(67, 48000);
    const Rendered audio = engine.Render(72000);
    EXPECT_EQ(engine.Reported(kVoiceCount), 1.0f / 16.0f);
    // The envelope sits at its sustain (80 %) before the second note.
    const std::vector<float>& envelope = audio.mStreams[kStreamAmpEnv];
    EXPECT_NEAR(envelope[23000], 0.8f, 0.01f);
    const float peakAfter = *std::max_element(envelope.begin() + 24000, envelope.begin() + 26000);
    if (mode.mRetriggers)
        EXPECT_GT(peakAfter, 0.99f) << mode.mName;
    else
        EXPECT_LT(peakAfter, 0.81f) << mode.mName;
    EXPECT_NEAR(PitchOf(audio.mLeft, 30000, 16000, NoteHertz(67)), NoteHertz(67), 0.1);
    EXPECT_NEAR(PitchOf(audio.mLeft, 54000, 16000, NoteHertz(60)), NoteHertz(60), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Modes, MonoModes,
                         ::testing::Values(ModeCase{"Mono", kModeMono, true}, ModeCase{"Legato", kModeLegato, false}),
                         [](const auto& inInfo) { return std::string(inInfo.param.mName); });

// Glide moves the pitch from the previous note to the new one in the glide time.
TEST(Voices, GlideReachesTheNewNoteInItsTime)
{
    EngineHarness engine(kRate);
    engine.SetItem(kVoiceMode, kModeLegato);
    engine.SetMapped(kGlide, 0.5f);
    engine.SetMapped(OscParamId(1, kOscLevel), -60.0f);
    engine.NoteOn(48, 100, 0);
    engine.NoteOn(60, 100, 24000);
    const Rendered audio = engine.Render(24000 + 48000);
    // Halfway through, the pitch is halfway (in semitones).
    EXPECT_NEAR(PitchOf(audio.mLeft, 24000 + 12000 - 1200, 2400, NoteHertz(54)), NoteHertz(54), NoteHertz(54) * 0.02);
    EXPECT_NEAR(PitchOf(audio.mLeft, 24000 + 30000, 16000, NoteHertz(60)), NoteHertz(60), 0.1);
}

// The pitch-bend parameter bends by its range; an MPE channel's bend moves only that channel's note.
TEST(Controllers, BendsMoveThePitchByTheirRange)
{
    {
        EngineHarness engine(kRate);
        engine.SetMapped(OscParamId(1, kOscLevel), -60.0f);
        engine.SetItem(kBendRange, 7);
        engine.Set(kPitchBend, 1.0f);
        engine.NoteOn(60, 100, 0);
        const Rendered audio = engine.Render(24000);
        EXPECT_NEAR(PitchOf(audio.mLeft, 4800, 19200, NoteHertz(67)), NoteHertz(67), 0.2);
    }
    {
        EngineHarness engine(kRate);
        engine.SetMapped(OscParamId(1, kOscLevel), -60.0f);
        engine.SetMapped(kMpePitchBendFirst + 2, 0.25f); // 12 of 48 semitones
        engine.NoteOn(48, 100, 0, 1);
        engine.NoteOn(50, 100, 0, 2);
        const Rendered audio = engine.Render(24000);
        EXPECT_NEAR(PitchOf(audio.mLeft, 4800, 19200, NoteHertz(48)), NoteHertz(48), 0.2);
        EXPECT_NEAR(PitchOf(audio.mLeft, 4800, 19200, NoteHertz(62)), NoteHertz(62), 0.2);
        const Spectrum spectrum(audio.mLeft.data() + 4800, 19200, kRate, 1 << 17);
        EXPECT_LT(spectrum.Peak(NoteHertz(50) - 2, NoteHertz(50) + 2).second,
                  1e-4 * spectrum.Peak(NoteHertz(62) - 2, NoteHertz(62) + 2).second);
    }
}

// A channel's own pressure reaches only the notes of that channel, and only while MPE is on; without
// it the per-channel pressures, wherever the plug-in left them, press nothing.
TEST(Controllers, ChannelPressureMovesOnlyItsOwnNotesAndOnlyWithMpe)
{
    for (const bool mpe : {false, true})
    {
        SCOPED_TRACE(mpe ? "MPE on" : "MPE off");
        EngineHarness engine(kRate);
        engine.SetMapped(OscParamId(1, kOscLevel), -60.0f);
        engine.SetItem(ModParamId(0, kModSource), kSourceAftertouch);
        engine.SetItem(ModParamId(0, kModDestination), kDestPitch);
        engine.SetMapped(ModParamId(0, kModAmount), 25.0f); // full pressure: 6 semitones up
        engine.SetItem(kMpeEnabled, mpe ? 1 : 0);
        engine.SetMapped(kMpeAftertouchFirst + 1, 1.0f);
        engine.SetMapped(kMpeAftertouchFirst + 2, 0.0f);
        engine.NoteOn(57, 100, 0, 1);
        engine.NoteOn(50, 100, 0, 2);
        const Rendered audio = engine.Render(24000);
        const int pressed = mpe ? 63 : 57;
        EXPECT_NEAR(PitchOf(audio.mLeft, 4800, 19200, NoteHertz(pressed)), NoteHertz(pressed), 0.2);
        EXPECT_NEAR(PitchOf(audio.mLeft, 4800, 19200, NoteHertz(50)), NoteHertz(50), 0.2);
        const Spectrum spectrum(audio.mLeft.data() + 4800, 19200, kRate, 1 << 17);
        const int other = mpe ? 57 : 63;
        EXPECT_LT(spectrum.Peak(NoteHertz(other) - 2, NoteHertz(other) + 2).second,
                  1e-3 * spectrum.Peak(NoteHertz(pressed) - 2, NoteHertz(pressed) + 2).second);
    }
}

// The matrix routes a source onto a destination by its amount: the mod wheel shifts the pitch.
TEST(Matrix, ASlotRoutesItsSourceOntoItsDestination)
{
    EngineHarness engine(kRate);
    engine.SetMapped(OscParamId(1, kOscLevel), -60.0f);
    engine.SetItem(ModParamId(3, kModSource), kSourceModWheel);
    engine.SetItem(ModParamId(3, kModDestination), kDestPitch);
    engine.SetMapped(ModParamId(3, kModAmount), 50.0f); // half of 24 semitones
    engine.NoteOn(57, 100, 0);
    engine.SetMapped(kModWheel, 100.0f, 24000);
    const Rendered audio = engine.Render(48000);
    EXPECT_NEAR(PitchOf(audio.mLeft, 2400, 19200, NoteHertz(57)), NoteHertz(57), 0.2);
    EXPECT_NEAR(PitchOf(audio.mLeft, 26400, 19200, NoteHertz(69)), NoteHertz(69), 0.2);
}

// An LFO synced to the tempo runs one cycle per note value: a quarter at 120 bpm is 0.5 s.
TEST(Lfo, SyncedToTheTempoItCyclesOncePerNoteValue)
{
    EngineHarness engine(kRate);
    engine.SetTransport(120.0, false);
    engine.SetItem(LfoParamId(0, kLfoSync), 1);
    engine.SetItem(LfoParamId(0, kLfoSyncRate), 10); // 1/4
    const Rendered audio = engine.Render(60000);
    const std::vector<float>& phase = audio.mStreams[kStreamLfo1];
    std::vector<size_t> wraps;
    for (size_t i = 1; i < phase.size(); ++i)
        if (phase[i] < phase[i - 1] - 0.5f)
            wraps.push_back(i);
    ASSERT_EQ(wraps.size(), 2u);
    EXPECT_NEAR(static_cast<double>(wraps[1] - wraps[0]), 24000.0, 16.0);
}

// With unison spread the stacks spread across the stereo field; without it both channels match.
TEST(Unison, SpreadMakesTheStereoField)
{
    for (float spread : {0.0f, 100.0f})
    {
        EngineHarness engine(kRate);
        engine.SetItem(kUnisonVoices, 3);
        engine.SetMapped(kUnisonSpread, spread);
        engine.NoteOn(60, 100, 0);
        const Rendered audio = engine.Render(12000);
        float difference = 0.0f;
        for (size_t i = 0; i < audio.mLeft.size(); ++i)
            difference = std::max(difference, std::fabs(audio.mLeft[i] - audio.mRight[i]));
        if (spread == 0.0f)
            EXPECT_EQ(difference, 0.0f);
        else
            EXPECT_GT(difference, 0.01f);
    }
}

// The sustain pedal holds released notes until it is lifted; all-notes-off releases and
// all-sounds-off silences within a few milliseconds.
TEST(Controllers, PedalAndPanicBehaveAsPlayersExpect)
{
    EngineHarness engine(kRate);
    engine.SetItem(kSustain, 1);
    engine.NoteOn(60, 100, 0);
    engine.NoteOff(60, 4800);
    engine.Render(24000);
    EXPECT_EQ(engine.Reported(kVoiceCount), 1.0f / 16.0f);
    engine.SetItem(kSustain, 0);
    engine.Render(48000);
    EXPECT_EQ(engine.Reported(kVoiceCount), 0.0f);

    engine.NoteOn(60, 100, engine.Now());
    engine.NoteOn(64, 100, engine.Now());
    engine.Render(4800);
    engine.SetItem(kAllSoundsOff, 1);
    engine.SetItem(kAllSoundsOff, 0);
    engine.Render(256); // the fade
    const Rendered after = engine.Render(4800);
    EXPECT_LT(after.Peak(), 1.0e-3f);
    EXPECT_EQ(engine.Reported(kVoiceCount), 0.0f);

    engine.NoteOn(60, 100, engine.Now());
    engine.Render(4800);
    engine.SetItem(kAllNotesOff, 1);
    engine.SetItem(kAllNotesOff, 0);
    engine.Render(48000);
    EXPECT_EQ(engine.Reported(kVoiceCount), 0.0f);
}

// A change of level glides over a few milliseconds; the same change inside a preset load takes
// effect at once.
TEST(Parameters, ChangesGlideExceptWhileAPresetLoads)
{
    for (bool loading : {false, true})
    {
        EngineHarness engine(kRate);
        engine.SetItem(OscParamId(0, kOscWave), kWaveSine);
        engine.SetMapped(OscParamId(1, kOscLevel), -60.0f);
        engine.SetMapped(kCutoff, 20000.0f);
        engine.NoteOn(69, 127, 0);
        engine.Render(9600);
        if (loading)
            engine.SetItem(kPresetLoading, 1);
        engine.SetMapped(kVolume, -20.0f);
        if (loading)
            engine.SetItem(kPresetLoading, 0);
        const Rendered audio = engine.Render(9600);
        const float first = PeakOf(audio.mLeft, 32, 142); // about one period of 440 Hz
        const float settled = PeakOf(audio.mLeft, 4800, 9600);
        if (loading)
            EXPECT_NEAR(first / settled, 1.0f, 0.05f);
        else
            EXPECT_GT(first / settled, 3.0f); // still on its way down from 0 dB to -20 dB
    }
}

// Once its glides are over, an engine sounds the same to the bit whether its values were changed
// while it ran or set before it started, as a restored copy of an instance is.
TEST(Parameters, TheSettledSoundDoesNotDependOnHowTheValuesArrived)
{
    const auto configure = [](EngineHarness& ioEngine)
    {
        ioEngine.SetMapped(kVolume, -6.0f);
        ioEngine.SetMapped(kCutoff, 3000.0f);
        ioEngine.SetMapped(OscParamId(0, kOscLevel), -3.0f);
        ioEngine.SetMapped(kDrive, 40.0f);
    };
    EngineHarness changed(kRate);
    changed.Render(9600);
    configure(changed);
    changed.Render(24000);
    EngineHarness restored(kRate);
    configure(restored);
    restored.Render(33600);
    for (EngineHarness* engine : {&changed, &restored})
    {
        engine->NoteOn(60, 100, engine->Now() + 100);
        engine->NoteOn(67, 90, engine->Now() + 4000);
    }
    const Rendered a = changed.Render(24000);
    const Rendered b = restored.Render(24000);
    EXPECT_GT(a.Peak(), 0.05f);
    EXPECT_EQ(a.mLeft, b.mLeft);
    EXPECT_EQ(a.mRight, b.mRight);
}

// The streams carry what the displays read: the output mix, the newest voice's envelopes.
TEST(Streams, CarryTheMixAndTheNewestVoicesEnvelopes)
{
    EngineHarness engine(kRate);
    engine.SetItem(kUnisonVoices, 1);
    engine.SetMapped(kUnisonSpread, 100.0f);
    engine.NoteOn(60, 100, 0);
    const Rendered audio = engine.Render(9600);
    for (size_t i = 0; i < audio.mLeft.size(); ++i)
        ASSERT_EQ(audio.mStreams[kStreamScope][i], 0.5f * (audio.mLeft[i] + audio.mRight[i]));
    EXPECT_LT(audio.mStreams[kStreamAmpEnv][0], 0.5f);
    EXPECT_NEAR(audio.mStreams[kStreamAmpEnv][9000], 0.8f, 0.05f);
    EXPECT_GT(audio.mStreams[kStreamFilterEnv][200], 0.5f);
    EXPECT_GT(engine.Reported(kLevelLeft), 0.05f);
    EXPECT_EQ(engine.Reported(kVoiceCount), 1.0f / 16.0f);
}

// What the engine reports goes out when it changes, the levels at most thirty times a second, so a
// render much faster than real time cannot fill the host's queue; silence reports nothing.
TEST(Reports, FollowChangesAtAScreensPaceAndStopInSilence)
{
    EngineHarness engine(kRate);
    engine.Render(4800);
    EXPECT_EQ(engine.ReportCount(kVoiceCount), 1); // the first block says where things stand
    engine.NoteOn(60, 100, 4800);
    engine.NoteOn(64, 100, 9600);
    engine.NoteOff(60, 48000);
    engine.NoteOff(64, 72000);
    engine.Render(2 * 48000);
    EXPECT_EQ(engine.ReportCount(kVoiceCount), 5); // 0, 1, 2, 1 and 0 voices
    EXPECT_EQ(engine.Reported(kVoiceCount), 0.0f);
    EXPECT_GE(engine.ReportCount(kLevelLeft), 30);
    EXPECT_LE(engine.ReportCount(kLevelLeft), 2 * 31 + 1);

    engine.Render(5 * 48000); // the meters fall back to nothing
    EXPECT_EQ(engine.Reported(kLevelLeft), 0.0f);
    EXPECT_EQ(engine.Reported(kLevelRight), 0.0f);
    const int left = engine.ReportCount(kLevelLeft);
    const int right = engine.ReportCount(kLevelRight);
    engine.Render(48000);
    EXPECT_EQ(engine.ReportCount(kLevelLeft), left);
    EXPECT_EQ(engine.ReportCount(kLevelRight), right);
    EXPECT_EQ(engine.ReportCount(kVoiceCount), 5);
}

} // namespace
