#include "jucevelmoralib/src/core/PresetBrowser/BrowserLookups.h"

#include "basictools/CLog.h"
#include "basictools/DataFolderPath.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetQueryFragments.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogCategory = "database";
constexpr std::string_view kInstrument26Condition =
    " (pi.instrument_key IS NULL OR NOT(pi.instrument_key = 26 AND pi.mode = 0))";
constexpr std::string_view kPartVariationJoins =
    "LEFT OUTER JOIN Variations v1 ON v1.key_id = pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 "
    "ON v2.key_id = pi.instrument_variation_part2_key_id ";
// One preset's stored information: the joins of the lists, with the type and the sub-type outer, so
// that a preset saved without a type is still read (its liked flag among the rest).
constexpr std::string_view kOnePresetInfoJoins =
    "INNER JOIN Instruments i ON i.key_id = pi.instrument_key LEFT OUTER JOIN Types_V2 t ON t.key_id = pi.type_v2 "
    "LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 INNER JOIN Sound_Designers sd ON sd.key_id = "
    "pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Artists a ON a.key_id = pi.artist ";

// A WHERE text under construction with the values of its "?" in order.
struct Conditions
{
    std::ostringstream mText;
    std::vector<SqlValue> mValues;

    void Add(std::string_view inCondition) { AppendWhereOrAnd(mText, inCondition); }
    void Add(std::string_view inCondition, SqlValue inValue)
    {
        Add(inCondition);
        mValues.push_back(std::move(inValue));
    }
};

std::string FactoryFlag(int inSelector)
{
    return inSelector == 1 ? "0" : "1";
}

// The mode, variation, visibility and instrument conditions that close both preset lists.
void AddPresetListTail(Conditions& ioWhere, int inModeSelector, std::optional<int> inVariationKey,
                       std::string_view inVisibility, const std::string& inInstrumentCondition)
{
    if (inModeSelector != 2)
        ioWhere.Add("  pi.mode =" + std::to_string(inModeSelector));
    if (inVariationKey)
        ioWhere.Add(" pi.instrument_variation_key_id = " + std::to_string(*inVariationKey));
    ioWhere.Add(inVisibility);
    ioWhere.Add(inInstrumentCondition);
}

std::vector<std::string> ReadList(Database& ioDatabase, const SqlClause& inQuery)
{
    RowTexts rows;
    ioDatabase.execute(inQuery, CollectRowTexts, &rows);
    return std::move(rows.mTexts);
}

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
            inTexts[0], inTexts[1] != nullptr ? WholeNumber<unsigned>::Value(inTexts[1]).value_or(0u) : 0u);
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

constexpr int kReadPresetForCopy = 3;

} // namespace

PresetBrowserModel* BrowserLookups::Model() const
{
    return mBrowser.GetModel();
}

std::optional<int> BrowserLookups::VariationKey() const
{
    return mBrowser.mHasVariationKey ? std::optional<int>(mBrowser.mVariationKey) : std::nullopt;
}

bool BrowserLookups::IsEffectProduct() const
{
    return IsEffectInstrument(mBrowser.mProductInstrumentKey);
}

std::vector<std::string> BrowserLookups::GetBankNames(int inKind)
{
    if (!Model())
        return {};
    std::string condition;
    if (inKind == 1)
        condition = " p.factory = 0";
    else if (inKind == 0)
        condition = " p.factory = 1 AND " + std::string(kInstrument26Condition);
    else
        condition = std::string(kInstrument26Condition);
    if (IsEffectProduct())
    {
        const std::vector<std::string> keys = GetInstrumentKeysOfKind9();
        condition += (condition.empty() ? "" : " AND ") + std::string(" pi.instrument_key IN (") +
                     JoinStrings(",", keys, [](const std::string& inKey) { return inKey; }) + ")";
        if (mBrowser.mHasVariationKey)
            condition += " AND pi.instrument_variation_key_id = " + std::to_string(mBrowser.mVariationKey);
    }
    return ReadList(Model()->GetDatabase(),
                    {"SELECT DISTINCT(p.name) FROM Packs p LEFT OUTER JOIN Preset_Id pi ON pi.pack = p.key_id " +
                         (condition.empty() ? std::string() : " WHERE " + condition) + " ORDER BY p.key_id",
                     {}});
}

