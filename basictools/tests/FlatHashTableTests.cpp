#include "basictools/stlutils/FlatHashTable.h"
#include "basictools/stlutils/SmallVector.h"

#include "basictools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using Velmora::FlatHashMap;
using Velmora::FlatHashSet;
using Velmora::SmallVector;
using Velmora::Testing::AllocationCounter;

namespace {

// Every hash lands in one of four values: probes run long, cross group borders and wrap around the
// end of the table, where the cloned control bytes must agree with the real ones.
struct CollidingHash
{
    size_t operator()(int inKey) const noexcept { return static_cast<size_t>(inKey & 3); }
};

template <class Map> std::map<int, int> Contents(const Map& inMap)
{
    std::map<int, int> contents;
    for (const auto& [key, value] : inMap)
        EXPECT_TRUE(contents.emplace(key, value).second) << "key " << key << " visited twice";
    return contents;
}

template <class Map> void CheckAgainstReference(Map inMap, const std::map<int, int>& inReference, int inKeyRange)
{
    ASSERT_EQ(inMap.size(), inReference.size());
    EXPECT_EQ(Contents(inMap), inReference);
    for (int key = 0; key < inKeyRange; ++key)
    {
        const auto found = inMap.find(key);
        const auto expected = inReference.find(key);
        ASSERT_EQ(found != inMap.end(), expected != inReference.end()) << key;
        if (found != inMap.end())
        {
            EXPECT_EQ(found->second, expected->second) << key;
        }
    }
}

// Random inserts, erasures, clears and copies, compared with std::map after each round.
template <class Map> void RunAgainstReference(unsigned inSeed, int inKeyRange)
{
    std::mt19937 random(inSeed);
    Map map;
    std::map<int, int> reference;
    for (int round = 0; round < 40; ++round)
    {
        for (int step = 0; step < 200; ++step)
        {
            const int key = static_cast<int>(random() % static_cast<unsigned>(inKeyRange));
            const int value = static_cast<int>(random() % 1000);
            switch (random() % 7)
            {
            case 0:
            case 1:
            {
                const bool added = map.try_emplace(key, value).second;
                EXPECT_EQ(added, reference.try_emplace(key, value).second);
                break;
            }
            case 2:
                map[key] = value;
                reference[key] = value;
                break;
            case 6:
                EXPECT_EQ(map.insert_or_assign(key, value).second, reference.insert_or_assign(key, value).second);
                break;
            case 3:
                EXPECT_EQ(map.erase(key), reference.erase(key));
                break;
            case 4:
                if (const auto found = map.find(key); found != map.end())
                {
                    map.erase(found);
                    reference.erase(key);
                }
                break;
            default:
                EXPECT_EQ(map.contains(key), reference.contains(key));
                break;
            }
        }
        if (round % 13 == 12)
        {
            map.clear();
            reference.clear();
        }
        CheckAgainstReference(map, reference, inKeyRange);
        Map moved(std::move(map));
        map = moved;
        CheckAgainstReference(moved, reference, inKeyRange);
    }
}

// Identifiers hashed and compared by their names in a table of names.
struct NameOf
{
    const std::vector<std::string>* mNames;
    std::string_view operator()(uint32_t inId) const { return (*mNames)[inId]; }
    std::string_view operator()(std::string_view inName) const { return inName; }
};
struct NameHash
{
    using is_transparent = void;
    NameOf mNameOf;
    template <class K> size_t operator()(const K& inKey) const { return std::hash<std::string_view>{}(mNameOf(inKey)); }
};
struct NameEqual
{
    using is_transparent = void;
    NameOf mNameOf;
    template <class A, class B> bool operator()(const A& inA, const B& inB) const
    {
        return mNameOf(inA) == mNameOf(inB);
    }
};

} // namespace

TEST(FlatHashTable, BehavesAsAnOrderedMapUnderRandomEdits)
{
    for (const unsigned seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        RunAgainstReference<FlatHashMap<int, int>>(seed, 50);
        RunAgainstReference<FlatHashMap<int, int>>(seed, 5000);
        RunAgainstReference<FlatHashMap<int, int, CollidingHash>>(seed, 300);
    }
}

