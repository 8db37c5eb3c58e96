// Preset rows of the database: adding, updating, linking, removing and finding presets, reading the
// result and identity queries, the current preset and the paths below the database's folder.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include "basictools/CLog.h"
#include "basictools/PathRules.h"
#include "basictools/stlutils/Numbers.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kCategory = kDatabaseLogCategory;

// A key column converted as atoi does; 0 for NULL or a row that was not found.
int32_t KeyOf(const std::string& inText)
{
    return CNumber<int32_t>::Ato(inText);
}

std::string Text(const char* inText)
{
    return inText != nullptr ? inText : "";
}

// A decimal integer; anything else (NULL included) gives 0.
int64_t Number(const char* inText)
{
    return inText != nullptr ? WholeNumber<int64_t>::Value(inText).value_or(0) : 0;
}

bool IsOne(const char* inText)
{
    return inText != nullptr && std::string_view(inText) == "1";
}

// Only "0" says a row is not hidden: a NULL flag hides it from the browser as well.
int ReadKeyAndHidden(void* ioRow, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns != 2 || inTexts[0] == nullptr)
        return 0;
    auto& row = *static_cast<std::optional<PresetBrowserModel::KeyAndHidden>*>(ioRow);
    row = PresetBrowserModel::KeyAndHidden{inTexts[0], inTexts[1] == nullptr || std::string_view(inTexts[1]) != "0"};
    return 0;
}

using RowKeys = PresetRowKeys;

} // namespace

std::string GetCanonicalPath(const std::string& inPath, bool inStrict)
{
    if (!inStrict)
    {
        // Boost's rules, not the standard library's: a missing rest ending in a separator names ".".
        try
        {
            return PathRules::WeaklyCanonical(inPath);
        }
        catch (const std::filesystem::filesystem_error&)
        {
            return inPath;
        }
    }
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(inPath, error);
    if (error || canonical.empty())
        return inPath;
    return canonical.string();
}

static RowKeys ResolveRowKeys(PresetBrowserModel& ioModel, const PresetDataId& inId)
{
    const auto part1 = static_cast<uint32_t>(inId.GetInstrumentPart1());
    const auto part2 = static_cast<uint32_t>(inId.GetInstrumentPart2());
    ioModel.UpsertInstrument(static_cast<uint32_t>(inId.mInstrumentKey));
    ioModel.UpsertInstrument(part1);
    ioModel.UpsertInstrument(part2);
    RowKeys keys;
    keys.mPack = ioModel.GetOrAddPack(inId.mBank, inId.mFactory);
    keys.mSoundDesigner = ioModel.GetOrAddSoundDesigner(inId.mSoundDesigner);
    keys.mArtist = ioModel.GetOrAddArtist(inId.mArtist);
    keys.mType = ioModel.GetOrAddType(inId.mType);
    keys.mSubtype = ioModel.GetOrAddSubtype(inId.mSubtype, inId.mType);
    // The population writes the variation rows of the instruments it meets; the first preset saved for
    // another instrument (in an empty library, say) writes its own, or the browser's inner join on the
    // variation would never list it.
    const auto variationKey = [&](int32_t inIndex, uint32_t inInstrument)
    {
        int32_t key = ioModel.GetOrUpdateVariation(inIndex, inInstrument, false);
        if (key == 0 && inInstrument != 0)
        {
            ioModel.GetOrUpdateVariation(inIndex, inInstrument, true);
            key = ioModel.GetOrUpdateVariation(inIndex, inInstrument, false);
        }
        return key;
    };
    keys.mVariation = variationKey(inId.mVariation, static_cast<uint32_t>(inId.mInstrumentKey));
    keys.mPart1Variation = variationKey(inId.mPart1Variation, part1);
    keys.mPart2Variation = variationKey(inId.mPart2Variation, part2);
    return keys;
}