std::vector<std::string> BrowserLookups::GetVisibleBankNames(int inFactorySelector, int inModeSelector,
                                                             int inInstrumentKey)
{
    if (!Model())
        return {};
    Conditions where;
    if (inModeSelector != 2)
        where.Add(" pi.mode =" + std::to_string(inModeSelector));
    where.Add(" (pi.hide_in_browser = 0) ");
    if (inInstrumentKey != PresetBrowserValues::kAllInstruments)
        where.Add(" pi.instrument_key =" + std::to_string(inInstrumentKey));
    if (inFactorySelector != 2)
        where.Add("t.factory = " + FactoryFlag(inFactorySelector));
    return ReadList(Model()->GetDatabase(),
                    {"SELECT DISTINCT(t.name) FROM Packs t  INNER JOIN Preset_Id pi ON pi.pack = t.key_id " +
                         where.mText.str() + " ORDER BY LOWER(t.name) ASC",
                     std::move(where.mValues)});
}

std::vector<std::string> BrowserLookups::GetTypeNames(int inModeSelector, const std::string& inBankName,
                                                      int inFactorySelector, int inInstrumentKey)
{
    if (!Model())
        return {};
    Conditions where;
    if (!inBankName.empty())
        where.Add(" p.name = ?", inBankName);
    if (inFactorySelector != 2)
        where.Add(" p.factory = " + FactoryFlag(inFactorySelector));
    if (inModeSelector != 2)
        where.Add("  pi.mode =" + std::to_string(inModeSelector));
    if (inInstrumentKey != PresetBrowserValues::kAllInstruments)
        where.Add(" pi.instrument_key =" + std::to_string(inInstrumentKey));
    if (mBrowser.mHasVariationKey)
        where.Add(" pi.instrument_variation_key_id = " + std::to_string(mBrowser.mVariationKey));
    where.Add(" (pi.hide_in_browser = 0) ");
    std::string sql = "SELECT DISTINCT(t.name) FROM Types_V2 t INNER JOIN Preset_Id pi ON pi.type_v2 = t.key_id INNER "
                      "JOIN Packs p ON pi.pack = p.key_id ";
    if (inInstrumentKey != PresetBrowserValues::kAllInstruments)
        sql += " INNER JOIN Instruments i ON i.key_id = pi.instrument_key ";
    return ReadList(Model()->GetDatabase(),
                    {sql + where.mText.str() + " ORDER BY LOWER(t.name) ASC", std::move(where.mValues)});
}

bool BrowserLookups::IsExistingBank(const std::string& inName)
{
    const std::vector<std::string> banks = mBrowser.GetBankNames(1);
    return std::find(banks.begin(), banks.end(), inName) != banks.end();
}

std::pair<std::string, std::string> BrowserLookups::PresetListInstruments(int inInstrumentKey, bool inUseInstrumentList)
{
    if (inInstrumentKey == PresetBrowserController::kBrowserInstruments && inUseInstrumentList)
        return mBrowser.BuildInstrumentScope(Model()->mInstrumentKeys, true);
    if (inInstrumentKey != PresetBrowserValues::kAllInstruments)
        return {std::string(), " pi.instrument_key =" + std::to_string(inInstrumentKey)};
    return {};
}

std::string BrowserLookups::PresetListOrder() const
{
    const BrowsingSettings& browsing = Model()->mBrowsing;
    return PresetBrowserModel::BuildOrderByClause(browsing.mFavoritesFirst, false, browsing.mSortKey,
                                                  browsing.mSortDescending, browsing.mSecondarySortKey,
                                                  browsing.mSecondarySortDescending, false);
}

