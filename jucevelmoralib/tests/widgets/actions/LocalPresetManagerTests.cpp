#include "jucevelmoralib/src/widgets/actions/LocalPresetManager.h"
#include "jucevelmoralib/tests/widgets/PanelPresetTestSupport.h"

#include "Params/ISamplesManager.h"

#include <gtest/gtest.h>

namespace Velmora::Testing {
namespace {

using JuceVelmoraLib::LocalPresetManager;
namespace fs = std::filesystem;

class FixedSamplesFolder : public WrapperLib::ISamplesManager
{
public:
    std::string GetFactorySamplesFolder() const override { return mFolder; }
    SampleStatus SetSamplePath(const std::string&, uint32_t, bool) override { return kSuccess; }
    const std::vector<uint32_t>& GetSampleParameters() const override { return mParams; }
    std::vector<std::string> GetSampleExtensions() const override { return {}; }
    AudioSample GetAudioSample(uint32_t) const override { return EmptyAudioSample(); }
    SampleStatus ResolveSamplePath(const AudioSample&, std::string& outPath) const override
    {
        outPath.clear();
        return kInternalError;
    }
    std::string mFolder = "/S/";
    std::vector<uint32_t> mParams;
};

class LocalPresetTest : public PanelPresetFixture
{
protected:
    LocalPresetTest()
    {
        Params().mStoreWrites = true;
        Params().mParams[10] = FakeParameter("Cutoff", {}, 0.5f, 0.25f);
        Params().mParams[11] = FakeParameter("Table", {}, 0.0f, 0.0f, 3);
        Params().mParams[11].mData = {'\x01', '\x02', '\x03'};
        Params().mParams[12] = FakeParameter("Sample", {}, 0.0f, 0.0f, 256);
        Params().mParams[12].mSamplePath = true;
        SetPath(12, "/S/Drums\\kick.wav");
        Params().mParams[13] = FakeParameter("Res", {}, 0.75f, 0.1f);
        Params().mParams[20] = FakeParameter("Name", {}, 0.0f, 0.0f, 8);
        builder.GetShared().mSamplesManager = &samples;
    }

    void SetPath(uint32_t inId, const std::string& inPath)
    {
        auto& data = Params().mParams[inId].mData;
        data.assign(256, '\0');
        std::copy(inPath.begin(), inPath.end(), data.begin());
    }

    LocalPresetManager& Build(const std::string& inExtra = {})
    {
        return BuildAction<LocalPresetManager>(R"(<localpresetmanager title="L" extension="lp" path="env" )" + inExtra +
                                               R"(><controlled-block preset-name-param="20">
                 <controlled param="10"/><controlled param="11"/><controlled param="12"/><controlled param="13"/>
               </controlled-block></localpresetmanager>)");
    }

    fs::path Factory() const { return folder / "resources" / "env" / "Factory"; }
    fs::path User() const { return folder / "resources" / "env" / "User"; }

    static std::string Preset(int inCount, const std::string& inParams)
    {
        return R"(<?xml version="1.0" encoding="utf-8"?><rootnode><protection flag="User"/><size nb-params=")" +
               std::to_string(inCount) + R"("/>)" + inParams + "</rootnode>";
    }

    FixedSamplesFolder samples;
};

TEST_F(LocalPresetTest, ListsFactoryDefaultFirstThenSubfoldersAndSkipsWrongCaseExtensions)
{
    for (const char* name : {"Bass.lp", "Default.lp", "Atmo.lp", "Lead.LP", "Pads/Warm.lp"})
        WriteFile(Factory() / name, Preset(0, ""));
    WriteFile(User() / "Default.lp", Preset(0, ""));
    WriteFile(User() / "Alpha.lp", Preset(0, ""));
    auto& manager = Build(R"(show-subfolders="1")");

    EXPECT_EQ(manager.GetFactoryPresets(), (std::vector<std::string>{"Default", "Atmo", "Bass", "Pads/Warm"}));
    EXPECT_EQ(manager.GetUserPresets(), (std::vector<std::string>{"Alpha", "Default"}));
    EXPECT_EQ(manager.GetPresetNameFromIdx(3), "Warm");
    EXPECT_EQ(manager.GetPresetPathFromIdx(4), (User() / "Alpha.lp").string());
    EXPECT_EQ(manager.GetPresetNameFromIdx(6), "");
    EXPECT_EQ(manager.LastStatus(), LocalPresetManager::kFileNotFound);
}

