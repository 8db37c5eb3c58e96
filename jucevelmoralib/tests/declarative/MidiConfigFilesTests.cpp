// The ".prefmidi.xml" files, imports, exports and the state text.

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/testing/FailingReads.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/PermissionOverride.h"
#include "basictools/testing/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora::JuceVelmoraLib;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Velmora::Resources;
using Velmora::Testing::FakeMidiAssignmentManager;
using Velmora::Testing::LogCapture;
using Velmora::Testing::MakeConfig;
using Velmora::Testing::MidiFixture;
using Velmora::Testing::ReadText;
using Velmora::Testing::StateText;
using Velmora::Testing::TempFolder;
using Velmora::Testing::WriteText;
using Pairs = std::vector<std::pair<int, int>>;

namespace {

uint32_t ParamOf(const MidiConfig& inConfig, int inCC, int inChannel)
{
    const CCAssignment* entry = inConfig.FindCC(inCC, inChannel);
    return entry != nullptr ? entry->mParamId : 0;
}

// Places the user fixtures in the per-user "tmp" folder for the length of a test.
class UserFiles
{
public:
    UserFiles()
    {
        std::filesystem::copy_file(MidiFixture("user/plugin.prefmidi.xml"), MidiConfigManager::GetUserMidiConfigsPath(),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(MidiFixture("user/controllers.prefmidi.xml"),
                                   MidiConfigManager::GetUserControllerConfigsPath(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ~UserFiles()
    {
        std::filesystem::remove(MidiConfigManager::GetUserMidiConfigsPath());
        std::filesystem::remove(MidiConfigManager::GetUserControllerConfigsPath());
    }

private:
    [[maybe_unused]] bool mFolder = std::filesystem::create_directories(
        std::filesystem::path(MidiConfigManager::GetUserMidiConfigsPath()).parent_path());
};

} // namespace

TEST(MidiConfigFiles, StartUpLoadsFactoryUserAndControllerFilesInOrder)
{
    LogCapture log;
    Resources::GetInstance().SetResourcesFolder(MidiFixture("factory").string());
    const UserFiles userFiles;
    FakeMidiAssignmentManager manager;
    manager.SetProductLayoutsPath(MidiFixture("product/layouts.xml").string());

    ASSERT_TRUE(manager.LoadUserMIDIConfigs(true));
    manager.SetUserConfigsLoaded(true);
    ASSERT_TRUE(manager.LoadFallbackMIDIConfigs(MidiFixture("controllers/controllers.prefmidi.xml").string(),
                                                FakeMidiAssignmentManager::Resolver(), false));
    ASSERT_TRUE(manager.LoadFallbackMIDIConfigs(MidiConfigManager::GetUserControllerConfigsPath(),
                                                FakeMidiAssignmentManager::Resolver(), true));

    // Factory "Default" became "Generic" and "Empty" was added; the user's "Empty" was dropped and
    // the user's "Generic" sits beside the factory one.
    EXPECT_THAT(manager.GetMidiConfigNames(true), ElementsAre("Generic", "SorVik", "PemBrin 3", "Empty"));
    EXPECT_THAT(manager.GetMidiConfigNames(false), ElementsAre("Live", "Generic"));
    EXPECT_TRUE(manager.GetMidiConfig({"Empty", true}).mCCAssignments.empty());
    EXPECT_EQ(ParamOf(manager.GetMidiConfig({"Generic", true}), 7, 0), 100u);
    EXPECT_EQ(ParamOf(manager.GetMidiConfig({"Generic", false}), 7, 0), 106u);
    EXPECT_EQ(manager.GetMidiConfig({"Generic", true}).FindCC(74, 0)->mMin, 32);
    EXPECT_EQ(manager.GetMidiConfig({"PemBrin 3", true}).mNrpnAssignments.at(MidiConfig::NrpnKey(300, 2)).mParamId,
              104u);

    // The user file's default configuration is current; its controller defaults are kept.
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Live");
    EXPECT_EQ(manager.GetDefaultMidiConfig(), (MidiConfigId{"Live", false}));
    EXPECT_EQ(manager.GetUserDefaultConfigName(5), "Live");
    EXPECT_EQ(manager.GetUserDefaultConfigName(10), "Generic");

    // Layouts: the shipped file, its include and the product's file, all factory; the user's edits
    // replace the editable entries, an emptied entry comes back empty, an edit for a key the shipped
    // layout lacks is dropped.
    EXPECT_TRUE(manager.HasFallbackMidiConfig("SorVik mk3"));
    EXPECT_TRUE(manager.HasFallbackMidiConfig("Orbelline"));
    EXPECT_EQ(manager.GetCurrentFallbackMidiConfigName(), "Generic MIDI Controller");
    const MidiConfig& layout = manager.GetCurrentMidiConfig(true);
    EXPECT_TRUE(layout.mFactory);
    EXPECT_EQ(ParamOf(layout, 30, 0), 103u);
    EXPECT_EQ(ParamOf(layout, 31, 0), kNoMidiParamId);
    EXPECT_EQ(ParamOf(layout, 64, 0), 1003u);
    const NrpnAssignment& nrpn = layout.mNrpnAssignments.at(MidiConfig::NrpnKey(5, 0));
    EXPECT_EQ(nrpn.mParamId, 105u);
    EXPECT_EQ(nrpn.mMin, 8192);
    EXPECT_EQ(layout.mNrpnAssignments.count(MidiConfig::NrpnKey(6, 0)), 0u);
    // The parameter index follows the edits.
    EXPECT_EQ(layout.GetAssignmentsOfParam(103, false), (Pairs{{30, 0}}));
    EXPECT_THAT(layout.GetAssignmentsOfParam(1001, false), IsEmpty());

    // The controller in use picks its default: the user's for "SorVik mk3".
    manager.SelectDefaultConfigForController("SorVik mk3");
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Live");
    EXPECT_EQ(manager.FindAssignmentByCC(20, 0, true).mParamId, 105u);
    EXPECT_EQ(manager.FindAssignmentByCC(40, 0, true).mTakeover, kTakeoverScale);
    EXPECT_EQ(manager.FindAssignmentByCC(64, 0, true).mParamId, 1003u); // left to the layout
    manager.SetCurrentFallbackMidiConfigName("SorVik mk3");
    EXPECT_FALSE(manager.FindAssignmentByCC(1, 0, true).mFound); // reserved by the layout
    EXPECT_EQ(manager.FindAssignmentByCC(40, 0, true).mParamId, 106u);

    for (const std::string& message : log.Messages())
        EXPECT_THAT(message, Not(HasSubstr("rror"))) << message;

    // Both user files are written back; the next start reads the same.
    ASSERT_TRUE(manager.SaveAllMIDIConfigs());
    FakeMidiAssignmentManager next;
    ASSERT_TRUE(next.LoadUserMIDIConfigs(true));
    ASSERT_TRUE(next.LoadFallbackMIDIConfigs(MidiFixture("controllers/controllers.prefmidi.xml").string(),
                                             FakeMidiAssignmentManager::Resolver(), false));
    ASSERT_TRUE(next.LoadFallbackMIDIConfigs(MidiConfigManager::GetUserControllerConfigsPath(),
                                             FakeMidiAssignmentManager::Resolver(), true));
    EXPECT_THAT(next.GetMidiConfigNames(false), ElementsAre("Live", "Generic"));
    EXPECT_EQ(next.GetCurrentMidiConfigName(), "Live");
    EXPECT_EQ(next.GetUserDefaultConfigName(5), "Live");
    const MidiConfig& nextLayout = next.GetCurrentMidiConfig(true);
    EXPECT_EQ(ParamOf(nextLayout, 30, 0), 103u);
    EXPECT_EQ(ParamOf(nextLayout, 31, 0), kNoMidiParamId);
    EXPECT_EQ(nextLayout.mNrpnAssignments.at(MidiConfig::NrpnKey(5, 0)).mMin, 8192);
}

TEST(MidiConfigFiles, ARangeIsWrittenWithSevenBitPrecisionAndReadsBack)
{
    TempFolder folder("midi");
    const std::string path = (folder / "tmp" / "plugin.prefmidi.xml").string();
    FakeMidiAssignmentManager manager;
    manager.StoreMidiConfig({"Live", false}, MakeConfig("Live", false, {{74, 0, 101}, {10, 3, 102}}), false);
    manager.SetCurrentMidiConfigName({"Live", false});
    manager.SetCCRange(74, 0, false, 0.25f, 0.75f);
    manager.SetCCRelative(true, 10, 3, false);
    manager.CommitCurrentConfig(false);
    manager.SetUserDefaultConfigName(5, "Live");
    ASSERT_TRUE(manager.SaveMIDIConfigs(path, false)); // creates the "tmp" folder

    const std::string text = ReadText(path);
    EXPECT_THAT(text, HasSubstr("<rootnode version=\"2\">"));
    EXPECT_THAT(text, HasSubstr("<defaultmidiconfig deprecated=\"1\" name=\"\" factory=\"0\"/>"));
    EXPECT_THAT(text, HasSubstr("<defaultconfigcontrollers midicontrollername=\"SorVik mk3\" config=\"Live\"/>"));
    EXPECT_THAT(text, HasSubstr("<midiconfig name=\"Live\" factory=\"0\">"));
    EXPECT_THAT(text, HasSubstr("<assignment controller=\"74\" paramid=\"101\" min=\"0.251969\" max=\"0.748031\" "
                                "channel=\"0\"/>"));
    EXPECT_THAT(text, HasSubstr("<assignment controller=\"10\" paramid=\"102\" isrelative=\"1\" channel=\"3\"/>"));
    EXPECT_THAT(text, Not(HasSubstr("Generic")));

    FakeMidiAssignmentManager reader;
    ASSERT_TRUE(reader.LoadMIDIConfigs(path, false));
    const MidiConfig& live = reader.GetMidiConfig({"Live", false});
    EXPECT_EQ(live.mCCAssignments, manager.GetMidiConfig({"Live", false}).mCCAssignments);
    EXPECT_EQ(live.FindCC(74, 0)->mMin, 32);
    EXPECT_EQ(live.FindCC(74, 0)->mMax, 95);
    EXPECT_EQ(reader.GetUserDefaultConfigName(5), "Live");
}

TEST(MidiConfigFiles, ALayoutIsSavedWithItsEditableEntriesOnly)
{
    TempFolder folder("midi");
    const std::string path = (folder / "controllers.prefmidi.xml").string();
    const std::string shipped = MidiFixture("controllers/controllers.prefmidi.xml").string();
    FakeMidiAssignmentManager manager;
    ASSERT_TRUE(manager.LoadFallbackMIDIConfigs(shipped, FakeMidiAssignmentManager::Resolver(), false));
    // Learning Cutoff on CC 31 empties its CC 30 slot (the slot stays: it is editable).
    manager.SetMIDICCAssigned(1001, 31, 0, true, false);
    ASSERT_TRUE(manager.SaveMIDIConfigs(path, true));
    EXPECT_FALSE(manager.GetCurrentMidiConfig(true).mModified); // committed before writing

    const std::string text = ReadText(path);
    EXPECT_THAT(text, HasSubstr("<assignment controller=\"30\" paramid=\"-1\" channel=\"0\" editable=\"1\"/>"));
    EXPECT_THAT(text, HasSubstr("<assignment controller=\"31\" paramid=\"1001\" channel=\"0\" editable=\"1\"/>"));
    EXPECT_THAT(text, HasSubstr("<assignment nrpn=\"5\" paramid=\"1002\" channel=\"0\" editable=\"1\"/>"));
    EXPECT_THAT(text, Not(HasSubstr("controller=\"64\"")));
    EXPECT_THAT(text, Not(HasSubstr("defaultmidiconfig")));

    FakeMidiAssignmentManager next;
    ASSERT_TRUE(next.LoadFallbackMIDIConfigs(shipped, FakeMidiAssignmentManager::Resolver(), false));
    ASSERT_TRUE(next.LoadFallbackMIDIConfigs(path, FakeMidiAssignmentManager::Resolver(), true));
    EXPECT_EQ(ParamOf(next.GetCurrentMidiConfig(true), 30, 0), kNoMidiParamId);
    EXPECT_EQ(ParamOf(next.GetCurrentMidiConfig(true), 31, 0), 1001u);
    EXPECT_EQ(ParamOf(next.GetCurrentMidiConfig(true), 64, 0), 1003u);
}

TEST(MidiConfigFiles, TheUsersEditOfAProductLayoutSurvivesTheNextStart)
{
    TempFolder folder("midi");
    const std::string product = (folder / "product.xml").string();
    const std::string edits = (folder / "controllers.prefmidi.xml").string();
    WriteText(product, "<rootnode><midiconfig name=\"Orbelline\">"
                       "<assignment controller=\"16\" param=\"Volume\" channel=\"0\" editable=\"1\"/>"
                       "</midiconfig></rootnode>");
    const std::string shipped = MidiFixture("controllers/controllers.prefmidi.xml").string();
    FakeMidiAssignmentManager manager;
    manager.SetProductLayoutsPath(product);
    ASSERT_TRUE(manager.LoadFallbackMIDIConfigs(shipped, FakeMidiAssignmentManager::Resolver(), false));
    manager.SetCurrentFallbackMidiConfigName("Orbelline");
    // The user gives the product layout's slot to Cutoff.
    manager.SetMIDICCAssigned(1001, 16, 0, true, false);
    ASSERT_TRUE(manager.SaveMIDIConfigs(edits, true));

    FakeMidiAssignmentManager next;
    next.SetProductLayoutsPath(product);
    ASSERT_TRUE(next.LoadFallbackMIDIConfigs(shipped, FakeMidiAssignmentManager::Resolver(), false));
    ASSERT_TRUE(next.LoadFallbackMIDIConfigs(edits, FakeMidiAssignmentManager::Resolver(), true));
    next.SetCurrentFallbackMidiConfigName("Orbelline");
    EXPECT_EQ(ParamOf(next.GetCurrentMidiConfig(true), 16, 0), 1001u);
}

TEST(MidiConfigFiles, TheStateTextCarriesTheCurrentConfigurationIntoAFreshManager)
{
    FakeMidiAssignmentManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(MidiFixture("factory/plugin.prefmidi.xml").string(), true));
    manager.SetCurrentMidiConfigName({"Generic", true});

    // Unchanged, it selects the stored configuration of the same identity.
    const std::string unchanged = manager.GetCurrentMidiConfigAsXml();
    FakeMidiAssignmentManager same;
    ASSERT_TRUE(same.LoadMIDIConfigs(MidiFixture("factory/plugin.prefmidi.xml").string(), true));
    same.SetCurrentMidiConfigName({"SorVik", true});
    ASSERT_TRUE(same.SetCurrentMidiConfigFromXml(unchanged));
    EXPECT_EQ(same.GetCurrentMidiConfigName(), "Generic");
    EXPECT_TRUE(same.GetCurrentMidiConfig(false).mFactory);
    EXPECT_FALSE(same.GetCurrentMidiConfig(false).mModified);

    // Edited, it becomes an unsaved user configuration of a manager that has never seen it.
    manager.SetMIDICCAssigned(103, 11, 2, false, false);
    manager.SetCCRange(11, 2, false, 0.25f, 0.75f);
    const std::string edited = manager.GetCurrentMidiConfigAsXml();
    FakeMidiAssignmentManager fresh;
    ASSERT_TRUE(fresh.SetCurrentMidiConfigFromXml(edited));
    EXPECT_EQ(fresh.GetCurrentMidiConfigName(), "Generic");
    EXPECT_FALSE(fresh.GetCurrentMidiConfig(false).mFactory);
    EXPECT_TRUE(fresh.GetCurrentMidiConfig(false).mModified);
    EXPECT_EQ(fresh.GetCurrentMidiConfig(false).mCCAssignments.size(), 4u);
    EXPECT_EQ(fresh.FindAssignmentByCC(11, 2, false).mParamId, 103u);
    EXPECT_EQ(fresh.FindAssignmentByCC(74, 0, false).mMax, 95.0f / 127.0f);
    // Takeover modes are not part of the text.
    EXPECT_EQ(manager.FindAssignmentByCC(1, 0, false).mTakeover, kTakeoverHook);
    EXPECT_EQ(fresh.FindAssignmentByCC(1, 0, false).mTakeover, kTakeoverNone);
    EXPECT_EQ(fresh.GetCurrentMidiConfigAsXml(), edited);
}

TEST(MidiConfigFiles, OutsideNumbersAndUnknownParametersAreSkippedAndLogged)
{
    LogCapture log;
    FakeMidiAssignmentManager manager;
    const std::string text = StateText(R"(
        <assignment controller="130" paramid="100" channel="0"/>
        <assignment controller="5" paramid="100" channel="16"/>
        <assignment controller="6" paramid="100"/>
        <assignment controller="-3" paramid="100" channel="0"/>
        <assignment nrpn="16384" paramid="100" channel="0"/>
        <assignment rpn="-2" paramid="100" channel="0"/>
        <assignment controller="8" paramid="999" channel="0"/>
        <assignment controller="9" paramid="99999999999" channel="0"/>
        <assignment controller="15" paramid="4294967295" channel="0"/>
        <assignment controller="10" param="Cutoff" channel="0"/>
        <assignment controller="11" param="Cutoff" paramid="1001" channel="0"/>
        <assignment controller="12" paramid="1001" channel="0" takeover="sometimes"/>
        <assignment controller="13" rpn="3" paramid="1001" channel="0"/>
        <assignment paramid="1001" channel="0"/>
        <assignment controller="14" paramid="-1" channel="3"/>
        <assignment controller="127" paramid="101" channel="15" max="2.5" min="-1"/>
        <assignment controller="32" paramid="102" channel="0"/>
        <assignment nrpn="16383" paramid="103" channel="15" min="0.5"/>)");
    ASSERT_TRUE(manager.SetCurrentMidiConfigFromXml(text));

    const MidiConfig& config = manager.GetCurrentMidiConfig(false);
    // Kept: the empty slot (all ones), CC 127 on channel 15 (range clamped), CC 32, NRPN 16383.
    EXPECT_EQ(config.mCCAssignments.size(), 3u);
    EXPECT_EQ(ParamOf(config, 14, 3), kNoMidiParamId);
    EXPECT_EQ(config.FindCC(127, 15)->mMin, 0);
    EXPECT_EQ(config.FindCC(127, 15)->mMax, 127);
    EXPECT_EQ(ParamOf(config, 32, 0), 102u);
    EXPECT_EQ(config.mNrpnAssignments.at(MidiConfig::NrpnKey(16383, 15)).mMin, 8192);
    EXPECT_TRUE(config.mRpnAssignments.empty());

    std::vector<std::string> messages;
    for (const std::string& message : log.Messages())
        messages.push_back(message.substr(message.find("] ") + 2));
    EXPECT_THAT(messages,
                ElementsAre(" Error : assignment skipped, CC 130 is not one of 0..129",
                            " Error : assignment skipped, channel 16 is not one of 0..15",
                            " Error : assignment skipped, channel missing is not one of 0..15",
                            " Error : assignment skipped, CC -3 is not one of 0..129",
                            " Error : assignment skipped, RPN/NRPN 16384 is not one of 0..16383",
                            " Error : assignment skipped, RPN/NRPN -2 is not one of 0..16383",
                            " Error : assignment skipped, paramid 999 is not a parameter",
                            " Error : assignment skipped, paramid 99999999999 is not a parameter",
                            // read as atoi reads it, clamped to 2147483647: not the "none" of -1
                            " Error : assignment skipped, paramid 4294967295 is not a parameter",
                            "Can't use a param name in that context. Please use paramid instead.",
                            " Can't have both 'param' and 'paramid' attributes.", " Unknown takeover mode : sometimes",
                            " Error : We cannot have CC and RPN/NRPN assigned to the same param",
                            " Error : CC >= 120 are used internally for VST3 Program Changes. Please use another CC.",
                            " Error : CC 32 is used internally for playlist/song selection. Please use another CC"));
    EXPECT_THAT(log.Lines().front(), HasSubstr("MidiConfigFiles.cpp:"));
    EXPECT_THAT(log.Lines().front(), HasSubstr("[GetMidiConfigsFromXmlDocument]"));
}

TEST(MidiConfigFiles, BrokenTextsAndFilesFailWithTheirMessagesAndLeaveTheListsUsable)
{
    LogCapture log;
    TempFolder folder("midi");
    FakeMidiAssignmentManager manager;
    manager.StoreMidiConfig({"Live", false}, MakeConfig("Live", false, {{7, 0, 100}}), false);
    manager.SetCurrentMidiConfigName({"Live", false});

    // A NUL would make the parser read only the text before it.
    std::string withNul = StateText(R"(<assignment controller="9" paramid="101" channel="0"/>)");
    withNul.insert(withNul.find("<assignment"), std::string("\0", 1));
    EXPECT_FALSE(manager.SetCurrentMidiConfigFromXml(withNul));
    EXPECT_TRUE(log.Contains("MIDI configuration state text refused: it holds a NUL character"));
    EXPECT_FALSE(manager.SetCurrentMidiConfigFromXml("<rootnode><midiconfig name=\"x\"><assignment"));
    EXPECT_FALSE(manager.SetCurrentMidiConfigFromXml("<rootnode/>"));
    EXPECT_FALSE(manager.SetCurrentMidiConfigFromXml(""));
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Live");
    EXPECT_EQ(manager.FindAssignmentByCC(7, 0, false).mParamId, 100u);

    struct Case
    {
        const char* mText; // null: no file at all
        const char* mMessage;
    };
    for (const Case& test :
         {Case{nullptr, " Error on opening XML file : filename_plug_prefmidi = "},
          Case{"<other/>", " Error on opening XML file : filename_plug_prefmidi = "},
          Case{"<rootnode><midiconfig name=\"Live\"><assignment", "[XML] Error on parse midi config file "},
          Case{"<rootnode><midiconfig name=\"Bad\"><assignment controller=\"4\" paramid=\"100\" channel=\"0\" "
               "onlyifchanged=\"yes\"/></midiconfig></rootnode>",
               "[XML] Error on parse midi config file "},
          Case{"<rootnode><include/></rootnode>", "[XML] Error on parse midi config file "}})
    {
        log.Clear();
        const std::string path = (folder / "broken.prefmidi.xml").string();
        std::filesystem::remove(path);
        if (test.mText != nullptr)
            WriteText(path, test.mText);
        EXPECT_FALSE(manager.LoadMIDIConfigs(path, false)) << path;
        EXPECT_TRUE(log.Contains(test.mMessage + path)) << test.mMessage;
    }
    EXPECT_TRUE(log.Contains("Attribute (controllers) required not defined"));
    EXPECT_THAT(manager.GetMidiConfigNames(false), ElementsAre("Live"));

    // A factory file may only hold the family defaults: the load stops at the first other name.
    const std::string factory = (folder / "plugin.prefmidi.xml").string();
    WriteText(factory, R"(<rootnode><midiconfig name="SorVik"/><midiconfig name="Mine"/>
                          <midiconfig name="PemBrin 3"/></rootnode>)");
    log.Clear();
    EXPECT_FALSE(manager.LoadMIDIConfigs(factory, true));
    EXPECT_TRUE(log.Contains("The factory midi config Mine is not recognized as one of the expected layout"));
    EXPECT_TRUE(log.Contains("Failed to load factory MIDI Config on file " + factory));
    EXPECT_THAT(manager.GetMidiConfigNames(true), ElementsAre("SorVik"));

    // A file that cannot be written is reported.
    log.Clear();
    std::filesystem::create_directories(folder / "taken");
    EXPECT_FALSE(manager.SaveMIDIConfigs((folder / "taken").string(), false));
    EXPECT_TRUE(log.Contains(" Failed to save midi config pref on file " + (folder / "taken").string()));
    EXPECT_FALSE(manager.LoadFallbackMIDIConfigs((folder / "none.xml").string(), {}, false));
    EXPECT_TRUE(log.Contains("Failed to load controller MIDI Config on file "));
}

TEST(MidiConfigFiles, ImportNeverReplacesAUserConfigurationAndExportRenames)
{
    TempFolder folder("midi");
    const std::string exported = (folder / "Stage.prefmidi.xml").string();
    FakeMidiAssignmentManager manager;
    manager.StoreMidiConfig({"Live", false}, MakeConfig("Live", false, {{7, 0, 100}}), false);
    manager.SetCurrentMidiConfigName({"Live", false});
    ASSERT_TRUE(manager.ExportCurrentMIDIConfigOnFile(exported, "Stage"));
    EXPECT_THAT(ReadText(exported), HasSubstr("<rootnode>\n\t<midiconfig name=\"Stage\" factory=\"0\">"));

    std::string name = "stale";
    ASSERT_TRUE(manager.ImportMIDIConfigFromFile(exported, name));
    EXPECT_EQ(name, "Stage");
    EXPECT_EQ(ParamOf(manager.GetMidiConfig({"Stage", false}), 7, 0), 100u);

    // A file claiming to be a factory "Live": it still becomes a user configuration beside ours.
    const std::string claimed = (folder / "claimed.xml").string();
    WriteText(claimed, R"(<whatever><midiconfig name="Live" factory="1">
                            <assignment controller="9" paramid="101" channel="0"/></midiconfig></whatever>)");
    ASSERT_TRUE(manager.ImportMIDIConfigFromFile(claimed, name));
    EXPECT_EQ(name, "Live_1");
    ASSERT_TRUE(manager.ImportMIDIConfigFromFile(claimed, name));
    EXPECT_EQ(name, "Live_1_1");
    EXPECT_THAT(manager.GetMidiConfigNames(false), ElementsAre("Live", "Stage", "Live_1", "Live_1_1"));
    EXPECT_EQ(ParamOf(manager.GetMidiConfig({"Live", false}), 7, 0), 100u);
    EXPECT_FALSE(manager.GetMidiConfig({"Live_1", false}).mFactory);

    // Two configurations in one file: both stored, no name to select.
    const std::string two = (folder / "two.xml").string();
    WriteText(two, R"(<rootnode><midiconfig name="A"/><midiconfig name="B"/></rootnode>)");
    ASSERT_TRUE(manager.ImportMIDIConfigFromFile(two, name));
    EXPECT_EQ(name, "");
    EXPECT_TRUE(manager.HasMidiConfig({"A", false}));
    EXPECT_TRUE(manager.HasMidiConfig({"B", false}));
}

// A long name has no room left for "_1": the import still takes a name of its own (cut to end in a
// free number) instead of replacing the user's configuration of that name.
TEST(MidiConfigFiles, ImportOfALongNameNeverReplacesAUserConfiguration)
{
    TempFolder folder("midi");
    FakeMidiAssignmentManager manager;
    for (const size_t length : {100u, 127u})
    {
        SCOPED_TRACE(length);
        const std::string longName(length, 'L');
        manager.StoreMidiConfig({longName, false}, MakeConfig(longName, false, {{7, 0, 100}}), false);
        const std::string file = (folder / "long.xml").string();
        WriteText(file, "<rootnode><midiconfig name=\"" + longName +
                            "\"><assignment controller=\"9\" paramid=\"101\" channel=\"0\"/></midiconfig></rootnode>");
        for (int pass = 0; pass < 2; ++pass)
        {
            std::string name;
            ASSERT_TRUE(manager.ImportMIDIConfigFromFile(file, name));
            EXPECT_NE(name, longName);
            EXPECT_LE(name.size(), 127u);
            EXPECT_EQ(ParamOf(manager.GetMidiConfig({name, false}), 9, 0), 101u);
            EXPECT_EQ(ParamOf(manager.GetMidiConfig({longName, false}), 7, 0), 100u) << "the user's stays";
        }
    }
    EXPECT_EQ(manager.GetNbMidiConfigs(), 6);
}

TEST(MidiConfigFiles, SavingAConfigurationStoresSelectsAndWritesIt)
{
    TempFolder folder("midi");
    const std::string path = (folder / "plugin.prefmidi.xml").string();
    std::filesystem::copy_file(MidiFixture("user/plugin.prefmidi.xml"), path);
    FakeMidiAssignmentManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(path, false));
    ASSERT_EQ(manager.GetCurrentMidiConfigName(), "Live");
    manager.SetMIDICCAssigned(101, 50, 0, false, false);
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).mModified);

