// The controller's side of the stand-alone application: the ports it announces, the events it
// takes, and the mono switches.

#include "HardwareReactionsFixture.h"

#include "Midi/MidiSequencer.h"
#include "Midi/OutputMidiManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kInstrument = 9386;

std::vector<TestParam> StandaloneParams()
{
    return {
        TestParam::Internal("MIDI Controller").ItemTexts({"None", "Keys A", "Keys B", "Pads"}).Default(0.0f),
        TestParam::Internal("Mono").Default(0.5f),
        TestParam::Internal("MonoInput").Default(0.5f),
        TestParam::Internal("MonoOutput").Default(0.5f),
        TestParam::Internal("StandaloneTempoExternalSync").Default(0.0f),
    };
}

// The application's end: each event as (kind, payload bytes; a text without its zero).
class RecordingApplication : public JuceVelmoraLib::IStandaloneHostReceiver
{
public:
    void OnHostNotification(int32_t inKind, const void* inPayload, size_t inSize) override
    {
        std::string payload;
        if (inPayload != nullptr)
            payload = (inKind == 1 || inKind == 2) ? std::string(static_cast<const char*>(inPayload))
                                                   : std::string(static_cast<const char*>(inPayload), inSize);
        mEvents.emplace_back(inKind, payload);
    }
    std::vector<std::pair<int32_t, std::string>> mEvents;
};

std::string Int32Bytes(int32_t inValue)
{
    std::string bytes(sizeof(inValue), '\0');
    std::memcpy(bytes.data(), &inValue, sizeof(inValue));
    return bytes;
}

class StandaloneServices : public HardwareReactionsFixture
{
protected:
    StandaloneServices() : HardwareReactionsFixture(kInstrument, StandaloneParams()) {}

    void UseControllers(const std::string& inNodes)
    {
        OutputMidiManager::Seams seams;
        seams.mService = std::make_shared<SharedMidiOutputService>(std::make_shared<VirtualMidiSequencer>());
        auto manager = std::make_unique<OutputMidiManager>(MidiRPN::Unsigned14Bit, std::move(seams));
        manager->SetProductFile(std::string());
        const std::string path = (mFolder.Path() / "controllers.xml").string();
        std::ofstream(path) << "<rootnode><defaultcontroller name=\"Keys A\"/>" << inNodes << "</rootnode>";
        manager->LoadMIDIControllersFromFile(path, {});
        mController->SetMidiOutputManager(std::move(manager));
    }
};

TEST_F(StandaloneServices, PortsAreAnnouncedAlsoWithoutAListenerAndReachTheNextOne)
{
    UseControllers(R"(<standalone excludedmidiinputs="Ghost" excludedmidioutputs="Echo" enablemidioutput="1"
                                 midiinputs="In A,In B" midioutputs="Out A"/>
                      <controller name="Keys A" midiname="Keys A Port"/>)");
    mController->SetListener(nullptr);
    RecordingApplication application;
    mController->SetListener(&application);
    // The replay first (one kept payload per kind), then the announcements to the listener.
    using Events = std::vector<std::pair<int32_t, std::string>>;
    const Events announced = {
        {5, std::string("Ghost", 6)}, {6, std::string("Echo", 5)}, {4, "\x01"}, {1, "In A"}, {1, "In B"}, {2, "Out A"},
        {17, Int32Bytes(44100)},      {18, Int32Bytes(384000)}};
    ASSERT_GE(application.mEvents.size(), announced.size());
    const Events tail(application.mEvents.end() - static_cast<std::ptrdiff_t>(announced.size()),
                      application.mEvents.end());
    EXPECT_EQ(tail, announced);
    const Events replay(application.mEvents.begin(),
                        application.mEvents.end() - static_cast<std::ptrdiff_t>(announced.size()));
    // Port names are not kept for a later listener: they are sent again once it is there.
    EXPECT_EQ(replay, (Events{{5, std::string("Ghost", 6)},
                              {6, std::string("Echo", 5)},
                              {4, "\x01"},
                              {17, Int32Bytes(44100)},
                              {18, Int32Bytes(384000)}}));
}

TEST_F(StandaloneServices, AnInputPortSelectsTheControllerByItsPlaceInTheList)
{
    UseControllers(R"(<controller name="Keys B" midiname="B Port"/><controller name="Pads" midiname="P Port"/>)");
    mController->OnStandaloneHostEvent(0, "B Port");
    EXPECT_FLOAT_EQ(Value("MIDI Controller"), 2.0f / 3.0f);
    // An empty or unknown port changes nothing.
    mController->OnStandaloneHostEvent(0, "");
    mController->OnStandaloneHostEvent(0, nullptr);
    mController->OnStandaloneHostEvent(0, "Nobody");
    EXPECT_FLOAT_EQ(Value("MIDI Controller"), 2.0f / 3.0f);
}

TEST_F(StandaloneServices, TheTempoSyncFlagIsSetOnlyWhenItChanges)
{
    struct Tempo
    {
        float mTempo;
        uint8_t mSync;
    };
    uint8_t bytes[5]{};
    const auto send = [&](const Tempo& inTempo)
    {
        std::memcpy(bytes, &inTempo.mTempo, sizeof(float));
        bytes[4] = inTempo.mSync;
        mController->OnStandaloneHostEvent(3, bytes);
    };
    send({120.0f, 1});
    EXPECT_FLOAT_EQ(Value("StandaloneTempoExternalSync"), 1.0f);
    send({120.0f, 0});
    EXPECT_FLOAT_EQ(Value("StandaloneTempoExternalSync"), 0.0f);
    // Events 4 with no editor and unknown kinds do nothing.
    EXPECT_NO_THROW(mController->OnStandaloneHostEvent(4, nullptr));
    EXPECT_NO_THROW(mController->OnStandaloneHostEvent(9, nullptr));
}

TEST_F(StandaloneServices, MonoInputAloneLeavesMonoAndMonoOutputOff)
{
    EXPECT_TRUE(mController->SetMonoMode(true, false));
    EXPECT_EQ(Value("Mono"), 0.0f);
    EXPECT_EQ(Value("MonoInput"), 1.0f);
    EXPECT_EQ(Value("MonoOutput"), 0.0f);
    EXPECT_TRUE(mController->SetMonoMode(true, true));
    EXPECT_EQ(Value("Mono"), 1.0f);
}

} // namespace