std::vector<PresetDataId> BrowserLookups::ReadPresetList(const std::string& inWithPrefix, const SqlClause& inTail,
                                                         const char* inLogName)
{
    Database& database = Model()->GetDatabase();
    uint64_t count = 0;
    database.execute(inWithPrefix + "SELECT COUNT(pi.key_id) " + inTail.mText, inTail.mValues, ReadSingleNumber,
                     &count);
    std::vector<PresetDataId> presets;
    presets.reserve(static_cast<size_t>(std::min<uint64_t>(count, PresetBrowserModel::kReservedRows * 10)));
    const SqlClause rows{inWithPrefix + std::string(kPresetInfoColumns) + inTail.mText + PresetListOrder(),
                         inTail.mValues};
    VLOG(kLogCategory, CLog::kDebug, inLogName, rows.Render());
    database.execute(rows, PresetBrowserModel::ReadPresetIdentityRow, &presets);
    return presets;
}

std::vector<PresetDataId> BrowserLookups::GetPresets(int inModeSelector, int inInstrumentKey)
{
    if (!Model())
        return {};
    const auto [prefix, instrumentCondition] = PresetListInstruments(inInstrumentKey, true);

    Conditions where;
    AddPresetListTail(where, inModeSelector, VariationKey(), " (pi.hide_in_browser = 0) ", instrumentCondition);
    const SqlClause tail{std::string(kInfoFromPresets) + std::string(kPresetInfoJoins) + std::string(kJoinAllowedFlag) +
                             std::string(kPartVariationJoins) + where.mText.str(),
                         std::move(where.mValues)};
    return ReadPresetList(prefix, tail, "[GetPresets] ");
}

std::vector<PresetDataId> BrowserLookups::GetPresetsByTypesAndPacks(int inModeSelector, const std::string& inBankName,
                                                                    int inFactorySelector,
                                                                    const std::string& inTypeName, int inInstrumentKey,
                                                                    const std::string& inSubtypeName,
                                                                    const std::vector<std::string>& inCharacteristics,
                                                                    bool inUseInstrumentList)
{
    if (!Model())
        return {};
    const auto [prefix, instrumentCondition] = PresetListInstruments(inInstrumentKey, inUseInstrumentList);

    Conditions where;
    if (!inBankName.empty())
        where.Add(" p.name = ?", inBankName);
    if (inFactorySelector != 2)
        where.Add(" p.factory = " + FactoryFlag(inFactorySelector));
    if (!inTypeName.empty())
        where.Add("t.name = ? ", inTypeName);
    if (!inSubtypeName.empty())
        where.Add("st.name = ? ", inSubtypeName);
    if (!inCharacteristics.empty())
    {
        std::string list;
        for (const std::string& name : inCharacteristics)
        {
            list += list.empty() ? "?" : " , ?";
            where.mValues.emplace_back(name);
        }
        where.Add("c.name IN ( " + list + " )");
    }
    AddPresetListTail(where, inModeSelector, VariationKey(), " pi.hide_in_browser=0 ", instrumentCondition);

    // Grouped by preset, not by name: two presets of one name stay two.
    SqlClause tail;
    tail.mText = std::string(kInfoFromPresets) + std::string(kPresetInfoJoins) + std::string(kJoinAllowedFlag) +
                 std::string(kPartVariationJoins);
    if (!inCharacteristics.empty())
        tail.mText = ", COUNT(DISTINCT c.name) AS nbCharacs " + tail.mText + std::string(kJoinCharacteristics);
    tail.mText += where.mText.str();
    if (!inCharacteristics.empty())
        tail.mText += " GROUP BY pi.key_id HAVING nbCharacs = " + std::to_string(inCharacteristics.size());
    tail.mValues = std::move(where.mValues);
    return ReadPresetList(prefix, tail, "[GetPresetsByTypesAndPacks] ");
}

