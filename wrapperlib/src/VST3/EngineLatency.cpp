// Slot 0's engine lag and what the host was last told of it.

#include "VST3/EngineLatency.h"

namespace Velmora::WrapperLib {

void EngineLatency::StoreAsReported(uint32_t inSamples) noexcept
{
    Store(inSamples);
    mReportedLatency = Get();
}

bool EngineLatency::TakeChange() noexcept
{
    const uint32_t latency = Get();
    if (latency == mReportedLatency)
        return false;
    mReportedLatency = latency;
    return true;
}

} // namespace Velmora::WrapperLib
