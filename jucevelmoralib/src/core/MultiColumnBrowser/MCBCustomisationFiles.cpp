#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBCustomisationFiles.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace Velmora::JuceVelmoraLib::MCBFiles {

namespace {

void LogIllFormed(const std::string& inPath, std::string_view inLine)
{
    VLOG("gui", CLog::kWarning, "File ", inPath, " has an ill-formed line: ", inLine);
}

bool TooDeep(std::string_view inPath)
{
    return SplitStringView(inPath, "/", SplitMode::AnyCharacter).size() > kMaxPathDepth;
}

// Groups keyed by node path, in the order their path is first met.
class GroupCollector
{
public:
    void Add(const std::string& inNodePath, std::string inFirst, std::string inSecond)
    {
        auto [found, added] = mPositions.try_emplace(inNodePath, mRules.size());
        if (added)
            mRules.push_back({inNodePath, {}});
        mRules[found->second].mPairs.emplace_back(std::move(inFirst), std::move(inSecond));
    }
    MCBTreeNode::Rules Take() { return std::move(mRules); }

private:
    MCBTreeNode::Rules mRules;
    std::unordered_map<std::string, size_t> mPositions;
};

std::string ReadWholeFile(const std::string& inPath, bool& outOk)
{
    outOk = false;
    std::ifstream file(inPath, std::ios::binary);
    if (!file)
    {
        VLOG("gui", CLog::kWarning, "Unable to open file: ", inPath);
        return {};
    }
    file.seekg(0, std::ios::end);
    const auto size = file.tellg();
    if (size < 0)
    {
        VLOG("gui", CLog::kWarning, "Unable to open file: ", inPath);
        return {};
    }
    file.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    file.read(text.data(), size);
    outOk = static_cast<bool>(file) || file.eof();
    return text;
}

} // namespace

void ReadTextLines(std::string_view inText, const std::function<void(std::string_view)>& inLine)
{
    size_t start = 0;
    while (start < inText.size())
    {
        const size_t end = std::min(inText.find('\n', start), inText.size());
        inLine(inText.substr(start, end - start));
        start = end + 1;
    }
}

bool ReadFileLines(const std::string& inPath, const std::function<void(std::string_view)>& inLine)
{
    bool ok = false;
    const std::string text = ReadWholeFile(inPath, ok);
    if (!ok)
        return false;
    ReadTextLines(text, inLine);
    return true;
}

MCBTreeNode::Rules ParseReorderLeaves(std::string_view inText, const std::string& inPath, bool inLegacyActivated)
{
    GroupCollector groups;
    ReadTextLines(inText,
                  [&](std::string_view inLine)
                  {
                      auto fields = SplitString(inLine, ";", SplitMode::AnyCharacter);
                      if (fields.size() < 3 || TooDeep(fields[0]) || TooDeep(fields[1]) || TooDeep(fields[2]))
                      {
                          LogIllFormed(inPath, inLine);
                          return;
                      }
                      if (inLegacyActivated && fields[2] == MCBTreeNode::kLegacyDestination)
                          return;
                      groups.Add(fields[1], std::move(fields[0]), std::move(fields[2]));
                  });
    return groups.Take();
}

std::vector<std::string> ParseUnlistedCategories(std::string_view inText)
{
    std::vector<std::string> names;
    ReadTextLines(inText, [&](std::string_view inLine) { names.emplace_back(inLine); });
    return names;
}

MCBTreeNode::Rules ParseRegroupAndRename(std::string_view inText, const std::string& inPath)
{
    GroupCollector groups;
    ReadTextLines(inText,
                  [&](std::string_view inLine)
                  {
                      auto fields = SplitString(inLine, ";", SplitMode::AnyCharacter);
                      if (fields.size() != 3 || TooDeep(fields[0]) || TooDeep(fields[1]))
                      {
                          LogIllFormed(inPath, inLine);
                          return;
                      }
                      groups.Add(fields[0], std::move(fields[1]), std::move(fields[2]));
                  });
    return groups.Take();
}

std::vector<std::vector<std::string>> ParseRandomRestriction(std::string_view inText)
{
    std::vector<std::vector<std::string>> lines;
    ReadTextLines(inText,
                  [&](std::string_view inLine) { lines.push_back(SplitString(inLine, ";", SplitMode::AnyCharacter)); });
    return lines;
}

namespace {

template <class Parse>
auto ReadAndParse(const std::string& inPath, Parse inParse) -> decltype(inParse(std::string_view{}))
{
    bool ok = false;
    const std::string text = ReadWholeFile(inPath, ok);
    if (!ok)
        return {};
    return inParse(text);
}

} // namespace

MCBTreeNode::Rules ReadReorderLeavesFile(const std::string& inPath, bool inLegacyActivated)
{
    return ReadAndParse(inPath,
                        [&](std::string_view inText) { return ParseReorderLeaves(inText, inPath, inLegacyActivated); });
}

