#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace Velmora {

// A random-access iterator that is an owner and a position: it reads (*owner)[position], so a
// container whose elements are not contiguous (blocks, borrowed runs) iterates without knowing
// its layout. Value is const for a const iterator; a mutable iterator converts to a const one.
template <class Owner, class Value> class IndexIterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_const_t<Value>;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    IndexIterator() = default;
    IndexIterator(Owner* inOwner, size_t inIndex) noexcept : mOwner(inOwner), mIndex(inIndex) {}
    template <class OtherOwner, class OtherValue>
    requires(std::is_const_v<Value> && !std::is_const_v<OtherValue> && std::is_convertible_v<OtherOwner*, Owner*>)
        IndexIterator(const IndexIterator<OtherOwner, OtherValue>& inOther)
    noexcept : mOwner(inOther.GetOwner()), mIndex(inOther.GetIndex()) {}
    Owner* GetOwner() const noexcept { return mOwner; }
    size_t GetIndex() const noexcept { return mIndex; }

    reference operator*() const noexcept { return (*mOwner)[mIndex]; }
    pointer operator->() const noexcept { return &(*mOwner)[mIndex]; }
    reference operator[](difference_type inOffset) const noexcept { return *(*this + inOffset); }

    IndexIterator& operator++() noexcept { return ++mIndex, *this; }
    IndexIterator operator++(int) noexcept { return {mOwner, mIndex++}; }
    IndexIterator& operator--() noexcept { return --mIndex, *this; }
    IndexIterator operator--(int) noexcept { return {mOwner, mIndex--}; }
    IndexIterator& operator+=(difference_type inOffset) noexcept { return mIndex += inOffset, *this; }
    IndexIterator& operator-=(difference_type inOffset) noexcept { return mIndex -= inOffset, *this; }
    friend IndexIterator operator+(IndexIterator inIt, difference_type inOffset) noexcept { return inIt += inOffset; }
    friend IndexIterator operator+(difference_type inOffset, IndexIterator inIt) noexcept { return inIt += inOffset; }
    friend IndexIterator operator-(IndexIterator inIt, difference_type inOffset) noexcept { return inIt -= inOffset; }
    friend difference_type operator-(const IndexIterator& inA, const IndexIterator& inB) noexcept
    {
        return static_cast<difference_type>(inA.mIndex) - static_cast<difference_type>(inB.mIndex);
    }
    friend bool operator==(const IndexIterator& inA, const IndexIterator& inB) noexcept
    {
        return inA.mIndex == inB.mIndex;
    }
    friend auto operator<=>(const IndexIterator& inA, const IndexIterator& inB) noexcept
    {
        return inA.mIndex <=> inB.mIndex;
    }

private:
    Owner* mOwner = nullptr;
    size_t mIndex = 0;
};

} // namespace Velmora
