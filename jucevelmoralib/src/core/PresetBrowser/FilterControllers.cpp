// The filter categories that list, group or condition their names differently from the base: types,
// subtypes, characteristics, sound designers, instrument variations and banks.

#include "jucevelmoralib/src/core/PresetBrowser/FilterControllers.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"

#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <filesystem>

namespace Velmora::JuceVelmoraLib {

namespace {

// A count or product id as a decimal integer; one that is not a number reads as 0.
int32_t ReadCount(const char* inText)
{
    return CNumber<int32_t>::Ato(inText);
}

std::string AfterLastSpace(const std::string& inText)
{
    const size_t space = inText.rfind(' ');
    return space == std::string::npos ? inText : inText.substr(space + 1);
}

std::string Placeholders(const std::set<std::string>& inNames, const char* inSeparator)
{
    return JoinStrings(inSeparator, inNames, [](const std::string&) { return std::string("?"); });
}

} // namespace

//--- Row readers.

int ReadCharacteristicRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    auto& rows = *static_cast<CharacteristicRows*>(ioContext);
    if (inColumns < 1 || inTexts[0] == nullptr)
        return 0;
    rows.mItems->emplace_back(inTexts[0]);
    if (inColumns >= 2 && inTexts[1] != nullptr)
        AddToStringListMap(inTexts[0], inTexts[1], *rows.mNamesByType);
    return 0;
}

int ReadSubtypeGroupRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns < 2 || inTexts[0] == nullptr || inTexts[1] == nullptr)
        return 0;
    auto& groups = *static_cast<std::vector<FilterSubtypesController::Group>*>(ioContext);
    const std::string type = inTexts[1];
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const FilterSubtypesController::Group& inGroup) { return inGroup.mType == type; });
    if (group == groups.end())
        groups.push_back({type, {inTexts[0]}});
    else
        group->mSubtypes.emplace_back(inTexts[0]);
    return 0;
}

int ReadDesignerCountRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns >= 2 && inTexts[0] != nullptr && inTexts[1] != nullptr)
        static_cast<std::vector<std::pair<std::string, int32_t>>*>(ioContext)->emplace_back(inTexts[0],
                                                                                            ReadCount(inTexts[1]));
    return 0;
}

int ReadPackNameRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    auto& rows = *static_cast<StorePackRows*>(ioContext);
    if (inColumns >= 2 && inTexts[0] != nullptr && inTexts[1] != nullptr)
        (*rows.mProductIds)[inTexts[0]] = ReadCount(inTexts[1]);
    if (inColumns >= 3 && inTexts[2] != nullptr)
        *rows.mIconsFolder = inTexts[2];
    return 0;
}

//--- Types.

void FilterTypesController::SortItems(std::vector<std::string>& ioNames)
{
    ioNames = SortTypesByDisplayOrder(ioNames);
}

void FilterTypesController::RefreshViews()
{
    SmartFilledController::RefreshViews();
    if (mOwner != nullptr)
        mOwner->mSubtypesFilter.RefreshViews();
}

void FilterTypesController::OnExclusiveSelection()
{
    if (mOwner == nullptr)
        return;
    mOwner->mSubtypesFilter.SetSelectedItems({}, false);
    mOwner->mSubtypesFilter.SetHighlightedIndex(0);
}

bool FilterTypesController::HasSelectedSubtype(const std::string& inType) const
{
    if (mOwner == nullptr)
        return false;
    const FilterSubtypesController& subtypes = mOwner->mSubtypesFilter;
    for (const std::string& name : subtypes.GetItemsOfGroup(inType))
        if (subtypes.GetSelection().contains(name))
            return !(subtypes.OffersAll() && name == kAllItemName);
    return false;
}

void FilterTypesController::BuildSelectionCondition(const std::string& inSeparator, SqlClause& outCondition,
                                                    std::string& ioJoins)
{
    outCondition = {};
    std::vector<std::string> wholeTypes;
    for (const std::string& type : mSelection)
        if (!HasSelectedSubtype(type))
            wholeTypes.push_back(type);
    BuildKeyCondition(inSeparator, outCondition.mText, wholeTypes);
    if (mOwner == nullptr)
        return;
    SqlClause subtypes;
    mOwner->mSubtypesFilter.BuildSelectionCondition(" OR ", subtypes, ioJoins);
    if (!outCondition.mText.empty() && !subtypes.mText.empty())
    {
        outCondition.mText.pop_back();
        outCondition.mText += " OR ";
        subtypes.mText.erase(0, 1);
    }
    outCondition.mText += subtypes.mText;
    outCondition.mValues.insert(outCondition.mValues.end(), subtypes.mValues.begin(), subtypes.mValues.end());
}

