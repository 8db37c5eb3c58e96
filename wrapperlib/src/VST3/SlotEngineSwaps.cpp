// A slot's engine exchanged for the one a load prepared and the fades around it: the audio thread's
// passes of each block, and the wait for a load's swaps with the unload of finished ones.

#include "VST3/SlotEngineSwaps.h"

#include "VST3/BaseController.h"

#include "VST3/BaseControllerMessageListener.h"
#include "VelmoraProcessor/EngineTransitionRecord.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

using Record = EngineTransitionRecord;

// Swap and fade states of a slot record.
constexpr int32_t kSwapRequested = SlotRecord::kSwapRequested;
constexpr int32_t kSwapped = SlotRecord::kSwapped;
constexpr int32_t kSwapFinished = SlotRecord::kSwapFinished;
constexpr int32_t kFadeIdle = SlotRecord::kFadeIdle;
constexpr int32_t kFadeRequested = SlotRecord::kFadeRequested;
constexpr int32_t kFading = SlotRecord::kFading;
constexpr int32_t kFadedOut = SlotRecord::kFadedOut;
constexpr auto kSwapWaitLimit = std::chrono::microseconds(499'999);
constexpr auto kWaitStep = std::chrono::milliseconds(1);

// The swap guards of the slots whose engine records one swap exchanges, held by the audio thread
// for the exchange: a hold the audio thread already has counts, and only what was taken here is
// given back (also when the product's swap hook throws).
class AudioSwapGuards
{
public:
    explicit AudioSwapGuards(PlugInsManager& ioEngines) noexcept : mEngines(ioEngines) {}
    AudioSwapGuards(const AudioSwapGuards&) = delete;
    AudioSwapGuards& operator=(const AudioSwapGuards&) = delete;
    ~AudioSwapGuards()
    {
        for (uint32_t slot = 0; slot < mTaken.size(); ++slot)
            if (mTaken[slot])
                mEngines.GetSwapLock(slot).ReleaseFromAudioThread();
    }

    // False while another thread holds or asks for the slot's guard.
    bool Take(uint32_t inSlot) noexcept
    {
        SlotLockWord lock = mEngines.GetSwapLock(inSlot);
        if (lock.GetValue() == SlotLockWord::kAudioThread)
            return true;
        mTaken[inSlot] = lock.TryTakeOnAudioThread();
        return mTaken[inSlot];
    }

private:
    PlugInsManager& mEngines;
    std::array<bool, SlotEngineSwaps::kSlotCount> mTaken{};
};

// A completed swap: the slot's new engine takes the shared pre-processor over (replaying what it
// kept for it), the one it replaced lets it go. The replay calls the pre-processor, whose exception
// must not leave the audio thread.
void HandOverPreProcessor(PlugInHandler* ioHandler, bool inDrive) noexcept
{
    if (ioHandler == nullptr)
        return;
    try
    {
        ioHandler->SetDrivesPreProcessor(inDrive);
    }
    catch (const std::exception& inError)
    {
        CLog::GetInstance().LogConcat("process", CLog::kError, "Pre-processor hand-over failed: ", inError.what());
    }
    catch (...)
    {
        CLog::GetInstance().LogConcat("process", CLog::kError, "Pre-processor hand-over failed");
    }
}

} // namespace

void SlotEngineSwaps::ExchangeCurrentAndSpare(uint32_t inSlot) noexcept
{
    std::swap(mController.GetPlugInsManager()->GetSlots()[inSlot],
              mController.GetPlugInsManager()->GetPreloadedSlots()[inSlot]);
    mSlots[inSlot].currentInstrumentId = mSlots[inSlot].requestedInstrumentId;
}

void SlotEngineSwaps::TakeSpareEngine(uint32_t inSlot) noexcept
{
    // A load's engine goes into the next record, which the swap brought in: an empty spare record
    // would leave the slot without the engine it has just received.
    PlugInsManager& engines = *mController.GetPlugInsManager();
    if (inSlot >= engines.GetSlotCount())
        return;
    AudioSwapGuards guards(engines);
    if (!guards.Take(inSlot) || !engines.GetPreloadedSlots()[inSlot].HasEngine())
        return;
    std::swap(engines.GetSlots()[inSlot], engines.GetPreloadedSlots()[inSlot]);
}

