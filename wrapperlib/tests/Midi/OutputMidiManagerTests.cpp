// The MIDI output manager: choosing a controller's device, the shared port between instances, the
// audio path's queues and the sender thread that empties them onto the port.

#include "Midi/OutputMidiManager.h"

#include "../VST3/ControllerTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThreadWakeUps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <thread>
#include <tuple>

using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;
using namespace Velmora::WrapperLib::Testing;

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<MidiDestination> Destinations(const std::vector<std::string>& inNames)
{
    std::vector<MidiDestination> destinations;
    for (size_t i = 0; i < inNames.size(); ++i)
        destinations.push_back({static_cast<int32_t>(20 + i), 0, inNames[i]});
    return destinations;
}

MidiControllerDesc Controller(const std::string& inName, std::vector<std::string> inOutputs,
                              std::vector<std::string> inInputs = {}, bool inSubstr = false)
{
    MidiControllerDesc desc;
    desc.mName = inName;
    desc.mOutputNames = std::move(inOutputs);
    desc.mInputNames = std::move(inInputs);
    desc.mSubstr = inSubstr;
    return desc;
}

// One process's devices and its shared output service, for one or more managers.
struct System
{
    explicit System(const std::vector<std::string>& inDevices)
        : mSequencer(std::make_shared<VirtualMidiSequencer>(Destinations(inDevices))),
          mService(std::make_shared<SharedMidiOutputService>(mSequencer))
    {
    }

    std::unique_ptr<OutputMidiManager> MakeManager()
    {
        OutputMidiManager::Seams seams;
        seams.mService = mService;
        auto manager = std::make_unique<OutputMidiManager>(MidiRPN::Unsigned14Bit, std::move(seams));
        manager->SetLockStateHandler([this](int32_t inState) { mLockStates.push_back(inState); });
        return manager;
    }

    // The bytes sent so far, once `count` arrived or after two seconds.
    std::vector<Bytes> WaitForSent(size_t inCount)
    {
        WaitUntil([&] { return mSequencer->GetSentCount() >= inCount; }, std::chrono::seconds(2));
        std::vector<Bytes> sent;
        for (const VirtualMidiSequencer::Sent& entry : mSequencer->TakeSent())
            sent.push_back(entry.mBytes);
        return sent;
    }

    std::shared_ptr<VirtualMidiSequencer> mSequencer;
    std::shared_ptr<SharedMidiOutputService> mService;
    std::vector<int32_t> mLockStates;
};

} // namespace

TEST(OutputMidiManager, TheControllersDeviceIsChosenAmongTheSystemsDevices)
{
    struct Case
    {
        const char* mName;
        std::vector<std::string> mDevices;
        MidiControllerDesc mDesc;
        std::string mOutputName; // given by the caller
        int mResult;
        std::string mChosenOutput;
        std::string mChosenInput;
    };
    MidiControllerDesc closed = Controller("Closed", {"Dev A"});
    closed.mOpenOutput = false;
    const std::vector<Case> cases{
        {"substr: the last match wins",
         {"X", "Dev A", "Dev A2"},
         Controller("C", {"Dev A"}, {}, true),
         "",
         1,
         "Dev A2",
         "Dev A2"},
        {"exact names only", {"X", "Dev A", "Dev A2"}, Controller("C", {"Dev A"}), "", 1, "Dev A", "Dev A2"},
        {"an empty name with substr matches every device",
         {"X", "Y"},
         Controller("C", {""}, {"none"}, true),
         "",
         1,
         "Y",
         ""},
        {"the input name of the same position",
         {"In 1", "Out 1"},
         Controller("C", {"Out 1"}, {"In 1"}),
         "",
         1,
         "Out 1",
         "In 1"},
        {"no devices", {}, Controller("C", {"Dev A"}), "", 2, "", ""},
        {"no device matches", {"X"}, Controller("C", {"Dev A"}), "", 2, "", "X"},
        {"the caller's name", {"X", "Dev A"}, Controller("C", {"Y"}), "X", 1, "X", ""},
        {"the caller's name is absent", {"X"}, Controller("C", {"Y"}), "Z", 2, "Z", ""},
        {"no output names", {"X"}, Controller("C", {}), "", 2, "", ""},
        {"output closed by the description", {"Dev A"}, closed, "", 2, "", ""},
    };
    for (const Case& c : cases)
    {
        System system(c.mDevices);
        std::unique_ptr<OutputMidiManager> manager = system.MakeManager();
        std::string input;
        std::string output = c.mOutputName;
        EXPECT_EQ(manager->SetCurrentController(c.mDesc, c.mDevices, input, output), c.mResult) << c.mName;
        EXPECT_EQ(output, c.mChosenOutput) << c.mName;
        EXPECT_EQ(input, c.mChosenInput) << c.mName;
        EXPECT_EQ(manager->GetControllerPort() != nullptr, c.mResult == 1) << c.mName;
        EXPECT_EQ(manager->GetCurrentControllerName(), c.mDesc.mName) << c.mName;
        // Nothing to open tells the controller it holds no lock; descriptions without outputs ask nothing.
        const bool triedNothing = c.mResult == 2 && c.mDesc.mOpenOutput && !c.mDesc.mOutputNames.empty();
        EXPECT_EQ(system.mLockStates, triedNothing ? std::vector<int32_t>{0} : std::vector<int32_t>{}) << c.mName;
    }
}

