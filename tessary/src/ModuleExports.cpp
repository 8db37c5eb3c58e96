// The module's four exported functions, the only symbols a host sees (Tessary.map): three for
// VST3 hosts and the VST2 entry point.

#include "PluginEntry.h"

#include "VST3/MessageThread.h"

#define TESSARY_EXPORT extern "C" __attribute__((visibility("default")))

TESSARY_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return Velmora::WrapperLib::GuardBoundary("GetPluginFactory", static_cast<Steinberg::IPluginFactory*>(nullptr),
                                              [] { return Velmora::Tessary::GetFactory(); });
}

TESSARY_EXPORT bool ModuleEntry(void* inLibraryHandle)
{
    return Velmora::WrapperLib::GuardBoundary("ModuleEntry", false,
                                              [&] { return Velmora::Tessary::EnterModule(inLibraryHandle); });
}

TESSARY_EXPORT bool ModuleExit()
{
    return Velmora::WrapperLib::GuardBoundary("ModuleExit", false, [] { return Velmora::Tessary::ExitModule(); });
}

TESSARY_EXPORT Velmora::WrapperLib::Vst2::AEffect* VSTPluginMain(Velmora::WrapperLib::Vst2::HostCallback inHost)
{
    return Velmora::WrapperLib::GuardBoundary("VSTPluginMain",
                                              static_cast<Velmora::WrapperLib::Vst2::AEffect*>(nullptr),
                                              [&] { return Velmora::Tessary::CreateVst2Effect(inHost); });
}
