#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Velmora {

// The MD5 digest (RFC 1321), fed in pieces. Used to compare contents, never for security.
class Md5
{
public:
    void Update(const void* inData, size_t inSize) noexcept;
    // The digest of everything fed so far; the object starts over afterwards.
    std::array<uint8_t, 16> Finish() noexcept;
    // Finish as 32 lower-case hexadecimal digits.
    std::string FinishHex();

private:
    void Block(const uint8_t* inBlock) noexcept;

    std::array<uint32_t, 4> mState{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    std::array<uint8_t, 64> mBuffer{};
    uint64_t mLength = 0; // bytes fed
};

} // namespace Velmora
