#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // Character data between the children reaches the callback too, in its place (no tag filter).
    VisitCharacterData = 8,
};

using NodeCallback = std::function<void(const rapidxml::xml_node<>&)>;

// Calls the callback for every node the children of inNode finally stand for, in document order,
// after expanding the description's control flow in place: <for> loops, <if> blocks, <with> scoped
// constants, arrays (<array>, or a node with <replace>/<group> children), "template:" instances and
// <message> lines. "attribute" children are declarations read elsewhere and never reach the
// callback. The tag filter applies to the leaves only. Nothing is copied: repetitions re-walk the
// same nodes with other constant values, so a callback must read what it needs while it runs.
void ForEachNode(const rapidxml::xml_node<>& inNode, DeclarativeUI::BasicShared& ioShared, std::string_view inTag,
                 const NodeCallback& inCallback, uint32_t inFlags = 0);

// The constants of one <with> node ("src"/"string"/"double"/"color", numbered from 2).
struct WithConstants
{
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<std::string, double>> doubles;
    std::vector<std::pair<std::string, uint32_t>> colours;

    // Defines them; a name already defined fails with the constants' "already exists" error.
    void Apply(DeclarativeUI::BasicShared& ioShared) const;
    void Remove(DeclarativeUI::BasicShared& ioShared) const;
};

WithConstants ParseWithNode(const rapidxml::xml_node<>& inNode, const DeclarativeUI::BasicShared& inShared);

} // namespace Velmora::UIBuilderUtils
