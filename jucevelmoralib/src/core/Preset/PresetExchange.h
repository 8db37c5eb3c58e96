#pragma once

// Preset archives: the ZIP files presets and banks travel in between machines. Each preset is one
// entry holding its text archive, named <instrument>/User/<bank>/<name>; the picture of the first
// preset's bank rides along as <instrument>/User/<bank>.png, and the presets' sample files as
// Samples/<path below the factory samples folder>. Message thread (any thread that owns the files:
// nothing here is shared).

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/SoundDesign/PresetFileToExport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct PresetExchangeResult
{
    bool mOk = false;
    std::string mMessage;
};

// The archive folder of the presets' additional (sample) files.
inline constexpr const char* kArchiveSamplesFolder = "Samples";

// Writes the presets into a new archive at the path. Factory presets go in as user presets that
// remember their former bank and name. The archive is written beside the target and renamed over
// it, so a failed export leaves an older archive there whole. inPackImagesFolder: where bank
// pictures live ("" for none). inCollectFiles, when set, lists each preset's sample files (and
// points the archived copy's records at their travelling paths); each travelling path is stored
// once, and a file that cannot be read is left out with a log.
PresetExchangeResult WritePresetsArchive(const std::filesystem::path& inArchive,
                                         const std::vector<PresetData>& inPresets,
                                         const std::string& inPackImagesFolder,
                                         const PresetFilesCollector& inCollectFiles = {});

// Reads an archive into presets. False (logged) when the path is not a regular file or the archive
// cannot be unpacked safely: an entry outside its folder, a link, too many or too large entries
// refuse the whole archive and nothing is written. Otherwise true: every entry that reads as a
// preset whose bank and name are single path components joins outPresets, every other one joins
// outFailed (named by its entry when it did not read), and bank pictures with safe names are copied
// into inPackImagesFolder through a temporary. The archive's sample files are offered to
// inPlaceFiles with each accepted preset, in turn, before the next one; the files it gives an
// absolute destination are written there (never over an existing file), the rest are not written.
bool ReadPresetsArchive(const std::filesystem::path& inArchive, std::vector<PresetData>& outPresets,
                        std::vector<PresetDataId>& outFailed, const std::string& inPackImagesFolder,
                        const ImportedFilesPlacer& inPlaceFiles = {});

// The pack-image folder of the resources; "" when the shared folder cannot be found.
std::string GetPackImagesFolderOrEmpty();

} // namespace Velmora::JuceVelmoraLib
