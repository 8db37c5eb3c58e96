#pragma once

// The selection model of a multi-column browser over its tree: a pre-selection moved by keys, clicks
// and commands, a selection that is reported, one column per depth along the chosen path, and the
// deletion of an item once confirmed. Message thread only.

#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBCustomisationFiles.h"
#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBTreeNode.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/IMCBBrowser.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserListContainer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class MCBBrowserCore;

// The location every browser's configuration errors name.
inline constexpr std::string_view kMCBBrowserSource = "jucevelmoralib/src/MultiColumnBrowser/IMCBBrowser";

// A command slot of a browser: its name and what it does.
struct MCBCommand
{
    const char* mName;
    void (*mRun)(MCBBrowserCore&);
};

// Told of a browser's item signals, presses and close requests (the dispatcher).
class IMCBBrowserListener
{
public:
    virtual ~IMCBBrowserListener() = default;
    virtual void OnBrowserSignal(MCBBrowserCore& inBrowser, const std::string& inName, const std::string& inText) = 0;
    virtual void OnRootMouseDown(MCBBrowserCore& inBrowser) = 0;
    virtual void OnCloseRequested(MCBBrowserCore& inBrowser) = 0;
};

class MCBBrowserCore : public IMCBBrowser
{
public:
    // The void command slots every browser offers ("Next", "Validate", ...).
    static std::span<const MCBCommand> Commands();

    // The message popup's kinds a question takes, by the popup's own numbers.
    enum class QuestionKind : int32_t
    {
        kSave = 0,
        kDelete = 1,
    };

    // A question to the user; the answer comes later through the callback.
    struct Question
    {
        QuestionKind mKind = QuestionKind::kDelete;
        std::string mTitle;
        std::string mMessage;
        std::string mOk = "Ok";
        std::function<void()> mOnOk;
        std::string mCancel = "Cancel"; // empty: one button only
    };

    MCBBrowserCore() = default;
    ~MCBBrowserCore() override;

    // The columns are clones of the list template, each with a clone of the item template.
    void SetTemplates(std::unique_ptr<MCBBrowserListContainer> inList, std::unique_ptr<IMCBBrowserItem> inItem);
    // The row separator every column is given; may be null.
    void SetSeparatorTemplate(std::unique_ptr<MCBSeparator> inSeparator)
    {
        mSeparatorTemplate = std::move(inSeparator);
    }
    // Installs a tree as a rebuild does (the "dummy-item", the customisation files, the item filter
    // and the subclass's last pass), then shows its first column.
    void SetTree(std::unique_ptr<MCBTreeNode> inRoot);
    // Drops the tree, rebuilds it from the browser's source and shows the default item, without
    // choosing it: no signal is emitted and no parameter written. Without a new tree nothing shows.
    void RefreshData();
    // The first tree, once the columns exist: its default item is known (to the commands of a
    // browser not yet opened, a dispatcher's look-ups, a stored item's reaction) but not shown.
    void BuildFirstTree();
    // Fills the columns along the selected node (none: no column in use).
    void ShowSelection();
    // Removes, bottom up, every node the item filter rejects.
    void ApplyItemFilter(MCBTreeNode& ioNode);
    // When set, nodes it rejects leave the tree after every rebuild.
    std::function<bool(const MCBTreeNode&)> mItemFilter;
    // Marks the node of that '/'-separated path as the placeholder, adding what is missing.
    static void AddDummyItem(MCBTreeNode& ioRoot, std::string_view inPath);
    void ApplyCustomisationFiles(MCBTreeNode& ioRoot) const { MCBFiles::ApplyCustomisation(ioRoot, mCustomisation); }
    MCBTreeNode* GetTree() const noexcept { return mTreeRoot.get(); }

    virtual void SelectItem(MCBTreeNode* inNode, bool inPreSelectOnly, bool inFromNavigation);
    void ShowNode(MCBTreeNode* inNode, bool inPreSelect);
    bool Navigate(int inStep, bool inPreSelectOnly, bool inLoopInParent, bool inToLeaf);
    bool GoToParentColumn(bool inPreSelect);
    bool EnterChildColumn(bool inPreSelect);
    MCBTreeNode* GetNodeAt(size_t inColumn, size_t inRow) const;
    bool HasItem(const std::string& inPath) const;
    // Selects the node's folders on the way down, then the node.
    void SelectWithAncestors(MCBTreeNode* inNode);
    // The confirmation keeps the path: a rebuild before the answer frees the node.
    bool DeleteConfirmed(const std::string& inPath);

