#include "jucevelmoralib/tests/core/SoundDesignTestSupport.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/tools/SoundDesign/UtilityOperations.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;
using Velmora::JuceVelmoraLib::Testing::SoundDesignLibrary;

namespace fs = std::filesystem;

using Status = std::pair<std::string, int>;

TEST(UtilityNameEdits, CaseAndAffixRules)
{
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{{"MY GREAT_PAD", "My Great_Pad"},
                                                                                  {"McDONALD", "Mcdonald"},
                                                                                  {"aBC", "aBc"},
                                                                                  {"PAD 2 (X)", "Pad 2 (X)"},
                                                                                  {"", ""},
                                                                                  {"É BASS", "É Bass"}})
        EXPECT_EQ(FormatNameCase(in), out) << in;

    struct AffixCase
    {
        std::string mName, mAffix;
        bool mPrefix, mAdd;
        std::string mResult;
    };
    for (const AffixCase& c : std::vector<AffixCase>{{"Bass", "X ", true, true, "X Bass"},
                                                     {"Bass", "X ", false, true, "BassX "},
                                                     {"Pad Pad", "Pad", true, false, " Pad"},
                                                     {"Pad Pad", "Pad", false, false, " Pad"},
                                                     {"Soft Pad", "Pad", true, false, "Soft "},
                                                     {"Bass", "Pad", true, false, "Bass"},
                                                     {"Bass", "", true, false, "Bass"}})
        EXPECT_EQ(ApplyNameAffix(c.mName, c.mAffix, c.mPrefix, c.mAdd), c.mResult) << c.mName << " / " << c.mAffix;
}

class UtilityOperationsTest : public SoundDesignLibrary
{
protected:
    UtilityOperation Operation(UtilityOperationKind inKind)
    {
        UtilityOperation operation;
        operation.mKind = inKind;
        return operation;
    }

    PresetData ReadBack(const std::string& inName)
    {
        PresetData preset;
        EXPECT_TRUE(ReadPresetFile(mBrowser->GetPresetFilePath(Clean(inName).mId), preset, kReadPresetUpgrade))
            << inName;
        return preset;
    }

    bool Exists(const std::string& inName) { return fs::exists(mBrowser->GetPresetFilePath(Clean(inName).mId)); }
};

TEST_F(UtilityOperationsTest, RenamesSaveTheNewFileAndRowThenDropTheOldOnes)
{
    const std::string padPath = Write(Clean("Pad Pad"));
    const std::string greatPath = Write(Clean("MY GREAT_PAD"));
    UtilityOperation remove = Operation(UtilityOperationKind::AddOrRemoveNameAffix);
    remove.mAffix = "Pad";
    remove.mAdd = false;
    RunUtilityOperation(Controller(), remove);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Affix Changed", 1}));
    EXPECT_TRUE(Exists(" Pad"));
    EXPECT_TRUE(HasRow(mBrowser->GetPresetFilePath(Clean(" Pad").mId)));
    EXPECT_FALSE(fs::exists(padPath));
    EXPECT_FALSE(HasRow(padPath));
    EXPECT_TRUE(Exists("MY GREAT_PAD")) << "the affix is matched in its own letter case";
    EXPECT_DOUBLE_EQ(Controller().mProgress.load(), 1.0);

    RunUtilityOperation(Controller(), Operation(UtilityOperationKind::FormatNameCase));
    EXPECT_EQ(Controller().GetStatus(), (Status{"Conversion Done", 1}));
    EXPECT_EQ(ReadBack("My Great_Pad").mId.mName, "My Great_Pad");
    EXPECT_FALSE(fs::exists(greatPath));
    EXPECT_TRUE(Exists(" Pad"));
}

