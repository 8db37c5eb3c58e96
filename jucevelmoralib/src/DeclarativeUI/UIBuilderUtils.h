#pragma once

#include "jucevelmoralib/src/DeclarativeUI/BasicShared.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <string_view>

namespace Velmora::UIBuilderUtils {

// Options of a walk; nested walks get the same.
enum ForEachNodeFlags : uint32_t
{
    // Loop variables and array aliases whose value is a number are also numeric constants.
    SetNumericConstants = 1,
    // Each titled array and loop is timed.
    TimeArrays = 2,
    // Arrays, replace and group nodes are refused.
    RejectArrays = 4,
};

using NodeCallback = std::function<void(const rapidxml::xml_node<>&)>;

// Calls the callback for every child element of the node, in document order; with a tag, only for
// the children of that exact name (others are skipped silently). "attribute" children are
// declarations read elsewhere and never reach the callback.
//
// The description language's control-flow children ("for", "if", "with", "array", "message",
// "template:" references, and nodes holding "replace" or "group" children) are not expanded here:
// meeting one, whatever the tag, throws a CException naming it, so that the nodes it stands for are
// never dropped silently.
void ForEachNode(const rapidxml::xml_node<>& inNode, DeclarativeUI::BasicShared& ioShared, std::string_view inTag,
                 const NodeCallback& inCallback, uint32_t inFlags = 0);

} // namespace Velmora::UIBuilderUtils
