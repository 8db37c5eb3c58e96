#include "jucevelmoralib/src/core/Store/StoreFilterControllers.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/Store/LumaketController.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

std::string PackListCondition(int32_t inKind)
{
    switch (inKind)
    {
    case kLibraryPacks:
        return " owned=1 ";
    case kPacksOnOffer:
        return " (is_currently_free=1 OR NOT discount='' OR price != base_price)";
    case kPacksAtFullPrice:
        return " (is_currently_free=0 AND discount='' AND price == base_price)";
    case kFreePacks:
        return " is_free=1 ";
    default:
        return {};
    }
}

//--- Pack lists.

void PurchasablePacksController::Configure(const SmartFilledControllerSettings& inSettings,
                                           PresetBrowserController* inOwner)
{
    PacksController::Configure(inSettings, inOwner);
    mStore = dynamic_cast<LumaketController*>(inOwner);
    mSorted = false;
}

SqlClause PurchasablePacksController::BuildNamesQuery(const std::string& /*inJoins*/, const SqlClause& inWhere,
                                                      const std::string& inAlias, const SqlClause& inExtraColumns,
                                                      const std::string& inWithPrefix)
{
    SqlClause query;
    std::string& text = query.mText;
    text = inWithPrefix + "SELECT DISTINCT " + inAlias + ".name " + inExtraColumns.mText + " FROM " + mTable + " " +
           inAlias;
    text += " LEFT JOIN Purchasable_Packs_SubGenres ppg ON ppg.product_id = " + inAlias + ".product_id ";
    text += "LEFT JOIN Subgenres sg ON sg.key_id = ppg.subgenre_id ";
    text += "LEFT JOIN Genres g ON g.key_id = sg.genre_id ";
    std::string connector = " ";
    if (!inWhere.empty())
    {
        text += connector + inWhere.mText;
        connector = " AND ";
    }
    else
        text += " WHERE ";
    if (!mGroupColumn.empty())
    {
        text += connector + inAlias + "." + mGroupColumn + " = " + mGroupValue;
        connector = " AND ";
    }
    if (const std::string condition = PackListCondition(mListKind); !condition.empty())
        text += connector + condition;
    text += " ORDER BY " + (mOrderPrefix.empty() ? std::string() : mOrderPrefix + ", ") + "date(" + inAlias +
            ".issued_on) DESC";
    query.mValues = inExtraColumns.mValues;
    query.mValues.insert(query.mValues.end(), inWhere.mValues.begin(), inWhere.mValues.end());
    return query;
}

void PurchasablePacksController::UpdateItems(const SqlClause& inQuery, bool inDropStaleSelection)
{
    mStorePacks.clear();
    if (Database* database = GetDatabase())
    {
        StorePackRows rows{&mStorePacks, &mIconsFolder};
        database->execute(SqlClause{"SELECT DISTINCT p.name, p.product_id, p.icons_folder FROM Purchasable_Packs p "
                                    "LEFT JOIN (" +
                                        inQuery.mText + ") AS r ON r.name = p.name",
                                    inQuery.mValues},
                          ReadPackNameRow, &rows);
    }
    SmartFilledController::UpdateItems(inQuery, inDropStaleSelection);
}

void PurchasablePacksController::SetHighlightedIndex(int inIndex)
{
    mHighlightedIndex = inIndex;
    for (ISmartFilledView* view : mViews)
        if (view != nullptr)
            view->HighlightTile(inIndex);
    // Every view scrolls, not only the first.
    for (ISmartFilledView* view : mViews)
        if (view != nullptr)
            view->ScrollToTile(inIndex);
}

void PurchasablePacksController::BuildSelectionCondition(const std::string& inSeparator, SqlClause& outCondition,
                                                         std::string& ioJoins)
{
    if (mStore == nullptr)
        return;
    outCondition = {};
    Database* database = GetDatabase();
    if (mSelection.empty() || database == nullptr)
        return;
    SqlClause lookUp;
    lookUp.mText = "SELECT product_id FROM " + mTable + " WHERE name IN (";
    for (const std::string& name : mSelection)
    {
        lookUp.mText += lookUp.mValues.empty() ? "?" : ",?";
        lookUp.mValues.emplace_back(name);
    }
    lookUp.mText += ")";
    if (!mGroupColumn.empty())
        lookUp.mText += " AND " + mGroupColumn + " = " + mGroupValue;
    RowTexts ids;
    database->execute(lookUp, CollectRowTexts, &ids);
    std::string condition;
    for (const std::string& id : ids.mTexts)
        if (IsKeyNumber(id))
            condition += (condition.empty() ? "(" : inSeparator) + "prod_ids.product_id=" + id;
    if (condition.empty())
        return;
    ioJoins += " LEFT OUTER JOIN Preset_ProductIds prod_ids ON pi.key_id = prod_ids.preset_key ";
    outCondition.mText = condition + ")";
}

void PurchasablePacksController::NotifySelectionChanged()
{
    if (mStore != nullptr)
        mStore->OnFilterSelectionChanged(*this);
    else
        PacksController::NotifySelectionChanged();
}

//--- Genres and subgenres.

void FilterStoreController::Configure(const SmartFilledControllerSettings& inSettings, PresetBrowserController* inOwner)
{
    SmartFilledController::Configure(inSettings, inOwner);
    mStore = dynamic_cast<LumaketController*>(inOwner);
}

