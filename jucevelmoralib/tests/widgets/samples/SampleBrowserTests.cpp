// The first-generation sample browser: following its parameter, the path limit, imports under
// free names, stepping across banks and deletions that stay inside the sample folders.

#include "jucevelmoralib/tests/widgets/samples/SampleBrowserTestSupport.h"

#include "jucevelmoralib/src/widgets/samples/SampleImport.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Velmora::Testing::LogCapture;

namespace {

constexpr uint32_t kPath = 10;

class FirstBrowser : public Testing::SampleBrowserFixture
{
protected:
    SampleBrowser& Make(const std::string& inValue = {}, const std::string& inAttributes = "bank-subfolder=\"V2\"",
                        const std::string& inListLook = {}, const std::string& inParams = {})
    {
        DataParam(kPath, inValue);
        Build("<samplebrowser title=\"sb\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" param=\"10\" default-bank=\"Pads\" "
              "default-sample=\"\" default-user-bank=\"Main\" " +
              inAttributes + ">" + inParams +
              Testing::InZoomable("<samplebanklist title=\"sb_FactoryBankList\" x=\"0\" y=\"0\" w=\"100\" h=\"30\" " +
                                      inListLook + "/>",
                                  100, 100) +
              Testing::InZoomable("<samplebanklist title=\"sb_UserBankList\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>", 100,
                                  100) +
              Testing::InZoomable("<samplelist title=\"sb_SampleList\" x=\"0\" y=\"0\" w=\"100\" h=\"30\" " +
                                      inListLook + "/>",
                                  100, 100) +
              "<button title=\"sb_Close\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
              "<button title=\"sb_ImportFolder\" x=\"10\" y=\"0\" w=\"10\" h=\"10\"/>"
              "<button title=\"sb_ImportSample\" x=\"20\" y=\"0\" w=\"10\" h=\"10\"/></samplebrowser>");
        return Get<SampleBrowser>("sb");
    }
};

// A path is at the root when its leading components are the root's: a sibling folder whose name
// starts like the root's is not.
TEST(SampleImportRoot, WholeComponentsOfThePathNameTheRoot)
{
    Velmora::Testing::TempFolder folder{"sample-root"};
    const std::string root = (folder / "R").string();
    std::filesystem::create_directories(root + "/Bank");
    std::filesystem::create_directories(root + "-other/Bank");
    const struct
    {
        std::string mPath;
        std::string mRoot;
        bool mAtRoot;
    } cases[] = {
        {root + "/Bank/a.wav", root, true},
        {root + "/Bank/a.wav", root + "/", true},
        {root, root, true},
        {root + "-other/Bank/a.wav", root, false},
        {root + "-other/Bank/a.wav", root + "/", false},
        {root + "Bank/a.wav", root, false},
        {(folder / "elsewhere.wav").string(), root, false},
        {"", root, false},
        {root + "/Bank/a.wav", "", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(SampleImport::StartsAtRoot(entry.mPath, entry.mRoot), entry.mAtRoot)
            << entry.mPath << " in " << entry.mRoot;
}

// Both browser generations take the editor's shared popup the same way: without one, or with another
// kind of component under its name, one runtime error (not the look-up's own exception).
TEST_F(FirstBrowser, TheSharedPopupMustBeAMessagePopup)
{
    const auto outcome = [this]
    {
        try
        {
            FindSharedMessagePopup(Shared());
        }
        catch (const CException& inError)
        {
            return "CException: " + inError.GetText();
        }
        catch (const std::runtime_error& inError)
        {
            return std::string(inError.what());
        }
        return std::string("found");
    };
    EXPECT_EQ(outcome(), "Mandatory component MessagePopup not found");
    DeclarativeUI::SmartComponent other("MessagePopup");
    Shared().GetComponents()["MessagePopup"] = &other;
    EXPECT_EQ(outcome(), "Mandatory component MessagePopup not found");
    Shared().GetComponents().erase("MessagePopup");
    Make();
    EXPECT_EQ(outcome(), "found");
}

TEST_F(FirstBrowser, TakesOverTheStoredPath)
{
    const std::string pad = File("Factory/V2/Pads/Warm Pad.wav");
    File("Factory/V2/Pads/Cold Pad.wav");
    auto& browser = Make(pad);
    EXPECT_EQ(browser.GetCurrentBank(), "Pads");
    EXPECT_EQ(browser.GetCurrentSample(), "Warm Pad");
    EXPECT_EQ(browser.GetCurrentListPath(), "Factory/V2");
    auto& list = *browser.GetSampleList();
    ASSERT_EQ(list.GetItemCount(), 2u);
    EXPECT_EQ(list.GetSelectedIndex(), 1);

    // A path outside the root shows the factory default bank with the file's name.
    std::vector<std::string> names;
    Connect<void(const std::string&)>(browser, "FileNameChanged",
                                      [&](const std::string& inName) { names.push_back(inName); });
    const std::string outside = File(samples.Path().string() + "-other/Elsewhere/Bank/x.wav");
    browser.OnSampleSelected(outside, 0);
    EXPECT_EQ(browser.GetCurrentBank(), "Pads");
    EXPECT_EQ(browser.GetCurrentListPath(), "Factory/V2");
    // The extra entry writes the empty value.
    browser.OnSampleSelected("ignored", 1);
    EXPECT_EQ(DataOf(kPath), "");
    EXPECT_EQ(names, (std::vector<std::string>{"x", "Empty"}));
    std::filesystem::remove_all(samples.Path().string() + "-other");
}

// The bank subfolder may come from the predefined style; the browser knows its own signals and
// slots and the standard ones of every component, not those of the top-level component it replaces.
TEST_F(FirstBrowser, TheSubfolderComesFromTheStyleAndUnknownNamesGoToTheComponent)
{
    const std::string pad = File("Factory/V2/Pads/Warm Pad.wav");
    const auto style = xml_tools::ParseString(R"(<style bank-subfolder="V2"/>)");
    Shared().GetStyles()["S"] = style.GetFirstElement();
    auto& browser = Make(pad, "predefined-style=\"S\"");
    EXPECT_EQ(browser.GetCurrentListPath(), "Factory/V2");
    EXPECT_EQ(browser.GetCurrentBank(), "Pads");
    EXPECT_EQ(browser.GetSampleList()->GetItemCount(), 1u);
    Shared().GetStyles().clear();

    DeclarativeUI::SignalInfo info;
    EXPECT_TRUE(browser.GetSignal("FileNameChanged", info));
    EXPECT_TRUE(browser.GetSignal("IsVisible", info));
    EXPECT_FALSE(browser.GetSignal("OpenFinished", info));
    EXPECT_TRUE(browser.GetSlot("LoadNext", info));
    EXPECT_TRUE(browser.GetSlot("SetText", info));
    EXPECT_FALSE(browser.GetSlot("SetReferencePosition", info));
}

TEST_F(FirstBrowser, RefusesAPathLongerThan256Bytes)
{
    auto& browser = Make();
    const std::string kept = DataOf(kPath);
    LogCapture log;
    browser.OnSampleSelected("/" + std::string(256, 'a'), 0);
    EXPECT_EQ(PopupMessage(), "Failed to load sample: Sample path is too long.");
    EXPECT_EQ(Popup().mTitle->GetText(), "Loading failed");
    EXPECT_EQ(DataOf(kPath), kept);
    EXPECT_TRUE(log.Contains("The selected sample path is too long to be loaded."));
    const std::string longest = "/" + std::string(255, 'a');
    browser.OnSampleSelected(longest, 0);
    EXPECT_EQ(DataOf(kPath), longest);
}

TEST_F(FirstBrowser, ImportsNeverOverwrite)
{
    Folder("User/V2/Drums");
    Folder("User/V2/Drums(1)");
    const std::string source = Folder(samples.Path().string() + "-src/Drums");
    File(source + "/a.wav");
    File(source + "/b.WAV");
    File(source + "/notes.txt");
    File(source + "/sub/c.wav");
    auto& browser = Make();
    Testing::CallSlot<void(const std::string&)>(browser, "AddFolder", source);
    EXPECT_TRUE(std::filesystem::is_directory(samples / "User/V2/Drums(2)"));
    std::error_code ignored;
    std::vector<std::string> copied;
    for (const auto& entry : std::filesystem::directory_iterator(samples / "User/V2/Drums(2)", ignored))
        copied.push_back(entry.path().filename().string());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"a.wav", "b.WAV"}));
    EXPECT_EQ(browser.GetShownBank(), "Drums(2)");
    EXPECT_EQ(browser.GetCurrentBankList(), browser.GetUserBankList());

