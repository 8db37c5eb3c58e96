#pragma once

// The multi-column browser of the files below a base folder and the user's own folders: rebuilt from
// the disk, user folders added and forgotten, items deleted only below those folders, and the plan
// of a save-as. Message thread only.

#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBFileTree.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserCore.h"

#include <list>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class MCBFileBrowser : public MCBBrowserCore
{
public:
    // The root folders are relative to the base folder; the user-folders file may be empty (none kept).
    void Configure(std::string inBaseFolder, std::vector<std::string> inRootFolders, MCBFileTree::Filter inFilter,
                   std::string inUserFoldersFile);

    // Adds a folder of the user's (kept in the user-folders file) and rebuilds; false (and the user
    // told) when it does not exist. A folder listed already changes nothing.
    bool AddUserPath(const std::string& inPath);
    // Forgets a user folder (the folder stays on disk), then rebuilds when asked to; false when it
    // cannot be resolved.
    bool RemoveUserPath(const std::string& inPath, bool inRefresh = true);
    // The stored "selected-item" changed: its item is shown and announced.
    void OnSelectedItemParameterChanged() override;
    // Announces the selected file as the one to write.
    void Save();
    // Asks for a name and announces the file of that name in the save folder; refused, with the
    // user told, without a save folder.
    void SaveAs();
    // The answer of the name popup: false keeps the popup open.
    bool OnSaveName(const std::string& inName);
    // What saving under that name into the user folder would do.
    MCBFileTree::SaveAsPlan PlanSave(const std::string& inName) const;

    MCBItemInfo GetItemInfo(size_t inColumn, size_t inIndex) const override;
    // A user folder itself only leaves the list (after its own question); nothing inside one is
    // offered; other items are asked about as files.
    void DeleteItemWithConfirmation(MCBTreeNode* inNode) override;
    const std::list<std::string>& GetUserFolders() const noexcept { return mUserFolders; }

    std::string mDefaultItem;
    std::string mUserFolderPath;
    // The root folders lie in the factory samples folder rather than the resources folder.
    bool mUsesSampleFolder = false;

protected:
    // The tree of the root folders and user folders, the user folders read again from their file.
    std::unique_ptr<MCBTreeNode> CreateDataTree() override;
    // "Factory" first, "User" last, folders before files, natural order.
    void OnTreeRebuilt() override;
    // The stored item, else the "default-item", else the first file.
    MCBTreeNode* GetDefaultItem() override;
    bool DeleteItem(MCBTreeNode& inNode) override;
    // "SaveFile" with the path, then the tree rebuilt from the disk and the default item selected.
    MCBTreeNode* SaveImpl(const std::string& inPath);

private:
    std::vector<std::string> AbsoluteRootFolders() const;
    // The user-folders file read again; a read that failed is remembered.
    void ReadUserFolders();
    // Before the list changes: after a failed read the file is read again, since a save of the list
    // that read left empty would write over the user's folders; false (logged) while it still fails.
    bool UserFoldersKnown();
    // The list written to the file; a file that held something else is set aside first.
    void SaveUserFolderList();

    std::string mBaseFolder;
    std::vector<std::string> mRootFolders;
    MCBFileTree::Filter mFilter;
    std::string mUserFoldersFile;
    std::list<std::string> mUserFolders;
    bool mUserFoldersUnread = false;
    bool mUserFoldersInvalid = false;
};

} // namespace Velmora::JuceVelmoraLib