//--- Subtypes.

std::vector<std::string> FilterSubtypesController::GetItemsOfGroup(const std::string& inType) const
{
    std::vector<std::string> items;
    if (mOffersAll)
        items.emplace_back(kAllItemName);
    const auto group =
        std::find_if(mGroups.begin(), mGroups.end(), [&](const Group& inGroup) { return inGroup.mType == inType; });
    if (group != mGroups.end())
        items.insert(items.end(), group->mSubtypes.begin(), group->mSubtypes.end());
    return items;
}

void FilterSubtypesController::RemoveView(ISmartFilledView* inView)
{
    SmartFilledController::RemoveView(inView);
    // The entry goes with its view: a type's list made again is then the one its group finds.
    std::erase_if(mGroupViews, [&](const GroupView& inEntry) { return inEntry.mView == inView; });
}

void FilterSubtypesController::ClearViews()
{
    SmartFilledController::ClearViews();
    mGroupViews.clear();
}

std::optional<SqlClause> FilterSubtypesController::BuildNamesLookup(const std::string& inJoins,
                                                                    const SqlClause& inWhere,
                                                                    const SqlClause& inExtraColumns,
                                                                    const std::string& inWithPrefix, NamesOrder inOrder)
{
    if (inOrder == NamesOrder::kAny)
        return SmartFilledController::BuildNamesLookup(inJoins, inWhere, inExtraColumns, inWithPrefix, inOrder);
    if (!inExtraColumns.empty() || !mGroupColumn.empty())
        return std::nullopt;
    // Every pair of a subtype and a type, with its first preset: the names and the grouping
    // statement both come from them.
    const NamesLookup pairs{"", "", "Preset_Id pi", "pi.subtype_v2 = nm.key_id AND pi.type_v2 = nmt.key_id", ""};
    const std::string firstSeen = "(SELECT nm.name AS item, nmt.name AS type_name, (SELECT pi.key_id" +
                                  PresetsOfName(pairs, inJoins, inWhere) +
                                  " ORDER BY pi.key_id LIMIT 1) AS first_key FROM Subtypes_V2 nm, Types_V2 nmt)"
                                  " WHERE first_key IS NOT NULL";
    mLookup.mText = inWithPrefix + "SELECT item FROM " + firstSeen + " GROUP BY item ORDER BY min(first_key)";
    mLookup.mValues = inWhere.mValues;
    mLookupGrouping.mText =
        inWithPrefix + "SELECT item, type_name FROM " + firstSeen + " GROUP BY item, type_name ORDER BY min(first_key)";
    mLookupGrouping.mValues = inWhere.mValues;
    return mLookup;
}

std::optional<SqlClause> FilterSubtypesController::GroupingQuery(const SqlClause& inQuery) const
{
    if (!mLookup.empty() && inQuery == mLookup)
        return mLookupGrouping;
    // The names query selects st.name right before its FROM; the grouping adds the type's name.
    SqlClause grouping = inQuery;
    const size_t from = grouping.mText.find(" FROM Preset_Id pi");
    if (from == std::string::npos)
        return std::nullopt;
    grouping.mText.insert(from, " , t.name ");
    return grouping;
}

void FilterSubtypesController::AppendItemQueries(const SqlClause& inQuery, std::vector<SqlClause>& ioQueries) const
{
    ioQueries.push_back(inQuery);
    if (std::optional<SqlClause> grouping = GroupingQuery(inQuery))
        ioQueries.push_back(std::move(*grouping));
}

void FilterSubtypesController::UpdateItems(const SqlClause& inQuery, bool inDropStaleSelection)
{
    SmartFilledController::UpdateItems(inQuery, inDropStaleSelection);
    mGroups.clear();
    if (const std::optional<SqlClause> grouping = GroupingQuery(inQuery))
        RunQuery(*grouping, ReadSubtypeGroupRow, &mGroups);
    for (Group& group : mGroups)
        SortItems(group.mSubtypes);
    RefreshViews();
}

