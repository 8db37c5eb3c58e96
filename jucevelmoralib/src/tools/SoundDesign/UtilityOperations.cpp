#include "jucevelmoralib/src/tools/SoundDesign/UtilityOperations.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/core/SoundDesign/PresetTextFiles.h"
#include "jucevelmoralib/src/core/SoundDesign/PresetValidator.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include "basictools/SafeInput.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

constexpr const char* kLoadFailure = "Error when loading preset";

// Reads a float as the files write it, whatever locale the host set.
bool ParseValueText(const std::string& inText, float& outValue)
{
    // A whole float, as the tab requires, read by std::stof (beyond a float's range: no value).
    if (!IsFloatString(inText))
        return false;
    const std::optional<float> value = CNumber<float>::Strto(inText).Checked();
    if (!value)
        return false;
    outValue = *value;
    return true;
}

std::string UtilityPresetsRoot(IPresetManager& inManager)
{
    if (const PresetBrowserModel* model = inManager.GetPresetBrowserController()->GetModel();
        model != nullptr && !model->mPresetsFolder.empty())
        return model->mPresetsFolder;
    return GetPresetsFolder();
}

// What an operation did to one preset it read.
enum class Change
{
    Rewrite,       // the walk saves it (a new file first, then the old one goes)
    Written,       // the operation wrote it back itself
    Failed,        // left alone; the operation said why
    RewriteFailed, // saved all the same, but counted as failed; the operation said why
    Stop,          // left alone and the walk ends; the operation said why
    Skip,          // not the operation's: left alone, not counted
};

struct WalkRules
{
    std::string mRunningText;
    bool mCancellable = false;
    bool mStopOnReadFailure = false;
    bool mProgressEveryPreset = false;
    // The read failure's text when it is not "Error when loading preset" (+ the name when stopping).
    std::function<std::string(const std::string& inPath)> mReadFailureText;
    // Told the size of the list once it is taken.
    std::function<void(size_t)> mOnList;
};

struct WalkResult
{
    size_t mTotal = 0;
    size_t mFailed = 0;
    bool mCompleted = false;
    bool mCancelled = false;
};

using PresetChange = std::function<Change(PresetData& ioPreset, const std::string& inPath)>;

std::string ReadName(const PresetData& inPreset, const PresetDataId& inListed)
{
    return inPreset.mId.mName.empty() ? inListed.mName : inPreset.mId.mName;
}

WalkResult WalkPresets(SoundDesignerModeController& ioController, const WalkRules& inRules,
                       const PresetChange& inChange)
{
    if (!inRules.mRunningText.empty())
        ioController.SetStatus(inRules.mRunningText, kStatusNotice);
    IPresetManager& manager = ioController.GetPresetManager();
    const std::vector<PresetDataId> ids = ioController.GetWorkingSet();
    WalkResult result;
    result.mTotal = ids.size();
    if (inRules.mOnList)
        inRules.mOnList(ids.size());
    if (ids.empty())
    {
        result.mCompleted = true;
        return result;
    }
    const std::vector<std::string> paths = ioController.GetPresetFilePaths(ids);
    const double step = 1.0 / static_cast<double>(ids.size());
    for (size_t index = 0; index < ids.size(); ++index)
    {
        const PresetDataId& id = ids[index];
        // Closing the window ends every walk before its next preset; CANCEL only the walks that allow it.
        if (inRules.mCancellable ? ioController.ShouldStop() : ioController.IsWorkerExiting())
        {
            result.mCancelled = true;
            return result;
        }
        PresetData preset;
        const std::string& path = paths[index];
        if (path.empty() || !manager.ReadPresetFile(path, preset, kReadPresetUpgrade))
        {
            ++result.mFailed;
            if (inRules.mReadFailureText)
                ioController.SetStatus(inRules.mReadFailureText(path), kStatusError);
            else if (inRules.mStopOnReadFailure)
                ioController.SetStatus(std::string(kLoadFailure) + " " + ReadName(preset, id), kStatusError);
            else
                ioController.SetStatus(kLoadFailure, kStatusError);
            if (inRules.mStopOnReadFailure)
                return result;
            if (inRules.mProgressEveryPreset)
                ioController.AddProgress(step);
            continue;
        }
        bool counted = inRules.mProgressEveryPreset;
        const Change change = inChange(preset, path);
        switch (change)
        {
        case Change::Rewrite:
        case Change::RewriteFailed:
            if (!ioController.ReplacePresetFile(preset, path))
            {
                if (ioController.IsWorkerExiting())
                    return result;
                ++result.mFailed;
                ioController.SetStatus("Error when saving preset " + preset.mId.mName, kStatusError);
            }
            else if (change == Change::RewriteFailed)
                ++result.mFailed;
            else
                counted = true;
            break;
        case Change::Written:
            counted = true;
            break;
        case Change::Failed:
            ++result.mFailed;
            break;
        case Change::Stop:
            ++result.mFailed;
            return result;
        case Change::Skip:
            counted = false;
            break;
        }
        if (counted)
            ioController.AddProgress(step);
    }
    result.mCompleted = true;
    return result;
}

