// A multi-part preset over the controller: its parts' instruments come from their parameter files,
// and every part's values arrive with the preset, go into a saved preset and the host's state and
// come back from them; a part whose instrument is missing and a controller learned on a part
// travel with the state too.

#include "StateFixture.h"

#include "Params/InstrumentTable.h"
#include "Params/Undo/UndoSystem.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "basictools/Resources.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"

#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// Keys of the product table that no other test defines.
constexpr uint32_t kFirstPartKey = 24;
constexpr uint32_t kSecondPartKey = 25;

class MultiPartState : public StateFixture
{
protected:
    MultiPartState() { InstallParamFiles(); }

    // Once for the process: a description is parsed once, and the same key read again from
    // another file would be a second description of its parameters.
    static void InstallParamFiles()
    {
        static const Velmora::Testing::TempFolder folder{"multipart-instruments"};
        static const bool installed = [&]
        {
            ProcessorDescriptors& processors = ProcessorDescriptors::GetInstance();
            if (!processors.HasInstanceName("PartSynth"))
                processors.Add("/engines/libpartsynth.so", "PartSynth", true);
            for (const uint32_t key : {kFirstPartKey, kSecondPartKey})
                std::ofstream(folder.Path() / (GetInstrumentNameFromKey(key, true) + ".xml"))
                    << R"(<rootnode version="1.0.0"><vst><param name="Volume" processor_instance="PartSynth" )"
                       R"(processor_paramname="Volume" defaultvalnorm="0.5"/></vst><internal/></rootnode>)";
            Resources::GetInstance().AddNewResourcesPath(folder.Path().string());
            return true;
        }();
        (void)installed;
    }

    // The preset of the main instrument with two parts, each at its own volume.
    static JuceVelmoraLib::PresetData TwoParts()
    {
        JuceVelmoraLib::PresetData preset;
        preset.mId = JuceVelmoraLib::PresetDataId("Layers", "Bank", 0);
        preset.mId.mInstrumentKey = static_cast<int32_t>(StateInstance::kInstrument);
        preset.mId.mMode = 1;
        for (const uint32_t key : {kFirstPartKey, kSecondPartKey})
        {
            JuceVelmoraLib::PresetDataId part("Part", "Bank", 0);
            part.mInstrumentKey = static_cast<int32_t>(key);
            preset.mChildren.push_back(part);
        }
        preset.mFloatValues = {{"Cutoff", 0.75f}, {"_Slot1_Volume", 0.125f}, {"_Slot2_Volume", 0.875f}};
        return preset;
    }

    // Writes the preset to a file and loads it into the slot, as the browser does or synchronously;
    // whether the load ended.
    bool LoadFromFile(const JuceVelmoraLib::PresetData& inPreset, uint32_t inSlot = 0, bool inAsync = true,
                      bool inAsModified = false)
    {
        const std::string path = (mFolder / (inPreset.mId.mName + ".preset")).string();
        if (!JuceVelmoraLib::WritePresetFile(path, inPreset))
            return false;
        JuceVelmoraLib::PresetLoader::PresetToLoadInfo request;
        request.mPresetPath = path;
        request.mInstrumentKey = 13;
        request.mReadOptions = 0;
        request.mSlot = inSlot;
        request.mLoadAsModified = inAsModified;
        if (inAsync)
            mPresets->RequestPresetLoad(request);
        else
            mPresets->GetPresetLoader()->RequestLoad(request);
        return PumpMessagesUntil(
            [&]
            {
                // A part's load leaves the whole preset current and names the part.
                const std::vector<JuceVelmoraLib::PresetDataId>& parts = mPresets->mCurrentParts;
                const bool shown = inSlot == 0
                                       ? mPresets->mCurrentPresetId.mName == inPreset.mId.mName
                                       : parts.size() >= inSlot && parts[inSlot - 1].mName == inPreset.mId.mName;
                return shown && !mController->IsPresetLoadingFlagSet();
            });
    }

