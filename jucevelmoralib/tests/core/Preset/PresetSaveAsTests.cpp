// The widget-free parts of saving as: the identity written, the order of the checks, the checks of
// the preset manager, and the store of reported problems.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetReportStore.h"
#include "jucevelmoralib/src/core/Preset/PresetSaveAsHelper.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>

namespace Velmora::JuceVelmoraLib::Testing {
namespace {

namespace fs = std::filesystem;

class DesignerManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() const override { return mDesigner; }
    bool mDesigner = false;
};

// Each check answers as told and writes down that it was asked.
class ScriptedSaveAs : public PresetSaveAsHelper
{
public:
    explicit ScriptedSaveAs(IPresetManager* inManager) : PresetSaveAsHelper(inManager, [] { return int64_t{1700}; }) {}
    bool ReportInvalidPreset(const PresetDataId&) override { return Ask("invalid"); }
    bool RefuseCaseOnlyOverwrite(const PresetDataId&) override { return Ask("case"); }
    bool ConfirmFactoryOverwrite(const PresetDataId&) override { return Ask("factory"); }
    bool ConfirmOverwrite(const PresetDataId&) override { return Ask("overwrite"); }

    std::string mAnswerTrue;
    std::vector<std::string> mAsked;

private:
    bool Ask(const std::string& inCheck)
    {
        mAsked.push_back(inCheck);
        return inCheck == mAnswerTrue;
    }
};

PresetDataId FactoryPad()
{
    PresetDataId id("Pad", "Alpha", 0);
    id.mInstrumentKey = 13;
    id.mFactory = true;
    return id;
}

TEST(PresetSaveAsHelper, PrepareSaveStopsAtTheFirstCheckThatTakesOver)
{
    struct Case
    {
        const char* answerTrue;
        std::vector<std::string> asked;
        bool saves;
    };
    const Case cases[] = {
        {"", {"invalid", "case", "factory", "overwrite"}, true},
        {"invalid", {"invalid"}, false},
        {"case", {"invalid", "case"}, false},
        {"factory", {"invalid", "case", "factory"}, false},
        {"overwrite", {"invalid", "case", "factory", "overwrite"}, false},
    };
    DesignerManager manager;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answerTrue);
        ScriptedSaveAs helper(&manager);
        helper.SetWorkingId(FactoryPad());
        helper.mAnswerTrue = c.answerTrue;
        const auto id = helper.PrepareSave();
        EXPECT_EQ(helper.mAsked, c.asked);
        EXPECT_EQ(id.has_value(), c.saves);
        EXPECT_EQ(helper.GetWorkingId(), FactoryPad()) << "the working identity is left as it was";
    }
}

TEST(PresetSaveAsHelper, FactorySourceOutsideSoundDesignGivesAUserPresetWithItsOrigin)
{
    DesignerManager manager;
    ScriptedSaveAs helper(&manager);
    helper.SetWorkingId(FactoryPad());
    const PresetDataId id = helper.BuildPresetDataId();
    EXPECT_FALSE(id.mFactory);
    EXPECT_EQ(id.mSaveTime, 1700);
    EXPECT_TRUE(id.GetOriginalFactory());
    EXPECT_EQ(id.GetOriginalPackName(), "Alpha");
    EXPECT_EQ(id.GetOriginalPresetName(), "Pad");

    // A user source keeps the origin it had.
    PresetDataId user = FactoryPad();
    user.mFactory = false;
    user.SetOriginalPackName("Older");
    helper.SetWorkingId(user);
    const PresetDataId fromUser = helper.BuildPresetDataId();
    EXPECT_FALSE(fromUser.GetOriginalFactory());
    EXPECT_EQ(fromUser.GetOriginalPackName(), "Older");
    EXPECT_EQ(fromUser.GetOriginalPresetName(), "");
}

TEST(PresetSaveAsHelper, SoundDesignModeSavesIntoFactoryWithOneNoticePerBuild)
{
    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("preset", CLog::kDebug);
    DesignerManager manager;
    manager.mDesigner = true;
    ScriptedSaveAs helper(&manager);
    PresetDataId user = FactoryPad();
    user.mFactory = false;
    helper.SetWorkingId(user);
    EXPECT_TRUE(helper.BuildPresetDataId().mFactory);
    EXPECT_FALSE(helper.BuildPresetDataId().GetOriginalFactory());
    EXPECT_EQ(CountMessages(log, "Sound Design Mode : save into Factory"), 2u);
}

TEST(PresetSaveAsHelper, TheSystemClockGivesWholeSecondsOfNow)
{
    DesignerManager manager;
    class Plain : public PresetSaveAsHelper
    {
    public:
        using PresetSaveAsHelper::PresetSaveAsHelper;
        bool ReportInvalidPreset(const PresetDataId&) override { return false; }
        bool RefuseCaseOnlyOverwrite(const PresetDataId&) override { return false; }
        bool ConfirmFactoryOverwrite(const PresetDataId&) override { return false; }
        bool ConfirmOverwrite(const PresetDataId&) override { return false; }
    } helper(&manager);
    const int64_t before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const int64_t saved = helper.BuildPresetDataId().mSaveTime;
    EXPECT_GE(saved, before);
    EXPECT_LE(saved, before + 2);
}