    // Asks before deleting; the answer finds the item again by its path.
    virtual void DeleteItemWithConfirmation(MCBTreeNode* inNode);
    // Selects a random leaf, within the restriction file's groups of the current first-level category.
    void SelectRandomObject();
    void ToggleVisibleBrowser();

    MCBItemInfo GetItemInfo(size_t inColumn, size_t inIndex) const override;
    void OnItemClicked(size_t inColumn, size_t inIndex) override;
    void OnItemDoubleClicked() override;
    void OnItemDeleteClicked(size_t inColumn, size_t inIndex) override
    {
        DeleteItemWithConfirmation(GetNodeAt(inColumn, inIndex));
    }
    bool OnListKeyPressed(const juce::KeyPress& inKey) override;
    void SetKeyboardNavigation(bool inOn) override { mKeyboardNavigation = inOn; }

    // The commands of the browser's slots.
    // Hidden (a toolbar's previous and next buttons), they select at once; shown, they move the
    // pre-selection unless a click selects.
    bool Next() { return Navigate(1, mPreSelection && IsShowingOnScreen() && !mSelectOnClick, false, true); }
    bool Previous() { return Navigate(-1, mPreSelection && IsShowingOnScreen() && !mSelectOnClick, false, true); }
    bool NavigateToNext() { return Navigate(1, mPreSelection, false, false); }
    bool NavigateToPrevious() { return Navigate(-1, mPreSelection, false, false); }
    void Validate();
    void Back();

    void SetListener(IMCBBrowserListener* inListener) noexcept { mListener = inListener; }
    bool HasListener() const noexcept { return mListener != nullptr; }
    void SetName(std::string inName) { mName = std::move(inName); }
    const std::string& GetName() const noexcept { return mName; }
    virtual void OpenBrowser() { mIsOpen = true; }
    // Hidden without a close request (the dispatcher showing another browser).
    virtual void HideBrowser() { mIsOpen = false; }
    // Closes and tells the listener.
    void RequestClose();
    bool IsOpen() const noexcept { return mIsOpen; }
    // A widget answers with its component: a browser the GUI shows from the start was never opened.
    virtual bool IsComponentVisible() const { return mIsOpen; }
    virtual bool IsShowingOnScreen() const { return mIsOpen; }
    void NotifyRootMouseDown()
    {
        if (mListener != nullptr)
            mListener->OnRootMouseDown(*this);
    }

    // A column of the component tree; its rows are clones of the item, its separators between rows
    // and between the cells of a row of the ones given (else the browser's).
    void AddDeclaredColumn(MCBBrowserListContainer& ioColumn, const IMCBBrowserItem& inItem,
                           const MCBSeparator* inRowSeparator, const MCBSeparator* inCellSeparator = nullptr);
    const IMCBBrowserItem* GetItemTemplate() const noexcept { return mItemTemplate.get(); }
    IMCBBrowserItem* GetMutableItemTemplate() noexcept { return mItemTemplate.get(); }
    MCBBrowserListContainer* GetListTemplate() noexcept { return mListTemplate.get(); }
    MCBBrowserListContainer* GetOrCreateList(size_t inDepth);
    void SetVisibleColumnCount(size_t inCount);
    // Takes the columns beyond those in use off the screen; they stay for reuse.
    void RemovePendingColumns();
    const std::vector<MCBBrowserListContainer*>& GetColumns() const noexcept { return mColumns; }
    size_t GetVisibleColumnCount() const noexcept { return mVisibleColumns; }
    MCBTreeNode* GetSelectedNode() const noexcept { return mSelectedNode; }
    MCBTreeNode* GetPreSelectedNode() const noexcept { return mPreSelectedNode; }
    MCBTreeNode* GetCurrentNode() const noexcept { return mPreSelection ? mPreSelectedNode : mSelectedNode; }

    MCBFiles::Customisation mCustomisation;
    std::string mDummyItem;
    std::string mRandomRestrictionFile;
    bool mCloseOnDoubleClick = false;
    bool mPreSelection = true;
    bool mSelectOnClick = false;
    bool mCloseOnClick = false;
    bool mCloseOnReturn = false;
    bool mCloseOnEscape = false;
    bool mUseBrowsingRotation = false;
    bool mKeyboardNavigation = true;
    bool mNotifyParamChange = true;
    size_t mCurrentColumn = 0;

