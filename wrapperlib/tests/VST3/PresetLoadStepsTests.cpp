// The preset load's steps on their own: after the exchange, which loaded internal values give way
// to those from before the load; a preset load and a restored state differ.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "VST3/PresetLoadSteps.h"

#include "Params/ParamDescriptor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kKeepInstrument = 9361;

class PresetLoadStepsOfTheController : public testing::Test
{
protected:
    PresetLoadStepsOfTheController()
    {
        using namespace BehaviourFlag;
        DefineInstrument(kKeepInstrument, {
                                              TestParam::Internal("Page").Behaviour(0),
                                              TestParam::Internal("Level").Behaviour(kSavedInPreset),
                                              TestParam::Internal("Layout").Behaviour(kSavedInState),
                                              TestParam::Internal("Meter").Behaviour(kIgnoreOnLoad),
                                              TestParam::Internal("MIDI Controller").Behaviour(kIgnoreOnLoad),
                                          });
        for (uint8_t set : {0, 1})
        {
            SlotData data = mController->MakeSlotData(0, set);
            BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(set), kKeepInstrument);
        }
    }

    // Every loaded value 0.5, every value from before 1; the values the loaded set then holds.
    std::vector<float> Keep()
    {
        std::deque<InternalParam>& loaded = mController->GetSlot(0, 0).mInternalParameters;
        std::deque<InternalParam>& before = mController->GetSlot(0, 1).mInternalParameters;
        for (InternalParam& param : loaded)
            param.SetValue(ParamValue(0.5f), ChangeSource::kController, false);
        for (InternalParam& param : before)
            param.SetValue(ParamValue(1.0f), ChangeSource::kController, false);
        mController->GetLoadSteps().KeepValuesPresetsDoNotHold(loaded, before);
        std::vector<float> values;
        for (const InternalParam& param : loaded)
            values.push_back(param.GetValue().TryGetFloat().value_or(-1.0f));
        return values;
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
};

TEST_F(PresetLoadStepsOfTheController, WhatPresetsDoNotHoldKeepsItsValueFromBeforeTheLoad)
{
    struct Case
    {
        const char* mName;
        bool mRestoring;
        // Page, Level, Layout, Meter, MIDI Controller.
        std::vector<float> mExpected;
    };
    const std::vector<Case> cases = {
        // The hardware controller in use is never a preset's.
        {"preset load", false, {1.0f, 0.5f, 1.0f, 0.5f, 1.0f}},
        // A restored state brings its own values and its own controller.
        {"state restore", true, {1.0f, 0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mController->mStateRestore = test.mRestoring;
        EXPECT_EQ(Keep(), test.mExpected);
    }
    mController->mStateRestore = false;
}

} // namespace
