#include "jucevelmoralib/src/widgets/sliders/features/FaderFeatures.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/Skin/ShadowRendering.h"
#include "jucevelmoralib/src/declarative/graphics/CirclePath.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#undef VELMORA_FILE
// The feature's errors name its own unit.
#define VELMORA_FILE "widgets/sliders/features/WithFader"

namespace Velmora::DeclarativeUI {

namespace {

using DragReleasePos = ISliderAttribute::DragReleasePos;

// strtoul in base 16: no digits give 0, the low 32 bits are the colour.
juce::Colour ParseHexColour(const std::string& inText)
{
    return juce::Colour(static_cast<juce::uint32>(CNumber<unsigned long>::Strto(inText, 16).mValue));
}

bool IsSet(juce::Colour inColour)
{
    return inColour.getARGB() != 0u;
}

juce::Rectangle<int> Enclosing(const juce::Rectangle<float>& inBand)
{
    const int left = XMLUtils::TruncateToInt32(std::floor(inBand.getX()));
    const int top = XMLUtils::TruncateToInt32(std::floor(inBand.getY()));
    const int right = XMLUtils::TruncateToInt32(std::ceil(inBand.getRight()));
    const int bottom = XMLUtils::TruncateToInt32(std::ceil(inBand.getBottom()));
    return {left, top, right - left, bottom - top};
}

DragReleasePos FaderReleasePos(const ISlider& inSlider)
{
    return inSlider.mAutomaticResetMs == -1 ? DragReleasePos::kValue : DragReleasePos::kMiddle;
}

void AddBox(juce::Path& ioPath, juce::Rectangle<float> inBox, float inCorner)
{
    inBox = inBox.withWidth(std::abs(inBox.getWidth())).withHeight(std::abs(inBox.getHeight()));
    if (inCorner > 0.0f)
        ioPath.addRoundedRectangle(inBox, inCorner);
    else
        ioPath.addRectangle(inBox);
}

} // namespace

// ---- WithFader ----

WithFader::SShape WithFader::ParseShape(const std::string& inValue, const std::string& inName)
{
    if (inValue == "rectangle")
        return SShape::kRectangle;
    if (inValue == "circle")
        return SShape::kCircle;
    if (inValue == "moustache-box")
        return SShape::kMoustacheBox;
    VELMORA_THROW_FILE(inName + ": Fader shape " + inValue + " doesn't exist.");
}

void WithFader::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    using F = WithFader;
    const juce::Colour none(0x00000000u);
    ioMap.DefImage("fader-image").DefImage("fader-image-hover").DefImage("fader-image-disabled");
    ioMap.DefReadWrite<F, float>("fader-size", &F::mSize, 0.0f)
        .DefReadWrite<F, float>("fader-moustache-box-external-size", &F::mMoustacheSize, 0.0f)
        .DefReadWrite<F, SShape>(
            "fader-shape", &F::mShape, SShape::kRectangle,
            [](const std::string& inText, const std::string& inContext)
            { return JuceVelmoraLib::AttributeValue(static_cast<int32_t>(ParseShape(inText, inContext))); })
        .DefReadWrite<F, float>("fader-hover-size-ratio", &F::mHoverSizeRatio, 1.0f)
        .DefReadWrite<F, juce::Colour>("fader-color", &F::mColour, none)
        .DefReadWrite<F, juce::Colour>("fader-border-color", &F::mBorderColour, none)
        .DefReadWrite<F, juce::Colour>("fader-hover-border-color", &F::mHoverBorderColour, none)
        .DefReadWrite<F, bool>("fader-glow", &F::mGlow, false)
        .DefReadWrite<F, float>("fader-glow-size", &F::mGlowSize, 17.0f)
        .DefReadWrite<F, float>("fader-border-thickness", &F::mBorderThickness, 0.0f)
        .DefReadWrite<F, float>("fader-hover-border-thickness", &F::mHoverBorderThickness, 0.0f)
        .DefReadWrite<F, float>("fader-corners-size", &F::mCornerSize, 0.0f)
        .DefReadWrite<F, bool>("jump-to-mouse", &F::mJumpToMouse, true)
        .DefReadWrite<F, bool>("fader-with-text", &F::mWithText, false)
        .DefReadWrite<F, bool>("enable-hit-test", &F::mHitTest, false)
        .DefReadWrite<F, int32_t>("fader-padding-width", &F::mPaddingWidth, 0)
        .DefReadWrite<F, int32_t>("fader-padding-height", &F::mPaddingHeight, 0)
        .DefReadWrite<F, bool>("fader-display-arrows", &F::mDisplayArrows, false)
        .DefReadWrite<F, bool>("fader-display-arrows-hover-only", &F::mArrowsHoverOnly, false)
        .DefReadWrite<F, float>("fader-arrows-size", &F::mArrowsSize, -1.0f)
        .DefReadWrite<F, juce::Colour>("fader-arrows-color", &F::mArrowsColour, juce::Colour(0xFFFFFFFFu))
        .DefReadWrite<F, std::string>("fader-arrow-next-icon", &F::mNextIcon, std::string("\xEF\x81\xB7"))
        .DefReadWrite<F, std::string>("fader-arrow-prev-icon", &F::mPrevIcon, std::string("\xEF\x81\xB8"))
        .DefReadWrite<F, float>("fader-arrows-spacing", &F::mArrowsSpacing, 0.0f)
        .DefReadWrite<F, float>("fader-hit-box-expand", &F::mHitBoxExpand, 0.0f);
}

