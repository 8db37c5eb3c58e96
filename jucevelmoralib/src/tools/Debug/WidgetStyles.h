#pragma once

// The widget editor's predefined-style texts: a style's attributes and those of its parents
// ("title" = "child:parent"), as text.

#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib::Debug {

// The attribute text of every style text titled inName (up to the title's first ':'), each followed
// by the expansion of its parent. A chain that comes back to a style already expanded stops there,
// logged: the GUI file is hand-written and a loop must not hang the editor.
std::string ExpandPredefinedStyle(std::string_view inName, const std::vector<std::string>& inStyleTexts);

} // namespace Velmora::JuceVelmoraLib::Debug
