#pragma once

#include "Params/ParamDescriptor.h"
#include "Params/ParamId.h"
#include "Params/ParamValue.h"
#include "VelmoraProcessor/EngineCacheCount.h"
#include "VelmoraProcessor/IParametersModifier.h"
#include "VelmoraProcessor/MultiPlugInHandler.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"
#include "VelmoraProcessor/ProcessorInstance.h"
#include "VelmoraProcessor/SlotLockWord.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace Velmora {
class DynamicLibrary;
class IPerformanceManager;
} // namespace Velmora

namespace Velmora::WrapperLib {

class ParameterDescriptors;
struct EngineUpdate;
struct ParamDescriptor;

// One engine parameter's value as the engine last reported it, for the controller.
struct EngineParameterState
{
    ParamId mTableIndex = 0; // bit 31 for an internal parameter
    uint32_t mEngineId = 0;
    ParamValue mValue;       // a float, or bytes: the kind never changes once built
    int32_t mValueCount = 0; // the engine's value count for it, 0 when it gives none
};

// The engine parameters a slot's engine reports back: those saved in the state, a preset or the
// preferences first, the others second; built for one processor.
struct SlotParameterState
{
    std::vector<EngineParameterState> mFirst;
    std::vector<EngineParameterState> mSecond;
    int32_t mProcessorId = -1;
};

// The engine host of one plug-in instance: one engine library and one pair of factories per
// processor of the contents file, the engines in the slots' records (current, second during a
// transition, prepared ahead), the engine cache with its collector, the slots' lock words, the
// binding of the slots' parameters to engine parameters and the engine parameter states.
//
// Threads: Init, LoadPlugInsFactories and destruction run on the message thread while nothing
// processes. Placement, binding, set-up and the cache operations may also come from the preset
// loader's thread and the host's set-up thread: they take the engine-host lock, one at a time.
// The audio thread never takes it: it takes the slots' lock words without waiting, and other
// threads take those by the other-thread rule (SlotLockWord). Engines are never destroyed on the
// audio thread: those given up go to the cache or to the collector thread "PluginGC".
//
// Destruction releases every engine before any factory, and every factory before its library.
class PlugInsManager
{
public:
    class PluginCache;
    static constexpr size_t kMaxSlots = 3;

    // The instrument key of the main processor's engines.
    static constexpr uint32_t kMainInstrumentKey = 13;
    // Engines made for this key read the base information record only.
    static constexpr uint32_t kBaseInfoOnlyInstrumentKey = 16;

    explicit PlugInsManager(const ProcessorDescriptors& inDescriptors = ProcessorDescriptors::GetInstance());
    ~PlugInsManager();
    PlugInsManager(const PlugInsManager&) = delete;
    PlugInsManager& operator=(const PlugInsManager&) = delete;

    // Keeps both (neither is owned), empties the slots (1 for a single processor, else 3) and
    // checks the processor descriptors: false, logged, for a bad or duplicated one.
    bool Init(IParametersModifier* inController, IPerformanceManager* inPerformanceManager);
    // Loads every engine library and its factories, places the main processor's engine in slot 0
    // and fills the engine cache. False when a library failed (the others still load) or the main
    // engine could not be placed. A second call changes nothing.
    bool LoadPlugInsFactories();

    // --- engine cache ---------------------------------------------------------------------------

    // The edit controller's copy of the slot's engine-cache declaration. Run InitEngineCache after.
    void SetCacheSettings(EngineCacheCounts inCounts, uint32_t inMaxCount, int32_t inTransitionKind,
                          bool inWaitForAsyncLoad);
    // Trims the cache to its settings and makes the engines it should keep ready, four at a time
    // on a pool of four threads; returns when they are made.
    void InitEngineCache();
    // Takes an engine a slot gave up: into the cache (true), or to the collector (false). The main
    // processor's engines are always cached.
    bool AddToCacheOrDestroy(ProcessorInstance&& ioRecord);
    // Gives the oldest cached engine whose processor has more instances than it keeps ready to the
    // collector; false when none may go.
    bool EvictOneFromCache();
    // The processor's engines in the slot records (with or without an engine) and in the cache.
    size_t CountInstances(int32_t inProcessorId) const;
    size_t GetCachedCount(int32_t inProcessorId) const;
    size_t GetCacheSize() const;
    uint32_t GetCacheMaxCount() const;
    EngineCacheCounts GetCacheDeclarations() const;
    std::thread::id GetCollectorThreadId() const;