TEST(OutputMidiManager, ARefusedOpenLeavesNoPortAndSaysWhy)
{
    System system({"A", "B", "C", "Dev D"});
    system.mSequencer->RefuseConnections("Dev D");
    std::unique_ptr<OutputMidiManager> manager = system.MakeManager();
    std::string input;
    std::string output;
    LogCapture log;
    EXPECT_EQ(manager->SetCurrentController(Controller("D", {"Dev D"}), {"A", "B", "C", "Dev D"}, input, output), 0);
    EXPECT_TRUE(log.Contains("Can't open output midi port 3"));
    EXPECT_TRUE(log.Contains("OutputMidiManager::SetMidiOutput Dev D Failed to open device"));
    EXPECT_EQ(manager->GetControllerPort(), nullptr);
}

TEST(OutputMidiManager, TwoInstancesShareOneConnectionAndTheFirstHoldsTheLock)
{
    System system({"X", "Keys"});
    std::unique_ptr<OutputMidiManager> first = system.MakeManager();
    std::unique_ptr<OutputMidiManager> second = system.MakeManager();
    for (OutputMidiManager* manager : {first.get(), second.get()})
    {
        std::string input;
        std::string output;
        ASSERT_EQ(manager->SetCurrentController(Controller("K", {"Keys"}), {"X", "Keys"}, input, output), 1);
    }
    EXPECT_EQ(system.mSequencer->GetConnectCount(), 1u);
    EXPECT_TRUE(first->GetControllerPort()->LockPort());
    EXPECT_FALSE(second->GetControllerPort()->LockPort());
}

TEST(OutputMidiManager, ReselectingKeepsTheDeviceOnlyWhenItIsNotTheFirst)
{
    const std::vector<std::string> devices{"Pad", "Pad 2"};
    const MidiControllerDesc pads = Controller("Pads", {"Pad"}, {}, true);
    for (const auto& [chosen, kept] : {std::pair{"Pad", "Pad 2"}, std::pair{"Pad 2", "Pad 2"}})
    {
        System system(devices);
        std::unique_ptr<OutputMidiManager> manager = system.MakeManager();
        std::string input;
        std::string output = chosen;
        ASSERT_EQ(manager->SetCurrentController(pads, devices, input, output), 1);
        input.clear();
        output.clear();
        // The first device does not count as kept: the matching runs again, and the last match wins.
        EXPECT_EQ(manager->SetCurrentController(pads, devices, input, output), 1);
        EXPECT_EQ(output, kept) << chosen;
        EXPECT_EQ(system.mSequencer->GetOpenConnectionCount(), 1u) << "the old port is closed";
    }
}

TEST(OutputMidiManager, PresentControllersAndPortNames)
{
    System system({"Keys", "Keys Mk2", "Pads"});
    std::unique_ptr<OutputMidiManager> manager = system.MakeManager();
    manager->AddController(Controller("Keys", {"Keys"}, {"Keys In"}, true));
    manager->AddController(Controller("Pads", {"Pads", "Absent"}));
    manager->AddController(Controller("Other", {"Other"}));
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("midi", CLog::kDebug);
    EXPECT_EQ(manager->GetControllersWithPresentOutputs(), (std::vector<std::string>{"Keys", "Keys", "Pads"}));
    EXPECT_TRUE(log.Contains("Device found : Keys Mk2"));

    EXPECT_EQ(manager->GetOutputPortName(), "");
    EXPECT_EQ(&manager->FindController("Unknown"), &manager->FindController(""));
    EXPECT_TRUE(manager->FindController("Unknown").mOpenOutput);
    std::string input;
    std::string output;
    EXPECT_EQ(manager->SetCurrentController(manager->FindController("Other"), manager->ListDevices(), input, output),
              2);
    EXPECT_EQ(manager->GetOutputPortName(), "Other");
    EXPECT_EQ(manager->GetInputPortName(), "");

    // The stand-alone host's input device selects the controller whose input it is.
    EXPECT_FALSE(manager->SelectControllerForInputDevice("Nobody"));
    EXPECT_TRUE(manager->SelectControllerForInputDevice("Keys In"));
    EXPECT_EQ(manager->GetCurrentControllerName(), "Keys");
    EXPECT_EQ(manager->GetOutputPortName(), "Keys");
    EXPECT_EQ(manager->GetInputPortName(), "Keys In");
}