TEST(PresetSaveChecks, CheckPresetBeforeSaveStopsAtTheFirstFailure)
{
    struct Case
    {
        const char* what;
        std::function<void(PresetDataId&)> change;
        bool designer;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"valid", [](PresetDataId&) {}, false, "", ""},
        {"no name",
         [](PresetDataId& id)
         {
             id.mName.clear();
             id.mSoundDesigner.clear();
         },
         false, "Missing information", "Preset's name is mandatory"},
        {"no author", [](PresetDataId& id) { id.mSoundDesigner.clear(); }, false, "Missing information",
         "Author's name is mandatory"},
        {"no bank", [](PresetDataId& id) { id.mBank.clear(); }, false, "Missing information",
         "Bank's name is mandatory"},
        {"no type", [](PresetDataId& id) { id.mType.clear(); }, false, "Missing information",
         "Type's name is mandatory"},
        {"factory bank", [](PresetDataId& id) { id.mBank = "FacTory"; }, false, "Reserved bank name",
         "FacTory is a reserved bank name"},
        {"factory bank in sound design", [](PresetDataId& id) { id.mBank = "Factory"; }, true, "", ""},
        {"bank with a blank", [](PresetDataId& id) { id.mBank = "Mine "; }, false, "Action canceled",
         "This bank name cannot start or end with a space."},
        {"name with a dot", [](PresetDataId& id) { id.mName = ".Pad"; }, false, "Action canceled",
         "This preset name cannot start or end with a dot."},
        {"reserved name", [](PresetDataId& id) { id.mName = "Lpt3"; }, false, "Action canceled",
         "This preset name cannot be used because it's reserved by the system."},
        // No single path element: refused, but it is no reserved name.
        {"name leaving its folder", [](PresetDataId& id) { id.mName = "a/../../b"; }, false, "Action canceled",
         "This preset name is not allowed."},
        {"bank with a backslash", [](PresetDataId& id) { id.mBank = "My\\Bank"; }, false, "Action canceled",
         "This bank name is not allowed."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DesignerManager manager;
        manager.mDesigner = c.designer;
        PresetDataId id("Pad", "Mine", 0);
        id.mSoundDesigner = "Jo";
        id.mType = "Pad";
        c.change(id);
        const auto check = manager.CheckPresetBeforeSave(id);
        EXPECT_EQ(check.mOk, std::string(c.title).empty());
        EXPECT_EQ(check.mTitle, c.title);
        EXPECT_EQ(check.mMessage, c.message);
    }
}

class PresetFileExistsTest : public DatabaseFixture
{
protected:
    PresetFileExistsTest()
    {
        mManager.SetPresetBrowserController(std::make_unique<PresetBrowserController>(
            DatabasePath(), &mManager, std::vector<std::string>{"Tessary V2"}));
        mManager.GetPresetBrowserController()->Initialize(false, false, false);
    }
    DesignerManager mManager;
};

TEST_F(PresetFileExistsTest, ANameDifferingOnlyInCaseCountsAsExisting)
{
    PresetData preset;
    preset.mId = PresetDataId("Warm Pad", "Mine", 0);
    preset.mId.mInstrumentKey = 13;
    const std::string path = mManager.GetPresetFilePathOfId(preset.mId);
    ASSERT_TRUE(path.starts_with(mFolder.Path().string())) << path;
    ASSERT_TRUE(WritePresetFile(path, preset));

    struct Case
    {
        const char* name;
        const char* bank;
        bool factory;
        bool exists;
    };
    const Case cases[] = {
        {"Warm Pad", "Mine", false, true},   {"warm PAD", "Mine", false, true},
        {"Warm Pad", "Other", false, false}, {"Warm Pad", "Mine", true, false},
        {"Warm Pads", "Mine", false, false}, {"../Mine/Warm Pad", "Mine", false, false},
    };
    for (const auto& c : cases)
    {
        PresetDataId id(c.name, c.bank, 0);
        id.mInstrumentKey = 13;
        id.mFactory = c.factory;
        EXPECT_EQ(mManager.PresetFileExists(id), c.exists) << c.name << " / " << c.bank;
    }
}

// What usage events say of a preset: its file's path always, its name, type and instrument only for
// a preset of the user's, and the modified mark only when asked.
TEST_F(PresetFileExistsTest, TheUsageDescriptionOfAPresetKeepsFactoryNamesOut)
{
    PresetDataId id("Warm Pad", "Mine", 0);
    id.mInstrumentKey = 13;
    id.mType = "Pad";
    const struct
    {
        bool factory;
        bool mark;
        std::vector<std::string> keys;
    } cases[] = {
        {false, false, {"instrument_name", "path", "preset_name", "type_name"}},
        {false, true, {"instrument_name", "path", "preset_modified", "preset_name", "type_name"}},
        {true, false, {"path"}},
        {true, true, {"path", "preset_modified"}},
    };
    for (const auto& c : cases)
    {
        id.mFactory = c.factory;
        const nlohmann::json info = mManager.GetPresetInfoAsJson(id, c.mark);
        std::vector<std::string> keys;
        for (const auto& [key, value] : info.items())
            keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << c.factory << c.mark;
        EXPECT_EQ(info["path"], mManager.GetPresetFilePathOfId(id));
        if (!c.factory)
        {
            EXPECT_EQ(info["preset_name"], "Warm Pad");
            EXPECT_EQ(info["type_name"], "Pad");
            EXPECT_EQ(info["instrument_name"], "Tessary V2");
        }
        if (c.mark)
            EXPECT_EQ(info["preset_modified"], "1");
    }
}

