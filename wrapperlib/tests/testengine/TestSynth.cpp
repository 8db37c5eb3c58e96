#include "testengine/TestSynth.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <stdexcept>
#include <thread>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// A small polyphonic synth behind the engine interface, built to be driven exactly as a product
// engine is: eight preallocated voices with a short linear envelope, five waveforms, a one-pole
// low-pass, its audio inputs mixed into its output, one feedback stream, and a probe mode whose
// output shows sample positions exactly. Nothing it does per block allocates.

namespace Velmora::TestEngine {

using namespace Velmora::Processor;

namespace {

Hooks gHooks;

struct ParamEntry
{
    const char* mName;
    float mMin;
    float mMax;
    float mDefault;
    int32_t mValueNumber;
    bool mIsData;
};

// Indexed by id.
constexpr ParamEntry kProcessorParams[kParameterCount] = {
    {"Volume", 0.0f, 1.0f, 0.8f, 0, false},
    // The host sends values normalised (item indices over the value count): they are scaled here.
    {"Wave", 0.0f, 1.0f, 0.0f, 5, false},
    {"Cutoff", 0.0f, 1.0f, 1.0f, 0, false},
    {"Attack", 0.0f, 2.0f, 0.002f, 0, false},
    {"Release", 0.0f, 2.0f, 0.02f, 0, false},
    {"AllSoundsOff", 0.0f, 1.0f, 0.0f, 2, false},
    {"AllNotesOff", 0.0f, 1.0f, 0.0f, 2, false},
    {"PresetLoading", 0.0f, 1.0f, 0.0f, 2, false},
    {"Routing", 0.0f, 1.0f, 0.0f, 0, true},
    {"VoiceCount", 0.0f, static_cast<float>(kVoiceNumber), 0.0f, 0, false},
    {"Probe", 0.0f, 1.0f, 0.0f, 2, false},
    {"MidiEcho", 0.0f, 1.0f, 0.0f, 2, false},
};

constexpr ParamEntry kPreProcessorParams[kPreParameterCount] = {
    {"Drive", 0.0f, 2.0f, 1.0f, 0, false},
    {"PresetLoading", 0.0f, 1.0f, 0.0f, 2, false},
    {"Volume", 0.0f, 1.0f, 0.8f, 0, false},
};

constexpr uint32_t kMaxParameters = std::max<uint32_t>(kParameterCount, kPreParameterCount) + kMaxExtraParameters;

// Every extra parameter looks alike but for its name.
constexpr ParamEntry kExtraParam = {"", 0.0f, 1.0f, 0.0f, 0, false};

// Records a traced event and tells the observer.
void Trace(uint32_t inSerial, Op inOp, uint32_t inId, float inValue) noexcept
{
    const TraceEntry entry{inSerial, inOp, inId, inValue};
    if (gHooks.mTraceEnabled.load(std::memory_order_relaxed))
    {
        const size_t slot = gHooks.mTraceSize.fetch_add(1, std::memory_order_relaxed);
        if (slot < kTraceCapacity)
            gHooks.mTrace[slot] = entry;
    }
    if (Observer* observer = gHooks.mObserver.load(std::memory_order_acquire))
        observer(gHooks.mObserverContext.load(std::memory_order_acquire), entry);
}

// Counts the Init calls running at once while it lives.
struct InitRunning
{
    InitRunning() noexcept
    {
        const uint32_t now = gHooks.mInitsRunning.fetch_add(1) + 1;
        uint32_t most = gHooks.mMostInitsRunning.load();
        while (now > most && !gHooks.mMostInitsRunning.compare_exchange_weak(most, now))
        {
        }
    }
    ~InitRunning() { gHooks.mInitsRunning.fetch_sub(1); }
    InitRunning(const InitRunning&) = delete;
    InitRunning& operator=(const InitRunning&) = delete;
};

// Tells the observer that the library goes; destroyed before the hooks, which are defined first.
struct UnloadNotice
{
    UnloadNotice() = default;
    UnloadNotice(const UnloadNotice&) = delete;
    UnloadNotice& operator=(const UnloadNotice&) = delete;
    ~UnloadNotice() { Trace(0, Op::LibraryUnload, 0, 0.0f); }
};
UnloadNotice gUnloadNotice;

void CopyText(char (&outText)[IProcessorFactory::kTextSize], const char* inText) noexcept
{
    std::snprintf(outText, sizeof(outText), "%s", inText);
}

enum class EnvelopeStage : uint8_t
{
    Off,
    Attack,
    Sustain,
    Release,
};

struct Voice
{
    EnvelopeStage mStage = EnvelopeStage::Off;
    uint8_t mNote = 0;
    float mVelocity = 0.0f;
    double mPhase = 0.0;
    double mIncrement = 0.0;
    float mEnvelope = 0.0f;
    float mStep = 0.0f;
    uint32_t mNoise = 1;
    uint64_t mStartOrder = 0;
};

} // namespace

Hooks& LibraryHooks() noexcept
{
    return gHooks;
}

namespace {

// Everything the per-block path touches lives inside the object; it is allocated once, when the
// factory creates it. The members up to mRecordV5 are placed where a host that writes the
// information record back at fixed places expects them (checked below).
struct TestProcessor final : public IProcessor_V4
{
    TestProcessor(uint32_t inSerial, uint32_t inInfoVersion, bool inPreProcessor, const Config& inConfig) noexcept
        : mSerial(inSerial), mInfoVersion(inInfoVersion), mPreProcessor(inPreProcessor ? 1u : 0u), mConfig(inConfig)
    {
        FillRecord(mRecordV3);
        FillRecord(mRecordV4);
        FillRecord(mRecordV6);
        mRecordV4.mHasMidiOutput = mConfig.mHasMidiOutput;
        mRecordV6.mHasMidiOutput = mConfig.mHasMidiOutput;
        mRecordV6.mSlotMidiOutputNumber = mConfig.mSlotMidiOutputs;
        mRecordV6.mMinSampleRate = mConfig.mMinSampleRate;
        mRecordV6.mMaxSampleRate = mConfig.mMaxSampleRate;
        mRecordV5 = &mRecordV6;
        for (uint32_t id = 0; id < ParameterCount(); ++id)
            mValues[id] = Entry(id).mDefault;
        for (uint32_t i = 0; i < kMaxOutputMessageSize; ++i)
            mBurstPayload[i] = static_cast<uint8_t>(i % 251);
    }