static int32_t InsertRow(Database& ioDatabase, const PresetDataId& inId, const RowKeys& inKeys,
                         const std::string& inStoredPath, uint64_t inSaveTime)
{
    ioDatabase.execute(
        "INSERT OR REPLACE INTO Preset_Id (name, type, type_v2, subtype_v2, instrument_key, sound_designer, artist, "
        "pack, instrument_variation_key_id, file_path, time_last_save, comment, mode, instrument_key_part1, "
        "instrument_key_part2, instrument_variation_part1_key_id, instrument_variation_part2_key_id, "
        "instrument_version, instrument_version_part1, instrument_version_part2, favorite, hide_in_browser) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?, ?, ?,?,?,?,?,?,?,?, ?, ? )",
        {inId.mName,
         inKeys.mLegacyType,
         inKeys.mType,
         inKeys.mSubtype,
         inId.mInstrumentKey,
         inKeys.mSoundDesigner,
         inKeys.mArtist,
         inKeys.mPack,
         inKeys.mVariation,
         inStoredPath,
         std::to_string(inSaveTime),
         inId.mComment,
         inId.mMode,
         inId.GetInstrumentPart1(),
         inId.GetInstrumentPart2(),
         inKeys.mPart1Variation,
         inKeys.mPart2Variation,
         inId.mInstrumentVersion,
         inId.mPart1Version,
         inId.mPart2Version,
         inId.mLiked ? 1 : 0,
         inId.mHidden != 0 ? 1 : 0});
    std::string key;
    ioDatabase.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {inStoredPath}, ReadSingleText, &key);
    return KeyOf(key);
}

int32_t PresetBrowserModel::InsertPreset(const PresetDataId& inId, const std::string& inFilePath, uint64_t inSaveTime)
{
    return InsertPreset(inId, ResolveRowKeys(*this, inId), inFilePath, inSaveTime);
}

int32_t PresetBrowserModel::InsertPreset(const PresetDataId& inId, const PresetRowKeys& inKeys,
                                         const std::string& inFilePath, uint64_t inSaveTime)
{
    const int32_t key = InsertRow(mDatabase, inId, inKeys, StoredPresetPath(inFilePath), inSaveTime);
    if (key != 0)
    {
        SetPresetProductIds(std::to_string(key), inId.mProductIds);
        SetPresetMetadata(std::to_string(key), inId.mMetadata);
    }
    return key;
}

int32_t PresetBrowserModel::AddOrUpdatePreset(const PresetDataId& inId, const std::string& inFilePath,
                                              uint64_t inSaveTime)
{
    const RowKeys keys = ResolveRowKeys(*this, inId);
    // One form for the path everywhere: a second way to the same file must find the same row.
    const std::string path = GetCanonicalPath(inFilePath, false);
    const std::optional<KeyAndHidden> found = GetPresetKeyByPath(path);
    int32_t key = 0;
    if (!found)
        key = InsertPreset(inId, keys, path, inSaveTime);
    else
    {
        UpdatePreset(found->mKey, MakePresetRowUpdate(inId, keys, path, inSaveTime, found->mHidden));
        key = KeyOf(found->mKey);
    }
    InsertCharacteristicsOfPreset(inId.mCharacteristics);
    return key;
}

std::optional<PresetBrowserModel::KeyAndHidden> PresetBrowserModel::GetPresetKeyByPath(const std::string& inPath)
{
    const SqlClause where = PresetPathCondition("file_path", inPath);
    std::optional<KeyAndHidden> found;
    mDatabase.execute("SELECT key_id, hide_in_browser FROM Preset_Id WHERE " + where.mText, where.mValues,
                      ReadKeyAndHidden, &found);
    return found;
}

PresetRowUpdate MakePresetRowUpdate(const PresetDataId& inId, const PresetRowKeys& inKeys, const std::string& inPath,
                                    uint64_t inSaveTime, bool inHidden)
{
    PresetRowUpdate update;
    update.mSaveTime = std::to_string(inSaveTime);
    update.mSoundDesignerKey = std::to_string(inKeys.mSoundDesigner);
    update.mArtistKey = std::to_string(inKeys.mArtist);
    update.mSetFavorite = true;
    update.mFavorite = inId.mLiked;
    update.mSetComment = true;
    update.mComment = inId.mComment;
    update.mTypeKey = std::to_string(inKeys.mType);
    update.mSubtypeKey = std::to_string(inKeys.mSubtype);
    update.mPackKey = std::to_string(inKeys.mPack);
    update.mVariationKey = std::to_string(inKeys.mVariation);
    update.mName = inId.mName;
    update.mFilePath = inPath;
    update.mMode = std::to_string(inId.mMode);
    update.mInstrumentKey = inId.mInstrumentKey;
    update.mPart1InstrumentKey = inId.GetInstrumentPart1();
    update.mPart2InstrumentKey = inId.GetInstrumentPart2();
    update.mPart1VariationKey = inKeys.mPart1Variation;
    update.mPart2VariationKey = inKeys.mPart2Variation;
    update.mHidden = inHidden;
    update.mInstrumentVersion = inId.mInstrumentVersion;
    update.mPart1Version = inId.mPart1Version;
    update.mPart2Version = inId.mPart2Version;
    update.mSetMetadata = true;
    update.mMetadata = inId.mMetadata;
    return update;
}

