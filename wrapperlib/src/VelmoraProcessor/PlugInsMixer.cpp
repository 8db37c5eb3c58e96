// The slot mixer's block: budgets, transport reset, read-back tick, the order of the jobs, taking
// each job's engine under its lock word, the jobs' MIDI hand-over and tear-down, the two-engine
// sums, the read-back, the lock release and the published load.

#include "VelmoraProcessor/PlugInsMixer.h"

#include "VelmoraProcessor/BenchFloor.h"
#include "VelmoraProcessor/DenormalsFlushed.h"
#include "VelmoraProcessor/IPerformanceManager.h"
#include "VelmoraProcessor/MidiNotes.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataManager.h"
#include "VelmoraProcessor/RealtimeLog.h"
#include "basictools/AlwaysInline.h"
#include "basictools/CLog.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {

constexpr std::string_view kCategory = "process";
constexpr int32_t kHostKindCountingOffline = 4;
// The first full statistics queue of the process is reported, later ones are not.
std::atomic<bool> gStatisticsFullReported{false};

void AddInto(float* ioTo, const float* inFrom, uint32_t inCount) noexcept
{
    for (uint32_t i = 0; i < inCount; ++i)
        ioTo[i] += inFrom[i];
}

} // namespace

PlugInsMixer::SlotJob::SlotJob() = default;

PlugInsMixer::SlotJob::~SlotJob() = default;

PlugInsMixer::PlugInsMixer(PlugInsManager& ioEngineHost, ProcessDataManager& ioBridge)
    : mProcessDataManager(ioBridge),
      mPlugInsManager(ioEngineHost),
      mMadeSlots(
          static_cast<uint32_t>(std::min<size_t>(ioEngineHost.GetSlotCount(), EngineTransitionRecord::kSlotCount))),
      mPerfLogger(std::make_unique<PerfLogger::Client>(
          std::vector<std::string>{"process", "slot0", "slot1", "slot2", "slot0'", "slot1'", "slot2'", "audio wait",
                                   "callback", "slot1 wait", "slot2 wait", "slot1 sleep", "slot2 sleep"},
          true))
{
    PrepareRealtimeLog();
    // Job 0 plays slot 0, job 3 slot 0's second engine during a transition; jobs 1 and 2 the others.
    for (const uint32_t job : {0u, 3u})
        mJobs[job].mRecord = std::make_unique<ProcessDataWithBuffers>();
    if (mMadeSlots >= 2)
    {
        for (const uint32_t job : {1u, 2u})
            mJobs[job].mRecord = std::make_unique<ProcessDataWithBuffers>();
        mScratchRecord = std::make_unique<ProcessDataWithBuffers>();
    }
    mChannels.Allocate(2 * (mScratch.size() + 1 + mFolded.size()), kMaxBlockSize);
    size_t next = 0;
    const auto place = [&](Stereo& outPair)
    {
        outPair = Stereo{mChannels[next], mChannels[next + 1]};
        next += 2;
    };
    for (Stereo& pair : mScratch)
        place(pair);
    place(mSilence);
    for (Stereo& pair : mFolded)
        place(pair);
}

PlugInsMixer::~PlugInsMixer()
{
    SetActive(false);
}

uint32_t PlugInsMixer::SlotCount() const noexcept
{
    return static_cast<uint32_t>(std::min<size_t>(mPlugInsManager.GetSlotCount(), mMadeSlots));
}

