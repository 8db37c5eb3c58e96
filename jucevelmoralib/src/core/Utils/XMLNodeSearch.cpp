#include "jucevelmoralib/src/core/Utils/XMLNodeSearch.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/Utils/XMLLoops.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Velmora::XMLUtils {

namespace {

using XmlNode = rapidxml::xml_node<>;

const XmlNode* FirstChild(const XmlNode& inNode, std::string_view inName)
{
    return inName.empty() ? inNode.first_node() : inNode.first_node(inName.data(), inName.size());
}

// Every variable at its end, which removes its constants.
void EndLoop(std::vector<ForLoopVariable>& ioVariables, DeclarativeUI::BasicShared& ioShared)
{
    for (auto& variable : ioVariables)
    {
        if (variable.current.empty())
            continue;
        if (variable.values.empty())
            variable.current = variable.last;
        else
            variable.index = variable.values.size();
        StepForLoopVariable(variable, ioShared, true);
    }
}

// Runs the loop on its own; every pass searches the whole section with the variables' values.
bool SearchThroughLoop(const XmlNode& inFor, const XmlNode& inSection, std::string_view inTitle,
                       DeclarativeUI::BasicShared& ioShared, FoundComponentNode& ioResult)
{
    auto variables = ParseForNode(inFor, ioShared);
    for (;;)
    {
        bool more = true;
        for (auto& variable : variables)
            more = StepForLoopVariable(variable, ioShared, true) && more;
        if (!more || variables.empty())
        {
            EndLoop(variables, ioShared);
            return false;
        }
        if (const XmlNode* found = FindNodeByTitle(&inSection, inTitle, ioShared))
        {
            ioResult.node = found;
            for (const auto& variable : variables)
                ioResult.loopValues[variable.name] = variable.current;
            EndLoop(variables, ioShared);
            return true;
        }
    }
}

} // namespace

const XmlNode* FindNodeByTitle(const XmlNode* inNode, std::string_view inTitle,
                               const DeclarativeUI::BasicShared& inShared)
{
    if (inNode == nullptr)
        return nullptr;
    const auto* attribute = inNode->first_attribute("title");
    std::string text;
    bool readable = true;
    if (attribute != nullptr)
    {
        // A title that names a variable of a loop not being run cannot match; failing on it would
        // make every node after such a loop unreachable.
        try
        {
            text = inShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*attribute));
        }
        catch (const std::exception&)
        {
            readable = false;
        }
    }
    if (const size_t colon = text.find(':'); colon != std::string::npos)
        text.resize(colon);
    if (readable && text == inTitle)
        return inNode;
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        if (const XmlNode* found = FindNodeByTitle(child, inTitle, inShared))
            return found;
    return nullptr;
}

std::vector<const XmlNode*> FindAllNodesNamed(const XmlNode& inNode, std::string_view inTag)
{
    std::vector<const XmlNode*> found;
    const auto visit = [&](const auto& inSelf, const XmlNode& inCurrent) -> void
    {
        if (xml_tools::NameOf(inCurrent) == inTag)
            found.push_back(&inCurrent);
        for (const XmlNode* child = inCurrent.first_node(); child != nullptr; child = child->next_sibling())
            inSelf(inSelf, *child);
    };
    visit(visit, inNode);
    return found;
}

namespace {

// ioFollowed: the files whose includes are being followed, outermost first. A file met again on that
// chain is not followed a second time: files that include each other (under a condition the search
// does not evaluate) would otherwise recurse until the stack runs out.
FoundComponentNode SearchFiles(const std::string& inFolder, const std::string& inFileName, std::string_view inTitle,
                               std::string_view inSection, xml_tools::XmlDocumentHolder& ioHolder,
                               DeclarativeUI::BasicShared& ioShared, bool inSkipDirectSearch, bool inFollowFiles,
                               std::vector<std::string>& ioFollowed)
{
    FoundComponentNode result;
    if (!xml_tools::LoadXmlFile(inFolder + inFileName, ioHolder))
        return result;
    const XmlNode* root = ioHolder.GetDocument().first_node("rootnode");
    if (root == nullptr)
        return result;
    const XmlNode* section = FirstChild(*root, inSection);
    const XmlNode& scope = section != nullptr ? *section : *root;
    if (!inSkipDirectSearch)
    {
        result.node = FindNodeByTitle(&scope, inTitle, ioShared);
        for (const XmlNode* loop : FindAllNodesNamed(scope, "for"))
            if (result.node != nullptr || SearchThroughLoop(*loop, scope, inTitle, ioShared, result))
                break;
        if (result.node != nullptr)
        {
            result.fileName = inFileName;
            return result;
        }
    }
    if (!inFollowFiles || std::find(ioFollowed.begin(), ioFollowed.end(), inFileName) != ioFollowed.end())
        return result;
    const XmlNode* components = inSection == "components" ? section : root->first_node("components");
    if (components == nullptr)
        return result;
    std::vector<std::string> files;
    for (const XmlNode* include : FindAllNodesNamed(*components, "xmlfile_component"))
        if (const auto* name = include->first_attribute("filename"))
            files.emplace_back(xml_tools::ValueOf(*name));
    ioFollowed.push_back(inFileName);
    for (const bool second : {false, true})
        for (const std::string& file : files)
        {
            result = SearchFiles(inFolder, file, inTitle, inSection, ioHolder, ioShared, second, second, ioFollowed);
            if (result.node != nullptr)
            {
                ioFollowed.pop_back();
                return result;
            }
        }
    ioFollowed.pop_back();
    return result;
}

} // namespace

FoundComponentNode FindComponentNodeInXMLFiles(const std::string& inFolder, const std::string& inFileName,
                                               std::string_view inTitle, std::string_view inSection,
                                               xml_tools::XmlDocumentHolder& ioHolder,
                                               DeclarativeUI::BasicShared& ioShared, bool inSkipDirectSearch,
                                               bool inFollowFiles)
{
    std::vector<std::string> followed;
    return SearchFiles(inFolder, inFileName, inTitle, inSection, ioHolder, ioShared, inSkipDirectSearch, inFollowFiles,
                       followed);
}

} // namespace Velmora::XMLUtils
