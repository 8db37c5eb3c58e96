#include "PluginEntry.h"

#include "controller/gui/TessaryController.h"

#include "VST3/BaseControllerInitFirst.h"
#include "VST3/ControllerConstants.h"
#include "VST3/PluginCompatibility.h"
#include "VST3/PluginFactory.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace Velmora::Tessary {

using namespace Steinberg;

namespace {

template <size_t N>
void CopyText(std::string_view inText, char8 (&outField)[N])
{
    std::memset(outField, 0, N);
    std::memcpy(outField, inText.data(), std::min(inText.size(), N - 1));
}

// Both classes carry the same record but for the identifier and the category.
PClassInfo2 MakeClassInfo(const TUID inId, std::string_view inCategory)
{
    PClassInfo2 info;
    std::memset(static_cast<void*>(&info), 0, sizeof(info));
    std::memcpy(info.cid, inId, sizeof(TUID));
    info.cardinality = PClassInfo::kManyInstances;
    CopyText(inCategory, info.category);
    CopyText(kPluginName, info.name);
    info.classFlags = 0;
    CopyText(kSubCategories, info.subCategories);
    CopyText(kPluginVersion, info.version);
    CopyText(kSdkVersion, info.sdkVersion);
    return info;
}

PFactoryInfo MakeFactoryInfo()
{
    PFactoryInfo info;
    std::memset(static_cast<void*>(&info), 0, sizeof(info));
    CopyText(kVendor, info.vendor);
    CopyText(kVendorUrl, info.url);
    CopyText(kVendorEmail, info.email);
    info.flags = PFactoryInfo::kUnicode;
    return info;
}

struct TessaryFactory : WrapperLib::PluginFactory
{
    TessaryFactory() : PluginFactory(MakeFactoryInfo())
    {
        // A class the table has no room for is left out: the host then does not see it.
        RegisterClass(MakeClassInfo(WrapperLib::AudioModuleClassId.toTUID(), kAudioModuleCategory),
                      &TessaryController::CreateInstance);
        RegisterClass(MakeClassInfo(IPluginCompatibility::iid.toTUID(), kCompatibilityCategory),
                      &WrapperLib::PluginCompatibility::CreateInstance);
    }
};

WrapperLib::PluginFactory& Factory()
{
    // Built by the first call, under the one-time guard of a function-local static.
    static TessaryFactory factory;
    return factory;
}

std::mutex& ModuleMutex()
{
    static std::mutex mutex;
    return mutex;
}

int sEntryCount = 0;

} // namespace

IPluginFactory* GetFactory()
{
    WrapperLib::PluginFactory& factory = Factory();
    factory.addRef();
    return &factory;
}

bool EnterModule(void* /*inLibraryHandle*/)
{
    std::lock_guard lock(ModuleMutex());
    ++sEntryCount;
    return true;
}

bool ExitModule()
{
    std::lock_guard lock(ModuleMutex());
    const int alive = WrapperLib::BaseControllerInitFirst::GetInstanceCount();
    if (sEntryCount == 0)
    {
        VLOG("internal", CLog::kError, "ModuleExit without a ModuleEntry to close");
        // Nothing is open: the logger the line above may have made must not outlive the module.
        if (alive == 0)
            DestroyAllSingletons();
        return false;
    }
    if (alive > 0)
    {
        VLOG("internal", CLog::kError, "ModuleExit while ", alive, " instance(s) are alive");
        return false;
    }
    // The host lets the module go: what it made for the whole process goes with it, so that a
    // module loaded again starts clean and one unloaded leaves nothing behind.
    if (--sEntryCount == 0)
        DestroyAllSingletons();
    return true;
}

int GetModuleEntryCount()
{
    std::lock_guard lock(ModuleMutex());
    return sEntryCount;
}

} // namespace Velmora::Tessary
