// The filter category behind a row of the preset browser's tiles: names, selection, matching names,
// the selection's condition and keyboard stepping.

#include "jucevelmoralib/src/core/PresetBrowser/SmartFilledController.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <algorithm>
#include <locale>

#include <nlohmann/json.hpp>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kLogCategory = "database";

std::string UpperCased(const std::string& inText, const std::locale& inLocale)
{
    std::string upper = inText;
    for (char& c : upper)
        c = std::toupper(c, inLocale);
    return upper;
}

// A key text pasted into a condition only when it is a whole decimal number.
bool IsDecimalKey(const std::string& inKey)
{
    return WholeNumber<int64_t>::Value(inKey).has_value();
}

} // namespace

int ReadFilterDescription(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns >= 2 && inTexts[0] != nullptr && inTexts[1] != nullptr)
        (*static_cast<std::map<std::string, std::string>*>(ioContext))[inTexts[0]] = inTexts[1];
    return 0;
}

int ReadFilterItem(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns >= 1 && inTexts[0] != nullptr)
        static_cast<std::vector<std::string>*>(ioContext)->emplace_back(inTexts[0]);
    return 0;
}

int ReadFilterKey(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns != 1)
        return 1;
    if (inTexts[0] != nullptr)
        static_cast<std::vector<std::string>*>(ioContext)->emplace_back(inTexts[0]);
    return 0;
}

Database* SmartFilledController::GetDatabase() const
{
    if (mOwner == nullptr || mOwner->GetModel() == nullptr)
        return nullptr;
    return &mOwner->GetModel()->GetDatabase();
}

int32_t SmartFilledController::RunQuery(const SqlClause& inQuery, RowCallback inCallback, void* ioContext) const
{
    if (GetDatabase() == nullptr)
        return 0;
    return mOwner->RunBrowserQuery(inQuery, inCallback, ioContext);
}

void SmartFilledController::Configure(const SmartFilledControllerSettings& inSettings, PresetBrowserController* inOwner)
{
    mTable = inSettings.mTable;
    mKeyColumn = inSettings.mKeyColumn;
    mDisplayName = inSettings.mDisplayName;
    mAlias = inSettings.mAlias;
    mGroupColumn = inSettings.mGroupColumn;
    mGroupValue = inSettings.mGroupValue;
    mComparison = inSettings.mComparison;
    mSorted = inSettings.mSorted;
    mMultiSelect = inSettings.mMultiSelect;
    mOwner = inOwner;
    if (Database* database = GetDatabase())
        database->execute("SELECT name, description FROM Descriptions WHERE table_display_name=?;", {mDisplayName},
                          ReadFilterDescription, &mDescriptions);
}

void SmartFilledController::RemoveView(ISmartFilledView* inView)
{
    std::erase(mViews, inView);
    if (mHomeView == inView)
        mHomeView = nullptr;
}

void SmartFilledController::ClearViews()
{
    mViews.clear();
    mHomeView = nullptr;
}

SqlClause SmartFilledController::BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere,
                                                 const std::string& inAlias, const SqlClause& inExtraColumns,
                                                 const std::string& inWithPrefix)
{
    SqlClause query;
    query.mText = inWithPrefix + "SELECT DISTINCT " + inAlias + "." + (mUseDisplayName ? "display_name" : "name") +
                  " " + inExtraColumns.mText + " FROM Preset_Id pi " + inJoins + inWhere.mText;
    if (!mGroupColumn.empty())
    {
        query.mText += inWhere.empty() ? " WHERE " : " AND ";
        query.mText += inAlias + "." + mGroupColumn;
        query.mText += mComparison == 0 ? " = " : mComparison == 1 ? " != " : "";
        query.mText += mGroupValue;
    }
    query.mValues = inExtraColumns.mValues;
    query.mValues.insert(query.mValues.end(), inWhere.mValues.begin(), inWhere.mValues.end());
    return query;
}

std::string PresetsOfName(const NamesLookup& inLookup, const std::string& inJoins, const SqlClause& inWhere)
{
    return " FROM " + inLookup.mPresets + " " + inJoins + inWhere.mText + (inWhere.empty() ? " WHERE " : " AND ") +
           inLookup.mMatch;
}

