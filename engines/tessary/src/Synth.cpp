#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace Velmora::TessaryEngine {

namespace {

constexpr double kRampSeconds = 0.01;
constexpr float kMpeBendSemitones = 48.0f;
constexpr float kDcBlockHertz = 5.0f;
constexpr double kMeterFallSeconds = 0.3;
// The output stage: untouched below the knee, then a soft curve that never passes full scale.
constexpr float kKnee = 0.9f;
// Below this a silent output stage is set to exact zero.
constexpr float kSilence = 1.0e-6f;
constexpr float kLevelOffDecibels = -59.99f;

float OutputStage(float inX) noexcept
{
    if (!std::isfinite(inX))
        return 0.0f;
    const float magnitude = std::fabs(inX);
    if (magnitude <= kKnee)
        return inX;
    const float shaped = kKnee + (1.0f - kKnee) * SoftClip((magnitude - kKnee) / (1.0f - kKnee));
    return std::copysign(shaped, inX);
}

// A level at the bottom of its range is off.
float LevelGain(float inDecibels) noexcept
{
    return inDecibels <= kLevelOffDecibels ? 0.0f : DecibelsToGain(inDecibels);
}

double HertzToNote(double inHertz) noexcept
{
    return 69.0 + 12.0 * std::log2(std::max(inHertz, 1.0) / 440.0);
}

} // namespace

Synth::Synth()
{
    for (uint32_t id = 0; id < kParamCount; ++id)
    {
        mNormalised[id] = GetDefaultNormalised(id);
        SetParameter(id, mNormalised[id]);
    }
    SetSampleRate(48000.0);
    Reset();
}

void Synth::SetSampleRate(double inSampleRate) noexcept
{
    if (!(inSampleRate > 0.0) || !std::isfinite(inSampleRate))
        return;
    mContext.mSampleRate = inSampleRate;
    mContext.mInverseRate = static_cast<float>(1.0 / inSampleRate);
    mRampTicks = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(kRampSeconds * inSampleRate / kTickSamples)));
    mDcCoefficient = static_cast<float>(1.0 - 2.0 * std::numbers::pi * kDcBlockHertz / inSampleRate);
    mMeterFall = static_cast<float>(std::exp(-1.0 / (kMeterFallSeconds * inSampleRate)));
    mEnvelopesChanged = true;
    Reset();
}

bool Synth::SetParameter(uint32_t inId, float inNormalised) noexcept
{
    if (inId >= kParamCount || !std::isfinite(inNormalised))
        return false;
    const ParamSpec& spec = GetParamSpec(inId);
    const float normalised = std::clamp(inNormalised, 0.0f, 1.0f);
    const float previous = mValue[inId];
    mNormalised[inId] = normalised;
    if (spec.mKind == ParamKind::Continuous)
        mValue[inId] = MapParamValue(inId, normalised);
    else if (spec.mCount > 0)
        mValue[inId] = static_cast<float>(ItemOfValue(spec.mCount, normalised));
    else
        mValue[inId] = normalised;

    if (inId >= kAmpEnvFirst && inId < static_cast<uint32_t>(kFilterEnvFirst) + kEnvParamCount)
        mEnvelopesChanged = true;
    switch (inId)
    {
    case kAllSoundsOff:
        if (Item(inId) == 1)
            for (Voice& voice : mVoices)
                voice.FadeOut(static_cast<float>(mContext.mSampleRate));
        break;
    case kAllNotesOff:
        if (Item(inId) == 1)
            ReleaseAll();
        break;
    case kSustain:
        SetSustain(Item(inId) == 1);
        break;
    case kPresetLoading:
        // Values a preset brings take effect at once, without a glide from the previous sound.
        mSnap = true;
        break;
    case kVoiceMode:
        if (previous != mValue[inId])
            ReleaseAll();
        break;
    default:
        break;
    }
    return true;
}

float Synth::GetParameter(uint32_t inId) const noexcept
{
    if (inId >= kParamCount)
        return 0.0f;
    switch (inId)
    {
    case kVoiceCount:
        return static_cast<float>(GetActiveVoiceCount()) / static_cast<float>(kMaxVoices);
    case kLevelLeft:
        return std::min(mPeak[0], 1.0f);
    case kLevelRight:
        return std::min(mPeak[1], 1.0f);
    default:
        return mNormalised[inId];
    }
}