void WithFader::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                              const SParameterAttribute&)
{
    ISlider& slider = GetSlider();
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    const std::string imagePath = read.Text("fader-image");
    const std::string hoverPath = read.Text("fader-image-hover");
    const std::string disabledPath = read.Text("fader-image-disabled");
    mSize = read.Number("fader-size", 0.0f);
    mMoustacheSize = read.Number("fader-moustache-box-external-size", 0.0f);
    mShape = ParseShape(read.Text("fader-shape", "rectangle"), inName);

    CheckFaderImage(inName, imagePath);
    CheckSecondaryImage(inName, hoverPath, "fader-image-hover", imagePath);
    CheckSecondaryImage(inName, disabledPath, "fader-image-disabled", imagePath);
    if (mSize == 0.0f)
    {
        int width = 0;
        int height = 0;
        if (!slider.GetImageSize("fader-image", width, height))
            VELMORA_THROW_FILE("Can't get size of image: " + imagePath);
        CheckImageSize(hoverPath, "fader-image-hover", width, height);
        CheckImageSize(disabledPath, "fader-image-disabled", width, height);
        mSize = static_cast<float>(slider.IsHorizontal() ? width : height);
    }

    mColour = read.Colour("fader-color", mColour);
    mHoverColour = read.Colour("fader-hover-color", mColour);
    mJumpToMouse = read.Flag("jump-to-mouse", mJumpToMouse);
    const float glowSize = read.Number("fader-glow-size", -1.0f);
    if (glowSize != -1.0f)
    {
        mGlowSize = glowSize;
        mGlow = true;
    }
    else
    {
        mGlowSize = 17.0f;
    }
    mGlow = read.Flag("fader-glow", mGlow);
    mHoverSizeRatio = read.Number("fader-hover-size-ratio", mHoverSizeRatio);
    mCornerSize = read.Number("fader-corners-size", mCornerSize);
    mWithText = read.Flag("fader-with-text", mWithText);
    mWithStaticText = read.Flag("fader-with-static-text", mWithStaticText);
    if (mWithText && mWithStaticText)
        VELMORA_THROW_FILE(inName + ": cannot have both fader-display-text and fader-display-static-text.");
    mHitTest = read.Flag("enable-hit-test", mHitTest);
    mHitBoxExpand = read.Number("fader-hit-box-expand", mHitBoxExpand);
    mBorderThickness = read.Number("fader-border-thickness", mBorderThickness);
    mBorderColour = read.Colour("fader-border-color", mBorderColour);
    mHoverBorderThickness = read.Number("fader-hover-border-thickness", mHoverBorderThickness);
    mHoverBorderColour = read.Colour("fader-hover-border-color", mHoverBorderColour);
    mShadowColour = read.Colour("fader-shadow-color", juce::Colour(0xFF000000u));
    mShadowSize = read.Number("fader-shadow-size", 0.0f);
    mShadowX = read.Number("fader-shadow-x", 0.0f);
    mShadowY = read.Number("fader-shadow-y", 0.0f);
    mPaddingWidth = std::max(read.Integer("fader-padding-width", 0), 0);
    mPaddingHeight = std::max(read.Integer("fader-padding-height", 0), 0);

    if (!read.Has("drag-release-pos"))
        slider.mDragReleasePos = FaderReleasePos(slider);
    else
        mForceDragReleasePos = read.Flag("fader-force-drag-release-pos", mForceDragReleasePos);

    const auto colourSlot = [this, &slider](std::string_view inSlot, juce::Colour WithFader::*inMember)
    {
        slider.RegisterSlot(inSlot, e_void_string,
                            std::function<void(const std::string&)>(
                                [this, inMember](const std::string& inText)
                                {
                                    this->*inMember = ParseHexColour(inText);
                                    Slider().repaint();
                                }));
    };
    colourSlot("SetFaderColor", &WithFader::mColour);
    colourSlot("SetFaderHoverColor", &WithFader::mHoverColour);
    colourSlot("SetFaderBorderColor", &WithFader::mBorderColour);
    colourSlot("SetFaderHoverBorderColor", &WithFader::mHoverBorderColour);
    slider.RegisterSlot("SetFaderImage", e_void_string,
                        std::function<void(const std::string&)>(
                            [this, inName](const std::string& inText)
                            {
                                CheckFaderImage(inName, inText);
                                Slider().repaint();
                            }));
    for (const std::string_view attribute : {"fader-image-hover", "fader-image-disabled"})
    {
        const std::string slot = attribute == "fader-image-hover" ? "SetFaderImageHover" : "SetFaderImageDisabled";
        slider.RegisterSlot(slot, e_void_string,
                            std::function<void(const std::string&)>(
                                [this, inName, imagePath, attribute](const std::string& inText)
                                {
                                    CheckSecondaryImage(inName, inText, attribute, imagePath);
                                    Slider().repaint();
                                }));
    }

    mDisplayArrows = read.Flag("fader-display-arrows", mDisplayArrows);
    mArrowsHoverOnly = read.Flag("fader-display-arrows-hover-only", mArrowsHoverOnly);
    if (mDisplayArrows || mArrowsHoverOnly)
    {
        mArrowsFont = CSingleton<JuceVelmoraLib::AFont>::GetInstance().GetFont(
            read.Text("fader-arrows-font", "fontawesome-webfont.ttf"));
        mArrowsSize = read.Number("fader-arrows-size", mArrowsSize);
        mArrowsColour = read.Colour("fader-arrows-color", mArrowsColour);
        mNextIcon = read.Text("fader-arrow-next-icon", "\xEF\x81\xB7");
        mPrevIcon = read.Text("fader-arrow-prev-icon", "\xEF\x81\xB8");
        mArrowsSpacing = read.Number("fader-arrows-spacing", mArrowsSpacing);
    }
    mTooltipTracking = read.Flag("fader-tooltip-tracking", mTooltipTracking);
}

