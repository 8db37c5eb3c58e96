#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/BrowseDisplay.h"

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {

struct PresetData;

// What the playlists and the preset browser ask of the connected hardware controller; the edit
// controller's hardware manager answers. Message thread.
class IOutputHWManager
{
public:
    // The texts a controller's screen shows for the playlist's cursor row.
    struct PlaylistPosition
    {
        std::string presetText;
        std::string songName;
        int32_t first = 0;
        int32_t second = 0;
        bool operator==(const PlaylistPosition&) const = default;
    };

    virtual ~IOutputHWManager() = default;
    virtual bool ShowsPlaylistPosition() const = 0;
    virtual void ShowPlaylistPosition(const PlaylistPosition& inPosition) = 0;
    // How the current-preset marker is drawn: not at all, or in front of the number.
    virtual bool IsModelWithoutMarker() const = 0;
    virtual bool IsModelWithLeadingMarker() const = 0;

    //--- What the preset browser forwards to the connected controller.
    // A preset holding only an identity.
    virtual void ShowPreset(const PresetData& inPreset) = 0;
    // Sends the preset manager's current preset again.
    virtual void ResendCurrentPreset(bool inFlag) = 0;
    virtual void WriteBrowseDisplay(const BrowseDisplay& inDisplay) = 0;
    // The browser reached the preset list of its menu tree.
    virtual void OnFilterBrowsingEnded() = 0;
    // The marker shown in front of a liked preset.
    virtual std::string GetLikedMarker() const = 0;
    virtual void SelectPart(int32_t inSlot) = 0;
    virtual void SelectMappingSlot() = 0;
    // Selects a first result when none is current and enters the manager's preset browsing.
    virtual void StartPresetBrowsing() = 0;
    // Whether the connected model browses from the category list rather than entering the first category.
    virtual bool BrowsesFromCategoryList() const = 0;
    // The manager's browsing display is drawn again over the browser's new lists.
    virtual void RefreshBrowsing() = 0;
    // The manager leaves the playlists for its preset browsing.
    virtual void ReturnToPresetBrowsing() = 0;
    // The liked indicator: on while the browser lists the liked presets only.
    virtual void SetLikedMode(bool inOn) = 0;
};

} // namespace Velmora::JuceVelmoraLib
