#include "jucevelmoralib/src/MultiColumnBrowser/MCBFileBrowser.h"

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
    mUserFolders = mUserFoldersFile.empty() ? std::list<std::string>{} : MCBFileTree::ReadUserFolders(mUserFoldersFile);
}

std::vector<std::string> MCBFileBrowser::AbsoluteRootFolders() const
{
    std::vector<std::string> folders;
    for (const auto& folder : mRootFolders)
        folders.push_back((std::filesystem::path(mBaseFolder) / folder).string());
    return folders;
}

void MCBFileBrowser::RefreshData()
{
    auto root = MCBFileTree::BuildTree(mBaseFolder, mRootFolders, mUserFolders, mFilter);
    if (root != nullptr)
    {
        // Folders left without an accepted file are not shown.
        root->ForEach([](MCBTreeNode& ioNode) { ioNode.PruneChildren(); });
        MCBFileTree::SortTree(*root);
    }
    SetTree(std::move(root));
    if (GetTree() == nullptr)
        return;
    bool fallback = false;
    MCBTreeNode* item = MCBFileTree::FindDefaultItem(*GetTree(), std::nullopt, std::nullopt, mBaseFolder, mDefaultItem,
                                                     mDummyItem, fallback);
    SelectWithAncestors(item);
}

bool MCBFileBrowser::AddUserPath(const std::string& inPath)
{
    bool added = false;
    if (!MCBFileTree::AddUserFolder(mUserFolders, inPath, added))
    {
        VLOG("filesystem", CLog::kError, "Tried to add unsupported user path to MCB : ", GetName(),
             ". Error path is : ", inPath);
        Question question;
        question.mKind = 0;
        question.mTitle = "User Folder Error";
        question.mMessage = "Hard drives cannot be added as a user folder.\nOnly folders containing audio files can be added.";
        question.mCancel.clear();
        Ask(std::move(question));
        return false;
    }
    if (added && !mUserFoldersFile.empty())
        MCBFileTree::SaveUserFolders(mUserFoldersFile, mUserFolders);
    RefreshData();
    return true;
}

bool MCBFileBrowser::RemoveUserPath(const std::string& inPath)
{
    if (!MCBFileTree::RemoveUserFolder(mUserFolders, inPath))
    {
        VLOG("filesystem", CLog::kError, "Tried to delete unsupported user path to MCB : ", GetName(),
             ". Error path is : ", inPath);
        return false;
    }
    if (!mUserFoldersFile.empty())
        MCBFileTree::SaveUserFolders(mUserFoldersFile, mUserFolders);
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
    if (mSaveFolder.empty())
    {
        // Without a save folder the file would land wherever the host's working folder is.
        VLOG("gui", CLog::kError, GetName(), " : no user folder to save into");
        Question question;
        question.mKind = 0;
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
        question.mKind = 0;
        question.mMessage = plan.mPrompt;
        question.mOnOk = [this, path = plan.mPath] { SaveImpl(path); };
        Ask(std::move(question));
        return true;
    }
    case MCBFileTree::SaveAsPlan::Action::Save:
        break;
    }
    SaveImpl(plan.mPath);
    EmitNamedSignal("ItemNameChanged", inName);
    return true;
}

void MCBFileBrowser::SaveImpl(const std::string& inPath)
{
    EmitNamedSignal("SaveFile", inPath);
    RefreshData();
}

MCBFileTree::SaveAsPlan MCBFileBrowser::PlanSave(const std::string& inName) const
{
    return MCBFileTree::PlanSaveAs(mSaveFolder, inName, mFilter.mExtensions);
}

MCBItemInfo MCBFileBrowser::GetItemInfo(size_t inColumn, size_t inIndex) const
{
    MCBItemInfo info = MCBBrowserCore::GetItemInfo(inColumn, inIndex);
    if (const MCBTreeNode* node = GetNodeAt(inColumn, inIndex))
        info.mIsDeletable = MCBFileTree::IsDeletable(*node, inColumn, mSoundDesignerMode);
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
    question.mKind = 1;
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
    const size_t before = mUserFolders.size();
    if (!MCBFileTree::DeleteItem(inNode, mUserFolders, AbsoluteRootFolders()))
        return false;
    if (mUserFolders.size() != before && !mUserFoldersFile.empty())
        MCBFileTree::SaveUserFolders(mUserFoldersFile, mUserFolders);
    return true;
}

} // namespace Velmora::JuceVelmoraLib