    // Re-reading the file selects its default, which must not lose the configuration being saved.
    EXPECT_TRUE(manager.SaveMidiConfigToFile(manager.GetCurrentMidiConfig(false), path, false)); // "Live" was there
    EXPECT_FALSE(manager.GetCurrentMidiConfig(false).mModified);
    EXPECT_EQ(ParamOf(manager.GetCurrentMidiConfig(false), 50, 0), 101u);
    MidiConfig fresh = MakeConfig("Solo", false, {{51, 0, 102}});
    EXPECT_FALSE(manager.SaveMidiConfigToFile(fresh, path, false)); // "Solo" was not
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Solo");

    FakeMidiAssignmentManager next;
    ASSERT_TRUE(next.LoadMIDIConfigs(path, false));
    EXPECT_THAT(next.GetMidiConfigNames(false), ElementsAre("Live", "Generic", "Solo"));
    EXPECT_EQ(ParamOf(next.GetMidiConfig({"Live", false}), 50, 0), 101u);
    EXPECT_EQ(ParamOf(next.GetMidiConfig({"Live", false}), 20, 0), 105u);
    EXPECT_EQ(ParamOf(next.GetMidiConfig({"Solo", false}), 51, 0), 102u);
    // Takeover is not written: a reloaded configuration answers the global mode.
    EXPECT_EQ(next.FindAssignmentByCC(40, 0, false).mTakeover, kTakeoverNone);
}

