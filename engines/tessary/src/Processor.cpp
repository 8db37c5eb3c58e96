#include "Processor.h"

#include "EngineParams.h"
#include "Synth.h"
#include "Wavetables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#ifndef TESSARY_ENGINE_VERSION
#define TESSARY_ENGINE_VERSION "1.0.0"
#endif

namespace Velmora::TessaryEngine {

using namespace Velmora::Processor;

namespace {

constexpr uint32_t kOutputChannels = 2;
constexpr uint32_t kMaxEvents = ProcessDataWithBuffers::kMidiInCapacity;
constexpr uint32_t kMaxBlockSamples = 4096;
constexpr uint32_t kOutputParamCount = 3;

// Denormals flushed to zero while a block runs; the caller's settings come back afterwards.
class FlushDenormals
{
public:
    FlushDenormals() noexcept
    {
#if defined(__SSE__)
        mSaved = _mm_getcsr();
        _mm_setcsr(mSaved | 0x8040u); // flush to zero, denormals are zero
#endif
    }
    ~FlushDenormals()
    {
#if defined(__SSE__)
        _mm_setcsr(mSaved);
#endif
    }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
    unsigned int mSaved = 0;
};

void CopyText(char (&outText)[IProcessorFactory::kTextSize], const char* inText) noexcept
{
    std::snprintf(outText, sizeof(outText), "%s", inText);
}

class TessaryProcessor final : public IProcessor_V4
{
public:
    TessaryProcessor() noexcept
    {
        mInfo.mParameterNumber = kParamCount;
        mInfo.mOutputChannelNumber = kOutputChannels;
        mInfo.mInputChannelNumber = 0;
        mInfo.mFeedbackStreamNumber = kStreamCount;
        mInfo.mBlockSize = kEngineBlockSize;
        mInfo.mVersion = kLastInfoVersion;
        mInfo.mSideChainChannelNumber = 0;
        mInfo.mHasMidiOutput = false;
        mInfo.mSlotMidiOutputNumber = 0;
        mInfo.mMinSampleRate = kMinSampleRate;
        mInfo.mMaxSampleRate = kMaxSampleRate;
    }

    // --- lifecycle and information -------------------------------------------------------------

    Info* GetInfo() override { return &mInfo; }
    Info_V5* GetInfo_V5() override { return &mInfo; }

    // The engine never calls back: it logs nothing and dumps nothing.
    bool Init(IProcessorHandler* /*inHandler*/) override { return true; }

    bool Terminate() override
    {
        mSynth.Reset();
        ForgetReported();
        return true;
    }

    void Release() override { delete this; }

    bool GetParameterInfo(uint32_t inIndex, uint32_t* outId, ParameterInfo* outInfo) override
    {
        if (inIndex >= kParamCount || outId == nullptr || outInfo == nullptr)
            return false;
        const ParamSpec& spec = GetParamSpec(inIndex);
        const size_t length = std::min(spec.mName.size(), sizeof(outInfo->mName) - 1);
        std::memcpy(outInfo->mName, spec.mName.data(), length);
        outInfo->mName[length] = '\0';
        // Every value crosses normalised; a discrete one as its index over the count less one.
        outInfo->mMin = 0.0f;
        outInfo->mMax = 1.0f;
        outInfo->mValueNumber = spec.mKind == ParamKind::Continuous ? 0 : spec.mCount;
        *outId = inIndex;
        return true;
    }

    uint32_t SetSampleRate(float inSampleRate) override
    {
        if (inSampleRate > 0.0f)
            mSynth.SetSampleRate(inSampleRate);
        return kEngineBlockSize;
    }

    int32_t SetUpProcessing(const ProcessSetup* inSetup) override
    {
        if (inSetup == nullptr || !(inSetup->mSampleRate > 0.0f))
            return 0;
        if (inSetup->mSampleRate != static_cast<float>(mSynth.GetSampleRate()))
            mSynth.SetSampleRate(inSetup->mSampleRate);
        return 1;
    }

    // A processor that waits in the engine cache, or leaves it for a slot, starts from silence.
    void EnterCache() override
    {
        mSynth.Reset();
        ForgetReported();
    }
    void LeaveCache() override
    {
        mSynth.Reset();
        ForgetReported();
    }

    // The tables are built with the factory, before any processor: no load is ever pending.
    bool IsAsyncLoading() override { return false; }
    void AsyncLoadStep() override {}

    // --- parameters ----------------------------------------------------------------------------

    bool GetParameterValue(uint32_t inId, float* outValue) override
    {
        if (inId >= kParamCount || outValue == nullptr)
            return false;
        *outValue = mSynth.GetParameter(inId);
        return true;
    }