void FilterSubtypesController::RefreshViews()
{
    if (mOwner == nullptr)
        return;
    const FilterTypesController& types = mOwner->mTypesFilter;
    for (const std::string& type : types.GetItems())
    {
        const auto entry = std::find_if(mGroupViews.begin(), mGroupViews.end(),
                                        [&](const GroupView& inEntry) { return inEntry.mType == type; });
        if (entry != mGroupViews.end() && entry->mView != nullptr)
            entry->mView->SetItems(GetItemsOfGroup(type), false, true);
    }

    // The main view: the subtypes of the selected types, then of the types of selected subtypes.
    std::vector<std::string> shownTypes(types.GetSelection().begin(), types.GetSelection().end());
    for (const std::string& subtype : mSelection)
    {
        const auto type = GetTypeOfSubtype(mOwner->mProductInstrumentKey, subtype);
        if (type && std::find(shownTypes.begin(), shownTypes.end(), *type) == shownTypes.end())
            shownTypes.emplace_back(*type);
    }
    std::vector<std::string> shown;
    for (const std::string& type : shownTypes)
    {
        const std::vector<std::string> items = GetItemsOfGroup(type);
        shown.insert(shown.end(), items.begin(), items.end());
    }
    for (ISmartFilledView* view : mViews)
        RefreshOneView(view, shown);
}

const std::string* FilterSubtypesController::CurrentGroup() const
{
    if (mOwner == nullptr || mOwner->mTypesFilter.GetSelection().empty())
        return nullptr;
    return &*mOwner->mTypesFilter.GetSelection().begin();
}

void FilterSubtypesController::SetHighlightedIndex(int inIndex)
{
    SmartFilledController::SetHighlightedIndex(inIndex);
    const std::string* current = CurrentGroup();
    const std::string type = current != nullptr ? *current : std::string();
    const auto entry = std::find_if(mGroupViews.begin(), mGroupViews.end(),
                                    [&](const GroupView& inEntry) { return inEntry.mType == type; });
    if (entry != mGroupViews.end() && entry->mView != nullptr)
        entry->mView->HighlightTile(inIndex);
}

std::vector<int> FilterSubtypesController::GetActiveIndices()
{
    if (mOwner == nullptr)
        return {};
    const std::string* current = CurrentGroup();
    if (current == nullptr)
        return SmartFilledController::GetActiveIndices();
    std::vector<int> indices;
    const std::vector<std::string> items = GetItemsOfGroup(*current);
    for (size_t i = 0; i < items.size(); ++i)
        if (IsItemActive(items[i], mEmptyNameActive))
            indices.push_back(static_cast<int>(i));
    return indices;
}

int FilterSubtypesController::GetNextActiveIndex(int inCurrent, int inStep, bool inUnitStep)
{
    const std::string* current = CurrentGroup();
    if (current == nullptr)
        return SmartFilledController::GetNextActiveIndex(inCurrent, inStep, inUnitStep);
    return StepOver(GetItemsOfGroup(*current), inCurrent, inStep, inUnitStep);
}

std::string FilterSubtypesController::GetItemName(int inIndex)
{
    const std::string* current = CurrentGroup();
    if (current == nullptr)
        return SmartFilledController::GetItemName(inIndex);
    const std::vector<std::string> items = GetItemsOfGroup(*current);
    if (items.empty())
        return {};
    return items[static_cast<size_t>(std::clamp(inIndex, 0, static_cast<int>(items.size()) - 1))];
}

//--- Characteristics.

void FilterCharacteristicsController::ClearViews()
{
    SmartFilledController::ClearViews();
    mGroupViews.clear();
}

