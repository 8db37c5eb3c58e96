#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBTreeNode.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/MultiColumnBrowser/MCBTreeNode.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

std::vector<std::string_view> SplitTreePath(std::string_view inPath)
{
    return SplitStringView(inPath, "/", SplitMode::AnyCharacter);
}

std::string JoinSegments(const std::string& inPrefix, const std::string& inSegment)
{
    if (inSegment.empty())
        return inPrefix;
    if (inPrefix.empty() || inPrefix.back() == '/' || inSegment.front() == '/')
        return inPrefix + inSegment;
    return inPrefix + "/" + inSegment;
}

struct CaseInsensitiveLess
{
    bool operator()(const std::string& inA, const std::string& inB) const
    {
        return std::lexicographical_compare(inA.begin(), inA.end(), inB.begin(), inB.end(), [](char inX, char inY) {
            return std::tolower(static_cast<unsigned char>(inX)) < std::tolower(static_cast<unsigned char>(inY));
        });
    }
};

bool IsEmptyFolder(const MCBTreeNode& inNode) { return !inNode.IsLeaf() && !inNode.HasChildren(); }

} // namespace

MCBTreeNode::MCBTreeNode(std::string inName, bool inIsLeaf)
    : mName(inName), mPathSegment(std::move(inName)), mIsLeaf(inIsLeaf)
{
}

MCBTreeNode::MCBTreeNode(std::string inName, std::string inPathSegment, bool inIsLeaf)
    : mName(std::move(inName)), mPathSegment(std::move(inPathSegment)), mIsLeaf(inIsLeaf)
{
}

std::string MCBTreeNode::GetPath(bool /*inFolderOnly*/) const
{
    return mParent != nullptr ? mParent->GetPath(false) + mPathSegment : mPathSegment;
}

size_t MCBTreeNode::AddChild(std::unique_ptr<MCBTreeNode> inChild)
{
    if (IsLeaf())
    {
        // Reported at the line the assertion's readers know it by.
        CLog& log = CLog::GetInstance();
        log.LogAssertFailure("gui", "!IsLeaf()", VELMORA_FILE, 53,
                             "MCBTreeNode::AddChild: node cannot be a leaf (dangles the unique_ptr)");
        log.HandleAssertFailure("gui", "!IsLeaf()");
    }
    MCBTreeNode& child = *inChild;
    child.mParent = this;
    child.mIndex = mChildren.size();
    const uint64_t wanted = mDepth + 1;
    if (child.mDepth != wanted)
        child.ShiftDepth(wanted - child.mDepth);
    mChildrenByName.erase(std::string_view(child.mName));
    mChildrenByName.emplace(child.mName, &child);
    mChildren.push_back(std::move(inChild));
    return mChildren.size() - 1;
}

void MCBTreeNode::ShiftDepth(uint64_t inDelta)
{
    mDepth += inDelta;
    for (auto& child : mChildren)
        if (child)
            child->ShiftDepth(inDelta);
}

void MCBTreeNode::Unmap(const MCBTreeNode& inChild)
{
    const auto found = mChildrenByName.find(inChild.mName);
    if (found != mChildrenByName.end() && found->second == &inChild)
        mChildrenByName.erase(found);
}

std::unique_ptr<MCBTreeNode> MCBTreeNode::TakeChild(MCBTreeNode& inChild)
{
    for (auto& entry : mChildren)
        if (entry.get() == &inChild)
        {
            Unmap(inChild);
            return std::move(entry);
        }
    return nullptr;
}

void MCBTreeNode::RemoveChildAt(size_t inPosition)
{
    if (inPosition >= mChildren.size())
        return;
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
        if (*it && (*it)->mIndex == inPosition)
        {
            Unmap(**it);
            mChildren.erase(it);
            break;
        }
    for (auto& child : mChildren)
        if (child && child->mIndex && *child->mIndex >= inPosition)
            --*child->mIndex;
}

void MCBTreeNode::ClearChildren()
{
    mChildrenByName.clear();
    mChildren.clear();
}

