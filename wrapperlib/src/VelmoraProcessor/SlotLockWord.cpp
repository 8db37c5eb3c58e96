#include "VelmoraProcessor/SlotLockWord.h"

#include <chrono>
#include <thread>

namespace Velmora::WrapperLib {

void SlotLockWord::TakeOnOtherThread() noexcept
{
    mRequest.exchange(true, std::memory_order_acq_rel);
    int32_t expected = kFree;
    while (!mWord.compare_exchange_strong(expected, kOtherThread, std::memory_order_acquire, std::memory_order_relaxed))
    {
        expected = kFree;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    mRequest.store(false, std::memory_order_release);
}

} // namespace Velmora::WrapperLib
