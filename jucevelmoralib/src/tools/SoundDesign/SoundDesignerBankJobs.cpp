// The controller's bank imports, text files and batch tools.

#include "jucevelmoralib/src/tools/SoundDesign/SampleHelper.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserNames.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/platform/HostInfo.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

constexpr const char* kOpenError = "Error when trying to open file";
constexpr int kCommentSpellingKind = 44;

// Where the browser keeps the preset files (read under the message-manager lock, as jobs call it);
// the program's presets folder without a browser.
std::string PresetsRoot(const IPresetManager& inManager)
{
    std::string folder;
    SoundDesignerModeController::WithMessageLock(
        [&]
        {
            if (inManager.HasPresetBrowserController())
                if (const PresetBrowserModel* model = inManager.GetPresetBrowserController()->GetModel();
                    model != nullptr)
                    folder = model->mPresetsFolder;
        });
    return folder.empty() ? GetPresetsFolder() : folder;
}

std::string FactoryPathOf(const IPresetManager& inManager, const PresetDataId& inId)
{
    const std::string root = PresetsRoot(inManager) + "/" +
                             GetInstrumentNameFromKey(static_cast<uint32_t>(std::max(inId.mInstrumentKey, 0)), true);
    return GetPresetPath(inId, root, true);
}

std::string_view InstrumentDisplayName(int32_t inKey)
{
    return inKey >= 0 && static_cast<uint32_t>(inKey) < kInstrumentCount
               ? GetInstrumentInfo(static_cast<uint32_t>(inKey)).mName
               : std::string_view();
}

// Imports the file and stores what it holds, under the message-manager lock. False when the job ends
// here: nothing imported (said at level 0), or told to stop while it waited (nothing said).
bool ImportIntoDatabase(SoundDesignerModeController& ioController, const std::string& inPath,
                        std::vector<PresetData>& outPresets)
{
    IPresetManager& manager = ioController.GetPresetManager();
    std::vector<PresetDataId> ids;
    bool imported = false;
    if (!SoundDesignerModeController::WithMessageLock(
            [&]
            {
                imported = manager.Import(inPath, outPresets, ids);
                if (imported)
                    manager.AddPresetsToDataBase(outPresets, true);
            }))
        return false;
    if (!imported)
        ioController.SetStatus(kOpenError, kStatusError);
    return imported;
}

} // namespace

std::string SoundDesignerModeController::RefreshExportFolder()
{
    // The message thread writes the preference (SetExportFolder): a job reads it under its lock.
    std::string folder;
    bool found = false;
    WithMessageLock([&]
                    { found = mPresetManager.GetStringPref(BrowserNames::kPrefSoundDesignExportFolder, folder, 0); });
    if (!found || folder.empty())
        GetSystemFolder(3, folder);
    // The Desktop may not exist on every system.
    std::error_code error;
    if (!folder.empty())
        fs::create_directories(folder, error);
    const std::lock_guard lock(mStatusMutex);
    mExportFolder = folder;
    return folder;
}

std::string SoundDesignerModeController::CheckImportedPresetSamples(PresetData& ioPreset, bool& ioChanged)
{
    std::string report;
    SampleHelper().CheckPresetSamples(report, ioPreset, ioChanged);
    return report;
}

void SoundDesignerModeController::SetExportFolder(const std::string& inPath)
{
    mPresetManager.SetStringPref(BrowserNames::kPrefSoundDesignExportFolder, inPath, false, 0);
    SetStatus("New path : " + RefreshExportFolder(), kStatusSuccess);
    RefreshInfoBar();
}

