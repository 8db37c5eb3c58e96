// The controller's parameter look-ups as the editor's widgets use them: reserved parameters under
// the GUI's family names, their listeners, and the slot queries.

#include "../VST3/ControllerTestSupport.h"
#include "../VST3/InstrumentFixture.h"

#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;

namespace {

constexpr uint32_t kGuiInstrument = 9461;

class GuiParamAccess : public testing::Test
{
protected:
    GuiParamAccess()
    {
        // host 0 "Browse Preset", 1 "Mode"; internal 0 "GUI Size", 1 "MIDI Assign", 2 "MIDI Controller".
        DefineInstrument(kGuiInstrument,
                         {TestParam::Host("Browse Preset").Default(0.1f), TestParam::Internal("GUI Size").Default(0.2f),
                          TestParam::Internal("MIDI Assign").Default(0.0f),
                          TestParam::Internal("MIDI Controller").Default(0.75f),
                          TestParam::Host("Mode").Default(0.0f).Items(3)});
        for (uint32_t slot : {0u, 1u})
        {
            SlotData data = mController->MakeSlotData(slot, 0);
            BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kGuiInstrument);
        }
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
};

std::string ThrownText(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "no exception";
}

TEST_F(GuiParamAccess, EachGuiFamilyNameReachesItsReservedTable)
{
    const ParamId guiSize = MakeParamId(0, 0, true);
    const ParamId midiAssign = MakeParamId(0, 1, true);
    const ParamId browse = MakeParamId(0, 0, false);

    // "instrument" is the 69-name family, "internal" the 25-name one, "vst" the 34-name one.
    EXPECT_EQ(GetReservedInternalNames()[ReservedInternal::kGuiSize], "GUI Size");
    EXPECT_EQ(mController->GetReservedInstrumentParamId(6, 0), guiSize);
    EXPECT_EQ(mController->GetReservedInstrumentParamId(6, 1), guiSize + 1'000'000u);
    EXPECT_EQ(mController->GetReservedInternalParamId(MandatoryInternal::kMidiAssign, 0), midiAssign);
    EXPECT_EQ(mController->GetReservedVstParamId(5, 0), browse);
    EXPECT_EQ(&mController->GetReservedInternalParamInterface(2, 0), &mController->GetParamInterface(midiAssign));
    EXPECT_EQ(&mController->GetReservedVstParamInterfaceConst(5, 0), &mController->GetParamInterfaceConst(browse));
    EXPECT_EQ(mController->GetReservedInstrumentParamInterfaceConst(6, 0), &mController->GetParamInterface(guiSize));

    struct Miss
    {
        uint32_t mIndex;
        uint32_t mSlot;
    };
    for (const Miss miss : {Miss{69, 0}, Miss{6, 3}, Miss{0, 0}})
    {
        SCOPED_TRACE(std::to_string(miss.mIndex) + " in slot " + std::to_string(miss.mSlot));
        EXPECT_EQ(mController->GetReservedInstrumentParamId(miss.mIndex, miss.mSlot), std::nullopt);
        EXPECT_EQ(mController->GetReservedInstrumentParamInterface(miss.mIndex, miss.mSlot), nullptr);
    }
    EXPECT_TRUE(mController->HasReservedInternalParam(2, 0));
    EXPECT_FALSE(mController->HasReservedInternalParam(25, 0));
    EXPECT_TRUE(mController->HasReservedVstParam(5, 1));
    EXPECT_FALSE(mController->HasReservedVstParam(5, 2));
}

TEST_F(GuiParamAccess, MissingReservedParametersThrowTheirNameWithoutLogging)
{
    LogCapture log;
    EXPECT_EQ(ThrownText([&] { mController->GetReservedVstParamInterface(0, 0); }),
              "ParamInterface for reserved vst MPE_PitchBend_0 not found");
    EXPECT_EQ(ThrownText([&] { mController->GetReservedInternalParamInterfaceConst(5, 1); }),
              "ParamInterface for reserved internal MIDI Channel not found");
    EXPECT_EQ(ThrownText([&] { mController->GetReservedVstParamInterfaceConst(34, 0); }),
              "ParamInterface for reserved vst 34 not found");
    EXPECT_FALSE(log.Contains("paraminterface is null"));

    EXPECT_EQ(ThrownText([&] { mController->GetParamInterfaceConst(kNoParamId); }),
              "ParamInterface 4294967295 not found");
    EXPECT_TRUE(log.Contains("paraminterface is null \n[LOG] ## inParamId = 4294967295"
                             "\n[LOG] ## InternalParamIds::IsInternalParam(inParamId) = 1"));
    EXPECT_EQ(ThrownText([&] { mController->GetGuiErrorText(1); }), "No UI builder available for this slot idx: 1");
    EXPECT_EQ(ThrownText([&] { mController->GetGuiErrorText(7); }), "No UI builder available for this slot idx: 7");
}

TEST_F(GuiParamAccess, ReservedListenersRegisterOnceAndRemoveOnlyTheirOwn)
{
    const ParamId guiSize = MakeParamId(1, 0, true);
    RecordingParamListener listener;
    RecordingParamListener stranger;
    EXPECT_TRUE(mController->AddReservedInstrumentParamListener(6, 1, &listener));
    EXPECT_TRUE(mController->AddReservedInstrumentParamListener(6, 1, &listener));
    EXPECT_FALSE(mController->AddReservedInstrumentParamListener(12, 1, &listener));
    EXPECT_TRUE(mController->AddReservedInternalParamListener(2, 1, &listener));
    // A listener that was never added: nothing changes, the answer is still whether it exists.
    EXPECT_TRUE(mController->RemoveReservedInstrumentParamListener(6, 1, &stranger));
    EXPECT_FALSE(mController->RemoveReservedInternalParamListener(7 + 100, 1, &listener));
    EXPECT_EQ(listener.GetRegistrationCount(), 2u);

    ParamValue value(0.4f);
    mController->SetParamValue(2, guiSize, value);
    EXPECT_EQ(listener.mChanges, (std::vector<RecordingParamListener::Change>{{guiSize, 0.4f, 2}}));
    EXPECT_TRUE(stranger.mChanges.empty());

    EXPECT_TRUE(mController->RemoveReservedInstrumentParamListener(6, 1, &listener));
    EXPECT_TRUE(mController->RemoveReservedInternalParamListener(2, 1, &listener));
    EXPECT_EQ(listener.GetRegistrationCount(), 0u);
    ParamValue again(0.6f);
    mController->SetParamValue(2, guiSize, again);
    EXPECT_EQ(listener.mChanges.size(), 1u);

    // A null listener only looks the parameter up.
    EXPECT_EQ(&mController->AddParamListener(guiSize, nullptr), &mController->GetParamInterface(guiSize));
    EXPECT_TRUE(mController->AddReservedInstrumentParamListener(6, 1, nullptr));
}

TEST_F(GuiParamAccess, SlotQueries)
{
    EXPECT_EQ(mController->GetParamSetSelector(), 0);
    EXPECT_EQ(mController->GetSlotInstrumentId(1), kGuiInstrument);
    EXPECT_EQ(mController->GetUIBuilder(0), nullptr);

    const ParamId midiController = MakeParamId(0, 2, true);
    EXPECT_EQ(mController->GetParamValue(midiController), 0.75f);
    mController->ResetMidiControllerParam();
    EXPECT_EQ(mController->GetParamValue(midiController), 0.0f);

    // Without a preset manager: an empty preset.
    EXPECT_EQ(mController->GetCurrentPresetData(), JuceVelmoraLib::PresetData{});
}

TEST_F(GuiParamAccess, MacroRequestsReachTheMappingManager)
{
    // The instrument has no macros: only the whole-set requests succeed.
    {
        LogCapture log;
        EXPECT_FALSE(mController->GenerateMacrosForPart(1, 7, true));
        EXPECT_TRUE(log.Contains("Trying to generate macro at 7"));
    }
    struct Case
    {
        const char* mName;
        std::function<bool()> mCall;
        bool mExpected;
    };
    const std::vector<Case> cases = {
        {"all macros", [&] { return mController->GenerateMacrosForPart(2, 0, false); }, true},
        {"negative macro", [&] { return mController->GenerateMacrosForPart(1, -1, true); }, false},
        {"reload slot 1", [&] { return mController->ReloadMacrosForPart(1, 0, false); }, true},
        {"reload one macro", [&] { return mController->ReloadMacrosForPart(0, 2, true); }, true},
        {"slot beyond the records", [&] { return mController->ReloadMacrosForPart(3, 0, false); }, false},
        {"negative slot", [&] { return mController->ReloadMacrosForPart(-1, 0, false); }, false},
        {"negative macro to reload", [&] { return mController->ReloadMacrosForPart(0, -2, true); }, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        EXPECT_EQ(entry.mCall(), entry.mExpected);
    }
}

TEST_F(GuiParamAccess, ParamInfoDescribesOnlyHostVisibleParameters)
{
    struct Case
    {
        ParamId mId;
        bool mFound;
        uint8_t mFlag;
        int32_t mItems;
        std::string mName;
    };
    const std::vector<Case> cases = {
        {MakeParamId(0, 0), true, 0, 0, "Browse Preset"},
        {MakeParamId(0, 1), true, 1, 3, "Mode"},
        // A part's parameters and internal ones are not in the host's list; unknown identifiers
        // have nothing.
        {MakeParamId(1, 1), false, 9, 9, "untouched"},
        {MakeParamId(0, 0, true), false, 9, 9, "untouched"},
        {MakeParamId(0, 7), false, 9, 9, "untouched"},
        {MakeParamId(2, 0), false, 9, 9, "untouched"},
        {kNoParamId, false, 9, 9, "untouched"},
    };
    LogCapture log;
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mId);
        uint8_t flag = 9;
        int32_t items = 9;
        std::string name = "untouched";
        EXPECT_EQ(mController->GetParamInfo(entry.mId, flag, items, name), entry.mFound);
        EXPECT_EQ(flag, entry.mFlag);
        EXPECT_EQ(items, entry.mItems);
        EXPECT_EQ(name, entry.mName);
    }
    // A question answered "no" is not an error.
    EXPECT_FALSE(log.Contains("Param not found"));
}

TEST_F(GuiParamAccess, ReservedInstrumentLookUpOfAParameterThatIsGoneIsAMiss)
{
    // Slot 1 emptied, its reserved table still naming the instrument's parameters.
    SlotData data = mController->MakeSlotData(1, 0);
    BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), 0);
    mController->GetReservedParamIds(0).ResolveSlot(1, kGuiInstrument);
    ASSERT_TRUE(mController->GetReservedInstrumentParamId(ReservedInternal::kGuiSize, 1).has_value());

    EXPECT_NO_THROW(
        EXPECT_EQ(mController->GetReservedInstrumentParamInterface(ReservedInternal::kGuiSize, 1), nullptr));
    EXPECT_NO_THROW(
        EXPECT_EQ(mController->GetReservedInstrumentParamInterfaceConst(ReservedInternal::kGuiSize, 1), nullptr));
    // Slot 0 still answers.
    EXPECT_NE(mController->GetReservedInstrumentParamInterface(ReservedInternal::kGuiSize, 0), nullptr);
}

} // namespace
