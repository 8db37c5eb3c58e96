// The button's painting (state image, hover tint, disabled look, SVG images, icon glyph, switch
// knob) and the automatic layout of its icon and text.

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/Skin/ShadowRendering.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/graphics/TintedDrawable.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CSingleton.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

namespace {

bool IsSet(juce::Colour inColour)
{
    return inColour != NoButtonColour();
}

bool IsSvgPath(const std::string& inPath)
{
    return inPath.size() >= 4 && inPath.compare(inPath.size() - 4, 4, ".svg") == 0;
}

} // namespace

bool Button::HasSvgHoverImage() const
{
    const std::string path = GetImageAttribute("img-hover-off");
    return IsSvgPath(path) && CSingleton<VelmoraImageManager>::GetInstance().GetDrawable(path) != nullptr;
}

void Button::PaintBackground(juce::Graphics& ioGraphics)
{
    const juce::Image image = GetStateImage(mToggled);
    if (mColourOverride != NoButtonColour())
        GetNormalDrawable().FillWithColour(ioGraphics, mColourOverride);
    Paint(ioGraphics, image);
    PaintDisabledOverlay(ioGraphics);
    PaintLearnOverlay(ioGraphics, image);
}

void Button::PaintLearnOverlay(juce::Graphics& ioGraphics, const juce::Image& inStateImage)
{
    const DeclarativeUI::MidiAssignable* record = GetMainLearnRecord();
    if (record == nullptr || !record->PaintOverlay(ioGraphics))
        return;
    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();
    if (HasOpaquePixel(inStateImage))
        ioGraphics.drawImage(inStateImage, bounds, juce::RectanglePlacement::stretchToFit, true);
    else
        ioGraphics.fillRect(bounds);
}

void Button::PaintDisabledOverlay(juce::Graphics& ioGraphics)
{
    if (!GetStateImage(mToggled).isValid() && !isEnabled() && IsSet(GetDisableColour()))
        GetNormalDrawable().FillWithColour(ioGraphics, GetDisableColour());
}

void Button::Paint(juce::Graphics& ioGraphics, const juce::Image& inStateImage)
{
    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();
    if (inStateImage.isValid())
    {
        ioGraphics.drawImage(inStateImage, bounds);
        const bool pressed = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
        if (IsHovered() && !pressed && isEnabled())
        {
            const juce::Colour fill = GetHoverColour();
            if (fill.getAlpha() != 0)
            {
                ioGraphics.setColour(fill);
                if (HasOpaquePixel(inStateImage))
                    ioGraphics.drawImage(inStateImage, bounds, juce::RectanglePlacement::stretchToFit, true);
                else
                    ioGraphics.fillRect(bounds);
            }
        }
        else if (!isEnabled())
        {
            ioGraphics.setColour(GetDisableColour());
            ioGraphics.drawImage(inStateImage, bounds);
            ioGraphics.drawImage(inStateImage, bounds, juce::RectanglePlacement::stretchToFit, true);
        }
    }
    else
    {
        const std::string name = !isEnabled() ? "img-disable" : CurrentImageAttributeName();
        const std::string path = GetImageAttribute(name);
        if (IsSvgPath(path))
            // The cached drawable is shared: its black is the text colour for this paint only.
            if (juce::Drawable* vector = CSingleton<VelmoraImageManager>::GetInstance().GetDrawable(path))
                DrawTintedWithin(*vector, ioGraphics, bounds, ADrawable::GetTextColour());
    }
    SmartComponent::PaintBackground(ioGraphics);
    if (mHasIcon && !mIconText.empty())
        PaintIcon(ioGraphics);
    if (mSwitch.mEnabled)
        PaintSwitch(ioGraphics);
}