void WithFader::CheckFaderImage(const std::string& inName, const std::string& inPath)
{
    if (inPath.empty())
    {
        if (mSize == 0.0f)
            VELMORA_THROW_FILE("Fader " + inName + " needs a fader-image or a fader-size");
        return;
    }
    if (!GetSlider().SetImageAttribute("fader-image", inPath, true))
        VELMORA_THROW_FILE("Fader image " + inPath + " doesn't exist.");
}

void WithFader::CheckSecondaryImage(const std::string& inName, const std::string& inPath, std::string_view inAttribute,
                                    const std::string& inMainPath)
{
    if (inPath.empty())
        return;
    if (inMainPath.empty())
        VELMORA_THROW_FILE("Fader " + inName + " needs a fader-image to have a " + std::string(inAttribute));
    if (!GetSlider().SetImageAttribute(inAttribute, inPath, true))
    {
        if (inAttribute == "fader-image-hover")
            VELMORA_THROW_FILE("Fader hover image " + inPath + " doesn't exists.");
        VELMORA_THROW_FILE("Fader disabled image " + inPath + " doesn't exist.");
    }
}

void WithFader::CheckImageSize(const std::string& inPath, std::string_view inAttribute, int inWidth, int inHeight) const
{
    if (inPath.empty())
        return;
    int width = 0;
    int height = 0;
    if (!Slider().GetImageSize(inAttribute, width, height))
        VELMORA_THROW_FILE("Can't get size of image: " + inPath);
    if (width != inWidth || height != inHeight)
        VELMORA_THROW_FILE("The sizes of images fader-image and " + std::string(inAttribute) + " do not match");
}

float WithFader::PaintedValue() const
{
    ISlider& slider = Slider();
    return slider.GetSliderValue(slider.GetParamIdFromIdx(static_cast<int32_t>(slider.mParamIdxToPaint)));
}

float WithFader::MainValue() const
{
    ISlider& slider = Slider();
    return slider.GetSliderValue(slider.GetMainParamId());
}

float WithFader::HeightRatio() const
{
    const ISlider& slider = Slider();
    return slider.mBuildHeight != 0 ? static_cast<float>(slider.getHeight()) / static_cast<float>(slider.mBuildHeight)
                                    : 1.0f;
}

bool WithFader::Hovered() const
{
    return Slider().IsHovered();
}

bool WithFader::HoverLook() const
{
    return Hovered() && !Slider().IsMouseOverView();
}

juce::Colour WithFader::CurrentFill() const
{
    return HoverLook() && IsSet(mHoverColour) ? mHoverColour : mColour;
}

juce::Rectangle<float> WithFader::PaddedHandle(const juce::Rectangle<float>& inBand) const
{
    const float s = Slider().GetScale();
    const float pw = static_cast<float>(mPaddingWidth) * s;
    const float ph = static_cast<float>(mPaddingHeight) * s;
    return {inBand.getX() + pw, inBand.getY() + ph, std::max(0.0f, inBand.getWidth() - 2.0f * pw),
            std::max(0.0f, inBand.getHeight() - 2.0f * ph)};
}

juce::Rectangle<float> WithFader::HitBand(float inValue) const
{
    // The painted handle's band at the GUI scale, so that a click lands where the handle shows,
    // also after a resize.
    return Slider().GetHandleBounds(inValue, (mHitBoxExpand + mSize) * Slider().GetScale());
}

