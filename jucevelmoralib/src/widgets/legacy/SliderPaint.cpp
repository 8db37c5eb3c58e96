// The legacy slider's drawing by style, its hit test, its size from the image and its layout.

#include "jucevelmoralib/src/widgets/legacy/Slider.h"

#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/legacy/SliderPaint.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

int Trunc(float inValue)
{
    return static_cast<int>(inValue);
}

bool IsTransparentWhite(juce::Colour inColour)
{
    return inColour.getARGB() == juce::Colours::transparentWhite.getARGB();
}

} // namespace

juce::Colour Slider::BarGhostColour(juce::Colour inForeground)
{
    const float r = inForeground.getRed();
    const float g = inForeground.getGreen();
    const float b = inForeground.getBlue();
    const float brightness = std::sqrt(0.241f * r * r + 0.691f * g * g + 0.068f * b * b) / 255.0f;
    const int target = brightness >= 0.5f ? 0 : 255;
    const auto channel = [target](int inValue)
    { return static_cast<uint8_t>(target + static_cast<int>(std::floor((inValue - target) * 206.0f / 256.0f))); };
    return juce::Colour(channel(inForeground.getRed()), channel(inForeground.getGreen()),
                        channel(inForeground.getBlue()), static_cast<uint8_t>(0x8E));
}

void Slider::DrawSilhouette(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<int> inArea) const
{
    ioGraphics.drawImage(inImage, inArea.getX(), inArea.getY(), inArea.getWidth(), inArea.getHeight(), 0, 0,
                         inImage.getWidth(), inImage.getHeight(), true);
}

bool Slider::PaintOverlay(juce::Graphics& ioGraphics)
{
    return !GetParamSlots().empty() && GetMidiAssignable(GetMainParamId()).PaintOverlay(ioGraphics);
}

void Slider::PaintHover(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<int> inArea)
{
    const juce::Colour hover = GetHoverColour();
    // The mouse itself, over the widget and not over a child.
    if (!IsDisabled() && isMouseOver(false) && hover.getAlpha() != 0)
    {
        ioGraphics.setColour(hover);
        DrawSilhouette(ioGraphics, inImage, inArea);
    }
}

void Slider::PaintBackground(juce::Graphics& ioGraphics)
{
    const float value = GetDisplayedValue();
    switch (mStyle)
    {
    case SliderStyle::kRotaryKnob:
        DrawStripFrame(ioGraphics, "image");
        break;
    case SliderStyle::kVerticalFader:
    case SliderStyle::kHorizontalFader:
        DrawFader(ioGraphics, value);
        break;
    case SliderStyle::kVerticalBar:
    case SliderStyle::kVerticalFaderAndBar:
        PaintVerticalBar(ioGraphics, value);
        if (mStyle == SliderStyle::kVerticalFaderAndBar)
            DrawFader(ioGraphics, value);
        break;
    case SliderStyle::kHorizontalBar:
    case SliderStyle::kHorizontalFaderAndBar:
        PaintHorizontalBar(ioGraphics, value);
        if (mStyle == SliderStyle::kHorizontalFaderAndBar)
            DrawFader(ioGraphics, value);
        break;
    case SliderStyle::kDraggableText:
        PaintDraggableText(ioGraphics);
        break;
    case SliderStyle::kDraggableIcon:
        PaintDraggableIcon(ioGraphics, value);
        break;
    }
}

void Slider::DrawStripFrame(juce::Graphics& ioGraphics, std::string_view inName)
{
    const juce::Image frame = GetImageFromStrip(inName, mCurrentFrame);
    if (!frame.isValid() || mImageNb < 1)
    {
        PaintValueBar(ioGraphics, GetDisplayedValue());
        return;
    }
    const juce::Rectangle<int> all = getLocalBounds();
    ioGraphics.setOpacity(1.0f);
    ioGraphics.drawImage(frame, all.toFloat());
    if (PaintOverlay(ioGraphics))
        DrawSilhouette(ioGraphics, frame, all);
    if (mShowGhost && mGhostValue >= 0.0f)
    {
        ioGraphics.setColour(GetBackground().GetColour().withAlpha(static_cast<uint8_t>(0x80)));
        if (const juce::Image ghost = GetImageFromStrip(inName, mGhostFrame); ghost.isValid())
            ioGraphics.drawImage(ghost, all.toFloat());
    }
    PaintHover(ioGraphics, frame, all);
    ioGraphics.setColour(GetForeground().GetColour());
    DrawSilhouette(ioGraphics, frame, all);
    if (IsDisabled() && GetDisableColour().getAlpha() != 0)
    {
        ioGraphics.setColour(GetDisableColour());
        DrawSilhouette(ioGraphics, frame, all);
    }
}

