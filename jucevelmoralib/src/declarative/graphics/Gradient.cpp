#include "jucevelmoralib/src/declarative/graphics/Gradient.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/CException.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/graphics/Gradient.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kStopsAttribute = "gradient-color";
constexpr std::string_view kDirectionAttribute = "gradient-direction";
constexpr std::string_view kSizeAttribute = "gradient-size";
constexpr std::string_view kTypeAttribute = "gradient-type";
constexpr std::string_view kMirrorAttribute = "mirror-gradient";
constexpr std::string_view kRadialAttribute = "radial-gradient";

// The angular sweep is rendered at most this many pixels large; beyond, at a coarser resolution.
constexpr double kMaxSweepPixels = 4096.0 * 4096.0;

// Fixed lines: the messages name them whatever the layout of this file.
constexpr int kUnknownTypeLine = 230;
constexpr int kDirectionLine = 168;
constexpr int kStopSyntaxLine = 191;
constexpr int kStopsMalformedLine = 200;

[[noreturn]] void ThrowAt(std::string inText, int inLine)
{
    throw CException(std::move(inText), VELMORA_LOCATION, inLine);
}

std::string Prefixed(const std::string& inPrefix, std::string_view inName)
{
    return inPrefix + std::string(inName);
}

// Six decimals in the classic notation: the host may have changed the C locale, whose decimal comma
// would break the comma-joined direction text.
std::string FixedSixDecimals(double inValue)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue, std::chars_format::fixed, 6);
    return {buffer, static_cast<size_t>(result.ptr - buffer)};
}

float EvaluateFloat(std::string_view inText, const DoubleConstantTable& inConstants)
{
    return static_cast<float>(ArithmeticExpression::Evaluate(inText, inConstants));
}

const DoubleConstantTable& NoConstants()
{
    static const DoubleConstantTable sNone;
    return sNone;
}

juce::Colour ParseStopColour(std::string_view inText, const DeclarativeUI::BasicShared* inShared)
{
    return inShared != nullptr ? AColour::ParseColour(*inShared, inText) : AColour::ParseColourOrThrow(inText);
}

void AddClamped(juce::ColourGradient& ioGradient, double inPosition, juce::Colour inColour)
{
    // The toolkit expects positions within the gradient; stored stops may lie outside.
    ioGradient.addColour(std::isnan(inPosition) ? 0.0 : std::clamp(inPosition, 0.0, 1.0), inColour);
}

// The clockwise angle of a point around the centre, 0 pointing up (y grows downwards).
double SweepAngle(juce::Point<double> inCentre, juce::Point<double> inPoint)
{
    return std::atan2(inPoint.x - inCentre.x, inCentre.y - inPoint.y);
}

void SetAngularFill(juce::Graphics& ioGraphics, const juce::ColourGradient& inGradient, juce::Rectangle<float> inCover)
{
    const juce::Rectangle<int> cover =
        inCover.getSmallestIntegerContainer().getIntersection(ioGraphics.getClipBounds());
    if (cover.isEmpty())
        return;
    double scale = std::max(1.0f, ioGraphics.getInternalContext().getPhysicalPixelScaleFactor());
    const double pixels = static_cast<double>(cover.getWidth()) * cover.getHeight() * scale * scale;
    if (pixels > kMaxSweepPixels)
        scale *= std::sqrt(kMaxSweepPixels / pixels);
    const int width = std::max(1, static_cast<int>(std::ceil(cover.getWidth() * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(cover.getHeight() * scale)));

    // Colours by position, looked up rather than interpolated per pixel.
    constexpr int kEntries = 1024;
    std::array<juce::Colour, kEntries> table;
    for (int i = 0; i < kEntries; ++i)
        table[static_cast<size_t>(i)] = inGradient.getColourAtPosition(i / double(kEntries - 1));

    const juce::Point<double> centre = inGradient.point1.toDouble();
    const double startAngle = SweepAngle(centre, inGradient.point2.toDouble());
    constexpr double kTurn = 2.0 * juce::MathConstants<double>::pi;
    juce::Image sweep(juce::Image::ARGB, width, height, false);
    {
        juce::Image::BitmapData pixelsOut(sweep, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const juce::Point<double> point(cover.getX() + (x + 0.5) / scale, cover.getY() + (y + 0.5) / scale);
                const double position = std::fmod(SweepAngle(centre, point) - startAngle + 2.0 * kTurn, kTurn) / kTurn;
                const int index = std::clamp(static_cast<int>(std::lround(position * (kEntries - 1))), 0, kEntries - 1);
                pixelsOut.setPixelColour(x, y, table[static_cast<size_t>(index)]);
            }
        }
    }
    ioGraphics.setFillType(
        juce::FillType(sweep, juce::AffineTransform::scale(static_cast<float>(1.0 / scale))
                                  .translated(static_cast<float>(cover.getX()), static_cast<float>(cover.getY()))));
}

} // namespace

