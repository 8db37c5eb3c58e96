// A slot's actions file read by the controller: syntax versions, names resolved in the slot's
// instrument, the required root, and what a failing file leaves behind.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "GUI/JucedViewComp.h"
#include "VST3/EditorHost.h"
#include "actions/CustomablePresetParam.h"

#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/dialogs/SampleMissingPopup.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kActions = 9121; // internal: Selector (2 items) 0, A 1; host: Level 0
constexpr uint32_t kWide = 9122;    // host P0 to P17, internal I0
constexpr uint32_t kOther = 9123;   // host Q0
constexpr uint32_t kSampled = 101;  // an instrument whose content may declare a samples manager: Sample, Path

constexpr ParamId kSlot1Selector = 0x80000000u + 1'000'000u;
constexpr ParamId kSlot1A = kSlot1Selector + 1;

void DefineInstruments()
{
    DefineInstrument(kActions,
                     {TestParam::Internal("Selector").Items(2), TestParam::Internal("A"), TestParam::Host("Level")});
    std::vector<TestParam> wide;
    for (int i = 0; i < 18; ++i)
        wide.push_back(TestParam::Host("P" + std::to_string(i)));
    wide.push_back(TestParam::Internal("I0"));
    DefineInstrument(kWide, wide);
    DefineInstrument(kOther, {TestParam::Host("Q0")});
    const std::string empty(8, '\0');
    DefineInstrument(kSampled, {TestParam::Internal("Sample").Default(ParamValue(empty.data(), empty.size())),
                                TestParam::Internal("Path").Default(ParamValue(empty.data(), empty.size()))});
}

// A selector over parameter inParam with one preset of value inValues.
std::string Selector(std::string_view inParam, std::string_view inValues = "0.25")
{
    return "<customablepresetparam><preset_param name=\"Selector\"/><param name=\"" + std::string(inParam) +
           "\"/><preset values=\"" + std::string(inValues) + "\"/></customablepresetparam>";
}

class SlotActionsFile : public testing::Test
{
protected:
    SlotActionsFile()
    {
        DefineInstruments();
        Resources::GetInstance().AddNewResourcesPath(mFolder.Path().string() + "/");
    }

    // Writes <name>_actions.xml into the resource folder; returns its path.
    std::string WriteFile(const std::string& inName, const std::string& inText)
    {
        const fs::path path = mFolder / (inName + "_actions.xml");
        std::ofstream(path) << inText;
        return path.string();
    }

    SlotData SlotOf(uint32_t inSlot, uint32_t inInstrument)
    {
        SlotData data = mController->MakeSlotData(inSlot);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), inInstrument);
        return data;
    }

    const SlotActions& ActionsOf(uint32_t inSlot) { return mController->GetSlot(inSlot).mActions; }

    bool HasListeners(ParamId inId)
    {
        const auto* entry = mController->GetParamListenerRegistry().FindEntry(inId);
        return entry != nullptr && !entry->Empty();
    }

    ScopedTestMessageThread mMessageThread;
    TempFolder mFolder{"actions"};
    Steinberg::IPtr<TestController> mController = MakeController();
};

