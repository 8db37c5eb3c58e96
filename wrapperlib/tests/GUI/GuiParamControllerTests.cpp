// The widgets' parameter controllers: value texts with their units, indices, writes and the echo
// rule, and the MIDI-learn marks kept from slot 0's reserved parameters.

#include "../VST3/ControllerTestSupport.h"
#include "../VST3/InstrumentFixture.h"

#include "../Macros/MappingTestSupport.h"

#include "GUI/GuiValueText.h"
#include "GUI/IGuiParamEditListener.h"
#include "GUI/JucedGuiParamController.h"

#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/MappingFactory.h"
#include "basictools/testing/LogCapture.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/MidiAssignable.h"

#include <gtest/gtest.h>

#include <algorithm>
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
using Velmora::Testing::TempFolder;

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
    explicit RecordingWidget(DeclarativeUI::IParameterControllerGenerator* inGenerator = nullptr)
        : IViewControlled(inGenerator, {}, nullptr)
    {
    }
    void OnParamChanged(uint32_t inParamId) override { mChanged.push_back(inParamId); }
    void UpdateSecondaryValue(uint32_t inParamId, float inValue) override { mFloats.emplace_back(inParamId, inValue); }
    std::string GetTextForValue(uint32_t /*inParamId*/, float inValue) override
    {
        return MappingTools::FormatValueWithPrecision(inValue, 2);
    }
    std::vector<uint32_t> mChanged;
    std::vector<std::pair<uint32_t, float>> mFloats;
};

// The open editor view, recording the GUI's edits it hears of.
class ListeningView : public Steinberg::Vst::EditorView, public IGuiParamEditListener
{
public:
    using EditorView::EditorView;
    void OnGuiParamEditStarted(ParamId inId, uint64_t inToken) override { Record("started", inId, inToken); }
    void OnGuiParamEditEnded(ParamId inId, uint64_t inToken) override { Record("ended", inId, inToken); }
    void OnGuiParamValueChanged(ParamId inId, uint64_t inToken) override { Record("value", inId, inToken); }
    std::vector<std::string> mHeard;

private:
    void Record(const char* inWhat, ParamId inId, uint64_t inToken)
    {
        mHeard.push_back(std::string(inWhat) + " " + std::to_string(inId) + " " + std::to_string(inToken));
    }
};

class GuiParamControllers : public testing::Test
{
protected:
    static constexpr ParamId kTime = 0;
    static constexpr ParamId kMode = 1;
    static constexpr ParamId kGain = 2;
    static constexpr ParamId kCutoff = 3;

