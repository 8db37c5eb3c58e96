#include "jucevelmoralib/src/PresetBrowser/InstrumentInfoUrl.h"

#include "jucevelmoralib/src/Preset/IPresetManager.h"

#include <nlohmann/json.hpp>

namespace Velmora::JuceVelmoraLib
{

std::optional<juce::URL> GetInstrumentInfoUrl(IPresetManager& ioPresetManager, int32_t inInstrumentKey,
                                              std::string_view inInfoKey)
{
    nlohmann::json info;
    if (!ioPresetManager.GetInstrumentInformation(info, inInstrumentKey) || !info.is_object())
        return std::nullopt;
    const auto member = info.find(std::string(inInfoKey));
    // The information comes from outside: a value of another kind counts as no link.
    if (member == info.end() || !member->is_string())
        return std::nullopt;
    const std::string& text = member->get_ref<const std::string&>();
    if (!juce::CharPointer_UTF8::isValidString(text.c_str(), static_cast<int>(text.size())))
        return std::nullopt;
    const juce::URL url(juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())));
    if (url.toString(false).isEmpty())
        return std::nullopt;
    return url;
}

} // namespace Velmora::JuceVelmoraLib