    // --- what the tests see of a call ----------------------------------------------------------

    class Call
    {
    public:
        Call(TestProcessor& inProcessor, Op inOp, uint32_t inId = 0, float inValue = 0.0f) noexcept
            : mProcessor(inProcessor)
        {
            if (!mProcessor.mConfig.mObserveCalls)
                return;
            gHooks.mCalls[static_cast<size_t>(inOp)].fetch_add(1, std::memory_order_relaxed);
            if (mProcessor.mInside.fetch_add(1, std::memory_order_acq_rel) != 0)
                gHooks.mConcurrentEntries.fetch_add(1, std::memory_order_relaxed);
            Trace(inProcessor.mSerial, inOp, inId, inValue);
        }
        ~Call()
        {
            if (mProcessor.mConfig.mObserveCalls)
                mProcessor.mInside.fetch_sub(1, std::memory_order_acq_rel);
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        TestProcessor& mProcessor;
    };

    // --- lifecycle and information -------------------------------------------------------------

    Info* GetInfo() override
    {
        Call call(*this, Op::GetInfo);
        if (mInfoVersion >= 5)
            return &mRecordV4;
        return &mRecordV3;
    }

    Info_V5* GetInfo_V5() override
    {
        Call call(*this, Op::GetInfoV5);
        return mRecordV5;
    }