    GuiParamControllers()
    {
        using namespace BehaviourFlag;
        const std::string assignment(24, '\0');
        DefineInstrument(
            kWidgetInstrument,
            {TestParam::Host("Time").Default(0.25f).Unit("s-ms"), TestParam::Host("Mode").Default(0.0f).Items(4),
             TestParam::Host("Gain").Default(0.5f).Unit("dB").Behaviour(kDefault & ~kMidiAssignable),
             TestParam::Host("Cutoff").Default(0.5f).Unit("Hz-kHz"), TestParam::Internal("MIDI Assign").Default(0.0f),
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

// A widget bound to a descriptor that every instrument shares reads the instrument's own copy once
// the set has made one for a write.
TEST(GuiParamControllerOfASharedDescriptor, ReadsTheSetsCopyOnceOneIsMade)
{
    // A set of its own each time: the write stays in the set.
    static uint32_t sNextInstrument = 9700;
    const uint32_t kInstrument = sNextInstrument++;
    static const std::vector<ParamDescriptor> sRun = []
    {
        std::vector<ParamDescriptor> run(2);
        run[0].mName = "Shared A";
        run[1].mName = "Shared B";
        for (ParamDescriptor& descriptor : run)
            descriptor.mBehaviourFlags = BehaviourFlag::kIgnoreOnLoad;
        return run;
    }();
    ScopedTestMessageThread messageThread;
    DefineInstrument(kInstrument, {TestParam::Host("Time")});
    ParameterDescriptors& set = *InstrumentParamDescArray::GetInstance().Find(kInstrument);
    set.AddSharedRun(sRun, 2, false);
    Steinberg::IPtr<TestController> controller = MakeController();
    SlotData data = controller->MakeSlotData(0, 0);
    BaseController::CreateSlotParameters(data, &controller->GetReservedParamIds(0), kInstrument);
    const ParamId shared = *set.FindParamIdByName("Shared B");
    ASSERT_EQ(&controller->GetParamDescriptor(shared), &sRun[1]) << "borrowed until written";

    RecordingWidget widget;
    JucedGuiParamController bound(*controller, shared, 77, &widget, nullptr, &controller->GetParamMappingMgr());
    JucedGuiParamController rebound(*controller, 0, 78, &widget, nullptr, &controller->GetParamMappingMgr());
    rebound.SetParamIdAndDescriptor(shared, &controller->GetParamDescriptor(shared));
    set.GetDescriptorForVelmoraMandatoryParameter(shared).mProcessorIndex = 4;
    EXPECT_EQ(bound.GetProcessorIndex(), 4);
    EXPECT_EQ(rebound.GetProcessorIndex(), 4);
    EXPECT_EQ(bound.GetName(), "Shared B");
    EXPECT_EQ(sRun[1].mProcessorIndex, -1) << "the shared one is never written";
}

TEST_F(GuiParamControllers, ValueTextsAndIndicesFollowTheParameter)
{
    auto time = Make(kTime);
    EXPECT_EQ(time->GetValueText(), "250 ms");
    time->SetValue(false, 0.5f);
    EXPECT_EQ(time->GetValueText(), "500 ms");
    EXPECT_EQ(Make(kGain)->GetValueText(), "0.50 dB");
    // A mapped parameter shows its mapped value in its unit, not the normalised one.
    mController->SetParamMapping(kCutoff, MappingTools::CreatePotardMapping(4, 2, 20.0f, 20000.0f, 6.0f, 0.5f));
    auto cutoff = Make(kCutoff);
    for (const float normalized : {0.0f, 0.6f, 1.0f})
    {
        cutoff->SetValue(false, normalized);
        const float hertz = cutoff->GetDisplayValue();
        ASSERT_GT(hertz, 19.0f);
        const std::string expected = hertz >= 1000.0f
                                         ? MappingTools::FormatValueWithPrecision(hertz / 1000.0f, 2) + " kHz"
                                         : MappingTools::FormatValueWithPrecision(hertz, 1) + " Hz";
        EXPECT_EQ(cutoff->GetValueText(), expected) << normalized;
    }
    // Without a widget a continuous parameter has no text; items need none.
    EXPECT_EQ(Make(kTime, false)->GetValueText(), "");

    // A value other than the current one (a MIDI range end) reads in the same unit format.
    struct ShownCase
    {
        ParamId mId;
        float mShown;
        int mPrecision;
        std::string mExpected;
    };
    for (const ShownCase& entry : {ShownCase{kCutoff, 1200.0f, 2, "1.20 kHz"}, ShownCase{kCutoff, 20.0f, 2, "20.0 Hz"},
                                   ShownCase{kTime, 0.75f, 2, "750 ms"}, ShownCase{kGain, -3.5f, 1, "-3.5 dB"}})
    {
        SCOPED_TRACE(entry.mExpected);
        EXPECT_EQ(Make(entry.mId, false)->GetTextForShownValue(entry.mShown, entry.mPrecision), entry.mExpected);
    }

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

// Widgets pass their values raw (a drag past an edge, a press in a margin): the write to the
// parameter is where they are cleaned, once. Outside 0..1 is clamped; a value that is not finite
// writes nothing and tells nobody.
TEST_F(GuiParamControllers, AWriteClampsToTheUnitRangeAndRefusesValuesThatAreNotFinite)
{
    auto time = Make(kTime);
    struct Case
    {
        float mWritten;
        float mStored;
    };
    for (const Case entry : {Case{1.366f, 1.0f}, Case{-0.25f, 0.0f}, Case{0.375f, 0.375f}, Case{1.0f, 1.0f}})
    {
        time->SetValue(true, entry.mWritten);
        EXPECT_EQ(mController->GetParamValue(kTime), entry.mStored) << entry.mWritten;
    }
    LogCapture log;
    mWidget.mChanged.clear();
    for (const float refused : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()})
    {
        time->SetValue(true, refused);
        EXPECT_EQ(mController->GetParamValue(kTime), 1.0f) << refused;
    }
    EXPECT_TRUE(mWidget.mChanged.empty());
    EXPECT_TRUE(log.Contains("Gui change refused, not a finite value: ")) << "logged";
}

TEST_F(GuiParamControllers, EditGesturesAndNotifiedWritesReachTheOpenView)
{
    auto time = Make(kTime);
    auto* view = new ListeningView(mController.get());
    mController->GetEditorHost().SetPlugView(view);
    EXPECT_TRUE(time->BeginEdit());
    time->SetValue(false, 0.3f);
    time->SetValue(true, 0.4f);
    const char bytes[4] = {};
    time->SetDataValue(bytes, sizeof(bytes), true);
    EXPECT_TRUE(time->EndEdit());
    EXPECT_EQ(view->mHeard, (std::vector<std::string>{"started 0 77", "value 0 77", "value 0 77", "ended 0 77"}));
    // Releasing the view tells the controller, which stops telling it.
    view->release();
    EXPECT_EQ(mController->GetPlugView(), nullptr);
    EXPECT_TRUE(time->BeginEdit());
    EXPECT_TRUE(time->EndEdit());
}

TEST_F(GuiParamControllers, RawMidiValuesReachTheWidgetAsFloats)
{
    auto time = Make(kTime);
    time->ParamChanged(kTime, ParamValue(0.8f), ChangeSource::kMidiCcRaw);
    EXPECT_EQ(mWidget.mFloats, (std::vector<std::pair<uint32_t, float>>{{kTime, 0.8f}}));
    EXPECT_TRUE(mWidget.mChanged.empty());
    // A data value has no float to show; another parameter is not this widget's.
    const char bytes[8] = {};
    time->ParamChanged(kTime, ParamValue(bytes, sizeof(bytes)), ChangeSource::kMidiCcRaw);
    time->ParamChanged(kGain, ParamValue(0.1f), ChangeSource::kMidiCcRaw);
    EXPECT_EQ(mWidget.mFloats.size(), 1u);
    EXPECT_TRUE(mWidget.mChanged.empty());
}

TEST_F(GuiParamControllers, ForwardersReachTheController)
{
    const ParamId selected = MakeParamId(0, 1, true);
    auto time = Make(kTime);
    mController->GetMidiLearn().Learn().SetActive(true);
    time->SelectForMidiLearn(false, false);
    mController->GetMidiLearn().Learn().SetActive(false);
    EXPECT_EQ(mController->GetParamValue(selected), static_cast<float>(kTime));
    time->UnselectForMidiLearn();
    EXPECT_EQ(mController->GetParamValue(selected), -1.0f);

    EXPECT_FALSE(time->IsControllerBusy());
    mController->mPresetLoading = true;
    EXPECT_TRUE(time->IsControllerBusy());
    mController->mPresetLoading = false;
    EXPECT_FALSE(time->IsPresetManagerBusy()) << "no preset manager";
}

// A clicked widget selects through the controller's learn path: nothing while learn is off, the
// learn switch itself clears the selection (no pending row for it), what cannot be learned is refused,
// and the two flags remove an assignment and switch learn.
TEST_F(GuiParamControllers, AClickSelectsThroughTheControllersLearnPath)
{
    const ParamId selected = MakeParamId(0, 1, true);
    const ParamId learnSwitch = mController->GetMidiAssignParamId();
    ASSERT_NE(learnSwitch, kNoParamId);
    auto time = Make(kTime);

    EXPECT_FALSE(time->SelectForMidiLearn(false, false));
    EXPECT_EQ(mController->GetParamValue(selected), -1.0f) << "learn is off";

    mController->GetMidiLearn().Learn().SetActive(true);
    EXPECT_TRUE(time->SelectForMidiLearn(false, false));
    EXPECT_EQ(mController->GetParamValue(selected), static_cast<float>(kTime));
    Make(kGain)->SelectForMidiLearn(false, false);
    EXPECT_EQ(mController->GetParamValue(selected), static_cast<float>(kTime)) << "not MIDI-learnable";

    auto learnButton = Make(learnSwitch);
    EXPECT_FALSE(learnButton->SelectForMidiLearn(false, false)) << "the switch's own press is not taken";
    EXPECT_EQ(mController->GetParamValue(selected), -1.0f) << "the learn switch is never a learn target";

    // Remove with switch: learn goes off through its switch.
    mController->SetParamValue(ChangeSource::kController, learnSwitch, ParamValue(1.0f));
    time->SelectForMidiLearn(true, true);
    EXPECT_EQ(mController->GetParamValue(learnSwitch), 0.0f);
    mController->GetMidiLearn().Learn().SetActive(false);
}

TEST_F(GuiParamControllers, MidiLearnMarksFollowTheReservedParameters)
{
    const ParamId midiAssign = MakeParamId(0, 0, true);
    const ParamId selected = MakeParamId(0, 1, true);
    const ParamId changed = MakeParamId(0, 2, true);
    auto time = Make(kTime);
    DeclarativeUI::SmartComponent owner("owner");
    DeclarativeUI::MidiAssignable state;
    state.Init(nullptr, &owner, time.get());
    time->SetMidiAssignable(&state);
    ASSERT_TRUE(state.IsMidiAssignable());

    time->ParamChanged(midiAssign, ParamValue(1.0f), 2);
    EXPECT_TRUE(state.IsLearnModeOn());
    time->ParamChanged(selected, ParamValue(static_cast<float>(kTime)), 2);
    EXPECT_TRUE(state.IsLearnTarget());
    time->ParamChanged(selected, ParamValue(-1.0f), 2);
    EXPECT_FALSE(state.IsLearnTarget());

    auto assignment = [](int32_t inId, int32_t inFirst, int32_t inSecond, size_t inSize)
    {
        std::vector<char> bytes(inSize, 0);
        const int32_t fields[3] = {inId, inFirst, inSecond};
        std::memcpy(bytes.data(), fields, std::min(inSize, sizeof(fields)));
        return ParamValue(bytes.data(), bytes.size());
    };
    time->ParamChanged(changed, assignment(static_cast<int32_t>(kTime), 3, 74, 24), 2);
    EXPECT_EQ((std::pair{state.GetAssignedCc(), state.GetAssignedChannel()}), (std::pair{3, 74}));
    // The widget's float display is cleared with it.
    EXPECT_EQ(mWidget.mFloats, (std::vector<std::pair<uint32_t, float>>{{kTime, -1.0f}}));
    // Another parameter's assignment changes nothing.
    time->ParamChanged(changed, assignment(static_cast<int32_t>(kGain), 5, 1, 24), 2);
    EXPECT_EQ((std::pair{state.GetAssignedCc(), state.GetAssignedChannel()}), (std::pair{3, 74}));
    EXPECT_EQ(mWidget.mFloats.size(), 1u);
    // The parameter the widget learns through counts as its own.
    state.SetLearnTargetId(kGain);
    time->ParamChanged(changed, assignment(static_cast<int32_t>(kGain), 5, 1, 24), 2);
    EXPECT_EQ((std::pair{state.GetAssignedCc(), state.GetAssignedChannel()}), (std::pair{5, 1}));
    state.SetLearnTargetId(DeclarativeUI::MidiAssignable::kNoLearnTarget);
    time->ParamChanged(changed, assignment(static_cast<int32_t>(kTime), 3, 74, 24), 2);

    LogCapture log;
    time->ParamChanged(changed, assignment(static_cast<int32_t>(kTime), 9, 9, 10), 2);
    EXPECT_TRUE(
        log.Contains("ParamIdMidiAssignmentChanged data value size is wrong for param :0, is 10 should be :24"));
    EXPECT_EQ((std::pair{state.GetAssignedCc(), state.GetAssignedChannel()}), (std::pair{3, 74}));
    // Still holding the fields read: logged, then used.
    time->ParamChanged(changed, assignment(-1, -1, 0, 12), 2);
    EXPECT_EQ((std::pair{state.GetAssignedCc(), state.GetAssignedChannel()}), (std::pair{-1, 0}));

    // Changes from MIDI learn itself leave the marks.
    time->ParamChanged(midiAssign, ParamValue(0.0f), ChangeSource::kMidiCcRaw);
    EXPECT_TRUE(state.IsLearnModeOn());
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
    const ParamListenerRegistry::ListenerEntry* entry = mController->GetParamListenerRegistry().FindEntry(midiAssign);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->Contains(time.get()));
    time.reset();
    entry = mController->GetParamListenerRegistry().FindEntry(midiAssign);
    EXPECT_TRUE(entry == nullptr || entry->Empty());

    // The learn switch's own widget follows its parameter once, and goes without a complaint.
    LogCapture log;
    auto learn = Make(midiAssign);
    EXPECT_EQ(learn->GetRegistrationCount(), 3u);
    learn.reset();
    entry = mController->GetParamListenerRegistry().FindEntry(midiAssign);
    EXPECT_TRUE(entry == nullptr || entry->Empty());
    EXPECT_FALSE(log.Contains("could not find listener to remove"));
}

//--- Mapping marks, with a mapping manager over the same instrument.

// Three sources of one mapping each: Cutoff drives Drive (not mappable: an editable parameter),
// Resonance drives Cutoff, Shape (a transfer target) drives Shared (a parameter of two mappings).
std::string MappingMarksContents()
{
    std::string host;
    std::string internal;
    for (const char* name : {"Cutoff", "Resonance", "Shape"})
    {
        const std::string family = std::string(name) + "Map";
        host += R"(<param name=")" + std::string(name) + R"(" mappable="1" mapping_param=")" + family + "\"" +
                (name == std::string("Shape") ? R"( param-transfer-target="1")" : "") + "/>";
        internal += R"(<param name=")" + family +
                    R"(" transmittedtoprocessor="0" is_mapping_param="1" mappable_param=")" + name + R"("/>)";
    }
    return R"(<?xml version="1.0"?><rootnode version="1.0.0" quill_bay_params="1">)"
           R"(<processor instance="Synth@KEY@" libname="synth" libpath="."/><vst>)" +
           host +
           R"(<param name="Drive"/>)"
           R"(<param name="Shared" mappable="0" mapping_param="SharedMap" nb_mapping="2"/>)"
           R"(</vst><internal>)" +
           internal +
           R"(<param name="MapAssignModeOn" transmittedtoprocessor="0" defaultvalnorm="0"/>)"
           R"(<param name="CurrentMapAssignTargetParamId" transmittedtoprocessor="0"/>)"
           R"(<param name="MacroAssignedParamIdChanged" transmittedtoprocessor="0" datasize="8"/>)"
           R"(<param name="ParamTransferAssignModeOn" transmittedtoprocessor="0" defaultvalnorm="0"/>)"
           R"(</internal></rootnode>)";
}

