#pragma once

// The small text files that reshape a browser's tree after each rebuild and limit its random pick.
// They are user-editable, so their size, their lines and the depth of the paths they name are
// bounded. Message thread only.

#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBTreeNode.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora::JuceVelmoraLib::MCBFiles {

// Node paths deeper than this are refused: the tree they would build is walked recursively.
inline constexpr size_t kMaxPathDepth = 64;

// Calls the function for every line (up to a line feed, which is not part of it). A file that
// cannot be opened gives no line and a warning.
bool ReadFileLines(const std::string& inPath, const std::function<void(std::string_view)>& inLine);
void ReadTextLines(std::string_view inText, const std::function<void(std::string_view)>& inLine);

// Each reads a text as the file at the path would be read (the path names the file in messages).
MCBTreeNode::Rules ParseReorderLeaves(std::string_view inText, const std::string& inPath, bool inLegacyActivated);
std::vector<std::string> ParseUnlistedCategories(std::string_view inText);
MCBTreeNode::Rules ParseRegroupAndRename(std::string_view inText, const std::string& inPath);
std::vector<std::vector<std::string>> ParseRandomRestriction(std::string_view inText);

// The same from the files themselves; a missing file gives nothing.
MCBTreeNode::Rules ReadReorderLeavesFile(const std::string& inPath, bool inLegacyActivated);
// Nothing when the file could not be read: an empty list would send every category away.
std::optional<std::vector<std::string>> ReadReorderUnlistedCategoriesFile(const std::string& inPath);
MCBTreeNode::Rules ReadRegroupAndRenameFile(const std::string& inPath);
std::vector<std::vector<std::string>> ReadRandomRestrictionFile(const std::string& inPath);

// The browser items' conversion file: per lower-case key, the image base name and the icon name.
struct ItemConversion
{
    std::unordered_map<std::string, std::string> mImageNameByKey;
    std::unordered_map<std::string, std::string> mIconNameByKey;
};
void ParseItemConversion(std::string_view inText, ItemConversion& ioConversion);
// A missing file is skipped without a message.
void ReadItemConversionFile(const std::string& inPath, ItemConversion& ioConversion);

// What a browser declares for reshaping; the file names are relative to the resources folder.
struct Customisation
{
    std::string mResourcesFolder; // with or without a trailing "/"
    std::string mMergeSimilarNodeDelimiter;
    std::string mReorderFile;
    std::string mReorderUnlistedContent;
    std::string mUnlistedContentCategory;
    std::string mRegroupAndRenameFile;
    bool mIsLegacyActivated = false;
};

std::string ResourcePath(const std::string& inResourcesFolder, const std::string& inName);

// Grouping by name, reorder, unlisted categories, then regroup and rename, each only when declared.
void ApplyCustomisation(MCBTreeNode& ioRoot, const Customisation& inCustomisation);

// The subtrees a random pick draws from: the groups of the restriction lines holding the first-level
// category of the selection (a category on two lines counts twice), else the root alone.
std::vector<MCBTreeNode*> RandomCandidates(MCBTreeNode& inRoot, const MCBTreeNode* inSelected,
                                           const std::vector<std::vector<std::string>>& inRestriction);

} // namespace Velmora::JuceVelmoraLib::MCBFiles
