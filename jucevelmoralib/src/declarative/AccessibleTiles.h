#pragma once

// A component of tiles whose keyboard and screen-reader behaviour the accessibility declarations of
// the GUI XML may tune. The declarations reach it through this interface, so that the builder knows
// no tile class.

#include <string>

namespace Velmora::DeclarativeUI {

class AccessibleTiles
{
public:
    // On: the arrow keys move between the tiles and screen readers meet the component as one button.
    virtual void SetArrowKeyNavigation(bool inOn) = 0;
    // The text appended to the accessible title of each tile.
    virtual void SetAccessibilitySuffix(const std::string& inSuffix) = 0;

protected:
    ~AccessibleTiles() = default;
};

} // namespace Velmora::DeclarativeUI