// Makes the widgets' controllers on the test's controller.
class ControllerMaker : public DeclarativeUI::IParameterControllerGenerator
{
public:
    ControllerMaker(BaseController& ioController, ParamMappingMgr& ioManager)
        : mController(ioController), mManager(ioManager)
    {
    }
    std::unique_ptr<DeclarativeUI::IParameterController> CreateParameterController(
        uint32_t inParamId, uint32_t /*inWord*/, DeclarativeUI::ISmartComponentListener* /*inListener*/) override
    {
        return std::make_unique<JucedGuiParamController>(mController, inParamId, 5, nullptr, nullptr, &mManager);
    }
    std::unique_ptr<DeclarativeUI::IParameterController> CreateController(
        uint32_t inParamId, DeclarativeUI::SmartComponent* /*inComponent*/,
        DeclarativeUI::IViewControlled* inView) override
    {
        return std::make_unique<JucedGuiParamController>(mController, inParamId, 5, inView, nullptr, &mManager);
    }
    void RetargetParameterController(DeclarativeUI::IParameterController* /*ioController*/,
                                     uint32_t /*inParamId*/) override
    {
    }
    void DumpParametersInfos(bool /*inAll*/) override {}

private:
    BaseController& mController;
    ParamMappingMgr& mManager;
};

