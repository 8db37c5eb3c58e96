// The browser's selection model over columns built from GUI elements, with its signals and parameter
// writes recorded.

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserCore.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBDispatcher.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/core/MCBTreeSupport.h"
#include "jucevelmoralib/tests/presets/MultiColumnBrowser/MCBNeutralWidget.h"
#include "jucevelmoralib/tests/presets/MultiColumnBrowser/MCBWidgetFixture.h"
#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class RecordingBrowser : public JuceVelmoraLib::Testing::MCBNeutralWidget<MCBBrowserCore>
{
public:
    std::vector<std::string> mEvents;
    std::vector<std::string> mDeleted;
    bool mDeleteWorks = true;
    int mClosed = 0;

protected:
    void EmitNamedSignal(const std::string& inName, const std::string& inText) override
    {
        mEvents.push_back(inName + "=" + inText);
    }
    void WriteTextParameter(const std::string& inName, const std::string& inText, bool) override
    {
        mEvents.push_back("param " + inName + "=" + inText);
    }
    // The tree is given with SetTree; no parameter is bound.
    std::unique_ptr<MCBTreeNode> CreateDataTree() override { return nullptr; }
    MCBTreeNode* GetDefaultItem() override { return nullptr; }
    std::optional<std::string> ReadTextParameter(const std::string&) const override { return std::nullopt; }
    void CloseBrowser() override { ++mClosed; }
    bool DeleteItem(MCBTreeNode& inNode) override
    {
        mDeleted.push_back(std::string(inNode.GetName()));
        return mDeleteWorks;
    }
};

class MCBBrowser : public JuceVelmoraLib::Testing::MCBWidgetFixture
{
protected:
    void SetUp() override
    {
        GiveTemplates(browser);
        browser.SetTree(TreeSupport::MakeTree("Pads{Soft,Hard},Bass{Sub},Keys"));
    }

    MCBBrowserListContainer& Column(size_t inDepth) { return *browser.GetOrCreateList(inDepth); }

    RecordingBrowser browser;
};

TEST_F(MCBBrowser, ReturnSelectsThePreSelectedLeafWritesAndSignalsInOrder)
{
    EXPECT_EQ(browser.GetVisibleColumnCount(), 1u);
    browser.OnItemClicked(0, 0); // Pads: its children fill the second column
    EXPECT_EQ(browser.GetPreSelectedNode()->GetName(), "Pads");
    EXPECT_EQ(browser.GetVisibleColumnCount(), 2u);
    EXPECT_EQ(Column(1).GetItems().size(), 2u);
    EXPECT_EQ(Column(1).GetItems()[1]->GetText(), "Hard");

    browser.OnItemClicked(1, 1); // Hard, pre-selected only
    ASSERT_EQ(browser.GetPreSelectedNode()->GetName(), "Hard");
    EXPECT_EQ(browser.GetSelectedNode(), nullptr);
    EXPECT_EQ(browser.mEvents,
              (std::vector<std::string>{"param pre-selected-item=" + browser.GetPreSelectedNode()->GetPath(false),
                                        "param pre-selected-item-name=Hard"}));
    browser.mEvents.clear();

    EXPECT_TRUE(browser.OnListKeyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    const std::string path = browser.GetSelectedNode()->GetPath(false);
    EXPECT_EQ(browser.mEvents,
              (std::vector<std::string>{"ParentItemNameChanged=Pads", "FirstColumnItemNameChanged=Pads",
                                        "ItemNameChanged=Hard", "ItemPathChanged=" + path,
                                        "param selected-item=" + path, "param selected-item-name=Hard"}));
    EXPECT_TRUE(Column(1).GetItems()[1]->IsItemSelected());
    EXPECT_TRUE(Column(0).GetItems()[0]->IsItemSelected());
}

TEST_F(MCBBrowser, KeysAndClicksFollowTheirSettings)
{
    browser.mPreSelection = false;
    browser.OnItemClicked(0, 2); // Keys, a leaf: selected at once
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "Keys");
    EXPECT_EQ(browser.GetVisibleColumnCount(), 1u);

    EXPECT_TRUE(browser.OnListKeyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "Bass");
    EXPECT_TRUE(browser.OnListKeyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "Sub");
    EXPECT_TRUE(browser.OnListKeyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "Bass");

    EXPECT_FALSE(browser.OnListKeyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    browser.mCloseOnEscape = true;
    EXPECT_TRUE(browser.OnListKeyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(browser.mClosed, 1);

    browser.SetKeyboardNavigation(false);
    EXPECT_FALSE(browser.OnListKeyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "Bass");
}

// A column dropped from use still shows its old rows while it scrolls out: a click there picks
// nothing, whatever the marked rows to its left would lead to.
TEST_F(MCBBrowser, AClickInAColumnNoLongerInUseSelectsNothing)
{
    browser.SetTree(TreeSupport::MakeTree("P{Q{q1},r},S{U{u1}}"));
    browser.mSelectOnClick = true;
    browser.OnItemClicked(0, 0); // P
    browser.OnItemClicked(1, 0); // Q
    browser.OnItemClicked(2, 0); // q1, selected
    ASSERT_EQ(browser.GetSelectedNode()->GetName(), "q1");
    browser.OnItemClicked(0, 1); // S: its first child is a folder, so the third column drops out
    ASSERT_EQ(browser.GetVisibleColumnCount(), 2u);
    ASSERT_EQ(browser.GetPreSelectedNode()->GetName(), "S");
    browser.mEvents.clear();

    browser.OnItemClicked(2, 0); // where q1 was shown
    EXPECT_EQ(browser.GetPreSelectedNode()->GetName(), "S");
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "q1");
    EXPECT_TRUE(browser.mEvents.empty());
}

TEST_F(MCBBrowser, NextStepsThroughLeavesAcrossFolders)
{
    browser.mPreSelection = false;
    browser.OnItemClicked(0, 0);
    browser.OnItemClicked(1, 1); // Hard
    ASSERT_EQ(browser.GetSelectedNode()->GetName(), "Hard");
    EXPECT_TRUE(browser.Navigate(1, false, false, true));
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "Sub");
    // The columns follow the new path.
    EXPECT_EQ(Column(1).GetItems().size(), 1u);
    EXPECT_TRUE(Column(0).GetItems()[1]->IsItemSelected());
    EXPECT_TRUE(browser.HasItem(browser.GetSelectedNode()->GetPath(false)));
    EXPECT_FALSE(browser.HasItem("nowhere"));
}

