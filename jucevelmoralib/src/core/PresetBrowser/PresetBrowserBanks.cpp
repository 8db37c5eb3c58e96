// Renaming and deleting a whole bank: its folders and preset files, its image and description, its
// Packs row and the rows of its presets. Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace Velmora::JuceVelmoraLib
{

namespace fs = std::filesystem;

namespace
{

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

void RemoveFileLogged(const fs::path& inPath) noexcept
{
    try
    {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(inPath, error);
        if (error || !fs::exists(status))
            return;
        // A folder goes only when it is empty.
        if (!fs::remove(inPath, error) || error)
            VLOG("preset", CLog::kError, "Failed to remove:`", QuotedPath(inPath.string()), "` with error:`", error.message(), "`");
    }
    catch (...)
    {
        // Logging itself failed: nothing more to do.
    }
}

std::string PresetBrowserController::GetBankImagePath(const std::string& inName)
{
    return Resources::GetInstance().GetPackImagesFolder() + "/" + inName + ".png";
}

bool PresetBrowserController::RenameBank(const std::string& inOldName, const std::string& inNewName)
{
    if (!mModel || inOldName == "Factory" || inOldName == GetInstrumentNameFromKey(kPlayerKey, false) + " Factory" ||
        !IsSafePathComponent(inOldName) || !IsSafePathComponent(inNewName))
        return false;
    if (RefuseWrite("The bank cannot be renamed"))
        return false;
    const std::vector<std::string> userBanks = GetBankNames(kUserBanks);
    if (!Contains(userBanks, inOldName) || Contains(userBanks, inNewName))
        return false;
    PresetBrowserModel& model = *mModel;
    // Called by the banks view: a failure stops here, logged, and never reaches the message loop.
    try
    {
        const std::vector<PresetDataId> presets =
            GetPresetsByTypesAndPacks(kAnyMode, inOldName, kUserBanks, "", kAllInstruments, "", {}, true);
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
                        const std::string image = GetBankImagePath(inOldName);
                        if (fs::exists(image))
                            fs::rename(image, GetBankImagePath(inNewName));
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
                // The file says its bank too: a later population would move the row back otherwise.
                PresetData preset;
                const bool read = mPresetManager != nullptr ? mPresetManager->ReadPresetFile(newPath, preset, 0)
                                                            : ReadPresetFile(newPath, preset, 0);
                if (read && preset.mId.mBank != inNewName)
                {
                    preset.mId.mBank = inNewName;
                    if (!(mPresetManager != nullptr ? mPresetManager->WritePresetFile(newPath, preset)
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
        return false;
    }
    UpdateSmartFilledControllers(true);
    RefreshActiveFilters();
    filterPresetList(true, true);
    return true;
}

bool PresetBrowserController::DeleteBank(const std::string& inName)
{
    if (!mModel || inName == "Factory" || !IsSafePathComponent(inName) || !Contains(GetBankNames(kAllBanks), inName))
        return false;
    if (RefuseWrite("The bank cannot be deleted"))
        return false;
    PresetBrowserModel& model = *mModel;
    const fs::path root = model.mPresetsFolder;
    const auto logFailure = [&](const char* inWhat)
    { VLOG("preset", CLog::kError, "Failed to delete pack:`", inName, "` with error:`", inWhat, "`"); };
    std::vector<std::string> instrumentFolders;
    try
    {
        const std::vector<PresetDataId> presets =
            GetPresetsByTypesAndPacks(kAnyMode, inName, kAllBanks, "", kAllInstruments, "", {}, true);
        for (const PresetDataId& id : presets)
        {
            // Presets of other instruments stay, and so does the row they use.
            if (id.mInstrumentKey != static_cast<int32_t>(kProductKey))
                continue;
            const std::string folder = InstrumentFolder(id.mInstrumentKey);
            if (!Contains(instrumentFolders, folder))
                instrumentFolders.push_back(folder);
            const std::string path = FindPresetFilePath(id, true);
            DeletePreset(model.GetPresetKeyFromPath(path), path);
        }
        if (!root.empty())
            RemoveFileLogged(root / (inName + ".json"));
        const std::string image = GetBankImagePath(inName);
        ForgetCachedImages(image);
        RemoveFileLogged(image);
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
                RemoveFileLogged(root / folder / "Factory" / inName);
                RemoveFileLogged(root / folder / "User" / inName);
            }
        model.GetDatabase().execute("DELETE FROM Packs WHERE name = ? AND key_id NOT IN (SELECT pack FROM Preset_Id)",
                                    {SqlValue(inName)});
    }
    catch (const std::exception& error)
    {
        logFailure(error.what());
    }
    PurgeUnusedEntries(true);
    UpdateSmartFilledControllers(true);
    RefreshActiveFilters();
    filterPresetList(true, true);
    return true;
}

} // namespace Velmora::JuceVelmoraLib