void WithFader::Paint(juce::Graphics& ioGraphics) const
{
    ISlider& slider = Slider();
    const bool hovered = Hovered();
    const juce::Image hoverImage = slider.GetImage("fader-image-hover");
    const juce::Image image = hovered && hoverImage.isValid() ? hoverImage : slider.GetImage("fader-image");
    const juce::Image disabledImage = slider.GetImage("fader-image-disabled");
    const float s = slider.GetScale();
    const float thickness = s * mSize * (hovered || slider.mDragging ? mHoverSizeRatio : 1.0f);
    const auto band = slider.GetHandleBounds(PaintedValue(), thickness);
    const juce::Colour fill = CurrentFill();
    if (!slider.isEnabled() && disabledImage.isValid())
        PaintImage(ioGraphics, band, disabledImage, false);
    else if (image.isValid())
        PaintImage(ioGraphics, band, image, true);
    else if (IsSet(fill))
        PaintShape(ioGraphics, band, fill);
    if (mDisplayArrows || (mArrowsHoverOnly && hovered))
        PaintArrows(ioGraphics, band);
}

void WithFader::PaintImage(juce::Graphics& ioGraphics, const juce::Rectangle<float>& inBand, const juce::Image& inImage,
                           bool inOverlayWhenDisabled) const
{
    const auto area = Enclosing(inBand);
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.drawImage(inImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, inImage.getWidth(),
                         inImage.getHeight());
    ISlider& slider = Slider();
    if (const MidiAssignable* record = slider.LearnRecord(); record != nullptr && record->PaintOverlay(ioGraphics))
        ioGraphics.drawImage(inImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                             inImage.getWidth(), inImage.getHeight(), true);
    if (inOverlayWhenDisabled && !slider.isEnabled() && slider.GetDisableColour() != juce::Colour(0x00FFFFFFu))
    {
        ioGraphics.setColour(slider.GetDisableColour());
        ioGraphics.fillRect(area);
    }
}

void WithFader::PaintShape(juce::Graphics& ioGraphics, const juce::Rectangle<float>& inBand, juce::Colour inFill) const
{
    ISlider& slider = Slider();
    const float r = HeightRatio();
    const float s = slider.GetScale();
    const auto padded = PaddedHandle(inBand);
    const bool hoverLook = HoverLook();
    const juce::Colour border = hoverLook && IsSet(mHoverBorderColour) ? mHoverBorderColour : mBorderColour;
    const float borderThickness = hoverLook && IsSet(mHoverBorderColour) && mHoverBorderThickness != 0.0f
                                      ? mHoverBorderThickness
                                      : mBorderThickness;
    const float corner = mCornerSize * r;
    const auto centre = inBand.getCentre();
    const float diameter = mSize * r;

    juce::Path path;
    switch (mShape)
    {
    case SShape::kRectangle:
        AddBox(path, padded, corner);
        break;
    case SShape::kCircle:
        path = JuceVelmoraLib::CirclePath(centre, diameter);
        break;
    case SShape::kMoustacheBox:
    {
        const auto outer = slider.GetHandleBounds(PaintedValue(), mMoustacheSize * r).withCentre(centre);
        AddBox(path, outer, corner);
        AddBox(path,
               {inBand.getX() + inBand.getWidth() / 4.0f, inBand.getY(), std::max(0.0f, inBand.getWidth() / 2.0f),
                inBand.getHeight()},
               corner);
        break;
    }
    }
    path.setUsingNonZeroWinding(true);

    if (mShadowSize > 0.0f && mShadowColour.getAlpha() != 0)
        JuceVelmoraLib::RenderShadowForPath(
            juce::DropShadow(mShadowColour, std::max(1, XMLUtils::TruncateToInt32(mShadowSize * s)),
                             {XMLUtils::TruncateToInt32(mShadowX * s), XMLUtils::TruncateToInt32(mShadowY * s)}),
            ioGraphics, path, false);
    // The editor's look-and-feel draws every glow, whatever look the component itself has.
    if (mGlow)
        CSingleton<JuceVelmoraLib::ALookAndFeel>::GetInstance().StrokePathWithGlow(ioGraphics, path, inFill, 1.0f,
                                                                                   mGlowSize * r);
    if (!path.isEmpty())
    {
        ioGraphics.setColour(inFill.overlaidWith(slider.LearnOverlayColour()));
        ioGraphics.fillPath(path);
    }
    if (borderThickness > 0.0f)
    {
        const float t = std::max(borderThickness * s, 0.1f);
        ioGraphics.setColour(border);
        if (mShape == SShape::kRectangle)
        {
            const juce::Rectangle<float> box(padded.getX() + t / 2.0f, padded.getY() + t / 2.0f,
                                             std::max(0.0f, padded.getWidth() - t),
                                             std::max(0.0f, padded.getHeight() - t));
            if (mCornerSize > 0.0f)
                ioGraphics.drawRoundedRectangle(box, corner, t);
            else
                ioGraphics.drawRect(box, t);
        }
        else if (mShape == SShape::kCircle)
        {
            ioGraphics.drawEllipse(juce::Rectangle<float>(diameter - t, diameter - t).withCentre(centre), t);
        }
    }
    if (!slider.isEnabled() && slider.GetDisableColour() != juce::Colour(0x00FFFFFFu))
    {
        ioGraphics.setColour(slider.GetDisableColour());
        ioGraphics.fillRect(mGlow ? padded.expanded(mGlowSize * r) : padded);
    }
    PaintText(ioGraphics, padded);
}

