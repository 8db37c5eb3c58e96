// The browser widget on screen: its columns placed in its list container, the eased scroll towards
// the last column on a clock the test drives, the attributes that shape its tree, its popups, and
// its picture.

#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserWidget.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBDispatcher.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/core/MCBTreeSupport.h"
#include "jucevelmoralib/tests/presets/MultiColumnBrowser/MCBFakePresetSource.h"
#include "jucevelmoralib/tests/widgets/tips/TipsAndFilesTestSupport.h"

#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"

#include "basictools/Resources.h"
#include "basictools/testing/DesktopLock.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace Velmora::JuceVelmoraLib {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMs = 1000000;

// Columns of 90 in a view of 150: two columns need a scroll of 30. The attributes given come first:
// the first of two attributes of one name counts.
std::string ChooserXml(const std::string& inAttributes, const std::string& inChildren = {})
{
    return R"(<MCBToolbarPresetBrowser title="Chooser" )" + inAttributes +
           R"( x="0" y="0" w="150" h="80" list-template="ColumnT" )"
           R"(item-template="RowT" separator-template="SepT" zoomable-component="Scroller" list-container="Columns" )"
           R"(pre-selection="0" close-on-return="0">)" +
           inChildren +
           R"(<zoomablecomponent title="Scroller" x="0" y="0" w="150" h="80" attached_comp="Columns" zooming="0">)"
           R"(<flex-horizontal title="Columns" x="0" y="0" w="150" h="80" adapt-to-children-length="1"/>)"
           R"(</zoomablecomponent>)"
           R"(<MCBBrowserlistcontainer title="ColumnT" x="0" y="0" w="90" h="80"/>)"
           R"(<MCBBrowsertextitem title="RowT" x="0" y="0" w="90" h="18" list-names="ColumnT" text-color="FFE0E0E0" )"
           R"(text-color-active="FFFFFFFF" bg-color="FF30343A" bg-active-color="FF2060C0"/>)"
           R"(<MCBItemseparator title="SepT" x="0" y="0" w="90" h="2" list-names="ColumnT" bg-color="FF808890"/>)"
           R"(</MCBToolbarPresetBrowser>)";
}

class MCBBrowserOnScreen : public Velmora::Testing::TipsFixture
{
protected:
    void Make(const std::string& inAttributes, const std::string& inChildren = {})
    {
        Build(Velmora::Testing::MessagePopupXml() + ChooserXml(inAttributes, inChildren));
        browser = &Get<MCBToolbarBrowserWidget>("Chooser");
        browser->SetClock([this] { return now; });
        browser->SetSource(&source);
        browser->RefreshData();
    }

    int ViewX() const { return browser->GetZoomableComponent()->GetViewport().getViewPositionX(); }
    std::vector<MCBBrowserListContainer*> ShownColumns() const
    {
        std::vector<MCBBrowserListContainer*> shown;
        for (auto* column : browser->GetColumns())
            if (column->isVisible())
                shown.push_back(column);
        return shown;
    }

    JuceVelmoraLib::Testing::FakeSource source;
    MCBToolbarBrowserWidget* browser = nullptr;
    int64_t now = 0;
};

TEST_F(MCBBrowserOnScreen, ColumnsLiveInTheListContainerSideBySide)
{
    Make(R"(animation-duration-ms="0")");
    // The default item (the current preset) shows its group and the group's presets.
    ASSERT_EQ(browser->GetSelectedNode()->mName, "EP");
    const auto shown = ShownColumns();
    ASSERT_EQ(shown.size(), 2u);
    auto& container = *browser->GetListContainer();
    for (auto* column : shown)
        EXPECT_EQ(column->getParentComponent(), &container);
    EXPECT_EQ(container.GetChildEntries().size(), browser->GetColumns().size());
    EXPECT_EQ(shown[0]->getX(), 0);
    EXPECT_EQ(shown[1]->getX(), 90);
    EXPECT_EQ(shown[1]->GetItems().size(), browser->GetSelectedNode()->mParent->GetNumChildren());
    // No animation: the view jumps so that the last column ends at the view's right edge.
    EXPECT_EQ(ViewX(), 30);
    EXPECT_FALSE(browser->isTimerRunning());
}