TEST_F(UtilityOperationsTest, FailuresAreCountedAndAFailedSaveKeepsTheFileAndItsRow)
{
    const std::string padPath = Write(Clean("Warm Pad"));
    const std::string bassPath = Write(Clean("Deep Bass"));
    mManager.mFailPresetWrites = true;
    UtilityOperation prefix = Operation(UtilityOperationKind::AddOrRemoveNameAffix);
    prefix.mAffix = "X ";
    RunUtilityOperation(Controller(), prefix);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Affix Changed for 0 of 2 presets", 2}));
    for (const std::string& path : {padPath, bassPath})
    {
        EXPECT_TRUE(fs::exists(path)) << path;
        EXPECT_TRUE(HasRow(path)) << path;
    }
    EXPECT_FALSE(Exists("X Warm Pad"));

    // An unreadable preset and a name that is no file name count as failures too.
    mManager.mFailPresetWrites = false;
    fs::remove(bassPath);
    prefix.mAffix = "a/b ";
    RunUtilityOperation(Controller(), prefix);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Affix Changed for 0 of 2 presets", 2}));
    EXPECT_TRUE(fs::exists(padPath));

    // A new name never takes the place of another preset's file.
    Write(Clean("Pad"));
    UtilityOperation remove = Operation(UtilityOperationKind::AddOrRemoveNameAffix);
    remove.mAffix = "Warm ";
    remove.mAdd = false;
    RunUtilityOperation(Controller(), remove);
    EXPECT_EQ(Controller().GetStatus().second, 2);
    EXPECT_TRUE(fs::exists(padPath));
}

TEST_F(UtilityOperationsTest, SetParameterValueChecksRangeAndPresenceAndCountsWhatChanged)
{
    PresetData first = Clean("Pad One");
    first.mFloatValues["Cutoff"] = 0.25f;
    first.mStringValues["Free Text"] = "old";
    Write(first);
    Write(Clean("Pad Two"));
    struct Case
    {
        std::string mOperator, mValue;
        Status mStatus;
        float mOne, mTwo; // -1: absent
    };
    for (const Case& c : std::vector<Case>{
             {"=", "1.5", {"Cutoff  changed to 1.5 for 0 of 2 presets", 2}, 0.25f, -1.0f},
             {"=", "0.5", {"Cutoff  changed to 0.5 for 1 of 2 presets", 2}, 0.5f, -1.0f},
             {"New", "0.75", {"Cutoff  changed to 0.75 for 2 presets", 1}, 0.75f, 0.75f},
         })
    {
        UtilityOperation set = Operation(UtilityOperationKind::SetParameterValue);
        set.mParameterName = "Cutoff";
        set.mOperatorText = c.mOperator;
        set.mValueText = c.mValue;
        RunUtilityOperation(Controller(), set);
        EXPECT_EQ(Controller().GetStatus(), c.mStatus) << c.mOperator << " " << c.mValue;
        const auto value = [](const PresetData& inPreset)
        {
            const auto found = inPreset.mFloatValues.find("Cutoff");
            return found == inPreset.mFloatValues.end() ? -1.0f : found->second;
        };
        EXPECT_FLOAT_EQ(value(ReadBack("Pad One")), c.mOne) << c.mValue;
        EXPECT_FLOAT_EQ(value(ReadBack("Pad Two")), c.mTwo) << c.mValue;
    }

    UtilityOperation text = Operation(UtilityOperationKind::SetParameterValue);
    text.mParameterName = "Free Text";
    text.mOperatorText = "New";
    text.mValueText = "new words";
    RunUtilityOperation(Controller(), text);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Free Text  changed to new words for 1 of 2 presets", 2}));
    EXPECT_EQ(ReadBack("Pad One").mStringValues.at("Free Text"), "new words");
    EXPECT_EQ(ReadBack("Pad Two").mStringValues.count("Free Text"), 0u) << "a text only changes an existing value";
}

