// What the preset manager asks of the mappings reaches the controller's own mapping manager: the
// repair of macro mappings out of range, and the reading of the current slot's stored targets; and
// the parameter the host's gestures name when a mapping stands for the edited one.

#include "ControllerTestSupport.h"
#include "Midi/OutputHWManager.h"

#include "../Macros/MappingTestSupport.h"

#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/stlutils/utils.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// Remembers the parameters whose values went into the engine queue.
class PushRecordingController : public TestController
{
public:
    std::vector<ParamId> mEnginePushes;

protected:
    std::optional<bool> PushParamDataToEngine(ParamId inId, const void* /*inData*/, size_t /*inSize*/) override
    {
        mEnginePushes.push_back(inId);
        return true;
    }
};

class ControllerMappings : public testing::Test
{
protected:
    ControllerMappings()
    {
        WriteFile(mFolder / "mapping.pref.xml", DefaultMacrosMappingFile());
        mKey = ReadInstrument(mFolder, MacroInstrumentContents(4));
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), mKey);
        mController->SetPresetManager(mPresets.get());
        ParamMappingMgr& mappings = mController->GetParamMappingMgr();
        EXPECT_TRUE(mappings.Init(mPresets.get(), mKey));
        const uint32_t instruments[] = {mKey};
        EXPECT_TRUE(mappings.InitializeSlot(0, mKey, instruments));
        mappings.ActivateStagingSet(0);
        mappings.SetReady(true);
    }
    ~ControllerMappings() override
    {
        mController->GetParamMappingMgr().Terminate();
        mController->SetPresetManager(nullptr);
    }

    ParamId Id(const std::string& inName) { return *mController->FindParamIdByName(inName, 0); }
    float Value(const std::string& inName) { return mController->GetParamValue(Id(inName)); }
    void Set(const std::string& inName, ParamValue inValue)
    {
        mController->SetParamValue(ChangeSource::kPresetLoading, Id(inName), inValue);
    }

    ScopedTestMessageThread mMessageThread;
    Velmora::Testing::TempFolder mFolder{"controllermappings"};
    Steinberg::IPtr<TestController> mController = MakeController<TestController>();
    // After the controller: its construction points the resources folder beside its own files.
    Velmora::Testing::ResourcesFolderScope mResources{mFolder.Path()};
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets =
        MakeTestPresetManager(*mController, mFolder.Path().string());
    uint32_t mKey = 0;
};

// Slot 0's fourth macro is the one repaired: a range out of the unit is remapped once, and a repair
// with nothing out of range answers that it changed nothing.
TEST_F(ControllerMappings, TheMacroRepairRemapsTheRangesOutsideTheUnit)
{
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Macro 4"), Id("Cutoff"), 0));
    EXPECT_FALSE(mPresets->RepairMacroValues());
    Set("Min4_0", ParamValue(-0.5f));
    EXPECT_TRUE(mPresets->RepairMacroValues());
    EXPECT_FLOAT_EQ(Value("Min4_0"), 0.0f);
    EXPECT_FALSE(mPresets->RepairMacroValues()) << "nothing left out of range";

    // The first macro is not the product's macro to repair.
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Macro 1"), Id("Resonance"), 0));
    Set("Min1_0", ParamValue(-0.5f));
    EXPECT_FALSE(mPresets->RepairMacroValues());
}

// A target stored in the current slot's parameters becomes the live mapping when the preset manager
// asks for the slot to be read again; an unknown one is dropped.
TEST_F(ControllerMappings, TheCurrentSlotsStoredTargetsAreReadBack)
{
    mPresets->mCurrentPreset.mId.SetQBVersionLast("5.2.0");
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    Set("__Mapped__0", ParamValue::FromInt32(static_cast<int32_t>(Id("Cutoff"))));
    EXPECT_TRUE(mPresets->LoadCurrentMappingSlot());
    EXPECT_EQ(mappings.GetMappingSet(0).families.at("__Mapped__").mTargets[0], Id("Cutoff"));

    Set("__Mapped__0", ParamValue::FromInt32(3'000'000));
    EXPECT_TRUE(mPresets->LoadCurrentMappingSlot());
    EXPECT_EQ(mappings.GetMappingSet(0).families.at("__Mapped__").mTargets[0], kNoParamId);
}

