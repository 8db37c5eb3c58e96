#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableXml.h"

#include "basictools/CException.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Velmora::JuceVelmoraLib {

namespace {

// The corners rounded by a sides set: each by either of its two sides.
constexpr ADrawable::Sides kTopLeft = ADrawable::kTop | ADrawable::kLeft;
constexpr ADrawable::Sides kTopRight = ADrawable::kTop | ADrawable::kRight;
constexpr ADrawable::Sides kBottomLeft = ADrawable::kBottom | ADrawable::kLeft;
constexpr ADrawable::Sides kBottomRight = ADrawable::kBottom | ADrawable::kRight;

// Rounded corners draw their curves this far along the radius (a quarter circle's control points).
constexpr float kCurveControl = 0.45f;
constexpr size_t kMaxCornerLetters = 2;
constexpr size_t kMaxBorderSideLetters = 3;

bool Rounds(ADrawable::Sides inCorners, ADrawable::Sides inCorner)
{
    return (inCorners & inCorner) != 0;
}

void AddRoundedRectangle(juce::Path& ioPath, juce::Rectangle<float> inArea, float inRadius, ADrawable::Sides inCorners)
{
    ioPath.addRoundedRectangle(inArea.getX(), inArea.getY(), inArea.getWidth(), inArea.getHeight(), inRadius, inRadius,
                               Rounds(inCorners, kTopLeft), Rounds(inCorners, kTopRight),
                               Rounds(inCorners, kBottomLeft), Rounds(inCorners, kBottomRight));
}

DrawableShape PathShape(juce::Path inPath, juce::Rectangle<float> inArea)
{
    DrawableShape shape;
    shape.mKind = DrawableShape::Kind::Path;
    shape.mArea = inArea.getWidth() > 0.0f && inArea.getHeight() > 0.0f ? inArea : inPath.getBounds();
    shape.mPath = std::move(inPath);
    return shape;
}

// Fixed lines: the messages name them whatever the layout of this file.
constexpr int kBadCornerFlagLine = 807;
constexpr int kUnknownCornerFlagLine = 829;

[[noreturn]] void ThrowSides(const std::string& inReason, const std::string& inValue, const std::string& inDrawableName,
                             int inLine)
{
    throw CException(inReason + "for drawable " + inDrawableName + ": \"" + inValue + "\".", "GetSidesFromAttribute",
                     inLine);
}

} // namespace

ADrawable::ADrawable() = default;
ADrawable::ADrawable(std::string inTitle) : InheritingDrawable(std::move(inTitle)) {}
ADrawable::ADrawable(const ADrawable& inOther) = default;
ADrawable::~ADrawable() = default;

