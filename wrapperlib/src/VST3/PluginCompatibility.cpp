#include "VST3/PluginCompatibility.h"

#include "VST3/ControllerConstants.h"

#include "basictools/CLog.h"

#include <cstdio>

namespace Steinberg {
DEF_CLASS_IID(IPluginCompatibility)
} // namespace Steinberg

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& ioText, uint32_t inValue, int inDigits)
{
    for (int shift = 4 * (inDigits - 1); shift >= 0; shift -= 4)
        ioText.push_back(kHexDigits[(inValue >> shift) & 0xF]);
}

char LowerAscii(char inCharacter)
{
    return inCharacter >= 'A' && inCharacter <= 'Z' ? static_cast<char>(inCharacter - 'A' + 'a') : inCharacter;
}

} // namespace

FUnknown* PluginCompatibility::CreateInstance(void* /*inContext*/)
{
    return static_cast<IPluginCompatibility*>(new PluginCompatibility());
}

tresult PLUGIN_API PluginCompatibility::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, IPluginCompatibility::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        addRef();
        *obj = static_cast<IPluginCompatibility*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

std::string PluginCompatibility::ClassIdText(const TUID inId)
{
    std::string text;
    text.reserve(32);
    for (int i = 0; i < 16; ++i)
        AppendHex(text, static_cast<uint8_t>(inId[i]), 2);
    return text;
}

std::string PluginCompatibility::Vst2ClassIdText(uint32_t inVst2UniqueId, std::string_view inPluginName)
{
    // "VST" as a number, the unique identifier, then nine characters of the name ("00" past its end).
    std::string text;
    text.reserve(32);
    AppendHex(text, 0x565354u, 6);
    AppendHex(text, inVst2UniqueId, 8);
    for (size_t i = 0; i < 9; ++i)
        AppendHex(text, i < inPluginName.size() ? static_cast<uint8_t>(LowerAscii(inPluginName[i])) : 0u, 2);
    return text;
}

std::string PluginCompatibility::MakeCompatibilityJSON(uint32_t inVst2UniqueId, std::string_view inPluginName)
{
    return "[{\"New\": \"" + ClassIdText(AudioModuleClassId.toTUID()) + "\",\"Old\": [\"" +
           Vst2ClassIdText(inVst2UniqueId, inPluginName) + "\"],},]";
}

tresult PLUGIN_API PluginCompatibility::getCompatibilityJSON(IBStream* stream)
{
    if (stream == nullptr)
    {
        VLOG("parameters", CLog::kError, "[VST2 -> VST3] Failed to open the stream");
        return kResultFalse;
    }
    const std::string text = MakeCompatibilityJSON(Vst2UniqueId, kPluginName);
    const auto size = static_cast<int32>(text.size());
    // A stream that does not report a count is taken at its word.
    int32 written = size;
    tresult result = stream->write(const_cast<char*>(text.data()), size, &written);
    // One that reports success but a shorter write has left the host half a text.
    if (result == kResultOk && written != size)
        result = kResultFalse;
    if (result != kResultOk)
        VLOG("parameters", CLog::kError, "[VST2 -> VST3] Failed to write into the stream");
    return result;
}

} // namespace Velmora::WrapperLib
