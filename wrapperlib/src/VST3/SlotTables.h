#pragma once

#include "Params/InternalParam.h"
#include "Params/ParamListenerRegistry.h"
#include "Params/Preferences.h"
#include "Params/RelaxedAtomic.h"
#include "VST3/HostParameterList.h"
#include "VST3/VstParam.h"
#include "VelmoraProcessor/IParametersModifier.h"
#include "VelmoraProcessor/PolyLimiter.h"
#include "actions/SlotActions.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

// One part of a multi-part instrument and its parameters. The controller keeps three twice: the
// live set, and the loading set that a preset load fills on the loader's thread.
struct SlotRecord
{
    // 0: the slot has no instrument. The bridge reads it on the audio thread.
    RelaxedAtomic<uint32_t> instrumentId = 0;
    // The name under which the GUI knows the slot's instrument.
    std::string mInstrumentUI;
    // Indexed by the identifier's table index; a deque never moves its elements, so the
    // listeners' references stay valid while parameters are added.
    std::deque<InternalParam> mInternalParameters;
    // Host-visible parameters of slots 1 and 2; slot 0's are the controller's host parameter lists.
    std::vector<Steinberg::IPtr<VstParam>> mHostParameters;
    // What the slot's actions file built.
    SlotActions mActions;
    // Left in the loading record by a load that gives the part an instrument, for the table exchange:
    // the instrument whose actions are built once the loaded tables are live (empty: the part keeps
    // none). Unset, the exchange leaves the actions as they are.
    std::optional<std::string> mActionsAtExchange;
    // Null until the slot's voice budget is set up.
    std::unique_ptr<PolyLimiter> mPolyLimiter;
    Preferences mPreferences;
    // Set from any thread by the controller's event entry.
    std::atomic<bool> mRefreshPending{false};
    bool engineChangePending = false;
    bool mMappingExchangePending = false;
    // Set while the slot's editor, view or preset browser is being built.
    bool mBusy = false;
    // Slots 1 and 2: the MIDI configuration of the slot's instrument and the file it came from.
    std::unique_ptr<JuceVelmoraLib::MidiConfigManager> mMidiConfig;
    std::string mMidiConfigFile;
    bool mMidiConfigIsUsers = false;
    // Engine swaps: fade 0 idle, 1 requested, 2 fading, 3 silent; swap 0 idle, 1 requested,
    // 2 swapped, 3 finished.
    static constexpr int32_t kSwapIdle = 0;
    static constexpr int32_t kSwapRequested = 1;
    static constexpr int32_t kSwapped = 2;
    static constexpr int32_t kSwapFinished = 3;
    static constexpr int32_t kFadeIdle = 0;
    static constexpr int32_t kFadeRequested = 1;
    static constexpr int32_t kFading = 2;
    static constexpr int32_t kFadedOut = 3;
    std::atomic<int32_t> fadeState{0};
    std::atomic<int32_t> swapState{0};
    int32_t previousInstrumentId = 0;
    int32_t currentInstrumentId = 0;
    int32_t requestedInstrumentId = 0;
};

// Tables that the audio thread reads without a lock while another thread may exchange or rebuild
// them (the live internal parameters): a change waits, a few instructions' time, for the reads under
// way to end, and a read that meets a change finds nothing.
class AudioReadGuard
{
public:
    // Audio thread: runs the read unless a change is under way; false when it did not run.
    template <class Read> bool TryRead(Read&& inRead) const noexcept
    {
        // Counted before the check: a change that begins after it waits for this read.
        mReaders.fetch_add(1);
        const bool free = !mChanging.load();
        if (free)
            inRead();
        mReaders.fetch_sub(1, std::memory_order_release);
        return free;
    }

    // Any other thread, one at a time: the tables may change for the scope's life.
    class Change
    {
    public:
        explicit Change(AudioReadGuard& ioGuard) noexcept;
        ~Change() { mGuard.mChanging.store(false, std::memory_order_release); }
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        AudioReadGuard& mGuard;
    };

private:
    mutable std::atomic<int32_t> mReaders{0};
    std::atomic<bool> mChanging{false};
};

// A parameter look-up's view of one slot of one table set, built on the stack; it owns nothing.
struct SlotData
{
    SlotRecord* mSlot = nullptr;
    // Slot 0's host parameters of the live set, or of the loading set.
    HostParameterList* mVstParameters = nullptr;
    ParamListenerRegistry* mRegistry = nullptr;
    uint32_t mSlotId = 0;
    // 0 live, 1 loading.
    uint8_t mTableSet = 0;
    // The live set's: its rebuild waits for the audio thread's reads.
    AudioReadGuard* mAudioReads = nullptr;
};

// The controller's parameter tables: each slot's live and loading records, slot 0's host
// parameters of both sets, the guard of the audio thread's reads of the live internal parameters and
// the slot-context tables the bridge is handed. The records are reached directly: the audio thread
// reads Live() under AudioReads(), with nothing on its way that could throw.
class SlotTables
{
public:
    static constexpr uint32_t kSlotCount = 3;
    using Records = std::array<SlotRecord, kSlotCount>;

    SlotTables() = default;
    SlotTables(const SlotTables&) = delete;
    SlotTables& operator=(const SlotTables&) = delete;

    Records& Live() noexcept { return mLive; }
    const Records& Live() const noexcept { return mLive; }
    Records& Loading() noexcept { return mLoading; }
    const Records& Loading() const noexcept { return mLoading; }
    // Slot 0's host-visible parameters of the live set and of the loading set.
    HostParameterList& LiveHostParameters() noexcept { return mLiveHostParameters; }
    const HostParameterList& LiveHostParameters() const noexcept { return mLiveHostParameters; }
    HostParameterList& LoadingHostParameters() noexcept { return *mLoadingHostParameters; }
    HostParameterList& HostParameters(uint8_t inTableSet) noexcept
    {
        return inTableSet == 0 ? mLiveHostParameters : *mLoadingHostParameters;
    }
    // The audio thread's reads of the live internal parameters.
    AudioReadGuard& AudioReads() noexcept { return mAudioReads; }
    const AudioReadGuard& AudioReads() const noexcept { return mAudioReads; }

    // Table set 0 is the live one, any other the loading one. std::out_of_range for a slot above 2.
    SlotRecord& Record(uint32_t inSlot, uint8_t inTableSet);
    // A look-up's view of the slot in the set; the live set's carries the audio read guard.
    SlotData View(uint32_t inSlot, uint8_t inTableSet, ParamListenerRegistry* inRegistry);
    // The slot's parameters for the bridge: its internal ones and its host ones (slot 0's from the
    // set's host list). The tables stay valid until the slot's next context.
    SlotContext Context(uint32_t inSlot, uint8_t inTableSet);
    // The instrument and the internal parameters change places under the audio read guard, then the
    // host parameters of slots 1 and 2.
    void ExchangeParameterTables(uint32_t inSlot);

private:
    // Declared first: destroyed after the records that may still hold one of them.
    HostParameterList mLiveHostParameters;
    std::unique_ptr<HostParameterList> mLoadingHostParameters = std::make_unique<HostParameterList>();
    Records mLive;
    Records mLoading;
    AudioReadGuard mAudioReads;
    // The slot-context tables Context hands out.
    struct ContextTables
    {
        std::vector<ParamInterface*> mInternal;
        std::vector<ParamInterface*> mHost;
    };
    std::array<ContextTables, kSlotCount> mContextTables;
};

} // namespace Velmora::WrapperLib
