#pragma once

// Open-addressing hash tables: one control byte per slot (empty, erased, or seven bits of the
// element's hash), probed sixteen at a time with SSE2, and the slots in the same allocation
// behind them. Elements move when the table grows (no pointer stays valid across an insert), an
// insert into a table reserved for the count allocates nothing, and clear() keeps the memory, so a
// table may be refilled on the audio thread. Hash and equality functors may carry state, and
// look-ups take any key type when both functors declare is_transparent.

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Velmora {

namespace FlatHashDetail {

using Ctrl = int8_t;
inline constexpr Ctrl kEmpty = -128;
inline constexpr Ctrl kDeleted = -2;
inline constexpr Ctrl kSentinel = -1; // after the last slot: iteration stops there
inline constexpr size_t kGroupWidth = 16;
inline constexpr size_t kClonedBytes = kGroupWidth - 1;
inline constexpr size_t kNoIndex = ~size_t{0};

// A 64-bit product folded onto itself spreads every bit of the caller's hash over the result: the
// probing may then use any of its bits (std::hash of an integer is the integer itself).
inline size_t Mix(size_t inHash) noexcept
{
    const auto product = static_cast<unsigned __int128>(inHash) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(product) ^ static_cast<size_t>(product >> 64);
}

// Sixteen control bytes.
class Group
{
public:
    explicit Group(const Ctrl* inCtrl) noexcept : mCtrl(_mm_loadu_si128(reinterpret_cast<const __m128i*>(inCtrl))) {}

    uint32_t Match(Ctrl inTag) const noexcept
    {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_set1_epi8(inTag), mCtrl)));
    }
    uint32_t MatchEmpty() const noexcept { return Match(kEmpty); }
    uint32_t MatchEmptyOrDeleted() const noexcept
    {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(kSentinel), mCtrl)));
    }

private:
    __m128i mCtrl;
};

template <class F, class K>
concept TransparentFor = requires
{
    typename F::is_transparent;
};

// The table under both faces: a set stores keys, a map pairs of key and value.
template <class Key> struct SetPolicy
{
    using key_type = Key;
    using slot_type = Key;
    static const Key& KeyOf(const slot_type& inSlot) noexcept { return inSlot; }
};

template <class Key, class Value> struct MapPolicy
{
    using key_type = Key;
    using slot_type = std::pair<Key, Value>; // the key must not be changed through an iterator
    static const Key& KeyOf(const slot_type& inSlot) noexcept { return inSlot.first; }
};

