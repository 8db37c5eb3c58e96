#pragma once

// The small signal-processing pieces of a voice: the state-variable filter, the envelope, the
// soft clipper and conversions. Everything here is allocation-free and inline; none of it keeps
// pointers.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Velmora::TessaryEngine {

inline float DecibelsToGain(float inDecibels) noexcept
{
    return std::exp2(inDecibels * (1.0f / 6.0205999f));
}

// A rational tanh: exact slope at 0, within 2.5 % everywhere, reaching +-1 at +-3 and staying there.
inline float SoftClip(float inX) noexcept
{
    const float x = std::clamp(inX, -3.0f, 3.0f);
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// A zero-delay-feedback (topology-preserving) state-variable filter section: g = tan(pi fc / fs),
// k = 1 / Q. Coefficients are interpolated per sample between control updates.
struct SvfCoefficients
{
    float mA1 = 1.0f;
    float mA2 = 0.0f;
    float mA3 = 0.0f;
    float mK = 2.0f;

    static SvfCoefficients Make(float inG, float inK) noexcept
    {
        SvfCoefficients c;
        c.mA1 = 1.0f / (1.0f + inG * (inG + inK));
        c.mA2 = inG * c.mA1;
        c.mA3 = inG * c.mA2;
        c.mK = inK;
        return c;
    }
};

struct SvfOutputs
{
    float mLow;
    float mBand; // normalised: unit gain at the centre frequency
    float mHigh;
};

struct SvfState
{
    float mIc1 = 0.0f;
    float mIc2 = 0.0f;

    SvfOutputs Tick(float inX, const SvfCoefficients& inC) noexcept
    {
        const float v3 = inX - mIc2;
        const float v1 = inC.mA1 * mIc1 + inC.mA2 * v3;
        const float v2 = mIc2 + inC.mA2 * mIc1 + inC.mA3 * v3;
        mIc1 = 2.0f * v1 - mIc1;
        mIc2 = 2.0f * v2 - mIc2;
        return {v2, inC.mK * v1, inX - inC.mK * v1 - v2};
    }

    bool IsFinite() const noexcept { return std::isfinite(mIc1) && std::isfinite(mIc2); }
};

// An ADSR with shaped segments: each segment approaches a target beyond its end point by a
// one-pole step, so that a small overshoot ratio gives an exponential curve and a large one a
// nearly straight line. Reaches each end point in the segment's time.
class Envelope
{
public:
    enum class Stage : uint8_t
    {
        Idle,
        Attack,
        Decay,
        Sustain,
        Release
    };

    struct Settings
    {
        float mAttack = 0.001f; // seconds
        float mDecay = 0.1f;
        float mSustain = 1.0f; // level
        float mRelease = 0.1f;
        float mAttackCurve = 0.0f; // 0 straight, 1 strongly exponential
        float mDecayCurve = 0.7f;
    };

    // Times below this are stretched to it, so that no segment steps.
    static constexpr float kMinimumTime = 0.001f;

    void Configure(const Settings& inSettings, float inSampleRate) noexcept
    {
        mSustain = std::clamp(inSettings.mSustain, 0.0f, 1.0f);
        const float attackRatio = RatioOf(inSettings.mAttackCurve);
        const float decayRatio = RatioOf(inSettings.mDecayCurve);
        mAttack = Segment(inSettings.mAttack, attackRatio, inSampleRate, 1.0f + attackRatio);
        mDecay = Segment(inSettings.mDecay, decayRatio, inSampleRate, mSustain - decayRatio);
        mRelease = Segment(inSettings.mRelease, decayRatio, inSampleRate, -decayRatio);
        if (mStage == Stage::Decay)
            mActive = mDecay;
        else if (mStage == Stage::Release)
            mActive = mRelease;
        else if (mStage == Stage::Attack)
            mActive = mAttack;
    }

    // Starts the attack from the present level, so a retriggered envelope does not jump.
    void Trigger() noexcept
    {
        mStage = Stage::Attack;
        mActive = mAttack;
    }

    void Release() noexcept
    {
        if (mStage == Stage::Idle || mStage == Stage::Release)
            return;
        mStage = Stage::Release;
        mActive = mRelease;
    }

    void Reset() noexcept
    {
        mStage = Stage::Idle;
        mLevel = 0.0f;
    }

    float Next() noexcept
    {
        switch (mStage)
        {
        case Stage::Idle:
            return 0.0f;
        case Stage::Sustain:
            mLevel = mSustain;
            return mLevel;
        case Stage::Attack:
            mLevel = mActive.mBase + mLevel * mActive.mCoefficient;
            if (mLevel >= 1.0f)
            {
                mLevel = 1.0f;
                mStage = Stage::Decay;
                mActive = mDecay;
            }
            return mLevel;
        case Stage::Decay:
            mLevel = mActive.mBase + mLevel * mActive.mCoefficient;
            if (mLevel <= mSustain)
            {
                mLevel = mSustain;
                mStage = Stage::Sustain;
            }
            return mLevel;
        case Stage::Release:
            mLevel = mActive.mBase + mLevel * mActive.mCoefficient;
            if (mLevel <= kSilence)
            {
                mLevel = 0.0f;
                mStage = Stage::Idle;
            }
            return mLevel;
        }
        return 0.0f;
    }

    // inCount values of Next() into outLevels, each times a gain that moves in equal steps from
    // inFromGain to inToGain (reached at the last value).
    void Render(float* outLevels, uint32_t inCount, float inFromGain, float inToGain) noexcept
    {
        const float step = (inToGain - inFromGain) / static_cast<float>(inCount);
        float gain = inFromGain;
        uint32_t i = 0;
        while (i < inCount)
        {
            switch (mStage)
            {
            case Stage::Idle:
                for (; i < inCount; ++i)
                    outLevels[i] = 0.0f;
                return;
            case Stage::Sustain:
                mLevel = mSustain;
                for (; i < inCount; ++i)
                {
                    gain += step;
                    outLevels[i] = mLevel * gain;
                }
                return;
            default:
            {
                // A segment: the same one-pole step until it ends.
                const Stage stage = mStage;
                for (; i < inCount && mStage == stage; ++i)
                {
                    gain += step;
                    outLevels[i] = Next() * gain;
                }
                break;
            }
            }
        }
    }

    Stage GetStage() const noexcept { return mStage; }
    float GetLevel() const noexcept { return mLevel; }
    bool IsActive() const noexcept { return mStage != Stage::Idle; }

private:
    // -100 dB: below it a released voice is silent.
    static constexpr float kSilence = 1.0e-5f;

    struct Step
    {
        float mCoefficient = 0.0f;
        float mBase = 0.0f;
    };

    static float RatioOf(float inCurve) noexcept
    {
        // 0 gives a ratio of 100 (a line to within 1 %), 1 gives 0.0003 (about 8 time constants).
        return std::pow(10.0f, 2.0f - 5.5f * std::clamp(inCurve, 0.0f, 1.0f));
    }

    // y <- base + y c, so that y goes from the segment's start to its end in inTime seconds while
    // approaching inTarget.
    static Step Segment(float inTime, float inRatio, float inSampleRate, float inTarget) noexcept
    {
        const float samples = std::max(inTime, kMinimumTime) * inSampleRate;
        const float coefficient = std::exp(-std::log((1.0f + inRatio) / inRatio) / samples);
        return {coefficient, inTarget * (1.0f - coefficient)};
    }

    Stage mStage = Stage::Idle;
    float mLevel = 0.0f;
    float mSustain = 1.0f;
    Step mAttack;
    Step mDecay;
    Step mRelease;
    Step mActive;
};

// A value that follows its target in equal steps over a number of control ticks and then holds it
// exactly, so that two runs given the same targets agree to the bit once the ramps are over.
struct Smoothed
{
    float mValue = 0.0f;
    float mTarget = 0.0f;
    float mStep = 0.0f;
    uint32_t mRemaining = 0;

    // One tick towards inTarget; a new target starts a ramp of inTicks ticks from where it is.
    void Step(float inTarget, uint32_t inTicks) noexcept
    {
        if (inTarget != mTarget)
        {
            mTarget = inTarget;
            mRemaining = std::max<uint32_t>(inTicks, 1);
            mStep = (inTarget - mValue) / static_cast<float>(mRemaining);
        }
        if (mRemaining == 0)
            return;
        if (--mRemaining == 0)
            mValue = mTarget;
        else
            mValue += mStep;
    }

    void Snap(float inTarget) noexcept
    {
        mValue = mTarget = inTarget;
        mRemaining = 0;
    }
};

// 2^32 phase units per cycle for a frequency.
inline uint32_t PhaseIncrement(double inHertz, double inSampleRate) noexcept
{
    const double cycles = std::clamp(inHertz / inSampleRate, 0.0, 0.5);
    return static_cast<uint32_t>(cycles * 4294967296.0);
}

inline double NoteToHertz(double inNote) noexcept
{
    return 440.0 * std::exp2((inNote - 69.0) / 12.0);
}

// A small, fast generator of uniform values in [-1, 1).
struct Noise
{
    uint32_t mState = 0x12345678u;

    float Next() noexcept
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return static_cast<float>(static_cast<int32_t>(mState)) * (1.0f / 2147483648.0f);
    }
};

} // namespace Velmora::TessaryEngine