const AttributesMap& ADrawable::GetAttributesMap() const
{
    static const AttributesMap sMap = []
    {
        using Self = ADrawable;
        constexpr classic_function_tag kCallable;
        const auto get = [](auto inGetter)
        { return AttributesMap::WrapGetter(inGetter, member_function_pointer_tag{}); };
        const auto set = [](auto inSetter)
        { return AttributesMap::WrapSetter(inSetter, member_function_pointer_tag{}); };
        // An entry reading and writing a property of the text part.
        const auto onText = [&]<class V>(auto inGet, void (TextDrawable::*inSet)(V))
        {
            return std::pair(AttributesMap::WrapGetter<Self>(
                                 [inGet](const Self& inDrawable) { return (inDrawable.mText.*inGet)(); }, kCallable),
                             AttributesMap::WrapSetter<Self, V>([inSet](Self& ioDrawable, V inValue)
                                                                { (ioDrawable.mText.*inSet)(inValue); },
                                                                kCallable));
        };
        const auto textEntry = [&](AttributesMap& ioMap, std::string_view inName, AttributeType inType,
                                   AttributeValue inDefault, auto inAccessors, AttributeDef::Parser inParser = {})
        {
            ioMap.Def(inName, inType, std::move(inDefault), std::move(inAccessors.first), std::move(inAccessors.second),
                      std::move(inParser));
        };

        AttributesMap map("drawable");
        map.DefSubMap("bg-", &Self::mBackground, FilledDrawable().GetAttributesMap())
            .DefSubMap("fg-", &Self::mForeground, FilledDrawable().GetAttributesMap())
            .DefSubMap("", &Self::mText, TextDrawable().GetAttributesMap())
            .DefSubMap("border-", &Self::mBorder, StrokeDrawable().GetAttributesMap());

        map.Def("title", AttributeType::String, "", get(&IDrawable::GetTitle), set(&IDrawable::SetTitle), {},
                AttributeFlags::NotCopied)
            .Def("border", AttributeType::Bool, false, get(&Self::HasBorder), set(&Self::SetBorder))
            .Def("border-style", AttributeType::Unsigned, kAllSides, get(&Self::GetBorderSides),
                 set(&Self::SetBorderSides))
            .Def("rounded-corners", AttributeType::Unsigned, Sides{0}, get(&Self::GetRoundedCorners),
                 set(&Self::SetRoundedCorners),
                 AttributesMap::WrapParser(
                     [](const std::string& inText, const std::string& inContext)
                     { return static_cast<int32_t>(GetSidesFromAttribute(inText, inContext, kMaxCornerLetters)); }))
            .Def("rounded-corners-size", AttributeType::Float, 0.0f, get(&Self::GetRoundedCornersSize),
                 set(&Self::SetRoundedCornersSize))
            .Def("border-offset", AttributeType::Float, 0.0f, get(&Self::GetBorderOffset), set(&Self::SetBorderOffset))
            .Def("text", AttributeType::String, "", get(&Self::GetText), set(&Self::SetText))
            .Def("ellipsize", AttributeType::Bool, false, get(&Self::IsEllipsized), set(&Self::SetEllipsized))
            .Def("text-x", AttributeType::Float, 0.0f, get(&Self::GetTextX), set(&Self::SetTextX))
            .Def("text-y", AttributeType::Float, 0.0f, get(&Self::GetTextY), set(&Self::SetTextY))
            .Def("text-w", AttributeType::Float, 0.0f, get(&Self::GetTextWidth), set(&Self::SetTextWidth))
            .Def("text-h", AttributeType::Float, 0.0f, get(&Self::GetTextHeight), set(&Self::SetTextHeight))
            .Def("text-color", AttributeType::Colour, juce::Colour(0xFF000000u), get(&Self::GetTextColour),
                 set(&Self::SetTextColour));
        textEntry(map, "text-justify", AttributeType::Int, TextDrawable::kDefaultJustification,
                  onText(&TextDrawable::GetJustification, &TextDrawable::SetJustification),
                  AttributesMap::WrapParser(&GetJustificationFromAttribute));
        map.Def("text-display", AttributeType::Bool, true, get(&Self::IsTextDisplayed), set(&Self::SetTextDisplayed));
        textEntry(map, "fitted-max-lines", AttributeType::Int, TextDrawable::kDefaultFittedMaxLines,
                  onText(&TextDrawable::GetFittedMaxLines, &TextDrawable::SetFittedMaxLines));
        textEntry(map, "fitted-horizontal-squeeze", AttributeType::Float, 0.0f,
                  onText(&TextDrawable::GetFittedMinScale, &TextDrawable::SetFittedMinScale));
        map.Def("fontsize", AttributeType::Float, TextDrawable::kDefaultFontSize, get(&Self::GetFontSize),
                set(&Self::SetFontSize))
            .Def("font", AttributeType::String, "<Sans-Serif>", get(&Self::GetFontName),
                 AttributesMap::WrapSetter<Self, std::string>([](Self& ioDrawable, const std::string& inName)
                                                              { ioDrawable.SetFont(FontByName(inName), false); },
                                                              kCallable));
        textEntry(map, "underline", AttributeType::Bool, false,
                  onText(&TextDrawable::IsUnderlined, &TextDrawable::SetUnderlined));
        map.Def("uppercase", AttributeType::Bool, false,
                AttributesMap::WrapGetter<Self>(
                    [](const Self& inDrawable) { return inDrawable.mText.GetLetterCase() == TextDrawable::kUpperCase; },
                    kCallable),
                AttributesMap::WrapSetter<Self, bool>(
                    [](Self& ioDrawable, bool inOn)
                    { ioDrawable.mText.SetLetterCase(inOn ? TextDrawable::kUpperCase : TextDrawable::kNoCase); },
                    kCallable));
        return map;
    }();
    return sMap;
}

void ADrawable::SetParent(IDrawable* inParent)
{
    ADrawable* parent = dynamic_cast<ADrawable*>(inParent);
    IDrawable::SetParent(parent);
    mBackground.SetParent(parent != nullptr ? &parent->mBackground : nullptr);
    mBorder.SetParent(parent != nullptr ? &parent->mBorder : nullptr);
    mText.SetParent(parent != nullptr ? &parent->mText : nullptr);
    mForeground.SetParent(parent != nullptr ? &parent->mForeground : nullptr);
}

