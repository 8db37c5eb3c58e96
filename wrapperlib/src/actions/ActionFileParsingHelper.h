#pragma once

#include "actions/SlotActions.h"

#include "Params/ParamId.h"

#include <rapidxml/rapidxml.hpp>

#include <functional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class BasicShared;
}

namespace Velmora::WrapperLib {

class IActionController;

// A parameter name of the slot to its identifier; kNoParamId for an unknown name.
using ParamNameResolver = std::function<ParamId(const std::string&)>;

// Reading a slot's action file: its constants, then its action elements.
namespace ActionFileParsingHelper {

// Reads the root's first "constants" child into the context's tables, in document order: "double"
// (an expression over the numeric constants so far), "string" (kept as written) and "xmlfile" (the
// constants of another file, found in inBaseFolder, also from inside included files). A name must
// not be empty or begin with "-" or a digit; "ignore-if-exists" counts only as exactly "1".
// True when there is no "constants" child or all of it was read; false, after logging it, when an
// element of another kind stopped the reading (in an included file, only that file's reading
// stops). Every other failure throws CException, among them a file that includes itself.
bool ParseActionConstants(const rapidxml::xml_node<>& inRoot, DeclarativeUI::BasicShared& ioShared,
                          const std::string& inBaseFolder);

// What the actions of one action file are built with and into.
struct ActionBuildContext
{
    SlotActions& mSlot;
    DeclarativeUI::BasicShared& mShared;
    std::string mBaseFolder; // the top-level file's folder
    ParamNameResolver mResolveName;
    IActionController* mController = nullptr;
    // Canonical paths of the action files being included, outermost first. The caller may put the
    // top-level file first, so that including it again is caught at once.
    std::vector<std::string> mIncludeStack;
    bool mProxyParamWarned = false;
    // The instrument of the slot's content (a samples manager checks it and finds its folders by it).
    uint32_t mInstrumentId = 0;
};

// Builds the action of one element by its tag: "preset_parameters_lock" joins the slot's locks;
// "xml_data_loader", "param_splitter", "customablepresetparam" and "discrete_param_swapper" join its
// actions; "engine_cache" replaces (and destroys) the slot's engine cache; "samplesmanager" replaces
// the slot's samples manager, telling the old one's listeners; "xmlfile_actions" reads
// the constants and actions of the file it names, found in the resource folders (a file not found is
// logged and skipped); "proxy_param" is not supported and is ignored with one warning per build. Any
// other tag throws "Unknown action: " + tag.
void BuildActionNode(ActionBuildContext& ioContext, const rapidxml::xml_node<>& inElement);

// BuildActionNode for every child element of the root in document order, except "constants" (read
// beforehand by ParseActionConstants).
void BuildActionNodes(ActionBuildContext& ioContext, const rapidxml::xml_node<>& inRoot);

} // namespace ActionFileParsingHelper

} // namespace Velmora::WrapperLib