struct ScrollCase
{
    const char* mAttributes;
    int64_t mHalfway; // when half the move is due
    int mHalfwayX;    // where the view is then
    int64_t mEnd;
};

class MCBBrowserScroll : public MCBBrowserOnScreen, public ::testing::WithParamInterface<ScrollCase>
{
};

TEST_P(MCBBrowserScroll, EasesTowardsTheLastColumnAndDropsColumnsAtTheEnd)
{
    const ScrollCase& c = GetParam();
    Make(c.mAttributes);
    ASSERT_TRUE(browser->isTimerRunning());
    EXPECT_EQ(ViewX(), 0);
    now = c.mHalfway;
    browser->timerCallback();
    EXPECT_EQ(ViewX(), c.mHalfwayX);
    now = c.mEnd;
    browser->timerCallback();
    EXPECT_EQ(ViewX(), 30);
    EXPECT_FALSE(browser->isTimerRunning());

    // Back to one column: the second stays on screen while the view moves, and goes at the end.
    now = 1000 * kMs;
    browser->SetVisibleColumnCount(1);
    EXPECT_EQ(ShownColumns().size(), 2u);
    now = c.mEnd + 1000 * kMs;
    browser->timerCallback();
    EXPECT_EQ(ViewX(), 0);
    EXPECT_EQ(ShownColumns().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Easings, MCBBrowserScroll,
                         ::testing::Values(ScrollCase{R"(easing="Linear" animation-duration-ms="100")", 50 * kMs, 15,
                                                      101 * kMs},
                                           ScrollCase{"", 125 * kMs, 7, 251 * kMs},
                                           ScrollCase{R"(easing="Nonsense")", 125 * kMs, 15, 251 * kMs},
                                           // Taken as unsigned: the move ends at its first tick.
                                           ScrollCase{R"(animation-duration-ms="-1")", 1, 30, 2}));

TEST_F(MCBBrowserOnScreen, ADoubleClickOnARowConfirmsItAndClosesTheBrowser)
{
    Make(R"(animation-duration-ms="0")");
    browser->setVisible(true);
    Record(*browser, "ItemNameChanged");
    IMCBBrowserItem* row = browser->GetColumns()[1]->GetItems()[0];
    ASSERT_NE(row, nullptr);
    row->mouseDoubleClick(Velmora::Testing::MakeMouseEvent(*row, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier,
                                                           {5.0f, 5.0f}, 0, 2));
    EXPECT_EQ(seen, std::vector<std::string>{"ItemNameChanged EP"});
    // Without a dispatcher the browser hides itself.
    EXPECT_FALSE(browser->isVisible());
}

TEST_F(MCBBrowserOnScreen, ItsPictureShowsTheColumnsScrolledToTheSelection)
{
    Make(R"(animation-duration-ms="0")");
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(*browser, "mcb-browser"));
}

TEST_F(MCBBrowserOnScreen, AZoomableNameOfAnotherKindIsRefused)
{
    const std::string error =
        BuildError(Velmora::Testing::MessagePopupXml() +
                   ChooserXml(R"(zoomable-component="Plain")",
                              R"(<MCBItemseparator title="Plain" x="0" y="0" w="10" h="2" list-names="ColumnT"/>)"));
    EXPECT_NE(error.find("[SmartComponent] Mandatory child Plain was found but didn't have the expected type"),
              std::string::npos)
        << error;
}

// Lists declared in the browser are its first columns, with the row declared for their name.
std::string DeclaredColumnsXml(const std::string& inDefaultItem)
{
    return R"(<MCBToolbarPresetBrowser title="Declared" x="0" y="0" w="200" h="80" pre-selection="0" )" +
           inDefaultItem +
           R"(><flex-horizontal title="DeclaredColumns" x="0" y="0" w="200" h="80">)"
           R"(<MCBBrowserlistcontainer title="Groups" x="0" y="0" w="100" h="80"/>)"
           R"(<MCBBrowserlistcontainer title="Presets" x="0" y="0" w="100" h="80"/>)"
           R"(</flex-horizontal>)"
           R"(<MCBBrowsertextitem title="GroupRow" x="0" y="0" w="100" h="20" list-names="Groups"/>)"
           R"(<MCBBrowsertextitem title="AnyRow" x="0" y="0" w="100" h="16" list-names="Nothing"/>)"
           R"(</MCBToolbarPresetBrowser>)";
}

