// The sample browsers' lists of both generations: what a folder lists, the bank order, layout,
// keys, the delete confirmation and the cued selection.

#include "jucevelmoralib/tests/widgets/samples/SampleBrowserTestSupport.h"

#include "jucevelmoralib/src/widgets/buttons/Button.h"

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

// Every owner call as a line: "selected <path> <kind>", "cued <path>", "delete <path>" ...
class RecordingOwner : public SampleList::Owner, public NewSampleList::Owner, public SampleBankListOwner
{
public:
    void FocusBankList() override { mCalls.push_back("focus"); }
    void OnSampleSelected(const std::string& inPath, int inKind) override
    {
        mCalls.push_back("selected " + Name(inPath) + " " + std::to_string(inKind));
    }
    void OnSampleSelected(const std::string& inPath, bool inExtra, int64_t) override
    {
        mCalls.push_back("selected " + Name(inPath) + " " + (inExtra ? "1" : "0"));
    }
    void OnSampleCued(const std::string& inPath, int64_t inDepth) override
    {
        mCalls.push_back("cued " + Name(inPath) + " " + std::to_string(inDepth));
    }
    void DeleteSample(const std::string& inPath) override { mCalls.push_back("delete " + Name(inPath)); }
    void OnSampleValidated(const std::string& inPath) override { mCalls.push_back("validated " + Name(inPath)); }
    void OnBankSelected(const std::string& inBank, bool inFactory) override
    {
        mCalls.push_back("bank " + inBank + " " + (inFactory ? "1" : "0"));
    }
    void RemoveBank(const std::string& inBank) override { mCalls.push_back("remove " + inBank); }
    void EnterSampleList() override { mCalls.push_back("enter"); }

    static std::string Name(const std::string& inPath) { return std::filesystem::path(inPath).filename().string(); }
    std::vector<std::string> mCalls;
};

class SampleLists : public Testing::SampleBrowserFixture
{
protected:
    template <class List> List& Make(const std::string& inTag, const std::string& inAttributes = {}, int inWidth = 200)
    {
        Build(Testing::InZoomable("<" + inTag + " title=\"list\" x=\"0\" y=\"0\" w=\"" + std::to_string(inWidth) +
                                      "\" h=\"30\" " + inAttributes + "/>",
                                  inWidth));
        auto& list = Get<List>("list");
        return list;
    }
    static void Click(DeclarativeUI::SmartComponent& ioComponent, bool inDouble = false)
    {
        const juce::Point<float> at(1.0f, 1.0f);
        const auto event = Testing::MakeMouseEvent(ioComponent, at, juce::ModifierKeys::leftButtonModifier, at);
        if (inDouble)
        {
            ioComponent.mouseDoubleClick(event);
            return;
        }
        // The pointer is over it: buttons drop a release outside.
        ioComponent.SimulateHover(true);
        ioComponent.mouseDown(event);
        ioComponent.mouseUp(event);
        ioComponent.SimulateHover(false);
    }

    RecordingOwner owner;
};

TEST_F(SampleLists, AFolderListsItsAcceptedFilesInByteOrder)
{
    File("Bank/b.WAV");
    File("Bank/a.wav");
    File("Bank/c.txt");
    Folder("Bank/d.wav");
    File("Bank/noext");
    auto& list = Make<SampleList>("samplelist");
    list.SetFolder(Root() + "/Bank", false, false, false);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.wav", "b.WAV"}));
    EXPECT_EQ(list.getHeight(), 30 * 3);

    // A lone "*" takes the files without extension.
    list.mExtensions = SampleFolders::ExtensionsFromWildcard("*");
    list.SetFolder(Root() + "/Bank", true, false, false);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"noext"}));
    EXPECT_EQ(SampleFolders::ExtensionsFromWildcard("*.WAV;*.Aif"), (std::vector<std::string>{".wav", ".aif"}));
}

TEST_F(SampleLists, RowsDropOneExtensionAfterTheFirstLayoutWhileTheSelectionMatchesWithoutTwo)
{
    File("Bank/a.b.wav");
    auto& list = Make<SampleList>("samplelist");
    const auto shown = [&] { return list.GetItem(0)->GetNormalDrawable().GetTextPart().GetText(); };
    // The build's layout has already turned the extensions off.
    list.SetFolder(Root() + "/Bank", false, false, false);
    EXPECT_EQ(shown(), "a.b");
    list.SetSelectedItem("a");
    EXPECT_EQ(list.GetSelectedIndex(), 0);
}

