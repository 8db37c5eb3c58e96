#include "GUI/GuiValueText.h"

#include "basictools/mapping/MappingDisplay.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace Velmora::WrapperLib {

namespace {

float ReadFloat(const std::string& inText)
{
    std::string_view text(inText);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    float value = 0.0f;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0.0f;
    return value;
}

// The "-prec-A[-B]" suffix after a prefix of inPrefixLength characters; a missing or non-digit
// place keeps its default.
void ReadPrecisions(std::string_view inUnit, size_t inPrefixLength, int& ioLarge, int& ioSmall)
{
    const size_t large = inPrefixLength + 6;
    if (inUnit.size() <= large || inUnit.substr(inPrefixLength, 6) != "-prec-")
        return;
    auto digit = [&](size_t inAt, int& ioValue)
    {
        if (inUnit[inAt] >= '0' && inUnit[inAt] <= '9')
            ioValue = inUnit[inAt] - '0';
    };
    digit(large, ioLarge);
    if (inUnit.size() > large + 2 && inUnit[large + 1] == '-')
        digit(large + 2, ioSmall);
}

std::string Fixed(float inValue, int inDecimals)
{
    return MappingTools::FormatValueWithPrecision(inValue, inDecimals);
}

} // namespace

std::string FormatGuiValueText(const std::vector<std::string>& inItems, float inValue,
                               const std::function<std::string(float)>& inTextOf, const std::string& inUnit)
{
    const std::string withUnit = inUnit.empty() ? std::string() : " " + inUnit;
    if (!inItems.empty())
    {
        const auto count = static_cast<int64_t>(inItems.size());
        // NaN and huge values land on an end instead of an undefined conversion.
        const float scaled = std::clamp(static_cast<float>(count) * inValue, 0.0f, static_cast<float>(count - 1));
        const auto index = std::clamp<int64_t>(scaled == scaled ? static_cast<int64_t>(scaled) : 0, 0, count - 1);
        return inItems[static_cast<size_t>(index)] + withUnit;
    }
    if (!inTextOf)
        return {};
    const std::string text = inTextOf(inValue);
    const std::string_view unit(inUnit);
    if (unit.size() < 4)
        return text + withUnit;
    if (unit.starts_with("s-ms") || unit.starts_with("ms-s"))
    {
        int seconds = 2;
        int milliseconds = 0;
        ReadPrecisions(unit, 4, seconds, milliseconds);
        const float value = ReadFloat(text);
        const bool inSeconds = unit.starts_with("s-ms");
        if (inSeconds ? value >= 1.0f : value >= 1000.0f)
            return Fixed(inSeconds ? value : value * 0.001f, seconds) + " s";
        return Fixed(inSeconds ? value * 1000.0f : value, milliseconds) + " ms";
    }
    if (unit.starts_with("Hz-kHz"))
    {
        int hertz = 1;
        int kilohertz = 2;
        ReadPrecisions(unit, 6, hertz, kilohertz);
        const float value = ReadFloat(text);
        if (value >= 1000.0f)
            return Fixed(value * 0.001f, kilohertz) + " kHz";
        return Fixed(value, hertz) + " Hz";
    }
    return text + " " + inUnit;
}

} // namespace Velmora::WrapperLib
