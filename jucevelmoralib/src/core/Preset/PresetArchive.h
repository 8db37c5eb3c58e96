#pragma once

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

// The text archive of a preset, one format for preset files, the host's state and dumps: the archive
// signature with library version 10, then the record. Boost writes library version 18 in its own
// header, which the product's other releases refuse, so the header is ours and Boost writes the body.
inline constexpr std::string_view kPresetArchiveSignature = "22 serialization::archive";
inline constexpr std::string_view kPresetArchiveHeader = "22 serialization::archive 10 ";
inline constexpr unsigned kPresetArchiveLibraryVersion = 10;
// The record version written; versions up to the newest read share its layout.
inline constexpr unsigned kPresetDataVersion = 7;
inline constexpr unsigned kPresetDataNewestReadVersion = 9;

// Writes the preset's archive. Throws CException for a value that could not be read back (a float
// that is not finite), naming the parameter. The run-time fields of identities are not written.
std::string WritePresetArchive(const PresetData& inPreset);

// Reads a whole archive into the preset, replacing it; on any failure it throws (a std::exception) and
// the preset is left as it was. Counts and text lengths larger than the characters left are refused
// before anything is allocated for them. Archives above library version 10 or record version 9 are
// refused.
void ReadPresetArchive(std::string_view inText, PresetData& ioPreset);
// Reads only the identity at the head of an archive, as ReadPresetArchive does.
void ReadPresetIdArchive(std::string_view inText, PresetDataId& ioId);

// The archive of a factory preset's editable record, under the same header.
std::string WriteFactoryModifiedArchive(const PresetDataFactoryModified& inRecord);
void ReadFactoryModifiedArchive(std::string_view inText, PresetDataFactoryModified& ioRecord);

} // namespace Velmora::JuceVelmoraLib