class GuiMappingMarks : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteFile(mFolder / "mapping.pref.xml",
                  R"(<?xml version="1.0"?><rootnode>)"
                  R"(<param name="__Mapped__" dest_slot="current"><dest name="Drive"/></param>)"
                  R"(<param name="CutoffMap" dest_slot="current"><dest name="Drive"/></param>)"
                  R"(<param name="ResonanceMap" dest_slot="current"><dest name="Cutoff"/></param>)"
                  R"(<param name="ShapeMap" dest_slot="current"><dest name="Shared"/></param></rootnode>)");
        mKey = ReadInstrument(mFolder, MappingMarksContents());
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), mKey);
        mMappingController.AddInstrument(0, mKey);
        ASSERT_TRUE(mManager.Init(&mPresetManager, mKey));
        const uint32_t instruments[] = {mKey};
        mManager.InitializeSlot(0, mKey, instruments);
        mManager.ActivateStagingSet(0);
        ASSERT_EQ(Id("Cutoff"), mMappingController.Id("Cutoff")) << "both sides number the instrument alike";
        ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Cutoff"), Id("Drive"), 0));
        ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Resonance"), Id("Cutoff"), 0));
        ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Shape"), Id("Shared"), 0));
    }

    ParamId Id(const std::string& inName) const
    {
        static const std::vector<std::string> kHost = {"Cutoff", "Resonance", "Shape", "Drive", "Shared"};
        return MakeParamId(0, static_cast<uint32_t>(std::find(kHost.begin(), kHost.end(), inName) - kHost.begin()));
    }
    ParamId Reserved(uint32_t inIndex) const { return *mController->GetReservedInstrumentParamId(inIndex, 0); }
    ParamId Mandatory(uint32_t inIndex) const { return *mController->GetReservedInternalParamId(inIndex, 0); }
    void Set(ParamId inId, float inValue)
    {
        ParamValue value(inValue);
        mController->SetParamValue(ChangeSource::kController, inId, value);
    }

    // A controller with its MIDI-learn state attached.
    struct Bound
    {
        std::unique_ptr<JucedGuiParamController> mController;
        std::unique_ptr<DeclarativeUI::MidiAssignable> mState = std::make_unique<DeclarativeUI::MidiAssignable>();
        Bound() = default;
        Bound(Bound&&) = default;
        ~Bound()
        {
            if (mController)
                mController->SetMidiAssignable(nullptr);
        }
    };
    Bound Make(const std::string& inName)
    {
        Bound bound;
        bound.mController =
            std::make_unique<JucedGuiParamController>(*mController, Id(inName), 5, nullptr, nullptr, &mManager);
        bound.mState->Init(nullptr, &mOwner, bound.mController.get());
        bound.mController->SetMidiAssignable(bound.mState.get());
        return bound;
    }

    ScopedTestMessageThread mMessageThread;
    // Made first: its initialisation sets a resources folder of its own.
    Steinberg::IPtr<TestController> mController = MakeController();
    TempFolder mFolder{"guimappingmarks"};
    // The widget the records draw on.
    DeclarativeUI::SmartComponent mOwner{"owner"};
    ResourcesFolderScope mResources{mFolder.Path()};
    FakeMappingController mMappingController;
    JuceVelmoraLib::IPresetManager mPresetManager;
    ParamMappingMgr mManager{mMappingController, mMappingController, mMappingController};
    uint32_t mKey = 0;
};