// The final text of a completed walk: the success level only when nothing failed.
void Finish(SoundDesignerModeController& ioController, const WalkResult& inResult, const std::string& inText,
            const std::string& inAllSuffix = {})
{
    if (!inResult.mCompleted)
        return;
    if (inResult.mFailed == 0)
    {
        ioController.SetStatus(inText + inAllSuffix, kStatusSuccess);
        return;
    }
    ioController.SetStatus(inText + " for " + std::to_string(inResult.mTotal - inResult.mFailed) + " of " +
                               std::to_string(inResult.mTotal) + " presets",
                           kStatusNotice);
}

// A new name must stay one file name and must not take the place of another preset's file.
bool CanRename(SoundDesignerModeController& ioController, const PresetData& inPreset, const std::string& inOldPath)
{
    const std::string& name = inPreset.mId.mName;
    if (!IsSafePathElement(name))
    {
        ioController.SetStatus("Invalid preset name " + name, kStatusError);
        return false;
    }
    const std::string target = ioController.GetPresetManager().GetPresetFilePathOfId(inPreset.mId);
    std::error_code error;
    if (!target.empty() && target != inOldPath && fs::exists(target, error) &&
        !fs::equivalent(target, inOldPath, error))
    {
        ioController.SetStatus("A preset named " + name + " already exists", kStatusError);
        return false;
    }
    return true;
}

void RunRename(SoundDesignerModeController& ioController, const std::string& inRunning, const std::string& inFinal,
               const std::function<std::string(const std::string&)>& inRename)
{
    WalkRules rules;
    rules.mRunningText = inRunning;
    rules.mCancellable = true;
    rules.mProgressEveryPreset = true;
    const WalkResult result =
        WalkPresets(ioController, rules,
                    [&](PresetData& ioPreset, const std::string& inPath)
                    {
                        ioPreset.mId.mName = inRename(ioPreset.mId.mName);
                        return CanRename(ioController, ioPreset, inPath) ? Change::Rewrite : Change::Failed;
                    });
    Finish(ioController, result, inFinal);
}