void Synth::Reset() noexcept
{
    for (Voice& voice : mVoices)
        voice.Kill();
    for (Voice& voice : mFading)
        voice.Kill();
    mHeldCount = 0;
    mSustainDown = Item(kSustain) == 1;
    mMonoGateHeldBySustain = false;
    mLastNote = -1.0;
    mDcIn.fill(0.0f);
    mDcOut.fill(0.0f);
    mPeak.fill(0.0f);
    mLfoPhase.fill(0.0);
    mSnap = true;
}

uint32_t Synth::GetActiveVoiceCount() const noexcept
{
    return static_cast<uint32_t>(std::count_if(mVoices.begin(), mVoices.end(),
                                               [](const Voice& inVoice)
                                               { return inVoice.IsActive() && !inVoice.IsFading(); }));
}

int32_t Synth::VoiceLimit() const noexcept
{
    int32_t limit = Item(kPolyphony) + 1;
    if (const int32_t cap = Item(kPolyLimiter); cap > 0)
        limit = std::min(limit, cap);
    return std::clamp(limit, 1, kMaxVoices);
}

Voice& Synth::TakeVoice() noexcept
{
    const int32_t limit = VoiceLimit();
    int32_t active = 0;
    for (const Voice& voice : mVoices)
        active += voice.IsActive() ? 1 : 0;
    if (active < limit)
        for (Voice& voice : mVoices)
            if (!voice.IsActive())
                return voice;

    // Taken: the longest released voice, else the oldest held one.
    Voice* victim = nullptr;
    for (Voice& voice : mVoices)
    {
        if (!voice.IsActive())
            continue;
        if (victim == nullptr)
        {
            victim = &voice;
            continue;
        }
        const bool released = !voice.IsGateOn() && !voice.IsSustained();
        const bool victimReleased = !victim->IsGateOn() && !victim->IsSustained();
        if (released != victimReleased)
        {
            if (released)
                victim = &voice;
        }
        else if (released ? voice.GetReleaseOrder() < victim->GetReleaseOrder()
                          : voice.GetStartOrder() < victim->GetStartOrder())
            victim = &voice;
    }
    if (victim == nullptr)
        return mVoices[0];

    // The taken voice goes on in a fading slot for a few milliseconds, so that nothing clicks.
    Voice* slot = &mFading[0];
    for (Voice& fading : mFading)
    {
        if (!fading.IsActive())
        {
            slot = &fading;
            break;
        }
        if (fading.GetStartOrder() < slot->GetStartOrder())
            slot = &fading;
    }
    *slot = *victim;
    slot->FadeOut(static_cast<float>(mContext.mSampleRate));
    victim->Kill();
    return *victim;
}

void Synth::NoteOn(int32_t inNote, int32_t inVelocity, int32_t inChannel) noexcept
{
    const float velocity = static_cast<float>(inVelocity) / 127.0f;
    mSeed = mSeed * 1664525u + 1013904223u;
    if (Item(kVoiceMode) == kModePoly)
    {
        for (Voice& voice : mVoices)
            if (voice.IsActive() && !voice.IsFading() && voice.GetNote() == inNote && voice.GetChannel() == inChannel)
            {
                voice.Start(inNote, inChannel, velocity, -1.0, false, ++mOrder, mContext, mSeed);
                mLastNote = inNote;
                return;
            }
        const double from = mContext.mGlideSeconds > 0.0f ? mLastNote : -1.0;
        TakeVoice().Start(inNote, inChannel, velocity, from, false, ++mOrder, mContext, mSeed);
        mLastNote = inNote;
        return;
    }

    // Mono and legato: a stack of the held notes, the newest sounding.
    for (int32_t i = 0; i < mHeldCount; ++i)
        if (mHeld[static_cast<size_t>(i)].mNote == inNote && mHeld[static_cast<size_t>(i)].mChannel == inChannel)
        {
            std::copy(mHeld.begin() + i + 1, mHeld.begin() + mHeldCount, mHeld.begin() + i);
            --mHeldCount;
            break;
        }
    if (mHeldCount == static_cast<int32_t>(mHeld.size()))
    {
        std::copy(mHeld.begin() + 1, mHeld.end(), mHeld.begin());
        --mHeldCount;
    }
    const bool held = mHeldCount > 0 && mVoices[0].IsActive() && mVoices[0].IsGateOn();
    mHeld[static_cast<size_t>(mHeldCount++)] = {inNote, inChannel, velocity};
    StartMonoNote(mHeld[static_cast<size_t>(mHeldCount - 1)], held && Item(kVoiceMode) == kModeLegato);
}