// A user file whose read fails for a moment is not written over by the lists, which lack its
// configurations; the next load reads them and the save goes through.
TEST(MidiConfigFiles, AUserFileWhoseReadFailedIsNotWrittenOver)
{
    LogCapture log;
    Resources::GetInstance().SetResourcesFolder(MidiFixture("factory").string());
    const UserFiles userFiles;
    const std::string path = MidiConfigManager::GetUserMidiConfigsPath();
    const std::string before = ReadText(path);
    FakeMidiAssignmentManager manager;
    {
        Velmora::Testing::FailingReads failing(path);
        EXPECT_FALSE(manager.LoadUserMIDIConfigs(true));
    }
    EXPECT_THAT(manager.GetMidiConfigNames(false), IsEmpty());
    EXPECT_FALSE(manager.SaveMIDIConfigs(path, false));
    EXPECT_FALSE(manager.SaveAllMIDIConfigs());
    EXPECT_TRUE(
        log.Contains(" Not saved: " + path + " could not be read, and is left as it is until it is read again"));
    EXPECT_EQ(ReadText(path), before);

    // Saving one configuration reads the file first: this time it comes whole.
    EXPECT_FALSE(manager.SaveMidiConfigToFile(MakeConfig("Solo", false, {{51, 0, 102}}), path, false));
    FakeMidiAssignmentManager next;
    ASSERT_TRUE(next.LoadMIDIConfigs(path, false));
    EXPECT_THAT(next.GetMidiConfigNames(false), ElementsAre("Live", "Generic", "Solo"));
}

