#include "jucevelmoralib/src/core/PresetBrowser/BrowserPopulation.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Json/TagFile.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetPopulationRows.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;
using namespace xml_tools;

namespace {

constexpr const char* kLogCategory = "database";
// Commits within the long passes, so that other connections can write between them.
constexpr int kScanBatch = 33;
constexpr int kRepairBatch = 31;
// Read modes of the identity reader: where the file lies names the preset and bank, and older
// records are brought up to date; playlist copies keep the names they carry.
constexpr int kReadPresetInPlace = kReadPresetMatchPlace | kReadPresetUpgrade;

std::string ProductFolderName()
{
    return GetInstrumentNameFromKey(kProductInstrumentKey, true);
}

int64_t SecondsSinceEpoch(fs::file_time_type inTime)
{
    const auto system = fs::file_time_type::clock::to_sys(inTime);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

// One file the run cannot look at is logged and passed over; the rest of the run goes on.
void LogSkippedFile(const char* inOperation, const fs::path& inPath, const std::error_code& inError)
{
    VLOG(kLogCategory, CLog::kError, inOperation, ": ", inPath.string(), ": ", inError.message());
}

// The modification time in seconds; nothing (and a log line) when it cannot be read.
std::optional<int64_t> ModificationTime(const fs::path& inPath)
{
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(inPath, error);
    if (error)
    {
        LogSkippedFile("boost::filesystem::last_write_time", inPath, error);
        return std::nullopt;
    }
    return SecondsSinceEpoch(time);
}

// A full disk fails every statement after the first: the run stops there, rolled back, and is done
// again at the next start.
void StopIfOutOfSpace(const Database& inDatabase)
{
    if (inDatabase.GetTrouble() == DatabaseTrouble::kOutOfSpace)
        throw std::runtime_error("no space left on the disk for the preset database");
}

// The names a scan meets, inserted once per folder before any row.
struct ScanNames
{
    std::set<uint32_t> mInstruments;
    std::set<std::pair<std::string, bool>> mPacks;
    std::set<std::string> mTypes;
    std::set<std::string> mLegacyTypes;
    std::set<std::pair<std::string, std::string>> mSubtypes; // (subtype, type)
    std::set<std::string> mSoundDesigners;
    std::set<std::string> mArtists;
    std::map<std::string, std::set<std::string>> mCharacteristics;

    void Collect(const PresetDataId& inId)
    {
        for (const int32_t key : {inId.mInstrumentKey, inId.GetInstrumentPart1(), inId.GetInstrumentPart2()})
            if (key > 0)
                mInstruments.insert(static_cast<uint32_t>(key));
        mPacks.emplace(inId.mBank, inId.mFactory);
        mTypes.insert(inId.mType);
        mLegacyTypes.insert(inId.mLegacyType);
        mSubtypes.emplace(inId.mSubtype, inId.mType);
        mSoundDesigners.insert(inId.mSoundDesigner);
        mArtists.insert(inId.mArtist);
        for (const auto& [type, names] : inId.mCharacteristics)
            mCharacteristics[type].insert(names.begin(), names.end());
    }

    // In one transaction of its own; the keys are then read back into memory.
    NameTables Insert(PresetBrowserModel& ioModel)
    {
        Database& database = ioModel.GetDatabase();
        {
            ScopedTransaction transaction(database);
            ioModel.InsertInstruments(mInstruments);
            ioModel.InsertTypes(mTypes);
            ioModel.InsertLegacyTypes(mLegacyTypes);
            ioModel.InsertSubtypes(mSubtypes);
            ioModel.InsertSoundDesigners(mSoundDesigners);
            ioModel.InsertArtists(mArtists);
            ioModel.InsertPacks(mPacks);
            ioModel.InsertCharacteristics(mCharacteristics);
            transaction.Commit();
        }
        return ioModel.LoadNameTables();
    }
};

struct QueuedUpdate
{
    PresetDataId mId;
    std::string mKey;
    int64_t mTime = 0;
    bool mHidden = false;
};

struct QueuedAdd
{
    PresetDataId mId;
    std::string mPath;
    int64_t mTime = 0;
    bool mHidden = false;
};

int32_t VariationKey(PresetBrowserModel& ioModel, NameTables& ioNames, int32_t inIndex, int32_t inInstrument)
{
    const auto instrument = static_cast<uint32_t>(std::max(inInstrument, 0));
    const auto [found, added] = ioNames.mVariations.try_emplace({instrument, inIndex}, 0);
    if (added)
        found->second = ioModel.GetOrUpdateVariation(inIndex, instrument, false);
    return found->second;
}

// Keys from the names in memory; a name without a row is entered with key 0.
PresetRowKeys RowKeysFromNames(PresetBrowserModel& ioModel, const PresetDataId& inId, NameTables& ioNames)
{
    PresetRowKeys keys;
    keys.mPack = ioNames.mPacks[{inId.mBank, inId.mFactory}];
    keys.mSoundDesigner = ioNames.mSoundDesigners[inId.mSoundDesigner];
    keys.mArtist = ioNames.mArtists[inId.mArtist];
    keys.mType = ioNames.mTypes[inId.mType];
    keys.mLegacyType = ioNames.mLegacyTypes[inId.mLegacyType];
    keys.mSubtype = ioNames.mSubtypes[{inId.mSubtype, keys.mType}];
    keys.mVariation = VariationKey(ioModel, ioNames, inId.mVariation, inId.mInstrumentKey);
    keys.mPart1Variation = VariationKey(ioModel, ioNames, inId.mPart1Variation, inId.GetInstrumentPart1());
    keys.mPart2Variation = VariationKey(ioModel, ioNames, inId.mPart2Variation, inId.GetInstrumentPart2());
    return keys;
}

// The variation a preset selects: its instrument's variation parameter scaled over the names.
int32_t VariationIndexOf(const PresetData& inPreset)
{
    const InstrumentVariationInfo* variations =
        FindInstrumentVariations(static_cast<uint32_t>(std::max(inPreset.mId.mInstrumentKey, 0)));
    if (variations == nullptr || variations->mVariationNames.empty())
        return 0;
    const auto value = inPreset.mFloatValues.find(std::string(variations->mParamName));
    if (value == inPreset.mFloatValues.end())
        return 0;
    const auto count = static_cast<int64_t>(variations->mVariationNames.size());
    const double scaled = static_cast<double>(value->second) * static_cast<double>(count);
    if (!(scaled > 0.0))
        return 0;
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(std::min(scaled, 1e9)), count - 1));
}