void Synth::StartMonoNote(const HeldNote& inNote, bool inLegato) noexcept
{
    Voice& voice = mVoices[0];
    mMonoGateHeldBySustain = false;
    const bool glide = mContext.mGlideSeconds > 0.0f;
    if (inLegato && voice.IsActive())
        voice.Glide(inNote.mNote, voice.GetPitch(), mContext);
    else
    {
        const double from = !glide ? -1.0 : (voice.IsActive() ? voice.GetPitch() : mLastNote);
        voice.Start(inNote.mNote, inNote.mChannel, inNote.mVelocity, from, false, ++mOrder, mContext, mSeed);
    }
    mLastNote = inNote.mNote;
}

void Synth::NoteOff(int32_t inNote, int32_t inChannel) noexcept
{
    if (Item(kVoiceMode) == kModePoly)
    {
        for (Voice& voice : mVoices)
            if (voice.IsActive() && voice.IsGateOn() && voice.GetNote() == inNote && voice.GetChannel() == inChannel)
            {
                if (mSustainDown)
                    voice.SetSustained(true);
                else
                    voice.Release(++mOrder);
            }
        return;
    }

    bool found = false;
    for (int32_t i = 0; i < mHeldCount && !found; ++i)
        if (mHeld[static_cast<size_t>(i)].mNote == inNote && mHeld[static_cast<size_t>(i)].mChannel == inChannel)
        {
            std::copy(mHeld.begin() + i + 1, mHeld.begin() + mHeldCount, mHeld.begin() + i);
            --mHeldCount;
            found = true;
        }
    Voice& voice = mVoices[0];
    if (!found || !voice.IsActive() || voice.GetNote() != inNote || voice.GetChannel() != inChannel)
        return;
    if (mHeldCount > 0)
    {
        // Back to the note still held: legato glides to it, mono plays it again.
        StartMonoNote(mHeld[static_cast<size_t>(mHeldCount - 1)], Item(kVoiceMode) == kModeLegato);
        return;
    }
    if (mSustainDown)
        mMonoGateHeldBySustain = true;
    else
        voice.Release(++mOrder);
}

void Synth::SetSustain(bool inDown) noexcept
{
    if (mSustainDown == inDown)
        return;
    mSustainDown = inDown;
    if (inDown)
        return;
    for (Voice& voice : mVoices)
        if (voice.IsActive() && voice.IsSustained())
            voice.Release(++mOrder);
    if (mMonoGateHeldBySustain && mHeldCount == 0)
        mVoices[0].Release(++mOrder);
    mMonoGateHeldBySustain = false;
}

void Synth::ReleaseAll() noexcept
{
    for (Voice& voice : mVoices)
        voice.Release(++mOrder);
    mHeldCount = 0;
    mMonoGateHeldBySustain = false;
}

void Synth::HandleEvent(const NoteEvent& inEvent) noexcept
{
    const int32_t channel = inEvent.mStatus & 0x0F;
    const int32_t data1 = inEvent.mData1 & 0x7F;
    const int32_t data2 = inEvent.mData2 & 0x7F;
    switch (inEvent.mStatus & 0xF0)
    {
    case 0x90:
        if (data2 > 0)
            NoteOn(data1, data2, channel);
        else
            NoteOff(data1, channel);
        break;
    case 0x80:
        NoteOff(data1, channel);
        break;
    case 0xA0:
        for (Voice& voice : mVoices)
            if (voice.IsActive() && voice.GetNote() == data1 && voice.GetChannel() == channel)
                voice.SetPolyPressure(static_cast<float>(data2) / 127.0f);
        break;
    default:
        break;
    }
}