// A user file that reads but cannot be understood (damaged, or edited by hand) leaves the lists
// without its configurations; the next save keeps it aside as "<file>.invalid" before it writes the
// lists, as the tag and playlist files do, instead of writing over what the user had. An empty file
// holds nothing and is simply written.
TEST(MidiConfigFiles, AUserFileThatCannotBeReadAsConfigurationsIsKeptAsideBeforeASave)
{
    LogCapture log;
    Resources::GetInstance().SetResourcesFolder(MidiFixture("factory").string());
    const UserFiles userFiles;
    const std::string path = MidiConfigManager::GetUserMidiConfigsPath();
    const std::string aside = path + ".invalid";
    for (const char* text : {"<rootnode><midiconfig name=\"Live\"><assignment",
                             "<rootnode><midiconfig name=\"Live\"><assignment controller=\"4\" paramid=\"100\" "
                             "channel=\"0\" onlyifchanged=\"yes\"/></midiconfig></rootnode>",
                             "<configurations><midiconfig name=\"Live\"/></configurations>", ""})
    {
        SCOPED_TRACE(text);
        std::filesystem::remove(aside);
        WriteText(path, text);
        FakeMidiAssignmentManager manager;
        EXPECT_FALSE(manager.LoadMIDIConfigs(path, false));
        manager.StoreMidiConfig({"Solo", false}, MakeConfig("Solo", false, {{51, 0, 102}}), false);
        ASSERT_TRUE(manager.SaveMIDIConfigs(path, false));
        if (*text != '\0')
        {
            EXPECT_EQ(ReadText(aside), text);
            EXPECT_TRUE(log.Contains("The invalid file " + path + " is kept as " + aside));
        }
        else
            EXPECT_FALSE(std::filesystem::exists(aside));
        FakeMidiAssignmentManager next;
        ASSERT_TRUE(next.LoadMIDIConfigs(path, false));
        EXPECT_THAT(next.GetMidiConfigNames(false), ElementsAre("Solo"));

        // Kept once: the next save writes the file it wrote.
        ASSERT_TRUE(manager.SaveMIDIConfigs(path, false));
        if (*text != '\0')
            EXPECT_EQ(ReadText(aside), text);
    }
    std::filesystem::remove(aside);
}

