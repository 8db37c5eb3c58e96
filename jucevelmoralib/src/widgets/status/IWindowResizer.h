#pragma once

// The face of the window-resizer buttons: the enlargement (GUI units, before scaling) a button adds
// to the root view while it is on, re-applied by the UI builder after every change of resolution.
// An enlargement asked for before the root view exists waits and is retried every 50 ms.

#include <juce_events/juce_events.h>

#include <cstdint>

namespace Velmora::JuceVelmoraLib {

struct ResizerAttributes
{
    int32_t mWidthResize = 0;
    int32_t mHeightResize = 0;
};

class IWindowResizer : public ResizerAttributes, public juce::Timer
{
public:
    static constexpr int kRetryMs = 50;

    ~IWindowResizer() override = default;
    // The retry of a pending enlargement.
    void timerCallback() override = 0;
    // Enlarges the view when the button is on; nothing when it is off.
    virtual void ApplyIfToggled() = 0;

    int32_t GetExtraWidth() const noexcept { return mWidthResize; }
    bool IsPending() const noexcept { return mPending; }

protected:
    bool mPending = false;
};

} // namespace Velmora::JuceVelmoraLib