void BrowserLookups::GetCharacteristicsByType(std::map<std::string, std::vector<std::string>>& outByType)
{
    const WordListMap vocabulary = IsEffectProduct() ? FxCharacteristicsByType : CharacteristicsByType;
    // The sound designer works with the built-in vocabulary alone: the map becomes a copy of it.
    if (mBrowser.GetPresetManager() != nullptr && mBrowser.GetPresetManager()->IsSoundDesignerMode())
        outByType.clear();
    else if (Model())
    {
        const std::vector<std::string> effects = GetInstrumentKeysOfKind9();
        const std::string sql = std::string(kSelectCharacteristicNames) + std::string(kJoinCharacteristicsOfPresets) +
                                " WHERE i.key_id " + (IsEffectProduct() ? "" : " NOT") + " IN (" +
                                JoinStrings(",", effects, [](const std::string& inKey) { return inKey; }) +
                                ") ORDER BY c.name == ? DESC, LOWER(c.name) ASC";
        Model()->GetDatabase().execute(sql, {SqlValue(SecondFactoryBankName)}, ReadCharacteristicNameRow, &outByType);
    }
    for (const auto& [type, names] : vocabulary)
    {
        std::vector<std::string>& list = outByType[std::string(type)];
        for (std::string_view name : names)
            if (std::find(list.begin(), list.end(), name) == list.end())
                list.emplace_back(name);
    }
}

void BrowserLookups::GetAllCharacteristicNames(std::vector<std::string>& outNames)
{
    std::map<std::string, std::vector<std::string>> byType;
    mBrowser.GetCharacteristicsByType(byType);
    outNames.clear();
    for (const auto& [type, names] : byType)
        outNames.insert(outNames.end(), names.begin(), names.end());
}

std::string BrowserLookups::GetScopeKeyList() const
{
    std::string list;
    for (const std::string& text : Model()->mInstrumentKeys)
    {
        if (const std::optional<int> key = WholeNumber<int>::Value(text))
            list += (list.empty() ? "" : ", ") + std::to_string(*key);
    }
    return list;
}

bool BrowserLookups::IsInInstrumentScope(unsigned inKey) const
{
    const auto& keys = Model()->mInstrumentKeys;
    return inKey == 0 || std::find(keys.begin(), keys.end(), std::to_string(inKey)) != keys.end();
}

PresetDataId BrowserLookups::GetPresetInfo(const SqlClause& inCondition)
{
    PresetDataId id;
    if (!Model())
        return id;
    Database& database = Model()->GetDatabase();
    IdentityRows rows;
    database.execute(std::string(kPresetInfoColumns) + std::string(kInfoFromPresets) +
                         std::string(kOnePresetInfoJoins) + (inCondition.empty() ? "" : " WHERE " + inCondition.mText),
                     inCondition.mValues, ReadIdentityAndKey, &rows);
    if (!rows.mIds.empty())
        id = std::move(rows.mIds.back());
    std::string variationIndex;
    database.execute("SELECT variation_idx FROM Variations WHERE key_id = ?", {id.mVariation}, ReadSingleText,
                     &variationIndex);
    // atoi of the column, "" when the preset has no variation row: index 0.
    id.mVariation = CNumber<int>::Ato(variationIndex);
    id.mMetadata.clear();
    if (!rows.mKey.empty())
    {
        const SqlValue key(rows.mKey);
        database.execute("SELECT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
                         "ct.key_id = c.type_key  WHERE c.key_id IN (SELECT Characteristic_key FROM "
                         "Preset_Characteristics WHERE preset_key IN (?) )",
                         {key}, ReadCharacteristicNameRow, &id.mCharacteristics);
        database.execute("SELECT name,value FROM Preset_Metadata WHERE preset_key = ?", {key}, AddMetadata, &id);
    }
    return id;
}

PresetDataId BrowserLookups::GetPresetInfoByKey(int inKey)
{
    return GetPresetInfo({"pi.key_id=?", {inKey}});
}

PresetDataId BrowserLookups::GetPresetInfoByPath(const std::string& inPath)
{
    // A path that does not exist matches nothing.
    std::error_code error;
    if (!Model() || !std::filesystem::exists(inPath, error))
        return GetPresetInfo({"pi.file_path=?", {std::string()}});
    return GetPresetInfo(Model()->PresetPathCondition("pi.file_path", GetCanonicalPath(inPath, true)));
}

