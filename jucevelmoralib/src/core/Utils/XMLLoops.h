#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::XMLUtils {

// One variable of a <for>: a range (letters or integers) or a list of texts. Its constant exists
// only between its first and its final step.
struct ForLoopVariable
{
    std::string name;
    std::string first;
    std::string last;
    std::string current; // empty before the first step
    bool descending = false;
    bool inclusive = true;
    int32_t step = 1;
    bool numeric = true;
    std::vector<std::string> values; // a list's values; empty for a range
    size_t index = 0;
};

// The variables of a <for> node ("src"/"from"/"to"/"inc"/"in", numbered from 2, and "index").
std::vector<ForLoopVariable> ParseForNode(const rapidxml::xml_node<>& inForNode, DeclarativeUI::BasicShared& ioShared);

// Moves the variable to its next value and updates its constants. False when it has no more
// values; its constants are then removed.
bool StepForLoopVariable(ForLoopVariable& ioVariable, DeclarativeUI::BasicShared& ioShared, bool inSetNumeric);

// One duplicate of an array: the placeholder values, and the node whose children are walked with them.
struct AliasedNode
{
    std::map<std::string, std::string, std::less<>> aliases;
    const rapidxml::xml_node<>* node = nullptr;
};

// The duplicates of an array node (its own <replace> children, then each <group>), in walk order.
std::vector<AliasedNode> ReplaceNodeGetListOfAliasMap(const rapidxml::xml_node<>& inNode,
                                                      const DeclarativeUI::BasicShared& inShared);

// Walks the node's children (not <replace>) once per duplicate, with the placeholders set; they
// keep the last duplicate's values afterwards.
void ForEachNodeWithAliases(const rapidxml::xml_node<>& inNode, DeclarativeUI::BasicShared& ioShared,
                            std::string_view inTag, const std::function<void(const rapidxml::xml_node<>&)>& inCallback,
                            bool inSetNumeric);

} // namespace Velmora::XMLUtils
