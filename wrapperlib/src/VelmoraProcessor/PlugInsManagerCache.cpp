// The engine cache: engines made ahead on a pool of four threads, engines given up by the slots,
// trimming and eviction; and the unloading of a slot's second engine.

#include "VelmoraProcessor/PlugInsManager.h"

#include "VelmoraProcessor/PluginCache.h"
#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/stlutils/utils.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <deque>
#include <exception>

namespace Velmora::WrapperLib {

namespace {
constexpr size_t kCacheThreads = 4;
} // namespace

void PlugInsManager::SetCacheSettings(EngineCacheCounts inCounts, uint32_t inMaxCount, int32_t inTransitionKind,
                                      bool inWaitForAsyncLoad)
{
    std::lock_guard lock(mMutex);
    mCacheDeclarations = std::move(inCounts);
    mCacheMaxCount = inMaxCount;
    mTransitionKind.store(inTransitionKind, std::memory_order_relaxed);
    mWaitForAsyncLoad.store(inWaitForAsyncLoad, std::memory_order_relaxed);
}

// --- counts --------------------------------------------------------------------------------------

size_t PlugInsManager::CountInstances(int32_t inProcessorId) const
{
    std::lock_guard lock(mMutex);
    return CountInstancesLocked(inProcessorId);
}

size_t PlugInsManager::CountInstancesLocked(int32_t inProcessorId) const
{
    size_t count = mCache->Count(inProcessorId);
    for (const std::vector<ProcessorInstance>* records : {&mSlots, &mPendingSlots, &mPreloadedSlots})
        count += static_cast<size_t>(std::count_if(records->begin(), records->end(),
                                                   [inProcessorId](const ProcessorInstance& inRecord)
                                                   { return inRecord.mProcessorId == inProcessorId; }));
    return count;
}

size_t PlugInsManager::CountEnginesAlive() const
{
    size_t alive = mCache->Size();
    for (const std::vector<ProcessorInstance>* records : {&mSlots, &mPendingSlots, &mPreloadedSlots})
        alive += static_cast<size_t>(std::count_if(
            records->begin(), records->end(), [](const ProcessorInstance& inRecord) { return inRecord.HasEngine(); }));
    return alive;
}

size_t PlugInsManager::CountActiveEngines() const
{
    return static_cast<size_t>(std::count_if(mSlots.begin(), mSlots.end(),
                                             [](const ProcessorInstance& inRecord) { return inRecord.HasEngine(); }));
}

size_t PlugInsManager::GetCachedCount(int32_t inProcessorId) const
{
    std::lock_guard lock(mMutex);
    return mCache->Count(inProcessorId);
}

size_t PlugInsManager::GetCacheSize() const
{
    std::lock_guard lock(mMutex);
    return mCache->Size();
}

uint32_t PlugInsManager::GetCacheMaxCount() const
{
    std::lock_guard lock(mMutex);
    return mCacheMaxCount;
}

EngineCacheCounts PlugInsManager::GetCacheDeclarations() const
{
    std::lock_guard lock(mMutex);
    return mCacheDeclarations;
}

std::thread::id PlugInsManager::GetCollectorThreadId() const
{
    return mCache->GetCollector().GetThreadId();
}

EngineCacheCount& PlugInsManager::DeclarationOf(int32_t inProcessorId)
{
    return mCacheDeclarations.try_emplace(inProcessorId).first->second;
}

int32_t PlugInsManager::MainProcessorId() const
{
    return mDescriptors.GetMainProcessor().mProcessorId;
}

// --- filling and trimming ------------------------------------------------------------------------

void PlugInsManager::InitEngineCache()
{
    std::lock_guard lock(mMutex);
    InitEngineCacheLocked();
}

void PlugInsManager::InitEngineCacheLocked()
{
    if (mCacheMaxCount == 0)
    {
        mCache->Clear();
        return;
    }
    mCache->Reserve(mCacheMaxCount);

    auto& engines = mCache->GetEngines();
    for (auto& [processorId, declaration] : mCacheDeclarations)
    {
        declaration.mMinCount = std::min(declaration.mMinCount, declaration.mMaxCount);
        const auto active = static_cast<size_t>(std::count_if(mSlots.begin(), mSlots.end(),
                                                              [id = processorId](const ProcessorInstance& inRecord)
                                                              { return inRecord.mProcessorId == id; }));
        while (active + mCache->Count(processorId) > declaration.mMaxCount && mCache->Count(processorId) > 0)
            mCache->Erase(engines.find(processorId));
    }
    while (mCache->Size() > 0 && mCache->Size() + CountActiveEngines() > mCacheMaxCount)
        mCache->Erase(engines.begin());

    VLOG("init", CLog::kNotice, "Initializing audio engine cache...");

    // Records are made here and filled by the tasks, each its own; the cache itself is only touched
    // once every task is done.
    struct Creation
    {
        int32_t mProcessorId;
        uint32_t mInstrumentKey;
        std::string mInstanceName;
        ProcessorInstance mRecord;
        bool mMade = false;
    };
    std::deque<Creation> creations;
    size_t created = mCache->Size();
    const size_t active = CountActiveEngines();
    const std::vector<ProcessorDescriptor> descriptors = mDescriptors.GetDescriptors();
    for (const auto& [processorId, declaration] : mCacheDeclarations)
    {
        const size_t instances = CountInstancesLocked(processorId);
        const size_t need = declaration.mMinCount > instances ? declaration.mMinCount - instances : 0;
        const size_t used = created + active;
        const size_t room = mCacheMaxCount > used ? mCacheMaxCount - used : 0;
        const size_t count = std::min(need, room);
        const uint32_t key = GetProcessorInstrumentKey(processorId);
        const std::string name = processorId >= 0 && static_cast<size_t>(processorId) < descriptors.size()
                                     ? descriptors[static_cast<size_t>(processorId)].mProcessorInstanceName
                                     : std::string();
        for (size_t i = 0; i < count; ++i)
            creations.push_back(Creation{processorId, key, name, {}, false});
        created += count;
    }
    CTiming timing("Create " + std::to_string(creations.size()) + " engines in cache", "timing", CLog::kNotice, true);
    if (creations.empty())
        return; // no thread is started for nothing
    {
        boost::asio::thread_pool pool(kCacheThreads);
        for (Creation& creation : creations)
            boost::asio::post(pool,
                              [this, &creation]
                              {
                                  SetCurrentThreadName("EngineCache");
                                  try
                                  {
                                      creation.mMade = MakeProcessorInstance(creation.mRecord, creation.mProcessorId,
                                                                             creation.mInstrumentKey, false);
                                  }
                                  catch (...)
                                  {
                                      creation.mMade = false;
                                  }
                                  if (!creation.mMade)
                                      CLog::GetInstance().LogConcat("init", CLog::kError,
                                                                    "Failed to create processor for ",
                                                                    creation.mInstanceName);
                              });
        pool.join();
    }
    // An engine that failed to initialise is not kept: a slot would take it from the cache.
    for (Creation& creation : creations)
        if (creation.mMade)
            mCache->Insert(std::move(creation.mRecord));
}

// --- engines given up and taken ------------------------------------------------------------------

bool PlugInsManager::AddToCacheOrDestroy(ProcessorInstance&& ioRecord)
{
    std::lock_guard lock(mMutex);
    return AddToCacheOrDestroyLocked(std::move(ioRecord));
}

bool PlugInsManager::AddToCacheOrDestroyLocked(ProcessorInstance&& ioRecord)
{
    ProcessorInstance record(std::move(ioRecord));
    CTiming timing(std::string("AddToCacheOrDestroy ") + (record.HasEngine() ? record.mHandler->GetName() : "Unknown"),
                   "timing", CLog::kNotice, true);
    // A record without an engine has nothing to keep: cached, a slot would take it as an engine.
    if (!record.HasEngine())
        return false;
    // Nor does an engine that never initialised: a slot would take it and play nothing.
    if (!record.mHandler->IsInitialised())
    {
        mCache->GetCollector().Add(std::move(record));
        return false;
    }

    const size_t alive = CountEnginesAlive();
    const int32_t processorId = record.mProcessorId;
    const bool isMain = processorId == MainProcessorId();
    if (!isMain && (mCacheMaxCount == 0 || CountInstancesLocked(processorId) >= DeclarationOf(processorId).mMaxCount))
    {
        mCache->GetCollector().Add(std::move(record));
        return false;
    }
    if (alive >= mCacheMaxCount && !EvictOneFromCacheLocked() && !isMain)
    {
        mCache->GetCollector().Add(std::move(record));
        return false;
    }
    mCache->Insert(std::move(record));
    return true;
}

bool PlugInsManager::EvictOneFromCache()
{
    std::lock_guard lock(mMutex);
    return EvictOneFromCacheLocked();
}

bool PlugInsManager::EvictOneFromCacheLocked()
{
    for (const ProcessorInstance* record : mCache->GetAgeList())
    {
        const int32_t processorId = record->mProcessorId;
        if (CountInstancesLocked(processorId) > DeclarationOf(processorId).mMinCount)
        {
            mCache->Erase(mCache->Locate(record));
            return true;
        }
    }
    return false;
}

bool PlugInsManager::TakeFromCacheLocked(ProcessorInstance& ioRecord, int32_t inProcessorId)
{
    return mCache->Take(inProcessorId, ioRecord);
}

// --- slots ---------------------------------------------------------------------------------------

void PlugInsManager::UnloadSlot(uint32_t inSlot)
{
    if (inSlot >= mPendingSlots.size())
    {
        VLOG("process", CLog::kError, "invalid processor slot id");
        return;
    }
    // Given back on every path, an exception included.
    OtherThreadSlotLock swapLock(GetSwapLock(inSlot));
    // A swap that finished before the next load's swap came: the load's engine waits for it.
    if (mNextEnginePlaced[inSlot])
        return;
    ProcessorInstance second(std::move(mPendingSlots[inSlot]));
    if (second.HasEngine())
        AddToCacheOrDestroy(std::move(second));
}

PlugInHandler* PlugInsManager::GetSlotHandler(uint32_t inSlot) const
{
    if (inSlot >= mSlots.size())
    {
        VLOG("process", CLog::kError, "invalid processor slot id");
        return nullptr;
    }
    return mSlots[inSlot].mHandler.get();
}

} // namespace Velmora::WrapperLib
