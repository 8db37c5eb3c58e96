#include "PluginEntry.h"

#include "controller/gui/TessaryController.h"

#include "VST2/Vst2Wrapper.h"
#include "VST3/BaseControllerInitFirst.h"
#include "VST3/ControllerConstants.h"
#include "VST3/ModuleThreads.h"
#include "VST3/PluginCompatibility.h"
#include "VST3/PluginFactory.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

namespace Velmora::Tessary {

using namespace Steinberg;

namespace {

template <size_t N> void CopyText(std::string_view inText, char8 (&outField)[N])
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

struct TessaryFactory : CPluginFactory
{
    TessaryFactory() : CPluginFactory(MakeFactoryInfo())
    {
        // A class the table has no room for is left out: the host then does not see it.
        RegisterClass(MakeClassInfo(WrapperLib::AudioModuleClassId.toTUID(), kAudioModuleCategory),
                      &TessaryController::CreateInstance);
        RegisterClass(MakeClassInfo(IPluginCompatibility::iid.toTUID(), kCompatibilityCategory),
                      &WrapperLib::PluginCompatibility::CreateInstance);
    }
};

CPluginFactory& Factory()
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
    CPluginFactory& factory = Factory();
    factory.addRef();
    return &factory;
}

bool EnterModule(void* /*inLibraryHandle*/)
{
    std::lock_guard lock(ModuleMutex());
    ++sEntryCount;
    return true;
}

namespace {

// JUCE's threads were stopped with the last instance; they may still be on their way out through
// the module's code. A thread that does not end keeps the module mapped rather than crash the host.
constexpr std::chrono::seconds kThreadEndLimit{5};

void JoinModuleThreads()
{
    if (WrapperLib::ModuleThreads::JoinDetached(kThreadEndLimit))
        return;
    WrapperLib::ModuleThreads::PinModule();
    VLOG("internal", CLog::kError, "ModuleExit: ", WrapperLib::ModuleThreads::CountDetached(),
         " thread(s) still running, the module stays loaded");
    DestroyAllSingletons();
}

// Closes one entry. A host's exit is refused while instances live; a closed VST2 instance leaves
// its own entry whatever other instances still run (each holds one of its own).
bool LeaveModule(bool inRefuseWhileAlive)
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
    if (inRefuseWhileAlive && alive > 0)
    {
        VLOG("internal", CLog::kError, "ModuleExit while ", alive, " instance(s) are alive");
        // The host may unload the module next: the instances' code must stay where they run it.
        WrapperLib::ModuleThreads::PinModule();
        return false;
    }
    // The host lets the module go: what it made for the whole process goes with it, so that a
    // module loaded again starts clean and one unloaded leaves nothing behind.
    if (--sEntryCount == 0 && alive == 0)
    {
        DestroyAllSingletons();
        JoinModuleThreads();
    }
    return true;
}

} // namespace

bool ExitModule()
{
    return LeaveModule(true);
}

WrapperLib::Vst2::AEffect* CreateVst2Effect(WrapperLib::Vst2::HostCallback inHost)
{
    if (!inHost || inHost(nullptr, WrapperLib::Vst2::kHostVersion, 0, 0, nullptr, 0.f) == 0)
        return nullptr;
    EnterModule(nullptr);
    IPtr<IPluginFactory> factory = owned(GetFactory());
    // "2.13.4.6366" is 0x020D04: major, minor and patch a byte each, the form VST2 hosts read as
    // three numbers (a plain decimal of four digits or fewer is read one digit a part, which no minor
    // of two digits survives).
    int32_t version = 0;
    std::string_view rest = kPluginVersion;
    for (int part = 0; part < 3; ++part)
    {
        size_t length = 0;
        const NumberText<int32_t> number = WholeNumber<int32_t>::Leading(rest, length);
        version = (version << 8) | (number ? std::clamp(number.mValue, 0, 255) : 0);
        rest.remove_prefix(std::min(rest.size(), length + 1));
    }
    WrapperLib::Vst2Wrapper* wrapper = WrapperLib::Vst2Wrapper::create(
        factory, WrapperLib::AudioModuleClassId.toTUID(), static_cast<int32_t>(WrapperLib::Vst2UniqueId), inHost,
        {std::string(kPluginName), std::string(kVendor), version}, [] { LeaveModule(false); });
    factory = nullptr;
    if (!wrapper)
    {
        LeaveModule(false);
        return nullptr;
    }
    return wrapper->GetEffect();
}

int GetModuleEntryCount()
{
    std::lock_guard lock(ModuleMutex());
    return sEntryCount;
}

} // namespace Velmora::Tessary