juce::Font WithFader::HandleTextFont() const
{
    return Slider().GetNormalDrawable().GetTextPart().GetScaledFont();
}

void WithFader::PaintText(juce::Graphics& ioGraphics, const juce::Rectangle<float>& inArea) const
{
    ISlider& slider = Slider();
    std::string text;
    if (mWithStaticText)
        text = slider.GetNormalDrawable().GetText();
    else if (mWithText)
        text = slider.GetValueText(slider.GetMainParamId());
    if (text.empty())
        return;
    ioGraphics.setColour(slider.GetNormalDrawable().GetTextColour());
    ioGraphics.setFont(HandleTextFont());
    ioGraphics.drawText(ToJuceText(text), inArea, juce::Justification::centred, true);
}

void WithFader::PaintArrows(juce::Graphics& ioGraphics, const juce::Rectangle<float>& inBand) const
{
    const ISlider& slider = Slider();
    const float s = slider.GetScale();
    const juce::Font font = mArrowsFont.withHeight(mArrowsSize * s);
    const float fh = mArrowsSize * s;
    const int fhR = juce::roundToInt(fh);
    const auto next = ToJuceText(mNextIcon);
    const auto previous = ToJuceText(mPrevIcon);
    const float wn = font.getStringWidthFloat(next);
    const float wp = font.getStringWidthFloat(previous);
    const float pw = static_cast<float>(mPaddingWidth) * s;
    const float ph = static_cast<float>(mPaddingHeight) * s;
    const float sp = mArrowsSpacing * s;
    const float x = inBand.getX();
    const float y = inBand.getY();
    const float w = inBand.getWidth();
    const float h = inBand.getHeight();
    ioGraphics.setColour(mArrowsColour);
    ioGraphics.setFont(font);
    const auto draw = [&](const juce::String& inIcon, int inX, int inY, int inWidth)
    { ioGraphics.drawText(inIcon, inX, inY, inWidth, fhR, juce::Justification::left, false); };
    if (slider.IsHorizontal())
    {
        const int top = juce::roundToInt(y + (h - fh) / 2.0f);
        draw(previous, juce::roundToInt(x + pw - (wp + sp)), top, juce::roundToInt(wp));
        draw(next, juce::roundToInt(x + w - pw + sp), top, juce::roundToInt(wn));
    }
    else
    {
        const int left = juce::roundToInt(x + (w - wn) / 2.0f);
        draw(previous, left, juce::roundToInt(y + h - ph + sp), juce::roundToInt(wn));
        draw(next, left, juce::roundToInt(y + ph - (sp + static_cast<float>(fhR))), juce::roundToInt(wn));
    }
}

bool WithFader::HitTest(int inX, int inY) const
{
    if (!mHitTest)
        return true;
    if (!Slider().GetImage("fader-image").isValid() && !IsSet(mColour))
        return false;
    const auto band = HitBand(PaintedValue());
    const auto x = static_cast<float>(inX);
    const auto y = static_cast<float>(inY);
    return band.getX() <= x && x < band.getRight() && band.getY() <= y && y < band.getBottom();
}

bool WithFader::HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId)
{
    ISlider& slider = GetSlider();
    // The release gives back the position a press forced, wherever the pointer is by then.
    if (inKind == ISlider::MouseEventKind::Up && mSavedDragReleasePos)
        slider.mDragReleasePos = *std::exchange(mSavedDragReleasePos, std::nullopt);
    if (mForceDragReleasePos && !slider.IsMouseOverView() && inKind == ISlider::MouseEventKind::Down)
    {
        mSavedDragReleasePos = slider.mDragReleasePos;
        slider.mDragReleasePos = FaderReleasePos(slider);
    }
    if (inKind == ISlider::MouseEventKind::EnterExit)
    {
        if (mHoverColour != mColour || mHoverBorderColour != mBorderColour)
            slider.repaint();
        return false;
    }
    if (inKind != ISlider::MouseEventKind::Down || !mJumpToMouse)
        return false;
    const uint32_t painted = slider.GetParamIdFromIdx(static_cast<int32_t>(slider.mParamIdxToPaint));
    if (ioParamId != painted || slider.IsLearning(ioParamId))
        return false;
    const auto band = HitBand(MainValue());
    const auto position = inEvent.getEventRelativeTo(&slider).position;
    if (band.getX() <= position.x && position.x < band.getRight() && band.getY() <= position.y &&
        position.y < band.getBottom())
        return false;

    slider.BeginGesture(ioParamId);
    float t = 0.0f;
    if (slider.IsHorizontal())
        t = slider.getWidth() > 0 ? position.x / static_cast<float>(slider.getWidth()) : 0.0f;
    else
        t = slider.getHeight() > 0 ? std::clamp(1.0f - position.y / static_cast<float>(slider.getHeight()), 0.0f, 1.0f)
                                   : 0.0f;
    if (ioParamId == IViewControlled::kNoParamId)
        ioParamId = slider.GetMainParamId();
    const float value = slider.ComputeNewValue(ioParamId, t, 0.0f).value;
    const float written = slider.ApplyValue(ioParamId, slider.GetMappingFor(ioParamId), false, value);
    // The drag that follows goes on from the jumped value, not from the anchor of the last gesture.
    slider.AnchorDrag(inEvent, ioParamId, written);
    return true;
}

