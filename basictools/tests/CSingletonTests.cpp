#include "basictools/CSingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace {

struct Counted
{
    static inline std::atomic<int> sConstructed{0};
    static inline std::atomic<int> sDestroyed{0};
    Counted()
    {
        ++sConstructed;
        // Widen the race window for concurrent first calls.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~Counted() { ++sDestroyed; }
    int mValue = 42;
};

// Records the order of destruction; the last one made makes another singleton as it goes, the
// way a destructor that logs makes the logger anew.
std::vector<int>& Destroyed()
{
    static std::vector<int> order;
    return order;
}

template <int N> struct Ordered
{
    ~Ordered() { Destroyed().push_back(N); }
};

struct MakesAnotherOnTheWayOut
{
    ~MakesAnotherOnTheWayOut()
    {
        Destroyed().push_back(3);
        CSingleton<Ordered<4>>::GetInstance();
    }
};

struct Shared
{
    static inline std::atomic<int> sAlive{0};
    Shared() { ++sAlive; }
    ~Shared() { --sAlive; }
};

} // namespace

TEST(CSingleton, RacingFirstCallsBuildOneObjectAndTeardownBuildsAFreshOne)
{
    // Counted from here: the counts are the process's, and the test may run more than once.
    const int constructed = Counted::sConstructed.load();
    const int destroyed = Counted::sDestroyed.load();
    constexpr int kThreads = 8;
    std::barrier start(kThreads);
    std::vector<Counted*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                start.arrive_and_wait();
                seen[static_cast<size_t>(i)] = &CSingleton<Counted>::GetInstance();
            });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(Counted::sConstructed.load() - constructed, 1);
    for (auto* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(seen[0]->mValue, 42);

    CSingleton<Counted>::DestroyInstance();
    EXPECT_EQ(Counted::sDestroyed.load() - destroyed, 1);
    EXPECT_FALSE(CSingleton<Counted>::IsCreated());
    CSingleton<Counted>::GetInstance();
    EXPECT_EQ(Counted::sConstructed.load() - constructed, 2);
    CSingleton<Counted>::DestroyInstance();
}

TEST(CSingleton, DestroyAllTearsDownTheLastMadeFirstAndWhatTheirDestructorsMakeAgain)
{
    Velmora::DestroyAllSingletons();
    Destroyed().clear();
    CSingleton<Ordered<1>>::GetInstance();
    CSingleton<Ordered<2>>::GetInstance();
    CSingleton<MakesAnotherOnTheWayOut>::GetInstance();
    // Torn down by its owner and made again: listed once, at its first place.
    CSingleton<Ordered<1>>::DestroyInstance();
    CSingleton<Ordered<1>>::GetInstance();
    Destroyed().clear();

    Velmora::DestroyAllSingletons();
    EXPECT_EQ(Destroyed(), (std::vector<int>{3, 4, 2, 1}));
    EXPECT_FALSE(CSingleton<Ordered<1>>::IsCreated());
    EXPECT_FALSE(CSingleton<Ordered<4>>::IsCreated());
    EXPECT_FALSE(CSingleton<MakesAnotherOnTheWayOut>::IsCreated());

    // Made again afterwards, each is torn down again by the next call.
    CSingleton<Ordered<2>>::GetInstance();
    Destroyed().clear();
    Velmora::DestroyAllSingletons();
    EXPECT_EQ(Destroyed(), (std::vector<int>{2}));
}

TEST(CRefCountedSingleton, LastReleaseDestroysAndNextReferenceRecreates)
{
    EXPECT_EQ(CRefCountedSingleton<Shared>::GetExisting(), nullptr);
    {
        auto a = CRefCountedSingleton<Shared>::GetInstance();
        auto b = CRefCountedSingleton<Shared>::GetInstance();
        EXPECT_EQ(a, b);
        EXPECT_EQ(Shared::sAlive.load(), 1);
    }
    EXPECT_EQ(Shared::sAlive.load(), 0);
    EXPECT_EQ(CRefCountedSingleton<Shared>::GetExisting(), nullptr);
    auto c = CRefCountedSingleton<Shared>::GetInstance();
    EXPECT_EQ(Shared::sAlive.load(), 1);
}