void PlugInsMixer::SetUpProcessing(std::optional<int32_t> inMaxBlockSize, float inSampleRate)
{
    CLog::GetInstance().LogConcat("init", CLog::kNotice, "PlugInsMixer : set sample rate to ",
                                  std::to_string(inSampleRate));
    mSampleRate = inSampleRate;
    mPlugInsManager.SetUpProcessing(inSampleRate, inMaxBlockSize);
    // The other slots reach slot 0's engine as its inputs, a pair each: an engine that takes fewer
    // hears them mixed down, or not at all.
    const auto slots = SlotCount();
    if (slots >= 2)
        if (const PlugInHandler* handler = mPlugInsManager.GetSlots()[0].mHandler.get())
        {
            const uint32_t takes = handler->GetInfo().mInputChannelNumber;
            const uint32_t given = 2 * slots - 2;
            if (takes == 0)
                CLog::GetInstance().LogConcat(
                    kCategory, CLog::kWarning,
                    "PlugInsMixer : slot 0's engine takes no audio input: the other slots are not heard");
            else if (takes < given)
                CLog::GetInstance().LogConcat(kCategory, CLog::kWarning, "PlugInsMixer : slot 0's engine takes ", takes,
                                              " input channels: the ", given,
                                              " of the other slots are mixed into them");
        }
    mPerfLogger->Rename("process@" + std::to_string(static_cast<int64_t>(inSampleRate)));
    mTickPeriod = static_cast<int32_t>(std::floor(static_cast<double>(inSampleRate) * 3.0 / 100.0));
    mTickCounter = 0;
}

bool PlugInsMixer::Process(Steinberg::Vst::ProcessData& ioHost, Record& ioRecord)
{
    RealtimeThreadScope realtime;
    // One switch of the floating-point word for the whole block: the engine blocks find it set.
    const std::conditional_t<kFloorCutsFloatingPointMode, FloatingPointLeftAlone, DenormalsFlushed> denormalsFlushed;
    const auto samples = static_cast<uint32_t>(std::max(ioHost.numSamples, 0));
    mBlockFailure.mFailed = false;

    if constexpr (kMixerKeepsStatistics)
    {
        if (samples != mJobs[0].mRecord->mNumSamples && mSampleRate > 0.0f)
        {
            const auto microseconds = static_cast<int64_t>(static_cast<double>(samples) * 1'000'000.0 / mSampleRate);
            for (size_t counter = kProcessCounter; counter < kAudioWaitCounter; ++counter)
                mPerfLogger->SetBudget(counter, microseconds * 1000);
        }
        // One read of the clock for the three marks of this instant.
        const int64_t now = mPerfLogger->Now();
        mPerfLogger->Record(kCallbackCounter, now);
        mPerfLogger->Start(kCallbackCounter, now);
        mPerfLogger->Start(kProcessCounter, now);
    }
    if (samples > kMaxBlockSize)
    {
        CLog::GetInstance().LogConcat(kCategory, CLog::kError,
                                      "PlugInsMixer : the requested buffer period is too high : ", samples);
        return false;
    }

    ResetTransport(ioHost);
    ReadHostTransport(ioHost);
    AdvanceTick(ioHost, ioRecord, samples);
    const auto slots = SlotCount();

    mSlotBLoad = 0.0f;
    int result = 0;
    // An engine's exception is the controller's to report, once for a run of failed blocks.
    try
    {
        result = RunJobs(ioHost, ioRecord, slots, samples);
    }
    catch (const std::exception& inError)
    {
        mBlockFailure.Note(inError.what());
        result = -1;
    }
    catch (...)
    {
        mBlockFailure.Note(nullptr);
        result = -1;
    }
    ReleaseJobLocks();
    if (result < 0)
        SilenceOutputs(ioHost, samples);

    PublishLoad(kMixerKeepsStatistics ? mPerfLogger->Record(kProcessCounter) : 0, samples, ioHost);
    return result > 0;
}

// The scratch pairs of slots 1 and 2 are silent where their jobs did not play: zeroed only when the
// job's engine run did not overwrite the whole block, as it does every block while the slot plays,
// and not again while nothing has written the pair since it was zeroed. The two pairs in turn, in
// line: as a loop and a call it cost more than its tests, block after block.
VELMORA_ALWAYS_INLINE void PlugInsMixer::SilenceUnfilledScratch(uint32_t inSlots, uint32_t inSamples) noexcept
{
    static_assert(EngineTransitionRecord::kSlotCount == 3, "slots 1 and 2 write pairs 0 and 1");
    if (inSlots < 2 || inSamples == 0)
        return;
    SilenceUnfilledPair(0, inSamples);
    if (inSlots > 2)
        SilenceUnfilledPair(1, inSamples);
}