float WithFader::AdjustDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float /*inValue*/) const
{
    ISlider& slider = MutableSlider(*this);
    // The item count first: an id the slider does not hold raises the controller's error.
    if ((inEvent.mods.getRawFlags() & ISlider::kFineModifiers) != 0 || slider.GetParamNbValues(inParamId) <= 0 ||
        slider.IsHorizontal() || slider.mFollowMouse || slider.getHeight() <= 0)
        return ISlider::kNoOverride;
    return 0.5f / static_cast<float>(slider.getHeight());
}

juce::Point<int> WithFader::GetTooltipAnchor() const
{
    if (!mTooltipTracking)
        return kNoTooltipAnchor;
    const ISlider& slider = Slider();
    const float ratio = Hovered() || slider.mDragging ? mHoverSizeRatio : 1.0f;
    const float thickness = static_cast<float>(juce::roundToInt(mSize * ratio * HeightRatio()));
    const auto band = slider.GetHandleBounds(PaintedValue(), thickness);
    return {juce::roundToInt(band.getRight() - static_cast<float>(mPaddingWidth) * slider.GetScale()),
            juce::roundToInt(band.getY() + band.getHeight() / 2.0f)};
}

// ---- WithFaderRandom ----

void WithFaderRandom::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                                    const SParameterAttribute& inParams)
{
    WithFader::SetAttributes(inNode, inName, ioShared, inParams);
    mAmountIndex = TitledParamIndex(inParams, "rand-amount");
    mDeviationIndex = TitledParamIndex(inParams, "deviation");
    mLockIndex = TitledParamIndex(inParams, "rand-lock");
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    mRangeColour = read.Colour("rand-color", mRangeColour);
    mMarkerColour = read.Colour("rand-fader-color", mColour.withAlpha(static_cast<juce::uint8>(0x4C)));
    mAmount = read.Number("rand-default-value", mAmount);
    mTriangle = read.Flag("triangle-random", mTriangle);
    mShowRangeBand = read.Flag("show-random-background", mShowRangeBand);
    mScaledDeviation = read.Flag("scaled-rand-amount", mScaledDeviation);
    GetSlider().RegisterSlot("ShowRandomBackground", e_void_int,
                             std::function<void(int)>(
                                 [this](int inOn)
                                 {
                                     mShowRangeBand = inOn > 0;
                                     Slider().repaint();
                                 }));
}

void WithFaderRandom::UpdateFromParam(uint32_t inParamId)
{
    ISlider& slider = GetSlider();
    const auto is = [&](int32_t inIndex) { return inIndex != -1 && slider.GetParamIdFromIdx(inIndex) == inParamId; };
    if (is(mAmountIndex))
        mAmount = slider.GetSliderValue(inParamId);
    else if (is(mDeviationIndex))
        mDeviation = 2.0f * slider.GetSliderValue(inParamId) - 1.0f;
    else if (is(mLockIndex))
        mLocked = slider.GetSliderValue(inParamId) > 0.5f;
    else
        return;
    slider.repaint();
}

float WithFaderRandom::Generated(float inValue, bool inAlwaysScaled) const
{
    float x = mDeviation;
    if (mTriangle)
    {
        const float p = mDeviation / 2.0f + 0.5f;
        const float lo = -inValue * mAmount;
        const float hi = (1.0f - inValue) * mAmount;
        const float width = hi - lo;
        if (width <= 0.0f)
            x = 0.0f;
        else if (-lo / width > p)
            x = lo + std::sqrt(p * (-lo) * width);
        else
            x = hi - std::sqrt((1.0f - p) * hi * width);
    }
    if (inAlwaysScaled || mScaledDeviation)
        x *= mAmount;
    return std::clamp(inValue + x, 0.0f, 1.0f);
}

float WithFaderRandom::SnapToSteps(float inGenerated) const
{
    ISlider& slider = Slider();
    auto& controller = slider.GetParamControllerAt(slider.mParamIdxToPaint);
    const int32_t n = controller.GetItemCount();
    if (!controller.IsDiscrete() || n < 1)
        return inGenerated;
    if (n == 1)
        return 0.0f;
    const int32_t k = std::clamp(static_cast<int32_t>(inGenerated * static_cast<float>(n)), 0, n - 1);
    return static_cast<float>(k) / static_cast<float>(n - 1);
}