TEST_F(GuiMappingMarks, SelectionFollowsTheMappedTargetWhileMacrosAreAssigned)
{
    const ParamId selected = Mandatory(MandatoryInternal::kCurrentParamIdSelectedForMidiCCAssignment);
    Bound cutoff = Make("Cutoff");
    Bound resonance = Make("Resonance");
    // Through none first: an unchanged value tells nobody.
    auto select = [&](const std::string& inName)
    {
        Set(selected, -1.0f);
        Set(selected, static_cast<float>(Id(inName)));
    };

    struct Case
    {
        bool mMapMode;
        bool mAssigningCutoff;
        std::string mSelected;
        bool mCutoffMark;
        bool mResonanceMark;
    };
    const std::vector<Case> cases = {
        // Outside map-assign mode the selection is the parameter itself.
        {false, false, "Cutoff", true, false},
        {false, false, "Resonance", false, true},
        // In it, a source shows its target's selection; Cutoff drives an editable parameter, so
        // only while it is the source being assigned.
        {true, false, "Cutoff", false, true},
        {true, false, "Drive", false, false},
        {true, true, "Drive", true, false},
        {true, true, "Resonance", false, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mSelected + (entry.mMapMode ? " in map mode" : ""));
        Set(Reserved(ReservedInternal::kMapAssignModeOn), entry.mMapMode ? 1.0f : 0.0f);
        mManager.SelectAssignTarget(entry.mAssigningCutoff ? Id("Cutoff") : kNoParamId, false);
        select(entry.mSelected);
        EXPECT_EQ(cutoff.mState->IsLearnTarget(), entry.mCutoffMark);
        EXPECT_EQ(resonance.mState->IsLearnTarget(), entry.mResonanceMark);
    }
}

