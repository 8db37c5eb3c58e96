#pragma once

#include <rapidxml/rapidxml.hpp>

#include <functional>

namespace Velmora::WrapperLib {

class SysexComponent;
class SysexShared;

namespace SysexUIBuilderUtils {

using XmlNode = rapidxml::xml_node<>;

// "text", "color" and "hide", each followed by the component's own reaction (nothing while it is not
// ready). An absent colour clears the one the class's reader may have set.
void ParseCommonAttributes(const XmlNode& inElement, SysexComponent& ioComponent, SysexShared& ioShared);

// The callback for each child element in document order, with "for" loops expanded as in the GUI
// descriptions and "if" blocks used when their constant is 1 (or above 0 with
// "positive_or_negative").
void ForEachChild(const XmlNode& inElement, SysexShared& ioShared,
                  const std::function<void(const XmlNode&)>& inCallback);

} // namespace SysexUIBuilderUtils

} // namespace Velmora::WrapperLib