TEST_F(PresetFileExistsTest, ASavedPresetIsStoredAndReadBackByItsIdentity)
{
    PresetData preset;
    preset.mId = PresetDataId("Glass", "Mine", 0);
    preset.mId.mInstrumentKey = 13;
    preset.mFloatValues["Cutoff"] = 0.25f;
    const auto path = mManager.SavePresetFileAndUpdatePresetList(preset);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(mManager.GetPresetBrowserController()->PresetExists(preset.mId, true));
    const auto read = mManager.ReadPresetOfId(preset.mId);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->mFloatValues.at("Cutoff"), 0.25f);
    EXPECT_FALSE(mManager.ReadPresetOfId(PresetDataId("Other", "Mine", 0)).has_value());

    PresetData nameless = preset;
    nameless.mId.mName.clear();
    EXPECT_FALSE(mManager.SavePresetFileAndUpdatePresetList(nameless).has_value());
}

TEST(PresetPartConversions, PartValuesMoveToAnotherPartsPlace)
{
    DesignerManager manager;
    struct Case
    {
        int32_t key;
        int from;
        int to;
        std::map<std::string, float> before;
        std::map<std::string, float> after;
    };
    const Case cases[] = {
        {13,
         2,
         0,
         {{"Voice2_Cutoff", 0.5f}, {"Voice0_Cutoff", 0.1f}, {"Voice10_Cutoff", 0.9f}},
         {{"Voice0_Cutoff", 0.5f}, {"Voice10_Cutoff", 0.9f}}},
        {60, 0, 1, {{"Cutoff", 0.5f}, {"_Slot1_Cutoff", 0.1f}}, {{"_Slot1_Cutoff", 0.5f}}},
        {60, 1, 0, {{"_Slot1_Cutoff", 0.5f}, {"Cutoff", 0.1f}}, {{"Cutoff", 0.5f}}},
        {13, 3, 3, {{"Voice3_Cutoff", 0.5f}}, {{"Voice3_Cutoff", 0.5f}}},
        {2, 1, 0, {{"Cutoff", 0.5f}}, {{"Cutoff", 0.5f}}},
    };
    for (const auto& c : cases)
    {
        PresetData preset;
        preset.mId.mInstrumentKey = c.key;
        preset.mFloatValues = c.before;
        manager.ConvertPresetChildXToChildY(preset, c.from, c.to);
        EXPECT_EQ(preset.mFloatValues, c.after) << c.key << ": " << c.from << " -> " << c.to;
    }
}

TEST(PresetPartConversions, APresetPlayerPresetTakesTheEffectSelectorsOfItsFirstPart)
{
    PresetData preset;
    preset.mId.mInstrumentKey = 60;
    EXPECT_FALSE(preset.ConvertFxSelectorsFromChildren()) << "no parts";
    preset.mChildren.resize(2);
    preset.mChildren[0].mInstrumentKey = 13;
    ASSERT_TRUE(preset.ConvertFxSelectorsFromChildren());
    EXPECT_FLOAT_EQ(preset.mFloatValues.at("FX1_SELECTOR"), 5.0f / 12.0f);
    EXPECT_FLOAT_EQ(preset.mFloatValues.at("FX2_SELECTOR"), 4.0f / 12.0f);
    preset.mId.mInstrumentKey = 13;
    preset.mFloatValues.clear();
    EXPECT_FALSE(preset.ConvertFxSelectorsFromChildren());
    EXPECT_TRUE(preset.mFloatValues.empty());
}

// A multi-part record of the preset player: part 1 holds a voice preset, part 2 nothing.
PresetData PlayerPreset(int32_t inMode)
{
    PresetData preset;
    preset.mId = PresetDataId("Split", "Mine", 0);
    preset.mId.mInstrumentKey = 60;
    preset.mId.mMode = inMode;
    preset.mChildren.resize(2);
    preset.mChildren[0] = PresetDataId("Voice Pad", "Pads", 0);
    preset.mChildren[0].mInstrumentKey = 13;
    preset.mChildLists = {{PresetDataId("Layer", "Pads", 0)}, {}};
    preset.mFloatValues = {{"FX1_SELECTOR", 0.4f}, {"_Slot1_Voice0_Cutoff", 0.5f}, {"_Slot2_Cutoff", 0.1f}};
    preset.mStringValues = {{"_Slot1_Voice0_Wave", "saw"}};
    return preset;
}

TEST(PresetPartConversions, APartOfAMultiPartPresetBecomesItsSinglePreset)
{
    DesignerManager manager;
    PresetData preset = PlayerPreset(1);
    ASSERT_TRUE(manager.ConvertQuillBaySlotToPluginSingle(preset, 1, false));
    EXPECT_EQ(preset.mId.mName, "Voice Pad");
    EXPECT_EQ(preset.mId.mInstrumentKey, 13);
    ASSERT_EQ(preset.mChildren.size(), 1u);
    EXPECT_EQ(preset.mChildren[0].mName, "Layer");
    EXPECT_TRUE(preset.mChildLists.empty());
    EXPECT_EQ(preset.mFloatValues, (std::map<std::string, float>{{"Voice0_Cutoff", 0.5f}}));
    EXPECT_EQ(preset.mStringValues, (std::map<std::string, std::string>{{"Voice0_Wave", "saw"}}));

    // In single mode the part is the main slot's: its unprefixed values come along.
    preset = PlayerPreset(0);
    ASSERT_TRUE(manager.ConvertQuillBaySlotToPluginSingle(preset, 1, false));
    EXPECT_EQ(preset.mFloatValues, (std::map<std::string, float>{{"FX1_SELECTOR", 0.4f}, {"Voice0_Cutoff", 0.5f}}));

    // A record of a slot's live values has blank parts: it stays this instrument's preset.
    PresetData live;
    live.mId.mInstrumentKey = 13;
    live.mId.mMode = 1;
    live.mChildren.assign(12, PresetDataId());
    live.mChildLists.assign(12, {});
    live.mFloatValues = {{"_Slot2_Voice3_Gain", 0.3f}, {"_Slot1_Voice3_Gain", 0.9f}};
    ASSERT_TRUE(manager.ConvertQuillBaySlotToPluginSingle(live, 2, false));
    EXPECT_EQ(live.mId.mInstrumentKey, 13);
    EXPECT_EQ(live.mId.mMode, 0);
    EXPECT_TRUE(live.mChildren.empty());
    EXPECT_EQ(live.mFloatValues, (std::map<std::string, float>{{"Voice3_Gain", 0.3f}}));
}

