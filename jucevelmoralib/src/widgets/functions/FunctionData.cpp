#include "jucevelmoralib/src/widgets/functions/FunctionData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velmora::JuceVelmoraLib
{

namespace
{
void PutFunctionWord(uint8_t* outBytes, uint32_t inWord)
{
    for (int b = 0; b < 4; ++b)
        outBytes[b] = static_cast<uint8_t>(inWord >> (8 * b));
}

uint32_t GetFunctionWord(const uint8_t* inBytes)
{
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b)
        word |= static_cast<uint32_t>(inBytes[b]) << (8 * b);
    return word;
}

void PutFunctionFloat(uint8_t* outBytes, float inValue)
{
    uint32_t word = 0;
    std::memcpy(&word, &inValue, sizeof(word));
    PutFunctionWord(outBytes, word);
}

float GetStoredUnit(const uint8_t* inBytes)
{
    const uint32_t word = GetFunctionWord(inBytes);
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof(value));
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}
} // namespace

std::array<uint8_t, FunctionData::kSize> FunctionData::Encode() const
{
    std::array<uint8_t, kSize> bytes{};
    const size_t count = std::min<size_t>(mCount, kMaxPoints);
    PutFunctionWord(bytes.data(), static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* entry = bytes.data() + 4 + kEntrySize * i;
        PutFunctionFloat(entry, mPoints[i].mX);
        PutFunctionFloat(entry + 4, mPoints[i].mY);
        PutFunctionFloat(entry + 8, mPoints[i].mTension);
    }
    return bytes;
}

FunctionData FunctionData::Decode(const void* inData, size_t inSize)
{
    FunctionData data;
    if (inData == nullptr || inSize < 4)
        return data;
    const auto* bytes = static_cast<const uint8_t*>(inData);
    const size_t present = (inSize - 4) / kEntrySize;
    const size_t count = std::min({static_cast<size_t>(GetFunctionWord(bytes)), kMaxPoints, present});
    data.mCount = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = bytes + 4 + kEntrySize * i;
        data.mPoints[i] = {GetStoredUnit(entry), GetStoredUnit(entry + 4), GetStoredUnit(entry + 8)};
    }
    return data;
}

} // namespace Velmora::JuceVelmoraLib
