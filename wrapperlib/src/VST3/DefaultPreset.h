#pragma once

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

// Where the product's default preset comes from.
struct DefaultPresetSources
{
    // The product's title, the first folder below the presets root ("Tessary V2").
    std::string mTitle;
    // The presets root, without a trailing "/".
    std::string mPresetsRoot;
    // The user's saved default preset (absolute; "" when there is none).
    std::string mUserDefaultFile;
    // The bundle's factory content ("" for none), which the presets root mirrors once the factory
    // content is installed: a file the install has not put in place yet is read there.
    std::string mFactoryRoot;
};

// The name of the featured-presets list below <presets root>/<title>.
inline constexpr std::string_view kFeaturedPresetsFile = "presets.featured.xml";

// The default preset's path for the bank ("" for none): the user's saved default when it exists;
// else the "path" of the first "item" of the featured list whose first part is the title and, for a
// bank other than "", whose third part is the bank (relative to the presets root); else the first
// regular file, in the folder's order and not beginning with ".", of <root>/<title>/Factory/<bank or
// "Factory">/ (as <title>/Factory/<bank>/<file>; the factory root's folder while the presets
// root has none yet). Nothing missing on the way is an error.
std::string FindDefaultPresetPath(const DefaultPresetSources& inSources, std::string_view inBank);

// Reads the default preset of the bank into ioPreset and brings it up to date; true when a preset
// file was read. The path found is opened as it is first (a relative one against the working
// folder), then under the presets root; where the factory content is not installed yet, the factory
// root's copy is read (GetInstalledFactoryFile). A saved default of the user's that cannot be read
// gives way to the product's (the featured list, then the factory bank). Every failure is logged
// ("init") and leaves ioPreset as it was. Never throws.
bool ReadDefaultPreset(const DefaultPresetSources& inSources, std::string_view inBank,
                       JuceVelmoraLib::PresetData& ioPreset);

} // namespace Velmora::WrapperLib
