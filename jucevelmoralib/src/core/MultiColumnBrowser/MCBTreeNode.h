#pragma once

// The node of a multi-column browser's tree: the root's children fill the first column, the children
// of the item chosen in a column fill the next one. Message thread only.

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class MCBTreeNode
{
public:
    using ChildList = std::list<std::unique_ptr<MCBTreeNode>>;

    // One group of restructuring rules: the node they apply to and its pairs.
    struct RuleGroup
    {
        std::string mNodePath;
        std::vector<std::pair<std::string, std::string>> mPairs;
    };
    using Rules = std::vector<RuleGroup>;

    // A destination that deletes the item, and the node path naming the root.
    static constexpr std::string_view kLegacyDestination = "##LEGACY";
    static constexpr std::string_view kRootPath = "##ROOT";
    static constexpr uint64_t kRootDepth = ~uint64_t{0};

    MCBTreeNode(std::string inName, bool inIsLeaf);
    MCBTreeNode(std::string inName, std::string inPathSegment, bool inIsLeaf);
    virtual ~MCBTreeNode() = default;

    MCBTreeNode(const MCBTreeNode&) = delete;
    MCBTreeNode& operator=(const MCBTreeNode&) = delete;

    virtual std::string_view GetName() const { return mName; }
    virtual std::string GetDisplayName() const { return mName; }
    // The parent's path followed directly by this node's segment.
    virtual std::string GetPath(bool inFolderOnly = false) const;

    bool IsLeaf() const { return mIsLeaf; }
    size_t GetNumChildren() const { return mChildren.size(); }
    bool HasChildren() const { return !mChildren.empty(); }

    // Appends the child and returns its position.
    size_t AddChild(std::unique_ptr<MCBTreeNode> inChild);
    void RemoveChildAt(size_t inPosition);
    void ClearChildren();
    // Drops holes and empty folders and renumbers the rest.
    void PruneChildren();
    MCBTreeNode* GetChildAt(size_t inPosition) const;
    MCBTreeNode* GetChildByName(std::string_view inName) const;
    const ChildList& GetChildren() const { return mChildren; }
    // Gives the node a new name and keeps the parent's name map in step.
    void Rename(std::string inName);

    void ForEach(const std::function<void(MCBTreeNode&)>& inFunction);
    bool AnyDescendant(const std::function<bool(const MCBTreeNode&)>& inPredicate) const;
    MCBTreeNode* FindFirstLeaf();
    // The first node below this one, in pre-order, that matches; null when none does.
    MCBTreeNode* FindFirstBelow(const std::function<bool(const MCBTreeNode&)>& inMatch);
    void CollectLeaves(std::vector<MCBTreeNode*>& outLeaves);
    // Uses rand(): tests seed it with srand.
    static MCBTreeNode* PickRandomLeaf(const std::vector<MCBTreeNode*>& inNodes);
    MCBTreeNode* FindByPath(std::string_view inPath);

    MCBTreeNode* GetNext(bool inLoopInParent);
    MCBTreeNode* GetPrevious(bool inLoopInParent);
    static MCBTreeNode* GetNodeAtOffset(MCBTreeNode* inStart, size_t inSteps, bool inForward, bool inLoopInParent,
                                        bool inToLeaf);

    // Restructuring.
    static MCBTreeNode* MoveChild(MCBTreeNode& inRoot, MCBTreeNode& inSourceParent, std::string_view inDestination,
                                  std::string_view inChildName);
    void ApplyRegroupAndRename(const Rules& inRules);
    void ApplyReorder(const Rules& inRules);
    void RegroupByNameSeparator(std::string_view inSeparator, MCBTreeNode& inRoot);

    ChildList mChildren;
    std::unordered_map<std::string_view, MCBTreeNode*> mChildrenByName;
    std::optional<uint64_t> mIndex;
    bool mIsRelocated = false;
    std::string mName;
    std::string mPathSegment;
    MCBTreeNode* mParent = nullptr;
    uint64_t mDepth = 0;
    bool mIsLeaf = false;
    bool mIsFactory = true;
    bool mIsDummy = false;

private:
    MCBTreeNode* Neighbour(bool inForward, bool inLoopInParent);
    void ShiftDepth(uint64_t inDelta);
    void Unmap(const MCBTreeNode& inChild);
    // Takes the child out of the list, leaving a hole.
    std::unique_ptr<MCBTreeNode> TakeChild(MCBTreeNode& inChild);
};

// A leaf of the preset-type browser. It keeps its own copy of the preset's identity: the lists it
// comes from are recomputed while the leaf lives.
class MCBPresetTreeNode : public MCBTreeNode
{
public:
    explicit MCBPresetTreeNode(PresetDataId inPreset);

    PresetDataId mPreset;
};

} // namespace Velmora::JuceVelmoraLib
