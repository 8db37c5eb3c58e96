#include "jucevelmoralib/src/widgets/displays/VuMeters.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Rounding.h"

#include <cmath>

namespace Velmora::JuceVelmoraLib {

using JuceVelmoraLib::AttributeReader;

namespace {

const rapidxml::xml_node<>* FirstChildOf(const rapidxml::xml_node<>* inNode, const rapidxml::xml_node<>* inStyle,
                                         const char* inName)
{
    if (const auto* child = inNode->first_node(inName))
        return child;
    return inStyle != nullptr ? inStyle->first_node(inName) : nullptr;
}

} // namespace

void SoftVuMeter::SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    IVuMeter::SetAttributes(inNode, ioShared);
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    LookRows().Read(read, *this);

    const auto band = [&](const XmlNode& inChild, float inDefaultThreshold)
    {
        ColourThreshold result;
        result.mColour = AColour::GetColourAttribute("color", &inChild, nullptr, ioShared, "");
        const JuceVelmoraLib::AttributeReader child(&inChild, ioShared, false);
        result.mThreshold = ThresholdToPosition(child.Number("threshold", inDefaultThreshold));
        result.mGradientColour = child.Colour("gradient-color");
        return result;
    };
    const XmlNode* bands = inNode.first_node("optionalcolor") != nullptr ? &inNode : read.GetStyle();
    mColourThresholds.clear();
    if (bands != nullptr)
        for (const XmlNode* child = bands->first_node("optionalcolor"); child != nullptr;
             child = child->next_sibling("optionalcolor"))
            mColourThresholds.push_back(band(*child, 0.0f));
    if (const XmlNode* clipping = FirstChildOf(&inNode, read.GetStyle(), "optionalclippingcolor"))
        mClippingColour = band(*clipping, 1.0f);
    RegisterSlotImpl("SetOptionalColorThresholdDB");
    RegisterSlotImpl("SetOptionalColorThreshold");
}

bool SoftVuMeter::RegisterSlotImpl(const std::string& inName)
{
    using Slot = std::function<void(double, int)>;
    const auto setter = [this](bool inDb)
    {
        return Slot(
            [this, inDb](double inValue, int inIndex)
            {
                if (inIndex < 0 || static_cast<size_t>(inIndex) >= mColourThresholds.size())
                {
                    VLOG("gui", 4, getName().toStdString(), ": no colour band ", inIndex);
                    return;
                }
                const auto value = static_cast<float>(inValue);
                float& threshold = mColourThresholds[static_cast<size_t>(inIndex)].mThreshold;
                if (inDb)
                    threshold = ThresholdToPosition(value);
                else
                    threshold = mMappingKind == MappingKind::Param ? value : LevelToPosition(value);
            });
    };
    if (inName == "SetOptionalColorThresholdDB")
        RegisterSlot(inName, DeclarativeUI::e_void_double_int, setter(true));
    else if (inName == "SetOptionalColorThreshold")
        RegisterSlot(inName, DeclarativeUI::e_void_double_int, setter(false));
    else
        return IVuMeter::RegisterSlotImpl(inName);
    return true;
}

bool SoftVuMeter::NeedsRepaint(bool /*inPeak*/, float inOld, float inNew)
{
    if (inNew == 0.0f && inOld != 0.0f)
        return true;
    const auto length = static_cast<float>(MeterLength());
    if (static_cast<int64_t>(inOld * length) == static_cast<int64_t>(inNew * length))
        return false;
    return std::abs(inOld - inNew) > 0.00001f;
}

std::vector<SoftVuMeter::Segment> SoftVuMeter::ComputeSegments() const
{
    std::vector<Segment> segments;
    const float d = std::clamp(mDisplayed, 0.0f, 1.0f);
    const bool banded = !mColourThresholds.empty() && d > mColourThresholds.front().mThreshold;
    segments.push_back({0.0f, banded ? mColourThresholds.front().mThreshold : d, -1});
    if (!banded)
        return segments;
    for (size_t i = 0; i < mColourThresholds.size(); ++i)
    {
        const bool next = i + 1 < mColourThresholds.size() && d > mColourThresholds[i + 1].mThreshold;
        segments.push_back(
            {mColourThresholds[i].mThreshold, next ? mColourThresholds[i + 1].mThreshold : d, static_cast<int>(i)});
        if (!next)
            break;
    }
    return segments;
}

