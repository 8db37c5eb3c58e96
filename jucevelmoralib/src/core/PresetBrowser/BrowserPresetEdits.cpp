#include "jucevelmoralib/src/core/PresetBrowser/BrowserPresetEdits.h"

#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/SharedConstants.h"
#include "basictools/stlutils/Numbers.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetInfoRecord.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExistingPreset = "You are trying to update to an existing preset.\nOperation not permitted.";

// An empty name leaves the field as it is; any other must be one path component.
bool IsUsableName(const std::string& inName)
{
    return inName.empty() || IsSafePathElement(inName);
}

bool IsSameFile(const fs::path& inFirst, const fs::path& inSecond)
{
    std::error_code error;
    const bool same = fs::equivalent(inFirst, inSecond, error);
    return !error && same;
}

bool Exists(const fs::path& inPath)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(inPath, error));
}

} // namespace

bool BrowserPresetEdits::Check(const PresetInfoRecord& inEdit, const PresetInfoRecord& inSelection,
                               std::string& outError)
{
    IPresetManager* const manager = mBrowser.GetPresetManager();
    const bool designer = manager != nullptr && manager->IsSoundDesignMode();
    PresetBrowserController* browser =
        manager != nullptr && manager->HasPresetBrowserController() ? manager->GetPresetBrowserController() : nullptr;
    const auto existsInDatabase = [&](const PresetDataId& inId)
    { return browser != nullptr && browser->PresetExists(inId, true); };
    const auto fileExists = [&](const PresetDataId& inId)
    {
        // A bank's renaming names no preset: no file to look for, and no refused path to log.
        if (inId.mName.empty())
            return false;
        const std::string path = mBrowser.GetPresetFilePath(inId);
        return !path.empty() && Exists(path);
    };

    if (!mBrowser.IsSingleSelection())
    {
        if (inEdit.mPackName == MultipleSelectionText || inEdit.mPackName == inSelection.mPackName)
            return true;
        for (const std::string& key : inSelection.mPresetKeys)
        {
            PresetDataId id = mBrowser.GetPresetInfoByPath(mBrowser.GetPresetPathByKey(key));
            id.mBank = inEdit.mPackName;
            if (designer)
                id.mFactory = true;
            if (existsInDatabase(id) || fileExists(id))
            {
                outError = "You are trying to move a multiple selection, but one of the preset is already existing.\n"
                           "Operation not permitted.";
                return false;
            }
        }
        return true;
    }

    PresetDataId candidate(inEdit.mName, inEdit.mPackName, 0);
    candidate.mInstrumentKey = WholeNumber<int32_t>::Value(inSelection.mInstrumentKey).value_or(0);
    candidate.mFactory = designer;
    const PresetDataId current = manager != nullptr ? manager->mCurrentPresetId : PresetDataId();

    if (inEdit.mPackName != inSelection.mPackName)
    {
        if (const int32_t code = GetNameValidity(inEdit.mPackName); code != kNameValid)
        {
            outError = GetNameValidityMessage("bank", code);
            return false;
        }
        if (!designer && inEdit.mPackName == "Factory")
        {
            outError = "This bank name is not allowed.";
            return false;
        }
    }
    if (inEdit.mName != inSelection.mName)
        if (const int32_t code = GetNameValidity(inEdit.mName); code != kNameValid)
        {
            outError = GetNameValidityMessage("preset", code);
            return false;
        }
    const bool inDatabase = existsInDatabase(candidate);
    if (fileExists(candidate) && !inDatabase && candidate.mBank != current.mBank)
    {
        outError = kExistingPreset;
        return false;
    }
    if (designer && !inSelection.mFactory && inDatabase)
    {
        outError = "You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET and "
                   "BANK name.\nOperation not permitted.";
        return false;
    }
    if (inDatabase && (candidate.mName != current.mName || candidate.mBank != current.mBank))
    {
        outError = kExistingPreset;
        return false;
    }
    return true;
}

