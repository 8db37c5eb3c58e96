#pragma once

// The browser panel's named signals and slots, through which the GUI XML wires it to the editor, and
// the preference keys the browser, its controller and the sound-designer tools share.

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"

#include <array>
#include <string_view>

namespace Velmora::JuceVelmoraLib::BrowserNames {

struct NamedSignature
{
    std::string_view mName;
    DeclarativeUI::SignalType mType;
};

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_string;
using DeclarativeUI::e_void_string_int;
using DeclarativeUI::e_void_void;

// Fired on the browser panel, in registration order.
inline constexpr std::array<NamedSignature, 19> kSignals{{
    {"NewPresetToDisplay", e_void_string_int},
    {"ResultListSelectionChanged", e_void_void},
    {"ShowHideBanksPanel", e_void_int},
    {"ShowHideSearchAndFiltersPanel", e_void_int},
    {"SetBankName", e_void_string},
    {"SetBankImage", e_void_string},
    {"CloseFilterPanels", e_void_void},
    {"OpenGuiPageLibrary", e_void_void},
    {"OpenGuiPageExplore", e_void_void},
    {"OpenGuiPageInstrument", e_void_void},
    {"OpenGuiPageLiked", e_void_void},
    {"ShowHideResultButton", e_void_int},
    {"OpenSidePanelSettings", e_void_void},
    {"CloseSidePanelSettings", e_void_void},
    {"HideShowMidiAssignPanel", e_void_int},
    {"ChangeMidiFocusBtnState", e_void_int},
    {"ChangeMidiController", e_void_string},
    {"ShowLinkMidiControllerBtn", e_void_int},
    {"FlashMidiLed", e_void_void},
}};

// The browser panel's slots.
inline constexpr std::array<NamedSignature, 26> kSlots{{
    {"SetSelectedPreset", e_void_string_int},
    {"ClearAllFilters", e_void_void},
    {"UpdateSearchBar", e_void_void},
    {"UpdateResultListToCurrentPreset", e_void_void},
    {"SelectPackInBrowser", e_void_string},
    {"SelectVariation", e_void_string},
    {"ScrollToCurrentPresetOnResultList", e_void_void},
    {"SetRandomPresetMode", e_void_int},
    {"SwitchToFilterModePreset", e_void_void},
    {"SetHomeMode", e_void_void},
    {"SetExploreMode", e_void_void},
    {"SetLikedMode", e_void_void},
    {"SetTagsMode", e_void_void},
    {"ToggleUserMode", e_void_int},
    {"SelectFirstPreset", e_void_void},
    {"FocusResultList", e_void_void},
    {"FocusSearchBar", e_void_int},
    {"HandleTabSwitch", e_void_int},
    {"SetVariationsFilterVisible", e_void_int},
    {"SetTypesFilterVisible", e_void_int},
    {"SetCharacteristicsFilterVisible", e_void_int},
    {"SetPacksFilterVisible", e_void_int},
    {"SetDesignersFilterVisible", e_void_int},
    {"SetArtistsFilterVisible", e_void_int},
    {"SetCurrentTag", e_void_string},
    {"SelectMidiController", e_void_string},
}};

// Preference keys.
inline constexpr std::string_view kPrefColumn2Type = "Pref_presetbrowserresultlist_column2_type";
inline constexpr std::string_view kPrefFavorites = "Pref_presetbrowserresultlist_favorites";
inline constexpr std::string_view kPrefFeatured = "Pref_presetbrowserresultlist_featured";
inline constexpr std::string_view kPrefPacksViewedCount = "Pref_Lumaket_PacksViewedCount";
inline constexpr std::string_view kPrefSoundDesignExportFolder = "SoundDesign_export_folder_path";

} // namespace Velmora::JuceVelmoraLib::BrowserNames
