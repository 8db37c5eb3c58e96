#include "jucevelmoralib/src/widgets/actions/ABComparison.h"
#include "jucevelmoralib/src/widgets/actions/MiniPresetManager.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/tests/widgets/PanelPresetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Velmora::Testing {
namespace {

using JuceVelmoraLib::ABComparison;
using JuceVelmoraLib::MiniPresetManager;
namespace fs = std::filesystem;

class ABComparisonTest : public PanelPresetFixture
{
protected:
    ABComparisonTest()
    {
        Params().mStoreWrites = true;
        Params().mParams[0] = FakeParameter("A", {}, 0.1f, 0.5f);
        Params().mParams[1] = FakeParameter("Helper", {}, 0.2f);
        Params().mParams[1].mBehaviourFlags = 0x8;
        Params().mParams[2] = FakeParameter("Table", {}, 0.0f, 0.0f, 2);
        Params().mParams[2].mData = {1, 2};
        Params().mParams[3] = FakeParameter("B", {}, 0.3f, 0.5f);
        Params().mParams[500] = FakeParameter("View", {}, 0.0f);
    }

    ABComparison& Build()
    {
        return BuildAction<ABComparison>(R"(<abcomparison title="AB">
            <multiple_params title="LastVSTParam" param="3"/><multiple_params title="LastInternalParam" param="7"/>
            <multiple_params title="ABView" param="500"/></abcomparison>)");
    }

    void Live(uint32_t inId, float inValue, ABComparison& ioAction)
    {
        Params().mParams[inId].mValue = inValue;
        ioAction.OnParamChanged(inId);
    }
};

TEST_F(ABComparisonTest, SelectsCandidatesAndSwappingTwiceRestoresTheLiveValues)
{
    auto& ab = Build();
    std::vector<uint32_t> ids;
    for (const auto& slot : ab.GetParamSlots())
        ids.push_back(slot.mParamId);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 2, 3, 500}));

    ab.onAllGUILoaded();
    Live(0, 0.8f, ab);
    Params().mParams[2].mData = {7, 7};
    ab.OnParamChanged(2);
    Params().mWrites.clear();
    SignalRecorder signals;
    signals.Connect(ab, "StartSwitchingStates");
    SlotOf<void()>(ab, "SwitchStates")();
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"StartSwitchingStates 1", "StartSwitchingStates 0"}));
    // Only the float that differs is written; every data parameter is.
    EXPECT_EQ(Params().mWrites, (std::vector<std::string>{"value 0 0.100000", "data 2 0102"}));
    EXPECT_FLOAT_EQ(Params().mParams[3].mValue, 0.3f);
    SlotOf<void()>(ab, "SwitchStates")();
    EXPECT_FLOAT_EQ(Params().mParams[0].mValue, 0.8f);
    EXPECT_EQ(Params().mParams[2].mData, (std::vector<char>{7, 7}));
}

TEST_F(ABComparisonTest, UndoingASwitchSwapsBackAndFlipsTheViewParameter)
{
    auto& ab = Build();
    ab.onAllGUILoaded();
    Live(0, 0.9f, ab);
    presets.mUndo.mCalls.clear();
    ab.SwitchStates();
    EXPECT_EQ(presets.mUndo.mCalls, (std::vector<std::string>{"change Switch A / B", "recording 0", "recording 1"}));
    EXPECT_FLOAT_EQ(Params().mParams[0].mValue, 0.1f);
    EXPECT_TRUE(presets.mUndo.UndoLast());
    EXPECT_FLOAT_EQ(Params().mParams[0].mValue, 0.9f);
    EXPECT_FLOAT_EQ(Params().mParams[500].mValue, 1.0f);

    // Undoing a duplicate brings the stored setting back.
    Live(3, 0.6f, ab);
    ab.DuplicateCurrentState();
    EXPECT_FLOAT_EQ(ab.GetStoredValues().at(3), 0.6f);
    EXPECT_TRUE(presets.mUndo.UndoLast());
    EXPECT_FLOAT_EQ(ab.GetStoredValues().at(3), 0.3f);
}

TEST_F(ABComparisonTest, MissingTitlesAreRefused)
{
    EXPECT_THROW(BuildAction<ABComparison>(
                     R"(<abcomparison title="X"><multiple_params title="ABView" param="5"/></abcomparison>)"),
                 CException);
}

class MiniPresetTest : public PanelPresetFixture
{
protected:
    MiniPresetTest()
    {
        Params().mStoreWrites = true;
        Params().mParams[30] = FakeParameter("Mode", {"A", "B"}, 0.0f, 0.0f, 0, 0);
        Params().mParams[31] = FakeParameter("Cut", {}, 0.25f, 0.5f);
        Params().mParams[32] = FakeParameter("Res", {}, 0.75f, 0.5f);
        Params().mParams[33] = FakeParameter("Busy", {}, 0.0f);
        popup->mMessage = &message;
        popup->addChildComponent(message);
        root.addChildComponent(popup);
        root.AddSmartChild(std::move(ownedPopup));
    }