    static float PartVolume(StateInstance& inInstance, uint32_t inSlot)
    {
        const std::optional<uint32_t> id = inInstance.mController->FindParamIdByName("Volume", inSlot);
        return id ? inInstance.mController->GetParamValue(*id) : -1.0f;
    }
};

} // namespace

TEST_F(MultiPartState, EveryPartsValuesArriveWithThePresetAndTravelWithTheState)
{
    JuceVelmoraLib::PresetData preset = TwoParts();
    ASSERT_EQ(mController->setStateFromPresetData(preset, false), 1);
    ASSERT_EQ(mController->GetSlotInstrumentId(1), kFirstPartKey);
    ASSERT_EQ(mController->GetSlotInstrumentId(2), kSecondPartKey);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.75f);
    EXPECT_FLOAT_EQ(PartVolume(*this, 1), 0.125f) << "part 1's value of the preset";
    EXPECT_FLOAT_EQ(PartVolume(*this, 2), 0.875f) << "part 2's value of the preset";

    Steinberg::MemoryStream state;
    ASSERT_EQ(mController->componentFace()->getState(&state), Steinberg::kResultOk);

    StateInstance restored(mFolder);
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(restored.mController->componentFace()->setState(&state), Steinberg::kResultOk);
    ASSERT_TRUE(PumpMessagesUntil([&] { return restored.mController->GetSlotInstrumentId(2) == kSecondPartKey; }));
    EXPECT_FLOAT_EQ(restored.Value(kCutoff), 0.75f);
    EXPECT_FLOAT_EQ(PartVolume(restored, 1), 0.125f);
    EXPECT_FLOAT_EQ(PartVolume(restored, 2), 0.875f);
}

// The user's road: a part's value edited, the preset saved to a file, another loaded in between, and
// the saved file loaded from the browser's loader.
TEST_F(MultiPartState, AMultiPartPresetSavedAndLoadedAgainKeepsItsPartsValues)
{
    JuceVelmoraLib::PresetData preset = TwoParts();
    ASSERT_EQ(mController->setStateFromPresetData(preset, false), 1);
    ASSERT_EQ(mController->GetSlotInstrumentId(2), kSecondPartKey);
    const std::optional<uint32_t> secondVolume = mController->FindParamIdByName("Volume", 2);
    ASSERT_TRUE(secondVolume);
    Set(*secondVolume, 0.625f);

    JuceVelmoraLib::PresetData saved = mPresets->GetCurrentPresetData();
    saved.mId.mName = "Layers Edited";

    JuceVelmoraLib::PresetData other = TwoParts();
    other.mId.mName = "Other";
    other.mFloatValues = {{"Cutoff", 0.25f}};
    ASSERT_EQ(mController->setStateFromPresetData(other, false), 1);
    ASSERT_FLOAT_EQ(PartVolume(*this, 2), 0.5f) << "the other preset leaves part 2 at its default";

    ASSERT_TRUE(LoadFromFile(saved));
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.75f);
    EXPECT_FLOAT_EQ(PartVolume(*this, 1), 0.125f);
    EXPECT_FLOAT_EQ(PartVolume(*this, 2), 0.625f);
}