void ADrawable::SetContext(VelmoraContext* inContext)
{
    IDrawable::SetContext(inContext);
    for (IDrawable* part : {static_cast<IDrawable*>(&mBackground), static_cast<IDrawable*>(&mBorder),
                            static_cast<IDrawable*>(&mText), static_cast<IDrawable*>(&mForeground)})
        part->SetContext(inContext);
}

void ADrawable::SetRepaintHandler(RepaintHandler* inHandler)
{
    IDrawable::SetRepaintHandler(inHandler);
    for (IDrawable* part : {static_cast<IDrawable*>(&mBackground), static_cast<IDrawable*>(&mBorder),
                            static_cast<IDrawable*>(&mText), static_cast<IDrawable*>(&mForeground)})
        part->SetRepaintHandler(inHandler);
}

void ADrawable::SetStateValue(int32_t inValue)
{
    IDrawable::SetStateValue(inValue);
    for (IDrawable* part : {static_cast<IDrawable*>(&mBackground), static_cast<IDrawable*>(&mBorder),
                            static_cast<IDrawable*>(&mText), static_cast<IDrawable*>(&mForeground)})
        part->SetStateValue(inValue);
}

void ADrawable::SetReferenceBounds(juce::Rectangle<float> inBounds)
{
    IDrawable::SetReferenceBounds(inBounds);
    const juce::Rectangle<float> pixels = GetPixelBounds();
    for (IDrawable* part : {static_cast<IDrawable*>(&mBackground), static_cast<IDrawable*>(&mBorder),
                            static_cast<IDrawable*>(&mText), static_cast<IDrawable*>(&mForeground)})
        part->SetReferenceBounds(pixels);
}

void ADrawable::SetBounds(juce::Rectangle<float> inBounds)
{
    IDrawable::SetBounds(inBounds);
    for (IDrawable* part : {static_cast<IDrawable*>(&mBackground), static_cast<IDrawable*>(&mBorder),
                            static_cast<IDrawable*>(&mText), static_cast<IDrawable*>(&mForeground)})
        part->SetReferenceBounds(inBounds);
}

float ADrawable::DrawnBorderThickness() const
{
    if (!HasBorder() || GetBorderSides() == 0 || mBorder.IsInvisible())
        return 0.0f;
    return mBorder.GetStrokeThickness();
}

DrawableShape ADrawable::CreateShapePath(std::optional<juce::Rectangle<float>> inArea) const
{
    const juce::Rectangle<float> area = inArea.value_or(GetPixelBounds());
    const float cornerSize = GetRoundedCornersSize();
    const Sides corners = GetRoundedCorners();
    const float offset = GetBorderOffset();
    const juce::Rectangle<float> inner(area.getX() + offset, area.getY() + offset,
                                       std::max(area.getWidth() - 2.0f * offset, 0.0f),
                                       std::max(area.getHeight() - 2.0f * offset, 0.0f));
    if (corners != 0 && cornerSize > 0.0f)
    {
        float radius = cornerSize;
        if (HasBorder() && GetBorderSides() != 0 && !mBorder.IsInvisible())
            radius = std::max(cornerSize - offset + mBorder.GetStrokeThickness(), 0.0f);
        juce::Path path;
        AddRoundedRectangle(path, inner, radius, corners);
        return PathShape(std::move(path), area);
    }
    DrawableShape shape;
    shape.mArea = inner;
    return shape;
}