void MCBTreeNode::PruneChildren()
{
    for (auto it = mChildren.begin(); it != mChildren.end();)
    {
        if (!*it || IsEmptyFolder(**it))
        {
            if (*it)
                Unmap(**it);
            it = mChildren.erase(it);
        }
        else
            ++it;
    }
    uint64_t index = 0;
    for (auto& child : mChildren)
        child->mIndex = index++;
}

MCBTreeNode* MCBTreeNode::GetChildAt(size_t inPosition) const
{
    for (const auto& child : mChildren)
        if (child && child->mIndex == inPosition)
            return child.get();
    return nullptr;
}

MCBTreeNode* MCBTreeNode::GetChildByName(std::string_view inName) const
{
    const auto found = mChildrenByName.find(inName);
    return found != mChildrenByName.end() ? found->second : nullptr;
}

void MCBTreeNode::Rename(std::string inName)
{
    if (mParent != nullptr)
        mParent->Unmap(*this);
    mName = std::move(inName);
    if (mParent != nullptr)
    {
        mParent->mChildrenByName.erase(std::string_view(mName));
        mParent->mChildrenByName.emplace(mName, this);
    }
}

void MCBTreeNode::ForEach(const std::function<void(MCBTreeNode&)>& inFunction)
{
    inFunction(*this);
    // A list keeps its iterators while the function appends to it.
    for (auto& child : mChildren)
        if (child)
            child->ForEach(inFunction);
}

bool MCBTreeNode::AnyDescendant(const std::function<bool(const MCBTreeNode&)>& inPredicate) const
{
    for (const auto& child : mChildren)
        if (child && (inPredicate(*child) || child->AnyDescendant(inPredicate)))
            return true;
    return false;
}

MCBTreeNode* MCBTreeNode::FindFirstLeaf()
{
    if (mIsLeaf)
        return this;
    for (auto& child : mChildren)
        if (child)
            if (auto* leaf = child->FindFirstLeaf())
                return leaf;
    return nullptr;
}

MCBTreeNode* MCBTreeNode::FindFirstBelow(const std::function<bool(const MCBTreeNode&)>& inMatch)
{
    for (auto& child : mChildren)
        if (child)
        {
            if (inMatch(*child))
                return child.get();
            if (auto* found = child->FindFirstBelow(inMatch))
                return found;
        }
    return nullptr;
}

void MCBTreeNode::CollectLeaves(std::vector<MCBTreeNode*>& outLeaves)
{
    if (mIsLeaf)
    {
        outLeaves.push_back(this);
        return;
    }
    for (auto& child : mChildren)
        if (child)
            child->CollectLeaves(outLeaves);
}

MCBTreeNode* MCBTreeNode::PickRandomLeaf(const std::vector<MCBTreeNode*>& inNodes)
{
    std::vector<MCBTreeNode*> leaves;
    for (auto* node : inNodes)
        if (node != nullptr)
            node->CollectLeaves(leaves);
    if (leaves.empty())
        return nullptr;
    return leaves[static_cast<size_t>(std::rand()) % leaves.size()];
}