// A step onto a folder fills the columns below it along the first children, down to a leaf.
TEST_F(MCBBrowser, AStepOntoAFolderOpensItsFirstChildrenDownToALeaf)
{
    browser.SetTree(TreeSupport::MakeTree("A{x},B{C{D{y,z}},w},E"));
    browser.mPreSelection = false;
    browser.OnItemClicked(0, 0); // A
    ASSERT_TRUE(browser.NavigateToNext());
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "B");
    EXPECT_EQ(browser.GetVisibleColumnCount(), 4u);
    EXPECT_EQ(Column(1).GetItems().size(), 2u);
    EXPECT_EQ(Column(2).GetItems().size(), 1u);
    EXPECT_EQ(Column(3).GetItems().size(), 2u);
    ASSERT_TRUE(browser.NavigateToNext());
    EXPECT_EQ(browser.GetVisibleColumnCount(), 1u) << "a leaf keeps its own column only";
}

// A step that leaves the folder scrolls every column along the new path to its row.
TEST_F(MCBBrowser, AStepAcrossFoldersScrollsEachColumnToItsRow)
{
    std::string tree;
    for (int i = 0; i < 30; ++i)
        tree += (i > 0 ? "," : "") + std::string("F") + std::to_string(i) + "{x,y}";
    browser.SetTree(TreeSupport::MakeTree(tree));
    browser.mPreSelection = false;
    for (size_t column = 0; column < 2; ++column)
    {
        Column(column).setSize(100, 200);
        Column(column).GetViewport().setBounds(Column(column).getLocalBounds());
    }
    browser.OnItemClicked(0, 0);
    browser.OnItemClicked(1, 0); // F0/x
    ASSERT_EQ(Column(0).GetViewport().getViewPositionY(), 0);
    ASSERT_TRUE(browser.Navigate(59, false, false, true)); // F29/y
    ASSERT_EQ(browser.GetSelectedNode()->mParent->GetName(), "F29");
    const juce::Viewport& first = Column(0).GetViewport();
    const juce::Component* row = Column(0).GetItems()[29];
    ASSERT_NE(row, nullptr);
    EXPECT_GE(row->getY(), first.getViewPositionY());
    EXPECT_LE(row->getBottom(), first.getViewPositionY() + first.getViewHeight());
}

