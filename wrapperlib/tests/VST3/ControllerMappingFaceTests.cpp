// What the preset manager asks of the mappings reaches the controller's own mapping manager: the
// repair of macro mappings out of range, and the reading of the current slot's stored targets.

#include "ControllerTestSupport.h"

#include "../Macros/MappingTestSupport.h"

#include "jucevelmoralib/src/Preset/PresetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// Remembers the parameters whose changes reached the undo history.
class UndoRecordingController : public TestController
{
public:
    std::vector<ParamId> mRecorded;

protected:
    void OnUndoRecorded(uint32_t /*inSource*/, ParamId inId, const ParamValue& /*inValue*/) override
    {
        mRecorded.push_back(inId);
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
    Steinberg::IPtr<UndoRecordingController> mController = MakeController<UndoRecordingController>();
    // After the controller: its construction points the resources folder beside its own files.
    Velmora::Testing::ResourcesFolderScope mResources{mFolder.Path()};
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets = MakeTestPresetManager(*mController, mFolder.Path().string());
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

// Host automation of a macro leaves no undo step: the host change is not undoable, and the change it
// makes in the macro's one target is not recorded either; only that one change is skipped.
TEST_F(ControllerMappings, AHostMoveOfAMacroLeavesNoUndoStepThroughItsTarget)
{
    mController->mInitialized = 1;
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    ASSERT_TRUE(mappings.SetMappedParameterModel(Id("Macro 3"), Id("Resonance"), 0));
    ASSERT_TRUE(mappings.IsMappedToEditableParam(Id("Macro 3")));
    std::vector<ParamId>& recorded = mController->mRecorded;
    recorded.clear();

    ParamValue moved(0.75f);
    mController->SetParamValue(ChangeSource::kHost, Id("Macro 3"), moved);
    EXPECT_FLOAT_EQ(Value("Resonance"), 0.75f) << "the target follows";
    EXPECT_TRUE(recorded.empty());

    // The user's edit of the target, and its base value that the mapping sends on after it, are the
    // target's own changes: only they are recorded.
    ParamValue edit(0.3f);
    mController->SetParamValue(ChangeSource::kMacroGesture, Id("Resonance"), edit);
    EXPECT_FALSE(recorded.empty());
    EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [&](ParamId inId) { return inId == Id("Resonance"); }));
}

} // namespace
