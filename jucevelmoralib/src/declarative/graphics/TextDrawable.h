#pragma once

#include "jucevelmoralib/src/declarative/graphics/IDrawable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

// The text part of a composite drawable: text, font and size, colour, justification, rotation,
// layout (single line, multiline or fitted), letter case, glow, underline, horizontal flip and
// character spacing, each inherited along text parts. Widgets also use it to measure texts. Its
// attribute map is "text-drawable".
class TextDrawable : public InheritingDrawable<TextDrawable>
{
public:
    enum class Rotation : uint32_t
    {
        Centre = 0, // about the centre of the text rectangle
        Left = 1,   // about its top-left corner
    };
    enum LayoutMode : int32_t
    {
        kSingleLine = 0,
        kMultiline = 1,
        kFitted = 2,
    };
    enum LetterCase : int32_t
    {
        kNoCase = 0,
        kUpperCase = 1,
        kLowerCase = 2,
        kTitleCase = 3,
    };

    static constexpr float kDefaultFontSize = 14.0f;
    static constexpr int32_t kDefaultJustification = 36; // centred both ways
    static constexpr int32_t kDefaultFittedMaxLines = 1000;

    using InheritingDrawable::InheritingDrawable;

    const AttributesMap& GetAttributesMap() const override;
    void Paint(juce::Graphics& ioGraphics) const override;
    // The text attributes with the prefix ("text", "text-font", "text-justify" ...), then, when
    // asked, the text rectangle from prefix + "text-x", "text-y", "text-w", "text-h". Font,
    // justification, rotation style, layout mode and letter case change only when given.
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared,
                     const std::string& inPrefix, bool inReadBounds) override;

    // The effective text with the letter case applied (byte by byte).
    std::string GetText() const;
    // The effective text as stored.
    const std::string& GetStoredText() const;
    void SetText(std::string_view inText);
    // The effective font at the effective size times the scale, with spacing and underline.
    juce::Font GetScaledFont() const;
    // Lays the text out in the part's pixel rectangle as the layout mode says.
    void LayoutText(juce::GlyphArrangement& outGlyphs, const std::string& inText, bool inAllowEllipsis) const;
    // The box of all glyphs of the laid-out text (whitespace included); empty for an empty text.
    juce::Rectangle<float> GetTextBounds(const std::string& inText, bool inAllowEllipsis) const;
    // Empty text, no positive font height, or a transparent colour.
    bool IsInvisible() const;

    bool IsEllipsized() const { return Effective(&TextDrawable::mEllipsize, false); }
    void SetEllipsized(bool inValue) { Store(&TextDrawable::mEllipsize, inValue); }
    juce::Font GetFont() const;
    void SetFont(const juce::Font& inFont) { Store(&TextDrawable::mFont, inFont); }
    bool HasOwnFont() const noexcept { return mFont.has_value(); }
    // In pixels (the scale applied); 14 times the top's scale when no part sets it.
    float GetFontSize() const { return EffectiveScaled(&TextDrawable::mFontSize, kDefaultFontSize); }
    void SetFontSize(float inPixels) { StoreScaled(&TextDrawable::mFontSize, inPixels); }
    // In logical units, compared and stored as they are.
    void SetLogicalFontSize(float inSize) { Store(&TextDrawable::mFontSize, inSize); }
    bool HasOwnFontSize() const noexcept { return mFontSize.has_value(); }
    float GetOwnFontSize() const noexcept { return mFontSize.value_or(0.0f); }
    bool IsUnderlined() const { return Effective(&TextDrawable::mUnderline, false); }
    void SetUnderlined(bool inValue) { Store(&TextDrawable::mUnderline, inValue); }
    bool IsFlippedHorizontally() const { return Effective(&TextDrawable::mFlip, false); }
    void SetFlippedHorizontally(bool inValue) { Store(&TextDrawable::mFlip, inValue); }
    float GetCharacterSpacing() const { return Effective(&TextDrawable::mCharacterSpacing, 0.0f); }
    void SetCharacterSpacing(float inValue) { Store(&TextDrawable::mCharacterSpacing, inValue); }
    juce::Colour GetColour() const { return Effective(&TextDrawable::mColour, juce::Colour()); }
    void SetColour(juce::Colour inColour) { Store(&TextDrawable::mColour, inColour); }
    bool HasGlow() const { return Effective(&TextDrawable::mGlow, false); }
    void SetGlow(bool inValue) { Store(&TextDrawable::mGlow, inValue); }
    int32_t GetJustification() const { return Effective(&TextDrawable::mJustification, kDefaultJustification); }
    void SetJustification(int32_t inFlags) { Store(&TextDrawable::mJustification, inFlags); }
    int32_t GetLetterCase() const { return Effective(&TextDrawable::mLetterCase, int32_t{kNoCase}); }
    void SetLetterCase(int32_t inCase) { Store(&TextDrawable::mLetterCase, inCase); }
    float GetRotation() const { return Effective(&TextDrawable::mRotation, 0.0f); }
    void SetRotation(float inRadians) { Store(&TextDrawable::mRotation, inRadians); }
    Rotation GetRotationStyle() const { return Effective(&TextDrawable::mRotationStyle, Rotation::Centre); }
    void SetRotationStyle(Rotation inStyle) { Store(&TextDrawable::mRotationStyle, inStyle); }
    int32_t GetLayoutMode() const { return Effective(&TextDrawable::mLayoutMode, int32_t{kSingleLine}); }
    void SetLayoutMode(int32_t inMode) { Store(&TextDrawable::mLayoutMode, inMode); }
    int32_t GetFittedMaxLines() const { return Effective(&TextDrawable::mFittedMaxLines, kDefaultFittedMaxLines); }
    void SetFittedMaxLines(int32_t inLines) { Store(&TextDrawable::mFittedMaxLines, inLines); }
    float GetFittedMinScale() const { return Effective(&TextDrawable::mFittedMinScale, 0.0f); }
    void SetFittedMinScale(float inScale) { Store(&TextDrawable::mFittedMinScale, inScale); }
    bool IsAutoReducing() const { return Effective(&TextDrawable::mAutoReduce, false); }
    void SetAutoReducing(bool inValue) { Store(&TextDrawable::mAutoReduce, inValue); }

    // The text with a letter case applied byte by byte (the C library's toupper and tolower; a byte
    // that isspace starts a new word of title case).
    static std::string ApplyLetterCase(std::string inText, int32_t inCase);

