// The toolbar's preset chooser over a fake preset browser controller: its tree, the default item the
// controller's filters point at, and what a pick does to the controller.

#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBToolbarBrowser.h"

#include "jucevelmoralib/tests/core/MCBTreeSupport.h"
#include "jucevelmoralib/tests/presets/MultiColumnBrowser/MCBFakePresetSource.h"
#include "jucevelmoralib/tests/presets/MultiColumnBrowser/MCBNeutralWidget.h"
#include "jucevelmoralib/tests/presets/MultiColumnBrowser/MCBWidgetFixture.h"
#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Velmora::JuceVelmoraLib::Testing::FakeSource;
using Velmora::JuceVelmoraLib::Testing::Row;

namespace {

class ToolbarBrowser : public JuceVelmoraLib::Testing::MCBNeutralWidget<MCBToolbarBrowser>
{
protected:
    void EmitNamedSignal(const std::string&, const std::string&) override {}
    void WriteTextParameter(const std::string&, const std::string&, bool) override {}
    std::optional<std::string> ReadTextParameter(const std::string&) const override { return std::nullopt; }
};

// "group/preset", or the group's name alone.
std::string Where(const MCBTreeNode* inNode)
{
    if (inNode == nullptr)
        return "(none)";
    if (inNode->mParent == nullptr || inNode->mParent->mParent == nullptr)
        return inNode->mName;
    return inNode->mParent->mName + "/" + inNode->mName;
}

class MCBToolbar : public JuceVelmoraLib::Testing::MCBWidgetFixture
{
protected:
    void SetUp() override
    {
        GiveTemplates(browser);
        browser.SetSource(&source);
    }

    // A pick as a click on the group, then on the preset, then Return would make it.
    void Pick(const std::string& inPath)
    {
        MCBTreeNode* node = browser.GetTree()->FindByPath(inPath);
        ASSERT_NE(node, nullptr) << inPath;
        browser.SelectItem(node, true, false);
        browser.SelectItem(node, false, false);
    }