std::string BrowserLookups::GetPresetFilePath(const PresetDataId& inId, bool inMatchFactory)
{
    return inId.GetPlaylistPreset() != 0 ? std::string() : mBrowser.FindPresetFilePath(inId, inMatchFactory);
}

std::string BrowserLookups::FindPresetFilePath(const PresetDataId& inId, bool inMatchFactory)
{
    return Model() ? Model()->FindPresetFilePath(inId, inMatchFactory) : std::string();
}

bool BrowserLookups::PresetExists(const PresetDataId& inId, bool inCompareFactory)
{
    if (!Model())
        return false;
    SqlClause query{"SELECT count(*) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE pi.name = ?  AND "
                    "pi.instrument_key = ?  AND pi.hide_in_browser = 0  AND p.name = ?",
                    {inId.mName, inId.mInstrumentKey, inId.mBank}};
    if (inCompareFactory)
        query.mText += std::string(" AND p.factory = ") + (inId.mFactory ? "1" : "0");
    uint64_t count = 0;
    Model()->GetDatabase().execute(query, ReadSingleNumber, &count);
    return count != 0;
}

bool BrowserLookups::PresetNameExists(const std::string& inName)
{
    std::string path;
    if (Model())
        Model()->GetDatabase().execute("SELECT file_path FROM Preset_Id WHERE name=?", {inName}, ReadSingleText, &path);
    return !path.empty();
}

bool BrowserLookups::BankNameExists(const std::string& inName)
{
    std::string name;
    if (Model())
        Model()->GetDatabase().execute("SELECT name FROM Packs WHERE name=?", {inName}, ReadSingleText, &name);
    return !name.empty();
}

void BrowserLookups::FindPresetFiles(std::vector<std::pair<std::string, unsigned>>& outFiles, const std::string& inName,
                                     const std::string& inBank, unsigned inKey)
{
    outFiles.clear();
    if (!Model() || !IsInInstrumentScope(inKey))
        return;
    SqlClause query{"SELECT pi.file_path, pi.instrument_key FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                    "WHERE pi.name=?",
                    {inName}};
    AppendBankAndInstrument(query, " AND p.name=? ", inBank, inKey);
    Model()->GetDatabase().execute(query, AddPathAndKey, &outFiles);
    for (auto& file : outFiles)
        file.first = Model()->FullPresetPath(file.first);
}

void BrowserLookups::AppendBankAndInstrument(SqlClause& ioQuery, std::string_view inNameCondition,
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

void BrowserLookups::CompletePresetNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                                         const std::string& inBank, unsigned inKey)
{
    CompleteNames(outNames,
                  "SELECT DISTINCT pi.name FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE pi.name "
                  "LIKE ?",
                  inPrefix, " AND p.name=? ", inBank, inKey, " ORDER BY pi.name");
}

void BrowserLookups::CompleteBankNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                                       const std::string& inPresetName, unsigned inKey)
{
    CompleteNames(outNames,
                  "SELECT DISTINCT p.name FROM Packs p INNER JOIN Preset_Id pi ON pi.pack = p.key_id WHERE p.name "
                  "LIKE ?",
                  inPrefix, " AND pi.name=? ", inPresetName, inKey, " ORDER BY p.name");
}

void BrowserLookups::CompleteNames(std::vector<std::string>& outNames, std::string_view inHead,
                                   const std::string& inPrefix, std::string_view inNameCondition,
                                   const std::string& inName, unsigned inKey, std::string_view inOrder)
{
    outNames.clear();
    if (!Model() || !IsInInstrumentScope(inKey))
        return;
    SqlClause query{std::string(inHead), {inPrefix + "%"}};
    AppendBankAndInstrument(query, inNameCondition, inName, inKey);
    query.mText += inOrder;
    RowTexts rows;
    Model()->GetDatabase().execute(query, CollectRowTexts, &rows);
    outNames = std::move(rows.mTexts);
}

