#include "jucevelmoralib/src/declarative/AColour.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/AColour.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kCategory = "gui";

// The lines the messages name: skins' authors know them, so they stay put when this file changes.
constexpr int kNotFoundLine = 64;
constexpr int kSetColourLine = 54;
constexpr int kMalformedLine = 100;
constexpr int kEmptyLine = 118;
constexpr int kBlendLine = 164;
constexpr int kOpacityLine = 173;
constexpr int kNotAConstantLine = 178;
constexpr int kNullAttributeLine = 210;
constexpr int kRequiredColourLine = 227;

[[noreturn]] void ThrowAt(std::string inText, int inLine)
{
    throw CException(std::move(inText), VELMORA_LOCATION, inLine);
}

const std::initializer_list<std::pair<std::string_view, uint32_t>> kDefaultColours = {
    {"combobox-text", 0xFFFFFFFF},
    {"combobox-bg", 0xFF050505},
    {"popupmenu-bg", 0xFF2E3033},
    {"popupmenu-active-bg", 0xFF1B1C1F},
    {"popupmenu-text", 0xFFF0F0F0},
    {"popupmenu-active-text", 0xFFFFFFFF},
    {"popupmenu-separator-color", 0xFFF0F0F0},
    {"popupmenu-header-color", 0xFFF0F0F0},
    {"scrollbar-bg", 0x00FFFFFF},
    {"scrollbar-thumb", 0xFF878584},
    {"label-passive", 0xFF7AACDE},
    {"label-active-blue", 0xFFBFDFFF},
    {"label-active-orange", 0xFFFF9900},
    {"bg-darkblue", 0xFF0F1D2A},
    {"flint-darkgrey", 0xFF1A1A1A},
    {"flint-grey", 0xFFD1D1D1},
    {"flint-blue", 0xFF008FF7},
    {"sc-default-text", 0xFF000000},
    {"sc-hover", 0x00FFFFFF},
    {"window-bg", 0xFF27272D},
    {"window-title-text", 0xFFB3B3B3},
    {"window-title-text-inactive", 0xFFB3B3B3},
    {"window-title-bg", 0xFF111015},
};

bool IsDigit(char inChar) noexcept
{
    return inChar >= '0' && inChar <= '9';
}

bool IsHexDigit(char inChar) noexcept
{
    return IsDigit(inChar) || (inChar >= 'a' && inChar <= 'f') || (inChar >= 'A' && inChar <= 'F');
}

// "${NAME}" or "{NAME}" without its marks; any other text as it is.
std::string_view StripReferenceMarks(std::string_view inText) noexcept
{
    if (inText.size() >= 3 && inText.starts_with("${") && inText.ends_with('}'))
        return inText.substr(2, inText.size() - 3);
    if (inText.size() >= 2 && inText.starts_with('{') && inText.ends_with('}'))
        return inText.substr(1, inText.size() - 2);
    return inText;
}

std::optional<juce::Colour> LookUpConstant(const DeclarativeUI::BasicShared& inShared, std::string_view inName)
{
    const auto& constants = inShared.GetColourConstants();
    const auto found = constants.find(inName);
    if (found == constants.end())
        return std::nullopt;
    return juce::Colour(found->second);
}

// The amount of a blend: [+-]?([0-9]*[.])?[0-9]+
bool IsBlendAmount(std::string_view inText) noexcept
{
    if (!inText.empty() && (inText.front() == '+' || inText.front() == '-'))
        inText.remove_prefix(1);
    const size_t point = inText.find('.');
    const std::string_view whole = point == std::string_view::npos ? std::string_view{} : inText.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? inText : inText.substr(point + 1);
    return !fraction.empty() && std::all_of(whole.begin(), whole.end(), IsDigit) &&
           std::all_of(fraction.begin(), fraction.end(), IsDigit);
}

struct BlendParts
{
    std::string_view mFirst;
    std::string_view mSecond;
    std::string_view mAmount;
};