TEST_F(LocalPresetTest, FolderExtensionAndSwitchesMayComeFromThePredefinedStyle)
{
    WriteFile(folder / "resources" / "styled" / "Factory" / "Pads" / "Warm.lp", Preset(0, ""));
    WriteFile(folder / "resources" / "styled" / "Factory" / "Bass.lp", Preset(0, ""));
    const auto style = xml_tools::ParseString(R"(<style extension="lp" path="styled" show-subfolders="1"/>)");
    builder.GetShared().GetStyles()["S"] = style.GetFirstElement();
    auto& manager = BuildAction<LocalPresetManager>(
        R"(<localpresetmanager title="L" predefined-style="S"><controlled-block><controlled param="10"/>
           </controlled-block></localpresetmanager>)");
    EXPECT_EQ(manager.GetFactoryPresets(), (std::vector<std::string>{"Bass", "Pads/Warm"}));
    EXPECT_TRUE(fs::is_directory(folder / "resources" / "styled" / "User"));
    builder.GetShared().GetStyles().clear();
}

TEST_F(LocalPresetTest, RefusesInvalidFilesWithStatusFour)
{
    const std::pair<std::string, std::string> cases[] = {
        {R"(<rootnode><param value="1"/></rootnode>)", " Invalid preset : no size node found."},
        {R"(<rootnode><size/></rootnode>)", " Invalid preset : invalid size node format."},
        {Preset(3, R"(<param value="0.1"/><param value="0.2"/>)"),
         " Invalid preset : inconsistent nb of param between size node and param nodes."},
    };
    for (const auto& [text, message] : cases)
    {
        fs::remove_all(folder / "resources");
        WriteFile(Factory() / "Bad.lp", text);
        documents.clear();
        builder.GetShared().GetActions().clear();
        auto& manager = Build();
        log.Clear();
        EXPECT_FALSE(manager.LoadPreset(0, 0)) << message;
        EXPECT_EQ(manager.LastStatus(), LocalPresetManager::kCorrupted) << message;
        EXPECT_TRUE(log.Contains(message)) << message;
        EXPECT_FALSE(manager.IsLoading());
    }
}

TEST_F(LocalPresetTest, SaveAndLoadRoundTripKeepsValuesDataAndSamplePaths)
{
    auto& manager = Build();
    ASSERT_TRUE(manager.SavePreset("Mine", 0, false)) << manager.LastStatus();
    const std::string text = ReadFile(User() / "Mine.lp");
    EXPECT_NE(text.find(R"(<protection flag="User")"), std::string::npos);
    EXPECT_NE(text.find(R"(nb-params="4")"), std::string::npos);
    EXPECT_NE(text.find(R"(id="0" value="0.500000")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(value="AQID")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(value="Drums\kick.wav")"), std::string::npos) << text;
    EXPECT_EQ(manager.GetUserPresets(), std::vector<std::string>{"Mine"});
    EXPECT_EQ(manager.GetBlockPresetName(0), "Mine");

    Params().mParams[10].mValue = 0.9f;
    Params().mParams[11].mData = {0, 0, 0};
    SetPath(12, "");
    SignalRecorder signals;
    signals.Connect(manager, "LocalPresetLoading");
    ASSERT_TRUE(manager.LoadPreset(0, 0));
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"LocalPresetLoading 1", "LocalPresetLoading 0"}));
    EXPECT_FLOAT_EQ(Params().mParams[10].mValue, 0.5f);
    EXPECT_EQ(Params().mParams[11].mData, (std::vector<char>{1, 2, 3}));
    EXPECT_EQ(std::string(Params().mParams[12].mData.data()), "/S/Drums/kick.wav");
    EXPECT_EQ(presets.mUndo.mCalls, (std::vector<std::string>{"begin Load Mine 0", "end 0"}));
    EXPECT_FALSE(presets.IsLocalPresetLoading());
}

// A sample path fills its 256-byte block without a terminator, as the block's readers stop at its end;
// one byte more is refused rather than cut into another file's name.
TEST_F(LocalPresetTest, ASamplePathMayFillItsWholeBlock)
{
    // "/S/" and the stored text: 256 bytes, then 257.
    WriteFile(Factory() / "A.lp", Preset(3, R"(<param value="0.3"/><param value="AQID"/><param id="2" value=")" +
                                                std::string(253, 'p') + R"("/>)"));
    WriteFile(Factory() / "B.lp", Preset(3, R"(<param value="0.3"/><param value="AQID"/><param id="2" value=")" +
                                                std::string(254, 'q') + R"("/>)"));
    auto& manager = Build();
    ASSERT_TRUE(manager.LoadPreset(0, 0));
    const std::vector<char> full = []
    {
        std::string text = "/S/" + std::string(253, 'p');
        return std::vector<char>(text.begin(), text.end());
    }();
    EXPECT_EQ(Params().mParams[12].mData, full);
    EXPECT_FALSE(log.Contains("path too long"));
    manager.LoadPreset(1, 0);
    EXPECT_EQ(Params().mParams[12].mData, full) << "the longer path is not written";
    EXPECT_TRUE(log.Contains("path too long for param index 2"));
}

