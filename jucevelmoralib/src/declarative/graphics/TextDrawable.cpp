#include "jucevelmoralib/src/declarative/graphics/TextDrawable.h"

#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableXml.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

namespace Velmora::JuceVelmoraLib {

namespace {

// Degrees to radians as the description's rotations have always been read (slightly above pi/180).
constexpr float kDegreesToRadians = 0.017453294f;
// The fitted layout shrinks its font in these steps while it has too many lines, down to this height.
constexpr float kFittedShrinkStep = 0.1f;
constexpr float kFittedSmallestHeight = 8.0f;
// The glow's alpha is this fraction of the text's.
constexpr double kGlowAlphaRatio = 0.1;

[[noreturn]] void ThrowFromReader(const std::string& inText, int inLine)
{
    throw CException(inText, "InitFromXML", inLine);
}

int CountLines(const juce::GlyphArrangement& inGlyphs)
{
    std::set<int> tops;
    for (const juce::PositionedGlyph& glyph : inGlyphs)
        tops.insert(static_cast<int>(glyph.getTop()));
    return static_cast<int>(tops.size());
}

// Cuts a multiline layout whose lines run below the rectangle, ending it with "...".
void CutOverflowWithEllipsis(juce::GlyphArrangement& ioGlyphs, const juce::Font& inFont, juce::Rectangle<float> inArea)
{
    const int count = ioGlyphs.getNumGlyphs();
    if (count == 0)
        return;
    const juce::PositionedGlyph& first = ioGlyphs.getGlyph(0);
    const float bottomLimit = first.getBaselineY() + inArea.getHeight() - (first.getBaselineY() - first.getTop());
    int firstOut = -1;
    for (int i = 0; i < count; ++i)
    {
        if (ioGlyphs.getGlyph(i).getBottom() > bottomLimit)
        {
            firstOut = i;
            break;
        }
    }
    if (firstOut <= 0)
        return;

    const float dotsWidth = std::ceil(inFont.getStringWidthFloat("..."));
    const float limitX = inArea.getRight() - dotsWidth;
    int cut = -1;
    if (ioGlyphs.getGlyph(firstOut - 1).getRight() < limitX)
    {
        cut = firstOut - 1;
    }
    else
    {
        for (int i = firstOut - 1; i >= 0; --i)
        {
            const juce::PositionedGlyph& glyph = ioGlyphs.getGlyph(i);
            if (glyph.isWhitespace() && glyph.getRight() < limitX)
            {
                cut = i - 1;
                break;
            }
        }
    }
    if (cut <= 0)
        return;
    const float dotsX = ioGlyphs.getGlyph(cut).getRight();
    const float baseline = ioGlyphs.getGlyph(cut).getBaselineY();
    ioGlyphs.removeRangeOfGlyphs(cut + 1, -1);
    ioGlyphs.addCurtailedLineOfText(inFont, "...", dotsX, baseline, 1.0e10f, false);
}

} // namespace

const AttributesMap& TextDrawable::GetAttributesMap() const
{
    static const AttributesMap sMap = []
    {
        using Self = TextDrawable;
        constexpr classic_function_tag kCallable;
        const auto get = [](auto inGetter)
        { return AttributesMap::WrapGetter(inGetter, member_function_pointer_tag{}); };
        const auto set = [](auto inSetter)
        { return AttributesMap::WrapSetter(inSetter, member_function_pointer_tag{}); };
        // A switch over a number kept by the part: true stores the switch's code, false stores 0.
        const auto switchOver = [&](AttributesMap& ioMap, std::string_view inName, int32_t (Self::*inGet)() const,
                                    void (Self::*inSet)(int32_t), int32_t inCode)
        {
            ioMap.Def(inName, AttributeType::Bool, false,
                      AttributesMap::WrapGetter<Self>(
                          [inGet, inCode](const Self& inText) { return (inText.*inGet)() == inCode; }, kCallable),
                      AttributesMap::WrapSetter<Self, bool>(
                          [inSet, inCode](Self& ioText, bool inOn) { (ioText.*inSet)(inOn ? inCode : 0); }, kCallable));
        };

        AttributesMap map("text-drawable");
        map.Def("text", AttributeType::String, "", get(&Self::GetStoredText), set(&Self::SetText))
            .Def("text-ellipsize", AttributeType::Bool, false, get(&Self::IsEllipsized), set(&Self::SetEllipsized))
            .Def("text-font", AttributeType::String, "<Sans-Serif>",
                 AttributesMap::WrapGetter<Self>([](const Self& inText) { return FontNameOf(inText.GetFont()); },
                                                 kCallable),
                 AttributesMap::WrapSetter<Self, std::string>(
                     [](Self& ioText, const std::string& inName) { ioText.SetFont(FontByName(inName)); }, kCallable))
            .Def("text-fontsize", AttributeType::Float, kDefaultFontSize, get(&Self::GetFontSize),
                 set(&Self::SetFontSize))
            .Def("text-color", AttributeType::Colour, juce::Colour(0x00FFFFFFu), get(&Self::GetColour),
                 set(&Self::SetColour))
            .Def("text-justify", AttributeType::Int, kDefaultJustification, get(&Self::GetJustification),
                 set(&Self::SetJustification), AttributesMap::WrapParser(&GetJustificationFromAttribute))
            .Def("text-rotate", AttributeType::Float, 0.0f, get(&Self::GetRotation), set(&Self::SetRotation))
            .Def("text-rotate-style", AttributeType::Unsigned, 0u, get(&Self::GetRotationStyle),
                 set(&Self::SetRotationStyle));
        switchOver(map, "text-multiline", &Self::GetLayoutMode, &Self::SetLayoutMode, kMultiline);
        switchOver(map, "text-fitted", &Self::GetLayoutMode, &Self::SetLayoutMode, kFitted);
        map.Def("text-fitted-max-lines", AttributeType::Int, kDefaultFittedMaxLines, get(&Self::GetFittedMaxLines),
                set(&Self::SetFittedMaxLines))
            .Def("text-fitted-max-amount", AttributeType::Float, 0.0f, get(&Self::GetFittedMinScale),
                 set(&Self::SetFittedMinScale))
            .Def("text-auto-reduce-fontsize", AttributeType::Bool, false, get(&Self::IsAutoReducing),
                 set(&Self::SetAutoReducing));
        switchOver(map, "text-uppercase", &Self::GetLetterCase, &Self::SetLetterCase, kUpperCase);
        switchOver(map, "text-lowercase", &Self::GetLetterCase, &Self::SetLetterCase, kLowerCase);
        switchOver(map, "text-titlecase", &Self::GetLetterCase, &Self::SetLetterCase, kTitleCase);
        map.Def("text-char-spacing", AttributeType::Float, 0.0f, get(&Self::GetCharacterSpacing),
                set(&Self::SetCharacterSpacing))
            .Def("text-glow", AttributeType::Bool, false, get(&Self::HasGlow), set(&Self::SetGlow))
            .Def("text-underline", AttributeType::Bool, false, get(&Self::IsUnderlined), set(&Self::SetUnderlined))
            .Def("text-flip-horizontally", AttributeType::Bool, false, get(&Self::IsFlippedHorizontally),
                 set(&Self::SetFlippedHorizontally));
        return map;
    }();
    return sMap;
}

void TextDrawable::InitFromXML(const XmlNode* inNode, const XmlNode* inStyle,
                               const DeclarativeUI::BasicShared& inShared, const std::string& inPrefix,
                               bool inReadBounds)
{
    using namespace DrawableXml;
    mText = ReadString("text", inPrefix, inNode, inStyle, inShared);
    mEllipsize = ReadBool("text-ellipsize", inPrefix, inNode, inStyle, inShared);
    if (const auto font = ReadString("text-font", inPrefix, inNode, inStyle, inShared); font && !font->empty())
        mFont = FontByName(*font);
    mFontSize = ReadFloat("text-fontsize", inPrefix, inNode, inStyle, inShared);
    mColour = ReadColour("text-color", inPrefix, inNode, inStyle, inShared);
    if (const auto justify = ReadString("text-justify", inPrefix, inNode, inStyle, inShared);
        justify && !justify->empty())
        mJustification = GetJustificationFromAttribute(*justify, {});
    mRotation.reset();
    if (const auto degrees = ReadFloat("text-rotate", inPrefix, inNode, inStyle, inShared))
        mRotation = *degrees * kDegreesToRadians;
    if (const auto style = ReadString("text-rotate-style", inPrefix, inNode, inStyle, inShared);
        style && !style->empty())
    {
        if (*style == "center")
            mRotationStyle = Rotation::Centre;
        else if (*style == "left")
            mRotationStyle = Rotation::Left;
        else
            ThrowFromReader("[TextDrawable] Invalid rotation type attribute: " + *style, __LINE__);
    }

    const auto multiline = ReadBool("text-multiline", inPrefix, inNode, inStyle, inShared);
    const auto fitted = ReadBool("text-fitted", inPrefix, inNode, inStyle, inShared);
    if (multiline.value_or(false) && fitted.value_or(false))
        ThrowFromReader("[TextDrawable] Attributes text-multiline and text-fitted are exclusive.", __LINE__);
    if (multiline || fitted)
        mLayoutMode = multiline.value_or(false) ? kMultiline : fitted.value_or(false) ? kFitted : kSingleLine;

    mFittedMaxLines = ReadInt("text-fitted-max-lines", inPrefix, inNode, inStyle, inShared);
    mFittedMinScale = ReadFloat("text-fitted-max-amount", inPrefix, inNode, inStyle, inShared);
    mAutoReduce = ReadBool("text-auto-reduce-fontsize", inPrefix, inNode, inStyle, inShared);

    const std::optional<bool> cases[] = {ReadBool("text-uppercase", inPrefix, inNode, inStyle, inShared),
                                         ReadBool("text-lowercase", inPrefix, inNode, inStyle, inShared),
                                         ReadBool("text-titlecase", inPrefix, inNode, inStyle, inShared)};
    const auto present = std::count_if(std::begin(cases), std::end(cases), [](const auto& c) { return c.has_value(); });
    const auto on = std::count_if(std::begin(cases), std::end(cases), [](const auto& c) { return c.value_or(false); });
    if (on > 1)
        ThrowFromReader("[TextDrawable] Attributes text-uppercase and text-lowercase and text-titlecase are exclusive.",
                        __LINE__);
    if (present > 0)
    {
        int32_t letterCase = kNoCase;
        for (int32_t i = 0; i < 3; ++i)
            if (cases[i].value_or(false))
                letterCase = kUpperCase + i;
        mLetterCase = letterCase;
    }

    mCharacterSpacing = ReadFloat("text-char-spacing", inPrefix, inNode, inStyle, inShared);
    mGlow = ReadBool("text-glow", inPrefix, inNode, inStyle, inShared);
    mUnderline = ReadBool("text-underline", inPrefix, inNode, inStyle, inShared);
    mFlip = ReadBool("text-flip-horizontally", inPrefix, inNode, inStyle, inShared);
    if (inReadBounds)
        SetBoundsFromAttributes(inNode, inStyle, inShared, inPrefix + "text-");
}

std::string TextDrawable::ApplyLetterCase(std::string inText, int32_t inCase)
{
    bool wordStart = true;
    for (char& c : inText)
    {
        const auto byte = static_cast<unsigned char>(c);
        switch (inCase)
        {
        case kUpperCase:
            c = static_cast<char>(std::toupper(byte));
            break;
        case kLowerCase:
            c = static_cast<char>(std::tolower(byte));
            break;
        case kTitleCase:
            if (std::isspace(byte))
                wordStart = true;
            else
            {
                c = static_cast<char>(wordStart ? std::toupper(byte) : std::tolower(byte));
                wordStart = false;
            }
            break;
        default:
            return inText;
        }
    }
    return inText;
}

const std::string& TextDrawable::GetStoredText() const
{
    static const std::string sEmpty;
    return Effective(&TextDrawable::mText, sEmpty);
}

std::string TextDrawable::GetText() const
{
    return ApplyLetterCase(GetStoredText(), GetLetterCase());
}

void TextDrawable::SetText(std::string_view inText)
{
    Store(&TextDrawable::mText, std::string(inText));
}

juce::Font TextDrawable::GetFont() const
{
    return Effective(&TextDrawable::mFont, juce::Font());
}

juce::Font TextDrawable::GetScaledFont() const
{
    juce::Font font = GetFont().withHeight(GetFontSize());
    if (const float spacing = GetCharacterSpacing(); spacing != 0.0f)
        font.setExtraKerningFactor(spacing);
    if (IsUnderlined())
        font.setUnderline(true);
    return font;
}

bool TextDrawable::IsInvisible() const
{
    return GetStoredText().empty() || !(GetFontSize() > 0.0f) || GetColour().getAlpha() == 0;
}

void TextDrawable::LayoutText(juce::GlyphArrangement& outGlyphs, const std::string& inText, bool inAllowEllipsis) const
{
    const juce::Rectangle<float> area = GetPixelBounds();
    const juce::Justification justification(GetJustification());
    const bool ellipsis = IsEllipsized() && inAllowEllipsis;
    // Whole UTF-8 only reaches the toolkit (text from descriptions and slots may not be).
    const juce::String text = DeclarativeUI::ToJuceText(ApplyLetterCase(inText, GetLetterCase()));
    juce::Font font = GetScaledFont();

    switch (GetLayoutMode())
    {
    case kSingleLine:
    {
        if (IsAutoReducing())
        {
            const float width = font.getStringWidthFloat(text);
            if (width > area.getWidth())
                font.setHeight(font.getHeight() * area.getWidth() / width);
        }
        outGlyphs.addCurtailedLineOfText(font, text, 0.0f, 0.0f, area.getWidth(), ellipsis);
        outGlyphs.justifyGlyphs(0, outGlyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(),
                                area.getHeight(), justification);
        break;
    }
    case kMultiline:
    {
        outGlyphs.addJustifiedText(font, text, area.getX(), 0.0f, area.getWidth(), justification);
        if (ellipsis)
            CutOverflowWithEllipsis(outGlyphs, font, area);
        const juce::Rectangle<float> box = outGlyphs.getBoundingBox(0, -1, true);
        float offset = area.getY() - box.getY();
        if (justification.testFlags(juce::Justification::bottom))
            offset += area.getHeight() - box.getHeight();
        else if (justification.testFlags(juce::Justification::verticallyCentred))
            offset += (area.getHeight() - box.getHeight()) / 2.0f;
        if (offset != 0.0f)
            outGlyphs.moveRangeOfGlyphs(0, -1, 0.0f, offset);
        break;
    }
    case kFitted:
    {
        const int maxLines = GetFittedMaxLines();
        const float minScale = GetFittedMinScale();
        const auto layOut = [&]
        {
            outGlyphs.addFittedText(font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                    justification, maxLines, minScale);
        };
        layOut();
        while (CountLines(outGlyphs) > maxLines && font.getHeight() > kFittedSmallestHeight)
        {
            outGlyphs.clear();
            font.setHeight(font.getHeight() - kFittedShrinkStep);
            layOut();
        }
        break;
    }
    default:
        break;
    }
}

juce::Rectangle<float> TextDrawable::GetTextBounds(const std::string& inText, bool inAllowEllipsis) const
{
    if (inText.empty())
        return {};
    juce::GlyphArrangement glyphs;
    LayoutText(glyphs, inText, inAllowEllipsis);
    return glyphs.getBoundingBox(0, -1, true);
}

void TextDrawable::Paint(juce::Graphics& ioGraphics) const
{
    if (IsInvisible())
        return;
    const juce::Graphics::ScopedSaveState saved(ioGraphics);
    const juce::Rectangle<float> area = GetPixelBounds();
    if (const float rotation = GetRotation(); rotation != 0.0f)
    {
        const juce::Point<float> pivot = GetRotationStyle() == Rotation::Left ? area.getTopLeft() : area.getCentre();
        ioGraphics.addTransform(juce::AffineTransform::rotation(rotation, pivot.x, pivot.y));
    }
    if (IsFlippedHorizontally())
        ioGraphics.addTransform(juce::AffineTransform(-1.0f, 0.0f, area.getWidth(), 0.0f, 1.0f, 0.0f));

    juce::GlyphArrangement glyphs;
    LayoutText(glyphs, GetStoredText(), true);
    const juce::Colour colour = GetColour();
    if (HasGlow())
    {
        const auto alpha = static_cast<juce::uint8>(std::min(255.0, std::round(colour.getAlpha() * kGlowAlphaRatio)));
        juce::Path outlines;
        glyphs.createPath(outlines);
        // The blur needs a radius of at least one pixel.
        juce::DropShadow(colour.withAlpha(alpha), std::max(1, static_cast<int>(area.getHeight()) / 2), {})
            .drawForPath(ioGraphics, outlines);
    }
    ioGraphics.setColour(colour);
    glyphs.draw(ioGraphics, juce::AffineTransform());
}

namespace {

[[noreturn]] void ThrowJustification(const std::string& inReason, const std::string& inValue,
                                     const std::string& inDrawableName, int inLine)
{
    throw CException(inReason + "for drawable " + inDrawableName + ": \"" + inValue + "\".",
                     "GetJustificationFromAttribute", inLine);
}

} // namespace

std::string FontNameOf(const juce::Font& inFont)
{
    return CSingleton<AFont>::GetInstance().GetRegisteredName(inFont.getTypefaceName().toStdString());
}

juce::Font FontByName(const std::string& inName)
{
    return CSingleton<AFont>::GetInstance().GetFont(inName);
}

int32_t GetJustificationFromAttribute(const std::string& inValue, const std::string& inDrawableName)
{
    const auto fail = [&](const std::string& inReason, int inLine)
    { ThrowJustification(inReason, inValue, inDrawableName, inLine); };
    // A leading number (C's prefixes: "0x24") is the justification's flags; any other text names them.
    if (const auto number = DrawableXml::ReadLeadingFlagNumber(inValue))
        return *number;
    if (inValue.empty() || inValue.size() > 2)
        fail("Bad justification type ", __LINE__);

    int32_t horizontal = 0;
    int32_t vertical = 0;
    for (const char c : inValue)
    {
        int32_t* direction = nullptr;
        int32_t flag = 0;
        switch (std::tolower(static_cast<unsigned char>(c)))
        {
        case 'l':
            direction = &horizontal;
            flag = juce::Justification::left;
            break;
        case 'r':
            direction = &horizontal;
            flag = juce::Justification::right;
            break;
        case 'j':
            direction = &horizontal;
            flag = juce::Justification::horizontallyJustified;
            break;
        case 't':
            direction = &vertical;
            flag = juce::Justification::top;
            break;
        case 'b':
            direction = &vertical;
            flag = juce::Justification::bottom;
            break;
        case 'c':
            continue;
        default:
            ThrowJustification("Unknown justification flag '" + std::string(1, c) + "' ", inValue, inDrawableName,
                               __LINE__);
        }
        if (*direction != 0)
            fail(direction == &horizontal ? "2 horizontal flags in justification type "
                                          : "2 vertical flags in justification type ",
                 __LINE__);
        *direction = flag;
    }
    return (horizontal != 0 ? horizontal : int32_t{juce::Justification::horizontallyCentred}) |
           (vertical != 0 ? vertical : int32_t{juce::Justification::verticallyCentred});
}

} // namespace Velmora::JuceVelmoraLib