// Into and out of a column, the keyboard focus goes with the current column; the first column has
// no parent column and a leaf no child column.
TEST_F(MCBBrowser, ArrowsIntoAndOutOfAColumnMoveTheKeyboardFocus)
{
    browser.OnItemClicked(0, 0); // Pads, pre-selected
    EXPECT_FALSE(browser.GoToParentColumn(true));
    EXPECT_TRUE(browser.OnListKeyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(browser.GetPreSelectedNode()->GetName(), "Soft");
    EXPECT_TRUE(Column(1).getWantsKeyboardFocus());
    EXPECT_FALSE(Column(0).getWantsKeyboardFocus());
    EXPECT_FALSE(browser.EnterChildColumn(true)) << "a leaf";

    EXPECT_TRUE(browser.OnListKeyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(browser.GetPreSelectedNode()->GetName(), "Pads");
    EXPECT_TRUE(Column(0).getWantsKeyboardFocus());
    EXPECT_FALSE(Column(1).getWantsKeyboardFocus());
    EXPECT_FALSE(Column(1).GetItems()[0]->IsItemSelected()) << "the row left behind looks plain";
}

TEST_F(MCBBrowser, AConfirmedDeletionFindsTheItemAgainOrDoesNothing)
{
    browser.mPreSelection = false;
    browser.OnItemClicked(0, 0);
    browser.OnItemClicked(1, 0); // Soft
    const std::string soft = browser.GetSelectedNode()->GetPath(false);

    // A rebuild between the question and the answer: the old node is gone, the path still names Soft.
    browser.SetTree(TreeSupport::MakeTree("Bass{Sub}"));
    EXPECT_FALSE(browser.DeleteConfirmed(soft));
    EXPECT_TRUE(browser.mDeleted.empty());

    browser.SetTree(TreeSupport::MakeTree("Pads{Soft,Hard},Keys"));
    browser.OnItemClicked(0, 0);
    browser.OnItemClicked(1, 0);
    browser.mDeleteWorks = false;
    EXPECT_FALSE(browser.DeleteConfirmed(soft));
    EXPECT_EQ(TreeSupport::Describe(*browser.GetTree()), "Pads{Soft,Hard},Keys");

    browser.mDeleteWorks = true;
    EXPECT_TRUE(browser.DeleteConfirmed(soft));
    EXPECT_EQ(TreeSupport::Describe(*browser.GetTree()).find("Soft"), std::string::npos);
    ASSERT_NE(browser.GetSelectedNode(), nullptr);
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "Hard");
}

TEST_F(MCBBrowser, AfterADeletionTheColumnsShowTheNewSelection)
{
    browser.SetTree(TreeSupport::MakeTree("Pads{Soft,Hard,Warm},Keys"));
    browser.OnItemClicked(0, 0);
    browser.OnItemClicked(1, 0); // Soft, pre-selected
    browser.Validate();
    ASSERT_EQ(browser.GetSelectedNode()->GetName(), "Soft");
    EXPECT_TRUE(browser.DeleteConfirmed(browser.GetSelectedNode()->GetPath(false)));
    // Hard moved up into Soft's row: selected and pre-selected there, as a selection shows.
    ASSERT_EQ(browser.GetSelectedNode()->GetName(), "Hard");
    EXPECT_EQ(browser.GetPreSelectedNode(), browser.GetSelectedNode());
    EXPECT_EQ(Column(1).GetItems().size(), 2u);
    EXPECT_EQ(Column(1).GetSelectedIndex(), 0u);
    EXPECT_EQ(Column(1).GetPreSelectedIndex(), 0u);

    // The folder of the selection goes: nothing is selected, only the first column is left.
    EXPECT_TRUE(browser.DeleteConfirmed(browser.GetTree()->GetChildAt(0)->GetPath(false)));
    EXPECT_EQ(browser.GetSelectedNode(), nullptr);
    EXPECT_EQ(browser.GetVisibleColumnCount(), 1u);
    EXPECT_EQ(Column(0).GetItems().size(), 1u);
    EXPECT_FALSE(Column(1).isVisible());
}

// The selection sits in a column no longer in use: deleting it drops the selection instead of
// moving it to a neighbour out of sight.
TEST_F(MCBBrowser, ASelectionBeyondTheColumnsInUseGoesWithItsItem)
{
    browser.mPreSelection = false;
    browser.OnItemClicked(0, 0);
    browser.OnItemClicked(1, 0); // Soft
    ASSERT_EQ(browser.GetSelectedNode()->GetName(), "Soft");
    browser.SetVisibleColumnCount(1);
    EXPECT_TRUE(browser.DeleteConfirmed(browser.GetSelectedNode()->GetPath(false)));
    EXPECT_EQ(browser.GetSelectedNode(), nullptr);
}

TEST_F(MCBBrowser, ColumnsAreMadeOnDemandWithTheirNamesAndIndexes)
{
    ASSERT_EQ(browser.GetColumns().size(), 1u);
    browser.GetOrCreateList(3);
    ASSERT_EQ(browser.GetColumns().size(), 4u);
    for (size_t index = 1; index < 4; ++index)
    {
        EXPECT_EQ(browser.GetColumns()[index]->getName().toStdString(), "List #" + std::to_string(index));
        EXPECT_EQ(browser.GetColumns()[index]->GetColumnIndex(), index);
        EXPECT_EQ(browser.GetColumns()[index]->GetBrowser(), &browser);
    }
    // A column beyond those made needs both templates.
    RecordingBrowser bare;
    const std::pair<bool, std::string> cases[] = {
        {false, "New list for index 0 requested, but there is no list template (see attribute \"list-template\")"},
        {true, "New list for index 0 requested, but there is no item template (see attribute \"item-template\")"},
    };
    for (const auto& [withList, message] : cases)
    {
        if (withList)
            bare.SetTemplates(browser.GetListTemplate()->Clone("list"), nullptr);
        try
        {
            bare.GetOrCreateList(0);
            ADD_FAILURE() << message;
        }
        catch (const CException& inError)
        {
            EXPECT_EQ(inError.GetText(), message);
            EXPECT_EQ(inError.GetLocation(), "jucevelmoralib/src/MultiColumnBrowser/IMCBBrowser");
        }
    }
    EXPECT_TRUE(bare.GetColumns().empty());
}

TEST_F(MCBBrowser, TheDummyItemMarksItsPathAddingWhatIsMissing)
{
    struct Case
    {
        const char* mTree;
        const char* mDummy;
        const char* mAfter;
        const char* mMarked;
    };
    for (const Case& c : {Case{"", "a//b", "a{b}", "a/b"}, Case{"", "/x/", "x", "x"},
                          Case{"Pads{Soft}", "Pads/Soft", "Pads{Soft}", "Pads/Soft"},
                          Case{"Pads{Soft}", "Pads//New", "Pads{Soft,New}", "Pads/New"}})
    {
        SCOPED_TRACE(c.mDummy);
        auto root = TreeSupport::MakeTree(c.mTree);
        MCBBrowserCore::AddDummyItem(*root, c.mDummy);
        EXPECT_EQ(TreeSupport::Describe(*root), c.mAfter);
        const MCBTreeNode* marked = root->FindByPath(c.mMarked);
        ASSERT_NE(marked, nullptr);
        EXPECT_TRUE(marked->mIsDummy);
        EXPECT_EQ(marked->IsLeaf(), std::string(c.mAfter).find(std::string(marked->mName) + "{") == std::string::npos);
    }
    // Selecting the placeholder writes empty texts.
    browser.mDummyItem = "Keys//Nothing";
    browser.mPreSelection = false;
    browser.SetTree(TreeSupport::MakeTree("Pads{Soft},Keys{}"));
    browser.OnItemClicked(0, 1);
    browser.mEvents.clear();
    browser.OnItemClicked(1, 0);
    EXPECT_EQ(browser.mEvents.back(), "param selected-item-name=");
}

TEST_F(MCBBrowser, ADoubleClickSelectsThePreSelectedLeafAndClosesWhenAskedTo)
{
    browser.mCloseOnDoubleClick = true;
    browser.OnItemClicked(0, 0); // Pads, pre-selected
    browser.OnItemDoubleClicked();
    // A folder is not chosen, and with pre-selection the browser stays open.
    EXPECT_EQ(browser.GetSelectedNode(), nullptr);
    EXPECT_EQ(browser.mClosed, 0);
    browser.OnItemClicked(1, 1); // Hard, pre-selected
    browser.mEvents.clear();
    browser.OnItemDoubleClicked();
    ASSERT_NE(browser.GetSelectedNode(), nullptr);
    EXPECT_EQ(browser.GetSelectedNode()->GetName(), "Hard");
    EXPECT_NE(std::find(browser.mEvents.begin(), browser.mEvents.end(), "ItemNameChanged=Hard"), browser.mEvents.end());
    EXPECT_EQ(browser.mClosed, 1);

    browser.mCloseOnDoubleClick = false;
    browser.OnItemDoubleClicked();
    EXPECT_EQ(browser.mClosed, 1);
}

TEST_F(MCBBrowser, TheRandomPickStaysInTheRestrictionGroupAndEndsAsASelection)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / "mcb-random";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "random.txt") << "Pads;Keys\n";
    browser.mCustomisation.mResourcesFolder = folder.string();
    browser.mRandomRestrictionFile = "random.txt";
    browser.SetTree(TreeSupport::MakeTree("Pads{Soft,Hard},Bass{Sub},Keys"));
    browser.mPreSelection = false;

    // Without a current node nothing is picked.
    browser.SelectRandomObject();
    EXPECT_EQ(browser.GetSelectedNode(), nullptr);

    browser.OnItemClicked(0, 0);
    browser.OnItemClicked(1, 0); // Soft, in the group of Pads and Keys
    std::srand(5);
    std::set<std::string> picked;
    for (int draw = 0; draw < 40; ++draw)
    {
        browser.mEvents.clear();
        browser.SelectRandomObject();
        ASSERT_NE(browser.GetSelectedNode(), nullptr);
        picked.insert(std::string(browser.GetSelectedNode()->GetName()));
        EXPECT_EQ(browser.mEvents.back().rfind("param selected-item-name=", 0), 0u);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"Soft", "Hard", "Keys"}));
    std::filesystem::remove_all(folder);
}

} // namespace

