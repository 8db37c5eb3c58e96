#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuTree.h"

#include "jucevelmoralib/src/core/PresetBrowser/SmartFilledController.h"

#include <algorithm>
#include <utility>

namespace Velmora::JuceVelmoraLib {

BrowserMenuTree::BrowserMenuTree()
{
    mRoot.mName = "Root";
}

BrowserMenuTree::Node& BrowserMenuTree::AddNode(Node& ioParent, std::string inName, int32_t inKind,
                                                SmartFilledController* inFilter, std::string inView)
{
    auto node = std::make_unique<Node>();
    node->mName = std::move(inName);
    node->mKind = inKind;
    node->mFilter = inFilter;
    node->mView = std::move(inView);
    node->mParent = &ioParent;
    ioParent.mChildren.push_back(std::move(node));
    return *ioParent.mChildren.back();
}

void BrowserMenuTree::AddItemLeaf(Node& ioNode, int32_t inAutoEnter)
{
    ioNode.mItemsFromFilter = true;
    ioNode.mAutoEnter = inAutoEnter;
    AddNode(ioNode, std::string(), kNodeItem, ioNode.mFilter, std::string());
}

void BrowserMenuTree::ClearRoot()
{
    ReleasePositionInside(mRoot);
    mRoot.mChildren.clear();
    mRoot.mItemsFromFilter = false;
}

BrowserMenuTree::Node& BrowserMenuTree::ClearBranch(const std::string& inName, int32_t inKind)
{
    Node* branch = nullptr;
    for (auto& child : mRoot.mChildren)
        if (child->mName == inName && child->mKind == inKind)
        {
            branch = child.get();
            break;
        }
    if (branch == nullptr)
        branch = &AddNode(mRoot, inName, inKind, nullptr, std::string());
    ReleasePositionInside(*branch);
    branch->mChildren.clear();
    branch->mItemsFromFilter = false;
    return *branch;
}

void BrowserMenuTree::RemoveBranch(const std::string& inName, int32_t inKind)
{
    auto& children = mRoot.mChildren;
    const auto found = std::find_if(children.begin(), children.end(),
                                    [&](const std::unique_ptr<Node>& inChild)
                                    { return inChild->mName == inName && inChild->mKind == inKind; });
    if (found == children.end())
        return;
    const auto index = static_cast<int32_t>(found - children.begin());
    if (mCurrent != nullptr && IsInside(mCurrent, **found))
    {
        mCurrent = &mRoot;
        mRoot.mPosition = 0;
    }
    else if (mRoot.mPosition > index)
        --mRoot.mPosition;
    children.erase(found);
    mRoot.mPosition = std::clamp(mRoot.mPosition, -1, std::max(0, static_cast<int32_t>(children.size()) - 1));
}

void BrowserMenuTree::ClampPositionIfCurrent(Node& ioBranch)
{
    if (mCurrent == &ioBranch)
        ioBranch.mPosition = std::clamp(ioBranch.mPosition, 0, CountItems(ioBranch) - 1);
}

int32_t BrowserMenuTree::CountItems(Node& inNode)
{
    // The items the filter lists now: a subtypes filter lists the chosen type's only.
    if (inNode.mItemsFromFilter && inNode.mFilter != nullptr)
        return static_cast<int32_t>(inNode.mFilter->GetActiveIndices().size());
    return static_cast<int32_t>(inNode.mChildren.size());
}

std::string BrowserMenuTree::ItemName(Node& inNode, int32_t inPosition)
{
    if (inNode.mItemsFromFilter && inNode.mFilter != nullptr)
        return inNode.mFilter->GetItemName(inPosition);
    if (inPosition < 0 || inPosition >= static_cast<int32_t>(inNode.mChildren.size()))
        return {};
    return inNode.mChildren[static_cast<size_t>(inPosition)]->mName;
}

bool BrowserMenuTree::IsInside(const Node* inNode, const Node& inSubtree)
{
    for (const Node* node = inNode; node != nullptr; node = node->mParent)
        if (node == &inSubtree)
            return true;
    return false;
}

void BrowserMenuTree::ReleasePositionInside(const Node& inNode)
{
    // A rebuild deletes the subtree's nodes: a position inside it goes back to the root.
    if (mCurrent != nullptr && mCurrent != &inNode && IsInside(mCurrent, inNode))
    {
        mCurrent = &mRoot;
        mRoot.mPosition = 0;
    }
}

} // namespace Velmora::JuceVelmoraLib
