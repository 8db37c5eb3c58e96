#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A byte archive that reads the same on every machine: fixed-width integers, least significant byte
// first, whatever the host's byte order. Writers append to a text used as a byte buffer, the form
// in which parameters store data blocks.
namespace Velmora::PortableBinary {

class Writer
{
public:
    void WriteUInt32(uint32_t inValue);
    void WriteInt32(int32_t inValue);
    void WriteBytes(std::string_view inBytes);

    const std::string& GetBytes() const noexcept { return mBytes; }
    std::string TakeBytes() noexcept { return std::move(mBytes); }

private:
    std::string mBytes;
};

// Reads what a Writer wrote. A read beyond the end throws CException "Portable binary archive is
// truncated".
class Reader
{
public:
    explicit Reader(std::string_view inBytes) noexcept : mBytes(inBytes) {}

    uint32_t ReadUInt32();
    int32_t ReadInt32();
    std::string_view ReadBytes(size_t inCount);

    size_t GetRemaining() const noexcept { return mBytes.size() - mPosition; }

private:
    std::string_view mBytes;
    size_t mPosition = 0;
};

} // namespace Velmora::PortableBinary
