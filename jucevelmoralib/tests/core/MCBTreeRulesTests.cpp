#include "jucevelmoralib/tests/core/MCBTreeSupport.h"

#include <gtest/gtest.h>

using namespace Velmora::JuceVelmoraLib;
using TreeSupport::Describe;
using TreeSupport::MakeTree;

namespace {

TEST(MCBTreeRules, MoveChildDeletesOnLegacyCreatesGroupsAndPrefixesSegments)
{
    auto root = MakeTree("a,b,F{x}");
    EXPECT_EQ(MCBTreeNode::MoveChild(*root, *root, "##LEGACY", "a"), nullptr);
    EXPECT_EQ(Describe(*root), "b,F{x}");

    MCBTreeNode* moved = MCBTreeNode::MoveChild(*root, *root, "G/H", "b");
    ASSERT_NE(moved, nullptr);
    root->PruneChildren();
    EXPECT_EQ(Describe(*root), "F{x},G{H{b}}");
    EXPECT_TRUE(moved->mIsRelocated);
    EXPECT_EQ(moved->mPathSegment, "b"); // a child of the root keeps its segment
    EXPECT_TRUE(root->FindByPath("G")->mPathSegment.empty());

    MCBTreeNode* x = MCBTreeNode::MoveChild(*root, *root->FindByPath("F"), "", "x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->mPathSegment, "F/x");
    EXPECT_EQ(x->mDepth, 1u);
    EXPECT_EQ(MCBTreeNode::MoveChild(*root, *root, "", "missing"), nullptr);

    // Into itself or below itself: refused, nothing created.
    EXPECT_EQ(MCBTreeNode::MoveChild(*root, *root, "F/Sub", "F"), nullptr);
    EXPECT_EQ(MCBTreeNode::MoveChild(*root, *root, "F", "F"), nullptr);
    root->FindByPath("F")->PruneChildren(); // the move left a hole for the caller's pruning
    EXPECT_EQ(Describe(*root), "F{},G{H{b}},x");
}

TEST(MCBTreeRules, ReorderAppendsInTheListedOrder)
{
    const struct
    {
        const char* tree;
        MCBTreeNode::Rules rules;
        const char* expected;
    } cases[] = {
        {"A,B,C", {{"##ROOT", {{"B", ""}, {"A", ""}}}}, "C,B,A"},
        {"A,B,C", {{"##ROOT", {{"B", "##LEGACY"}}}}, "A,C"},
        {"A,B,C", {{"##ROOT", {{"missing", ""}}}}, "A,B,C"},
        // A missing child makes no group, not even one of its own name it could be mistaken for.
        {"A,B,C", {{"##ROOT", {{"N", "N"}}}}, "A,B,C"},
        {"A,B,C", {{"##ROOT", {{"N", "G/N"}}}}, "A,B,C"},
        {"A,B,C", {{"nowhere", {{"A", ""}}}}, "A,B,C"},
        // A leaf on the destination's way takes no group.
        {"A,B,C", {{"##ROOT", {{"B", "A/S"}, {"C", "A"}}}}, "A,B,C"},
        // Every child of F goes to the root; F is left empty and pruned.
        {"F{x,y},z", {{"##ROOT", {{"F/*", ""}}}}, "z,x,y"},
        {"F{x,y,z}", {{"F", {{"z", "F"}, {"x", "F"}}}}, "F{y,z,x}"},
        // The children of F moved below F's own child G: G itself stays where it is.
        {"F{G{g},x}", {{"F/G", {{"F/*", "X"}}}}, "F{G{g,X{x}}}"},
    };
    for (const auto& c : cases)
    {
        auto root = MakeTree(c.tree);
        root->ApplyReorder(c.rules);
        EXPECT_EQ(Describe(*root), c.expected) << c.tree;
    }
}

TEST(MCBTreeRules, RegroupAndRenameCutsThePrefixAndKeepsAPrefixOnlyName)
{
    auto root = MakeTree("Pad_Soft,Bass_Deep,Pad_Wide,Pad");
    root->ApplyRegroupAndRename({{"", {{"Pads", "Pad"}}}});
    EXPECT_EQ(Describe(*root), "Bass_Deep,Pads{Soft,Wide,Pad}");
    EXPECT_NE(root->FindByPath("Pads/Soft"), nullptr);
    EXPECT_EQ(root->FindByPath("Pad_Soft"), nullptr);

    auto nested = MakeTree("F{Lead_A,Keys}");
    nested->ApplyRegroupAndRename({{"F", {{"Leads", "Lead"}}}, {"missing", {{"X", ""}}}});
    EXPECT_EQ(Describe(*nested), "F{Keys},Leads{A}");
    EXPECT_EQ(nested->FindByPath("Leads/A")->mPathSegment, "F/Lead_A");
}

TEST(MCBTreeRules, RegroupBySeparatorGroupsCaseInsensitivelyAndNests)
{
    auto root = MakeTree("Keys - EP 1,keys - EP 2,Lead");
    root->ForEach([&](MCBTreeNode& node) { node.RegroupByNameSeparator(" - ", *root); });
    EXPECT_EQ(Describe(*root), "Lead,Keys{EP 1,EP 2}");
    MCBTreeNode* ep = root->FindByPath("Keys/EP 2");
    ASSERT_NE(ep, nullptr);
    EXPECT_EQ(ep->mDepth, 2u);
    EXPECT_EQ(ep->mPathSegment, "keys - EP 2"); // segments keep the file's own name

    auto existing = MakeTree("Keys{Old},Keys - EP 1,Keys - EP 2");
    existing->FindByPath("Keys")->mPathSegment = "K";
    existing->FindByPath("Keys/Old")->mPathSegment = "old";
    existing->ForEach([&](MCBTreeNode& node) { node.RegroupByNameSeparator(" - ", *existing); });
    EXPECT_EQ(Describe(*existing), "Keys{Old,EP 1,EP 2}");
    EXPECT_EQ(existing->FindByPath("Keys/Old")->mPathSegment, "K/old");
    EXPECT_TRUE(existing->FindByPath("Keys")->mPathSegment.empty());

    auto deep = MakeTree("a-b-c,a-d");
    deep->ForEach([&](MCBTreeNode& node) { node.RegroupByNameSeparator("-", *deep); });
    EXPECT_EQ(Describe(*deep), "a{d,b{c}}");

    // Every node is pruned, also one without a name to split: its empty folders go.
    auto sparse = MakeTree("Pads{Empty{},Soft},Bass");
    sparse->ForEach([&](MCBTreeNode& node) { node.RegroupByNameSeparator(" - ", *sparse); });
    EXPECT_EQ(Describe(*sparse), "Pads{Soft},Bass");
}

} // namespace