void Gradient::InitFromXML(const XmlNode* inNode, const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared,
                           const std::string& inDrawableName, const std::string& inPrefix)
{
    const DoubleConstantTable& constants = inShared.GetDoubleConstants();
    mStops = ParseColours(
        XMLUtils::GetStringAttribute(inShared, Prefixed(inPrefix, kStopsAttribute), inNode, inStyle, {}), &inShared);
    mSize = XMLUtils::GetFloatAttribute(Prefixed(inPrefix, kSizeAttribute), inNode, inStyle, 1.0f, constants,
                                        XMLUtils::kNoFloatMaximum);
    mMirrored = XMLUtils::GetAttribute<bool>(Prefixed(inPrefix, kMirrorAttribute), inNode, inStyle, false, constants);
    std::tie(mStart, mEnd) = ParseDirection(
        XMLUtils::GetStringAttribute(inShared, Prefixed(inPrefix, kDirectionAttribute), inNode, inStyle, "down"),
        inDrawableName);

    const std::string type =
        XMLUtils::GetStringAttribute(inShared, Prefixed(inPrefix, kTypeAttribute), inNode, inStyle, {});
    if (type == "linear")
        mType = Type::Linear;
    else if (type == "radial")
        mType = Type::Radial;
    else if (type == "angular")
        mType = Type::Angular;
    else if (type.empty())
        mType = XMLUtils::GetAttribute<bool>(Prefixed(inPrefix, kRadialAttribute), inNode, inStyle, false, constants)
                    ? Type::Radial
                    : Type::Linear;
    else
        ThrowAt("Unknown gradient-type value. Authorized values are: linear, radial & angular.", kUnknownTypeLine);
}

bool Gradient::HasXmlAttributes(const XmlNode* inNode, const XmlNode* inStyle, const std::string& inPrefix)
{
    for (const std::string_view name :
         {kStopsAttribute, kDirectionAttribute, kSizeAttribute, kTypeAttribute, kMirrorAttribute, kRadialAttribute})
    {
        if (XMLUtils::GetAttribute(Prefixed(inPrefix, name), inNode, inStyle) != nullptr)
            return true;
    }
    return false;
}

std::pair<juce::Point<float>, juce::Point<float>> Gradient::ParseDirection(std::string_view inText,
                                                                           const std::string& inDrawableName)
{
    if (inText == "up")
        return {{0.0f, 1.0f}, {0.0f, 0.0f}};
    if (inText == "down")
        return {{0.0f, 0.0f}, {0.0f, 1.0f}};
    if (inText == "left")
        return {{1.0f, 0.0f}, {0.0f, 0.0f}};
    if (inText == "right")
        return {{0.0f, 0.0f}, {1.0f, 0.0f}};
    const auto pieces = SplitStringView(inText, ",", SplitMode::AnyCharacter);
    if (pieces.size() != 4)
        ThrowAt("[Gradient] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component " + inDrawableName,
                kDirectionLine);
    return {{EvaluateFloat(pieces[0], NoConstants()), EvaluateFloat(pieces[1], NoConstants())},
            {EvaluateFloat(pieces[2], NoConstants()), EvaluateFloat(pieces[3], NoConstants())}};
}

std::vector<Gradient::Stop> Gradient::ParseColours(std::string_view inText, const DeclarativeUI::BasicShared* inShared)
{
    if (inText.empty())
        return {};
    if (inText.find(';') == std::string_view::npos)
        return {{1.0f, ParseStopColour(inText, inShared)}};

    const DoubleConstantTable& constants = inShared != nullptr ? inShared->GetDoubleConstants() : NoConstants();
    std::vector<Stop> stops;
    for (const std::string_view piece : SplitStringView(inText, ";", SplitMode::AnyCharacter))
    {
        const size_t comma = piece.find(',');
        if (comma == std::string_view::npos)
            ThrowAt("Bad syntax for gradient-color attribute. Expected \"rel_pos,color;rel_pos,color;...\"", kStopSyntaxLine);
        const float position = EvaluateFloat(piece.substr(0, comma), constants);
        stops.push_back({position, ParseStopColour(piece.substr(comma + 1), inShared)});
    }
    if (stops.size() < 2 || stops.front().mPosition != 0.0f || stops.back().mPosition != 1.0f)
        ThrowAt("gradient-color attribute malformed. You must define at least 2 positions & colors. First "
                "position must be 0.0 and last one must be 1.0.",
                kStopsMalformedLine);
    return stops;
}