void Slider::PaintValueBar(juce::Graphics& ioGraphics, float inValue)
{
    const int w = getWidth();
    const int h = getHeight();
    const int yv = Trunc(static_cast<float>(h) * (1.0f - inValue));
    const int yo = Trunc(static_cast<float>(h) * mOrigin);
    const juce::Rectangle<int> bar(0, std::min(yv, yo), w, std::max(std::abs(yv - yo), 1));
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillRect(bar);
    const juce::Colour foreground = GetForeground().GetColour();
    if (!IsTransparentWhite(foreground))
    {
        if (GetBackground().GetUseGradient())
            ioGraphics.setGradientFill(juce::ColourGradient(foreground, 0.0f, static_cast<float>(yv),
                                                            juce::Colours::transparentWhite, 0.0f,
                                                            static_cast<float>(yo), false));
        else
            ioGraphics.setColour(foreground);
        ioGraphics.fillRect(bar);
    }
    PaintStroke(ioGraphics);
}

void Slider::DrawFader(juce::Graphics& ioGraphics, float inValue)
{
    if (mImageNb >= 1)
    {
        DrawStripFrame(ioGraphics, "image");
        return;
    }
    const juce::Image cursor = GetImage("image");
    if (!cursor.isValid())
    {
        DrawStripFrame(ioGraphics, "image");
        return;
    }
    const juce::Rectangle<int> area = GetCursorBounds(cursor, inValue);
    ioGraphics.setOpacity(1.0f);
    ioGraphics.drawImage(cursor, area.toFloat());
    if (PaintOverlay(ioGraphics))
        DrawSilhouette(ioGraphics, cursor, area);
    if (mShowGhost && mGhostValue >= 0.0f && mGhostValue != inValue)
    {
        juce::Rectangle<int> ghost = area;
        if (mStyle == SliderStyle::kVerticalFader || mStyle == SliderStyle::kVerticalFaderAndBar)
            ghost.setY(Trunc(static_cast<float>(getHeight() - area.getHeight()) * (1.0f - mGhostValue)));
        else
            ghost.setX(Trunc(static_cast<float>(getWidth() - area.getWidth()) * mGhostValue));
        ioGraphics.setColour(GetBackground().GetColour().withAlpha(static_cast<uint8_t>(0x80)));
        ioGraphics.drawImage(cursor, ghost.toFloat());
    }
    PaintHover(ioGraphics, cursor, area);
}

juce::Rectangle<int> Slider::GetCursorBounds(const juce::Image& inImage, float inValue) const
{
    if (!inImage.isValid() || inImage.getWidth() <= 0 || inImage.getHeight() <= 0)
        return {};
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float iw = static_cast<float>(inImage.getWidth());
    const float ih = static_cast<float>(inImage.getHeight());
    if (mStyle == SliderStyle::kVerticalFader || mStyle == SliderStyle::kVerticalFaderAndBar)
    {
        const int ch = Trunc(ih * w / iw);
        const float ey = (1.0f - inValue) * (h - static_cast<float>(ch));
        // Sizes given in pixels are relative to the built height (the current one before a build).
        const float built = static_cast<float>(ReferenceHeight());
        int x = 0;
        int width = getWidth();
        if (mShiftPx != 0 && built > 0.0f)
        {
            const int shift = std::abs(Trunc(h * static_cast<float>(mShiftPx) / built));
            width -= shift;
            x = mShiftPx > 0 ? Trunc(static_cast<float>(shift) * inValue)
                             : Trunc(static_cast<float>(shift) * (1.0f - inValue));
        }
        int y = Trunc(ey);
        const float travel = h - static_cast<float>(ch);
        if ((mCroppingMin != 0 || mCroppingMax != 0) && built > 0.0f && travel != 0.0f)
        {
            const float k = h / built;
            const float croppingMin = k * static_cast<float>(mCroppingMin);
            const float croppingMax = k * static_cast<float>(mCroppingMax);
            y = Trunc(static_cast<float>(Trunc(ey)) * (1.0f + (croppingMin + croppingMax) / travel) - croppingMin);
        }
        return {x, y, width, ch};
    }
    const int cw = Trunc(iw * h / ih);
    return {Trunc((w - static_cast<float>(cw)) * inValue), 0, cw, getHeight()};
}

