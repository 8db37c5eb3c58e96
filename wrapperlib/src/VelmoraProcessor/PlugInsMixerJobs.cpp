// The slot mixer's jobs: idle slots, the record set-up with the audio routing between slots, the
// engine run and the fade ramp. Audio thread.

#include "VelmoraProcessor/PlugInsMixer.h"

#include "VelmoraProcessor/BenchFloor.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataManager.h"
#include "VelmoraProcessor/RealtimeLog.h"
#include "basictools/CLog.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {

constexpr std::string_view kCategory = "process";

} // namespace

void PlugInsMixer::LogInvalidSlot() noexcept
{
    CLog::GetInstance().LogConcat(kCategory, CLog::kError, "invalid processor slot id");
}

bool PlugInsMixer::AllSlotsReady(const Record& inRecord) const
{
    const size_t slots = SlotCount();
    if (slots == 0)
    {
        LogInvalidSlot();
        return false;
    }
    for (size_t slot = 0; slot < std::min<size_t>(slots, EngineTransitionRecord::kSlotCount); ++slot)
        if (!inRecord.mReady[slot])
            return false;
    return mPlugInsManager.GetSlots()[0].mHandler != nullptr;
}

void PlugInsMixer::HastenFade(Record& ioRecord, uint32_t inSlot) noexcept
{
    int32_t& kind = ioRecord.mFadeKind[inSlot];
    if (kind == Record::kSlowFade)
        kind = Record::kFastFade;
    else if (kind == Record::kNoFade)
    {
        ioRecord.mGain[inSlot] = 1.0f;
        kind = Record::kFastFade;
    }
}

void PlugInsMixer::ServeFadeRequest(Record& ioRecord)
{
    if (ioRecord.mFadeRequest != 1 || (ioRecord.mKind != Record::kNoTransition && !AllSlotsReady(ioRecord)))
        return;
    if (ioRecord.mState[0] != Record::kCurrentRuns)
    {
        ioRecord.mFadeRequest = 0;
        HastenFade(ioRecord, 0);
        return;
    }
    const size_t slots = SlotCount();
    for (uint32_t slot = 1; slot < slots; ++slot)
        if (ioRecord.mState[slot] != Record::kCurrentRuns)
        {
            ioRecord.mFadeRequest = 0;
            HastenFade(ioRecord, slot);
        }
}

bool PlugInsMixer::PrepareIdleSlot(Steinberg::Vst::ProcessData& ioHost, uint32_t inSlot, Record& ioRecord)
{
    SlotLockWord lock = mPlugInsManager.GetProcessLock(inSlot);
    if (!lock.TryTakeOnAudioThread())
    {
        ioRecord.mReady[inSlot] = false;
        ioRecord.mLoading[inSlot] = false;
        return false;
    }
    // Given back also when an engine throws.
    struct Release
    {
        SlotLockWord mLock;
        ~Release() { mLock.ReleaseFromAudioThread(); }
    } release{lock};
    bool loading = false;
    bool applied = false;
    if (inSlot < SlotCount())
    {
        PlugInHandler* handler = mPlugInsManager.GetSlots()[inSlot].mHandler.get();
        if (handler != nullptr && handler->IsInitialised())
        {
            if (ioHost.inputParameterChanges != nullptr)
            {
                const int32_t triggered = ApplySlotParameters(ioHost.inputParameterChanges, inSlot, *handler);
                ioRecord.mFadeRequest = ioRecord.mFadeRequest == 1 ? 1 : triggered;
                applied = true;
            }
            if (handler->PollAsyncLoad())
            {
                loading = true;
                handler->AsyncLoadStep();
            }
        }
    }
    else
        LogInvalidSlot();
    ioRecord.mLoading[inSlot] = loading;
    ioRecord.mReady[inSlot] = !ioRecord.mWaitForAsyncLoad || !loading;
    return applied;
}

int32_t PlugInsMixer::ApplySlotParameters(Steinberg::Vst::IParameterChanges* inChanges, uint32_t inSlot,
                                          PlugInHandler& ioHandler)
{
    ProcessDataWithBuffers& record = inSlot == 0 ? *mJobs[0].mRecord : *mScratchRecord;
    // What an earlier block left in the record must not reach the engine again.
    mProcessDataManager.EmptyRecordLists(record, inSlot);
    mProcessDataManager.SetUpParams(inChanges, record, inSlot, ioHandler);

    int32_t triggered = 0;
    for (uint32_t i = 0; i < record.mParamsIn.mCount; ++i)
        if (ioHandler.SendParameterPacket(record.mParamsIn.mPackets[i]))
            triggered = 1;
    record.mParamsIn.mCount = 0;
    for (uint32_t i = 0; i < record.mMessagesIn.mCount; ++i)
    {
        const MessagePacket& message = record.mMessagesIn.mPackets[i];
        auto size = static_cast<uint32_t>(message.mSize);
        ioHandler.SetParameterData(message.mParamId, message.mData, size);
    }
    // The messages go to the timer to be freed, not into oblivion.
    mProcessDataManager.HandBackInputMessages(record, inSlot);
    return triggered;
}

