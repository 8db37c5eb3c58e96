#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct PresetData;

// One additional file that travels with an exported preset: the file read, the path it travels
// under, and the folder (or instrument) it was taken from.
struct PresetFileToExport
{
    std::string mSource;
    std::string mDestination;
    std::string mRoot;
    bool operator==(const PresetFileToExport&) const = default;
};

// One additional file read from an imported archive: the path it travelled under (relative; made
// absolute once placed for writing) and its bytes.
struct PresetFileToImport
{
    std::string mDestination;
    std::string mBytes;
    bool operator==(const PresetFileToImport&) const = default;
};

// Fills the list with the files one preset takes along.
using PresetFilesCollector = std::function<void(PresetData&, std::vector<PresetFileToExport>&)>;
// The preset manager's look-up of those files; the flag marks the in-app pack export.
using PresetFilesSource = std::function<void(PresetData&, std::vector<PresetFileToExport>&, bool)>;
// Places an imported preset's files: gives each file to be written an absolute destination, drops
// the rest, and points the preset's records at where its files go.
using ImportedFilesPlacer = std::function<void(PresetData&, std::vector<PresetFileToImport>&)>;

} // namespace Velmora::JuceVelmoraLib
