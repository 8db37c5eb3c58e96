#pragma once

#include "jucevelmoralib/src/tools/Tutorials/TutorialModel.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::Tutorials {

using TutoFileList = std::vector<std::pair<std::string, std::string>>;

// Every entry below the folder (recursively) whose path ends in ".xml": (name without ".xml", path).
// A missing folder, or a file, gives nothing.
TutoFileList ListTutorialFiles(const std::string& inFolder);

// Reads every file of the list (sorted in place by name, then path) into the tutorial list. A fault
// drops its file only, with a logged message. The presets folder resolves relative step presets; empty:
// the product's presets folder.
void GetTutosAndParams(TutoFileList& ioFiles, std::vector<Tutorial>& ioTutorials, bool& outHasCategories,
                       std::vector<uint32_t>& ioParams, std::string& ioNewsTutorial, DeclarativeUI::SShared& ioShared,
                       std::string_view inPresetsFolder = {});

// One "set" element: its parameter values and slot calls into the action, its parameters into the list.
void GetTutoAction(const rapidxml::xml_node<>& inSet, std::vector<uint32_t>& ioParams, DeclarativeUI::SShared& ioShared,
                   Action& ioAction);

// "SetToMapped:0.5" -> (0.5, true); "SetTo:0.25" -> (0.25, false); no ":" -> nothing.
bool ParseParamTitle(std::string_view inTitle, float& outValue, bool& outMapped);

// The leading decimal integer of a text (blanks skipped, optional sign); 0 without one.
int32_t LeadingDecimal(std::string_view inText);

} // namespace Velmora::Tutorials
