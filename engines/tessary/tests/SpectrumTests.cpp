// What the engine's spectra show: every shape band-limited (no aliasing within 60 dB of the
// fundamental at 5 kHz), tuning exact, and each level of the tables holding exactly its harmonics.

#include "EngineHarness.h"
#include "Wavetables.h"

#include "basictools/testing/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace Velmora::TessaryEngine;
using namespace Velmora::TessaryEngine::Testing;
using Velmora::Testing::Decibels;
using Velmora::Testing::Spectrum;

namespace {

constexpr double kRate = 48000.0;

// One oscillator alone, its filter wide open, at a pitch tuned to inHertz with the fine tune.
void SoloOscillator(EngineHarness& ioEngine, Wave inWave, double inHertz, int& outNote)
{
    const double note = 69.0 + 12.0 * std::log2(inHertz / 440.0);
    outNote = static_cast<int>(std::lround(note));
    ioEngine.SetItem(OscParamId(0, kOscWave), inWave);
    ioEngine.SetMapped(OscParamId(0, kOscFine), static_cast<float>(100.0 * (note - outNote)));
    ioEngine.SetMapped(OscParamId(1, kOscLevel), -60.0f); // off
    ioEngine.SetItem(kFilterType, kLowPass12);
    ioEngine.Set(kCutoff, 1.0f);
    ioEngine.SetMapped(kResonance, 0.0f);
    ioEngine.SetMapped(kKeyTrack, 0.0f);
    ioEngine.SetMapped(kFilterEnvAmount, 0.0f);
    ioEngine.SetMapped(EnvParamId(0, kEnvSustain), 100.0f);
}

std::vector<double> HarmonicsBelowNyquist(double inFundamental)
{
    std::vector<double> harmonics;
    for (double f = inFundamental; f < kRate / 2; f += inFundamental)
        harmonics.push_back(f);
    return harmonics;
}

struct ShapeCase
{
    const char* mName;
    Wave mWave;
    float mPulseWidth; // percent
};

class AliasAt5kHz : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(AliasAt5kHz, EveryProductOtherThanHarmonicsIs60dBDown)
{
    const ShapeCase& shape = GetParam();
    EngineHarness engine(kRate);
    int note = 0;
    SoloOscillator(engine, shape.mWave, 5000.0, note);
    engine.SetMapped(OscParamId(0, kOscPulseWidth), shape.mPulseWidth);
    engine.NoteOn(note, 127, 0);
    const Rendered audio = engine.Render(24000 + 65536);

