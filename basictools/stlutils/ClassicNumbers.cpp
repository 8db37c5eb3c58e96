#include "basictools/stlutils/ClassicNumbers.h"

#include <cerrno>
#include <stdexcept>

#include <locale.h>
#include <stdlib.h>

namespace Velmora::ClassicNumbers {

namespace {

// Created once and never freed: conversions may run until the process ends.
locale_t ClassicLocale() noexcept
{
    static const locale_t sLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return sLocale;
}

// The standard conversions' rules around a C conversion; errno is left as the caller had it.
template <class T>
T Convert(T (*inConvert)(const char*, char**, locale_t), const char* inName, const std::string& inText)
{
    const int savedErrno = errno;
    errno = 0;
    char* end = nullptr;
    const T value = inConvert(inText.c_str(), &end, ClassicLocale());
    const bool outOfRange = errno == ERANGE;
    errno = savedErrno;
    if (end == inText.c_str())
        throw std::invalid_argument(inName);
    if (outOfRange)
        throw std::out_of_range(inName);
    return value;
}

} // namespace

double ParseDouble(const char* inText, const char** outEnd) noexcept
{
    char* end = nullptr;
    const double value = ::strtod_l(inText, &end, ClassicLocale());
    *outEnd = end;
    return value;
}

float ParseFloat(const char* inText, const char** outEnd) noexcept
{
    char* end = nullptr;
    const float value = ::strtof_l(inText, &end, ClassicLocale());
    *outEnd = end;
    return value;
}

double StringToDouble(const std::string& inText)
{
    return Convert(&::strtod_l, "stod", inText);
}

float StringToFloat(const std::string& inText)
{
    return Convert(&::strtof_l, "stof", inText);
}

} // namespace Velmora::ClassicNumbers
