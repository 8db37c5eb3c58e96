#pragma once

// The description of the instruments' sample slots ("SamplesParameters.xml"): which string parameters
// of a preset name a sample and which of them are preview slots. JUCE-free, so that the fuzzer links it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

inline constexpr const char* kSamplesDescriptionName = "SamplesParameters.xml";

struct SampleSlot
{
    std::string mParameterName;
    int32_t mPreview = 0;
    bool operator==(const SampleSlot&) const = default;
};

struct SamplesParameters
{
    std::vector<SampleSlot> mSlots;
    bool mExportAll = false;
    std::string mInstrumentSlug;
    // One per slot, in the same order.
    std::vector<std::string> mExportSubfolders;
};

// Instruments whose presets name sample files.
bool IsSampleBasedInstrument(uint32_t inKey) noexcept;

// The instrument's entry of a description text. None without an element for the instrument (logged for
// a sample-based one); a text that is no description gives none and its reason in outError.
std::optional<SamplesParameters> ReadSamplesParameters(std::string inText, uint32_t inKey,
                                                       std::string* outError = nullptr);

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