void SlotEngineSwaps::SwapSlotEngine(uint32_t inSlot)
{
    mController.GetPlugInsManager()->ExchangeWithNextEngine(inSlot);
    // The new engine waits for the preset step to release the slot.
    mController.GetPlugInsManager()->GetProcessLock(inSlot).SetRequest(true);
    SlotRecord& slot = mSlots[inSlot];
    slot.previousInstrumentId = slot.currentInstrumentId;
    mTransition.mSwapped[inSlot] = true;
    mController.OnSlotEngineSwapped(inSlot);
}

void SlotEngineSwaps::RunSwapPass(int32_t inMode)
{
    const uint32_t slots =
        std::min<uint32_t>(kSlotCount, static_cast<uint32_t>(mController.GetPlugInsManager()->GetSlotCount()));
    for (uint32_t i = 0; i < slots; ++i)
    {
        if (mSlots[i].swapState.load() != kSwapRequested)
            continue;
        mTransition.mFadeRequest = 0;
        mEngineBusy.store(true);

        // A slot still switched over to its new engine is first faded out quickly; the swap waits.
        for (uint32_t j = 0; j < Record::kSlotCount; ++j)
            if (mTransition.mState[j] == Record::kBothRun)
            {
                int32_t& kind = mTransition.mFadeKind[j];
                if (kind != Record::kFastFade)
                {
                    mSlots[j].fadeState.store(kFading);
                    mTransition.mFadeRequest = 0;
                    if (kind == Record::kNoFade)
                        mTransition.mGain[j] = 1.0f;
                    kind = Record::kFastFade;
                }
                return;
            }

        const bool wholeInstrument = i == 0;
        std::array<bool, kSlotCount> swapping{};
        for (uint32_t k = 0; k < slots; ++k)
            swapping[k] = wholeInstrument ? mSlots[k].swapState.load() == kSwapRequested : k == i;
        // Another thread holds a slot's swap guard for a moment (the next engine being placed, the
        // spare engines handed back, a finished swap unloaded): the records it works on are not
        // touched, not even the spare one, and the swap waits for a later block.
        AudioSwapGuards guards(*mController.GetPlugInsManager());
        for (uint32_t k = 0; k < slots; ++k)
            if (swapping[k] && !guards.Take(k))
                return;
        for (uint32_t k = 0; k < slots; ++k)
        {
            if (!swapping[k])
                continue;
            // A slot whose last swap is still new takes an engine waiting in its spare record at
            // once; a load's engine waits in the next record, which a swap brings in.
            if (mTransition.mState[i] == Record::kCurrentRuns ||
                !mController.GetPlugInsManager()->GetPreloadedSlots()[k].HasEngine())
                SwapSlotEngine(k);
            else
                ExchangeCurrentAndSpare(k);
        }

        if (inMode == kAutoTransition)
        {
            uint32_t previous = 0;
            uint32_t current = 0;
            for (uint32_t k = 0; k < kSlotCount; ++k)
            {
                previous += mSlots[k].previousInstrumentId != 0 ? 1 : 0;
                current += mSlots[k].currentInstrumentId != 0 ? 1 : 0;
            }
            mTransition.mKind = previous < 3 && current < 3 ? Record::kPlayBoth : Record::kSwitchAtFirstNote;
        }

        for (uint32_t k = 0; k < kSlotCount; ++k)
            if (wholeInstrument || k == i)
            {
                mSlots[k].swapState.store(kSwapped);
                mTransition.mState[k] = Record::kSecondRuns;
            }

        // The notes the outgoing engine holds; the mixer follows what it is given until both play.
        if (mTransition.mKind == Record::kPlayBoth)
        {
            mTransition.mHeldNotes = mController.GetProcessDataManager()->GetHeldNotes(0);
            mTransition.mHeldNoteCount = mController.GetProcessDataManager()->GetHeldNoteCount(0);
        }
    }
}