DrawableShape ADrawable::BuildBorderPath(std::optional<float> inThickness,
                                         std::optional<juce::Rectangle<float>> inArea) const
{
    const juce::Rectangle<float> area = inArea.value_or(GetPixelBounds());
    const float cornerSize = GetRoundedCornersSize();
    const Sides corners = GetRoundedCorners();
    const float thickness = inThickness.has_value() ? *inThickness : mBorder.GetStrokeThickness();
    const float half = thickness / 2.0f;
    const float left = area.getX() + half;
    const float top = area.getY() + half;
    const float width = std::max(area.getWidth() - thickness, 0.0f);
    const float height = std::max(area.getHeight() - thickness, 0.0f);
    const float right = left + width;
    const float bottom = top + height;

    juce::Path path;
    const Sides sides = GetBorderSides();
    if (sides == kAllSides)
    {
        if (corners != 0)
            AddRoundedRectangle(path, {left, top, width, height}, cornerSize, corners);
        else
            path.addRectangle(left, top, width, height);
        return PathShape(std::move(path), area);
    }

    // The drawn sides, clockwise and open. A rounded corner shortens both its sides; its curve needs
    // both. At a square corner a side reaches the corner point when the other side is drawn, else
    // the area's edge.
    const bool drawTop = (sides & kTop) != 0;
    const bool drawRight = (sides & kRight) != 0;
    const bool drawBottom = (sides & kBottom) != 0;
    const bool drawLeft = (sides & kLeft) != 0;
    const bool roundTopLeft = Rounds(corners, kTopLeft);
    const bool roundTopRight = Rounds(corners, kTopRight);
    const bool roundBottomLeft = Rounds(corners, kBottomLeft);
    const bool roundBottomRight = Rounds(corners, kBottomRight);
    const float rx = std::min(width / 2.0f, cornerSize);
    const float ry = std::min(height / 2.0f, cornerSize);
    const float kx = kCurveControl * rx;
    const float ky = kCurveControl * ry;
    const auto end = [half](bool inRounded, float inRoundedAt, bool inOtherDrawn, float inCorner, float inOutward) {
        return inRounded ? inRoundedAt : inOtherDrawn ? inCorner : inCorner + inOutward * half;
    };

    if (drawTop)
    {
        path.startNewSubPath(end(roundTopLeft, left + rx, drawLeft, left, -1.0f), top);
        path.lineTo(end(roundTopRight, right - rx, drawRight, right, 1.0f), top);
        if (roundTopRight && drawRight)
            path.cubicTo(right - kx, top, right, top + ky, right, top + ry);
    }
    if (drawRight)
    {
        if (!drawTop)
            path.startNewSubPath(right, end(roundTopRight, top + ry, drawTop, top, -1.0f));
        path.lineTo(right, end(roundBottomRight, bottom - ry, drawBottom, bottom, 1.0f));
        if (roundBottomRight && drawBottom)
            path.cubicTo(right, bottom - ky, right - kx, bottom, right - rx, bottom);
    }
    if (drawBottom)
    {
        if (!drawRight)
            path.startNewSubPath(end(roundBottomRight, right - rx, drawRight, right, 1.0f), bottom);
        path.lineTo(end(roundBottomLeft, left + rx, drawLeft, left, -1.0f), bottom);
        if (roundBottomLeft && drawLeft)
            path.cubicTo(left + kx, bottom, left, bottom - ky, left, bottom - ry);
    }
    if (drawLeft)
    {
        if (!drawBottom)
            path.startNewSubPath(left, end(roundBottomLeft, bottom - ry, drawBottom, bottom, 1.0f));
        path.lineTo(left, end(roundTopLeft, top + ry, drawTop, top, -1.0f));
        if (roundTopLeft && drawTop)
            path.cubicTo(left, top + ky, left + kx, top, left + rx, top);
    }
    return PathShape(std::move(path), area);
}

DrawableShape ADrawable::GetShape() const
{
    return CreateShapePath();
}

DrawableShape ADrawable::GetContentShape() const
{
    const float thickness = HasBorder() ? mBorder.GetStrokeThickness() : 0.0f;
    DrawableShape shape = GetShape();
    if (thickness == 0.0f)
        return shape;
    if (shape.mKind != DrawableShape::Kind::Path)
    {
        const juce::Rectangle<float> area = shape.mArea;
        shape.mArea = {area.getX() + thickness, area.getY() + thickness,
                       std::max(area.getWidth() - 2.0f * thickness, 0.0f),
                       std::max(area.getHeight() - 2.0f * thickness, 0.0f)};
        shape.mPath.clear();
        return shape;
    }
    const juce::Rectangle<float> bounds = shape.mPath.getBounds();
    shape.mPath.applyTransform(
        juce::AffineTransform::scale(1.0f - 2.0f * thickness / std::max(bounds.getWidth(), 1.0f),
                                     1.0f - 2.0f * thickness / std::max(bounds.getHeight(), 1.0f))
            .translated(thickness, thickness));
    shape.mArea = shape.mPath.getBounds();
    return shape;
}

void ADrawable::Paint(juce::Graphics& ioGraphics) const
{
    mBackground.Fill(ioGraphics, CreateShapePath());
    PaintText(ioGraphics);
    PaintStroke(ioGraphics);
    mForeground.Fill(ioGraphics, CreateShapePath());
}

