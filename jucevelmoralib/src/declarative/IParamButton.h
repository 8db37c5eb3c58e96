#pragma once

// The face of the button bound to a parameter that the modulation manager drives: the component and
// the parameter view it is, the value its on state writes, and a colour drawn in place of its look's.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_graphics/juce_graphics.h>

namespace Velmora::DeclarativeUI {

class IParamButton
{
public:
    virtual SmartComponent& GetButtonComponent() noexcept = 0;
    virtual IViewControlled& GetButtonView() noexcept = 0;
    // The normalised value that the on state stands for.
    virtual void SetOnValue(float inValue) noexcept = 0;
    // Takes effect at the next repaint.
    virtual void SetOverrideColour(juce::Colour inColour) noexcept = 0;

protected:
    IParamButton() = default;
    ~IParamButton() = default;
    IParamButton(const IParamButton&) = default;
    IParamButton& operator=(const IParamButton&) = default;
};

} // namespace Velmora::DeclarativeUI
