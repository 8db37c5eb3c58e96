#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/BrowseDisplay.h"

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {

struct PresetData;

// What the playlists and the preset browser ask of the connected hardware controller. Each answer is
// "no" (and each forward does nothing) until a manager that knows the device says otherwise. Message
// thread.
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
    virtual bool ShowsPlaylistPosition() const { return false; }
    virtual void ShowPlaylistPosition(const PlaylistPosition& /*inPosition*/) {}
    // How the current-preset marker is drawn: not at all, or in front of the number.
    virtual bool IsModelWithoutMarker() const { return false; }
    virtual bool IsModelWithLeadingMarker() const { return false; }

    //--- What the preset browser forwards to the connected controller.
    // A preset holding only an identity.
    virtual void ShowPreset(const PresetData& /*inPreset*/) {}
    // Sends the preset manager's current preset again.
    virtual void ResendCurrentPreset(bool /*inFlag*/) {}
    virtual void WriteBrowseDisplay(const BrowseDisplay& /*inDisplay*/) {}
    // The browser reached the preset list of its menu tree.
    virtual void OnFilterBrowsingEnded() {}
    // The marker shown in front of a liked preset.
    virtual std::string GetLikedMarker() const { return {}; }
    virtual void SetPart(int32_t /*inPart*/) {}
    virtual void SelectMappingSlot() {}
    // Selects a first result when none is current and enters the manager's preset browsing.
    virtual void StartPresetBrowsing() {}
    // Whether the connected model browses from the category list rather than entering the first category.
    virtual bool BrowsesFromCategoryList() const { return false; }
    // The manager's browsing display is drawn again over the browser's new lists.
    virtual void RefreshBrowsing() {}
    // The manager leaves the playlists for its preset browsing.
    virtual void ReturnToPresetBrowsing() {}
    // The liked indicator: on while the browser lists the liked presets only.
    virtual void SetLikedMode(bool /*inOn*/) {}
};

} // namespace Velmora::JuceVelmoraLib
