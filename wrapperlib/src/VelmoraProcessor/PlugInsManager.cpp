// The engine host's data, the check of the processor descriptors and the loading of the engine
// libraries.

#include "VelmoraProcessor/PlugInsManager.h"

#include "VelmoraProcessor/PluginCache.h"

#include "Params/InstrumentTable.h"
#include "basictools/CLog.h"
#include "basictools/DynamicLibrary.h"
#include "basictools/Resources.h"

#include <exception>
#include <filesystem>

namespace Velmora::WrapperLib {

namespace {

// The main processor's id among a copy of the list, quietly; -1 when none is marked.
int32_t FindMainProcessorId(const std::vector<ProcessorDescriptor>& inDescriptors) noexcept
{
    for (const ProcessorDescriptor& descriptor : inDescriptors)
        if (descriptor.mIsMain)
            return descriptor.mProcessorId;
    return -1;
}

void LogDuplicateDescriptor(const ProcessorDescriptor& inDescriptor,
                            const std::vector<ProcessorDescriptor>& inDescriptors)
{
    CLog& log = CLog::GetInstance();
    if (!log.IsEnabled("description", CLog::kError))
        return;
    std::string state;
    for (size_t index = 0; index < inDescriptors.size(); ++index)
    {
        const ProcessorDescriptor& descriptor = inDescriptors[index];
        state += "ProcessorDescriptor idx" + std::to_string(index) + " Type:" + descriptor.mProcessorFullName +
                 " Name:" + descriptor.mProcessorInstanceName + " Id:" + std::to_string(descriptor.mProcessorId) + "\n";
    }
    log.LogConcat("description", CLog::kError, "twice the same ",
                  MakeLogNamedValue("desc.mProcessorId", inDescriptor.mProcessorId),
                  MakeLogNamedValue("desc.mProcessorInstanceName", inDescriptor.mProcessorInstanceName),
                  " ProcessorDescriptor state:\n ", state);
}

} // namespace

PlugInsManager::PlugInsManager(const ProcessorDescriptors& inDescriptors)
    : mDescriptors(inDescriptors), mCache(std::make_unique<PluginCache>())
{
}

PlugInsManager::~PlugInsManager() = default;

bool PlugInsManager::Init(IParametersModifier* inController, IPerformanceManager* inPerformanceManager)
{
    std::lock_guard lock(mMutex);
    mParametersModifier = inController;
    mPerformanceManager = inPerformanceManager;
    mFactoriesLoaded = false;

    const std::vector<ProcessorDescriptor> descriptors = mDescriptors.GetDescriptors();
    const size_t slotCount = descriptors.size() == 1 ? 1 : 3;
    for (std::vector<ProcessorInstance>* records : {&mSlots, &mPendingSlots, &mPreloadedSlots})
    {
        records->resize(slotCount);
        for (ProcessorInstance& record : *records)
        {
            // The set-up fields stay: they tell what the next engine needs.
            record.mHandler.reset();
            record.mProcessorId = -1;
            record.mBindingPending = true;
        }
    }
    mNextEnginePlaced.fill(false);
    mWrittenStates.resize(slotCount);
    mReadStates.resize(slotCount);
    for (size_t slot = 0; slot < kMaxSlots; ++slot)
    {
        GetProcessLock(static_cast<uint32_t>(slot)).ReleaseFromOtherThread();
        mStateLocks[slot].store(0, std::memory_order_release);
    }

    for (size_t index = 0; index < descriptors.size(); ++index)
    {
        const ProcessorDescriptor& descriptor = descriptors[index];
        if (descriptor.mProcessorInstanceName.empty() || descriptor.mProcessorId != static_cast<int32_t>(index))
        {
            VLOG("description", CLog::kError, "one of the processor is bad");
            return false;
        }
        if (mPlugInFactories.contains(descriptor.mProcessorId))
        {
            LogDuplicateDescriptor(descriptor, descriptors);
            return false;
        }
    }
    return true;
}

bool PlugInsManager::LoadPlugInsFactories()
{
    std::lock_guard lock(mMutex);
    if (mFactoriesLoaded)
    {
        VLOG("internal", CLog::kError, "Plugins already loaded, no need to reload");
        return true;
    }

    const std::vector<ProcessorDescriptor> descriptors = mDescriptors.GetDescriptors();
    for (size_t dropped = descriptors.size(); dropped < mLibraries.size(); ++dropped)
        ReleaseProcessorLocked(static_cast<int32_t>(dropped));
    mLibraries.resize(descriptors.size());

    const int32_t mainId = FindMainProcessorId(descriptors);
    bool result = true;
    for (const ProcessorDescriptor& descriptor : descriptors)
    {
        const bool loaded = LoadProcessorLibrary(descriptor);
        if (loaded && descriptor.mProcessorId == mainId && !mSlots.empty())
            result =
                PutProcessorInstanceInSlotLocked(mSlots.front(), descriptor.mProcessorId, kMainInstrumentKey) && result;
        if (!loaded)
        {
            VLOG("internal", CLog::kError, "could not load the engine ",
                 MakeLogNamedValue("processor_name.c_str()", descriptor.mProcessorInstanceName));
            result = false;
        }
    }

    mFactoriesLoaded = true;
    InitEngineCacheLocked();
    return result;
}

bool PlugInsManager::LoadProcessorLibrary(const ProcessorDescriptor& inDescriptor)
{
    const std::string& name = inDescriptor.mProcessorFullName;
    if (name.empty())
        return false;
    std::string path;
    const Resources& resources = Resources::GetInstance();
    bool found = resources.FindFile(name, path);
    if (!found && name.starts_with("./"))
        found = resources.FindFile(std::string_view(name).substr(2), path);
    if (!found)
    {
        VLOG("process", CLog::kError, "unable to find lib: ", name);
        return false;
    }

    const int32_t id = inDescriptor.mProcessorId;
    try
    {
        VLOG("process", CLog::kNotice, "Loading PlugIn ", path, "...");
        // The old library closes only after every engine and factory made from it is gone.
        ReleaseProcessorLocked(id);
        mLibraries[static_cast<size_t>(id)] = std::make_unique<DynamicLibrary>();
        PlugInHandler::FactoryPair factories = PlugInHandler::LoadFactories(*mLibraries[static_cast<size_t>(id)], path);
        const bool loaded = factories.second != nullptr;
        mPlugInFactories[id] = std::move(factories);
        return loaded;
    }
    catch (const std::exception& inError)
    {
        VLOG("process", CLog::kError, "ERROR : exception caught", MakeLogNamedValue("what", inError.what()));
    }
    catch (...)
    {
        VLOG("process", CLog::kError, "ERROR : exception caught");
    }
    return false;
}

void PlugInsManager::ReleaseProcessorLocked(int32_t inProcessorId)
{
    const auto factories = mPlugInFactories.find(inProcessorId);
    // The shared pre-processor may come from this library: then every handler sharing it goes too.
    const bool sharesPreProcessor = factories != mPlugInFactories.end() && factories->second.first != nullptr;
    const auto madeFromIt = [&](const ProcessorInstance& inRecord)
    {
        return inRecord.mProcessorId == inProcessorId ||
               (sharesPreProcessor && dynamic_cast<MultiPlugInHandler*>(inRecord.mHandler.get()) != nullptr);
    };
    for (std::vector<ProcessorInstance>* records : {&mSlots, &mPendingSlots, &mPreloadedSlots})
        for (ProcessorInstance& record : *records)
            if (madeFromIt(record))
                record.Clear();
    for (auto entry = mCache->GetEngines().begin(); entry != mCache->GetEngines().end();)
        entry = madeFromIt(entry->second) ? mCache->Erase(entry) : std::next(entry);
    // Retired engines made from it must go too before its code does.
    mCache->GetCollector().Flush();
    if (sharesPreProcessor)
        mPreProcessorHandler = std::make_unique<SharedPreProcessor>();
    if (factories != mPlugInFactories.end())
        mPlugInFactories.erase(factories);
}

uint32_t PlugInsManager::GetProcessorInstrumentKey(int32_t inProcessorId) const
{
    const std::vector<ProcessorDescriptor> descriptors = mDescriptors.GetDescriptors();
    if (inProcessorId < 0 || static_cast<size_t>(inProcessorId) >= descriptors.size())
        return 0;
    if (inProcessorId == FindMainProcessorId(descriptors))
        return kMainInstrumentKey;
    for (const std::filesystem::path& component :
         std::filesystem::path(descriptors[static_cast<size_t>(inProcessorId)].mProcessorFullName))
        if (const uint32_t key = GetInstrumentKeyFromName(component.string()); key != 0)
            return key;
    return 0;
}

} // namespace Velmora::WrapperLib