namespace {

// Three columns side by side: a selected path, a pre-selected row beside the selected one, rows
// in their plain look and the separators between them.
TEST_F(MCBBrowser, ThreeColumnsShowTheFourRowStatesAndSeparators)
{
    RecordingBrowser looks;
    looks.SetSeparatorTemplate(
        Make<MCBSeparator>("<MCBItemseparator name=\"Sep\" list-names=\"Column\" bg-color=\"FF808890\"/>", 90, 2));
    looks.SetTemplates(Make<MCBBrowserListContainer>("<MCBBrowserlistcontainer name=\"Column\"/>", 90, 100),
                       Make<MCBBrowserItem>("<MCBBrowsertextitem name=\"Row\" list-names=\"Column\" "
                                            "text-color=\"FFE0E0E0\" text-color-active=\"FFFFFFFF\" "
                                            "bg-color=\"FF30343A\" bg-active-color=\"FF2060C0\" "
                                            "bg-color-pre-selected=\"FFC07020\"/>",
                                            90, 18));
    looks.SetTree(TreeSupport::MakeTree("Pads{Soft{Warm,Airy,Dark},Hard},Bass{Sub},Keys"));
    looks.mPreSelection = false;
    looks.OnItemClicked(0, 0);
    looks.OnItemClicked(1, 0);
    looks.OnItemClicked(2, 1);                    // Airy: selected and pre-selected
    looks.GetOrCreateList(2)->PreSelectItemAt(2); // Dark: pre-selected only
    looks.GetOrCreateList(0)->PreSelectItemAt(1); // Bass: pre-selected beside the selected Pads

    juce::Component panel;
    panel.setSize(280, 100);
    for (size_t column = 0; column < 3; ++column)
    {
        auto* list = looks.GetOrCreateList(column);
        list->setBounds(static_cast<int>(column) * 95, 0, 90, 100);
        list->GetViewport().setBounds(list->getLocalBounds());
        panel.addAndMakeVisible(list);
    }
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(panel, "mcb-columns"));
    for (size_t column = 0; column < 3; ++column)
        panel.removeChildComponent(looks.GetOrCreateList(column));
}

} // namespace

