// The browser's smaller questions: banks, types, presets of a bank, type or set of characteristics,
// and the characteristics by type. Every name is bound; the statements run on the calling thread's
// connection.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetQueryFragments.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"

#include <algorithm>
#include <optional>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kLogCategory = "database";
constexpr std::string_view kInstrument26Condition =
    " (pi.instrument_key IS NULL OR NOT(pi.instrument_key = 26 AND pi.mode = 0))";
constexpr std::string_view kPartVariationJoins =
    "LEFT OUTER JOIN Variations v1 ON v1.key_id = pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 "
    "ON v2.key_id = pi.instrument_variation_part2_key_id ";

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

std::string FactoryFlag(int inSelector) { return inSelector == 1 ? "0" : "1"; }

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

// (characteristic name, type name): the name joins its type's list.
int AddCharacteristicRow(void* ioByType, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns >= 2 && inTexts[0] != nullptr && inTexts[1] != nullptr)
        (*static_cast<std::map<std::string, std::vector<std::string>>*>(ioByType))[inTexts[1]].emplace_back(inTexts[0]);
    return 0;
}

} // namespace

bool PresetBrowserController::IsEffectProduct() const
{
    return IsEffectInstrument(mProductInstrumentKey);
}

std::vector<std::string> PresetBrowserController::GetBankNames(int inKind)
{
    if (!mModel)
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
        const std::vector<std::string> keys = GetEffectInstrumentKeys();
        condition += (condition.empty() ? "" : " AND ") + std::string(" pi.instrument_key IN (") +
                     JoinStrings(",", keys, [](const std::string& inKey) { return inKey; }) + ")";
        if (mHasVariationKey)
            condition += " AND pi.instrument_variation_key_id = " + std::to_string(mVariationKey);
    }
    return ReadList(mModel->GetDatabase(),
                    {"SELECT DISTINCT(p.name) FROM Packs p LEFT OUTER JOIN Preset_Id pi ON pi.pack = p.key_id " +
                         (condition.empty() ? std::string() : " WHERE " + condition) + " ORDER BY p.key_id",
                     {}});
}

std::vector<std::string> PresetBrowserController::GetVisibleBankNames(int inFactorySelector, int inModeSelector,
                                                                      int inInstrumentKey)
{
    if (!mModel)
        return {};
    Conditions where;
    if (inModeSelector != 2)
        where.Add(" pi.mode =" + std::to_string(inModeSelector));
    where.Add(" (pi.hide_in_browser = 0) ");
    if (inInstrumentKey != kAllInstruments)
        where.Add(" pi.instrument_key =" + std::to_string(inInstrumentKey));
    if (inFactorySelector != 2)
        where.Add("t.factory = " + FactoryFlag(inFactorySelector));
    return ReadList(mModel->GetDatabase(),
                    {"SELECT DISTINCT(t.name) FROM Packs t  INNER JOIN Preset_Id pi ON pi.pack = t.key_id " +
                         where.mText.str() + " ORDER BY LOWER(t.name) ASC",
                     std::move(where.mValues)});
}

std::vector<std::string> PresetBrowserController::GetTypeNames(int inModeSelector, const std::string& inBankName,
                                                               int inFactorySelector, int inInstrumentKey)
{
    if (!mModel)
        return {};
    Conditions where;
    if (!inBankName.empty())
        where.Add(" p.name = ?", inBankName);
    if (inFactorySelector != 2)
        where.Add(" p.factory = " + FactoryFlag(inFactorySelector));
    if (inModeSelector != 2)
        where.Add("  pi.mode =" + std::to_string(inModeSelector));
    if (inInstrumentKey != kAllInstruments)
        where.Add(" pi.instrument_key =" + std::to_string(inInstrumentKey));
    if (mHasVariationKey)
        where.Add(" pi.instrument_variation_key_id = " + std::to_string(mVariationKey));
    where.Add(" (pi.hide_in_browser = 0) ");
    std::string sql = "SELECT DISTINCT(t.name) FROM Types_V2 t INNER JOIN Preset_Id pi ON pi.type_v2 = t.key_id INNER "
                      "JOIN Packs p ON pi.pack = p.key_id ";
    if (inInstrumentKey != kAllInstruments)
        sql += " INNER JOIN Instruments i ON i.key_id = pi.instrument_key ";
    return ReadList(mModel->GetDatabase(),
                    {sql + where.mText.str() + " ORDER BY LOWER(t.name) ASC", std::move(where.mValues)});
}

bool PresetBrowserController::IsExistingBank(const std::string& inName)
{
    const std::vector<std::string> banks = GetBankNames(1);
    return std::find(banks.begin(), banks.end(), inName) != banks.end();
}