// A second damaged file, read after the first one was kept aside, is kept beside it as
// "<file>.invalid.2": what the user had the first time is not lost. Both user files, each with its
// own load and save.
TEST(MidiConfigFiles, ASecondDamagedUserFileIsKeptBesideTheFirst)
{
    LogCapture log;
    Resources::GetInstance().SetResourcesFolder(MidiFixture("factory").string());
    const UserFiles userFiles;
    struct Case
    {
        std::string mPath;
        bool mFallback;
    };
    for (const Case& c : {Case{MidiConfigManager::GetUserMidiConfigsPath(), false},
                          Case{MidiConfigManager::GetUserControllerConfigsPath(), true}})
    {
        SCOPED_TRACE(c.mPath);
        const std::string first = "<rootnode><midiconfig name=\"Live\"><assignment";
        const std::string second = "<rootnode><midiconfig name=\"Solo\"";
        for (const std::string& text : {first, second})
        {
            WriteText(c.mPath, text);
            FakeMidiAssignmentManager manager;
            EXPECT_FALSE(c.mFallback ? manager.LoadFallbackMIDIConfigs(c.mPath, {}, true)
                                     : manager.LoadMIDIConfigs(c.mPath, false));
            ASSERT_TRUE(manager.SaveMIDIConfigs(c.mPath, c.mFallback));
        }
        EXPECT_EQ(ReadText(c.mPath + ".invalid"), first);
        EXPECT_EQ(ReadText(c.mPath + ".invalid.2"), second);
        EXPECT_TRUE(log.Contains("The invalid file " + c.mPath + " is kept as " + c.mPath + ".invalid.2"));
        std::filesystem::remove(c.mPath + ".invalid");
        std::filesystem::remove(c.mPath + ".invalid.2");
    }
}

