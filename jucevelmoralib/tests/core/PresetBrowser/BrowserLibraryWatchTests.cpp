// The refreshes after the library's start-up alone: one now, each next one a post of its own, a newer
// completion dropping the older one's, and a step still queued when the watch is gone doing nothing.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryWatch.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

constexpr size_t kLastStep = 3;

class LibraryWatch : public ::testing::Test
{
protected:
    // Runs what is queued now; what those post waits for the next call. How many ran.
    size_t RunPosts()
    {
        std::deque<IPresetManager::Task> taken;
        taken.swap(mPosts);
        for (IPresetManager::Task& task : taken)
            task();
        return taken.size();
    }
    // Notes the run (the count of BeginCompletion calls so far) and step of each refresh.
    std::unique_ptr<BrowserLibraryWatch> Make(IPresetManager* inManager)
    {
        return std::make_unique<BrowserLibraryWatch>(inManager,
                                                     [this](size_t inStep)
                                                     {
                                                         mRan.push_back({mRun, inStep});
                                                         return inStep < kLastStep;
                                                     });
    }

    std::deque<IPresetManager::Task> mPosts;
    IPresetManager mPosting{[this](IPresetManager::Task inTask) { mPosts.push_back(std::move(inTask)); }};
    IPresetManager mDirect;
    int mRun = 0;
    std::vector<std::pair<int, size_t>> mRan;
};

using Ran = std::vector<std::pair<int, size_t>>;

} // namespace

TEST_F(LibraryWatch, EachRefreshAfterTheFirstIsAPostOfItsOwnAndWithoutPostingAllRunAtOnce)
{
    auto watch = Make(&mPosting);
    mRun = 1;
    watch->BeginCompletion();
    EXPECT_EQ(mRan, (Ran{{1, 0}})) << "the first refresh runs at once";
    for (size_t step = 1; step <= kLastStep; ++step)
    {
        EXPECT_EQ(RunPosts(), 1u) << "step " << step;
        EXPECT_EQ(mRan.size(), step + 1);
        EXPECT_EQ(mRan.back().second, step);
    }
    EXPECT_EQ(RunPosts(), 0u) << "nothing follows the last refresh";

    // A manager that does not post (test programs), and none at all: the whole completion now.
    for (IPresetManager* manager : {&mDirect, static_cast<IPresetManager*>(nullptr)})
    {
        mRan.clear();
        auto direct = Make(manager);
        direct->BeginCompletion();
        EXPECT_EQ(mRan, (Ran{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));
        EXPECT_TRUE(mPosts.empty());
    }
}

TEST_F(LibraryWatch, ANewerCompletionDropsTheStepsOfTheOlderOne)
{
    auto watch = Make(&mPosting);
    mRun = 1;
    watch->BeginCompletion();
    mRun = 2;
    watch->BeginCompletion();
    while (RunPosts() != 0)
    {
    }
    EXPECT_EQ(mRan, (Ran{{1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}));
}

// The owner (the browser controller) goes while a step waits in the message queue: the step must not
// touch it. The address sanitizer build reports the freed watch if the token fails.
TEST_F(LibraryWatch, AStepStillQueuedWhenTheWatchIsGoneDoesNothing)
{
    auto watch = Make(&mPosting);
    watch->BeginCompletion();
    bool ranLater = false;
    watch->RunLater([&] { ranLater = true; });
    ASSERT_EQ(mPosts.size(), 2u);
    watch.reset();
    EXPECT_EQ(RunPosts(), 2u);
    EXPECT_EQ(mRan.size(), 1u);
    EXPECT_FALSE(ranLater);
}

TEST_F(LibraryWatch, AStepThatThrowsIsLoggedAndTheQueueGoesOn)
{
    Velmora::Testing::LogCapture log;
    auto watch = Make(&mPosting);
    watch->RunLater([] { throw std::runtime_error("disk gone"); });
    bool next = false;
    watch->RunLater([&] { next = true; });
    EXPECT_NO_THROW(RunPosts());
    EXPECT_TRUE(next);
    EXPECT_TRUE(log.Contains("The preset library's views could not be refreshed: disk gone"));
}
