#pragma once

#include <string>

namespace Velmora::JuceVelmoraLib {

// A filter entry as the browser reports it to the hardware controller.
struct FilterInfo
{
    // The highlighted entry's text ("Back" for the back entry).
    std::string mEntry;
    std::string mCategory;
    // The liked marker when the highlighted preset is liked, else empty.
    std::string mMarker;
    // The highlighted preset is the loaded one.
    bool mIsLoaded = false;

    bool operator==(const FilterInfo&) const = default;
};

} // namespace Velmora::JuceVelmoraLib