// The system's sequencer is a client every MIDI program sees: it opens only once the chosen
// controller asks for an output, whatever the other descriptions ask; without a sequencer (none
// here) the user is told once, the log says why below warning level (a machine without MIDI
// devices is no fault), and nothing fails.
TEST(OutputMidiManager, OpensTheSystemSequencerOnlyForAChosenControllerThatAsksForOutput)
{
    const bool sequencerHere = std::filesystem::exists("/dev/snd/seq");
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("midi", CLog::kDebug);
    OutputMidiManager manager;
    int told = 0;
    manager.SetPortLayerMissingHandler([&] { ++told; });
    MidiControllerDesc silent = Controller("Silent", {"Dev"});
    silent.mOpenOutput = false;
    manager.AddController(silent);
    manager.AddController(Controller("Inputs only", {}, {"Dev In"}));
    manager.AddController(Controller("Speaking", {"Dev"}));
    std::string input;
    std::string output;
    EXPECT_FALSE(manager.WantsOutput()) << "no controller chosen";
    EXPECT_TRUE(manager.ListDevices().empty());
    EXPECT_EQ(manager.SetCurrentController(silent, manager.ListDevices(), input, output), 2);
    EXPECT_FALSE(manager.WantsOutput());
    EXPECT_TRUE(manager.GetControllersWithPresentOutputs().empty());
    EXPECT_EQ(manager.GetPortFactory(), nullptr) << "a listed controller that is not chosen opens nothing";
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(log.Contains("not found"));
    EXPECT_FALSE(log.Contains(".dll"));

    if (sequencerHere)
        GTEST_SKIP() << "an ALSA sequencer exists here: the rest would open a real device";
    const MidiControllerDesc& speaking = manager.FindController("Speaking");
    EXPECT_TRUE(OutputMidiManager::WantsOutput(speaking));
    EXPECT_TRUE(manager.ListDevicesFor(speaking).empty());
    EXPECT_EQ(manager.SetCurrentController(speaking, {"Dev"}, input, output), 0);
    EXPECT_TRUE(manager.WantsOutput());
    EXPECT_EQ(manager.GetPortFactory(), nullptr);
    EXPECT_TRUE(manager.ListDevices().empty());
    // The Linux reason, once: the attempt is not repeated, and no Windows library is named.
    const std::vector<std::string> lines = log.Lines();
    const auto said = [](const std::string& inLine)
    { return inLine.find("MIDI output port layer not found ! (the ALSA sequencer: ") != std::string::npos; };
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), said), 1);
    for (const std::string& line : lines)
        if (said(line))
        {
            EXPECT_NE(line.find("| notice "), std::string::npos) << line;
        }
    EXPECT_FALSE(log.Contains(".dll"));
    EXPECT_EQ(told, 1);
}