    bool Init(IProcessorHandler* inHandler) override
    {
        Call call(*this, Op::Init);
        const InitRunning running;
        if (const size_t slot = gHooks.mInitThreadCount.fetch_add(1); slot < kInitThreadCapacity)
            gHooks.mInitThreads[slot] = ThreadKey();
        if (mConfig.mInitThrows && mPreProcessor == 0)
            throw std::runtime_error("TestSynth: init failed");
        if (mConfig.mInitWaitForRunning > 0)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (gHooks.mInitsRunning.load() < mConfig.mInitWaitForRunning &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (mConfig.mInitDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(mConfig.mInitDelayMs));
        mHandler = inHandler;
        if (mHandler != nullptr)
            mHandler->Log(mPreProcessor != 0 ? "TestSynthPre: init" : "TestSynth: init", IProcessorHandler::kLogNotice);
        mAsyncStepsLeft = mInfoVersion >= 7 ? mConfig.mAsyncLoadSteps : 0;
        return mConfig.mInitResult;
    }

    bool Terminate() override
    {
        Call call(*this, Op::Terminate);
        gHooks.mTerminateThread = ThreadKey();
        mHandler = nullptr;
        return mConfig.mTerminateResult;
    }

    void Release() override
    {
        // No Call guard: the object is gone when this returns.
        gHooks.mCalls[static_cast<size_t>(Op::Release)].fetch_add(1, std::memory_order_relaxed);
        if (mInside.load(std::memory_order_acquire) != 0)
            gHooks.mConcurrentEntries.fetch_add(1, std::memory_order_relaxed);
        Trace(mSerial, Op::Release, 0, 0.0f);
        gHooks.mReleaseThread = ThreadKey();
        gHooks.mLiveProcessors.fetch_sub(1, std::memory_order_relaxed);
        delete this;
    }

    bool GetParameterInfo(uint32_t inIndex, uint32_t* outId, ParameterInfo* outInfo) override
    {
        Call call(*this, Op::GetParameterInfo, inIndex);
        if (inIndex >= ParameterCount() || outId == nullptr || outInfo == nullptr)
            return false;
        const uint32_t id = ParameterCount() - 1 - inIndex;
        const ParamEntry& entry = Entry(id);
        if (id >= OwnParameterCount() && mConfig.mUnnamedExtraParameters)
            outInfo->mName[0] = '\0';
        else if (id >= OwnParameterCount())
            std::snprintf(outInfo->mName, sizeof(outInfo->mName), "Extra%u", id - OwnParameterCount());
        else
            std::snprintf(outInfo->mName, sizeof(outInfo->mName), "%s", entry.mName);
        outInfo->mMin = entry.mMin;
        outInfo->mMax = entry.mMax;
        outInfo->mValueNumber = entry.mValueNumber;
        *outId = id;
        return true;
    }

    uint32_t SetSampleRate(float inSampleRate) override
    {
        Call call(*this, Op::SetSampleRate, 0, inSampleRate);
        gHooks.mLastSampleRate = inSampleRate;
        if (inSampleRate > 0.0f)
            mSampleRate = inSampleRate;
        const uint32_t answer = gHooks.mBlockSizeAnswer.load(std::memory_order_relaxed);
        return answer != 0 ? answer : mConfig.mBlockSize;
    }

    int32_t SetUpProcessing(const ProcessSetup* inSetup) override
    {
        Call call(*this, Op::SetUpProcessing);
        if (inSetup == nullptr || !(inSetup->mSampleRate > 0.0f))
            return 0;
        mSampleRate = inSetup->mSampleRate;
        gHooks.mLastSampleRate = mSampleRate;
        return 1;
    }

    void EnterCache() override
    {
        Call call(*this, Op::EnterCache);
        mCached = true;
    }

    void LeaveCache() override
    {
        Call call(*this, Op::LeaveCache);
        mCached = false;
    }

    bool IsAsyncLoading() override
    {
        Call call(*this, Op::IsAsyncLoading);
        return mAsyncStepsLeft > 0;
    }

    void AsyncLoadStep() override
    {
        Call call(*this, Op::AsyncLoadStep);
        if (mAsyncStepsLeft > 0)
            --mAsyncStepsLeft;
    }

    // --- parameters ----------------------------------------------------------------------------

    bool GetParameterValue(uint32_t inId, float* outValue) override
    {
        Call call(*this, Op::GetParameterValue, inId);
        if (inId >= ParameterCount() || Entry(inId).mIsData || outValue == nullptr)
            return false;
        *outValue = mPreProcessor == 0 && inId == kVoiceCount ? static_cast<float>(ActiveVoices()) : mValues[inId];
        return true;
    }

    bool SetParameterValue(uint32_t inId, float inValue) override
    {
        Call call(*this, Op::SetParameterValue, inId, inValue);
        gHooks.mLastParamId = inId;
        gHooks.mLastParamValue = inValue;
        return SetValue(inId, inValue);
    }

    bool GetParameterData(uint32_t inId, void* outBuffer, uint32_t* ioSize) override
    {
        Call call(*this, Op::GetParameterData, inId);
        if (!IsRouting(inId) || ioSize == nullptr)
            return false;
        const uint32_t capacity = *ioSize;
        *ioSize = kRoutingSize;
        if (outBuffer == nullptr || capacity < kRoutingSize)
            return false;
        std::memcpy(outBuffer, mRouting, kRoutingSize);
        return true;
    }

    bool SetParameterData(uint32_t inId, const void* inData, uint32_t* inSize) override
    {
        Call call(*this, Op::SetParameterData, inId, inSize != nullptr ? static_cast<float>(*inSize) : -1.0f);
        if (!IsRouting(inId) || inSize == nullptr || inData == nullptr || *inSize > kRoutingSize)
            return false;
        gHooks.mLastParamId = inId;
        gHooks.mLastDataSize = *inSize;
        std::memset(mRouting, 0, kRoutingSize);
        std::memcpy(mRouting, inData, *inSize);
        mRoutingChanged = true;
        return true;
    }

    // --- per block -----------------------------------------------------------------------------

    void BeginBlock() override
    {
        Call call(*this, Op::BeginBlock);
        StartBlock();
    }

    void ParametersDone() override { Call call(*this, Op::ParametersDone); }

    void ProcessMidiEvent(const MIDIPacket& inPacket) override
    {
        Call call(*this, Op::ProcessMidiEvent,
                  static_cast<uint32_t>(inPacket.mStatus | (inPacket.mData1 << 8) | (inPacket.mData2 << 16)),
                  static_cast<float>(inPacket.mSampleOffset));
        QueueEvent(inPacket);
    }

    int32_t ProcessBlockV2(ProcessDataWithBuffers* ioData) override { return ThrowOrRun(Op::ProcessBlockV2, ioData); }
    int32_t ProcessBlockV3(ProcessDataWithBuffers* ioData) override { return ThrowOrRun(Op::ProcessBlockV3, ioData); }
    int32_t ProcessBlockV4(ProcessDataWithBuffers* ioData) override { return ThrowOrRun(Op::ProcessBlockV4, ioData); }
    int32_t ProcessBlockV6(ProcessDataWithBuffers* ioData) override { return ThrowOrRun(Op::ProcessBlockV6, ioData); }
    int32_t ProcessBlockV8(ProcessDataWithBuffers* ioData) override { return ThrowOrRun(Op::ProcessBlockV8, ioData); }

    // A block that fails the way a foreign engine's might.
    int32_t ThrowOrRun(Op inOp, ProcessDataWithBuffers* ioData)
    {
        const uint32_t serial = gHooks.mThrowingSerial.load();
        uint32_t left = serial == 0 || serial == mSerial ? gHooks.mThrowingBlocks.load() : 0;
        while (left > 0 && !gHooks.mThrowingBlocks.compare_exchange_weak(left, left - 1))
        {
        }
        if (left > 0)
            throw std::runtime_error("TestSynth: block failed");
        return RunBlock(inOp, ioData);
    }

    // The whole exchange through the record: its packets in, its lists out.
    int32_t Process(ProcessDataWithBuffers* ioData) override
    {
        Call call(*this, Op::Process);
        if (ioData == nullptr)
            return 0;
        gHooks.mLastProcessOffline = ioData->mTransport.mOffline;
        gHooks.mLastProcessTempo = ioData->mTransport.mTempo;
        gHooks.mLastProcessSamples = ioData->mNumSamples;
        StartBlock();
        const ParameterPacketList& params = ioData->mParamsIn;
        for (uint32_t i = 0; params.mPackets != nullptr && i < params.mCount; ++i)
            if (params.mPackets[i].mParamId != kUnusedParamId)
                SetValue(params.mPackets[i].mParamId, params.mPackets[i].mValue);
        const MIDIPacketList& midi = ioData->mMidiIn;
        for (uint32_t i = 0; midi.mPackets != nullptr && i < midi.mCount; ++i)
            QueueEvent(midi.mPackets[i]);

        Render(*ioData);
        WriteInputsIfAsked(*ioData);

        ParameterPacketList& paramsOut = ioData->mParamsOut;
        for (uint32_t i = 0; paramsOut.mPackets != nullptr && i < mOutParamCount; ++i)
            if (paramsOut.mCount < ProcessDataWithBuffers::kParamsOutCapacity)
                paramsOut.mPackets[paramsOut.mCount++] = mOutParams[i];
        if (!mConfig.mHasMidiOutput)
            for (uint32_t i = 0; i < mMidiOutCount; ++i)
                PushMidi(ioData->mMidiOut, mMidiOut[i]);
        mMidiOutCount = 0;
        if (mMessageCount > 0)
        {
            ioData->mMessagesOut.mPackets = mMessages;
            ioData->mMessagesOut.mCount = mMessageCount;
        }
        return 1;
    }

    bool GetOutputParameters(ParameterPacket** outPackets, uint32_t* outCount) override
    {
        Call call(*this, Op::GetOutputParameters);
        if (outPackets == nullptr || outCount == nullptr)
            return false;
        *outPackets = mOutParams;
        *outCount = mOutParamCount;
        return true;
    }

    bool GetOutputMessages(MessagePacket** outPackets, uint32_t* outCount) override
    {
        Call call(*this, Op::GetOutputMessages);
        if (outPackets == nullptr || outCount == nullptr)
            return false;
        *outPackets = mMessages;
        *outCount = mMessageCount;
        mMessagesTaken = true;
        return true;
    }

    bool GetMidiOutput(MIDIPacket** outPackets, uint32_t* outCount) override
    {
        Call call(*this, Op::GetMidiOutput);
        if (outPackets == nullptr || outCount == nullptr)
            return false;
        *outPackets = mMidiOut;
        *outCount = mMidiOutCount;
        mMidiTaken = true;
        return true;
    }

    // --- inside --------------------------------------------------------------------------------

    uint32_t OwnParameterCount() const noexcept
    {
        return mPreProcessor != 0 ? uint32_t{kPreParameterCount} : uint32_t{kParameterCount};
    }

    uint32_t ParameterCount() const noexcept
    {
        const uint32_t extra = mPreProcessor != 0 ? mConfig.mExtraPreParameters : mConfig.mExtraParameters;
        return OwnParameterCount() + std::min(extra, kMaxExtraParameters);
    }

    const ParamEntry& Entry(uint32_t inId) const noexcept
    {
        if (inId >= OwnParameterCount())
            return kExtraParam;
        return mPreProcessor != 0 ? kPreProcessorParams[inId] : kProcessorParams[inId];
    }

    bool IsRouting(uint32_t inId) const noexcept { return mPreProcessor == 0 && inId == kRouting; }

    template <class Record> void FillRecord(Record& outRecord) const noexcept
    {
        outRecord.mParameterNumber = ParameterCount();
        outRecord.mOutputChannelNumber = kOutputChannels;
        outRecord.mInputChannelNumber = mConfig.mInputChannels;
        outRecord.mFeedbackStreamNumber = mConfig.mFeedbackStreams;
        outRecord.mBlockSize = mConfig.mBlockSize;
        outRecord.mVersion = mInfoVersion;
        outRecord.mSideChainChannelNumber = mConfig.mSideChainChannels;
    }

    bool SetValue(uint32_t inId, float inValue) noexcept
    {
        if (inId >= ParameterCount() || Entry(inId).mIsData || !std::isfinite(inValue))
            return false;
        const ParamEntry& entry = Entry(inId);
        mValues[inId] = std::clamp(inValue, entry.mMin, entry.mMax);
        if (mPreProcessor == 0 && inId == kAllSoundsOff && inValue >= 0.5f)
            for (Voice& voice : mVoices)
                voice = Voice();
        if (mPreProcessor == 0 && inId == kAllNotesOff && inValue >= 0.5f)
            for (Voice& voice : mVoices)
                StartRelease(voice);
        return true;
    }

    // Clears the outputs the host has taken; what it has not taken yet stays.
    void StartBlock() noexcept
    {
        if (mMessagesTaken)
            mMessageCount = 0;
        if (mMidiTaken)
            mMidiOutCount = 0;
        mMessagesTaken = false;
        mMidiTaken = false;
    }

    // Events stay ordered by sample offset; equal offsets keep their arrival order.
    void QueueEvent(const MIDIPacket& inPacket) noexcept
    {
        if (mEventCount == kMaxMidiEvents)
        {
            gHooks.mDroppedMidiEvents.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        uint32_t at = mEventCount;
        while (at > 0 && mEvents[at - 1].mSampleOffset > inPacket.mSampleOffset)
        {
            mEvents[at] = mEvents[at - 1];
            --at;
        }
        mEvents[at] = inPacket;
        ++mEventCount;
    }

    static bool BlockOperationFits(Op inOp, uint32_t inVersion) noexcept
    {
        switch (inOp)
        {
        case Op::ProcessBlockV2:
            return inVersion == 2;
        case Op::ProcessBlockV3:
            return inVersion == 3;
        case Op::ProcessBlockV4:
            return inVersion == 4 || inVersion == 5;
        case Op::ProcessBlockV6:
            return inVersion == 6 || inVersion == 7;
        case Op::ProcessBlockV8:
            return inVersion == 8 || inVersion == 9;
        default:
            return false;
        }
    }

    void WriteInputsIfAsked(ProcessDataWithBuffers& ioData) const noexcept
    {
        const void* self = static_cast<const IProcessor*>(this);
        if ((gHooks.mInputWriters[0].load() == self || gHooks.mInputWriters[1].load() == self) &&
            ioData.mInputs != nullptr)
            for (uint32_t channel = 0; channel < ioData.mNumInputs; ++channel)
                if (ioData.mInputs[channel] != nullptr)
                    std::fill_n(ioData.mInputs[channel], ioData.mNumSamples, 1.0f);
    }

    int32_t RunBlock(Op inOp, ProcessDataWithBuffers* ioData) noexcept
    {
        Call call(*this, inOp);
#if defined(__SSE__)
        const uint32_t control = _mm_getcsr();
        gHooks.mLastBlockFpControl.store(control, std::memory_order_relaxed);
        if ((control & 0x8040u) != 0x8040u || (control & 0x6000u) != 0)
            gHooks.mUnflushedBlocks.fetch_add(1, std::memory_order_relaxed);
        struct LeaveControl
        {
            ~LeaveControl()
            {
                if (const uint32_t left = gHooks.mBlockLeavesFpControl.load(std::memory_order_relaxed); left != 0)
                    _mm_setcsr(left);
            }
        } leaveControl;
#endif
        if (!BlockOperationFits(inOp, mInfoVersion))
            gHooks.mWrongBlockOperation.fetch_add(1, std::memory_order_relaxed);
        if (mConfig.mLogInBlock && mHandler != nullptr)
            mHandler->Log("TestSynth: block", IProcessorHandler::kLogWarning);
        if (ioData == nullptr)
            return 0;
        Render(*ioData);
        WriteInputsIfAsked(*ioData);
        return 1;
    }

    uint32_t ActiveVoices() const noexcept
    {
        return static_cast<uint32_t>(std::count_if(std::begin(mVoices), std::end(mVoices),
                                                   [](const Voice& inVoice)
                                                   { return inVoice.mStage != EnvelopeStage::Off; }));
    }

    void StartRelease(Voice& ioVoice) const noexcept
    {
        if (ioVoice.mStage == EnvelopeStage::Off || ioVoice.mStage == EnvelopeStage::Release)
            return;
        const float samples = mValues[kRelease] * mSampleRate;
        if (samples < 1.0f)
        {
            ioVoice = Voice();
            return;
        }
        ioVoice.mStage = EnvelopeStage::Release;
        ioVoice.mStep = ioVoice.mEnvelope / samples;
    }

    void NoteOn(uint8_t inNote, uint8_t inVelocity) noexcept
    {
        Voice* target = nullptr;
        for (Voice& voice : mVoices)
            if (voice.mStage == EnvelopeStage::Off)
            {
                target = &voice;
                break;
            }
        if (target == nullptr) // steal the oldest
            target = &*std::min_element(std::begin(mVoices), std::end(mVoices),
                                        [](const Voice& a, const Voice& b) { return a.mStartOrder < b.mStartOrder; });
        Voice& voice = *target;
        voice = Voice();
        voice.mNote = inNote;
        voice.mVelocity = static_cast<float>(inVelocity) / 127.0f;
        voice.mIncrement = 440.0 * std::pow(2.0, (static_cast<double>(inNote) - 69.0) / 12.0) / mSampleRate;
        voice.mNoise = 0x9E3779B9u ^ (static_cast<uint32_t>(inNote) * 7919u + 1u);
        voice.mStartOrder = ++mNoteCounter;
        const float attackSamples = mValues[kAttack] * mSampleRate;
        if (attackSamples < 1.0f)
        {
            voice.mStage = EnvelopeStage::Sustain;
            voice.mEnvelope = 1.0f;
        }
        else
        {
            voice.mStage = EnvelopeStage::Attack;
            voice.mStep = 1.0f / attackSamples;
        }
    }

    void NoteOff(uint8_t inNote) noexcept
    {
        for (Voice& voice : mVoices)
            if (voice.mNote == inNote)
                StartRelease(voice);
    }

    // Handles one event; true for a note-on.
    bool HandleEvent(const MIDIPacket& inEvent, ProcessDataWithBuffers& ioData) noexcept
    {
        if (mValues[kMidiEcho] >= 0.5f)
        {
            if (mConfig.mHasMidiOutput)
                PushMidi(ioData.mMidiOut, inEvent);
            else if (mMidiOutCount < kMaxMidiEvents)
                mMidiOut[mMidiOutCount++] = inEvent;
        }
        const uint8_t kind = inEvent.mStatus & 0xF0;
        if (kind == 0x90 && inEvent.mData2 > 0)
        {
            NoteOn(inEvent.mData1 & 0x7F, inEvent.mData2 & 0x7F);
            return true;
        }
        if (kind == 0x80 || kind == 0x90)
            NoteOff(inEvent.mData1 & 0x7F);
        return false;
    }

    static void PushMidi(MIDIPacketList& ioList, const MIDIPacket& inPacket) noexcept
    {
        if (ioList.mPackets != nullptr && ioList.mCount < ProcessDataWithBuffers::kMidiOutCapacity)
            ioList.mPackets[ioList.mCount++] = inPacket;
    }

    float Oscillator(Voice& ioVoice, uint32_t inWave) const noexcept
    {
        const double phase = ioVoice.mPhase;
        switch (inWave)
        {
        case 1:
            return static_cast<float>(2.0 * phase - 1.0);
        case 2:
            return phase < 0.5 ? 1.0f : -1.0f;
        case 3:
            return static_cast<float>(4.0 * std::abs(phase - 0.5) - 1.0);
        case 4:
            ioVoice.mNoise = ioVoice.mNoise * 1664525u + 1013904223u;
            return static_cast<float>(ioVoice.mNoise >> 8) / 8388608.0f - 1.0f;
        default:
            return static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
        }
    }

    static void Advance(Voice& ioVoice) noexcept
    {
        ioVoice.mPhase += ioVoice.mIncrement;
        ioVoice.mPhase -= std::floor(ioVoice.mPhase);
        switch (ioVoice.mStage)
        {
        case EnvelopeStage::Attack:
            ioVoice.mEnvelope += ioVoice.mStep;
            if (ioVoice.mEnvelope >= 1.0f)
            {
                ioVoice.mEnvelope = 1.0f;
                ioVoice.mStage = EnvelopeStage::Sustain;
            }
            break;
        case EnvelopeStage::Release:
            ioVoice.mEnvelope -= ioVoice.mStep;
            if (ioVoice.mEnvelope <= 0.0f)
                ioVoice = Voice();
            break;
        default:
            break;
        }
    }

    // The hooks' non-finite samples, when a block is still asked for.
    static void PoisonIfAsked(float* ioLeft, float* ioRight, uint32_t inSamples) noexcept
    {
        uint32_t left = gHooks.mNonFiniteBlocks.load();
        while (left > 0 && !gHooks.mNonFiniteBlocks.compare_exchange_weak(left, left - 1))
        {
        }
        if (left == 0)
            return;
        const uint32_t at = std::min(gHooks.mNonFiniteSample.load(), inSamples - 1);
        if (ioLeft != nullptr)
            ioLeft[at] = std::numeric_limits<float>::quiet_NaN();
        if (ioRight != nullptr)
            ioRight[at] = std::numeric_limits<float>::infinity();
    }

    // Renders ioData.mNumSamples samples into the record's outputs and feedback stream.
    void Render(ProcessDataWithBuffers& ioData) noexcept
    {
        const uint32_t samples = std::min(ioData.mNumSamples, kMaxBlockSamples);
        const uint32_t outputs = ioData.mOutputs != nullptr ? ioData.mNumOutputs : 0;
        float* left = outputs > 0 ? ioData.mOutputs[0] : nullptr;
        float* right = outputs > 1 ? ioData.mOutputs[1] : nullptr;
        float* feedback =
            ioData.mFeedbackStreams != nullptr && ioData.mNumFeedbackStreams > 0 ? ioData.mFeedbackStreams[0] : nullptr;
        const bool probe = mPreProcessor == 0 && mValues[kProbe] >= 0.5f;
        const auto wave = static_cast<uint32_t>(std::lround(mValues[kWave] * 4.0f));
        const float cutoff = std::min(20.0f + mValues[kCutoff] * 19980.0f, 0.49f * mSampleRate);
        const float smoothing = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * cutoff / mSampleRate);

        // Events outside the block take effect at its first or last sample.
        const int32_t lastSample = static_cast<int32_t>(samples) - 1;
        uint32_t next = 0;
        for (uint32_t i = 0; i < samples; ++i)
        {
            float impulses = 0.0f;
            while (next < mEventCount &&
                   std::clamp(mEvents[next].mSampleOffset, 0, lastSample) <= static_cast<int32_t>(i))
                if (HandleEvent(mEvents[next++], ioData))
                    impulses += 1.0f;

            float sound = 0.0f;
            float envelope = 0.0f;
            for (Voice& voice : mVoices)
            {
                if (voice.mStage == EnvelopeStage::Off)
                    continue;
                sound += Oscillator(voice, wave) * voice.mEnvelope * voice.mVelocity;
                envelope = std::max(envelope, voice.mEnvelope);
                Advance(voice);
            }
            mFiltered += smoothing * (sound - mFiltered);

            float outLeft = 0.0f;
            float outRight = 0.0f;
            float stream = envelope;
            const float index = static_cast<float>(mSampleCounter + i);
            if (mPreProcessor != 0)
                stream = 0.0f;
            else if (probe)
            {
                outLeft = impulses;
                outRight = index;
                stream = index;
            }
            else
            {
                outLeft = mFiltered * mValues[kVolume];
                outRight = outLeft;
            }
            MixInputs(ioData, i, outputs, outLeft, outRight);
            if (left != nullptr)
                left[i] = outLeft;
            if (right != nullptr)
                right[i] = outRight;
            for (uint32_t channel = 2; channel < outputs; ++channel)
                if (ioData.mOutputs[channel] != nullptr)
                    ioData.mOutputs[channel][i] = 0.0f;
            if (feedback != nullptr)
                feedback[i] = stream;
        }
        // An empty block still takes its events.
        while (next < mEventCount)
            HandleEvent(mEvents[next++], ioData);
        if (mPreProcessor == 0 && samples > 0)
            PoisonIfAsked(left, right, samples);
        mEventCount = 0;
        mSampleCounter += samples;

        if (mPreProcessor == 0)
        {
            mOutParams[0] = ParameterPacket{kVoiceCount, 0, static_cast<float>(ActiveVoices())};
            mOutParamCount = 1;
            for (uint32_t i = 0; i < std::min(mConfig.mOutputParamBurst, kMaxOutputParamBurst); ++i)
                mOutParams[mOutParamCount++] = ParameterPacket{kCutoff, 0, mValues[kCutoff]};
        }
        const MIDIPacket burstEvent{0xB0, 123, 0, 0, 0, 3};
        for (uint32_t i = 0; i < mConfig.mMidiOutputBurst; ++i)
        {
            if (mConfig.mHasMidiOutput)
                PushMidi(ioData.mMidiOut, burstEvent);
            else if (mMidiOutCount < kMaxMidiOutputEvents)
                mMidiOut[mMidiOutCount++] = burstEvent;
        }
        if (mRoutingChanged && mMessageCount == 0)
        {
            std::memcpy(mRoutingEcho, mRouting, kRoutingSize);
            mMessages[0] = MessagePacket();
            mMessages[0].mParamId = kRouting;
            mMessages[0].mSize = kRoutingSize;
            mMessages[0].mData = mRoutingEcho;
            mMessageCount = 1;
            mRoutingChanged = false;
        }
        for (uint32_t i = 0; i < std::min(mConfig.mOutputMessageBurst, kMaxOutputMessageBurst); ++i)
        {
            if (mMessageCount == std::size(mMessages))
                break;
            MessagePacket& burst = mMessages[mMessageCount++];
            burst = MessagePacket();
            burst.mParamId = kRouting;
            burst.mSize = std::min(mConfig.mOutputMessageSize, kMaxOutputMessageSize);
            burst.mData = mBurstPayload;
        }
    }

    // Input pairs go onto the two outputs (a single output takes them all); the pre-processor
    // applies its gain to them.
    void MixInputs(const ProcessDataWithBuffers& inData, uint32_t inSample, uint32_t inOutputs, float& ioLeft,
                   float& ioRight) const noexcept
    {
        if (inData.mInputs == nullptr)
            return;
        const float gain = mPreProcessor != 0 ? mValues[kPreDrive] * mValues[kPreVolume] : 1.0f;
        for (uint32_t channel = 0; channel < inData.mNumInputs; ++channel)
        {
            const float* input = inData.mInputs[channel];
            if (input == nullptr)
                continue;
            const float value = input[inSample] * gain;
            if (channel % 2 == 0 || inOutputs < 2)
                ioLeft += value;
            else
                ioRight += value;
        }
    }

    // --- data; the head is placed for the information write-back --------------------------------

    uint32_t mSerial;                // 8
    uint32_t mInfoVersion;           // 12
    uint32_t mPreProcessor;          // 16
    std::atomic<int32_t> mInside{0}; // 20
    uint64_t mHeadReserved[2] = {};  // 24
    Info_V3 mRecordV3;               // 40: the record of versions up to 4
    Info_V4 mRecordV4;               // 68: the record of version 5 (and GetInfo from 6 on)
    uint32_t mRecordPad = 0;         // 100
    Info_V5* mRecordV5 = nullptr;    // 104: the extended record of versions 6 to 9
    Info_V6 mRecordV6;

    Config mConfig;
    IProcessorHandler* mHandler = nullptr;
    float mSampleRate = 44100.0f;
    uint32_t mAsyncStepsLeft = 0;
    bool mCached = false;

    float mValues[kMaxParameters] = {};
    uint8_t mRouting[kRoutingSize] = {};
    uint8_t mRoutingEcho[kRoutingSize] = {};
    bool mRoutingChanged = false;

    Voice mVoices[kVoiceNumber];
    uint64_t mNoteCounter = 0;
    uint64_t mSampleCounter = 0;
    float mFiltered = 0.0f;

    MIDIPacket mEvents[kMaxMidiEvents];
    uint32_t mEventCount = 0;

    ParameterPacket mOutParams[1 + kMaxOutputParamBurst];
    uint32_t mOutParamCount = 0;
    MessagePacket mMessages[1 + kMaxOutputMessageBurst];
    uint8_t mBurstPayload[kMaxOutputMessageSize] = {};
    uint32_t mMessageCount = 0;
    bool mMessagesTaken = false;
    MIDIPacket mMidiOut[kMaxMidiOutputEvents];
    uint32_t mMidiOutCount = 0;
    bool mMidiTaken = false;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TestProcessor, mRecordV3) == 40);
static_assert(offsetof(TestProcessor, mRecordV4) == 68);
static_assert(offsetof(TestProcessor, mRecordV5) == 104);
#pragma GCC diagnostic pop

struct TestFactory final : public IProcessorFactory
{
    TestFactory(uint32_t inInfoVersion, bool inPreProcessor) noexcept
        : mInfoVersion(inInfoVersion), mPreProcessor(inPreProcessor)
    {
        char version[kTextSize];
        std::snprintf(version, sizeof(version), "1.0.%u", inInfoVersion);
        CopyText(mVersion, version);
        CopyText(mVendor, kVendor);
        CopyText(mName, inPreProcessor ? kPreProcessorName : kProcessorName);
    }

    // Safe from several threads at once: only the counters are shared.
    IProcessor* CreateProcessor() override
    {
        gHooks.mCalls[static_cast<size_t>(Op::CreateProcessor)].fetch_add(1, std::memory_order_relaxed);
        const uint32_t serial = gHooks.mNextSerial.fetch_add(1, std::memory_order_relaxed) + 1;
        auto* processor = new (std::nothrow) TestProcessor(serial, mInfoVersion, mPreProcessor, gHooks.mConfig);
        if (processor != nullptr)
            gHooks.mLiveProcessors.fetch_add(1, std::memory_order_relaxed);
        return processor;
    }

    void Release() override
    {
        gHooks.mCalls[static_cast<size_t>(Op::FactoryRelease)].fetch_add(1, std::memory_order_relaxed);
        Trace(0, Op::FactoryRelease, mPreProcessor ? 1u : 0u, 0.0f);
        delete this;
    }

    uint32_t mInfoVersion;
    bool mPreProcessor;
};

} // namespace

IProcessorFactory* MakeFactory(uint32_t inInfoVersion, bool inPreProcessor) noexcept
{
    return new (std::nothrow) TestFactory(inInfoVersion, inPreProcessor);
}

} // namespace Velmora::TestEngine