TEST_F(LocalPresetTest, VerboseSaveNamesEachParameterAndWritesItsShownValue)
{
    // An item list with a unit: the file names the item alone, not the text with its unit.
    Params().mParams[14] = FakeParameter("Wave", {"Sine", "Saw", "Square"}, 0.5f, 0.0f, 0, 1, "Saw %");
    Params().mParams[14].mUnit = "%";
    auto& manager = BuildAction<LocalPresetManager>(
        R"(<localpresetmanager title="L" extension="lp" path="env" verbose-save="1"><controlled-block>
             <controlled param="10"/><controlled param="11"/><controlled param="14"/>
           </controlled-block></localpresetmanager>)");
    ASSERT_TRUE(manager.SavePreset("Loud", 0, false)) << manager.LastStatus();
    const std::string text = ReadFile(User() / "Loud.lp");
    EXPECT_NE(text.find(R"(param-name="Cutoff" mapped-value="0.500000" id="0" value="0.500000")"), std::string::npos)
        << text;
    // Data parameters carry no mapped value.
    EXPECT_NE(text.find(R"(param-name="Table" id="1" value="AQID")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(param-name="Wave" mapped-value="Saw" id="2" value="0.500000")"), std::string::npos) << text;
}

TEST_F(LocalPresetTest, FewerElementsResetTheRestAndBadEntriesAreSkipped)
{
    WriteFile(Factory() / "Short.lp",
              Preset(3, R"(<param value="0.3"/><param id="1" value="!!!"/><param id="-1" value="0.7"/>)"));
    auto& manager = Build();
    ASSERT_TRUE(manager.LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(Params().mParams[10].mValue, 0.3f);
    // Invalid Base64 leaves the data as it was and reports a corrupted file.
    EXPECT_EQ(Params().mParams[11].mData, (std::vector<char>{1, 2, 3}));
    EXPECT_EQ(manager.LastStatus(), LocalPresetManager::kCorrupted);
    EXPECT_TRUE(log.Contains("bad data for param index 1 - name Table"));
    // Three elements cover three entries; the fourth returns to its default.
    EXPECT_FLOAT_EQ(Params().mParams[13].mValue, 0.1f);
    EXPECT_EQ(std::string(Params().mParams[20].mData.data(), 5), "Short");
}

TEST_F(LocalPresetTest, TheCountIsTheNumberItsTextStartsWith)
{
    WriteFile(Factory() / "Two.lp",
              R"(<rootnode><size nb-params="2 params"/><param value="0.3"/><param value="0.6"/></rootnode>)");
    auto& manager = Build();
    ASSERT_TRUE(manager.LoadPreset(0, 0));
    EXPECT_FLOAT_EQ(Params().mParams[10].mValue, 0.3f);
}

TEST_F(LocalPresetTest, NestedLoadIsRefusedAndLeavesTheRunningOneAlone)
{
    WriteFile(Factory() / "A.lp", Preset(1, R"(<param value="0.2"/>)"));
    auto& manager = Build();
    bool nested = true;
    boost::signals2::scoped_connection connection;
    SignalInfo info;
    ASSERT_TRUE(manager.GetSignal("LocalPresetLoading", info));
    connection = boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)
                     ->connect(
                         [&](int inValue)
                         {
                             if (inValue == 1)
                                 nested = manager.LoadPreset(0, 0);
                         });
    EXPECT_TRUE(manager.LoadPreset(0, 0));
    EXPECT_FALSE(nested);
    EXPECT_FLOAT_EQ(Params().mParams[10].mValue, 0.2f);
}

TEST_F(LocalPresetTest, SaveRefusesNamesThatLeaveTheFolderAndExistingFilesWhenAsked)
{
    auto& manager = Build();
    for (const char* name : {"../x", "", "a/b", ".."})
    {
        EXPECT_FALSE(manager.SavePreset(name, 0, false)) << name;
        EXPECT_EQ(manager.LastStatus(), LocalPresetManager::kInvalidName) << name;
    }
    EXPECT_FALSE(fs::exists(folder / "resources" / "env" / "x.lp"));
    // Any other name is taken as given.
    EXPECT_TRUE(manager.SavePreset("Warm #1 \xC3\xA9t\xC3\xA9!", 0, false));
    EXPECT_TRUE(fs::exists(User() / "Warm #1 \xC3\xA9t\xC3\xA9!.lp"));
    EXPECT_TRUE(manager.SavePreset("Twice", 0, false));
    EXPECT_TRUE(manager.SavePreset("Twice", 0, false));
    EXPECT_FALSE(manager.SavePreset("Twice", 0, true));
    EXPECT_EQ(manager.LastStatus(), LocalPresetManager::kAlreadyExisting);
    EXPECT_FALSE(manager.SavePreset("Other", 3, false));
    EXPECT_EQ(manager.LastStatus(), LocalPresetManager::kCannotCreate);
    EXPECT_EQ(LocalPresetManager::StatusText(8), "Invalid file name.");
    EXPECT_EQ(LocalPresetManager::StatusText(10), "Removing factory presets is not allowed.");
}

