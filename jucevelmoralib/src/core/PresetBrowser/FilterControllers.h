#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/SmartFilledController.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// Preset types in the built-in display order; a type chosen whole or through some of its subtypes.
class FilterTypesController : public SmartFilledController
{
public:
    void SortItems(std::vector<std::string>& ioNames) override;
    void RefreshViews() override;
    void OnExclusiveSelection() override;
    void BuildSelectionCondition(const std::string& inSeparator, SqlClause& outCondition,
                                 std::string& ioJoins) override;
    // Whether the type is represented by a selected subtype of its own rather than whole.
    bool HasSelectedSubtype(const std::string& inType) const;
};

// Subtypes grouped by their type; the main view shows the subtypes of the selected types.
class FilterSubtypesController : public SmartFilledController
{
public:
    struct GroupView
    {
        std::string mType;
        ISmartFilledView* mView = nullptr;
    };
    struct Group
    {
        std::string mType;
        std::vector<std::string> mSubtypes;
    };

    void RemoveView(ISmartFilledView* inView) override;
    void ClearViews() override;
    // In order, the look-up goes over every subtype and type of a preset (through the index of both
    // keys), and keeps the grouping statement that goes with it.
    std::optional<SqlClause> BuildNamesLookup(const std::string& inJoins, const SqlClause& inWhere,
                                              const SqlClause& inExtraColumns, const std::string& inWithPrefix,
                                              NamesOrder inOrder) override;
    void UpdateItems(const SqlClause& inQuery, bool inDropStaleSelection) override;
    void AppendItemQueries(const SqlClause& inQuery, std::vector<SqlClause>& ioQueries) const override;
    void RefreshViews() override;
    void SetHighlightedIndex(int inIndex) override;
    std::vector<int> GetActiveIndices() override;
    int GetNextActiveIndex(int inCurrent, int inStep, bool inUnitStep) override;
    std::string GetItemName(int inIndex) override;

    // The names statement with the type's name beside each subtype; nothing when it has no FROM of
    // the presets to put it before. For the last ordered look-up, its own grouping statement.
    std::optional<SqlClause> GroupingQuery(const SqlClause& inQuery) const;
    // The subtypes of one type, "All" first when offered.
    std::vector<std::string> GetItemsOfGroup(const std::string& inType) const;
    // The browser's types view registers one subtype row per type.
    void AddGroupView(const std::string& inType, ISmartFilledView* inView) { mGroupViews.push_back({inType, inView}); }
    const std::vector<GroupView>& GetGroupViews() const { return mGroupViews; }
    const std::vector<Group>& GetGroups() const { return mGroups; }

private:
    // The first selected type of the types controller; none without an owner or a selected type.
    const std::string* CurrentGroup() const;

    std::vector<GroupView> mGroupViews;
    std::vector<Group> mGroups;
    // The last ordered look-up and its grouping statement.
    SqlClause mLookup;
    SqlClause mLookupGrouping;
};

// Characteristics with their type ("Characteristics", "Styles", "Genres"), one view per type; a
// preset must carry every selected one.
class FilterCharacteristicsController : public SmartFilledController
{
public:
    using GroupView = std::pair<std::string, ISmartFilledView*>;

    void ClearViews() override;
    SqlClause BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere, const std::string& inAlias,
                              const SqlClause& inExtraColumns, const std::string& inWithPrefix) override;
    // Through the link table's indexes: in an order by each characteristic's first link, or first
    // preset then characteristic, as the names statement meets them.
    std::optional<SqlClause> BuildNamesLookup(const std::string& inJoins, const SqlClause& inWhere,
                                              const SqlClause& inExtraColumns, const std::string& inWithPrefix,
                                              NamesOrder inOrder) override;
    void UpdateItems(const SqlClause& inQuery, bool inDropStaleSelection) override;
    void RefreshViews() override;
    void SetHighlightedIndex(int inIndex) override;
    std::vector<int> GetActiveIndices() override;
    std::vector<std::string> GetActiveItems() override;
    int GetNextActiveIndex(int inCurrent, int inStep, bool inUnitStep) override;
    std::string GetItemName(int inIndex) override;
    int IndexOfItem(const std::string& inName) override;
    // The characteristics of the current group when it names a type, else every one.
    std::vector<std::string> GetVisibleItemNames() const override;
    void BuildSelectionCondition(const std::string& inSeparator, SqlClause& outCondition,
                                 std::string& ioJoins) override;

    void AddGroupView(const GroupView& inGroupView);
    const std::map<std::string, std::vector<std::string>>& GetNamesByType() const { return mNamesByType; }
    const std::vector<GroupView>& GetGroupViews() const { return mGroupViews; }
    const std::string& GetCurrentGroup() const { return mCurrentGroup; }
    // The characteristic type the keyboard and the hardware step through ("" for every item).
    void SetCurrentGroup(std::string inType) { mCurrentGroup = std::move(inType); }