void Synth::ConfigureEnvelopesIfChanged() noexcept
{
    if (!mEnvelopesChanged)
        return;
    mEnvelopesChanged = false;
    std::array<Envelope::Settings, kEnvelopeCount> settings;
    for (uint32_t e = 0; e < kEnvelopeCount; ++e)
    {
        settings[e].mAttack = Value(EnvParamId(e, kEnvAttack));
        settings[e].mDecay = Value(EnvParamId(e, kEnvDecay));
        settings[e].mSustain = Value(EnvParamId(e, kEnvSustain)) * 0.01f;
        settings[e].mRelease = Value(EnvParamId(e, kEnvRelease));
        settings[e].mAttackCurve = Value(EnvParamId(e, kEnvAttackCurve)) * 0.01f;
        settings[e].mDecayCurve = Value(EnvParamId(e, kEnvDecayCurve)) * 0.01f;
    }
    const auto rate = static_cast<float>(mContext.mSampleRate);
    for (Voice& voice : mVoices)
        voice.ConfigureEnvelopes(settings[0], settings[1], rate);
    for (Voice& voice : mFading)
        voice.ConfigureEnvelopes(settings[0], settings[1], rate);
}

void Synth::UpdateContext(uint32_t inCount, const RenderIo& inIo) noexcept
{
    TickContext& c = mContext;
    const bool snap = mSnap;
    const uint32_t ticks = mRampTicks;
    const auto step = [snap, ticks](Smoothed& ioValue, float inTarget)
    {
        if (snap)
            ioValue.Snap(inTarget);
        else
            ioValue.Step(inTarget, ticks);
    };

    step(mVolume, DecibelsToGain(Value(kVolume)));
    for (uint32_t o = 0; o < kOscCount; ++o)
    {
        step(mOscLevel[o], LevelGain(Value(OscParamId(o, kOscLevel))));
        step(mPulseWidth[o], Value(OscParamId(o, kOscPulseWidth)) * 0.01f);
        c.mWave[o] = Item(OscParamId(o, kOscWave));
        c.mPitchOffset[o] = 12.0 * (Item(OscParamId(o, kOscOctave)) - 3) + (Item(OscParamId(o, kOscSemitone)) - 12) +
                            0.01 * Value(OscParamId(o, kOscFine));
        c.mLevel[o] = mOscLevel[o].mValue;
        c.mPulseWidth[o] = mPulseWidth[o].mValue;
    }
    step(mSubLevel, LevelGain(Value(kSubLevel)));
    c.mSubLevel = mSubLevel.mValue;
    c.mSubWave = Item(kSubWave);
    c.mSubOctaves = Item(kSubOctave) + 1;

    c.mUnison = Item(kUnisonVoices) + 1;
    step(mDetune, Value(kUnisonDetune));
    step(mSpread, Value(kUnisonSpread) * 0.01f);
    c.mDetuneCents = mDetune.mValue;
    c.mSpread = mSpread.mValue;

    c.mFilterType = Item(kFilterType);
    step(mCutoffNote, static_cast<float>(HertzToNote(Value(kCutoff))));
    step(mResonance, Value(kResonance) * 0.01f);
    step(mDrive, Value(kDrive));
    step(mEnvAmount, Value(kFilterEnvAmount) * 0.01f);
    c.mCutoffNote = mCutoffNote.mValue;
    c.mResonance = mResonance.mValue;
    c.mDriveDecibels = mDrive.mValue;
    c.mFilterEnvAmount = mEnvAmount.mValue;
    c.mKeyTrack = Value(kKeyTrack) * 0.01f;
    c.mAmpVelocity = Value(EnvParamId(0, kEnvVelocity)) * 0.01f;
    c.mFilterVelocity = Value(EnvParamId(1, kEnvVelocity)) * 0.01f;
    c.mGlideSeconds = Value(kGlide);

    step(mBend, Value(kPitchBend));
    step(mModWheel, Value(kModWheel) * 0.01f);
    step(mAftertouch, Value(kAftertouch) * 0.01f);
    c.mBend = mBend.mValue;
    c.mBendSemitones = mBend.mValue * static_cast<float>(Item(kBendRange));
    c.mModWheel = mModWheel.mValue;
    c.mAftertouch = mAftertouch.mValue;
    // Without MPE the per-channel pressures rest wherever the plug-in left them: they press nothing.
    const bool mpe = Item(kMpeEnabled) == 1;
    for (uint32_t ch = 0; ch < kMidiChannels; ++ch)
    {
        step(mMpeBend[ch], Value(kMpePitchBendFirst + ch) * kMpeBendSemitones);
        step(mMpePressure[ch], mpe ? Value(kMpeAftertouchFirst + ch) : 0.0f);
        step(mMpeBrightness[ch], Value(kMpeBrightnessFirst + ch));
        c.mMpeBendSemitones[ch] = mMpeBend[ch].mValue;
        c.mMpePressure[ch] = mMpePressure[ch].mValue;
        c.mMpeBrightness[ch] = mMpeBrightness[ch].mValue;
    }
    step(mGlobalBrightness, Value(kMpeGlobalBrightness));
    c.mGlobalBrightness = mGlobalBrightness.mValue;

    for (uint32_t s = 0; s < kModSlotCount; ++s)
    {
        step(mModAmount[s], Value(ModParamId(s, kModAmount)) * 0.01f);
        c.mMod[s] = {Item(ModParamId(s, kModSource)), Item(ModParamId(s, kModDestination)), mModAmount[s].mValue};
    }

    const double tempo = inIo.mTempo > 0.0 && std::isfinite(inIo.mTempo) ? inIo.mTempo : 120.0;
    for (uint32_t l = 0; l < kLfoCount; ++l)
    {
        const bool sync = Item(LfoParamId(l, kLfoSync)) == 1;
        const double hertz =
            sync ? tempo / 60.0 / SyncRateQuarters(Item(LfoParamId(l, kLfoSyncRate))) : Value(LfoParamId(l, kLfoRate));
        c.mLfoIncrement[l] = hertz / c.mSampleRate;
        c.mLfoShape[l] = Item(LfoParamId(l, kLfoShape));
        c.mLfoRetrigger[l] = Item(LfoParamId(l, kLfoRetrigger)) == 1;
        c.mGlobalLfo[l] = LfoValue(c.mLfoShape[l], mLfoPhase[l], mLfoHeld[l]);
        mLfoPhase[l] += c.mLfoIncrement[l] * inCount;
        if (mLfoPhase[l] >= 1.0)
        {
            mLfoPhase[l] -= std::floor(mLfoPhase[l]);
            mLfoHeld[l] = mLfoNoise.Next();
        }
    }
}