namespace {

using TextSignal = boost::signals2::signal<void(const std::string&)>;

TextSignal& TextSignalOf(DeclarativeUI::SmartComponent& ioSource, const std::string& inName)
{
    DeclarativeUI::SignalInfo info;
    EXPECT_TRUE(ioSource.GetSignal(inName, info)) << inName;
    return *boost::any_cast<TextSignal*>(info.value);
}

class MCBDispatch : public MCBBrowser
{
protected:
    void SetUp() override
    {
        MCBBrowser::SetUp();
        browser.SetName("A");
        GiveTemplates(other);
        other.SetTree(TreeSupport::MakeTree("Drums{Kick,Snare}"));
        other.SetName("B");
        other.mPreSelection = false;
        browser.mPreSelection = false;
    }

    RecordingBrowser other;
};

TEST_F(MCBDispatch, TheDefaultBrowserIsShownAndOnlyTheActiveOneIsRelayed)
{
    auto dispatcher = Make<MCBDispatcher>("<MCBDispatcher name=\"Dispatch\" default-browser=\"B\"/>", 100, 100);
    dispatcher->SetBrowsers({&browser, &other});
    ASSERT_EQ(dispatcher->GetActiveIndex(), std::optional<size_t>(1));
    EXPECT_TRUE(other.IsOpen());
    EXPECT_FALSE(browser.IsOpen());

    std::vector<std::string> paths;
    TextSignalOf(*dispatcher, "ItemPathChanged")
        .connect([&paths](const std::string& inPath) { paths.push_back(inPath); });
    browser.OnItemClicked(0, 2); // Keys in the hidden browser
    EXPECT_TRUE(paths.empty());
    other.OnItemClicked(0, 0);
    other.OnItemClicked(1, 1); // Snare
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], other.GetSelectedNode()->GetPath(false));

    // The "selected-item" of an item only the first browser holds makes it active; a press too.
    dispatcher->OnSelectedItem(browser.GetSelectedNode()->GetPath(false));
    EXPECT_EQ(dispatcher->GetActiveIndex(), std::optional<size_t>(0));
    EXPECT_TRUE(browser.IsOpen());
    EXPECT_FALSE(other.IsOpen());
    other.NotifyRootMouseDown();
    EXPECT_EQ(dispatcher->GetActiveIndex(), std::optional<size_t>(1));
    dispatcher->SetActiveBrowserByName("A");
    EXPECT_EQ(dispatcher->GetActiveIndex(), std::optional<size_t>(0));
    // A signal asked for again stays the same object.
    EXPECT_EQ(&TextSignalOf(*dispatcher, "ItemPathChanged"), &TextSignalOf(*dispatcher, "ItemPathChanged"));
}

