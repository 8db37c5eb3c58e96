#include "jucevelmoralib/src/widgets/functions/FunctionData.h"

#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velmora::JuceVelmoraLib {

namespace {
float StoredUnit(const uint8_t* inBytes)
{
    return UnitValueOrZero(ReadLittleEndianFloat(inBytes));
}
} // namespace

std::array<uint8_t, FunctionData::kSize> FunctionData::Encode() const
{
    std::array<uint8_t, kSize> bytes{};
    const size_t count = std::min<size_t>(mCount, kMaxPoints);
    WriteLittleEndianWord(bytes.data(), static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* entry = bytes.data() + 4 + kEntrySize * i;
        WriteLittleEndianFloat(entry, mPoints[i].mX);
        WriteLittleEndianFloat(entry + 4, mPoints[i].mY);
        WriteLittleEndianFloat(entry + 8, mPoints[i].mTension);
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
    const size_t count = std::min({static_cast<size_t>(ReadLittleEndianWord(bytes)), kMaxPoints, present});
    data.mCount = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = bytes + 4 + kEntrySize * i;
        data.mPoints[i] = {StoredUnit(entry), StoredUnit(entry + 4), StoredUnit(entry + 8)};
    }
    return data;
}

} // namespace Velmora::JuceVelmoraLib