TEST(PresetPartConversions, RefusedConversionsAreLoggedAndChangeNothing)
{
    DesignerManager manager;
    struct Case
    {
        const char* what;
        int32_t key;
        int32_t mode;
        int part;
        const char* log;
    };
    const Case cases[] = {
        {"part 0", 60, 1, 0, "Cannot convert slot 0 (Not supported) - "},
        {"part 2 of a single", 60, 0, 2, "Cannot convert slot 2 of a Single - "},
        {"beyond the parts", 60, 1, 3, "Trying to convert slot 3 when preset only has 2 children - "},
    };
    for (const auto& c : cases)
    {
        PresetData preset = PlayerPreset(c.mode);
        preset.mId.mInstrumentKey = c.key;
        const PresetData before = preset;
        Velmora::Testing::LogCapture log;
        EXPECT_FALSE(manager.ConvertQuillBaySlotToPluginSingle(preset, c.part, false)) << c.what;
        EXPECT_EQ(preset, before) << c.what;
        EXPECT_TRUE(log.Contains(c.log)) << c.what;
    }
}

TEST(PresetPartConversions, AChangedPartGoesBackIntoItsRecordAndOnlyThere)
{
    DesignerManager manager;
    const PresetData record = PlayerPreset(1);
    PresetData part = record;
    ASSERT_TRUE(manager.ConvertQuillBaySlotToPluginSingle(part, 1, false));
    part.mStringValues["Voice0_Wave"] = "square";
    part.mFloatValues.erase("Voice0_Cutoff");

    PresetData multi = record;
    ASSERT_TRUE(ReplaceQuillBaySlotWithPluginSingle(multi, part, 1));
    EXPECT_EQ(multi.mStringValues, (std::map<std::string, std::string>{{"_Slot1_Voice0_Wave", "square"}}));
    EXPECT_EQ(multi.mFloatValues, (std::map<std::string, float>{{"FX1_SELECTOR", 0.4f}, {"_Slot2_Cutoff", 0.1f}}));
    EXPECT_EQ(multi.mId, record.mId);
    EXPECT_EQ(multi.mChildren, record.mChildren);
    EXPECT_EQ(multi.mChildLists, record.mChildLists);
    PresetData again = multi;
    ASSERT_TRUE(manager.ConvertQuillBaySlotToPluginSingle(again, 1, false));
    EXPECT_EQ(again, part) << "converting the record again gives the changed part";

    // The blank second part stays blank.
    PresetData second = record;
    ASSERT_TRUE(manager.ConvertQuillBaySlotToPluginSingle(second, 2, false));
    multi = record;
    ASSERT_TRUE(ReplaceQuillBaySlotWithPluginSingle(multi, second, 2));
    EXPECT_EQ(multi.mChildren, record.mChildren);

    struct Case
    {
        const char* what;
        int part;
        int32_t singleMode;
        int32_t recordKey;
        const char* log;
    };
    const Case refused[] = {
        {"part 0", 0, 0, 60, "Cannot replace slot 0 - "},
        {"beyond the parts", 3, 0, 60, "Cannot replace slot 3 - "},
        {"a multi-part single", 1, 1, 60, "Cannot replace a slot with a multi-part preset - "},
        {"not the player's record", 1, 0, 13, "Cannot replace a slot of a preset that is not multi-part - "},
    };
    for (const Case& c : refused)
    {
        PresetData target = record;
        target.mId.mInstrumentKey = c.recordKey;
        const PresetData before = target;
        PresetData single = part;
        single.mId.mMode = c.singleMode;
        Velmora::Testing::LogCapture log;
        EXPECT_FALSE(ReplaceQuillBaySlotWithPluginSingle(target, single, c.part)) << c.what;
        EXPECT_EQ(target, before) << c.what;
        EXPECT_TRUE(log.Contains(c.log)) << c.what;
    }
}

// A voice preset of this instrument with a part list and a value of each kind.
PresetData VoicePreset()
{
    PresetData preset;
    preset.mId = PresetDataId("Glass", "Mine", 0);
    preset.mId.mInstrumentKey = 13;
    preset.mChildren = {PresetDataId("Layer", "Pads", 0)};
    preset.mFloatValues = {{"Voice0_Cutoff", 0.5f}, {"FX1_SELECTOR", 0.25f}};
    preset.mStringValues = {{"Voice0_Wave", "saw"}};
    return preset;
}

