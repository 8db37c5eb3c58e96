#include "VelmoraProcessor/PayloadRing.h"

#include <stdexcept>

namespace Velmora::WrapperLib {

PayloadRing::PayloadRing() : mBytes(std::make_unique<std::byte[]>(kSize)) {}

std::byte* PayloadRing::Allocate(size_t inSize) noexcept
{
    if (inSize > kMaxPayload)
        return nullptr;
    const size_t read = mRead.load(std::memory_order_acquire);
    const size_t write = mWrite;
    size_t at = 0;
    if (write < read)
    {
        // Behind the consumer after a wrap: the payload must end before its position.
        if (write > kWrapLimit || write + inSize >= read)
            return nullptr;
        at = write;
    }
    else if (write <= kWrapLimit)
        at = write;
    else if (inSize < read)
        at = 0;
    else
        return nullptr;
    mWrite = at + inSize;
    return mBytes.get() + at;
}

bool PayloadRing::Contains(const void* inData) const noexcept
{
    const auto* bytes = static_cast<const std::byte*>(inData);
    return bytes >= mBytes.get() && bytes < mBytes.get() + kSize;
}

const std::byte* PayloadRing::ExpectedNext() const noexcept
{
    const size_t read = mRead.load(std::memory_order_relaxed);
    return read <= kWrapLimit ? mBytes.get() + read : mBytes.get();
}

void PayloadRing::CheckNext(const Processor::MessagePacket& inPacket) const
{
    if (inPacket.mData != ExpectedNext())
        throw std::logic_error("forgot to free");
}

void PayloadRing::Release(Processor::MessagePacket& ioPacket)
{
    if (ioPacket.mData == nullptr)
        throw std::logic_error("invalid free");
    if (ioPacket.mData != ExpectedNext())
        throw std::logic_error("double free");
    const size_t read = mRead.load(std::memory_order_relaxed);
    const size_t size = static_cast<size_t>(ioPacket.mSize);
    mRead.store(read <= kWrapLimit ? read + size : size, std::memory_order_release);
    ioPacket = Processor::MessagePacket();
    ioPacket.mParamId = 0;
}

void PayloadRing::SetPositions(size_t inRead, size_t inWrite) noexcept
{
    mRead.store(inRead, std::memory_order_release);
    mWrite = inWrite;
}

} // namespace Velmora::WrapperLib
