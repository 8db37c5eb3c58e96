#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/FilterControllers.h"

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {

class LumaketController;

// The condition a store pack list adds to its query.
enum PackListKind : int32_t
{
    kAllPacks = 0,
    kLibraryPacks = 1,
    kPacksOnOffer = 2,
    kPacksAtFullPrice = 3,
    kFreePacks = 5,
};
// " owned=1 " and the others; empty for kAllPacks and unknown kinds.
std::string PackListCondition(int32_t inKind);

// One of the store's pack lists: the catalogue packs of the store's instrument, newest first.
class PurchasablePacksController : public PacksController
{
public:
    void Configure(const SmartFilledControllerSettings& inSettings, PresetBrowserController* inOwner) override;
    // The joins argument is not used: the genre tables are always joined.
    SqlClause BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere, const std::string& inAlias,
                              const SqlClause& inExtraColumns, const std::string& inWithPrefix) override;
    // Reads the name to product id map of every catalogue pack first.
    void UpdateItems(const SqlClause& inQuery, bool inDropStaleSelection) override;
    void SetHighlightedIndex(int inIndex) override;
    // The presets of the selected packs through their product ids; nothing without a store.
    void BuildSelectionCondition(const std::string& inSeparator, SqlClause& outCondition,
                                 std::string& ioJoins) override;
    void NotifySelectionChanged() override;

    void SetListKind(int32_t inKind) noexcept { mListKind = inKind; }
    int32_t GetListKind() const noexcept { return mListKind; }
    void SetOrderPrefix(std::string inPrefix) { mOrderPrefix = std::move(inPrefix); }
    const std::string& GetOrderPrefix() const noexcept { return mOrderPrefix; }
    LumaketController* GetStore() const noexcept { return mStore; }

private:
    int32_t mListKind = kAllPacks;
    LumaketController* mStore = nullptr;
    std::string mOrderPrefix;
};

// The genre filters' common part: the store they belong to.
class FilterStoreController : public SmartFilledController
{
public:
    void Configure(const SmartFilledControllerSettings& inSettings, PresetBrowserController* inOwner) override;
    void NotifySelectionChanged() override;
    LumaketController* GetStore() const noexcept { return mStore; }

protected:
    FilterStoreController() = default;
    LumaketController* mStore = nullptr;
};

// The genres of the packs an inner pack query selects, in row order.
class FilterGenresController : public FilterStoreController
{
public:
    SqlClause BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere, const std::string& inAlias,
                              const SqlClause& inExtraColumns, const std::string& inWithPrefix) override;
    void SortItems(std::vector<std::string>& /*ioNames*/) override {}
    void ClearSelection(bool inNotify) override;
    void RefreshViews() override;
    void OnExclusiveSelection() override;
    // One disjunction: the selected subgenres, and the selected genres none of whose subgenres is
    // selected.
    void BuildSelectionCondition(const std::string& inSeparator, SqlClause& outCondition,
                                 std::string& ioJoins) override;

private:
    // Whether one of the genre's subgenres is selected (the store controller set).
    bool GenreHasSelectedSubgenre(const std::string& inGenre) const;
};

// The subgenres; its views show the subgenres of the selected genres (and of the genres of the
// selected subgenres), not its own items.
class FilterSubgenresController : public FilterStoreController
{
public:
    SqlClause BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere, const std::string& inAlias,
                              const SqlClause& inExtraColumns, const std::string& inWithPrefix) override;
    void RefreshViews() override;
    // The names the views show.
    std::vector<std::string> GetShownNames() const;
};

} // namespace Velmora::JuceVelmoraLib