TEST(PresetPartConversions, APresetBecomesAPartOfAMultiPartPresetAndBack)
{
    DesignerManager manager;
    struct Case
    {
        const char* what;
        PresetData source;
        int slot;
        PresetDataId part;
        std::vector<PresetDataId> partList;
        std::map<std::string, float> floats;
        std::map<std::string, std::string> strings;
    };
    PresetDataId voice = VoicePreset().mId;
    PresetDataId playerPart = PlayerPreset(0).mChildren[0];
    const Case cases[] = {
        {"a voice preset into part 1",
         VoicePreset(),
         1,
         voice,
         {PresetDataId("Layer", "Pads", 0)},
         {{"_Slot1_Voice0_Cutoff", 0.5f}, {"_Slot1_FX1_SELECTOR", 0.25f}},
         {{"_Slot1_Voice0_Wave", "saw"}}},
        {"a voice preset into part 2",
         VoicePreset(),
         2,
         voice,
         {PresetDataId("Layer", "Pads", 0)},
         {{"_Slot2_Voice0_Cutoff", 0.5f}, {"_Slot2_FX1_SELECTOR", 0.25f}},
         {{"_Slot2_Voice0_Wave", "saw"}}},
        // The main slot's values move under the slot's prefix, values kept under it take over and
        // another slot's values are dropped.
        {"a single-mode player preset into part 2",
         PlayerPreset(0),
         2,
         playerPart,
         {PresetDataId("Layer", "Pads", 0)},
         {{"_Slot2_FX1_SELECTOR", 0.4f}, {"_Slot2_Cutoff", 0.1f}},
         {}},
    };
    for (const auto& c : cases)
    {
        PresetData preset = c.source;
        ASSERT_TRUE(manager.ConvertPresetToQuillBaySlot(preset, c.slot, c.slot == 2)) << c.what;
        EXPECT_EQ(preset.mId.mName, c.source.mId.mName) << c.what;
        EXPECT_EQ(preset.mId.mInstrumentKey, 60) << c.what;
        EXPECT_EQ(preset.mId.mMode, 1) << c.what;
        ASSERT_EQ(preset.mChildren.size(), 2u) << c.what;
        ASSERT_EQ(preset.mChildLists.size(), 2u) << c.what;
        const size_t part = static_cast<size_t>(c.slot) - 1;
        EXPECT_EQ(preset.mChildren[part], c.part) << c.what;
        EXPECT_EQ(preset.mChildren[1 - part], PresetDataId()) << c.what << ": the other part stays blank";
        EXPECT_EQ(preset.mChildLists[part], c.partList) << c.what;
        EXPECT_TRUE(preset.mChildLists[1 - part].empty()) << c.what;
        EXPECT_EQ(preset.mFloatValues, c.floats) << c.what;
        EXPECT_EQ(preset.mStringValues, c.strings) << c.what;
    }

    // Taking the part out again gives the preset it was made from.
    PresetData preset = VoicePreset();
    ASSERT_TRUE(manager.ConvertPresetToQuillBaySlot(preset, 2, false));
    ASSERT_TRUE(manager.ConvertQuillBaySlotToPluginSingle(preset, 2, false));
    EXPECT_EQ(preset, VoicePreset());
}

TEST(PresetPartConversions, RefusedSlotConversionsAreLoggedAndChangeNothing)
{
    DesignerManager manager;
    struct Case
    {
        const char* what;
        PresetData preset;
        int slot;
        const char* log;
    };
    const Case cases[] = {
        {"slot 0", VoicePreset(), 0, "Cannot convert to slot 0 (Not supported) - "},
        {"beyond the parts", VoicePreset(), 3,
         "Trying to convert to slot 3 when a multi preset only has 2 children - "},
        {"already multi-part", PlayerPreset(1), 1, "Cannot convert a Multi to slot 1 - "},
    };
    for (const auto& c : cases)
    {
        PresetData preset = c.preset;
        Velmora::Testing::LogCapture log;
        EXPECT_FALSE(manager.ConvertPresetToQuillBaySlot(preset, c.slot, true)) << c.what;
        EXPECT_EQ(preset, c.preset) << c.what;
        EXPECT_TRUE(log.Contains(c.log)) << c.what;
    }
}

// Parameters by name in slots, writing down each write; a name the record lacks takes -1.
class NamedParamWrapper : public IPresetParamWrapper
{
public:
    void Add(uint32_t inSlot, std::string inName, float inValue)
    {
        mParams.push_back({inSlot, std::move(inName), inValue});
    }
    float Value(const std::string& inName) const
    {
        for (const auto& param : mParams)
            if (param.mName == inName)
                return param.mValue;
        return -100.0f;
    }
    void ApplyParamFromPreset(const PresetData& inPreset, uint32_t inId) override
    {
        Param& param = mParams[inId];
        const auto found = inPreset.mFloatValues.find(param.mName);
        param.mValue = found != inPreset.mFloatValues.end() ? found->second : -1.0f;
        mWritten.push_back(param.mName);
    }
    void StoreParamInPreset(PresetData& ioPreset, uint32_t inId) override
    {
        ioPreset.mFloatValues[mParams[inId].mName] = mParams[inId].mValue;
    }
    std::string GetParamDisplayName(uint32_t inId) const override { return mParams[inId].mName; }
    std::string GetParamName(uint32_t inId) const override { return mParams[inId].mName; }
    int32_t GetParamGroup(uint32_t) const override { return -1; }
    std::vector<uint32_t> GetParamIds(uint32_t inSlot, int32_t) const override
    {
        std::vector<uint32_t> ids;
        for (uint32_t id = 0; id < mParams.size(); ++id)
            if (mParams[id].mSlot == inSlot)
                ids.push_back(id);
        return ids;
    }
    std::string GetInstrumentVersion(int32_t) const override { return {}; }