private:
    std::optional<std::string> mText;
    std::optional<bool> mEllipsize;
    std::optional<juce::Font> mFont;
    std::optional<float> mFontSize;
    std::optional<bool> mUnderline;
    std::optional<bool> mFlip;
    std::optional<float> mCharacterSpacing;
    std::optional<juce::Colour> mColour;
    std::optional<bool> mGlow;
    std::optional<int32_t> mJustification;
    std::optional<int32_t> mLetterCase;
    std::optional<float> mRotation;
    std::optional<Rotation> mRotationStyle;
    std::optional<int32_t> mLayoutMode;
    std::optional<int32_t> mFittedMaxLines;
    std::optional<float> mFittedMinScale;
    std::optional<bool> mAutoReduce;
};

// The name a font is known by in the font registry (else its typeface name), and the registry's font
// of a name.
std::string FontNameOf(const juce::Font& inFont);
juce::Font FontByName(const std::string& inName);

// Justification flags from their GUI text: a number (decimal, 0x hexadecimal, 0 octal), or one or two
// of the letters l, r, j (horizontal), t, b (vertical), c (centred), missing directions centred.
// Failures throw Velmora::CException naming the drawable and the whole value.
int32_t GetJustificationFromAttribute(const std::string& inValue, const std::string& inDrawableName);

} // namespace Velmora::JuceVelmoraLib