void SlotEngineSwaps::RunFadeRequestPass() noexcept
{
    const uint32_t engineSlots = static_cast<uint32_t>(mController.GetPlugInsManager()->GetSlotCount());
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        std::atomic<int32_t>& fadeState = mSlots[slot].fadeState;
        // A load that gave up waiting writes idle at any moment: the audio thread moves the state on
        // only from the state it read, so that idle is never overwritten.
        int32_t requested = kFadeRequested;
        if (fadeState.load() == kFadeRequested)
        {
            if (mTransition.mKind == Record::kNoTransition || mTransition.mState[slot] != Record::kSecondRuns)
                fadeState.compare_exchange_strong(requested, kFading);
            else
            {
                // The slot just got its new engine: the old one is silenced by the swap itself.
                fadeState.store(kFadeIdle);
                TakeSpareEngine(slot);
                if (slot == 0 && engineSlots >= 2)
                    for (uint32_t other = 1; other < kSlotCount; ++other)
                    {
                        mSlots[other].fadeState.store(kFadeIdle);
                        TakeSpareEngine(other);
                    }
            }
        }
        const int32_t state = fadeState.load();
        if (state == kFading && mTransition.mFadeKind[slot] == Record::kNoFade)
        {
            mTransition.mFadeRequest = 0;
            mTransition.mGain[slot] = 1.0f;
            mTransition.mFadeKind[slot] = Record::kFastFade;
        }
        else if (state == kFadeIdle)
            mTransition.mFadeKind[slot] = Record::kNoFade;
    }
}

void SlotEngineSwaps::AdvanceFades(int32_t inSamples) noexcept
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        std::atomic<int32_t>& fadeState = mSlots[slot].fadeState;
        int32_t& kind = mTransition.mFadeKind[slot];
        int32_t state = fadeState.load();
        // A slot outside a transition fades for a load's step whatever the kind, and stays silent
        // until the step has run: the end of its fade ends no transition.
        const bool loadFade =
            mTransition.mKind == Record::kNoTransition || mTransition.mState[slot] == Record::kCurrentRuns;
        // The load's end (idle) can land while the mixer runs, after this block's request pass:
        // restarting the fade then would leave the slot silent for good, as nobody waits on it.
        if (state == kFadeIdle && kind != Record::kNoFade && loadFade)
        {
            kind = Record::kNoFade;
            continue;
        }
        if (state != kFading && kind != Record::kNoFade && fadeState.compare_exchange_strong(state, kFading))
            state = kFading;
        if (state != kFading)
            continue;
        const float step = kind == Record::kFastFade ? mTransition.mFastStep : mTransition.mSlowStep;
        float& gain = mTransition.mGain[slot];
        gain = std::max(0.0f, gain - step * static_cast<float>(inSamples));
        if (gain > 0.0f)
            continue;
        if (int32_t fading = kFading; !fadeState.compare_exchange_strong(fading, kFadedOut))
        {
            kind = Record::kNoFade;
            continue;
        }
        if (loadFade)
            continue;
        if (slot == 0)
        {
            PlugInsManager& engines = *mController.GetPlugInsManager();
            HandOverPreProcessor(engines.GetSlots()[0].mHandler.get(), true);
            // The outgoing engine only under its swap guard: a thread holding it is placing the next
            // engine there or unloading this one, and the incoming engine has taken over from it.
            if (SlotLockWord lock = engines.GetSwapLock(0); lock.TryTakeOnAudioThread())
            {
                HandOverPreProcessor(engines.GetPendingSlots()[0].mHandler.get(), false);
                lock.ReleaseFromAudioThread();
            }
            mTransition.mFirstSlotFadeDone = true;
            mTransition.mState.fill(Record::kCurrentRuns);
            mTransition.mFadeKind.fill(Record::kNoFade);
            // A request that waited for this fade keeps its place: it swaps in a later block.
            if (mSlots[0].swapState.load() != kSwapRequested)
                for (SlotRecord& record : mSlots)
                    if (record.swapState.load() != kSwapRequested)
                        record.swapState.store(kSwapFinished);
        }
        else
        {
            mTransition.mState[slot] = Record::kCurrentRuns;
            kind = Record::kNoFade;
            if (mSlots[slot].swapState.load() != kSwapRequested && mSlots[0].swapState.load() != kSwapRequested)
                mSlots[slot].swapState.store(kSwapFinished);
        }
    }
    bool busy = false;
    for (const bool loading : mTransition.mLoading)
        if (loading)
        {
            busy = true;
            break;
        }
    mEngineBusy.store(busy);
}

