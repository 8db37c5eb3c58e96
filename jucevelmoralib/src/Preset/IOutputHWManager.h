#pragma once

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib
{

// What the playlists ask of the connected hardware controller. Each answer is "no" until a
// manager that knows the device says otherwise. Message thread.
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
};

} // namespace Velmora::JuceVelmoraLib