std::pair<std::string, std::string> PresetBrowserController::PresetListInstruments(int inInstrumentKey,
                                                                                   bool inUseInstrumentList)
{
    if (inInstrumentKey == kBrowserInstruments && inUseInstrumentList)
        return BuildInstrumentScope(mModel->mInstrumentKeys, true);
    if (inInstrumentKey != kAllInstruments)
        return {std::string(), " pi.instrument_key =" + std::to_string(inInstrumentKey)};
    return {};
}

std::string PresetBrowserController::PresetListOrder() const
{
    const BrowsingSettings& browsing = mModel->mBrowsing;
    return PresetBrowserModel::BuildOrderByClause(browsing.mFavoritesFirst, false, browsing.mPrimarySort,
                                                  browsing.mPrimaryDescending, browsing.mSecondarySort,
                                                  browsing.mSecondaryDescending, false);
}

std::vector<PresetDataId> PresetBrowserController::ReadPresetList(const std::string& inWithPrefix,
                                                                  const SqlClause& inTail, const char* inLogName)
{
    Database& database = mModel->GetDatabase();
    uint64_t count = 0;
    database.execute(inWithPrefix + "SELECT COUNT(pi.key_id) " + inTail.mText, inTail.mValues, ReadSingleNumber, &count);
    std::vector<PresetDataId> presets;
    presets.reserve(static_cast<size_t>(std::min<uint64_t>(count, PresetBrowserModel::kReservedRows * 10)));
    const SqlClause rows{inWithPrefix + std::string(kPresetInfoColumns) + inTail.mText + PresetListOrder(),
                         inTail.mValues};
    VLOG(kLogCategory, CLog::kDebug, inLogName, rows.Render());
    database.execute(rows, PresetBrowserModel::ReadPresetIdentityRow, &presets);
    return presets;
}

std::vector<PresetDataId> PresetBrowserController::GetPresets(int inModeSelector, int inInstrumentKey)
{
    if (!mModel)
        return {};
    const auto [prefix, instrumentCondition] = PresetListInstruments(inInstrumentKey, true);

    Conditions where;
    AddPresetListTail(where, inModeSelector, VariationKey(), " (pi.hide_in_browser = 0) ", instrumentCondition);
    const SqlClause tail{std::string(kInfoFromPresets) + std::string(kPresetInfoJoins) + std::string(kJoinAllowedFlag) +
                             std::string(kPartVariationJoins) + where.mText.str(),
                         std::move(where.mValues)};
    return ReadPresetList(prefix, tail, "[GetPresets] ");
}

std::vector<PresetDataId> PresetBrowserController::GetPresetsByTypesAndPacks(
    int inModeSelector, const std::string& inBankName, int inFactorySelector, const std::string& inTypeName,
    int inInstrumentKey, const std::string& inSubtypeName, const std::vector<std::string>& inCharacteristics,
    bool inUseInstrumentList)
{
    if (!mModel)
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

void PresetBrowserController::GetCharacteristicsByType(std::map<std::string, std::vector<std::string>>& outByType)
{
    const WordListMap vocabulary = IsEffectProduct() ? FxCharacteristicsByType : CharacteristicsByType;
    // The sound designer works with the built-in vocabulary alone: the map becomes a copy of it.
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignerMode())
        outByType.clear();
    else if (mModel)
    {
        const std::vector<std::string> effects = GetEffectInstrumentKeys();
        const std::string sql =
            std::string(kSelectCharacteristicNames) + std::string(kJoinCharacteristicsOfPresets) + " WHERE i.key_id " +
            (IsEffectProduct() ? "" : " NOT") + " IN (" +
            JoinStrings(",", effects, [](const std::string& inKey) { return inKey; }) +
            ") ORDER BY c.name == ? DESC, LOWER(c.name) ASC";
        mModel->GetDatabase().execute(sql, {SqlValue(SecondFactoryBankName)}, AddCharacteristicRow, &outByType);
    }
    for (const auto& [type, names] : vocabulary)
    {
        std::vector<std::string>& list = outByType[std::string(type)];
        for (std::string_view name : names)
            if (std::find(list.begin(), list.end(), name) == list.end())
                list.emplace_back(name);
    }
}

void PresetBrowserController::GetAllCharacteristicNames(std::vector<std::string>& outNames)
{
    std::map<std::string, std::vector<std::string>> byType;
    GetCharacteristicsByType(byType);
    outNames.clear();
    for (const auto& [type, names] : byType)
        outNames.insert(outNames.end(), names.begin(), names.end());
}

} // namespace Velmora::JuceVelmoraLib
