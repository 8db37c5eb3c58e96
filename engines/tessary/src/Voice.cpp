#include "Voice.h"

#include <algorithm>
#include <cmath>

namespace Velmora::TessaryEngine {

namespace {

// A single full-velocity note of the default patch peaks near -14 dBFS, so that chords of eight
// stay below full scale before the output stage's soft knee.
constexpr float kVoiceGain = 0.1f;
constexpr float kPitchRange = 24.0f;  // semitones of a full pitch modulation
constexpr float kCutoffRange = 96.0f; // semitones of full cutoff or envelope modulation
constexpr float kPulseRange = 0.45f;
constexpr float kDriveRange = 24.0f;    // dB
constexpr float kDetuneRange = 100.0f;  // cents
constexpr double kMinimumCutoff = 16.0; // Hz
constexpr double kMaximumCutoffRatio = 0.48;
constexpr float kFadeSeconds = 0.003f;

// Stereo balance: the centre keeps both channels whole.
void PanGains(float inPan, float& outLeft, float& outRight) noexcept
{
    const float pan = std::clamp(inPan, -1.0f, 1.0f);
    outLeft = std::min(1.0f, 1.0f - pan);
    outRight = std::min(1.0f, 1.0f + pan);
}

float Lerp(float inFrom, float inTo, float inT) noexcept
{
    return inFrom + (inTo - inFrom) * inT;
}

bool IsFourPole(int32_t inType) noexcept
{
    return inType == kLowPass24 || inType == kBandPass24 || inType == kHighPass24;
}

// Filters one channel of a tick and applies the amplitude: the coefficients move in equal steps
// from the previous tick's to this one's, so that no change steps.
using FilterRun = void (*)(SvfState* ioSections, const std::array<SvfCoefficients, 2>& inFrom,
                           const std::array<SvfCoefficients, 2>& inTo, const float* inX, const float* inAmp,
                           float* outY, uint32_t inCount);

template <bool FourPole, int Mode>
void RunFilter(SvfState* ioSections, const std::array<SvfCoefficients, 2>& inFrom,
               const std::array<SvfCoefficients, 2>& inTo, const float* inX, const float* inAmp, float* outY,
               uint32_t inCount)
{
    const float step = 1.0f / static_cast<float>(inCount);
    SvfCoefficients c0 = inFrom[0];
    SvfCoefficients c1 = inFrom[1];
    const SvfCoefficients d0 = {(inTo[0].mA1 - c0.mA1) * step, (inTo[0].mA2 - c0.mA2) * step,
                                (inTo[0].mA3 - c0.mA3) * step, (inTo[0].mK - c0.mK) * step};
    const SvfCoefficients d1 = {(inTo[1].mA1 - c1.mA1) * step, (inTo[1].mA2 - c1.mA2) * step,
                                (inTo[1].mA3 - c1.mA3) * step, (inTo[1].mK - c1.mK) * step};
    SvfState first = ioSections[0];
    SvfState second = ioSections[1];
    const auto pick = [](const SvfOutputs& inOutputs)
    {
        if constexpr (Mode == 1)
            return inOutputs.mBand;
        else if constexpr (Mode == 2)
            return inOutputs.mHigh;
        else
            return inOutputs.mLow;
    };
    for (uint32_t i = 0; i < inCount; ++i)
    {
        c0.mA1 += d0.mA1;
        c0.mA2 += d0.mA2;
        c0.mA3 += d0.mA3;
        c0.mK += d0.mK;
        float y = pick(first.Tick(inX[i], c0));
        if constexpr (FourPole)
        {
            c1.mA1 += d1.mA1;
            c1.mA2 += d1.mA2;
            c1.mA3 += d1.mA3;
            c1.mK += d1.mK;
            y = pick(second.Tick(y, c1));
        }
        outY[i] = y * inAmp[i];
    }
    ioSections[0] = first;
    ioSections[1] = second;
}

FilterRun SelectFilterRun(int32_t inType) noexcept
{
    switch (inType)
    {
    case kLowPass24:
        return &RunFilter<true, 0>;
    case kBandPass12:
        return &RunFilter<false, 1>;
    case kBandPass24:
        return &RunFilter<true, 1>;
    case kHighPass12:
        return &RunFilter<false, 2>;
    case kHighPass24:
        return &RunFilter<true, 2>;
    default:
        return &RunFilter<false, 0>;
    }
}

uint32_t PhaseOffset(float inFraction) noexcept
{
    return static_cast<uint32_t>(static_cast<double>(std::clamp(inFraction, 0.0f, 1.0f)) * 4294967295.0);
}

} // namespace

float LfoValue(int32_t inShape, double inPhase, float inHeld) noexcept
{
    const double phase = inPhase - std::floor(inPhase);
    switch (inShape)
    {
    case kLfoTriangle:
        return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
    case kLfoSaw:
        return static_cast<float>(2.0 * phase - 1.0);
    case kLfoSquare:
        return phase < 0.5 ? 1.0f : -1.0f;
    case kLfoSampleHold:
        return inHeld;
    default:
        return static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
    }
}

Voice::Voice() : mTables(&Wavetables::Get()) {}

void Voice::ConfigureEnvelopes(const Envelope::Settings& inAmp, const Envelope::Settings& inFilter,
                               float inSampleRate) noexcept
{
    mAmpEnv.Configure(inAmp, inSampleRate);
    mFilterEnv.Configure(inFilter, inSampleRate);
}

void Voice::Start(int32_t inNote, int32_t inChannel, float inVelocity, double inFromNote, bool inLegato,
                  uint64_t inOrder, const TickContext& inContext, uint32_t inRandomSeed) noexcept
{
    const bool fresh = !mActive || mFadeRemaining > 0;
    if (fresh)
    {
        // Each note's oscillators start at phases of their own (from the note's seed, so that renders
        // repeat): voices started together do not add up coherently.
        for (size_t s = 0; s < mStacks.size(); ++s)
        {
            Stack& stack = mStacks[s];
            const uint32_t seed = inRandomSeed + static_cast<uint32_t>(s) * 0x9E3779B9u;
            stack.mPhase[0] = seed * 0x85EBCA6Bu;
            stack.mPhase[1] = (seed ^ 0x5BD1E995u) * 0xC2B2AE35u;
            stack.mNoise.mState = (inRandomSeed ^ (0x85EBCA6Bu * static_cast<uint32_t>(s + 1))) | 1u;
        }
        mSubPhase[0] = 0;
        for (auto& channel : mFilter)
            for (SvfState& section : channel)
                section = SvfState();
        mAmpEnv.Reset();
        mFilterEnv.Reset();
        mFirstTick = true;
    }
    mActive = true;
    mGate = true;
    mSustained = false;
    mFadeRemaining = 0;
    mNote = inNote;
    mChannel = std::clamp(inChannel, 0, static_cast<int32_t>(kMidiChannels) - 1);
    mVelocity = std::clamp(inVelocity, 0.0f, 1.0f);
    mPolyPressure = 0.0f;
    mStartOrder = inOrder;
    mLfoNoise.mState = inRandomSeed | 1u;
    mRandom = mLfoNoise.Next();
    for (uint32_t l = 0; l < kLfoCount; ++l)
    {
        mLfoPhase[l] = 0.0;
        mLfoHeld[l] = mLfoNoise.Next();
    }
    if (fresh || !inLegato)
    {
        mAmpEnv.Trigger();
        mFilterEnv.Trigger();
    }
    mPitch = static_cast<double>(inNote);
    mGlideRemaining = 0;
    if (inFromNote >= 0.0)
        Glide(inNote, inFromNote, inContext);
}

void Voice::Glide(int32_t inNote, double inFromNote, const TickContext& inContext) noexcept
{
    mNote = inNote;
    mGlideTarget = static_cast<double>(inNote);
    const double samples = static_cast<double>(inContext.mGlideSeconds) * inContext.mSampleRate;
    if (samples < 1.0)
    {
        mPitch = mGlideTarget;
        mGlideRemaining = 0;
        return;
    }
    mPitch = inFromNote;
    mGlideRemaining = static_cast<uint32_t>(samples);
    mGlideStep = (mGlideTarget - mPitch) / static_cast<double>(mGlideRemaining);
}

void Voice::Release(uint64_t inOrder) noexcept
{
    if (!mActive || !mGate)
        return;
    mGate = false;
    mSustained = false;
    mReleaseOrder = inOrder;
    mAmpEnv.Release();
    mFilterEnv.Release();
}

void Voice::FadeOut(float inSampleRate) noexcept
{
    if (!mActive)
        return;
    mGate = false;
    mSustained = false;
    mFadeTotal = std::max<uint32_t>(1, static_cast<uint32_t>(kFadeSeconds * inSampleRate));
    mFadeRemaining = mFadeTotal;
}

void Voice::Kill() noexcept
{
    mActive = false;
    mGate = false;
    mSustained = false;
    mFadeRemaining = 0;
    mAmpEnv.Reset();
    mFilterEnv.Reset();
}

void Voice::UpdateControl(const TickContext& inContext, uint32_t inCount,
                          std::array<float, kModDestinationCount>& outMod) noexcept
{
    std::array<float, kLfoCount> lfo{};
    for (uint32_t l = 0; l < kLfoCount; ++l)
    {
        if (!inContext.mLfoRetrigger[l])
        {
            lfo[l] = inContext.mGlobalLfo[l];
            continue;
        }
        lfo[l] = LfoValue(inContext.mLfoShape[l], mLfoPhase[l], mLfoHeld[l]);
        mLfoPhase[l] += inContext.mLfoIncrement[l] * inCount;
        if (mLfoPhase[l] >= 1.0)
        {
            mLfoPhase[l] -= std::floor(mLfoPhase[l]);
            mLfoHeld[l] = mLfoNoise.Next();
        }
    }

    const float pressure =
        std::max({inContext.mAftertouch, mPolyPressure, inContext.mMpePressure[static_cast<size_t>(mChannel)]});
    const float slide = std::clamp(
        inContext.mMpeBrightness[static_cast<size_t>(mChannel)] + inContext.mGlobalBrightness - 0.5f, 0.0f, 1.0f);
    const std::array<float, kModSourceCount> sources = {
        0.0f,
        lfo[0],
        lfo[1],
        mAmpEnv.GetLevel(),
        mFilterEnv.GetLevel(),
        mVelocity,
        std::clamp(static_cast<float>(mNote - 60) / 60.0f, -1.0f, 1.0f),
        inContext.mModWheel,
        pressure,
        inContext.mBend,
        slide,
        mRandom,
    };
    outMod.fill(0.0f);
    for (const ModSlot& slot : inContext.mMod)
        if (slot.mSource > kSourceNone && slot.mSource < kModSourceCount && slot.mDestination > kDestNone &&
            slot.mDestination < kModDestinationCount)
            outMod[static_cast<size_t>(slot.mDestination)] += slot.mAmount * sources[static_cast<size_t>(slot.mSource)];
}

void Voice::RenderOscillator(const Stack& inStack, uint32_t inOsc, int32_t inWave, uint32_t inCount, float* outSamples,
                             Stack& ioStack) noexcept
{
    uint32_t phase = inStack.mPhase[inOsc];
    const uint32_t increment = inStack.mIncrement[inOsc];
    switch (inWave)
    {
    case kWaveSine:
    {
        const float* table = mTables->Sine();
        // Above the Nyquist frequency even the sine would fold back.
        const float gain = inStack.mLevel[inOsc] == Wavetables::kSilentLevel ? 0.0f : 1.0f;
        for (uint32_t i = 0; i < inCount; ++i, phase += increment)
            outSamples[i] = gain * Wavetables::Read(table, phase);
        break;
    }
    case kWaveNoise:
        for (uint32_t i = 0; i < inCount; ++i, phase += increment)
            outSamples[i] = ioStack.mNoise.Next();
        break;
    default:
    {
        const bool square = inWave == kWaveSquare;
        const Wavetables::Shape shape = inWave == kWaveTriangle ? Wavetables::kTriangle : Wavetables::kSaw;
        const float* now = mTables->Table(shape, inStack.mLevel[inOsc]);
        const float* before = mTables->Table(shape, inStack.mPreviousLevel[inOsc]);
        // A pulse is the difference of two saws, the second trailing the first by the width.
        const uint32_t width = square ? PhaseOffset(mPulseWidth[inOsc]) : 0u;
        const auto sample = [&](const float* inTable, uint32_t inPhase)
        {
            const float value = Wavetables::Read(inTable, inPhase);
            return square ? Wavetables::Read(inTable, inPhase - width) - value : value;
        };
        if (now == before)
        {
            for (uint32_t i = 0; i < inCount; ++i, phase += increment)
                outSamples[i] = sample(now, phase);
        }
        else
        {
            // A change of table fades across the tick instead of stepping.
            const float step = 1.0f / static_cast<float>(inCount);
            for (uint32_t i = 0; i < inCount; ++i, phase += increment)
            {
                const float t = static_cast<float>(i + 1) * step;
                outSamples[i] = Lerp(sample(before, phase), sample(now, phase), t);
            }
        }
        break;
    }
    }
    ioStack.mPhase[inOsc] = phase;
}

bool Voice::RenderTick(const TickContext& inContext, uint32_t inCount, float* ioLeft, float* ioRight) noexcept
{
    if (!mActive || inCount == 0)
        return true;
    inCount = std::min(inCount, kTickSamples);

    std::array<float, kModDestinationCount> mod{};
    UpdateControl(inContext, inCount, mod);

    // Pitch: glide, bend (the channel's own with MPE), then the matrix.
    if (mGlideRemaining > 0)
    {
        const uint32_t steps = std::min(mGlideRemaining, inCount);
        mPitch += mGlideStep * steps;
        mGlideRemaining -= steps;
        if (mGlideRemaining == 0)
            mPitch = mGlideTarget;
    }
    const double basePitch = mPitch + inContext.mBendSemitones +
                             inContext.mMpeBendSemitones[static_cast<size_t>(mChannel)] + mod[kDestPitch] * kPitchRange;
    const std::array<float, kOscCount> oscPitch = {mod[kDestOsc1Pitch] * kPitchRange,
                                                   mod[kDestOsc2Pitch] * kPitchRange};

    mStackCount = std::clamp(inContext.mUnison, 1, kMaxUnison);
    const float detune = std::max(0.0f, inContext.mDetuneCents + mod[kDestDetune] * kDetuneRange) * 0.01f;
    const bool stereo = mStackCount > 1 && inContext.mSpread > 0.001f;
    // The right channel's filter takes over the left one's state when the voice turns stereo.
    if (stereo && !mStereo)
        mFilter[1] = mFilter[0];
    mStereo = stereo;
    const float stackGain = 1.0f / std::sqrt(static_cast<float>(mStackCount));
    for (int32_t s = 0; s < mStackCount; ++s)
    {
        Stack& stack = mStacks[static_cast<size_t>(s)];
        const float position =
            mStackCount == 1 ? 0.0f : 2.0f * static_cast<float>(s) / static_cast<float>(mStackCount - 1) - 1.0f;
        for (uint32_t o = 0; o < kOscCount; ++o)
        {
            const double pitch = basePitch + inContext.mPitchOffset[o] + oscPitch[o] + detune * position;
            const double hertz = NoteToHertz(pitch);
            stack.mIncrement[o] = PhaseIncrement(hertz, inContext.mSampleRate);
            const int level = mTables->LevelFor(hertz / inContext.mSampleRate, stack.mLevel[o]);
            stack.mPreviousLevel[o] = mFirstTick ? level : stack.mLevel[o];
            stack.mLevel[o] = level;
        }
        PanGains(position * inContext.mSpread, stack.mPanLeft, stack.mPanRight);
    }
    const double subHertz =
        NoteToHertz(basePitch + inContext.mPitchOffset[0] + oscPitch[0] - 12.0 * inContext.mSubOctaves);
    mSubIncrement = PhaseIncrement(subHertz, inContext.mSampleRate);
    const int previousSubLevel = mSubLevelIndex;
    mSubLevelIndex = mTables->LevelFor(subHertz / inContext.mSampleRate, previousSubLevel);

    for (uint32_t o = 0; o < kOscCount; ++o)
        mPulseWidth[o] = std::clamp(
            inContext.mPulseWidth[o] + mod[static_cast<size_t>(kDestOsc1PulseWidth + o)] * kPulseRange, 0.02f, 0.98f);
    const std::array<float, kOscCount> gains = {
        std::clamp(inContext.mLevel[0] + mod[kDestOsc1Level], 0.0f, 1.0f) * stackGain,
        std::clamp(inContext.mLevel[1] + mod[kDestOsc2Level], 0.0f, 1.0f) * stackGain,
    };
    const float subGain = std::clamp(inContext.mSubLevel + mod[kDestSubLevel], 0.0f, 1.0f);

    // The filter's cutoff: base, key tracking, envelope (scaled by velocity) and the matrix.
    const float filterVelocity = 1.0f - inContext.mFilterVelocity + inContext.mFilterVelocity * mVelocity;
    const double cutoffNote = inContext.mCutoffNote + inContext.mKeyTrack * (mNote - 60) +
                              inContext.mFilterEnvAmount * kCutoffRange * mFilterEnv.GetLevel() * filterVelocity +
                              mod[kDestCutoff] * kCutoffRange;
    const double cutoff =
        std::clamp(NoteToHertz(cutoffNote), kMinimumCutoff, kMaximumCutoffRatio * inContext.mSampleRate);
    const float g = static_cast<float>(std::tan(std::numbers::pi * cutoff / inContext.mSampleRate));
    const float resonance = std::clamp(inContext.mResonance + mod[kDestResonance], 0.0f, 1.0f);
    const int32_t type = inContext.mFilterType;
    const bool fourPole = IsFourPole(type);
    std::array<SvfCoefficients, 2> target;
    if (fourPole)
    {
        target[0] = SvfCoefficients::Make(g, 1.847759f);
        target[1] = SvfCoefficients::Make(g, 0.765367f * (1.0f - resonance) + 0.04f * resonance);
    }
    else
        target[0] = target[1] = SvfCoefficients::Make(g, 1.414214f * (1.0f - resonance) + 0.06f * resonance);

    const float driveDecibels = std::clamp(inContext.mDriveDecibels + mod[kDestDrive] * kDriveRange, 0.0f, kDriveRange);
    const float driveGain = DecibelsToGain(driveDecibels);
    const bool drive = driveDecibels > 0.01f;
    const float driveNormal = drive ? 1.0f / SoftClip(driveGain) : 1.0f;

    const float velocityScale = 1.0f - inContext.mAmpVelocity + inContext.mAmpVelocity * mVelocity;
    const float outGain = kVoiceGain * velocityScale * std::max(0.0f, 1.0f + mod[kDestAmp]);
    float panLeft = 1.0f;
    float panRight = 1.0f;
    PanGains(mod[kDestPan], panLeft, panRight);

    const TickEnd thisTick{gains, subGain, outGain, panLeft, panRight, driveGain, target};
    if (mFirstTick)
        mPrevious = thisTick;

    // The oscillators, summed per channel.
    // Only what a tick uses is written or read: the arrays stay uninitialised otherwise.
    std::array<std::array<float, kTickSamples>, 2> mix;
    std::array<float, kTickSamples> scratch;
    std::fill_n(mix[0].begin(), inCount, 0.0f);
    if (stereo)
        std::fill_n(mix[1].begin(), inCount, 0.0f);
    const float inverseCount = 1.0f / static_cast<float>(inCount);
    for (int32_t s = 0; s < mStackCount; ++s)
    {
        Stack& stack = mStacks[static_cast<size_t>(s)];
        for (uint32_t o = 0; o < kOscCount; ++o)
        {
            if (gains[o] <= 0.0f && mPrevious.mGain[o] <= 0.0f)
            {
                stack.mPhase[o] += stack.mIncrement[o] * inCount;
                continue;
            }
            RenderOscillator(stack, o, inContext.mWave[o], inCount, scratch.data(), stack);
            for (uint32_t i = 0; i < inCount; ++i)
            {
                const float t = static_cast<float>(i + 1) * inverseCount;
                const float v = scratch[i] * Lerp(mPrevious.mGain[o], gains[o], t);
                if (stereo)
                {
                    mix[0][i] += v * stack.mPanLeft;
                    mix[1][i] += v * stack.mPanRight;
                }
                else
                    mix[0][i] += v;
            }
        }
    }
    if (subGain > 0.0f || mPrevious.mSubGain > 0.0f)
    {
        const float* table =
            inContext.mSubWave == kSubSine ? mTables->Sine() : mTables->Table(Wavetables::kSaw, mSubLevelIndex);
        const float* before = inContext.mSubWave == kSubSine
                                  ? table
                                  : mTables->Table(Wavetables::kSaw, mFirstTick ? mSubLevelIndex : previousSubLevel);
        const bool square = inContext.mSubWave == kSubSquare;
        const float silent = mSubLevelIndex == Wavetables::kSilentLevel ? 0.0f : 1.0f;
        constexpr uint32_t kHalf = 0x80000000u;
        uint32_t phase = mSubPhase[0];
        for (uint32_t i = 0; i < inCount; ++i, phase += mSubIncrement)
        {
            const float t = static_cast<float>(i + 1) * inverseCount;
            float value;
            if (square)
                value = Lerp(Wavetables::Read(before, phase + kHalf) - Wavetables::Read(before, phase),
                             Wavetables::Read(table, phase + kHalf) - Wavetables::Read(table, phase), t);
            else
                value = silent * Wavetables::Read(table, phase);
            const float v = value * Lerp(mPrevious.mSubGain, subGain, t);
            mix[0][i] += v;
            if (stereo)
                mix[1][i] += v;
        }
        mSubPhase[0] = phase;
    }
    else
        mSubPhase[0] += mSubIncrement * inCount;

    // Drive, then the filter with the amplitude envelope, sample by sample.
    const int channels = stereo ? 2 : 1;
    if (drive)
        for (int ch = 0; ch < channels; ++ch)
            for (uint32_t i = 0; i < inCount; ++i)
            {
                const float dg = Lerp(mPrevious.mDriveGain, driveGain, static_cast<float>(i + 1) * inverseCount);
                mix[static_cast<size_t>(ch)][i] = SoftClip(mix[static_cast<size_t>(ch)][i] * dg) * driveNormal;
            }
    std::array<float, kTickSamples> amp;
    mAmpEnv.Render(amp.data(), inCount, mPrevious.mOutGain, outGain);
    const float envelopeEnd = amp[inCount - 1];
    std::array<std::array<float, kTickSamples>, 2> out;
    const FilterRun run = SelectFilterRun(type);
    for (int ch = 0; ch < channels; ++ch)
    {
        const auto c = static_cast<size_t>(ch);
        run(mFilter[c].data(), mPrevious.mCoefficients, target, mix[c].data(), amp.data(), out[c].data(), inCount);
    }
    const float* outLeft = out[0].data();
    const float* outRight = stereo ? out[1].data() : outLeft;
    for (uint32_t i = 0; i < inCount; ++i)
        mFilterEnv.Next();

    // A voice whose filter blew up is dropped before anything of it is heard.
    bool finite = true;
    for (const auto& channel : mFilter)
        for (const SvfState& section : channel)
            finite = finite && section.IsFinite();
    if (!finite || !std::isfinite(envelopeEnd))
    {
        Kill();
        return false;
    }

    if (mFadeRemaining == 0 && panLeft == mPrevious.mPanLeft && panRight == mPrevious.mPanRight)
    {
        for (uint32_t i = 0; i < inCount; ++i)
        {
            ioLeft[i] += outLeft[i] * panLeft;
            ioRight[i] += outRight[i] * panRight;
        }
    }
    else
        for (uint32_t i = 0; i < inCount; ++i)
        {
            const float t = static_cast<float>(i + 1) * inverseCount;
            float fade = 1.0f;
            if (mFadeRemaining > 0)
            {
                fade = static_cast<float>(mFadeRemaining) / static_cast<float>(mFadeTotal);
                // Faded out: what remains of the tick is silence.
                if (--mFadeRemaining == 0)
                    mActive = false;
            }
            ioLeft[i] += outLeft[i] * fade * Lerp(mPrevious.mPanLeft, panLeft, t);
            ioRight[i] += outRight[i] * fade * Lerp(mPrevious.mPanRight, panRight, t);
            if (!mActive)
                break;
        }

    mPrevious = thisTick;
    mFirstTick = false;
    if (!mActive || !mAmpEnv.IsActive())
        Kill();
    return true;
}

} // namespace Velmora::TessaryEngine
