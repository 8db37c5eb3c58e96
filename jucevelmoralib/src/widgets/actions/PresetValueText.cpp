#include "jucevelmoralib/src/widgets/actions/PresetValueText.h"

#include "basictools/stlutils/Numbers.h"

#include <array>
#include <charconv>
#include <cstring>

namespace Velmora::JuceVelmoraLib::PresetValueText {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DigitOf(char inCharacter)
{
    const auto found = kAlphabet.find(inCharacter);
    return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

} // namespace

std::string FormatFloat(float inValue)
{
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), inValue, std::chars_format::fixed, 6);
    return std::string(text.data(), result.ptr);
}

std::optional<float> ParseFloat(std::string_view inText)
{
    return WholeNumber<float>::Value(inText);
}

std::optional<int64_t> ParseInteger(std::string_view inText)
{
    return WholeNumber<int64_t>::Value(inText);
}

std::string EncodeBase64(const void* inData, size_t inSize)
{
    const auto* bytes = static_cast<const uint8_t*>(inData);
    std::string text;
    text.reserve((inSize + 2) / 3 * 4);
    for (size_t i = 0; i < inSize; i += 3)
    {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < inSize ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < inSize ? bytes[i + 2] : 0;
        const uint32_t word = (b0 << 16) | (b1 << 8) | b2;
        text += kAlphabet[(word >> 18) & 63];
        text += kAlphabet[(word >> 12) & 63];
        text += i + 1 < inSize ? kAlphabet[(word >> 6) & 63] : '=';
        text += i + 2 < inSize ? kAlphabet[word & 63] : '=';
    }
    return text;
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view inText)
{
    if (inText.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(inText.size() / 4 * 3);
    for (size_t i = 0; i < inText.size(); i += 4)
    {
        const bool last = i + 4 == inText.size();
        int digits[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k)
        {
            const char c = inText[i + static_cast<size_t>(k)];
            if (c == '=' && last && k >= 2)
            {
                ++padding;
                digits[k] = 0;
                continue;
            }
            if (padding != 0)
                return std::nullopt;
            digits[k] = DigitOf(c);
            if (digits[k] < 0)
                return std::nullopt;
        }
        const uint32_t word = (static_cast<uint32_t>(digits[0]) << 18) | (static_cast<uint32_t>(digits[1]) << 12) |
                              (static_cast<uint32_t>(digits[2]) << 6) | static_cast<uint32_t>(digits[3]);
        bytes.push_back(static_cast<uint8_t>(word >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<uint8_t>(word >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<uint8_t>(word));
    }
    return bytes;
}

std::string StripSamplesFolder(std::string_view inPath, std::string_view inSamplesFolder)
{
    if (inSamplesFolder.empty() || !inPath.starts_with(inSamplesFolder))
        return {};
    return std::string(inPath.substr(inSamplesFolder.size()));
}

std::optional<std::string> RestoreSamplesFolder(std::string_view inStored, std::string_view inSamplesFolder)
{
    std::string path(inStored);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (!path.empty())
        path.insert(0, inSamplesFolder);
    if (path.size() > kMaxPathBytes)
        return std::nullopt;
    return path;
}

std::string TextOfData(const void* inData, size_t inSize)
{
    if (inData == nullptr)
        return {};
    const auto* text = static_cast<const char*>(inData);
    return std::string(text, ::strnlen(text, inSize));
}

} // namespace Velmora::JuceVelmoraLib::PresetValueText
