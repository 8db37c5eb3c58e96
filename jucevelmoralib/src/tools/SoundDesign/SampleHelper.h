#pragma once

// Checks and repairs the sample references of one preset before it becomes factory content: preview
// slots are emptied, missing factory samples are copied into the working copy, user samples become
// the identical factory sample. What cannot be settled is reported, one line each.

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/SoundDesign/SamplesDescription.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CLog;

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

// Logs a failed sample copy in "sample" at the error level; nothing is built below that threshold.
void ReportSampleCopyError(CLog& ioLog, const std::string& inSource, const std::string& inDestination,
                           const std::string& inError);

class SampleHelper
{
public:
    using SampleSlot = SoundDesignManager::SampleSlot;
    using SamplesParameters = SoundDesignManager::SamplesParameters;

    // The working copy (the product's source tree) and the installed resources; no trailing "/".
    struct Folders
    {
        std::string mInstallation;
        std::string mResources;
    };
    static Folders DefaultFolders();

    explicit SampleHelper(Folders inFolders = DefaultFolders());

    // The description of the instrument's sample slots, read from the working copy on every call.
    // None without a description or an element for the instrument; an unreadable description gives
    // none and its reason in outError.
    std::optional<SamplesParameters> GetSamplesParameters(uint32_t inKey, std::string* outError = nullptr) const;

    // Sets outChanged when a reference was rewritten; outReport gets one "\n"-ended line per problem.
    void CheckPresetSamples(std::string& outReport, PresetData& ioPreset, bool& outChanged) const;

    std::string GetDescriptionPath() const;

private:
    Folders mFolders;
};

// The description for the instrument over the default folders.
std::optional<SampleHelper::SamplesParameters> GetSampleHelper(uint32_t inKey);

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
