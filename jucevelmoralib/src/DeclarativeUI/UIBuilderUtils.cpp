#include "jucevelmoralib/src/DeclarativeUI/UIBuilderUtils.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <string>

namespace Velmora::UIBuilderUtils {

namespace {

using xml_tools::NameOf;

bool IsControlFlow(std::string_view inName)
{
    constexpr std::string_view kTemplatePrefix = "template:";
    if (inName.size() > kTemplatePrefix.size() && inName.starts_with(kTemplatePrefix))
        return true;
    return inName == "for" || inName == "if" || inName == "with" || inName == "array" || inName == "message";
}

[[noreturn]] void ThrowNotExpanded(std::string_view inName)
{
    VELMORA_THROW("Control-flow node <" + std::string(inName) + "> can't be expanded in this description");
}

} // namespace

void ForEachNode(const rapidxml::xml_node<>& inNode, DeclarativeUI::BasicShared& /*ioShared*/, std::string_view inTag,
                 const NodeCallback& inCallback, uint32_t /*inFlags*/)
{
    // A node with "replace" or "group" children is an array as a whole: refused before any child
    // reaches the callback.
    for (const auto* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view name = NameOf(*child);
        if (child->type() == rapidxml::node_element && (name == "replace" || name == "group"))
            ThrowNotExpanded(name);
    }

    for (const auto* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name = NameOf(*child);
        if (IsControlFlow(name))
            ThrowNotExpanded(name);
        if (name == "attribute")
            continue;
        if (!inTag.empty() && name != inTag)
            continue;
        inCallback(*child);
    }
}

} // namespace Velmora::UIBuilderUtils