    bool SetParameterValue(uint32_t inId, float inValue) override { return mSynth.SetParameter(inId, inValue); }

    // No parameter of this engine holds data.
    bool GetParameterData(uint32_t /*inId*/, void* /*outBuffer*/, uint32_t* /*ioSize*/) override { return false; }
    bool SetParameterData(uint32_t /*inId*/, const void* /*inData*/, uint32_t* /*inSize*/) override { return false; }

    // --- per block -----------------------------------------------------------------------------

    void BeginBlock() override { mOutParamCount = 0; }
    void ParametersDone() override {}

    void ProcessMidiEvent(const MIDIPacket& inPacket) override { QueueEvent(inPacket); }

    int32_t ProcessBlockV2(ProcessDataWithBuffers* ioData) override { return RunBlock(ioData); }
    int32_t ProcessBlockV3(ProcessDataWithBuffers* ioData) override { return RunBlock(ioData); }
    int32_t ProcessBlockV4(ProcessDataWithBuffers* ioData) override { return RunBlock(ioData); }
    int32_t ProcessBlockV6(ProcessDataWithBuffers* ioData) override { return RunBlock(ioData); }
    int32_t ProcessBlockV8(ProcessDataWithBuffers* ioData) override { return RunBlock(ioData); }

    // The whole exchange through the record: the bulk update's call, and every block for a host
    // that drives the engine directly.
    int32_t Process(ProcessDataWithBuffers* ioData) override
    {
        if (ioData == nullptr)
            return 0;
        mOutParamCount = 0;
        const ParameterPacketList& params = ioData->mParamsIn;
        for (uint32_t i = 0; params.mPackets != nullptr && i < params.mCount; ++i)
            if (params.mPackets[i].mParamId != kUnusedParamId)
                mSynth.SetParameter(params.mPackets[i].mParamId, params.mPackets[i].mValue);
        const MIDIPacketList& midi = ioData->mMidiIn;
        for (uint32_t i = 0; midi.mPackets != nullptr && i < midi.mCount; ++i)
            QueueEvent(midi.mPackets[i]);
        const int32_t result = RunBlock(ioData);
        ParameterPacketList& out = ioData->mParamsOut;
        for (uint32_t i = 0; out.mPackets != nullptr && i < mOutParamCount; ++i)
            if (out.mCount < ProcessDataWithBuffers::kParamsOutCapacity)
                out.mPackets[out.mCount++] = mOutParams[i];
        return result;
    }

    bool GetOutputParameters(ParameterPacket** outPackets, uint32_t* outCount) override
    {
        if (outPackets == nullptr || outCount == nullptr)
            return false;
        *outPackets = mOutParams;
        *outCount = mOutParamCount;
        return true;
    }

    // Neither messages nor MIDI come out of this engine.
    bool GetOutputMessages(MessagePacket** outPackets, uint32_t* outCount) override
    {
        if (outPackets == nullptr || outCount == nullptr)
            return false;
        *outPackets = nullptr;
        *outCount = 0;
        return true;
    }

    bool GetMidiOutput(MIDIPacket** outPackets, uint32_t* outCount) override
    {
        if (outPackets == nullptr || outCount == nullptr)
            return false;
        *outPackets = nullptr;
        *outCount = 0;
        return true;
    }

private:
    // Events keep their order by sample offset; equal offsets keep their arrival order.
    void QueueEvent(const MIDIPacket& inPacket) noexcept
    {
        if (mEventCount == kMaxEvents)
            return;
        uint32_t at = mEventCount;
        while (at > 0 && mEvents[at - 1].mOffset > inPacket.mSampleOffset)
        {
            mEvents[at] = mEvents[at - 1];
            --at;
        }
        mEvents[at] = NoteEvent{inPacket.mStatus, inPacket.mData1, inPacket.mData2, inPacket.mSampleOffset};
        ++mEventCount;
    }