void PresetBrowserModel::UpdatePreset(const std::string& inKey, const PresetRowUpdate& inUpdate)
{
    const auto key = KeyNumber(inKey);
    if (!key)
        return;
    std::string sql = "UPDATE Preset_Id SET time_last_save=?";
    std::vector<SqlValue> values{inUpdate.mSaveTime};
    auto setKey = [&](std::string_view inColumn, const std::string& inText)
    {
        if (inText.empty())
            return true;
        const auto number = KeyNumber(inText);
        if (!number)
            return false;
        sql += ", " + std::string(inColumn) + "=?";
        values.emplace_back(*number);
        return true;
    };
    auto setText = [&](std::string_view inColumn, const std::string& inText)
    {
        if (!inText.empty())
        {
            sql += ", " + std::string(inColumn) + "=?";
            values.emplace_back(inText);
        }
    };
    bool keysValid = setKey("sound_designer", inUpdate.mSoundDesignerKey) && setKey("artist", inUpdate.mArtistKey);
    if (inUpdate.mSetFavorite)
    {
        sql += ", favorite=?";
        values.emplace_back(inUpdate.mFavorite ? 1 : 0);
    }
    if (inUpdate.mSetComment)
    {
        sql += ", comment=?";
        values.emplace_back(inUpdate.mComment);
    }
    keysValid = keysValid && setKey("type_v2", inUpdate.mTypeKey) && setKey("subtype_v2", inUpdate.mSubtypeKey) &&
                setKey("pack", inUpdate.mPackKey) && setKey("instrument_variation_key_id", inUpdate.mVariationKey);
    setText("name", inUpdate.mName);
    setText("file_path", inUpdate.mFilePath.empty() ? std::string() : StoredPresetPath(inUpdate.mFilePath));
    keysValid = keysValid && setKey("mode", inUpdate.mMode);
    if (!keysValid)
        return;
    sql += ", instrument_key=?, instrument_key_part1=?, instrument_key_part2=?, instrument_variation_part1_key_id=?, "
           "instrument_variation_part2_key_id=?, hide_in_browser=?";
    for (const int32_t number : {inUpdate.mInstrumentKey, inUpdate.mPart1InstrumentKey, inUpdate.mPart2InstrumentKey,
                                 inUpdate.mPart1VariationKey, inUpdate.mPart2VariationKey})
        values.emplace_back(number);
    values.emplace_back(inUpdate.mHidden ? 1 : 0);
    setText("instrument_version", inUpdate.mInstrumentVersion);
    setText("instrument_version_part1", inUpdate.mPart1Version);
    setText("instrument_version_part2", inUpdate.mPart2Version);
    sql += " WHERE key_id = ?";
    values.emplace_back(*key);
    mDatabase.execute(sql, values);
    if (inUpdate.mSetMetadata)
        SetPresetMetadata(inKey, inUpdate.mMetadata);
}

void PresetBrowserModel::LinkPresetToCharacteristics(const CharacteristicLists& inByType, const std::string& inKey,
                                                     CharacteristicKeys& ioKeys)
{
    const auto key = KeyNumber(inKey);
    if (!key)
        return;
    // Callers put the names into the vocabulary first and own the transaction, if any: a transaction
    // begun here would collide with theirs on the same connection.
    mDatabase.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {*key});
    for (const auto& [type, names] : inByType)
    {
        if (names.empty())
            continue;
        std::vector<SqlValue> values;
        for (const std::string& name : names)
        {
            const int32_t characteristicKey = ioKeys[{name, type}];
            if (characteristicKey == 0)
            {
                VLOG(kCategory, CLog::kError, "Some characteristics are missing in the database");
                return;
            }
            values.emplace_back(*key);
            values.emplace_back(characteristicKey);
        }
        ExecuteRowList(mDatabase,
                       {"INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (", "?,?",
                        "), (", ")"},
                       values, AfterFailedPart::kGoOn);
    }
}