    // A change of the bound "selected-item" parameter: the file browser follows its stored item; the
    // base and the preset chooser leave the selection to the user and the current preset.
    virtual void OnSelectedItemParameterChanged() {}
    // Whether the last default item was a fall-back to the first leaf.
    bool mDefaultItemIsFallback = false;

protected:
    // The new tree of the browser's source; null keeps the tree as it is.
    virtual std::unique_ptr<MCBTreeNode> CreateDataTree() = 0;
    // The last pass over a rebuilt tree, once reshaped and filtered.
    virtual void OnTreeRebuilt() {}
    // The node to show after a rebuild; null for none.
    virtual MCBTreeNode* GetDefaultItem() = 0;
    // A new tree of the source, installed as RefreshData installs it; false (the tree kept) without one.
    bool RebuildTree();
    // The old tree and selection give way to a new one of the source with its default item selected:
    // the item when it has a place in the tree, else null (no tree at all when the source gave none).
    MCBTreeNode* ReplaceTreeAndSelectDefault();

    // The named signals and the text parameters ("selected-item", "selected-item-name", ...).
    virtual void EmitNamedSignal(const std::string& inName, const std::string& inText) = 0;
    // inGesture false writes the text without the user's edit gesture.
    virtual void WriteTextParameter(const std::string& inName, const std::string& inText, bool inGesture = true) = 0;
    // The text of a bound text parameter; nothing when the role is not bound.
    virtual std::optional<std::string> ReadTextParameter(const std::string& inName) const = 0;
    // Installs a new tree and sets the selection to its default item.
    void InstallTree(std::unique_ptr<MCBTreeNode> inRoot);
    void SetSelection(MCBTreeNode* inSelected, MCBTreeNode* inPreSelected) noexcept
    {
        mSelectedNode = inSelected;
        mPreSelectedNode = inPreSelected;
    }
    virtual void CloseBrowser() = 0;
    // Removes the item's content; false leaves the tree as it is.
    virtual bool DeleteItem(MCBTreeNode& inNode) = 0;
    // The widget's popup asks.
    virtual void Ask(Question inQuestion) = 0;
    // Asks for a name; the callback answers whether it was accepted (a refused one keeps the popup).
    virtual void AskForName(const std::string& inTitle, const std::string& inDefault,
                            std::function<bool(const std::string&)> inOnName) = 0;
    // A new column: a widget puts it into its component tree; without one the browser keeps it.
    virtual MCBBrowserListContainer* AdoptColumn(std::unique_ptr<MCBBrowserListContainer> inColumn);
    // The count of columns in use changed: a widget scrolls towards the last one.
    virtual void OnVisibleColumnsChanged() { RemovePendingColumns(); }

    static std::vector<size_t> IndexPath(const MCBTreeNode* inNode);
    // The columns that show an item at that depth: down to it, and its children's for a folder.
    static size_t ColumnsDownTo(const MCBTreeNode& inItem, size_t inDepth);
    // The named signal, then the listener.
    void Signal(const std::string& inName, const std::string& inText);
    // Called before the group's children are freed: selections inside it are forgotten.
    void ForgetSelectionIn(const MCBTreeNode& inGroup);
    // After the tree was edited in place, the columns follow it again.
    void RefreshColumns();
    void SelectAlongPath(const MCBTreeNode* inNode, bool inAlsoPreSelect);
    // Frees the node and its subtree; a node outside the tree (the root, a detached one) stays.
    void RemoveNodeFromTree(MCBTreeNode& ioNode);

private:
    void FillColumnsTo(MCBTreeNode* inNode);
    // Marks the selection's row at that depth when the selection's node there shares the node's parent.
    void MarkSelectedRowAmong(const MCBTreeNode& inNode, size_t inDepth, bool inAlsoPreSelect);
    bool IsColumnInUse(size_t inColumn) const;
    // The current column takes the keyboard focus.
    void FocusCurrentColumn();
    void RepaintColumns();
    void ValidateCurrent();

    std::unique_ptr<MCBTreeNode> mTreeRoot;
    MCBTreeNode* mPreSelectedNode = nullptr;
    MCBTreeNode* mSelectedNode = nullptr;
    std::unique_ptr<MCBBrowserListContainer> mListTemplate;
    std::unique_ptr<IMCBBrowserItem> mItemTemplate;
    std::unique_ptr<MCBSeparator> mSeparatorTemplate;
    // Index = depth; the columns belong to the widget's list container, or to mOwnedColumns.
    std::vector<MCBBrowserListContainer*> mColumns;
    std::vector<std::unique_ptr<MCBBrowserListContainer>> mOwnedColumns;
    size_t mVisibleColumns = 0;
    IMCBBrowserListener* mListener = nullptr;
    std::string mName;
    bool mIsOpen = false;
};

} // namespace Velmora::JuceVelmoraLib