SqlClause BuildNamesLookupStatement(const NamesLookup& inLookup, const std::string& inJoins, const SqlClause& inWhere,
                                    const SqlClause& inExtraColumns, const std::string& inWithPrefix)
{
    SqlClause query;
    const std::string presets = PresetsOfName(inLookup, inJoins, inWhere);
    if (inLookup.mFirstSeenKey.empty())
    {
        query.mText = inWithPrefix + "SELECT DISTINCT " + inLookup.mName + " FROM " + inLookup.mTable +
                      " nm WHERE EXISTS (SELECT 1 " + inExtraColumns.mText + presets + ")";
        query.mValues = inExtraColumns.mValues;
    }
    else
    {
        // Each name's first preset by key, read through the index of the name's key column in key
        // order; names of several rows (banks or subtypes of one name) take their first row's.
        const std::string& key = inLookup.mFirstSeenKey;
        query.mText = inWithPrefix + "SELECT item FROM (SELECT " + inLookup.mName + " AS item, (SELECT " + key +
                      presets + " ORDER BY " + key + " LIMIT 1) AS first_key FROM " + inLookup.mTable +
                      " nm) WHERE first_key IS NOT NULL GROUP BY item ORDER BY min(first_key)";
    }
    query.mValues.insert(query.mValues.end(), inWhere.mValues.begin(), inWhere.mValues.end());
    return query;
}

std::optional<SqlClause> SmartFilledController::BuildNamesLookup(const std::string& inJoins, const SqlClause& inWhere,
                                                                 const SqlClause& inExtraColumns,
                                                                 const std::string& inWithPrefix, NamesOrder inOrder)
{
    const bool ordered = inOrder != NamesOrder::kAny;
    if (mTable.empty() || mKeyColumn.empty() || !mGroupColumn.empty() || (ordered && !inExtraColumns.empty()))
        return std::nullopt;
    NamesLookup lookup{std::string("nm.") + (mUseDisplayName ? "display_name" : "name"), mTable, "Preset_Id pi",
                       "pi." + mKeyColumn + " = nm.key_id", ordered ? "pi.key_id" : ""};
    return BuildNamesLookupStatement(lookup, inJoins, inWhere, inExtraColumns, inWithPrefix);
}

void SmartFilledController::StartItems()
{
    mItems.clear();
    if (IsAllShown())
        mItems.emplace_back(kAllItemName);
}

void SmartFilledController::UpdateItems(const SqlClause& inQuery, bool inDropStaleSelection)
{
    StartItems();
    RunQuery(inQuery, ReadFilterItem, &mItems);
    SortItems(mItems);
    ResetMatchingNames(mItems.begin(), mItems.end());
    if (inDropStaleSelection)
        std::erase_if(mSelection, [this](const std::string& inName)
                      { return std::find(mItems.begin(), mItems.end(), inName) == mItems.end(); });
}

void SmartFilledController::SortItems(std::vector<std::string>& ioNames)
{
    if (!mSorted)
        return;
    const std::locale locale;
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(ioNames.size());
    for (std::string& name : ioNames)
        keyed.emplace_back(UpperCased(name, locale), std::move(name));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& inA, const auto& inB) { return inA.first < inB.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        ioNames[i] = std::move(keyed[i].second);
}

std::string SmartFilledController::GetItemImagePath(const std::string& inName)
{
    for (ISmartFilledView* view : mViews)
    {
        if (view == nullptr)
            continue;
        if (std::string path = view->GetItemImagePath(inName); !path.empty())
            return path;
    }
    return {};
}

void SmartFilledController::OnItemClicked(bool inCloseRequested)
{
    IPresetBrowserView* browser = mOwner != nullptr ? mOwner->GetBrowserView() : nullptr;
    if (browser == nullptr)
        return;
    const bool keepOpen = mMultiSelect || browser->IsCommandKeyDown();
    if (!keepOpen && inCloseRequested)
        browser->CloseFilterPanels();
    browser->EmitFilterClicked(keepOpen);
}

void SmartFilledController::ShowItemDescription(const std::string& inTileText, float inCentreX, float inCentreY,
                                                bool inFirst, bool inSecond, float inValue)
{
    const std::string name = GetCanonicalInstrumentName(inTileText);
    const auto found = mDescriptions.find(name);
    const std::string description = found != mDescriptions.end() ? found->second : std::string();
    if (IPresetBrowserView* browser = mOwner != nullptr ? mOwner->GetBrowserView() : nullptr)
        browser->ShowFilterDescription(this, inCentreX, inCentreY, name, inValue, description, GetItemImagePath(name),
                                       inFirst, inSecond);
}

void SmartFilledController::RefreshOneView(ISmartFilledView* inView, const std::vector<std::string>& inNames)
{
    if (inView != nullptr)
        inView->SetItems(inNames, false, true);
}

void SmartFilledController::RefreshViews()
{
    for (ISmartFilledView* view : mViews)
        RefreshOneView(view, mItems);
    RefreshOneView(mHomeView, mItems);
}

void SmartFilledController::NotifySelectionChanged()
{
    if (mOwner != nullptr)
        mOwner->RefreshResults();
}