TEST_F(GuiMappingMarks, MapAssignAndTargetMarks)
{
    Bound cutoff = Make("Cutoff");
    Bound shape = Make("Shape");
    Bound drive = Make("Drive");

    Set(Reserved(ReservedInternal::kMapAssignModeOn), 1.0f);
    EXPECT_TRUE(cutoff.mState->IsMapModeOn());
    EXPECT_TRUE(cutoff.mState->IsMapModeOnForTarget());
    // A source that drives a parameter of several mappings is not offered.
    EXPECT_FALSE(shape.mState->IsMapModeOn());
    EXPECT_TRUE(shape.mState->IsMapModeOnForTarget());
    // Not mappable, but macro-assignable: offered.
    EXPECT_TRUE(drive.mState->IsMapModeOn());
    Set(Reserved(ReservedInternal::kMapAssignModeOn), 0.0f);
    EXPECT_FALSE(cutoff.mState->IsMapModeOn());
    EXPECT_FALSE(cutoff.mState->IsMapModeOnForTarget());

    Set(Reserved(ReservedInternal::kCurrentMapAssignTargetParamId), static_cast<float>(Id("Cutoff")));
    EXPECT_TRUE(cutoff.mState->IsMapTarget());
    EXPECT_FALSE(drive.mState->IsMapTarget());
    Set(Reserved(ReservedInternal::kCurrentMapAssignTargetParamId), -1.0f);
    EXPECT_FALSE(cutoff.mState->IsMapTarget());

    // Only a transfer target keeps the transfer marks; the base controller names no source.
    Set(Reserved(ReservedInternal::kParamTransferAssignModeOn), 1.0f);
    EXPECT_TRUE(shape.mState->IsTransferModeOn());
    EXPECT_FALSE(shape.mState->IsTransferTarget());
    EXPECT_FALSE(cutoff.mState->IsTransferModeOn());
}