// A project saved where a part's instrument is installed, opened where it is not: that part stays
// empty, and what the state holds of it goes into the project's next save unchanged.
TEST_F(MultiPartState, APartWhoseInstrumentIsMissingKeepsItsIdentityAndValuesInTheState)
{
    constexpr uint32_t kMissingKey = 27;
    JuceVelmoraLib::PresetData preset = TwoParts();
    preset.mChildren[1].mInstrumentKey = static_cast<int32_t>(kMissingKey);
    ASSERT_EQ(mController->setStateFromPresetData(preset, false), 1);
    EXPECT_EQ(mController->GetSlotInstrumentId(2), 0u) << "no description of that instrument";
    EXPECT_FLOAT_EQ(PartVolume(*this, 1), 0.125f);

    Steinberg::MemoryStream state;
    ASSERT_EQ(mController->componentFace()->getState(&state), Steinberg::kResultOk);
    StateInstance restored(mFolder);
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(restored.mController->componentFace()->setState(&state), Steinberg::kResultOk);
    ASSERT_TRUE(PumpMessagesUntil([&] { return restored.mController->GetSlotInstrumentId(1) == kFirstPartKey; }));
    EXPECT_FLOAT_EQ(PartVolume(restored, 1), 0.125f);

    const JuceVelmoraLib::PresetData again = restored.mPresets->GetCurrentPresetData();
    ASSERT_EQ(again.mChildren.size(), 2u);
    EXPECT_EQ(again.mChildren[1].mInstrumentKey, static_cast<int32_t>(kMissingKey));
    const auto value = again.mFloatValues.find("_Slot2_Volume");
    ASSERT_NE(value, again.mFloatValues.end());
    EXPECT_FLOAT_EQ(value->second, 0.875f);
}

// A controller learned on a part's parameter, with a range, travels with the host's state.
TEST_F(MultiPartState, AControllerLearnedOnAPartComesBackWithTheState)
{
    mController->mHostName = "Some Host";
    JuceVelmoraLib::PresetData preset = TwoParts();
    ASSERT_EQ(mController->setStateFromPresetData(preset, false), 1);
    const std::optional<uint32_t> firstVolume = mController->FindParamIdByName("Volume", 1);
    ASSERT_TRUE(firstVolume);
    // The configuration's own learn: this instrument has no parameter to announce it through.
    mController->SetCurrentConfigModified(false);
    ASSERT_TRUE(mController->JuceVelmoraLib::MidiConfigManager::SetMIDICCAssigned(*firstVolume, 21, 0, false, false));
    mController->SetCCRange(21, 0, false, 0.25f, 0.75f);
    // The range is kept in controller steps.
    const JuceVelmoraLib::CCAssignmentInfo learned = mController->FindAssignmentByCC(21, 0, false);
    ASSERT_TRUE(learned.mFound);

    Steinberg::MemoryStream state;
    ASSERT_EQ(mController->componentFace()->getState(&state), Steinberg::kResultOk);
    StateInstance restored(mFolder);
    restored.mController->mHostName = "Some Host";
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(restored.mController->componentFace()->setState(&state), Steinberg::kResultOk);
    ASSERT_TRUE(PumpMessagesUntil([&] { return restored.mController->GetSlotInstrumentId(1) == kFirstPartKey; }));
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(100));

    const JuceVelmoraLib::CCAssignmentInfo found = restored.mController->FindAssignmentByCC(21, 0, false);
    EXPECT_TRUE(found.mFound);
    EXPECT_EQ(found.mParamId, *firstVolume);
    EXPECT_FLOAT_EQ(found.mMin, learned.mMin);
    EXPECT_FLOAT_EQ(found.mMax, learned.mMax);
    EXPECT_LT(found.mMax - found.mMin, 0.6f);
}

// Undoing a load gives each part back the value it had before the load.
TEST_F(MultiPartState, UndoingALoadGivesThePartsBackTheirValues)
{
    ASSERT_TRUE(LoadFromFile(TwoParts()));
    // Past the window in which the history joins changes into one step.
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(200));
    JuceVelmoraLib::PresetData louder = TwoParts();
    louder.mId.mName = "Louder";
    louder.mFloatValues = {{"Cutoff", 0.5f}, {"_Slot1_Volume", 1.0f}, {"_Slot2_Volume", 1.0f}};
    ASSERT_TRUE(LoadFromFile(louder));
    ASSERT_FLOAT_EQ(PartVolume(*this, 1), 1.0f);

    auto& history = static_cast<JuceVelmoraLib::UndoSystem&>(mController->GetUndoSystem());
    ASSERT_EQ(history.GetTransactionCount(), 2u);
    history.Undo();
    EXPECT_EQ(mPresets->mCurrentPresetId.mName, "Layers");
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.75f);
    EXPECT_FLOAT_EQ(PartVolume(*this, 1), 0.125f);
    EXPECT_FLOAT_EQ(PartVolume(*this, 2), 0.875f);
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(200));
    history.Redo();
    EXPECT_FLOAT_EQ(PartVolume(*this, 2), 1.0f);
}

