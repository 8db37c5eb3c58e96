#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserCore.h"

#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBFileTree.h"

#include "basictools/CException.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

void MCBBrowserCore::Signal(const std::string& inName, const std::string& inText)
{
    EmitNamedSignal(inName, inText);
    if (mListener != nullptr)
        mListener->OnBrowserSignal(*this, inName, inText);
}

void MCBBrowserCore::RequestClose()
{
    CloseBrowser();
    if (mListener != nullptr)
        mListener->OnCloseRequested(*this);
    mIsOpen = false;
}

void MCBBrowserCore::Validate()
{
    if (mPreSelectedNode == nullptr || !mPreSelectedNode->IsLeaf())
    {
        EnterChildColumn(true);
        return;
    }
    ValidateCurrent();
}

void MCBBrowserCore::Back()
{
    if (GetCurrentNode() != nullptr && GetCurrentNode()->mParent != nullptr)
        GoToParentColumn(mPreSelection);
}

MCBBrowserCore::~MCBBrowserCore()
{
    // The columns point back at the browser.
    mColumns.clear();
    mOwnedColumns.clear();
}

void MCBBrowserCore::SetTemplates(std::unique_ptr<MCBBrowserListContainer> inList,
                                  std::unique_ptr<IMCBBrowserItem> inItem)
{
    mColumns.clear();
    mOwnedColumns.clear();
    mListTemplate = std::move(inList);
    mItemTemplate = std::move(inItem);
}

std::span<const MCBCommand> MCBBrowserCore::Commands()
{
    static const MCBCommand kCommands[] = {
        {"Next", [](MCBBrowserCore& ioBrowser) { ioBrowser.Next(); }},
        {"Previous", [](MCBBrowserCore& ioBrowser) { ioBrowser.Previous(); }},
        {"NavigateToNext", [](MCBBrowserCore& ioBrowser) { ioBrowser.NavigateToNext(); }},
        {"NavigateToPrevious", [](MCBBrowserCore& ioBrowser) { ioBrowser.NavigateToPrevious(); }},
        {"Validate", [](MCBBrowserCore& ioBrowser) { ioBrowser.Validate(); }},
        {"Back", [](MCBBrowserCore& ioBrowser) { ioBrowser.Back(); }},
        {"OpenBrowser", [](MCBBrowserCore& ioBrowser) { ioBrowser.OpenBrowser(); }},
        {"RefreshData", [](MCBBrowserCore& ioBrowser) { ioBrowser.RefreshData(); }},
        {"ToggleVisibleBrowser", [](MCBBrowserCore& ioBrowser) { ioBrowser.ToggleVisibleBrowser(); }},
        {"CloseBrowser", [](MCBBrowserCore& ioBrowser) { ioBrowser.RequestClose(); }},
        {"SelectRandom", [](MCBBrowserCore& ioBrowser) { ioBrowser.SelectRandomObject(); }},
    };
    return kCommands;
}

void MCBBrowserCore::InstallTree(std::unique_ptr<MCBTreeNode> inRoot)
{
    mSelectedNode = nullptr;
    mPreSelectedNode = nullptr;
    mTreeRoot = std::move(inRoot);
    if (mTreeRoot == nullptr)
        return;
    if (!mDummyItem.empty())
        AddDummyItem(*mTreeRoot, mDummyItem);
    ApplyCustomisationFiles(*mTreeRoot);
    if (mItemFilter)
        ApplyItemFilter(*mTreeRoot);
    OnTreeRebuilt();
}

void MCBBrowserCore::SetTree(std::unique_ptr<MCBTreeNode> inRoot)
{
    InstallTree(std::move(inRoot));
    if (mTreeRoot != nullptr)
    {
        GetOrCreateList(0)->SetItemCount(mTreeRoot->GetNumChildren());
        SetVisibleColumnCount(1);
    }
    else
        SetVisibleColumnCount(0);
}