    const Spectrum spectrum(audio.mLeft.data() + 24000, 65536, kRate);
    const auto [fundamentalHertz, fundamental] = spectrum.Peak(4900.0, 5100.0);
    EXPECT_NEAR(fundamentalHertz, 5000.0, 0.5);
    // Anything that is not a harmonic, from 20 Hz up (the window's own skirt excluded).
    const double strongest = spectrum.StrongestOutside(HarmonicsBelowNyquist(5000.0), 30.0, 20.0);
    EXPECT_LT(Decibels(strongest / fundamental), -60.0) << shape.mName;
}

INSTANTIATE_TEST_SUITE_P(Shapes, AliasAt5kHz,
                         ::testing::Values(ShapeCase{"sine", kWaveSine, 50.0f},
                                           ShapeCase{"triangle", kWaveTriangle, 50.0f},
                                           ShapeCase{"saw", kWaveSaw, 50.0f}, ShapeCase{"square", kWaveSquare, 50.0f},
                                           ShapeCase{"pulse20", kWaveSquare, 20.0f}),
                         [](const auto& inInfo) { return std::string(inInfo.param.mName); });

// A note is exactly where equal temperament (A4 = 440 Hz) puts it, from low to high, and the octave
// and semitone switches and the fine tune move it by exactly their amount.
TEST(Tuning, NotesAndTransposeLandOnTheirFrequencies)
{
    struct Case
    {
        int mNote;
        int mOctaveItem;   // 3 is "0"
        int mSemitoneItem; // 12 is "0"
        float mCents;
    };
    const Case cases[] = {{33, 3, 12, 0.0f}, {60, 3, 12, 0.0f}, {69, 3, 12, 0.0f}, {81, 3, 12, 0.0f},
                          {60, 4, 12, 0.0f}, {60, 3, 19, 0.0f}, {60, 1, 12, 0.0f}, {69, 3, 12, 50.0f}};
    for (const Case& c : cases)
    {
        EngineHarness engine(kRate);
        int unused = 0;
        SoloOscillator(engine, kWaveSaw, 440.0, unused);
        engine.SetItem(OscParamId(0, kOscOctave), c.mOctaveItem);
        engine.SetItem(OscParamId(0, kOscSemitone), c.mSemitoneItem);
        engine.SetMapped(OscParamId(0, kOscFine), c.mCents);
        engine.NoteOn(c.mNote, 100, 0);
        const Rendered audio = engine.Render(48000);
        const double pitch = c.mNote + 12.0 * (c.mOctaveItem - 3) + (c.mSemitoneItem - 12) + c.mCents / 100.0;
        const double expected = 440.0 * std::exp2((pitch - 69.0) / 12.0);
        const Spectrum spectrum(audio.mLeft.data() + 4800, 38400, kRate, 1 << 18);
        EXPECT_NEAR(spectrum.Peak(expected * 0.97, expected * 1.03).first, expected, 0.05)
            << "note " << c.mNote << " octave item " << c.mOctaveItem << " semitone item " << c.mSemitoneItem;
    }
}

// The built-in tables are what the computation gives, to the bit: a generator left out of date, or
// values that did not come back from their text exactly, would change every note played.
TEST(Wavetables, TheBuiltInTablesAreTheComputedOnes)
{
    auto computed = std::make_unique<Wavetables::Data>();
    Wavetables::Build(*computed);
    const Wavetables::Data& builtIn = Wavetables::Get().GetData();
    EXPECT_EQ(computed->mHarmonics, builtIn.mHarmonics);
    const auto sameBits = [](const Wavetables::Cycle& inA, const Wavetables::Cycle& inB)
    { return std::memcmp(inA.data(), inB.data(), sizeof(Wavetables::Cycle)) == 0; };
    for (Wavetables::Shape shape : {Wavetables::kSaw, Wavetables::kTriangle})
        for (int level = 0; level < Wavetables::kLevels; ++level)
            EXPECT_TRUE(sameBits(computed->mTables[shape][level], builtIn.mTables[shape][level]))
                << "shape " << shape << " level " << level;
    EXPECT_TRUE(sameBits(computed->mSine, builtIn.mSine));
    EXPECT_TRUE(sameBits(computed->mSilence, builtIn.mSilence));
}

TEST(Wavetables, EachLevelHoldsExactlyItsHarmonics)
{
    const Wavetables& tables = Wavetables::Get();
    for (int level : {0, 9, 20, 24, Wavetables::kLevels - 1})
    {
        const int harmonics = tables.HarmonicsOf(level);
        for (Wavetables::Shape shape : {Wavetables::kSaw, Wavetables::kTriangle})
        {
            const float* table = tables.Table(shape, level);
            // One cycle: bin k is harmonic k; no window is needed for a whole number of periods.
            const auto amplitude = [&](int inK)
            {
                double re = 0.0;
                double im = 0.0;
                for (int n = 0; n < Wavetables::kSize; ++n)
                {
                    const double angle = 2.0 * std::numbers::pi * inK * n / Wavetables::kSize;
                    re += table[n] * std::cos(angle);
                    im += table[n] * std::sin(angle);
                }
                return 2.0 * std::hypot(re, im) / Wavetables::kSize;
            };
            if (shape == Wavetables::kSaw)
            {
                EXPECT_NEAR(amplitude(1), 2.0 / std::numbers::pi, 1e-4) << "level " << level;
                EXPECT_NEAR(amplitude(harmonics), 2.0 / (std::numbers::pi * harmonics), 1e-5) << "level " << level;
            }
            else
                EXPECT_NEAR(amplitude(1), 8.0 / (std::numbers::pi * std::numbers::pi), 1e-4) << "level " << level;
            EXPECT_LT(amplitude(harmonics + 1), 1e-5) << "level " << level;
            if (harmonics < Wavetables::kMaxHarmonics)
            {
                EXPECT_LT(amplitude(harmonics + 7), 1e-5) << "level " << level;
            }
            // The table's last entry repeats its first, for interpolation across the wrap.
            EXPECT_EQ(table[Wavetables::kSize], table[0]);
        }
    }
}

// Across the whole range of pitches the table chosen is the richest whose top harmonic stays
// below the Nyquist frequency, whatever level the search starts from.
TEST(Wavetables, TheLevelOfAPitchIsTheRichestBelowNyquist)
{
    const Wavetables& tables = Wavetables::Get();
    for (double increment = 1e-5; increment < 0.6; increment *= 1.013)
        for (int hint : {0, 13, Wavetables::kLevels - 1})
        {
            const int level = tables.LevelFor(increment, hint);
            if (increment >= 0.5)
            {
                EXPECT_EQ(level, Wavetables::kSilentLevel);
                continue;
            }
            ASSERT_LT(level, Wavetables::kLevels);
            EXPECT_LT(tables.HarmonicsOf(level) * increment, 0.5) << increment;
            if (level > 0)
            {
                EXPECT_GE(tables.HarmonicsOf(level - 1) * increment, 0.5 - 1e-12) << increment;
            }
        }
}

} // namespace