// A user folder that cannot be looked into at the start says nothing of the files in it: they count
// as not read, and the lists, which lack their configurations, are not saved over them once the
// folder is back. The same when the folder closed is one above the user data folder, so that the
// user data folder itself cannot be had at that moment.
TEST(MidiConfigFiles, AFailedCheckForAUserFileIsAFailedRead)
{
    LogCapture log;
    Resources::GetInstance().SetResourcesFolder(MidiFixture("factory").string());
    const UserFiles userFiles;
    const std::string path = MidiConfigManager::GetUserMidiConfigsPath();
    const std::filesystem::path midiFolder = std::filesystem::path(path).parent_path();
    const std::filesystem::path aboveUserData =
        std::filesystem::path(Resources::GetInstance().GetUserDataFolder()).parent_path();
    const std::string before = ReadText(path);
    for (const std::filesystem::path& folder : {midiFolder, aboveUserData})
    {
        SCOPED_TRACE(folder.string());
        FakeMidiAssignmentManager manager;
        const auto rights = std::filesystem::status(folder).permissions();
        std::filesystem::permissions(folder, std::filesystem::perms::none);
        bool loaded = true;
        Velmora::Testing::RunWithoutPermissionOverride([&] { loaded = manager.LoadUserMIDIConfigs(false); });
        std::filesystem::permissions(folder, rights);
        EXPECT_FALSE(loaded);
        EXPECT_THAT(manager.GetMidiConfigNames(false), IsEmpty());
        EXPECT_FALSE(manager.SaveAllMIDIConfigs());
        EXPECT_EQ(ReadText(path), before);
    }
}

