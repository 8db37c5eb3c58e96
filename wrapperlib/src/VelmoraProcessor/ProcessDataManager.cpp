// The process-data bridge's life: construction, set-up, the per-slot synchronisation with the
// controller, clearing, destruction, and the pieces every part of it shares (feedback rings,
// shadow tables, macro look-up maps).

#include "VelmoraProcessor/ProcessDataManager.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/AudioWakeUps.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataQueues.h"
#include "basictools/CLog.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>
#include <thread>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {

constexpr int kTimerPeriodMs = 20;

constexpr std::string_view kAllSoundsOffName = "VST3_CtrlAllSoundsOff";
constexpr std::string_view kAllNotesOffName = "VST3_CtrlAllNotesOff";

void StoreFound(std::atomic<ParamId>& outId, std::optional<ParamId> inId) noexcept
{
    outId.store(inId.value_or(kNoParamId), std::memory_order_relaxed);
}

} // namespace

// The 20 ms drain on the message thread, while the host keeps the instance active and its audio
// thread gives it work: a tick that finds no block ran since the last one and nothing left in the
// queues stops the timer, and the next block brings it back through the process-wide wake-up
// (AudioWakeUps), so an instance whose host stops calling it wakes no thread. No exception leaves
// JUCE's callbacks.
class ProcessDataManager::DrainTimer final : public juce::Timer, public juce::AsyncUpdater
{
public:
    explicit DrainTimer(ProcessDataManager& inOwner) : mOwner(inOwner)
    {
        AudioWakeUps::Get().Add(mOwner.mDrainWake, *this);
        startTimer(kTimerPeriodMs);
    }
    ~DrainTimer() override
    {
        AudioWakeUps::Get().Remove(mOwner.mDrainWake);
        cancelPendingUpdate();
        stopTimer();
    }

    void timerCallback() override
    {
        Guarded(
            [this]
            {
                mOwner.timerCallback();
                if (mOwner.MayDrainSleep())
                    stopTimer();
            });
    }
    void handleAsyncUpdate() override
    {
        if (!isTimerRunning())
            startTimer(kTimerPeriodMs);
    }

private:
    template <class Body> static void Guarded(Body&& inBody)
    {
        try
        {
            inBody();
        }
        catch (const std::exception& inError)
        {
            CLog::GetInstance().LogConcat("message", CLog::kError, "ProcessDataManager timer: ", inError.what());
        }
        catch (...)
        {
            CLog::GetInstance().LogConcat("message", CLog::kError, "ProcessDataManager timer: unknown exception");
        }
    }

    ProcessDataManager& mOwner;
};

// --- shadow tables and look-up maps ------------------------------------------------------------

void ParamShadowTables::Resize(uint32_t inSlot, size_t inHostCount, size_t inInternalCount)
{
    if (inSlot >= kSlotCount)
        return;
    mHost[inSlot].resize(inHostCount, 0.0f);
    mInternal[inSlot].resize(inInternalCount, 0.0f);
}

float* ParamShadowTables::Find(ParamId inId) noexcept
{
    const uint32_t slot = SlotOf(inId);
    if (slot >= kSlotCount)
        return nullptr;
    std::vector<float>& table = IsInternal(inId) ? mInternal[slot] : mHost[slot];
    const uint32_t index = IndexOf(inId);
    return index < table.size() ? &table[index] : nullptr;
}

std::optional<float> ParamShadowTables::Get(ParamId inId) const noexcept
{
    const float* value = const_cast<ParamShadowTables*>(this)->Find(inId);
    return value != nullptr ? std::optional<float>(*value) : std::nullopt;
}

bool ParamShadowTables::Set(ParamId inId, float inValue) noexcept
{
    float* value = Find(inId);
    if (value == nullptr)
        return false;
    *value = inValue;
    return true;
}

IMacroTargets::LookupMaps::LookupMaps()
{
    mTargets.reserve(kTargetCapacity);
    mValues.reserve(kValueCapacity);
}

void IMacroTargets::LookupMaps::Clear() noexcept
{
    // The tables' clear() keeps their memory and leaves no erased slots behind, so the next inserts
    // up to the reserved sizes allocate nothing.
    mTargets.clear();
    mValues.clear();
}

// --- life ---------------------------------------------------------------------------------------

