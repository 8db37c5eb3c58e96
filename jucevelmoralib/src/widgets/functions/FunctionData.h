#pragma once

// The stored form of a function: 868 bytes, little-endian, a point count then 72 entries of x, y
// (0..1, y up) and the normalised tension of the segment starting at the point (0.5 straight).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct FunctionDataPoint
{
    float mX = 0.0f;
    float mY = 0.0f;
    float mTension = 0.5f;
};

struct FunctionData
{
    static constexpr size_t kMaxPoints = 72;
    static constexpr size_t kEntrySize = 12;
    static constexpr size_t kSize = 4 + kMaxPoints * kEntrySize;

    uint32_t mCount = 0;
    std::array<FunctionDataPoint, kMaxPoints> mPoints{};

    // The record's bytes; entries from mCount on are zero.
    std::array<uint8_t, kSize> Encode() const;
    // Reads what the bytes hold: the count limited to 72 and to the entries present, every value
    // limited to 0..1 with NaN read as 0. Bytes shorter than the count word give no points.
    static FunctionData Decode(const void* inData, size_t inSize);
};

} // namespace Velmora::JuceVelmoraLib
