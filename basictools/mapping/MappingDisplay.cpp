#include "basictools/mapping/MappingDisplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Velmora::MappingTools {

namespace {

// Beyond this many decimals a float has no digits left to show; the cap also bounds the text.
constexpr int kMaxDecimals = 32;

} // namespace

int DecimalsFor(float inValue, int inPrecision) noexcept
{
    if (inPrecision >= 0)
        return std::min(inPrecision, kMaxDecimals);
    const float magnitude = std::fabs(inValue);
    if (magnitude < 0.0005f)
        return 2;
    if (magnitude < 1.0f)
        return 3;
    if (magnitude < 10.0f)
        return 2;
    if (magnitude < 100.0f)
        return 1;
    return 0;
}

float ToMapped(const PotardMappingVariant& inMapping, float inNormalized) noexcept
{
    const float t = ClampUnit(inMapping.IsFlipped() ? 1.0f - inNormalized : inNormalized);
    const float y = inMapping.GetMapping().Map(t);
    if (inMapping.HasOwnRange())
        return y;
    return inMapping.GetMin() + (inMapping.GetMax() - inMapping.GetMin()) * y;
}

float MappedToNormalized(const PotardMappingVariant& inMapping, float inMapped) noexcept
{
    float u = inMapped;
    if (!inMapping.HasOwnRange())
    {
        const float lo = inMapping.GetMin();
        const float hi = inMapping.GetMax();
        if (hi == lo)
            u = 0.0f;
        else
            u = (std::clamp(inMapped, std::min(lo, hi), std::max(lo, hi)) - lo) / (hi - lo);
    }
    const float n = inMapping.GetMapping().InverseMap(u);
    return ClampUnit(inMapping.IsFlipped() ? 1.0f - n : n);
}

std::string FormatValueWithPrecision(float inValue, int inPrecision)
{
    const int decimals = DecimalsFor(inValue, inPrecision);
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(double{inValue} * scale) / scale;
    if (rounded == 0.0)
        rounded = 0.0; // a negative value rounded to zero prints without its sign
    // Room for the 39 integer digits of the largest float, a sign, a point and the decimals.
    char buffer[48 + kMaxDecimals];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), std::isfinite(rounded) ? rounded : double{inValue},
                      std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

float ReadWrittenValue(const std::string& inText) noexcept
{
    // The fixed notation written above, read back as std::stof reads it (the same correctly rounded
    // value, and "inf" and "nan" too). from_chars, not the number family: the engine's own copy of
    // this file links nothing else of basictools.
    float value = 0.0f;
    std::from_chars(inText.data(), inText.data() + inText.size(), value);
    return value;
}

float FineRemainder(const PotardMappingVariant& inMapping, float inValue)
{
    return ReadWrittenValue(FormatValueWithPrecision(inValue, inMapping.GetFinePrecision())) -
           ReadWrittenValue(FormatValueWithPrecision(inValue, inMapping.GetPrecision()));
}

} // namespace Velmora::MappingTools
