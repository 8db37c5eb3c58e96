#pragma once

// The face of the window-resizer buttons: the width a button adds to the window while it is on.

#include <cstdint>

namespace Velmora::JuceVelmoraLib {

struct ResizerAttributes
{
    int32_t mExtraWidth = 0;
};

class IWindowResizer
{
public:
    virtual ~IWindowResizer() = default;
    int32_t GetExtraWidth() const noexcept { return mResizerAttributes.mExtraWidth; }
    ResizerAttributes mResizerAttributes;
};

} // namespace Velmora::JuceVelmoraLib
