#pragma once

#include "basictools/PrefaultMemory.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace Velmora::WrapperLib {

// A bounded queue between exactly one producer thread and one consumer thread, without locks.
// It holds up to Capacity elements in Capacity + 1 cells (one cell always stays free). The
// producer owns the write index, the consumer the read index; each publishes its index with a
// release store and reads the other's with an acquire load. The two indexes sit on different
// cache lines. Reset empties the queue from the consumer's side.
//
// UntouchedCells: the cells are raw memory that only the producer's pushes write, so a queue made
// with new, and not value-initialised, costs no page until its cells are used. Only for a queue
// whose producer is never the audio thread, which must not take those first page faults, or one
// whose cells WriteCells writes before the audio thread comes; the others' cells are all written
// when the queue is made.
template <class T, size_t Capacity, bool UntouchedCells = false> class SpscQueue
{
public:
    static constexpr size_t kCapacity = Capacity;
    static_assert(!UntouchedCells || (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>),
                  "untouched cells hold only plain values");

    // Producer.
    bool Push(const T& inElement) noexcept
    {
        const uint64_t write = mWrite.load(std::memory_order_relaxed);
        const uint64_t next = Next(write);
        if (next == mRead.load(std::memory_order_acquire))
            return false;
        std::construct_at(Cell(write), inElement);
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    // Consumer.
    bool Pop(T& outElement) noexcept
    {
        const uint64_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return false;
        outElement = *Cell(read);
        mRead.store(Next(read), std::memory_order_release);
        return true;
    }

    // Consumer: the oldest element without taking it; null when empty.
    const T* Peek() const noexcept
    {
        const uint64_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return nullptr;
        return Cell(read);
    }

    // Untouched cells: writes them all (their pages mapped first in one request), while neither
    // side uses the queue yet, so that a producer that must take no page's first fault finds them.
    void WriteCells() noexcept requires UntouchedCells
    {
        PrefaultMemory(mCells.mBytes, sizeof(mCells.mBytes));
        std::memset(mCells.mBytes, 0, sizeof(mCells.mBytes));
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

    // Touched cells: every one written (value-initialised) with the queue. Untouched: raw bytes.
    struct TouchedCells
    {
        std::array<T, Capacity + 1> mCells{};
        T* Get(uint64_t inIndex) noexcept { return &mCells[inIndex]; }
        const T* Get(uint64_t inIndex) const noexcept { return &mCells[inIndex]; }
    };
    struct RawCells
    {
        // No initialiser: the bytes stay unwritten until a push puts a value in its cell.
        alignas(T) std::byte mBytes[sizeof(T) * (Capacity + 1)];
        T* Get(uint64_t inIndex) noexcept { return std::launder(reinterpret_cast<T*>(mBytes + inIndex * sizeof(T))); }
        const T* Get(uint64_t inIndex) const noexcept
        {
            return std::launder(reinterpret_cast<const T*>(mBytes + inIndex * sizeof(T)));
        }
    };

    T* Cell(uint64_t inIndex) noexcept { return mCells.Get(inIndex); }
    const T* Cell(uint64_t inIndex) const noexcept { return mCells.Get(inIndex); }

    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mRead{0};
    alignas(64) std::conditional_t<UntouchedCells, RawCells, TouchedCells> mCells;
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