TEST_F(MCBBrowserOnScreen, DeclaredListsAreTheFirstColumnsWithTheirOwnRows)
{
    Build(Velmora::Testing::MessagePopupXml() + DeclaredColumnsXml(R"(item-template="AnyRow")"));
    auto& declared = Get<MCBToolbarBrowserWidget>("Declared");
    declared.SetSource(&source);
    declared.RefreshData();
    ASSERT_EQ(declared.GetColumns().size(), 2u);
    EXPECT_EQ(declared.GetColumns()[0], &Get<MCBBrowserListContainer>("Groups"));
    EXPECT_EQ(declared.GetColumns()[1], &Get<MCBBrowserListContainer>("Presets"));
    EXPECT_EQ(declared.GetColumns()[0]->GetItemTemplate()->getHeight(), 20);
    EXPECT_EQ(declared.GetColumns()[1]->GetItemTemplate()->getHeight(), 16);
    EXPECT_EQ(declared.GetColumns()[1]->GetColumnIndex(), 1u);
    EXPECT_FALSE(Get<IMCBBrowserItem>("GroupRow").isVisible());
    EXPECT_FALSE(declared.GetColumns()[1]->GetItems().empty());
}

TEST_F(MCBBrowserOnScreen, DeclaredSeparatorsStandBetweenCellsWhenVerticalElseBetweenRows)
{
    Build(Velmora::Testing::MessagePopupXml() +
          R"(<MCBToolbarPresetBrowser title="Grid" x="0" y="0" w="200" h="80" pre-selection="0">)"
          R"(<MCBBrowserlistcontainer title="Cells" x="0" y="0" w="200" h="80" number-of-column="2"/>)"
          R"(<MCBBrowsertextitem title="CellRow" x="0" y="0" w="100" h="20" list-names="Cells"/>)"
          R"(<MCBItemseparator title="CellSep" x="0" y="0" w="2" h="20" list-names="Cells" is-vertical="1"/>)"
          R"(<MCBItemseparator title="RowSep" x="0" y="0" w="100" h="2" list-names="Cells"/>)"
          R"(</MCBToolbarPresetBrowser>)");
    auto& cells = Get<MCBBrowserListContainer>("Cells");
    cells.SetItemCount(4);
    std::vector<std::string> made;
    for (const MCBSeparator* separator : cells.GetSeparators())
        made.push_back(separator->getName().toStdString());
    // Before items 1 and 3 inside a row, before item 2 at the start of the second row.
    EXPECT_EQ(made, (std::vector<std::string>{"CellSep_0", "RowSep_1", "CellSep_2"}));
}

TEST_F(MCBBrowserOnScreen, ADeclaredListWithoutAnyRowTemplateIsRefused)
{
    const std::string error = BuildError(Velmora::Testing::MessagePopupXml() + DeclaredColumnsXml(""));
    EXPECT_NE(
        error.find("List Presets has no dedicated item template, and there is no default item template in browser"),
        std::string::npos)
        << error;
}

TEST_F(MCBBrowserOnScreen, EnteringAColumnGivesTheBrowserTheKeyboard)
{
    const Velmora::Testing::DesktopLock desktop; // the window takes the display's keyboard focus
    Make(R"(animation-duration-ms="0")");
    root.addToDesktop(0);
    root.setVisible(true);
    browser->OpenBrowser();
    juce::Component elsewhere;
    elsewhere.setWantsKeyboardFocus(true);
    root.addAndMakeVisible(elsewhere);
    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE(elsewhere.hasKeyboardFocus(false));
    // The columns cover the browser: the pointer enters a column, never the browser itself.
    MCBBrowserListContainer& column = *browser->GetColumns()[1];
    column.mouseEnter(Velmora::Testing::MakeMouseEvent(column, {5.0f, 5.0f}, {}, {5.0f, 5.0f}));
    EXPECT_TRUE(browser->hasKeyboardFocus(true));
    root.removeChildComponent(&elsewhere);
    root.removeFromDesktop();
}

