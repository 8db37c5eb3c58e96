#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBFileBrowser.h"

#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"

#include "basictools/CLog.h"

#include <filesystem>

namespace Velmora::JuceVelmoraLib {

void MCBFileBrowser::Configure(std::string inBaseFolder, std::vector<std::string> inRootFolders,
                               MCBFileTree::Filter inFilter, std::string inUserFoldersFile)
{
    mBaseFolder = std::move(inBaseFolder);
    mRootFolders = std::move(inRootFolders);
    mFilter = std::move(inFilter);
    mUserFoldersFile = std::move(inUserFoldersFile);
    mUserFolders.clear();
    ReadUserFolders();
    // Folders left without an accepted file are not shown.
    mItemFilter = [](const MCBTreeNode& inNode) { return inNode.IsLeaf() || inNode.HasChildren(); };
}

std::vector<std::string> MCBFileBrowser::AbsoluteRootFolders() const
{
    std::vector<std::string> folders;
    for (const auto& folder : mRootFolders)
        folders.push_back((std::filesystem::path(mBaseFolder) / folder).string());
    return folders;
}

std::unique_ptr<MCBTreeNode> MCBFileBrowser::CreateDataTree()
{
    // The file is the authority: edits made to it elsewhere count at the next rebuild. Without a
    // file the folders added since the start are all there is, and they stay.
    ReadUserFolders();
    return MCBFileTree::BuildTree(mBaseFolder, mRootFolders, mUserFolders, mFilter);
}

void MCBFileBrowser::ReadUserFolders()
{
    if (mUserFoldersFile.empty())
        return;
    mUserFolders = MCBFileTree::ReadUserFolders(mUserFoldersFile, &mUserFoldersUnread, &mUserFoldersInvalid);
}

void MCBFileBrowser::SaveUserFolderList()
{
    if (mUserFoldersFile.empty())
        return;
    // A slip of a hand edit is kept whole, not lost under the new list.
    if (mUserFoldersInvalid && !MCBFileTree::SetInvalidUserFoldersAside(mUserFoldersFile))
        return;
    mUserFoldersInvalid = false;
    MCBFileTree::SaveUserFolders(mUserFoldersFile, mUserFolders);
}

bool MCBFileBrowser::UserFoldersKnown()
{
    // A file that was mended since it was read counts as it is now.
    if (mUserFoldersUnread || mUserFoldersInvalid)
        ReadUserFolders();
    if (!mUserFoldersUnread)
        return true;
    VLOG("gui", CLog::kError, "Not saved: ", mUserFoldersFile,
         " could not be read, so what it holds is not known; it is left as it is");
    return false;
}

void MCBFileBrowser::OnTreeRebuilt()
{
    if (GetTree() != nullptr)
        MCBFileTree::SortTree(*GetTree());
}

MCBTreeNode* MCBFileBrowser::GetDefaultItem()
{
    if (GetTree() == nullptr)
        return nullptr;
    return MCBFileTree::FindDefaultItem(*GetTree(), ReadTextParameter("selected-item"),
                                        ReadTextParameter("selected-item-name"), mBaseFolder, mDefaultItem, mDummyItem,
                                        mDefaultItemIsFallback);
}

void MCBFileBrowser::OnSelectedItemParameterChanged()
{
    if (GetTree() == nullptr)
        return;
    SetSelection(nullptr, nullptr);
    MCBTreeNode* node = GetDefaultItem();
    SetSelection(node, mPreSelection ? node : nullptr);
    if (node == nullptr || !node->mIndex.has_value())
        return;
    const auto path = IndexPath(node);
    SetVisibleColumnCount(ColumnsDownTo(*node, path.size() - 1));
    mCurrentColumn = path.size() - 1;
    for (size_t column = 0; column < path.size(); ++column)
        GetOrCreateList(column)->SelectItemAt(path[column], true);
    if (node->mParent != nullptr)
    {
        if (mDefaultItemIsFallback)
        {
            // The stored item is gone: only its name is said.
            const auto stored = ReadTextParameter("selected-item");
            const bool named = !mCustomisation.mIsLegacyActivated && stored && !stored->empty();
            Signal("ItemPathChanged", "");
            Signal("ItemNameChanged", named ? MCBFileTree::Stem(*stored) : std::string());
            Signal("ParentItemNameChanged", "");
            Signal("FirstColumnItemNameChanged", "");
        }
        else
        {
            const MCBTreeNode* first = node;
            while (first->mParent != nullptr && first->mParent != GetTree())
                first = first->mParent;
            Signal("ItemPathChanged", std::string(node->GetName()));
            Signal("ItemNameChanged", node->GetDisplayName());
            Signal("ParentItemNameChanged", node->mParent->GetDisplayName());
            Signal("FirstColumnItemNameChanged", first->GetDisplayName());
        }
    }
    ShowSelection();
}

bool MCBFileBrowser::AddUserPath(const std::string& inPath)
{
    if (!UserFoldersKnown())
        return false;
    bool added = false;
    if (!MCBFileTree::AddUserFolder(mUserFolders, inPath, added))
    {
        VLOG("filesystem", CLog::kError, "Tried to add unsupported user path to MCB : ", GetName(),
             ". Error path is : ", inPath);
        Question question;
        question.mKind = QuestionKind::kSave;
        question.mTitle = "User Folder Error";
        question.mMessage =
            "Hard drives cannot be added as a user folder.\nOnly folders containing audio files can be added.";
        question.mCancel.clear();
        Ask(std::move(question));
        return false;
    }
    // A folder listed already changes nothing.
    if (!added)
        return true;
    SaveUserFolderList();
    RefreshData();
    return true;
}

bool MCBFileBrowser::RemoveUserPath(const std::string& inPath, bool inRefresh)
{
    if (!UserFoldersKnown())
        return false;
    if (!MCBFileTree::RemoveUserFolder(mUserFolders, inPath))
    {
        VLOG("filesystem", CLog::kError, "Tried to delete unsupported user path to MCB : ", GetName(),
             ". Error path is : ", inPath);
        return false;
    }
    SaveUserFolderList();
    if (inRefresh)
        RefreshData();
    return true;
}

void MCBFileBrowser::Save()
{
    if (GetSelectedNode() != nullptr)
        SaveImpl(GetSelectedNode()->GetPath(false));
}

void MCBFileBrowser::SaveAs()
{
    if (mUserFolderPath.empty())
    {
        // Without a save folder the file would land wherever the host's working folder is.
        VLOG("gui", CLog::kError, GetName(), " : no user folder to save into");
        Question question;
        question.mKind = QuestionKind::kSave;
        question.mTitle = "Save As";
        question.mMessage = "There is no user folder to save into.";
        question.mCancel.clear();
        Ask(std::move(question));
        return;
    }
    AskForName("Save As", GetSelectedNode() != nullptr ? GetSelectedNode()->GetDisplayName() : std::string(),
               [this](const std::string& inName) { return OnSaveName(inName); });
}

bool MCBFileBrowser::OnSaveName(const std::string& inName)
{
    const MCBFileTree::SaveAsPlan plan = PlanSave(inName);
    switch (plan.mAction)
    {
    case MCBFileTree::SaveAsPlan::Action::RefuseNoUserFolder:
    case MCBFileTree::SaveAsPlan::Action::RefuseName:
        return false;
    case MCBFileTree::SaveAsPlan::Action::AskReplace:
    {
        Question question;
        question.mKind = QuestionKind::kSave;
        question.mMessage = plan.mPrompt;
        question.mOnOk = [this, path = plan.mPath] { SaveImpl(path); };
        Ask(std::move(question));
        return true;
    }
    case MCBFileTree::SaveAsPlan::Action::Save:
        break;
    }
    SaveImpl(plan.mPath);
    Signal("ItemNameChanged", inName);
    return true;
}

MCBTreeNode* MCBFileBrowser::SaveImpl(const std::string& inPath)
{
    // Only the name is bound: it takes the saved file's name, which is no edit of the user's.
    if (!ReadTextParameter("selected-item") && ReadTextParameter("selected-item-name"))
        WriteTextParameter("selected-item-name", MCBFileTree::Stem(inPath), false);
    EmitNamedSignal("SaveFile", inPath);
    // The new file joins the tree; the columns are left as they are.
    try
    {
        RebuildTree();
    }
    catch (const std::exception& inError)
    {
        VLOG("filesystem", CLog::kError, "Folder ", inError.what(), "SaveImpl", __LINE__);
    }
    MCBTreeNode* item = GetDefaultItem();
    SetSelection(item, item);
    return item;
}

MCBFileTree::SaveAsPlan MCBFileBrowser::PlanSave(const std::string& inName) const
{
    return MCBFileTree::PlanSaveAs(mUserFolderPath, inName, mFilter.mExtensions);
}

MCBItemInfo MCBFileBrowser::GetItemInfo(size_t inColumn, size_t inIndex) const
{
    MCBItemInfo info = MCBBrowserCore::GetItemInfo(inColumn, inIndex);
    if (const MCBTreeNode* node = GetNodeAt(inColumn, inIndex))
        info.mIsDeletable = MCBFileTree::IsDeletable(*node, inColumn, SampleFolders::IsSoundDesignMode());
    return info;
}

void MCBFileBrowser::DeleteItemWithConfirmation(MCBTreeNode* inNode)
{
    const auto* file = dynamic_cast<const MCBFileBrowserTreeNode*>(inNode);
    if (file == nullptr || !file->mIsUserFolder)
    {
        MCBBrowserCore::DeleteItemWithConfirmation(inNode);
        return;
    }
    const std::string path = file->GetPath(false);
    if (file->mParent != GetTree() || !MCBFileTree::ContainsFolder(mUserFolders, path))
        return;
    Question question;
    question.mKind = QuestionKind::kDelete;
    question.mTitle = "Remove Folder";
    question.mMessage = "Are you sure you want to remove this folder (it will not be deleted from the disk) ?";
    question.mOnOk = [this, path]
    {
        if (DeleteConfirmed(path))
            RefreshData();
    };
    Ask(std::move(question));
}

bool MCBFileBrowser::DeleteItem(MCBTreeNode& inNode)
{
    const std::string path = inNode.GetPath(false);
    // A user folder only leaves the list; the folder on disk is not touched.
    if (inNode.mDepth == 0 && !inNode.IsLeaf() && MCBFileTree::ContainsFolder(mUserFolders, path))
    {
        RemoveUserPath(path, false);
        return true;
    }
    return MCBFileTree::DeleteItem(inNode, mUserFolders, AbsoluteRootFolders());
}

} // namespace Velmora::JuceVelmoraLib