bool EqualIgnoringCase(std::string_view inLeft, std::string_view inRight)
{
    return std::equal(
        inLeft.begin(), inLeft.end(), inRight.begin(), inRight.end(),
        [](char inA, char inB)
        { return std::tolower(static_cast<unsigned char>(inA)) == std::tolower(static_cast<unsigned char>(inB)); });
}

// A folder met by the scan, and where it lies in canonical form.
struct SubFolder
{
    fs::path mPath;
    fs::path mCanonical;
};

// The folders directly inside a folder, in directory order. Inside a canonical folder only a link needs
// resolving: a walk that resolved every folder from the root read each of its parents again.
std::vector<SubFolder> SubFolders(const fs::path& inFolder, const fs::path& inCanonicalFolder)
{
    std::vector<SubFolder> folders;
    std::error_code error;
    for (fs::directory_iterator entry(inFolder, error), end; !error && entry != end; entry.increment(error))
        if (std::error_code kind; entry->is_directory(kind))
        {
            const fs::path& path = entry->path();
            const bool link = entry->is_symlink(kind) || kind;
            folders.push_back(
                {path, link ? fs::path(GetCanonicalPath(path.string(), false)) : inCanonicalFolder / path.filename()});
        }
    return folders;
}

} // namespace

int ReadKnownPresetRow(void* ioKnown, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns != 3 || inTexts[0] == nullptr || *inTexts[0] == '\0')
        return 0;
    try
    {
        auto& reading = *static_cast<KnownPresetReading*>(ioKnown);
        reading.mRows.try_emplace(PresetBrowserModel::FullPresetPath(reading.mPresetsFolder, inTexts[0]),
                                  inTexts[1] != nullptr ? inTexts[1] : "", inTexts[2] != nullptr ? inTexts[2] : "");
    }
    catch (const std::bad_alloc&)
    {
        VLOG(kLogCategory, CLog::kError, "[FillPathsAndStamps] Failed to get data for preset with file_path -> ",
             inTexts[0]);
    }
    return 0;
}