bool MCBBrowserCore::RebuildTree()
{
    auto root = CreateDataTree();
    if (root == nullptr)
        return false;
    InstallTree(std::move(root));
    return true;
}

MCBTreeNode* MCBBrowserCore::ReplaceTreeAndSelectDefault()
{
    // The old tree goes first: a source that gives no new tree leaves the browser empty.
    SetSelection(nullptr, nullptr);
    mTreeRoot.reset();
    if (!RebuildTree())
        return nullptr;
    MCBTreeNode* item = GetDefaultItem();
    // The subclass may have shown a group while looking for the item; the selection is the item.
    SetSelection(item, mPreSelection ? item : nullptr);
    return item != nullptr && item->mIndex.has_value() ? item : nullptr;
}

size_t MCBBrowserCore::ColumnsDownTo(const MCBTreeNode& inItem, size_t inDepth)
{
    return inItem.IsLeaf() ? inDepth + 1 : inDepth + 2;
}

void MCBBrowserCore::RefreshData()
{
    MCBTreeNode* item = ReplaceTreeAndSelectDefault();
    if (mTreeRoot == nullptr)
    {
        ShowSelection();
        return;
    }
    if (item != nullptr)
    {
        const size_t depth = IndexPath(item).size() - 1;
        // The columns down to the item exist before the view scrolls to the last of them.
        GetOrCreateList(depth);
        SetVisibleColumnCount(ColumnsDownTo(*item, depth));
        mCurrentColumn = depth;
        ShowSelection();
        return;
    }
    // Nothing to show: the first column shows the new tree rather than the old one.
    GetOrCreateList(0)->SetItemCount(mTreeRoot->GetNumChildren());
    SetVisibleColumnCount(1);
}

void MCBBrowserCore::BuildFirstTree()
{
    if (const MCBTreeNode* item = ReplaceTreeAndSelectDefault())
        SetVisibleColumnCount(ColumnsDownTo(*item, IndexPath(item).size() - 1));
}

void MCBBrowserCore::ShowSelection()
{
    if (mTreeRoot == nullptr || mSelectedNode == nullptr)
    {
        SetVisibleColumnCount(0);
        RepaintColumns();
        return;
    }
    const auto path = IndexPath(mSelectedNode);
    const MCBTreeNode* parent = mTreeRoot.get();
    for (size_t depth = 0; depth < path.size() && parent != nullptr; ++depth)
    {
        const MCBTreeNode* child = parent->GetChildAt(path[depth]);
        if (child == nullptr)
            break;
        MCBBrowserListContainer* column = GetOrCreateList(depth);
        column->SetItemCount(parent->GetNumChildren());
        column->SelectItemAt(path[depth], true);
        column->ScrollToPreSelectedItem(true, false);
        column->PreSelectItemAt(path[depth]);
        parent = child;
    }
    RepaintColumns();
}

void MCBBrowserCore::ApplyItemFilter(MCBTreeNode& ioNode)
{
    std::vector<size_t> rejected;
    for (const auto& child : ioNode.GetChildren())
        if (child != nullptr)
        {
            ApplyItemFilter(*child);
            if (!mItemFilter(*child) && child->mIndex.has_value())
                rejected.push_back(*child->mIndex);
        }
    // From the last: a removal renumbers the children after it.
    std::sort(rejected.rbegin(), rejected.rend());
    for (const size_t index : rejected)
        ioNode.RemoveChildAt(index);
}

std::vector<size_t> MCBBrowserCore::IndexPath(const MCBTreeNode* inNode)
{
    std::vector<size_t> path;
    for (const MCBTreeNode* node = inNode; node != nullptr && node->mParent != nullptr; node = node->mParent)
        path.insert(path.begin(), node->mIndex.value_or(MCBBrowserListContainer::kNone));
    return path;
}