void RunSlot(DeclarativeUI::SmartComponent& ioSource, const std::string& inName)
{
    Velmora::Testing::SlotOf<void()>(ioSource, inName)();
}

TEST_F(MCBDispatch, ItsSlotsReachTheActiveBrowserAndShowingOpensOnlyThatOne)
{
    auto dispatcher = Make<MCBDispatcher>("<MCBDispatcher name=\"Dispatch\" default-browser=\"B\"/>", 100, 100);
    dispatcher->SetBrowsers({&browser, &other});
    dispatcher->setVisible(true);

    RunSlot(*dispatcher, "ToggleVisibleBrowser"); // B is open: closing it hides the dispatcher
    EXPECT_EQ(other.mClosed, 1);
    EXPECT_FALSE(dispatcher->isVisible());
    EXPECT_FALSE(other.IsOpen());
    RunSlot(*dispatcher, "ToggleVisibleBrowser");
    EXPECT_TRUE(other.IsOpen());

    dispatcher->Show();
    EXPECT_TRUE(dispatcher->isVisible());
    EXPECT_TRUE(other.IsOpen());
    EXPECT_FALSE(browser.IsOpen());
    // The others are told to close; a close from a browser that is not active hides nothing.
    EXPECT_EQ(browser.mClosed, 1);
    EXPECT_TRUE(dispatcher->isVisible());

    other.OnItemClicked(0, 0);
    std::srand(1);
    RunSlot(*dispatcher, "SelectRandom");
    ASSERT_NE(other.GetSelectedNode(), nullptr);
    EXPECT_TRUE(other.GetSelectedNode()->IsLeaf());
    EXPECT_EQ(browser.GetSelectedNode(), nullptr);

    RunSlot(*dispatcher, "CloseBrowser");
    EXPECT_FALSE(dispatcher->isVisible());
}

} // namespace