juce::Colour SoftVuMeter::LightColour(juce::Colour inColour) const
{
    const auto light = [this](uint8_t inChannel)
    { return static_cast<uint8_t>(255.0f - (255.0f - static_cast<float>(inChannel)) / (1.0f + mBacklight)); };
    return juce::Colour(light(inColour.getRed()), light(inColour.getGreen()), light(inColour.getBlue()),
                        inColour.getAlpha());
}

void SoftVuMeter::PaintBackground(juce::Graphics& ioGraphics)
{
    const ADrawable* drawable = GetCurrentDrawable();
    const juce::Colour foreground = drawable->GetForeground().GetColour();
    const juce::Colour background = drawable->GetBackground().GetColour();
    ColourThreshold base{0.0f, foreground, std::nullopt};
    if (drawable->GetForeground().GetUseGradient())
        base.mGradientColour = background;
    const float p = std::clamp(mPeak, 0.0f, 1.0f);
    const float d = std::clamp(mDisplayed, 0.0f, 1.0f);
    const bool clipping = mClippingColour.has_value() && std::max(d, p) >= mClippingColour->mThreshold;
    bool first = true;
    for (const Segment& segment : ComputeSegments())
    {
        const ColourThreshold& band = clipping            ? *mClippingColour
                                      : segment.mBand < 0 ? base
                                                          : mColourThresholds[static_cast<size_t>(segment.mBand)];
        PaintSegment(ioGraphics, band, first, segment.mStart, segment.mEnd);
        first = false;
    }
    if (!mShowPeak || !(p > mDisplayed))
        return;
    juce::Colour colour = clipping ? mClippingColour->mColour : mPeakColour.value_or(foreground);
    if (!mColourThresholds.empty() && p > mColourThresholds.front().mThreshold)
    {
        juce::Colour last = mColourThresholds.front().mColour;
        for (const ColourThreshold& band : mColourThresholds)
        {
            if (band.mThreshold >= p)
                break;
            last = band.mColour;
        }
        colour = mPeakColour.value_or(last);
    }
    const int width = getWidth();
    const int height = getHeight();
    const int length = mVertical ? height : width;
    const int c = static_cast<int>(mPeakCursorRelativeSize * static_cast<float>(length));
    const int t = static_cast<int>((1.0f - 2.0f * mGlow) * static_cast<float>(mVertical ? width : height));
    juce::Rectangle<int> marker;
    if (mVertical)
    {
        const float q = mInvert ? p : 1.0f - p;
        marker = {(width - t) / 2, static_cast<int>(q * static_cast<float>(height)) - c / 2, t, c};
    }
    else
    {
        const float q = mInvert ? 1.0f - p : p;
        marker = {static_cast<int>(q * static_cast<float>(width)) - c / 2, (height - t) / 2, c, t};
    }
    if (mBacklight > 0.0f)
    {
        const auto m = marker.toFloat();
        const juce::Point<float> from = mVertical ? m.getBottomLeft() : m.getBottomLeft();
        const juce::Point<float> to = mVertical ? m.getBottomRight() : m.getTopLeft();
        juce::ColourGradient gradient(colour, from, colour, to, false);
        gradient.addColour(0.5, LightColour(colour));
        ioGraphics.setGradientFill(gradient);
    }
    else
        ioGraphics.setColour(colour);
    ioGraphics.fillRect(marker);
}

