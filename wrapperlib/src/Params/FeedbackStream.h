#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace Velmora::WrapperLib {

class SpscFloatRing;

// One engine feedback stream's display ring: 0.2 s of signal. The audio thread writes it under its
// slot's process lock, and a ring is replaced only while its replacer holds that lock (the bridge's
// SetFeedbackSampleRate takes it), so a push never meets a ring being replaced and takes no flag of its
// own. The replacer also holds mBusy, and a display pops only while it holds mBusy (one try per tick,
// so neither side ever waits on a display). A stream parameter carries the record's address, so
// records never move while a display may hold it.
class FeedbackStream
{
public:
    static constexpr float kSeconds = 0.2f;

    FeedbackStream();
    ~FeedbackStream();
    FeedbackStream(const FeedbackStream&) = delete;
    FeedbackStream& operator=(const FeedbackStream&) = delete;

    // Message thread, while nothing pushes: a new ring of floor(rate x 0.2) + 1 cells when the rate
    // changed or no ring was made yet.
    void SetRate(float inSampleRate);
    bool NeedsRing(float inSampleRate) const noexcept { return mRing == nullptr || inSampleRate != GetSampleRate(); }
    float GetSampleRate() const noexcept { return mSampleRate.load(std::memory_order_acquire); }
    // Audio thread, under its slot's lock: appends what fits.
    size_t Push(const float* inSamples, size_t inCount) noexcept;
    // The consumer while no display reads: takes up to inCount samples.
    size_t Pop(float* outSamples, size_t inCount) noexcept;
    // A display: one attempt at the flag; false (nothing taken) when another side holds it.
    bool TryPop(float* outSamples, size_t inCount, size_t& outPopped) noexcept;
    // Samples waiting, as a display would see them; 0 while the flag is held elsewhere.
    size_t GetAvailable() noexcept;
    size_t GetCapacity() const noexcept { return mCapacity.load(std::memory_order_acquire); }
    // The flag itself, for a side that holds it over more than one call (and for tests that play
    // a replacement under way).
    bool TryAcquire() noexcept
    {
        bool expected = false;
        return mBusy.compare_exchange_strong(expected, true, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void Release() noexcept { mBusy.store(false, std::memory_order_release); }

private:
    std::atomic<bool> mBusy{false};
    std::unique_ptr<SpscFloatRing> mRing;
    std::atomic<float> mSampleRate{0.0f};
    std::atomic<size_t> mCapacity{0};
};

} // namespace Velmora::WrapperLib