SqlClause FilterCharacteristicsController::BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere,
                                                           const std::string& inAlias, const SqlClause& inExtraColumns,
                                                           const std::string& inWithPrefix)
{
    SqlClause query;
    query.mText = inWithPrefix + "SELECT DISTINCT " + inAlias +
                  ".name, ct.name FROM (SELECT pi.Name AS pName, pi.key_id AS pKey " + inExtraColumns.mText +
                  " FROM Preset_Id pi " + inJoins + inWhere.mText +
                  ") AS res JOIN Preset_Characteristics pc ON res.pKey = pc.preset_key JOIN Characteristics " +
                  inAlias + " ON pc.characteristic_key = " + inAlias +
                  ".key_id JOIN Characteristics_Types ct ON ct.key_id = " + inAlias + ".type_key ";
    query.mValues = inExtraColumns.mValues;
    query.mValues.insert(query.mValues.end(), inWhere.mValues.begin(), inWhere.mValues.end());
    return query;
}

std::optional<SqlClause> FilterCharacteristicsController::BuildNamesLookup(const std::string& inJoins,
                                                                           const SqlClause& inWhere,
                                                                           const SqlClause& inExtraColumns,
                                                                           const std::string& inWithPrefix,
                                                                           NamesOrder inOrder)
{
    if (inOrder != NamesOrder::kAny && !inExtraColumns.empty())
        return std::nullopt;
    const NamesLookup lookup{"", "", "Preset_Characteristics pc JOIN Preset_Id pi ON pi.key_id = pc.preset_key",
                             "pc.characteristic_key = nm.key_id", ""};
    const std::string presets = PresetsOfName(lookup, inJoins, inWhere);
    const std::string characteristics = "Characteristics nm JOIN Characteristics_Types nmt ON nmt.key_id = nm.type_key";
    SqlClause query;
    if (inOrder == NamesOrder::kAny)
    {
        query.mText = inWithPrefix + "SELECT nm.name, nmt.name FROM " + characteristics + " WHERE EXISTS (SELECT 1 " +
                      inExtraColumns.mText + presets + ")";
        query.mValues = inExtraColumns.mValues;
    }
    else
    {
        // The names statement reads either the links by key, or the presets by key and each one's
        // characteristics by key.
        const std::string key = inOrder == NamesOrder::kFirstLink ? "pc.key_id" : "pc.preset_key";
        query.mText = inWithPrefix +
                      "SELECT item, type_name FROM (SELECT nm.key_id AS item_key, nm.name AS item, nmt.name AS "
                      "type_name, (SELECT " +
                      key + presets + " ORDER BY " + key + " LIMIT 1) AS first_key FROM " + characteristics +
                      ") WHERE first_key IS NOT NULL ORDER BY first_key, item_key";
    }
    query.mValues.insert(query.mValues.end(), inWhere.mValues.begin(), inWhere.mValues.end());
    return query;
}

void FilterCharacteristicsController::UpdateItems(const SqlClause& inQuery, bool /*inDropStaleSelection*/)
{
    // A selected characteristic stays selected even when no preset carries it any more.
    StartItems();
    mNamesByType.clear();
    CharacteristicRows rows{&mItems, &mNamesByType};
    RunQuery(inQuery, ReadCharacteristicRow, &rows);
    for (auto& [type, names] : mNamesByType)
        SortItems(names);
    ResetMatchingNames(mItems.begin(), mItems.end());
}

void FilterCharacteristicsController::RefreshViews()
{
    for (const auto& [type, names] : mNamesByType)
    {
        const auto found = mNamesByType.find(AfterLastSpace(type));
        const std::vector<std::string> shown = found != mNamesByType.end() ? found->second : std::vector<std::string>();
        for (const GroupView& entry : mGroupViews)
            if (entry.first == type)
                RefreshOneView(entry.second, shown);
    }
}

void FilterCharacteristicsController::AddGroupView(const GroupView& inGroupView)
{
    const std::string& group = inGroupView.first;
    ISmartFilledView* view = inGroupView.second;
    const auto same = std::find_if(mGroupViews.begin(), mGroupViews.end(),
                                   [&](const GroupView& inEntry)
                                   {
                                       return inEntry.first == group && inEntry.second != nullptr && view != nullptr &&
                                              inEntry.second->GetComponentName() == view->GetComponentName();
                                   });
    if (same != mGroupViews.end())
    {
        // The same view attached again keeps its place; only a replaced one leaves its parent.
        if (same->second != view)
            same->second->RemoveFromParent();
        mGroupViews.erase(same);
    }
    mGroupViews.push_back(inGroupView);
    if (view == nullptr)
        return;
    const auto found = mNamesByType.find(AfterLastSpace(group));
    view->SetItems(found != mNamesByType.end() ? found->second : std::vector<std::string>(), false, true);
}

