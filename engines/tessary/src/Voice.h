#pragma once

// One voice: up to four unison stacks of two oscillators, a sub oscillator, drive, the filter, two
// envelopes, two LFOs (when they restart with each note) and the voice's share of the modulation
// matrix. The synth computes what every voice shares once per control tick (TickContext); a voice
// renders one tick at a time into its own buffer, so that a voice gone bad (not finite) is dropped
// before it reaches the mix.

#include "Dsp.h"
#include "EngineParams.h"
#include "Wavetables.h"

#include <array>
#include <cstdint>

namespace Velmora::TessaryEngine {

inline constexpr uint32_t kTickSamples = 16;

struct ModSlot
{
    int32_t mSource = kSourceNone;
    int32_t mDestination = kDestNone;
    float mAmount = 0.0f; // -1 .. 1
};

// What every voice reads for one tick, already smoothed.
struct TickContext
{
    double mSampleRate = 48000.0;
    float mInverseRate = 1.0f / 48000.0f;

    std::array<int32_t, kOscCount> mWave{};
    std::array<double, kOscCount> mPitchOffset{}; // semitones: octave, semitone and fine
    std::array<float, kOscCount> mLevel{};        // linear
    std::array<float, kOscCount> mPulseWidth{};   // 0 .. 1
    int32_t mSubWave = kSubSquare;
    int32_t mSubOctaves = 1;
    float mSubLevel = 0.0f;

    int32_t mUnison = 1;
    float mDetuneCents = 0.0f;
    float mSpread = 0.0f; // 0 .. 1

    int32_t mFilterType = kLowPass24;
    double mCutoffNote = 90.0; // the cutoff as a note number
    float mResonance = 0.0f;   // 0 .. 1
    float mKeyTrack = 0.0f;    // 0 .. 1
    float mDriveDecibels = 0.0f;
    float mFilterEnvAmount = 0.0f; // -1 .. 1; 1 is eight octaves
    float mAmpVelocity = 0.0f;     // 0 .. 1
    float mFilterVelocity = 0.0f;

    float mBendSemitones = 0.0f;
    float mBend = 0.0f;       // -1 .. 1
    float mModWheel = 0.0f;   // 0 .. 1
    float mAftertouch = 0.0f; // 0 .. 1
    std::array<float, kMidiChannels> mMpeBendSemitones{};
    std::array<float, kMidiChannels> mMpePressure{};
    std::array<float, kMidiChannels> mMpeBrightness{};
    float mGlobalBrightness = 0.5f;

    // The LFOs' shared values and per-sample phase increments (per-voice LFOs step their own).
    std::array<float, kLfoCount> mGlobalLfo{};
    std::array<double, kLfoCount> mLfoIncrement{};
    std::array<int32_t, kLfoCount> mLfoShape{};
    std::array<bool, kLfoCount> mLfoRetrigger{};

    std::array<ModSlot, kModSlotCount> mMod{};
    float mGlideSeconds = 0.0f;
};

// One LFO's output for a phase and shape; S&H holds inHeld.
float LfoValue(int32_t inShape, double inPhase, float inHeld) noexcept;

class Voice
{
public:
    Voice();

    // A note starts (or this voice restarts with another): pitch glides from inFromNote when
    // glide is on, the envelopes restart from where they are unless inLegato.
    void Start(int32_t inNote, int32_t inChannel, float inVelocity, double inFromNote, bool inLegato, uint64_t inOrder,
               const TickContext& inContext, uint32_t inRandomSeed) noexcept;
    // Mono and legato: the sounding note changes without a new voice.
    void Glide(int32_t inNote, double inFromNote, const TickContext& inContext) noexcept;
    void Release(uint64_t inOrder) noexcept;
    // Fades out within a few milliseconds (the voice was taken for a new note).
    void FadeOut(float inSampleRate) noexcept;
    void Kill() noexcept;