// A browser the GUI shows from the start was never opened: it is shown all the same.
TEST_F(MCBBrowserOnScreen, AShownBrowserClosesOnToggleAndOnlyPreSelectsOnNext)
{
    const Velmora::Testing::DesktopLock desktop;
    Make(R"(animation-duration-ms="0" pre-selection="1" select-on-click="0")");
    root.addToDesktop(0);
    root.setVisible(true);
    ASSERT_TRUE(browser->isShowing());
    const MCBTreeNode* selected = browser->GetSelectedNode();
    ASSERT_NE(selected, nullptr);
    browser->Next();
    EXPECT_EQ(browser->GetSelectedNode(), selected);
    EXPECT_NE(browser->GetPreSelectedNode(), selected);
    browser->ToggleVisibleBrowser();
    EXPECT_FALSE(browser->isVisible());
    // Hidden, the toolbar's previous and next buttons select at once.
    browser->Next();
    EXPECT_NE(browser->GetSelectedNode(), selected);
    browser->ToggleVisibleBrowser();
    EXPECT_TRUE(browser->isVisible());
    root.removeFromDesktop();
}

// Questions go through the shared popups: a GUI without them is refused when it is built.
TEST_F(MCBBrowserOnScreen, ABrowserWithoutTheSharedMessagePopupIsRefused)
{
    const std::string error = BuildError(ChooserXml(""));
    EXPECT_NE(error.find("Mandatory component MessagePopup not found"), std::string::npos) << error;
}

TEST_F(MCBBrowserOnScreen, UnlistedContentNeedsItsCategory)
{
    const std::string error =
        BuildError(Velmora::Testing::MessagePopupXml() + ChooserXml(R"(reorder-unlisted-content="keep.txt")"));
    EXPECT_NE(error.find("unlisted-content-category"), std::string::npos) << error;
}

TEST_F(MCBBrowserOnScreen, TheLegacyParameterRebuildsTheTreeWithItsFlag)
{
    Param(23) = Velmora::Testing::FakeParameter("Legacy", {}, 1.0f, 0.0f);
    Make(R"(animation-duration-ms="0" dummy-item="Keys//Nothing Yet")",
         R"(<multiple_params param="23" title="legacy-activated"/>)");
    EXPECT_FALSE(browser->mCustomisation.mIsLegacyActivated);
    // The placeholder of "dummy-item" joins every tree.
    const MCBTreeNode* placeholder = browser->GetTree()->FindByPath("Keys/Nothing Yet");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->mIsDummy);

    const size_t callsBefore = source.mCalls.size();
    browser->UpdateFromParam(23);
    EXPECT_TRUE(browser->mCustomisation.mIsLegacyActivated);
    EXPECT_GT(source.mCalls.size(), callsBefore); // asked the source again
    Param(23).mValue = 0.0f;
    browser->UpdateFromParam(23);
    EXPECT_FALSE(browser->mCustomisation.mIsLegacyActivated);
}

// The browser's texts take the text constants only where they are read expanded (the template and
// component names); the others, as the dummy item's path and the types split into subtypes, are
// read as written.
TEST_F(MCBBrowserOnScreen, OnlyTheExpandedTextsTakeTheConstants)
{
    const auto keys = GetSubtypesOfType(105, "Keys");
    ASSERT_FALSE(keys.empty());
    source.mRows = {Testing::Row("Bass 1", "Bass"), Testing::Row("EP", "Keys", std::string(keys[0]))};
    builder.GetShared().GetStringConstants()["PLACE"] = "Keys/Elsewhere";
    builder.GetShared().GetStringConstants()["SCROLLER"] = "Scroller";
    builder.GetShared().GetStringConstants()["SPLIT"] = "Keys;";
    Make(R"(zoomable-component="SCROLLER" animation-duration-ms="0" dummy-item="PLACE" )"
         R"(show-subtypes-for-types="SPLIT")");
    ASSERT_NE(browser->GetZoomableComponent(), nullptr) << "named through its constant";
    EXPECT_EQ(browser->GetZoomableComponent()->getName(), "Scroller");
    const MCBTreeNode* placeholder = browser->GetTree()->FindByPath("PLACE");
    ASSERT_NE(placeholder, nullptr) << "the path as written";
    EXPECT_TRUE(placeholder->mIsDummy);
    EXPECT_EQ(browser->GetTree()->FindByPath("Keys/Elsewhere"), nullptr);
    EXPECT_NE(browser->GetTree()->FindByPath("Keys/EP"), nullptr) << "no type is named SPLIT: Keys stays one group";
}

