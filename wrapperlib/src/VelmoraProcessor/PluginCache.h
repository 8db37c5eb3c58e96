#pragma once

#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessorInstance.h"
#include "VelmoraProcessor/WorkerThread.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Velmora::WrapperLib {

// Ready engines by processor, oldest first in mAgeList, and the collector that destroys the
// engines given up. It has no lock of its own: the engine host's lock serialises its users.
class PlugInsManager::PluginCache
{
public:
    using Engines = std::unordered_multimap<int32_t, ProcessorInstance>;

    // Destroys retired engines on a thread of its own ("PluginGC"), last retired first.
    class PluginGC final : public WorkerThread
    {
    public:
        PluginGC();
        // Stops the thread; what is still retired is destroyed on the destroying thread.
        ~PluginGC() override;

        // Any thread.
        void Add(ProcessorInstance&& ioRecord);
        size_t GetRetiredCount() const;
        // Destroys every retired engine before it returns (the thread is stopped, then started again).
        void Flush();

    protected:
        void Execute() override;

    private:
        void DestroyRetired();

        mutable std::mutex mRetiredMutex;
        std::vector<ProcessorInstance> mRetired;
    };

    // Starts the collector.
    PluginCache();
    // Cached engines are destroyed on the destroying thread, then the collector stops.
    ~PluginCache();
    PluginCache(const PluginCache&) = delete;
    PluginCache& operator=(const PluginCache&) = delete;

    // Tells an engine of information version 6 or more that it is cached, and keeps it.
    void Insert(ProcessorInstance&& ioRecord);
    // Gives the entry's engine to the collector; the next entry.
    Engines::iterator Erase(Engines::iterator inEntry);
    // Moves the first engine of the processor into the record, telling it (version 6 or more)
    // that it leaves the cache; false when none is cached.
    bool Take(int32_t inProcessorId, ProcessorInstance& outRecord);
    // Destroys every cached engine at once, on the calling thread.
    void Clear();
    void Reserve(size_t inCount);

    size_t Size() const noexcept { return mEngines.size(); }
    size_t Count(int32_t inProcessorId) const { return mEngines.count(inProcessorId); }
    Engines& GetEngines() noexcept { return mEngines; }
    // Entries from the oldest.
    const std::list<ProcessorInstance*>& GetAgeList() const noexcept { return mAgeList; }
    // The entry of a record of the age list.
    Engines::iterator Locate(const ProcessorInstance* inRecord);
    PluginGC& GetCollector() noexcept { return mCollector; }

private:
    void Unlist(const ProcessorInstance* inRecord);

    PluginGC mCollector;
    Engines mEngines;
    std::list<ProcessorInstance*> mAgeList;
};

} // namespace Velmora::WrapperLib
