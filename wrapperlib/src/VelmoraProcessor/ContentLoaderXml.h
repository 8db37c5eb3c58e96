#pragma once

#include "basictools/CException.h"
#include "basictools/expression/ConstantTable.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <rapidxml/rapidxml.hpp>

#include <string_view>

// Small readers of parsed XML shared by the contents-file reader's sections.
namespace Velmora::WrapperLib::ContentXml {

using xml_tools::NameOf;
using xml_tools::ValueOf;

// SourceLocationWithoutExtension worked out when compiling, for the location the checks of required
// attributes report: they run for every attribute a file must have, and mostly pass.
consteval std::string_view SourceFile(std::string_view inPath) noexcept
{
    return SourceLocationWithoutExtension(inPath);
}

// The attribute of exactly that name, or null.
inline const rapidxml::xml_attribute<>* FindAttribute(const rapidxml::xml_node<>& inNode, std::string_view inName)
{
    // rapidxml measures a name given with size 0 as a C string.
    return inName.empty() ? nullptr : inNode.first_attribute(inName.data(), inName.size());
}

// Whether the content of an "if" element is read: its required "constant", resolved over the text
// constants, evaluated over the numeric ones and truncated, must give 0 or 1.
bool IsConditionTrue(const rapidxml::xml_node<>& inCondition, const ConstantTable& inTextConstants,
                     const DoubleConstantTable& inNumericConstants);

} // namespace Velmora::WrapperLib::ContentXml
