#pragma once

#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"

namespace Velmora::DeclarativeUI {

// A knob whose centre is an image ("center-image", and "center-hover-image" with the hover look),
// with an optional ring hover image and a tinted background image; the rest is the knob's.
class SoftImageKnob : public SoftKnob
{
public:
    static constexpr std::string_view kViewName = "softimageknob";

    using SoftKnob::SoftKnob;

    void SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared) override;
    // Also fixes the image's placement in pixels at the built height.
    void UpdateAfterChildrenLoading() override;
    const AttributesMap& GetAttributesMap() const override;
    std::string_view GetViewName() const override { return kViewName; }
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void PaintBackgroundImage(juce::Graphics& ioGraphics) override;
    void PaintCenter(juce::Graphics& ioGraphics, bool inHoverLook) override;

    // The centre image's rectangle at the current height.
    juce::Rectangle<float> CenterImageRect() const;

    juce::Colour mBgImageColour{kUnset};
    juce::Colour mSpanHoverImageColour{kUnset};
    float mCenterImageX = 0.0f;
    float mCenterImageY = 0.0f;
    float mCenterImageW = 0.0f;
    float mCenterImageH = 0.0f;
    bool mRelativePlacement = false;
};

} // namespace Velmora::DeclarativeUI
