#pragma once

// The text form of per-voice dispersion values: one line per parameter, "name : v1, v2, ...".
// Numbers are written with to_chars and read as whole numbers (basictools/stlutils/Numbers.h), so a
// host's C locale changes nothing.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib::DispersionText {

struct Line
{
    std::string mName;
    std::vector<float> mValues;
};

struct Parsed
{
    std::vector<Line> mLines;
    // One text per skipped line, for the log.
    std::vector<std::string> mSkipped;
};

// Six decimals, as std::to_string writes them, whatever the locale.
std::string FormatValue(float inValue);
std::string FormatLine(std::string_view inName, const std::vector<float>& inValues);

// Lines without " : " are ignored. A line with a value that is not a number is skipped whole;
// values are clamped to -1..1 and at most inMaxValues are kept.
Parsed Parse(std::string_view inText, size_t inMaxValues);

} // namespace Velmora::JuceVelmoraLib::DispersionText