void FilterStoreController::NotifySelectionChanged()
{
    if (mStore != nullptr)
        mStore->OnFilterSelectionChanged(*this);
    else
        SmartFilledController::NotifySelectionChanged();
}

namespace {

// The pack query the genre filters list from: its product ids, under the alias "pp".
std::string InnerPackQuery(const std::string& inJoins, const SqlClause& inWhere, const SqlClause& inExtraColumns)
{
    return "SELECT pp.product_id " + inExtraColumns.mText + " FROM Purchasable_Packs pp " + inJoins + inWhere.mText;
}

SqlClause WithValues(std::string inText, const SqlClause& inExtraColumns, const SqlClause& inWhere)
{
    SqlClause query{std::move(inText), inExtraColumns.mValues};
    query.mValues.insert(query.mValues.end(), inWhere.mValues.begin(), inWhere.mValues.end());
    return query;
}

} // namespace

SqlClause FilterGenresController::BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere,
                                                  const std::string& inAlias, const SqlClause& inExtraColumns,
                                                  const std::string& inWithPrefix)
{
    return WithValues(inWithPrefix + "SELECT DISTINCT " + inAlias + ".name FROM (" +
                          InnerPackQuery(inJoins, inWhere, inExtraColumns) +
                          ") AS res JOIN Purchasable_Packs_SubGenres ppg ON res.product_id = ppg.product_id JOIN "
                          "SubGenres sg ON sg.key_id = ppg.subgenre_id JOIN Genres " +
                          inAlias + " ON sg.genre_id = " + inAlias + ".key_id ",
                      inExtraColumns, inWhere);
}

void FilterGenresController::ClearSelection(bool inNotify)
{
    SetSelectedItems({}, inNotify);
    if (mStore != nullptr)
        mStore->GetSubgenreFilter().ClearSelection(inNotify);
}

void FilterGenresController::RefreshViews()
{
    SmartFilledController::RefreshViews();
    if (mStore != nullptr)
        mStore->GetSubgenreFilter().RefreshViews();
}

void FilterGenresController::OnExclusiveSelection()
{
    if (mStore != nullptr)
        mStore->GetSubgenreFilter().SetSelectedItems({}, false);
}

bool FilterGenresController::GenreHasSelectedSubgenre(const std::string& inGenre) const
{
    const std::set<std::string>& subgenres = mStore->GetSubgenreFilter().GetSelection();
    const std::vector<std::string> own = mStore->GetSubgenresOfGenre(inGenre);
    return std::any_of(own.begin(), own.end(), [&](const std::string& inName) { return subgenres.contains(inName); });
}

void FilterGenresController::BuildSelectionCondition(const std::string& inSeparator, SqlClause& outCondition,
                                                     std::string& ioJoins)
{
    outCondition = {};
    std::vector<std::string> genres(mSelection.begin(), mSelection.end());
    if (mStore != nullptr && !genres.empty())
    {
        std::erase_if(genres, [this](const std::string& inGenre) { return GenreHasSelectedSubgenre(inGenre); });
    }
    BuildKeyCondition(inSeparator, outCondition.mText, genres);
    if (mStore == nullptr)
        return;
    SqlClause subgenreCondition;
    mStore->GetSubgenreFilter().SmartFilledController::BuildSelectionCondition(" OR ", subgenreCondition, ioJoins);
    if (!outCondition.mText.empty() && !subgenreCondition.mText.empty())
    {
        outCondition.mText.pop_back();
        outCondition.mText += " OR " + subgenreCondition.mText.substr(1);
    }
    else
        outCondition.mText += subgenreCondition.mText;
}

SqlClause FilterSubgenresController::BuildNamesQuery(const std::string& inJoins, const SqlClause& inWhere,
                                                     const std::string& inAlias, const SqlClause& inExtraColumns,
                                                     const std::string& inWithPrefix)
{
    return WithValues(inWithPrefix + "SELECT DISTINCT " + inAlias + ".name FROM (" +
                          InnerPackQuery(inJoins, inWhere, inExtraColumns) +
                          ") AS res JOIN Purchasable_Packs_SubGenres ppg ON res.product_id = ppg.product_id JOIN "
                          "SubGenres " +
                          inAlias + " ON sg.key_id = ppg.subgenre_id JOIN Genres g ON g.key_id = " + inAlias +
                          ".genre_id ",
                      inExtraColumns, inWhere);
}

std::vector<std::string> FilterSubgenresController::GetShownNames() const
{
    if (mStore == nullptr)
        return {};
    const std::set<std::string>& selectedGenres = mStore->GetGenreFilter().GetSelection();
    std::vector<std::string> genres(selectedGenres.begin(), selectedGenres.end());
    for (const std::string& subgenre : mSelection)
        if (const std::optional<std::string> genre = mStore->GetGenreOfSubgenre(subgenre);
            genre && std::find(genres.begin(), genres.end(), *genre) == genres.end())
            genres.push_back(*genre);
    std::vector<std::string> shown;
    for (const std::string& genre : genres)
    {
        const std::vector<std::string> names = mStore->GetSubgenresOfGenre(genre);
        shown.insert(shown.end(), names.begin(), names.end());
    }
    return shown;
}

void FilterSubgenresController::RefreshViews()
{
    if (mStore == nullptr)
        return;
    const std::vector<std::string> shown = GetShownNames();
    for (ISmartFilledView* view : mViews)
        if (view != nullptr)
            view->SetItems(shown, false, true);
}

} // namespace Velmora::JuceVelmoraLib
