#pragma once

// Where a column list puts its rows: the window of items it creates around the visible rows, and an
// item's cell in a grid of several columns. Plain arithmetic, shared by the list and its items.

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Velmora::JuceVelmoraLib::MCBLayout {

struct ItemWindow
{
    size_t mStart = 0;
    size_t mEnd = 0; // not included
};

// A page of visible cells before and two after the first visible index; nothing without a row height.
inline ItemWindow VisibleItemWindow(size_t inFirstIndex, int inListHeight, int inRowHeight, size_t inColumns)
{
    if (inRowHeight <= 0)
        return {};
    const size_t columns = std::max<size_t>(inColumns, 1);
    const size_t rows = std::max<size_t>(static_cast<size_t>(std::max(inListHeight, 0) / inRowHeight), 1);
    const size_t page = rows * columns;
    const size_t start = inFirstIndex > page ? inFirstIndex - page : 0;
    return {start, start + 3 * page * columns};
}

struct Bounds
{
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;

    bool operator==(const Bounds&) const = default;
};

// The cell of item inIndex (row-major) for a template of the given bounds, at the item's scale.
// The template's y does not move the item; its x does.
inline Bounds ItemCell(float inScale, size_t inColumns, size_t inIndex, const Bounds& inTemplate, int inGapX,
                       int inGapY)
{
    const double s = inScale;
    const double i = static_cast<double>(inIndex);
    const double w = std::floor(s * inTemplate.mWidth);
    const double h = std::floor(s * inTemplate.mHeight);
    double x = s * inTemplate.mX;
    double y = h * i + i * inGapY;
    if (inColumns >= 2)
    {
        const double n = static_cast<double>(inColumns);
        const double c = static_cast<double>(inIndex % inColumns);
        x += (inGapX + w) * c;
        y = (y - c * h) / n;
    }
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
}

} // namespace Velmora::JuceVelmoraLib::MCBLayout