void BrowserLookups::CompleteInstrumentNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                                             const std::string& inPresetName, const std::string& inBank)
{
    outNames.clear();
    if (!Model())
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
    Model()->GetDatabase().execute(query, CollectRowTexts, &rows);
    outNames = std::move(rows.mTexts);
}

SqlClause BrowserLookups::BuildNameCompletionQuery(NameCompletionTable inTable, const SqlValue& inPattern) const
{
    const CompletionSource source = GetCompletionSource(inTable);
    std::string sql = "SELECT DISTINCT(t.name) FROM " + std::string(source.mTable) + " t ";
    if (inTable == NameCompletionTable::kCharacteristics)
        sql += "INNER JOIN Preset_Characteristics pc ON pc." + std::string(source.mKeyColumn) +
               " = t.key_id LEFT  JOIN Preset_Id pi ON pi.key_id = pc.preset_key ";
    else
        sql += "LEFT JOIN Preset_Id pi ON pi." + std::string(source.mKeyColumn) + " = t.key_id ";
    sql += "WHERE pi.hide_in_browser = 0  AND pi.instrument_key = " + std::to_string(mBrowser.mProductInstrumentKey);
    if (mBrowser.mHasVariationKey)
        sql += " AND pi.instrument_variation_key_id = " + std::to_string(mBrowser.mVariationKey);
    sql += " AND LOWER(t.name) LIKE ? ";
    return {std::move(sql), {inPattern}};
}

unsigned BrowserLookups::StorePresetInDatabase(const PresetDataId& inId, const std::string& inPath, int64_t inSaveTime,
                                               bool inUseTransaction)
{
    if (!Model())
        return 0;
    // While the population holds the file's write lock, its transaction takes these writes too.
    std::optional<ScopedTransaction> transaction;
    if (inUseTransaction && !mBrowser.IsPopulating())
        transaction.emplace(Model()->GetDatabase());
    const int64_t time = inSaveTime != 0 ? inSaveTime : FileTimeOrNow(inPath);
    const int32_t key = Model()->AddOrUpdatePreset(inId, inPath, static_cast<uint64_t>(std::max<int64_t>(time, 0)));
    if (key > 0)
    {
        CharacteristicKeys keys = Model()->LoadCharacteristicKeys();
        Model()->LinkPresetToCharacteristics(inId.mCharacteristics, std::to_string(key), keys);
    }
    if (transaction && !transaction->Commit())
        VLOG(kLogCategory, CLog::kError, "Could not commit the row of ", inPath);
    return static_cast<unsigned>(std::max(key, 0));
}

void BrowserLookups::LinkPresetCharacteristics(const CharacteristicLists& inCharacteristics, const std::string& inKey,
                                               CharacteristicKeys& ioKeys, bool inUseTransaction)
{
    if (!Model())
        return;
    std::optional<ScopedTransaction> transaction;
    if (inUseTransaction && !mBrowser.IsPopulating())
        transaction.emplace(Model()->GetDatabase());
    Model()->LinkPresetToCharacteristics(inCharacteristics, inKey, ioKeys);
    if (transaction)
        transaction->Commit();
}

