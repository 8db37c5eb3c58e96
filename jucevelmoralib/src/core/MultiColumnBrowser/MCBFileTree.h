#pragma once

// What the file-system browser does with the disk: its node kind, the scan of its root and user
// folders, the sort, the user-folders file, deleting and the save path. Message thread only.

#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBTreeNode.h"

#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class MCBFileBrowserTreeNode : public MCBTreeNode
{
public:
    using MCBTreeNode::MCBTreeNode;

    // The file name without its folders and extension.
    std::string GetDisplayName() const override;
    // Joined with "/"; a relocated node's segment is its whole path.
    std::string GetPath(bool inParentOnly = false) const override;

    bool mIsUserFolder = false;
};

namespace MCBFileTree {

// Which entries a scan keeps.
struct Filter
{
    std::vector<std::string> mExtensions; // with their dots; empty: everything
    std::vector<std::string> mIgnoredFolders;
    bool mIgnoreAllFolders = false;
};

// The accepted extensions from the "extensions" and "wildcards" attributes (absent: nullopt).
// Both present throws; only wildcards logs the legacy warning naming the widget.
std::vector<std::string> ReadExtensions(const std::optional<std::string>& inExtensions,
                                        const std::optional<std::string>& inWildcards, std::string_view inWidgetName);
Filter MakeFilter(std::vector<std::string> inExtensions, const std::string& inIgnoreFolder);

bool HasAcceptedExtension(std::string_view inFileName, const std::vector<std::string>& inExtensions);

// The root folders scanned under the base folder, in order.
std::vector<std::string> RootFolders(const std::string& inRootFolder, bool inUsesFactoryUserPath,
                                     bool inUsesSampleFolder);

// The folder a save-as writes into, below the user root folder (its parents are the caller's to make).
std::string UserFolderPath(const std::string& inBaseFolder, const std::string& inRootFolder, bool inUsesSampleFolder);

// Builds the tree of the root folders and user folders; null (and logged) when the base folder is
// missing and there is no user folder.
std::unique_ptr<MCBFileBrowserTreeNode> BuildTree(const std::string& inBaseFolder,
                                                  const std::vector<std::string>& inRootFolders,
                                                  const std::list<std::string>& inUserFolders, const Filter& inFilter);

// "Factory" first, "User" last, folders before files, then natural order; renumbers every level.
void SortTree(MCBTreeNode& ioRoot);

// The user-folders file: JSON {"user-folders": [paths]}. Anything unreadable gives no folder;
// outInvalid, when given, tells a text that says something else (malformed, another shape) from an
// empty one: it may hold what the user meant, so it is not to be written over.
std::list<std::string> ParseUserFolders(std::string_view inText, bool* outInvalid = nullptr);
// outFailed, when given, tells a read that failed (the file may hold folders nobody saw) from a file
// that is missing, empty or malformed, which holds none; outInvalid as for ParseUserFolders.
std::list<std::string> ReadUserFolders(const std::string& inPath, bool* outFailed = nullptr,
                                       bool* outInvalid = nullptr);
bool SaveUserFolders(const std::string& inPath, const std::list<std::string>& inFolders);
// Moves an invalid user-folders file to the first free "<file>.invalid" before a new list replaces
// it; false (logged) when it is still there.
bool SetInvalidUserFoldersAside(const std::string& inPath);
// The file of that name in the per-user folder (the resources may be read-only); "" without a name
// or one that is not a single plain file name.
std::string UserFoldersFilePath(const std::string& inName);

// The canonical form of a folder that exists; nullopt otherwise.
std::optional<std::string> CanonicalFolder(const std::string& inPath);
// Appends the canonical folder unless listed already; false when it cannot be resolved.
bool AddUserFolder(std::list<std::string>& ioFolders, const std::string& inPath, bool& outAdded);
// Removes the first entry equal to the canonical path; false when it cannot be resolved.
bool RemoveUserFolder(std::list<std::string>& ioFolders, const std::string& inPath);
bool ContainsFolder(const std::list<std::string>& inFolders, const std::string& inPath);

// Removes a file, a link or an empty folder, only below one of the allowed folders (compared
// canonically, the entry's own link not followed). False and logged otherwise.
bool DeleteEntry(const std::string& inPath, const std::vector<std::string>& inAllowedFolders);

// What deleting an item does once confirmed: a user folder itself (first column) only leaves the
// list, the folder stays on disk; anything else is removed from the disk below the root folders
// or user folders. True when something was removed.
bool DeleteItem(const MCBTreeNode& inNode, std::list<std::string>& ioUserFolders,
                const std::vector<std::string>& inRootFolders);

// The node at a path taken earlier: a confirmation keeps the path, not the node, since any rebuild
// before the answer frees the node. Null when the item is gone.
MCBTreeNode* FindAgain(MCBTreeNode& inRoot, const std::string& inPath);

// The file a save-as writes: the user folder joined with the name and the first extension.
std::string SaveAsPath(const std::string& inUserFolder, const std::string& inName,
                       const std::vector<std::string>& inExtensions);
// Whether a typed name may be saved: the shared name check and a single path element.
bool IsAcceptedSaveName(const std::string& inName);
std::string ReplacePrompt(const std::string& inName);

// What a save-as does with a typed name.
struct SaveAsPlan
{
    enum class Action
    {
        RefuseNoUserFolder, // nowhere to write: the user is told, nothing is announced
        RefuseName,         // the popup stays open
        AskReplace,         // the file exists: confirm first
        Save,
    };
    Action mAction = Action::RefuseName;
    std::string mPath;
    std::string mPrompt;
};
SaveAsPlan PlanSaveAs(const std::string& inUserFolder, const std::string& inName,
                      const std::vector<std::string>& inExtensions);

// Whether the item may offer deletion: a user folder only itself (in the first column), nothing
// inside it; other items when they are the user's or in sound-designer mode.
bool IsDeletable(const MCBTreeNode& inNode, size_t inColumn, bool inSoundDesignerMode);

// The item selected after a rebuild, from the bound "selected-item" text or "selected-item-name"
// text (nullopt when unbound), the "default-item" and "dummy-item" attributes. Never the root:
// without anything to look for it is the first leaf. outFallback tells that nothing matched.
MCBTreeNode* FindDefaultItem(MCBTreeNode& inRoot, const std::optional<std::string>& inSelectedItem,
                             const std::optional<std::string>& inSelectedItemName, const std::string& inBaseFolder,
                             const std::string& inDefaultItem, const std::string& inDummyItem, bool& outFallback);

// The file name without folders and extension ("." and ".." stay).
std::string Stem(std::string_view inPath);
bool SamePath(const std::string& inA, const std::string& inB);

} // namespace MCBFileTree

} // namespace Velmora::JuceVelmoraLib
