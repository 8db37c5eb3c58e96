#pragma once

// Row readers of the population's own queries. Each returns 0, so a statement always runs to its end;
// a row that does not have the columns a reader needs is passed over.

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// Context: KnownPresetReading; whole path -> (last-save stamp text, key text), from exactly three
// columns, a relative path made whole below the presets folder (PresetBrowserModel::FullPresetPath). A
// row without a path adds nothing, and the first row of a path wins.
using KnownPresetRows = std::unordered_map<std::string, std::pair<std::string, std::string>>;
struct KnownPresetReading
{
    KnownPresetRows& mRows;
    std::string_view mPresetsFolder;
};
int ReadKnownPresetRow(void* ioKnown, int inColumns, char** inTexts, char** inNames);

// Context: (key text, path) in row order, from exactly two columns.
using KeyAndPathRows = std::vector<std::pair<std::string, std::string>>;
int ReadKeyAndPathRow(void* ioRows, int inColumns, char** inTexts, char** inNames);

// A row to repair: key, path and hidden flag ("1" only) of a preset without a current type.
struct UntypedPresetRow
{
    PresetDataId mId;
    std::string mKey;
    std::string mPath;
    bool mHidden = false;
};
// Context: std::vector<UntypedPresetRow>, from at least three columns, none of them NULL.
int ReadUntypedPresetRow(void* ioRows, int inColumns, char** inTexts, char** inNames);

} // namespace Velmora::JuceVelmoraLib