MCBTreeNode* MCBTreeNode::FindByPath(std::string_view inPath)
{
    MCBTreeNode* node = this;
    for (const auto part : SplitTreePath(inPath))
    {
        node = node->GetChildByName(part);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

MCBTreeNode* MCBTreeNode::Neighbour(bool inForward, bool inLoopInParent)
{
    if (mParent == nullptr)
        return nullptr;
    // The candidates in order: the siblings, or every node of this depth (and shallower leaves met
    // on the way down) across the tree, depth first. Empty folders never qualify.
    std::vector<MCBTreeNode*> sequence;
    size_t own = SIZE_MAX;
    if (inLoopInParent)
    {
        for (auto& child : mParent->mChildren)
        {
            if (child.get() == this)
                own = sequence.size();
            if (child && (child.get() == this || !IsEmptyFolder(*child)))
                sequence.push_back(child.get());
        }
    }
    else
    {
        MCBTreeNode* top = this;
        size_t level = 0;
        while (top->mParent != nullptr)
        {
            top = top->mParent;
            ++level;
        }
        const std::function<void(MCBTreeNode&, size_t)> walk = [&](MCBTreeNode& inNode, size_t inLevel) {
            if (&inNode == this)
                own = sequence.size();
            if (inLevel == level || inNode.IsLeaf())
            {
                if (&inNode == this || !IsEmptyFolder(inNode))
                    sequence.push_back(&inNode);
                return;
            }
            for (auto& child : inNode.mChildren)
                if (child)
                    walk(*child, inLevel + 1);
        };
        walk(*top, 0);
    }
    if (own == SIZE_MAX)
        return nullptr;
    const size_t count = sequence.size();
    for (size_t step = 1; step <= count; ++step)
    {
        const size_t at = inForward ? (own + step) % count : (own + count - step) % count;
        MCBTreeNode* candidate = sequence[at];
        if (!IsEmptyFolder(*candidate))
            return candidate;
    }
    return nullptr;
}

MCBTreeNode* MCBTreeNode::GetNext(bool inLoopInParent) { return Neighbour(true, inLoopInParent); }

MCBTreeNode* MCBTreeNode::GetPrevious(bool inLoopInParent) { return Neighbour(false, inLoopInParent); }

MCBTreeNode* MCBTreeNode::GetNodeAtOffset(MCBTreeNode* inStart, size_t inSteps, bool inForward, bool inLoopInParent,
                                          bool inToLeaf)
{
    MCBTreeNode* node = inStart;
    for (size_t i = 0; i < inSteps && node != nullptr; ++i)
    {
        MCBTreeNode* next = inForward ? node->GetNext(inLoopInParent) : node->GetPrevious(inLoopInParent);
        if (next == nullptr)
            break;
        node = next;
    }
    if (!inToLeaf || node == nullptr)
        return node;
    while (!node->IsLeaf() && node->HasChildren() && node->mDepth != kRootDepth)
    {
        node = node->GetChildAt(inForward ? 0 : node->GetNumChildren() - 1);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

MCBTreeNode* MCBTreeNode::MoveChild(MCBTreeNode& inRoot, MCBTreeNode& inSourceParent, std::string_view inDestination,
                                    std::string_view inChildName)
{
    if (inDestination == kLegacyDestination)
    {
        if (auto* child = inSourceParent.GetChildByName(inChildName); child != nullptr && child->mIndex)
            inSourceParent.RemoveChildAt(*child->mIndex);
        return nullptr;
    }
    // Looked up first: a group made below for a missing child of the same name would otherwise be
    // taken for the child and moved into itself.
    MCBTreeNode* child = inSourceParent.GetChildByName(inChildName);
    if (child == nullptr)
        return nullptr;
    const auto parts = SplitTreePath(inDestination);
    // The destination lies below the deepest node of its path that exists already. A leaf there
    // cannot take children, and a node never moves into itself or below itself (it would own its
    // own ancestor): such moves are refused before any group is made.
    const MCBTreeNode* existing = &inRoot;
    for (const auto part : parts)
    {
        const MCBTreeNode* next = existing->GetChildByName(part);
        if (next == nullptr)
            break;
        existing = next;
    }
    if (existing->IsLeaf())
        return nullptr;
    for (const MCBTreeNode* above = existing; above != nullptr; above = above->mParent)
        if (above == child)
            return nullptr;
    MCBTreeNode* destination = &inRoot;
    for (const auto part : parts)
    {
        MCBTreeNode* next = destination->GetChildByName(part);
        if (next == nullptr)
        {
            auto group = std::make_unique<MCBTreeNode>(std::string(part), std::string(), false);
            next = group.get();
            destination->AddChild(std::move(group));
        }
        destination = next;
    }
    auto owned = inSourceParent.TakeChild(*child);
    const bool keepSegment = inChildName.empty() || inSourceParent.mParent == nullptr;
    child->mPathSegment = JoinSegments(keepSegment ? std::string() : inSourceParent.mPathSegment, child->mPathSegment);
    child->mIsRelocated = true;
    destination->AddChild(std::move(owned));
    return child;
}

void MCBTreeNode::ApplyRegroupAndRename(const Rules& inRules)
{
    if (mIsLeaf)
        return;
    for (const auto& group : inRules)
    {
        MCBTreeNode* node = FindByPath(group.mNodePath);
        if (node == nullptr)
            continue;
        for (const auto& [destination, prefix] : group.mPairs)
        {
            std::vector<std::string> names;
            for (const auto& child : node->mChildren)
                if (child && child->mName.starts_with(prefix))
                    names.push_back(child->mName);
            for (const auto& name : names)
            {
                MCBTreeNode* moved = MoveChild(*this, *node, destination, name);
                // A name that is the prefix alone keeps its name rather than becoming nothing.
                if (moved != nullptr && name.size() > prefix.size())
                    moved->Rename(name.substr(prefix.size() + 1));
            }
            node->PruneChildren();
        }
    }
}

void MCBTreeNode::ApplyReorder(const Rules& inRules)
{
    if (mIsLeaf)
        return;
    for (const auto& group : inRules)
    {
        MCBTreeNode* node = group.mNodePath == kRootPath ? this : FindByPath(group.mNodePath);
        if (node == nullptr)
            continue;
        for (const auto& [source, destination] : group.mPairs)
        {
            if (!source.empty() && source.back() == '*')
            {
                const std::string_view folderPath = source.size() < 2
                                                        ? std::string_view(source)
                                                        : std::string_view(source).substr(0, source.size() - 2);
                MCBTreeNode* folder = FindByPath(folderPath);
                if (folder == nullptr)
                    continue;
                std::vector<std::string> elements;
                for (const auto& child : folder->mChildren)
                    if (child)
                    {
                        const auto slash = child->mPathSegment.rfind('/');
                        elements.push_back(slash == std::string::npos ? child->mPathSegment
                                                                      : child->mPathSegment.substr(slash + 1));
                    }
                for (const auto& element : elements)
                    MoveChild(*node, *folder, destination, element);
                folder->PruneChildren();
            }
            else
                MoveChild(*this, *node, destination, source);
        }
        node->PruneChildren();
    }
    PruneChildren();
}

void MCBTreeNode::RegroupByNameSeparator(std::string_view inSeparator, MCBTreeNode& inRoot)
{
    if (inSeparator.empty())
        return;
    std::map<std::string, std::vector<std::unique_ptr<MCBTreeNode>>, CaseInsensitiveLess> groups;
    for (auto& entry : mChildren)
    {
        if (!entry || !entry->IsLeaf())
            continue;
        const auto at = entry->mName.find(inSeparator);
        if (at == std::string::npos)
            continue;
        std::string groupName = entry->mName.substr(0, at);
        Unmap(*entry);
        entry->mName = entry->mName.substr(at + inSeparator.size());
        entry->mDepth = mDepth + 2;
        groups[std::move(groupName)].push_back(std::move(entry));
    }
    // Holes and folders left empty go, whether or not a leaf was grouped.
    PruneChildren();
    for (auto& [name, leaves] : groups)
    {
        MCBTreeNode* existing = inRoot.GetChildByName(name);
        if (existing != nullptr && !existing->IsLeaf())
        {
            if (!existing->mPathSegment.empty())
            {
                for (auto& child : existing->mChildren)
                    if (child)
                        child->mPathSegment = existing->mPathSegment + "/" + child->mPathSegment;
                existing->mPathSegment.clear();
            }
            for (auto& leaf : leaves)
                existing->AddChild(std::move(leaf));
            continue;
        }
        auto group = std::make_unique<MCBTreeNode>(name, std::string(), false);
        group->mDepth = mDepth + 1;
        for (auto& leaf : leaves)
            group->AddChild(std::move(leaf));
        AddChild(std::move(group));
    }
}

MCBPresetTreeNode::MCBPresetTreeNode(PresetDataId inPreset)
    : MCBTreeNode(inPreset.mName, true), mPreset(std::move(inPreset))
{
    mDepth = 1;
}

} // namespace Velmora::JuceVelmoraLib
