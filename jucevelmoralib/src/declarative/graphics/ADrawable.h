#pragma once

#include "jucevelmoralib/src/declarative/graphics/FilledDrawable.h"
#include "jucevelmoralib/src/declarative/graphics/StrokeDrawable.h"
#include "jucevelmoralib/src/declarative/graphics/TextDrawable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

// The whole look of a rectangular widget: a background fill, a text, a border and a foreground
// fill, painted in that order, with selectable border sides, selectively rounded corners and an
// inset of the fills (the border offset). It owns its four parts and hands them its rectangle,
// parent, context and repaint handler; a part's parent is the parent's part of the same role. Its
// attribute map is "drawable".
class ADrawable : public InheritingDrawable<ADrawable>
{
public:
    // Rectangle sides: top 1, bottom 2, left 4, right 8. As rounded corners, a corner is rounded when
    // either of its two sides is in the set.
    using Sides = uint32_t;
    static constexpr Sides kTop = 1;
    static constexpr Sides kBottom = 2;
    static constexpr Sides kLeft = 4;
    static constexpr Sides kRight = 8;
    static constexpr Sides kAllSides = 15;

    ADrawable();
    explicit ADrawable(std::string inTitle);
    ADrawable(const ADrawable& inOther);
    ADrawable& operator=(const ADrawable&) = delete;
    ~ADrawable() override;

    const AttributesMap& GetAttributesMap() const override;
    void Paint(juce::Graphics& ioGraphics) const override;
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared,
                     const std::string& inPrefix, bool inReadBounds) override;
    void SetReferenceBounds(juce::Rectangle<float> inBounds) override;
    void SetBounds(juce::Rectangle<float> inBounds) override;
    void SetParent(IDrawable* inParent) override;
    void SetContext(VelmoraContext* inContext) override;
    void SetRepaintHandler(RepaintHandler* inHandler) override;
    // Also sets it on the four parts.
    void SetStateValue(int32_t inValue) override;

    // The fill shape: the pixel rectangle (or the given one) inset by the border offset, with the
    // rounded corners; with a drawn border, the radius follows the border's inner edge.
    virtual DrawableShape GetShape() const;
    // The fill shape shrunk by the border's thickness when the border is switched on.
    virtual DrawableShape GetContentShape() const;
    virtual void SetText(std::string_view inText);
    // The text as stored (no letter case applied).
    virtual const std::string& GetText() const;
    virtual void SetTextColour(juce::Colour inColour);
    // Sets the text part's font (when it differs) and, with inSetSize, its size from the font's
    // height in points.
    virtual void SetFont(const juce::Font& inFont, bool inSetSize);

    DrawableShape CreateShapePath(std::optional<juce::Rectangle<float>> inArea = std::nullopt) const;
    // The border outline: a rounded or plain rectangle for all four sides, else the drawn sides as an
    // open path, each inset by half the thickness so that the stroke stays inside the area.
    DrawableShape BuildBorderPath(std::optional<float> inThickness = std::nullopt,
                                  std::optional<juce::Rectangle<float>> inArea = std::nullopt) const;
    void PaintText(juce::Graphics& ioGraphics) const;
    void PaintStroke(juce::Graphics& ioGraphics) const;
    // Fills the fill shape with a colour (left set on the graphics); nothing for a transparent one.
    void FillWithColour(juce::Graphics& ioGraphics, juce::Colour inColour) const;
    // Strokes the border outline with a colour and a thickness in pixels, otherwise as the border.
    void StrokeOutline(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Rectangle<float> inArea,
                       float inThickness) const;

    bool HasBorder() const { return Effective(&ADrawable::mBorderSwitch, false); }
    void SetBorder(bool inOn) { Store(&ADrawable::mBorderSwitch, inOn); }
    Sides GetBorderSides() const { return Effective(&ADrawable::mBorderSides, kAllSides); }
    void SetBorderSides(Sides inSides) { Store(&ADrawable::mBorderSides, inSides); }
    Sides GetRoundedCorners() const { return Effective(&ADrawable::mRoundedCorners, Sides{0}); }
    void SetRoundedCorners(Sides inCorners) { Store(&ADrawable::mRoundedCorners, inCorners); }
    // In pixels.
    float GetRoundedCornersSize() const { return EffectiveScaled(&ADrawable::mCornerSize, 0.0f); }
    void SetRoundedCornersSize(float inPixels) { StoreScaled(&ADrawable::mCornerSize, inPixels); }
    float GetBorderOffset() const { return EffectiveScaled(&ADrawable::mBorderOffset, 0.0f); }
    void SetBorderOffset(float inPixels) { StoreScaled(&ADrawable::mBorderOffset, inPixels); }
    bool IsTextDisplayed() const { return Effective(&ADrawable::mTextDisplay, true); }
    void SetTextDisplayed(bool inOn) { Store(&ADrawable::mTextDisplay, inOn); }

    juce::Colour GetTextColour() const { return mText.GetColour(); }
    bool IsEllipsized() const { return mText.IsEllipsized(); }
    void SetEllipsized(bool inOn) { mText.SetEllipsized(inOn); }
    // The text rectangle in pixels, in the drawable's coordinates; the setters store it relative to
    // the drawable when its size is known, request no repaint, and keep widths and heights >= 0.
    float GetTextX() const { return mText.GetPixelBounds().getX(); }
    float GetTextY() const { return mText.GetPixelBounds().getY(); }
    float GetTextWidth() const { return mText.GetPixelBounds().getWidth(); }
    float GetTextHeight() const { return mText.GetPixelBounds().getHeight(); }
    void SetTextX(float inX);
    void SetTextY(float inY);
    void SetTextWidth(float inWidth);
    void SetTextHeight(float inHeight);
    float GetFontSize() const { return mText.GetFontSize(); }
    void SetFontSize(float inPixels) { mText.SetFontSize(inPixels); }
    // The registry's name of the effective font.
    std::string GetFontName() const;
    void SetBackgroundColour(juce::Colour inColour) { mBackground.SetColour(inColour); }

    FilledDrawable& GetBackground() noexcept { return mBackground; }
    const FilledDrawable& GetBackground() const noexcept { return mBackground; }
    StrokeDrawable& GetBorderPart() noexcept { return mBorder; }
    const StrokeDrawable& GetBorderPart() const noexcept { return mBorder; }
    TextDrawable& GetTextPart() noexcept { return mText; }
    const TextDrawable& GetTextPart() const noexcept { return mText; }
    FilledDrawable& GetForeground() noexcept { return mForeground; }
    const FilledDrawable& GetForeground() const noexcept { return mForeground; }

private:
    // The border's stroke thickness when the border is drawn (switched on, some side, visible), else 0.
    float DrawnBorderThickness() const;

    FilledDrawable mBackground;
    StrokeDrawable mBorder;
    TextDrawable mText;
    FilledDrawable mForeground;
    std::optional<float> mCornerSize;
    std::optional<Sides> mRoundedCorners;
    std::optional<bool> mBorderSwitch;
    std::optional<bool> mTextDisplay;
    std::optional<float> mBorderOffset;
    std::optional<Sides> mBorderSides;
};

// Sides or corners from their GUI text: a number (1: all, any other non-zero: none, 0: none), or at
// most inMaxLetters of a (all), t, b, l, r in any case and order. Failures throw Velmora::CException
// naming the drawable and the whole value.
ADrawable::Sides GetSidesFromAttribute(const std::string& inValue, const std::string& inDrawableName,
                                       size_t inMaxLetters);

} // namespace Velmora::JuceVelmoraLib
