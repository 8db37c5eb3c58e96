#pragma once

// The hardware's menu tree of the filter categories as the preset browser keeps it: its nodes, the
// level being browsed and its highlighted position, and whether filter browsing is on. The browser
// builds the branches and walks them; the tree keeps a position valid while a branch is rebuilt.
// Message thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class SmartFilledController;

// What a node of the menu tree stands for; the values are the category numbers
// PresetBrowserController::SetCurrentFilterCategory takes.
enum class BrowseNodeKind : int32_t
{
    Instruments = 0,
    Types = 1,
    // The subtypes of the chosen type.
    TypeItems = 2,
    SoundBanks = 3,
    Characteristics = 4,
    // An item leaf.
    Item = 5,
    MyFavorites = 6,
    LikedSounds = 7,
    Tag = 8,
    MyPlaylists = 9,
    Playlist = 10,
    Artists = 11,
};

// One entry of the menu tree.
struct BrowseNode
{
    std::string mName;
    SmartFilledController* mFilter = nullptr;
    BrowseNode* mParent = nullptr;
    std::vector<std::unique_ptr<BrowseNode>> mChildren;
    BrowseNodeKind mKind = BrowseNodeKind::Item;
    // The on-screen button standing for the node; empty for none.
    std::string mView;
    // The highlighted item or child; -1 for none.
    int32_t mPosition = 0;
    // The items are the filter's; the one child is the template entered for any of them.
    bool mItemsFromFilter = false;
    bool mStartAtFirst = true;
    // The position is on the "Back" pseudo-item above the first item.
    bool mBackArmed = false;
    // 1: one item is entered at once, applied; 2: one item or none is entered at once, not applied.
    int32_t mAutoEnter = 0;
};

class BrowserMenuTree
{
public:
    BrowserMenuTree();
    BrowserMenuTree(const BrowserMenuTree&) = delete;
    BrowserMenuTree& operator=(const BrowserMenuTree&) = delete;

    BrowseNode& GetRoot() noexcept { return mBrowseRoot; }
    const BrowseNode& GetRoot() const noexcept { return mBrowseRoot; }
    // The level being browsed; none before the first step and once the position is forgotten.
    BrowseNode* GetCurrent() const noexcept { return mCurrentBrowseNode; }
    void SetCurrent(BrowseNode* inNode) noexcept { mCurrentBrowseNode = inNode; }
    bool IsActive() const noexcept { return mBrowsingActive; }
    void SetActive(bool inActive) noexcept { mBrowsingActive = inActive; }

    //--- Building.
    // Appended with position 0 and mStartAtFirst set.
    static BrowseNode& AddBrowseNode(BrowseNode& ioParent, std::string inName, BrowseNodeKind inKind,
                                     SmartFilledController* inFilter, std::string inView);
    // The node's items become its filter's, entered through one template child.
    static void AddItemLeaf(BrowseNode& ioNode, int32_t inAutoEnter);
    // The root's first child of that name and kind, appended without filter or view when missing.
    BrowseNode& FindOrAddBrowseNode(const std::string& inName, BrowseNodeKind inKind);
    // The root's children all go; a position inside them goes back to the root.
    void ClearRoot();
    // The root's child of that name and kind (added when missing), emptied of its children; a
    // position inside them goes back to the root.
    BrowseNode& ClearBranch(const std::string& inName, BrowseNodeKind inKind);
    // The root's child of that name and kind goes, when there is one; a position inside it goes back
    // to the root, and the root keeps its highlighted child.
    void RemoveBranch(const std::string& inName, BrowseNodeKind inKind);
    // A rebuilt branch being browsed keeps its position among its items.
    void ClampPositionIfCurrent(BrowseNode& ioBranch);

    //--- Reading.
    // The items a level lists now: a filter's lists its active ones only.
    static int32_t CountBrowseItems(BrowseNode& inNode);
    // Empty outside the items.
    static std::string ItemName(BrowseNode& inNode, int32_t inPosition);
    // Whether the node lies in the subtree (the subtree's own node included).
    static bool IsInside(const BrowseNode* inNode, const BrowseNode& inSubtree);

private:
    // Forgets the position when it lies inside the node's subtree, which is about to be rebuilt.
    void ReleasePositionInside(const BrowseNode& inNode);

    BrowseNode mBrowseRoot;
    BrowseNode* mCurrentBrowseNode = nullptr;
    // The hardware is browsing the menu tree from its top.
    bool mBrowsingActive = false;
};

} // namespace Velmora::JuceVelmoraLib
