#pragma once

// The face of a page that can smear itself along its motion while a tab group slides it.

#include <cstdint>

namespace Velmora::DeclarativeUI {

class IMotionBlurable
{
public:
    enum Direction : int32_t
    {
        kNone = 0,
        kHorizontal = 1,
        kVertical = 2,
        // OpenGL only: horizontally into a texture, then vertically.
        kBoth = 3,
    };

    // The first call stops the page and its children taking clicks while it moves; repaints on a change.
    virtual void SetMotionBlur(int32_t inDirection, float inAmount) = 0;
    // Gives the clicks back and repaints when the blur was on.
    virtual void StopMotionBlur() = 0;

protected:
    IMotionBlurable() = default;
    ~IMotionBlurable() = default;
    IMotionBlurable(const IMotionBlurable&) = default;
    IMotionBlurable& operator=(const IMotionBlurable&) = default;
};

} // namespace Velmora::DeclarativeUI