    std::unique_ptr<MiniPresetManager> Create(const std::string& inAttributes = R"(undo-redo-transaction="1")")
    {
        documents.push_back(xml_tools::ParseString(R"(<mini_preset_manager title="MP" preset-loading="33" )" +
                                                   inAttributes + R"(><param key="cut" name="31"/>
              <condition param="30" value="B"><param key="res" name="32"/></condition></mini_preset_manager>)"));
        auto manager =
            MiniPresetManager::Create(*documents.back().GetFirstElement(), "MP", presets, builder.GetShared());
        manager->SetUserDataFolder((folder / "user").string());
        return manager;
    }

    // The root owns the popup.
    std::unique_ptr<JuceVelmoraLib::MessagePopup> ownedPopup =
        std::make_unique<JuceVelmoraLib::MessagePopup>("MessagePopup");
    JuceVelmoraLib::MessagePopup* popup = ownedPopup.get();
    DeclarativeUI::SmartComponent message{"MessagePopup Message"};
};

TEST_F(MiniPresetTest, ConditionFailingAtSaveLeavesTheKeyOutAndLoadAppliesWhatTheFileHolds)
{
    auto manager = Create();
    const std::string path = (folder / "user" / "presets" / "one.xml").string();
    SlotOf<void(const std::string&)>(*manager, "SavePreset")(path);
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find(R"(key="cut" value="0.250000" normalized="0.250000")"), std::string::npos) << text;
    EXPECT_EQ(text.find(R"(key="res")"), std::string::npos) << text;

    WriteFile(folder / "user" / "two.xml",
              R"(<rootnode><param key="res" value="0.125"/><param key="cut" value="0.5"/></rootnode>)");
    Params().mWrites.clear();
    manager->Load((folder / "user" / "two.xml").string(), MiniPresetManager::LoadMode::Path);
    EXPECT_FLOAT_EQ(Params().mParams[32].mValue, 0.125f);
    EXPECT_FLOAT_EQ(Params().mParams[31].mValue, 0.5f);
    EXPECT_EQ(Params().mWrites.front(), "value 33 1.000000");
    EXPECT_EQ(Params().mWrites.back(), "value 33 0.000000");
}

TEST_F(MiniPresetTest, UndoRestoresCapturedKeysAndIsANoOpOnceTheEditorIsGone)
{
    auto manager = Create();
    WriteFile(folder / "user" / "p.xml", R"(<rootnode><param key="cut" value="0.9"/></rootnode>)");
    manager->Load((folder / "user" / "p.xml").string(), MiniPresetManager::LoadMode::Path);
    EXPECT_EQ(presets.mUndo.mCalls, (std::vector<std::string>{"change Load p", "recording 0", "recording 1"}));
    EXPECT_FLOAT_EQ(Params().mParams[31].mValue, 0.9f);
    EXPECT_TRUE(presets.mUndo.UndoLast());
    EXPECT_FLOAT_EQ(Params().mParams[31].mValue, 0.25f);

    manager.reset();
    Params().mWrites.clear();
    EXPECT_FALSE(presets.mUndo.UndoLast());
    EXPECT_FALSE(presets.mUndo.RedoLast());
    EXPECT_TRUE(Params().mWrites.empty());
}

TEST_F(MiniPresetTest, FailuresShowTheMessagePopupWithTheFirstFailure)
{
    auto manager = Create();
    WriteFile(folder / "user" / "bad.xml", R"(<other/>)");
    const std::string bad = (folder / "user" / "bad.xml").string();
    manager->Load(bad, MiniPresetManager::LoadMode::Path);
    EXPECT_EQ(message.GetText(), "An error occured when loading file " + bad + ". File could not be opened.");

    WriteFile(folder / "user" / "mixed.xml",
              R"(<rootnode><param key="cut" value="x"/><param key="res" value="0.4"/><param value="1"/></rootnode>)");
    manager->Load((folder / "user" / "mixed.xml").string(), MiniPresetManager::LoadMode::Path);
    EXPECT_FLOAT_EQ(Params().mParams[32].mValue, 0.4f);
    EXPECT_TRUE(log.Contains(" cannot decode float value for key cut"));
    EXPECT_NE(message.GetText().find("File content is corrupted."), std::string::npos);

    // Saving outside the user data folder is refused.
    for (const std::string& path : {(folder / "elsewhere.xml").string(), (folder / "user" / ".." / "up.xml").string()})
    {
        manager->SaveInternal(path);
        EXPECT_FALSE(fs::exists(path)) << path;
        EXPECT_EQ(message.GetText(),
                  "An error occured when saving file " + path + ". File could not be written on disk.");
    }
}

TEST_F(MiniPresetTest, DeclarationErrors)
{
    const std::pair<std::string, std::string> cases[] = {
        {R"(<mini_preset_manager title="M"><param key="a" name="31"/><param key="a" name="32"/></mini_preset_manager>)",
         "[MiniPresetManager] Key: a already found. [M]"},
        // Keys are compared once their constants are substituted.
        {R"(<mini_preset_manager title="M"><for src="K" in="a,b"><param key="${K}" name="31"/></for>)"
         R"(<param key="b" name="32"/></mini_preset_manager>)",
         "[MiniPresetManager] Key: b already found. [M]"},
        {R"(<mini_preset_manager title="M"><condition param="31" value="x"/></mini_preset_manager>)",
         "[MiniPresetManager] Condition parameter must be discrete: Cut [M]"},
        {R"(<mini_preset_manager title="M"><condition param="30" value="C"/></mini_preset_manager>)",
         "[MiniPresetManager] Condition value C not valid for parameter Mode [M]"},
        {R"(<mini_preset_manager title="M" load="31"/>)",
         "[MiniPresetManager] Load param should be a data representing a file path. [M]"},
    };
    for (const auto& [xml, text] : cases)
    {
        documents.push_back(xml_tools::ParseString(xml));
        try
        {
            MiniPresetManager::Create(*documents.back().GetFirstElement(), "M", presets, builder.GetShared());
            ADD_FAILURE() << text;
        }
        catch (const CException& inError)
        {
            EXPECT_EQ(inError.GetText(), text);
        }
    }
}

} // namespace
} // namespace Velmora::Testing
