#pragma once

#include <pluginterfaces/base/funknown.h>

#include <cstdint>
#include <string_view>

namespace Velmora::WrapperLib {

class BaseController;

// The audio-module class (component, processor and controller in one): the 16 bytes of the
// ASCII text "VelmQorsTsy2Proc".
extern const Steinberg::FUID AudioModuleClassId;
// The compatibility class is registered under the plug-in compatibility interface's identifier.
extern const Steinberg::FUID CompatibilityClassId;
// The plug-in's former VST2 identity, 'Tsy2'.
inline constexpr uint32_t Vst2UniqueId = 0x54737932u;
// Asked of a plain VST3 host's context during initialisation.
extern const Steinberg::FUID NKSHostInterfaceId;

// Title of the notice shown when the host's sample rate is outside the supported range.
inline constexpr std::string_view UnsupportedSampleRateTitle = "Unsupported Sample Rate";
// How every text archive begins: the length 22 of "serialization::archive", a space, that text.
inline constexpr std::string_view TextArchiveSignature = "22 serialization::archive";

// The reserved texts of a host's state that carry the editor's and the browser's context.
inline constexpr std::string_view kStateModifiedKey = "__STATE__RESERVED__MODIFIED";
inline constexpr std::string_view kStateLikedKey = "__STATE__RESERVED__LIKED";
inline constexpr std::string_view kStatePlaylistKey = "__STATE__RESERVED__PL";
inline constexpr std::string_view kStatePlaylistEntryKey = "__STATE__RESERVED__PL__UUID";
inline constexpr std::string_view kStateStageViewKey = "__STATE__RESERVED__STAGE_VIEW";
inline constexpr std::string_view kStateMidiConfigKey = "__STATE__RESERVED__MIDICONFIG";

// Host names through which our own wrappers announce themselves (compared exactly).
inline constexpr std::string_view kVst2WrapperHostName = "VST2 Wrapper";
inline constexpr std::string_view kVst3AuWrapperHostName = "VST3-AU Wrapper";
inline constexpr std::string_view kStandaloneHostName = "Standalone Velmora";
inline constexpr std::string_view kAaxWrapperHostName = "Velmora AAX Wrapper";

// The instrument's version, as the factory announces it; its resources must carry the same.
inline constexpr std::string_view kInstrumentVersion = "2.13.4.6366";

// The process's shared look-and-feel becomes JUCE's default with the first GUI that is built, not
// at an instance's initialisation: JUCE's desktop, once touched, connects to the display server
// (":0" when DISPLAY is unset) and runs the desktop's settings programs. Finding it replaced since
// it was installed is logged ("JUCE already initialized, N running.") and it is put back.
// Message thread.
void InstallSharedLookAndFeel();
// At the GUI's shut-down, before the shared look-and-feel goes: the next install is a first one.
void ForgetSharedLookAndFeel();

// The controllers running in the process, in the order they started: initialisation adds one,
// the GUI shut-down of termination removes it. Not owning. Host main (message) thread only: host
// calls are serialised by the message-manager lock, so there is no lock of its own.
class RunningInstances
{
public:
    static void Add(BaseController* inController);
    // Removes the first equal entry; the others keep their order. False when it was not there.
    static bool Remove(BaseController* inController);
    static bool Contains(const BaseController* inController);
    static int GetCount();
};

} // namespace Velmora::WrapperLib
