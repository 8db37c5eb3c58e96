#include "jucevelmoralib/src/core/PresetBrowser/BrowserBanks.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kProductKey = 13;
constexpr uint32_t kPlayerKey = 60;
constexpr int kUserBanks = 1;
constexpr int kAllBanks = 2;
constexpr int kAnyMode = 2;

bool Contains(const std::vector<std::string>& inNames, const std::string& inName)
{
    return std::find(inNames.begin(), inNames.end(), inName) != inNames.end();
}

std::string InstrumentFolder(int32_t inKey)
{
    return GetInstrumentNameFromKey(static_cast<uint32_t>(std::max(inKey, 0)), true);
}

} // namespace

void BrowserBanks::FollowInBankSelections(const std::string& inOldName, const std::string& inNewName)
{
    // The bank filters keep stale names on an update: a gone bank's name would stay chosen while the
    // list no longer follows it.
    for (SmartFilledController* filter : {&mBrowser.mBanksFilter, &mBrowser.mSoundBanksFilter})
    {
        std::set<std::string> selection = filter->GetSelection();
        if (!selection.contains(inOldName))
            continue;
        if (!Contains(filter->GetItems(), inOldName))
            selection.erase(inOldName);
        if (!inNewName.empty())
            selection.insert(inNewName);
        filter->SetSelectedItems(std::vector<std::string>(selection.begin(), selection.end()), false);
    }
}

bool BrowserBanks::Rename(const std::string& inOldName, const std::string& inNewName)
{
    if (mBrowser.GetModel() == nullptr || inOldName == "Factory" ||
        inOldName == GetInstrumentNameFromKey(kPlayerKey, false) + " Factory" || !IsSafePathElement(inOldName) ||
        !IsSafePathElement(inNewName))
        return false;
    if (mBrowser.RefuseWrite("The bank cannot be renamed"))
        return false;
    const std::vector<std::string> userBanks = mBrowser.GetBankNames(kUserBanks);
    if (!Contains(userBanks, inOldName) || Contains(userBanks, inNewName))
        return false;
    PresetBrowserModel& model = *mBrowser.GetModel();
    IPresetManager* const manager = mBrowser.GetPresetManager();
    // The tag files name presets by path: the moved ones follow, or the next check of a tag drops them.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> tagMoves;
    const auto moveTags = [&]
    {
        if (PresetBrowserController::TagsSide* tags = mBrowser.GetTagsSide())
            for (const auto& [tag, moves] : tagMoves)
                tags->MovePresetsInTag(moves, tag);
    };
    // The picture goes to the new name before the folders; a rename that then fails keeps the old
    // name for the bank, and its picture with it.
    std::optional<std::pair<std::string, std::string>> movedImage;
    // Called by the banks view: a failure stops here, logged, and never reaches the message loop.
    try
    {
        const std::vector<PresetDataId> presets = mBrowser.GetPresetsByTypesAndPacks(
            kAnyMode, inOldName, kUserBanks, "", PresetBrowserController::kAllInstruments, "", {}, true);
        const fs::path root = model.mPresetsFolder;
        if (!root.empty())
        {
            bool imageMoved = false;
            for (const PresetDataId& id : presets)
            {
                const fs::path oldFolder = root / InstrumentFolder(id.mInstrumentKey) / "User" / inOldName;
                const fs::path newFolder = root / InstrumentFolder(id.mInstrumentKey) / "User" / inNewName;
                if (!imageMoved)
                {
                    imageMoved = true;
                    try
                    {
                        const std::string image = PresetBrowserController::GetBankImagePath(inOldName);
                        const std::string target = PresetBrowserController::GetBankImagePath(inNewName);
                        // A factory bank of the new name keeps its own picture.
                        if (fs::exists(image) && !fs::exists(target))
                        {
                            fs::rename(image, target);
                            movedImage.emplace(target, image);
                        }
                    }
                    catch (const std::exception& error)
                    {
                        VLOG("preset", CLog::kDebug, "No image found for this preset bank. error : ", error.what());
                    }
                }
                if (fs::exists(oldFolder))
                    fs::rename(oldFolder, newFolder);
                const std::string oldPath = GetCanonicalPath((oldFolder / id.mName).string(), false);
                const std::string newPath = GetCanonicalPath((newFolder / id.mName).string(), true);
                model.UpdatePresetFilePath(oldPath, newPath);
                if (oldPath != newPath)
                    for (const std::string& tag : model.GetTagsOfPreset(newPath))
                        tagMoves[tag].emplace_back(oldPath, newPath);
                // The file says its bank too: a later population would move the row back otherwise.
                PresetData preset;
                const bool read = manager != nullptr ? manager->ReadPresetFile(newPath, preset, 0)
                                                     : ReadPresetFile(newPath, preset, 0);
                if (read && preset.mId.mBank != inNewName)
                {
                    preset.mId.mBank = inNewName;
                    if (!(manager != nullptr ? manager->WritePresetFile(newPath, preset)
                                             : WritePresetFile(newPath, preset)))
                        VLOG("preset", CLog::kError, "[PresetBrowserController::RenameBank] Cannot rewrite ", newPath);
                }
            }
        }
        // Only the user bank: a factory bank may carry the same name.
        model.GetDatabase().execute("UPDATE Packs SET name = ? WHERE name = ? AND factory = 0",
                                    {SqlValue(inNewName), SqlValue(inOldName)});
        const fs::path productFolder = root / InstrumentFolder(kProductKey) / "User" / inOldName;
        if (!root.empty() && fs::exists(productFolder))
            RemoveFileLogged(productFolder);
    }
    catch (const std::exception& error)
    {
        VLOG("preset", CLog::kError, "Failed to rename pack:`", inOldName, "` with error:`", error.what(), "`");
        if (movedImage)
        {
            std::error_code imageError;
            fs::rename(movedImage->first, movedImage->second, imageError);
            if (imageError)
                VLOG("preset", CLog::kError, "[PresetBrowserController::RenameBank] ", movedImage->first,
                     " could not get its name back: ", imageError.message());
        }
        // The presets moved before the failure stay where they went.
        moveTags();
        return false;
    }
    moveTags();
    // The loaded preset moved with its bank: what the editor shows of it, and its next save, follow.
    if (manager != nullptr && !manager->mCurrentPresetId.mFactory && manager->mCurrentPresetId.mBank == inOldName)
    {
        PresetDataId current = manager->mCurrentPresetId;
        current.mBank = inNewName;
        manager->mCurrentPresetFilePath = mBrowser.GetPresetFilePath(current);
        manager->SetCurrentPresetId(current, current.mInstrumentKey);
        manager->NotifyCurrentPresetChanged();
    }
    mBrowser.UpdateSmartFilledControllers(true);
    FollowInBankSelections(inOldName, inNewName);
    mBrowser.RefreshActiveFilters();
    mBrowser.filterPresetList(true, true);
    return true;
}

