#include "basictools/serialization/PortableBinary.h"

#include "basictools/CException.h"

namespace Velmora::PortableBinary {

void Writer::WriteUInt32(uint32_t inValue)
{
    for (int shift = 0; shift < 32; shift += 8)
        mBytes.push_back(static_cast<char>((inValue >> shift) & 0xFFu));
}

void Writer::WriteInt32(int32_t inValue)
{
    WriteUInt32(static_cast<uint32_t>(inValue));
}

void Writer::WriteBytes(std::string_view inBytes)
{
    mBytes.append(inBytes);
}

std::string_view Reader::ReadBytes(size_t inCount)
{
    if (inCount > GetRemaining())
        VELMORA_THROW("Portable binary archive is truncated");
    const std::string_view bytes = mBytes.substr(mPosition, inCount);
    mPosition += inCount;
    return bytes;
}

uint32_t Reader::ReadUInt32()
{
    const std::string_view bytes = ReadBytes(4);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    return value;
}

int32_t Reader::ReadInt32()
{
    return static_cast<int32_t>(ReadUInt32());
}

} // namespace Velmora::PortableBinary