void Slider::PaintVerticalBar(juce::Graphics& ioGraphics, float inValue)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Image image = GetImage("image");
    int trackWidth = w;
    int x0 = 0;
    if (mInnerWidth < 1.0f)
    {
        trackWidth = Trunc(std::ceil(mInnerWidth * static_cast<float>(w)));
        x0 = (w - trackWidth) / 2;
    }
    juce::Graphics::ScopedSaveState saved(ioGraphics);
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillRect(x0, 0, trackWidth, h);
    const int barHeight = Trunc(static_cast<float>(h) * inValue);
    const int top = h - barHeight;
    const juce::Rectangle<int> bar(x0, top, trackWidth, barHeight);
    if (image.isValid() && mStyle == SliderStyle::kVerticalBar)
    {
        ioGraphics.setOpacity(1.0f);
        ioGraphics.drawImage(image, bar.toFloat());
        if (PaintOverlay(ioGraphics))
            DrawSilhouette(ioGraphics, image, bar);
    }
    else
    {
        ioGraphics.setColour(GetForeground().GetColour());
        ioGraphics.fillRect(bar);
        if (PaintOverlay(ioGraphics))
            ioGraphics.fillRect(bar);
    }
    if (mStyle == SliderStyle::kVerticalBar && mShowGhost && mGhostValue >= 0.0f && mGhostValue != inValue)
    {
        ioGraphics.setColour(BarGhostColour(GetForeground().GetColour()));
        const int ghostTop = h - Trunc(static_cast<float>(h) * mGhostValue);
        if (top >= ghostTop)
            ioGraphics.fillRect(x0, ghostTop, trackWidth, top - ghostTop);
        else
            ioGraphics.fillRect(x0, ghostTop, trackWidth, Trunc(static_cast<float>(h) * mGhostValue));
    }
}

void Slider::PaintHorizontalBar(juce::Graphics& ioGraphics, float inValue)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Image image = GetImage("image");
    int trackHeight = h;
    int y0 = 0;
    if (mInnerWidth < 1.0f)
    {
        trackHeight = Trunc(std::ceil(mInnerWidth * static_cast<float>(h)));
        y0 = (h - trackHeight) / 2;
    }
    juce::Graphics::ScopedSaveState saved(ioGraphics);
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillRect(0, y0, w, trackHeight);
    const int bx = Trunc(static_cast<float>(w) * inValue);
    const int xo = Trunc(static_cast<float>(w) * mOrigin);
    const int length = std::abs(bx - xo);
    if (image.isValid() && mStyle == SliderStyle::kHorizontalBar)
    {
        const juce::Rectangle<int> bar(0, y0, bx, trackHeight);
        ioGraphics.setOpacity(1.0f);
        ioGraphics.drawImage(image, bar.toFloat());
        if (PaintOverlay(ioGraphics))
            DrawSilhouette(ioGraphics, image, bar);
    }
    else
    {
        const juce::Rectangle<int> bar(std::min(bx, xo), y0, length, trackHeight);
        ioGraphics.setColour(GetForeground().GetColour());
        ioGraphics.fillRect(bar);
        if (PaintOverlay(ioGraphics))
            ioGraphics.fillRect(bar);
    }
    if (mStyle == SliderStyle::kHorizontalBar && mShowGhost && mGhostValue >= 0.0f && mGhostValue != inValue)
    {
        ioGraphics.setColour(BarGhostColour(GetForeground().GetColour()));
        const int ghostX = Trunc(static_cast<float>(w) * mGhostValue);
        if (ghostX >= length)
            ioGraphics.fillRect(length, y0, ghostX - length, trackHeight);
        else
            ioGraphics.fillRect(0, y0, ghostX, trackHeight);
    }
}

void Slider::PaintDraggableText(juce::Graphics& ioGraphics)
{
    GetBackground().Fill(ioGraphics, CreateShapePath());
    ioGraphics.setColour(GetTextColour());
    ioGraphics.setFont(GetTextPart().GetScaledFont());
    const std::string text = mNbSteps == -1 ? GetValueText(kNoParamId) : GetText();
    ioGraphics.drawFittedText(ToJuceText(text), getLocalBounds(),
                              juce::Justification(GetTextPart().GetJustification()), 1, 0.0f);
    if (PaintOverlay(ioGraphics))
        ioGraphics.fillRect(getLocalBounds());
    if (IsDisabled() && GetDisableColour().getAlpha() != 0)
    {
        ioGraphics.setColour(GetDisableColour());
        ioGraphics.fillRect(getLocalBounds());
    }
}