ProcessDataManager::ProcessDataManager()
    : mJuce(std::make_unique<juce::ScopedJuceInitialiser_GUI>()),
      mQueues(std::make_unique_for_overwrite<SlotQueues[]>(kSlotCount))
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        SlotQueues& queues = mQueues[slot];
        for (auto& block : queues.mLargeBlocks)
        {
            // Never read before written: left unfilled, its pages cost nothing until a payload needs them.
            block = std::make_unique_for_overwrite<std::byte[]>(kLargePayloadBlockSize);
            queues.mFreeLargeBlocks.Push(block.get());
        }
        mNoteBaseId[slot].store(kNoParamId, std::memory_order_relaxed);
        mSlotMidiOutMode[slot].store(1, std::memory_order_relaxed);
    }
}

void ProcessDataManager::SetActive(bool inActive)
{
    if (inActive)
    {
        if (mTimer == nullptr)
        {
            mDrainAsleep.store(false);
            mTimer = std::make_unique<DrainTimer>(*this);
        }
        return;
    }
    if (mTimer == nullptr)
        return;
    // What the last blocks left is taken in before the timer stops.
    mDrainAsleep.store(false);
    mTimer.reset();
    timerCallback();
}

bool ProcessDataManager::IsDrainAwake() const noexcept
{
    return mTimer != nullptr && mTimer->isTimerRunning();
}

void ProcessDataManager::NoteAudioBlock() noexcept
{
    // With the tick's store and load in MayDrainSleep, one of the two sees the other's flag (both
    // sequentially consistent): either the tick stays awake or this block wakes it.
    mAudioWork.store(true);
    if (mDrainAsleep.load() && mDrainAsleep.exchange(false))
        AudioWakeUps::Get().Request(mDrainWake);
}

bool ProcessDataManager::MayDrainSleep() noexcept
{
    if (mAudioWork.exchange(false) || HasOutputLeft())
        return false;
    mDrainAsleep.store(true);
    if (!mAudioWork.load())
        return true;
    // A block came meanwhile. Whoever clears the flag first owns the wake-up: a block that took it
    // has asked for the timer to start again.
    return !mDrainAsleep.exchange(false);
}

bool ProcessDataManager::HasOutputLeft() const noexcept
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        const SlotQueues& queues = mQueues[slot];
        if (!queues.mMessageOutputQueue.IsEmpty() || !queues.mParamOutputQueue.IsEmpty() ||
            !queues.mMessageFreeQueue.IsEmpty())
            return true;
    }
    return false;
}

ProcessDataManager::~ProcessDataManager()
{
    CLog& log = CLog::GetInstance();
    log.LogTrace("exit", true, __FILE__, __LINE__, "~ProcessDataManager");
    mDrainAsleep.store(false);
    mTimer.reset();
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        ReportDroppedOutput(slot, true);
        ReportParamOutputDrops(slot, true);
        try
        {
            ClearSlotQueues(slot, true);
        }
        catch (const std::exception& inError)
        {
            log.LogConcat("exit", CLog::kError, "~ProcessDataManager: ", inError.what());
        }
    }
    ReportHardwareOutputDrops(true);
    log.LogTrace("exit", false, __FILE__, __LINE__, "~ProcessDataManager");
}

void ProcessDataManager::SetUp(IProcessDataController* inController, PlugInsManager* inEngineHost)
{
    if (inController == nullptr)
        return;
    const bool again = IsSetUp();
    if (again)
        VLOG_AT("internal", CLog::kError, "second call to this function processDataManager::SetUp should not happen");
    mController = inController;
    mPlugInsManager = inEngineHost;
    mOutputMidiManager = inController->GetOutputMidiManager();
    mMidiAssignments = inController->GetMidiAssignments();
    IMacroTargets* macros = inController->GetMacroTargets();
    mMacroTargets = macros != nullptr ? macros : &mNoMacros;
    // The queues the audio thread fills, for the slots the engine host plays (all without one);
    // not again once the audio thread may use them.
    const uint32_t playedSlots = PlayedSlotCount();
    for (uint32_t slot = 0; slot < playedSlots && !again; ++slot)
        mQueues[slot].PrepareForAudioThread();
    mIsSetUp.store(true, std::memory_order_release);

    const std::optional<ParamId> midiChannel =
        inController->GetReservedInternalParamId(IProcessDataController::kMidiChannelEntry, 0);
    StoreFound(mMidiChannelId, midiChannel);
    if (!midiChannel)
        CLog::GetInstance().LogConcat("internal", CLog::kError, "Couldn't find \"MIDI Channel\" reserved param.");
    StoreFound(mFirstNoteStateId,
               inController->GetReservedHelperParamId(IProcessDataController::kFirstNoteStateEntry, 0));
}

