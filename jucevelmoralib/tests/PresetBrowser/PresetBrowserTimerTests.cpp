// The browser controller's timer driven by JUCE's message loop: a waiting instance finishes on a
// real tick, and the timer stops with the controller.

#include "jucevelmoralib/src/Preset/IPresetManager.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserTimer.h"
#include "jucevelmoralib/tests/PresetBrowser/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>


using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace
{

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

TEST_F(PresetBrowserTimer, AWaitingInstanceFinishesOnARealTickAndTheTimerStopsWithTheController)
{
    constexpr int64_t kNow = 1'800'000'000;
    {
        PresetBrowserModel model(DatabasePath(), mFolder.Path().string(), {"Tessary V2"});
        model.GetDatabase().execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES ('DBUpdate', '1', ?)",
                                    {std::to_string(kNow - 5)});
    }
    NotifiedManager manager;
    auto controller = std::make_unique<PresetBrowserController>(DatabasePath(), &manager,
                                                                std::vector<std::string>{"Tessary V2"});
    controller->SetClock([] { return kNow; });
    DriveTimersFromMessageLoop(*controller);
    controller->Initialize(true, true, false);
    ASSERT_TRUE(controller->IsWaitingForDatabaseUpdate());
    ASSERT_EQ(controller->GetTimerInterval(), 500);

    // Another instance finishes; the next tick of the loop sees it.
    controller->GetModel()->SetStatus("DBUpdate", "0");
    EXPECT_TRUE(PumpUntil([&] { return !controller->IsWaitingForDatabaseUpdate(); }, std::chrono::seconds(5)));
    EXPECT_EQ(manager.mNotified, 1);
    EXPECT_EQ(controller->GetTimerInterval(), 5000);

    // A waiting controller destroyed before its first tick: a tick after it is gone would call into
    // freed memory.
    controller->GetModel()->GetDatabase().execute("UPDATE Status SET value = '1', timestamp = ? WHERE name = "
                                                  "'DBUpdate'",
                                                  {std::to_string(kNow - 5)});
    auto waiting = std::make_unique<PresetBrowserController>(DatabasePath(), &manager,
                                                             std::vector<std::string>{"Tessary V2"});
    waiting->SetClock([] { return kNow; });
    DriveTimersFromMessageLoop(*waiting);
    waiting->Initialize(true, true, false);
    ASSERT_EQ(waiting->GetTimerInterval(), 500);
    waiting.reset();
    controller.reset();
    PumpUntil([] { return false; }, std::chrono::milliseconds(800));
    EXPECT_EQ(manager.mNotified, 1);
}

} // namespace