void Button::PaintIcon(juce::Graphics& ioGraphics)
{
    juce::Graphics::ScopedSaveState state(ioGraphics);
    juce::Colour colour = ADrawable::GetTextColour();
    if (isEnabled())
    {
        if (IsSet(mHoverTextColour) && IsHovered() && !(mToggled && mActiveTextColour))
            colour = mHoverTextColour;
    }
    else
    {
        const juce::Colour own = GetDisableDrawable().GetTextColour();
        const juce::Colour base = IsSet(own) ? own : colour;
        colour = base.overlaidWith(GetDisableColour());
    }
    const bool automaticHorizontal = mAutomaticIconLayout && !mVerticalIcon;
    const juce::Justification justification =
        automaticHorizontal ? juce::Justification::centredRight : juce::Justification::centred;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const juce::Rectangle<float> box(mIconBox.getX() * width, mIconBox.getY() * height, mIconBox.getWidth() * width,
                                     mIconBox.getHeight() * height);
    if (mIconRotation > 0.0f)
        ioGraphics.addTransform(juce::AffineTransform::rotation(mIconRotation, box.getCentreX(), box.getCentreY()));
    if (GetTextPart().HasGlow())
    {
        juce::GlyphArrangement glyphs;
        glyphs.addCurtailedLineOfText(mIconFont, ToJuceText(mIconText), 0.0f, 0.0f, box.getWidth(), false);
        glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                             justification);
        juce::Path path;
        glyphs.createPath(path);
        if (ioGraphics.isClipEmpty() || path.isEmpty())
            return;
        const int steps = static_cast<int>(height * 0.5f);
        float accumulated = 0.0f;
        for (int i = steps; i >= 0; --i)
        {
            const float e = std::exp(-std::pow(4.0f * static_cast<float>(i) / height, 2.0f));
            const float t = accumulated < 1.0f ? (e - accumulated) / (1.0f - accumulated) : 0.0f;
            const int alpha = std::min(255, static_cast<int>(std::lround(18.0f * t)));
            ioGraphics.setColour(colour.withAlpha(static_cast<uint8_t>(std::max(alpha, 0))));
            ioGraphics.strokePath(path, juce::PathStrokeType(static_cast<float>(i + 1), juce::PathStrokeType::curved,
                                                             juce::PathStrokeType::rounded));
            accumulated += t * (1.0f - accumulated);
        }
        ioGraphics.setColour(colour);
        ioGraphics.fillPath(path);
        return;
    }
    ioGraphics.setColour(colour);
    ioGraphics.setFont(mIconFont);
    ioGraphics.drawText(
        ToJuceText(mIconText),
        juce::Rectangle<int>(XMLUtils::TruncateToInt32(box.getX()), XMLUtils::TruncateToInt32(box.getY()),
                             XMLUtils::TruncateToInt32(box.getWidth()), XMLUtils::TruncateToInt32(box.getHeight())),
        justification, false);
}

juce::Point<float> KnobCorner(ADrawable::Sides inSide, float inWidth, float inHeight, float inKnobWidth,
                              float inKnobHeight)
{
    const float margin = std::min((inWidth - inKnobWidth) / 2.0f, (inHeight - inKnobHeight) / 2.0f);
    switch (inSide)
    {
    case ADrawable::kTop:
    case ADrawable::kLeft:
        return {margin, margin};
    case ADrawable::kBottom:
        return {margin, inHeight - inKnobHeight - margin};
    case ADrawable::kRight:
        return {inWidth - inKnobWidth - margin, margin};
    default:
        return {};
    }
}

juce::Rectangle<float> Button::GetSwitchKnobBounds(bool inState) const
{
    const float scale = GetScale();
    const float knobWidth = mSwitch.mWidth * scale;
    const float knobHeight = mSwitch.mHeight * scale;
    const juce::Point<float> corner =
        KnobCorner(inState ? mSwitch.mActivePosition : mSwitch.mPosition, static_cast<float>(getWidth()),
                   static_cast<float>(getHeight()), knobWidth, knobHeight);
    return {corner.x, corner.y, knobWidth, knobHeight};
}