bool BrowserPresetEdits::Apply(const PresetInfoRecord& inEdit, const std::string& inKey, bool inRefreshCharacteristics)
{
    IPresetManager* const manager = mBrowser.GetPresetManager();
    // std::stoi, its exception's text in the log.
    int32_t key = 0;
    try
    {
        key = CNumber<int32_t>::Sto(inKey);
    }
    catch (const std::logic_error& error)
    {
        VLOG("Preset", CLog::kError, "Failed to convert '", inKey, "' to an int. ", error.what());
        return false;
    }
    if (!IsUsableName(inEdit.mName) || !IsUsableName(inEdit.mPackName) || mBrowser.GetModel() == nullptr ||
        manager == nullptr)
        return false;
    if (mBrowser.RefuseWrite("The preset's information cannot be saved"))
        return false;

    // Called by the information panel: an error stops this preset, never the panel or the host.
    // A rename the write did not follow has gone back by then; the user is told (the panel shows the
    // stored information again).
    // Until its entry is read the preset is named as the panel showed it (a name typed over several
    // presets is none of theirs).
    std::string presetName = mBrowser.IsSingleSelection() ? inEdit.mName : std::string();
    const auto fail = [&](const std::string& inWhy)
    {
        const std::string preset = presetName.empty() ? "a preset" : "the preset \"" + presetName + "\"";
        mBrowser.Tell({"Preset Not Changed",
                       "The changes to " + preset + " could not be written (" + inWhy + "): it keeps what it had."});
    };
    try
    {
        PresetBrowserModel& model = *mBrowser.GetModel();
        const PresetInfoRecord row(key, model);
        if (row.mPresetKeys.empty())
            throw std::runtime_error("its entry in the library cannot be read");
        presetName = row.mName;
        fs::path path = GetCanonicalPath(row.mFilePath, true);
        if (row.mFilePath.empty() || !fs::exists(path))
            throw fs::filesystem_error("No preset file", path,
                                       std::make_error_code(std::errc::no_such_file_or_directory));
        const bool multiple = !mBrowser.IsSingleSelection();

        const std::string designerKey = std::to_string(
            model.GetOrAddSoundDesigner(!inEdit.mSoundDesigner.empty() ? inEdit.mSoundDesigner : row.mSoundDesigner));

        CharacteristicLists characteristics;
        model.GetDatabase().execute(
            "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
            "c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id INNER JOIN Preset_Id "
            "pi ON pi.key_id = pc.preset_key INNER JOIN Instruments i ON i.key_id = pi.instrument_key  WHERE "
            "pc.preset_key = " +
                std::to_string(key),
            ReadCharacteristicNameRow, &characteristics);

        PresetData preset;
        if (!manager->ReadPresetFile(path.string(), preset, kReadPresetMatchPlace))
        {
            VLOG("Preset", CLog::kError, "Error Can't read preset File ", path.string());
            fail("its file cannot be read");
            return false;
        }
        PresetDataId& id = preset.mId;
        if (manager->IsSoundDesignMode())
            id.mFactory = true;

        const bool playlistPreset = id.GetPlaylistPreset() != 0;
        bool isCurrent = false;
        if (!playlistPreset)
            isCurrent = !model.mCurrentPresetPath.empty() && Exists(model.mCurrentPresetPath) &&
                        IsSameFile(model.mCurrentPresetPath, path);
        else if (manager->mCurrentPresetId.GetPlaylistPreset() != 0 && mBrowser.GetPlaylistController())
        {
            const int index = mBrowser.GetPlaylistController()->GetCurrentEntryIndex();
            if (index >= 0 && index < mBrowser.GetPlaylistController()->GetEntryCount() &&
                !mBrowser.GetPlaylistController()->IsSkipped(index) &&
                !mBrowser.GetPlaylistController()->IsSongHeader(index))
            {
                const std::string entryPath =
                    mBrowser.FindPresetFilePath(mBrowser.GetPlaylistController()->GetEntryId(index), true);
                isCurrent = !entryPath.empty() && IsSameFile(entryPath, path);
            }
        }

        // Where the file goes, decided before anything changes: a typed name renames one preset only
        // (a multiple selection would give all of them one file), and a target that is another
        // preset's file is refused rather than overwritten.
        const bool renamed = !multiple && !inEdit.mName.empty() && inEdit.mName != row.mName;
        const fs::path renamedPath = renamed ? path.parent_path() / inEdit.mName : path;
        const std::string newName = renamed ? inEdit.mName : id.mName;
        // The panel's placeholder for banks that differ names no bank: each preset keeps its own.
        const std::string bank =
            multiple && inEdit.mPackName == MultipleSelectionText ? std::string() : inEdit.mPackName;
        const bool bankChanged = !bank.empty() && bank != id.mBank;
        const bool moved = bankChanged && !playlistPreset;
        fs::path target;
        fs::path targetFolder;
        if (moved)
        {
            targetFolder = fs::path(model.mPresetsFolder) /
                           GetInstrumentNameFromKey(static_cast<uint32_t>(std::max(id.mInstrumentKey, 0)), true) /
                           (id.mFactory ? "Factory" : "User") / bank;
            target = targetFolder / newName;
        }
        else
            target = fs::weakly_canonical(renamedPath);
        for (const fs::path& destination : {renamedPath, target})
            if (Exists(destination) && !IsSameFile(destination, path))
            {
                VLOG("Preset", CLog::kError, "[PresetBrowserController::ApplyPresetInfo] ", destination.string(),
                     " is another preset; ", path.string(), " stays as it is");
                return false;
            }

        // The tag files list the preset under the path it had before this edit.
        const fs::path originalPath = path;
        // Until the file is written the row, the tag files and the current preset still name the old
        // path: a rename that the write does not follow is put back.
        struct RenameUndo
        {
            fs::path mFrom;
            fs::path mTo;
            ~RenameUndo()
            {
                if (mFrom.empty())
                    return;
                std::error_code error;
                fs::rename(mFrom, mTo, error);
                if (error)
                    VLOG("preset", CLog::kError, "[PresetBrowserController::ApplyPresetInfo] ", mFrom.string(),
                         " could not get its name back: ", error.message());
            }
        } renameUndo;
        if (renamed)
        {
            if (path.filename() != inEdit.mName)
            {
                fs::rename(path, renamedPath);
                renameUndo.mFrom = renamedPath;
                renameUndo.mTo = originalPath;
            }
            path = renamedPath;
            if (!moved)
                target = fs::weakly_canonical(path);
            id.mName = inEdit.mName;
        }
        if (!inEdit.mSoundDesigner.empty())
            id.mSoundDesigner = inEdit.mSoundDesigner;

        std::string artistKey = "0";
        if (inEdit.mRemoveArtist)
            id.mArtist.clear();
        else if (!inEdit.mArtist.empty())
        {
            id.mArtist = inEdit.mArtist;
            artistKey = std::to_string(model.GetOrAddArtist(inEdit.mArtist));
        }
        else if (multiple)
            artistKey = std::to_string(model.GetOrAddArtist(row.mArtist));
        else
        {
            artistKey = std::to_string(model.GetOrAddArtist(""));
            if (!row.mArtist.empty())
                id.mArtist.clear();
        }
        if (!inEdit.mTypeName.empty())
            id.mType = inEdit.mTypeName;
        if (!inEdit.mSubtypeName.empty())
            id.mSubtype = inEdit.mSubtypeName;
        if (inRefreshCharacteristics)
            id.mCharacteristics = characteristics;
        id.mSaveTime = NowSeconds();
        const bool commentApplied = !multiple || !inEdit.mComment.empty();
        if (commentApplied)
            id.mComment = inEdit.mComment;
        if (bankChanged)
            id.mBank = bank;
        if (moved)
        {
            std::error_code error;
            fs::create_directories(targetFolder, error);
            if (error)
                VLOG("preset", CLog::kError, "[PresetBrowserController::ApplyPresetInfo] ", error.message());
        }

        // Written beside the target, read back and renamed over it.
        if (!manager->WritePresetFile(target.string(), preset))
            throw std::runtime_error("cannot write " + target.string());
        renameUndo.mFrom.clear();
        if (moved && Exists(target) && !IsSameFile(target, path))
        {
            std::error_code error;
            fs::remove(path, error);
            if (error)
                VLOG("preset", CLog::kError, "[PresetBrowserController::ApplyPresetInfo] ", error.message());
        }
        if (isCurrent)
        {
            model.SetCurrentPreset(id, target.string(), -1);
            if (mBrowser.GetBrowserView() != nullptr)
                manager->SetCurrentPresetId(id, static_cast<int32_t>(mBrowser.mProductInstrumentKey));
        }

        // The save time above is now as well, which is what an unreadable file time falls back to.
        const int64_t fileTime = FileTimeOrNow(target.string());
        const auto variationKey = [&](int32_t inIndex, int32_t inInstrument) {
            return inInstrument > 0 ? model.GetOrUpdateVariation(inIndex, static_cast<uint32_t>(inInstrument), false)
                                    : 0;
        };
        PresetRowUpdate update;
        update.mSaveTime = std::to_string(fileTime);
        update.mSoundDesignerKey = designerKey;
        update.mSetFavorite = !multiple;
        update.mFavorite = inEdit.mFavorite == "1";
        update.mSetComment = commentApplied;
        update.mComment = inEdit.mComment;
        update.mMode = std::to_string(id.mMode);
        update.mTypeKey = inEdit.mTypeKey;
        update.mSubtypeKey = inEdit.mSubtypeKey;
        // A moved row follows its file into the new bank, whatever key the panel still holds.
        update.mPackKey = bankChanged ? std::to_string(model.GetOrAddPack(id.mBank, id.mFactory)) : inEdit.mPackKey;
        update.mArtistKey = artistKey;
        update.mVariationKey = inEdit.mVariationKey;
        update.mName = id.mName;
        update.mFilePath = target.string();
        update.mHidden = playlistPreset;
        update.mInstrumentKey = id.mInstrumentKey;
        update.mInstrumentVersion = id.mInstrumentVersion;
        update.mPart1InstrumentKey = id.GetInstrumentPart1();
        update.mPart2InstrumentKey = id.GetInstrumentPart2();
        update.mPart1VariationKey = variationKey(id.mPart1Variation, update.mPart1InstrumentKey);
        update.mPart2VariationKey = variationKey(id.mPart2Variation, update.mPart2InstrumentKey);
        update.mPart1Version = id.mPart1Version;
        update.mPart2Version = id.mPart2Version;
        model.UpdatePreset(std::to_string(key), update);

        // Renamed, moved or both: the tags follow the file to its final path.
        const std::string finalPath = GetCanonicalPath(target.string(), false);
        if (mBrowser.GetTagsSide() && GetCanonicalPath(originalPath.string(), false) != finalPath)
            for (const std::string& tag : model.GetTagsOfPreset(finalPath))
                mBrowser.GetTagsSide()->MovePresetInTag(originalPath.string(), target.string(), tag);
        return true;
    }
    catch (const fs::filesystem_error& error)
    {
        VLOG("preset", CLog::kError, "[PresetBrowserController::ApplyPresetInfo] ", inKey, ": ", error.what());
        fail(error.code().message());
    }
    catch (const std::exception& error)
    {
        VLOG("preset", CLog::kError, "[PresetBrowserController::ApplyPresetInfo] ", inKey, ": ", error.what());
        fail(error.what());
    }
    catch (...)
    {
        VLOG("preset", CLog::kError, "[PresetBrowserController::ApplyPresetInfo] ", inKey);
        fail("unknown error");
    }
    return false;
}

} // namespace Velmora::JuceVelmoraLib
