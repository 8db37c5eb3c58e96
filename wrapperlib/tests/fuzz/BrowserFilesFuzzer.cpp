// Feeds arbitrary bytes to the multi-column browser's user-editable files: the reshaping files, the
// random restriction, the item conversion file and the user-folders file. The rules read are applied
// to a small tree, which must come out without holes, numbered in order, with a name map that
// points at its own children and depths one below their parents.

#include "FuzzCheck.h"
#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBCustomisationFiles.h"
#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBFileTree.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Velmora::Fuzz::Check;

std::unique_ptr<MCBTreeNode> SmallTree()
{
    auto root = std::make_unique<MCBTreeNode>("", "", false);
    for (const char* folder : {"Pads", "Bass", "Keys - EP", "##ROOT"})
    {
        auto node = std::make_unique<MCBTreeNode>(folder, false);
        for (const char* leaf : {"Pad_Soft", "Pad", "Bass - Deep", "a", "Old"})
            node->AddChild(std::make_unique<MCBTreeNode>(leaf, true));
        root->AddChild(std::move(node));
    }
    root->AddChild(std::make_unique<MCBTreeNode>("Keys - EP 1", true));
    return root;
}

void CheckTree(const MCBTreeNode& inNode)
{
    uint64_t index = 0;
    for (const auto& child : inNode.GetChildren())
    {
        Check(child != nullptr);
        Check(child->mParent == &inNode);
        Check(child->mIndex && *child->mIndex == index++);
        Check(child->mDepth == inNode.mDepth + 1);
        CheckTree(*child);
    }
    for (const auto& [name, child] : inNode.mChildrenByName)
    {
        Check(child->mParent == &inNode);
        Check(name == child->mName);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    const std::string path = "fuzz.txt";

    for (const bool legacy : {false, true})
    {
        auto root = SmallTree();
        root->ApplyReorder(MCBFiles::ParseReorderLeaves(text, path, legacy));
        root->ApplyRegroupAndRename(MCBFiles::ParseRegroupAndRename(text, path));
        root->PruneChildren();
        CheckTree(*root);
    }

    auto root = SmallTree();
    const auto listed = MCBFiles::ParseUnlistedCategories(text);
    MCBTreeNode::RuleGroup unlisted;
    for (const auto& child : root->GetChildren())
        if (std::find(listed.begin(), listed.end(), child->GetName()) == listed.end())
            unlisted.mPairs.emplace_back(std::string(child->GetName()), listed.empty() ? "Other" : listed.front());
    root->ApplyReorder({unlisted});
    const std::string separator = text.substr(0, std::min<size_t>(text.size(), 3));
    root->ForEach([&](MCBTreeNode& inNode) { inNode.RegroupByNameSeparator(separator, *root); });
    root->PruneChildren();
    CheckTree(*root);

    const auto candidates =
        MCBFiles::RandomCandidates(*root, root->FindFirstLeaf(), MCBFiles::ParseRandomRestriction(text));
    Check(!candidates.empty());
    for (auto* candidate : candidates)
        Check(candidate == root.get() || candidate->mParent == root.get());

    MCBFiles::ItemConversion conversion;
    MCBFiles::ParseItemConversion(text, conversion);
    Check(conversion.mImageNameByKey.size() == conversion.mIconNameByKey.size());
    for (const auto& [key, image] : conversion.mImageNameByKey)
        Check(!key.empty());

    for (const auto& folder : MCBFileTree::ParseUserFolders(text))
        Check(folder.size() <= inSize);
    return 0;
}