void Slider::PaintDraggableIcon(juce::Graphics& ioGraphics, float inValue)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Font font = GetTextPart().GetScaledFont();
    const float fontHeight = font.getHeight();
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillRect(0, 0, w, h);
    const int yv = Trunc((1.0f - inValue) * static_cast<float>(h));
    const int yo = Trunc(static_cast<float>(h) * mOrigin);
    const int barHeight = std::max(std::abs(yv - yo), 1);
    int barWidth = w;
    int left = 0;
    if (mInnerWidth < 1.0f)
    {
        barWidth = Trunc(std::ceil(mInnerWidth * static_cast<float>(w)));
        left = barWidth / 2;
    }
    const juce::Colour foreground = GetForeground().GetColour();
    if (!IsTransparentWhite(foreground))
    {
        ioGraphics.setColour(foreground);
        ioGraphics.fillRect(left, std::min(yv, yo), barWidth, barHeight);
    }
    ioGraphics.setColour(GetTextColour());
    ioGraphics.setFont(font);
    ioGraphics.drawText(ToJuceText(GetText()),
                        juce::Rectangle<int>(0, yv - Trunc(0.5f * fontHeight), std::min(w, h), Trunc(fontHeight)),
                        juce::Justification(GetTextPart().GetJustification()), false);
}

bool Slider::hitTest(int inX, int inY)
{
    if (!IsAlphaHitTested(*this) ||
        (mStyle != SliderStyle::kRotaryKnob && mStyle != SliderStyle::kVerticalFader))
        return true;
    const juce::Image frame = GetImageFromStrip("image", mCurrentFrame);
    if (!frame.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    const int px = static_cast<int>(static_cast<double>(inX) * frame.getWidth() / getWidth());
    const int py = static_cast<int>(static_cast<double>(inY) * frame.getHeight() / getHeight());
    return frame.getPixelAt(px, py).getAlpha() >= 64;
}

void Slider::FitSizeToImage(std::string_view inName)
{
    int width = 0;
    int height = 0;
    const bool found = mImageNb >= 2 ? GetImageStripFrameSize(inName, mCurrentFrame, width, height)
                                     : GetImageSize(inName, width, height);
    if (!found)
        return;
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

void Slider::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mTextEditor == nullptr)
        return;
    mTextEditor->setBounds(getLocalBounds());
    juce::Font font = GetTextPart().GetScaledFont();
    font.setHeight(std::clamp(std::min(font.getHeight(), static_cast<float>(mTextEditor->getHeight() + 2)), 0.1f,
                              10000.0f));
    mTextEditor->applyFontToAllText(font, true);
}

void Slider::InitAfterBuild()
{
    if (mTextEditor != nullptr)
    {
        if (mFocusedBgColour || mFocusedBorderColour)
        {
            mTextEditor->setColour(juce::TextEditor::highlightedTextColourId,
                                   mFocusedBgColour.value_or(GetBackground().GetColour()));
            const juce::Colour border = mFocusedBorderColour.value_or(juce::Colours::transparentBlack);
            mTextEditor->setColour(juce::TextEditor::outlineColourId, border);
            mTextEditor->setColour(juce::CaretComponent::caretColourId, border);
            mTextEditor->setColour(juce::TextEditor::highlightColourId, border);
            mTextEditor->setColour(juce::TextEditor::textColourId, GetTextColour());
        }
        mTextEditor->applyFontToAllText(GetTextPart().GetScaledFont(), true);
    }
    mBuiltHeight = getHeight();
    const bool faderOrBar = mStyle >= SliderStyle::kVerticalFader && mStyle <= SliderStyle::kHorizontalFaderAndBar;
    if (faderOrBar && IsAlphaHitTested(*this) && mImageNb <= 1)
    {
        // The place follows the text here, as this message has always carried it.
        VLOG("gui", CLog::kError, "The Fader/Bar slider ", getName().toStdString(),
             " with only one image should have the attribute alpha-hit-test to 0. The fader/bar is not supported "
             "in the hittest.",
             VELMORA_FILE, __LINE__);
        SetAlphaHitTested(*this, false);
    }
}

} // namespace Velmora::JuceVelmoraLib