// A multi preset whose last-saved version text is no version (a damaged library row) still has its
// macros read on the reload after its load: the text counts as older, as a missing one does, and
// the log names it; the macro the musician moves drives the same control as before.
TEST_F(ControllerMappings, AMultiPresetWithAnUnreadableVersionKeepsItsMacrosThroughAReload)
{
    mPresets->SetPresetBrowserController(std::make_unique<PartRecordingBrowser>());
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    JuceVelmoraLib::PresetData& preset = mPresets->mCurrentPreset;
    preset.mId.mInstrumentKey = static_cast<int32_t>(mKey);
    preset.mId.mMode = 1;
    preset.mFloatValues["__Macro1"] = 0.5f;
    struct Case
    {
        const char* mVersion;
        bool mReported;
    };
    for (const Case& c : {Case{"five.two", true}, Case{"5..1", true}, Case{"5.1.9", false}})
    {
        SCOPED_TRACE(c.mVersion);
        // The previous preset's macro 1 drove Resonance; the loaded one's stores Cutoff.
        ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Macro 1"), Id("Resonance"), 0));
        Set("Macro1_Mapped0", ParamValue::FromInt32(static_cast<int32_t>(Id("Cutoff"))));
        Set("Cutoff", ParamValue(0.5f));
        Set("Resonance", ParamValue(0.5f));
        Set("Macro 1", ParamValue(0.0f));
        preset.mId.SetQBVersionLast(c.mVersion);
        Velmora::Testing::LogCapture log;
        EXPECT_NO_THROW(mappings.ReloadSlot(0));
        EXPECT_EQ(log.Contains("version \"" + std::string(c.mVersion) + "\""), c.mReported);
        ParamValue moved(1.0f);
        mController->SetParamValue(ChangeSource::kHost, Id("Macro 1"), moved);
        EXPECT_FLOAT_EQ(Value("Cutoff"), 1.0f) << "the loaded preset's macro moves its target";
        EXPECT_FLOAT_EQ(Value("Resonance"), 0.5f) << "the previous preset's target stays";
    }
}

// Host automation of a macro leaves no undo step: the host change is not undoable, and the change it
// makes in the macro's one target is not recorded either; only that one change is skipped.
TEST_F(ControllerMappings, AHostMoveOfAMacroLeavesNoUndoStepThroughItsTarget)
{
    mController->mInitialized = 1;
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Macro 3"), Id("Resonance"), 0));
    ASSERT_TRUE(mappings.IsMappedToEditableParam(Id("Macro 3")));
    JuceVelmoraLib::IUndoSystem& history = mController->GetUndoSystem();
    // The names of the changes in the history's steps, oldest first.
    const auto recorded = [&]
    {
        std::vector<std::string> names;
        for (uint32_t step = 1; step <= history.GetTransactionCount(); ++step)
            for (const std::string& name :
                 Velmora::SplitString(history.GetTransactionName(step), " | ", Velmora::SplitMode::WholeSeparator))
                names.push_back(name);
        return names;
    };
    const std::vector<std::string> before = recorded();

    ParamValue moved(0.75f);
    mController->SetParamValue(ChangeSource::kHost, Id("Macro 3"), moved);
    EXPECT_FLOAT_EQ(Value("Resonance"), 0.75f) << "the target follows";
    EXPECT_EQ(recorded(), before);

    // The user's edit of the target, and its base value that the mapping sends on after it, are the
    // target's own changes: only they are recorded.
    ParamValue edit(0.3f);
    mController->SetParamValue(ChangeSource::kMacroGesture, Id("Resonance"), edit);
    const std::vector<std::string> after = recorded();
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::all_of(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end(),
                            [](const std::string& inName) { return inName == "Resonance"; }))
        << ::testing::PrintToString(after);
}

