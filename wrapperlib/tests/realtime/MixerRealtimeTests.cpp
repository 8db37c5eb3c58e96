// The slot mixer under the real-time guard, armed on the audio thread and inside "Slot B"'s runs:
// three slots, 1,000 blocks, nothing allocates, locks or writes.

#include "GuardedRun.h"

#include "VelmoraProcessor/MixerTestSupport.h"
#include "VelmoraProcessor/ProcessingTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Velmora::TestEngine;
using Velmora::Testing::BridgeOptions;
using Velmora::Testing::GuardCounts;
using Velmora::Testing::MixerHost;
using Velmora::Testing::RealtimeGuard;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::Testing::RunGuarded;
using Velmora::WrapperLib::EngineTransitionRecord;

namespace {

// The guard of one "Slot B" run; the worker is the only thread that touches it.
struct WorkerGuard
{
    std::optional<RealtimeGuard> mGuard;
    GuardCounts mCounts;
    int mRuns = 0;

    static void Before(void* inSelf) { static_cast<WorkerGuard*>(inSelf)->mGuard.emplace(); }
    static void After(void* inSelf)
    {
        auto& self = *static_cast<WorkerGuard*>(inSelf);
        self.mGuard->Disarm();
        self.mCounts.mAllocations += self.mGuard->GetAllocations();
        self.mCounts.mLocks += self.mGuard->GetLocks();
        self.mCounts.mWrites += self.mGuard->GetWrites();
        self.mGuard.reset();
        ++self.mRuns;
    }
};

} // namespace

TEST(MixerRealtime, ThreeSlotsWithSlotBNeitherAllocateLockNorWrite)
{
    RealtimeLogCapture capture({"timing"});
    MixerHost host(BridgeOptions{true,
                                 {},
                                 [](Config& ioConfig)
                                 {
                                     ioConfig.mInputChannels = 4;
                                     ioConfig.mOutputMessageBurst = 1;
                                     ioConfig.mOutputMessageSize = 8192;
                                     ioConfig.mAsyncLoadSteps = 5;
                                 }});
    auto& mixer = host.Mixer();
    Velmora::Testing::RecordingPerformanceManager performance;
    performance.mRecording = true;
    mixer.SetPerformanceManager(&performance);
    mixer.SetCpuParamId(host.Id(0, "CPU"));
    WorkerGuard worker;
    mixer.SetWorkerRunHook({&WorkerGuard::Before, &WorkerGuard::After, &worker});
    mixer.SetActive(true);
    host.Transition().mMultiThread = true;

    const auto volume = host.Id(0, "Volume");
    const auto routing = host.Id(1, "Routing");
    GuardCounts counts;
    std::vector<uint8_t> data(32, 2);
    for (int block = 0; block < 1000; ++block)
    {
        // The message thread's part.
        const float value = static_cast<float>(block % 10) / 10.0f;
        host.Bridge().PushParamDataToProcessorFromUIThread(host.Id(2, "Cutoff"), &value, sizeof(value));
        data[0] = static_cast<uint8_t>(block);
        host.Bridge().PushParamDataToProcessorFromUIThread(routing, data.data(), data.size());
        if (block == 301)
        {
            host.PrepareSecondEngine(0);
            host.StartTransition(0, EngineTransitionRecord::kSwitchAtFirstNote);
        }
        host.Host().Start(128);
        host.Host().Changes().Add(volume, 17, 0.4 + 0.0005 * block);
        const int notes = block % 50 == 0 ? 300 : (block == 310 ? 1 : 0);
        for (int i = 0; i < notes; ++i)
            host.Host().Input().AddNoteOn(0, static_cast<int16_t>(40 + i % 60), 0.6f, i % 128);
        if (block % 50 == 25)
            for (int i = 0; i < 60; ++i)
                host.Host().Input().AddNoteOff(0, static_cast<int16_t>(40 + i), 0.0f, i);

        host.BeforeBlock(128);
        if (block < 5)
        {
            Velmora::WrapperLib::RealtimeThreadScope realtime;
            mixer.Process(host.Host().Data(), host.Transition());
        }
        else
            RunGuarded(counts, [&] { mixer.Process(host.Host().Data(), host.Transition()); });
        host.AfterBlock(128);
        if (block % 4 == 0)
            host.Bridge().timerCallback();
    }
    mixer.SetActive(false);
    host.Bridge().timerCallback();

    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);
    EXPECT_EQ(worker.mCounts.mAllocations, 0u);
    EXPECT_EQ(worker.mCounts.mLocks, 0u);
    EXPECT_EQ(worker.mCounts.mWrites, 0u);
    EXPECT_GT(worker.mRuns, 900);
    // The paths ran: the transition ended with the new engine, its load ended, "CPU" was published.
    EXPECT_EQ(host.Transition().mState[0], EngineTransitionRecord::kCurrentRuns);
    EXPECT_TRUE(capture.Contains("async load duration"));
    EXPECT_FALSE(host.mController.ValuesSetFor(host.Id(0, "CPU")).empty());
    EXPECT_GT(host.mController.ValuesSetFor(routing).size(), 100u);
    EXPECT_GT(performance.TakeStatistics().size(), 990u);
    mixer.SetPerformanceManager(nullptr);
}