VELMORA_ALWAYS_INLINE void PlugInsMixer::SilenceUnfilledPair(uint32_t inBuffer, uint32_t inSamples) noexcept
{
    const SlotJob& writer = mJobs[inBuffer + 1];
    if (writer.mActive)
    {
        mSilentScratch[inBuffer] = 0;
        if (writer.mFilledOutputs || writer.mRanWithoutRebufferizer)
            return;
    }
    else if (mSilentScratch[inBuffer] >= inSamples)
        return;
    SilencePair(inBuffer, inSamples);
}

void PlugInsMixer::SilencePair(uint32_t inBuffer, uint32_t inSamples) noexcept
{
    std::fill_n(mScratch[inBuffer].Left(), inSamples, 0.0f);
    std::fill_n(mScratch[inBuffer].Right(), inSamples, 0.0f);
    mSilentScratch[inBuffer] = inSamples;
}

void PlugInsMixer::SilenceScratchBeforeDirectRun(uint32_t inJob, uint32_t inSamples) noexcept
{
    const uint32_t buffer = inJob - 1;
    if (!RunsWithoutRebufferizer(mJobs[inJob]) || mSilentScratch[buffer] >= inSamples)
        return;
    std::fill_n(mScratch[buffer].Left(), inSamples, 0.0f);
    std::fill_n(mScratch[buffer].Right(), inSamples, 0.0f);
}

bool PlugInsMixer::RunsWithoutRebufferizer(const SlotJob& inJob) noexcept
{
    return inJob.mHandler != nullptr && inJob.mHandler->GetInfo().mVersion < kFirstRecordVersion;
}

// Slot 0's job hears the pairs of the other slots as its inputs, which an engine that takes the
// record itself, without a rebufferizer, may write into.
void PlugInsMixer::NoteInputsOfRun(const SlotJob& inJob) noexcept
{
    if (RunsWithoutRebufferizer(inJob))
        mSilentScratch.fill(0);
}

// The taking of a slot's engine under its lock word, once or twice a slot and block: in line in the
// block's job order, as a call it cost about as much as its work on a slot without an engine.
VELMORA_ALWAYS_INLINE bool PlugInsMixer::AcquireCurrentEngine(Steinberg::Vst::ProcessData& ioHost, uint32_t inSlot,
                                                              uint32_t inSlots, SlotJob& ioJob, Record& ioRecord)
{
    SlotLockWord lock = mPlugInsManager.GetProcessLock(inSlot);
    ioRecord.mLoading[inSlot] = false;
    // A free slot without an engine: what taking its word would find, without the locked
    // instruction and the release (slots 1 and 2 stand empty block after block with one engine).
    // An occupied slot costs one load more; an empty one is looked at again after its word, so that
    // what the last holder of the word left is what is seen.
    if (inSlot < inSlots && !mPlugInsManager.GetSlots()[inSlot].mHandler.IsPresent() && lock.IsFreeForAudioThread() &&
        !mPlugInsManager.GetSlots()[inSlot].mHandler.IsPresent())
    {
        ioRecord.mReady[inSlot] = true;
        ioJob.mSlot = inSlot;
        ioJob.mUsesSecondEngine = false;
        ioJob.mHandler = nullptr;
        ioJob.mActive = false;
        // Notes queued for no engine would all reach the slot's first one at once.
        mProcessDataManager.DropSlotMidi(inSlot);
        return false;
    }
    if (!lock.TryTakeOnAudioThread())
    {
        ioJob.mActive = false;
        ioRecord.mReady[inSlot] = false;
        // Another thread works on the engine: the block's notes wait for the next block it runs.
        mProcessDataManager.DeferHostEvents(ioHost, inSlot);
        return false;
    }
    ioRecord.mReady[inSlot] = true;
    ioJob.mSlot = inSlot;
    ioJob.mUsesSecondEngine = false;
    // Each field written once: the block stores them for every slot, an empty one included.
    PlugInHandler* handler = nullptr;
    if (inSlot < inSlots)
        handler = mPlugInsManager.GetSlots()[inSlot].mHandler.get();
    else
        LogInvalidSlot();
    ioJob.mHandler = handler;
    const bool active = handler != nullptr && handler->IsInitialised();
    ioJob.mActive = active;
    if (active)
        ioRecord.mLoading[inSlot] = handler->PollAsyncLoad();
    else
    {
        lock.ReleaseFromAudioThread();
        mProcessDataManager.DropSlotMidi(inSlot);
    }
    return active;
}

