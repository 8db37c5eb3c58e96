// Point questions about single presets and banks, and the name completions of the search bar and the
// remote console. Names, paths and prefixes are bound; "%" and "_" in a typed prefix stay wildcards.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/stlutils/NumberText.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetQueryFragments.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace Velmora::JuceVelmoraLib {

namespace {

// The identity of each row (the last one wins) and its key text.
struct IdentityRows
{
    std::vector<PresetDataId> mIds;
    std::string mKey;
};

int ReadIdentityAndKey(void* ioRows, int inColumns, char** inTexts, char** inNames)
{
    auto& rows = *static_cast<IdentityRows*>(ioRows);
    PresetBrowserModel::ReadPresetIdentityRow(&rows.mIds, inColumns, inTexts, inNames);
    rows.mKey = inColumns > 0 && inTexts[0] != nullptr ? inTexts[0] : "";
    return 0;
}

int AddCharacteristicOfPreset(void* ioId, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns >= 2 && inTexts[0] != nullptr && inTexts[1] != nullptr)
        static_cast<PresetDataId*>(ioId)->mCharacteristics[inTexts[1]].emplace_back(inTexts[0]);
    return 0;
}

int AddMetadata(void* ioId, int inColumns, char** inTexts, char** /*inNames*/)
{
    // The first row of a name holds; a NULL value says nothing.
    if (inColumns == 2 && inTexts[0] != nullptr && inTexts[1] != nullptr)
        static_cast<PresetDataId*>(ioId)->mMetadata.try_emplace(inTexts[0], inTexts[1]);
    return 0;
}

int AddPathAndKey(void* ioFiles, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns >= 2 && inTexts[0] != nullptr)
        static_cast<std::vector<std::pair<std::string, unsigned>>*>(ioFiles)->emplace_back(
            inTexts[0], inTexts[1] != nullptr ? ReadNumber<unsigned>(inTexts[1]).value_or(0u) : 0u);
    return 0;
}

struct CompletionSource
{
    std::string_view mTable;
    std::string_view mKeyColumn;
};

CompletionSource GetCompletionSource(PresetBrowserController::NameCompletionTable inTable)
{
    using Table = PresetBrowserController::NameCompletionTable;
    switch (inTable)
    {
    case Table::kTypes:
        return {"Types_V2", "type_v2"};
    case Table::kSubtypes:
        return {"Subtypes_V2", "subtype_v2"};
    case Table::kBanks:
        return {"Packs", "pack"};
    case Table::kSoundDesigners:
        return {"Sound_Designers", "sound_designer"};
    case Table::kArtists:
        return {"Artists", "artist"};
    case Table::kCharacteristics:
        break;
    }
    return {"Characteristics", "characteristic_key"};
}

} // namespace

SqlValue MakeLikePattern(const std::string& inText)
{
    return SqlValue("%" + ToLowerAscii(inText) + "%");
}

std::string PresetBrowserController::GetScopeKeyList() const
{
    std::string list;
    for (const std::string& text : mModel->mInstrumentKeys)
    {
        int key = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), key);
        if (error == std::errc() && end == text.data() + text.size() && !text.empty())
            list += (list.empty() ? "" : ", ") + std::to_string(key);
    }
    return list;
}

bool PresetBrowserController::IsInInstrumentScope(unsigned inKey) const
{
    const auto& keys = mModel->mInstrumentKeys;
    return inKey == 0 || std::find(keys.begin(), keys.end(), std::to_string(inKey)) != keys.end();
}

