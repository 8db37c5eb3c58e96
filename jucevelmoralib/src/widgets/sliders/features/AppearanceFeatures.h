#pragma once

// Features that change how a slider looks with its value: hidden while the value is the default,
// and a drawable colour that follows the value.

#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include <string>

namespace Velmora::DeclarativeUI {

// At the painted parameter's default, a cover of "hidding-color" over the slider, or (in
// "hide-component-mode") a fully transparent component.
class WithHideOnDefaultValue : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void UpdateFromParam(uint32_t inParamId);
    void Paint(juce::Graphics& ioGraphics) const;

    // The painted parameter's own value equals its default (compared unreversed on both sides).
    bool AtDefault() const;
    // The cover Paint fills with now: transparent white when the slider shows.
    juce::Colour CoverColour() const;

    juce::Colour mHidingColor{0xFF555555u};
    bool mHideComponentMode = false;
};

// The slider drawable's fill colour from the value: a blend from "neutral-color" towards
// "positive-color" or "negative-color", or, with those unset, the drawable's colour with an alpha
// growing with the distance from "alpha-origin".
class WithVaryingColor : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void UpdateFromParam(uint32_t inParamId);

    // The fill colour for a value in the slider's direction, from the drawable's current colour.
    juce::Colour ColourFor(float inValue, juce::Colour inCurrent) const;

    float mAlphaOrigin = 0.5f;
    float mMinAlpha = 0.5f;
    float mMaxAlpha = 1.0f;
    float mAlphaSpan = 1.0f;
    juce::Colour mPositiveColor{0x00FFFFFFu};
    juce::Colour mNeutralColor{0x00FFFFFFu};
    juce::Colour mNegativeColor{0x00FFFFFFu};
};

} // namespace Velmora::DeclarativeUI