VELMORA_ALWAYS_INLINE int32_t PlugInsMixer::AcquireAndSetUpJob(Steinberg::Vst::ProcessData& ioHost, SlotJob& ioJob,
                                                               uint32_t inSlots, Record& ioRecord)
{
    const auto index = static_cast<uint32_t>(&ioJob - mJobs.data());
    const uint32_t slot = ioJob.mSlot;
    if (!ioJob.mUsesSecondEngine)
        return AcquireCurrentEngine(ioHost, slot, inSlots, ioJob, ioRecord) ? SetUpJob(ioHost, index, inSlots, ioRecord)
                                                                            : 0;

    ioJob.mActive = false;
    ioJob.mHandler = nullptr;
    SlotLockWord lock = mPlugInsManager.GetSwapLock(slot);
    if (lock.TryTakeOnAudioThread())
    {
        if (slot >= inSlots)
            LogInvalidSlot();
        else
            ioJob.mHandler = mPlugInsManager.GetPendingSlots()[slot].mHandler.get();
        ioJob.mActive = ioJob.mHandler != nullptr && ioJob.mHandler->IsInitialised();
        if (!ioJob.mActive)
            lock.ReleaseFromAudioThread();
    }
    if (ioJob.mActive)
        return SetUpJob(ioHost, index, inSlots, ioRecord);
    // A second engine that cannot run (with a transition kind: while every slot is ready): its slot
    // is silent from now on.
    if (ioRecord.mKind == Record::kNoTransition || AllSlotsReady(ioRecord))
    {
        ioRecord.mFadeKind[slot] = Record::kFastFade;
        ioRecord.mGain[slot] = 0.0f;
    }
    return 0;
}

// A job's MIDI hand-over and its tear-down, in line in the job order for the same reason; the fade
// ramp, rarely run, stays out of line.
VELMORA_ALWAYS_INLINE void PlugInsMixer::SetUpJobMidi(Steinberg::Vst::ProcessData& ioHost, uint32_t inJob,
                                                      Record& ioRecord, int32_t& ioCode)
{
    SlotJob& job = mJobs[inJob];
    const uint32_t slot = job.mSlot;
    const int32_t before = ioCode;
    ProcessDataWithBuffers& record = *job.mRecord;
    const bool outgoing = job.mUsesSecondEngine && ioRecord.mState[slot] == Record::kBothRun;
    if (outgoing)
    {
        // Slot 0's outgoing engine gets the note-offs of the notes it still holds.
        if (slot == 0)
        {
            const MIDIPacketList& current = mJobs[0].mRecord->mMidiIn;
            for (uint32_t i = 0; i < current.mCount; ++i)
            {
                const MIDIPacket& packet = current.mPackets[i];
                if (!IsNoteOffPacket(packet) || record.mMidiIn.mCount >= ProcessDataWithBuffers::kMidiInCapacity)
                    continue;
                record.mMidiIn.mPackets[record.mMidiIn.mCount++] = packet;
                FollowHeldNote(ioRecord.mHeldNotes, ioRecord.mHeldNoteCount, packet);
            }
        }
    }
    // The floor build still takes a block's host events to the engine, so that its engines play the
    // notes the direct engines are given.
    else if (!kFloorCutsMidi || (ioHost.inputEvents != nullptr && ioHost.inputEvents->getEventCount() > 0))
    {
        mProcessDataManager.SetUpMidi(ioHost, record, slot, *job.mHandler, ioCode);
        // Until both engines play, slot 0's outgoing engine takes the notes in the new one's place:
        // what it holds when both start is what it was given, without the note-on held back for the
        // new engine.
        if (slot == 0 && job.mUsesSecondEngine && ioRecord.mKind == Record::kPlayBoth)
            for (uint32_t i = 0; i < record.mMidiIn.mCount; ++i)
                FollowHeldNote(ioRecord.mHeldNotes, ioRecord.mHeldNoteCount, record.mMidiIn.mPackets[i]);
    }

    if (before == 1 && ioCode == 2)
    {
        if (ioRecord.mKind == Record::kPlayBoth)
            ioRecord.mPromote = true;
        else if (ioRecord.mKind == Record::kSwitchAtFirstNote &&
                 (slot == 0 || ioRecord.mState[slot] != Record::kCurrentRuns))
        {
            ioRecord.mFadeRequest = 0;
            HastenFade(ioRecord, ioRecord.mState[0] == Record::kCurrentRuns ? slot : 0);
        }
        return;
    }
    if (ioRecord.mKind != Record::kPlayBoth || before != 3)
        return;
    // Both engines play: the outgoing one fades slowly once it holds no note.
    const int32_t held = outgoing ? ioRecord.mHeldNoteCount : mProcessDataManager.GetHeldNoteCount(slot);
    if (held != 0)
        return;
    if (slot != 0 && ioRecord.mState[0] == Record::kBothRun)
        return;
    ioRecord.mFadeRequest = 0;
    if (ioRecord.mFadeKind[slot] == Record::kNoFade)
    {
        ioRecord.mGain[slot] = 1.0f;
        ioRecord.mFadeKind[slot] = Record::kSlowFade;
    }
}

