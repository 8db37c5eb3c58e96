#include "jucevelmoralib/src/widgets/indicators/DispersionText.h"

#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Velmora::JuceVelmoraLib::DispersionText {

std::string FormatValue(float inValue)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(inValue), std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000000");
}

std::string FormatLine(std::string_view inName, const std::vector<float>& inValues)
{
    std::string line(inName);
    line += " : ";
    for (size_t i = 0; i < inValues.size(); ++i)
    {
        if (i != 0)
            line += ", ";
        line += FormatValue(inValues[i]);
    }
    return line + "\n";
}

namespace {

// std::stof of the piece (its leading number counts); a piece where it would throw, or one that
// reads as no finite value, is no number: a NaN would reach the engine's data unclamped.
bool ParseNumber(std::string_view inPiece, float& outValue)
{
    const std::optional<float> value = CNumber<float>::Strto(inPiece).Checked();
    if (!value || !std::isfinite(*value))
        return false;
    outValue = *value;
    return true;
}

} // namespace

Parsed Parse(std::string_view inText, size_t inMaxValues)
{
    Parsed parsed;
    size_t lineNumber = 0;
    while (!inText.empty())
    {
        const size_t end = inText.find('\n');
        std::string_view line = inText.substr(0, end);
        inText = end == std::string_view::npos ? std::string_view() : inText.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t separator = line.find(" : ");
        if (separator == std::string_view::npos)
            continue;
        Line entry{std::string(line.substr(0, separator)), {}};
        std::string_view values = line.substr(separator + 3);
        bool valid = true;
        while (valid)
        {
            const size_t comma = values.find(", ");
            float value = 0.0f;
            valid = ParseNumber(values.substr(0, comma), value);
            if (valid && entry.mValues.size() < inMaxValues)
                entry.mValues.push_back(std::clamp(value, -1.0f, 1.0f));
            if (comma == std::string_view::npos)
                break;
            values = values.substr(comma + 2);
        }
        if (!valid)
            parsed.mSkipped.push_back("line " + std::to_string(lineNumber) + " (" + entry.mName + "): not a number");
        else
            parsed.mLines.push_back(std::move(entry));
    }
    return parsed;
}

} // namespace Velmora::JuceVelmoraLib::DispersionText