void Button::PaintSwitch(juce::Graphics& ioGraphics)
{
    const float scale = GetScale();
    const juce::Rectangle<float> knob = GetSwitchKnobBounds(mToggled);
    std::optional<juce::DropShadow> shadow;
    if (mSwitch.mShadowRadius > 0.0f)
        shadow = juce::DropShadow(mSwitch.mShadowColour,
                                  std::max(1, XMLUtils::TruncateToInt32(mSwitch.mShadowRadius * scale)),
                                  {XMLUtils::TruncateToInt32(std::floor(mSwitch.mShadowX * scale)),
                                   XMLUtils::TruncateToInt32(std::floor(mSwitch.mShadowY * scale))});
    const juce::Colour colour = mSwitch.mHasInactiveColour && !mToggled ? mSwitch.mInactiveColour : mSwitch.mColour;
    const ADrawable::Sides corners = GetRoundedCorners();
    const float cornerSize = GetRoundedCornersSize();
    const float border = mSwitch.mBorderThickness * scale;
    if (corners == 0)
    {
        if (shadow)
            RenderShadowForRectangle(*shadow, ioGraphics, knob, false);
        ioGraphics.setColour(colour);
        ioGraphics.fillRect(knob);
        if (border > 0.0f)
        {
            ioGraphics.setColour(mSwitch.mBorderColour);
            ioGraphics.drawRect(knob, border);
        }
        return;
    }
    const auto any = [corners](ADrawable::Sides inA, ADrawable::Sides inB) { return (corners & (inA | inB)) != 0; };
    juce::Path path;
    path.addRoundedRectangle(knob.getX(), knob.getY(), knob.getWidth(), knob.getHeight(), cornerSize, cornerSize,
                             any(ADrawable::kTop, ADrawable::kLeft), any(ADrawable::kTop, ADrawable::kRight),
                             any(ADrawable::kBottom, ADrawable::kLeft), any(ADrawable::kBottom, ADrawable::kRight));
    if (shadow)
    {
        if (knob.getWidth() == knob.getHeight() && 2.0f * cornerSize >= knob.getWidth())
            RenderShadowForEllipse(*shadow, ioGraphics, knob, false);
        else
            RenderShadowForPath(*shadow, ioGraphics, path, false);
    }
    ioGraphics.setColour(colour);
    ioGraphics.fillPath(path);
    if (border > 0.0f)
    {
        ioGraphics.setColour(mSwitch.mBorderColour);
        ioGraphics.drawRoundedRectangle(knob, cornerSize, border);
    }
}

void Button::UpdateIconLayout()
{
    const float width = static_cast<float>(getWidth());
    if (!mHasIcon || width <= 0.0f)
        return;
    const float wanted = width * mIconFontRatio;
    if (mIconFontFollowsWidth && wanted != mIconFont.getHeight())
        mIconFont.setHeight(std::clamp(wanted, 0.1f, 10000.0f));
    if (!mMarginsNormalised)
    {
        if (mIconMarginBefore != -1.0f)
            mIconMarginBefore /= width;
        if (mIconMarginAfter != -1.0f)
            mIconMarginAfter /= width;
        mMarginsNormalised = true;
    }
    if (!mAutomaticIconLayout)
        return;
    const float height = static_cast<float>(getHeight());
    mIconBox = {0.0f, 0.0f, 0.0f, 1.0f};
    const juce::Rectangle<float> text(GetTextX(), GetTextY(), GetTextWidth(), GetTextHeight());
    const float glyph = std::ceil(mIconFont.getStringWidthFloat(ToJuceText(mIconText))) / width;
    const float before = mIconMarginBefore == -1.0f ? 8.0f / width : mIconMarginBefore;
    const float after = mIconMarginAfter == -1.0f ? 8.0f / width : mIconMarginAfter;
    const float scale = GetScale();
    juce::Rectangle<float> box = text;
    if (mIconText.empty())
    {
        box = {text.getX(), text.getY(), width - (text.getX() + scale * mTextMarginAfter), text.getHeight()};
    }
    else if (ADrawable::GetText().empty())
    {
        mIconBox.setWidth(glyph);
        mIconBox.setX(mIconMarginBefore != -1.0f ? mIconMarginBefore : 0.5f - glyph / 2.0f);
    }
    else if (mVerticalIcon)
    {
        mIconBox = {0.5f - glyph / 2.0f, mTextBeforeIcon ? 0.45f : 0.1f, glyph, 0.5f};
        box = {0.0f, (mTextBeforeIcon ? 0.1f : 0.45f) * height, width, 0.5f * height};
    }
    else if (mTextBeforeIcon)
    {
        mIconBox.setX(1.0f - (after + glyph));
        mIconBox.setWidth(glyph);
        box = {0.0f, text.getY(), (mIconBox.getX() - before) * width, text.getHeight()};
    }
    else
    {
        // The box runs from the left edge to the glyph's end; the glyph is drawn right-aligned in it.
        const float gap = std::min(before, 0.5f - glyph / 2.0f);
        mIconBox.setWidth(gap + glyph);
        const float textX = (gap + glyph + after) * width;
        box = {textX, text.getY(), width - (textX + scale * mTextMarginAfter), text.getHeight()};
    }
    for (ADrawable* drawable : {static_cast<ADrawable*>(this), &GetHoverDrawable(), &GetDisableDrawable()})
    {
        drawable->SetTextX(box.getX());
        drawable->SetTextY(box.getY());
        drawable->SetTextWidth(box.getWidth());
        drawable->SetTextHeight(box.getHeight());
    }
}

} // namespace Velmora::JuceVelmoraLib