void SoftVuMeter::PaintSegment(juce::Graphics& ioGraphics, const ColourThreshold& inBand, bool inFirst, float inStart,
                               float inEnd)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    float s = inStart;
    float e = inEnd;
    if (mVertical != mInvert)
    {
        s = 1.0f - s;
        e = 1.0f - e;
    }
    const float kept = 1.0f - 2.0f * mGlow;
    const juce::Rectangle<float> bar = mVertical ? juce::Rectangle<float>((w - kept * w) / 2.0f, 0.0f, kept * w, h)
                                                 : juce::Rectangle<float>(0.0f, (h - kept * h) / 2.0f, w, kept * h);
    const ADrawable* drawable = GetCurrentDrawable();
    const juce::Colour background = drawable->GetBackground().GetColour();
    {
        juce::Graphics::ScopedSaveState state(ioGraphics);
        const float radius = drawable->GetRoundedCornersSize();
        if (radius > 0.0f)
        {
            juce::Path rounded;
            rounded.addRoundedRectangle(bar, radius);
            ioGraphics.reduceClipRegion(rounded);
        }
        if (inFirst)
        {
            ioGraphics.setColour(background);
            ioGraphics.fillRect(bar);
        }
        const float length = mVertical ? h : w;
        const float half = mSeparationThickness / 2.0f;
        const float a = s * length - (inFirst && mVertical ? 0.0f : half);
        const float b = e * length + half;
        const float from = std::min(a, b);
        const float extent = std::max(0.0f, std::abs(b - a));
        const juce::Rectangle<float> segment = mVertical
                                                   ? juce::Rectangle<float>(bar.getX(), from, bar.getWidth(), extent)
                                                   : juce::Rectangle<float>(from, bar.getY(), extent, bar.getHeight());
        if (mBacklight > 0.0f)
        {
            juce::ColourGradient gradient(inBand.mColour, segment.getBottomLeft(), inBand.mColour,
                                          mVertical ? segment.getBottomRight() : segment.getTopLeft(), false);
            gradient.addColour(0.5, LightColour(inBand.mColour));
            ioGraphics.setGradientFill(gradient);
        }
        else if (inBand.mGradientColour.has_value())
        {
            const juce::Point<float> from0 = mVertical ? segment.getTopLeft() : segment.getTopRight();
            const juce::Point<float> to0 = mVertical ? segment.getBottomLeft() : segment.getTopLeft();
            ioGraphics.setGradientFill(
                juce::ColourGradient(inBand.mColour, from0, *inBand.mGradientColour, to0, false));
        }
        else
            ioGraphics.setColour(inBand.mColour);
        ioGraphics.fillRect(segment);
        mLastSegment = segment;
    }
    if (mGlow > 0.0f)
    {
        const juce::Rectangle<float> glow =
            mVertical ? juce::Rectangle<float>(0.0f, mLastSegment.getY(), w, mLastSegment.getHeight())
                      : juce::Rectangle<float>(mLastSegment.getX(), 0.0f, mLastSegment.getWidth(), h);
        const auto alpha = static_cast<uint8_t>(
            std::min(255.0f, RoundHalfEven(static_cast<float>(inBand.mColour.getAlpha()) * mGlowAlpha)));
        const juce::Colour glowColour = inBand.mColour.withAlpha(alpha);
        juce::ColourGradient gradient =
            mVertical ? juce::ColourGradient(juce::Colours::transparentBlack, 0.0f, glow.getBottom(),
                                             juce::Colours::transparentBlack, w, glow.getBottom(), false)
                      : juce::ColourGradient(juce::Colours::transparentBlack, glow.getX(), h,
                                             juce::Colours::transparentBlack, glow.getX(), 0.0f, false);
        gradient.addColour(mGlow, glowColour);
        gradient.addColour(1.0 - mGlow, glowColour);
        ioGraphics.setGradientFill(gradient);
        ioGraphics.fillRect(glow);
    }
    drawable->PaintStroke(ioGraphics);
}

const AttributeTable<SoftVuMeter>& SoftVuMeter::LookRows()
{
    using M = SoftVuMeter;
    constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
    static const AttributeTable<M> table{
        {"backlight", &M::mBacklight, AttributeParse::Number, 0.0f, kKeep},
        {"glow", &M::mGlow, AttributeParse::Number, 0.0f, kKeep},
        {"glow-alpha", &M::mGlowAlpha, AttributeParse::Number, 0.2f, kKeep},
        {"separation-thickness", &M::mSeparationThickness, AttributeParse::Number, 1.0f, kKeep},
    };
    return table;
}

const SoftVuMeter::AttributesMap& SoftVuMeter::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        AttributesMap map("softvumeter", this->SmartComponent::GetAttributesMap());
        LookRows().EnterInto(map);
        return map;
    }();
    return sMap;
}

} // namespace Velmora::JuceVelmoraLib