    int32_t RunBlock(ProcessDataWithBuffers* ioData) noexcept
    {
        if (ioData == nullptr)
        {
            mEventCount = 0;
            return 0;
        }
        const FlushDenormals flush;
        const uint32_t outputs = ioData->mOutputs != nullptr ? ioData->mNumOutputs : 0;
        RenderIo io;
        io.mCount = std::min(ioData->mNumSamples, kMaxBlockSamples);
        io.mLeft = outputs > 0 ? ioData->mOutputs[0] : nullptr;
        io.mRight = outputs > 1 ? ioData->mOutputs[1] : nullptr;
        if (io.mLeft == nullptr)
        {
            io.mLeft = io.mRight;
            io.mRight = nullptr;
        }
        io.mStreams = ioData->mFeedbackStreams;
        io.mStreamCount = ioData->mFeedbackStreams != nullptr ? ioData->mNumFeedbackStreams : 0;
        const TransportInfo& transport = mInfo.mVersion >= 3 ? ioData->mTransportV3 : ioData->mTransport;
        io.mTempo = transport.mTempo;
        io.mPlaying = transport.mPlaying;
        const double rate = mSynth.GetSampleRate();
        const double quartersPerSample = rate > 0.0 ? io.mTempo / (60.0 * rate) : 0.0;
        io.mPosition = ioData->mPositionAtOffset - ioData->mPositionOffset * quartersPerSample;

        if (io.mLeft != nullptr)
            mSynth.Render(io, mEvents, mEventCount);
        else
        {
            // No output to write: the block still runs, into scratch, so that time goes on.
            for (uint32_t done = 0; done < io.mCount;)
            {
                RenderIo part = io;
                part.mCount = std::min<uint32_t>(io.mCount - done, kScratchSamples);
                part.mLeft = mScratch;
                part.mStreams = nullptr;
                part.mStreamCount = 0;
                mSynth.Render(part, done == 0 ? mEvents : nullptr, done == 0 ? mEventCount : 0);
                done += part.mCount;
            }
        }
        mEventCount = 0;
        for (uint32_t channel = 2; channel < outputs; ++channel)
            if (ioData->mOutputs[channel] != nullptr)
                std::fill(ioData->mOutputs[channel], ioData->mOutputs[channel] + io.mCount, 0.0f);

        ReportOutputs(io.mCount);
        return 1;
    }

    // What the engine reports goes out only when it changed: the voice count at once, the levels
    // at most thirty times a second, so that a render faster than the screen never floods the
    // host's queue.
    void ReportOutputs(uint32_t inSamples) noexcept
    {
        mOutParamCount = 0;
        const float voices = mSynth.GetParameter(kVoiceCount);
        if (voices != mSentVoices)
        {
            mOutParams[mOutParamCount++] = ParameterPacket{kVoiceCount, 0, voices};
            mSentVoices = voices;
        }
        mSamplesSinceLevels += inSamples;
        if (static_cast<double>(mSamplesSinceLevels) * kLevelReportsPerSecond < mSynth.GetSampleRate())
            return;
        mSamplesSinceLevels = 0;
        const float left = mSynth.GetParameter(kLevelLeft);
        const float right = mSynth.GetParameter(kLevelRight);
        if (left != mSentLeft)
            mOutParams[mOutParamCount++] = ParameterPacket{kLevelLeft, 0, left};
        if (right != mSentRight)
            mOutParams[mOutParamCount++] = ParameterPacket{kLevelRight, 0, right};
        mSentLeft = left;
        mSentRight = right;
    }

    // After a reset the next block reports everything again.
    void ForgetReported() noexcept
    {
        mSentVoices = -1.0f;
        mSentLeft = -1.0f;
        mSentRight = -1.0f;
        mSamplesSinceLevels = ~0u / 2;
    }

    static constexpr double kLevelReportsPerSecond = 30.0;

    static constexpr uint32_t kScratchSamples = 256;

    Info_V6 mInfo;
    Synth mSynth;
    NoteEvent mEvents[kMaxEvents];
    uint32_t mEventCount = 0;
    ParameterPacket mOutParams[kOutputParamCount];
    uint32_t mOutParamCount = 0;
    float mSentVoices = -1.0f;
    float mSentLeft = -1.0f;
    float mSentRight = -1.0f;
    uint32_t mSamplesSinceLevels = ~0u / 2;
    float mScratch[kScratchSamples] = {};
};

class TessaryFactory final : public IProcessorFactory
{
public:
    TessaryFactory() noexcept
    {
        CopyText(mVersion, TESSARY_ENGINE_VERSION);
        CopyText(mVendor, kEngineVendor);
        CopyText(mName, kEngineName);
    }

    // Safe from several threads at once: the shared tables exist before the factory does.
    IProcessor* CreateProcessor() override { return new (std::nothrow) TessaryProcessor(); }

    void Release() override { delete this; }
};

} // namespace

IProcessorFactory* MakeFactory() noexcept
{
    try
    {
        // Mapped here, on the thread that loads the library, so that no block maps a page of them.
        Wavetables::Get().MapPages();
        GetDefaultNormalised(0);
    }
    catch (...)
    {
        return nullptr;
    }
    return new (std::nothrow) TessaryFactory();
}

} // namespace Velmora::TessaryEngine