    std::vector<std::string> mWritten;

private:
    struct Param
    {
        uint32_t mSlot;
        std::string mName;
        float mValue;
    };
    std::vector<Param> mParams;
};

TEST(PresetPartConversions, APartCopyWritesOnlyTheDestinationPartOfTheSlot)
{
    struct Case
    {
        const char* what;
        int32_t key;
        uint32_t slot;
        std::string prefix;
    };
    const Case cases[] = {
        {"voices of this instrument", 13, 0, ""},
        {"voices held by part 1 of the preset player", 60, 1, "_Slot1_"},
    };
    for (const auto& c : cases)
    {
        DesignerManager manager;
        manager.mCurrentPresetId.mInstrumentKey = c.key;
        manager.mCurrentPresetId.mMode = 1;
        if (c.key == 60)
        {
            manager.mCurrentParts.resize(2);
            manager.mCurrentParts[0].mInstrumentKey = 13;
        }
        NamedParamWrapper wrapper;
        wrapper.Add(c.slot, c.prefix + "Voice0_Cutoff", 0.2f);
        wrapper.Add(c.slot, c.prefix + "Voice0_Drive", 0.6f);
        wrapper.Add(c.slot, c.prefix + "Voice1_Cutoff", 0.7f);
        wrapper.Add(c.slot, c.prefix + "Voice1_Extra", 0.3f);
        wrapper.Add(c.slot, c.prefix + "Voice2_Cutoff", 0.9f);
        wrapper.Add(c.slot + 1, "Voice1_Cutoff", 0.8f);

        EXPECT_TRUE(manager.LoadPresetPartIntoSlot(wrapper, 0, 1, static_cast<int>(c.slot), 0)) << c.what;
        EXPECT_EQ(wrapper.mWritten, (std::vector<std::string>{c.prefix + "Voice1_Cutoff", c.prefix + "Voice1_Extra"}))
            << c.what;
        EXPECT_FLOAT_EQ(wrapper.Value(c.prefix + "Voice1_Cutoff"), 0.2f) << c.what;
        EXPECT_FLOAT_EQ(wrapper.Value(c.prefix + "Voice1_Extra"), -1.0f) << c.what << ": not in the source part";
        EXPECT_FLOAT_EQ(wrapper.Value(c.prefix + "Voice0_Cutoff"), 0.2f) << c.what;
        EXPECT_FLOAT_EQ(wrapper.Value(c.prefix + "Voice2_Cutoff"), 0.9f) << c.what;
    }
}

TEST(PresetPartConversions, APartCopyIntoAnEmptyPartOfTheSlotWritesNothing)
{
    DesignerManager manager;
    manager.mCurrentPresetId.mInstrumentKey = 60;
    manager.mCurrentPresetId.mMode = 1;
    manager.mCurrentParts.resize(2);
    NamedParamWrapper wrapper;
    wrapper.Add(2, "_Slot2_Voice0_Cutoff", 0.2f);
    wrapper.Add(2, "_Slot2_Voice1_Cutoff", 0.7f);
    EXPECT_TRUE(manager.LoadPresetPartIntoSlot(wrapper, 0, 1, 2, 0));
    EXPECT_TRUE(wrapper.mWritten.empty());
}

// Counts the current-preset events (event 1).
class CurrentPresetEvents : public IPresetManager::IListener
{
public:
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override { ++mCount; }
    int mCount = 0;
};

// The single/multi switches work on the edited preset: made multi-part it gets its instrument's
// parts, copies of itself, and part 0's values in every other part; back to single only its flag
// changes. Each publishes the state word and sends event 1.
TEST(PresetPartConversions, TheSingleMultiSwitchesMakeTheEditedPresetMultiPartAndBack)
{
    DesignerManager manager;
    CurrentPresetEvents events;
    manager.AddListener(&events);
    manager.mCurrentPresetId = PresetDataId("Glass", "Mine", 0);
    manager.mCurrentPresetId.mInstrumentKey = 13;
    EXPECT_THROW(manager.ConvertCurrentEditedPresetFromSingleToMulti(true), Velmora::CException)
        << "no parameter wrapper to copy with";
    EXPECT_EQ(manager.mCurrentPresetId.mMode, 0) << "refused as a whole";
    EXPECT_TRUE(manager.mCurrentParts.empty());

    auto owned = std::make_unique<NamedParamWrapper>();
    NamedParamWrapper& wrapper = *owned;
    wrapper.Add(0, "Voice0_Cutoff", 0.2f);
    wrapper.Add(0, "Voice1_Cutoff", 0.7f);
    wrapper.Add(0, "Voice11_Cutoff", 0.9f);
    manager.SetPresetParamWrapper(std::move(owned));
    manager.ConvertCurrentEditedPresetFromSingleToMulti(true);
    EXPECT_EQ(manager.mCurrentPresetId.mMode, 1);
    ASSERT_EQ(manager.mCurrentParts.size(), 12u);
    for (const PresetDataId& part : manager.mCurrentParts)
    {
        EXPECT_EQ(part.mName, "Glass");
        EXPECT_EQ(part.mMode, 0);
    }
    EXPECT_FLOAT_EQ(wrapper.Value("Voice1_Cutoff"), 0.2f);
    EXPECT_FLOAT_EQ(wrapper.Value("Voice11_Cutoff"), 0.2f);
    EXPECT_EQ(manager.mSingleMultiState.load(), 1);
    EXPECT_EQ(events.mCount, 1);

    manager.mCurrentParts[3].mName = "Kept";
    manager.ConvertCurrentEditedPresetFromSingleToMulti(false);
    EXPECT_EQ(manager.mCurrentParts[3].mName, "Kept") << "multi-part already: nothing changes";
    EXPECT_EQ(events.mCount, 1);

    manager.ConvertCurrentEditedPresetFromMultiToSingle();
    EXPECT_EQ(manager.mCurrentPresetId.mMode, 0);
    EXPECT_EQ(manager.mCurrentParts.size(), 12u) << "the parts are kept";
    EXPECT_EQ(manager.mSingleMultiState.load(), 0);
    EXPECT_EQ(events.mCount, 2);

    // In a part of the preset player the part and its own part list are switched.
    manager.mCurrentPresetId = PresetDataId("Duo", "Mine", 1);
    manager.mCurrentPresetId.mInstrumentKey = 60;
    manager.mCurrentParts = {PresetDataId("Glass", "Mine", 0), PresetDataId()};
    manager.mCurrentParts[0].mInstrumentKey = 13;
    manager.mSlotParts.clear();
    manager.SetCurrentPart(1);
    manager.ConvertCurrentEditedPresetFromSingleToMulti(false);
    EXPECT_EQ(manager.mCurrentParts[0].mMode, 1);
    ASSERT_EQ(manager.mSlotParts.size(), 2u);
    EXPECT_EQ(manager.mSlotParts[0].size(), 12u);
    EXPECT_EQ(manager.mCurrentPresetId.mMode, 1) << "the player preset itself is left as it was";
    EXPECT_TRUE(manager.IsEditedPresetMulti());
    manager.RemoveListener(&events);
}