// The file browser's own tag, its folders below a temporary resources folder, with the shared
// message popup.
class MCBFileBrowserOnScreen : public Velmora::Testing::TipsFixture
{
protected:
    void SetUp() override
    {
        mResources = Resources::GetInstance().GetResourcesFolder();
        folder = std::filesystem::path(::testing::TempDir()) / ("mcb-screen-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        for (const char* file : {"Drums/Kick.wav", "Drums/Snare.wav", "Bass/Sub.wav", "Bass/notes.txt"})
        {
            std::filesystem::create_directories((folder / "Loops" / file).parent_path());
            std::ofstream(folder / "Loops" / file) << "x";
        }
        Resources::GetInstance().SetResourcesFolder(folder.string());
    }
    void TearDown() override
    {
        Resources::GetInstance().SetResourcesFolder(mResources);
        std::filesystem::remove_all(folder);
    }

    // The row of the named entry in its column.
    size_t RowOf(const std::string& inPath)
    {
        const MCBTreeNode* node = Files().GetTree()->FindByPath(inPath);
        EXPECT_NE(node, nullptr) << inPath;
        return node != nullptr ? static_cast<size_t>(node->mIndex.value_or(0)) : 0;
    }

    std::string FileBrowserXml(const std::string& inAttributes)
    {
        // The attributes given come first: the first of two attributes of one name counts.
        return R"(<MCBFileBrowser title="Files" )" + inAttributes +
               R"( x="0" y="0" w="200" h="80" root-folder="Loops" uses-factory-user-path="0" )"
               R"(list-template="FileColumn" item-template="FileRow" pre-selection="0" close-on-return="0")"
               R"(><MCBBrowserlistcontainer title="FileColumn" x="0" y="0" w="90" h="80"/>)"
               R"(<MCBBrowsertextitem title="FileRow" x="0" y="0" w="90" h="18" list-names="FileColumn"/>)"
               R"(</MCBFileBrowser>)";
    }

    // The shared popups every file browser asks through.
    static std::string Popups() { return Velmora::Testing::MessagePopupXml() + Velmora::Testing::TextInputPopupXml(); }

    MCBBrowserWidget<MCBFileBrowser>& Files() { return Get<MCBBrowserWidget<MCBFileBrowser>>("Files"); }

    std::filesystem::path folder;
    std::string mResources;
};

TEST_F(MCBFileBrowserOnScreen, AFileBrowserNeedsTheSharedTextInputPopup)
{
    const std::string error = BuildError(Velmora::Testing::MessagePopupXml() + FileBrowserXml(""));
    EXPECT_NE(error.find("Mandatory component TextInputPopup not found"), std::string::npos) << error;
}

TEST_F(MCBFileBrowserOnScreen, ATextInputPopupOfAnotherKindIsRefused)
{
    const std::string wrong =
        BuildError(Velmora::Testing::MessagePopupXml() +
                   R"(<label title="TextInputPopup" x="0" y="0" w="10" h="10"/>)" + FileBrowserXml(""));
    EXPECT_NE(wrong.find("Mandatory component TextInputPopup has wrong type."), std::string::npos) << wrong;
}

TEST_F(MCBFileBrowserOnScreen, TheTagReadsItsFoldersAndFilters)
{
    // The root folder may name a text constant, as every attribute of this tag.
    builder.GetShared().GetStringConstants()["LOOPS_ROOT"] = "Loops";
    Build(Popups() + FileBrowserXml(R"(root-folder="LOOPS_ROOT" extensions=".wav")"));
    Files().RefreshData();
    ASSERT_NE(Files().GetTree(), nullptr);
    EXPECT_EQ(TreeSupport::Describe(*Files().GetTree()), "Bass{Sub.wav},Drums{Kick.wav,Snare.wav}");

    const std::string both = BuildError(FileBrowserXml(R"(extensions=".wav" wildcards="*.wav")"));
    EXPECT_NE(both.find("[MCBFileBrowser] cannot use both attributes 'wildcards' and 'extensions' together, prefer "
                        "using attribute extensions"),
              std::string::npos)
        << both;
    EXPECT_NE(BuildError(R"(<MCBFileBrowser title="NoRoot" x="0" y="0" w="10" h="10"/>)").find("root-folder"),
              std::string::npos);
}

// The file browser follows its stored item: a path written into its "selected-item" parameter from
// outside (a restored state) becomes the selection, shown in its column.
TEST_F(MCBFileBrowserOnScreen, AStoredItemWrittenFromOutsideBecomesTheSelection)
{
    Param(30) = Velmora::Testing::FakeParameter("Text", {}, 0.0f, 0.0f, 64);
    std::string xml = FileBrowserXml(R"(extensions=".wav")");
    xml.insert(xml.find("<MCBBrowserlistcontainer"), R"(<multiple_params param="30" title="selected-item"/>)");
    Build(Popups() + xml);
    auto& files = Files();
    files.RefreshData();
    const MCBTreeNode* snare = files.GetTree()->FindByPath("Drums/Snare.wav");
    ASSERT_NE(snare, nullptr);
    ASSERT_NE(files.GetSelectedNode(), snare);
    const std::string path = snare->GetPath(false);
    Param(30).mData.assign(path.begin(), path.end());
    files.UpdateFromParam(30);
    EXPECT_EQ(files.GetSelectedNode(), snare);
    ASSERT_NE(files.GetOrCreateList(1), nullptr);
    ASSERT_TRUE(snare->mIndex.has_value());
    EXPECT_EQ(files.GetOrCreateList(1)->GetSelectedIndex(), static_cast<size_t>(*snare->mIndex));
}

TEST_F(MCBFileBrowserOnScreen, TheDeleteIconAsksAndOkDeletesTheItemFoundAgain)
{
    Build(Popups() + FileBrowserXml(""));
    auto& files = Files();
    SampleFolders::SetSoundDesignModeForTests(true);
    files.RefreshData();
    files.OnItemClicked(0, RowOf("Bass"));
    ASSERT_EQ(files.GetTree()->FindByPath("Bass")->GetNumChildren(), 2u);
    files.OnItemDeleteClicked(1, RowOf("Bass/notes.txt"));
    auto& popup = Get<MessagePopup>("MessagePopup");
    EXPECT_TRUE(popup.isVisible());
    ClickPopupButton(0);
    EXPECT_FALSE(std::filesystem::exists(folder / "Loops" / "Bass" / "notes.txt"));
    EXPECT_EQ(files.GetTree()->FindByPath("Bass")->GetNumChildren(), 1u);

    // A rebuild between the question and the answer: "Ok" finds the file again by its path.
    files.OnItemClicked(0, RowOf("Drums"));
    files.OnItemDeleteClicked(1, RowOf("Drums/Kick.wav"));
    files.RefreshData();
    ClickPopupButton(0);
    EXPECT_FALSE(std::filesystem::exists(folder / "Loops" / "Drums" / "Kick.wav"));
    // "Cancel" deletes nothing.
    files.OnItemClicked(0, RowOf("Drums"));
    files.OnItemDeleteClicked(1, RowOf("Drums/Snare.wav"));
    ClickPopupButton(1);
    EXPECT_TRUE(std::filesystem::exists(folder / "Loops" / "Drums" / "Snare.wav"));
    SampleFolders::SetSoundDesignModeForTests(std::nullopt);
}

TEST_F(MCBFileBrowserOnScreen, SaveAsAnnouncesTheFileAndAsksBeforeReplacing)
{
    Build(Velmora::Testing::MessagePopupXml() + Velmora::Testing::TextInputPopupXml() +
          FileBrowserXml(R"(uses-factory-user-path="1" create-user-directory="1" extensions=".wav")"));
    auto& files = Files();
    const fs::path user = folder / "Loops" / "User" / "User";
    EXPECT_EQ(files.mUserFolderPath, user.string());
    EXPECT_TRUE(fs::is_directory(user));
    Record(files, "SaveFile");
    Record(files, "ItemNameChanged");
    auto& names = Get<TextInputPopup>("TextInputPopup");

    Velmora::Testing::SlotOf<void()>(files, "SaveAs")();
    ASSERT_TRUE(names.mValidateCallback != nullptr);
    EXPECT_FALSE(names.mValidateCallback(" Bass 2")); // refused: the popup stays
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(names.mValidateCallback("Bass 2"));
    const std::string path = (user / "Bass 2.wav").string();
    EXPECT_EQ(seen, (std::vector<std::string>{"SaveFile " + path, "ItemNameChanged Bass 2"}));

    // The file now exists: the same name asks first, and only "Ok" announces it.
    std::ofstream(path) << "x";
    seen.clear();
    Velmora::Testing::SlotOf<void()>(files, "SaveAs")();
    EXPECT_TRUE(names.mValidateCallback("Bass 2"));
    EXPECT_TRUE(seen.empty());
    auto& popup = Get<MessagePopup>("MessagePopup");
    ASSERT_NE(popup.mMessage, nullptr);
    EXPECT_EQ(popup.mMessage->GetText(), "File 'Bass 2' already exists. Do you want to replace it?");
    ClickPopupButton(0);
    // The rebuild after it selects the first file again, which is reported as any selection.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "SaveFile " + path);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "SaveFile " + path), 1);
}

TEST_F(MCBFileBrowserOnScreen, SaveAsWithoutAUserFolderIsRefusedAndSaid)
{
    Build(Popups() + FileBrowserXml(""));
    auto& files = Files();
    Record(files, "SaveFile");
    Velmora::Testing::SlotOf<void()>(files, "SaveAs")();
    EXPECT_TRUE(Get<MessagePopup>("MessagePopup").isVisible());
    EXPECT_FALSE(Get<TextInputPopup>("TextInputPopup").isVisible());
    EXPECT_TRUE(seen.empty());
}

// A user folder that cannot be made (here a file stands where its parent folder belongs) is no folder
// to save into: save-as is refused and said, rather than announcing a file that nothing can write.
TEST_F(MCBFileBrowserOnScreen, AUserFolderThatCannotBeMadeIsNoFolderToSaveInto)
{
    std::ofstream(folder / "Loops" / "User") << "x";
    Velmora::Testing::LogCapture log;
    Build(Popups() + FileBrowserXml(R"(uses-factory-user-path="1" create-user-directory="1" extensions=".wav")"));
    auto& files = Files();
    EXPECT_TRUE(files.mUserFolderPath.empty());
    EXPECT_TRUE(log.Contains("could not be created, so nothing is saved"));
    EXPECT_TRUE(fs::is_regular_file(folder / "Loops" / "User"));

    Record(files, "SaveFile");
    Record(files, "ItemNameChanged");
    Velmora::Testing::SlotOf<void()>(files, "SaveAs")();
    EXPECT_TRUE(Get<MessagePopup>("MessagePopup").isVisible());
    EXPECT_FALSE(Get<TextInputPopup>("TextInputPopup").isVisible());
    EXPECT_TRUE(seen.empty());
}

// Built with the GUI, a browser knows its tree and its default item before it is first opened: a
// toolbar's next button selects at once, and a stored item makes active the browser that holds it.
TEST_F(MCBFileBrowserOnScreen, ABrowserNotYetOpenedKnowsItsTreeAndDefaultItem)
{
    for (const char* file : {"Pads/Warm.wav", "Pads/Wide.wav"})
    {
        fs::create_directories((folder / "More" / file).parent_path());
        std::ofstream(folder / "More" / file) << "x";
    }
    Param(22) = Velmora::Testing::FakeParameter("Text", {}, 0.0f, 0.0f, 128);
    std::string more = FileBrowserXml(R"(root-folder="More" extensions=".wav")");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"Files\"", "\"More\""},
                                   {"\"FileColumn\"", "\"MoreColumn\""},
                                   {"\"FileRow\"", "\"MoreRow\""}})
        for (size_t at = more.find(from); at != std::string::npos; at = more.find(from, at + to.size()))
            more.replace(at, from.size(), to);
    Build(Popups() +
          R"(<MCBDispatcher title="Browsers" x="0" y="0" w="200" h="80" default-browser="Files">)"
          R"(<multiple_params param="22" title="selected-item"/>)" +
          FileBrowserXml(R"(extensions=".wav")") + more + "</MCBDispatcher>");
    auto& others = Get<MCBBrowserWidget<MCBFileBrowser>>("More");
    auto& dispatcher = Get<MCBDispatcher>("Browsers");
    ASSERT_EQ(dispatcher.GetActiveIndex(), std::optional<size_t>(0));
    ASSERT_FALSE(others.IsOpen());

    ASSERT_NE(others.GetSelectedNode(), nullptr);
    EXPECT_EQ(others.GetSelectedNode()->mName, "Warm.wav");
    Velmora::Testing::SlotOf<void()>(others, "Next")();
    ASSERT_NE(others.GetSelectedNode(), nullptr);
    EXPECT_EQ(others.GetSelectedNode()->mName, "Wide.wav");

    const std::string warm = (folder / "More" / "Pads" / "Warm.wav").string();
    Param(22).mData.assign(warm.begin(), warm.end());
    dispatcher.UpdateFromParam(22);
    EXPECT_EQ(dispatcher.GetActiveIndex(), std::optional<size_t>(1));
}