TEST_F(GuiMappingMarks, MacroAssignedMarkReadsItsEightBytes)
{
    const ParamId changed = Reserved(ReservedInternal::kMacroAssignedParamIdChanged);
    Bound cutoff = Make("Cutoff");
    auto send = [&](uint32_t inId, uint32_t inFlag, size_t inSize)
    {
        std::vector<char> bytes(inSize, 0);
        const uint32_t fields[2] = {inId, inFlag};
        std::memcpy(bytes.data(), fields, std::min(inSize, sizeof(fields)));
        cutoff.mController->ParamChanged(changed, ParamValue(bytes.data(), bytes.size()), ChangeSource::kController);
    };
    struct Case
    {
        uint32_t mId;
        uint32_t mFlag;
        size_t mSize;
        bool mMark;
    };
    const uint32_t self = Id("Cutoff");
    const std::vector<Case> cases = {
        {self, 1, 8, true},        {Id("Resonance"), 0, 8, true}, // another parameter's
        {kNoParamId, 1, 8, false},                                // none: cleared
        {self, 7, 8, true},        {self, 0, 8, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.mId) + "/" + std::to_string(entry.mFlag));
        send(entry.mId, entry.mFlag, entry.mSize);
        EXPECT_EQ(cutoff.mState->IsMacroAssigned(), entry.mMark);
    }
    LogCapture log;
    send(self, 1, 6);
    EXPECT_TRUE(log.Contains("MacroAssignedParamIdChanged data value size is wrong for param :" + std::to_string(self) +
                             ", is 6 should be :8"));
    EXPECT_FALSE(cutoff.mState->IsMacroAssigned()) << "a short value is not read";
}