const Voice* Synth::NewestVoice() const noexcept
{
    const Voice* newest = nullptr;
    for (const Voice& voice : mVoices)
        if (voice.IsActive() && (newest == nullptr || voice.GetStartOrder() > newest->GetStartOrder()))
            newest = &voice;
    return newest;
}

void Synth::RenderChunk(const RenderIo& inIo, uint32_t inStart, uint32_t inCount) noexcept
{
    ConfigureEnvelopesIfChanged();
    UpdateContext(inCount, inIo);
    // Snapped values take effect at once, without a ramp from the previous level.
    if (mSnap)
        mVolumeGain = mVolume.mValue;
    mSnap = false;

    std::array<float, kTickSamples> left{};
    std::array<float, kTickSamples> right{};
    bool sounding = false;
    for (Voice& voice : mVoices)
        if (voice.IsActive())
        {
            sounding = true;
            if (!voice.RenderTick(mContext, inCount, left.data(), right.data()))
                ++mDroppedVoices;
        }
    for (Voice& voice : mFading)
        if (voice.IsActive())
        {
            sounding = true;
            if (!voice.RenderTick(mContext, inCount, left.data(), right.data()))
                ++mDroppedVoices;
        }

    const float gainEnd = mVolume.mValue;
    const float inverse = 1.0f / static_cast<float>(inCount);
    std::array<float*, 2> channels = {left.data(), right.data()};
    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        float* samples = channels[ch];
        float in = mDcIn[ch];
        float out = mDcOut[ch];
        float peak = mPeak[ch];
        // The blocker comes before the volume, so that a change of volume is no step it would echo.
        for (uint32_t i = 0; i < inCount; ++i)
        {
            const float x = samples[i];
            out = x - in + mDcCoefficient * out;
            in = x;
            const float gain = mVolumeGain + (gainEnd - mVolumeGain) * static_cast<float>(i + 1) * inverse;
            samples[i] = OutputStage(out * gain);
            peak = std::max(peak, std::fabs(samples[i]));
        }
        // With nothing sounding the blocker's tail is set to zero once it is inaudible, so that the
        // output falls to exact silence.
        if (!sounding && std::fabs(out) < kSilence && std::fabs(in) < kSilence)
            in = out = 0.0f;
        if (!std::isfinite(out) || !std::isfinite(in))
            in = out = 0.0f;
        mDcIn[ch] = in;
        mDcOut[ch] = out;
        mPeak[ch] = peak;
    }
    mVolumeGain = gainEnd;

    if (inIo.mRight != nullptr)
    {
        std::copy(left.begin(), left.begin() + inCount, inIo.mLeft + inStart);
        std::copy(right.begin(), right.begin() + inCount, inIo.mRight + inStart);
    }
    else if (inIo.mLeft != nullptr)
        for (uint32_t i = 0; i < inCount; ++i)
            inIo.mLeft[inStart + i] = 0.5f * (left[i] + right[i]);

    if (inIo.mStreams == nullptr)
        return;
    const Voice* newest = NewestVoice();
    const float values[kStreamCount] = {
        0.0f,
        newest != nullptr ? newest->GetAmpLevel() : 0.0f,
        newest != nullptr ? newest->GetFilterLevel() : 0.0f,
        static_cast<float>(newest != nullptr && mContext.mLfoRetrigger[0] ? newest->GetLfoPhase(0) : mLfoPhase[0]),
        static_cast<float>(newest != nullptr && mContext.mLfoRetrigger[1] ? newest->GetLfoPhase(1) : mLfoPhase[1]),
    };
    for (uint32_t s = 0; s < std::min<uint32_t>(inIo.mStreamCount, kStreamCount); ++s)
    {
        float* stream = inIo.mStreams[s];
        if (stream == nullptr)
            continue;
        for (uint32_t i = 0; i < inCount; ++i)
            stream[inStart + i] = s == kStreamScope ? 0.5f * (left[i] + right[i]) : values[s];
    }
}

