#include "VelmoraProcessor/PluginCache.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"

#include <algorithm>
#include <exception>

namespace Velmora::WrapperLib {

namespace {

constexpr size_t kRetiredRoom = 10;

// Ends the engine before the record goes, so that what a foreign engine throws from Terminate is
// caught here instead of leaving a destructor. Only the record's own engine: a shared
// pre-processor stays.
void DestroyEngine(ProcessorInstance& ioRecord) noexcept
{
    try
    {
        if (ioRecord.mHandler != nullptr && ioRecord.mHandler->IsInitialised())
            ioRecord.mHandler->PlugInHandler::Terminate();
    }
    catch (const std::exception& inError)
    {
        CLog::GetInstance().LogConcat("internal", CLog::kError, "Engine terminate failed: ", inError.what());
    }
    catch (...)
    {
        CLog::GetInstance().LogConcat("internal", CLog::kError, "Engine terminate failed");
    }
    ioRecord.Clear();
}

} // namespace

// --- collector -----------------------------------------------------------------------------------

PlugInsManager::PluginCache::PluginGC::PluginGC()
{
    mRetired.reserve(kRetiredRoom);
}

PlugInsManager::PluginCache::PluginGC::~PluginGC()
{
    Stop();
    DestroyRetired();
}

void PlugInsManager::PluginCache::PluginGC::Flush()
{
    Stop();
    DestroyRetired();
    Start("PluginGC");
}

void PlugInsManager::PluginCache::PluginGC::DestroyRetired()
{
    std::vector<ProcessorInstance> batch;
    batch.reserve(kRetiredRoom); // becomes the list's room
    {
        std::lock_guard lock(mRetiredMutex);
        batch.swap(mRetired);
    }
    while (!batch.empty())
    {
        DestroyEngine(batch.back());
        batch.pop_back();
    }
}

void PlugInsManager::PluginCache::PluginGC::Add(ProcessorInstance&& ioRecord)
{
    {
        std::lock_guard lock(mRetiredMutex);
        mRetired.push_back(std::move(ioRecord));
    }
    Wake();
}

size_t PlugInsManager::PluginCache::PluginGC::GetRetiredCount() const
{
    std::lock_guard lock(mRetiredMutex);
    return mRetired.size();
}

// The list is taken under the lock and destroyed outside it, last retired first, so that Add never
// waits for a batch.
void PlugInsManager::PluginCache::PluginGC::Execute()
{
    CTiming timing("PluginGC::Execute ", "timing", CLog::kNotice, true);
    DestroyRetired();
}

// --- cache ---------------------------------------------------------------------------------------

PlugInsManager::PluginCache::PluginCache()
{
    mEngines.max_load_factor(1.0f);
    mCollector.Start("PluginGC");
}

PlugInsManager::PluginCache::~PluginCache()
{
    mAgeList.clear();
    Clear();
}

void PlugInsManager::PluginCache::Insert(ProcessorInstance&& ioRecord)
{
    if (ioRecord.mHandler != nullptr)
        ioRecord.mHandler->EnterCache();
    const int32_t processorId = ioRecord.mProcessorId;
    const auto entry = mEngines.emplace(processorId, std::move(ioRecord));
    mAgeList.push_back(&entry->second);
}

PlugInsManager::PluginCache::Engines::iterator PlugInsManager::PluginCache::Erase(Engines::iterator inEntry)
{
    Unlist(&inEntry->second);
    mCollector.Add(std::move(inEntry->second));
    return mEngines.erase(inEntry);
}

bool PlugInsManager::PluginCache::Take(int32_t inProcessorId, ProcessorInstance& outRecord)
{
    const auto entry = mEngines.find(inProcessorId);
    if (entry == mEngines.end())
        return false;
    Unlist(&entry->second);
    outRecord = std::move(entry->second);
    mEngines.erase(entry);
    if (outRecord.mHandler != nullptr)
        outRecord.mHandler->LeaveCache();
    return true;
}

void PlugInsManager::PluginCache::Clear()
{
    mAgeList.clear();
    for (auto& entry : mEngines)
        DestroyEngine(entry.second);
    mEngines.clear();
}

// Entries are nodes: growing keeps them, and the age list with them.
void PlugInsManager::PluginCache::Reserve(size_t inCount)
{
    mEngines.reserve(inCount);
}

PlugInsManager::PluginCache::Engines::iterator PlugInsManager::PluginCache::Locate(const ProcessorInstance* inRecord)
{
    auto [entry, end] = mEngines.equal_range(inRecord->mProcessorId);
    for (; entry != end; ++entry)
        if (&entry->second == inRecord)
            return entry;
    return mEngines.end();
}

void PlugInsManager::PluginCache::Unlist(const ProcessorInstance* inRecord)
{
    const auto found = std::find(mAgeList.begin(), mAgeList.end(), inRecord);
    if (found != mAgeList.end())
        mAgeList.erase(found);
}

} // namespace Velmora::WrapperLib