void PresetBrowserModel::SetPresetProductIds(const std::string& inKey, const std::vector<int32_t>& inProductIds)
{
    const auto key = KeyNumber(inKey);
    if (!key)
        return;
    mDatabase.execute("DELETE FROM Preset_ProductIds WHERE preset_key = ?", {*key});
    if (inProductIds.empty())
        return;
    std::vector<SqlValue> values;
    for (const int32_t id : inProductIds)
    {
        values.emplace_back(*key);
        values.emplace_back(id);
    }
    ExecuteRowList(mDatabase,
                   {"INSERT OR IGNORE INTO Preset_ProductIds (preset_key, product_id) VALUES (", "?,?", "), (", ")"},
                   values, AfterFailedPart::kGoOn);
}

void PresetBrowserModel::SetPresetMetadata(const std::string& inKey,
                                           const std::map<std::string, std::string>& inMetadata)
{
    const auto key = KeyNumber(inKey);
    if (!key)
        return;
    mDatabase.execute("DELETE FROM Preset_Metadata WHERE preset_key = ?", {*key});
    if (inMetadata.empty())
        return;
    std::vector<SqlValue> values;
    for (const auto& [name, value] : inMetadata)
    {
        values.emplace_back(*key);
        values.emplace_back(name);
        values.emplace_back(value);
    }
    ExecuteRowList(mDatabase,
                   {"INSERT OR REPLACE INTO Preset_Metadata (preset_key, name, value) VALUES (", "?,?,?", "), (", ")"},
                   values, AfterFailedPart::kGoOn);
}

bool PresetBrowserModel::RemovePresetFromDatabase(const std::string& inKey, bool inTransaction)
{
    const auto key = KeyNumber(inKey);
    if (!key)
        return false;
    std::optional<ScopedTransaction> transaction;
    if (inTransaction && !mPopulating)
        transaction.emplace(mDatabase);
    bool removed = true;
    // The featured and playlist rows go too: SQLite may hand the key to the next preset.
    for (const char* sql :
         {"DELETE FROM Preset_Characteristics WHERE preset_key =?", "DELETE FROM Preset_Metadata WHERE preset_key =?",
          "DELETE FROM Preset_ProductIds WHERE preset_key =?", "DELETE FROM Preset_Tags_V2 WHERE preset_key = ?",
          "DELETE FROM Featured WHERE preset_key = ?", "DELETE FROM Playlist_Presets WHERE preset_key = ?",
          "DELETE FROM Preset_Id WHERE key_id =?"})
        removed = mDatabase.execute(sql, {*key}) == 0 && removed;
    // A failed step rolls our own transaction back: the row keeps its links.
    if (transaction && transaction->HasBegun())
        return removed && transaction->Commit();
    return removed;
}

void PresetBrowserModel::SetFavorite(const std::vector<std::string>& inKeys, bool inFavorite)
{
    if (inKeys.empty())
        return;
    std::vector<SqlValue> values{inFavorite ? 1 : 0};
    std::string sql = "UPDATE Preset_Id SET favorite = ? WHERE key_id IN ( ";
    for (const std::string& text : inKeys)
    {
        const auto key = KeyNumber(text);
        if (!key)
            return;
        sql += values.size() == 1 ? "?" : ",?";
        values.emplace_back(*key);
    }
    mDatabase.execute(sql + " )", values);
}

void PresetBrowserModel::UpdatePresetFilePath(const std::string& inOldPath, const std::string& inNewPath)
{
    SqlClause where = PresetPathCondition("file_path", inOldPath);
    where.mValues.insert(where.mValues.begin(), StoredPresetPath(inNewPath));
    mDatabase.execute("UPDATE Preset_Id SET file_path = ? WHERE " + where.mText, where.mValues);
}

int32_t PresetBrowserModel::RenamePresetFile(const std::string& inOldPath, const std::string& inName,
                                             const std::string& inNewPath)
{
    SqlClause where = PresetPathCondition("file_path", inOldPath);
    where.mValues.insert(where.mValues.begin(), {inName, StoredPresetPath(inNewPath)});
    return mDatabase.execute("UPDATE Preset_Id SET name = ?, file_path = ? WHERE " + where.mText, where.mValues);
}