int ReadKeyAndPathRow(void* ioRows, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns == 2 && inTexts[0] != nullptr && inTexts[1] != nullptr)
        static_cast<KeyAndPathRows*>(ioRows)->emplace_back(inTexts[0], inTexts[1]);
    return 0;
}

int ReadUntypedPresetRow(void* ioRows, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns < 3 || inTexts[0] == nullptr || inTexts[1] == nullptr || inTexts[2] == nullptr)
        return 0;
    static_cast<std::vector<UntypedPresetRow>*>(ioRows)->push_back(
        {PresetDataId(), inTexts[0], inTexts[1], std::string_view(inTexts[2]) == "1"});
    return 0;
}

int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t FileTimeOrNow(const std::string& inPath)
{
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(inPath, error);
    return error ? NowSeconds() : SecondsSinceEpoch(written);
}

void BrowserPopulation::LoadKnownPresets(KnownPresets& outKnown, int inInstrumentKey)
{
    if (Model() == nullptr)
        return;
    std::string sql = "SELECT file_path, COALESCE(time_last_save, ''), key_id FROM Preset_Id";
    std::vector<SqlValue> values;
    if (inInstrumentKey != kAllInstruments)
    {
        sql += " WHERE instrument_key = ?";
        values.emplace_back(inInstrumentKey);
    }
    KnownPresetReading reading{outKnown, Model()->mPresetsFolder};
    Model()->GetDatabase().execute(sql, values, ReadKnownPresetRow, &reading);
}

