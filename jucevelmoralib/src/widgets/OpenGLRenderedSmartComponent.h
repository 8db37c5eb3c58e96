#pragma once

// A smart component drawn through the OpenGL rendering of its repaint handler: it keeps the region
// to redraw, and offers the render-cache and render-state hooks that the signal displays fill in.
// Message thread only.

#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace Velmora::JuceVelmoraLib {

class OpenGLRenderedSmartComponent : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;

    // The whole component, or nothing while it has no area.
    void ResetRedrawRegion();
    const juce::RectangleList<int>& GetRedrawRegion() const noexcept { return mRedrawRegion; }

    // Makes the cached texture of the component (and repaints it on the message thread); frees it for
    // the current context. Nothing here: plain components keep no cache.
    virtual void CreateRenderCache() {}
    virtual void ReleaseRenderCache() {}
    // Re-reads the rendering state from the parents and asks for a new frame.
    virtual void RefreshRenderState();

protected:
    juce::RectangleList<int> mRedrawRegion;
};

} // namespace Velmora::JuceVelmoraLib