// While the loader holds a prepared preset the switches are refused: the load would replace what
// they made, or be written under it. Once the load is over they run.
TEST(PresetPartConversions, TheSingleMultiSwitchesAreRefusedWhileAPresetIsPrepared)
{
    struct Case
    {
        const char* mWhat;
        int mModeBefore;
        void (*mSwitch)(IPresetManager&);
        const char* mLog;
    };
    const Case cases[] = {
        {"to multi", 0, [](IPresetManager& ioManager) { ioManager.ConvertCurrentEditedPresetFromSingleToMulti(false); },
         "Cannot convert to multi during a preset load"},
        {"to single", 1, [](IPresetManager& ioManager) { ioManager.ConvertCurrentEditedPresetFromMultiToSingle(); },
         "Cannot come back to single during a preset load"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        DesignerManager manager;
        CurrentPresetEvents events;
        manager.AddListener(&events);
        manager.mCurrentPresetId = PresetDataId("Glass", "Mine", 0);
        manager.mCurrentPresetId.mInstrumentKey = 13;
        manager.mCurrentPresetId.mMode = c.mModeBefore;
        manager.mSingleMultiState.store(c.mModeBefore);
        manager.SetPresetLoader(std::make_unique<PresetLoader>(manager));
        PresetLoader& loader = *manager.GetPresetLoader();

        // A part without a file is prepared at once and waits for its hand-over.
        PresetLoader::PresetToLoadInfo request;
        request.mPresetPath = (fs::temp_directory_path() / "no-such-folder" / "part.preset").string();
        request.mSlot = 1;
        PresetData prepared;
        Velmora::Testing::LogCapture log;
        ASSERT_EQ(loader.InitPresetToLoad(request, prepared, false), PresetLoader::kReady);
        c.mSwitch(manager);
        EXPECT_TRUE(log.Contains(c.mLog));
        EXPECT_EQ(manager.mCurrentPresetId.mMode, c.mModeBefore);
        EXPECT_EQ(manager.mSingleMultiState.load(), c.mModeBefore);
        EXPECT_EQ(events.mCount, 0);

        loader.ResetAfterStateRestore();
        c.mSwitch(manager);
        EXPECT_EQ(manager.mCurrentPresetId.mMode, 1 - c.mModeBefore);
        EXPECT_EQ(events.mCount, 1);
        manager.RemoveListener(&events);
    }
}

TEST_F(PresetFileExistsTest, APresetLoadedIntoAVoiceOfAPlayerPartReachesOnlyThatVoice)
{
    PresetData voice;
    voice.mId = PresetDataId("Glass", "Mine", 0);
    voice.mId.mInstrumentKey = 13;
    voice.mFloatValues = {{"Voice2_Cutoff", 0.5f}, {"Voice0_Cutoff", 0.1f}};
    ASSERT_TRUE(mManager.SavePresetFileAndUpdatePresetList(voice).has_value());

    auto owned = std::make_unique<NamedParamWrapper>();
    NamedParamWrapper& wrapper = *owned;
    wrapper.Add(1, "_Slot1_Voice0_Cutoff", 0.9f);
    wrapper.Add(1, "_Slot1_Voice1_Cutoff", 0.0f);
    wrapper.Add(2, "_Slot2_Voice1_Cutoff", 0.0f);
    mManager.SetPresetParamWrapper(std::move(owned));
    mManager.mCurrentPresetId.mInstrumentKey = 60;
    mManager.mCurrentPresetId.mMode = 1;
    mManager.mSlotParts = {std::vector<PresetDataId>(12), {}};
    mManager.SelectCurrentSlot(1);

    ASSERT_TRUE(mManager.LoadSinglePresetIntoSlot(voice.mId, 2, 1));
    EXPECT_EQ(wrapper.mWritten, (std::vector<std::string>{"_Slot1_Voice1_Cutoff"}));
    EXPECT_FLOAT_EQ(wrapper.Value("_Slot1_Voice1_Cutoff"), 0.5f);
    EXPECT_FLOAT_EQ(wrapper.Value("_Slot1_Voice0_Cutoff"), 0.9f);
    EXPECT_EQ(mManager.mSlotParts[0][1].mName, "Glass");
}

PresetData Preset(const std::string& inName, bool inFactory = false)
{
    PresetData preset;
    preset.mId = PresetDataId(inName, "Mine", 0);
    preset.mId.mInstrumentKey = 13;
    preset.mId.mFactory = inFactory;
    return preset;
}

TEST(PresetReportStore, PresetEntriesArePlacedWhereTheirIdentityPutsTheFile)
{
    PresetReportStore store("/lib");
    const auto entry = store.AddPresetEntry(3, "/read/Pad", Preset("Pad", true));
    const std::string expected = "/lib/" + GetInstrumentNameFromKey(13, true) + "/Factory/Mine/Pad";
    EXPECT_EQ(entry.mDisplayPath, expected);
    EXPECT_EQ(entry.mKeyPath, expected);
    EXPECT_EQ(entry.mFilePath, "/read/Pad");
    EXPECT_EQ(entry.mProblemCode, 3);

    const auto file = store.AddFileEntry(1, "/read/broken");
    EXPECT_TRUE(file.mDisplayPath.empty());
    EXPECT_TRUE(file.mKeyPath.empty());
    EXPECT_EQ(file.mPreset.mId, PresetDataId());
    EXPECT_EQ(store.GetEntries().size(), 2u);
}

TEST(PresetReportStore, ApplyFixDropsAnEmptiedCodeAndMovesTheOthersToTheNewPath)
{
    PresetReportStore store("/lib");
    auto pad = store.AddPresetEntry(1, "/read/Pad", Preset("Pad"));
    store.AddPresetEntry(2, "/read/Pad", Preset("Pad"));
    store.AddPresetEntry(3, "/read/Pad", Preset("Pad"));
    store.AddPresetEntry(3, "/read/Lead", Preset("Lead"));
    store.AddFileEntry(2, "/read/broken");

    pad.mDisplayPath = "/lib/renamed/Pad 2";
    pad.mPreset.mId.mName = "Pad 2";
    store.ApplyFix(pad);

    const auto& entries = store.GetEntries();
    EXPECT_FALSE(entries.contains(1)) << "its only problem was fixed";
    ASSERT_EQ(entries.at(2).size(), 2u);
    EXPECT_EQ(entries.at(2)[0].mKeyPath, "/lib/renamed/Pad 2");
    EXPECT_EQ(entries.at(2)[0].mDisplayPath, "/lib/renamed/Pad 2");
    EXPECT_EQ(entries.at(2)[0].mPreset.mId.mName, "Pad 2");
    EXPECT_TRUE(entries.at(2)[1].mKeyPath.empty()) << "a file entry is never matched";
    ASSERT_EQ(entries.at(3).size(), 2u);
    EXPECT_EQ(entries.at(3)[0].mKeyPath, "/lib/renamed/Pad 2");
    EXPECT_EQ(entries.at(3)[1].mPreset.mId.mName, "Lead") << "another preset is left alone";

    // Fixing one of two problems of a code keeps the code with the other.
    store.ApplyFix(entries.at(3)[1]);
    ASSERT_EQ(store.GetEntries().at(3).size(), 1u);
    EXPECT_EQ(store.GetEntries().at(3)[0].mPreset.mId.mName, "Pad 2");

    // One preset reported twice under a code: a fix removes the first report only.
    const auto first = store.AddPresetEntry(4, "/read/Bass", Preset("Bass"));
    store.AddPresetEntry(4, "/read/Bass again", Preset("Bass"));
    store.ApplyFix(first);
    ASSERT_EQ(store.GetEntries().at(4).size(), 1u);
    EXPECT_EQ(store.GetEntries().at(4)[0].mFilePath, "/read/Bass again");
}

TEST(PresetReportStore, OnlyValuesOutsideTheUnitRangeAreReported)
{
    PresetData preset = Preset("Pad");
    const std::pair<float, bool> cases[] = {{0.5f, false},      {0.0f, false}, {1.0f, false}, {-0.000005f, false},
                                            {1.000005f, false}, {1.5f, true},  {-0.25f, true}};
    for (const auto& [value, reported] : cases)
    {
        PresetReportStore store("/lib");
        preset.mFloatValues["Cutoff"] = value;
        EXPECT_EQ(ReportParameterOutOfRange(preset, store, "/read/Pad", "Cutoff"), reported) << value;
        EXPECT_EQ(store.GetEntries().contains(kProblemParameterOutOfRange), reported) << value;
        EXPECT_FALSE(ReportParameterOutOfRange(preset, store, "/read/Pad", "Missing"));
    }
    PresetReportStore store("/lib");
    preset.mFloatValues["Cutoff"] = 1.5f;
    ReportParameterOutOfRange(preset, store, "/read/Pad", "Cutoff");
    EXPECT_EQ(store.GetEntries().at(12)[0].mFilePath, "Cutoff 1.500000 in /read/Pad");
}

} // namespace
} // namespace Velmora::JuceVelmoraLib::Testing