bool SlotEngineSwaps::UnloadFinishedSwaps()
{
    bool running = false;
    const auto slots = std::min<size_t>(
        kSlotCount, mController.GetPlugInsManager() ? mController.GetPlugInsManager()->GetSlotCount() : 0);
    for (uint32_t slot = 0; slot < slots; ++slot)
    {
        std::atomic<int32_t>& swap = mSlots[slot].swapState;
        const int32_t state = swap.load();
        if (state == SlotRecord::kSwapFinished)
        {
            mController.GetPlugInsManager()->UnloadSlot(slot);
            swap.store(SlotRecord::kSwapIdle);
        }
        else if (state != SlotRecord::kSwapIdle)
        {
            running = true;
        }
    }
    return running;
}

void SlotEngineSwaps::WaitForSwaps(const std::array<bool, 3>& inSlots, const std::array<uint32_t, 3>& inInstruments)
{
    if (!mController.GetPlugInsManager())
        return;
    // A host that renders on the calling thread sends no block before this call ends, one that
    // stopped calling process (its transport idle) sends none either, and without a transition no
    // block runs the swap pass: the engines change places here, as when nothing processes, rather
    // than after half a second of waiting for a swap that cannot come.
    if (mController.AreHostBlocksComing() && !mController.IsOnLastProcessThread() &&
        mController.GetPlugInsManager()->GetTransitionKind() != Record::kNoTransition)
    {
        for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        {
            if (!inSlots[slot])
                continue;
            mSlots[slot].requestedInstrumentId = static_cast<int32_t>(inInstruments[slot]);
            mSlots[slot].swapState.store(SlotRecord::kSwapRequested);
        }
        mController.GetMessageListener().StartTimer(BaseControllerMessageListener::kEngineUnloadTimer);

        const auto waiting = [&]
        {
            for (uint32_t slot = 0; slot < kSlotCount; ++slot)
                if (inSlots[slot] && mSlots[slot].swapState.load() == SlotRecord::kSwapRequested)
                    return true;
            return false;
        };
        const auto start = std::chrono::steady_clock::now();
        while (waiting() && std::chrono::steady_clock::now() - start <= kSwapWaitLimit)
            std::this_thread::sleep_for(kWaitStep);
        if (waiting())
            VLOG("internal", CLog::kError, "Timeout before end of engine swap");
        // A swap still running is finished by the timer's ticks.
        if (!UnloadFinishedSwaps())
            mController.GetMessageListener().StopTimer(BaseControllerMessageListener::kEngineUnloadTimer);
        return;
    }

    // No block swaps the engines: the exchange happens here, under the slot's guards, since the host
    // may still play the slot's current engine. The prepared engine takes the slot (it waits behind
    // the guard's request until the load's step lets it run) and the one it replaces is handed back at
    // once; the spare record is not touched, so the slot always keeps an engine.
    const auto engineSlots = std::min<size_t>(kSlotCount, mController.GetPlugInsManager()->GetSlotCount());
    for (uint32_t slot = 0; slot < engineSlots; ++slot)
    {
        if (!inSlots[slot])
            continue;
        {
            const OtherThreadSlotLock processLock(mController.GetPlugInsManager()->GetProcessLock(slot));
            const OtherThreadSlotLock swapLock(mController.GetPlugInsManager()->GetSwapLock(slot));
            mController.GetPlugInsManager()->ExchangeWithNextEngine(slot);
            mController.GetPlugInsManager()->GetProcessLock(slot).SetRequest(true);
        }
        mController.GetPlugInsManager()->UnloadSlot(slot);
        mSlots[slot].previousInstrumentId = mSlots[slot].currentInstrumentId;
        mSlots[slot].currentInstrumentId = static_cast<int32_t>(inInstruments[slot]);
    }
}

} // namespace Velmora::WrapperLib