void ADrawable::PaintText(juce::Graphics& ioGraphics) const
{
    if (!IsTextDisplayed() || mText.IsInvisible())
        return;
    const juce::Point<float> offset = GetPixelBounds().getPosition();
    if (offset.isOrigin())
    {
        mText.Paint(ioGraphics);
        return;
    }
    const juce::Graphics::ScopedSaveState saved(ioGraphics);
    ioGraphics.addTransform(juce::AffineTransform::translation(offset));
    mText.Paint(ioGraphics);
}

void ADrawable::PaintStroke(juce::Graphics& ioGraphics) const
{
    if (DrawnBorderThickness() <= 0.0f)
        return;
    mBorder.Stroke(ioGraphics, BuildBorderPath());
}

void ADrawable::FillWithColour(juce::Graphics& ioGraphics, juce::Colour inColour) const
{
    if (inColour.getAlpha() == 0)
        return;
    const DrawableShape shape = CreateShapePath();
    ioGraphics.setColour(inColour);
    switch (shape.mKind)
    {
    case DrawableShape::Kind::Rectangle:
        ioGraphics.fillRect(shape.mArea);
        break;
    case DrawableShape::Kind::Ellipse:
        ioGraphics.fillEllipse(shape.mArea);
        break;
    case DrawableShape::Kind::Path:
        ioGraphics.fillPath(shape.mPath);
        break;
    }
}

void ADrawable::StrokeOutline(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Rectangle<float> inArea,
                              float inThickness) const
{
    StrokeDrawable outline;
    // The temporary part only reads its parent, the border, for what it inherits.
    outline.SetParent(const_cast<StrokeDrawable*>(&mBorder));
    outline.SetColour(inColour);
    outline.SetThickness(inThickness);
    const bool useArea = inArea.getWidth() > 0.0f && inArea.getHeight() > 0.0f;
    outline.Stroke(ioGraphics, BuildBorderPath(inThickness, useArea ? std::optional(inArea) : std::nullopt));
}

void ADrawable::SetText(std::string_view inText)
{
    mText.SetText(inText);
}

const std::string& ADrawable::GetText() const
{
    return mText.GetStoredText();
}

void ADrawable::SetTextColour(juce::Colour inColour)
{
    mText.SetColour(inColour);
}

void ADrawable::SetFont(const juce::Font& inFont, bool inSetSize)
{
    mText.SetFont(inFont);
    if (!inSetSize)
        return;
    const juce::Typeface::Ptr typeface = inFont.getTypefacePtr();
    const float points = inFont.getHeight() * (typeface != nullptr ? typeface->getHeightToPointsFactor() : 1.0f);
    mText.SetLogicalFontSize(points / mText.GetScale());
}

std::string ADrawable::GetFontName() const
{
    return FontNameOf(mText.GetScaledFont());
}

void ADrawable::SetTextX(float inX)
{
    mText.SetBounds(mText.GetPixelBounds().withX(inX));
}

void ADrawable::SetTextY(float inY)
{
    mText.SetBounds(mText.GetPixelBounds().withY(inY));
}

void ADrawable::SetTextWidth(float inWidth)
{
    mText.SetBounds(mText.GetPixelBounds().withWidth(std::max(inWidth, 0.0f)));
}

void ADrawable::SetTextHeight(float inHeight)
{
    mText.SetBounds(mText.GetPixelBounds().withHeight(std::max(inHeight, 0.0f)));
}

