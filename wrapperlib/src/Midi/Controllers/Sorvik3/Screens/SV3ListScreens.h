#pragma once

#include "Midi/Controllers/Sorvik3/Screens/SV3ListView.h"

#include "jucevelmoralib/src/core/PresetBrowser/BrowseDisplay.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace Velmora::WrapperLib {

class OutputHWManager;

// One filter category of the preset browser as a list: it follows the browser's filter selection
// (encoder turns and presses go to the manager; the list moves when the filter is reported).
class SV3BrowseFiltersScreen final : public SV3ListView<std::monostate>
{
public:
    enum FilteringMode : int
    {
        kTypes = 0,
        kSubtypes = 1,
        kInstruments = 2,
        kGenres = 3,
        kBanks = 4,
    };

    SV3BrowseFiltersScreen(const std::string& inName, OutputHWManager& ioManager);
    ~SV3BrowseFiltersScreen() override;

    void UpdateContent(bool inDisplay) override;
    void DisplayImpl() override;
    bool HandleControllerEvent(const ControllerEvent& inEvent) override;
    bool SelectElement(size_t /*inIndex*/) override { return true; }

    void SetSelected(const std::string& inLabel);
    void SetFilteringModeFromString(const std::string& inCategory);
    void OnFilterInfo(const JuceVelmoraLib::BrowseDisplay& inInfo);

    FilteringMode GetFilteringMode() const noexcept { return mFilteringMode; }
    bool HasItems() const noexcept { return mHasItems; }

private:
    void AddFilterItem(const std::string& inName, const std::string& inRemembered);

    FilteringMode mFilteringMode = kTypes;
    std::string mSelectedType;
    OutputHWManager& mManager;
    bool mHasItems = false;
    boost::signals2::scoped_connection mFilterConnection;
};

// The preset browser's playlists, filled once.
class SV3PlaylistView final : public SV3ListView<std::monostate>
{
public:
    SV3PlaylistView(const std::string& inName, OutputHWManager& ioManager);
    bool SelectElement(size_t inIndex) override { return SetActivePlaylist(inIndex); }
    // Not available: it only logs.
    bool SetActivePlaylist(size_t inIndex);
};

// The menu of preset actions; its title is the current preset's name.
class SV3MoreMenu final : public SV3ListView<std::function<bool()>>
{
public:
    SV3MoreMenu(const std::string& inName, OutputHWManager& ioManager, bool inIsMulti);
    ~SV3MoreMenu() override;

    void UpdateContent(bool /*inDisplay*/) override { ResetListState(mIsMulti); }
    bool SelectElement(size_t inIndex) override;
    void ResetListState(bool inMulti);
    void UpdateTitle();
    // The slot "SetIsMulti": taken only while the menu is shown.
    void SetIsMulti(int inValue);

    bool IsMulti() const noexcept { return mIsMulti; }

private:
    OutputHWManager& mManager;
    bool mIsMulti = false;
    boost::signals2::scoped_connection mBrowsingConnection;
};

} // namespace Velmora::WrapperLib