void ProcessDataManager::SyncSlotWithController(uint32_t inSlot)
{
    if (mController == nullptr || inSlot >= kSlotCount)
        return;
    StopHardwareNotes(inSlot);
    const uint32_t key = mController->GetSlotInstrumentKey(inSlot);
    if (key == 0)
        return;
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance().Find(key);
    if (descriptors == nullptr)
        return;

    // The values as the controller holds them, read before any slot is held.
    SlotValues values;
    ReadValues(inSlot, *descriptors, values);

    // The audio thread reads every slot's shadow values (macros reach other slots): the tables
    // change size only while no slot is processed.
    std::vector<std::unique_ptr<OtherThreadSlotLock>> held;
    if (mPlugInsManager != nullptr)
        for (uint32_t slot = 0; slot < mPlugInsManager->GetSlotCount(); ++slot)
            held.push_back(std::make_unique<OtherThreadSlotLock>(mPlugInsManager->GetProcessLock(slot)));
    if (inSlot < ParamShadowTables::kSlotCount)
        mShadows.Resize(inSlot, values.mHost.size(), values.mInternal.size());
    ApplySlotValues(inSlot, values);
    mSlotDescriptors[inSlot].store(descriptors, std::memory_order_release);
    held.clear();
    StoreSlotIds(inSlot);
}

bool ProcessDataManager::ReadSlotValues(uint32_t inSlot, SlotValues& outValues) const
{
    outValues = SlotValues();
    if (mController == nullptr || inSlot >= kSlotCount)
        return true;
    const uint32_t key = mController->GetSlotInstrumentKey(inSlot);
    const ParameterDescriptors* descriptors = key != 0 ? InstrumentParamDescArray::GetInstance().Find(key) : nullptr;
    if (descriptors == nullptr)
        return true;
    if (mSlotDescriptors[inSlot].load(std::memory_order_acquire) != descriptors ||
        (inSlot < ParamShadowTables::kSlotCount &&
         (mShadows.GetHostCount(inSlot) != descriptors->GetHostParamCount() ||
          mShadows.GetInternalCount(inSlot) != descriptors->GetInternalParamCount())))
        return false;
    ReadValues(inSlot, *descriptors, outValues);
    return true;
}

void ProcessDataManager::SyncSlotExceptValues(uint32_t inSlot)
{
    if (mController == nullptr || inSlot >= kSlotCount)
        return;
    StopHardwareNotes(inSlot);
    if (mController->GetSlotInstrumentKey(inSlot) != 0)
        StoreSlotIds(inSlot);
}

void ProcessDataManager::ApplySlotValues(uint32_t inSlot, const SlotValues& inValues) noexcept
{
    if (inSlot >= ParamShadowTables::kSlotCount)
        return;
    for (uint32_t i = 0; i < inValues.mHost.size(); ++i)
        mShadows.Set(MakeParamId(inSlot, i), inValues.mHost[i]);
    for (uint32_t i = 0; i < inValues.mInternal.size(); ++i)
        mShadows.Set(MakeParamId(inSlot, i, true), inValues.mInternal[i]);
}

void ProcessDataManager::StopHardwareNotes(uint32_t inSlot)
{
    if (inSlot != 0 || mOutputMidiManager == nullptr || !mOutputMidiManager->IsEnabled() ||
        mOutputMidiManager->GetState() != IOutputMidiManager::kSendsAllNotesOffOnPreset)
        return;
    for (uint8_t status : {uint8_t{0xB0}, uint8_t{0xB1}})
        if (!mOutputMidiManager->PushMidiNote(IOutputMidiManager::PackMessage(status, 123, 0)))
            CLog::GetInstance().LogConcat("parameters", CLog::kError,
                                          "No more space available in the midi notes outputqueue");
    mOutputMidiManager->WakeSender();
}

void ProcessDataManager::ReadValues(uint32_t inSlot, const ParameterDescriptors& inDescriptors,
                                    SlotValues& outValues) const
{
    const size_t hostCount = inDescriptors.GetHostParamCount();
    const size_t internalCount = inDescriptors.GetInternalParamCount();
    outValues.mHost.assign(hostCount, 0.0f);
    outValues.mInternal.assign(internalCount, 0.0f);
    for (uint32_t i = 0; i < hostCount; ++i)
        if (const std::optional<float> value = mController->GetParamFloat(MakeParamId(inSlot, i)))
            outValues.mHost[i] = *value;
    for (uint32_t i = 0; i < internalCount; ++i)
        if (const std::optional<float> value = mController->GetInternalParamValue(MakeParamId(inSlot, i, true)))
            outValues.mInternal[i] = *value;
}