// --- Linked edits -----------------------------------------------------------------------------

// A product whose change of the leader is followed by the same value in the follower.
class FollowUpController : public TestController
{
public:
    ParamId mLeader = kNoParamId;
    ParamId mFollower = kNoParamId;

protected:
    std::vector<std::pair<ParamId, float>> GetFollowUpChanges(ParamId inId, float inValue) const override
    {
        if (inId != mLeader)
            return {};
        return {{mFollower, inValue}};
    }
};

// MacroInstrumentContents with the three hardware part buttons.
inline std::string PartButtonInstrumentContents()
{
    std::string contents = MacroInstrumentContents(2);
    Velmora::ReplaceAll(contents, "</internal>",
                        R"(<param name="ControllerTabSelect1" transmittedtoprocessor="0"/>)"
                        R"(<param name="ControllerTabSelect2" transmittedtoprocessor="0"/>)"
                        R"(<param name="ControllerTabSelect3" transmittedtoprocessor="0"/></internal>)");
    return contents;
}

class ControllerLinkedEdits : public testing::Test
{
protected:
    ControllerLinkedEdits()
    {
        WriteFile(mFolder / "mapping.pref.xml", DefaultMacrosMappingFile());
        mKey = ReadInstrument(mFolder, PartButtonInstrumentContents());
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), mKey);
        mController->SetPresetManager(mPresets.get());
        ParamMappingMgr& mappings = mController->GetParamMappingMgr();
        EXPECT_TRUE(mappings.Init(mPresets.get(), mKey));
        const uint32_t instruments[] = {mKey};
        EXPECT_TRUE(mappings.InitializeSlot(0, mKey, instruments));
        mappings.ActivateStagingSet(0);
        mappings.SetReady(true);
        mController->mLeader = Id("Knob1");
        mController->mFollower = Id("Knob2");
        mController->RegisterController(Id("Knob2"), &mFollowerChanges);
    }
    ~ControllerLinkedEdits() override
    {
        mController->UnregisterController(Id("Knob2"), &mFollowerChanges);
        mController->GetParamMappingMgr().Terminate();
        mController->SetPresetManager(nullptr);
    }

    ParamId Id(const std::string& inName) { return *mController->FindParamIdByName(inName, 0); }
    void Set(uint32_t inSource, const std::string& inName, float inValue)
    {
        ParamValue value(inValue);
        mController->SetParamValue(inSource, Id(inName), value);
    }

    ScopedTestMessageThread mMessageThread;
    Velmora::Testing::TempFolder mFolder{"linkededits"};
    Steinberg::IPtr<FollowUpController> mController = MakeController<FollowUpController>();
    Velmora::Testing::ResourcesFolderScope mResources{mFolder.Path()};
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets =
        MakeTestPresetManager(*mController, mFolder.Path().string());
    RecordingParamListener mFollowerChanges;
    uint32_t mKey = 0;
};