void RunResetMacros(SoundDesignerModeController& ioController, int inMacro, bool inSingle)
{
    IPresetManager& manager = ioController.GetPresetManager();
    WalkRules rules;
    rules.mRunningText = "Reseting Macros";
    rules.mStopOnReadFailure = true;
    const WalkResult result =
        WalkPresets(ioController, rules,
                    [&](PresetData& ioPreset, const std::string&)
                    {
                        bool converted = false;
                        if (inSingle && ioPreset.mId.mInstrumentKey != static_cast<int32_t>(kPresetPlayerInstrumentKey))
                            converted = manager.ConvertPresetToQuillBaySlot(ioPreset, 1, false);
                        const bool multi = IsCompleteMultiPreset(ioPreset);
                        RemoveMacrosParameters(ioPreset, 0, inMacro, inSingle);
                        if (!(multi && inSingle))
                        {
                            RemoveMacrosParameters(ioPreset, 1, inMacro, inSingle);
                            RemoveMacrosParameters(ioPreset, 2, inMacro, inSingle);
                        }
                        if (!multi && !inSingle)
                            return Change::Rewrite;
                        if (!manager.ApplyPresetAsState(ioPreset))
                        {
                            // Still rewritten with its macro parameters removed, and counted as failed; as the preset
                            // it was, not as the multi-part record made for the instrument.
                            ioController.SetStatus("Error when loading preset " + ioPreset.mId.mName, kStatusError);
                            if (converted)
                                manager.ConvertQuillBaySlotToPluginSingle(ioPreset, 1, false);
                            return Change::RewriteFailed;
                        }
                        if (multi)
                        {
                            manager.GenerateMacrosForPart(1, inMacro, inSingle);
                            manager.GenerateMacrosForPart(2, inMacro, inSingle);
                        }
                        else
                            for (int part = 0; part <= 2; ++part)
                                manager.ReloadMacrosForPart(part, inMacro, inSingle);
                        PresetData state = manager.GetStatePresetData();
                        if (multi && !inSingle)
                        {
                            RemoveMacrosParameters(state, 1, inMacro, false);
                            RemoveMacrosParameters(state, 2, inMacro, false);
                        }
                        if (converted)
                            manager.ConvertQuillBaySlotToPluginSingle(state, 1, false);
                        ioPreset = std::move(state);
                        return Change::Rewrite;
                    });
    Finish(ioController, result, "Reset Macros Done");
}

void RunMacroNameEdit(SoundDesignerModeController& ioController, const std::string& inRunning,
                      const std::string& inFinal, const std::function<void(PresetData&)>& inEdit)
{
    IPresetManager& manager = ioController.GetPresetManager();
    WalkRules rules;
    rules.mRunningText = inRunning;
    rules.mStopOnReadFailure = true;
    const WalkResult result =
        WalkPresets(ioController, rules,
                    [&](PresetData& ioPreset, const std::string& inPath)
                    {
                        inEdit(ioPreset);
                        if (manager.WritePresetFile(inPath, ioPreset))
                            return Change::Written;
                        ioController.SetStatus("Error when saving preset " + ioPreset.mId.mName, kStatusError);
                        return Change::Stop;
                    });
    Finish(ioController, result, inFinal);
}

void RunSetInstrumentId(SoundDesignerModeController& ioController, const std::string& inInstrument)
{
    uint32_t key = 0;
    for (uint32_t k = 0; k < kInstrumentCount; ++k)
        if (InstrumentTable[k].mName == inInstrument)
        {
            key = k;
            break;
        }
    // Key 0 is no instrument: presets given it belong to none and leave the browser's lists. The box shows
    // no item for it, so an empty or unknown text means nothing was chosen.
    if (key == 0)
    {
        ioController.SetStatus(inInstrument.empty() ? std::string("Choose an instrument first")
                                                    : "Unknown instrument " + inInstrument,
                               kStatusError);
        return;
    }
    const std::string text =
        "Instrument ID changed to " + std::string(InstrumentTable[key].mName) + " - Please reload the bank";
    const WalkResult result = WalkPresets(ioController, {},
                                          [&](PresetData& ioPreset, const std::string&)
                                          {
                                              ioPreset.mId.mInstrumentKey = static_cast<int32_t>(key);
                                              return Change::Rewrite;
                                          });
    if (result.mTotal != 0)
        Finish(ioController, result, text);
}

