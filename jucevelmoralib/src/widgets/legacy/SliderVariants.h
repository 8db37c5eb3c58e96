#pragma once

// Two variants of the legacy slider: one that edits two parameters ("double_knob", "double_fader")
// and a knob that shows a larger strip under the mouse and reacts inside a disc ("hoverable_knob").

#include "jucevelmoralib/src/widgets/legacy/Slider.h"

#include <string>

namespace Velmora::JuceVelmoraLib {

// Shows and edits the first parameter; a press with Shift or a popup click edits the second until
// the release; a double-click resets both.
class DoubleSlider : public Slider
{
public:
    using Slider::Slider;

    // Needs two parameters.
    static std::unique_ptr<DoubleSlider> Create(const XmlNode& inNode, const std::string& inName,
                                                IMidiAssignmentManager* inMidiManager,
                                                DeclarativeUI::SShared& ioShared);

    void SelectParam(int32_t inIndex);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    float GetDragSensitivity(const juce::MouseEvent& inEvent) override;

protected:
    void SelectMainParam(int32_t inIndex) override { SelectParam(inIndex); }

private:
    // The second parameter for a Shift press or a popup click, for the learn selection too.
    void SelectForGesture(const juce::MouseEvent& inEvent);
};

class HoverableSlider : public Slider
{
public:
    using Slider::Slider;

    static std::unique_ptr<HoverableSlider> Create(const XmlNode& inNode, const std::string& inName,
                                                   IMidiAssignmentManager* inMidiManager,
                                                   DeclarativeUI::SShared& ioShared);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    // Where the current strip's picture is drawn.
    juce::Rectangle<int> GetPictureBounds();
    const std::string& GetCurrentImageName() const noexcept { return mCurrentImageName; }
    float GetHitRadius() const noexcept { return mHitRadius; }

private:
    std::string mCurrentImageName = "image";
    float mHitRadius = 1.0f;
};

} // namespace Velmora::JuceVelmoraLib
