#include "jucevelmoralib/src/widgets/sliders/features/AppearanceFeatures.h"

#include "basictools/stlutils/Rounding.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DeclarativeUI {

namespace {

uint32_t PaintedId(const ISlider& inSlider)
{
    return inSlider.GetParamIdFromIdx(static_cast<int32_t>(inSlider.mParamIdxToPaint));
}

} // namespace

// ---- WithHideOnDefaultValue ----

void WithHideOnDefaultValue::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    // The attribute's name is spelled so in the GUI descriptions.
    ioMap.DefReadWrite<WithHideOnDefaultValue, juce::Colour>("hidding-color", &WithHideOnDefaultValue::mHidingColor,
                                                             juce::Colour(0xFF555555u));
}

void WithHideOnDefaultValue::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string&, SShared& ioShared,
                                           const SParameterAttribute&)
{
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    mHidingColor = read.Colour("hidding-color", mHidingColor);
    mHideComponentMode = read.Flag("hide-component-mode", mHideComponentMode);
}

// A reversed slider shows 1 - value, but the default is the parameter's own: the two are compared
// as they are, so that the slider hides at its default also when reversed.
bool WithHideOnDefaultValue::AtDefault() const
{
    ISlider& slider = MutableSlider(*this);
    const uint32_t id = PaintedId(slider);
    return slider.GetParamController(id).GetValue() == slider.GetParamDefaultValue(id);
}

void WithHideOnDefaultValue::UpdateFromParam(uint32_t)
{
    if (!mHideComponentMode)
        return;
    ISlider& slider = GetSlider();
    const float alpha = AtDefault() ? 0.0f : 1.0f;
    if (slider.getAlpha() != alpha)
        slider.setAlpha(alpha);
}

juce::Colour WithHideOnDefaultValue::CoverColour() const
{
    const ISlider& slider = GetSlider();
    const bool focusInside = slider.hasKeyboardFocus(true) && !slider.hasKeyboardFocus(false);
    if (!AtDefault() || slider.isMouseButtonDown(false) || focusInside)
        return juce::Colour(kNoOverlay);
    return mHidingColor;
}

void WithHideOnDefaultValue::Paint(juce::Graphics& ioGraphics) const
{
    if (mHideComponentMode)
        return;
    const juce::Colour cover = CoverColour();
    if (cover.getAlpha() == 0)
        return;
    const ISlider& slider = GetSlider();
    const auto& drawable = slider.GetNormalDrawable();
    const float inset = drawable.HasBorder() ? drawable.GetBorderPart().GetStrokeThickness() : 0.0f;
    const auto area = slider.getLocalBounds().toFloat().reduced(inset);
    const float corner = drawable.GetRoundedCornersSize();
    ioGraphics.setColour(cover);
    if (corner > 0.0f)
        ioGraphics.fillRoundedRectangle(area, corner);
    else
        ioGraphics.fillRect(area);
}

// ---- WithVaryingColor ----

void WithVaryingColor::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    using F = WithVaryingColor;
    const juce::Colour unset(0x00FFFFFFu);
    ioMap.DefReadWrite<F, float>("min-alpha", &F::mMinAlpha, 0.5f)
        .DefReadWrite<F, float>("max-alpha", &F::mMaxAlpha, 1.0f)
        .DefReadWrite<F, float>("alpha-origin", &F::mAlphaOrigin, 0.5f)
        .DefReadWrite<F, juce::Colour>("positive-color", &F::mPositiveColor, unset)
        .DefReadWrite<F, juce::Colour>("neutral-color", &F::mNeutralColor, unset)
        .DefReadWrite<F, juce::Colour>("negative-color", &F::mNegativeColor, unset);
}

void WithVaryingColor::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                                     const SParameterAttribute&)
{
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    // The refusal names the feature, not this file (which holds its neighbour too).
    constexpr std::string_view kVaryingColorPlace = "widgets/sliders/features/WithVaryingColor";
    const auto fail = [&](const char* inWhat)
    { throw CException("(" + inName + ") WithVaryingColor: Invalid " + inWhat, kVaryingColorPlace, __LINE__); };
    mMinAlpha = read.Number("min-alpha", mMinAlpha);
    if (!(mMinAlpha >= 0.0f && mMinAlpha <= 1.0f))
        fail("min alpha");
    mMaxAlpha = read.Number("max-alpha", mMaxAlpha);
    if (!(mMaxAlpha >= 0.0f && mMaxAlpha <= 1.0f && mMaxAlpha >= mMinAlpha))
        fail("max alpha");
    mAlphaOrigin = read.Number("alpha-origin", mAlphaOrigin);
    if (!(mAlphaOrigin >= 0.0f && mAlphaOrigin <= 1.0f))
        fail("alpha origin");
    mPositiveColor = read.Colour("positive-color", mPositiveColor);
    mNeutralColor = read.Colour("neutral-color", mNeutralColor);
    mNegativeColor = read.Colour("negative-color", mNegativeColor);
    mAlphaSpan = std::max(mAlphaOrigin - mMinAlpha, mMaxAlpha - mAlphaOrigin);
}

juce::Colour WithVaryingColor::ColourFor(float inValue, juce::Colour inCurrent) const
{
    if (mPositiveColor.getAlpha() != 0 || mNeutralColor.getAlpha() != 0 || mNegativeColor.getAlpha() != 0)
    {
        const double towards = std::abs(2.0 * static_cast<double>(inValue) - 1.0);
        const juce::Colour target = inValue < 0.5f ? mNegativeColor : mPositiveColor;
        const auto blend = [&](juce::uint8 inNeutral, juce::uint8 inTarget)
        { return static_cast<juce::uint8>(static_cast<int>(inNeutral * (1.0 - towards) + inTarget * towards)); };
        return juce::Colour(
            blend(mNeutralColor.getRed(), target.getRed()), blend(mNeutralColor.getGreen(), target.getGreen()),
            blend(mNeutralColor.getBlue(), target.getBlue()), blend(mNeutralColor.getAlpha(), target.getAlpha()));
    }
    float distance = std::abs(inValue - mAlphaOrigin) / mAlphaSpan;
    distance = std::isnan(distance) ? 0.0f : std::clamp(distance, 0.0f, 1.0f);
    const float alpha = mMinAlpha + (mMaxAlpha - mMinAlpha) * distance;
    juce::uint8 byte = 255;
    if (alpha <= 0.0f)
        byte = 0;
    else if (alpha < 1.0f)
        byte = static_cast<juce::uint8>(RoundHalfEven(alpha * 255.0f));
    return inCurrent.withAlpha(byte);
}

void WithVaryingColor::UpdateFromParam(uint32_t inParamId)
{
    ISlider& slider = GetSlider();
    if (inParamId != PaintedId(slider))
        return;
    auto& fill = slider.GetNormalDrawable().GetBackground();
    const juce::Colour colour = ColourFor(slider.GetSliderValue(inParamId), fill.GetColour());
    if (!fill.HasOwnColour() || fill.GetColour() != colour)
        fill.SetColour(colour);
    slider.repaint();
}

} // namespace Velmora::DeclarativeUI