VELMORA_ALWAYS_INLINE void PlugInsMixer::TearDownJob(Steinberg::Vst::ProcessData& ioHost, SlotJob& ioJob,
                                                     Record& ioRecord)
{
    if (ioJob.mHandler == nullptr)
        return;
    const uint32_t slot = ioJob.mSlot;
    ProcessDataWithBuffers& record = *ioJob.mRecord;
    mProcessDataManager.TearDownVelmoraProcessData(record, ioHost, slot, *ioJob.mHandler, !ioJob.mUsesSecondEngine);
    // In a transition the slot's fade is its outgoing engine's. A slot outside one fades its current
    // engine whatever the kind: a load that keeps the engine gives it the new values at the fade's
    // end, which would otherwise cut the playing note at full level.
    if (ioRecord.mKind != Record::kNoTransition && !ioJob.mUsesSecondEngine &&
        ioRecord.mState[slot] != Record::kCurrentRuns)
        return;
    const int32_t fade = ioRecord.mFadeKind[slot];
    if (fade != Record::kNoFade)
        RampJobOutputs(ioJob, ioRecord, fade);
}

VELMORA_ALWAYS_INLINE void PlugInsMixer::ReadBackIfDue(const SlotJob& inJob)
{
    if (inJob.mActive && !inJob.mUsesSecondEngine && inJob.mSlot < mTickDue.size() && mTickDue[inJob.mSlot] &&
        mPlugInsManager.RefreshSlotParameterStates(inJob.mSlot))
        mTickDue[inJob.mSlot] = false;
}

