#pragma once

// The utilities tab's batch edits over the presets to process: names, macros, instrument, a parameter,
// variations and the designer filter. Each runs from a record made at the click, so that no job reads
// the tab's controls from the worker.

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/SoundDesign/PresetTextFiles.h"

#include <string>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

class SoundDesignerModeController;

enum class UtilityOperationKind
{
    AddOrRemoveNameAffix,
    FormatNameCase,
    ResetMacros,
    RenameMacros,
    ReformatMacroNames,
    ConvertToVariation,
    SetInstrumentId,
    SetParameterValue,
    FilterByParameter,
    FilterByDesigner,
    // No control of the tab starts these two.
    ConvertToMulti,
    DuplicateFx,
};

// One operation and what it works with, all fixed when the control was used.
struct UtilityOperation
{
    UtilityOperationKind mKind = UtilityOperationKind::FormatNameCase;
    bool mPrefix = true;
    bool mAdd = true;
    int mMacroIndex = 0;
    bool mSingle = false;
    ParameterComparison mComparison = Equal;
    std::string mAffix;
    std::string mParameterName;
    std::string mValueText;
    std::string mOperatorText;
    std::string mInstrumentText;
    std::string mVariationText;
    std::string mDesignerText;
    // DuplicateFx: the name of the preset whose "FXBus" values the others take.
    std::string mBaseName;

    bool operator==(const UtilityOperation& inOther) const = default;
};

// Runs the operation over the controller's presets to process and reports through its status.
// Failures are counted: the success level only when none failed, else "… for k of N presets" at level 2.
void RunUtilityOperation(SoundDesignerModeController& ioController, const UtilityOperation& inOperation);

// 'MY GREAT_PAD' -> 'My Great_Pad': one capital kept per word (words end at ' ' and '_').
std::string FormatNameCase(const std::string& inName);
// Adds the affix at the start or the end; removing takes out its first occurrence once.
std::string ApplyNameAffix(const std::string& inName, const std::string& inAffix, bool inPrefix, bool inAdd);

// A multi-part preset of the preset player (or key 1) with both parts' instruments set.
bool IsCompleteMultiPreset(const PresetData& inPreset);

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