namespace {

std::unique_ptr<MCBSeparator> CloneSeparator(const MCBSeparator* inTemplate)
{
    if (inTemplate == nullptr)
        return nullptr;
    auto separator = std::make_unique<MCBSeparator>(inTemplate->getName().toStdString(), inTemplate->GetShared());
    separator->CopyAttributesFrom(*inTemplate);
    separator->setBounds(inTemplate->getBounds());
    separator->SetVertical(inTemplate->IsVertical());
    return separator;
}

std::unique_ptr<IMCBBrowserItem> CloneItem(const IMCBBrowserItem& inTemplate)
{
    auto item = inTemplate.Clone(IMCBBrowserItem::kTemplateText);
    item->setName(inTemplate.getName());
    item->setBounds(inTemplate.getBounds());
    // The clone takes its off-state looks as a built template does.
    item->InitAfterBuild();
    return item;
}

} // namespace

void MCBBrowserCore::AddDeclaredColumn(MCBBrowserListContainer& ioColumn, const IMCBBrowserItem& inItem,
                                       const MCBSeparator* inRowSeparator, const MCBSeparator* inCellSeparator)
{
    ioColumn.SetBrowser(this, mColumns.size());
    ioColumn.SetItemTemplate(CloneItem(inItem));
    ioColumn.SetSeparatorTemplates(
        CloneSeparator(inRowSeparator != nullptr ? inRowSeparator : mSeparatorTemplate.get()),
        CloneSeparator(inCellSeparator));
    mColumns.push_back(&ioColumn);
}

MCBBrowserListContainer* MCBBrowserCore::GetOrCreateList(size_t inDepth)
{
    if (inDepth < mColumns.size())
        return mColumns[inDepth];
    if (mListTemplate == nullptr)
        throw CException("New list for index " + std::to_string(inDepth) +
                             " requested, but there is no list template (see attribute \"list-template\")",
                         kMCBBrowserSource, __LINE__);
    if (mItemTemplate == nullptr)
        throw CException("New list for index " + std::to_string(inDepth) +
                             " requested, but there is no item template (see attribute \"item-template\")",
                         kMCBBrowserSource, __LINE__);
    while (mColumns.size() <= inDepth)
    {
        // A clone keeps one item per row, whatever the template's count: only declared lists are grids.
        auto column = mListTemplate->Clone("List #" + std::to_string(mColumns.size()));
        column->SetBrowser(this, mColumns.size());
        column->SetItemTemplate(CloneItem(*mItemTemplate));
        column->SetSeparatorTemplates(CloneSeparator(mSeparatorTemplate.get()), nullptr);
        mColumns.push_back(AdoptColumn(std::move(column)));
    }
    return mColumns[inDepth];
}

MCBBrowserListContainer* MCBBrowserCore::AdoptColumn(std::unique_ptr<MCBBrowserListContainer> inColumn)
{
    mOwnedColumns.push_back(std::move(inColumn));
    return mOwnedColumns.back().get();
}

void MCBBrowserCore::SetVisibleColumnCount(size_t inCount)
{
    mVisibleColumns = inCount;
    OnVisibleColumnsChanged();
}

void MCBBrowserCore::RemovePendingColumns()
{
    for (size_t index = mVisibleColumns; index < mColumns.size(); ++index)
        if (mColumns[index]->isVisible())
            mColumns[index]->Hide();
}

void MCBBrowserCore::AddDummyItem(MCBTreeNode& ioRoot, std::string_view inPath)
{
    std::vector<std::string_view> names;
    for (size_t start = 0; start <= inPath.size();)
    {
        const size_t end = std::min(inPath.find('/', start), inPath.size());
        if (end > start)
            names.push_back(inPath.substr(start, end - start));
        start = end + 1;
    }
    MCBTreeNode* node = &ioRoot;
    for (size_t index = 0; index < names.size(); ++index)
    {
        MCBTreeNode* child = node->GetChildByName(names[index]);
        if (child == nullptr)
        {
            // An empty segment: the placeholder's path is its parent's.
            auto made = std::make_unique<MCBTreeNode>(std::string(names[index]), "", index + 1 == names.size());
            child = made.get();
            node->AddChild(std::move(made));
        }
        node = child;
    }
    if (node != &ioRoot)
        node->mIsDummy = true;
}