void SmartFilledController::SetHighlightedIndex(int inIndex)
{
    mHighlightedIndex = inIndex;
    for (ISmartFilledView* view : mViews)
        if (view != nullptr)
            view->HighlightTile(inIndex);
    if (!mViews.empty() && mViews.front() != nullptr)
        mViews.front()->ScrollToTile(inIndex);
}

void SmartFilledController::ActivateHighlightedItem()
{
    if (mHighlightedIndex < 0 || mHighlightedIndex >= static_cast<int>(mItems.size()))
        return;
    SelectItem(mItems[static_cast<size_t>(mHighlightedIndex)], false, false, true);
    for (ISmartFilledView* view : mViews)
        if (view != nullptr)
            view->UpdateTile(mHighlightedIndex);
    if (mHomeView != nullptr)
        mHomeView->UpdateTile(mHighlightedIndex);
}

std::vector<int> SmartFilledController::GetActiveIndices()
{
    std::vector<int> indices;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (IsItemActive(mItems[i], mEmptyNameActive))
            indices.push_back(static_cast<int>(i));
    return indices;
}

std::vector<std::string> SmartFilledController::GetActiveItems()
{
    // Over the items themselves: a subclass's indices may count another list (the subtypes of one type).
    std::vector<std::string> names;
    for (const std::string& name : mItems)
        if (IsItemActive(name, mEmptyNameActive))
            names.push_back(name);
    return names;
}

std::vector<int> SmartFilledController::GetMatchingIndices()
{
    std::vector<int> indices;
    if (mOwner == nullptr)
        return indices;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mMatchingNames.contains(mItems[i]))
            indices.push_back(static_cast<int>(i));
    return indices;
}

bool SmartFilledController::IsStop(const std::string& inName) const
{
    return IsItemActive(inName, mEmptyNameActive) || (mOffersAll && inName == kAllItemName);
}

int SmartFilledController::StepOver(const std::vector<std::string>& inList, int inCurrent, int inStep, bool inUnitStep)
{
    const int n = static_cast<int>(inList.size());
    if (inStep == 0 || n == 0)
        return inCurrent;
    if (inUnitStep)
        inStep = inStep < 0 ? -1 : 1;
    const auto inside = [n](int64_t inIndex) { return inIndex >= 0 && inIndex < n; };
    const std::string remembered = inside(inCurrent) ? inList[static_cast<size_t>(inCurrent)] : std::string();

    // 64 bits: a large step from the last index must not overflow.
    int64_t g = static_cast<int64_t>(inCurrent) + inStep;
    while (inside(g) && !IsStop(inList[static_cast<size_t>(g)]))
        g += inStep;
    if (!inside(g) && mWrapNavigation)
    {
        g = (g + n) % n;
        while (inside(g) && g != inCurrent && !IsStop(inList[static_cast<size_t>(g)]))
            g += inStep;
    }
    if (inside(g))
        return static_cast<int>(g);
    if (IsItemActive(remembered, mEmptyNameActive))
        return inCurrent;
    return g < 0 ? 0 : n - 1;
}

int SmartFilledController::GetNextActiveIndex(int inCurrent, int inStep, bool inUnitStep)
{
    return StepOver(mItems, inCurrent, inStep, inUnitStep);
}

std::string SmartFilledController::GetItemName(int inIndex)
{
    if (inIndex < 0 || inIndex >= static_cast<int>(mItems.size()))
        return {};
    return mItems[static_cast<size_t>(inIndex)];
}

int SmartFilledController::IndexOfItem(const std::string& inName)
{
    const auto found = std::find(mItems.begin(), mItems.end(), inName);
    return found != mItems.end() ? static_cast<int>(found - mItems.begin()) : -1;
}

void SmartFilledController::BuildSelectionCondition(const std::string& inSeparator, SqlClause& outCondition,
                                                    std::string& /*ioJoins*/)
{
    outCondition = {};
    if (mSelection.empty() && mGroupColumn.empty())
        return;
    BuildKeyCondition(inSeparator, outCondition.mText, std::vector<std::string>(mSelection.begin(), mSelection.end()));
}