// A user file deleted after its read failed is clearly gone: nothing of it can be lost, and the lists
// are saved as a new file.
TEST(MidiConfigFiles, AUserFileGoneAfterItsFailedReadIsWritten)
{
    LogCapture log;
    Resources::GetInstance().SetResourcesFolder(MidiFixture("factory").string());
    const UserFiles userFiles;
    const std::string path = MidiConfigManager::GetUserMidiConfigsPath();
    FakeMidiAssignmentManager manager;
    {
        Velmora::Testing::FailingReads failing(path);
        EXPECT_FALSE(manager.LoadUserMIDIConfigs(false));
    }
    std::filesystem::remove(path);
    manager.StoreMidiConfig({"Solo", false}, MakeConfig("Solo", false, {{51, 0, 102}}), false);
    EXPECT_TRUE(manager.SaveMIDIConfigs(path, false));
    FakeMidiAssignmentManager next;
    ASSERT_TRUE(next.LoadMIDIConfigs(path, false));
    EXPECT_THAT(next.GetMidiConfigNames(false), ElementsAre("Solo"));
}

// A save that does not reach the file leaves the configuration marked as unsaved: the toolbar shows
// its "*" and offers the save again, which goes through once the file reads.
TEST(MidiConfigFiles, AConfigurationWhoseSaveFailedStaysMarkedUnsaved)
{
    LogCapture log;
    Resources::GetInstance().SetResourcesFolder(MidiFixture("factory").string());
    const UserFiles userFiles;
    const std::string path = MidiConfigManager::GetUserMidiConfigsPath();
    const std::string before = ReadText(path);
    FakeMidiAssignmentManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(path, false));
    manager.SetMIDICCAssigned(101, 50, 0, false, false);
    {
        Velmora::Testing::FailingReads failing(path);
        manager.SaveMidiConfigToFile(manager.GetCurrentMidiConfig(false), path, false);
    }
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Live");
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).mModified);
    EXPECT_EQ(ParamOf(manager.GetCurrentMidiConfig(false), 50, 0), 101u);

    manager.SaveMidiConfigToFile(manager.GetCurrentMidiConfig(false), path, false);
    EXPECT_FALSE(manager.GetCurrentMidiConfig(false).mModified);
    FakeMidiAssignmentManager next;
    ASSERT_TRUE(next.LoadMIDIConfigs(path, false));
    EXPECT_EQ(ParamOf(next.GetMidiConfig({"Live", false}), 50, 0), 101u);
}

