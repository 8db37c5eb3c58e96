#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuTree.h"

#include "jucevelmoralib/src/core/PresetBrowser/SmartFilledController.h"

#include <algorithm>
#include <utility>

namespace Velmora::JuceVelmoraLib {

BrowserMenuTree::BrowserMenuTree()
{
    mBrowseRoot.mName = "Root";
}

BrowseNode& BrowserMenuTree::AddBrowseNode(BrowseNode& ioParent, std::string inName, BrowseNodeKind inKind,
                                           SmartFilledController* inFilter, std::string inView)
{
    auto node = std::make_unique<BrowseNode>();
    node->mName = std::move(inName);
    node->mKind = inKind;
    node->mFilter = inFilter;
    node->mView = std::move(inView);
    node->mParent = &ioParent;
    ioParent.mChildren.push_back(std::move(node));
    return *ioParent.mChildren.back();
}

void BrowserMenuTree::AddItemLeaf(BrowseNode& ioNode, int32_t inAutoEnter)
{
    ioNode.mItemsFromFilter = true;
    ioNode.mAutoEnter = inAutoEnter;
    AddBrowseNode(ioNode, std::string(), BrowseNodeKind::Item, ioNode.mFilter, std::string());
}

void BrowserMenuTree::ClearRoot()
{
    ReleasePositionInside(mBrowseRoot);
    mBrowseRoot.mChildren.clear();
    mBrowseRoot.mItemsFromFilter = false;
}

BrowseNode& BrowserMenuTree::FindOrAddBrowseNode(const std::string& inName, BrowseNodeKind inKind)
{
    for (auto& child : mBrowseRoot.mChildren)
        if (child->mName == inName && child->mKind == inKind)
            return *child;
    return AddBrowseNode(mBrowseRoot, inName, inKind, nullptr, std::string());
}

BrowseNode& BrowserMenuTree::ClearBranch(const std::string& inName, BrowseNodeKind inKind)
{
    BrowseNode& branch = FindOrAddBrowseNode(inName, inKind);
    ReleasePositionInside(branch);
    branch.mChildren.clear();
    branch.mItemsFromFilter = false;
    return branch;
}

void BrowserMenuTree::RemoveBranch(const std::string& inName, BrowseNodeKind inKind)
{
    auto& children = mBrowseRoot.mChildren;
    const auto found = std::find_if(children.begin(), children.end(),
                                    [&](const std::unique_ptr<BrowseNode>& inChild)
                                    { return inChild->mName == inName && inChild->mKind == inKind; });
    if (found == children.end())
        return;
    const auto index = static_cast<int32_t>(found - children.begin());
    if (mCurrentBrowseNode != nullptr && IsInside(mCurrentBrowseNode, **found))
    {
        mCurrentBrowseNode = &mBrowseRoot;
        mBrowseRoot.mPosition = 0;
    }
    else if (mBrowseRoot.mPosition > index)
        --mBrowseRoot.mPosition;
    children.erase(found);
    mBrowseRoot.mPosition =
        std::clamp(mBrowseRoot.mPosition, -1, std::max(0, static_cast<int32_t>(children.size()) - 1));
}

void BrowserMenuTree::ClampPositionIfCurrent(BrowseNode& ioBranch)
{
    if (mCurrentBrowseNode == &ioBranch)
        ioBranch.mPosition = std::clamp(ioBranch.mPosition, 0, CountBrowseItems(ioBranch) - 1);
}

int32_t BrowserMenuTree::CountBrowseItems(BrowseNode& inNode)
{
    // The items the filter lists now: a subtypes filter lists the chosen type's only.
    if (inNode.mItemsFromFilter && inNode.mFilter != nullptr)
        return static_cast<int32_t>(inNode.mFilter->GetActiveIndices().size());
    return static_cast<int32_t>(inNode.mChildren.size());
}

std::string BrowserMenuTree::ItemName(BrowseNode& inNode, int32_t inPosition)
{
    if (inNode.mItemsFromFilter && inNode.mFilter != nullptr)
        return inNode.mFilter->GetItemName(inPosition);
    if (inPosition < 0 || inPosition >= static_cast<int32_t>(inNode.mChildren.size()))
        return {};
    return inNode.mChildren[static_cast<size_t>(inPosition)]->mName;
}

bool BrowserMenuTree::IsInside(const BrowseNode* inNode, const BrowseNode& inSubtree)
{
    for (const BrowseNode* node = inNode; node != nullptr; node = node->mParent)
        if (node == &inSubtree)
            return true;
    return false;
}

void BrowserMenuTree::ReleasePositionInside(const BrowseNode& inNode)
{
    // A rebuild deletes the subtree's nodes: a position inside it goes back to the root.
    if (mCurrentBrowseNode != nullptr && mCurrentBrowseNode != &inNode && IsInside(mCurrentBrowseNode, inNode))
    {
        mCurrentBrowseNode = &mBrowseRoot;
        mBrowseRoot.mPosition = 0;
    }
}

} // namespace Velmora::JuceVelmoraLib
