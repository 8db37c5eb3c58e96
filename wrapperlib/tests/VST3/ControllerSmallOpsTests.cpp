// Run-time renames, the MPE settings, saving parameters to the preferences file and the unit of a
// MIDI channel.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kInstrument = 9172;

class ControllerSmallOps : public testing::Test
{
protected:
    static constexpr ParamId kCutoff = 0;
    static constexpr ParamId kEnabled = kInternalParamBit | 0;
    static constexpr ParamId kGlobal = kInternalParamBit | 1;
    static constexpr ParamId kNotes = kInternalParamBit | 2;
    static constexpr ParamId kSlide = kInternalParamBit | 3;
    static constexpr ParamId kZoom = kInternalParamBit | 4;
    static constexpr ParamId kTheme = kInternalParamBit | 5;

    ControllerSmallOps()
    {
        using namespace BehaviourFlag;
        DefineInstrument(kInstrument,
                         {
                             TestParam::Host("Cutoff").Default(0.5f),
                             TestParam::Internal("MPE_Enabled").Default(0.0f),
                             TestParam::Internal("MPE_GlobalChannel").Default(0.0f),
                             TestParam::Internal("MPE_NoteChannelsNb").Default(1.0f),
                             TestParam::Internal("MPE_SlideCC").Default(0.0f),
                             TestParam::Internal("Zoom").Default(0.5f).Behaviour(kSavedInPrefFile | kOptimizeSave),
                             TestParam::Internal("Theme").Default(0.25f).Behaviour(kSavedInPrefFile),
                         });
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kInstrument);
        mController->mInitialized = 1;
        mController->setComponentHandler(mHandler);
    }
    ~ControllerSmallOps() override { mController->setComponentHandler(nullptr); }

    void Set(ParamId inId, float inValue)
    {
        ParamValue value(inValue);
        mController->SetParamValue(ChangeSource::kController, inId, value);
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    Steinberg::IPtr<RecordingComponentHandler> mHandler{new RecordingComponentHandler(), false};
};

TEST_F(ControllerSmallOps, ANewTitleAsksTheHostToRereadTheTitles)
{
    mController->SetParamName(kCutoff, "Brightness");
    mController->SetParamName(kCutoff, "Brightness");
    EXPECT_EQ(mHandler->mCalls, (std::vector<std::string>{"restart 16"}));

    // An empty name goes back to the descriptor's; internal parameters and loads ask nothing.
    mController->SetParamName(kCutoff, "");
    EXPECT_EQ(mHandler->mCalls.size(), 2u);
    Steinberg::Vst::ParameterInfo info{};
    ASSERT_EQ(mController->getParameterInfo(0, info), Steinberg::kResultOk);
    EXPECT_EQ(HostText(info.title), "Cutoff");
    mController->SetParamName(kZoom, "Scale");
    mController->mPresetLoading = true;
    mController->SetParamName(kCutoff, "Tone");
    EXPECT_EQ(mHandler->mCalls.size(), 2u);
}

TEST_F(ControllerSmallOps, MpeSettingsFollowTheirParameters)
{
    struct Case
    {
        ParamId mId;
        float mValue;
        bool mChanged;
    };
    const std::vector<Case> cases = {
        {kEnabled, 0.5f, true},  {kEnabled, 0.9f, false}, {kGlobal, 0.5f, false}, {kGlobal, 0.6f, true},
        {kSlide, 0.5f, true},    {kNotes, 0.0f, true},    {kNotes, 0.5f, true},   {kNotes, 1.0f, true},
        {kCutoff, 0.9f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mId << " " << c.mValue);
        Set(c.mId, c.mValue);
        EXPECT_EQ(mController->UpdateMpeSettings(c.mId), c.mChanged);
        if (c.mId == kNotes)
            EXPECT_EQ(mController->GetMpeNoteChannels(), c.mValue == 0.0f ? 1 : (c.mValue == 0.5f ? 8 : 15));
    }
    EXPECT_TRUE(mController->GetMpeEnabled());
    EXPECT_EQ(mController->GetMpeGlobalChannel(), 15);
    EXPECT_EQ(mController->GetMpeSlideController(), 60);
}

TEST_F(ControllerSmallOps, MidiChannelsOfTheEventInputAreUnitsOneToSixteen)
{
    struct Case
    {
        Steinberg::Vst::MediaType mType;
        Steinberg::Vst::BusDirection mDir;
        Steinberg::int32 mBus;
        Steinberg::int32 mChannel;
        Steinberg::tresult mResult;
        Steinberg::Vst::UnitID mUnit;
    };
    using namespace Steinberg::Vst;
    for (const Case& c : {Case{kEvent, kInput, 0, 0, Steinberg::kResultTrue, 1},
                          Case{kEvent, kInput, 0, 15, Steinberg::kResultTrue, 16},
                          Case{kEvent, kInput, 0, 16, Steinberg::kResultFalse, -7},
                          Case{kEvent, kInput, 0, -1, Steinberg::kResultFalse, -7},
                          Case{kEvent, kInput, 1, 0, Steinberg::kResultFalse, -7},
                          Case{kEvent, kOutput, 0, 0, Steinberg::kResultFalse, -7},
                          Case{kAudio, kInput, 0, 0, Steinberg::kResultFalse, -7}})
    {
        UnitID unit = -7;
        EXPECT_EQ(mController->getUnitByBus(c.mType, c.mDir, c.mBus, c.mChannel, unit), c.mResult);
        EXPECT_EQ(unit, c.mUnit);
    }
}

TEST_F(ControllerSmallOps, AnOptimisedFloatBackAtItsDefaultLeavesThePreferencesFile)
{
    Velmora::Testing::TempFolder folder;
    Preferences& preferences = mController->GetSlot(0).mPreferences;
    preferences.SetPreferencesFolder(folder.Path().string());
    const auto fileText = [&]
    {
        std::ifstream file(preferences.GetPreferencesFile());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };

    Set(kZoom, 0.75f);
    ASSERT_TRUE(mController->SaveParamsToPreferences(0));
    EXPECT_NE(fileText().find("Zoom"), std::string::npos);
    EXPECT_NE(fileText().find("Theme"), std::string::npos);

    Set(kZoom, 0.5f);
    ASSERT_TRUE(mController->SaveParamsToPreferences(0));
    EXPECT_EQ(fileText().find("Zoom"), std::string::npos);
    // A float without "optimizesave" is kept at its default.
    EXPECT_NE(fileText().find("Theme"), std::string::npos);

    // One parameter by identifier is written whatever its flags.
    ASSERT_TRUE(mController->SaveParamsToPreferences(0, kZoom));
    EXPECT_NE(fileText().find("Zoom"), std::string::npos);
    // A slot without an instrument saves nothing and succeeds.
    EXPECT_TRUE(mController->SaveParamsToPreferences(1));
}

} // namespace
