#pragma once

// Band-limited single-cycle tables: for each of a list of harmonic counts, one saw and one triangle
// table holding exactly those harmonics, plus a sine. An oscillator reads the table with the most
// harmonics that still lie below the Nyquist frequency at its pitch, so nothing folds back; pulses
// are the difference of two phase-shifted saws. Computed when the engine is built (Build, run by
// the build's generator) and carried as constant data: no process spends time building them, and
// every voice reads the same pages.

#include <array>
#include <cstdint>

namespace Velmora::TessaryEngine {

class Wavetables
{
public:
    static constexpr int kSizeBits = 12;
    static constexpr int kSize = 1 << kSizeBits;
    static constexpr int kMaxHarmonics = 1024;
    // Harmonic counts a third of an octave apart from kMaxHarmonics down to 1, duplicates dropped.
    static constexpr int kLevels = 28;
    // The level of a pitch at or above the Nyquist frequency: silence.
    static constexpr int kSilentLevel = kLevels;

    enum Shape : int
    {
        kSaw,
        kTriangle,
        kShapeCount
    };

    using Cycle = std::array<float, kSize + 1>;

    // Every value a set of tables holds.
    struct Data
    {
        std::array<int, kLevels> mHarmonics;
        std::array<std::array<Cycle, kLevels>, kShapeCount> mTables;
        Cycle mSine;
        Cycle mSilence;
    };

    // The tables of the built engine (constant data).
    static const Wavetables& Get() noexcept;

    // Computes every value of a set of tables: what the built-in ones hold.
    static void Build(Data& outData);

    // Reads one value of every page of the tables, so that the audio thread's first reads map none.
    // The engine's factory calls it.
    void MapPages() const noexcept;

    // The level for a phase increment in cycles per sample: the most harmonics below 0.5 cycles
    // per sample. The search starts at inHint (the level of the last tick, usually the answer).
    int LevelFor(double inIncrement, int inHint = 0) const noexcept;
    int HarmonicsOf(int inLevel) const noexcept { return inLevel < kLevels ? mData.mHarmonics[inLevel] : 0; }

    // kSize + 1 values (the first repeated at the end), for linear interpolation.
    const float* Table(Shape inShape, int inLevel) const noexcept
    {
        return inLevel < kLevels ? mData.mTables[inShape][inLevel].data() : mData.mSilence.data();
    }
    const float* Sine() const noexcept { return mData.mSine.data(); }
    const Data& GetData() const noexcept { return mData; }

    // One value of a table at a 32-bit phase (a full cycle is 2^32).
    static float Read(const float* inTable, uint32_t inPhase) noexcept
    {
        constexpr int kFractionBits = 32 - kSizeBits;
        const uint32_t index = inPhase >> kFractionBits;
        const float fraction =
            static_cast<float>(inPhase & ((1u << kFractionBits) - 1)) * (1.0f / (1u << kFractionBits));
        const float a = inTable[index];
        return a + fraction * (inTable[index + 1] - a);
    }

    constexpr explicit Wavetables(const Data& inData) noexcept : mData(inData) {}

private:
    const Data& mData;
};

// The built-in tables, written by the build's generator (WavetableData.cpp).
extern const Wavetables::Data kWavetableData;

} // namespace Velmora::TessaryEngine