void MCBBrowserCore::SelectWithAncestors(MCBTreeNode* inNode)
{
    if (inNode == nullptr)
        return;
    // The columns above the node are filled on the way down.
    std::vector<MCBTreeNode*> chain;
    for (MCBTreeNode* node = inNode->mParent; node != nullptr && node != GetTree(); node = node->mParent)
        chain.insert(chain.begin(), node);
    for (MCBTreeNode* folder : chain)
        SelectItem(folder, false, false);
    SelectItem(inNode, false, false);
}

void MCBBrowserCore::ForgetSelectionIn(const MCBTreeNode& inGroup)
{
    const auto inside = [&inGroup](const MCBTreeNode* inNode)
    {
        for (const MCBTreeNode* node = inNode; node != nullptr; node = node->mParent)
            if (node == &inGroup)
                return true;
        return false;
    };
    if (inside(mPreSelectedNode))
        mPreSelectedNode = nullptr;
    if (inside(mSelectedNode))
        mSelectedNode = nullptr;
}

void MCBBrowserCore::RefreshColumns()
{
    if (mTreeRoot == nullptr)
        return;
    if (auto* first = GetOrCreateList(0))
        first->SetItemCount(mTreeRoot->GetNumChildren());
    if (mSelectedNode != nullptr)
        ShowNode(mSelectedNode, false);
    else
        SetVisibleColumnCount(1);
    RepaintColumns();
}

void MCBBrowserCore::RepaintColumns()
{
    for (auto& column : mColumns)
        column->repaint();
}

void MCBBrowserCore::ShowNode(MCBTreeNode* inNode, bool inPreSelect)
{
    if (inNode == nullptr || !inNode->mIndex.has_value())
        return;
    const auto path = IndexPath(inNode);
    const size_t depth = path.size() - 1;
    MCBBrowserListContainer* column = GetOrCreateList(depth);
    if (column == nullptr)
        return;
    if (mPreSelection || inPreSelect)
    {
        mPreSelectedNode = inNode;
        column->PreSelectItemAt(path.back());
    }
    else
    {
        mSelectedNode = inNode;
        column->SelectItemAt(path.back(), true);
    }
    mCurrentColumn = depth;
    if (inNode->IsLeaf())
    {
        SetVisibleColumnCount(depth + 1);
        return;
    }
    MCBTreeNode* first = inNode->GetChildAt(0);
    if (first != nullptr)
    {
        MCBBrowserListContainer* next = GetOrCreateList(depth + 1);
        next->SetItemCount(inNode->GetNumChildren());
        next->SelectItemAt(MCBBrowserListContainer::kNone, true);
        const auto selected = IndexPath(mSelectedNode);
        if (selected.size() > path.size() && std::equal(path.begin(), path.end(), selected.begin()))
            next->SelectItemAt(selected[path.size()], false);
    }
    if (first == nullptr || first->IsLeaf())
        SetVisibleColumnCount(depth + 2);
}

void MCBBrowserCore::SelectAlongPath(const MCBTreeNode* inNode, bool inAlsoPreSelect)
{
    const auto path = IndexPath(inNode);
    for (size_t depth = 0; depth < path.size() && depth < mVisibleColumns; ++depth)
        if (auto* column = GetOrCreateList(depth))
            column->SelectItemAt(path[depth], inAlsoPreSelect);
}

