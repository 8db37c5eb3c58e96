#include "jucevelmoralib/src/declarative/Skin/ToolButtonLook.h"

namespace Velmora::JuceVelmoraLib {

void DrawToolButtonBackground(juce::Graphics& ioGraphics, juce::Button& ioButton, const juce::Colour& inBackground,
                              bool inHighlighted, bool inDown)
{
    const juce::Rectangle<float> area = ioButton.getLocalBounds().toFloat().reduced(0.5f);
    juce::Colour base = inBackground.withMultipliedSaturation(ioButton.hasKeyboardFocus(true) ? 1.3f : 0.9f)
                            .withMultipliedAlpha(ioButton.isEnabled() ? 1.0f : 0.5f);
    if (inDown || inHighlighted)
        base = base.contrasting(inDown ? 0.2f : 0.05f);
    ioGraphics.setColour(base);
    const bool joinedLeft = ioButton.isConnectedOnLeft();
    const bool joinedRight = ioButton.isConnectedOnRight();
    const juce::Colour outline = ioButton.findColour(juce::ComboBox::outlineColourId);
    if (joinedLeft || joinedRight)
    {
        juce::Path path;
        path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), 6.0f, 6.0f,
                                 !joinedLeft, !joinedRight, !joinedLeft, !joinedRight);
        ioGraphics.fillPath(path);
        ioGraphics.setColour(outline);
        ioGraphics.strokePath(path, juce::PathStrokeType(1.0f));
        return;
    }
    ioGraphics.fillRect(area);
    ioGraphics.setColour(outline);
    ioGraphics.drawRect(area, 1.0f);
}

} // namespace Velmora::JuceVelmoraLib