// The toolbar's "*" after a load, after its undo and after its redo: the undo gives back the clean
// preset of before, the redo what the load left (a part load or a load "as modified" leaves the
// whole preset modified).
TEST_F(MultiPartState, UndoAndRedoOfALoadGiveBackTheModifiedMarkOfEachSide)
{
    struct Row
    {
        const char* mWhat;
        uint32_t mSlot;
        bool mAsync;
        bool mAsModified;
        bool mModifiedAfter;
    };
    const Row rows[] = {
        {"whole", 0, true, false, false},     {"whole, synchronous", 0, false, false, false},
        {"part", 1, true, false, true},       {"part, synchronous", 1, false, false, true},
        {"as modified", 0, true, true, true}, {"as modified, synchronous", 0, false, true, true},
    };
    auto& history = static_cast<JuceVelmoraLib::UndoSystem&>(mController->GetUndoSystem());
    // Past the window in which the history joins changes into one step, and past what a load posts.
    const auto settle = [] { PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(200)); };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mWhat);
        JuceVelmoraLib::PresetData layers = TwoParts();
        layers.mId.mName = std::string("Layers ") + row.mWhat;
        ASSERT_TRUE(LoadFromFile(layers));
        settle();
        mPresets->SetPresetModified(false);

        JuceVelmoraLib::PresetData loaded = TwoParts();
        if (row.mSlot != 0)
        {
            // A single preset dropped on the part.
            loaded = JuceVelmoraLib::PresetData();
            loaded.mId = JuceVelmoraLib::PresetDataId("", "Bank", 0);
            loaded.mId.mInstrumentKey = static_cast<int32_t>(kSecondPartKey);
            loaded.mFloatValues = {{"Volume", 0.375f}};
        }
        loaded.mId.mName = std::string("Loaded ") + row.mWhat;
        ASSERT_TRUE(LoadFromFile(loaded, row.mSlot, row.mAsync, row.mAsModified));
        settle();
        EXPECT_EQ(mPresets->IsPresetModified(), row.mModifiedAfter) << "after the load";

        history.Undo();
        settle();
        EXPECT_EQ(mPresets->mCurrentPresetId.mName, layers.mId.mName);
        EXPECT_FALSE(mPresets->IsPresetModified()) << "after its undo";
        history.Redo();
        settle();
        EXPECT_EQ(mPresets->IsPresetModified(), row.mModifiedAfter) << "after its redo";
    }
}

// Undoing back to a preset whose second part's instrument is missing here: the part is empty again,
// and what the project saves next holds that preset's values of the part, not the undone one's.
TEST_F(MultiPartState, UndoingBackToAPartWhoseInstrumentIsMissingSavesThatPresetsValues)
{
    JuceVelmoraLib::PresetData missing = TwoParts();
    missing.mChildren[1].mInstrumentKey = 27;
    ASSERT_TRUE(LoadFromFile(missing));
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(200));
    JuceVelmoraLib::PresetData louder = TwoParts();
    louder.mId.mName = "Louder";
    louder.mFloatValues = {{"Cutoff", 0.5f}, {"_Slot1_Volume", 1.0f}, {"_Slot2_Volume", 1.0f}};
    ASSERT_TRUE(LoadFromFile(louder));
    ASSERT_EQ(mController->GetSlotInstrumentId(2), kSecondPartKey);

    auto& history = static_cast<JuceVelmoraLib::UndoSystem&>(mController->GetUndoSystem());
    history.Undo();
    EXPECT_EQ(mController->GetSlotInstrumentId(2), 0u);
    const JuceVelmoraLib::PresetData saved = mPresets->GetCurrentPresetData();
    ASSERT_EQ(saved.mChildren.size(), 2u);
    EXPECT_EQ(saved.mChildren[1].mInstrumentKey, 27);
    const auto value = saved.mFloatValues.find("_Slot2_Volume");
    ASSERT_NE(value, saved.mFloatValues.end());
    EXPECT_FLOAT_EQ(value->second, 0.875f);
    EXPECT_FLOAT_EQ(saved.mFloatValues.at("_Slot1_Volume"), 0.125f);
}