// Without a held part button the product's follow-up changes come with the change's own source;
// while any part button is held (slot 0's too) the edit is linked and they do not.
TEST_F(ControllerLinkedEdits, AHeldPartButtonHoldsBackTheFollowUpChanges)
{
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    float value = 0.1f;
    for (const uint32_t source : {ChangeSource::kController, ChangeSource::kMacroGesture, ChangeSource::kHost})
    {
        SCOPED_TRACE(source);
        value += 0.1f;
        mFollowerChanges.mChanges.clear();
        Set(source, "Knob1", value);
        EXPECT_FLOAT_EQ(mController->GetParamValue(Id("Knob2")), value);
        ASSERT_FALSE(mFollowerChanges.mChanges.empty());
        EXPECT_EQ(mFollowerChanges.mChanges.back().mSource, source);
    }

    const std::string buttons[] = {"ControllerTabSelect1", "ControllerTabSelect2", "ControllerTabSelect3"};
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        SCOPED_TRACE(slot);
        Set(ChangeSource::kHost, buttons[slot], 1.0f);
        ASSERT_TRUE(mappings.IsSlotLinked(slot));
        const float before = mController->GetParamValue(Id("Knob2"));
        Set(ChangeSource::kController, "Knob1", before + 0.05f);
        EXPECT_FLOAT_EQ(mController->GetParamValue(Id("Knob1")), before + 0.05f);
        EXPECT_FLOAT_EQ(mController->GetParamValue(Id("Knob2")), before) << "held back";
        Set(ChangeSource::kHost, buttons[slot], 0.0f);
        EXPECT_FALSE(mappings.IsSlotLinked(slot));
    }

    Set(ChangeSource::kController, "Knob1", 0.9f);
    EXPECT_FLOAT_EQ(mController->GetParamValue(Id("Knob2")), 0.9f) << "released, the follow-up comes again";
}

// While part button 2 or 3 is held (button 1 not), a change of slot 0 is copied onto the held
// parts' parameter of the same name and the hardware display says where it went; a held button 1
// copies nothing and shows nothing.
TEST_F(ControllerLinkedEdits, AHeldPartButtonCopiesTheChangeOntoItsPartAndSaysSo)
{
    for (const uint32_t slot : {1u, 2u})
    {
        SlotData data = mController->MakeSlotData(slot, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(slot), mKey);
    }
    mController->SetOutputHWManager(std::make_unique<OutputHWManager>(mController->GetHardwareHost()));
    const auto shown = [&]
    {
        const std::vector<uint8_t>& text = mController->GetOutputHWManager()->GetLastDisplayText();
        return std::string(text.begin(), text.end());
    };
    const auto part = [&](uint32_t inSlot)
    { return mController->GetParamValue(*mController->FindParamIdByName("Cutoff", inSlot)); };

    struct Case
    {
        std::vector<std::string> mHeld;
        float mValue;
        float mPart1;
        float mPart2;
        std::string mShown;
    };
    const Case cases[] = {
        {{"ControllerTabSelect2"}, 1.0f, 1.0f, 0.5f, "Cutoff:\nPart 1 On"},
        {{"ControllerTabSelect3"}, 0.25f, 1.0f, 0.25f, "Cutoff:\nPart 2 Off"},
        {{"ControllerTabSelect2", "ControllerTabSelect3"}, 0.6f, 0.6f, 0.6f, "Cutoff:\nPart 1 & 2 : Off"},
        {{"ControllerTabSelect3", "ControllerTabSelect2"}, 1.0f, 1.0f, 1.0f, "Cutoff:\nPart 1 & 2 : On"},
        {{"ControllerTabSelect1"}, 0.3f, 1.0f, 1.0f, ""},
        {{"ControllerTabSelect1", "ControllerTabSelect2"}, 0.4f, 1.0f, 1.0f, ""},
        {{}, 0.7f, 1.0f, 1.0f, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mHeld.size() << " held, " << c.mValue);
        mController->ShowHardwareText("");
        for (const std::string& button : c.mHeld)
            Set(ChangeSource::kHost, button, 1.0f);
        EXPECT_EQ(shown(), "") << "a part button itself is not copied onto the parts";
        Set(ChangeSource::kController, "Cutoff", c.mValue);
        EXPECT_FLOAT_EQ(part(0), c.mValue);
        EXPECT_FLOAT_EQ(part(1), c.mPart1);
        EXPECT_FLOAT_EQ(part(2), c.mPart2);
        EXPECT_EQ(shown(), c.mShown);
        for (const std::string& button : c.mHeld)
            Set(ChangeSource::kHost, button, 0.0f);
    }
}

// --- The parameter a gesture shows to the host ------------------------------------------------