TEST_F(UtilityOperationsTest, EmptyListsEndAtOnceWithTheFinalText)
{
    Controller().SetScope(false, false, mPack + " none");
    for (const auto& [kind, text] : std::vector<std::pair<UtilityOperationKind, std::string>>{
             {UtilityOperationKind::AddOrRemoveNameAffix, "Affix Changed"},
             {UtilityOperationKind::FormatNameCase, "Conversion Done"},
             {UtilityOperationKind::ResetMacros, "Reset Macros Done"},
             {UtilityOperationKind::RenameMacros, "Rename Macros Done"},
             {UtilityOperationKind::ReformatMacroNames, "Reformat Macros Done"}})
    {
        RunUtilityOperation(Controller(), Operation(kind));
        EXPECT_EQ(Controller().GetStatus(), (Status{text, 1}));
    }
    UtilityOperation set = Operation(UtilityOperationKind::SetParameterValue);
    set.mParameterName = "Cutoff";
    set.mValueText = "0.5";
    RunUtilityOperation(Controller(), set);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Cutoff  changed to 0.5 for 0 presets", 1}));
}

TEST_F(UtilityOperationsTest, MacroNamesAndTheDesignerFilter)
{
    PresetData named = Clean("Pad One");
    named.mStringValues["__Macro2_Name"] = "SPACE FX";
    Write(named);
    PresetData other = Clean("Pad Two");
    other.mId.mSoundDesigner = "Bob";
    Write(other);

    UtilityOperation rename = Operation(UtilityOperationKind::RenameMacros);
    rename.mMacroIndex = 1;
    rename.mSingle = true;
    RunUtilityOperation(Controller(), rename);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Rename Macros Done", 1}));
    EXPECT_EQ(ReadBack("Pad One").mStringValues.at("__Macro2_Name"), "Timbre");

    named.mStringValues["__Macro2_Name"] = "SPACE FX";
    Write(named);
    RunUtilityOperation(Controller(), Operation(UtilityOperationKind::ReformatMacroNames));
    EXPECT_EQ(Controller().GetStatus(), (Status{"Reformat Macros Done", 1}));
    EXPECT_EQ(ReadBack("Pad One").mStringValues.at("__Macro2_Name"), "Space FX");

    UtilityOperation designer = Operation(UtilityOperationKind::FilterByDesigner);
    designer.mDesignerText = "Bob";
    RunUtilityOperation(Controller(), designer);
    EXPECT_EQ(Controller().GetStatus(), (Status{"1 presets match. See the result list", 1}));
    ASSERT_EQ(mBrowser->GetModel()->mResultRows.size(), 1u);
    EXPECT_EQ(mBrowser->GetModel()->mResultRows.front().mId.mName, "Pad Two");
    EXPECT_GT(mBrowser->GetModel()->mResultRows.front().mPresetKey, 0);
    designer.mDesignerText = "Nobody";
    RunUtilityOperation(Controller(), designer);
    EXPECT_EQ(Controller().GetStatus(), (Status{"No preset match", 2}));
    designer.mDesignerText = "ALL";
    RunUtilityOperation(Controller(), designer);
    EXPECT_GE(mBrowser->GetModel()->mResultRows.size(), 2u);
}

TEST_F(UtilityOperationsTest, SetInstrumentIdTakesTheKeyOfTheTableName)
{
    Write(Clean("Pad One"));
    const std::string name(GetInstrumentInfo(20).mName);
    for (const auto& [text, key] : std::vector<std::pair<std::string, int32_t>>{{name, 20}})
    {
        UtilityOperation instrument = Operation(UtilityOperationKind::SetInstrumentId);
        instrument.mInstrumentText = text;
        // The presets to process are the product's: each round starts from the product's preset.
        Controller().SetScope(false, false, mPack);
        Write(Clean("Pad One"));
        RunUtilityOperation(Controller(), instrument);
        PresetDataId id = Clean("Pad One").mId;
        id.mInstrumentKey = key;
        const std::string path = mManager.GetPresetFilePathOfId(id);
        EXPECT_EQ(
            Controller().GetStatus(),
            (Status{"Instrument ID changed to " + std::string(GetInstrumentInfo(static_cast<uint32_t>(key)).mName) +
                        " - Please reload the bank",
                    1}))
            << text;
        PresetData stored;
        ASSERT_TRUE(ReadPresetFile(path, stored, 0)) << path;
        EXPECT_EQ(stored.mId.mInstrumentKey, key);
        std::error_code error;
        fs::remove_all(fs::path(path).parent_path(), error);
    }
}