    Velmora::Testing::LogCapture mLog;
    FakeSource source;
    ToolbarBrowser browser;
};

TEST_F(MCBToolbar, TreeShowsAllThenFilterOnlyForASimpleOrLimitedSelection)
{
    const struct
    {
        bool mSimple;
        int32_t mScope;
        std::vector<std::string> mFirstColumn;
    } cases[] = {
        {true, 0, {"All", "Filter", "Bass", "Keys"}},  {false, 0, {"All", "Bass", "Keys"}},
        {false, 1, {"All", "Filter", "Bass", "Keys"}}, {false, 2, {"All", "Filter", "Bass", "Keys"}},
        {false, 3, {"All", "Bass", "Keys"}},
    };
    for (const auto& test : cases)
    {
        source.mSimple = test.mSimple;
        source.mScope = test.mScope;
        browser.RefreshData();
        ASSERT_NE(browser.GetTree(), nullptr);
        EXPECT_EQ(TreeSupport::FirstColumn(*browser.GetTree()), test.mFirstColumn)
            << test.mSimple << " " << test.mScope;
        EXPECT_EQ(TreeSupport::Describe(*browser.GetTree()->FindByPath("All")), "Bass 1,EP,Bass 2,Odd");
        // Showing the current preset again changes nothing in the controller.
        EXPECT_EQ(source.mCalls.back(), "presets 2 105");
    }
}

TEST_F(MCBToolbar, SplitTypesGiveOneGroupPerSubtypeAndAPickSetsTheSubtypeFilter)
{
    const auto keys = GetSubtypesOfType(105, "Keys");
    ASSERT_GE(keys.size(), 2u);
    const std::string subtype(keys[1]);
    source.mRows = {Row("Bass 1", "Bass"), Row("EP", "Keys", subtype)};
    browser.SetShowSubtypesForTypes("Keys;");
    browser.RefreshData();
    EXPECT_EQ(TreeSupport::FirstColumn(*browser.GetTree()),
              (std::vector<std::string>{"All", "Filter", subtype, "Bass"}));

    // Only a selection that is not simple follows the group picked.
    source.mSimple = false;
    browser.RefreshData();
    EXPECT_EQ(TreeSupport::FirstColumn(*browser.GetTree()), (std::vector<std::string>{"All", subtype, "Bass"}));

    source.mCalls.clear();
    Pick(subtype + "/EP");
    EXPECT_EQ(source.mCalls, (std::vector<std::string>{"subtype " + subtype, "refresh", "current /p/EP"}));
    EXPECT_EQ(browser.GetLastGroup(), subtype);
}

TEST_F(MCBToolbar, DefaultItemIsTheCurrentPresetInTheGroupTheFiltersPointAt)
{
    const struct
    {
        std::vector<std::string> mSelectedTypes;
        bool mActive;
        bool mSimple;
        std::string mExpected; // the default item's path
    } cases[] = {
        {{}, false, true, "Filter/EP"},
        {{}, false, false, "All/EP"},
        {{"Keys"}, true, true, "Filter/EP"},
        {{"Keys"}, true, false, "Keys/EP"},
        // The selected type's group does not hold the current preset: the group itself.
        {{"Bass"}, true, false, "Keys/EP"},
    };
    for (const auto& test : cases)
    {
        source.mSelectedTypes = test.mSelectedTypes;
        source.mActive = test.mActive;
        source.mSimple = test.mSimple;
        browser.RefreshData();
        MCBTreeNode* item = browser.GetDefaultItem();
        ASSERT_NE(item, nullptr) << test.mExpected;
        EXPECT_EQ(Where(item), test.mExpected);
        EXPECT_EQ(browser.GetSelectedNode(), item) << test.mExpected;
    }

    // A single selected type whose group misses the preset leaves that group selected.
    source.mSelectedTypes = {"Bass"};
    source.mActive = false;
    browser.RefreshData();
    EXPECT_EQ(Where(browser.GetSelectedNode()), "Bass");

    // No preset in the tree at all: never the root.
    source.mRows.clear();
    source.mSelectedTypes.clear();
    source.mSimple = false;
    browser.RefreshData();
    EXPECT_EQ(browser.GetDefaultItem(), nullptr);
}

TEST_F(MCBToolbar, PicksResetAndFollowTheFiltersOnlyWhenTheGroupChanges)
{
    browser.RefreshData();
    source.mCalls.clear();

    // Under "Filter": never a reset.
    source.mActive = true;
    Pick("Filter/Bass 2");
    EXPECT_EQ(source.mCalls, (std::vector<std::string>{"current /p/Bass 2"}));
    EXPECT_EQ(browser.GetLastGroup(), "Filter");

    // Under a type group with a simple selection: the filters are reset, the type filter is left,
    // so the Filter group goes.
    source.mCalls.clear();
    Pick("Bass/Bass 2");
    EXPECT_EQ(source.mCalls, (std::vector<std::string>{"reset /p/Bass 2", "current /p/Bass 2"}));
    EXPECT_EQ(TreeSupport::FirstColumn(*browser.GetTree()), (std::vector<std::string>{"All", "Bass", "Keys"}));
    EXPECT_EQ(browser.GetLastGroup(), "Bass");

    // The same group again: nothing is reset or set.
    source.mCalls.clear();
    Pick("Bass/Bass 1");
    EXPECT_EQ(source.mCalls, (std::vector<std::string>{"current /p/Bass 1"}));

    // Under "All" after another group: a reset.
    source.mCalls.clear();
    source.mActive = true;
    Pick("All/EP");
    EXPECT_EQ(source.mCalls, (std::vector<std::string>{"reset /p/EP", "current /p/EP"}));
    EXPECT_EQ(Where(browser.GetSelectedNode()), "All/EP");
}

TEST_F(MCBToolbar, ATypeGroupBringsAComplexSelectionToItsType)
{
    source.mSimple = false;
    source.mSelectedTypes = {"Keys", "Bass"};
    source.mActive = true;
    browser.RefreshData();
    source.mCalls.clear();
    Pick("Bass/Bass 2");
    EXPECT_EQ(source.mCalls,
              (std::vector<std::string>{"reset /p/Bass 2", "type Bass", "refresh", "current /p/Bass 2"}));
    EXPECT_EQ(browser.GetLastGroup(), "Bass");
}

TEST_F(MCBToolbar, APickAmongTheLikedResultsOnlyMakesItCurrent)
{
    source.mScope = 1;
    browser.RefreshData();
    source.mCalls.clear();
    Pick("Keys/EP");
    EXPECT_EQ(source.mCalls, (std::vector<std::string>{"current /p/EP"}));
    EXPECT_EQ(browser.GetLastGroup(), "");
}

TEST_F(MCBToolbar, ARefillForgetsAPreSelectionInsideTheFilterGroup)
{
    browser.RefreshData();
    MCBTreeNode* inFilter = browser.GetTree()->FindByPath("Filter/Bass 1");
    ASSERT_NE(inFilter, nullptr);
    browser.SelectItem(inFilter, true, false);
    browser.SelectItem(browser.GetTree()->FindByPath("Bass/Bass 2"), false, false);
    // The pre-selection left the freed group and follows the selection.
    EXPECT_EQ(browser.GetPreSelectedNode(), browser.GetSelectedNode());
    EXPECT_EQ(Where(browser.GetSelectedNode()), "Bass/Bass 2");
    browser.Next(); // must not reach the freed leaf
}

TEST_F(MCBToolbar, WithoutAControllerEverythingLogsAndDoesNothing)
{
    browser.SetSource(nullptr);
    browser.RefreshData();
    EXPECT_EQ(browser.GetTree(), nullptr);
    EXPECT_EQ(browser.GetDefaultItem(), nullptr);
    EXPECT_TRUE(mLog.Contains("The preset Browser Controller hasn't been created yet"));

    browser.SetSource(&source);
    browser.RefreshData();
    browser.SetSource(nullptr);
    Pick("Keys/EP");
    EXPECT_EQ(source.mCurrent.mName, "EP");
    EXPECT_EQ(Where(browser.GetSelectedNode()), "Keys/EP");
}

TEST_F(MCBToolbar, TheQueryFollowsTheCurrentPresetsInstrument)
{
    source.mCurrent.mInstrumentKey = 26;
    browser.RefreshData();
    EXPECT_EQ(source.mCalls.back(), "presets 1 26");
    EXPECT_EQ(browser.GetQuery().mInstrumentKey, 26);
}

} // namespace
