#include "Params/HostValueText.h"

#include "Params/ScaledUnit.h"

#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/Numbers.h"

#include <cmath>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kGainUnit = "gain-dB";
constexpr std::string_view kDecibels = "dB";
constexpr int kGainDecimals = 1;

std::string_view TrimBlanks(std::string_view inText) noexcept
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = inText.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return inText.substr(first, inText.find_last_not_of(kBlanks) - first + 1);
}

bool EqualsIgnoringCase(std::string_view inA, std::string_view inB) noexcept
{
    if (inA.size() != inB.size())
        return false;
    for (size_t i = 0; i < inA.size(); ++i)
    {
        auto lower = [](char inChar)
        { return inChar >= 'A' && inChar <= 'Z' ? static_cast<char>(inChar - 'A' + 'a') : inChar; };
        if (lower(inA[i]) != lower(inB[i]))
            return false;
    }
    return true;
}

// Automatic decimals are chosen again from the number as written: 9.996 is written "10.0", which
// reads back as a number that is written the same way, where "10.00" would not be.
std::string WriteNumber(float inValue, int inPrecision)
{
    std::string text = MappingTools::FormatValueWithPrecision(inValue, inPrecision);
    if (inPrecision >= 0)
        return text;
    const int decimals = MappingTools::DecimalsFor(MappingTools::ReadWrittenValue(text), -1);
    if (decimals != MappingTools::DecimalsFor(inValue, -1))
        text = MappingTools::FormatValueWithPrecision(inValue, decimals);
    return text;
}

// The host's scaled units: the compound ones, and the plain units of frequencies and times, whose
// own unit keeps the mapping's precision.
std::optional<ScaledUnit> HostScaledUnit(std::string_view inUnit, int inPrecision) noexcept
{
    if (std::optional<ScaledUnit> compound = ReadCompoundUnit(inUnit))
        return compound;
    if (inUnit == "Hz")
        return ScaledUnit{"Hz", "kHz", false, inPrecision, -1};
    if (inUnit == "ms")
        return ScaledUnit{"ms", "s", false, inPrecision, -1};
    if (inUnit == "s")
        return ScaledUnit{"ms", "s", true, -1, inPrecision};
    return std::nullopt;
}

std::optional<int> GainDecimals(std::string_view inUnit) noexcept
{
    if (!inUnit.starts_with(kGainUnit))
        return std::nullopt;
    int decimals = kGainDecimals;
    int unused = 0;
    ReadUnitPrecisions(inUnit, kGainUnit.size(), decimals, unused);
    return decimals;
}

HostValueText WriteScaled(float inValue, const ScaledUnit& inUnit)
{
    std::string small = WriteNumber(inUnit.ToSmall(inValue), inUnit.mSmallDecimals);
    if (std::fabs(MappingTools::ReadWrittenValue(small)) < 1000.0f)
        return {std::move(small), std::string(inUnit.mSmall)};
    return {WriteNumber(inUnit.ToLarge(inValue), inUnit.mLargeDecimals), std::string(inUnit.mLarge)};
}

// The decimal number a text starts with, as strtod reads it (a sign, "inf" as the gain's "-inf" is
// written), and what follows it, the unit; none when the text starts otherwise. A typed value is
// decimal: C's hexadecimal form and values beyond a double are refused. Beyond a float's range a
// value becomes an infinity, which the mapping clamps like any value beyond the parameter's range.
std::optional<float> ReadNumberAndUnit(std::string_view inText, std::string_view& outRest) noexcept
{
    const CReading<double> read = CNumber<double>::Strto(inText);
    const std::string_view digits = inText.substr(!inText.empty() && (inText[0] == '+' || inText[0] == '-') ? 1 : 0);
    if (!read.Checked() || (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')))
        return std::nullopt;
    outRest = inText.substr(read.mLength);
    return NarrowToFloat(read.mValue);
}

// The number with its unit text as a value in the parameter's own unit (linear gain for a gain).
std::optional<float> InParameterUnit(float inNumber, std::string_view inSuffix, std::string_view inUnit,
                                     int inPrecision) noexcept
{
    if (const std::optional<ScaledUnit> scaled = HostScaledUnit(inUnit, inPrecision))
    {
        if (inSuffix.empty())
            return inNumber;
        if (EqualsIgnoringCase(inSuffix, scaled->mSmall))
            return scaled->mValueInLarge ? inNumber * 0.001f : inNumber;
        if (EqualsIgnoringCase(inSuffix, scaled->mLarge) ||
            (scaled->mLarge == "kHz" && EqualsIgnoringCase(inSuffix, "k")))
            return scaled->mValueInLarge ? inNumber : inNumber * 1000.0f;
        return std::nullopt;
    }
    if (GainDecimals(inUnit))
    {
        if (!inSuffix.empty() && !EqualsIgnoringCase(inSuffix, kDecibels))
            return std::nullopt;
        return std::pow(10.0f, inNumber / 20.0f);
    }
    if (inSuffix.empty() || EqualsIgnoringCase(inSuffix, inUnit))
        return inNumber;
    return std::nullopt;
}

} // namespace

HostValueText FormatHostValue(const ItemList* inItems, const MappingTools::PotardMappingVariant& inMapping,
                              std::string_view inUnit, float inNormalized)
{
    if (const size_t count = inItems != nullptr ? inItems->GetCount() : 0; count > 0)
        return {inItems->mTexts[ItemList::IndexOf(inNormalized, count)], {}};
    const float value = MappingTools::ToMapped(inMapping, inNormalized);
    const int precision = inMapping.GetPrecision();
    if (const std::optional<ScaledUnit> scaled = HostScaledUnit(inUnit, precision))
        return WriteScaled(value, *scaled);
    if (const std::optional<int> decimals = GainDecimals(inUnit))
    {
        if (!(value > 0.0f))
            return {"-inf", std::string(kDecibels)};
        return {WriteNumber(20.0f * std::log10(value), *decimals), std::string(kDecibels)};
    }
    return {WriteNumber(value, precision), std::string(inUnit)};
}

std::optional<float> ParseHostValue(const ItemList* inItems, const MappingTools::PotardMappingVariant& inMapping,
                                    std::string_view inUnit, std::string_view inText)
{
    const std::string_view text = TrimBlanks(inText);
    if (const size_t count = inItems != nullptr ? inItems->GetCount() : 0; count > 0)
    {
        for (size_t i = 0; i < count; ++i)
            if (inItems->mTexts[i] == text)
                return ItemList::ValueOf(i, count);
        for (size_t i = 0; i < count; ++i)
            if (EqualsIgnoringCase(inItems->mTexts[i], text))
                return ItemList::ValueOf(i, count);
        return std::nullopt;
    }
    std::string_view rest;
    const std::optional<float> number = ReadNumberAndUnit(text, rest);
    if (!number || std::isnan(*number))
        return std::nullopt;
    const std::optional<float> value = InParameterUnit(*number, TrimBlanks(rest), inUnit, inMapping.GetPrecision());
    if (!value || std::isnan(*value))
        return std::nullopt;
    return MappingTools::MappedToNormalized(inMapping, *value);
}

} // namespace Velmora::WrapperLib