// The whole text against mix\((.*),(.*),([+-]?([0-9]*[.])?[0-9]+)\), matched by hand so that a long
// text cannot exhaust the stack of a backtracking matcher. The groups are the ones that expression
// yields: "." takes anything but line ends; the amount holds no comma, so it follows the last
// comma, and the greedy first group runs up to the comma before that.
std::optional<BlendParts> MatchBlend(std::string_view inText) noexcept
{
    constexpr std::string_view kOpen = "mix(";
    if (inText.size() < kOpen.size() + 1 || !inText.starts_with(kOpen) || !inText.ends_with(')'))
        return std::nullopt;
    const std::string_view inner = inText.substr(kOpen.size(), inText.size() - kOpen.size() - 1);
    if (inner.find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    const size_t last = inner.rfind(',');
    if (last == std::string_view::npos || !IsBlendAmount(inner.substr(last + 1)))
        return std::nullopt;
    const std::string_view colours = inner.substr(0, last);
    const size_t middle = colours.rfind(',');
    if (middle == std::string_view::npos)
        return std::nullopt;
    return BlendParts{colours.substr(0, middle), colours.substr(middle + 1), inner.substr(last + 1)};
}

} // namespace

AColour::AColour() : AColour(kDefaultColours) {}

AColour::AColour(std::initializer_list<std::pair<std::string_view, uint32_t>> inColours)
{
    for (const auto& [name, argb] : inColours)
        mColours.emplace(name, juce::Colour(argb));
}

AColour::~AColour() = default;

juce::Colour AColour::GetColour(std::string_view inName) const
{
    const auto found = mColours.find(inName);
    if (found != mColours.end())
        return found->second;
    CLog& log = CLog::GetInstance();
    if (log.IsEnabled(kCategory, CLog::kError))
        log.LogWithLocation(kCategory, CLog::kError, VELMORA_FILE, kNotFoundLine, "GetColour", "Colour ", inName,
                            " not found.");
    return juce::Colour(0xFFFF0000);
}

void AColour::SetColour(std::string_view inName, juce::Colour inColour)
{
    const auto found = mColours.find(inName);
    if (found == mColours.end())
        throw CException("Colour " + std::string(inName) + " not defined.", "SetColour", kSetColourLine);
    found->second = inColour;
}

std::optional<juce::Colour> AColour::ColourFromString(std::string_view inText)
{
    constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
    // Colour names are ASCII; other bytes never reach JUCE's string, whose copy of a range of invalid
    // UTF-8 can run past the range.
    const bool ascii = std::all_of(inText.begin(), inText.end(), [](char c) { return (c & 0x80) == 0; });
    const juce::Colour named =
        ascii ? juce::Colours::findColourForName(juce::String(inText.data(), inText.size()), juce::Colour(kOpaqueWhite))
              : juce::Colour(kOpaqueWhite);
    if (named.getARGB() != kOpaqueWhite || inText == "white")
        return named;

    std::string_view digits = inText;
    if (digits.starts_with('#'))
        digits.remove_prefix(1);
    else if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    if ((digits.size() != 6 && digits.size() != 8) || !std::all_of(digits.begin(), digits.end(), IsHexDigit))
        return std::nullopt;
    // Six or eight hexadecimal digits, checked above: they always fit.
    auto argb = static_cast<uint32_t>(CNumber<unsigned long>::Strto(digits, 16).mValue);
    if (digits.size() == 6)
        argb |= 0xFF000000u;
    return juce::Colour(argb);
}

juce::Colour AColour::ParseColourOrThrow(std::string_view inText)
{
    if (auto colour = ColourFromString(inText))
        return *colour;
    ThrowAt("Attribute color malformed " + std::string(inText), kMalformedLine);
}

std::optional<juce::Colour> AColour::FindColourConstant(const DeclarativeUI::BasicShared& inShared,
                                                        std::string_view inText)
{
    if (auto colour = LookUpConstant(inShared, StripReferenceMarks(inText)))
        return colour;
    const auto& strings = inShared.GetStringConstants();
    const std::string expanded =
        inShared.UsesDollarBraceSyntax() ? SubstituteVariables(inText, strings) : ResolveConstant(inText, strings);
    return LookUpConstant(inShared, StripReferenceMarks(expanded));
}