std::string PresetBrowserModel::GetPresetKeyFromPath(const std::string& inPath)
{
    const SqlClause where = PresetPathCondition("file_path", inPath);
    std::string key;
    mDatabase.execute("SELECT key_id FROM Preset_Id WHERE " + where.mText, where.mValues, ReadSingleText, &key);
    return key;
}

std::string PresetBrowserModel::FindPresetFilePath(const PresetDataId& inId, bool inMatchFactory)
{
    if (inId.mHidden != 0)
        return {};
    // The join is kept off the bank's index ("+"): in a bank of thousands of presets the name's index
    // finds the row at once, where the bank's would read every preset of the bank.
    std::string sql =
        "SELECT file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = +pi.pack  WHERE pi.name = ?  "
        "AND pi.instrument_key = ? AND p.name = ?  AND pi.hide_in_browser = 0";
    std::vector<SqlValue> values{inId.mName, inId.mInstrumentKey, inId.mBank};
    if (inMatchFactory)
    {
        sql += " AND p.factory = ?";
        values.emplace_back(inId.mFactory ? 1 : 0);
    }
    std::string path;
    mDatabase.execute(sql, values, ReadSingleText, &path);
    return FullPresetPath(path);
}

std::vector<std::string> PresetBrowserModel::GetPresetPaths(const std::vector<int32_t>& inRows) const
{
    std::vector<std::string> paths;
    for (const int32_t row : inRows)
        if (row >= 0 && static_cast<size_t>(row) < mResultRows.size())
            paths.push_back(mResultRows[static_cast<size_t>(row)].mFilePath);
    return paths;
}

int PresetBrowserModel::ReadResultRow(void* ioModel, int inColumns, char** inTexts, char** /*inNames*/)
{
    auto* model = static_cast<PresetBrowserModel*>(ioModel);
    if (model == nullptr)
        return 0;
    ResultRow row;
    if (!ReadResultRowValues(row, inColumns, inTexts, model->mPresetsFolder))
        return 0;
    if (!row.mAllowed)
        model->mListedPresetPaths.push_back(row.mFilePath);
    model->mResultRows.push_back(std::move(row));
    return 0;
}

bool PresetBrowserModel::ReadResultRowValues(ResultRow& outRow, int inColumns, char** inTexts,
                                             std::string_view inPresetsFolder)
{
    if (inColumns < 26 || inColumns > 29)
        return false;
    ResultRow& row = outRow;
    PresetDataId& id = row.mId;
    id.mName = Text(inTexts[1]);
    id.mType = Text(inTexts[2]);
    id.mBank = Text(inTexts[3]);
    row.mPresetKey = static_cast<int32_t>(Number(inTexts[4]));
    row.mFilePath = inTexts[5] != nullptr ? FullPresetPath(inPresetsFolder, inTexts[5]) : std::string();
    id.mSoundDesigner = Text(inTexts[6]);
    id.mSubtype = Text(inTexts[8]);
    id.mInstrumentKey = static_cast<int32_t>(Number(inTexts[11]));
    id.mLiked = IsOne(inTexts[12]);
    id.mFactory = IsOne(inTexts[13]);
    id.mMode = static_cast<int32_t>(Number(inTexts[14]));
    row.mFeatured = inTexts[15] != nullptr;
    row.mAllowed = inTexts[16] == nullptr || IsOne(inTexts[16]);
    id.mVariation = static_cast<int32_t>(Number(inTexts[17]));
    id.SetInstrumentPart1(static_cast<int32_t>(Number(inTexts[18])));
    id.SetInstrumentPart2(static_cast<int32_t>(Number(inTexts[19])));
    id.mPart1Variation = static_cast<int32_t>(Number(inTexts[20]));
    id.mPart2Variation = static_cast<int32_t>(Number(inTexts[21]));
    id.mInstrumentVersion = Text(inTexts[22]);
    id.mPart1Version = Text(inTexts[23]);
    id.mPart2Version = Text(inTexts[24]);
    row.mQuillbayFactory = IsOne(inTexts[25]);
    id.mArtist = inColumns > 26 ? Text(inTexts[26]) : std::string();
    return true;
}