TEST(FlatHashTable, ErasingWhileIteratingVisitsEveryElement)
{
    FlatHashMap<int, int, CollidingHash> map;
    for (int key = 0; key < 500; ++key)
        map[key] = key;
    int visited = 0;
    for (auto it = map.begin(); it != map.end();)
    {
        ++visited;
        map.erase(it++);
    }
    EXPECT_EQ(visited, 500);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
}

TEST(FlatHashTable, ReservedAndClearedTablesAllocateNothing)
{
    FlatHashMap<uint32_t, float> map;
    map.reserve(128);
    const size_t capacity = map.capacity();
    AllocationCounter counter;
    for (int pass = 0; pass < 3; ++pass)
    {
        for (uint32_t key = 0; key < 128; ++key)
            map.try_emplace(key * 7919u, 1.0f);
        EXPECT_EQ(map.size(), 128u);
        map.clear();
    }
    EXPECT_EQ(counter.GetAllocations(), 0u);
    EXPECT_EQ(counter.GetDeallocations(), 0u);
    EXPECT_EQ(map.capacity(), capacity);

    // An empty table holds no memory at all.
    const FlatHashMap<int, int> empty;
    EXPECT_EQ(empty.find(3), empty.end());
    EXPECT_EQ(counter.GetAllocations(), 0u);
}

TEST(FlatHashTable, TransparentFunctorsFindTextsWithoutMakingStrings)
{
    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view inText) const noexcept { return std::hash<std::string_view>{}(inText); }
    };
    struct TextEqual
    {
        using is_transparent = void;
        bool operator()(std::string_view inA, std::string_view inB) const noexcept { return inA == inB; }
    };
    FlatHashMap<std::string, int, TextHash, TextEqual> map;
    for (int k = 0; k < 100; ++k)
        map.emplace(std::string(40, 'a') + std::to_string(k), k); // longer than the short-string buffer
    const std::string text = std::string(40, 'a') + "42";
    AllocationCounter counter;
    EXPECT_EQ(map.find(std::string_view(text))->second, 42);
    EXPECT_FALSE(map.contains(std::string_view("a42")));
    EXPECT_EQ(counter.GetAllocations(), 0u);
}

TEST(FlatHashTable, LazyEmplaceLooksUpOnceAndBuildsOnlyWhenMissing)
{
    // Identifiers whose names live elsewhere, looked up by name: the entry is made before its name
    // is stored, which the construction callback sees first.
    std::vector<std::string> names;
    FlatHashSet<uint32_t, NameHash, NameEqual> index(0, NameHash{{&names}}, NameEqual{{&names}});
    for (int k = 0; k < 1000; ++k)
    {
        const std::string name = "param" + std::to_string(k % 700);
        bool made = false;
        const auto entry = index.lazy_emplace(std::string_view(name),
                                              [&](const auto& inConstruct)
                                              {
                                                  inConstruct(static_cast<uint32_t>(names.size()));
                                                  made = true;
                                              });
        EXPECT_EQ(made, k < 700) << name;
        if (made)
            names.push_back(name);
        EXPECT_EQ(names[*entry], name);
    }
    EXPECT_EQ(index.size(), 700u);
}

TEST(FlatHashTable, InsertOrAssignTakesTheValueWhetherTheKeyIsNewOrNot)
{
    // The value is moved exactly once: into the new slot, or onto the value already there.
    FlatHashMap<std::string, std::string> map;
    std::string first(40, 'x');
    EXPECT_TRUE(map.insert_or_assign(std::string("key"), std::move(first)).second);
    std::string second(40, 'y');
    const auto [entry, added] = map.insert_or_assign(std::string("key"), std::move(second));
    EXPECT_FALSE(added);
    EXPECT_EQ(entry->second, std::string(40, 'y'));
    EXPECT_EQ(map.size(), 1u);
}

TEST(SmallVector, StaysInsideUntilFullThenGrowsKeepingItsValues)
{
    SmallVector<double, 4> stack;
    AllocationCounter counter;
    for (int k = 0; k < 4; ++k)
        stack.push_back(k);
    EXPECT_EQ(counter.GetAllocations(), 0u);
    for (int k = 4; k < 20; ++k)
        stack.push_back(k);
    ASSERT_EQ(stack.size(), 20u);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(stack[k], k);
    stack.pop_back();
    EXPECT_EQ(stack.back(), 18);
}