bool BrowserPopulation::ProcessPresetsFiles(const fs::path& inInstrumentFolder, KnownPresets& ioKnown,
                                            const std::string& inBankFilter, bool inHidden,
                                            std::vector<PlaylistController::FoundPlaylist>* outPlaylists)
{
    std::error_code error;
    if (!fs::is_directory(inInstrumentFolder, error))
    {
        // Under the controller's name for the scan, which its callers and the log's readers know.
        CLog::GetInstance().LogWithLocation("preset", CLog::kError, __FILE__, __LINE__, "processPresetsFiles",
                                            "[DIR NOT FOUND] Cannot process presets ", inInstrumentFolder.string());
        return false;
    }
    if (mStop.load() || Model() == nullptr)
        return false;

    ScanNames names;
    std::vector<QueuedUpdate> updates;
    std::vector<QueuedAdd> adds;

    // The path of a file that is a preset (unchanged, or queued), else nothing.
    const auto classify = [&](const fs::directory_entry& inEntry, bool inPlaylist) -> std::optional<std::string>
    {
        const std::string fileName = inEntry.path().filename().string();
        std::error_code kind;
        // A write's temporary is no preset, and one a killed process left goes.
        if (!inEntry.is_regular_file(kind) || fileName.empty() || fileName.front() == '.' ||
            DropWriteTemporary(inEntry.path().string()))
            return std::nullopt;
        // Every path in one form: a link reaches the row of its target.
        std::string path = inEntry.path().string();
        if (inEntry.is_symlink(kind))
            path = GetCanonicalPath(path, false);
        std::optional<int64_t> modified = ModificationTime(path);
        if (!modified)
            return std::nullopt;
        int64_t time = *modified;
        const int mode = inPlaylist ? kReadPlaylistCopy : kReadPresetInPlace;
        // A factory copy that cannot be read comes again from the installation, with its own time.
        const auto readId = [&](PresetDataId& outId)
        {
            if (mBrowser.GetPresetManager() == nullptr)
                return false;
            if (mBrowser.GetPresetManager()->ReadPresetId(path, outId, mode))
                return true;
            if (!mBrowser.RepairFactoryPreset(path) || !mBrowser.GetPresetManager()->ReadPresetId(path, outId, mode))
                return false;
            modified = ModificationTime(path);
            time = modified.value_or(time);
            return true;
        };
        PresetDataId id;
        if (const auto known = ioKnown.find(path); known != ioKnown.end())
        {
            // The stored time as an unsigned decimal number, from its leading digits.
            const std::optional<uint64_t> stored = CNumber<unsigned long>::Strto(known->second.first).Checked();
            if (!stored)
                return std::nullopt;
            if (*stored == static_cast<uint64_t>(time))
                return path;
            if (!readId(id))
            {
                ioKnown.erase(known);
                return std::nullopt;
            }
            names.Collect(id);
            updates.push_back({std::move(id), known->second.second, time, inPlaylist});
            return path;
        }
        if (!readId(id))
            return std::nullopt;
        if (id.mSoundDesigner.empty())
            id.mSoundDesigner = fileName;
        names.Collect(id);
        adds.push_back({std::move(id), path, time, inPlaylist});
        return path;
    };
    const auto classifyFolder =
        [&](const SubFolder& inBank, bool inPlaylist, PlaylistController::FoundCopies* outCopies)
    {
        std::error_code listError;
        for (fs::directory_iterator entry(inBank.mCanonical, listError), end;
             !listError && entry != end && !mStop.load(); entry.increment(listError))
        {
            BrowserLibraryStart::GiveWay();
            if (std::optional<std::string> accepted = classify(*entry, inPlaylist); accepted && outCopies != nullptr)
                outCopies->emplace_back(inBank.mPath.filename().string(), std::move(*accepted));
        }
    };
    std::vector<PlaylistController::FoundPlaylist> playlists;

    const fs::path canonicalFolder = GetCanonicalPath(inInstrumentFolder.string(), false);
    for (const SubFolder& category : SubFolders(inInstrumentFolder, canonicalFolder))
    {
        if (category.mPath.filename() == "Playlists")
        {
            // Files lying loose beside the playlists are strays of older versions.
            std::error_code listError;
            for (fs::directory_iterator entry(category.mPath, listError), end; !listError && entry != end;
                 entry.increment(listError))
            {
                std::error_code kind;
                if (entry->is_directory(kind))
                    continue;
                std::error_code removeError;
                if (!fs::remove(entry->path(), removeError) && removeError &&
                    removeError != std::errc::no_such_file_or_directory)
                    LogSkippedFile("boost::filesystem::remove", entry->path(), removeError);
            }
            for (const SubFolder& playlist : SubFolders(category.mPath, category.mCanonical))
            {
                // The folder's own name, with or without a trailing separator.
                PlaylistController::FoundPlaylist found{(inInstrumentFolder / "").parent_path().filename().string(),
                                                        playlist.mPath.filename().string(),
                                                        {}};
                for (const SubFolder& song : SubFolders(playlist.mPath, playlist.mCanonical))
                {
                    PlaylistController::FoundCopies copies;
                    for (const SubFolder& bank : SubFolders(song.mPath, song.mCanonical))
                        classifyFolder(bank, true, &copies);
                    found.mSongs.emplace_back(song.mPath.filename().string(), std::move(copies));
                }
                playlists.push_back(std::move(found));
            }
            continue;
        }
        for (const SubFolder& bank : SubFolders(category.mPath, category.mCanonical))
            if (inBankFilter.empty() || EqualIgnoringCase(bank.mPath.filename().string(), inBankFilter))
                classifyFolder(bank, false, nullptr);
    }

    const bool changed = !updates.empty() || !adds.empty();
    if (changed)
    {
        NameTables keys = names.Insert(*Model());
        Database& database = Model()->GetDatabase();
        ScopedTransaction transaction(database);
        int written = 0;
        const auto batch = [&]
        {
            StopIfOutOfSpace(database);
            if (++written % kScanBatch == 0)
                database.CommitAndBegin();
        };
        for (const QueuedUpdate& update : updates)
        {
            UpdatePresetFromFile(update.mId, update.mKey, keys, update.mTime, update.mHidden || inHidden);
            batch();
        }
        for (const QueuedAdd& add : adds)
        {
            mBrowser.addPresetFromFile(add.mId, add.mPath, keys, add.mTime, false, add.mHidden || inHidden);
            batch();
        }
        transaction.Commit();
    }
    // The playlists learn of their copies once the copies have rows.
    if (outPlaylists != nullptr)
        std::move(playlists.begin(), playlists.end(), std::back_inserter(*outPlaylists));
    return changed;
}