void WithFaderRandom::Paint(juce::Graphics& ioGraphics) const
{
    if (IsSet(mRangeColour) && mAmount > 0.0f && !mLocked)
    {
        const ISlider& slider = Slider();
        const float v = PaintedValue();
        const float thickness = mSize * HeightRatio();
        if (mShowRangeBand)
        {
            const auto low = slider.GetHandleBounds(std::clamp(v - mAmount, 0.0f, 1.0f), thickness);
            const auto high = slider.GetHandleBounds(std::clamp(v + mAmount, 0.0f, 1.0f), thickness);
            // From the low value's band to the high value's, along either axis.
            ioGraphics.setColour(mRangeColour);
            ioGraphics.fillRect(low.getUnion(high));
        }
        const float g = SnapToSteps(Generated(v, false));
        const auto band = slider.GetHandleBounds(g, thickness);
        const auto thin = slider.GetHandleBounds(g, 2.0f);
        ioGraphics.setColour(mMarkerColour);
        ioGraphics.fillRect(juce::Rectangle<float>(band.getX() + (band.getWidth() - thin.getWidth()) / 2.0f,
                                                   band.getY() + (band.getHeight() - thin.getHeight()) / 2.0f,
                                                   thin.getWidth(), thin.getHeight()));
    }
    WithFader::Paint(ioGraphics);
}

// ---- WithFaderRandomAndTooltip ----

void WithFaderRandomAndTooltip::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName,
                                              SShared& ioShared, const SParameterAttribute& inParams)
{
    const JuceVelmoraLib::AttributeReader own(inNode, ioShared, false);
    mOctave = own.Flag("is-octave", mOctave);
    WithFaderRandom::SetAttributes(inNode, inName, ioShared, inParams);
    mStepColours = UIBuilderUtils::GetAttributeColourList(ioShared, "discrete-colors", inNode, nullptr, ",");
    mOffColour = own.Colour("off-color", mOffColour);
    ISlider& slider = GetSlider();
    if (mDeviationIndex != -1)
        slider.RegisterSlot("ResetDeviation", e_void_void, std::function<void()>([this] { ResetDeviation(); }));
    if (mOffColour != juce::Colour(0x00FFFFFFu))
        slider.RegisterSlot("SetOff", e_void_int, std::function<void(int)>([this](int inOn) { mOff = inOn == 1; }));
}

void WithFaderRandomAndTooltip::ResetDeviation()
{
    ISlider& slider = GetSlider();
    const uint32_t id = slider.GetParamIdFromIdx(mDeviationIndex);
    slider.ApplyValue(id, slider.GetMappingFor(id), false, 0.5f);
}

float WithFaderRandomAndTooltip::SnapPainted(float inGenerated) const
{
    if (mOctave)
        return (std::trunc(inGenerated * 4.0f - 2.0f) + 2.0f) / 4.0f;
    return SnapToSteps(inGenerated);
}

juce::Colour WithFaderRandomAndTooltip::HandleColour(float inPosition, juce::Colour inDefault) const
{
    if (mOff)
        return mOffColour;
    ISlider& slider = Slider();
    auto& controller = slider.GetParamControllerAt(slider.mParamIdxToPaint);
    const int32_t n = controller.GetItemCount();
    if (!controller.IsDiscrete() || n < 1)
        return inDefault;
    const auto index =
        static_cast<size_t>(std::clamp(static_cast<int32_t>(inPosition * static_cast<float>(n)), 0, n - 1));
    return index < mStepColours.size() ? mStepColours[index] : inDefault;
}

void WithFaderRandomAndTooltip::Paint(juce::Graphics& ioGraphics) const
{
    const ISlider& slider = Slider();
    const juce::Colour fill = CurrentFill();
    const float v = PaintedValue();
    const float g = SnapPainted(Generated(v, true));
    const float thickness = mSize * (Hovered() || slider.mDragging ? mHoverSizeRatio : 1.0f) * HeightRatio();
    const float solid = mLocked ? v : g;
    const float mark = mLocked ? g : v;
    PaintShape(ioGraphics, slider.GetHandleBounds(solid, thickness), HandleColour(solid, fill));
    ioGraphics.setColour(HandleColour(mark, fill).withAlpha(static_cast<juce::uint8>(0x33)));
    ioGraphics.fillRect(slider.GetHandleBounds(mark, thickness));
}

std::string WithFaderRandomAndTooltip::GeneratedText() const
{
    if (mLocked)
        return {};
    ISlider& slider = Slider();
    const float v = PaintedValue();
    const float g = Generated(v, true);
    auto& controller = slider.GetParamControllerAt(slider.mParamIdxToPaint);
    const int32_t n = controller.GetItemCount();
    if (controller.IsDiscrete() && n >= 1)
    {
        int32_t generated = 0;
        int32_t shown = 0;
        if (mOctave)
        {
            shown = static_cast<int32_t>(std::trunc(g * 4.0f - 2.0f));
            generated = shown + 2;
        }
        else
        {
            generated = std::clamp(static_cast<int32_t>(g * static_cast<float>(n)), 0, n - 1);
            shown = generated + 1;
        }
        const int32_t initial = std::clamp(static_cast<int32_t>(v * static_cast<float>(n)), 0, n - 1);
        if (generated == initial)
            return {};
        return "Generated: " + std::to_string(shown) + " / Initial: @";
    }
    if (std::abs(g - v) <= 0.01f)
        return {};
    const uint32_t main = slider.GetMainParamId();
    std::ostringstream plain;
    // g is a slider position: a reversed slider names the value there, not its mirror.
    plain << ISlider::MapValue(slider.GetParamController(main).GetPotardMapping(), slider.ToSliderValue(g));
    return "Generated: " + plain.str() + " / Initial: @";
}

