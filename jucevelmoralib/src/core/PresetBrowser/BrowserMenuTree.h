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

class BrowserMenuTree
{
public:
    enum NodeKind : int32_t
    {
        kNodeInstruments = 0,
        kNodeTypes = 1,
        kNodeTypeItems = 2,
        kNodeSoundBanks = 3,
        kNodeCharacteristics = 4,
        kNodeItem = 5,
        kNodeMyFavorites = 6,
        kNodeLikedSounds = 7,
        kNodeTag = 8,
        kNodeMyPlaylists = 9,
        kNodePlaylist = 10,
        kNodeArtists = 11,
    };
    struct Node
    {
        std::string mName;
        SmartFilledController* mFilter = nullptr;
        Node* mParent = nullptr;
        std::vector<std::unique_ptr<Node>> mChildren;
        int32_t mKind = kNodeItem;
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

    BrowserMenuTree();
    BrowserMenuTree(const BrowserMenuTree&) = delete;
    BrowserMenuTree& operator=(const BrowserMenuTree&) = delete;

    Node& GetRoot() noexcept { return mRoot; }
    const Node& GetRoot() const noexcept { return mRoot; }
    // The level being browsed; none before the first step and once the position is forgotten.
    Node* GetCurrent() const noexcept { return mCurrent; }
    void SetCurrent(Node* inNode) noexcept { mCurrent = inNode; }
    bool IsActive() const noexcept { return mActive; }
    void SetActive(bool inActive) noexcept { mActive = inActive; }

    //--- Building.
    static Node& AddNode(Node& ioParent, std::string inName, int32_t inKind, SmartFilledController* inFilter,
                         std::string inView);
    // The node's items become its filter's, entered through one template child.
    static void AddItemLeaf(Node& ioNode, int32_t inAutoEnter);
    // The root's children all go; a position inside them goes back to the root.
    void ClearRoot();
    // The root's child of that name and kind (added when missing), emptied of its children; a
    // position inside them goes back to the root.
    Node& ClearBranch(const std::string& inName, int32_t inKind);
    // The root's child of that name and kind goes, when there is one; a position inside it goes back
    // to the root, and the root keeps its highlighted child.
    void RemoveBranch(const std::string& inName, int32_t inKind);
    // A rebuilt branch being browsed keeps its position among its items.
    void ClampPositionIfCurrent(Node& ioBranch);

    //--- Reading.
    // The items a level lists now: a filter's lists its active ones only.
    static int32_t CountItems(Node& inNode);
    // Empty outside the items.
    static std::string ItemName(Node& inNode, int32_t inPosition);
    // Whether the node lies in the subtree (the subtree's own node included).
    static bool IsInside(const Node* inNode, const Node& inSubtree);

private:
    // Forgets the position when it lies inside the node's subtree, which is about to be rebuilt.
    void ReleasePositionInside(const Node& inNode);

    Node mRoot;
    Node* mCurrent = nullptr;
    bool mActive = false;
};

} // namespace Velmora::JuceVelmoraLib
