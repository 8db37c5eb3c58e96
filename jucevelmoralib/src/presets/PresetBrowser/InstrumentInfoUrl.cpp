#include "jucevelmoralib/src/presets/PresetBrowser/InstrumentInfoUrl.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/SafeInput.h"

#include <nlohmann/json.hpp>

namespace Velmora::JuceVelmoraLib {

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
    // A broken address is no link: a replaced one would lead elsewhere.
    if (!IsValidUtf8(text))
        return std::nullopt;
    const juce::URL url(ToJuceText(text));
    if (url.toString(false).isEmpty())
        return std::nullopt;
    return url;
}

} // namespace Velmora::JuceVelmoraLib