void Synth::Render(const RenderIo& inIo, const NoteEvent* inEvents, uint32_t inEventCount) noexcept
{
    const uint32_t count = inIo.mCount;
    // The levels reported are peaks that fall back over a few hundred milliseconds, so that a reader
    // sees the level of the sound rather than of one block.
    const float fall = std::pow(mMeterFall, static_cast<float>(count));
    for (float& peak : mPeak)
        peak = peak * fall < kSilence ? 0.0f : peak * fall;
    // A free-running synced LFO follows the song position while the host plays.
    if (inIo.mPlaying && std::isfinite(inIo.mPosition))
        for (uint32_t l = 0; l < kLfoCount; ++l)
            if (Item(LfoParamId(l, kLfoSync)) == 1 && Item(LfoParamId(l, kLfoRetrigger)) == 0)
            {
                const double quarters = SyncRateQuarters(Item(LfoParamId(l, kLfoSyncRate)));
                const double cycles = inIo.mPosition / quarters;
                mLfoPhase[l] = cycles - std::floor(cycles);
            }

    uint32_t position = 0;
    uint32_t next = 0;
    const auto offsetOf = [count](const NoteEvent& inEvent)
    {
        const int32_t last = count == 0 ? 0 : static_cast<int32_t>(count) - 1;
        return static_cast<uint32_t>(std::clamp(inEvent.mOffset, 0, last));
    };
    while (position < count)
    {
        while (next < inEventCount && offsetOf(inEvents[next]) <= position)
            HandleEvent(inEvents[next++]);
        const uint32_t end = next < inEventCount ? offsetOf(inEvents[next]) : count;
        while (position < end)
        {
            const uint32_t chunk = std::min(kTickSamples, end - position);
            RenderChunk(inIo, position, chunk);
            position += chunk;
        }
    }
    // An empty block still takes its events.
    while (next < inEventCount)
        HandleEvent(inEvents[next++]);
}

} // namespace Velmora::TessaryEngine
