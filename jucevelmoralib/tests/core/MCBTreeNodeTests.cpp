#include "jucevelmoralib/tests/core/MCBTreeSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace Velmora::JuceVelmoraLib;
using TreeSupport::Describe;
using TreeSupport::MakeTree;

namespace {

std::string NameOf(const MCBTreeNode* inNode)
{
    return inNode != nullptr ? inNode->mName : "<null>";
}

TEST(MCBTreeNode, PathLookUpIgnoresEmptyPartsAndMissesGiveNull)
{
    auto root = MakeTree("A{a1,B{b1}},c");
    EXPECT_EQ(root->FindByPath(""), root.get());
    EXPECT_EQ(root->FindByPath("//"), root.get());
    EXPECT_EQ(NameOf(root->FindByPath("A//B/b1")), "b1");
    EXPECT_EQ(NameOf(root->FindByPath("/A/a1/")), "a1");
    EXPECT_EQ(root->FindByPath("A/x"), nullptr);
    EXPECT_EQ(root->FindByPath("a"), nullptr); // names are case-sensitive
}

TEST(MCBTreeNode, AddingASubtreeShiftsItsDepthsAndPathsJoinSegments)
{
    auto root = MakeTree("A{B{}}");
    MCBTreeNode* b = root->FindByPath("A/B");
    ASSERT_EQ(b->mDepth, 2u);
    auto moved = std::make_unique<MCBTreeNode>("X", "x/", false);
    moved->AddChild(std::make_unique<MCBTreeNode>("leaf", true));
    MCBTreeNode* leaf = moved->GetChildAt(0);
    EXPECT_EQ(b->AddChild(std::move(moved)), 0u);
    EXPECT_EQ(root->FindByPath("A/B/X")->mDepth, 3u);
    EXPECT_EQ(leaf->mDepth, 4u);
    EXPECT_EQ(leaf->GetPath(), "ABx/leaf");
}

TEST(MCBTreeNode, AChildForALeafIsReportedAsAnAssertion)
{
    Velmora::Testing::LogCapture log;
    MCBTreeNode leaf("leaf", true);
    try
    {
        leaf.AddChild(std::make_unique<MCBTreeNode>("child", true));
    }
    catch (const std::logic_error&)
    {
        // Raised when the category enables the assertions' exceptions.
    }
    EXPECT_TRUE(log.Contains("assert fail  => !IsLeaf()\nat file : MCBTreeNode.cpp:53\n"
                             "MCBTreeNode::AddChild: node cannot be a leaf (dangles the unique_ptr)"));
}

TEST(MCBTreeNode, RemovingRenumbersAndPruningDropsHolesAndEmptyFolders)
{
    auto root = MakeTree("a,b,c");
    root->RemoveChildAt(3);
    EXPECT_EQ(Describe(*root), "a,b,c");
    root->RemoveChildAt(1);
    EXPECT_EQ(Describe(*root), "a,c");
    EXPECT_EQ(NameOf(root->GetChildAt(1)), "c");
    EXPECT_EQ(root->GetChildByName("b"), nullptr);

    auto tree = MakeTree("leaf,empty{},hole,F{x}");
    for (auto& entry : tree->mChildren)
        if (entry && entry->mName == "hole")
        {
            tree->mChildrenByName.erase("hole");
            entry.reset();
        }
    tree->PruneChildren();
    EXPECT_EQ(Describe(*tree), "leaf,F{x}");
    EXPECT_EQ(*tree->FindByPath("F")->mIndex, 1u);
    EXPECT_EQ(tree->FindByPath("empty"), nullptr);
}

TEST(MCBTreeNode, DuplicateNamesKeepBothChildrenAndMapTheLater)
{
    auto root = MakeTree("d,d");
    ASSERT_EQ(root->GetNumChildren(), 2u);
    EXPECT_EQ(root->GetChildByName("d"), root->GetChildAt(1));
    root->RemoveChildAt(1);
    // The earlier one is no longer reachable by name, but the map holds nothing dangling.
    EXPECT_EQ(root->GetChildByName("d"), nullptr);
    EXPECT_EQ(root->GetNumChildren(), 1u);
}

TEST(MCBTreeNode, NextAndPreviousRunAcrossFoldersSkipEmptyOnesAndWrap)
{
    auto root = MakeTree("A{a1,a2},E{},B{b1,b2},C{}");
    const struct
    {
        const char* from;
        bool forward;
        bool loop;
        const char* expected;
    } cases[] = {
        {"B/b2", true, false, "a1"},                              // last leaf wraps to the first
        {"A/a2", true, false, "b1"},                              // the empty folder between is skipped
        {"A/a1", false, false, "b2"},                             // first leaf wraps back to the last
        {"B/b1", false, false, "a2"}, {"A/a2", true, true, "a1"}, // looping stays among the siblings
        {"A/a1", false, true, "a2"},  {"A", true, false, "B"},    // folders of one depth, E and C skipped
        {"B", true, false, "A"},      {"A", false, false, "B"},
    };
    for (const auto& c : cases)
    {
        MCBTreeNode* from = root->FindByPath(c.from);
        ASSERT_NE(from, nullptr) << c.from;
        MCBTreeNode* got = c.forward ? from->GetNext(c.loop) : from->GetPrevious(c.loop);
        EXPECT_EQ(NameOf(got), c.expected) << c.from << (c.forward ? " next" : " previous") << " loop " << c.loop;
    }
    EXPECT_EQ(root->GetNext(false), nullptr);
}

TEST(MCBTreeNode, NavigationReturnsShallowLeavesAndEndsWhenNothingQualifies)
{
    auto root = MakeTree("A{a1},x,B{b1}");
    EXPECT_EQ(NameOf(root->FindByPath("A/a1")->GetNext(false)), "x");
    EXPECT_EQ(NameOf(root->FindByPath("x")->GetNext(false)), "B"); // x is of the folders' depth

    auto empty = MakeTree("E{},F{}");
    EXPECT_EQ(empty->FindByPath("E")->GetNext(false), nullptr);
    EXPECT_EQ(empty->FindByPath("E")->GetPrevious(true), nullptr);
}

TEST(MCBTreeNode, NodeAtOffsetStopsAtTheLastNodeReachedAndDescendsToLeaves)
{
    auto root = MakeTree("A{a1,a2,a3},B{b1}");
    EXPECT_EQ(MCBTreeNode::GetNodeAtOffset(root.get(), 5, true, false, false), root.get());
    MCBTreeNode* a = root->FindByPath("A");
    EXPECT_EQ(NameOf(MCBTreeNode::GetNodeAtOffset(a, 0, true, false, true)), "a1");
    EXPECT_EQ(NameOf(MCBTreeNode::GetNodeAtOffset(a, 0, false, false, true)), "a3");
    EXPECT_EQ(NameOf(MCBTreeNode::GetNodeAtOffset(root->FindByPath("A/a1"), 3, true, false, false)), "b1");
    EXPECT_EQ(NameOf(MCBTreeNode::GetNodeAtOffset(a, 1, true, false, true)), "b1");
    root->mDepth = MCBTreeNode::kRootDepth;
    EXPECT_EQ(MCBTreeNode::GetNodeAtOffset(root.get(), 0, true, false, true), root.get());
}

TEST(MCBTreeNode, SeededRandomLeafIsRepeatableAndNullWithoutLeaves)
{
    auto root = MakeTree("A{a1,a2},B{b1,b2,b3},E{}");
    const std::vector<MCBTreeNode*> nodes{root->FindByPath("A"), root->FindByPath("B")};
    std::srand(7);
    MCBTreeNode* first = MCBTreeNode::PickRandomLeaf(nodes);
    std::srand(7);
    EXPECT_EQ(MCBTreeNode::PickRandomLeaf(nodes), first);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(NameOf(MCBTreeNode::PickRandomLeaf(nodes)));
    EXPECT_EQ(seen, (std::set<std::string>{"a1", "a2", "b1", "b2", "b3"}));
    EXPECT_EQ(MCBTreeNode::PickRandomLeaf({root->FindByPath("E")}), nullptr);
    EXPECT_EQ(MCBTreeNode::PickRandomLeaf({}), nullptr);
}

TEST(MCBTreeNode, WalksVisitInPreOrderAndSeeAddedChildren)
{
    auto root = MakeTree("A{a1},b");
    std::string order;
    root->ForEach(
        [&](MCBTreeNode& node)
        {
            order += node.mName.empty() ? "/" : node.mName + " ";
            if (node.mName == "A")
                node.AddChild(std::make_unique<MCBTreeNode>("late", true));
        });
    EXPECT_EQ(order, "/A a1 late b ");
    EXPECT_TRUE(root->AnyDescendant([](const MCBTreeNode& node) { return node.mName == "late"; }));
    EXPECT_FALSE(root->AnyDescendant([](const MCBTreeNode& node) { return node.mName.empty(); }));
    EXPECT_EQ(NameOf(root->FindFirstLeaf()), "a1");
}

TEST(MCBPresetTreeNode, IsALeafNamedAfterItsOwnCopyOfThePreset)
{
    PresetDataId preset("Warm Pad", "Factory", 0);
    auto node = std::make_unique<MCBPresetTreeNode>(preset);
    preset.mName = "changed";
    EXPECT_TRUE(node->IsLeaf());
    EXPECT_EQ(node->mName, "Warm Pad");
    EXPECT_EQ(node->mPathSegment, "Warm Pad");
    EXPECT_EQ(node->mPreset.mName, "Warm Pad");
    EXPECT_EQ(node->mDepth, 1u);
}

} // namespace