void RunSetParameterValue(SoundDesignerModeController& ioController, const UtilityOperation& inOperation)
{
    const std::string& name = inOperation.mParameterName;
    const std::string& valueText = inOperation.mValueText;
    const bool addMissing = inOperation.mOperatorText == "New";
    float value = 0.0f;
    const bool isNumber = ParseValueText(valueText, value);
    const std::string cannotSet = "Can't set the value : " + valueText + " to parameter: " + name;
    WalkRules rules;
    rules.mRunningText = "Setting all the presets for the parameter " + name;
    const WalkResult result =
        WalkPresets(ioController, rules,
                    [&](PresetData& ioPreset, const std::string&)
                    {
                        if (!isNumber)
                        {
                            const auto found = ioPreset.mStringValues.find(name);
                            if (found == ioPreset.mStringValues.end())
                            {
                                ioController.SetStatus(cannotSet, kStatusError);
                                return Change::Failed;
                            }
                            found->second = valueText;
                            return Change::Rewrite;
                        }
                        if (value < 0.0f || value > 1.0f)
                        {
                            ioController.SetStatus("The value must be between 0 and 1", kStatusError);
                            return Change::Failed;
                        }
                        const auto found = ioPreset.mFloatValues.find(name);
                        if (found != ioPreset.mFloatValues.end())
                            found->second = value;
                        else if (addMissing)
                            ioPreset.mFloatValues[name] = value;
                        else
                        {
                            ioController.SetStatus(cannotSet, kStatusError);
                            return Change::Failed;
                        }
                        return Change::Rewrite;
                    });
    Finish(ioController, result, name + "  changed to " + valueText,
           " for " + std::to_string(result.mTotal) + " presets");
}

void RunFilterByParameter(SoundDesignerModeController& ioController, const UtilityOperation& inOperation)
{
    float value = 0.0f;
    if (!ParseValueText(inOperation.mValueText, value))
    {
        ioController.SetStatus("Wrong value", kStatusError);
        return;
    }
    ioController.FilterPresetsByParameter(inOperation.mParameterName, inOperation.mComparison, value);
}

void RunFilterByDesigner(SoundDesignerModeController& ioController, const std::string& inDesigner)
{
    ioController.SetStatus("Filtering all the presets with sound designer " + inDesigner, kStatusNotice);
    PresetBrowserController* browser = ioController.GetPresetManager().GetPresetBrowserController();
    std::vector<ResultRow> rows;
    for (const PresetDataId& id : ioController.GetAllPresets())
    {
        if (inDesigner != "ALL" && id.mSoundDesigner != inDesigner)
            continue;
        ResultRow row;
        row.mId = id;
        row.mAllowed = true;
        rows.push_back(std::move(row));
    }
    if (rows.empty())
    {
        ioController.SetStatus("No preset match", kStatusNotice);
        return;
    }
    SoundDesignerModeController::WithMessageLock(
        [&]
        {
            PresetBrowserModel* model = browser->GetModel();
            for (ResultRow& row : rows)
            {
                row.mFilePath = browser->GetPresetFilePath(row.mId, true);
                if (model != nullptr)
                    // The database's key, "" (0) when the file is not in it.
                    row.mPresetKey = WholeNumber<int>::Value(model->GetPresetKeyFromPath(row.mFilePath)).value_or(0);
            }
            if (model != nullptr)
            {
                model->mResultRows = rows;
                model->mCurrentRow = -1;
            }
            ioController.SetStatus(std::to_string(rows.size()) + " presets match. See the result list", kStatusSuccess);
            browser->filterPresetList(false, false);
        });
}