TEST_F(UtilityOperationsTest, SetInstrumentIdNeverSavesOverAPresetOfThatInstrument)
{
    const std::string ownPath = Write(Clean("Pad One"));
    PresetData other = Clean("Pad One");
    other.mId.mInstrumentKey = 20;
    other.mId.mComment = "The instrument's own preset, which must stay as it was.";
    const std::string otherPath = Write(other);
    UtilityOperation instrument = Operation(UtilityOperationKind::SetInstrumentId);
    instrument.mInstrumentText = std::string(GetInstrumentInfo(20).mName);
    RunUtilityOperation(Controller(), instrument);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Instrument ID changed to " + instrument.mInstrumentText +
                                                    " - Please reload the bank for 0 of 1 presets",
                                                2}));
    EXPECT_TRUE(fs::exists(ownPath));
    EXPECT_TRUE(HasRow(ownPath));
    PresetData kept;
    ASSERT_TRUE(ReadPresetFile(otherPath, kept, kReadPresetUpgrade));
    EXPECT_EQ(kept.mId.mComment, other.mId.mComment);
    std::error_code error;
    fs::remove_all(fs::path(otherPath).parent_path(), error);
}

TEST_F(UtilityOperationsTest, SetInstrumentIdWithoutAnInstrumentChangesNoPreset)
{
    // The tab's untouched box (its empty text) is tried through the tab itself.
    for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
             {"No Such Instrument", "Unknown instrument No Such Instrument"}})
    {
        const std::string path = Write(Clean("Pad One"));
        const auto before = fs::last_write_time(path);
        UtilityOperation instrument = Operation(UtilityOperationKind::SetInstrumentId);
        instrument.mInstrumentText = text;
        Controller().SetScope(false, false, mPack);
        RunUtilityOperation(Controller(), instrument);
        EXPECT_EQ(Controller().GetStatus(), (Status{message, 0})) << text;
        PresetData stored;
        ASSERT_TRUE(ReadPresetFile(path, stored, 0)) << text;
        EXPECT_EQ(stored.mId.mInstrumentKey, Clean("Pad One").mId.mInstrumentKey) << text;
        EXPECT_EQ(fs::last_write_time(path), before) << text;
        EXPECT_TRUE(HasRow(path)) << text;
        PresetDataId none = Clean("Pad One").mId;
        none.mInstrumentKey = 0;
        EXPECT_FALSE(fs::exists(mManager.GetPresetFilePathOfId(none))) << text;
    }
}

TEST_F(UtilityOperationsTest, VariationChecksComeInOrder)
{
    UtilityOperation convert = Operation(UtilityOperationKind::ConvertToVariation);
    RunUtilityOperation(Controller(), convert);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Variation is empty.", 0}));
    convert.mVariationText = "Nowhere";
    RunUtilityOperation(Controller(), convert);
    EXPECT_EQ(Controller().GetStatus().second, 0);
    EXPECT_NE(Controller().GetStatus().first, "Variation is empty.");
}

TEST_F(UtilityOperationsTest, CancelStopsOnlyTheWalksThatAllowIt)
{
    const std::string path = Write(Clean("Pad One"));
    Controller().mTaskState.store(Stopped);
    UtilityOperation prefix = Operation(UtilityOperationKind::AddOrRemoveNameAffix);
    prefix.mAffix = "X ";
    RunUtilityOperation(Controller(), prefix);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Setting Affix", 2}))
        << "stopped before the first preset, no final text";
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(Exists("X Pad One"));

    UtilityOperation set = Operation(UtilityOperationKind::SetParameterValue);
    set.mParameterName = "Cutoff";
    set.mOperatorText = "New";
    set.mValueText = "0.5";
    RunUtilityOperation(Controller(), set);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Cutoff  changed to 0.5 for 1 presets", 1}));
    EXPECT_FLOAT_EQ(ReadBack("Pad One").mFloatValues.at("Cutoff"), 0.5f);
    Controller().mTaskState.store(Idle);
}