    // A file goes to the default user bank while the factory banks are shown, under a free name.
    File("User/V2/Main/kick.wav");
    File("User/V2/Main/kick(1).wav");
    File(source + "/kick.wav", "new");
    browser.ShowList(true, "Pads");
    Testing::CallSlot<void(const std::string&)>(browser, "AddSample", source + "/kick.wav");
    EXPECT_EQ(DataOf(kPath), (samples / "User/V2/Main/kick(2).wav").string());
    EXPECT_EQ(browser.GetShownBank(), "Main");
    std::filesystem::remove_all(samples.Path().string() + "-src");
}

TEST_F(FirstBrowser, StepsAcrossBanksSkippingEmptyOnes)
{
    const std::string a1 = File("Factory/V2/A/a1.wav");
    const std::string a2 = File("Factory/V2/A/a2.wav");
    Folder("Factory/V2/B");
    const std::string c1 = File("Factory/V2/C/c1.wav");
    auto& browser = Make(c1);
    // Down on the last file of the last bank loads the first file of the first bank.
    EXPECT_TRUE(browser.keyPressed(Key(juce::KeyPress::downKey)));
    EXPECT_EQ(DataOf(kPath), a1);
    EXPECT_TRUE(browser.keyPressed(Key(juce::KeyPress::downKey)));
    EXPECT_EQ(DataOf(kPath), a2);
    Testing::CallSlot<void()>(browser, "LoadNext");
    EXPECT_EQ(DataOf(kPath), c1);
    // Back from C over the empty B: stepping back over empty banks stops at the first bank.
    Testing::CallSlot<void()>(browser, "LoadPrevious");
    EXPECT_EQ(DataOf(kPath), a2);
    Testing::CallSlot<void()>(browser, "LoadPrevious");
    EXPECT_EQ(DataOf(kPath), a1);
    // The first move back from the first bank wraps to the last one.
    Testing::CallSlot<void()>(browser, "LoadPrevious");
    EXPECT_EQ(DataOf(kPath), c1);
    EXPECT_FALSE(browser.keyPressed(Key('x')));
}

