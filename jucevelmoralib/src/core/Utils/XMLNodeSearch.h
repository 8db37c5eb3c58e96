#pragma once

// Finding the node that produced a component of the running editor: by its title in a GUI file,
// under the file's loops and in the files it places as components. For the developer tools.

#include "basictools/xml_tools.h"

#include <rapidxml/rapidxml.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {
class BasicShared;
} // namespace Velmora::DeclarativeUI

namespace Velmora::XMLUtils {

struct FoundComponentNode
{
    // Lies in the document the caller's holder keeps, until the holder's next load.
    const rapidxml::xml_node<>* node = nullptr;
    std::string fileName;
    // Loop variable -> its value when the node matched inside a loop.
    std::map<std::string, std::string, std::less<>> loopValues;
};

// The first node in document order whose substituted "title", cut at its first colon, equals the
// title; none when nothing matches.
const rapidxml::xml_node<>* FindNodeByTitle(const rapidxml::xml_node<>* inNode, std::string_view inTitle,
                                            const DeclarativeUI::BasicShared& inShared);

// Every node of the subtree named inTag, the given node included, each before its children.
std::vector<const rapidxml::xml_node<>*> FindAllNodesNamed(const rapidxml::xml_node<>& inNode, std::string_view inTag);

// Searches folder + file name: the section (or the whole root) directly, then through each of its
// <for> loops run on their own, then, with inFollowFiles, the "xmlfile_component" files of its
// components: all of them directly first, then their own includes (a file whose includes are already
// being followed is not followed again). Loop errors are thrown.
FoundComponentNode FindComponentNodeInXMLFiles(const std::string& inFolder, const std::string& inFileName,
                                               std::string_view inTitle, std::string_view inSection,
                                               xml_tools::XmlDocumentHolder& ioHolder,
                                               DeclarativeUI::BasicShared& ioShared, bool inSkipDirectSearch,
                                               bool inFollowFiles);

} // namespace Velmora::XMLUtils