private:
    // The names of the current group; null when it names no type with names.
    const std::vector<std::string>* CurrentGroupNames() const;

    std::vector<GroupView> mGroupViews;
    std::map<std::string, std::vector<std::string>> mNamesByType;
    std::string mCurrentGroup;
};

// Sound designers by their number of presets; those with fewer than 15 are left out.
class FilterDesignersController : public SmartFilledController
{
public:
    static constexpr int32_t kMinimumPresetCount = 15;

    void UpdateItems(const SqlClause& inQuery, bool inDropStaleSelection) override;
    void AppendItemQueries(const SqlClause& inQuery, std::vector<SqlClause>& ioQueries) const override;
    void SortItems(std::vector<std::string>& ioNames) override;
    const std::vector<std::pair<std::string, int32_t>>& GetPresetCounts() const { return mPresetCounts; }

private:
    std::vector<std::pair<std::string, int32_t>> mPresetCounts;
};

// Instrument variations by display name, superseded instruments left out; "Multi" alone stands for
// the preset player's two-instrument presets.
class FilterVariationsController : public SmartFilledController
{
public:
    SqlClause BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere, const std::string& inAlias,
                              const SqlClause& inExtraColumns, const std::string& inWithPrefix) override;
    std::optional<SqlClause> BuildNamesLookup(const std::string& inJoins, const SqlClause& inWhere,
                                              const SqlClause& inExtraColumns, const std::string& inWithPrefix,
                                              NamesOrder inOrder) override;
    std::string GetItemImagePath(const std::string& inName) override;
    void BuildSelectionCondition(const std::string& inSeparator, SqlClause& outCondition,
                                 std::string& ioJoins) override;
};

// Banks, "Factory" last; the store packs among them are read so that their tiles show the pack's icon.
class PacksController : public SmartFilledController
{
public:
    SqlClause BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere, const std::string& inAlias,
                              const SqlClause& inExtraColumns, const std::string& inWithPrefix) override;
    // In order, as the names statement sorts them: "Factory" last, factory banks first, then by
    // lower-cased name, a name of several banks taking the flag of the one met first.
    std::optional<SqlClause> BuildNamesLookup(const std::string& inJoins, const SqlClause& inWhere,
                                              const SqlClause& inExtraColumns, const std::string& inWithPrefix,
                                              NamesOrder inOrder) override;
    void UpdateItems(const SqlClause& inQuery, bool inDropStaleSelection) override;
    void AppendItemQueries(const SqlClause& inQuery, std::vector<SqlClause>& ioQueries) const override;
    // A store pack's icon is first copied, under the bank's name, into each row's image folder,
    // where its tile finds it; an existing file is never replaced.
    std::string GetItemImagePath(const std::string& inName) override;
    void RefreshViews() override;
    // A home row that would show only "Factory" is empty.
    void RefreshHomeView();
    const std::map<std::string, int32_t>& GetStorePacks() const { return mStorePacks; }
    const std::string& GetIconsFolder() const { return mIconsFolder; }

protected:
    std::map<std::string, int32_t> mStorePacks;
    std::string mIconsFolder;
};

//--- Row readers of the subclasses (context types as named).
// The characteristics' (name, type) rows: item names, and names by type.
struct CharacteristicRows
{
    std::vector<std::string>* mItems = nullptr;
    std::map<std::string, std::vector<std::string>>* mNamesByType = nullptr;
};
int ReadCharacteristicRow(void* ioContext, int inColumns, char** inTexts, char** inNames);
// std::vector<FilterSubtypesController::Group>: (subtype, type) rows.
int ReadSubtypeGroupRow(void* ioContext, int inColumns, char** inTexts, char** inNames);
// std::vector<std::pair<std::string, int32_t>>: (designer, count) rows.
int ReadDesignerCountRow(void* ioContext, int inColumns, char** inTexts, char** inNames);
// PacksController's store packs: (name, product id, icons folder) rows.
struct StorePackRows
{
    std::map<std::string, int32_t>* mProductIds = nullptr;
    std::string* mIconsFolder = nullptr;
};
int ReadPackNameRow(void* ioContext, int inColumns, char** inTexts, char** inNames);

} // namespace Velmora::JuceVelmoraLib
