#include "Params/FeedbackStream.h"

#include "Params/SpscQueue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace Velmora::WrapperLib {

FeedbackStream::FeedbackStream() = default;
FeedbackStream::~FeedbackStream() = default;

void FeedbackStream::SetRate(float inSampleRate)
{
    if (!NeedsRing(inSampleRate))
        return;
    const auto cells = static_cast<size_t>(std::max(0.0f, std::floor(inSampleRate * kSeconds)));
    auto ring = std::make_unique<SpscFloatRing>(cells);
    // The displays hold the flag for one pop at most.
    bool expected = false;
    while (!mBusy.compare_exchange_weak(expected, true, std::memory_order_acquire, std::memory_order_relaxed))
    {
        expected = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ring.swap(mRing);
    mSampleRate.store(inSampleRate, std::memory_order_release);
    mCapacity.store(mRing->GetCapacity(), std::memory_order_release);
    mBusy.store(false, std::memory_order_release);
}

size_t FeedbackStream::Push(const float* inSamples, size_t inCount) noexcept
{
    return mRing != nullptr ? mRing->Push(inSamples, inCount) : 0;
}

size_t FeedbackStream::Pop(float* outSamples, size_t inCount) noexcept
{
    return mRing != nullptr ? mRing->Pop(outSamples, inCount) : 0;
}

bool FeedbackStream::TryPop(float* outSamples, size_t inCount, size_t& outPopped) noexcept
{
    outPopped = 0;
    if (!TryAcquire())
        return false;
    if (mRing != nullptr && inCount > 0)
        outPopped = mRing->Pop(outSamples, inCount);
    Release();
    return true;
}

size_t FeedbackStream::GetAvailable() noexcept
{
    if (!TryAcquire())
        return 0;
    const size_t size = mRing != nullptr ? mRing->GetSize() : 0;
    Release();
    return size;
}

} // namespace Velmora::WrapperLib