void MCBBrowserCore::SelectItem(MCBTreeNode* inNode, bool inPreSelectOnly, bool /*inFromNavigation*/)
{
    if (inNode == nullptr || !inNode->mIndex.has_value())
        return;
    const auto path = IndexPath(inNode);
    const size_t depth = path.size() - 1;
    MCBBrowserListContainer* column = GetOrCreateList(depth);
    ShowNode(inNode, inPreSelectOnly);
    const std::string itemPath = inNode->GetPath(false);
    const std::string name = inNode->GetDisplayName();
    SetVisibleColumnCount(!inNode->IsLeaf() && inNode->HasChildren() ? depth + 2 : depth + 1);
    std::string pathParameter = "pre-selected-item";
    std::string nameParameter = "pre-selected-item-name";
    if (inPreSelectOnly)
    {
        mPreSelectedNode = inNode;
        if (column != nullptr)
            column->PreSelectItemAt(path.back());
    }
    else
    {
        mSelectedNode = inNode;
        if (column != nullptr)
            column->SelectItemAt(path.back(), true);
        if (inNode->IsLeaf())
        {
            if (inNode->mParent != nullptr)
                Signal("ParentItemNameChanged", inNode->mParent->GetDisplayName());
            const MCBTreeNode* first = inNode;
            while (first->mParent != nullptr && first->mParent != mTreeRoot.get())
                first = first->mParent;
            Signal("FirstColumnItemNameChanged", first->GetDisplayName());
            Signal("ItemNameChanged", name);
            Signal("ItemPathChanged", itemPath);
        }
        pathParameter = "selected-item";
        nameParameter = "selected-item-name";
    }
    if (mNotifyParamChange && inNode->IsLeaf())
    {
        WriteTextParameter(pathParameter, inNode->mIsDummy ? std::string() : itemPath);
        WriteTextParameter(nameParameter, inNode->mIsDummy ? std::string() : name);
    }
    if (!inPreSelectOnly && inNode->mParent != mTreeRoot.get())
        SelectAlongPath(mSelectedNode, false);
    RepaintColumns();
}

void MCBBrowserCore::FillColumnsTo(MCBTreeNode* inNode)
{
    const auto path = IndexPath(inNode);
    MCBTreeNode* const selected = mSelectedNode;
    MCBTreeNode* const preSelected = mPreSelectedNode;
    MCBTreeNode* parent = mTreeRoot.get();
    for (size_t depth = 0; depth < path.size() && parent != nullptr; ++depth)
    {
        MCBTreeNode* child = parent->GetChildAt(path[depth]);
        if (auto* column = GetOrCreateList(depth))
            column->SetItemCount(parent->GetNumChildren());
        if (child != nullptr && depth + 1 < path.size())
            ShowNode(child, false);
        parent = child;
    }
    // Showing the folders on the way only fills the columns; the selection stays where it was.
    mSelectedNode = selected;
    mPreSelectedNode = preSelected;
    SetVisibleColumnCount(path.size());
    if (mSelectedNode != nullptr)
        SelectAlongPath(mSelectedNode, false);
}

bool MCBBrowserCore::Navigate(int inStep, bool inPreSelectOnly, bool inLoopInParent, bool inToLeaf)
{
    MCBTreeNode* start = inPreSelectOnly ? mPreSelectedNode : mSelectedNode;
    if (start == nullptr)
        return false;
    MCBTreeNode* target = MCBTreeNode::GetNodeAtOffset(start, static_cast<size_t>(std::abs(inStep)), inStep >= 0,
                                                       inLoopInParent || mUseBrowsingRotation, inToLeaf);
    if (target == nullptr)
        return false;
    const std::vector<size_t> from = IndexPath(start);
    const std::vector<size_t> to = IndexPath(target);
    if (from.empty() || to.empty())
        return false;
    const bool sibling = from.size() == to.size() && std::equal(to.begin(), to.end() - 1, from.begin());
    size_t column = to.size() - 1;
    if (!sibling)
    {
        // Every column along the new path is filled and scrolled, keeping the selection's row marked
        // where the path crosses it.
        MCBTreeNode* parent = mTreeRoot.get();
        for (size_t depth = 0; depth < to.size() && parent != nullptr; ++depth)
        {
            MCBTreeNode* node = parent->GetChildAt(to[depth]);
            parent = node;
            if (node == nullptr || !node->mIndex.has_value())
                continue;
            MCBBrowserListContainer* list = GetOrCreateList(depth);
            list->SetItemCount(node->mParent->GetNumChildren());
            ShowNode(node, false);
            const bool upwards = depth < from.size() ? to[depth] < from[depth] : to.size() >= from.size();
            list->ScrollToPreSelectedItem(false, upwards);
            list->repaint();
            MarkSelectedRowAmong(*node, depth, !inPreSelectOnly);
        }
        SetVisibleColumnCount(to.size());
    }
    mCurrentColumn = column;
    SelectItem(target, inPreSelectOnly, true);
    // Upwards when the new row lies above the old one, at this depth or the last one both reach.
    const size_t compared = std::min(column, std::min(from.size(), to.size()) - 1);
    if (auto* list = GetOrCreateList(column))
        list->ScrollToPreSelectedItem(false, to[compared] < from[compared]);
    if (!target->IsLeaf() && target->HasChildren())
    {
        // The first children below the target fill the columns down to a leaf or an empty folder.
        size_t depth = column;
        for (MCBTreeNode* node = target->GetChildAt(0); node != nullptr;)
        {
            ++depth;
            GetOrCreateList(depth)->SetItemCount(node->mParent->GetNumChildren());
            MarkSelectedRowAmong(*node, depth, !inPreSelectOnly);
            if (node->IsLeaf() || !node->HasChildren())
                break;
            node = node->GetChildAt(0);
        }
        SetVisibleColumnCount(depth + 1);
    }
    else if (target->IsLeaf())
        SetVisibleColumnCount(column + 1);
    return true;
}