void PlugInsMixer::ProcessParametersOnly(Steinberg::Vst::IParameterChanges* inChanges)
{
    RealtimeThreadScope realtime;
    const size_t slots = SlotCount();
    for (uint32_t slot = 0; slot < slots; ++slot)
    {
        SlotLockWord lock = mPlugInsManager.GetProcessLock(slot);
        if (!lock.TryTakeOnAudioThread())
            continue;
        struct Release
        {
            SlotLockWord mLock;
            ~Release() { mLock.ReleaseFromAudioThread(); }
        } release{lock};
        PlugInHandler* handler = mPlugInsManager.GetSlots()[slot].mHandler.get();
        if (handler != nullptr && handler->IsInitialised())
            ApplySlotParameters(inChanges, slot, *handler);
    }
}

void PlugInsMixer::DeferHostEvents(Steinberg::Vst::ProcessData& inHost)
{
    RealtimeThreadScope realtime;
    const uint32_t slots = SlotCount();
    for (uint32_t slot = 0; slot < slots; ++slot)
        // A slot without an engine takes no notes in a block that plays either.
        if (mPlugInsManager.GetSlots()[slot].mHandler.IsPresent())
            mProcessDataManager.DeferHostEvents(inHost, slot);
}

int32_t PlugInsMixer::SetUpJob(Steinberg::Vst::ProcessData& ioHost, uint32_t inJob, uint32_t inSlots, Record& ioRecord,
                               bool inHostChanges)
{
    SlotJob& job = mJobs[inJob];
    ProcessDataWithBuffers& record = *job.mRecord;
    const uint32_t slot = job.mSlot;
    const Info_V6& info = job.mHandler->GetInfo();

    record.mOutputs = job.mOutputs.data();
    record.mNumOutputs = 2;
    record.mInputs = job.mInputs.data();
    // Counts beyond the job's arrays would have the engine read the pointers next to them (inputs
    // past the fourth are the side-chain), so it gets what the slot gives; the handler logged the
    // excess when it read the engine's information.
    record.mNumInputs = std::min(info.mInputChannelNumber, ProcessDataWithBuffers::kSlotInputCount);
    if (info.mVersion >= 4)
    {
        record.mAuxInputs = job.mSideChains.data();
        record.mNumAuxChannels = std::min(info.mSideChainChannelNumber, ProcessDataWithBuffers::kSlotSideChainCount);
    }
    if (info.mVersion >= 5)
        record.mNumSlotMidiOuts = std::min(info.mSlotMidiOutputNumber, ProcessDataWithBuffers::kSlotMidiOutCount);
    record.mNumSamples = static_cast<uint32_t>(std::max(ioHost.numSamples, 0));

    TransportInfo& transport = info.mVersion >= 3 ? record.mTransportV3 : record.mTransport;
    // Without a context the record keeps the transport it had.
    if (mHostTransport.mHasContext)
    {
        transport.mSampleRate = mHostTransport.mSampleRate;
        transport.mTempo = mHostTransport.mTempo;
        transport.mPlaying = mHostTransport.mPlaying;
        if (info.mVersion >= 3)
            record.mPosition = mHostTransport.mPosition;
    }
    transport.mOffline = mHostTransport.mOffline;

    int32_t code = 0;
    if (job.mUsesSecondEngine && ioRecord.mKind != Record::kNoTransition)
    {
        const bool ready = AllSlotsReady(ioRecord);
        if (ioRecord.mState[slot] != Record::kSecondRuns || ready)
        {
            if (ioRecord.mKind == Record::kSwitchAtFirstNote)
                code = !ready                                                                                      ? 0
                       : (ioRecord.mFadeKind[0] != Record::kNoFade || ioRecord.mFadeKind[slot] != Record::kNoFade) ? 2
                                                                                                                   : 1;
            else if (ioRecord.mKind == Record::kPlayBoth)
                code = ioRecord.mState[slot] == Record::kSecondRuns ? 1 : 3;
        }
    }

    if (&transport == &record.mTransportV3)
        record.mTransport =
            TransportInfo{transport.mOffline, transport.mSampleRate, transport.mTempo, transport.mPlaying, {}};

    if (job.mUsesSecondEngine && ioRecord.mState[slot] == Record::kBothRun)
    {
        // Audio only: the outgoing engine finishes what it plays.
        mProcessDataManager.EmptyRecordLists(record, slot);
        mProcessDataManager.SetUpAudio(ioHost, record, *job.mHandler);
        UseSlotMidiOutputs(record, record.mNumSlotMidiOuts);
    }
    else
        mProcessDataManager.SetUpVelmoraProcessData(ioHost, record, slot, *job.mHandler, !job.mUsesSecondEngine,
                                                    inHostChanges);

    if (inJob == 1 || inJob == 2 || (inJob == 3 && ioRecord.mState[0] == Record::kBothRun))
    {
        Stereo& scratch = mScratch[inJob - 1];
        job.mOutputs[0] = scratch.Left();
        job.mOutputs[1] = scratch.Right();
        record.mOutputs = job.mOutputs.data();
    }

    if (inSlots >= 2 && slot == 0)
    {
        // Which scratch buffer feeds which input pair of slot 0's engines.
        Stereo* const buffer0 = &mScratch[0];
        Stereo* const buffer1 = &mScratch[1];
        Stereo* const silence = &mSilence;
        const bool second = inJob == 3;
        const auto& state = ioRecord.mState;
        std::array<Stereo*, 2> pairs{buffer0, buffer1};
        if (ioRecord.mKind == Record::kNoTransition)
            pairs = {buffer0, buffer1};
        else if (state[0] == Record::kBothRun && state[1] == Record::kBothRun)
            pairs = second ? std::array<Stereo*, 2>{buffer0, silence} : std::array<Stereo*, 2>{buffer1, silence};
        else if (state[0] == Record::kBothRun && state[2] == Record::kBothRun)
            pairs = second ? std::array<Stereo*, 2>{silence, buffer1} : std::array<Stereo*, 2>{silence, buffer0};
        else if (state[0] == Record::kBothRun && state[1] == Record::kSecondRuns)
            pairs = second ? std::array<Stereo*, 2>{buffer0, silence} : std::array<Stereo*, 2>{silence, buffer1};
        else if (state[0] == Record::kBothRun)
            pairs = second ? std::array<Stereo*, 2>{silence, buffer1} : std::array<Stereo*, 2>{buffer0, silence};
        else if (state[1] == Record::kBothRun)
            pairs = {buffer0, silence};
        else if (state[2] == Record::kBothRun)
            pairs = {silence, buffer1};
        const uint32_t given = 2 * inSlots - 2;
        record.mInputs = job.mInputs.data();
        job.mFoldedChannels = 0;
        // Made whole before either array takes it: copied from the member just written element by
        // element, the pointers would be read back before the stores could hand them on.
        std::array<float*, 4> folded{};
        for (size_t pair = 0; pair < pairs.size() && 2 * pair < given; ++pair)
        {
            folded[2 * pair] = pairs[pair]->Left();
            folded[2 * pair + 1] = pairs[pair]->Right();
        }
        job.mFoldedPairs = folded;
        if (info.mInputChannelNumber >= given)
        {
            record.mNumInputs = given;
            job.mInputs = folded;
        }
        else
        {
            // The engine would refuse the block; it hears the pairs mixed into what it takes.
            record.mNumInputs = std::min<uint32_t>(info.mInputChannelNumber, 2);
            job.mFoldedChannels = record.mNumInputs;
            Stereo& folded = mFolded[inJob == 3 ? 1 : 0];
            job.mInputs = {folded.Left(), folded.Right(), nullptr, nullptr};
        }
    }
    else
        job.mFoldedChannels = 0;
    return code;
}