TEST_F(UtilityOperationsTest, ResetMacrosGoesThroughTheInstrumentForOneMacro)
{
    PresetData preset = Clean("Pad One");
    preset.mFloatValues["Macro1_Amount"] = 0.5f;
    preset.mFloatValues["Macro3_Amount"] = 0.5f;
    preset.mStringValues["__Macro3_Mapped1"] = "x";
    const std::string path = Write(preset);
    struct Case
    {
        bool mApplies;
        Status mStatus;
        std::vector<std::string> mCalls;
    };
    for (const Case& c :
         std::vector<Case>{{true, {"Reset Macros Done", 1}, {"reload 0 2 1", "reload 1 2 1", "reload 2 2 1"}},
                           {false, {"Reset Macros Done for 0 of 1 presets", 2}, {}}})
    {
        Write(preset);
        mManager.mApplySucceeds = c.mApplies;
        mManager.mMacroCalls.clear();
        UtilityOperation reset = Operation(UtilityOperationKind::ResetMacros);
        reset.mMacroIndex = 2;
        reset.mSingle = true;
        RunUtilityOperation(Controller(), reset);
        EXPECT_EQ(Controller().GetStatus(), c.mStatus) << c.mApplies;
        EXPECT_EQ(mManager.mMacroCalls, c.mCalls) << c.mApplies;
        // Back as the single preset it was, only macro 3's parameters gone.
        PresetData stored;
        ASSERT_TRUE(ReadPresetFile(path, stored, 0)) << c.mApplies;
        EXPECT_EQ(stored.mId.mInstrumentKey, 13) << c.mApplies;
        EXPECT_EQ(stored.mFloatValues.count("Macro1_Amount"), 1u) << c.mApplies;
        EXPECT_EQ(stored.mFloatValues.count("Macro3_Amount"), 0u) << c.mApplies;
        EXPECT_EQ(stored.mStringValues.count("__Macro3_Mapped1"), 0u) << c.mApplies;
    }

    // "All" on a single preset removes every macro without asking the instrument.
    Write(preset);
    mManager.mMacroCalls.clear();
    RunUtilityOperation(Controller(), Operation(UtilityOperationKind::ResetMacros));
    EXPECT_EQ(Controller().GetStatus(), (Status{"Reset Macros Done", 1}));
    EXPECT_TRUE(mManager.mMacroCalls.empty());
    PresetData stored;
    ASSERT_TRUE(ReadPresetFile(path, stored, 0));
    EXPECT_EQ(stored.mFloatValues.count("Macro1_Amount"), 0u);
}

// The two operations no control of the tab starts: a preset becomes part 1 of a multi-part preset,
// and a base preset's FX values go only into multi-part presets.
TEST_F(UtilityOperationsTest, ConvertToMultiAndDuplicateFxRewriteOrRefuseTheirPresets)
{
    const std::string one = Write(Clean("Pad One"));
    Write(Clean("Pad Two"));
    UtilityOperation duplicate = Operation(UtilityOperationKind::DuplicateFx);
    duplicate.mBaseName = "Nowhere";
    RunUtilityOperation(Controller(), duplicate);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Base Preset Nowhere not initialized", 0}));
    duplicate.mBaseName = "Pad One";
    RunUtilityOperation(Controller(), duplicate);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Duplicate FX from Pad One: OK for 1 of 2 presets", 2}))
        << "a preset of the product is no multi-part preset";
    EXPECT_EQ(ReadBack("Pad Two").mId.mInstrumentKey, 13);

    RunUtilityOperation(Controller(), Operation(UtilityOperationKind::ConvertToMulti));
    EXPECT_EQ(Controller().GetStatus(), (Status{"Conversion Done", 1}));
    EXPECT_FALSE(fs::exists(one)) << "the preset moved to the preset player";
    EXPECT_EQ(Velmora::JuceVelmoraLib::Testing::Column(mBrowser->GetModel()->GetDatabase(),
                                                       "SELECT instrument_key FROM Preset_Id WHERE name = 'Pad One'"),
              std::vector<std::string>{std::to_string(kPresetPlayerInstrumentKey)});
}

