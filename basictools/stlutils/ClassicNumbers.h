#pragma once

// The former names of the C conversions of reals, kept while their callers move to CNumber<T>.
#include "basictools/stlutils/Numbers.h"

#include <cstring>
#include <string>

namespace Velmora::ClassicNumbers {

inline double ParseDouble(const char* inText, const char** outEnd) noexcept
{
    const CReading<double> read = CNumber<double>::Strto(std::string_view(inText, std::strlen(inText)));
    *outEnd = inText + read.mLength;
    return read.mValue;
}

inline float ParseFloat(const char* inText, const char** outEnd) noexcept
{
    const CReading<float> read = CNumber<float>::Strto(std::string_view(inText, std::strlen(inText)));
    *outEnd = inText + read.mLength;
    return read.mValue;
}

inline bool ParseShortDecimal(std::string_view inText, double& outValue) noexcept
{
    return Velmora::ParseShortDecimal(inText, outValue);
}

inline std::optional<int32_t> ReadDecimalDigits(std::string_view inText, size_t inMaxDigits) noexcept
{
    return Velmora::ReadDecimalDigits(inText, inMaxDigits);
}

inline double StringToDouble(const std::string& inText)
{
    return CNumber<double>::Sto(inText);
}

inline float StringToFloat(const std::string& inText)
{
    return CNumber<float>::Sto(inText);
}

} // namespace Velmora::ClassicNumbers
