// MIDI learn and the host's MIDI mapping on their own: before an instrument is loaded nothing
// answers and nothing is written, and the configuration reaches the MIDI output manager whole or
// by controller.

#include "ControllerTestSupport.h"

#include "VST3/MidiLearnMapping.h"

#include "Midi/OutputMidiManager.h"
#include "Params/ParamValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class HandOverRecorder : public OutputMidiManager
{
public:
    explicit HandOverRecorder(std::vector<int>& ioCalls) : mCalls(ioCalls) {}
    void HandOverMidiConfig(const Velmora::JuceVelmoraLib::MidiConfig& inConfig, int inCC) override
    {
        mCalls.push_back(inCC);
        OutputMidiManager::HandOverMidiConfig(inConfig, inCC);
    }

private:
    std::vector<int>& mCalls;
};

class MidiLearnMappingFixture : public testing::Test
{
protected:
    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
};

TEST_F(MidiLearnMappingFixture, BeforeAnInstrumentNothingAnswersAndNothingIsWritten)
{
    MidiLearnMapping mapping(*mController);
    struct Pair
    {
        int mChannel;
        int mController;
    };
    for (const Pair pair : {Pair{0, 1}, Pair{15, 129}, Pair{0, 74}})
    {
        Steinberg::Vst::ParamID id = 0xDEADu;
        EXPECT_EQ(mapping.FindMidiControllerAssignment(0, static_cast<Steinberg::int16>(pair.mChannel),
                                                       static_cast<Steinberg::Vst::CtrlNumber>(pair.mController), id),
                  Steinberg::kResultFalse);
        EXPECT_EQ(id, 0xDEADu) << pair.mChannel << " " << pair.mController;
    }
    EXPECT_FALSE(mapping.IsMidiCcHelper(0));
    EXPECT_FALSE(mapping.IsMidiCcHelper(1000));
    EXPECT_EQ(mapping.GetParamIdSelectedForMidiCCAssignment(), kNoParamId);
    EXPECT_FALSE(mapping.SelectProgramFromMidi(0, 0, 0.5f));

    ParamId target = 77;
    ParamValue value(0.25f);
    EXPECT_FALSE(mapping.HandleRpnNrpn(target, value, {7, 8192, false, 0}));
    EXPECT_EQ(target, 77u);
    EXPECT_EQ(value.TryGetFloat(), 0.25f);

    // Neither reaches a parameter nor an output manager that is not there.
    mapping.ResetMidiHelpersOf(0);
    mapping.HandOverMidiConfig(-1);
    mapping.LearnAssignment(74, 0);
    EXPECT_FALSE(mapping.Learn().IsActive());
    EXPECT_EQ(mapping.HostMidi().GetSelectedChannel(), 0);
}

TEST_F(MidiLearnMappingFixture, TheConfigurationReachesTheOutputManagerWholeOrByController)
{
    std::vector<int> calls;
    mController->SetMidiOutputManager(std::make_unique<HandOverRecorder>(calls));

    mController->GetMidiLearn().HandOverMidiConfig(-1);
    mController->GetMidiLearn().HandOverMidiConfig(74);
    EXPECT_EQ(calls, (std::vector<int>{-1, 74}));

    // The configuration manager's notices reach it through the controller.
    calls.clear();
    mController->NotifyConfigChanged();
    mController->NotifyAssignmentChanged(kNoParamId, 11, 0, false, 0.0f, 1.0f);
    EXPECT_EQ(calls, (std::vector<int>{-1, 11}));
}

} // namespace
