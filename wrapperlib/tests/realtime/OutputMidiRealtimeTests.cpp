// The MIDI output manager's audio-path pushes under the real-time guard.

#include "GuardedRun.h"

#include "Midi/OutputMidiManager.h"

#include "VelmoraProcessor/ProcessingTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace Velmora::WrapperLib;
using Velmora::Testing::GuardCounts;
using Velmora::Testing::RealtimeGuard;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::Testing::RunGuarded;

TEST(OutputMidiRealtime, PushesAndTheirDropsNeitherAllocateLockNorWrite)
{
    ASSERT_TRUE(RealtimeGuard::IsActive());
    RealtimeLogCapture capture({"parameters"});
    auto sequencer = std::make_shared<VirtualMidiSequencer>(std::vector<MidiDestination>{{20, 0, "Keys"}});
    OutputMidiManager::Seams seams;
    seams.mService = std::make_shared<SharedMidiOutputService>(sequencer);
    OutputMidiManager manager(MidiRPN::Unsigned14Bit, std::move(seams));
    MidiControllerDesc keys;
    keys.mName = "Keys";
    keys.mOutputNames = {"Keys"};
    std::string input;
    std::string output;
    ASSERT_EQ(manager.SetCurrentController(keys, {"Keys"}, input, output), 1);

    GuardCounts counts;
    RunGuarded(counts,
               [&]
               {
                   manager.AddMidiNoteOnAudioMidiOutputQueue(60, 100, true, 1, 3);
                   for (int i = 1; i < 513; ++i)
                       manager.AddMidiNoteOnAudioMidiOutputQueue(i % 128, 1, false, 1, 0);
                   manager.AddParameterPacketOnAudioMidiOutputQueue({7, 0, 0.5f, 0});
                   manager.WakeSender();
               });
    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (sequencer->GetSentCount() < 512 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::vector<VirtualMidiSequencer::Sent> sent = sequencer->TakeSent();
    ASSERT_EQ(sent.size(), 512u);
    EXPECT_EQ(sent.front().mBytes, (std::vector<uint8_t>{0x93, 0x3C, 0x64}));
    EXPECT_EQ(sent.back().mBytes, (std::vector<uint8_t>{0x80, 511 % 128, 1}));

    // The audio thread only counted the dropped note; the sender tells the run once it is over (its
    // next look finds no new drop), and once only.
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("parameters"), ::testing::IsEmpty()) << "told while the run may go on";
    const std::string told = "No more space available in the midi notes outputqueue: 1 note message(s) for the MIDI "
                             "output dropped";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (capture.MessagesIn("parameters").empty() && std::chrono::steady_clock::now() < until)
    {
        manager.WakeSender();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    manager.WakeSender();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("parameters"), ::testing::ElementsAre(told));
}
