#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Velmora::WrapperLib
{

// A bounded queue between exactly one producer thread and one consumer thread, without locks.
// It holds up to Capacity elements in Capacity + 1 cells (one cell always stays free). The
// producer owns the write index, the consumer the read index; each publishes its index with a
// release store and reads the other's with an acquire load. The two indexes sit on different
// cache lines. Reset empties the queue from the consumer's side.
template <class T, size_t Capacity>
class SpscQueue
{
public:
    static constexpr size_t kCapacity = Capacity;

    // Producer.
    bool Push(const T& inElement) noexcept
    {
        const uint64_t write = mWrite.load(std::memory_order_relaxed);
        const uint64_t next = Next(write);
        if (next == mRead.load(std::memory_order_acquire))
            return false;
        mCells[write] = inElement;
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    // Consumer.
    bool Pop(T& outElement) noexcept
    {
        const uint64_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return false;
        outElement = mCells[read];
        mRead.store(Next(read), std::memory_order_release);
        return true;
    }

    // Consumer: the oldest element without taking it; null when empty.
    const T* Peek() const noexcept
    {
        const uint64_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return nullptr;
        return &mCells[read];
    }

    // Consumer: forgets every element.
    void Reset() noexcept { mRead.store(mWrite.load(std::memory_order_acquire), std::memory_order_release); }

    // Either side; exact on the side that is not moving.
    bool IsEmpty() const noexcept
    {
        return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire);
    }
    bool IsFull() const noexcept
    {
        return Next(mWrite.load(std::memory_order_acquire)) == mRead.load(std::memory_order_acquire);
    }
    size_t GetSize() const noexcept
    {
        const uint64_t read = mRead.load(std::memory_order_acquire);
        const uint64_t write = mWrite.load(std::memory_order_acquire);
        return static_cast<size_t>(write >= read ? write - read : write + Capacity + 1 - read);
    }

private:
    static constexpr uint64_t Next(uint64_t inIndex) noexcept { return inIndex == Capacity ? 0 : inIndex + 1; }

    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mRead{0};
    alignas(64) std::array<T, Capacity + 1> mCells{};
};

// The same for floats, with a capacity chosen at run time (the cells are allocated once).
class SpscFloatRing
{
public:
    explicit SpscFloatRing(size_t inCapacity) : mCellCount(inCapacity + 1), mCells(new float[inCapacity + 1]()) {}

    size_t GetCapacity() const noexcept { return mCellCount - 1; }

    // Producer: room for this many more samples.
    size_t GetFreeCount() const noexcept { return GetCapacity() - GetSize(); }
    // Producer: appends the samples that fit; returns how many did.
    size_t Push(const float* inSamples, size_t inCount) noexcept
    {
        // One reading of the free room: the consumer may free more between two readings.
        const size_t room = GetFreeCount();
        const size_t count = inCount < room ? inCount : room;
        uint64_t write = mWrite.load(std::memory_order_relaxed);
        for (size_t i = 0; i < count; ++i)
        {
            mCells[write] = inSamples[i];
            write = write + 1 == mCellCount ? 0 : write + 1;
        }
        mWrite.store(write, std::memory_order_release);
        return count;
    }

    // Consumer: takes up to inCount samples; returns how many it took.
    size_t Pop(float* outSamples, size_t inCount) noexcept
    {
        uint64_t read = mRead.load(std::memory_order_relaxed);
        const uint64_t write = mWrite.load(std::memory_order_acquire);
        size_t count = 0;
        while (count < inCount && read != write)
        {
            outSamples[count++] = mCells[read];
            read = read + 1 == mCellCount ? 0 : read + 1;
        }
        mRead.store(read, std::memory_order_release);
        return count;
    }

    size_t GetSize() const noexcept
    {
        const uint64_t read = mRead.load(std::memory_order_acquire);
        const uint64_t write = mWrite.load(std::memory_order_acquire);
        return static_cast<size_t>(write >= read ? write - read : write + mCellCount - read);
    }

private:
    const size_t mCellCount;
    std::unique_ptr<float[]> mCells;
    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mRead{0};
};

} // namespace Velmora::WrapperLib
