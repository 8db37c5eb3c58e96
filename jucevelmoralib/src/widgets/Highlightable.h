#pragma once

// The face a highlight container reaches on a widget with a highlighted region: the region's
// parameter, and creating or removing the region from the container's own controls.

#include <cstdint>

namespace Velmora::DeclarativeUI {

class Highlightable
{
public:
    virtual uint32_t GetHighlightParamId() const = 0;
    // Creates the default region when there is none.
    virtual void AddHighlight() = 0;
    virtual void RemoveHighlight() = 0;

protected:
    Highlightable() = default;
    ~Highlightable() = default;
    Highlightable(const Highlightable&) = default;
    Highlightable& operator=(const Highlightable&) = default;
};

} // namespace Velmora::DeclarativeUI
