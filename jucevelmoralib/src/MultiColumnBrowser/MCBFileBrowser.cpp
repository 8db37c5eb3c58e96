#include "jucevelmoralib/src/MultiColumnBrowser/MCBFileBrowser.h"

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
        return false;
    if (added && !mUserFoldersFile.empty())
        MCBFileTree::SaveUserFolders(mUserFoldersFile, mUserFolders);
    RefreshData();
    return true;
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
