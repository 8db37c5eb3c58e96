#include "basictools/MultiThreadLoader.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"

#include <exception>
#include <map>
#include <memory>
#include <mutex>

namespace Velmora {

namespace {

// Path -> {lock, result}. Entries are never removed, so a reference to one stays valid
// after the registry lock is released.
class LoadRegistry
{
public:
    struct Entry
    {
        std::mutex mMutex;
        int mResult = MultiThreadLoader::kNotRead;
    };

    Entry& Find(const std::string& inPath)
    {
        std::lock_guard lock(mMutex);
        auto& entry = mEntries[inPath];
        if (!entry)
            entry = std::make_unique<Entry>();
        return *entry;
    }

private:
    std::mutex mMutex;
    std::map<std::string, std::unique_ptr<Entry>, std::less<>> mEntries;
};

} // namespace

int MultiThreadLoader::Load(const std::string& inPath, const std::string& inArgument)
{
    LoadRegistry::Entry& entry = CSingleton<LoadRegistry>::GetInstance().Find(inPath);
    std::lock_guard lock(entry.mMutex);
    if (entry.mResult != kNotRead)
        return entry.mResult;

    mPath = inPath;
    try
    {
        entry.mResult = ReadContent(inArgument);
    }
    catch (const std::exception& e)
    {
        CLog::GetInstance().LogConcat("description", CLog::kError, "[XML] Error on parse file ", inPath, " : ",
                                      e.what());
        entry.mResult = kFailed;
    }
    catch (...)
    {
        CLog::GetInstance().LogConcat("description", CLog::kError, "[XML] Error on parse file ", inPath);
        entry.mResult = kFailed;
    }
    return entry.mResult;
}

int LoadContentFileOnce(MultiThreadLoader& ioLoader, const std::string& inPath, const std::string& inHostName)
{
    return ioLoader.Load(inPath, inHostName);
}

} // namespace Velmora
