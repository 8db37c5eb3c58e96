#pragma once

#include "Params/ParamId.h"
#include "VelmoraProcessor/IParametersModifier.h"
#include "VelmoraProcessor/MultiPlugInHandler.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"
#include "VelmoraProcessor/ProcessorInstance.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Velmora
{
class DynamicLibrary;
class IPerformanceManager;
} // namespace Velmora

namespace Velmora::WrapperLib
{

class ParameterDescriptors;
struct ParamDescriptor;

// The engine host of one plug-in instance: one engine library and one pair of factories per
// processor of the contents file, the engines in the slots' records (current, second during a
// transition, prepared ahead), and the binding of the slots' parameters to engine parameters.
//
// Threads: Init, LoadPlugInsFactories and destruction run on the message thread while nothing
// processes. Placement, binding, set-up and the cache operations may also come from the preset
// loader's thread and the host's set-up thread: they take the engine-host lock, one at a time.
// The audio thread never takes it.
//
// Destruction releases every engine before any factory, and every factory before its library.
class PlugInsManager
{
public:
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

    // Trims the cache to its settings and makes the engines it should keep ready.
    void InitEngineCache();
    // Takes an engine a slot gave up: into the cache (true), or destroyed (false).
    bool AddToCacheOrDestroy(ProcessorInstance&& ioRecord);
    // Removes one cached engine that may go; false when none may.
    bool EvictOneFromCache();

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

    // --- state ----------------------------------------------------------------------------------

    size_t GetSlotCount() const noexcept { return mSlots.size(); }
    // The records: current engines, second engines during a transition, engines prepared ahead.
    std::vector<ProcessorInstance>& GetSlots() noexcept { return mSlots; }
    std::vector<ProcessorInstance>& GetPendingSlots() noexcept { return mPendingSlots; }
    std::vector<ProcessorInstance>& GetPreloadedSlots() noexcept { return mPreloadedSlots; }

    bool AreFactoriesLoaded() const noexcept { return mFactoriesLoaded; }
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
    int32_t mTransitionKind = 0;
    bool mWaitForAsyncLoad = false;
    // Members below are destroyed before those above: engines first, then the shared
    // pre-processor, then the factories, the libraries last.
    std::vector<std::unique_ptr<DynamicLibrary>> mLibraries;        // by processor id
    std::map<int32_t, PlugInHandler::FactoryPair> mPlugInFactories; // by processor id
    std::unique_ptr<SharedPreProcessor> mPreProcessorHandler = std::make_unique<SharedPreProcessor>();
    std::vector<ProcessorInstance> mSlots;
    std::vector<ProcessorInstance> mPendingSlots;
    std::vector<ProcessorInstance> mPreloadedSlots;
    uint32_t mCacheMaxCount = 0;
};

} // namespace Velmora::WrapperLib