    // --- placement and set-up -------------------------------------------------------------------

    // Puts an engine of the processor (-1: none) into the record: kept when the record holds one
    // already, else taken from the cache, else made. Engines of instrument key 16 read the base
    // information only. False (logged) when that fails; never throws.
    bool PutProcessorInstanceInSlot(ProcessorInstance& ioRecord, int32_t inProcessorId, uint32_t inInstrumentKey);
    // Always makes a fresh engine into the record, and sets it up.
    bool CreateProcessorInstance(ProcessorInstance& ioRecord, int32_t inProcessorId, uint32_t inInstrumentKey,
                                 bool inBaseInfoOnly);
    // Passes the manager's sample rate and fixed host block size to the record's engine when they
    // changed since it last got them.
    bool SetUpPluginSlot(ProcessorInstance& ioRecord);
    // The host's set-up: stored, passed to every engine that needs it, and every engine reset.
    bool SetUpProcessing(float inSampleRate, std::optional<int32_t> inHostBlockSize);
    // The packet for the slot's current engine; false without one.
    bool ScaleValueForSlot(uint32_t inSlot, const ParamDescriptor& inDesc, Processor::ParameterPacket& outPacket,
                           float inValue) const;

    // --- parameter binding ----------------------------------------------------------------------

    // Once per engine: binds every parameter of the slot's instrument to the record's engine and
    // sends it its current value. True when every parameter bound.
    bool BindSlotParameters(ProcessorInstance& ioRecord, const SlotContext& inSlot);
    // Binds one parameter: inId is its plug-in-wide identifier, inLocalId its table index.
    bool InitBindingParamId(ProcessorInstance& ioRecord, ParamId inId, uint32_t inSlot, ParamId inLocalId,
                            const ParamDescriptor& inDesc, ParameterDescriptors& ioDescriptors,
                            const SlotContext& inSlotContext);
    // A parameter the engine does not know: reserved ones are switched off (true), others reported.
    bool ReportMissingEngineParam(ParameterDescriptors& ioDescriptors, ParamId inLocalId, const ParamDescriptor& inDesc,
                                  const PlugInHandler& inSearched);

    // --- slot locks and transitions -------------------------------------------------------------

    // Per slot: the process lock guards mSlots[s] and its engine, the swap lock mPendingSlots[s].
    SlotLockWord GetProcessLock(uint32_t inSlot) noexcept
    {
        return {mProcessLock[inSlot], mProcessLockRequest[inSlot]};
    }
    SlotLockWord GetSwapLock(uint32_t inSlot) noexcept { return {mSwapLock[inSlot], mSwapLockRequest[inSlot]}; }
    // A load's engine for the slot's coming swap, placed in the second record under the slot's swap
    // lock as PutProcessorInstanceInSlot places it: the record may still hold the outgoing engine of
    // the last swap, and the unload of that swap, once it finishes, must not take the new one. Any
    // thread but the audio thread.
    bool PlaceNextEngine(uint32_t inSlot, int32_t inProcessorId, uint32_t inInstrumentKey);
    // A swap: the slot's current and second records change places, the placed engine becomes the
    // current one and the second record holds the one it replaced. The caller holds the slot's
    // swap lock (and, on another thread than the audio thread, its process lock).
    void ExchangeWithNextEngine(uint32_t inSlot) noexcept
    {
        std::swap(mSlots[inSlot], mPendingSlots[inSlot]);
        mNextEnginePlaced[inSlot] = false;
    }
    // Takes the slot's second engine out, to the cache or the collector, under the slot's swap
    // lock, unless a load placed it there and no swap has taken it in yet. Any thread but the audio
    // thread.
    void UnloadSlot(uint32_t inSlot);
    // The handler of mSlots[s], read without a lock; null (logged) for a slot out of range.
    PlugInHandler* GetSlotHandler(uint32_t inSlot) const;

    // --- bulk update and engine parameter states ------------------------------------------------

