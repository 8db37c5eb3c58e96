#include "VST3/Vst3Text.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Velmora::WrapperLib {

std::u16string Utf8ToUtf16(std::string_view inText, size_t inMaxUnits)
{
    std::string valid;
    valid.reserve(inText.size());
    utf8::replace_invalid(inText.begin(), inText.end(), std::back_inserter(valid));

    std::u16string text;
    auto position = valid.begin();
    while (position != valid.end())
    {
        uint32_t codePoint = utf8::unchecked::next(position);
        const size_t units = codePoint > 0xFFFF ? 2 : 1;
        if (text.size() + units > inMaxUnits)
            break;
        if (units == 1)
        {
            text.push_back(static_cast<char16_t>(codePoint));
            continue;
        }
        codePoint -= 0x10000;
        text.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    }
    return text;
}

std::string Utf16ToUtf8(const char16_t* inText, size_t inMaxUnits)
{
    std::string text;
    if (inText == nullptr)
        return text;
    constexpr uint32_t kReplacement = 0xFFFD;
    for (size_t i = 0; i < inMaxUnits && inText[i] != 0; ++i)
    {
        uint32_t codePoint = inText[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < inMaxUnits && inText[i + 1] >= 0xDC00 &&
            inText[i + 1] <= 0xDFFF)
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (inText[++i] - 0xDC00u);
        else if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            codePoint = kReplacement;
        utf8::unchecked::append(codePoint, std::back_inserter(text));
    }
    return text;
}

void CopyToString128(std::string_view inText, Steinberg::Vst::String128 outText)
{
    // Plain ASCII, nearly every parameter's name and unit: each byte is its own unit, and an instance
    // copies thousands of them when it starts.
    if (std::all_of(inText.begin(), inText.end(),
                    [](char inChar) { return static_cast<unsigned char>(inChar) < 0x80; }))
    {
        const size_t units = std::min(inText.size(), kString128Units);
        for (size_t i = 0; i < units; ++i)
            outText[i] = static_cast<Steinberg::Vst::TChar>(inText[i]);
        outText[units] = 0;
        return;
    }
    const std::u16string text = Utf8ToUtf16(inText, kString128Units);
    std::copy(text.begin(), text.end(), outText);
    outText[text.size()] = 0;
}

} // namespace Velmora::WrapperLib