// A single preset dropped on part 1 changes that part alone, and the project keeps the result.
TEST_F(MultiPartState, APresetLoadedIntoOnePartChangesThatPartAloneAndTheStateKeepsIt)
{
    ASSERT_TRUE(LoadFromFile(TwoParts()));
    JuceVelmoraLib::PresetData single;
    single.mId = JuceVelmoraLib::PresetDataId("Pad", "Bank", 0);
    single.mId.mInstrumentKey = static_cast<int32_t>(kSecondPartKey);
    single.mFloatValues = {{"Volume", 0.375f}};
    const std::string path = (mFolder / "Pad.preset").string();
    ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(path, single));
    JuceVelmoraLib::PresetLoader::PresetToLoadInfo request;
    request.mPresetPath = path;
    request.mInstrumentKey = 13;
    request.mReadOptions = 0;
    request.mSlot = 1;
    mPresets->RequestPresetLoad(request);
    ASSERT_TRUE(PumpMessagesUntil([&] { return mController->GetSlotInstrumentId(1) == kSecondPartKey; }));
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mController->IsPresetLoadingFlagSet(); }));
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(100));

    const auto expectLayers = [&](StateInstance& inInstance)
    {
        EXPECT_EQ(inInstance.mController->GetSlotInstrumentId(1), kSecondPartKey);
        EXPECT_EQ(inInstance.mController->GetSlotInstrumentId(2), kSecondPartKey);
        EXPECT_FLOAT_EQ(inInstance.Value(kCutoff), 0.75f) << "the main part stays";
        EXPECT_FLOAT_EQ(PartVolume(inInstance, 1), 0.375f) << "part 1 plays the dropped preset";
        EXPECT_FLOAT_EQ(PartVolume(inInstance, 2), 0.875f) << "part 2 stays";
        const JuceVelmoraLib::IPresetManager& presets = *inInstance.mPresets;
        EXPECT_EQ(presets.mCurrentPresetId.mName, "Layers") << "the multi-part preset stays the current one";
        ASSERT_EQ(presets.mCurrentParts.size(), 2u);
        EXPECT_EQ(presets.mCurrentParts[0].mName, "Pad");
        EXPECT_EQ(presets.mCurrentParts[1].mInstrumentKey, static_cast<int32_t>(kSecondPartKey));
    };
    expectLayers(*this);

    Steinberg::MemoryStream state;
    ASSERT_EQ(mController->componentFace()->getState(&state), Steinberg::kResultOk);
    StateInstance restored(mFolder);
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(restored.mController->componentFace()->setState(&state), Steinberg::kResultOk);
    ASSERT_TRUE(PumpMessagesUntil([&] { return restored.mController->GetSlotInstrumentId(2) != 0; }));
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(100));
    expectLayers(restored);
}