void MCBBrowserCore::MarkSelectedRowAmong(const MCBTreeNode& inNode, size_t inDepth, bool inAlsoPreSelect)
{
    const std::vector<size_t> selected = IndexPath(mSelectedNode);
    if (selected.empty())
        return;
    // The selection's node at that depth, or its last one when its path is shorter.
    const MCBTreeNode* at = mSelectedNode;
    for (size_t depth = selected.size() - 1; depth > inDepth && at != nullptr; --depth)
        at = at->mParent;
    if (at == nullptr || at->mParent != inNode.mParent || !at->mIndex.has_value())
        return;
    if (auto* list = GetOrCreateList(inDepth))
        list->SelectItemAt(*at->mIndex, inAlsoPreSelect);
}

bool MCBBrowserCore::IsColumnInUse(size_t inColumn) const
{
    return inColumn < mVisibleColumns && inColumn < mColumns.size() && mColumns[inColumn] != nullptr;
}

void MCBBrowserCore::FocusCurrentColumn()
{
    if (!IsColumnInUse(mCurrentColumn))
        return;
    MCBBrowserListContainer* list = mColumns[mCurrentColumn];
    list->setWantsKeyboardFocus(true);
    if (!list->hasKeyboardFocus(false) && list->isShowing())
        list->grabKeyboardFocus();
}

bool MCBBrowserCore::GoToParentColumn(bool inPreSelect)
{
    MCBTreeNode* node = inPreSelect ? mPreSelectedNode : mSelectedNode;
    if (node == nullptr || node->mParent == nullptr || mCurrentColumn == 0 || !IsColumnInUse(mCurrentColumn) ||
        !IsColumnInUse(mCurrentColumn - 1) || !node->mIndex.has_value())
        return false;
    MCBBrowserListContainer* current = mColumns[mCurrentColumn];
    const auto& items = current->GetItems();
    if (*node->mIndex < items.size() && items[*node->mIndex] != nullptr && current->GetItemTemplate() != nullptr)
        items[*node->mIndex]->SetState(*current->GetItemTemplate(), IMCBBrowserItem::Normal);
    current->setWantsKeyboardFocus(false);
    SelectItem(node->mParent, inPreSelect, false);
    FocusCurrentColumn();
    return true;
}

