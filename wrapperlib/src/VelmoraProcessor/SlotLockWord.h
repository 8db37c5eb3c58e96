#pragma once

#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

// One lock word of a slot with its request flag, both held by the engine host; this is how its
// parties take and release them. The audio thread takes the word with a single compare-and-swap
// 0 -> 1 and skips its work when that fails or another thread asks for it; any other thread raises
// the request, which stops the audio thread from taking it again, and tries 0 -> 2 with 1 ms
// sleeps. The value tells who holds it, so that the audio thread's release never frees another
// thread's hold.
class SlotLockWord
{
public:
    static constexpr int32_t kFree = 0;
    static constexpr int32_t kAudioThread = 1;
    static constexpr int32_t kOtherThread = 2;

    SlotLockWord(std::atomic<int32_t>& ioWord, std::atomic<bool>& ioRequest) noexcept
        : mWord(ioWord), mRequest(ioRequest)
    {
    }

    // Audio thread: never waits.
    bool TryTakeOnAudioThread() noexcept
    {
        if (mRequest.load(std::memory_order_acquire))
            return false;
        int32_t expected = kFree;
        return mWord.compare_exchange_strong(expected, kAudioThread, std::memory_order_acquire,
                                             std::memory_order_relaxed);
    }
    // Audio thread: whether TryTakeOnAudioThread would take the word now, read without a locked
    // instruction. Reads made after it (acquire) see what the last holder left.
    bool IsFreeForAudioThread() const noexcept
    {
        return !mRequest.load(std::memory_order_acquire) && mWord.load(std::memory_order_acquire) == kFree;
    }
    // While the audio thread holds the word no other thread changes it (they only take it free),
    // so a plain store releases it without a locked instruction.
    void ReleaseFromAudioThread() noexcept
    {
        if (mWord.load(std::memory_order_relaxed) == kAudioThread)
            mWord.store(kFree, std::memory_order_release);
    }

    // Any other thread: waits until the audio thread has let go (at most a block and a sleep).
    void TakeOnOtherThread() noexcept;
    void ReleaseFromOtherThread() noexcept { mWord.store(kFree, std::memory_order_release); }

    int32_t GetValue() const noexcept { return mWord.load(std::memory_order_acquire); }
    bool IsRequested() const noexcept { return mRequest.load(std::memory_order_acquire); }
    // Raised by the controller when it makes the audio thread wait for a message-thread party.
    void SetRequest(bool inRequested) noexcept { mRequest.store(inRequested, std::memory_order_release); }

private:
    std::atomic<int32_t>& mWord;
    std::atomic<bool>& mRequest;
};

// Holds a lock word by the other-thread rule for its scope.
class OtherThreadSlotLock
{
public:
    explicit OtherThreadSlotLock(SlotLockWord inWord) noexcept : mWord(inWord) { mWord.TakeOnOtherThread(); }
    ~OtherThreadSlotLock() { mWord.ReleaseFromOtherThread(); }
    OtherThreadSlotLock(const OtherThreadSlotLock&) = delete;
    OtherThreadSlotLock& operator=(const OtherThreadSlotLock&) = delete;

private:
    SlotLockWord mWord;
};

} // namespace Velmora::WrapperLib