// A job that ignores CANCEL still ends before its next preset when the window closes, and the save it
// waits for gives up instead of deadlocking with the closing message thread.
using UtilityOperationsThread = UtilityOperationsTest;

TEST_F(UtilityOperationsThread, ClosingTheWindowMidBatchStopsWithinOnePreset)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(Write(Clean("Pad " + std::to_string(i))));
    std::atomic<int> reads{0};
    std::atomic<bool> release{false};
    mManager.mBeforeRead = [&]
    {
        if (++reads == 1)
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    UtilityOperation instrument = Operation(UtilityOperationKind::SetInstrumentId);
    instrument.mInstrumentText = std::string(GetInstrumentInfo(20).mName);
    SoundDesignerModeController& controller = Controller();
    controller.RunTask([&controller, instrument] { RunUtilityOperation(controller, instrument); }, true);
    ASSERT_TRUE(Velmora::Testing::PumpUntil([&] { return reads.load() == 1; }, std::chrono::seconds(10)));
    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release.store(true);
        });
    const auto start = std::chrono::steady_clock::now();
    mController.reset();
    releaser.join();
    mManager.mBeforeRead = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(reads.load(), 1) << "no preset after the one being read";
    for (const std::string& path : paths)
        EXPECT_TRUE(fs::exists(path)) << "nothing saved or deleted: " << path;
}

// The conversion needs a product that is an effect whose variations the browser does not list (the
// condition under which the tab shows its variation row): the controller is given such a key.
class VariationConversionTest : public UtilityOperationsTest
{
protected:
    ~VariationConversionTest() override
    {
        mEffectController.reset();
        std::error_code error;
        for (const std::string& path : mWritten)
        {
            fs::remove(path, error);
            fs::remove(fs::path(path).parent_path(), error); // only when empty: others may share it
        }
    }

    static uint32_t EffectWithoutVariations()
    {
        for (uint32_t key = 1; key < kInstrumentCount; ++key)
            if (IsEffectInstrument(key) && FindInstrumentVariations(key) == nullptr)
                return key;
        return 0;
    }

    static std::vector<std::string> Names(uint32_t inKey)
    {
        const InstrumentVariationInfo* variations = FindInstrumentVariations(inKey);
        if (variations == nullptr)
            return {};
        return {variations->mVariationNames.begin(), variations->mVariationNames.end()};
    }

    std::unique_ptr<SoundDesignerModeController> MakeController(uint32_t inKey)
    {
        auto controller = std::make_unique<SoundDesignerModeController>(mManager, static_cast<int32_t>(inKey));
        controller->SetSpellChecker(nullptr);
        controller->SetScope(false, false, mPack);
        return controller;
    }

    SoundDesignerModeController& EffectController()
    {
        if (mEffectController == nullptr)
            mEffectController = MakeController(mEffect);
        return *mEffectController;
    }

    PresetData Preset(const std::string& inName, uint32_t inKey) const
    {
        PresetData preset = Clean(inName + " " + mPack.substr(mPack.size() - 6));
        preset.mId.mInstrumentKey = static_cast<int32_t>(inKey);
        return preset;
    }

    std::string WritePreset(const PresetData& inPreset)
    {
        mWritten.push_back(Write(inPreset));
        return mWritten.back();
    }

