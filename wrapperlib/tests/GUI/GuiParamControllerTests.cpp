// The widgets' parameter controllers: value texts with their units, indices, writes and the echo
// rule, and the MIDI-learn marks kept from slot 0's reserved parameters.

#include "../VST3/ControllerTestSupport.h"
#include "../VST3/InstrumentFixture.h"

#include "GUI/GuiValueText.h"
#include "GUI/JucedGuiParamController.h"

#include "basictools/mapping/MappingDisplay.h"
#include "basictools/testing/LogCapture.h"
#include "jucevelmoralib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelmoralib/src/DeclarativeUI/MidiAssignable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;

namespace {

constexpr uint32_t kWidgetInstrument = 9462;

TEST(GuiValueText, UnitsTurnTheWidgetTextIntoTheLabel)
{
    struct Case
    {
        size_t mItems;
        float mValue;
        std::string mText; // the widget's text; "-" for no text function
        std::string mUnit;
        std::string mExpected;
    };
    const std::vector<Case> cases = {
        {4, 0.99f, "-", "", "3"},
        {4, 1.0f, "-", "", "3"},
        {4, 0.24f, "-", "", "0"},
        {4, -0.5f, "-", "", "0"},
        {4, std::numeric_limits<float>::quiet_NaN(), "-", "", "0"},
        {4, 0.5f, "ignored", "dB", "2 dB"},
        {0, 0.0f, "-", "s-ms", ""},
        {0, 0.0f, "0.25", "s-ms", "250 ms"},
        {0, 0.0f, "2.5", "s-ms", "2.50 s"},
        {0, 0.0f, "1", "s-ms", "1.00 s"},
        {0, 0.0f, "250", "ms-s", "250 ms"},
        {0, 0.0f, "2500", "ms-s", "2.50 s"},
        {0, 0.0f, "2.5", "s-ms-prec-1-2", "2.5 s"},
        {0, 0.0f, "0.25", "s-ms-prec-1-2", "250.00 ms"},
        {0, 0.0f, "1500", "ms-s-prec-3", "1.500 s"},
        {0, 0.0f, "12.5", "ms-s-prec-3-1", "12.5 ms"},
        {0, 0.0f, "440", "Hz-kHz", "440.0 Hz"},
        {0, 0.0f, "2500", "Hz-kHz", "2.50 kHz"},
        {0, 0.0f, "440", "Hz-kHz-prec-0-1", "440 Hz"},
        {0, 0.0f, "2500", "Hz-kHz-prec-0-1", "2.5 kHz"},
        {0, 0.0f, "abc", "Hz-kHz", "0.0 Hz"},
        {0, 0.0f, "-3.0", "dB", "-3.0 dB"},
        {0, 0.0f, "7", "", "7"},
        {0, 0.0f, "7", "semitones", "7 semitones"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mText + " [" + entry.mUnit + "] -> " + entry.mExpected);
        std::vector<std::string> items;
        for (size_t item = 0; item < entry.mItems; ++item)
            items.push_back(std::to_string(item));
        std::function<std::string(float)> textOf;
        if (entry.mText != "-")
            textOf = [&](float) { return entry.mText; };
        EXPECT_EQ(FormatGuiValueText(items, entry.mValue, textOf, entry.mUnit), entry.mExpected);
    }
}

// A widget that records what it is told and shows its values with two decimals.
class RecordingWidget : public DeclarativeUI::IViewControlled
{
public:
    RecordingWidget() : IViewControlled(nullptr, {}, nullptr) {}
    void OnParamChanged(uint32_t inParamId) override { mChanged.push_back(inParamId); }
    std::string GetTextForValue(uint32_t /*inParamId*/, float inValue) override
    {
        return MappingTools::FormatValueWithPrecision(inValue, 2);
    }
    std::vector<uint32_t> mChanged;
};

class GuiParamControllers : public testing::Test
{
protected:
    static constexpr ParamId kTime = 0;
    static constexpr ParamId kMode = 1;
    static constexpr ParamId kGain = 2;

    GuiParamControllers()
    {
        using namespace BehaviourFlag;
        const std::string assignment(24, '\0');
        DefineInstrument(kWidgetInstrument,
                         {TestParam::Host("Time").Default(0.25f).Unit("s-ms"),
                          TestParam::Host("Mode").Default(0.0f).Items(4),
                          TestParam::Host("Gain").Default(0.5f).Unit("dB").Behaviour(kDefault & ~kMidiAssignable),
                          TestParam::Internal("MIDI Assign").Default(0.0f),
                          TestParam::Internal("CurrentParamIdSelectedForMidiCCAssignment").Default(-1.0f),
                          TestParam::Internal("ParamIdMidiAssignmentChanged")
                              .Default(ParamValue(assignment.data(), assignment.size()))});
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kWidgetInstrument);
    }