TEST_F(LocalPresetTest, DeletesEveryFileThatIsNotFlaggedFactoryWhateverItsFolder)
{
    WriteFile(Factory() / "Shipped.lp", R"(<rootnode><protection flag="Factory"/><size nb-params="0"/></rootnode>)");
    WriteFile(Factory() / "Unflagged.lp", Preset(0, ""));
    WriteFile(User() / "Flagged.lp", R"(<rootnode><protection flag="Factory"/><size nb-params="0"/></rootnode>)");
    WriteFile(User() / "Mine.lp", Preset(0, ""));
    auto& manager = Build();
    EXPECT_FALSE(manager.DeletePreset(0));
    EXPECT_EQ(manager.LastStatus(), LocalPresetManager::kFactoryProtected);
    EXPECT_FALSE(manager.DeletePreset(2));
    EXPECT_EQ(manager.LastStatus(), LocalPresetManager::kFactoryProtected) << "flagged in the User folder";
    EXPECT_TRUE(manager.DeletePreset(1)) << "a file of the Factory folder without the flag";
    EXPECT_FALSE(fs::exists(Factory() / "Unflagged.lp"));
    EXPECT_TRUE(fs::exists(Factory() / "Shipped.lp"));
    EXPECT_EQ(manager.GetFactoryPresets(), std::vector<std::string>{"Shipped"});
    EXPECT_TRUE(manager.DeletePreset(2));
    EXPECT_FALSE(fs::exists(User() / "Mine.lp"));
    EXPECT_EQ(manager.GetUserPresets(), std::vector<std::string>{"Flagged"});
}

TEST_F(LocalPresetTest, SlotsStepThroughThePresetsAndDoNothingWithoutAny)
{
    auto& empty = Build();
    SlotOf<void()>(empty, "LoadNext")();
    SlotOf<void(int)>(empty, "LoadIdx")(0);
    EXPECT_EQ(empty.LastStatus(), LocalPresetManager::kNoError);
    SlotOf<void()>(empty, "LoadPrevious")();
    EXPECT_EQ(empty.LastStatus(), LocalPresetManager::kFileNotFound);

    for (const char* name : {"A.lp", "B.lp", "C.lp"})
        WriteFile(Factory() / name, Preset(1, R"(<param value="0.1"/>)"));
    empty.RefreshPresetLists();
    SlotOf<void()>(empty, "LoadPrevious")();
    EXPECT_EQ(empty.GetCurrentPresetIdx(), 2);
    SlotOf<void()>(empty, "LoadNext")();
    EXPECT_EQ(empty.GetCurrentPresetIdx(), 0);
    SlotOf<void(int)>(empty, "LoadIdx")(3);
    EXPECT_EQ(empty.GetCurrentPresetIdx(), 0);
    SlotOf<void(int)>(empty, "LoadIdx")(1);
    EXPECT_EQ(empty.GetCurrentPresetIdx(), 1);
}

TEST_F(LocalPresetTest, DeclarationErrorsAndPresetNameParameterReachHandlers)
{
    EXPECT_THROW(
        BuildAction<LocalPresetManager>(
            R"(<localpresetmanager title="X" extension="lp" path="p"><controlled-block><controlled name="a" param="1"/></controlled-block></localpresetmanager>)"),
        CException);
    EXPECT_THROW(BuildAction<LocalPresetManager>(R"(<localpresetmanager title="Y" extension="lp" path=""/>)"),
                 CException);

    struct Handler : DeclarativeUI::SmartComponent, LocalPresetManager::GuiHandler
    {
        using SmartComponent::SmartComponent;
        void PresetNameChanged(size_t inBlock, const std::string& inName) override
        {
            mSeen.push_back(std::to_string(inBlock) + " " + inName);
        }
        std::vector<std::string> mSeen;
    };
    Handler handler("Combo");
    builder.GetShared().GetComponents()["Combo"] = &handler;
    auto& manager = Build(R"(handler="Combo")");
    EXPECT_EQ(handler.mLocalPresetManager, &manager);
    Params().mParams[20].mData = {'B', 'a', 's', 's', 0, 'x', 0, 0};
    manager.OnParamChanged(20);
    EXPECT_EQ(handler.mSeen, std::vector<std::string>{"0 Bass"});
    EXPECT_EQ(manager.GetBlockPresetName(0), "Bass");
}

} // namespace
} // namespace Velmora::Testing
