#pragma once

#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"

namespace Velmora::DeclarativeUI {

// A knob whose value is a short thumb of fixed angular size sliding along the ring.
class SlidingKnob : public SoftKnob
{
public:
    static constexpr std::string_view kViewName = "slidingknob";

    enum class ThumbPosition : int32_t
    {
        Standard = 0,
        Centered = 1,
        Left = 2,
        Right = 3,
    };

    using SoftKnob::SoftKnob;

    static ThumbPosition ParseThumbPosition(std::string_view inText, std::string_view inSliderName);

    void SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared) override;
    const AttributesMap& GetAttributesMap() const override;
    // Track, thumb; nothing else of the knob's look.
    void Paint(juce::Graphics& ioGraphics) override;

    // The thumb's length in value units, and where it starts for a value.
    float ThumbLength() const;
    float ThumbStart(float inValue) const;

    float mThumbAngle = 0.15707963f;
    ThumbPosition mThumbPosition = ThumbPosition::Standard;
};

} // namespace Velmora::DeclarativeUI