juce::Colour AColour::ParseColour(const DeclarativeUI::BasicShared& inShared, std::string_view inText)
{
    if (inText.empty())
        ThrowAt("Attribute color empty", kEmptyLine);
    if (inText.find("mix") != std::string_view::npos)
        return ParseBlend(inShared, inText);
    if (inText.find('/') != std::string_view::npos)
        return ParseWithOpacity(inShared, inText);
    if (auto colour = FindColourConstant(inShared, inText))
        return *colour;
    if (auto colour = ColourFromString(inText))
        return *colour;
    // The failure then names the expanded text, not the given one.
    return ParseColourOrThrow(inShared.BasicShared::SubstituteConstants(inText));
}

juce::Colour AColour::ParseBlend(const DeclarativeUI::BasicShared& inShared, std::string_view inText)
{
    const auto parts = MatchBlend(inText);
    if (!parts)
        ThrowAt("Attribute color malformed " + std::string(inText) +
                    ". Expecting color formated as mix(colorA,colorB,amountOfB).",
                kBlendLine);
    const juce::Colour first = ParseColour(inShared, parts->mFirst);
    const juce::Colour second = ParseColour(inShared, parts->mSecond);
    // A decimal the matcher checked; beyond a float it is an infinity, which clamps to an end.
    const float amount = CNumber<float>::Ato(parts->mAmount);
    return first.interpolatedWith(second, std::clamp(amount, 0.0f, 1.0f));
}

juce::Colour AColour::ParseWithOpacity(const DeclarativeUI::BasicShared& inShared, std::string_view inText)
{
    const auto pieces = SplitStringView(inText, "/", SplitMode::AnyCharacter);
    if (pieces.size() != 2)
        ThrowAt("Attribute color malformed " + std::string(inText) +
                    ". Expecting color formated as COLOR_NAME/alpha_value.",
                kOpacityLine);
    const auto constant = FindColourConstant(inShared, pieces[0]);
    if (!constant)
        ThrowAt(std::string(pieces[0]) + " is not a valid color constant name.", kNotAConstantLine);
    // std::stof of the piece; one that is no number (or beyond a float) is a malformed colour, not a
    // stray conversion error. Not-a-number too: no alpha can be rounded from it.
    const auto percent = CNumber<float>::Strto(pieces[1]).Checked();
    if (!percent || std::isnan(*percent))
        ThrowAt("Attribute color malformed " + std::string(inText), kMalformedLine);
    float alpha = static_cast<float>(constant->getAlpha()) * 0.01f;
    alpha *= std::clamp(*percent, 0.0f, 100.0f);
    return constant->withAlpha(static_cast<uint8_t>(std::min(juce::roundToInt(alpha), 255)));
}

juce::Colour AColour::GetColourFromAttribute(const XmlAttribute* inAttribute,
                                             const DeclarativeUI::BasicShared& inShared)
{
    if (inAttribute == nullptr)
        ThrowAt("Attribute color empty - should be tested before calling function", kNullAttributeLine);
    return ParseColour(inShared, xml_tools::ValueOf(*inAttribute));
}

juce::Colour AColour::GetColourAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                                         const DeclarativeUI::BasicShared& inShared, std::string_view inContext)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, inNode, inStyle);
    xml_tools::CheckRequiredAttribute(attribute, VELMORA_LOCATION, kRequiredColourLine, inName, inContext);
    return GetColourFromAttribute(attribute, inShared);
}

std::optional<juce::Colour> AColour::GetOptionalColourAttribute(std::string_view inName, const XmlNode* inNode,
                                                                const XmlNode* inStyle,
                                                                const DeclarativeUI::BasicShared& inShared)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, inNode, inStyle);
    if (attribute == nullptr)
        return std::nullopt;
    return GetColourFromAttribute(attribute, inShared);
}

} // namespace Velmora::JuceVelmoraLib