void SmartFilledController::BuildKeyCondition(const std::string& inSeparator, std::string& ioCondition,
                                              std::vector<std::string> inNames)
{
    std::erase_if(inNames, [](const std::string& inName) { return inName.empty(); });
    Database* database = GetDatabase();
    if (inNames.empty() || database == nullptr)
        return;
    SqlClause lookUp;
    const std::string placeholders = JoinStrings(",", inNames, [](const std::string&) { return std::string("?"); });
    const std::string column = mUseDisplayName ? "display_name" : "name";
    if (mGroupColumn.empty())
        lookUp.mText = "SELECT key_id FROM " + mTable + " WHERE " + column + " IN(" + placeholders + ")";
    else
        lookUp.mText = "SELECT key_id FROM " + mTable + " WHERE " + column + " IN (" + placeholders + ") AND " +
                       mGroupColumn + " = " + mGroupValue;
    lookUp.mValues.assign(inNames.begin(), inNames.end());

    std::vector<std::string> keys;
    database->execute(lookUp, ReadFilterKey, &keys);
    for (const std::string& key : keys)
    {
        if (!IsDecimalKey(key))
        {
            VLOG(kLogCategory, CLog::kError, "Filter key is not a number: ", key);
            continue;
        }
        ioCondition += (ioCondition.empty() ? "(" : inSeparator) + mKeyColumn + "=" + key;
    }
    if (!ioCondition.empty())
        ioCondition += ")";
}

void SmartFilledController::AddView(ISmartFilledView* inView)
{
    if (inView == nullptr || std::find(mViews.begin(), mViews.end(), inView) != mViews.end())
        return;
    mViews.push_back(inView);
    inView->SetItems(mItems, false, true);
}

void SmartFilledController::SetExpanded(bool inExpanded)
{
    mExpanded = inExpanded;
    std::vector<ISmartFilledView*> views = mViews;
    views.push_back(mHomeView);
    for (ISmartFilledView* view : views)
    {
        if (view == nullptr || !view->AcceptsLayoutUpdates())
            continue;
        view->SetExpanded(inExpanded);
        view->SetVisible(inExpanded || !mSelection.empty());
        view->SetOnlyActiveTiles(inExpanded ? false : !mSelection.empty());
        for (int tile = 0, count = view->GetTileCount(); tile < count; ++tile)
            view->UpdateTile(tile);
        view->ResizeToPreferredSize();
    }
}

void SmartFilledController::SetAllOption(bool inOffersAll, bool inHidden)
{
    if (inOffersAll == mOffersAll)
        return;
    if (!inOffersAll || inHidden)
    {
        if (!mItems.empty() && mItems.front() == kAllItemName)
            mItems.erase(mItems.begin());
        mMatchingNames.erase(std::string(kAllItemName));
    }
    else
    {
        mItems.insert(mItems.begin(), std::string(kAllItemName));
        mMatchingNames.insert(std::string(kAllItemName));
    }
    mOffersAll = inOffersAll;
    mAllHidden = inHidden;
    RefreshViews();
}

void SmartFilledController::SelectItem(const std::string& inName, bool inAdditive, bool inNotify,
                                       bool inRefreshActiveFilters)
{
    if (mSelection.erase(inName) == 0)
    {
        if (!mMultiSelect && !inAdditive)
        {
            mSelection.clear();
            OnExclusiveSelection();
        }
        mSelection.insert(inName);
        if (mOwner != nullptr && mOwner->GetPresetManager() != nullptr)
            mOwner->GetPresetManager()->RecordUsageEvent("Filter", mDisplayName, nlohmann::json(inName), 1);
    }
    RefreshViews();
    if (inNotify)
        NotifySelectionChanged();
    if (mOwner != nullptr && inRefreshActiveFilters)
        mOwner->RefreshActiveFilters();
}

void SmartFilledController::SetSelectedItems(const std::vector<std::string>& inNames, bool inNotify)
{
    if (inNames.empty() && mSelection.empty())
        return;
    mSelection = std::set<std::string>(inNames.begin(), inNames.end());
    if (mOffersAll && mSelection.contains(std::string(kAllItemName)))
        mSelection.clear();
    RefreshViews();
    if (inNotify)
        NotifySelectionChanged();
}

void SmartFilledController::AddSelectedItem(const std::string& inName)
{
    mSelection.insert(inName);
    if (std::find(mItems.begin(), mItems.end(), inName) == mItems.end())
        mItems.push_back(inName);
    ResetMatchingNames(mItems.begin(), mItems.end()); // refreshes the views
}

void SmartFilledController::SetMatchingNames(const std::set<std::string>& inNames)
{
    mMatchingNames = inNames;
    if (IsAllShown())
        mMatchingNames.insert(std::string(kAllItemName));
    RefreshViews();
}

void SmartFilledController::ResetMatchingNames(std::vector<std::string>::const_iterator inFirst,
                                               std::vector<std::string>::const_iterator inLast)
{
    SetMatchingNames(std::set<std::string>(inFirst, inLast));
}

bool SmartFilledController::IsItemActive(const std::string& inName, bool inEmptyNameAllowed) const
{
    if (!inEmptyNameAllowed && inName.empty())
        return false;
    if (mSelection.contains(inName))
        return true;
    return mExpanded && (mAllActive || mMatchingNames.contains(inName));
}

} // namespace Velmora::JuceVelmoraLib