const std::vector<std::string>* FilterCharacteristicsController::CurrentGroupNames() const
{
    const auto found = mNamesByType.find(mCurrentGroup);
    return found != mNamesByType.end() && !found->second.empty() ? &found->second : nullptr;
}

std::vector<std::string> FilterCharacteristicsController::GetVisibleItemNames() const
{
    const auto found = mNamesByType.find(mCurrentGroup);
    return found != mNamesByType.end() ? found->second : GetItems();
}

void FilterCharacteristicsController::SetHighlightedIndex(int inIndex)
{
    SmartFilledController::SetHighlightedIndex(inIndex);
    for (const GroupView& entry : mGroupViews)
        if (entry.first == mCurrentGroup && entry.second != nullptr)
            entry.second->HighlightTile(inIndex);
}

std::vector<int> FilterCharacteristicsController::GetActiveIndices()
{
    const std::vector<std::string>* group = CurrentGroupNames();
    if (group == nullptr)
        return SmartFilledController::GetActiveIndices();
    std::vector<int> indices(group->size());
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<int>(i);
    return indices;
}

std::vector<std::string> FilterCharacteristicsController::GetActiveItems()
{
    const std::vector<std::string>* group = CurrentGroupNames();
    if (group == nullptr)
        return SmartFilledController::GetActiveItems();
    std::vector<std::string> names;
    for (const std::string& name : *group)
        if (mMatchingNames.contains(name))
            names.push_back(name);
    return names;
}

int FilterCharacteristicsController::GetNextActiveIndex(int inCurrent, int inStep, bool inUnitStep)
{
    const std::vector<std::string>* group = CurrentGroupNames();
    return StepOver(group != nullptr ? *group : mItems, inCurrent, inStep, inUnitStep);
}

std::string FilterCharacteristicsController::GetItemName(int inIndex)
{
    const std::vector<std::string>* group = CurrentGroupNames();
    if (group != nullptr && inIndex >= 0 && inIndex < static_cast<int>(group->size()))
        return (*group)[static_cast<size_t>(inIndex)];
    return SmartFilledController::GetItemName(inIndex);
}

int FilterCharacteristicsController::IndexOfItem(const std::string& inName)
{
    const std::vector<std::string> active = GetActiveItems();
    const auto found = std::find(active.begin(), active.end(), inName);
    return found != active.end() ? static_cast<int>(found - active.begin()) : 0;
}

void FilterCharacteristicsController::BuildSelectionCondition(const std::string& /*inSeparator*/,
                                                              SqlClause& outCondition, std::string& ioJoins)
{
    outCondition = {};
    if (mSelection.empty())
        return;
    ioJoins += " JOIN Preset_Characteristics pc0 ON pi.key_id = pc0.preset_key JOIN Characteristics c0 ON "
               "pc0.characteristic_key = c0.key_id JOIN Characteristics_Types ct0 ON c0.type_key = ct0.key_id ";
    outCondition.mText = "c0.name IN ( " + Placeholders(mSelection, " , ") + " )";
    outCondition.mValues.assign(mSelection.begin(), mSelection.end());
}

//--- Sound designers.

namespace {

const SqlClause& DesignerCountsQuery()
{
    static const SqlClause query{"SELECT sd.name, count(pi.key_id) FROM Sound_Designers sd JOIN Preset_Id pi ON "
                                 "pi.sound_designer = sd.key_id GROUP BY sd.name ORDER BY count(pi.key_id) DESC;",
                                 {}};
    return query;
}

SqlClause StorePacksQuery(const SqlClause& inQuery)
{
    SqlClause storePacks = inQuery;
    storePacks.mText = "SELECT DISTINCT pp.name, pp.product_id, pp.icons_folder FROM Purchasable_Packs pp  WHERE "
                       "pp.name IN (" +
                       inQuery.mText + ");";
    return storePacks;
}

} // namespace

void FilterDesignersController::AppendItemQueries(const SqlClause& inQuery, std::vector<SqlClause>& ioQueries) const
{
    ioQueries.push_back(DesignerCountsQuery());
    ioQueries.push_back(inQuery);
}