int BrowserPopulation::AddPresetFromFile(const PresetDataId& inId, const std::string& inPath, NameTables& ioNames,
                                         int64_t inModificationTime, bool inUseTransaction, bool inHidden)
{
    if (Model() == nullptr)
        return -1;
    std::optional<ScopedTransaction> transaction;
    try
    {
        if (inUseTransaction && !mBrowser.IsPopulating())
            transaction.emplace(Model()->GetDatabase());
        int64_t time = inModificationTime;
        if (time == 0)
            time = FileTimeOrNow(inPath);
        PresetDataId id = inId;
        id.mHidden = inHidden ? 1 : 0;
        const PresetRowKeys keys = RowKeysFromNames(*Model(), id, ioNames);
        const int32_t key = Model()->InsertPreset(id, keys, inPath, static_cast<uint64_t>(std::max<int64_t>(time, 0)));
        if (key == 0)
            throw std::runtime_error("no row written");
        Model()->LinkPresetToCharacteristics(id.mCharacteristics, std::to_string(key), ioNames.mCharacteristics);
        if (transaction)
            transaction->Commit();
        return key;
    }
    catch (...)
    {
        VLOG(kLogCategory, CLog::kError, "Error on addPresetFromFile ", PresetDataIdToString(inId));
        return -1;
    }
}

void BrowserPopulation::UpdatePresetFromFile(const PresetDataId& inId, const std::string& inKey, NameTables& ioNames,
                                             int64_t inModificationTime, bool inHidden)
{
    if (Model() == nullptr)
        return;
    try
    {
        const PresetRowKeys keys = RowKeysFromNames(*Model(), inId, ioNames);
        // The path stays as the row has it: the update rewrites what the file says, not where it is.
        Model()->UpdatePreset(
            inKey, MakePresetRowUpdate(inId, keys, std::string(),
                                       static_cast<uint64_t>(std::max<int64_t>(inModificationTime, 0)), inHidden));
        Model()->LinkPresetToCharacteristics(inId.mCharacteristics, inKey, ioNames.mCharacteristics);
        Model()->SetPresetProductIds(inKey, inId.mProductIds);
    }
    catch (...)
    {
        VLOG(kLogCategory, CLog::kError, "Error on updatePresetFromFile ", PresetDataIdToString(inId));
    }
}