TEST_F(GuiMappingMarks, AssignmentsOfTheMappedTargetAndTheLearnTarget)
{
    const ParamId changed = Mandatory(MandatoryInternal::kParamIdMidiAssignmentChanged);
    Bound cutoff = Make("Cutoff");
    auto send = [&](ParamId inId, int32_t inFirst)
    {
        char bytes[24] = {};
        const int32_t fields[3] = {static_cast<int32_t>(inId), inFirst, 0};
        std::memcpy(bytes, fields, sizeof(fields));
        cutoff.mController->ParamChanged(changed, ParamValue(bytes, sizeof(bytes)), ChangeSource::kController);
        return cutoff.mState->GetAssignedCc();
    };
    EXPECT_EQ(send(Id("Drive"), 11), 11) << "the parameter Cutoff drives";
    EXPECT_EQ(send(Id("Shape"), 12), 11) << "a stranger";
    cutoff.mState->SetLearnTargetId(Id("Shape"));
    EXPECT_EQ(send(Id("Shape"), 13), 13) << "the learn target";
}

TEST_F(GuiMappingMarks, LearnTargetTakesTheClickAndSpreadsLearnedValues)
{
    ControllerMaker maker(*mController, mManager);
    RecordingWidget widget(&maker);
    widget.InitParamControllers({Id("Cutoff"), Id("Resonance"), Id("Shape")});
    widget.SetParamActive(1, true);
    DeclarativeUI::IParameterController& main = widget.GetParamController(Id("Cutoff"));
    DeclarativeUI::MidiAssignable& state = widget.GetMidiAssignable(Id("Cutoff"));
    state.AttachTarget(&main);
    main.SetMidiAssignable(&state);
    state.SetLearnTargetId(Id("Cutoff"));

    // A learned controller's value reaches every active parameter of the widget, and only those.
    main.SetValue(false, 0.1f);
    auto& cutoff = static_cast<JucedGuiParamController&>(main);
    cutoff.ParamChanged(Id("Cutoff"), ParamValue(0.8f), ChangeSource::kMidiCcAfterTakeover);
    EXPECT_EQ(mController->GetParamValue(Id("Cutoff")), 0.8f);
    EXPECT_EQ(mController->GetParamValue(Id("Resonance")), 0.8f);
    EXPECT_NE(mController->GetParamValue(Id("Shape")), 0.8f);
    // Any other source leaves the others alone.
    cutoff.ParamChanged(Id("Cutoff"), ParamValue(0.3f), ChangeSource::kHost);
    EXPECT_EQ(mController->GetParamValue(Id("Resonance")), 0.8f);

    // A click selects the learn target, except while macros are assigned.
    const ParamId selected = Mandatory(MandatoryInternal::kCurrentParamIdSelectedForMidiCCAssignment);
    state.SetLearnTargetId(Id("Shape"));
    mController->GetMidiLearn().Learn().SetActive(true);
    main.SelectForMidiLearn(false, false);
    mController->GetMidiLearn().Learn().SetActive(false);
    EXPECT_EQ(mController->GetParamValue(selected), static_cast<float>(Id("Shape")));
    Set(selected, -1.0f);
    Set(Reserved(ReservedInternal::kMapAssignModeOn), 1.0f);
    EXPECT_FALSE(main.SelectForMidiLearn(false, false));
    EXPECT_EQ(mController->GetParamValue(selected), -1.0f);
    main.SetMidiAssignable(nullptr);
}

} // namespace
