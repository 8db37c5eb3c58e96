// The browser's changes to stored presets: the information panel's edits (see BrowserPresetEdits),
// deletion, the identity a save goes under, and the import dialog's file pattern. Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserPresetEdits.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace Velmora::JuceVelmoraLib {

namespace {

namespace fs = std::filesystem;

constexpr int32_t kPlayerInstrumentKey = 60;

} // namespace

bool PresetBrowserController::IsSingleSelection() const
{
    return !mViewSide.HasView() || GetSelectedResultRows().size() < 2;
}

bool PresetBrowserController::CheckPresetInfoChange(const PresetInfoRecord& inEdit, const PresetInfoRecord& inSelection,
                                                    std::string& outError)
{
    return mPresetEdits->Check(inEdit, inSelection, outError);
}

bool PresetBrowserController::ApplyPresetInfo(const PresetInfoRecord& inEdit, const std::string& inKey,
                                              bool inRefreshCharacteristics)
{
    return mPresetEdits->Apply(inEdit, inKey, inRefreshCharacteristics);
}

void PresetBrowserController::DeleteSelectedPresets()
{
    if (!mModel)
        return;
    DeletePresetPaths(mModel->GetPresetPaths(GetSelectedResultRows()));
}

std::vector<std::string> PresetBrowserController::DeletePresetPaths(const std::vector<std::string>& inPaths)
{
    if (!mModel || inPaths.empty() || RefuseWrite(kPresetDeletionRefused))
        return inPaths;
    int32_t row = mModel->mCurrentRow;
    std::vector<std::string> left;
    for (const std::string& path : inPaths)
        if (!DeletePreset(mModel->GetPresetKeyFromPath(path), path))
            left.push_back(path);
    filterPresetList(true, true);
    const int32_t count = GetResultCount();
    if (row == count)
        --row;
    if (row >= 0 && row < count)
    {
        SelectResultRow(row, true);
        LoadResult(row);
    }
    return left;
}

std::string PresetBrowserController::DescribeUndeletedPresets(const std::vector<std::string>& inPaths)
{
    // A preset's file is named as the preset, with no extension.
    const auto name = [](const std::string& inPath) { return std::filesystem::path(inPath).filename().string(); };
    if (inPaths.empty())
        return {};
    if (inPaths.size() == 1)
        return "The preset " + name(inPaths.front()) + " could not be deleted.";
    // A bank's worth of names would run past the popup.
    constexpr size_t kMostNamed = 5;
    const size_t named = std::min(inPaths.size(), kMostNamed);
    std::string names;
    for (size_t i = 0; i < named; ++i)
        names += (i == 0 ? "" : i + 1 == inPaths.size() ? " and " : ", ") + name(inPaths[i]);
    if (named < inPaths.size())
        names += " and " + std::to_string(inPaths.size() - named) + " more";
    return "The presets " + names + " could not be deleted.";
}

PresetDataId PresetBrowserController::GetSaveIdentity(SaveRequest& ioRequest)
{
    if (mPresetManager == nullptr)
        return {};
    const PresetDataId& current = mPresetManager->mCurrentPresetId;
    mPresetManager->RecordUsageEvent("Preset", ioRequest.mPart == 0 ? "Save As" : "Save As Part",
                                     mPresetManager->GetPresetInfoAsJson(current, false), 1);

    PresetDataId result = current;
    int32_t part = 0;
    if (current.mInstrumentKey == kPlayerInstrumentKey)
        part = current.mMode == 0 ? 1 : ioRequest.mPart;
    if (part > 0 && mPresetManager->mCurrentParts.size() >= static_cast<size_t>(part))
        result = mPresetManager->mCurrentParts[static_cast<size_t>(part - 1)];
    ioRequest.mPart = part;
    if (result.mFactory && result.GetPlaylistPreset() == 0 && !mPresetManager->IsSoundDesignMode())
    {
        VLOG("preset", CLog::kNotice, "can t save factory preset, use save as instead");
        ioRequest.mNeedsSaveAs = true;
    }
    if (result.mName.empty() || result.mBank.empty())
    {
        VLOG("preset", CLog::kNotice, "can t save preset with no name or bank or type, use save as instead p b t ",
             PresetDataIdToString(result));
        ioRequest.mNeedsSaveAs = true;
    }
    return result;
}

bool PresetBrowserController::SaveCurrentPresetAs(const PresetDataId& inId, unsigned inPart)
{
    if (mPresetManager == nullptr)
        return false;
    std::optional<PresetData> toSave =
        IPresetManager::MakePresetToSave(inId, mPresetManager->GetCurrentPresetData(), inPart);
    if (!toSave)
        return false;
    PresetData& preset = *toSave;
    const PresetDataId& saved = inPart == 0 ? preset.mId : preset.mChildren[inPart - 1];
    if (saved.mBank.empty() || saved.mName.empty())
        return false;
    if (!mPresetManager->SavePresetAsCurrent(preset, static_cast<int>(inPart), 1))
    {
        // The popup has closed: without a word the user would take the preset for saved.
        PresetDataId written = saved;
        written.mFactory = mPresetManager->IsSoundDesignMode();
        const std::string folder = fs::path(GetPresetFilePath(written)).parent_path().string();
        Tell({"Preset Not Saved", "The preset \"" + saved.mName + "\" could not be written in " + folder +
                                      ": it is not saved, and the current sound is kept as it is."});
        return false;
    }
    // A bank, type or designer that the saved preset is the first of gets its tile.
    UpdateSmartFilledControllers(false);
    if (inPart == 0)
    {
        // The sound being edited is now the saved preset: the toolbar shows its name, the list holds
        // it and marks it, and it is no longer modified.
        PresetDataId current = saved;
        current.mFactory = mPresetManager->IsSoundDesignMode();
        mPresetManager->mCurrentPresetFilePath = GetPresetFilePath(current);
        mPresetManager->SetCurrentPresetId(current, mPresetManager->mCurrentPresetId.mInstrumentKey);
        mPresetManager->SetPresetModified(false);
        mPresetManager->NotifyCurrentPresetChanged();
        RefreshResults();
        NotifyPresetLoaded(0);
    }
    return true;
}

void PresetBrowserController::UpdateImportFilePattern()
{
    std::string pattern;
    for (const std::string* extension : {&mImportExtension1, &mImportExtension2})
        if (!extension->empty())
            pattern += (pattern.empty() ? "*." : ";*.") + *extension;
    mImportFilePattern = pattern;
}

} // namespace Velmora::JuceVelmoraLib
