#include "basictools/stlutils/Md5.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velmora {

namespace {

constexpr std::array<uint32_t, 64> kShifts = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// The integer parts of 2^32 * |sin(i + 1)|, as the RFC defines them.
const std::array<uint32_t, 64> kConstants = []
{
    std::array<uint32_t, 64> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(static_cast<double>(i + 1))) * 4294967296.0));
    return table;
}();

uint32_t RotateLeft(uint32_t inValue, uint32_t inBits) noexcept
{
    return (inValue << inBits) | (inValue >> (32 - inBits));
}

} // namespace

void Md5::Block(const uint8_t* inBlock) noexcept
{
    uint32_t words[16];
    for (size_t i = 0; i < 16; ++i)
        words[i] = static_cast<uint32_t>(inBlock[4 * i]) | (static_cast<uint32_t>(inBlock[4 * i + 1]) << 8) |
                   (static_cast<uint32_t>(inBlock[4 * i + 2]) << 16) |
                   (static_cast<uint32_t>(inBlock[4 * i + 3]) << 24);
    uint32_t a = mState[0];
    uint32_t b = mState[1];
    uint32_t c = mState[2];
    uint32_t d = mState[3];
    for (uint32_t i = 0; i < 64; ++i)
    {
        uint32_t f = 0;
        uint32_t g = 0;
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        f += a + kConstants[i] + words[g];
        a = d;
        d = c;
        c = b;
        b += RotateLeft(f, kShifts[i]);
    }
    mState[0] += a;
    mState[1] += b;
    mState[2] += c;
    mState[3] += d;
}

void Md5::Update(const void* inData, size_t inSize) noexcept
{
    const auto* bytes = static_cast<const uint8_t*>(inData);
    size_t used = static_cast<size_t>(mLength % 64);
    mLength += inSize;
    if (used > 0)
    {
        const size_t take = std::min(inSize, 64 - used);
        std::memcpy(mBuffer.data() + used, bytes, take);
        bytes += take;
        inSize -= take;
        if (used + take < 64)
            return;
        Block(mBuffer.data());
    }
    for (; inSize >= 64; bytes += 64, inSize -= 64)
        Block(bytes);
    std::memcpy(mBuffer.data(), bytes, inSize);
}

std::array<uint8_t, 16> Md5::Finish() noexcept
{
    const uint64_t bits = mLength * 8;
    const uint8_t one = 0x80;
    Update(&one, 1);
    const uint8_t zero = 0;
    while (mLength % 64 != 56)
        Update(&zero, 1);
    uint8_t length[8];
    for (size_t i = 0; i < 8; ++i)
        length[i] = static_cast<uint8_t>(bits >> (8 * i));
    Update(length, sizeof(length));
    std::array<uint8_t, 16> digest{};
    for (size_t i = 0; i < 16; ++i)
        digest[i] = static_cast<uint8_t>(mState[i / 4] >> (8 * (i % 4)));
    *this = Md5();
    return digest;
}

std::string Md5::FinishHex()
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : Finish())
    {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

} // namespace Velmora
