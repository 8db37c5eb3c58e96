// The copy-block button: its menu entries, the copy it announces inside one undo step, and the
// mapping through a bound block order.

#include "jucevelmoralib/src/widgets/CopyBlockComponent.h"

#include "jucevelmoralib/tests/widgets/tips/TipsAndFilesTestSupport.h"

namespace Velmora::JuceVelmoraLib {
namespace {

class CopyBlocks : public Testing::TipsFixture
{
protected:
    CopyBlockComponent& Make(const std::string& inAttributes)
    {
        Build(R"(<copyblockcomp title="Copy" x="0" y="0" w="20" h="20" block-name="Layer" )" + inAttributes + "/>");
        auto& copy = Get<CopyBlockComponent>("Copy");
        Record(copy, "PerformCopyPaste");
        Record(copy, "CopyItemClickedVoid");
        return copy;
    }
    std::vector<std::string> MenuOf(CopyBlockComponent& ioCopy)
    {
        juce::PopupMenu menu;
        ioCopy.FillCopyMenu(menu, 1, "Copy to ");
        return Items(menu);
    }
};

TEST_F(CopyBlocks, LettersNameTheOtherBlocks)
{
    auto& copy = Make(R"(index="2" nb-blocks="4" use-letters="1")");
    EXPECT_EQ(MenuOf(copy), (std::vector<std::string>{"1 Copy to Layer A", "3 Copy to Layer C", "4 Copy to Layer D"}));
    copy.mouseDown(Testing::MakeMouseEvent(copy, {2.0f, 2.0f}));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(Items(menus[0].mMenu).size(), 3u);
    menus[0].mDone(3);
    EXPECT_EQ(presets.mUndo.mCalls, (std::vector<std::string>{"begin Copy Layer B into Layer C 0", "end 1"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"PerformCopyPaste 1 2", "CopyItemClickedVoid"}));
    // Dismissed, or an id of another list: nothing.
    seen.clear();
    copy.OnCopyMenuResult(0, 1);
    copy.OnCopyMenuResult(5, 1);
    EXPECT_TRUE(seen.empty());
}

TEST_F(CopyBlocks, NamesOfBlocks)
{
    auto& copy = Make(R"(index="2" nb-blocks="30" use-letters="1")");
    EXPECT_EQ(copy.IndexName(26), "Z");
    EXPECT_EQ(copy.IndexName(27), "0");
    EXPECT_EQ(copy.IndexName(30), "0");
}

TEST_F(CopyBlocks, NumbersWithoutLetters)
{
    auto& copy = Make(R"(index="2" nb-blocks="4")");
    EXPECT_EQ(MenuOf(copy), (std::vector<std::string>{"1 Copy to Layer 1", "3 Copy to Layer 3", "4 Copy to Layer 4"}));
}

TEST_F(CopyBlocks, AnOpenTransactionIsJoined)
{
    auto& copy = Make(R"(index="1" nb-blocks="3" index-names="Low,Mid,High")");
    EXPECT_EQ(MenuOf(copy).front(), "2 Copy to Layer Mid");
    presets.mUndo.BeginTransaction("Outer", 1);
    copy.OnCopyMenuResult(3, 1);
    EXPECT_EQ(presets.mUndo.mCalls, (std::vector<std::string>{"begin Outer 1"}));
    EXPECT_EQ(seen.front(), "PerformCopyPaste 0 2");
}

TEST_F(CopyBlocks, TheBlockOrderMapsTheTarget)
{
    Param(9) = Testing::FakeParameter("Order", {}, 0.0f, 0.0f, 3);
    Param(9).mData = {2, 0, 1};
    auto& copy = Make(R"(index="1" nb-blocks="3" param="9")");
    EXPECT_EQ(copy.GetBlockOrder(), (std::vector<uint8_t>{0, 1, 2}));
    copy.OnParamChanged(9);
    EXPECT_EQ(copy.GetBlockOrder(), (std::vector<uint8_t>{2, 0, 1}));
    copy.OnCopyMenuResult(3, 1);
    EXPECT_EQ(seen.front(), "PerformCopyPaste 0 1");
}

TEST_F(CopyBlocks, ItemNamesMustCountTheBlocks)
{
    auto& copy = Make(R"(index="1" nb-blocks="3" menu-item-names="a;b;c")");
    EXPECT_EQ(MenuOf(copy), (std::vector<std::string>{"2 b", "3 c"}));
    Testing::SlotOf<void(const std::string&)>(copy, "SetMenuItemNames")("x;y");
    EXPECT_EQ(copy.GetMenuItemNames(), (std::vector<std::string>{"a", "b", "c"}));
    Testing::SlotOf<void(const std::string&)>(copy, "SetMenuItemNames")("x;y;z");
    EXPECT_EQ(MenuOf(copy), (std::vector<std::string>{"2 y", "3 z"}));
    Testing::SlotOf<void(int)>(copy, "SetIndex")(3);
    EXPECT_EQ(MenuOf(copy), (std::vector<std::string>{"1 x", "2 y"}));
}

TEST_F(CopyBlocks, BuildChecks)
{
    EXPECT_EQ(
        BuildError(
            R"(<copyblockcomp title="C" x="0" y="0" w="9" h="9" block-name="L" index="1" nb-blocks="3" index-names="x,y"/>)"),
        "CopyBlockComponent: index names must contain as many indexes as the number of blocks");
    Param(9) = Testing::FakeParameter("Order", {}, 0.0f, 0.0f, 5);
    EXPECT_EQ(
        BuildError(
            R"(<copyblockcomp title="C" x="0" y="0" w="9" h="9" block-name="L" index="1" nb-blocks="4" param="9"/>)"),
        "CopyBlockComponent: parameter data size > number of slot. Should be 4 bytes.");
    Param(8) = Testing::FakeParameter("Plain");
    EXPECT_EQ(
        BuildError(
            R"(<copyblockcomp title="C" x="0" y="0" w="9" h="9" block-name="L" index="1" nb-blocks="4" param="8"/>)"),
        "CopyBlockComponent: parameter should be a data.");
    EXPECT_EQ(
        BuildError(
            R"(<copyblockcomp title="C" x="0" y="0" w="9" h="9" block-name="L" index="1" nb-blocks="4" menu-item-names="a;b"/>)"),
        "The number of item names (2) must be the same than the number of block (4)");
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
