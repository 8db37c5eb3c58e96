#pragma once

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstddef>

namespace Velmora::Testing {

// How deep elements nest under inNode in a parsed document (an element at the top counts 1): what
// the nesting measure must find in a text the parser reads.
inline size_t XmlTreeDepth(const rapidxml::xml_node<>& inNode)
{
    size_t deepest = 0;
    for (const auto* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            deepest = std::max(deepest, 1 + XmlTreeDepth(*child));
    return deepest;
}

} // namespace Velmora::Testing