void ProcessDataManager::StoreSlotIds(uint32_t inSlot)
{
    InstrumentParamDescArray& instruments = InstrumentParamDescArray::GetInstance();
    StoreFound(mAllSoundsOffId, instruments.GetParamIdFromName(PlugInsManager::kMainInstrumentKey, kAllSoundsOffName));
    StoreFound(mAllNotesOffId, instruments.GetParamIdFromName(PlugInsManager::kMainInstrumentKey, kAllNotesOffName));
    StoreFound(mNoteBaseId[inSlot],
               mController->GetReservedHelperParamId(IProcessDataController::kFirstNoteStateEntry, inSlot));
}

uint32_t ProcessDataManager::HoldSlotAfterMarker(uint32_t inSlot)
{
    if (inSlot >= kSlotCount)
        return 0;
    uint32_t marker = ++mMarkerCount[inSlot];
    if (marker == 0)
        marker = ++mMarkerCount[inSlot];
    MessagePacket messageMark;
    messageMark.mParamId = kStepMarkerId;
    messageMark.mSize = marker;
    messageMark.mData = nullptr;
    if (!mQueues[inSlot].mParamInputQueue.Push(GuiParamEntry{marker, kStepMarkerId, 0.0f}) ||
        !mQueues[inSlot].mMessageInputQueue.Push(messageMark))
        return 0;
    mHoldMarker[inSlot].store(marker, std::memory_order_release);
    return marker;
}

void ProcessDataManager::ReleaseSlotHold(uint32_t inSlot) noexcept
{
    if (inSlot < kSlotCount)
        mHoldMarker[inSlot].store(0, std::memory_order_release);
}

bool ProcessDataManager::HasReachedMarker(uint32_t inSlot, uint32_t inMarker) const noexcept
{
    if (inMarker == 0 || inSlot >= kSlotCount)
        return true;
    // Marks are met in their order: one met at or after this one, in both queues.
    const auto met = [inMarker](const std::atomic<uint32_t>& inSeen)
    { return static_cast<int32_t>(inSeen.load(std::memory_order_relaxed) - inMarker) >= 0; };
    return met(mMarkerSeen[inSlot]) && met(mMessageMarkerSeen[inSlot]);
}

void ProcessDataManager::ClearSlotQueues(uint32_t inSlot, bool inIncludeMidi)
{
    if (inSlot >= kSlotCount)
        return;
    SlotQueues& queues = mQueues[inSlot];
    MessagePacket packet;
    while (queues.mMessageInputQueue.Pop(packet))
        delete[] static_cast<const std::byte*>(packet.mData);
    FreeConsumedMessages(inSlot, kMessageFreeCapacity);
    queues.mParamInputQueue.Reset();
    // What came before the marks is gone with them: every mark counts as met.
    mMarkerSeen[inSlot].store(mMarkerCount[inSlot], std::memory_order_relaxed);
    mMessageMarkerSeen[inSlot].store(mMarkerCount[inSlot], std::memory_order_relaxed);
    queues.mSlotParamQueue.Reset();
    if (inIncludeMidi)
    {
        queues.mMidiInputQueue.Reset();
        queues.mDeferredMidiQueue.Reset();
    }
    while (queues.mMessageOutputQueue.Pop(packet))
    {
        if (queues.mPayloadRing.Contains(packet.mData))
            queues.mPayloadRing.CheckNext(packet);
        ReleaseOutputPayload(inSlot, packet);
    }
    queues.mParamOutputQueue.Reset();
}

void ProcessDataManager::FreeConsumedMessages(uint32_t inSlot, size_t inMaxCount)
{
    MessagePacket packet;
    for (size_t i = 0; i < inMaxCount && mQueues[inSlot].mMessageFreeQueue.Pop(packet); ++i)
        delete[] static_cast<const std::byte*>(packet.mData);
}

void ProcessDataManager::ReleaseOutputPayload(uint32_t inSlot, MessagePacket& ioPacket)
{
    SlotQueues& queues = mQueues[inSlot];
    if (ioPacket.mData != nullptr && queues.IsLargeBlock(ioPacket.mData))
    {
        // Never full: it has a cell for every block.
        queues.mFreeLargeBlocks.Push(const_cast<std::byte*>(static_cast<const std::byte*>(ioPacket.mData)));
        ioPacket = MessagePacket();
        return;
    }
    queues.mPayloadRing.Release(ioPacket);
}