// The engine's output packets go through the parameter feedback's entry with the source it turns
// away, both queues, on the sender thread.
TEST(OutputMidiManager, TheDrainsHandTheEnginesPacketsToTheFeedbackAsIgnoredChanges)
{
    struct Recording : OutputMidiManager
    {
        using OutputMidiManager::OutputMidiManager;
        void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override
        {
            {
                const std::lock_guard lock(mMutex);
                mSeen.emplace_back(inId, inValue.GetFloat(), inSource);
            }
            OutputMidiManager::ParamChanged(inId, inValue, inSource);
        }
        std::vector<std::tuple<ParamId, float, ParamChangeSource>> Seen()
        {
            const std::lock_guard lock(mMutex);
            return mSeen;
        }
        std::mutex mMutex;
        std::vector<std::tuple<ParamId, float, ParamChangeSource>> mSeen;
    };
    System system({"Keys"});
    OutputMidiManager::Seams seams;
    seams.mService = system.mService;
    Recording manager(MidiRPN::Unsigned14Bit, std::move(seams));
    std::string input;
    std::string output;
    ASSERT_EQ(manager.SetCurrentController(Controller("K", {"Keys"}), {"Keys"}, input, output), 1);
    ASSERT_TRUE(manager.PushParameter({7, 0, 0.25f, 0}));
    ASSERT_TRUE(manager.PushParameter({9, 0, 0.75f, 0}));
    manager.WakeSender();
    ASSERT_TRUE(WaitUntil([&] { return manager.Seen().size() == 2; }, std::chrono::seconds(2)));
    EXPECT_EQ(manager.Seen(), (std::vector<std::tuple<ParamId, float, ParamChangeSource>>{
                                  {7, 0.25f, ChangeSource::kMidiCcRaw}, {9, 0.75f, ChangeSource::kMidiCcRaw}}));
    EXPECT_TRUE(manager.GetPendingChanges().empty()) << "the source is turned away";
}

TEST(OutputMidiManager, SenderThreadSendsQueuedNotesThenEnds)
{
    System system({"Keys"});
    std::unique_ptr<OutputMidiManager> manager = system.MakeManager();
    std::string input;
    std::string output;
    ASSERT_EQ(manager->SetCurrentController(Controller("K", {"Keys"}), {"Keys"}, input, output), 1);

    manager->AddMidiNoteOnAudioMidiOutputQueue(60, 100, true, 1, 3);
    manager->AddMidiNoteOnAudioMidiOutputQueue(60, 100, false, 1, 3);
    // Bytes are cut to seven bits.
    manager->AddMidiNoteOnAudioMidiOutputQueue(60 + 128, 100 + 256, true, 1, 3 + 16);
    manager->SendAllNotesOffOnAudioMidiOutputQueue();
    manager->WakeSender();
    EXPECT_EQ(system.WaitForSent(5),
              (std::vector<Bytes>{
                  {0x93, 0x3C, 0x64}, {0x83, 0x3C, 0x64}, {0x93, 0x3C, 0x64}, {0xB0, 0x7B, 0x00}, {0xB1, 0x7B, 0x00}}));

    // Queued without a wake-up: the last pass of the ending thread still sends them.
    manager->AddMidiNoteOnAudioMidiOutputQueue(64, 1, true, 1, 0);
    manager->ShowNote(64, 0, false, 1, 0);
    manager.reset();
    EXPECT_EQ(system.WaitForSent(2), (std::vector<Bytes>{{0x90, 0x40, 0x01}, {0x80, 0x40, 0x00}}));
}

// An instance whose controller sends nothing costs no wake-ups: the sender sleeps until the audio
// path queues something, and goes back to sleep once it is sent.
TEST(OutputMidiManager, SenderThreadSleepsUntilSomethingIsQueued)
{
    System system({"Keys"});
    std::unique_ptr<OutputMidiManager> manager = system.MakeManager();
    std::string input;
    std::string output;
    ASSERT_EQ(manager->SetCurrentController(Controller("K", {"Keys"}), {"Keys"}, input, output), 1);
    const auto switches = [] { return Velmora::Testing::VoluntarySwitchesOfThreads("OutputMidiMgr"); };
    ASSERT_TRUE(WaitUntil([&] { return switches().has_value(); }, std::chrono::seconds(2)));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        const uint64_t before = *switches();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // A periodic wake-up every 10 ms would have woken it 20 times.
        EXPECT_LE(*switches() - before, 1u);

        manager->AddMidiNoteOnAudioMidiOutputQueue(60, 100, true, 1, 0);
        manager->WakeSender();
        EXPECT_EQ(system.WaitForSent(1), (std::vector<Bytes>{{0x90, 0x3C, 0x64}}));
    }
}