// A bank folder the user may not read: clicking it shows the bank empty and logs why in one line,
// and the browser goes on (the next bank lists). Root reads anything, so the click runs with an
// ordinary user's file rights.
TEST_F(FirstBrowser, ABankThatCannotBeListedIsShownEmptyAndTheNextBankLists)
{
    const std::string pad = File("Factory/V2/Pads/a.wav");
    File("Factory/V2/Locked/l.wav");
    File("Factory/V2/Strings/s.wav");
    auto& browser = Make(pad);
    auto& banks = *browser.GetFactoryBankList();
    auto& list = *browser.GetSampleList();
    ASSERT_EQ(Names(list), std::vector<std::string>{"a.wav"});
    const std::string locked = Root() + "/Factory/V2/Locked";
    // The temporary root is private to its owner: the ordinary user must reach the banks.
    std::filesystem::permissions(samples.Path(),
                                 std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    const Testing::UnlistableFolder unlistable(locked);
    {
        const Testing::ScopedUserFileRights user;
        if (!unlistable.Denied())
            GTEST_SKIP() << "a folder with mode 000 can be listed with these file rights";
        auto* row = Row(banks, "Locked");
        ASSERT_NE(row, nullptr);
        LogCapture log;
        Click(*row);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Cannot list \"" + locked + "\": Permission denied"});
    }
    EXPECT_EQ(browser.GetShownBank(), "Locked");
    EXPECT_EQ(list.GetCurrentFolder(), locked);
    EXPECT_EQ(list.GetItemCount(), 0u);
    auto* next = Row(banks, "Strings");
    ASSERT_NE(next, nullptr);
    Click(*next);
    EXPECT_EQ(Names(list), std::vector<std::string>{"s.wav"});
}