    std::unique_ptr<JucedGuiParamController> Make(ParamId inId, bool inWithWidget = true)
    {
        return std::make_unique<JucedGuiParamController>(*mController, inId, 77, inWithWidget ? &mWidget : nullptr,
                                                         nullptr, &mController->GetParamMappingMgr());
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    RecordingWidget mWidget;
};

TEST_F(GuiParamControllers, ValueTextsAndIndicesFollowTheParameter)
{
    auto time = Make(kTime);
    EXPECT_EQ(time->GetValueText(), "250 ms");
    time->SetValue(false, 0.5f);
    EXPECT_EQ(time->GetValueText(), "500 ms");
    EXPECT_EQ(Make(kGain)->GetValueText(), "0.50 dB");
    // Without a widget a continuous parameter has no text; items need none.
    EXPECT_EQ(Make(kTime, false)->GetValueText(), "");

    auto mode = Make(kMode, false);
    struct Case
    {
        float mValue;
        int32_t mIndex;
    };
    for (const Case entry : {Case{0.99f, 3}, Case{1.0f, 3}, Case{0.24f, 0}, Case{0.5f, 2}})
    {
        SCOPED_TRACE(entry.mValue);
        mode->SetValue(false, entry.mValue);
        EXPECT_EQ(mode->GetIndex(), entry.mIndex);
        EXPECT_EQ(mode->GetDisplayValue(), static_cast<float>(entry.mIndex));
        EXPECT_EQ(mode->GetValueText(), std::to_string(entry.mIndex));
    }
    EXPECT_EQ(mode->GetItemCount(), 4);
    EXPECT_TRUE(mode->IsDiscrete());
    EXPECT_EQ(time->GetItemCount(), 0);
    EXPECT_EQ(time->GetIndex(), 0);
}

TEST_F(GuiParamControllers, OwnWritesDoNotEchoBackToTheWidget)
{
    auto time = Make(kTime);
    time->SetValue(false, 0.4f);
    EXPECT_EQ(mController->GetParamValue(kTime), 0.4f);
    EXPECT_TRUE(mWidget.mChanged.empty());

    time->SetValue(true, 0.6f);
    EXPECT_EQ(mController->GetParamValue(kTime), 0.6f);
    EXPECT_EQ(mWidget.mChanged, std::vector<uint32_t>{kTime});

    // Another source (the host, an action) reaches the widget once.
    mWidget.mChanged.clear();
    ParamValue fromHost(0.7f);
    mController->SetParamValue(2, kTime, fromHost);
    EXPECT_EQ(mWidget.mChanged, std::vector<uint32_t>{kTime});
    EXPECT_EQ(time->GetValue(), 0.7f);
}

TEST_F(GuiParamControllers, MidiLearnMarksFollowTheReservedParameters)
{
    const ParamId midiAssign = MakeParamId(0, 0, true);
    const ParamId selected = MakeParamId(0, 1, true);
    const ParamId changed = MakeParamId(0, 2, true);
    auto time = Make(kTime);
    DeclarativeUI::MidiAssignable state;
    state.AttachTarget(time.get());
    time->SetMidiAssignable(&state);
    ASSERT_TRUE(state.IsLearnable());

    time->ParamChanged(midiAssign, ParamValue(1.0f), 2);
    EXPECT_TRUE(state.GetLearnModeMark());
    time->ParamChanged(selected, ParamValue(static_cast<float>(kTime)), 2);
    EXPECT_TRUE(state.GetSelectedMark());
    time->ParamChanged(selected, ParamValue(-1.0f), 2);
    EXPECT_FALSE(state.GetSelectedMark());

    auto assignment = [](int32_t inId, int32_t inFirst, int32_t inSecond, size_t inSize)
    {
        std::vector<char> bytes(inSize, 0);
        const int32_t fields[3] = {inId, inFirst, inSecond};
        std::memcpy(bytes.data(), fields, std::min(inSize, sizeof(fields)));
        return ParamValue(bytes.data(), bytes.size());
    };
    time->ParamChanged(changed, assignment(static_cast<int32_t>(kTime), 3, 74, 24), 2);
    EXPECT_EQ(state.GetAssignment(), (std::array<int32_t, 2>{3, 74}));
    // Another parameter's assignment changes nothing.
    time->ParamChanged(changed, assignment(static_cast<int32_t>(kGain), 5, 1, 24), 2);
    EXPECT_EQ(state.GetAssignment(), (std::array<int32_t, 2>{3, 74}));

    LogCapture log;
    time->ParamChanged(changed, assignment(static_cast<int32_t>(kTime), 9, 9, 10), 2);
    EXPECT_TRUE(log.Contains("ParamIdMidiAssignmentChanged data value size is wrong for param :0, is 10 should be :24"));
    EXPECT_EQ(state.GetAssignment(), (std::array<int32_t, 2>{3, 74}));
    // Still holding the fields read: logged, then used.
    time->ParamChanged(changed, assignment(-1, -1, 0, 12), 2);
    EXPECT_EQ(state.GetAssignment(), (std::array<int32_t, 2>{-1, 0}));

    // Changes from MIDI learn itself leave the marks.
    time->ParamChanged(midiAssign, ParamValue(0.0f), ChangeSource::kMidiCcRaw);
    EXPECT_TRUE(state.GetLearnModeMark());
    time->SetMidiAssignable(nullptr);
}

TEST_F(GuiParamControllers, ReservedListenersFollowTheFlagsAndGoWithTheController)
{
    const ParamId midiAssign = MakeParamId(0, 0, true);
    auto time = Make(kTime);
    auto gain = Make(kGain);
    // Its own parameter and the three MIDI-learn parameters, once each.
    EXPECT_EQ(time->GetRegistrationCount(), 4u);
    // Not MIDI-assignable, but macro-assignable: only the selection.
    EXPECT_EQ(gain->GetRegistrationCount(), 2u);
    const ParamListenerRegistry::ListenerEntry* entry =
        mController->GetParamListenerRegistry().FindEntry(midiAssign);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->Contains(time.get()));
    time.reset();
    entry = mController->GetParamListenerRegistry().FindEntry(midiAssign);
    EXPECT_TRUE(entry == nullptr || entry->Empty());
}

} // namespace
