#pragma once

// Trees of browser nodes written compactly: "A{a1,a2},E{},b" is folder A with two leaves, an empty
// folder E and a leaf b. Describe writes a tree back the same way.

#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBTreeNode.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib::TreeSupport {

inline void ParseChildren(MCBTreeNode& ioParent, std::string_view inText, size_t& ioAt)
{
    while (ioAt < inText.size() && inText[ioAt] != '}')
    {
        const size_t start = ioAt;
        while (ioAt < inText.size() && inText[ioAt] != ',' && inText[ioAt] != '{' && inText[ioAt] != '}')
            ++ioAt;
        std::string name(inText.substr(start, ioAt - start));
        const bool folder = ioAt < inText.size() && inText[ioAt] == '{';
        auto node = std::make_unique<MCBTreeNode>(name, !folder);
        MCBTreeNode& added = *node;
        ioParent.AddChild(std::move(node));
        if (folder)
        {
            ++ioAt;
            ParseChildren(added, inText, ioAt);
            ++ioAt; // '}'
        }
        if (ioAt < inText.size() && inText[ioAt] == ',')
            ++ioAt;
    }
}

inline std::unique_ptr<MCBTreeNode> MakeTree(std::string_view inText)
{
    auto root = std::make_unique<MCBTreeNode>("", "", false);
    size_t at = 0;
    ParseChildren(*root, inText, at);
    return root;
}

inline std::string Describe(const MCBTreeNode& inNode)
{
    std::string text;
    for (const auto& child : inNode.GetChildren())
    {
        if (!text.empty())
            text += ",";
        if (!child)
        {
            text += "<hole>";
            continue;
        }
        text += child->mName;
        if (!child->IsLeaf())
            text += "{" + Describe(*child) + "}";
    }
    return text;
}

// The names of the root's children, in order.
inline std::vector<std::string> FirstColumn(const MCBTreeNode& inRoot)
{
    std::vector<std::string> names;
    for (const auto& child : inRoot.GetChildren())
        names.push_back(child->mName);
    return names;
}

} // namespace Velmora::JuceVelmoraLib::TreeSupport