void PlugInsMixer::ReadHostTransport(const Steinberg::Vst::ProcessData& inHost) noexcept
{
    HostTransport& transport = mHostTransport;
    transport.mOffline = inHost.processMode == Steinberg::Vst::kOffline ? 1 : 0;
    const Steinberg::Vst::ProcessContext* context = inHost.processContext;
    transport.mHasContext = context != nullptr;
    if (context == nullptr)
        return;
    using Steinberg::Vst::ProcessContext;
    const bool tempoValid = (context->state & ProcessContext::kTempoValid) != 0;
    const bool musicValid = (context->state & ProcessContext::kProjectTimeMusicValid) != 0;
    transport.mSampleRate = static_cast<float>(context->sampleRate);
    transport.mTempo = tempoValid ? static_cast<float>(context->tempo) : TransportInfo::kDefaultTempo;
    transport.mPlaying = (context->state & ProcessContext::kPlaying) != 0;
    transport.mPosition = transport.mPlaying && (!tempoValid || !musicValid)
                              ? static_cast<float>(static_cast<double>(context->projectTimeSamples) * transport.mTempo /
                                                   (60.0 * transport.mSampleRate))
                              : static_cast<float>(context->projectTimeMusic);
}

void PlugInsMixer::MixFoldedInputs(SlotJob& ioJob) noexcept
{
    const uint32_t channels = ioJob.mFoldedChannels;
    const uint32_t samples = std::min(ioJob.mRecord->mNumSamples, kMaxBlockSize);
    const auto& pairs = ioJob.mFoldedPairs;
    float* left = ioJob.mInputs[0];
    float* right = ioJob.mInputs[1];
    std::fill_n(left, samples, 0.0f);
    std::fill_n(right, samples, 0.0f);
    for (size_t pair = 0; pair + 1 < pairs.size(); pair += 2)
        if (pairs[pair] != nullptr)
            for (uint32_t i = 0; i < samples; ++i)
            {
                left[i] += pairs[pair][i];
                right[i] += pairs[pair + 1][i];
            }
    if (channels == 1)
        for (uint32_t i = 0; i < samples; ++i)
            left[i] += right[i];
}