    // Where the browser keeps the converted copy of a preset.
    std::string ConvertedPath(const PresetData& inPreset, const std::string& inVariation, int32_t inIndex)
    {
        PresetDataId id = inPreset.mId;
        id.mBank = inVariation;
        id.mVariation = inIndex;
        mWritten.push_back(mBrowser->GetPresetFilePath(id));
        return mWritten.back();
    }

    UtilityOperation Convert(const std::string& inVariation)
    {
        UtilityOperation convert = Operation(UtilityOperationKind::ConvertToVariation);
        convert.mVariationText = inVariation;
        return convert;
    }

    // The longest list, so that a middle name exists.
    const uint32_t mEffect = Testing::HiddenVariationsEffect();
    std::unique_ptr<SoundDesignerModeController> mEffectController;
    std::vector<std::string> mWritten;
};

TEST_F(VariationConversionTest, EachCheckEndsWithItsMessageBeforeAnyPresetIsRead)
{
    const uint32_t plain = EffectWithoutVariations();
    ASSERT_NE(mEffect, 0u);
    ASSERT_NE(plain, 0u);
    ASSERT_FALSE(IsEffectInstrument(13));
    const std::vector<std::string> names = Names(mEffect);
    ASSERT_GE(names.size(), 2u);
    const std::string valid = names[1];
    std::string lower = valid;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    ASSERT_NE(lower, valid);
    // Every key has a preset in the pack, so a check that let the walk start would read it.
    std::vector<std::string> targets;
    for (const uint32_t key : {mEffect, plain, 13u})
    {
        const PresetData preset = Preset("Pad", key);
        WritePreset(preset);
        targets.push_back(ConvertedPath(preset, valid, 1));
    }
    std::atomic<int> reads{0};
    mManager.mBeforeRead = [&] { ++reads; };
    const std::string noVariations = "This instrument doesn't have variations or they are visible in the browser.";
    struct Case
    {
        uint32_t mKey;
        std::string mText, mMessage;
    };
    for (const Case& c : std::vector<Case>{{mEffect, "", "Variation is empty."},
                                           {13, "", "Variation is empty."},
                                           {13, valid, "This instrument is not an FX."},
                                           {13, "Nowhere", "This instrument is not an FX."},
                                           {plain, valid, noVariations},
                                           {plain, "Nowhere", noVariations},
                                           {mEffect, "Nowhere", "Variation Nowhere is not a valid variation."},
                                           {mEffect, lower, "Variation " + lower + " is not a valid variation."}})
    {
        const auto controller = MakeController(c.mKey);
        controller->SetStatus("before", 1);
        RunUtilityOperation(*controller, Convert(c.mText));
        EXPECT_EQ(controller->GetStatus(), (Status{c.mMessage, 0})) << c.mKey << " '" << c.mText << "'";
    }
    EXPECT_EQ(reads.load(), 0);
    for (const std::string& target : targets)
        EXPECT_FALSE(fs::exists(target)) << target;
    mManager.mBeforeRead = nullptr;
}

