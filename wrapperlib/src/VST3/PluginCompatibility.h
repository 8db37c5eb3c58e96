#pragma once

#include <base/source/fobject.h>
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Steinberg {

// How a host learns which class of this plug-in replaces a plug-in it knows under an older
// identity. The SDK copy we build against predates the interface, so it is declared here with its
// published identifier.
class IPluginCompatibility : public FUnknown
{
public:
    // Writes the mapping as JSON text into the stream.
    virtual tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) = 0;

    static const FUID iid;
};

DECLARE_CLASS_IID(IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)

} // namespace Steinberg

namespace Velmora::WrapperLib {

// The factory's second class: tells a host that the instrument replaces its former VST2 identity.
class PluginCompatibility : public Steinberg::FObject, public Steinberg::IPluginCompatibility
{
public:
    // The plug-in name the former identity is made from.
    static constexpr std::string_view kPluginName = "Tessary V2";

    // The factory's create function: a new object with one reference, as its
    // IPluginCompatibility face. The context is not used.
    static Steinberg::FUnknown* CreateInstance(void* inContext);

    // Answers IPluginCompatibility and FUnknown (with the IPluginCompatibility face); nothing else.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    REFCOUNT_METHODS(Steinberg::FObject)

    // Writes the mapping text for kPluginName. kResultFalse for a null stream or a write that
    // fails or stops short (each logged); otherwise the stream's result.
    Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* stream) override;

    // The mapping text: one object naming the audio-module class as the new identifier of the VST2
    // plug-in of that name and unique identifier. Trailing commas included: hosts read them.
    static std::string MakeCompatibilityJSON(uint32_t inVst2UniqueId, std::string_view inPluginName);
    // The class identifier a VST2 plug-in of that unique identifier and name has in VST3 hosts,
    // as 32 upper-case hexadecimal digits. The name is lower-cased in ASCII (not through the
    // host's locale), and only its first nine characters count.
    static std::string Vst2ClassIdText(uint32_t inVst2UniqueId, std::string_view inPluginName);
    // The 16 bytes of an identifier as 32 upper-case hexadecimal digits, first byte first.
    static std::string ClassIdText(const Steinberg::TUID inId);

    OBJ_METHODS(PluginCompatibility, Steinberg::FObject)
};

} // namespace Velmora::WrapperLib
