#pragma once

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <string>
#include <string_view>

// The preset archive as the serialisation library writes and reads it (its shared library, which
// only the tests link): what the product's own reader and writer must match, byte for byte and
// failure for failure. Same faces as jucevelmoralib/src/core/Preset/PresetArchive.h.
namespace Velmora::JuceVelmoraLib::Testing::BoostArchive {

std::string WritePresetArchive(const PresetData& inPreset);
void ReadPresetArchive(std::string_view inText, PresetData& ioPreset);
void ReadPresetIdArchive(std::string_view inText, PresetDataId& ioId);
std::string WriteFactoryModifiedArchive(const PresetDataFactoryModified& inRecord);
void ReadFactoryModifiedArchive(std::string_view inText, PresetDataFactoryModified& ioRecord);

} // namespace Velmora::JuceVelmoraLib::Testing::BoostArchive
