#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBFileTree.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/PathRules.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Json/JsonFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/MultiColumnBrowser/MCBFileTree.cpp"

namespace fs = std::filesystem;

namespace Velmora::JuceVelmoraLib {

std::string MCBFileBrowserTreeNode::GetDisplayName() const
{
    std::string_view name = mName;
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

std::string MCBFileBrowserTreeNode::GetPath(bool inParentOnly) const
{
    const std::string own = inParentOnly ? std::string() : mPathSegment;
    if (!mIsRelocated && mParent != nullptr)
        return mParent->GetPath(false) + "/" + own;
    return own;
}

namespace MCBFileTree {

namespace {

constexpr std::string_view kFileCategory = "filesystem";

std::string JoinPath(const std::string& inLeft, const std::string& inRight)
{
    if (inLeft.empty() || inLeft.back() == '/' || (!inRight.empty() && inRight.front() == '/'))
        return inLeft + inRight;
    return inLeft + "/" + inRight;
}

std::vector<MCBFileBrowserTreeNode*> ScanFolder(MCBFileBrowserTreeNode& ioParent, const std::string& inFolder,
                                                bool inWholePath, uint64_t inFirstIndex, const Filter& inFilter)
{
    std::vector<MCBFileBrowserTreeNode*> folders;
    std::error_code error;
    fs::directory_iterator it(inFolder, error);
    uint64_t kept = 0;
    for (; !error && it != fs::directory_iterator(); it.increment(error))
    {
        const fs::path& entry = it->path();
        const std::string name = entry.filename().string();
        // The listing's own entry type saves a status call per file.
        std::error_code statusError;
        const bool isLink = it->is_symlink(statusError);
        const bool isFolder = it->is_directory(statusError);
        const bool folderAccepted = isFolder && !name.starts_with('.') &&
                                    std::find(inFilter.mIgnoredFolders.begin(), inFilter.mIgnoredFolders.end(), name) ==
                                        inFilter.mIgnoredFolders.end() &&
                                    (!inFilter.mIgnoreAllFolders || ioParent.mParent == nullptr);
        const bool keep =
            (inFilter.mExtensions.empty() || folderAccepted || HasAcceptedExtension(name, inFilter.mExtensions)) &&
            !isLink && (isFolder || !DropWriteTemporary(entry.string()));
        if (!keep)
            continue;
        auto node = std::make_unique<MCBFileBrowserTreeNode>(name, inWholePath ? entry.string() : name, !isFolder);
        node->mIsRelocated = inWholePath;
        node->mIsUserFolder = ioParent.mIsUserFolder;
        node->mIsFactory = ioParent.mIsFactory;
        node->mIndex = inFirstIndex + kept++;
        if (isFolder)
            folders.push_back(node.get());
        ioParent.AddChild(std::move(node));
    }
    // The file browser's messages name the operation and the line directly after their text.
    if (error)
        VLOG(kFileCategory, CLog::kError, "Folder ", QuotedPath(inFolder),
             " couldn't be read from the disk. Cannot create data tree", "ScanFolder", __LINE__);
    return folders;
}

int Rank(const std::string& inDisplayName)
{
    if (inDisplayName == "Factory")
        return 0;
    return inDisplayName == "User" ? 2 : 1;
}

std::string WithoutTrailingSeparators(std::string inPath)
{
    while (inPath.size() > 1 && inPath.back() == '/')
        inPath.pop_back();
    return inPath;
}

bool IsBelow(const fs::path& inPath, const fs::path& inFolder)
{
    auto folder = inFolder.begin();
    auto path = inPath.begin();
    for (; folder != inFolder.end(); ++folder, ++path)
    {
        if (folder->empty())
            continue; // a trailing separator
        if (path == inPath.end() || *path != *folder)
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> ReadExtensions(const std::optional<std::string>& inExtensions,
                                        const std::optional<std::string>& inWildcards, std::string_view inWidgetName)
{
    if (inExtensions && inWildcards)
        VELMORA_THROW_FILE("[MCBFileBrowser] cannot use both attributes 'wildcards' and 'extensions' together, prefer "
                           "using attribute extensions");
    if (inExtensions && !inExtensions->empty())
        return SplitString(*inExtensions, ";", SplitMode::AnyCharacter);
    VLOG("gui", CLog::kWarning, inWidgetName,
         " MCBFileBrowser uses legacy attribute \"wildcards\", should be ported to \"extensions\" and format should "
         "be adapted.");
    std::vector<std::string> extensions;
    if (inWildcards)
        for (const auto& piece : SplitString(*inWildcards, ";", SplitMode::AnyCharacter))
            if (piece.front() == '*')
                extensions.push_back(piece.substr(1));
    return extensions;
}

Filter MakeFilter(std::vector<std::string> inExtensions, const std::string& inIgnoreFolder)
{
    Filter filter;
    filter.mExtensions = std::move(inExtensions);
    filter.mIgnoredFolders = SplitString(inIgnoreFolder, ";", SplitMode::AnyCharacter);
    filter.mIgnoreAllFolders = !filter.mIgnoredFolders.empty() && filter.mIgnoredFolders.front() == "all";
    return filter;
}

bool HasAcceptedExtension(std::string_view inFileName, const std::vector<std::string>& inExtensions)
{
    const auto dot = inFileName.rfind('.');
    const std::string extension =
        ToUpperCopy(dot == std::string_view::npos ? std::string_view() : inFileName.substr(dot));
    return std::any_of(inExtensions.begin(), inExtensions.end(),
                       [&](const std::string& inAccepted) { return ToUpperCopy(inAccepted) == extension; });
}

std::vector<std::string> RootFolders(const std::string& inRootFolder, bool inUsesFactoryUserPath,
                                     bool inUsesSampleFolder)
{
    if (!inUsesFactoryUserPath)
        return {inRootFolder};
    std::vector<std::string> folders;
    for (const char* kind : {"Factory", "User"})
        folders.push_back(inUsesSampleFolder ? std::string(kind) + "/" + inRootFolder : inRootFolder + "/" + kind);
    return folders;
}

std::string UserFolderPath(const std::string& inBaseFolder, const std::string& inRootFolder, bool inUsesSampleFolder)
{
    if (inUsesSampleFolder)
        return JoinPath(JoinPath(inBaseFolder, "User"), inRootFolder + "/User");
    return JoinPath(JoinPath(inBaseFolder, inRootFolder + "/User"), "User");
}

std::unique_ptr<MCBFileBrowserTreeNode> BuildTree(const std::string& inBaseFolder,
                                                  const std::vector<std::string>& inRootFolders,
                                                  const std::list<std::string>& inUserFolders, const Filter& inFilter)
{
    std::error_code error;
    if (!fs::exists(inBaseFolder, error) && inUserFolders.empty())
    {
        VLOG(kFileCategory, CLog::kError, "Root folder ", QuotedPath(inBaseFolder),
             "not found on disk. Cannot create data tree", "CreateDataTree", __LINE__);
        return nullptr;
    }
    auto root = std::make_unique<MCBFileBrowserTreeNode>(inBaseFolder, inBaseFolder, false);
    root->mIsRelocated = true;
    root->mDepth = MCBTreeNode::kRootDepth;
    std::vector<MCBFileBrowserTreeNode*> level;
    // Without a base folder the root folders would be relative to the host's working folder.
    for (const auto& entry : inBaseFolder.empty() ? std::vector<std::string>{} : inRootFolders)
    {
        const std::string folder = JoinPath(inBaseFolder, entry);
        if (!fs::is_directory(folder, error))
        {
            VLOG(kFileCategory, CLog::kError, "Folder ", folder, " not found on disk. Cannot create data tree",
                 "CreateDataTree", __LINE__);
            continue;
        }
        const auto found = ScanFolder(*root, folder, true, root->GetNumChildren(), inFilter);
        level.insert(level.end(), found.begin(), found.end());
    }
    for (const auto& folder : inUserFolders)
    {
        if (!fs::is_directory(folder, error))
        {
            VLOG(kFileCategory, CLog::kWarning, "Folder ", QuotedPath(folder),
                 " not found on disk. Did not add it to the data-tree.", "CreateDataTree", __LINE__);
            continue;
        }
        auto node = std::make_unique<MCBFileBrowserTreeNode>(folder, folder, false);
        node->mIsRelocated = true;
        node->mIsUserFolder = true;
        level.push_back(node.get());
        root->AddChild(std::move(node));
    }
    // Every first-level entry, file or folder, is factory content by its place; deeper ones inherit.
    for (auto& node : root->mChildren)
        node->mIsFactory = node->GetPath(false).find("/Factory/") != std::string::npos;
    while (!level.empty())
    {
        std::vector<MCBFileBrowserTreeNode*> next;
        for (auto* node : level)
        {
            const auto found = ScanFolder(*node, node->GetPath(false), false, 0, inFilter);
            next.insert(next.end(), found.begin(), found.end());
        }
        level = std::move(next);
    }
    return root;
}

void SortTree(MCBTreeNode& ioRoot)
{
    // The display names are made once per node, not once per comparison.
    struct Entry
    {
        int mRank;
        bool mIsLeaf;
        std::string mName;
        std::unique_ptr<MCBTreeNode> mNode;
    };
    std::vector<Entry> entries;
    entries.reserve(ioRoot.mChildren.size());
    for (auto& child : ioRoot.mChildren)
        if (child)
        {
            std::string name = child->GetDisplayName();
            const int rank = Rank(name);
            const bool leaf = child->IsLeaf();
            entries.push_back({rank, leaf, std::move(name), std::move(child)});
        }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& inA, const Entry& inB)
                     {
                         if (inA.mRank != inB.mRank)
                             return inA.mRank < inB.mRank;
                         if (inA.mIsLeaf != inB.mIsLeaf)
                             return !inA.mIsLeaf;
                         return StringNaturalLess(inA.mName, inB.mName);
                     });
    ioRoot.mChildren.clear();
    uint64_t index = 0;
    for (auto& entry : entries)
    {
        entry.mNode->mIndex = index++;
        SortTree(*entry.mNode);
        ioRoot.mChildren.push_back(std::move(entry.mNode));
    }
}

std::list<std::string> ParseUserFolders(std::string_view inText, bool* outInvalid)
{
    if (outInvalid != nullptr)
        *outInvalid = false;
    std::list<std::string> folders;
    // A blank file holds nothing to keep.
    if (inText.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return folders;
    bool invalid = false;
    try
    {
        const auto json = ParseJsonText(inText);
        const auto found = json.is_object() ? json.find("user-folders") : json.end();
        invalid = !json.is_object() || (found != json.end() && !found->is_array());
        if (!invalid && found != json.end())
            for (const auto& element : *found)
                if (element.is_string())
                    folders.push_back(element.get<std::string>());
    }
    catch (const std::exception&)
    {
        folders.clear();
        invalid = true;
    }
    if (outInvalid != nullptr)
        *outInvalid = invalid;
    return folders;
}

std::list<std::string> ReadUserFolders(const std::string& inPath, bool* outFailed, bool* outInvalid)
{
    if (outFailed != nullptr)
        *outFailed = false;
    if (outInvalid != nullptr)
        *outInvalid = false;
    if (inPath.empty() || IsClearlyAbsent(inPath))
        return {};
    std::string text;
    switch (ReadWholeFile(inPath, text))
    {
    case FileReadResult::kRead:
        return ParseUserFolders(text, outInvalid);
    case FileReadResult::kNotAFile:
        return {};
    case FileReadResult::kFailed:
        break;
    }
    if (outFailed != nullptr)
        *outFailed = true;
    return {};
}

bool SaveUserFolders(const std::string& inPath, const std::list<std::string>& inFolders)
{
    bool saved = false;
    if (!inPath.empty())
    {
        std::error_code error;
        fs::create_directories(fs::path(inPath).parent_path(), error);
        nlohmann::json json = nlohmann::json::object();
        json["user-folders"] = nlohmann::json::array();
        for (const auto& folder : inFolders)
            json["user-folders"].push_back(folder);
        try
        {
            saved =
                WriteFileThroughTemporary(inPath, json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
        }
        catch (const std::exception&)
        {
            saved = false;
        }
    }
    if (!saved)
        VLOG("gui", CLog::kError, "Could not open user folder list JSON file ", inPath, " for saving");
    return saved;
}

bool SetInvalidUserFoldersAside(const std::string& inPath)
{
    std::error_code error;
    const std::string aside = SetFileAside(inPath, inPath + ".invalid", error);
    if (error)
    {
        VLOG("gui", CLog::kError, "Not saved: the invalid file ", inPath,
             " could not be moved aside: ", error.message());
        return false;
    }
    if (!aside.empty())
        VLOG("gui", CLog::kWarning, "The invalid file ", inPath, " is kept as ", aside);
    return true;
}

std::string UserFoldersFilePath(const std::string& inName)
{
    if (inName.empty())
        return {};
    const fs::path name(inName);
    if (name.is_absolute() ||
        std::any_of(name.begin(), name.end(), [](const fs::path& inPart) { return inPart == ".." || inPart == "."; }))
        return {};
    const std::string folder = Resources::GetInstance().GetUserDataFolder();
    return folder.empty() ? std::string() : JoinPath(folder, inName);
}

std::optional<std::string> CanonicalFolder(const std::string& inPath)
{
    std::error_code error;
    const fs::path canonical = fs::canonical(inPath, error);
    if (error || !fs::is_directory(canonical, error))
        return std::nullopt;
    return canonical.string();
}

bool SamePath(const std::string& inA, const std::string& inB)
{
    return fs::path(WithoutTrailingSeparators(inA)).lexically_normal() ==
           fs::path(WithoutTrailingSeparators(inB)).lexically_normal();
}

bool ContainsFolder(const std::list<std::string>& inFolders, const std::string& inPath)
{
    return std::any_of(inFolders.begin(), inFolders.end(),
                       [&](const std::string& inFolder) { return SamePath(inFolder, inPath); });
}

bool AddUserFolder(std::list<std::string>& ioFolders, const std::string& inPath, bool& outAdded)
{
    outAdded = false;
    const auto canonical = CanonicalFolder(inPath);
    if (!canonical)
        return false;
    if (!ContainsFolder(ioFolders, *canonical))
    {
        ioFolders.push_back(*canonical);
        outAdded = true;
    }
    return true;
}

bool RemoveUserFolder(std::list<std::string>& ioFolders, const std::string& inPath)
{
    const auto canonical = CanonicalFolder(inPath);
    if (!canonical)
        return false;
    const auto found = std::find_if(ioFolders.begin(), ioFolders.end(),
                                    [&](const std::string& inFolder) { return SamePath(inFolder, *canonical); });
    if (found != ioFolders.end())
        ioFolders.erase(found);
    return true;
}

bool DeleteEntry(const std::string& inPath, const std::vector<std::string>& inAllowedFolders)
{
    const fs::path path(WithoutTrailingSeparators(inPath));
    const fs::path name = path.filename();
    std::error_code error;
    // The entry's own link is not followed: its folder is made canonical, the name kept.
    const fs::path folder = fs::canonical(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error);
    bool allowed = false;
    if (!error && !name.empty() && name != "." && name != "..")
        for (const auto& root : inAllowedFolders)
        {
            std::error_code rootError;
            const fs::path canonicalRoot = fs::canonical(root, rootError);
            if (!rootError && IsBelow(folder, canonicalRoot))
                allowed = true;
        }
    if (!allowed)
    {
        VLOG("MCBFileBrowser", CLog::kError, "Failed to remove file", inPath,
             "Error code:", "the entry lies outside the browser's folders");
        return false;
    }
    error.clear();
    if (fs::remove(folder / name, error))
        return true;
    if (!error)
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    VLOG("MCBFileBrowser", CLog::kError, "Failed to remove file", inPath, "Error code:", error.message());
    return false;
}

bool DeleteItem(const MCBTreeNode& inNode, std::list<std::string>& ioUserFolders,
                const std::vector<std::string>& inRootFolders)
{
    const std::string path = inNode.GetPath(false);
    if (inNode.mDepth == 0 && !inNode.IsLeaf() && ContainsFolder(ioUserFolders, path))
    {
        if (!RemoveUserFolder(ioUserFolders, path))
            VLOG(kFileCategory, CLog::kError, "Tried to delete unsupported user path to MCB. Error path is : ", path);
        return true;
    }
    std::vector<std::string> allowed = inRootFolders;
    allowed.insert(allowed.end(), ioUserFolders.begin(), ioUserFolders.end());
    return DeleteEntry(path, allowed);
}

MCBTreeNode* FindAgain(MCBTreeNode& inRoot, const std::string& inPath)
{
    return inRoot.FindFirstBelow([&](const MCBTreeNode& inNode) { return SamePath(inNode.GetPath(false), inPath); });
}

std::string SaveAsPath(const std::string& inUserFolder, const std::string& inName,
                       const std::vector<std::string>& inExtensions)
{
    return JoinPath(inUserFolder, inName + (inExtensions.empty() ? std::string() : inExtensions.front()));
}

bool IsAcceptedSaveName(const std::string& inName)
{
    constexpr size_t kMaxSaveNameLength = 32;
    return inName.size() <= kMaxSaveNameLength &&
           inName.find_first_not_of(kAllowedFileNameCharacters) == std::string::npos &&
           GetNameValidity(inName) == kNameValid && IsSafePathElement(inName);
}

std::string ReplacePrompt(const std::string& inName)
{
    return "File '" + inName + "' already exists. Do you want to replace it?";
}

SaveAsPlan PlanSaveAs(const std::string& inUserFolder, const std::string& inName,
                      const std::vector<std::string>& inExtensions)
{
    SaveAsPlan plan;
    if (inUserFolder.empty())
    {
        // Without it the path would be relative: written wherever the host's working folder is.
        VLOG("init", CLog::kDebug, "User folder is none. Can't save file.");
        plan.mAction = SaveAsPlan::Action::RefuseNoUserFolder;
        return plan;
    }
    if (!IsAcceptedSaveName(inName))
        return plan;
    plan.mPath = SaveAsPath(inUserFolder, inName, inExtensions);
    std::error_code error;
    const auto status = fs::status(plan.mPath, error);
    if (status.type() != fs::file_type::not_found && !(error && status.type() == fs::file_type::none))
    {
        plan.mAction = SaveAsPlan::Action::AskReplace;
        plan.mPrompt = ReplacePrompt(inName);
        return plan;
    }
    plan.mAction = SaveAsPlan::Action::Save;
    return plan;
}

bool IsDeletable(const MCBTreeNode& inNode, size_t inColumn, bool inSoundDesignerMode)
{
    if (const auto* file = dynamic_cast<const MCBFileBrowserTreeNode*>(&inNode); file != nullptr && file->mIsUserFolder)
        return inColumn == 0;
    return inSoundDesignerMode || !inNode.mIsFactory;
}

MCBTreeNode* FindDefaultItem(MCBTreeNode& inRoot, const std::optional<std::string>& inSelectedItem,
                             const std::optional<std::string>& inSelectedItemName, const std::string& inBaseFolder,
                             const std::string& inDefaultItem, const std::string& inDummyItem, bool& outFallback)
{
    outFallback = false;
    const std::string defaultPath = inDefaultItem.empty() ? std::string() : JoinPath(inBaseFolder, inDefaultItem);
    std::string wanted;
    if (inSelectedItem)
    {
        if (!inSelectedItem->empty())
            wanted = *inSelectedItem;
        else if (!inDummyItem.empty())
            return inRoot.FindFirstBelow([](const MCBTreeNode& inNode) { return inNode.mIsDummy; });
        else
            wanted = defaultPath;
    }
    else if (inSelectedItemName)
    {
        if (auto* named =
                inRoot.FindFirstBelow([&](const MCBTreeNode& inNode)
                                      { return inNode.IsLeaf() && inNode.GetDisplayName() == *inSelectedItemName; }))
            return named;
        return inRoot.FindFirstLeaf();
    }
    else
        wanted = defaultPath; // "default-item" looked up as a path, never the root itself
    if (!wanted.empty())
        if (auto* found = FindAgain(inRoot, wanted))
            return found;
    outFallback = true;
    return inRoot.FindFirstLeaf();
}

std::string Stem(std::string_view inPath)
{
    return PathRules::Stem(inPath);
}

} // namespace MCBFileTree

} // namespace Velmora::JuceVelmoraLib