PresetDataId PresetBrowserController::GetPresetInfo(const SqlClause& inCondition)
{
    PresetDataId id;
    if (!mModel)
        return id;
    Database& database = mModel->GetDatabase();
    IdentityRows rows;
    database.execute(std::string(kSelectPresetInfo) + (inCondition.empty() ? "" : " WHERE " + inCondition.mText),
                     inCondition.mValues, ReadIdentityAndKey, &rows);
    if (!rows.mIds.empty())
        id = std::move(rows.mIds.back());
    std::string variationIndex;
    database.execute("SELECT variation_idx FROM Variations WHERE key_id = ?", {id.mVariation}, ReadSingleText,
                     &variationIndex);
    // "" when the preset has no variation row: index 0.
    id.mVariation = ReadNumber<int>(variationIndex).value_or(0);
    id.mMetadata.clear();
    if (!rows.mKey.empty())
    {
        const SqlValue key(rows.mKey);
        database.execute("SELECT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
                         "ct.key_id = c.type_key  WHERE c.key_id IN (SELECT Characteristic_key FROM "
                         "Preset_Characteristics WHERE preset_key IN (?) )",
                         {key}, AddCharacteristicOfPreset, &id);
        database.execute("SELECT name,value FROM Preset_Metadata WHERE preset_key = ?", {key}, AddMetadata, &id);
    }
    return id;
}

PresetDataId PresetBrowserController::GetPresetInfoByKey(int inKey)
{
    return GetPresetInfo({"pi.key_id=?", {inKey}});
}

PresetDataId PresetBrowserController::GetPresetInfoByPath(const std::string& inPath)
{
    // A path that does not exist matches nothing.
    std::error_code error;
    const std::string path = std::filesystem::exists(inPath, error) ? GetCanonicalPath(inPath, true) : std::string();
    return GetPresetInfo({"pi.file_path=?", {path}});
}

std::string PresetBrowserController::GetPresetFilePath(const PresetDataId& inId, bool inMatchFactory)
{
    return inId.GetPlaylistPreset() != 0 ? std::string() : FindPresetFilePath(inId, inMatchFactory);
}

std::string PresetBrowserController::FindPresetFilePath(const PresetDataId& inId, bool inMatchFactory)
{
    return mModel ? mModel->FindPresetFilePath(inId, inMatchFactory) : std::string();
}

bool PresetBrowserController::PresetExists(const PresetDataId& inId, bool inCompareFactory)
{
    if (!mModel)
        return false;
    SqlClause query{"SELECT count(*) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE pi.name = ?  AND "
                    "pi.instrument_key = ?  AND pi.hide_in_browser = 0  AND p.name = ?",
                    {inId.mName, inId.mInstrumentKey, inId.mBank}};
    if (inCompareFactory)
        query.mText += std::string(" AND p.factory = ") + (inId.mFactory ? "1" : "0");
    uint64_t count = 0;
    mModel->GetDatabase().execute(query, ReadSingleNumber, &count);
    return count != 0;
}

bool PresetBrowserController::PresetNameExists(const std::string& inName)
{
    std::string path;
    if (mModel)
        mModel->GetDatabase().execute("SELECT file_path FROM Preset_Id WHERE name=?", {inName}, ReadSingleText, &path);
    return !path.empty();
}

bool PresetBrowserController::BankNameExists(const std::string& inName)
{
    std::string name;
    if (mModel)
        mModel->GetDatabase().execute("SELECT name FROM Packs WHERE name=?", {inName}, ReadSingleText, &name);
    return !name.empty();
}

void PresetBrowserController::FindPresetFiles(std::vector<std::pair<std::string, unsigned>>& outFiles,
                                              const std::string& inName, const std::string& inBank, unsigned inKey)
{
    outFiles.clear();
    if (!mModel || !IsInInstrumentScope(inKey))
        return;
    SqlClause query{"SELECT pi.file_path, pi.instrument_key FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                    "WHERE pi.name=?",
                    {inName}};
    AppendBankAndInstrument(query, " AND p.name=? ", inBank, inKey);
    mModel->GetDatabase().execute(query, AddPathAndKey, &outFiles);
}