    void ConfigureEnvelopes(const Envelope::Settings& inAmp, const Envelope::Settings& inFilter,
                            float inSampleRate) noexcept;
    void SetPolyPressure(float inPressure) noexcept { mPolyPressure = inPressure; }

    // Renders inCount (at most kTickSamples) samples and adds them into ioLeft and ioRight. False when
    // the voice went bad and was dropped instead.
    bool RenderTick(const TickContext& inContext, uint32_t inCount, float* ioLeft, float* ioRight) noexcept;

    bool IsActive() const noexcept { return mActive; }
    bool IsFading() const noexcept { return mFadeRemaining > 0; }
    bool IsGateOn() const noexcept { return mGate; }
    bool IsSustained() const noexcept { return mSustained; }
    void SetSustained(bool inSustained) noexcept { mSustained = inSustained; }
    int32_t GetNote() const noexcept { return mNote; }
    int32_t GetChannel() const noexcept { return mChannel; }
    double GetPitch() const noexcept { return mPitch; }
    uint64_t GetStartOrder() const noexcept { return mStartOrder; }
    uint64_t GetReleaseOrder() const noexcept { return mReleaseOrder; }
    float GetAmpLevel() const noexcept { return mAmpEnv.GetLevel(); }
    float GetFilterLevel() const noexcept { return mFilterEnv.GetLevel(); }
    double GetLfoPhase(uint32_t inLfo) const noexcept { return mLfoPhase[inLfo]; }

private:
    struct Stack
    {
        std::array<uint32_t, kOscCount> mPhase{};
        std::array<uint32_t, kOscCount> mIncrement{};
        std::array<int, kOscCount> mLevel{}; // wavetable level
        std::array<int, kOscCount> mPreviousLevel{};
        Noise mNoise;
        float mPanLeft = 1.0f;
        float mPanRight = 1.0f;
    };

    void UpdateControl(const TickContext& inContext, uint32_t inCount,
                       std::array<float, kModDestinationCount>& outMod) noexcept;
    void RenderOscillator(const Stack& inStack, uint32_t inOsc, int32_t inWave, uint32_t inCount, float* outSamples,
                          Stack& ioStack) noexcept;

    const Wavetables* mTables;

    bool mActive = false;
    bool mGate = false;
    bool mSustained = false;
    int32_t mNote = 60;
    int32_t mChannel = 0;
    float mVelocity = 1.0f;
    float mPolyPressure = 0.0f;
    float mRandom = 0.0f;
    uint64_t mStartOrder = 0;
    uint64_t mReleaseOrder = 0;

    double mPitch = 60.0;
    double mGlideTarget = 60.0;
    double mGlideStep = 0.0; // semitones per sample
    uint32_t mGlideRemaining = 0;

    std::array<Stack, kMaxUnison> mStacks{};
    int32_t mStackCount = 1;
    std::array<uint32_t, 1> mSubPhase{};
    uint32_t mSubIncrement = 0;
    int mSubLevelIndex = 0;

    Envelope mAmpEnv;
    Envelope mFilterEnv;
    std::array<double, kLfoCount> mLfoPhase{};
    std::array<float, kLfoCount> mLfoHeld{};
    Noise mLfoNoise;

    // What a tick ends at; the next one goes from there to its own.
    struct TickEnd
    {
        std::array<float, kOscCount> mGain{};
        float mSubGain = 0.0f;
        float mOutGain = 0.0f;
        float mPanLeft = 1.0f;
        float mPanRight = 1.0f;
        float mDriveGain = 1.0f;
        std::array<SvfCoefficients, 2> mCoefficients{};
    };

    // Values of the previous tick, interpolated across the next one.
    std::array<float, kOscCount> mPulseWidth{0.5f, 0.5f};
    TickEnd mPrevious;
    bool mFirstTick = true;
    bool mStereo = false;

    // Two filter sections for each of two channels.
    std::array<std::array<SvfState, 2>, 2> mFilter{};

    uint32_t mFadeRemaining = 0;
    uint32_t mFadeTotal = 0;
};

} // namespace Velmora::TessaryEngine