int64_t PlugInsMixer::RunJobEngine(SlotJob& ioJob)
{
    const size_t counter = ioJob.mSlot + 1 + (ioJob.mUsesSecondEngine ? 3 : 0);
    PlugInHandler& handler = *ioJob.mHandler;
    ioJob.mFilledOutputs = false;
    ioJob.mRanWithoutRebufferizer = RunsWithoutRebufferizer(ioJob);
    if constexpr (kMixerKeepsStatistics)
        mPerfLogger->Start(counter);
    handler.ProcessPreProcessor(*ioJob.mRecord);
    // Every job runs inside a flushed scope of its thread: Process's on the audio thread, the
    // worker's own on "Slot B".
    struct CallerFlushes
    {
        PlugInHandler& mHandler;
        explicit CallerFlushes(PlugInHandler& ioHandler) noexcept : mHandler(ioHandler)
        {
            if constexpr (!kFloorCutsFloatingPointMode)
                mHandler.SetCallerFlushesDenormals(true);
        }
        ~CallerFlushes()
        {
            if constexpr (!kFloorCutsFloatingPointMode)
                mHandler.SetCallerFlushesDenormals(false);
        }
    };
    const CallerFlushes callerFlushes(handler);
    const int32_t processed = handler.Process(*ioJob.mRecord);
    const uint64_t samples =
        static_cast<uint64_t>(handler.GetRebufferizer().GetBlocksThisCall()) * handler.GetInfo().mBlockSize;
    const int64_t duration = kMixerKeepsStatistics ? mPerfLogger->Record(counter) : 0;
    ioJob.mCostPerSample = samples > 0 ? duration / static_cast<int64_t>(samples) : 0;
    const ProcessDataWithBuffers& record = *ioJob.mRecord;
    // The rebufferizer plays out the whole block into every output channel it is given, or nothing
    // when it refuses the block; an engine called without it may leave samples as they were.
    ioJob.mFilledOutputs = processed == 1 && !ioJob.mRanWithoutRebufferizer && record.mNumOutputs >= 2 &&
                           record.mOutputs != nullptr && record.mOutputs[0] != nullptr && record.mOutputs[1] != nullptr;
    return duration;
}

void PlugInsMixer::RampJobOutputs(SlotJob& ioJob, const Record& ioRecord, int32_t inFade) noexcept
{
    const uint32_t slot = ioJob.mSlot;
    const ProcessDataWithBuffers& record = *ioJob.mRecord;
    const int32_t fade = inFade;
    const float step = fade == Record::kFastFade ? ioRecord.mFastStep : ioRecord.mSlowStep;
    const float gain = ioRecord.mGain[slot];
    const uint32_t samples = record.mNumSamples;
    for (uint32_t channel = 0; channel < std::min<uint32_t>(record.mNumOutputs, 2); ++channel)
    {
        float* output = record.mOutputs != nullptr ? record.mOutputs[channel] : nullptr;
        if (output == nullptr)
            continue;
        if (gain <= 0.0f)
        {
            std::fill_n(output, samples, 0.0f);
            continue;
        }
        for (uint32_t i = 0; i < samples; ++i)
            output[i] *= std::clamp(gain - static_cast<float>(i) * step, 0.0f, 1.0f);
    }
}

} // namespace Velmora::WrapperLib