int PlugInsMixer::RunJobs(Steinberg::Vst::ProcessData& ioHost, Record& ioRecord, uint32_t inSlots, uint32_t inSamples)
{
    SlotJob& job0 = mJobs[0];
    SlotJob& job1 = mJobs[1];
    SlotJob& job2 = mJobs[2];
    SlotJob& job3 = mJobs[3];
    const uint32_t slots = std::min<uint32_t>(inSlots, EngineTransitionRecord::kSlotCount);

    // Pre-steps: slots whose current engine does not run this block still get their parameters.
    // Slot 0's engine, idle when the block began, may be taken below in the same block (the block
    // that starts it): its job then must not hand it the host's changes again, or a relative
    // control would move its parameter twice.
    bool slot0HasHostChanges = false;
    if (ioRecord.mState[0] == Record::kSecondRuns)
    {
        job0.mActive = false;
        PrepareIdleSlot(ioHost, 0, ioRecord);
    }
    else if (job0.mActive)
        ioRecord.mReady[0] = true;
    else
        slot0HasHostChanges = PrepareIdleSlot(ioHost, 0, ioRecord);
    for (uint32_t slot = 1; slot < slots; ++slot)
    {
        ioRecord.mReady[slot] = true;
        if (ioRecord.mState[slot] == Record::kSecondRuns)
            PrepareIdleSlot(ioHost, slot, ioRecord);
    }

    std::array<int32_t, kJobCount> codes{};
    if (ioRecord.mState[0] != Record::kSecondRuns && AcquireCurrentEngine(ioHost, 0, inSlots, job0, ioRecord))
    {
        codes[0] = SetUpJob(ioHost, 0, inSlots, ioRecord, !slot0HasHostChanges);
        SetUpJobMidi(ioHost, 0, ioRecord, codes[0]);
    }

    job3.mActive = false;
    if (ioRecord.mState[0] != Record::kCurrentRuns)
    {
        SlotLockWord swapLock = mPlugInsManager.GetSwapLock(0);
        if (swapLock.TryTakeOnAudioThread())
        {
            job3.mSlot = 0;
            job3.mUsesSecondEngine = true;
            job3.mHandler = nullptr;
            if (inSlots == 0)
                CLog::GetInstance().LogConcat(kCategory, CLog::kError, "invalid processor slot id");
            else
                job3.mHandler = mPlugInsManager.GetPendingSlots()[0].mHandler.get();
            job3.mActive = job3.mHandler != nullptr && job3.mHandler->IsInitialised();
            if (!job3.mActive)
                swapLock.ReleaseFromAudioThread();
        }
        if (job3.mActive)
        {
            codes[3] = SetUpJob(ioHost, 3, inSlots, ioRecord);
            SetUpJobMidi(ioHost, 3, ioRecord, codes[3]);
        }
        else
        {
            ioRecord.mFadeRequest = 0;
            HastenFade(ioRecord, 0);
        }
    }

    if (ioRecord.mState[0] == Record::kCurrentRuns)
        job1.mActive = job2.mActive = job3.mActive = false;
    if (!job0.mActive && !job3.mActive)
    {
        // Nor do the other slots run: what jobs 1 and 2 did in the last block is no part of this one.
        job1.mActive = job2.mActive = false;
        SilenceUnfilledScratch(inSlots, inSamples);
        return 0;
    }

    std::array<int32_t, EngineTransitionRecord::kSlotCount> slotCodes{};
    if (inSlots >= 2)
    {
        const auto assign = [](SlotJob& ioJob, uint32_t inSlot, bool inSecond)
        {
            ioJob.mSlot = inSlot;
            ioJob.mUsesSecondEngine = inSecond;
            ioJob.mActive = false;
        };
        std::array<uint32_t, 2> order{1, 2};
        if (ioRecord.mState[1] == Record::kBothRun)
        {
            assign(job1, 1, true);
            assign(job2, 1, false);
            order = {2, 1};
        }
        else if (ioRecord.mState[2] == Record::kBothRun)
        {
            assign(job1, 2, false);
            assign(job2, 2, true);
        }
        else
        {
            assign(job1, 1, ioRecord.mState[1] != Record::kCurrentRuns);
            assign(job2, 2, ioRecord.mState[2] != Record::kCurrentRuns);
        }
        for (const uint32_t index : order)
            slotCodes[mJobs[index].mSlot] = AcquireAndSetUpJob(ioHost, mJobs[index], inSlots, ioRecord);
    }
    else
        job1.mActive = job2.mActive = false;

    const bool job1Ran = job1.mActive;
    if (job1.mActive)
    {
        SetUpJobMidi(ioHost, 1, ioRecord, slotCodes[job1.mSlot]);
        SilenceScratchBeforeDirectRun(1, inSamples);
        RunJobEngine(job1);
        TearDownJob(ioHost, job1, ioRecord);
    }
    if (job2.mActive)
    {
        SetUpJobMidi(ioHost, 2, ioRecord, slotCodes[job2.mSlot]);
        SilenceScratchBeforeDirectRun(2, inSamples);
        if (ioRecord.mMultiThread && job1Ran && IsWorkerAlive())
        {
            HandJobToWorker(job2);
            if (job2.mFailure.mFailed)
            {
                mBlockFailure = job2.mFailure;
                return -1;
            }
            mSlotBLoad = job2.mLoad;
        }
        else
            RunJobEngine(job2);
        TearDownJob(ioHost, job2, ioRecord);
    }

    SilenceUnfilledScratch(inSlots, inSamples);

    // A slot that plays two engines sums them before slot 0 takes them in.
    if (ioRecord.mState[0] != Record::kBothRun && inSamples > 0)
    {
        Stereo& first = mScratch[0];
        Stereo& second = mScratch[1];
        if (ioRecord.mState[1] == Record::kBothRun)
        {
            AddInto(first.Left(), second.Left(), inSamples);
            AddInto(first.Right(), second.Right(), inSamples);
            mSilentScratch[0] = 0;
        }
        else if (ioRecord.mState[2] == Record::kBothRun)
        {
            AddInto(second.Left(), first.Left(), inSamples);
            AddInto(second.Right(), first.Right(), inSamples);
            mSilentScratch[1] = 0;
        }
    }

    if (job0.mActive)
    {
        FoldInputs(job0);
        NoteInputsOfRun(job0);
        RunJobEngine(job0);
        TearDownJob(ioHost, job0, ioRecord);
    }
    if (job3.mActive)
    {
        FoldInputs(job3);
        NoteInputsOfRun(job3);
        RunJobEngine(job3);
        TearDownJob(ioHost, job3, ioRecord);
        if (ioRecord.mState[0] == Record::kBothRun && ioHost.numOutputs > 0 && ioHost.outputs != nullptr)
        {
            // Without slot 0's current engine in this block nothing wrote the host's outputs: they
            // still hold whatever the host left there.
            if (!job0.mActive)
                SilenceOutputs(ioHost, inSamples);
            const Steinberg::Vst::AudioBusBuffers& bus = ioHost.outputs[0];
            Stereo& fading = mScratch[2];
            for (int32_t channel = 0; channel < std::min(bus.numChannels, 2); ++channel)
                if (bus.channelBuffers32 != nullptr && bus.channelBuffers32[channel] != nullptr)
                    AddInto(bus.channelBuffers32[channel], channel == 0 ? fading.Left() : fading.Right(), inSamples);
        }
    }

    // Read-back of the engine parameters, after the engines ran: due every few tens of milliseconds.
    // A slot without an engine stays due block after block: the jobs are looked at one by one, in
    // line, each first by whether it ran.
    if (std::any_of(mTickDue.begin(), mTickDue.end(), [](bool inDue) { return inDue; }))
    {
        ReadBackIfDue(job0);
        ReadBackIfDue(job1);
        ReadBackIfDue(job2);
        ReadBackIfDue(job3);
    }

    if (ioRecord.mPromote)
    {
        for (int32_t& state : ioRecord.mState)
            if (state == Record::kSecondRuns)
                state = Record::kBothRun;
        ioRecord.mPromote = false;
    }
    ServeFadeRequest(ioRecord);
    return 1;
}