TEST_F(SlotActionsFile, TheSyntaxVersionChoosesHowConstantsAreWritten)
{
    struct Case
    {
        std::string mRootAttributes;
        std::string mParamName;
        bool mBuilds;
    };
    const std::vector<Case> cases = {
        {"", "NAME", true}, // version 1: bare constant names
        {R"(syntax_version="1")", "NAME", true},
        {R"(syntax_version="2")", "${NAME}", true}, // from version 2: "${name}"
        {R"(syntax_version="7")", "${NAME}", true},
        {R"(syntax_version="2")", "NAME", false}, // a bare name is only a name then
    };
    SlotData slot = SlotOf(1, kActions);
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mRootAttributes + " " + entry.mParamName);
        WriteFile("Syntax", "<rootnode " + entry.mRootAttributes +
                                R"(><constants><string name="NAME" value="A"/></constants>)" +
                                Selector(entry.mParamName) + "</rootnode>");
        if (!entry.mBuilds)
        {
            EXPECT_THROW(mController->CreateAndAddAllParamActions(slot, "Syntax"), std::out_of_range);
            EXPECT_TRUE(ActionsOf(1).mActions.empty());
            continue;
        }
        ASSERT_NO_THROW(mController->CreateAndAddAllParamActions(slot, "Syntax"));
        ASSERT_EQ(ActionsOf(1).mActions.size(), 1u);
        const auto& action = dynamic_cast<const CustomablePresetParam&>(*ActionsOf(1).mActions[0]);
        EXPECT_EQ(action.GetAffected(), std::vector<ParamId>{kSlot1A});
        EXPECT_EQ(action.GetPresets(), std::vector<CustomablePresetParam::Values>{{0.25f}});
    }
}

TEST_F(SlotActionsFile, NamesResolveInTheInstrumentTheSlotHolds)
{
    SlotData slot = SlotOf(2, kWide);
    const auto resolve = BaseController::MakeParamNameResolver(slot);
    EXPECT_EQ(resolve("P17"), 2'000'017u);
    EXPECT_EQ(resolve("I0"), 0x80000000u + 2'000'000u);
    EXPECT_EQ(resolve("Nope"), 0xFFFFFFFFu);
    // Asked later, the resolver follows the slot's instrument.
    SlotOf(2, kOther);
    EXPECT_EQ(resolve("P17"), kNoParamId);
    EXPECT_EQ(resolve("Q0"), 2'000'000u);
}

TEST_F(SlotActionsFile, AFileWithoutItsRootFailsAndTheSlotKeepsNoActions)
{
    SlotData slot = SlotOf(1, kActions);
    struct Case
    {
        std::string mText;
        std::string mError;
    };
    const std::vector<Case> cases = {
        {"<root>" + Selector("A") + "</root>", "Node (rootnode) required not defined "},
        {"", "Node (rootnode) required not defined "},
        {"<rootnode>" + Selector("A"), "Failed to parse file: "},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mText);
        const std::string good = WriteFile("Alpha", "<rootnode>" + Selector("A") + "</rootnode>");
        mController->CreateAndAddAllParamActions(slot, "Alpha");
        ASSERT_EQ(ActionsOf(1).mActions.size(), 1u);

        const std::string path = WriteFile("Alpha", entry.mText);
        LogCapture log;
        try
        {
            mController->CreateAndAddAllParamActions(slot, "Alpha");
            ADD_FAILURE() << "no exception";
        }
        catch (const CException& e)
        {
            EXPECT_THAT(e.GetText(), testing::StartsWith(entry.mError));
            if (entry.mError.starts_with("Node"))
            {
                EXPECT_EQ(e.GetLocation(), "wrapperlib/src/VST3/BaseControllerActions");
            }
        }
        EXPECT_TRUE(log.Contains("[XML] Error on parse file " + path + " : "));
        // The old actions went first, and nothing of the broken file was kept.
        EXPECT_TRUE(ActionsOf(1).mActions.empty());
        EXPECT_FALSE(HasListeners(kSlot1Selector));
    }
}

TEST_F(SlotActionsFile, AMisspeltNameIsLoggedRethrownAndNothingOfTheFileIsKept)
{
    SlotData slot = SlotOf(1, kActions);
    const std::string path = WriteFile("Beta", "<rootnode>" + Selector("A") + Selector("Cutof") + "</rootnode>");
    LogCapture log;
    try
    {
        mController->CreateAndAddAllParamActions(slot, "Beta");
        ADD_FAILURE() << "no exception";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "ParamInterface 4294967295 not found");
    }
    EXPECT_TRUE(log.Contains("[XML] Error on parse file " + path + " : ParamInterface 4294967295 not found"));
    EXPECT_TRUE(ActionsOf(1).mActions.empty());
    // The first selector was built, then given up: it listens to nothing any more.
    EXPECT_FALSE(HasListeners(kSlot1Selector));
    EXPECT_FALSE(HasListeners(kSlot1A));
}