void SoundDesignerModeController::ExportPackToCsv()
{
    const std::string pack = GetPackName();
    SetStatus("Exporting " + pack + " to CSV", kStatusSuccess);
    const std::vector<PresetDataId> ids = GetWorkingSet();
    const std::vector<std::string> paths = GetPresetFilePaths(ids);
    const std::string path = RefreshExportFolder() + "/" + pack + ".csv";
    std::string text = "Preset;Designer;Bank;Instrument;Type;Subtype;Artist;Comment\n";
    const auto finish = [&](const char* inMessage, int inLevel)
    {
        if (WriteFileThroughTemporary(path, text))
            SetStatus(inMessage, inLevel);
        else
            SetStatus(kOpenError, kStatusError);
    };
    if (!IsSafePathElement(pack))
    {
        SetStatus(kOpenError, kStatusError);
        return;
    }
    for (size_t index = 0; index < ids.size(); ++index)
    {
        const PresetDataId& id = ids[index];
        PresetData preset;
        if (!mPresetManager.ReadPresetFile(paths[index], preset, kReadPresetUpgrade))
            continue;
        if (ShouldStop())
        {
            mProgress.store(1.0);
            finish("Export cancelled", kStatusNotice);
            return;
        }
        text += SemicolonLine({id.mName, id.mSoundDesigner, id.mBank, InstrumentDisplayName(id.mInstrumentKey),
                               id.mType, id.mSubtype, id.mArtist, id.mComment});
        AddProgress(1.0 / static_cast<double>(ids.size()));
    }
    finish("Successfully exported to CSV", kStatusSuccess);
}

void SoundDesignerModeController::ImportAsDefaultBank()
{
    SetStatus("Importing as default bank " + mImportBankName, kStatusLongJob);
    std::vector<PresetData> presets;
    if (!ImportIntoDatabase(*this, mImportFilePath, presets))
        return;
    if (presets.size() != 1)
    {
        SetStatus("Should have only one preset", kStatusError);
        return;
    }
    PresetData preset = presets.front();
    preset.mId.mName = "Default";
    preset.mId.mBank = "Factory";
    preset.mId.mType = "Template";
    preset.mId.mSubtype.clear();
    preset.mId.mCharacteristics.clear();
    preset.mId.mFactory = true;
    preset.mId.mLiked = false;
    // Written through a temporary: an existing Default is replaced only by a complete file.
    if (mPresetManager.WritePresetFile(FactoryPathOf(mPresetManager, preset.mId), preset))
        SetStatus("Successfully imported as Default preset", kStatusSuccess);
    else
        SetStatus("Cannot write Default preset", kStatusError);
}

void SoundDesignerModeController::ImportAsFactoryBank()
{
    const std::string bank = mImportBankName;
    SetStatus("Importing as factory bank " + bank, kStatusLongJob);
    if (!IsSafePathElement(bank))
    {
        SetStatus("Invalid bank name " + bank, kStatusError);
        return;
    }
    std::vector<PresetData> presets;
    if (!ImportIntoDatabase(*this, mImportFilePath, presets))
        return;
    bool missing = false;
    size_t failed = 0;
    for (PresetData& preset : presets)
    {
        if (preset.mId.mInstrumentKey == static_cast<int32_t>(kPresetPlayerInstrumentKey))
        {
            for (int part = 1; part <= 2; ++part)
            {
                PresetData single = preset;
                if (!mPresetManager.ConvertQuillBaySlotToPluginSingle(single, part, false))
                {
                    SetStatus("Invalid Slot " + std::to_string(part) + "  for preset " + preset.mId.mName,
                              kStatusError);
                    return;
                }
                bool changed = false;
                missing |= !CheckImportedPresetSamples(single, changed).empty();
                if (changed)
                    ReplaceQuillBaySlotWithPluginSingle(preset, single, part);
            }
        }
        else
        {
            bool changed = false;
            missing |= !CheckImportedPresetSamples(preset, changed).empty();
        }
        preset.mId.mFactory = true;
        preset.mId.mLiked = false;
        preset.mId.mBank = bank;
        // The name becomes a file name; the write goes through a temporary and a rename.
        if (!IsSafePathElement(preset.mId.mName) ||
            !mPresetManager.WritePresetFile(FactoryPathOf(mPresetManager, preset.mId), preset))
        {
            VLOG("preset", CLog::kError, "Cannot write imported factory preset ", preset.mId.mName);
            ++failed;
        }
        if (ShouldStop())
        {
            mProgress.store(1.0);
            SetStatus("Import cancelled", kStatusNotice);
            return;
        }
        AddProgress(1.0 / static_cast<double>(presets.size()));
    }
    std::string message =
        missing ? "Samples not found in imported presets, please check the logs" : "Successfully imported as Factory";
    if (failed != 0)
        message +=
            " for " + std::to_string(presets.size() - failed) + " of " + std::to_string(presets.size()) + " presets";
    SetStatus(message, missing || failed != 0 ? kStatusNotice : kStatusSuccess);
}

