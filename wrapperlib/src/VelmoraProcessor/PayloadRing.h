#pragma once

#include "VelmoraProcessor/ProcessorInterface.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Velmora::WrapperLib {

// The bytes of the engine's output messages between the audio thread (which places them, in the
// order of their packets) and the message thread (which releases them in the same order).
// Payloads start at most kWrapLimit bytes in, so a payload of up to kMaxPayload bytes always ends
// inside the ring; once the write position has passed kWrapLimit the next payload starts over at
// 0. The read position is the consumer's: a release store, read by the producer with an acquire
// load; the write position is the producer's alone.
class PayloadRing
{
public:
    static constexpr size_t kWrapLimit = 32768;
    static constexpr size_t kMaxPayload = 8192;
    static constexpr size_t kSize = kWrapLimit + kMaxPayload + 1;

    PayloadRing();
    PayloadRing(const PayloadRing&) = delete;
    PayloadRing& operator=(const PayloadRing&) = delete;

    // Producer: room for inSize bytes, or null when the payload is too large or the ring is full.
    std::byte* Allocate(size_t inSize) noexcept;

    // Consumer: whether the packet's payload lies in this ring.
    bool Contains(const void* inData) const noexcept;
    // Consumer: throws std::logic_error "forgot to free" unless the ring payload of the packet
    // starts where the next release expects it.
    void CheckNext(const Processor::MessagePacket& inPacket) const;
    // Consumer: releases the packet's ring payload (the next one in order, else std::logic_error
    // "double free") and zeroes the packet.
    void Release(Processor::MessagePacket& ioPacket);

    const std::byte* GetStart() const noexcept { return mBytes.get(); }
    size_t GetReadPosition() const noexcept { return mRead.load(std::memory_order_acquire); }
    size_t GetWritePosition() const noexcept { return mWrite; }
    // Tests: places both positions, as after earlier payloads.
    void SetPositions(size_t inRead, size_t inWrite) noexcept;

private:
    // Where the consumer's next release must start.
    const std::byte* ExpectedNext() const noexcept;

    std::unique_ptr<std::byte[]> mBytes;
    alignas(64) std::atomic<size_t> mRead{0};
    alignas(64) size_t mWrite = 0;
};

} // namespace Velmora::WrapperLib
