#include "VST3/HostBlockClock.h"

#include <algorithm>

namespace Velmora::WrapperLib {

void HostBlockClock::SetUp(double inSampleRate, int32_t inMaxSamplesPerBlock)
{
    if (inSampleRate > 0.0 && inMaxSamplesPerBlock > 0)
        mHostBlockGap = std::max<std::chrono::nanoseconds>(
            std::chrono::milliseconds(20),
            std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::duration<double>(3.0 * inMaxSamplesPerBlock / inSampleRate)));
}

bool HostBlockClock::AreBlocksComing() const noexcept
{
    if (!mProcessing.load(std::memory_order_relaxed))
        return false;
    const auto last = std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(mLastBlockTime.load(std::memory_order_relaxed)));
    return std::chrono::steady_clock::now() - last < mHostBlockGap;
}

} // namespace Velmora::WrapperLib