// Slots 0 and 1 hold one instrument: MacroInstrumentContents with two sources of one mapping,
// "Sweep" whose target lies in its own slot and "Mirror" whose target lies in slot 1.
inline std::string MirrorInstrumentContents()
{
    std::string contents = MacroInstrumentContents(2);
    Velmora::ReplaceAll(contents, "</vst>",
                        R"(<param name="Sweep" mappable="1" mapping_param="SweepMap"/>)"
                        R"(<param name="Mirror" mappable="1" mapping_param="MirrorMap"/></vst>)");
    Velmora::ReplaceAll(contents, "</internal>",
                        R"(<param name="SweepMap" transmittedtoprocessor="0" is_mapping_param="1")"
                        R"( mappable_param="Sweep"/>)"
                        R"(<param name="MirrorMap" transmittedtoprocessor="0" is_mapping_param="1")"
                        R"( mappable_param="Mirror"/></internal>)");
    return contents;
}

inline std::string MirrorMappingFile()
{
    std::string file = DefaultMacrosMappingFile();
    Velmora::ReplaceAll(file, "</rootnode>",
                        R"(<param name="SweepMap" dest_slot="current"><dest name="Cutoff"/>)"
                        R"(<dest name="Resonance"/></param>)"
                        R"(<param name="MirrorMap" dest_slot="1"><dest name="Cutoff"/>)"
                        R"(<dest name="Resonance"/></param></rootnode>)");
    return file;
}

class ControllerGestureTargets : public testing::Test
{
protected:
    ControllerGestureTargets()
    {
        WriteFile(mFolder / "mapping.pref.xml", MirrorMappingFile());
        mKey = ReadInstrument(mFolder, MirrorInstrumentContents());
        for (const uint32_t slot : {0u, 1u})
        {
            SlotData data = mController->MakeSlotData(slot, 0);
            BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), mKey);
        }
        mController->SetPresetManager(mPresets.get());
        mController->setComponentHandler(mHandler);
        ParamMappingMgr& mappings = mController->GetParamMappingMgr();
        EXPECT_TRUE(mappings.Init(mPresets.get(), mKey));
        const uint32_t instruments[] = {mKey};
        for (const uint32_t slot : {1u, 0u})
        {
            EXPECT_TRUE(mappings.InitializeSlot(slot, mKey, instruments));
            mappings.ActivateStagingSet(slot);
        }
        mappings.SetReady(true);
    }
    ~ControllerGestureTargets() override
    {
        mController->GetParamMappingMgr().Terminate();
        mController->setComponentHandler(nullptr);
        mController->SetPresetManager(nullptr);
    }

    ParamId Id(const std::string& inName, uint32_t inSlot = 0)
    {
        return *mController->FindParamIdByName(inName, inSlot);
    }
    // The host calls of one whole gesture on the parameter.
    std::vector<std::string> Gesture(ParamId inId)
    {
        mHandler->mCalls.clear();
        mController->BeginEdit(ChangeSource::kMacroGesture, inId);
        mController->EndEdit(ChangeSource::kMacroGesture, inId);
        return mHandler->mCalls;
    }
    static std::vector<std::string> On(ParamId inId)
    {
        return {"begin " + std::to_string(inId), "end " + std::to_string(inId)};
    }

    ScopedTestMessageThread mMessageThread;
    Velmora::Testing::TempFolder mFolder{"gesturetargets"};
    Steinberg::IPtr<PushRecordingController> mController = MakeController<PushRecordingController>();
    Velmora::Testing::ResourcesFolderScope mResources{mFolder.Path()};
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets =
        MakeTestPresetManager(*mController, mFolder.Path().string());
    Steinberg::IPtr<RecordingComponentHandler> mHandler{new RecordingComponentHandler(), false};
    uint32_t mKey = 0;
};