void FilterDesignersController::UpdateItems(const SqlClause& inQuery, bool inDropStaleSelection)
{
    mPresetCounts.clear();
    RunQuery(DesignerCountsQuery(), ReadDesignerCountRow, &mPresetCounts);
    SmartFilledController::UpdateItems(inQuery, inDropStaleSelection);
}

void FilterDesignersController::SortItems(std::vector<std::string>& ioNames)
{
    std::vector<std::string> sorted;
    for (const auto& [name, count] : mPresetCounts)
        if (count >= kMinimumPresetCount && std::find(ioNames.begin(), ioNames.end(), name) != ioNames.end())
            sorted.push_back(name);
    for (const std::string& name : ioNames)
    {
        const bool counted = std::any_of(mPresetCounts.begin(), mPresetCounts.end(),
                                         [&](const auto& inEntry) { return inEntry.first == name; });
        if (!counted)
            sorted.push_back(name);
    }
    ioNames = std::move(sorted);
}

//--- Instrument variations.

SqlClause FilterVariationsController::BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere,
                                                      const std::string& inAlias, const SqlClause& inExtraColumns,
                                                      const std::string& inWithPrefix)
{
    std::vector<std::string> superseded;
    for (const auto& row : InstrumentSuccessors)
        superseded.push_back(std::to_string(row.mKey));
    SqlClause query;
    query.mText = inWithPrefix + "SELECT DISTINCT " + inAlias + ".display_name as name0" + " " + inExtraColumns.mText +
                  " FROM Preset_Id pi " + inJoins + inWhere.mText + " AND pi.instrument_key NOT IN ('" +
                  JoinStrings("','", superseded, [](const std::string& inKey) { return EscapeSqlString(inKey); }) +
                  "')";
    query.mValues = inExtraColumns.mValues;
    query.mValues.insert(query.mValues.end(), inWhere.mValues.begin(), inWhere.mValues.end());
    return query;
}

namespace {

// The superseded instruments' keys as the names statement leaves them out.
std::string SupersededInstrumentList()
{
    std::vector<std::string> superseded;
    for (const auto& row : InstrumentSuccessors)
        superseded.push_back(std::to_string(row.mKey));
    return "('" + JoinStrings("','", superseded, [](const std::string& inKey) { return EscapeSqlString(inKey); }) +
           "')";
}

} // namespace

std::optional<SqlClause> FilterVariationsController::BuildNamesLookup(const std::string& inJoins,
                                                                      const SqlClause& inWhere,
                                                                      const SqlClause& inExtraColumns,
                                                                      const std::string& inWithPrefix,
                                                                      NamesOrder inOrder)
{
    if (inOrder != NamesOrder::kAny && !inExtraColumns.empty())
        return std::nullopt;
    const NamesLookup lookup{"nm.display_name", "Variations", "Preset_Id pi",
                             "pi.instrument_variation_key_id = nm.key_id AND pi.instrument_key NOT IN " +
                                 SupersededInstrumentList(),
                             inOrder != NamesOrder::kAny ? "pi.key_id" : ""};
    return BuildNamesLookupStatement(lookup, inJoins, inWhere, inExtraColumns, inWithPrefix);
}

std::string FilterVariationsController::GetItemImagePath(const std::string& inName)
{
    return SmartFilledController::GetItemImagePath(GetCanonicalInstrumentName(inName));
}

void FilterVariationsController::BuildSelectionCondition(const std::string& inSeparator, SqlClause& outCondition,
                                                         std::string& ioJoins)
{
    SmartFilledController::BuildSelectionCondition(inSeparator, outCondition, ioJoins);
    if (mSelection.size() == 1 && *mSelection.begin() == "Multi")
        outCondition.mText = "(v.name='" + EscapeSqlString(GetInstrumentInfo(kPresetPlayerInstrumentKey).mName) +
                             "' AND pi.instrument_key_part1 != 0 AND pi.instrument_key_part2 != 0)";
}

//--- Banks.

