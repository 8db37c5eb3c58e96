// The hardware's menu tree alone: a branch rebuilt while it, or a level below it, is browsed keeps
// the position valid, and a level backed by a filter lists the filter's active items.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuTree.h"
#include "jucevelmoralib/src/core/PresetBrowser/SmartFilledController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

using Tree = BrowserMenuTree;

// Lists the names given, the ones kept active only.
class ListedFilter : public SmartFilledController
{
public:
    std::vector<int> GetActiveIndices() override { return mActive; }
    std::string GetItemName(int inIndex) override
    {
        return inIndex >= 0 && inIndex < static_cast<int>(mNames.size()) ? mNames[static_cast<size_t>(inIndex)]
                                                                         : std::string();
    }
    std::vector<std::string> mNames;
    std::vector<int> mActive;
};

} // namespace

TEST(BrowserMenuTree, ABranchRebuiltWhileBrowsedKeepsThePositionValid)
{
    Tree tree;
    BrowseNode& favorites = tree.ClearBranch("My Favorites", BrowseNodeKind::MyFavorites);
    for (const char* name : {"Liked Sounds", "Dark", "Bright"})
        Tree::AddBrowseNode(favorites, name, BrowseNodeKind::Tag, nullptr, std::string());
    BrowseNode& playlists = tree.ClearBranch("My Playlists", BrowseNodeKind::MyPlaylists);
    Tree::AddBrowseNode(playlists, "Live", BrowseNodeKind::Playlist, nullptr, std::string());
    EXPECT_EQ(Tree::CountBrowseItems(tree.GetRoot()), 2);
    EXPECT_EQ(Tree::ItemName(tree.GetRoot(), 1), "My Playlists");
    EXPECT_EQ(Tree::ItemName(tree.GetRoot(), 2), "");

    struct Case
    {
        const char* mName;
        bool mBrowseInside; // a level below the branch, else the branch itself
        int32_t mPosition;
        int32_t mPositionAfter;
    };
    const Case cases[] = {
        {"the branch, its position past the fewer items", false, 2, 1},
        {"the branch, its position still among them", false, 0, 0},
        {"a level below it", true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BrowseNode& branch = tree.ClearBranch("My Favorites", BrowseNodeKind::MyFavorites);
        for (const char* name : {"Liked Sounds", "Dark", "Bright"})
            Tree::AddBrowseNode(branch, name, BrowseNodeKind::Tag, nullptr, std::string());
        tree.GetRoot().mPosition = 1;
        branch.mPosition = c.mPosition;
        tree.SetCurrent(c.mBrowseInside ? branch.mChildren[1].get() : &branch);

        BrowseNode& rebuilt = tree.ClearBranch("My Favorites", BrowseNodeKind::MyFavorites);
        EXPECT_EQ(&rebuilt, &branch) << "the branch itself stays, in its place";
        EXPECT_EQ(tree.GetRoot().mChildren.front().get(), &branch);
        // Two items where there were three.
        for (const char* name : {"Liked Sounds", "Dark"})
            Tree::AddBrowseNode(rebuilt, name, BrowseNodeKind::Tag, nullptr, std::string());
        tree.ClampPositionIfCurrent(rebuilt);
        if (c.mBrowseInside)
        {
            EXPECT_EQ(tree.GetCurrent(), &tree.GetRoot()) << "the level browsed is gone: back to the root";
            EXPECT_EQ(tree.GetRoot().mPosition, 0);
        }
        else
        {
            EXPECT_EQ(tree.GetCurrent(), &rebuilt);
            EXPECT_EQ(rebuilt.mPosition, c.mPositionAfter);
        }
    }

    // Browsing elsewhere is left alone; clearing the root takes every branch and the position with it.
    tree.SetCurrent(&playlists);
    playlists.mPosition = 0;
    tree.ClearBranch("My Favorites", BrowseNodeKind::MyFavorites);
    EXPECT_EQ(tree.GetCurrent(), &playlists);
    tree.ClearRoot();
    EXPECT_TRUE(tree.GetRoot().mChildren.empty());
    EXPECT_EQ(tree.GetCurrent(), &tree.GetRoot());
    EXPECT_EQ(tree.GetRoot().mName, "Root");
}

TEST(BrowserMenuTree, ARemovedBranchTakesAPositionInsideItBackToTheRoot)
{
    struct Case
    {
        const char* mName;
        const char* mCurrent; // the root, "branch" or "inside"
        int32_t mRootPosition;
        int32_t mRootPositionAfter;
    };
    const Case cases[] = {
        {"the root on a later branch keeps it", "root", 2, 1},
        {"the root on an earlier branch keeps it", "root", 0, 0},
        {"the root on the removed branch stays in its place", "root", 1, 1},
        {"the branch browsed", "branch", 1, 0},
        {"a level below it", "inside", 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Tree tree;
        tree.ClearBranch("My Favorites", BrowseNodeKind::MyFavorites);
        BrowseNode& playlists = tree.ClearBranch("My Playlists", BrowseNodeKind::MyPlaylists);
        BrowseNode& live = Tree::AddBrowseNode(playlists, "Live", BrowseNodeKind::Playlist, nullptr, std::string());
        Tree::AddBrowseNode(tree.GetRoot(), "Sound Banks", BrowseNodeKind::SoundBanks, nullptr, std::string());
        tree.GetRoot().mPosition = c.mRootPosition;
        const std::string current = c.mCurrent;
        tree.SetCurrent(current == "root" ? &tree.GetRoot() : current == "branch" ? &playlists : &live);

        tree.RemoveBranch("My Playlists", BrowseNodeKind::MyPlaylists);
        EXPECT_EQ(Tree::CountBrowseItems(tree.GetRoot()), 2);
        EXPECT_EQ(Tree::ItemName(tree.GetRoot(), 1), "Sound Banks");
        EXPECT_EQ(tree.GetCurrent(), &tree.GetRoot());
        EXPECT_EQ(tree.GetRoot().mPosition, c.mRootPositionAfter);
        tree.RemoveBranch("My Playlists", BrowseNodeKind::MyPlaylists);
        EXPECT_EQ(Tree::CountBrowseItems(tree.GetRoot()), 2) << "removing a missing branch changes nothing";
    }
}

TEST(BrowserMenuTree, AFilterLevelListsTheFiltersActiveItemsThroughOneTemplateChild)
{
    ListedFilter filter;
    filter.mNames = {"Bass", "Lead", "Pad"};
    filter.mActive = {0, 2};
    Tree tree;
    BrowseNode& types =
        Tree::AddBrowseNode(tree.GetRoot(), "Types", BrowseNodeKind::Types, &filter, "Types Filter Button");
    Tree::AddItemLeaf(types, 2);
    ASSERT_EQ(types.mChildren.size(), 1u);
    EXPECT_EQ(types.mChildren.front()->mKind, BrowseNodeKind::Item);
    EXPECT_EQ(types.mChildren.front()->mFilter, &filter);
    EXPECT_EQ(types.mChildren.front()->mParent, &types);
    EXPECT_EQ(types.mAutoEnter, 2);
    EXPECT_EQ(Tree::CountBrowseItems(types), 2) << "the active items only";
    EXPECT_EQ(Tree::ItemName(types, 1), "Lead");
    EXPECT_TRUE(Tree::IsInside(types.mChildren.front().get(), tree.GetRoot()));
    EXPECT_TRUE(Tree::IsInside(&types, types));
    EXPECT_FALSE(Tree::IsInside(&tree.GetRoot(), types));
    EXPECT_FALSE(Tree::IsInside(nullptr, types));
}
