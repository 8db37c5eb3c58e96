// The audio thread's refresh of a slot's engine parameter states: it must neither allocate, lock
// nor write.

#include "GuardedRun.h"

#include "VelmoraProcessor/EngineHostTestSupport.h"

#include <gtest/gtest.h>

using namespace Velmora::TestEngine;
using Velmora::Testing::EditedText;
using Velmora::Testing::EngineHost;
using Velmora::Testing::LoadMainContentsText;
using Velmora::Testing::ReadEngineContentsFile;
using Velmora::Testing::TempFolder;

TEST(SlotParameterStates, RefreshedOnTheAudioThreadWithoutAllocatingOrLocking)
{
    // Routing (data, saved) and VoiceCount (a float) are reported back by the engine.
    TempFolder folder;
    LoadMainContentsText(folder,
                         EditedText(ReadEngineContentsFile("TestSynth.xml"), R"(datainitval="0" savedinstate="1")",
                                    R"(datainitval="0" enginelistener="1" savedinstate="1")"));
    EngineHost host;
    ASSERT_TRUE(host.InitAndLoad());
    host.Controller().mWantsSecondList[0] = true;
    auto& manager = host.Manager();
    ASSERT_TRUE(manager.ApplyParametersToSlot(manager.GetSlots()[0], true, host.Controller().GetSlotContext(0)));
    ASSERT_EQ(manager.GetWrittenStates()[0].mFirst.size(), 1u);
    ASSERT_EQ(manager.GetWrittenStates()[0].mSecond.size(), 1u);

    Velmora::Testing::GuardCounts counts;
    int refreshed = 0;
    for (int block = 0; block < 1000; ++block)
    {
        Velmora::Testing::RunGuarded(counts, [&] { refreshed += manager.RefreshSlotParameterStates(0) ? 1 : 0; });
        if (block % 100 == 0)
            manager.PublishSlotParameterStates();
    }
    EXPECT_EQ(refreshed, 1000);
    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);
}