// A part cleared from a multi-part preset of the preset player (the hardware controller's "remove
// part") leaves that part without an instrument, even where the player's own description is
// installed; the other part plays on.
TEST_F(MultiPartState, AClearedPartOfAPlayersPresetPlaysNoInstrument)
{
    static const Velmora::Testing::TempFolder playerFolder{"multipart-player"};
    static const bool installed = [&]
    {
        std::ofstream(playerFolder.Path() /
                      (GetInstrumentNameFromKey(JuceVelmoraLib::kPresetPlayerInstrumentKey, true) + ".xml"))
            << R"(<rootnode version="1.0.0"><vst><param name="Volume" processor_instance="PartSynth" )"
               R"(processor_paramname="Volume" defaultvalnorm="0.5"/></vst><internal/></rootnode>)";
        Resources::GetInstance().AddNewResourcesPath(playerFolder.Path().string());
        return true;
    }();
    (void)installed;
    JuceVelmoraLib::PresetData preset = TwoParts();
    preset.mId.mName = "Player Layers";
    preset.mId.mInstrumentKey = static_cast<int32_t>(JuceVelmoraLib::kPresetPlayerInstrumentKey);
    ASSERT_TRUE(LoadFromFile(preset));
    ASSERT_EQ(mController->GetSlotInstrumentId(1), kFirstPartKey);

    JuceVelmoraLib::PresetLoader::PresetToLoadInfo request;
    request.mInstrumentKey = 13;
    request.mSlot = 1;
    mPresets->GetPresetLoader()->RequestLoad(request);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mController->IsPresetLoadingFlagSet(); }));
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(100));

    EXPECT_EQ(mController->GetSlotInstrumentId(1), 0u) << "the cleared part plays nothing";
    EXPECT_FALSE(mController->FindParamIdByName("Volume", 1));
    EXPECT_EQ(mController->GetSlotInstrumentId(2), kSecondPartKey);
    EXPECT_FLOAT_EQ(PartVolume(*this, 2), 0.875f);
    ASSERT_EQ(mPresets->mCurrentParts.size(), 2u);
    EXPECT_EQ(mPresets->mCurrentParts[0].mInstrumentKey, 0);
    EXPECT_EQ(mPresets->mCurrentPresetId.mName, "Player Layers");
    EXPECT_TRUE(mPresets->IsPresetModified());
}

// Undoing a preset dropped on a part gives the part back the instrument, the values and the name it
// had; redoing it brings the dropped preset back.
TEST_F(MultiPartState, UndoingAPartsLoadGivesThePartBackItsInstrument)
{
    ASSERT_TRUE(LoadFromFile(TwoParts()));
    // Past the window in which the history joins changes into one step.
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(200));
    JuceVelmoraLib::PresetData single;
    single.mId = JuceVelmoraLib::PresetDataId("Pad", "Bank", 0);
    single.mId.mInstrumentKey = static_cast<int32_t>(kSecondPartKey);
    single.mFloatValues = {{"Volume", 0.375f}};
    const std::string path = (mFolder / "Pad.preset").string();
    ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(path, single));
    JuceVelmoraLib::PresetLoader::PresetToLoadInfo request;
    request.mPresetPath = path;
    request.mInstrumentKey = 13;
    request.mReadOptions = 0;
    request.mSlot = 1;
    mPresets->RequestPresetLoad(request);
    ASSERT_TRUE(PumpMessagesUntil([&] { return mController->GetSlotInstrumentId(1) == kSecondPartKey; }));
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mController->IsPresetLoadingFlagSet(); }));
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(200));

    auto& history = static_cast<JuceVelmoraLib::UndoSystem&>(mController->GetUndoSystem());
    ASSERT_EQ(history.GetTransactionCount(), 2u);
    history.Undo();
    EXPECT_EQ(mController->GetSlotInstrumentId(1), kFirstPartKey);
    EXPECT_FLOAT_EQ(PartVolume(*this, 1), 0.125f);
    EXPECT_FLOAT_EQ(PartVolume(*this, 2), 0.875f);
    ASSERT_EQ(mPresets->mCurrentParts.size(), 2u);
    EXPECT_EQ(mPresets->mCurrentParts[0].mName, "Part");
    EXPECT_EQ(mPresets->mCurrentParts[0].mInstrumentKey, static_cast<int32_t>(kFirstPartKey));

    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(200));
    history.Redo();
    EXPECT_EQ(mController->GetSlotInstrumentId(1), kSecondPartKey);
    EXPECT_FLOAT_EQ(PartVolume(*this, 1), 0.375f);
    EXPECT_EQ(mPresets->mCurrentParts[0].mName, "Pad");
    EXPECT_EQ(mPresets->mCurrentPresetId.mName, "Layers");
}