// Without a samples folder to stand on, the browser's folders would be relative paths, that is
// folders of whatever folder the host runs in: none is made or listed there, and save-as is refused.
TEST_F(MCBFileBrowserOnScreen, WithoutASamplesFolderNothingIsMadeOrShownInTheHostsWorkingFolder)
{
    const fs::path work = folder / "host-working-folder";
    fs::create_directories(work / "Factory" / "Loops");
    std::ofstream(work / "Factory" / "Loops" / "Stray.wav") << "x";
    const fs::path mine = folder / "Mine";
    fs::create_directories(mine);
    std::ofstream(mine / "Take.wav") << "x";
    struct WorkingFolder
    {
        fs::path mBefore = fs::current_path();
        ~WorkingFolder() { fs::current_path(mBefore); }
    } restore;
    fs::current_path(work);

    Build(Popups() + FileBrowserXml(R"(uses-sample-folder="1" uses-factory-user-path="1" )"
                                    R"(create-user-directory="1" extensions=".wav")"));
    auto& files = Files();
    EXPECT_FALSE(fs::exists(work / "User"));
    EXPECT_TRUE(files.mUserFolderPath.empty());

    Velmora::Testing::SlotOf<void(const std::string&)>(files, "AddUserFolder")(mine.string());
    ASSERT_NE(files.GetTree(), nullptr);
    EXPECT_EQ(TreeSupport::Describe(*files.GetTree()), fs::canonical(mine).string() + "{Take.wav}");

    Record(files, "SaveFile");
    Velmora::Testing::SlotOf<void()>(files, "SaveAs")();
    EXPECT_TRUE(Get<MessagePopup>("MessagePopup").isVisible());
    EXPECT_FALSE(Get<TextInputPopup>("TextInputPopup").isVisible());
    EXPECT_TRUE(seen.empty());
}

