#pragma once

#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

// Slot 0's engine lag as the host must compensate it: written by the set-up and the audio thread,
// and the value the host was last given (message thread).
class EngineLatency
{
public:
    // Any thread.
    void Store(uint32_t inSamples) noexcept { mLatency.store(inSamples, std::memory_order_relaxed); }
    uint32_t Get() const noexcept { return mLatency.load(std::memory_order_relaxed); }
    // The set-up's value, which the host reads afterwards of its own accord.
    void StoreAsReported(uint32_t inSamples) noexcept;
    // Message thread: true when the lag changed since the host was last given it, which it now is.
    bool TakeChange() noexcept;

private:
    std::atomic<uint32_t> mLatency{0};
    uint32_t mReportedLatency = 0;
};

} // namespace Velmora::WrapperLib
