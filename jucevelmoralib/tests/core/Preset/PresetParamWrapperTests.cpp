#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"

#include "jucevelmoralib/tests/core/Preset/PresetManagerTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace Velmora::JuceVelmoraLib {
namespace {

using Testing::FakePresetController;

class PresetParamWrapperTest : public ::testing::Test
{
protected:
    PresetManager mManager{nullptr, PresetManager::Options{{}, {}, "/nonexistent-marker-folder"}};
    FakePresetController mController;
    PresetParamWrapper mWrapper{mManager, mController};
};

TEST_F(PresetParamWrapperTest, ReadingIntoAPresetFollowsTheSkipRules)
{
    constexpr uint64_t kBit8 = 1ull << 8;
    constexpr uint64_t kBit15 = 1ull << 15;
    struct Case
    {
        const char* mName;
        bool mInternal;
        uint64_t mFlags;
        float mValue;
        bool mMappingChanged;
        bool mStored;
    };
    const Case cases[] = {
        {"internal", true, 0, 0.5f, false, true},
        // Every parameter here defaults to 0.25: an internal one at 0 is written, or it would come back at 0.25.
        {"internal at 0", true, 0, 0.0f, false, true},
        {"internal, bit 8", true, kBit8, 0.5f, false, false},
        {"internal, bit 8, mapping changed", true, kBit8, 0.5f, true, false},
        {"internal, bit 15", true, kBit15, 0.5f, false, false},
        {"internal, bit 15, mapping changed", true, kBit15, 0.5f, true, true},
        {"internal, bit 15, mapping changed, at 0", true, kBit15, 0.0f, true, true},
        {"internal, other bits", true, (1ull << 1) | (1ull << 16), 0.5f, false, true},
        {"host", false, 0, 0.5f, false, true},
        {"host at 0", false, 0, 0.0f, false, true},
        {"host, bit 8", false, kBit8, 0.5f, false, true},
        {"host, bit 15", false, kBit15, 0.5f, false, true},
    };
    for (const Case& c : cases)
    {
        FakePresetController controller;
        PresetParamWrapper wrapper(mManager, controller);
        const uint32_t id = controller.AddParam(0, "P", c.mValue, 0.25f, c.mInternal, c.mFlags);
        controller.mMappingChanged = c.mMappingChanged;
        PresetData preset;
        wrapper.StoreParamInPreset(preset, id);
        EXPECT_EQ(preset.mFloatValues.count("P"), c.mStored ? 1u : 0u) << c.mName;
        if (c.mStored)
        {
            EXPECT_EQ(preset.mFloatValues["P"], c.mValue) << c.mName;
        }
    }
}

TEST_F(PresetParamWrapperTest, AnEngineStreamsAddressIsNeverStored)
{
    FakePresetController controller;
    PresetParamWrapper wrapper(mManager, controller);
    const uint32_t stream =
        controller.AddDataParam(0, "ScopeStream", std::string("\x10\x20\x30\x40\x50\x60\x70\x00", 8));
    controller.mParams[stream].mInfo.mIsStream = true;
    const uint32_t table = controller.AddDataParam(0, "Table", "kept");
    PresetData preset;
    wrapper.StoreParamInPreset(preset, stream);
    wrapper.StoreParamInPreset(preset, table);
    EXPECT_EQ(preset.mStringValues.count("ScopeStream"), 0u) << "a ring's address is no value of the sound";
    EXPECT_EQ(preset.mStringValues.count("Table"), 1u);
}

TEST_F(PresetParamWrapperTest, AnInternalParameterAtZeroComesBackAtZeroWhateverItsDefaultAndTheLoadedRecord)
{
    struct Case
    {
        float mDefault;
        std::optional<float> mInBase;
        bool mStored;
    };
    // At 0 with a default of 0 the entry is left out (and any older one dropped): the default gives 0 back.
    const Case cases[] = {
        {1.0f, std::nullopt, true},
        {1.0f, 0.4f, true},
        {0.0f, std::nullopt, false},
        {0.0f, 0.4f, false},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.mDefault != 0.0f ? "default 1" : "default 0") +
                                  (c.mInBase ? ", 0.4 in the loaded record" : ", not in it");
        FakePresetController saving;
        PresetParamWrapper savingWrapper(mManager, saving);
        saving.AddParam(0, "Macro1_Mapped0_Amount", 0.0f, c.mDefault, true);
        mManager.mCurrentPreset.mFloatValues.clear();
        if (c.mInBase)
            mManager.mCurrentPreset.mFloatValues["Macro1_Mapped0_Amount"] = *c.mInBase;
        const PresetData captured = savingWrapper.CapturePreset();
        const auto entry = captured.mFloatValues.find("Macro1_Mapped0_Amount");
        ASSERT_EQ(entry != captured.mFloatValues.end(), c.mStored) << label;
        if (c.mStored)
        {
            EXPECT_EQ(entry->second, 0.0f) << label;
        }

        FakePresetController restoring;
        PresetParamWrapper restoringWrapper(mManager, restoring);
        const uint32_t id = restoring.AddParam(0, "Macro1_Mapped0_Amount", 0.7f, c.mDefault, true);
        EXPECT_TRUE(restoringWrapper.ApplyPreset(captured, 0, false)) << label;
        EXPECT_EQ(restoring.mParams[id].mValue, 0.0f) << label;
    }
}

