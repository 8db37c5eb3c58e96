#pragma once

// The instrument behind the engine boundary: parameters, voice allocation (poly with stealing
// that fades the taken voice out, mono and legato with a note stack), the per-tick shared state,
// the mix with its output stage (DC blocker and a soft knee that keeps every sample within +-1),
// the display streams and the levels reported back. Everything is sized at construction; nothing
// on the rendering path allocates, locks or throws.

#include "EngineParams.h"
#include "Voice.h"

#include <array>
#include <cstdint>

namespace Velmora::TessaryEngine {

// A MIDI event of the block, at a sample of it.
struct NoteEvent
{
    uint8_t mStatus = 0;
    uint8_t mData1 = 0;
    uint8_t mData2 = 0;
    int32_t mOffset = 0;
};

// The feedback streams, in the order the contents file binds them.
enum Stream : uint32_t
{
    kStreamScope,
    kStreamAmpEnv,
    kStreamFilterEnv,
    kStreamLfo1,
    kStreamLfo2,
    kStreamCount
};

struct RenderIo
{
    float* mLeft = nullptr;
    float* mRight = nullptr; // may be null: the mix then goes to mLeft alone
    uint32_t mCount = 0;
    float* const* mStreams = nullptr; // mStreamCount buffers of mCount floats, or null
    uint32_t mStreamCount = 0;
    double mTempo = 120.0;
    bool mPlaying = false;
    double mPosition = 0.0; // quarter notes at the block's first sample
};

class Synth
{
public:
    static constexpr int32_t kFadeVoices = 4;

    Synth();

    void SetSampleRate(double inSampleRate) noexcept;
    double GetSampleRate() const noexcept { return mContext.mSampleRate; }

    // False for an unknown id or a value that is not finite (the value is then left as it was).
    bool SetParameter(uint32_t inId, float inNormalised) noexcept;
    float GetParameter(uint32_t inId) const noexcept;

    // Every voice silent at once, the output stage cleared.
    void Reset() noexcept;

    // inEvents in the order they happen (offsets outside the block take effect at its ends).
    void Render(const RenderIo& inIo, const NoteEvent* inEvents, uint32_t inEventCount) noexcept;

    uint32_t GetActiveVoiceCount() const noexcept;
    // Voices dropped because they stopped being finite.
    uint64_t GetDroppedVoices() const noexcept { return mDroppedVoices; }

private:
    struct HeldNote
    {
        int32_t mNote;
        int32_t mChannel;
        float mVelocity;
    };

    float Value(uint32_t inId) const noexcept { return mValue[inId]; }
    int32_t Item(uint32_t inId) const noexcept { return static_cast<int32_t>(mValue[inId]); }

    void HandleEvent(const NoteEvent& inEvent) noexcept;
    void NoteOn(int32_t inNote, int32_t inVelocity, int32_t inChannel) noexcept;
    void NoteOff(int32_t inNote, int32_t inChannel) noexcept;
    void SetSustain(bool inDown) noexcept;
    void ReleaseAll() noexcept;
    Voice& TakeVoice() noexcept;
    void StartMonoNote(const HeldNote& inNote, bool inLegato) noexcept;
    int32_t VoiceLimit() const noexcept;

    void UpdateContext(uint32_t inCount, const RenderIo& inIo) noexcept;
    void ConfigureEnvelopesIfChanged() noexcept;
    void RenderChunk(const RenderIo& inIo, uint32_t inStart, uint32_t inCount) noexcept;
    const Voice* NewestVoice() const noexcept;

    std::array<float, kParamCount> mNormalised{};
    std::array<float, kParamCount> mValue{};
    bool mEnvelopesChanged = true;
    bool mSnap = true;

    TickContext mContext;
    std::array<Voice, kMaxVoices> mVoices;
    std::array<Voice, kFadeVoices> mFading;
    uint64_t mOrder = 0;
    uint32_t mSeed = 0x2545F491u;
    double mLastNote = -1.0;

    std::array<HeldNote, kMaxVoices> mHeld{};
    int32_t mHeldCount = 0;
    bool mSustainDown = false;
    bool mMonoGateHeldBySustain = false;

    std::array<double, kLfoCount> mLfoPhase{};
    std::array<float, kLfoCount> mLfoHeld{};
    Noise mLfoNoise;

    // Smoothed shared values: the parameters whose steps would be heard.
    uint32_t mRampTicks = 30;
    Smoothed mVolume;
    std::array<Smoothed, kOscCount> mOscLevel;
    std::array<Smoothed, kOscCount> mPulseWidth;
    Smoothed mSubLevel;
    Smoothed mDetune;
    Smoothed mSpread;
    Smoothed mCutoffNote;
    Smoothed mResonance;
    Smoothed mDrive;
    Smoothed mEnvAmount;
    Smoothed mBend;
    Smoothed mModWheel;
    Smoothed mAftertouch;
    std::array<Smoothed, kMidiChannels> mMpeBend;
    std::array<Smoothed, kMidiChannels> mMpePressure;
    std::array<Smoothed, kMidiChannels> mMpeBrightness;
    Smoothed mGlobalBrightness;
    std::array<Smoothed, kModSlotCount> mModAmount;

    float mVolumeGain = 0.0f; // at the start of the chunk being rendered
    std::array<float, 2> mDcIn{};
    std::array<float, 2> mDcOut{};
    float mDcCoefficient = 0.9995f;
    std::array<float, 2> mPeak{};
    float mMeterFall = 0.9999f; // per sample
    uint64_t mDroppedVoices = 0;
};

} // namespace Velmora::TessaryEngine