SqlClause PacksController::BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere,
                                           const std::string& inAlias, const SqlClause& inExtraColumns,
                                           const std::string& inWithPrefix)
{
    SqlClause query;
    query.mText = inWithPrefix + "SELECT DISTINCT " + "p.name AS packname" + " " + inExtraColumns.mText +
                  " FROM Preset_Id pi " + inJoins + inWhere.mText + " ORDER BY packname = '" +
                  std::string(FactoryBankName) + "' ASC, LOWER(" + inAlias + ".factory) DESC, LOWER(p.name) ASC";
    query.mValues = inExtraColumns.mValues;
    query.mValues.insert(query.mValues.end(), inWhere.mValues.begin(), inWhere.mValues.end());
    return query;
}

std::optional<SqlClause> PacksController::BuildNamesLookup(const std::string& inJoins, const SqlClause& inWhere,
                                                           const SqlClause& inExtraColumns,
                                                           const std::string& inWithPrefix, NamesOrder inOrder)
{
    if (inOrder == NamesOrder::kAny)
        return SmartFilledController::BuildNamesLookup(inJoins, inWhere, inExtraColumns, inWithPrefix, inOrder);
    if (!inExtraColumns.empty())
        return std::nullopt;
    const NamesLookup lookup{"", "", "Preset_Id pi", "pi.pack = nm.key_id", ""};
    // With min() the bank's flag is that of the row holding the first preset.
    SqlClause query;
    query.mText = inWithPrefix +
                  "SELECT packname FROM (SELECT item AS packname, factory, min(first_key) AS first_key FROM (SELECT "
                  "nm.name AS item, nm.factory AS factory, (SELECT pi.key_id" +
                  PresetsOfName(lookup, inJoins, inWhere) +
                  " ORDER BY pi.key_id LIMIT 1) AS first_key FROM Packs nm) WHERE first_key IS NOT NULL GROUP BY "
                  "item) ORDER BY packname = '" +
                  std::string(FactoryBankName) + "' ASC, LOWER(factory) DESC, LOWER(packname) ASC, first_key";
    query.mValues = inWhere.mValues;
    return query;
}

void PacksController::AppendItemQueries(const SqlClause& inQuery, std::vector<SqlClause>& ioQueries) const
{
    ioQueries.push_back(StorePacksQuery(inQuery));
    ioQueries.push_back(inQuery);
}

void PacksController::UpdateItems(const SqlClause& inQuery, bool inDropStaleSelection)
{
    mStorePacks.clear();
    mIconsFolder.clear();
    StorePackRows rows{&mStorePacks, &mIconsFolder};
    RunQuery(StorePacksQuery(inQuery), ReadPackNameRow, &rows);
    SmartFilledController::UpdateItems(inQuery, inDropStaleSelection);
}

std::string PacksController::GetItemImagePath(const std::string& inName)
{
    const auto pack = mStorePacks.find(inName);
    // The bank's name becomes a file name: only one path component may.
    if (pack != mStorePacks.end() && !mIconsFolder.empty() && IsSinglePathComponent(inName))
    {
        const std::filesystem::path source = mIconsFolder + std::to_string(pack->second) + ".png";
        for (ISmartFilledView* view : mViews)
        {
            const std::string folder = view != nullptr ? view->GetImageFolder() : std::string();
            std::error_code error;
            if (folder.empty() || !std::filesystem::exists(source, error))
                continue;
            const std::filesystem::path target = folder + inName + ".png";
            if (std::filesystem::exists(target, error))
                continue;
            if (!std::filesystem::copy_file(source, target, std::filesystem::copy_options::skip_existing, error) &&
                error)
            {
                VLOG("preset", CLog::kWarning, "Cannot copy the icon ", source.string(), " to ", target.string(), ": ",
                     error.message());
                // A copy cut short leaves part of the icon, which every later request would take for
                // the copy done.
                std::error_code removeError;
                std::filesystem::remove(target, removeError);
            }
        }
    }
    return SmartFilledController::GetItemImagePath(inName);
}

void PacksController::RefreshViews()
{
    for (ISmartFilledView* view : mViews)
    {
        if (view == nullptr)
            continue;
        view->SetItems(mItems, false, true);
        view->RefreshCaptionColour();
    }
    RefreshHomeView();
}

void PacksController::RefreshHomeView()
{
    if (mHomeView == nullptr)
        return;
    const bool onlyFactory = mItems.size() == 1 && mItems.front() == FactoryBankName;
    mHomeView->SetItems(onlyFactory ? std::vector<std::string>() : mItems, false, true);
}

} // namespace Velmora::JuceVelmoraLib