TEST_F(PresetParamWrapperTest, WritingFromAPresetGivesUnnamedFloatsTheirDefaultAndKeepsUnnamedData)
{
    const uint32_t named = mController.AddParam(0, "Cutoff", 0.1f, 0.4f);
    const uint32_t unnamed = mController.AddParam(0, "Resonance", 0.9f, 0.3f);
    const uint32_t block = mController.AddDataParam(0, "Sample", std::string("old\0bytes", 9));
    const uint32_t keptBlock = mController.AddDataParam(0, "Table", "kept");
    PresetData preset;
    preset.mFloatValues = {{"Cutoff", 0.75f}};
    preset.mStringValues = {{"Sample", std::string("new\0data", 8)}};

    for (const uint32_t id : {named, unnamed, block, keptBlock, 999u})
        mWrapper.ApplyParamFromPreset(preset, id);
    EXPECT_EQ(mController.mParams[named].mValue, 0.75f);
    EXPECT_EQ(mController.mParams[unnamed].mValue, 0.3f);
    EXPECT_EQ(mWrapper.GetUnnamedValue(unnamed), 0.3f);
    EXPECT_EQ(mController.mParams[block].mBytes, std::string("new\0data", 8));
    EXPECT_EQ(mController.mParams[keptBlock].mBytes, "kept");
    ASSERT_EQ(mController.mWrites.size(), 3u);
    for (const auto& write : mController.mWrites)
        EXPECT_EQ(write.mSource, PresetParamWrapper::kPresetLoadSource);

    // The source follows the last setting.
    mController.mWrites.clear();
    mWrapper.SetChangeSourceStateRestore();
    mWrapper.ApplyParamFromPreset(preset, named);
    mWrapper.SetChangeSourcePresetLoad();
    mWrapper.ApplyParamFromPreset(preset, named);
    ASSERT_EQ(mController.mWrites.size(), 2u);
    EXPECT_EQ(mController.mWrites[0].mSource, PresetParamWrapper::kStateRestoreSource);
    EXPECT_EQ(mController.mWrites[1].mSource, PresetParamWrapper::kPresetLoadSource);

    // Reading back: a data parameter gives its bytes, NUL included.
    PresetData read;
    mWrapper.StoreParamInPreset(read, block);
    EXPECT_EQ(read.mStringValues["Sample"], std::string("new\0data", 8));
}

