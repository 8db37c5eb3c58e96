// The browser controller's timer driven by JUCE's message loop: the start-up completes on a real
// tick, the timer stops with the controller, and the status timers of instances started apart
// tick together.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowserTimer.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

class NotifiedManager : public IPresetManager
{
public:
    void NotifyPresetDatabaseChanged() override { ++mNotified; }
    int mNotified = 0;
};

using Velmora::Testing::PumpUntil;

class PresetBrowserTimer : public DatabaseFixture
{
};

TEST_F(PresetBrowserTimer, TheStartUpCompletesOnARealTickAndTheTimerStopsWithTheController)
{
    constexpr int64_t kNow = 1'800'000'000;
    NotifiedManager manager;
    auto controller =
        std::make_unique<PresetBrowserController>(DatabasePath(), &manager, std::vector<std::string>{"Tessary V2"});
    controller->SetClock([] { return kNow; });
    DriveTimersFromMessageLoop(*controller);
    controller->Initialize(true, true, false);
    ASSERT_TRUE(controller->HasPopulationTask()) << "the file opens on the task";
    ASSERT_EQ(controller->GetTimerInterval(), 1000);

    // The task ends; the next tick of the loop takes its result. A task that outlasts the first tick
    // (a loaded machine's) is taken by the one after, five seconds on. The task runs at the
    // background niceness, which a machine with every core busy can hold back for many seconds.
    EXPECT_TRUE(PumpUntil([&] { return !controller->HasPopulationTask(); }, std::chrono::seconds(120)));
    EXPECT_EQ(manager.mNotified, 1);
    EXPECT_EQ(controller->GetTimerInterval(), 5000);
    EXPECT_EQ(controller->GetLibraryState(), PresetBrowserController::LibraryState::kReady);

    // A controller destroyed before its first tick: a tick after it is gone would call into freed
    // memory.
    auto second =
        std::make_unique<PresetBrowserController>(DatabasePath(), &manager, std::vector<std::string>{"Tessary V2"});
    second->SetClock([] { return kNow; });
    DriveTimersFromMessageLoop(*second);
    second->Initialize(true, true, false);
    ASSERT_EQ(second->GetTimerInterval(), 1000);
    second.reset();
    controller.reset();
    PumpUntil([] { return false; }, std::chrono::milliseconds(1200));
    EXPECT_EQ(manager.mNotified, 1);
}

// Records its ticks instead of acting on them.
class TickRecorder : public PresetBrowserController
{
public:
    TickRecorder() : PresetBrowserController("", nullptr, {}) {}
    void timerCallback(int inTimerId) override { mTicks.emplace_back(inTimerId, std::chrono::steady_clock::now()); }
    std::vector<std::chrono::steady_clock::time_point> TicksOf(int inTimerId) const
    {
        std::vector<std::chrono::steady_clock::time_point> ticks;
        for (const auto& [id, at] : mTicks)
            if (id == inTimerId)
                ticks.push_back(at);
        return ticks;
    }
    std::vector<std::pair<int, std::chrono::steady_clock::time_point>> mTicks;
};

// Two instances' status timers of a second, started 300 ms apart, come to tick in the same moment
// (one callback for both, however late a busy machine delivers it) and a second apart; another timer
// of the same length keeps its whole wait from its start, as a delay must.
TEST(PresetBrowserTimerPhase, StatusTimersOfInstancesStartedApartTickTogether)
{
    using namespace std::chrono;
    constexpr int kOtherTimer = 5;
    TickRecorder first;
    TickRecorder second;
    DriveTimersFromMessageLoop(first);
    DriveTimersFromMessageLoop(second);
    const auto otherStart = steady_clock::now();
    first.DriveTimer(kOtherTimer, 1000);
    first.DriveTimer(PresetBrowserController::kStatusTimer, 1000);
    PumpUntil([] { return false; }, milliseconds(300));
    second.DriveTimer(PresetBrowserController::kStatusTimer, 1000);
    const auto count = [](const TickRecorder& inRecorder)
    { return inRecorder.TicksOf(PresetBrowserController::kStatusTimer).size(); };
    // The first instance, which joined first, is called first in each tick.
    ASSERT_TRUE(PumpUntil([&] { return count(second) >= 3; }, seconds(8)));

    // The second instance's first tick is already the first one's next.
    const auto firstTicks = first.TicksOf(PresetBrowserController::kStatusTimer);
    const auto secondTicks = second.TicksOf(PresetBrowserController::kStatusTimer);
    for (auto at = secondTicks.begin(); at != secondTicks.end(); ++at)
    {
        long long nearest = 1'000'000;
        for (const steady_clock::time_point other : firstTicks)
            nearest = std::min(nearest, std::llabs(duration_cast<milliseconds>(*at - other).count()));
        EXPECT_LE(nearest, 50);
    }
    // No tick right after another: a tick that came a moment early is not followed by a second one at once.
    // A busy machine may deliver a tick most of a second late; the next one still comes on the phase, then
    // at least a tenth of the interval after it.
    for (size_t tick = 1; tick < firstTicks.size(); ++tick)
        EXPECT_GE(duration_cast<milliseconds>(firstTicks[tick] - firstTicks[tick - 1]).count(), 50) << "tick " << tick;

    // The other timer waits its second from its start, short only by JUCE's own step.
    const auto other = first.TicksOf(kOtherTimer);
    ASSERT_FALSE(other.empty());
    EXPECT_GE(duration_cast<milliseconds>(other.front() - otherStart).count(), 800);
    first.DriveTimer(kOtherTimer, 0);
    first.DriveTimer(PresetBrowserController::kStatusTimer, 0);
    second.DriveTimer(PresetBrowserController::kStatusTimer, 0);
}

} // namespace