TEST_F(FirstBrowser, DeletesOnlyInsideTheSampleFolders)
{
    const std::string kick = File("User/V2/Drums/kick.wav");
    const std::string outside = File(samples.Path().string() + "-out/x.wav");
    File(samples.Path().string() + "-out/Keep/y.wav");
    Folder("User/V2/Pads");
    auto& browser = Make(kick);
    std::vector<std::string> removed;
    Connect<void(const std::string&)>(browser, "RemovedSample",
                                      [&](const std::string& inPath) { removed.push_back(inPath); });
    Connect<void(const std::string&)>(browser, "RemovedFolder",
                                      [&](const std::string& inPath) { removed.push_back(inPath); });

    browser.DeleteSample(outside);
    browser.DeleteSample(Root() + "/User/V2/Drums");
    const std::string outsideName = std::filesystem::path(samples.Path().string() + "-out").filename().string();
    browser.DeleteSample(Root() + "/../" + outsideName + "/x.wav");
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(kick));
    // Banks are removed from the user list only, by one safe name.
    browser.ShowList(true, "Pads");
    browser.RemoveBank("Pads");
    EXPECT_TRUE(std::filesystem::exists(samples / "User/V2/Pads"));
    browser.ShowList(false, "Drums");
    browser.RemoveBank("../../" + outsideName + "/Keep");
    browser.RemoveBank("..");
    EXPECT_TRUE(std::filesystem::exists(samples.Path().string() + "-out/Keep/y.wav"));
    EXPECT_TRUE(removed.empty());

    browser.DeleteSample(kick);
    EXPECT_FALSE(std::filesystem::exists(kick));
    browser.RemoveBank("Drums");
    EXPECT_FALSE(std::filesystem::exists(samples / "User/V2/Drums"));
    EXPECT_EQ(removed, (std::vector<std::string>{kick, Root() + "/User/V2/Drums"}));
    // The bank of the loaded sample is gone: the factory default bank is current again.
    EXPECT_EQ(browser.GetCurrentBank(), "Pads");
    EXPECT_EQ(browser.GetCurrentListPath(), "Factory/V2");
    EXPECT_EQ(browser.GetShownBank(), "Main");
    Testing::RunPostedMessages();
    EXPECT_EQ(Names(*browser.GetUserBankList()), (std::vector<std::string>{"Main", "Pads"}));
    std::filesystem::remove_all(samples.Path().string() + "-out");
}

TEST_F(FirstBrowser, UserSamplesAreAllOrNothing)
{
    DataParam(kPath);
    const std::string error = BuildError(
        "<samplebrowser title=\"sb\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" param=\"10\" "
        "default-bank=\"Pads\" default-sample=\"\" default-user-bank=\"Main\">" +
        Testing::InZoomable("<samplebanklist title=\"sb_FactoryBankList\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>", 100,
                            100) +
        Testing::InZoomable("<samplebanklist title=\"sb_UserBankList\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>", 100,
                            100) +
        Testing::InZoomable("<samplelist title=\"sb_SampleList\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>", 100, 100) +
        "<button title=\"sb_Close\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
        "<button title=\"sb_ImportFolder\" x=\"10\" y=\"0\" w=\"10\" h=\"10\"/></samplebrowser>");
    EXPECT_NE(
        error.find("SampleBrowser : To support user sample, define all children sb_UserBankList, sb_ImportFolder, "
                   "sb_ImportSample. Define none of them to support only Factory samples"),
        std::string::npos)
        << error;
}