bool MCBBrowserCore::EnterChildColumn(bool inPreSelect)
{
    MCBTreeNode* node = inPreSelect ? mPreSelectedNode : mSelectedNode;
    if (node == nullptr || node->IsLeaf() || mCurrentColumn + 1 >= mVisibleColumns || !IsColumnInUse(mCurrentColumn) ||
        !IsColumnInUse(mCurrentColumn + 1))
        return false;
    const std::vector<size_t> path = IndexPath(node);
    if (path.empty() || path.size() >= mVisibleColumns || !IsColumnInUse(path.size() - 1))
        return false; // the node's own column is the last one in use
    mColumns[mCurrentColumn]->setWantsKeyboardFocus(false);
    SelectItem(node->GetChildAt(0), inPreSelect, false);
    FocusCurrentColumn();
    if (IsColumnInUse(mCurrentColumn))
        mColumns[mCurrentColumn]->ScrollToPreSelectedItem(true, false);
    return true;
}

MCBTreeNode* MCBBrowserCore::GetNodeAt(size_t inColumn, size_t inRow) const
{
    MCBTreeNode* node = mTreeRoot.get();
    for (size_t depth = 0; depth < inColumn && node != nullptr; ++depth)
    {
        size_t row = 0;
        if (depth < mColumns.size())
        {
            const size_t marked =
                mPreSelection ? mColumns[depth]->GetPreSelectedIndex() : mColumns[depth]->GetSelectedIndex();
            row = marked == MCBBrowserListContainer::kNone ? 0 : marked;
        }
        node = node->IsLeaf() ? nullptr : node->GetChildAt(row);
    }
    if (node == nullptr || node->IsLeaf() || inRow >= node->GetNumChildren())
        return nullptr;
    return node->GetChildAt(inRow);
}

MCBItemInfo MCBBrowserCore::GetItemInfo(size_t inColumn, size_t inIndex) const
{
    MCBItemInfo info;
    if (const MCBTreeNode* node = GetNodeAt(inColumn, inIndex))
    {
        info.mIsFactory = node->mIsFactory;
        info.mIsLeaf = node->IsLeaf();
        info.mName = node->GetDisplayName();
    }
    return info;
}

bool MCBBrowserCore::HasItem(const std::string& inPath) const
{
    return mTreeRoot != nullptr &&
           mTreeRoot->AnyDescendant([&inPath](const MCBTreeNode& inNode) { return inNode.GetPath(false) == inPath; });
}

void MCBBrowserCore::OnItemClicked(size_t inColumn, size_t inIndex)
{
    // A column beyond those in use may still be scrolling out, showing the rows of an old path.
    MCBTreeNode* node = inColumn < mVisibleColumns ? GetNodeAt(inColumn, inIndex) : nullptr;
    if (node != nullptr)
    {
        const bool folder = !node->IsLeaf();
        const bool preSelect = (mCloseOnClick ? folder : (!mSelectOnClick || folder)) && mPreSelection;
        SelectItem(node, preSelect, false);
    }
    if (mSelectOnClick)
        ValidateCurrent();
    if (mCloseOnClick && GetCurrentNode() != nullptr && GetCurrentNode()->IsLeaf())
        RequestClose();
}

void MCBBrowserCore::OnItemDoubleClicked()
{
    MCBTreeNode* node = mPreSelection ? mPreSelectedNode : mSelectedNode;
    if (node != nullptr && node->IsLeaf())
    {
        mSelectedNode = node;
        SelectItem(node, false, false);
    }
    if (mCloseOnDoubleClick && (!mPreSelection || (mPreSelectedNode != nullptr && mPreSelectedNode->IsLeaf())))
        RequestClose();
}

void MCBBrowserCore::DeleteItemWithConfirmation(MCBTreeNode* inNode)
{
    if (inNode == nullptr)
        return;
    Question question;
    question.mKind = QuestionKind::kDelete;
    question.mMessage = "Are you sure you want to remove this file ?";
    // The path, not the node: a rebuild before the answer frees the node.
    question.mOnOk = [this, path = inNode->GetPath(false)] { DeleteConfirmed(path); };
    Ask(std::move(question));
}