TEST_F(SampleLists, BankListsPutTheDefaultUserBankFirstAndCreateIt)
{
    Folder("Factory/Pads");
    Folder("Factory/Bass");
    File("Factory/loose.wav");
    Folder("User/B");
    Folder("User/a");
    auto& first = Make<SampleBankList>("samplebanklist", "ignore-banks=\"Foo, Bar\"");
    Folder("User/Foo");
    Folder("User/Bar");
    first.mDefaultUserBank = "Main";
    first.mShowFactoryBanks = false;
    first.SetFolder(Root(), false, true, false);
    EXPECT_TRUE(std::filesystem::is_directory(samples / "User/Main"));
    // "Foo" is ignored; "Bar" is not, the second piece keeps its blank.
    EXPECT_EQ(Names(first), (std::vector<std::string>{"Main", "B", "Bar", "a"}));
    // The default user bank carries the factory flag in this generation: no remove button.
    EXPECT_EQ(first.GetItem(0)->GetRemoveButton(), nullptr);
    EXPECT_NE(first.GetItem(1)->GetRemoveButton(), nullptr);

    first.mShowFactoryBanks = true;
    first.mShowUserBanks = false;
    first.SetFolder(Root(), true, true, false);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"Bass", "Pads"}));
}

// A user folder the user may only read (a shared library) has no room for the default bank: that
// is logged, and the banks already there are still shown in both generations.
TEST_F(SampleLists, AReadOnlyUserFolderStillShowsItsBanks)
{
    Folder("Factory/Pads");
    Folder("User/B");
    Folder("User/a");
    Build(Testing::InZoomable("<samplebanklist title=\"first\" x=\"0\" y=\"0\" w=\"200\" h=\"30\"/>") +
          Testing::InZoomable("<newsamplebanklist title=\"second\" x=\"0\" y=\"0\" w=\"200\" h=\"30\"/>"));
    auto& first = Get<SampleBankList>("first");
    auto& second = Get<NewSampleBankList>("second");
    first.mDefaultUserBank = "Main";
    first.mShowFactoryBanks = false;
    second.mDefaultUserBank = "Main";
    // The temporary root is private to its owner: the ordinary user must reach the banks.
    std::filesystem::permissions(samples.Path(),
                                 std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    const std::filesystem::path user = samples / "User";
    std::filesystem::permissions(user, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                           std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                           std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    {
        const Testing::ScopedUserFileRights rights;
        if (::faccessat(AT_FDCWD, user.c_str(), W_OK, AT_EACCESS) == 0)
        {
            std::filesystem::permissions(user, std::filesystem::perms::owner_all);
            GTEST_SKIP() << "a read-only folder can be written with these file rights";
        }
        Testing::LogCapture log;
        first.SetFolder(Root(), false, true, false);
        second.SetFolder(Root(), false, true, false);
        EXPECT_EQ(log.Messages(), std::vector<std::string>(2, "Failed to create sample default user bank directory: "
                                                              "Permission denied"));
    }
    std::filesystem::permissions(user, std::filesystem::perms::owner_all);
    EXPECT_FALSE(std::filesystem::exists(user / "Main"));
    EXPECT_EQ(Names(first), (std::vector<std::string>{"B", "a"}));
    EXPECT_EQ(Names(second), (std::vector<std::string>{"Pads", "B", "a"}));
}

TEST_F(SampleLists, SecondGenerationBankListShowsFactoryThenUserBanks)
{
    Folder("Factory/Pads");
    std::filesystem::create_directory_symlink(Folder("Elsewhere"), samples / "Factory/Linked");
    Folder("User/Main");
    Folder("User/B");
    auto& list = Make<NewSampleBankList>("newsamplebanklist");
    list.mDefaultUserBank = "Main";
    list.SetFolder(Root(), false, true, false);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Linked", "Pads", "Main", "B"}));
    // Here the default user bank can be removed like any user bank.
    EXPECT_NE(list.GetItem(2)->GetRemoveButton(), nullptr);
    EXPECT_EQ(list.GetItem(0)->GetRemoveButton(), nullptr);
}

TEST_F(SampleLists, BankRowsOfA200PixelList)
{
    for (const char* bank : {"User/A", "User/B", "User/C"})
        Folder(bank);
    Build(Testing::InZoomable("<samplebanklist title=\"first\" x=\"0\" y=\"0\" w=\"200\" h=\"30\"/>") +
          Testing::InZoomable("<newsamplebanklist title=\"second\" x=\"0\" y=\"0\" w=\"200\" h=\"30\"/>"));
    auto& first = Get<SampleBankList>("first");
    auto& second = Get<NewSampleBankList>("second");
    first.SetFolder(Root(), true, true, false);
    second.SetFolder(Root(), true, true, false);
    for (const auto& [list, width] : {std::pair<SampleListCore*, int>{&first, 183}, {&second, 184}})
    {
        SCOPED_TRACE(width);
        ASSERT_EQ(list->GetItemCount(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(list->GetItemBase(i)->getBounds(), juce::Rectangle<int>(0, static_cast<int>(i) * 40, width, 34));
        EXPECT_EQ(list->LayoutItems(), 160);
        EXPECT_EQ(list->getHeight(), 160);
    }
}

TEST_F(SampleLists, SecondGenerationRowsKeepTheirGapOutOfTheHeight)
{
    for (const char* file : {"Bank/a.wav", "Bank/b.wav", "Bank/c.wav"})
        File(file);
    auto& list = Make<NewSampleList>("newsamplelist", "item-padding-y=\"4\" item-padding-x=\"10\"");
    list.SetFolder(Root() + "/Bank", false, false, false);
    EXPECT_EQ(list.GetItem(1)->getY(), 34);
    EXPECT_EQ(list.GetItem(2)->getY(), 68);
    EXPECT_EQ(list.GetItem(0)->getWidth(), 190);
    EXPECT_EQ(list.LayoutItems(), 120);
}

TEST_F(SampleLists, ArrowKeysStepWithoutWrappingUpwards)
{
    for (const char* file : {"Bank/a.wav", "Bank/b.wav", "Bank/c.wav"})
        File(file);
    auto& list = Make<SampleList>("samplelist");
    list.SetOwner(&owner);
    // Empty: both keys are consumed and nothing happens.
    EXPECT_TRUE(list.keyPressed(Key(juce::KeyPress::downKey)));
    EXPECT_TRUE(list.keyPressed(Key(juce::KeyPress::returnKey)));
    EXPECT_TRUE(owner.mCalls.empty());
    list.SetFolder(Root() + "/Bank", false, false, false);
    list.SetSelectedIndex(2);
    EXPECT_TRUE(list.keyPressed(Key(juce::KeyPress::downKey)));
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_TRUE(list.keyPressed(Key(juce::KeyPress::upKey)));
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_EQ(owner.mCalls, (std::vector<std::string>{"selected a.wav 0"}));
    EXPECT_TRUE(list.keyPressed(Key(juce::KeyPress::leftKey)));
    EXPECT_FALSE(list.keyPressed(Key('x')));
    EXPECT_EQ(owner.mCalls.back(), "focus");
}

TEST_F(SampleLists, ClickingTheMarkedRowAgainReportsNothing)
{
    File("Bank/a.wav");
    File("Bank/b.wav");
    auto& list = Make<SampleList>("samplelist");
    list.SetOwner(&owner);
    list.SetFolder(Root() + "/Bank", false, false, false);
    int additional = 0;
    Connect<void(int)>(list, "IsAdditionalElementClick", [&](int) { ++additional; });
    Click(*list.GetItem(1));
    EXPECT_EQ(owner.mCalls, (std::vector<std::string>{"selected b.wav 0"}));
    // Marked by its shown name, the row is named by its full path: a click is reported again.
    list.SetSelectedItem("b");
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    Click(*list.GetItem(1));
    EXPECT_EQ(owner.mCalls.size(), 2u);
    EXPECT_EQ(additional, 2);
    Click(*list.GetItem(0), true);
    EXPECT_EQ(owner.mCalls.back(), "validated a.wav");
}

TEST_F(SampleLists, RemovalAsksFirstAndTheOwnerDeletes)
{
    File("Bank/kick.wav");
    auto& list = Make<SampleList>("samplelist", "sample-type=\"wavetable\"");
    list.SetOwner(&owner);
    list.SetFolder(Root() + "/Bank", false, false, false);
    auto* remove = list.GetItem(0)->GetRemoveButton();
    ASSERT_NE(remove, nullptr);
    Click(*remove);
    EXPECT_EQ(PopupMessage(),
              "Are you sure you want to delete wavetable kick ? This will affect all presets using this "
              "wavetable.\nIf this wavetable was used in the current preset, it will be removed as well.");
    ClickPopupButton(2);
    EXPECT_TRUE(owner.mCalls.empty());
    EXPECT_EQ(list.GetItemCount(), 1u);
    Click(*remove);
    ClickPopupButton(1);
    EXPECT_EQ(owner.mCalls, (std::vector<std::string>{"delete kick.wav"}));
    // The list removes nothing itself.
    EXPECT_EQ(list.GetItemCount(), 1u);
}

TEST_F(SampleLists, TheRemoveButtonShowsWhileThePointerIsOverTheRow)
{
    File("Factory/Pads/a.wav");
    auto& list = Make<SampleList>("samplelist");
    list.SetFolder(Root() + "/Factory/Pads", false, false, false);
    auto& row = *list.GetItem(0);
    ASSERT_NE(row.GetRemoveButton(), nullptr);
    row.OnMouseEnterGroup(Testing::MakeMouseEvent(row, {1.0f, 1.0f}));
    EXPECT_TRUE(row.GetRemoveButton()->isVisible());
    row.OnMouseExitGroup(Testing::MakeMouseEvent(row, {1.0f, 1.0f}));
    EXPECT_FALSE(row.GetRemoveButton()->isVisible());
    // Factory rows can be removed only in the sound-designer mode.
    list.SetFolder(Root() + "/Factory/Pads", true, true, false);
    EXPECT_EQ(list.GetItem(0)->GetRemoveButton(), nullptr);
    SampleFolders::SetSoundDesignModeForTests(true);
    list.SetFolder(Root() + "/Factory/Pads", true, true, false);
    EXPECT_NE(list.GetItem(0)->GetRemoveButton(), nullptr);
}

TEST_F(SampleLists, TheRemoveButtonLightsUpUnderThePointerInBothGenerations)
{
    File("Bank/a.wav");
    const std::string colours = " text-color=\"0xFF00FF00\" text-color-selected=\"0xFFFF0000\"";
    Build(Testing::InZoomable("<samplelist title=\"first\" x=\"0\" y=\"0\" w=\"200\" h=\"30\"" + colours + "/>") +
          Testing::InZoomable("<newsamplelist title=\"second\" x=\"0\" y=\"0\" w=\"200\" h=\"30\"" + colours + "/>"));
    auto& first = Get<SampleList>("first");
    auto& second = Get<NewSampleList>("second");
    first.SetFolder(Root() + "/Bank", false, false, false);
    second.SetFolder(Root() + "/Bank", false, false, false);
    const juce::Colour red(0xFFFF0000u);
    struct Row
    {
        const char* mList;
        SampleItemBase* mItem;
        juce::Colour mText;
        std::function<void()> mSelect;
    };
    const Row rows[] = {
        {"first", first.GetItem(0), first.GetStyle().mTextColour, [&] { first.SetSelectedItem("a"); }},
        {"second", second.GetItem(0), second.GetStyle().mTextColour,
         [&] { second.SelectByName(second.GetItem(0)->getName().toStdString(), false); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mList);
        ASSERT_EQ(row.mText, juce::Colour(0xFF00FF00u));
        Button* remove = row.mItem->GetRemoveButton();
        ASSERT_NE(remove, nullptr);
        // What the glyph shows: faint at rest, the text colour under the pointer.
        const auto shown = [&](bool inHovered)
        {
            remove->SimulateHover(inHovered);
            const juce::Colour colour = remove->GetCurrentDrawable()->GetTextColour();
            remove->SimulateHover(false);
            return colour;
        };
        EXPECT_EQ(shown(false), row.mText.withAlpha(static_cast<uint8_t>(0x1A)));
        EXPECT_EQ(shown(true), row.mText);
        // The marked row's colour, stronger at rest.
        row.mSelect();
        EXPECT_EQ(shown(false), red.withAlpha(static_cast<uint8_t>(0xB2)));
        EXPECT_EQ(shown(true), red);
    }
}

TEST_F(SampleLists, DeletionTextsOfBothGenerations)
{
    Build(Testing::InZoomable("<samplebanklist title=\"first\" x=\"0\" y=\"0\" w=\"100\" h=\"30\" "
                              "sample-type=\"wavetable\"/>") +
          Testing::InZoomable("<newsamplelist title=\"second\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>"));
    auto& first = Get<SampleBankList>("first");
    EXPECT_EQ(first.GetDeleteMessage("Pads"),
              "Are you sure you want to delete bank Pads ? All presets using wavetables coming from this bank will be "
              "affected.\nIf any wavetables of this bank were used in the current preset, they will be removed from "
              "their slots.");
    EXPECT_EQ(Get<NewSampleList>("second").GetDeleteMessage("/x/kick.wav").substr(0, 45),
              "Are you sure you want to delete sample kick? ");
}

TEST_F(SampleLists, ACueClickChangesBorderColoursOnly)
{
    File("Bank/a.wav");
    File("Bank/b.wav");
    auto& list = Make<NewSampleList>("newsamplelist", "use-cue-item=\"true\" text-color-selected=\"0xFFFF0000\" "
                                                      "border-color-selected=\"0xFF00FF00\"");
    list.SetOwner(&owner);
    list.SetFolder(Root() + "/Bank", false, false, false);
    auto& a = *list.GetItem(0);
    auto& b = *list.GetItem(1);
    list.SelectByName(a.getName().toStdString(), false);
    Click(b);
    EXPECT_EQ(owner.mCalls, (std::vector<std::string>{"cued b.wav 0"}));
    list.SelectByName(b.getName().toStdString(), true);
    EXPECT_EQ(b.GetBorderPart().GetColour(), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(b.GetTextColour(), list.GetStyle().mTextColour);
    EXPECT_EQ(a.GetTextColour(), juce::Colour(0xFFFF0000u));
    EXPECT_NE(a.GetBorderPart().GetColour(), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(list.GetLoadedName(), a.getName().toStdString());
    // Return loads the loaded row again; a double click loads and validates.
    EXPECT_TRUE(list.keyPressed(Key(juce::KeyPress::returnKey)));
    EXPECT_EQ(owner.mCalls.back(), "selected a.wav 0");
    Click(b, true);
    EXPECT_EQ(owner.mCalls,
              (std::vector<std::string>{"cued b.wav 0", "selected a.wav 0", "selected b.wav 0", "validated b.wav"}));
    // An empty name clears the loaded marking.
    list.SelectByName("", true);
    EXPECT_EQ(list.GetSelectedIndex(true), -1);
    // The colour slots parse at run time.
    Testing::CallSlot<void(const std::string&)>(list, "SetBorderColorSelected", "0xFF0000FF");
    list.SelectByName(a.getName().toStdString(), true);
    EXPECT_EQ(a.GetBorderPart().GetColour(), juce::Colour(0xFF0000FFu));
}

TEST_F(SampleLists, ListsOutsideAZoomableOrWithoutThePopupFail)
{
    EXPECT_EQ(BuildError("<samplelist title=\"bare\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"),
              "Parent of SampleBrowserList \"bare\" should be a zoomablecomponent");
}

// Without the shared "MessagePopup", or with another kind of component under that name, the build
// fails: a first-generation list as the required-component look-up says, the second generation with
// its own runtime error (for another kind of component too: FirstBrowser.TheSharedPopupMustBeAMessagePopup).
// The builder keeps what it registered, so every list has a name of its own; the wrong-type case
// gets a builder of its own (below): the lists left from these cases would be checked again, in
// an order of their own, and answer for it.
TEST_F(SampleLists, WithoutTheSharedPopupTheBuildFailsAsEachGenerationSays)
{
    int count = 0;
    const auto list = [&count](const std::string& inTag)
    {
        return Testing::InZoomable("<" + inTag + " title=\"list" + std::to_string(++count) +
                                   "\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>");
    };
    const std::string secondGeneration = "Mandatory component MessagePopup not found";
    struct Case
    {
        std::string mXml;
        std::string mError;
    };
    const std::vector<Case> cases = {
        {list("samplelist"), "Mandatory component MessagePopup not found."},
        {list("newsamplelist"), secondGeneration},
        {list("samplefolderexplorer"), secondGeneration},
    };
    for (const Case& test : cases)
        EXPECT_EQ(PopupFixture::BuildError(test.mXml), test.mError) << test.mXml;
}

TEST_F(SampleLists, AnotherComponentUnderThePopupsNameFailsTheFirstGenerationList)
{
    EXPECT_EQ(PopupFixture::BuildError(
                  "<label title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>" +
                  Testing::InZoomable("<samplelist title=\"list\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>")),
              "Mandatory component MessagePopup has wrong type.");
}

TEST_F(SampleLists, TheExplorerOpensFoldersAndReopensThemAfterARefill)
{
    Folder("Tree/B");
    Folder("Tree/A");
    File("Tree/z.wav");
    File("Tree/a.wav");
    File("Tree/Drums/Kicks/k1.wav");
    File("Tree/Drums/snare.wav");
    Folder("Tree/Drums/K");
    auto& explorer = Make<SampleFolderExplorer>("samplefolderexplorer", "folder-item-offsetx=\"20\"", 300);
    explorer.SetOwner(&owner);
    explorer.SetFolder(Root() + "/Tree", false, false, false);
    EXPECT_EQ(Names(explorer), (std::vector<std::string>{"A", "B", "Drums", "a.wav", "z.wav"}));
    explorer.ActivateItem(explorer.GetItem(2), true);
    EXPECT_EQ(Names(explorer),
              (std::vector<std::string>{"A", "B", "Drums", "K", "Kicks", "snare.wav", "a.wav", "z.wav"}));
    explorer.ActivateItem(explorer.GetItem(4), true);
    EXPECT_EQ(explorer.GetOpenPath(), (std::vector<std::string>{"Drums", "Kicks"}));
    ASSERT_EQ(explorer.GetItem(5)->GetDepth(), 2);
    // Indented by 20 per level.
    EXPECT_EQ(explorer.GetItem(5)->getX(), 40);
    EXPECT_EQ(explorer.GetItem(5)->getWidth(), explorer.GetItem(0)->getWidth() - 40);

    explorer.SetFolder(Root() + "/Tree", true, false, false);
    EXPECT_EQ(Names(explorer),
              (std::vector<std::string>{"A", "B", "Drums", "K", "Kicks", "k1.wav", "snare.wav", "a.wav", "z.wav"}));
    EXPECT_EQ(explorer.GetItem(4)->GetDepth(), 1);
    EXPECT_TRUE(explorer.GetItem(4)->mExpanded);

    // Closing Drums takes Kicks' entries too.
    explorer.ActivateItem(explorer.GetItem(2), true);
    EXPECT_EQ(Names(explorer), (std::vector<std::string>{"A", "B", "Drums", "a.wav", "z.wav"}));
}

TEST_F(SampleLists, TheExplorerCursorCuesFilesAndStopsAtTheEnds)
{
    Folder("Tree/A");
    File("Tree/a.wav");
    auto& explorer = Make<SampleFolderExplorer>("samplefolderexplorer", "use-cue-item=\"true\"");
    explorer.SetOwner(&owner);
    explorer.SetFolder(Root() + "/Tree", false, false, false);
    // No cursor yet: keys are not consumed.
    EXPECT_FALSE(explorer.keyPressed(Key(juce::KeyPress::downKey)));
    explorer.ActivateItem(explorer.GetItem(1), false);
    EXPECT_EQ(explorer.GetCursor(), 1);
    EXPECT_TRUE(explorer.keyPressed(Key(juce::KeyPress::downKey)));
    EXPECT_EQ(explorer.GetCursor(), 1);
    EXPECT_TRUE(explorer.keyPressed(Key(juce::KeyPress::upKey)));
    EXPECT_TRUE(explorer.keyPressed(Key(juce::KeyPress::upKey)));
    EXPECT_EQ(explorer.GetCursor(), 0);
    EXPECT_TRUE(explorer.keyPressed(Key(juce::KeyPress::leftKey)));
    EXPECT_EQ(owner.mCalls, (std::vector<std::string>{"cued a.wav 0", "focus"}));
}

} // namespace
