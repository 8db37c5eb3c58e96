#pragma once

// The reduced preset toolbar: the preset button opens a filter menu ("ALL", the banks, the types and,
// when asked, "Delete current") instead of the preset list. Everything else is the full toolbar's.
// Message thread only.

#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"

namespace Velmora::JuceVelmoraLib {

class SimpleBrowserToolbarPreset : public BrowserToolbarPreset
{
public:
    static constexpr int kAllItem = 1;
    static constexpr int kDeleteItem = -1;

    static std::unique_ptr<SimpleBrowserToolbarPreset> Create(const rapidxml::xml_node<>& inNode,
                                                              const std::string& inName, IPresetManager& ioManager,
                                                              DeclarativeUI::SShared& ioShared,
                                                              DeclarativeUI::UIBuilder* inBuilder);
    using BrowserToolbarPreset::BrowserToolbarPreset;

    void OpenPresetList() override;
    // The menu as shown: banks numbered from 2, types after them; the lists it was built from.
    struct FilterMenu
    {
        juce::PopupMenu mMenu;
        std::vector<std::string> mBanks;
        std::vector<std::string> mTypes;
    };
    FilterMenu BuildFilterMenu();
    // What the chosen number does (0: dismissed, negative: "Delete current").
    void ApplyFilterChoice(int inResult, const std::vector<std::string>& inBanks, const std::vector<std::string>& inTypes);
    // The confirmation, then the deletion of the toolbar's preset as it is now.
    void DeleteCurrent();
    int GetListFilterMode() const noexcept { return mListFilterMode; }

private:
    int mListFilterMode = 0;
};

} // namespace Velmora::JuceVelmoraLib