std::optional<std::vector<std::string>> ReadReorderUnlistedCategoriesFile(const std::string& inPath)
{
    bool ok = false;
    const std::string text = ReadWholeFile(inPath, ok);
    if (!ok)
        return std::nullopt;
    return ParseUnlistedCategories(text);
}

MCBTreeNode::Rules ReadRegroupAndRenameFile(const std::string& inPath)
{
    return ReadAndParse(inPath, [&](std::string_view inText) { return ParseRegroupAndRename(inText, inPath); });
}

std::vector<std::vector<std::string>> ReadRandomRestrictionFile(const std::string& inPath)
{
    return ReadAndParse(inPath, [&](std::string_view inText) { return ParseRandomRestriction(inText); });
}

void ParseItemConversion(std::string_view inText, ItemConversion& ioConversion)
{
    ReadTextLines(inText,
                  [&](std::string_view inLine)
                  {
                      // Empty fields count, but a trailing ';' adds none.
                      if (inLine.ends_with(';'))
                          inLine.remove_suffix(1);
                      if (inLine.empty() || inLine.front() == ';') // no field, or an empty key
                          return;
                      const auto fields = SplitString(inLine, ";", SplitMode::WholeSeparator);
                      if (fields.size() < 3)
                          return;
                      ioConversion.mImageNameByKey.try_emplace(fields[0], fields[1]);
                      ioConversion.mIconNameByKey.try_emplace(fields[0], fields[2]);
                  });
}

void ReadItemConversionFile(const std::string& inPath, ItemConversion& ioConversion)
{
    std::error_code error;
    if (!std::filesystem::exists(inPath, error))
        return;
    bool ok = false;
    const std::string text = ReadWholeFile(inPath, ok);
    if (!ok)
    {
        VLOG("GUI", CLog::kError, "The item conversion file is not valid ", inPath);
        return;
    }
    ParseItemConversion(text, ioConversion);
}

std::string ResourcePath(const std::string& inResourcesFolder, const std::string& inName)
{
    if (!inResourcesFolder.empty() && inResourcesFolder.back() == '/')
        return inResourcesFolder + inName;
    return inResourcesFolder + "/" + inName;
}

void ApplyCustomisation(MCBTreeNode& ioRoot, const Customisation& inCustomisation)
{
    if (!inCustomisation.mMergeSimilarNodeDelimiter.empty())
        ioRoot.ForEach([&](MCBTreeNode& inNode)
                       { inNode.RegroupByNameSeparator(inCustomisation.mMergeSimilarNodeDelimiter, ioRoot); });
    if (!inCustomisation.mReorderFile.empty())
        ioRoot.ApplyReorder(
            ReadReorderLeavesFile(ResourcePath(inCustomisation.mResourcesFolder, inCustomisation.mReorderFile),
                                  inCustomisation.mIsLegacyActivated));
    if (!inCustomisation.mReorderUnlistedContent.empty())
    {
        // A file that could not be read lists nothing and moves nothing.
        if (const auto listed = ReadReorderUnlistedCategoriesFile(
                ResourcePath(inCustomisation.mResourcesFolder, inCustomisation.mReorderUnlistedContent)))
        {
            MCBTreeNode::RuleGroup group;
            for (const auto& child : ioRoot.GetChildren())
                if (child && std::find(listed->begin(), listed->end(), child->GetName()) == listed->end())
                    group.mPairs.emplace_back(std::string(child->GetName()), inCustomisation.mUnlistedContentCategory);
            ioRoot.ApplyReorder({group});
        }
    }
    if (!inCustomisation.mRegroupAndRenameFile.empty())
        ioRoot.ApplyRegroupAndRename(ReadRegroupAndRenameFile(
            ResourcePath(inCustomisation.mResourcesFolder, inCustomisation.mRegroupAndRenameFile)));
}

std::vector<MCBTreeNode*> RandomCandidates(MCBTreeNode& inRoot, const MCBTreeNode* inSelected,
                                           const std::vector<std::vector<std::string>>& inRestriction)
{
    const MCBTreeNode* category = inSelected;
    while (category != nullptr && category->mParent != &inRoot)
        category = category->mParent;
    std::vector<MCBTreeNode*> candidates;
    if (category != nullptr)
        for (const auto& line : inRestriction)
        {
            if (std::find(line.begin(), line.end(), category->GetName()) == line.end())
                continue;
            for (const auto& name : line)
                if (auto* child = inRoot.GetChildByName(name))
                    candidates.push_back(child);
        }
    if (candidates.empty())
        candidates.push_back(&inRoot);
    return candidates;
}

} // namespace Velmora::JuceVelmoraLib::MCBFiles