void BrowserPopulation::RemoveMissingPresetFiles()
{
    if (Model() == nullptr)
        return;
    Database& database = Model()->GetDatabase();
    // The browser's instruments, as the presets themselves or as parts of a multi-part preset, and
    // superseded keys too: the scan reads such presets as ours, so their rows leave with their files;
    // only rows whose files are gone are dropped, so the wider set loses nothing.
    std::vector<SqlValue> values;
    std::string list;
    for (const std::string& key : Model()->mInstrumentKeys)
        if (const std::optional<int64_t> number = WholeNumber<int64_t>::Value(key))
        {
            list += list.empty() ? "?" : ", ?";
            values.emplace_back(*number);
        }
    if (!list.empty())
    {
        const std::string in = " IN (" + list + ")";
        std::vector<SqlValue> bound;
        for (int copy = 0; copy < 3; ++copy)
            bound.insert(bound.end(), values.begin(), values.end());
        KeyAndPathRows rows;
        database.execute("SELECT pi.key_id, pi.file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                         "WHERE (pi.instrument_key" +
                             in + " OR pi.instrument_key_part1" + in + " OR pi.instrument_key_part2" + in +
                             ") ORDER BY pi.file_path",
                         bound, ReadKeyAndPathRow, &rows);
        std::string gone;
        for (const auto& [keyText, path] : rows)
        {
            const std::optional<int64_t> key = WholeNumber<int64_t>::Value(keyText);
            if (!key)
                continue;
            std::error_code error;
            const fs::path file = Model()->FullPresetPath(path);
            const fs::file_status status = fs::symlink_status(file, error);
            if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
            {
                // Not known to be gone: the row stays.
                LogSkippedFile("boost::filesystem::status", file, error);
                continue;
            }
            if (status.type() == fs::file_type::not_found)
                gone += (gone.empty() ? "" : ", ") + std::to_string(*key);
        }
        if (!gone.empty())
        {
            std::optional<ScopedTransaction> transaction;
            if (!mBrowser.IsPopulating())
                transaction.emplace(database);
            database.execute("DELETE FROM `Preset_Id` WHERE key_id IN (" + gone + ")");
            if (transaction)
                transaction->Commit();
        }
    }
    mBrowser.PurgeUnusedEntries(true);
    mBrowser.IncrementUpdateCounter();
}

void BrowserPopulation::UpdateVariationsAndModes()
{
    if (Model() == nullptr)
        return;
    Database& database = Model()->GetDatabase();
    for (const auto& row : InstrumentVariations)
    {
        std::vector<std::string> paths;
        database.execute("SELECT file_path FROM Preset_Id WHERE instrument_key = ? AND instrument_variation_key_id = ?",
                         {static_cast<int64_t>(row.mKey), "1"}, CollectFirstColumn, &paths);
        for (const std::string& path : paths)
        {
            if (mStop.load())
                return;
            // The statements below name the row by the path as it holds it.
            PresetData preset;
            if (mBrowser.GetPresetManager() == nullptr ||
                !mBrowser.GetPresetManager()->ReadPresetFile(Model()->FullPresetPath(path), preset, kReadPresetInPlace))
                continue;
            const int32_t index = VariationIndexOf(preset);
            const int32_t key = Model()->GetOrUpdateVariation(index, row.mKey, false);
            database.execute("UPDATE Preset_Id SET instrument_variation_key_id = ? WHERE file_path = ?",
                             {std::to_string(key), path});
            if (row.mKey == 7)
                database.execute("UPDATE Preset_Id SET mode = ? WHERE file_path = ?", {index != 0 ? "1" : "0", path});
        }
    }
}

void BrowserPopulation::MarkRenamedInstruments()
{
    if (Model() == nullptr)
        return;
    std::string conditions;
    std::vector<SqlValue> values;
    const std::string folderEnd =
        ToLowerCopy(std::string_view(Model()->mPresetsFolder)
                        .substr(Model()->mPresetsFolder.size() - std::min<size_t>(Model()->mPresetsFolder.size(), 7)));
    const bool relativeAfterPreset = folderEnd == "/preset";
    for (const auto& rename : InstrumentRenames)
    {
        const uint32_t key = GetInstrumentKeyFromName(rename.mValue);
        const WordList banks = GetFactoryBankNames(key);
        if (banks.empty())
            continue;
        std::string placeholders;
        for (size_t at = 0; at < banks.size(); ++at)
            placeholders += at == 0 ? "?" : ",?";
        if (!conditions.empty())
            conditions += " OR ";
        // A row below the presets folder holds the path after it, which a folder named so began.
        conditions += "(instrument_key=? AND pack IN(SELECT key_id FROM Packs p WHERE p.name IN (" + placeholders +
                      ")) AND (file_path LIKE ? ESCAPE '\\'" +
                      (relativeAfterPreset ? std::string(" OR file_path LIKE ? ESCAPE '\\'") : std::string()) + ")) ";
        values.emplace_back(static_cast<int64_t>(key));
        for (const std::string_view bank : banks)
            values.emplace_back(bank);
        values.emplace_back("%preset/" + EscapeLikeWildcards(rename.mKey) + "/Factory/%");
        if (relativeAfterPreset)
            values.emplace_back(EscapeLikeWildcards(rename.mKey) + "/Factory/%");
    }
    if (!conditions.empty())
        Model()->GetDatabase().execute("UPDATE Preset_Id SET instrument_renamed = 1 WHERE " + conditions, values);
}

void BrowserPopulation::RepairRowsWithoutType()
{
    if (Model() == nullptr)
        return;
    Database& database = Model()->GetDatabase();
    std::vector<UntypedPresetRow> rows;
    database.execute("SELECT pi.key_id, pi.file_path, pi.hide_in_browser FROM Preset_Id pi  WHERE (pi.type_v2 = 0 OR "
                     "pi.subtype_v2 = 0)",
                     ReadUntypedPresetRow, &rows);
    std::vector<UntypedPresetRow> repairs;
    ScanNames names;
    for (UntypedPresetRow& repair : rows)
    {
        repair.mPath = Model()->FullPresetPath(repair.mPath);
        if (mBrowser.GetPresetManager() == nullptr ||
            !mBrowser.GetPresetManager()->ReadPresetId(repair.mPath, repair.mId, kReadPresetInPlace))
            continue;
        names.Collect(repair.mId);
        repairs.push_back(std::move(repair));
    }
    if (repairs.empty())
        return;
    NameTables keys = names.Insert(*Model());
    ScopedTransaction transaction(database);
    int written = 0;
    for (const UntypedPresetRow& repair : repairs)
    {
        std::error_code error;
        const fs::file_time_type time = fs::last_write_time(repair.mPath, error);
        UpdatePresetFromFile(repair.mId, repair.mKey, keys, error ? NowSeconds() : SecondsSinceEpoch(time),
                             repair.mHidden);
        if (++written % kRepairBatch == 0)
            database.CommitAndBegin();
    }
    transaction.Commit();
}

void BrowserPopulation::ImportFeaturedPresets()
{
    if (Model() == nullptr)
        return;
    const std::string file = Model()->mPresetsFolder + "/" + ProductFolderName() + "/presets.featured.xml";
    const std::unique_ptr<XmlDocumentHolder> document = ReadParsedXml(file);
    const rapidxml::xml_node<>* root = document != nullptr ? document->GetFirstElement() : nullptr;
    if (root == nullptr)
        return;
    Database& database = Model()->GetDatabase();
    const auto product = static_cast<int64_t>(kProductInstrumentKey);
    database.execute("DELETE FROM Featured WHERE instrument_key = ?", {product});

    struct Item
    {
        std::string mPath;
        bool mIgnoreMissing = false;
    };
    std::vector<Item> items;
    for (const rapidxml::xml_node<>* item : ChildElements(*root, "item"))
    {
        Item noted{Model()->mPresetsFolder + GetRequiredAttributeString(*item, "path"), false};
        if (const rapidxml::xml_attribute<>* ignore = item->first_attribute("ignore-not-existing"))
            noted.mIgnoreMissing = AttributeValueToBool(ValueOf(*ignore), "item", "ignore-not-existing");
        items.push_back(std::move(noted));
    }

    ScopedTransaction transaction(database);
    int64_t position = 0;
    for (const Item& item : items)
    {
        ++position;
        std::string key;
        // Rows hold canonical paths; the list may reach a preset through another spelling.
        const SqlClause where = Model()->PresetPathCondition("file_path", item.mPath);
        database.execute("SELECT key_id FROM Preset_Id WHERE " + where.mText, where.mValues, ReadSingleText, &key);
        if (const std::optional<int64_t> number = WholeNumber<int64_t>::Value(key))
            database.execute("INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (?, ?, ?)",
                             {product, *number, position});
        else if (!item.mIgnoreMissing)
            VLOG(kLogCategory, CLog::kError, "Preset ", item.mPath, " from presets.featured.xml not found in db.");
    }
    transaction.Commit();
}

void BrowserPopulation::ImportDescriptions(const std::string& inPath)
{
    if (Model() == nullptr)
        return;
    std::error_code error;
    if (!fs::exists(inPath, error))
        return;
    const std::unique_ptr<XmlDocumentHolder> document = ReadParsedXml(inPath);
    const rapidxml::xml_node<>* root = document != nullptr ? document->GetFirstElement() : nullptr;
    if (root == nullptr)
        return;
    Database& database = Model()->GetDatabase();
    ScopedTransaction transaction(database);
    std::vector<std::array<std::string, 3>> added;
    for (const rapidxml::xml_node<>* item : ChildElements(*root, "item"))
    {
        std::array<std::string, 3> row{GetRequiredAttributeString(*item, "table_display_name"),
                                       GetRequiredAttributeString(*item, "name"),
                                       GetRequiredAttributeString(*item, "description")};
        std::string key;
        database.execute("SELECT key_id FROM Descriptions WHERE table_display_name = ? AND name = ?", {row[0], row[1]},
                         ReadSingleText, &key);
        if (!key.empty())
            database.execute("UPDATE Descriptions SET description = ? WHERE table_display_name = ? AND name = ?",
                             {row[2], row[0], row[1]});
        else
            added.push_back(std::move(row));
    }
    for (const auto& row : added)
        database.execute("INSERT OR IGNORE INTO Descriptions (table_display_name, name, description) VALUES (?, ?, ?)",
                         {row[0], row[1], row[2]});
    transaction.Commit();
}

std::vector<std::string> BrowserPopulation::ConvertLegacyProjects()
{
    std::vector<std::string> written;
    bool converted = false;
    LegacyProjects projects;
    try
    {
        converted = ImportLegacyKesh::ImportProjects(projects, Model()->mPresetsFolder, mBrowser.GetPresetManager());
        if (PlaylistController* playlists = mSides.GetPopulationPlaylists();
            converted && !projects.empty() && playlists != nullptr)
        {
            playlists->WritePlaylists(projects);
            for (const auto& project : projects)
                written.push_back(project.first);
        }
    }
    catch (const std::exception& error)
    {
        // A damaged project must not keep the presets from being filed.
        VLOG("init", CLog::kError,
             "[PresetBrowserController::populateDatabase] Couldn't parse legacy playlists : ", error.what());
        return written;
    }
    if (!converted)
        VLOG("init", CLog::kError, "[PresetBrowserController::populateDatabase] Couldn't parse legacy playlists");
    return written;
}

void BrowserPopulation::RunSteps()
{
    const fs::path folder = Model()->mPresetsFolder;
    Database& database = Model()->GetDatabase();
    const std::vector<std::string> converted = ConvertLegacyProjects();
    PlaylistController* playlists = mSides.GetPopulationPlaylists();
    if (playlists != nullptr)
        playlists->RemovePlaylistsWithoutFile();
    RemoveMissingPresetFiles();
    StopIfOutOfSpace(database);
    BrowserLibraryStart::GiveWay();

    {
        ScopedTransaction transaction(database);
        for (uint32_t key = 0; key < kInstrumentCount; ++key)
        {
            const InstrumentVariationInfo* variations = FindInstrumentVariations(key);
            if (variations == nullptr)
                Model()->GetOrUpdateVariation(0, key, true);
            else
                for (size_t index = 0; index < variations->mVariationNames.size(); ++index)
                    Model()->GetOrUpdateVariation(static_cast<int32_t>(index), key, true);
        }
        transaction.Commit();
    }
    StopIfOutOfSpace(database);

    BrowserLibraryStart::GiveWay();
    KnownPresets known;
    LoadKnownPresets(known, kAllInstruments);

    const std::string product = ProductFolderName();
    std::vector<PlaylistController::FoundPlaylist> found;
    const auto handOverPlaylists = [&]
    {
        if (!found.empty() && playlists != nullptr)
            playlists->AddFoundSongPresets(std::exchange(found, {}));
        found.clear();
    };
    if (std::error_code error; fs::is_directory(folder / product, error))
    {
        if (ProcessPresetsFiles(folder / product, known, {}, false, &found))
        {
            mBrowser.IncrementUpdateCounter();
            mRefreshPending.store(true);
        }
        // The converted playlists' copies have their rows now.
        if (!converted.empty() && playlists != nullptr)
            playlists->RegisterPlaylists(converted);
        handOverPlaylists();
        UpdateVariationsAndModes();
        mBrowser.OnDatabasePopulated();
    }

    bool changed = false;
    std::error_code listError;
    for (fs::directory_iterator entry(folder, listError), end; !listError && entry != end && !mStop.load();
         entry.increment(listError))
    {
        const std::string name = entry->path().filename().string();
        if (name == product || name == "FactoryEdit" || name == "tmp" || name == "Shared")
            continue;
        if (std::error_code kind; entry->is_directory(kind))
        {
            changed = ProcessPresetsFiles(entry->path(), known, {}, false, &found) || changed;
            handOverPlaylists();
        }
    }
    if (changed)
    {
        mRefreshPending.store(true);
        mBrowser.IncrementUpdateCounter();
    }

    StopIfOutOfSpace(database);
    BrowserLibraryStart::GiveWay();
    MarkRenamedInstruments();
    RepairRowsWithoutType();
    BrowserLibraryStart::GiveWay();
    ImportFeaturedPresets();
    UpdateVariationsAndModes();
    BrowserLibraryStart::GiveWay();
    if (const std::string resources = Resources::GetInstance().GetResourcesFolder(); !resources.empty())
        ImportDescriptions(GetCanonicalPath(resources, false) + "/descriptions.xml");

    // The seven tag files are the reference: each brings its rows in step, and is written only then.
    std::error_code tagsError;
    fs::create_directories(folder / "Shared" / "Tags", tagsError);
    std::vector<SqlValue> tagNames;
    for (const JsonData::Tag& builtIn : kDefaultTags)
    {
        BrowserLibraryStart::GiveWay();
        TagFile tag(builtIn.name, &mBrowser);
        if (tag.UpdateDatabase())
            tag.SerializeJsonFile(tag.GetPath(), tag.mData);
        tagNames.emplace_back(builtIn.name);
    }
    database.execute("DELETE FROM Tags_V2 WHERE name NOT IN (?, ?, ?, ?, ?, ?, ?)", tagNames);

    database.execute("UPDATE Types_V2 SET name = 'Lead' WHERE name = 'Synth Lead'");
    mBrowser.OnDatabasePopulated();
}

} // namespace Velmora::JuceVelmoraLib
