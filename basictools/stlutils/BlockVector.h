#pragma once

#include "basictools/PrefaultMemory.h"
#include "basictools/stlutils/IndexIterator.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velmora {

// A sequence that grows at the end in blocks of BlockSize elements: one allocation per block rather
// than per element (a deque of large elements makes one node each), and an element never moves, so
// pointers and references to it stay valid until it is removed. Not copyable.
template <class T, size_t BlockSize = 64> class BlockVector
{
    static_assert(BlockSize > 0);

public:
    template <bool Const>
    using Iterator =
        IndexIterator<std::conditional_t<Const, const BlockVector, BlockVector>, std::conditional_t<Const, const T, T>>;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;
    using value_type = T;
    using size_type = size_t;
    using reference = T&;
    using const_reference = const T&;

    BlockVector() = default;
    BlockVector(const BlockVector&) = delete;
    BlockVector& operator=(const BlockVector&) = delete;
    ~BlockVector() { clear(); }

    size_t size() const noexcept { return mSize; }
    bool empty() const noexcept { return mSize == 0; }

    T& operator[](size_t inIndex) noexcept { return *Slot(inIndex); }
    const T& operator[](size_t inIndex) const noexcept { return *Slot(inIndex); }
    T& front() noexcept { return (*this)[0]; }
    const T& front() const noexcept { return (*this)[0]; }
    T& back() noexcept { return (*this)[mSize - 1]; }
    const T& back() const noexcept { return (*this)[mSize - 1]; }

    iterator begin() noexcept { return {this, 0}; }
    iterator end() noexcept { return {this, mSize}; }
    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, mSize}; }

    // Room for inCount elements in all: the blocks still missing come in one allocation, whose
    // pages are made present at once (a table of thousands of large elements filled in one go
    // otherwise takes a page fault for every page it first writes).
    void reserve(size_t inCount)
    {
        const size_t blocks = (inCount + BlockSize - 1) / BlockSize;
        if (blocks <= mBlocks.size())
            return;
        const size_t added = blocks - mBlocks.size();
        auto chunk = std::make_unique_for_overwrite<Storage[]>(added * BlockSize);
        PrefaultMemory(chunk.get(), added * BlockSize * sizeof(Storage));
        mBlocks.reserve(blocks);
        for (size_t block = 0; block < added; ++block)
            mBlocks.push_back(chunk.get() + block * BlockSize);
        mChunks.push_back(std::move(chunk));
    }

    template <class... Args> T& emplace_back(Args&&... inArgs)
    {
        if (mSize == mBlocks.size() * BlockSize)
        {
            mChunks.push_back(std::make_unique_for_overwrite<Storage[]>(BlockSize));
            mBlocks.push_back(mChunks.back().get());
        }
        T* element = new (StorageAt(mSize).mBytes) T(std::forward<Args>(inArgs)...);
        ++mSize;
        return *element;
    }
    void push_back(const T& inValue) { emplace_back(inValue); }
    void push_back(T&& inValue) { emplace_back(std::move(inValue)); }

    // Removes the last element; its block stays for the next one.
    void pop_back() noexcept
    {
        --mSize;
        std::destroy_at(Slot(mSize));
    }
    void clear() noexcept
    {
        while (mSize > 0)
            pop_back();
        mBlocks.clear();
        mChunks.clear();
    }

private:
    struct Storage
    {
        alignas(T) std::byte mBytes[sizeof(T)];
    };

    Storage& StorageAt(size_t inIndex) const noexcept { return mBlocks[inIndex / BlockSize][inIndex % BlockSize]; }
    T* Slot(size_t inIndex) const noexcept { return std::launder(reinterpret_cast<T*>(StorageAt(inIndex).mBytes)); }

    // The blocks in order, each in one of the allocations (one block each, or a reserved run).
    std::vector<Storage*> mBlocks;
    std::vector<std::unique_ptr<Storage[]>> mChunks;
    size_t mSize = 0;
};

} // namespace Velmora