void PresetBrowserController::AppendBankAndInstrument(SqlClause& ioQuery, std::string_view inNameCondition,
                                                      const std::string& inName, unsigned inKey) const
{
    if (!inName.empty())
    {
        ioQuery.mText += inNameCondition;
        ioQuery.mValues.emplace_back(inName);
    }
    if (inKey != 0)
        ioQuery.mText += " AND pi.instrument_key=" + std::to_string(inKey);
    else
        ioQuery.mText += " AND pi.instrument_key IN (" + GetScopeKeyList() + ")";
}

void PresetBrowserController::CompletePresetNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                                                  const std::string& inBank, unsigned inKey)
{
    CompleteNames(outNames,
                  "SELECT DISTINCT pi.name FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE pi.name "
                  "LIKE ?",
                  inPrefix, " AND p.name=? ", inBank, inKey, " ORDER BY pi.name");
}

void PresetBrowserController::CompleteBankNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                                                const std::string& inPresetName, unsigned inKey)
{
    CompleteNames(outNames,
                  "SELECT DISTINCT p.name FROM Packs p INNER JOIN Preset_Id pi ON pi.pack = p.key_id WHERE p.name "
                  "LIKE ?",
                  inPrefix, " AND pi.name=? ", inPresetName, inKey, " ORDER BY p.name");
}

void PresetBrowserController::CompleteNames(std::vector<std::string>& outNames, std::string_view inHead,
                                            const std::string& inPrefix, std::string_view inNameCondition,
                                            const std::string& inName, unsigned inKey, std::string_view inOrder)
{
    outNames.clear();
    if (!mModel || !IsInInstrumentScope(inKey))
        return;
    SqlClause query{std::string(inHead), {inPrefix + "%"}};
    AppendBankAndInstrument(query, inNameCondition, inName, inKey);
    query.mText += inOrder;
    RowTexts rows;
    mModel->GetDatabase().execute(query, CollectRowTexts, &rows);
    outNames = std::move(rows.mTexts);
}

void PresetBrowserController::CompleteInstrumentNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                                                      const std::string& inPresetName, const std::string& inBank)
{
    outNames.clear();
    if (!mModel)
        return;
    SqlClause query{"SELECT DISTINCT i.name FROM Instruments i INNER JOIN Preset_Id pi ON i.key_id = pi.instrument_key "
                    "INNER JOIN Packs p ON p.key_id = pi.pack WHERE i.name LIKE ?",
                    {inPrefix + "%"}};
    if (!inPresetName.empty())
    {
        query.mText += " AND pi.name=? ";
        query.mValues.emplace_back(inPresetName);
    }
    if (!inBank.empty())
    {
        query.mText += " AND p.name=? ";
        query.mValues.emplace_back(inBank);
    }
    query.mText += " AND i.key_id IN (" + GetScopeKeyList() + ") ORDER BY i.name";
    RowTexts rows;
    mModel->GetDatabase().execute(query, CollectRowTexts, &rows);
    outNames = std::move(rows.mTexts);
}

SqlClause PresetBrowserController::BuildNameCompletionQuery(NameCompletionTable inTable,
                                                            const SqlValue& inPattern) const
{
    const CompletionSource source = GetCompletionSource(inTable);
    std::string sql = "SELECT DISTINCT(t.name) FROM " + std::string(source.mTable) + " t ";
    if (inTable == NameCompletionTable::kCharacteristics)
        sql += "INNER JOIN Preset_Characteristics pc ON pc." + std::string(source.mKeyColumn) +
               " = t.key_id LEFT  JOIN Preset_Id pi ON pi.key_id = pc.preset_key ";
    else
        sql += "LEFT JOIN Preset_Id pi ON pi." + std::string(source.mKeyColumn) + " = t.key_id ";
    sql += "WHERE pi.hide_in_browser = 0  AND pi.instrument_key = " + std::to_string(mProductInstrumentKey);
    if (mHasVariationKey)
        sql += " AND pi.instrument_variation_key_id = " + std::to_string(mVariationKey);
    sql += " AND LOWER(t.name) LIKE ? ";
    return {std::move(sql), {inPattern}};
}

} // namespace Velmora::JuceVelmoraLib