TEST_F(SlotActionsFile, AMissingFileLeavesTheSlotWithoutActions)
{
    SlotData slot = SlotOf(1, kActions);
    WriteFile("Gamma", "<rootnode>" + Selector("A") + "</rootnode>");
    mController->CreateAndAddAllParamActions(slot, "Gamma");
    ASSERT_EQ(ActionsOf(1).mActions.size(), 1u);
    ASSERT_TRUE(HasListeners(kSlot1A));

    EXPECT_NO_THROW(mController->CreateAndAddAllParamActions(slot, "NoSuchInstrument"));
    EXPECT_TRUE(ActionsOf(1).mActions.empty());
    EXPECT_FALSE(HasListeners(kSlot1A));
}

TEST_F(SlotActionsFile, SlotZeroReadsTheControllersOwnFileAndKeepsWhatItHas)
{
    SlotData slot = SlotOf(0, kActions);
    mController->mParamActionsXML = WriteFile("Own", "<rootnode>" + Selector("A") + "</rootnode>");
    WriteFile("Delta", "<rootnode/>");
    mController->CreateAndAddAllParamActions(slot, "Delta");
    EXPECT_EQ(ActionsOf(0).mActions.size(), 1u);
    EXPECT_TRUE(HasListeners(0x80000001u));

    mController->mParamActionsXML.clear();
    mController->CreateAndAddAllParamActions(slot, "Delta");
    EXPECT_EQ(ActionsOf(0).mActions.size(), 1u);
}

// A part's instrument loaded while the editor's GUI exists: its new samples manager is watched by the
// editor's missing-sample popup, as the managers present when the GUI was built are.
TEST_F(SlotActionsFile, ASamplesManagerMadeWhileTheGuiExistsReachesTheMissingSamplePopup)
{
    std::unique_ptr<JuceVelmoraLib::PresetManager> presets =
        MakeTestPresetManager(*mController, mFolder.Path().string());
    presets->SetPresetBrowserController(
        std::make_unique<JuceVelmoraLib::PresetBrowserController>("", nullptr, std::vector<std::string>{}));
    mController->SetPresetManager(presets.get());
    EditorHost& host = mController->GetEditorHost();
    host.CreateViewComp();
    JuceVelmoraLib::SampleMissingPopup popup("SampleMissingPopup");
    std::unique_ptr<DeclarativeUI::UIBuilder> builder = mController->MakeUIBuilder(0, {}, host.GetViewComp());
    builder->GetShared().mSampleMissingPopup = &popup;
    host.SetUIBuilder(0, std::move(builder));

    SlotData slot = SlotOf(1, kSampled);
    WriteFile(
        "Sampled",
        R"(<rootnode><samplesmanager><sample param="Sample" processor_param="Path"/></samplesmanager></rootnode>)");
    mController->CreateAndAddAllParamActions(slot, "Sampled");
    ISamplesManager* first = ActionsOf(1).mSamplesManager.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetListeners().count(&popup), 1u);

    // Loaded again: the old manager goes first, the new one is watched in its place.
    mController->CreateAndAddAllParamActions(slot, "Sampled");
    ISamplesManager* second = ActionsOf(1).mSamplesManager.get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetListeners().count(&popup), 1u);

    // Without a GUI nothing is handed to anybody.
    host.ReleaseGui();
    mController->CreateAndAddAllParamActions(slot, "Sampled");
    ASSERT_NE(ActionsOf(1).mSamplesManager, nullptr);
    EXPECT_TRUE(ActionsOf(1).mSamplesManager->GetListeners().empty());
    ClearActions(mController->GetSlot(1).mActions);
    mController->SetPresetManager(nullptr);
}

} // namespace