TEST_F(MCBFileBrowserOnScreen, UserFolderSlotsAddAndForgetFoldersAndSayWhatCannotBeAdded)
{
    const fs::path mine = folder / "Mine";
    fs::create_directories(mine);
    std::ofstream(mine / "Take.wav") << "x";
    Build(Popups() + FileBrowserXml(""));
    auto& files = Files();
    const auto addFolder = Velmora::Testing::SlotOf<void(const std::string&)>(files, "AddUserFolder");
    addFolder(mine.string());
    const std::string canonical = fs::canonical(mine).string();
    EXPECT_EQ(files.GetUserFolders(), std::list<std::string>{canonical});
    EXPECT_TRUE(files.HasItem(canonical));

    addFolder((folder / "Nowhere").string());
    EXPECT_EQ(files.GetUserFolders().size(), 1u);
    auto& popup = Get<MessagePopup>("MessagePopup");
    EXPECT_TRUE(popup.isVisible());
    ASSERT_NE(popup.mMessage, nullptr);
    EXPECT_EQ(popup.mMessage->GetText(),
              "Hard drives cannot be added as a user folder.\nOnly folders containing audio files can be added.");

    // Forgetting it leaves the folder on disk.
    Velmora::Testing::SlotOf<void(const std::string&)>(files, "RemoveUserFolder")(mine.string());
    EXPECT_TRUE(files.GetUserFolders().empty());
    EXPECT_FALSE(files.HasItem(canonical));
    EXPECT_TRUE(fs::exists(mine / "Take.wav"));
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
