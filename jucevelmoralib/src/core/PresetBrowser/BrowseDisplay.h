#pragma once

#include <string>

namespace Velmora::JuceVelmoraLib {

// What a step of hardware browsing gives the controller's screen.
struct BrowseDisplay
{
    // The highlighted item ("Back" for the back entry), preset or playlist entry.
    std::string mItem;
    // The name of the node being browsed, or of the current song.
    std::string mTitle;
    // The hardware's favourite marker when the highlighted preset is liked, else empty.
    std::string mExtra;
    // The highlighted preset is the current one.
    bool mIsCurrent = false;

    bool operator==(const BrowseDisplay&) const = default;
};

} // namespace Velmora::JuceVelmoraLib