    // Brings the slot's engine up to the slot's parameters at once (a preset's set, or the state's):
    // "PresetLoading" around it, an all-sounds-off pulse (unless inStopSounds is false: a restored
    // state leaves the notes the host holds sounding), the binding of a new engine, the states
    // rebuilt for a new processor, every value, a reset and one offline processing call. Message
    // thread; the engine is called under the slot's process lock, which the caller may already hold
    // (inCallerHoldsProcessLock). True when the binding succeeded.
    bool ApplyParametersToSlot(ProcessorInstance& ioRecord, bool inPresetSet, const SlotContext& inSlot,
                               const std::function<void()>& inCallback = {}, bool inCallerHoldsProcessLock = false,
                               bool inStopSounds = true);
    // The same update written down for another thread to run (EngineUpdate::Run, under the slot's
    // process lock): for a record whose engine is bound and whose states are built; null for any
    // other, which only the bulk update above brings up to date. Message thread.
    std::unique_ptr<EngineUpdate> PrepareEngineUpdate(ProcessorInstance& ioRecord, bool inPresetSet,
                                                      const SlotContext& inSlot, bool inStopSounds);
    // Reads the entry's current value from the record's engine into the entry, without allocating.
    static void ReadEngineParameter(bool inPreProcessorOnly, ProcessorInstance& ioRecord,
                                    EngineParameterState& ioEntry) noexcept;
    // Audio thread, after the slot's engine ran: refreshes the slot's written states from the
    // engine unless the message thread holds them (then false: try again next block).
    bool RefreshSlotParameterStates(uint32_t inSlot) noexcept;
    // Message thread: the read states, exchanged with the written ones when a refresh came since.
    const std::vector<SlotParameterState>& PublishSlotParameterStates();
    const std::vector<SlotParameterState>& GetWrittenStates() const noexcept { return mWrittenStates; }
    // Message thread: forgets the slot's engine parameter states (both sets), so that the next bulk
    // update rebuilds them for whatever engine the slot then holds.
    void ClearSlotParameterStates(uint32_t inSlot) noexcept;
    bool IsStateSwapPending() const noexcept { return mStateSwapPending.load(std::memory_order_acquire); }
    // 0 free, 1 held by a rebuild or a refresh, 2 by the publication.
    std::atomic<int32_t>& GetStateLock(uint32_t inSlot) noexcept { return mStateLocks[inSlot]; }

    // --- state ----------------------------------------------------------------------------------

    size_t GetSlotCount() const noexcept { return mSlots.size(); }
    // Not 0: the slots' engines are to be placed again by the next instrument switch (slot 0's as
    // well). Any thread.
    int32_t GetStateWord() const noexcept { return mStateWord.load(std::memory_order_acquire); }
    void SetStateWord(int32_t inValue) noexcept { mStateWord.store(inValue, std::memory_order_release); }
    // The records: current engines, second engines during a transition, engines prepared ahead.
    std::vector<ProcessorInstance>& GetSlots() noexcept { return mSlots; }
    std::vector<ProcessorInstance>& GetPendingSlots() noexcept { return mPendingSlots; }
    std::vector<ProcessorInstance>& GetPreloadedSlots() noexcept { return mPreloadedSlots; }