VELMORA_ALWAYS_INLINE void PlugInsMixer::ReleaseJobLock(const SlotJob& inJob) noexcept
{
    if (inJob.mSlot >= EngineTransitionRecord::kSlotCount)
        return;
    SlotLockWord lock = inJob.mUsesSecondEngine ? mPlugInsManager.GetSwapLock(inJob.mSlot)
                                                : mPlugInsManager.GetProcessLock(inJob.mSlot);
    lock.ReleaseFromAudioThread();
}

// Unrolled: a loop over the four jobs cost as much as the releases themselves.
void PlugInsMixer::ReleaseJobLocks() noexcept
{
    ReleaseJobLock(mJobs[1]);
    ReleaseJobLock(mJobs[2]);
    ReleaseJobLock(mJobs[3]);
    ReleaseJobLock(mJobs[0]);
}

void PlugInsMixer::ResetTransport(const Steinberg::Vst::ProcessData& inHost)
{
    IProcessDataController* controller = mProcessDataManager.GetController();
    if (inHost.processContext == nullptr || controller == nullptr)
        return;
    const bool running = (inHost.processContext->state & Steinberg::Vst::ProcessContext::kPlaying) != 0 ||
                         inHost.processMode == Steinberg::Vst::kOffline;
    std::atomic<bool>& reset = controller->GetTransportResetFlag();
    if (running && !reset.load(std::memory_order_relaxed))
    {
        for (IProcessDataController::TransportRecord& record : controller->GetTransportTable())
            record = {-1, -1, 0, -1, -1, 0};
        reset.store(true, std::memory_order_relaxed);
    }
    else if (!running)
        reset.store(false, std::memory_order_relaxed);
}