TEST_F(VariationConversionTest, CopiesTakeTheVariationBesideTheOriginalsAndAreCreatedThenReplaced)
{
    ASSERT_NE(mEffect, 0u);
    const std::vector<std::string> names = Names(mEffect);
    ASSERT_GE(names.size(), 3u);
    const std::string parameter(FindInstrumentVariations(mEffect)->mParamName);
    PresetData bare = Preset("Bare", mEffect);
    PresetData set = Preset("Set", mEffect);
    set.mFloatValues[parameter] = 0.9f;
    const std::vector<std::pair<PresetData, std::string>> originals{{bare, WritePreset(bare)}, {set, WritePreset(set)}};
    const auto last = static_cast<int32_t>(names.size() - 1);
    struct Round
    {
        int32_t mIndex;
        std::string mCounts;
        float mValue;
    };
    for (const Round& r :
         std::vector<Round>{{1, "(Presets :2 created, 0 replaced, 0 left)", 1.0f / static_cast<float>(last)},
                            {1, "(Presets :0 created, 2 replaced, 0 left)", 1.0f / static_cast<float>(last)},
                            {0, "(Presets :2 created, 0 replaced, 0 left)", 0.0f},
                            {last, "(Presets :2 created, 0 replaced, 0 left)", 1.0f}})
    {
        const std::string& variation = names[static_cast<size_t>(r.mIndex)];
        EffectController().mProgress.store(0.0); // as the task runner does
        RunUtilityOperation(EffectController(), Convert(variation));
        EXPECT_EQ(EffectController().GetStatus(),
                  (Status{"Convert to Variation" + variation + ": OK " + r.mCounts, 1}));
        EXPECT_DOUBLE_EQ(EffectController().mProgress.load(), 1.0) << variation;
        for (const auto& [original, path] : originals)
        {
            const std::string converted = ConvertedPath(original, variation, r.mIndex);
            PresetData copy;
            ASSERT_TRUE(ReadPresetFile(converted, copy, 0)) << converted;
            EXPECT_EQ(copy.mId.mName, original.mId.mName);
            EXPECT_EQ(copy.mId.mBank, variation);
            EXPECT_EQ(copy.mId.mVariation, r.mIndex) << variation;
            EXPECT_EQ(copy.mId.mInstrumentKey, static_cast<int32_t>(mEffect));
            ASSERT_EQ(copy.mFloatValues.count(parameter), 1u) << converted;
            EXPECT_FLOAT_EQ(copy.mFloatValues.at(parameter), r.mValue) << variation;
            EXPECT_TRUE(HasRow(converted)) << converted;
            // The original stays as it was, with its row.
            PresetData kept;
            ASSERT_TRUE(ReadPresetFile(path, kept, 0)) << path;
            EXPECT_EQ(kept.mId.mBank, mPack);
            EXPECT_EQ(kept.mFloatValues, original.mFloatValues);
            EXPECT_TRUE(HasRow(path)) << path;
        }
    }
}

TEST_F(VariationConversionTest, ACancelOrAnUnreadablePresetStopsWithTheCountsSoFar)
{
    ASSERT_NE(mEffect, 0u);
    const std::string variation = Names(mEffect).front();
    std::vector<PresetData> presets;
    for (const char* name : {"One", "Two", "Three", "Four", "Five"})
    {
        presets.push_back(Preset(name, mEffect));
        WritePreset(presets.back());
    }
    const std::vector<PresetDataId> listed = EffectController().GetWorkingSet();
    ASSERT_EQ(listed.size(), 5u);
    const auto convertedCount = [&]
    {
        int count = 0;
        for (const PresetData& preset : presets)
        {
            std::error_code error;
            const std::string path = ConvertedPath(preset, variation, 0);
            count += fs::exists(path) ? 1 : 0;
            fs::remove(path, error);
        }
        return count;
    };

    // CANCEL while the second preset is read: that one is still converted, the third is not read.
    int reads = 0;
    mManager.mBeforeRead = [&]
    {
        if (++reads == 2)
            EffectController().mTaskState.store(Stopped);
    };
    RunUtilityOperation(EffectController(), Convert(variation));
    EXPECT_EQ(EffectController().GetStatus(),
              (Status{"Convertion cancelled (Presets :2 created, 0 replaced, 3 left)", 2}));
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(convertedCount(), 2);
    EffectController().mTaskState.store(Idle);
    mManager.mBeforeRead = nullptr;

    // The third listed preset cannot be read: the walk ends there and its path is named.
    const std::string broken = mBrowser->GetPresetFilePath(listed[2], true);
    std::ofstream(broken, std::ios::trunc) << "not an archive";
    RunUtilityOperation(EffectController(), Convert(variation));
    EXPECT_EQ(EffectController().GetStatus(),
              (Status{"Error when loading preset " + broken + ". (Presets :2 created, 0 replaced, 3 left)", 0}));
    EXPECT_EQ(convertedCount(), 2);
}