void RunConvertToVariation(SoundDesignerModeController& ioController, const std::string& inVariation)
{
    // The controller's instrument is the product's (the window gives it the product's key).
    const auto key = static_cast<uint32_t>(std::max(ioController.GetInstrumentKey(), 0));
    const InstrumentVariationInfo* variations = FindInstrumentVariations(key);
    if (inVariation.empty())
    {
        ioController.SetStatus("Variation is empty.", kStatusError);
        return;
    }
    if (!IsEffectInstrument(key))
    {
        ioController.SetStatus("This instrument is not an FX.", kStatusError);
        return;
    }
    if (variations == nullptr || variations->mSeparateEntries)
    {
        ioController.SetStatus("This instrument doesn't have variations or they are visible in the browser.",
                               kStatusError);
        return;
    }
    const auto& names = variations->mVariationNames;
    const auto found = std::find(names.begin(), names.end(), inVariation);
    if (found == names.end())
    {
        ioController.SetStatus("Variation " + inVariation + " is not a valid variation.", kStatusError);
        return;
    }
    const size_t count = names.size();
    const auto index = static_cast<int32_t>(found - names.begin());
    const float value = count == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
    IPresetManager& manager = ioController.GetPresetManager();
    const std::string folder = UtilityPresetsRoot(manager) + "/" + GetInstrumentNameFromKey(key, true);
    int32_t created = 0;
    int32_t replaced = 0;
    size_t total = 0;
    const auto summary = [&] { return ConversionCountsText(created, replaced, total); };
    WalkRules rules;
    rules.mRunningText = "Converting to variation " + inVariation;
    rules.mCancellable = true;
    rules.mStopOnReadFailure = true;
    rules.mReadFailureText = [&](const std::string& inPath)
    { return "Error when loading preset " + inPath + ". " + summary(); };
    rules.mOnList = [&](size_t inCount) { total = inCount; };
    const WalkResult result =
        WalkPresets(ioController, rules,
                    [&](PresetData& ioPreset, const std::string&)
                    {
                        ioPreset.mId.mVariation = index;
                        ioPreset.mId.mBank = inVariation;
                        ioPreset.mFloatValues[std::string(variations->mParamName)] = value;
                        // The preset's own file stays; a preset already at the place is replaced once the save
                        // succeeded.
                        const std::string target = GetPresetPath(ioPreset.mId, folder, ioPreset.mId.mFactory);
                        std::error_code error;
                        const bool exists = fs::exists(target, error);
                        if (!ioController.ReplacePresetFile(ioPreset, exists ? target : std::string()))
                        {
                            ioController.SetStatus("Error when saving preset " + ioPreset.mId.mName, kStatusError);
                            return Change::Failed;
                        }
                        ++(exists ? replaced : created);
                        return Change::Written;
                    });
    if (result.mCancelled && !ioController.IsWorkerExiting())
        ioController.SetStatus("Convertion cancelled " + summary(), kStatusNotice);
    Finish(ioController, result, "Convert to Variation" + inVariation + ": OK " + summary());
}

} // namespace

bool IsCompleteMultiPreset(const PresetData& inPreset)
{
    const PresetDataId& id = inPreset.mId;
    return (id.mInstrumentKey == static_cast<int32_t>(kPresetPlayerInstrumentKey) || id.mInstrumentKey == 1) &&
           id.mMode == 1 && id.GetInstrumentPart1() != 0 && id.GetInstrumentPart2() != 0;
}

std::string FormatNameCase(const std::string& inName)
{
    std::string name;
    name.reserve(inName.size());
    bool capitalKept = false;
    for (const char c : inName)
    {
        if (c == ' ' || c == '_')
        {
            capitalKept = false;
            name += c;
        }
        else if (c >= 'A' && c <= 'Z')
        {
            name += capitalKept ? static_cast<char>(c - 'A' + 'a') : c;
            capitalKept = true;
        }
        else
            name += c;
    }
    return name;
}

std::string ApplyNameAffix(const std::string& inName, const std::string& inAffix, bool inPrefix, bool inAdd)
{
    if (inAdd)
        return inPrefix ? inAffix + inName : inName + inAffix;
    std::string name = inName;
    if (const size_t at = inAffix.empty() ? std::string::npos : name.find(inAffix); at != std::string::npos)
        name.erase(at, inAffix.size());
    return name;
}

// Every preset not of the preset player becomes part 1 of a multi-part preset.
void RunConvertToMulti(SoundDesignerModeController& ioController)
{
    IPresetManager& manager = ioController.GetPresetManager();
    WalkRules rules;
    rules.mRunningText = "Converting to Multi";
    rules.mCancellable = true;
    rules.mStopOnReadFailure = true;
    const WalkResult result =
        WalkPresets(ioController, rules,
                    [&](PresetData& ioPreset, const std::string&)
                    {
                        if (ioPreset.mId.mInstrumentKey == static_cast<int32_t>(kPresetPlayerInstrumentKey))
                            return Change::Skip;
                        manager.ConvertPresetToQuillBaySlot(ioPreset, 1, true);
                        return Change::Rewrite;
                    });
    Finish(ioController, result, "Conversion Done");
}