void BrowserLookups::CopyPresetsToBank(const std::string& inBankName, const std::vector<std::string>& inPaths)
{
    if (!Model())
        return;
    const bool userBank = mBrowser.IsExistingBank(inBankName);
    for (const std::string& path : inPaths)
    {
        PresetData preset;
        const bool read = mBrowser.GetPresetManager() != nullptr
                              ? mBrowser.GetPresetManager()->ReadPresetFile(path, preset, kReadPresetForCopy)
                              : ReadPresetFile(path, preset, kReadPresetForCopy);
        if (!read)
            continue;
        PresetData copy = preset;
        copy.mId.mBank = inBankName;
        copy.mId.mFactory = !userBank;
        if (mBrowser.PresetExists(copy.mId, true))
            continue;
        // An empty path is a bank or preset name that is not one path component; it was logged.
        const std::string target = GetPresetFilePath(copy.mId);
        // Only visible presets count as already there: a file of a hidden preset (or of none the
        // database knows) at the target is kept, never replaced by the copy.
        std::error_code statusError;
        if (!target.empty() && fs::exists(fs::symlink_status(target, statusError)))
        {
            VLOG(kLogCategory, CLog::kWarning, "[CopyPresetsToBank] ", target, " exists; ", path, " is not copied");
            continue;
        }
        const bool written = !target.empty() && (mBrowser.GetPresetManager() != nullptr
                                                     ? mBrowser.GetPresetManager()->WritePresetFile(target, copy)
                                                     : WritePresetFile(target, copy));
        if (!written)
            continue;
        Model()->AddOrUpdatePreset(copy.mId, target, static_cast<uint64_t>(NowSeconds()));
    }
    mBrowser.UpdateSmartFilledControllers(true);
    mBrowser.RefreshActiveFilters();
    mBrowser.filterPresetList(true, true);
}

std::string BrowserLookups::GetPresetFilePath(const PresetDataId& inId) const
{
    // Without a presets folder there is no place for a preset: never one relative to the host's folder.
    const std::optional<DataFolderPath> root = DataFolderPath::From(GetPresetsRoot());
    if (!root)
        return {};
    const std::string instrument =
        GetInstrumentNameFromKey(static_cast<uint32_t>(std::max(inId.mInstrumentKey, 0)), true);
    const std::string instrumentFolder = instrument.empty() ? root->String() : root->Join(instrument);
    if (instrumentFolder.empty())
        return {};
    const std::string path = GetPresetPath(inId, instrumentFolder, inId.mFactory);
    if (path.empty())
        return {};
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

std::string BrowserLookups::GetPresetsRoot() const
{
    return Model() ? Model()->mPresetsFolder : GetPresetsFolder();
}

std::string BrowserLookups::GetDefaultPresetFolder() const
{
    const std::string bank =
        IsEffectProduct() && !mBrowser.mVariationName.empty() ? mBrowser.mVariationName : std::string("Factory");
    const std::string instrumentFolder =
        JoinBelowDataFolder(GetPresetsRoot(), GetInstrumentNameFromKey(mBrowser.mProductInstrumentKey, true));
    if (instrumentFolder.empty())
        return {};
    return (fs::path(instrumentFolder) / "Factory" / bank / PresetBrowserController::GetDefaultUserFolderName())
        .string();
}

std::string BrowserLookups::GetPresetPathByKey(const std::string& inKey)
{
    std::string path;
    if (Model())
        Model()->GetDatabase().execute("SELECT file_path FROM Preset_Id WHERE key_id = ?", {inKey}, ReadSingleText,
                                       &path);
    return Model() ? Model()->FullPresetPath(path) : path;
}

int BrowserLookups::GetPresetCount()
{
    uint64_t count = 0;
    if (Model())
        Model()->GetDatabase().execute("SELECT COUNT(key_id) FROM Preset_Id", ReadSingleNumber, &count);
    return static_cast<int>(count);
}

int BrowserLookups::GetInstrumentPresetCount()
{
    if (!Model())
        return 0;
    const auto [prefix, condition] = mBrowser.BuildInstrumentScope(Model()->mInstrumentKeys, true);
    uint64_t count = 0;
    Model()->GetDatabase().execute(
        prefix + "SELECT COUNT(pi.key_id) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE " +
            condition,
        ReadSingleNumber, &count);
    return static_cast<int>(count);
}

std::string BrowserLookups::GetInstrumentName(unsigned inKey) const
{
    return std::string(GetInstrumentDisplayName(inKey));
}

std::string BrowserLookups::GetInstrumentNameOfPreset(const PresetDataId& inId) const
{
    return inId.mInstrumentKey < 0 ? std::string() : GetInstrumentName(static_cast<unsigned>(inId.mInstrumentKey));
}

} // namespace Velmora::JuceVelmoraLib