void SoundDesignerModeController::ImportCommentsIntoPresets()
{
    SetStatus("Importing comments into presets", kStatusLongJob);
    std::error_code error;
    std::ifstream stream;
    if (fs::exists(mImportFilePath, error))
        stream.open(mImportFilePath, std::ios::binary);
    if (!stream.is_open())
    {
        SetStatus(kOpenError, kStatusError);
        return;
    }
    const std::string root = PresetsRoot(mPresetManager);
    CommentsFileReader reader(stream);
    std::string line;
    while (true)
    {
        const CommentsFileReader::Next next = reader.ReadLine(line);
        if (next == CommentsFileReader::Next::End)
        {
            SetStatus("Successfully import comments into presets", kStatusSuccess);
            return;
        }
        if (ShouldStop())
            return;
        CommentLine record;
        if (!SplitCommentLine(line, record))
        {
            SetStatus("Bad formatted: " + line, kStatusError);
            return;
        }
        // The path comes from outside: it must name a file inside the presets folder.
        std::string path;
        PresetData preset;
        if (!ResolveUnderRoot(root, record.mRelativePath, path) ||
            !mPresetManager.ReadPresetFile(path, preset, kReadPresetUpgrade))
        {
            SetStatus("Cannot load preset " + line, kStatusError);
            return;
        }
        preset.mId.mComment = record.mComment;
        if (!mPresetManager.WritePresetFile(path, preset))
        {
            SetStatus("Cannot write comment for " + line, kStatusError);
            return;
        }
    }
}

void SoundDesignerModeController::ExportCommentsToText()
{
    SetStatus("Exporting comments to text", kStatusSuccess);
    const std::vector<PresetDataId> ids = GetWorkingSet();
    const std::string pack = GetPackName();
    const std::string path = RefreshExportFolder() + "/" + pack + "_COMMENTS.csv";
    std::string text;
    for (const PresetDataId& id : ids)
    {
        const std::string relative = GetPresetPath(
            id, GetInstrumentNameFromKey(static_cast<uint32_t>(std::max(id.mInstrumentKey, 0)), true), id.mFactory);
        text += SemicolonLine({relative, id.mComment});
        AddProgress(1.0 / static_cast<double>(ids.size()));
    }
    mProgress.store(1.0);
    if (!IsSafePathElement(pack + "_COMMENTS.csv") || !WriteFileThroughTemporary(path, text))
        SetStatus(kOpenError, kStatusError);
    else
        SetStatus("Successfully exported comments to text", kStatusSuccess);
}

void SoundDesignerModeController::ExportArtistsToCsv()
{
    SetStatus("Exporting artists to csv", kStatusSuccess);
    mProgress.store(0.0);
    const std::vector<PresetDataId> ids = GetWorkingSet();
    const std::string pack = GetPackName();
    const std::string path = RefreshExportFolder() + "/" + pack + "_ARTISTS.csv";
    std::string text;
    for (const PresetDataId& id : ids)
    {
        text += SemicolonLine({id.mName, id.mArtist});
        AddProgress(1.0 / static_cast<double>(ids.size()));
    }
    mProgress.store(1.0);
    if (!IsSafePathElement(pack + "_ARTISTS.csv") || !WriteFileThroughTemporary(path, text))
    {
        VLOG("preset", CLog::kError, "Could not generate artist file for pack");
        SetStatus(kOpenError, kStatusError);
        return;
    }
    SetStatus("Successfully exported artists to csv", kStatusSuccess);
}