void ADrawable::InitFromXML(const XmlNode* inNode, const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared,
                            const std::string& inPrefix, bool inReadBounds)
{
    using namespace DrawableXml;
    const auto readPart = [&](IDrawable& ioPart, const std::string& inPartPrefix)
    {
        if (XMLUtils::HasAttributeStartingWith(inPartPrefix, inNode, inStyle))
            ioPart.InitFromXML(inNode, inStyle, inShared, inPartPrefix, false);
    };
    readPart(mBackground, inPrefix + "bg-");
    readPart(mBorder, inPrefix + "border-");
    if (XMLUtils::HasAttributeStartingWith(inPrefix + "text", inNode, inStyle))
        mText.InitFromXML(inNode, inStyle, inShared, inPrefix, true);
    readPart(mForeground, inPrefix + "fg-");

    if (const auto corners = ReadString("rounded-corners", inPrefix, inNode, inStyle, inShared);
        corners && !corners->empty())
        mRoundedCorners = GetSidesFromAttribute(*corners, GetTitle(), kMaxCornerLetters);
    mCornerSize = ReadFloat("rounded-corners-size", inPrefix, inNode, inStyle, inShared);
    // A corner size alone rounds every corner.
    if (mCornerSize.value_or(0.0f) > 0.0f && GetRoundedCorners() == 0)
        mRoundedCorners = kAllSides;
    mBorderOffset = ReadFloat("border-offset", inPrefix, inNode, inStyle, inShared);
    if (const auto sides = ReadString("border-style", inPrefix, inNode, inStyle, inShared); sides && !sides->empty())
        mBorderSides = GetSidesFromAttribute(*sides, GetTitle(), kMaxBorderSideLetters);
    mBorderSwitch = ReadBool("border", inPrefix, inNode, inStyle, inShared);
    // A thickness switches the border on unless this drawable itself says no.
    if (mBorder.GetThickness() > 0.0f && !mBorderSwitch.has_value() && !HasBorder())
        mBorderSwitch = true;
    mTextDisplay = ReadBool("text-display", inPrefix, inNode, inStyle, inShared);
    if (inReadBounds)
        SetBoundsFromAttributes(inNode, inStyle, inShared, inPrefix);
    if (!inPrefix.empty())
        return;

    // The normal look also takes these without a part prefix.
    if (Gradient::HasXmlAttributes(inNode, inStyle, {}))
    {
        Gradient gradient;
        gradient.InitFromXML(inNode, inStyle, inShared, GetTitle(), {});
        mBackground.SetGradient(std::move(gradient));
    }
    if (const auto font = ReadString("font", {}, inNode, inStyle, inShared); font && !font->empty())
        mText.SetFont(FontByName(*font));
    if (const auto size = ReadFloat("fontsize", {}, inNode, inStyle, inShared))
        mText.SetFontSize(*size);
    if (const auto ellipsize = ReadBool("ellipsize", {}, inNode, inStyle, inShared))
        mText.SetEllipsized(*ellipsize);
    if (mText.GetLayoutMode() == TextDrawable::kFitted)
    {
        if (const auto lines = ReadInt("fitted-max-lines", {}, inNode, inStyle, inShared))
            mText.SetFittedMaxLines(*lines);
        if (const auto squeeze = ReadFloat("fitted-horizontal-squeeze", {}, inNode, inStyle, inShared))
            mText.SetFittedMinScale(*squeeze);
    }
    if (const auto underline = ReadFloat("underline", {}, inNode, inStyle, inShared))
        mText.SetUnderlined(*underline != 0.0f);
    if (const auto uppercase = ReadFloat("uppercase", {}, inNode, inStyle, inShared))
        mText.SetLetterCase(*uppercase != 0.0f ? TextDrawable::kUpperCase : TextDrawable::kNoCase);
    if (const auto spacing = ReadFloat("text-spacing", {}, inNode, inStyle, inShared))
        mText.SetCharacterSpacing(*spacing);
}

ADrawable::Sides GetSidesFromAttribute(const std::string& inValue, const std::string& inDrawableName,
                                       size_t inMaxLetters)
{
    // A number (C's prefixes: "0x1" is 1) sets all sides when it is 1; any other text names sides.
    if (const auto number = DrawableXml::ReadLeadingFlagNumber(inValue))
        return *number == 1 ? ADrawable::kAllSides : 0;
    if (inValue.empty() || inValue.size() > inMaxLetters)
        ThrowSides("Bad corner flag ", inValue, inDrawableName, kBadCornerFlagLine);
    ADrawable::Sides sides = 0;
    for (const char c : inValue)
    {
        switch (std::tolower(static_cast<unsigned char>(c)))
        {
        case 'a':
            sides |= ADrawable::kAllSides;
            break;
        case 't':
            sides |= ADrawable::kTop;
            break;
        case 'b':
            sides |= ADrawable::kBottom;
            break;
        case 'l':
            sides |= ADrawable::kLeft;
            break;
        case 'r':
            sides |= ADrawable::kRight;
            break;
        default:
            ThrowSides("Unknown Corner flag '" + std::string(1, c) + "' ", inValue, inDrawableName,
                       kUnknownCornerFlagLine);
        }
    }
    return sides;
}

} // namespace Velmora::JuceVelmoraLib