    bool AreFactoriesLoaded() const noexcept { return mFactoriesLoaded; }
    int32_t GetTransitionKind() const noexcept { return mTransitionKind.load(std::memory_order_relaxed); }
    bool GetWaitForAsyncLoad() const noexcept { return mWaitForAsyncLoad.load(std::memory_order_relaxed); }
    // The remote console switches smooth transitions on and off without touching the cache.
    void SetTransitionSettings(int32_t inKind, bool inWaitForAsyncLoad) noexcept
    {
        mTransitionKind.store(inKind, std::memory_order_relaxed);
        mWaitForAsyncLoad.store(inWaitForAsyncLoad, std::memory_order_relaxed);
    }
    float GetSampleRate() const noexcept { return mSampleRate; }
    std::optional<int32_t> GetHostBlockSize() const noexcept { return mHostBlockSize; }
    PrePlugInHandler* GetPreProcessorHandler() const noexcept { return mPreProcessorHandler->mHandler.get(); }
    // The key an engine of the processor is made with: 13 for the main processor, else the key of
    // the first component of its library path the instrument table knows; 0 when none does.
    uint32_t GetProcessorInstrumentKey(int32_t inProcessorId) const;

private:
    // The Locked forms expect the engine-host lock held by the caller.
    bool PutProcessorInstanceInSlotLocked(ProcessorInstance& ioRecord, int32_t inProcessorId, uint32_t inInstrumentKey);
    bool AddToCacheOrDestroyLocked(ProcessorInstance&& ioRecord);
    bool EvictOneFromCacheLocked();
    // Moves a cached engine of the processor into the record; false when none is cached.
    bool TakeFromCacheLocked(ProcessorInstance& ioRecord, int32_t inProcessorId);
    void InitEngineCacheLocked();
    bool BindSlotParametersLocked(ProcessorInstance& ioRecord, const SlotContext& inSlot);
    // Without the lock: also run by the cache's creation tasks, while the filling holds it.
    bool MakeProcessorInstance(ProcessorInstance& ioRecord, int32_t inProcessorId, uint32_t inInstrumentKey,
                               bool inBaseInfoOnly);
    bool SetUpRecord(ProcessorInstance& ioRecord);
    size_t CountEnginesAlive() const;
    size_t CountInstancesLocked(int32_t inProcessorId) const;
    size_t CountActiveEngines() const;
    // The processor's declaration, made {0, 4} when it has none.
    EngineCacheCount& DeclarationOf(int32_t inProcessorId);
    int32_t MainProcessorId() const;
    // Takes every slot's state lock (0 -> inValue), yielding between tries; and gives them back.
    void LockAllStates(int32_t inValue) noexcept;
    void UnlockAllStates() noexcept;
    void RebuildSlotParameterStates(const ProcessorInstance& ioRecord, const SlotContext& inSlot,
                                    const ParameterDescriptors& inDescriptors);
    // The bulk update's pieces: "PresetLoading" bound for the handler's engine (none when the slot
    // or the engine has none), the all-sounds-off parameter bound (outBound false when its binding
    // failed; with outNeedsBinding, nothing is bound and it tells whether the binding is still to
    // be made), and the values of the chosen set with the polyphony limiter's pairs.
    std::optional<ParamDescriptor> BindPresetLoading(PlugInHandler& inHandler, const SlotContext& inSlot);
    const ParamDescriptor* BindAllSoundsOff(PlugInHandler& inHandler, const SlotContext& inSlot, bool& outBound,
                                            bool* outNeedsBinding = nullptr);
    void CollectSlotValues(const ProcessorInstance& inRecord, bool inPresetSet, const SlotContext& inSlot,
                           EngineUpdate& ioUpdate) const;
    // Destroys every engine made from the processor's factories, then the factories, so that its
    // library can close.
    void ReleaseProcessorLocked(int32_t inProcessorId);
    bool LoadProcessorLibrary(const ProcessorDescriptor& inDescriptor);

    const ProcessorDescriptors& mDescriptors;
    // Declared first: it outlives everything it guards.
    mutable std::mutex mMutex;

    IParametersModifier* mParametersModifier = nullptr;
    IPerformanceManager* mPerformanceManager = nullptr;
    float mSampleRate = 44100.0f;
    std::optional<int32_t> mHostBlockSize;
    bool mFactoriesLoaded = false;
    // Read by the controller's process call.
    std::atomic<int32_t> mTransitionKind{0};
    std::atomic<bool> mWaitForAsyncLoad{false};
    std::atomic<int32_t> mStateWord{0};
    // Members below are destroyed before those above: engines first, then the shared
    // pre-processor, then the factories, the libraries last.
    std::vector<std::unique_ptr<DynamicLibrary>> mLibraries;        // by processor id
    std::map<int32_t, PlugInHandler::FactoryPair> mPlugInFactories; // by processor id
    std::unique_ptr<SharedPreProcessor> mPreProcessorHandler = std::make_unique<SharedPreProcessor>();
    std::vector<ProcessorInstance> mSlots;
    std::vector<ProcessorInstance> mPendingSlots;
    std::vector<ProcessorInstance> mPreloadedSlots;
    std::unique_ptr<PluginCache> mCache;
    EngineCacheCounts mCacheDeclarations;
    uint32_t mCacheMaxCount = 0;

    std::array<std::atomic<int32_t>, kMaxSlots> mStateLocks{};
    std::atomic<bool> mStateSwapPending{false};
    std::vector<SlotParameterState> mWrittenStates;
    std::vector<SlotParameterState> mReadStates;

    // Per slot: the word that guards the record in mSlots and the one that guards the record in
    // mPendingSlots, each with the flag another thread raises while it wants the word.
    std::array<std::atomic<int32_t>, kMaxSlots> mProcessLock{};
    std::array<std::atomic<bool>, kMaxSlots> mProcessLockRequest{};
    std::array<std::atomic<int32_t>, kMaxSlots> mSwapLock{};
    std::array<std::atomic<bool>, kMaxSlots> mSwapLockRequest{};
    // Per slot, under its swap lock: the second record holds an engine a load placed for its swap.
    std::array<bool, kMaxSlots> mNextEnginePlaced{};
};

} // namespace Velmora::WrapperLib