TEST_F(FirstBrowser, SlotCountFromTheParameterLayout)
{
    builder.generator.mParams[9] = Testing::FakeParameter("slot", {"a", "b"});
    DataParam(11);
    builder.generator.mParams[12] = Testing::FakeParameter("extra 1");
    builder.generator.mParams[13] = Testing::FakeParameter("extra 2");
    const std::string threeIds =
        "<multiple_params param=\"9\"/><multiple_params param=\"10\"/><multiple_params param=\"11\"/>";
    auto& several = Make({}, {}, {}, threeIds);
    EXPECT_EQ(several.GetSampleCount(), 2);
    EXPECT_FALSE(several.IsSingle());
    // Another slot's path is reported with its slot number only.
    std::vector<std::string> reports;
    Connect<void(const std::string&, int)>(several, "FileNameChangedOnIdx",
                                           [&](const std::string& inName, int inSlot)
                                           { reports.push_back(inName + " " + std::to_string(inSlot)); });
    const std::string other = "/x/Other.wav";
    builder.generator.mParams[11].mData.assign(other.begin(), other.end());
    several.UpdateFromParam(11);
    EXPECT_EQ(reports, (std::vector<std::string>{"Other 1"}));
}

TEST_F(FirstBrowser, AdditionalParametersHalveTheCount)
{
    builder.generator.mParams[9] = Testing::FakeParameter("slot", {"a", "b"});
    DataParam(11);
    builder.generator.mParams[12] = Testing::FakeParameter("extra 1", {}, 1.0f);
    builder.generator.mParams[13] = Testing::FakeParameter("extra 2", {}, 1.0f);
    std::string ids;
    for (int id = 9; id <= 13; ++id)
        ids += "<multiple_params param=\"" + std::to_string(id) + "\"/>";
    auto& browser = Make({}, "additional-parameters=\"true\"", {}, ids);
    EXPECT_EQ(browser.GetSampleCount(), 2);
    // The factory list shown: a trigger sets the slot's additional parameter to 0.
    Testing::CallSlot<void(int)>(browser, "AdditionalParamTrigger", 1);
    EXPECT_EQ(builder.generator.mParams[12].mValue, 0.0f);
    Testing::CallSlot<void(int)>(browser, "AdditionalParamTrigger", 0);
    EXPECT_EQ(builder.generator.mParams[12].mValue, 1.0f);
    // No factory bank chosen: not the default bank.
    builder.generator.mParams[12].mValue = 0.0f;
    Testing::CallSlot<void()>(browser, "FactoryButtonClicked");
    EXPECT_EQ(builder.generator.mParams[12].mValue, 1.0f);
}

TEST_F(FirstBrowser, ASlotCountMustMatch)
{
    builder.generator.mParams[9] = Testing::FakeParameter("slot", {"a", "b", "c"});
    DataParam(kPath);
    DataParam(11);
    EXPECT_NE(
        BuildError("<samplebrowser title=\"sb\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" param=\"10\" default-bank=\"P\" "
                   "default-sample=\"\" default-user-bank=\"M\"><multiple_params param=\"9\"/>"
                   "<multiple_params param=\"10\"/><multiple_params param=\"11\"/></samplebrowser>")
            .find("SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples."),
        std::string::npos);
}

TEST_F(FirstBrowser, TheDefaultsAreRequired)
{
    DataParam(kPath);
    EXPECT_NE(BuildError("<samplebrowser title=\"sb\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" param=\"10\" "
                         "default-sample=\"\" default-user-bank=\"M\"/>")
                  .find("default-bank"),
              std::string::npos);
}

TEST_F(FirstBrowser, Picture)
{
    File("Factory/V2/Pads/Air.wav");
    const std::string warm = File("Factory/V2/Pads/Warm.wav");
    File("Factory/V2/Pads/Zero.wav");
    File("Factory/V2/Bass/Sub.wav");
    auto& browser =
        Make(warm, "bank-subfolder=\"V2\"",
             "text-color=\"FFD0D0D0\" fontsize=\"12\" border=\"1\" border-thickness=\"1\" "
             "border-color=\"FF505050\" text-color-selected=\"FFFFC000\" border-color-selected=\"FFFFC000\"");
    browser.Show();
    EXPECT_TRUE(Testing::MatchesReferencePicture(
        Testing::SideBySide({browser.GetFactoryBankList(), browser.GetSampleList()}), "sample-browser-first"));
}

} // namespace