TEST(OutputMidiManager, SenderThreadDeliversTheFirst512OfAFullQueueInOrderAndTellsTheDropsOncePerRun)
{
    System system({"Keys"});
    std::unique_ptr<OutputMidiManager> manager = system.MakeManager();
    std::string input;
    std::string output;
    ASSERT_EQ(manager->SetCurrentController(Controller("K", {"Keys"}), {"Keys"}, input, output), 1);
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("parameters", CLog::kNotice);
    // Both queues filled while the sender sleeps: one note and one parameter packet find no room.
    for (int i = 0; i < 513; ++i)
        manager->AddMidiNoteOnAudioMidiOutputQueue(i % 128, i / 128, true, 1, 0);
    for (uint32_t i = 0; i < 513; ++i)
        manager->AddParameterPacketOnAudioMidiOutputQueue({i, 0, 0.5f, 0});
    EXPECT_FALSE(log.Contains("outputqueue")) << "the audio thread writes no line";
    manager->WakeSender();
    const std::vector<Bytes> sent = system.WaitForSent(512);
    ASSERT_EQ(sent.size(), 512u);
    for (size_t i = 0; i < sent.size(); ++i)
        ASSERT_EQ(sent[i], (Bytes{0x90, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(i / 128)})) << i;
    // Parameter packets only empty their queue.
    EXPECT_TRUE(WaitUntil([&] { return !manager->HasQueuedOutput(); }, std::chrono::seconds(2)));
    // A later look finds no new drop: the runs are over and told, each once.
    const std::string notes =
        "No more space available in the midi notes outputqueue: 1 note message(s) for the MIDI output dropped";
    const std::string values =
        "No more space available in the parameter outputqueue: 1 value(s) for the MIDI output dropped";
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            manager->WakeSender();
            return log.Contains(notes) && log.Contains(values);
        },
        std::chrono::seconds(2)));
    manager.reset();
    EXPECT_EQ(log.Count("midi notes outputqueue"), 1u) << "a run is told once";
    EXPECT_EQ(log.Count("parameter outputqueue"), 1u) << "a run is told once";
}

TEST(OutputMidiManager, SenderThreadDropsNotesWhileNoPortIsOpen)
{
    System system({});
    std::unique_ptr<OutputMidiManager> manager = system.MakeManager();
    LogCapture log;
    manager->AddMidiNoteOnAudioMidiOutputQueue(60, 100, true, 1, 0);
    manager->WakeSender();
    EXPECT_TRUE(WaitUntil([&] { return log.Contains("Cannot send midi message. Output port seems closed."); },
                          std::chrono::seconds(2)));
}

// At the debug level a forwarded note is logged twice, as text and as the bytes sent, like every
// other message to the controller's port.
TEST(OutputMidiManager, SenderThreadLogsTheBytesOfWhatItSends)
{
    System system({"Keys"});
    std::unique_ptr<OutputMidiManager> manager = system.MakeManager();
    std::string input;
    std::string output;
    ASSERT_EQ(manager->SetCurrentController(Controller("K", {"Keys"}), {"Keys"}, input, output), 1);
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("midi", CLog::kDebug);
    manager->AddMidiNoteOnAudioMidiOutputQueue(60, 100, true, 1, 3);
    manager->WakeSender();
    EXPECT_EQ(system.WaitForSent(1), (std::vector<Bytes>{{0x93, 0x3C, 0x64}}));
    EXPECT_TRUE(WaitUntil([&] { return log.Contains("93 3c 64 "); }, std::chrono::seconds(2)));
    EXPECT_TRUE(log.Contains("[MIDIForward] Send Note on"));
}

TEST(OutputMidiManager, LockChangesReachTheControllerOnTheMessageThreadWhileItLives)
{
    ScopedTestMessageThread messageThread;
    System system({"Keys"});
    std::vector<int32_t> firstStates;
    OutputMidiManager::Seams seams;
    seams.mService = system.mService;
    auto first = std::make_unique<OutputMidiManager>(MidiRPN::Unsigned14Bit, std::move(seams));
    first->SetLockStateHandler([&](int32_t inState) { firstStates.push_back(inState); });
    std::unique_ptr<OutputMidiManager> second = system.MakeManager();
    for (OutputMidiManager* manager : {first.get(), second.get()})
    {
        std::string input;
        std::string output;
        ASSERT_EQ(manager->SetCurrentController(Controller("K", {"Keys"}), {"Keys"}, input, output), 1);
    }
    // The second instance gives the lock up: the first hears of it later, not inside the call.
    ASSERT_TRUE(first->GetControllerPort()->UnlockPort());
    ASSERT_TRUE(second->GetControllerPort()->LockPort());
    EXPECT_TRUE(firstStates.empty());
    EXPECT_TRUE(PumpMessagesUntil([&] { return firstStates.size() == 1; }, std::chrono::seconds(2)));
    EXPECT_EQ(firstStates, std::vector<int32_t>{0});

    // A notice posted for a manager that is gone finds nothing.
    ASSERT_TRUE(second->GetControllerPort()->UnlockPort());
    first.reset();
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(firstStates, std::vector<int32_t>{0});
}
