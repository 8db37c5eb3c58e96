#pragma once

// The former names of the whole-number reading, kept while its callers move to WholeNumber<T>.
#include "basictools/stlutils/Numbers.h"

namespace Velmora {

template <class T> NumberText<T> ReadNumberText(std::string_view inText, int inBase = 10) noexcept
{
    return WholeNumber<T>::Read(inText, inBase);
}

template <class T> std::optional<T> ReadNumber(std::string_view inText, int inBase = 10) noexcept
{
    return WholeNumber<T>::Value(inText, inBase);
}

template <class T>
T ParseNumber(std::string_view inText, std::string_view inWhat, int inBase = 10, const char* inFile = __builtin_FILE(),
              int inLine = __builtin_LINE())
{
    return WholeNumber<T>::Parse(inText, inWhat, inBase, inFile, inLine);
}

template <class T>
std::string DescribeNumberError(std::string_view inText, std::string_view inWhat, NumberTextError inError)
{
    return WholeNumber<T>::Describe(inText, inWhat, inError);
}

inline std::string_view LeadingWholeNumber(std::string_view inText) noexcept
{
    size_t end = 0;
    while (end < inText.size() && (inText[end] == ' ' || (inText[end] >= '\t' && inText[end] <= '\r')))
        ++end;
    if (end < inText.size() && (inText[end] == '+' || inText[end] == '-'))
        ++end;
    while (end < inText.size() && inText[end] >= '0' && inText[end] <= '9')
        ++end;
    return inText.substr(0, end);
}

} // namespace Velmora