bool WithFaderRandomAndTooltip::HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId)
{
    ISlider& slider = GetSlider();
    if (inKind == ISlider::MouseEventKind::Down || inKind == ISlider::MouseEventKind::Up ||
        inKind == ISlider::MouseEventKind::Drag)
    {
        const uint32_t painted = slider.GetParamIdFromIdx(static_cast<int32_t>(slider.mParamIdxToPaint));
        if (mDeviationIndex != -1 && ioParamId == painted)
            ResetDeviation();
    }
    // Every kind, hovers included: the tooltip shown on a resting pointer names the value generated
    // now. A slider without a painted parameter raises the controller's error to the mouse guard.
    slider.mStandardTooltipText = GeneratedText();
    return WithFader::HandleMouseEvent(inKind, inEvent, ioParamId);
}

// ---- WithAutoFoldFader ----

WithAutoFoldFader::~WithAutoFoldFader()
{
    mFoldTimer.stopTimer();
    mFoldTimer.mCallback = nullptr;
    if (mListened != nullptr)
        mListened->removeMouseListener(&mListener);
    mListener.mEnter = nullptr;
    mListener.mExit = nullptr;
}

void WithAutoFoldFader::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    using F = WithAutoFoldFader;
    WithFader::AddAttributesToMap(ioMap);
    ioMap.DefReadWrite<F, float>("fader-padding-fold-height", &F::mFoldedHeight, 0.0f)
        .DefReadWrite<F, float>("fader-padding-fold-width", &F::mFoldedWidth, 0.0f)
        .DefReadWrite<F, uint64_t>("fold-animation-duration-ms", &F::mFoldDurationMs, uint64_t{500});
}

void WithAutoFoldFader::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                                      const SParameterAttribute& inParams)
{
    WithFader::SetAttributes(inNode, inName, ioShared, inParams);
    mUnfoldedHeight = static_cast<float>(mPaddingHeight);
    mUnfoldedWidth = static_cast<float>(mPaddingWidth);
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    mFoldedHeight = read.Number("fader-padding-fold-height", mFoldedHeight);
    mFoldedWidth = read.Number("fader-padding-fold-width", mFoldedWidth);
    const float duration = read.Number("fold-animation-duration-ms", static_cast<float>(mFoldDurationMs));
    // Cut to whole units, held at the ends of their types rather than turned into other numbers.
    constexpr float kBeyondMilliseconds = 18446744073709551616.0f;
    mFoldDurationMs = !(duration > 0.0f)                ? 0u
                      : duration >= kBeyondMilliseconds ? std::numeric_limits<uint64_t>::max()
                                                        : static_cast<uint64_t>(duration);
    mPaddingWidth = XMLUtils::TruncateToInt32(mFoldedWidth);
    mPaddingHeight = XMLUtils::TruncateToInt32(mFoldedHeight);
    mFoldTimer.mCallback = [this] { FoldStep(); };
    mListener.mEnter = [this](const juce::MouseEvent&) { StartFold(true); };
    mListener.mExit = [this](const juce::MouseEvent&) { StartFold(false); };
    if (mListened != nullptr)
        mListened->removeMouseListener(&mListener);
    mListened = &GetSlider();
    mListened->addMouseListener(&mListener, true);
}

void WithAutoFoldFader::StartFold(bool inUnfold)
{
    mStartHeight = static_cast<float>(mPaddingHeight);
    mStartWidth = static_cast<float>(mPaddingWidth);
    mTargetHeight = inUnfold ? mUnfoldedHeight : mFoldedHeight;
    mTargetWidth = inUnfold ? mUnfoldedWidth : mFoldedWidth;
    mFoldStart = mNow();
    mFoldTimer.startTimer(10);
}

void WithAutoFoldFader::FoldStep()
{
    using namespace std::chrono;
    const auto elapsed = duration_cast<milliseconds>(mNow() - mFoldStart).count();
    // A duration of 0 ends at the first tick: the target, never 0/0.
    if (mFoldDurationMs == 0 || (elapsed >= 0 && static_cast<uint64_t>(elapsed) > mFoldDurationMs))
    {
        mPaddingHeight = XMLUtils::TruncateToInt32(mTargetHeight);
        mPaddingWidth = XMLUtils::TruncateToInt32(mTargetWidth);
        mFoldTimer.stopTimer();
    }
    else
    {
        const float t = static_cast<float>(elapsed) / static_cast<float>(mFoldDurationMs);
        const float e = t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f;
        mPaddingHeight = XMLUtils::TruncateToInt32(mStartHeight + e * (mTargetHeight - mStartHeight));
        mPaddingWidth = XMLUtils::TruncateToInt32(mStartWidth + e * (mTargetWidth - mStartWidth));
    }
    GetSlider().repaint();
}

} // namespace Velmora::DeclarativeUI