bool BrowserBanks::Delete(const std::string& inName)
{
    if (mBrowser.GetModel() == nullptr || inName == "Factory" || !IsSafePathElement(inName) ||
        !Contains(mBrowser.GetBankNames(kAllBanks), inName))
        return false;
    if (mBrowser.RefuseWrite("The bank cannot be deleted"))
        return false;
    PresetBrowserModel& model = *mBrowser.GetModel();
    const fs::path root = model.mPresetsFolder;
    const auto logFailure = [&](const char* inWhat)
    { VLOG("preset", CLog::kError, "Failed to delete pack:`", inName, "` with error:`", inWhat, "`"); };
    std::vector<std::string> instrumentFolders;
    // A user bank may carry the name of a factory bank, and the browser shows the two as one: deleting
    // the user's bank must not take the shipped presets from the disk. In the sound-design mode the
    // factory banks are the designer's own, and both go.
    IPresetManager* const manager = mBrowser.GetPresetManager();
    const bool designer = manager != nullptr && manager->IsSoundDesignMode();
    const bool userBankOnly = !designer && mBrowser.IsExistingBank(inName);
    try
    {
        const std::vector<PresetDataId> presets =
            mBrowser.GetPresetsByTypesAndPacks(kAnyMode, inName, userBankOnly ? kUserBanks : kAllBanks, "",
                                               PresetBrowserController::kAllInstruments, "", {}, true);
        for (const PresetDataId& id : presets)
        {
            // Presets of other instruments stay, and so does the row they use.
            if (id.mInstrumentKey != static_cast<int32_t>(kProductKey))
                continue;
            const std::string folder = InstrumentFolder(id.mInstrumentKey);
            if (!Contains(instrumentFolders, folder))
                instrumentFolders.push_back(folder);
            const std::string path = mBrowser.FindPresetFilePath(id, true);
            mBrowser.DeletePreset(model.GetPresetKeyFromPath(path), path);
        }
        // Found by the name alone, they stay with a factory bank of the name that is still listed.
        uint64_t factoryBanks = 0;
        if (userBankOnly)
            model.GetDatabase().execute("SELECT COUNT(*) FROM Packs WHERE name = ? AND factory = 1", {SqlValue(inName)},
                                        ReadSingleNumber, &factoryBanks);
        if (factoryBanks == 0)
        {
            if (!root.empty())
                RemoveFileLogged(root / (inName + ".json"));
            // Without a shared folder the bank has no picture to remove.
            if (Resources::GetInstance().TryGetSharedFolder())
            {
                const std::string image = PresetBrowserController::GetBankImagePath(inName);
                mBrowser.ForgetCachedImages(image);
                RemoveFileLogged(image);
            }
        }
        // A "Shared" folder of the bank's name is not made by this system: it is left alone.
    }
    catch (const std::exception& error)
    {
        logFailure(error.what());
    }
    try
    {
        if (!root.empty())
            for (const std::string& folder : instrumentFolders)
            {
                if (!userBankOnly)
                    RemoveFileLogged(root / folder / "Factory" / inName);
                RemoveFileLogged(root / folder / "User" / inName);
            }
        model.GetDatabase().execute(
            std::string("DELETE FROM Packs WHERE name = ? AND key_id NOT IN (SELECT pack FROM Preset_Id)") +
                (userBankOnly ? " AND factory = 0" : ""),
            {SqlValue(inName)});
    }
    catch (const std::exception& error)
    {
        logFailure(error.what());
    }
    mBrowser.PurgeUnusedEntries(true);
    mBrowser.UpdateSmartFilledControllers(true);
    FollowInBankSelections(inName, {});
    mBrowser.RefreshActiveFilters();
    mBrowser.filterPresetList(true, true);
    return true;
}

} // namespace Velmora::JuceVelmoraLib
