#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/CurveBlocks.cpp"

namespace Velmora::JuceVelmoraLib {

std::vector<uint32_t> ParameterList(const DeclarativeUI::SParameterAttribute& inParams)
{
    if (inParams.mParamIds.empty() && inParams.mParamId != DeclarativeUI::IViewControlled::kNoParamId)
        return {inParams.mParamId};
    return inParams.mParamIds;
}

float UnitValueOrZero(float inValue) noexcept
{
    return std::isnan(inValue) ? 0.0f : std::clamp(inValue, 0.0f, 1.0f);
}

// Spelt out byte by byte: the blocks of whole patterns go through these for every note they hold.
uint32_t ReadLittleEndianWord(const uint8_t* inBytes) noexcept
{
    return static_cast<uint32_t>(inBytes[0]) | static_cast<uint32_t>(inBytes[1]) << 8 |
           static_cast<uint32_t>(inBytes[2]) << 16 | static_cast<uint32_t>(inBytes[3]) << 24;
}

void WriteLittleEndianWord(uint8_t* outBytes, uint32_t inWord) noexcept
{
    outBytes[0] = static_cast<uint8_t>(inWord);
    outBytes[1] = static_cast<uint8_t>(inWord >> 8);
    outBytes[2] = static_cast<uint8_t>(inWord >> 16);
    outBytes[3] = static_cast<uint8_t>(inWord >> 24);
}

float ReadLittleEndianFloat(const uint8_t* inBytes) noexcept
{
    const uint32_t word = ReadLittleEndianWord(inBytes);
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

void WriteLittleEndianFloat(uint8_t* outBytes, float inValue) noexcept
{
    uint32_t word = 0;
    std::memcpy(&word, &inValue, sizeof(word));
    WriteLittleEndianWord(outBytes, word);
}

bool TickDown(std::span<int> ioCounters) noexcept
{
    bool any = false;
    for (int& counter : ioCounters)
    {
        if (counter > 0)
            --counter;
        any = any || counter > 0;
    }
    return any;
}

std::optional<std::vector<float>> DecodeCurveBlock(const void* inData, size_t inSize, size_t inPointCount)
{
    if (inData == nullptr || inSize < sizeof(float))
        return std::nullopt;
    const size_t count = inSize / sizeof(float);
    if (inPointCount != 0 && count != inPointCount)
        return std::nullopt;
    std::vector<float> values(count);
    std::memcpy(values.data(), inData, count * sizeof(float));
    for (float& value : values)
        if (std::isnan(value))
            value = 0.0f;
    return values;
}

std::optional<std::vector<int>> DecodeRemanenceBlock(const void* inData, size_t inSize, size_t inDepth,
                                                     size_t inPointCount)
{
    if (inData == nullptr || inSize / 128 != inDepth)
        return std::nullopt;
    const size_t count = kRemanenceVoices * inDepth;
    if (count == 0)
        return std::vector<int>();
    std::vector<float> raw(count);
    std::memcpy(raw.data(), inData, count * sizeof(float));
    std::vector<int> entries(count);
    std::transform(raw.begin(), raw.end(), entries.begin(),
                   [inPointCount](float inValue)
                   {
                       if (!(inValue >= 0.0f) || !(inValue < static_cast<float>(inPointCount)))
                           return -1;
                       return std::min(static_cast<int>(inValue), static_cast<int>(inPointCount) - 1);
                   });
    return entries;
}

TrackingPosition DecodeTracking(float inValue) noexcept
{
    if (std::isnan(inValue))
        return {};
    if (inValue > 50.0f)
        return {1, inValue - 100.0f};
    if (inValue < -50.0f)
        return {-1, inValue + 100.0f};
    return {0, inValue};
}

int TrackingPosition::IndexOn(float inHalfSpan, int inPointCount) const noexcept
{
    if (inPointCount <= 0)
        return 0;
    const float index = std::round((mPosition + 1.0f) * inHalfSpan);
    if (!(index >= 0.0f))
        return 0;
    return index >= static_cast<float>(inPointCount - 1) ? inPointCount - 1 : static_cast<int>(index);
}

juce::Colour HexColour(const std::string& inText)
{
    return DeclarativeUI::ColourFromSlotText(inText);
}

void ReadGridChoices(const std::vector<std::string>& inTexts, std::string_view inOwner, std::vector<uint8_t>& ioChoices)
{
    // Without item texts the built-in choices stay: a count is never read from an empty list.
    if (inTexts.empty())
        return;
    std::vector<uint8_t> choices;
    for (const std::string& text : inTexts)
    {
        // An item text is the count and a word ("8 steps"): the number it starts with.
        const CReading<int> read = CNumber<int>::Strto(text);
        if (!read.Checked())
            VELMORA_THROW_FILE(WholeNumber<int>::Describe(
                text, "[" + std::string(inOwner) + "] Grid choice \"" + text + "\"", read.Error()));
        const int count = read.mValue;
        // A byte of 0 would divide the grid by zero, and 255 or more would wrap.
        if (count < 1 || count > 254)
            VELMORA_THROW_FILE("[" + std::string(inOwner) + "] Grid choice " + text + " must lie between 1 and 254");
        choices.push_back(static_cast<uint8_t>(count));
    }
    ioChoices = std::move(choices);
}

} // namespace Velmora::JuceVelmoraLib
