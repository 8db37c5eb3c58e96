#pragma once

// The filter values the search field suggests for a typed text: types, subtypes, styles and banks
// whose names contain it, among the browser's shown presets of the product's instrument, and what
// choosing one does. Message thread only (the queries run on the calling thread).

#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;

namespace SearchFilters {

// The same codes as the active-filter list's categories.
enum FiltersCategories : int
{
    kInstrument = 0,
    kType = 1,
    kSubtype = 2,
    kStyle = 3,
    kBank = 4,
    kStoreBank = 5,
    kStorePreset = 6,
    kDesigner = 7,
    kArtist = 8,
};

// "Instrument", "Type", "Subtype", "Style", "Bank", "Store (Bank)", "Store (Preset)", "Designer", "Artist".
const char* GetDisplayName(FiltersCategories inCategory);
// The dialog row a category's suggestions go to (the two store categories share row 5).
int GetSection(FiltersCategories inCategory);

} // namespace SearchFilters

struct SearchSuggestion
{
    SearchFilters::FiltersCategories mCategory;
    std::string mName;
    bool operator==(const SearchSuggestion&) const = default;
};

// At most 3 types, 2 subtypes, 3 styles and 2 banks, in that order, whose lower-cased names contain
// the lower-cased text. The text is bound: quotes are plain characters, "%" and "_" keep their LIKE
// meaning. Nothing without a database.
std::vector<SearchSuggestion> FindSearchSuggestions(PresetBrowserController& ioBrowser, const std::string& inText);

// Adds the value to its category's filter selection, or removes it when it is selected already; the
// results and the active filters follow. The store categories have no filter here.
void ApplySearchSuggestion(PresetBrowserController& ioBrowser, const SearchSuggestion& inSuggestion);

} // namespace Velmora::JuceVelmoraLib