template <class Policy, class Hash, class Equal> class Table
{
public:
    using key_type = typename Policy::key_type;
    using value_type = typename Policy::slot_type;
    using size_type = size_t;
    using hasher = Hash;
    using key_equal = Equal;

    template <bool kConst> class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = typename Policy::slot_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<kConst, const value_type&, value_type&>;
        using pointer = std::conditional_t<kConst, const value_type*, value_type*>;

        Iterator() = default;
        // A mutable iterator converts to a constant one.
        template <bool kOther>
        requires(kConst && !kOther) Iterator(const Iterator<kOther>& inOther)
        noexcept : mCtrl(inOther.mCtrl), mSlot(inOther.mSlot) {}

        reference operator*() const noexcept { return *mSlot; }
        pointer operator->() const noexcept { return mSlot; }
        Iterator& operator++() noexcept
        {
            ++mCtrl;
            ++mSlot;
            SkipFree();
            return *this;
        }
        Iterator operator++(int) noexcept
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        template <bool kOther> bool operator==(const Iterator<kOther>& inOther) const noexcept
        {
            return mCtrl == inOther.mCtrl;
        }

    private:
        friend class Table;
        template <bool> friend class Iterator;
        using SlotPointer = std::conditional_t<kConst, const value_type*, value_type*>;

        Iterator(const Ctrl* inCtrl, SlotPointer inSlot) noexcept : mCtrl(inCtrl), mSlot(inSlot) {}

        // To the next full slot or the sentinel.
        void SkipFree() noexcept
        {
            while (*mCtrl < kSentinel)
            {
                const auto shift = static_cast<size_t>(std::countr_one(Group(mCtrl).MatchEmptyOrDeleted()));
                mCtrl += shift;
                mSlot += shift;
            }
        }

        const Ctrl* mCtrl = nullptr;
        SlotPointer mSlot = nullptr;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    Table() = default;
    explicit Table(size_t inCapacity, const Hash& inHash = Hash(), const Equal& inEqual = Equal())
        : mHash(inHash), mEqual(inEqual)
    {
        reserve(inCapacity);
    }
    Table(std::initializer_list<value_type> inValues)
    {
        reserve(inValues.size());
        for (const value_type& value : inValues)
            insert(value);
    }
    Table(const Table& inOther) : mHash(inOther.mHash), mEqual(inOther.mEqual) { CopyFrom(inOther); }
    Table(Table&& ioOther) noexcept
        : mHash(std::move(ioOther.mHash)),
          mEqual(std::move(ioOther.mEqual)),
          mCtrl(std::exchange(ioOther.mCtrl, nullptr)),
          mSlots(std::exchange(ioOther.mSlots, nullptr)),
          mCapacity(std::exchange(ioOther.mCapacity, 0)),
          mSize(std::exchange(ioOther.mSize, 0)),
          mGrowthLeft(std::exchange(ioOther.mGrowthLeft, 0))
    {
    }
    Table& operator=(const Table& inOther)
    {
        if (this != &inOther)
        {
            Table copy(inOther);
            swap(copy);
        }
        return *this;
    }
    Table& operator=(Table&& ioOther) noexcept
    {
        if (this != &ioOther)
        {
            Table taken(std::move(ioOther));
            swap(taken);
        }
        return *this;
    }
    ~Table() { Release(); }

    void swap(Table& ioOther) noexcept
    {
        using std::swap;
        swap(mHash, ioOther.mHash);
        swap(mEqual, ioOther.mEqual);
        swap(mCtrl, ioOther.mCtrl);
        swap(mSlots, ioOther.mSlots);
        swap(mCapacity, ioOther.mCapacity);
        swap(mSize, ioOther.mSize);
        swap(mGrowthLeft, ioOther.mGrowthLeft);
    }

    iterator begin() noexcept
    {
        if (mCapacity == 0)
            return end();
        iterator it(mCtrl, mSlots);
        it.SkipFree();
        return it;
    }
    iterator end() noexcept { return mCapacity == 0 ? iterator() : iterator(mCtrl + mCapacity, mSlots + mCapacity); }
    const_iterator begin() const noexcept { return const_cast<Table*>(this)->begin(); }
    const_iterator end() const noexcept { return const_cast<Table*>(this)->end(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    size_t size() const noexcept { return mSize; }
    bool empty() const noexcept { return mSize == 0; }
    // The number of slots (one less than a power of two, or 0).
    size_t capacity() const noexcept { return mCapacity; }

    // Room for inCount elements without growing.
    void reserve(size_t inCount)
    {
        if (inCount > mSize + mGrowthLeft)
            Resize(CapacityFor(inCount > mSize ? inCount : mSize));
    }

    // Destroys every element and keeps the memory.
    void clear() noexcept
    {
        if (mCapacity == 0)
            return;
        DestroyEverySlot();
        ResetCtrl();
        mSize = 0;
        mGrowthLeft = GrowthOf(mCapacity);
    }

    iterator find(const key_type& inKey) { return At(FindIndex(inKey, HashOf(inKey))); }
    const_iterator find(const key_type& inKey) const { return const_cast<Table*>(this)->find(inKey); }
    template <class K>
    requires(TransparentFor<Hash, K>&& TransparentFor<Equal, K>) iterator find(const K& inKey)
    {
        return At(FindIndex(inKey, HashOf(inKey)));
    }
    template <class K>
    requires(TransparentFor<Hash, K>&& TransparentFor<Equal, K>) const_iterator find(const K& inKey)
    const { return const_cast<Table*>(this)->find(inKey); }
    bool contains(const key_type& inKey) const { return FindIndex(inKey, HashOf(inKey)) != kNoIndex; }
    template <class K>
    requires(TransparentFor<Hash, K>&& TransparentFor<Equal, K>) bool contains(const K& inKey) const
    {
        return FindIndex(inKey, HashOf(inKey)) != kNoIndex;
    }
    size_t count(const key_type& inKey) const { return contains(inKey) ? 1 : 0; }

    std::pair<iterator, bool> insert(const value_type& inValue)
    {
        return Emplace(Policy::KeyOf(inValue), [&](void* inSlot) { new (inSlot) value_type(inValue); });
    }
    std::pair<iterator, bool> insert(value_type&& ioValue)
    {
        return Emplace(Policy::KeyOf(ioValue), [&](void* inSlot) { new (inSlot) value_type(std::move(ioValue)); });
    }
    // The element is made from the arguments first; it is dropped when its key is already there.
    template <class... Args> std::pair<iterator, bool> emplace(Args&&... inArgs)
    {
        value_type made(std::forward<Args>(inArgs)...);
        return insert(std::move(made));
    }

    // The key looked up once: when it is missing, inConstruct is called with a function that makes
    // the element in its slot from its arguments (it must call it exactly once).
    template <class K, class Construct> iterator lazy_emplace(const K& inKey, Construct&& inConstruct)
    {
        return Emplace(inKey,
                       [&](void* inSlot) {
                           inConstruct([inSlot]<class... Args>(Args&&... inArgs)
                                       { new (inSlot) value_type(std::forward<Args>(inArgs)...); });
                       })
            .first;
    }

    // Maps only: the value for the key, made from the arguments when the key is missing.
    template <class K, class... Args> std::pair<iterator, bool> try_emplace(K&& inKey, Args&&... inArgs)
    {
        return Emplace(inKey,
                       [&](void* inSlot)
                       {
                           new (inSlot)
                               value_type(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(inKey)),
                                          std::forward_as_tuple(std::forward<Args>(inArgs)...));
                       });
    }
    template <class K, class V> std::pair<iterator, bool> insert_or_assign(K&& inKey, V&& inValue)
    {
        auto result = try_emplace(std::forward<K>(inKey), std::forward<V>(inValue));
        if (!result.second)
            result.first->second = std::forward<V>(inValue);
        return result;
    }
    template <class K> auto& operator[](K&& inKey) { return try_emplace(std::forward<K>(inKey)).first->second; }
    template <class K> auto& at(const K& inKey)
    {
        const auto found = find(inKey);
        if (found == end())
            throw std::out_of_range("FlatHashMap::at: no such key");
        return found->second;
    }
    template <class K> const auto& at(const K& inKey) const { return const_cast<Table*>(this)->at(inKey); }

    // Erasing reads no key: the slot is emptied by position.
    void erase(const_iterator inPosition) noexcept { EraseAt(static_cast<size_t>(inPosition.mCtrl - mCtrl)); }
    void erase(iterator inPosition) noexcept { erase(const_iterator(inPosition)); }
    template <class K> size_t erase(const K& inKey)
    {
        const size_t index = FindIndex(inKey, HashOf(inKey));
        if (index == kNoIndex)
            return 0;
        EraseAt(index);
        return 1;
    }

    // Equal contents, whatever the order of the slots (maps compare values too).
    friend bool operator==(const Table& inA, const Table& inB)
    {
        if (inA.size() != inB.size())
            return false;
        for (const value_type& element : inA)
        {
            const auto found = inB.find(Policy::KeyOf(element));
            if (found == inB.end() || !(*found == element))
                return false;
        }
        return true;
    }

    hasher hash_function() const { return mHash; }
    key_equal key_eq() const { return mEqual; }

private:
    static_assert(alignof(value_type) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    // Seven eighths of the slots may be taken.
    static size_t GrowthOf(size_t inCapacity) noexcept { return inCapacity - inCapacity / 8; }
    // The smallest capacity (2^k - 1, at least 15) that holds inCount.
    static size_t CapacityFor(size_t inCount) noexcept
    {
        const size_t least = inCount + (inCount > 0 ? (inCount - 1) / 7 : 0);
        return least <= kGroupWidth - 1 ? kGroupWidth - 1 : (size_t{1} << std::bit_width(least)) - 1;
    }
    static Ctrl TagOf(size_t inHash) noexcept { return static_cast<Ctrl>(inHash & 0x7F); }
    static size_t StartOf(size_t inHash) noexcept { return inHash >> 7; }

    template <class K> size_t HashOf(const K& inKey) const { return Mix(mHash(inKey)); }

    static size_t CtrlBytes(size_t inCapacity) noexcept { return inCapacity + 1 + kClonedBytes; }
    static size_t SlotsOffset(size_t inCapacity) noexcept
    {
        constexpr size_t align = alignof(value_type);
        return (CtrlBytes(inCapacity) + align - 1) / align * align;
    }

    iterator At(size_t inIndex) noexcept
    {
        return inIndex == kNoIndex ? end() : iterator(mCtrl + inIndex, mSlots + inIndex);
    }

    template <class K> size_t FindIndex(const K& inKey, size_t inHash) const
    {
        if (mCapacity == 0)
            return kNoIndex;
        const Ctrl tag = TagOf(inHash);
        size_t offset = StartOf(inHash) & mCapacity;
        for (size_t step = kGroupWidth;; step += kGroupWidth)
        {
            const Group group(mCtrl + offset);
            for (uint32_t match = group.Match(tag); match != 0; match &= match - 1)
            {
                const size_t index = (offset + static_cast<size_t>(std::countr_zero(match))) & mCapacity;
                if (mEqual(Policy::KeyOf(mSlots[index]), inKey))
                    return index;
            }
            if (group.MatchEmpty() != 0)
                return kNoIndex;
            offset = (offset + step) & mCapacity;
        }
    }

    // The first empty or erased slot on the key's probe sequence (the table always has one).
    size_t FindFreeSlot(size_t inHash) const noexcept
    {
        size_t offset = StartOf(inHash) & mCapacity;
        for (size_t step = kGroupWidth;; step += kGroupWidth)
        {
            if (const uint32_t free = Group(mCtrl + offset).MatchEmptyOrDeleted(); free != 0)
                return (offset + static_cast<size_t>(std::countr_zero(free))) & mCapacity;
            offset = (offset + step) & mCapacity;
        }
    }

    // The slot's control byte and its copy past the sentinel, which lets a group read past the
    // end see the first slots.
    void SetCtrl(size_t inIndex, Ctrl inValue) noexcept
    {
        mCtrl[inIndex] = inValue;
        mCtrl[((inIndex - kClonedBytes) & mCapacity) + kClonedBytes] = inValue;
    }

    template <class K, class Make> std::pair<iterator, bool> Emplace(const K& inKey, Make&& inMake)
    {
        const size_t hash = HashOf(inKey);
        if (const size_t found = FindIndex(inKey, hash); found != kNoIndex)
            return {At(found), false};
        if (mCapacity == 0)
            Resize(CapacityFor(1));
        size_t index = FindFreeSlot(hash);
        if (mGrowthLeft == 0 && mCtrl[index] != kDeleted)
        {
            // Erased slots are dropped in place of growing while they are many.
            Resize(mCapacity > kGroupWidth && mSize * 32 <= mCapacity * 25 ? mCapacity : mCapacity * 2 + 1);
            index = FindFreeSlot(hash);
        }
        inMake(static_cast<void*>(mSlots + index));
        mGrowthLeft -= mCtrl[index] == kEmpty ? 1 : 0;
        SetCtrl(index, TagOf(hash));
        ++mSize;
        return {At(index), true};
    }

    void EraseAt(size_t inIndex) noexcept
    {
        mSlots[inIndex].~value_type();
        --mSize;
        // A slot may become empty again only if no probe ever went past it, that is when no run of
        // sixteen taken control bytes covers it.
        const size_t before = (inIndex - kGroupWidth) & mCapacity;
        const uint32_t emptyAfter = Group(mCtrl + inIndex).MatchEmpty();
        const uint32_t emptyBefore = Group(mCtrl + before).MatchEmpty();
        const bool neverFull = emptyAfter != 0 && emptyBefore != 0 &&
                               static_cast<size_t>(std::countr_zero(emptyAfter) +
                                                   std::countl_zero(static_cast<uint16_t>(emptyBefore))) < kGroupWidth;
        SetCtrl(inIndex, neverFull ? kEmpty : kDeleted);
        mGrowthLeft += neverFull ? 1 : 0;
    }

    void ResetCtrl() noexcept
    {
        std::memset(mCtrl, static_cast<unsigned char>(kEmpty), CtrlBytes(mCapacity));
        mCtrl[mCapacity] = kSentinel;
    }

    void Allocate(size_t inCapacity)
    {
        auto* memory =
            static_cast<std::byte*>(::operator new(SlotsOffset(inCapacity) + inCapacity * sizeof(value_type)));
        mCtrl = reinterpret_cast<Ctrl*>(memory);
        mSlots = reinterpret_cast<value_type*>(memory + SlotsOffset(inCapacity));
        mCapacity = inCapacity;
        ResetCtrl();
        mGrowthLeft = GrowthOf(inCapacity);
    }

    // Into fresh memory of the capacity: every element moved to its place there, erased slots gone.
    void Resize(size_t inCapacity)
    {
        Ctrl* const oldCtrl = mCtrl;
        value_type* const oldSlots = mSlots;
        const size_t oldCapacity = mCapacity;
        Allocate(inCapacity);
        for (size_t k = 0; k < oldCapacity; ++k)
            if (oldCtrl[k] >= 0)
            {
                const size_t hash = HashOf(Policy::KeyOf(oldSlots[k]));
                const size_t index = FindFreeSlot(hash);
                new (mSlots + index) value_type(std::move(oldSlots[k]));
                oldSlots[k].~value_type();
                SetCtrl(index, TagOf(hash));
            }
        mGrowthLeft -= mSize;
        if (oldCtrl != nullptr)
            ::operator delete(oldCtrl);
    }

    // The same capacity and layout, each element copied into the same slot.
    void CopyFrom(const Table& inOther)
    {
        if (inOther.mSize == 0)
            return;
        Allocate(inOther.mCapacity);
        size_t made = 0;
        try
        {
            for (; made < mCapacity; ++made)
                if (inOther.mCtrl[made] >= 0)
                    new (mSlots + made) value_type(inOther.mSlots[made]);
        }
        catch (...)
        {
            for (size_t k = 0; k < made; ++k)
                if (inOther.mCtrl[k] >= 0)
                    mSlots[k].~value_type();
            ::operator delete(mCtrl);
            mCtrl = nullptr;
            mSlots = nullptr;
            mCapacity = 0;
            mGrowthLeft = 0;
            throw;
        }
        std::memcpy(mCtrl, inOther.mCtrl, CtrlBytes(mCapacity));
        mSize = inOther.mSize;
        mGrowthLeft = inOther.mGrowthLeft;
    }

    void DestroyEverySlot() noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<value_type>)
            for (size_t k = 0; k < mCapacity; ++k)
                if (mCtrl[k] >= 0)
                    mSlots[k].~value_type();
    }

    void Release() noexcept
    {
        if (mCapacity == 0)
            return;
        DestroyEverySlot();
        ::operator delete(mCtrl);
        mCtrl = nullptr;
        mSlots = nullptr;
        mCapacity = 0;
        mSize = 0;
        mGrowthLeft = 0;
    }

    [[no_unique_address]] Hash mHash{};
    [[no_unique_address]] Equal mEqual{};
    Ctrl* mCtrl = nullptr;
    value_type* mSlots = nullptr;
    size_t mCapacity = 0;
    size_t mSize = 0;
    size_t mGrowthLeft = 0;
};

} // namespace FlatHashDetail

// The table mixes every hash itself: std::hash of an integer serves as it is.
template <class Key, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
using FlatHashSet = FlatHashDetail::Table<FlatHashDetail::SetPolicy<Key>, Hash, Equal>;

template <class Key, class Value, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
using FlatHashMap = FlatHashDetail::Table<FlatHashDetail::MapPolicy<Key, Value>, Hash, Equal>;

// The hash of several values in order, for functors over records.
inline size_t HashCombine(size_t inSeed, size_t inHash) noexcept
{
    return FlatHashDetail::Mix(inSeed ^ (inHash + 0x9E3779B97F4A7C15ull));
}

} // namespace Velmora
