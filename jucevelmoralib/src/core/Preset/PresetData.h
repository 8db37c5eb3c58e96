#pragma once

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// One preset: what preset files, the host's state and preset undo are made of. Copies are deep. String
// values hold their parameters' bytes as they are (data blocks, audio-sample records), NUL bytes included.
struct PresetData
{
    std::map<std::string, float> mFloatValues; // parameter name -> value
    std::map<std::string, std::string> mStringValues;
    PresetDataId mId;
    // Multi-part presets: part k is child k - 1, and each part has the list of its own parts.
    std::vector<PresetDataId> mChildren;
    std::vector<std::vector<PresetDataId>> mChildLists;

    bool operator==(const PresetData& inOther) const = default;

    // The preset's instrument key, then each part's.
    std::vector<int32_t> GetInstrumentIds() const;

    // Removes the names from the float and the string values; true when anything was removed.
    bool RemoveParameters(const std::vector<std::string>& inNames);
    // Removes the float names from the float values and the string names from the string values.
    static bool RemoveParameters(PresetData& ioPreset, const std::vector<std::string>& inFloatNames,
                                 const std::vector<std::string>& inStringNames);
    // Removes every string value whose name holds "__STATE__RESERVED__"; true when any was.
    static bool RemoveReservedStateParameters(PresetData& ioPreset);

    // Macros 1 to 4 of a part (0: the main slot), every value under "MacroN_" or "__MacroN_" with the
    // part's prefix: macro inMacro + 1 alone (single) or all four. True when anything was removed.
    static bool RemoveMacrosParameters(PresetData& ioPreset, int inPart, int inReserved, int inMacro, bool inSingle);
    // The key that names macro inMacro (1 to 4): "__MacroN_Name", under the prefix of the one part a
    // preset of a multi-part instrument holds.
    static std::string GetMacroNameKey(const PresetData& inPreset, int inMacro);
    // Macro inMacro + 1 (single) or all four get their default names: "Brightness", "Timbre", "Time",
    // "Movement".
    static bool ResetMacroNames(PresetData& ioPreset, int inMacro, bool inSingle);
    // Each macro name held becomes lower case with an upper-case first letter, the word "fx" "FX"; an
    // empty name stays empty.
    static bool ReformatMacroNames(PresetData& ioPreset);

    // For logs: the identity, then "\n Single - " and each part's identity.
    std::string Describe() const;

    // Brings a preset read from an older file or state up to date: the identity, the parts and their
    // lists get the current vocabulary, and part lists left empty at the end are dropped. The form
    // without tables uses the process-wide ones.
    static void UpgradeVersion(PresetData& ioPreset, const PresetTypeTables& inTables);
    static void UpgradeVersion(PresetData& ioPreset);
    // A multi-part preset of the preset player (key 60) takes the default effect selectors of its
    // first part's instrument, each divided by 12, as "FX1_SELECTOR" and "FX2_SELECTOR"; false for any
    // other preset, which is left as it was.
    bool ConvertFxSelectorsFromChildren();
};

// What the user may change of a factory preset, kept apart from the factory file so that the file stays
// as shipped.
struct PresetDataFactoryModified
{
    bool mLiked = false;

    bool operator==(const PresetDataFactoryModified& inOther) const = default;

    static PresetDataFactoryModified From(const PresetDataId& inId);
    void ApplyTo(PresetDataId& ioId) const;
};

} // namespace Velmora::JuceVelmoraLib