TEST_F(PresetParamWrapperTest, ApplyingAPresetUsesSlotZeroForASingleOfAMultiPartInstrument)
{
    const uint32_t main = mController.AddParam(0, "Main", 0.0f);
    const uint32_t part = mController.AddParam(1, "_Slot1_Main", 0.0f);
    struct Case
    {
        int32_t mKey;
        int32_t mMode;
        uint32_t mSlot;
        uint32_t mWritten;
    };
    const Case cases[] = {
        {50, 0, 1, main}, {1, 0, 1, main}, {60, 0, 1, main}, {50, 1, 1, part}, {13, 0, 1, part}, {13, 1, 0, main},
    };
    for (const Case& c : cases)
    {
        mController.mWrites.clear();
        PresetData preset;
        preset.mId.mInstrumentKey = c.mKey;
        preset.mId.mMode = c.mMode;
        EXPECT_TRUE(mWrapper.ApplyPreset(preset, c.mSlot, false));
        ASSERT_EQ(mController.mWrites.size(), 1u) << c.mKey << "/" << c.mMode;
        EXPECT_EQ(mController.mWrites[0].mId, c.mWritten) << c.mKey << "/" << c.mMode;
    }
}

TEST_F(PresetParamWrapperTest, CaptureGivesTheLiveValuesOfSlotZeroAndOfEachPart)
{
    mController.AddParam(0, "Cutoff", 0.25f);
    mController.AddParam(0, "Voice3_Cutoff", 0.3f);
    mController.AddParam(1, "_Slot1_Cutoff", 0.5f);
    mController.AddParam(2, "_Slot2_Cutoff", 0.75f);
    mManager.mCurrentPreset.mId = PresetDataId("Current", "Bank", 1);
    mManager.mCurrentPreset.mFloatValues = {{"Cutoff", 1.0f}};

    // Without parts, slot 0 alone, whatever the selection.
    mWrapper.SetCaptureSelection(PresetParamWrapper::kCaptureWithParts);
    EXPECT_EQ(mWrapper.CapturePreset().mFloatValues,
              (std::map<std::string, float>{{"Cutoff", 0.25f}, {"Voice3_Cutoff", 0.3f}}));

    mManager.mCurrentPreset.mChildren = {PresetDataId("P1", "B", 0), PresetDataId("P2", "B", 0)};
    const PresetData captured = mWrapper.CapturePreset();
    EXPECT_EQ(captured.mId.mName, "Current");
    EXPECT_EQ(captured.mChildren.size(), 2u);
    EXPECT_EQ(captured.mFloatValues,
              (std::map<std::string, float>{
                  {"Cutoff", 0.25f}, {"Voice3_Cutoff", 0.3f}, {"_Slot1_Cutoff", 0.5f}, {"_Slot2_Cutoff", 0.75f}}));
    mWrapper.SetCaptureSelection(PresetParamWrapper::kCaptureSlot0);
    EXPECT_EQ(mWrapper.CapturePreset().mFloatValues.count("_Slot1_Cutoff"), 0u);
    // The manager's record is never changed by a capture.
    EXPECT_EQ(mManager.mCurrentPreset.mFloatValues.at("Cutoff"), 1.0f);
}

TEST_F(PresetParamWrapperTest, NamesGroupsAndVersions)
{
    const uint32_t id = mController.AddParam(0, "Cutoff", 0.0f);
    EXPECT_EQ(mWrapper.GetParamName(id), "Cutoff");
    EXPECT_EQ(mWrapper.GetParamDisplayName(id), "Display Cutoff");
    EXPECT_EQ(mWrapper.GetParamGroup(id), 3);
    EXPECT_EQ(mWrapper.GetParamName(999), "");
    EXPECT_EQ(mWrapper.GetParamGroup(999), -1);
    EXPECT_EQ(mWrapper.GetParamIds(0), (std::vector<uint32_t>{id}));
    EXPECT_EQ(mWrapper.GetInstrumentVersion(13), "2.13.4.6366");
    EXPECT_EQ(mWrapper.GetInstrumentVersion(60), "");
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
