#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace Velmora::JuceVelmoraLib
{

class IPresetManager;

// A web link of an instrument ("ResourcesUrl", "FAQUrl") from the information the preset manager
// gives; absent when there is none, when the value is not a text, or when its address is empty.
std::optional<juce::URL> GetInstrumentInfoUrl(IPresetManager& ioPresetManager, int32_t inInstrumentKey,
                                              std::string_view inInfoKey);

} // namespace Velmora::JuceVelmoraLib
