#pragma once

#include "VST2/Vst2Abi.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <string_view>

// What a VST3 host reaches first: the module's factory and its entry and exit calls. The module
// exports them under the names hosts look for (ModuleExports.cpp).
namespace Velmora::Tessary {

inline constexpr std::string_view kVendor = "Velmora";
inline constexpr std::string_view kVendorUrl = "https://www.velmora.io";
inline constexpr std::string_view kVendorEmail = "mailto:feedback@velmora.io";
inline constexpr std::string_view kPluginName = "Tessary V2";
inline constexpr std::string_view kSubCategories = "Instrument|Synth";
inline constexpr std::string_view kPluginVersion = "2.13.4.6366";
// The SDK generation the module speaks to hosts (its own factory, compatibility class and module
// information), not the older copy of the headers it is compiled against.
inline constexpr std::string_view kSdkVersion = "VST 3.7.5";
inline constexpr std::string_view kAudioModuleCategory = "Audio Module Class";
inline constexpr std::string_view kCompatibilityCategory = "Plugin Compatibility Class";

// The module's factory with one more reference, owned by the caller. Built on the first call (a
// one-time guard makes concurrent first calls safe); it lives as long as the module and every
// later call returns the same one: class 0 the instrument (TessaryController), class 1 the
// compatibility class.
Steinberg::IPluginFactory* GetFactory();

// Hosts may enter and leave the module more than once: entries are counted. Exit fails (false,
// logged) without an entry left to close, or while controllers are alive: everything the module
// started must be gone before the host unloads it; a refused exit keeps the module mapped for the
// rest of the process, so that a host unloading it anyway does not pull the instances' code. The
// exit that closes the last entry destroys the module's process-wide singletons (the logger, the
// resources and the like) and returns once every thread JUCE started in the module has ended.
bool EnterModule(void* inLibraryHandle);
bool ExitModule();
int GetModuleEntryCount();

// A VST2 host's instance: null when the host reports no VST version or the instance cannot be
// made. It holds an entry of the module from here until the host closes it (no VST2 host enters
// the module itself), and closing it exits that entry.
WrapperLib::Vst2::AEffect* CreateVst2Effect(WrapperLib::Vst2::HostCallback inHost);

} // namespace Velmora::Tessary
