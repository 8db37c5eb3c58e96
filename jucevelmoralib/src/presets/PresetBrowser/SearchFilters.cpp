#include "jucevelmoralib/src/presets/PresetBrowser/SearchFilters.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

namespace Velmora::JuceVelmoraLib {

namespace SearchFilters {

const char* GetDisplayName(FiltersCategories inCategory)
{
    static constexpr const char* kNames[] = {"Instrument",     "Type",     "Subtype", "Style", "Bank", "Store (Bank)",
                                             "Store (Preset)", "Designer", "Artist"};
    const int index = static_cast<int>(inCategory);
    return index >= 0 && index < 9 ? kNames[index] : "";
}

int GetSection(FiltersCategories inCategory)
{
    static constexpr int kSections[] = {0, 1, 2, 3, 4, 5, 5, 6, 7};
    const int index = static_cast<int>(inCategory);
    return index >= 0 && index < 9 ? kSections[index] : -1;
}

} // namespace SearchFilters

std::vector<SearchSuggestion> FindSearchSuggestions(PresetBrowserController& ioBrowser, const std::string& inText)
{
    using Table = PresetBrowserController::NameCompletionTable;
    struct Searched
    {
        SearchFilters::FiltersCategories mCategory;
        Table mTable;
        int mLimit;
    };
    static constexpr Searched kSearched[] = {
        {SearchFilters::kType, Table::kTypes, 3},
        {SearchFilters::kSubtype, Table::kSubtypes, 2},
        {SearchFilters::kStyle, Table::kCharacteristics, 3},
        {SearchFilters::kBank, Table::kBanks, 2},
    };
    std::vector<SearchSuggestion> suggestions;
    PresetBrowserModel* model = ioBrowser.GetModel();
    if (model == nullptr)
        return suggestions;
    const SqlValue pattern = MakeLikePattern(inText);
    for (const Searched& searched : kSearched)
    {
        SqlClause query = ioBrowser.BuildNameCompletionQuery(searched.mTable, pattern);
        query.mText += " LIMIT " + std::to_string(searched.mLimit);
        std::vector<std::string> names;
        model->GetDatabase().execute(query, CollectFirstColumn, &names);
        for (std::string& name : names)
            suggestions.push_back({searched.mCategory, std::move(name)});
    }
    return suggestions;
}

void ApplySearchSuggestion(PresetBrowserController& ioBrowser, const SearchSuggestion& inSuggestion)
{
    SmartFilledController* filter = nullptr;
    switch (inSuggestion.mCategory)
    {
    case SearchFilters::kInstrument: filter = &ioBrowser.mVariationsFilter; break;
    case SearchFilters::kType: filter = &ioBrowser.mTypesFilter; break;
    case SearchFilters::kSubtype: filter = &ioBrowser.mSubtypesFilter; break;
    case SearchFilters::kStyle: filter = &ioBrowser.mCharacteristicsFilter; break;
    case SearchFilters::kBank: filter = &ioBrowser.mBanksFilter; break;
    case SearchFilters::kDesigner: filter = &ioBrowser.mDesignersFilter; break;
    case SearchFilters::kArtist: filter = &ioBrowser.mArtistsFilter; break;
    default: return;
    }
    filter->SelectItem(inSuggestion.mName, true, true, true);
}

} // namespace Velmora::JuceVelmoraLib