// A user file the user made read-only cannot be opened for writing: the save fails with its message
// and leaves the file as it is, where a file written beside it and renamed over it replaced it.
TEST(MidiConfigFiles, AReadOnlyUserFileIsNotWrittenOver)
{
    LogCapture log;
    Resources::GetInstance().SetResourcesFolder(MidiFixture("factory").string());
    const UserFiles userFiles;
    const std::string path = MidiConfigManager::GetUserMidiConfigsPath();
    const std::string before = ReadText(path);
    FakeMidiAssignmentManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigs(path, false));
    manager.SetMIDICCAssigned(101, 50, 0, false, false);
    // The folder stays open to everyone: only the file itself refuses the write.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const auto folderRights = std::filesystem::status(folder).permissions();
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    const auto rights = std::filesystem::status(path).permissions();
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    bool saved = true;
    Velmora::Testing::RunWithoutPermissionOverride(
        [&]
        {
            saved = manager.SaveMIDIConfigs(path, false);
            manager.SaveMidiConfigToFile(manager.GetCurrentMidiConfig(false), path, false);
        });
    const auto after = std::filesystem::status(path).permissions();
    std::filesystem::permissions(path, rights);
    std::filesystem::permissions(folder, folderRights);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(log.Contains(" Failed to save midi config pref on file " + path));
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(after & std::filesystem::perms::owner_write, std::filesystem::perms::none);
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).mModified);
}