void MCBBrowserCore::SelectRandomObject()
{
    if (mTreeRoot == nullptr || GetCurrentNode() == nullptr)
        return;
    const auto restriction = mRandomRestrictionFile.empty()
                                 ? std::vector<std::vector<std::string>>{}
                                 : MCBFiles::ReadRandomRestrictionFile(
                                       MCBFiles::ResourcePath(mCustomisation.mResourcesFolder, mRandomRestrictionFile));
    MCBTreeNode* leaf = MCBTreeNode::PickRandomLeaf(MCBFiles::RandomCandidates(*mTreeRoot, mSelectedNode, restriction));
    // A random pick ends as a real selection, as Return would.
    if (leaf != nullptr)
        SelectWithAncestors(leaf);
}

void MCBBrowserCore::ToggleVisibleBrowser()
{
    if (IsComponentVisible())
        RequestClose();
    else
        OpenBrowser();
}

void MCBBrowserCore::ValidateCurrent()
{
    MCBTreeNode* node = mPreSelection ? mPreSelectedNode : mSelectedNode;
    if (node == nullptr || !node->IsLeaf())
        return;
    mSelectedNode = node;
    SelectItem(node, false, false);
}

bool MCBBrowserCore::OnListKeyPressed(const juce::KeyPress& inKey)
{
    if (!mKeyboardNavigation)
        return false;
    if (inKey == juce::KeyPress::returnKey)
    {
        ValidateCurrent();
        if (mCloseOnReturn)
            RequestClose();
        return true;
    }
    if (inKey == juce::KeyPress::escapeKey)
    {
        if (!mCloseOnEscape)
            return false;
        RequestClose();
        return true;
    }
    if (inKey == juce::KeyPress::upKey)
        return Navigate(-1, mPreSelection, false, false);
    if (inKey == juce::KeyPress::downKey)
        return Navigate(1, mPreSelection, false, false);
    if (inKey == juce::KeyPress::leftKey)
        return GoToParentColumn(mPreSelection);
    if (inKey == juce::KeyPress::rightKey)
        return EnterChildColumn(mPreSelection);
    return false;
}

void MCBBrowserCore::RemoveNodeFromTree(MCBTreeNode& ioNode)
{
    MCBTreeNode* parent = ioNode.mParent;
    if (parent == nullptr || !ioNode.mIndex.has_value())
        return;
    ioNode.ClearChildren();
    parent->RemoveChildAt(*ioNode.mIndex);
}

bool MCBBrowserCore::DeleteConfirmed(const std::string& inPath)
{
    if (mTreeRoot == nullptr)
        return false;
    // Found again by path: a rebuild since the question makes a gone item a no-op.
    MCBTreeNode* node = MCBFileTree::FindAgain(*mTreeRoot, inPath);
    if (node == nullptr)
        return false;
    for (const MCBTreeNode* walk = mSelectedNode; walk != nullptr; walk = walk->mParent)
        if (walk == node && walk != mSelectedNode)
            mSelectedNode = nullptr;
    if (!DeleteItem(*node))
        return false;
    if (node == mSelectedNode)
    {
        // A selection in a column no longer in use is dropped, not moved to a neighbour out of sight.
        if (IndexPath(node).size() - 1 < mVisibleColumns)
        {
            const size_t rows = node->mParent != nullptr ? node->mParent->GetNumChildren() : 0;
            if (rows < 2)
                Navigate(-1, false, false, false);
            else
                Navigate(1, false, true, false);
        }
        if (mSelectedNode == node)
            mSelectedNode = nullptr;
    }
    if (mPreSelectedNode == node)
        mPreSelectedNode = nullptr;
    RemoveNodeFromTree(*node);
    mPreSelectedNode = mSelectedNode;
    if (mSelectedNode != nullptr)
    {
        ShowSelection();
        return true;
    }
    // Nothing selected any more: the first column shows what is left, and nothing beyond it.
    GetOrCreateList(0)->SetItemCount(mTreeRoot->GetNumChildren());
    SetVisibleColumnCount(1);
    return true;
}

} // namespace Velmora::JuceVelmoraLib