// The base preset's "FXBus" values go into every other listed preset of the preset player.
void RunDuplicateFx(SoundDesignerModeController& ioController, const std::string& inBaseName)
{
    IPresetManager& manager = ioController.GetPresetManager();
    PresetBrowserController* browser = manager.GetPresetBrowserController();
    const std::string running = "Duplicate FX from " + inBaseName;
    // The last listed preset of that name is the base.
    PresetData base;
    for (const PresetDataId& id : ioController.GetWorkingSet())
        if (id.mName == inBaseName)
        {
            PresetData read;
            const std::string path = browser->GetPresetFilePath(id, true);
            if (!path.empty() && manager.ReadPresetFile(path, read, kReadPresetUpgrade))
                base = std::move(read);
        }
    if (base.mId.mName.empty() || base.mId.mBank.empty())
    {
        ioController.SetStatus("Base Preset " + inBaseName + " not initialized", kStatusError);
        return;
    }
    WalkRules rules;
    rules.mRunningText = running;
    rules.mCancellable = true;
    rules.mStopOnReadFailure = true;
    const WalkResult result = WalkPresets(
        ioController, rules,
        [&](PresetData& ioPreset, const std::string&)
        {
            if (ioPreset.mId.mName == inBaseName)
                return Change::Skip;
            if (ioPreset.mId.mInstrumentKey != static_cast<int32_t>(kPresetPlayerInstrumentKey))
            {
                ioController.SetStatus("Preset " + ioPreset.mId.mName + " must be an Quill Bay preset", kStatusError);
                return Change::Failed;
            }
            for (const auto& [name, value] : base.mFloatValues)
                if (name.starts_with("FXBus"))
                    ioPreset.mFloatValues[name] = value;
            return Change::Rewrite;
        });
    Finish(ioController, result, running + ": OK");
}

void RunUtilityOperation(SoundDesignerModeController& ioController, const UtilityOperation& inOperation)
{
    using Kind = UtilityOperationKind;
    switch (inOperation.mKind)
    {
    case Kind::AddOrRemoveNameAffix:
        RunRename(ioController, "Setting Affix", "Affix Changed",
                  [&](const std::string& inName)
                  { return ApplyNameAffix(inName, inOperation.mAffix, inOperation.mPrefix, inOperation.mAdd); });
        break;
    case Kind::FormatNameCase:
        RunRename(ioController, "Setting AAA -> Aaa", "Conversion Done",
                  [](const std::string& inName) { return FormatNameCase(inName); });
        break;
    case Kind::ResetMacros:
        RunResetMacros(ioController, inOperation.mMacroIndex, inOperation.mSingle);
        break;
    case Kind::RenameMacros:
        RunMacroNameEdit(ioController,
                         "Renaming Macros " +
                             (inOperation.mSingle ? std::to_string(inOperation.mMacroIndex + 1) : std::string("All")),
                         "Rename Macros Done",
                         [&](PresetData& ioPreset)
                         { PresetData::ResetMacroNames(ioPreset, inOperation.mMacroIndex, inOperation.mSingle); });
        break;
    case Kind::ReformatMacroNames:
        RunMacroNameEdit(ioController, "Reformat Macros Name", "Reformat Macros Done",
                         [](PresetData& ioPreset) { PresetData::ReformatMacroNames(ioPreset); });
        break;
    case Kind::ConvertToVariation:
        RunConvertToVariation(ioController, inOperation.mVariationText);
        break;
    case Kind::SetInstrumentId:
        RunSetInstrumentId(ioController, inOperation.mInstrumentText);
        break;
    case Kind::SetParameterValue:
        RunSetParameterValue(ioController, inOperation);
        break;
    case Kind::FilterByParameter:
        RunFilterByParameter(ioController, inOperation);
        break;
    case Kind::FilterByDesigner:
        RunFilterByDesigner(ioController, inOperation.mDesignerText);
        break;
    case Kind::ConvertToMulti:
        RunConvertToMulti(ioController);
        break;
    case Kind::DuplicateFx:
        RunDuplicateFx(ioController, inOperation.mBaseName);
        break;
    }
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