int PresetBrowserModel::ReadPresetIdentityRow(void* ioIds, int inColumns, char** inTexts, char** /*inNames*/)
{
    auto* ids = static_cast<std::vector<PresetDataId>*>(ioIds);
    if (ids == nullptr)
        return 0;
    PresetDataId& id = ids->emplace_back();
    auto text = [&](int i) { return i < inColumns ? Text(inTexts[i]) : std::string(); };
    auto number = [&](int i) { return i < inColumns ? Number(inTexts[i]) : 0; };
    id.mName = text(1);
    id.mInstrumentKey = static_cast<int32_t>(number(2));
    id.mInstrumentVersion = text(3);
    id.mSoundDesigner = text(4);
    id.mType = text(5);
    id.mBank = text(6);
    id.mLiked = text(7) == "1";
    id.mFactory = text(8) == "1";
    id.mComment = text(9);
    id.mMode = static_cast<int32_t>(number(10));
    id.mSaveTime = number(11);
    id.mVariation = static_cast<int32_t>(number(12));
    id.mHidden = number(13) != 0 ? 1 : 0;
    id.mSubtype = text(14);
    id.mArtist = text(15);
    id.SetInstrumentPart1(static_cast<int32_t>(number(16)));
    id.SetInstrumentPart2(static_cast<int32_t>(number(17)));
    return 0;
}

void PresetBrowserModel::SetCurrentPreset(const PresetDataId& inId, const std::string& inPath, int32_t inRow)
{
    if (!inPath.empty())
    {
        if (inId.mInstrumentKey == 0)
            return;
        mCurrentPreset = inId;
        mCurrentPresetPath = inPath;
        mCurrentRow = inRow;
        mPendingRow = -1;
        return;
    }
    mCurrentPreset = PresetDataId();
    mCurrentPresetPath.clear();
    mCurrentRow = -1;
}

namespace {

// The part of a canonical path after a canonical folder and its separator; none for a path outside
// the folder (or the folder itself), or a folder that is the root or none.
std::optional<std::string_view> PathBelow(std::string_view inFolder, std::string_view inPath)
{
    while (inFolder.size() > 1 && inFolder.back() == '/')
        inFolder.remove_suffix(1);
    if (inFolder.size() <= 1 || inPath.size() <= inFolder.size() + 1 || !inPath.starts_with(inFolder) ||
        inPath[inFolder.size()] != '/')
        return std::nullopt;
    return inPath.substr(inFolder.size() + 1);
}

} // namespace

std::string PresetBrowserModel::ToRelativePresetPath(const std::string& inPath, bool inKeepSeparator) const
{
    const std::string path = GetCanonicalPath(inPath, false);
    const std::string folder = GetCanonicalPath(std::filesystem::path(mDatabasePath).parent_path().string(), true);
    const std::optional<std::string_view> below = PathBelow(folder, path);
    return below ? (inKeepSeparator ? "/" : "") + std::string(*below) : std::string();
}

std::string PresetBrowserModel::StoredPresetPath(const std::string& inPath, bool inStrict) const
{
    const std::string path = GetCanonicalPath(inPath, inStrict);
    // Never relative to the root, or to no folder: such a row could name no file for sure.
    const std::optional<std::string_view> below = PathBelow(mPresetsFolder, path);
    return below ? std::string(*below) : path;
}

std::string PresetBrowserModel::FullPresetPath(std::string_view inPresetsFolder, std::string_view inStored)
{
    if (inStored.empty() || inStored.front() == '/' || inPresetsFolder.empty())
        return std::string(inStored);
    std::string path;
    path.reserve(inPresetsFolder.size() + 1 + inStored.size());
    return path.append(inPresetsFolder).append(1, '/').append(inStored);
}

SqlClause PresetBrowserModel::PresetPathCondition(std::string_view inColumn, const std::string& inPath) const
{
    std::string whole = GetCanonicalPath(inPath, false);
    const std::optional<std::string_view> below = PathBelow(mPresetsFolder, whole);
    if (!below)
        return {std::string(inColumn) + " = ?", {std::move(whole)}};
    std::string stored(*below);
    return {std::string(inColumn) + " IN (?, ?)", {std::move(stored), std::move(whole)}};
}

} // namespace Velmora::JuceVelmoraLib
