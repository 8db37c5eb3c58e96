#pragma once

#include <atomic>

namespace Velmora::WrapperLib {

// A field that one thread may write while another reads it, with no ordering against other
// fields. Unlike std::atomic it copies (by value), so the records holding it stay copyable.
template <class T> class RelaxedAtomic
{
public:
    static_assert(std::atomic<T>::is_always_lock_free, "read on the audio thread: must not lock");

    constexpr RelaxedAtomic(T inValue = T{}) noexcept : mValue(inValue) {} // NOLINT: used as a plain field
    RelaxedAtomic(const RelaxedAtomic& inOther) noexcept : mValue(inOther.Load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& inOther) noexcept
    {
        Store(inOther.Load());
        return *this;
    }
    RelaxedAtomic& operator=(T inValue) noexcept
    {
        Store(inValue);
        return *this;
    }

    T Load() const noexcept { return mValue.load(std::memory_order_relaxed); }
    void Store(T inValue) noexcept { mValue.store(inValue, std::memory_order_relaxed); }
    operator T() const noexcept { return Load(); } // NOLINT: reads like the plain field it replaces

private:
    std::atomic<T> mValue;
};

} // namespace Velmora::WrapperLib
