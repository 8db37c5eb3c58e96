#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Velmora {

// A stack of trivially copyable values whose first N live inside the object: short runs never
// touch the heap. Neither copied nor moved (it points into itself).
template <class T, size_t N> class SmallVector
{
    static_assert(std::is_trivially_copyable_v<T> && N > 0);

public:
    SmallVector() = default;
    SmallVector(const SmallVector&) = delete;
    SmallVector& operator=(const SmallVector&) = delete;

    void push_back(const T& inValue)
    {
        if (mSize == mCapacity)
            Grow();
        mData[mSize++] = inValue;
    }
    void pop_back() noexcept { --mSize; }
    T& back() noexcept { return mData[mSize - 1]; }
    const T& back() const noexcept { return mData[mSize - 1]; }
    T& operator[](size_t inIndex) noexcept { return mData[inIndex]; }
    const T& operator[](size_t inIndex) const noexcept { return mData[inIndex]; }
    size_t size() const noexcept { return mSize; }
    bool empty() const noexcept { return mSize == 0; }
    void clear() noexcept { mSize = 0; }

private:
    void Grow()
    {
        auto larger = std::make_unique_for_overwrite<T[]>(mCapacity * 2);
        std::memcpy(larger.get(), mData, mSize * sizeof(T));
        mHeap = std::move(larger);
        mData = mHeap.get();
        mCapacity *= 2;
    }

    T mInline[N];
    T* mData = mInline;
    size_t mSize = 0;
    size_t mCapacity = N;
    std::unique_ptr<T[]> mHeap;
};

} // namespace Velmora