// --- feedback and settings ----------------------------------------------------------------------

void ProcessDataManager::SetFeedbackStreamCount(uint32_t inSlot, size_t inCount)
{
    if (inSlot < kSlotCount)
        mQueues[inSlot].mFeedbackCount.store(std::min(inCount, kMaxFeedbackStreams), std::memory_order_release);
}

void ProcessDataManager::SetFeedbackSampleRate(uint32_t inSlot, float inSampleRate)
{
    if (inSlot >= kSlotCount)
        return;
    auto streams = std::span(mQueues[inSlot].mFeedback).first(GetFeedbackStreamCount(inSlot));
    if (std::none_of(streams.begin(), streams.end(),
                     [&](const FeedbackStream& inStream) { return inStream.NeedsRing(inSampleRate); }))
        return;
    // Without an engine host, or past its slots, no engine runs for the slot, so nothing pushes.
    if (mPlugInsManager == nullptr || inSlot >= PlugInsManager::kMaxSlots)
    {
        for (FeedbackStream& stream : streams)
            stream.SetRate(inSampleRate);
        return;
    }
    // A load may keep the audio thread off the slot's new engine with the lock's request until its
    // values are in: the request leaves as it came.
    SlotLockWord lock = mPlugInsManager->GetProcessLock(inSlot);
    const bool heldBack = lock.IsRequested();
    const OtherThreadSlotLock held(lock);
    for (FeedbackStream& stream : streams)
        stream.SetRate(inSampleRate);
    lock.SetRequest(heldBack);
}

size_t ProcessDataManager::GetFeedbackStreamCount(uint32_t inSlot) const noexcept
{
    return inSlot < kSlotCount ? mQueues[inSlot].mFeedbackCount.load(std::memory_order_acquire) : 0;
}

ProcessDataManager::FeedbackStream& ProcessDataManager::GetFeedbackStream(uint32_t inSlot, size_t inStream)
{
    return mQueues[inSlot].mFeedback.at(inStream);
}

void ProcessDataManager::SetHostMidiOutput(const HostMidiOutput& inSettings) noexcept
{
    mHostMidiOutEnabled.store(inSettings.mEnabled, std::memory_order_relaxed);
    mHostMidiOutMode.store(inSettings.mMode, std::memory_order_relaxed);
    mHostMidiOutChannel.store(inSettings.mChannel, std::memory_order_relaxed);
}

void ProcessDataManager::SetSlotMidiOutput(uint32_t inSlot, uint32_t inMode, uint16_t inChannel) noexcept
{
    if (inSlot >= kSlotCount)
        return;
    mSlotMidiOutMode[inSlot].store(inMode, std::memory_order_relaxed);
    mSlotMidiOutChannel[inSlot].store(inChannel, std::memory_order_relaxed);
}

ProcessDataManager::QueueSizes ProcessDataManager::GetQueueSizes(uint32_t inSlot) const noexcept
{
    const SlotQueues& queues = mQueues[inSlot];
    return QueueSizes{queues.mMessageInputQueue.GetSize(),  queues.mMessageFreeQueue.GetSize(),
                      queues.mParamInputQueue.GetSize(),    queues.mSlotParamQueue.GetSize(),
                      queues.mMidiInputQueue.GetSize(),     queues.mDeferredMidiQueue.GetSize(),
                      queues.mMessageOutputQueue.GetSize(), queues.mParamOutputQueue.GetSize()};
}

uint64_t ProcessDataManager::GetDroppedOutputMessages(uint32_t inSlot) const noexcept
{
    return mQueues[inSlot].mDroppedOutputMessages.Total();
}

bool ProcessDataManager::IsParamOutputOverflowed(uint32_t inSlot) const noexcept
{
    return mParamOutputOverflow[inSlot].load(std::memory_order_acquire);
}

PayloadRing& ProcessDataManager::GetPayloadRing(uint32_t inSlot) noexcept
{
    return mQueues[inSlot].mPayloadRing;
}

const ParameterDescriptors* ProcessDataManager::SlotDescriptors(uint32_t inSlot) const noexcept
{
    return inSlot < kSlotCount ? mSlotDescriptors[inSlot].load(std::memory_order_acquire) : nullptr;
}

uint32_t ProcessDataManager::PlayedSlotCount() const noexcept
{
    return mPlugInsManager != nullptr ? std::min(static_cast<uint32_t>(mPlugInsManager->GetSlotCount()), kSlotCount)
                                      : kSlotCount;
}

} // namespace Velmora::WrapperLib