std::string Gradient::FormatColours(const std::vector<Stop>& inStops)
{
    if (inStops.size() == 1)
        return inStops.front().mColour.toDisplayString(true).toStdString();
    std::string text;
    for (const Stop& stop : inStops)
    {
        if (!text.empty())
            text += ';';
        text += FixedSixDecimals(stop.mPosition) + "," + stop.mColour.toDisplayString(true).toStdString();
    }
    return text;
}

std::string Gradient::FormatDirection() const
{
    return FixedSixDecimals(mStart.x) + "," + FixedSixDecimals(mStart.y) + "," + FixedSixDecimals(mEnd.x) + "," +
           FixedSixDecimals(mEnd.y);
}

bool Gradient::operator!=(const Gradient& inOther) const
{
    if (mStart != inOther.mStart || mEnd != inOther.mEnd || mSize != inOther.mSize || mMirrored != inOther.mMirrored ||
        mType != inOther.mType)
        return true;
    const bool single = mStops.size() == 1;
    if (single != (inOther.mStops.size() == 1))
        return true;
    if (single)
        return mStops.front().mColour != inOther.mStops.front().mColour;
    return mStops != inOther.mStops;
}

juce::ColourGradient Gradient::ToColourGradient(const Gradient& inGradient, juce::Rectangle<float> inArea,
                                                juce::Colour inBaseColour)
{
    std::vector<Stop> colours;
    if (inGradient.mStops.empty())
    {
        float hue = 0.0f;
        float saturation = 0.0f;
        float brightness = 0.0f;
        inBaseColour.getHSB(hue, saturation, brightness);
        const juce::uint8 alpha = inBaseColour.getAlpha();
        colours.push_back({0.0f, juce::Colour(hue, saturation, std::min(1.0f, brightness * 0.9f), alpha)});
        colours.push_back({1.0f, juce::Colour(hue, saturation, std::min(1.0f, brightness * 1.1f), alpha)});
    }
    else if (inGradient.mStops.size() == 1)
    {
        colours.push_back({0.0f, inBaseColour});
        colours.push_back({1.0f, inGradient.mStops.front().mColour});
    }
    else
    {
        colours = inGradient.mStops;
    }

    const juce::Point<float> origin = inArea.getPosition();
    const juce::Point<float> size(inArea.getWidth(), inArea.getHeight());
    const juce::Point<float> p1 = origin + inGradient.mStart * size;
    const juce::Point<float> p2 = origin + inGradient.mEnd * size;

    juce::ColourGradient result;
    result.isRadial = inGradient.mType == Type::Radial;
    result.point2 = p2;
    if (!inGradient.mMirrored)
    {
        result.point1 = p2 + (p1 - p2) * inGradient.mSize;
        for (const Stop& stop : colours)
            AddClamped(result, stop.mPosition, stop.mColour);
    }
    else
    {
        result.point1 = p1 * 2.0f - p2;
        const double half = inGradient.mSize / 2.0;
        for (auto stop = colours.rbegin(); stop != colours.rend(); ++stop)
        {
            const double distance = half * (1.0 - stop->mPosition);
            AddClamped(result, distance, stop->mColour);
            AddClamped(result, 1.0 - distance, stop->mColour);
        }
    }
    return result;
}

void Gradient::SetFill(juce::Graphics& ioGraphics, juce::Rectangle<float> inArea, juce::Colour inBaseColour,
                       juce::Rectangle<float> inCover) const
{
    const juce::ColourGradient gradient = ToColourGradient(*this, inArea, inBaseColour);
    if (mType == Type::Angular)
        SetAngularFill(ioGraphics, gradient, inCover);
    else
        ioGraphics.setGradientFill(gradient);
}

} // namespace Velmora::JuceVelmoraLib