void SoundDesignerModeController::ExportSpellIssuesToText()
{
    SetStatus("Exporting spell issues to text", kStatusSuccess);
    const std::string path = RefreshExportFolder() + "/preset_spell_issues.txt";
    std::string text;
    {
        // No validation yet, or nothing found: an empty file.
        const std::lock_guard lock(mJobMutex);
        const auto& entries = mWarnings.GetEntries();
        if (const auto found = entries.find(kCommentSpellingKind); found != entries.end())
            for (const PresetCheckResult& finding : found->second)
                text += finding.mMessage + '\n';
    }
    mProgress.store(1.0);
    if (!WriteFileThroughTemporary(path, text))
        SetStatus(kOpenError, kStatusError);
    else
        SetStatus("Successfully exported spell issues to text", kStatusSuccess);
}

std::vector<PresetDataId> SoundDesignerModeController::GetAllPresets()
{
    SetStatus("Getting all presets... ", kStatusNotice);
    PresetBrowserController* browser = mPresetManager.GetPresetBrowserController();
    const int key = mInstrumentKey == static_cast<int32_t>(kPresetPlayerInstrumentKey)
                        ? PresetBrowserController::kAllInstruments
                        : mInstrumentKey;
    std::vector<PresetDataId> all;
    WithMessageLock(
        [&]
        {
            std::vector<std::string> packs =
                browser->GetVisibleBankNames(2, 2, static_cast<int>(kProductInstrumentKey));
            std::sort(packs.begin(), packs.end());
            for (const std::string& pack : packs)
            {
                std::vector<PresetDataId> ids = browser->GetPresetsByTypesAndPacks(2, pack, 0, "", key, "", {}, false);
                all.insert(all.end(), std::make_move_iterator(ids.begin()), std::make_move_iterator(ids.end()));
            }
        });
    return all;
}

void SoundDesignerModeController::FilterPresetsByParameter(const std::string& inName, ParameterComparison inComparison,
                                                           float inValue)
{
    SetStatus("Filtering all the presets for the parameter " + inName, kStatusNotice);
    PresetBrowserController* browser = mPresetManager.GetPresetBrowserController();
    const std::string name = mMultiInstrument ? MakeSlotParameterName(1, inName) : inName;
    const std::vector<PresetDataId> ids = GetWorkingSet();
    const std::vector<std::string> paths = GetPresetFilePaths(ids);
    struct Match
    {
        ResultRow mRow;
        float mValue = 0.0f;
    };
    std::vector<Match> matches;
    for (size_t index = 0; index < ids.size(); ++index)
    {
        const PresetDataId& id = ids[index];
        const std::string& path = paths[index];
        PresetData preset;
        if (!mPresetManager.ReadPresetFile(path, preset, kReadPresetUpgrade))
            continue;
        const auto found = preset.mFloatValues.find(name);
        if (found == preset.mFloatValues.end() || !MatchesComparison(found->second, inComparison, inValue))
            continue;
        Match match;
        match.mRow.mId = id;
        match.mRow.mFilePath = path;
        match.mRow.mAllowed = true;
        match.mValue = found->second;
        matches.push_back(std::move(match));
    }
    if (matches.empty())
    {
        SetStatus("No preset match", kStatusNotice);
        return;
    }
    WithMessageLock(
        [&]
        {
            if (PresetBrowserModel* model = browser->GetModel(); model != nullptr)
                for (Match& match : matches)
                    // The database's key, "" (0) when the file is not in it.
                    match.mRow.mPresetKey =
                        WholeNumber<int>::Value(model->GetPresetKeyFromPath(match.mRow.mFilePath)).value_or(0);
            std::string text = "Preset,Value\n";
            for (const Match& match : matches)
                text += match.mRow.mFilePath + "," + FloatText(match.mValue) + "\n";
            // The typed name becomes a file name.
            const bool written = IsSafePathElement(name + ".csv") &&
                                 WriteFileThroughTemporary(RefreshExportFolder() + "/" + name + ".csv", text);
            if (PresetBrowserModel* model = browser->GetModel(); model != nullptr)
            {
                model->mResultRows.clear();
                model->mCurrentRow = -1;
                for (const Match& match : matches)
                    model->mResultRows.push_back(match.mRow);
            }
            if (written)
                SetStatus(std::to_string(matches.size()) + " presets match. See the result list", kStatusSuccess);
            else
                SetStatus(kOpenError, kStatusError);
            browser->filterPresetList(false, false);
        });
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
