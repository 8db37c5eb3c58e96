#pragma once

#include "Samples/SampleExportHelper.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <string>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib {

// One sample file that leaves with a preset: the file read, its path relative to the factory
// samples folder under which it travels, and the factory folder for files taken from it ("" else).
struct FileToExport
{
    std::string mSource;
    std::string mDestination;
    std::string mRoot;
    bool operator==(const FileToExport&) const = default;
};

// One sample file read from an archive: its destination (relative as stored; absolute once placed)
// and its bytes.
struct FileToImport
{
    std::string mDestination;
    std::string mBytes;
    bool operator==(const FileToImport&) const = default;
};

// The path with "_" and n before its extension (kick.wav -> kick_1.wav), or after it without one.
std::string MakeNumberedFileName(std::string_view inPath, int inNumber);
// Whether a regular file at the path holds exactly these bytes.
bool FileHasContent(const std::string& inPath, std::string_view inBytes);

// Export: lists the preset's sample files and points its records at their travelling paths, below
// "Factory" as they are or "User/<subfolder>/<bank>/<file>". Only regular files with a sample
// extension travel. The in-app flag belongs to the pack export of the sound-design tools.
void CollectPresetSampleFiles(JuceVelmoraLib::PresetData& ioPreset, std::vector<FileToExport>& ioFiles,
                              const SampleExportHelper& inHelper, bool inInAppExport);

// Import: gives each file a sample of the preset uses a destination inside the factory folder that
// overwrites nothing (or drops it when an equal or same-named sample is there) and points the records
// at it. Files with an absolute or ".."-bearing destination, and files no sample uses, are dropped.
void PlaceImportedSampleFiles(JuceVelmoraLib::PresetData& ioPreset, std::vector<FileToImport>& ioFiles,
                              const SampleExportHelper& inHelper);

// Hardware send: lists the preset's sample files once each; whole paths travel as user samples.
void CollectSampleFilesForHardware(JuceVelmoraLib::PresetData& ioPreset, std::vector<FileToExport>& ioFiles,
                                   const SampleExportHelper& inHelper);

} // namespace Velmora::WrapperLib