void PlugInsMixer::AdvanceTick(const Steinberg::Vst::ProcessData& inHost, const Record& inRecord,
                               uint32_t inSamples) noexcept
{
    if (inHost.processMode == Steinberg::Vst::kOffline && inRecord.mHostKind != kHostKindCountingOffline)
        return;
    if (mTickPeriod <= 0)
        return;
    mTickCounter += static_cast<int32_t>(inSamples);
    if (mTickCounter <= mTickPeriod)
        return;
    const size_t slots = std::min<size_t>(SlotCount(), mTickDue.size());
    for (size_t slot = 0; slot < slots; ++slot)
        mTickDue[slot] = true;
    while (mTickCounter > mTickPeriod)
        mTickCounter -= mTickPeriod;
}

void PlugInsMixer::PublishLoad(int64_t inProcessNanoseconds, uint32_t inSamples,
                               const Steinberg::Vst::ProcessData& inHost)
{
    if (inSamples > 0)
    {
        const float load = std::max(
            static_cast<float>(static_cast<double>(inProcessNanoseconds) * 1e-9 * mSampleRate / inSamples), mSlotBLoad);
        mCpuLoadAverage = 0.1f * load + 0.9f * mCpuLoadAverage;
        mCpuLoadSamples += static_cast<float>(inSamples);
        if (mCpuLoadSamples >= 0.5f * mSampleRate)
        {
            mCpuLoadSamples = 0.0f;
            mCpuPacket.mValue = mCpuLoadAverage;
            if (mCpuPacket.mParamId != kNoParamId)
                mProcessDataManager.AddParameterPacketOnOutputQueue(
                    0, ProcessDataManager::ParamOutputEntry{mCpuPacket.mParamId, 0, mCpuPacket.mValue});
        }
    }
    if (mPerformanceManager == nullptr || !mPerformanceManager->IsAudioCaptureEnabled())
        return;
    AudioStatistics record;
    record.mProcessMs = static_cast<float>(static_cast<double>(inProcessNanoseconds) * 1e-6);
    for (uint32_t job = 0; job < kJobCount; ++job)
        record.mJobCosts[job] = mJobs[job].mActive ? static_cast<float>(mJobs[job].mCostPerSample) * 0.001f : 0.0f;
    record.mSamples = static_cast<uint16_t>(inSamples & 0xFFFF);
    record.mInputBuses = static_cast<uint16_t>(static_cast<uint32_t>(inHost.numInputs) & 0xFFFF);
    record.mSampleRate = mSampleRate;
    if (!mPerformanceManager->PushAudioStatistics(record) && !gStatisticsFullReported.exchange(true))
        CLog::GetInstance().LogConcat(kCategory, CLog::kWarning, "PlugInsMixer: Statistics queue is full.");
}

void PlugInsMixer::SilenceOutputs(Steinberg::Vst::ProcessData& ioHost, uint32_t inSamples) noexcept
{
    for (int32_t bus = 0; ioHost.outputs != nullptr && bus < ioHost.numOutputs; ++bus)
        for (int32_t channel = 0; channel < ioHost.outputs[bus].numChannels; ++channel)
            if (ioHost.outputs[bus].channelBuffers32 != nullptr &&
                ioHost.outputs[bus].channelBuffers32[channel] != nullptr)
                std::fill_n(ioHost.outputs[bus].channelBuffers32[channel], inSamples, 0.0f);
}

} // namespace Velmora::WrapperLib
