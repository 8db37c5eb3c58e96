#pragma once

// A zoomable time ruler wider than the strip that shows it, scrolled by moving it horizontally: its
// x lies between the strip's width minus its own and 0. Message thread only.

#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {

class TimeRuler : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;

    // The strip's width, which is also the ruler's width unzoomed.
    int32_t GetVisibleWidth() const noexcept { return mVisibleWidth; }
    void SetVisibleWidth(int32_t inWidth) noexcept { mVisibleWidth = inWidth; }
    // Follows the ruler's x as it scrolls.
    int32_t GetScrollPosition() const noexcept { return mScrollPosition; }
    void AddToScrollPosition(int32_t inStep) noexcept { mScrollPosition += inStep; }

private:
    int32_t mVisibleWidth = 0;
    int32_t mScrollPosition = 0;
};

} // namespace Velmora::JuceVelmoraLib
