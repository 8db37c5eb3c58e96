#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The vocabulary tables with which PresetDataId::RemapTypes brings older identities up to date. The
// preset records only apply them; the preset vocabulary owns their contents. All look-ups are exact.
struct PresetTypeTables
{
    // Old type -> current type.
    std::map<std::string, std::string> mTypeRenames;
    // Current type -> (old subtype -> current subtype); applied to factory presets only.
    std::map<std::string, std::map<std::string, std::string>> mSubtypeRenames;
    // Old tag -> current tag; an empty current tag drops the tag.
    std::map<std::string, std::string> mCharacteristicRenames;
    // Old type ("Bass", "Lead", "Pad", "SFX", "Strings") -> (old tag -> subtype).
    std::map<std::string, std::map<std::string, std::string>> mSubtypeByLegacyTag;
    // Characteristic type ("Characteristics", "Genres", "Styles") -> its built-in tags, for instruments
    // and for effects.
    std::map<std::string, std::vector<std::string>> mCharacteristicsByType;
    std::map<std::string, std::vector<std::string>> mFxCharacteristicsByType;
    // Instrument keys whose vocabulary is the effects'.
    std::set<int32_t> mEffectInstrumentKeys;
};

// The process-wide tables (empty until the preset vocabulary provides them); any thread may read them.
const PresetTypeTables& GetPresetTypeTables();

} // namespace Velmora::JuceVelmoraLib
