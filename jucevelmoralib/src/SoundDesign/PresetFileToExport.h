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

// Fills the list with the files one preset takes along.
using PresetFilesCollector = std::function<void(PresetData&, std::vector<PresetFileToExport>&)>;
// The preset manager's look-up of those files; the flag marks the in-app pack export.
using PresetFilesSource = std::function<void(PresetData&, std::vector<PresetFileToExport>&, bool)>;

} // namespace Velmora::JuceVelmoraLib