// A source of one mapping is shown as its target; the envelope, minimum and maximum of a mapping as
// the mapping's source; the other parameters, a macro of several mappings and a mapping's base value
// among them, as themselves.
TEST_F(ControllerGestureTargets, StandInsOfSlotZero)
{
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Sweep"), Id("Cutoff"), 0));
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Macro 2"), Id("Resonance"), 0));
    struct Case
    {
        std::string mEdited;
        std::string mShown;
    };
    const std::vector<Case> cases = {
        {"Sweep", "Cutoff"},    {"Knob2", "Knob2"},         {"Macro 2", "Macro 2"}, {"Cutoff", "Cutoff"},
        {"EnvX1_0", "Macro 1"}, {"EnvCount2_1", "Macro 2"}, {"Min1_1", "Macro 1"},  {"Max2_0", "Macro 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mEdited);
        EXPECT_EQ(Gesture(Id(c.mEdited)), On(Id(c.mShown)));
    }
    // The base value and the amount are internal and stand for nothing: the host hears of no gesture.
    for (const std::string name : {"Base1_0", "Amount1_0"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Gesture(Id(name)).empty());
    }
}

// A parameter of a part that a slot-0 source drives is shown as that source, also when the gesture
// starts at the source itself; a parameter of the part that no source drives gives the host no
// gesture.
TEST_F(ControllerGestureTargets, APartParameterIsShownAsTheSlotZeroSourceDrivingIt)
{
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    const ParamId partCutoff = Id("Cutoff", 1);
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Mirror"), partCutoff, 0));
    ParamId target = kNoParamId;
    ASSERT_TRUE(mappings.GetSingleMappedParamTarget(Id("Mirror"), target));
    ASSERT_EQ(target, partCutoff);

    EXPECT_EQ(Gesture(partCutoff), On(Id("Mirror")));
    EXPECT_EQ(Gesture(Id("Mirror")), On(Id("Mirror")));
    EXPECT_TRUE(Gesture(Id("Resonance", 1)).empty());
    // A macro of several mappings stands for none of its targets.
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Macro 1"), Id("Resonance", 1), 0));
    EXPECT_TRUE(Gesture(Id("Resonance", 1)).empty());
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Macro 1"), kNoParamId, 0));

    // Pointed elsewhere, the source no longer stands for the first target.
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Mirror"), Id("Resonance", 1), 0));
    EXPECT_TRUE(Gesture(partCutoff).empty());
    EXPECT_EQ(Gesture(Id("Resonance", 1)), On(Id("Mirror")));
}

// The host's gesture follows the stand-in from begin to end: the target is the edited parameter
// while the gesture lasts.
TEST_F(ControllerGestureTargets, TheStandInIsTheEditedParameterDuringTheGesture)
{
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Sweep"), Id("Cutoff"), 0));
    mController->BeginEdit(ChangeSource::kMacroGesture, Id("Sweep"));
    EXPECT_EQ(mController->GetEditedParamId(), static_cast<int32_t>(Id("Cutoff")));
    mController->EndEdit(ChangeSource::kMacroGesture, Id("Sweep"));
    EXPECT_EQ(mController->GetEditedParamId(), -1);
}

// What the host hears of one edit made in the editor, from the gesture's begin to its end.
// A source of one mapping shown to the host as its target is no value of the host's: the host hears
// the target, which the source moves; a source shown as itself, and a plain parameter, are heard.
TEST_F(ControllerGestureTargets, TheHostHearsTheValuesOfTheParameterItIsShown)
{
    mController->mInitialized = 1;
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    const auto edit = [&](ParamId inId, float inValue)
    {
        mHandler->mCalls.clear();
        mController->BeginEdit(ChangeSource::kMacroGesture, inId);
        ParamValue value(inValue);
        EXPECT_TRUE(mController->SetParamValue(ChangeSource::kMacroGesture, inId, value));
        mController->EndEdit(ChangeSource::kMacroGesture, inId);
        return mHandler->mCalls;
    };
    const auto heard = [](ParamId inId, const std::string& inValue)
    {
        return std::vector<std::string>{"begin " + std::to_string(inId),
                                        "perform " + std::to_string(inId) + " " + inValue,
                                        "end " + std::to_string(inId)};
    };

    EXPECT_EQ(edit(Id("Cutoff"), 0.3f), heard(Id("Cutoff"), "0.30")) << "a plain parameter";
    EXPECT_EQ(edit(Id("Sweep"), 0.4f), heard(Id("Sweep"), "0.40")) << "a source of no mapping yet";

    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Sweep"), Id("Cutoff"), 0));
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Mirror"), Id("Cutoff", 1), 0));
    EXPECT_EQ(edit(Id("Sweep"), 0.7f), heard(Id("Cutoff"), "0.70")) << "shown as its target";
    EXPECT_FLOAT_EQ(mController->GetParamValue(Id("Sweep")), 0.7f) << "the source still takes its value";
    EXPECT_EQ(edit(Id("Mirror"), 0.6f), heard(Id("Mirror"), "0.60")) << "its target is a part's: shown as itself";

    // A control change that the host hands only to the controller: the macro manager leaves the
    // target to the audio path, which follows the source, so the host hears the source.
    mController->GetValuePath().SetHostFamily(3);
    mHandler->mCalls.clear();
    ParamValue moved(0.2f);
    EXPECT_TRUE(mController->SetParamValue(ChangeSource::kMidiCcAfterTakeover, Id("Sweep"), moved));
    EXPECT_EQ(mHandler->mCalls, std::vector<std::string>{"perform " + std::to_string(Id("Sweep")) + " 0.20"});
    mController->GetValuePath().SetHostFamily(0);
}

// A part's source of one mapping that a macro or an RPN moves (sources 11 and above) stays out of
// the engine queue while it is mapped: its target carries the change. Other sources, and the source
// once unmapped, go on.
TEST_F(ControllerGestureTargets, AMappedPartSourceMovedByAMacroStaysOutOfTheEngineQueue)
{
    mController->mInitialized = 1;
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    const ParamId source = Id("Sweep", 1);
    const auto pushedOnce = [&](uint32_t inChangeSource, float inValue)
    {
        mController->mEnginePushes.clear();
        ParamValue moved(inValue);
        EXPECT_TRUE(mController->SetParamValue(inChangeSource, source, moved));
        EXPECT_FLOAT_EQ(mController->GetParamValue(source), inValue) << "stored in any case";
        return std::count(mController->mEnginePushes.begin(), mController->mEnginePushes.end(), source);
    };

    // The mapping tab shows part 1: its sources are the ones mapped now.
    mPresets->SetPresetBrowserController(
        std::make_unique<JuceVelmoraLib::PresetBrowserController>("", nullptr, std::vector<std::string>{}));
    ParamValue partTab(0.34f);
    mController->SetParamValue(ChangeSource::kController, Id("MapControllerTab"), partTab);
    ASSERT_EQ(mappings.GetCurrentSlot(), 1u);
    ASSERT_TRUE(mappings.SetMappedParameterModel(source, Id("Cutoff", 1), 0));
    ParamId target = kNoParamId;
    ASSERT_TRUE(mappings.GetMappedParamTarget(source, target));
    struct Case
    {
        uint32_t mSource;
        long mPushes;
    };
    float value = 0.2f;
    for (const Case c : {Case{ChangeSource::kMacroGesture, 0}, Case{12, 0}, Case{ChangeSource::kEditWithoutGesture, 1},
                         Case{ChangeSource::kController, 1}, Case{ChangeSource::kMacroManager, 1}})
    {
        SCOPED_TRACE(c.mSource);
        value += 0.1f;
        EXPECT_EQ(pushedOnce(c.mSource, value), c.mPushes);
    }

    ASSERT_TRUE(mappings.SetMappedParameterModel(source, kNoParamId, 0));
    ASSERT_FALSE(mappings.GetMappedParamTarget(source, target));
    EXPECT_EQ(pushedOnce(ChangeSource::kMacroGesture, 0.15f), 1);
}

} // namespace
