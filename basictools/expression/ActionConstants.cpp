#include "basictools/expression/ActionConstants.h"

#include "basictools/xml_tools.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Velmora {

namespace ActionConstants {

bool ParseBool(std::string_view inValue, std::string_view inAttribute, std::string_view inNodeName,
               const DoubleConstantTable& inConstants)
{
    std::string_view name = inValue;
    if (name.size() >= 3 && name.starts_with("${") && name.ends_with("}"))
        name = name.substr(2, name.size() - 3);
    const auto found = inConstants.find(name);
    if (found == inConstants.end())
        return xml_tools::AttributeValueToBool(inValue, inNodeName, inAttribute);

    // Rounded in floating point rather than through lround, whose result is unspecified for NaN,
    // infinities and values beyond long: those are written as they are and refused by the reader.
    double rounded = std::round(found->second);
    if (rounded == 0.0)
        rounded = 0.0; // no "-0"
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), rounded, std::chars_format::fixed, 0);
    return xml_tools::AttributeValueToBool(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)),
                                           inNodeName, inAttribute);
}

bool ParseBoolAttribute(const rapidxml::xml_node<>& inNode, std::string_view inAttribute, std::string_view inNodeName,
                        bool inCurrent, const DoubleConstantTable& inConstants)
{
    // rapidxml measures a name given with size 0 as a C string.
    const auto* attribute =
        inAttribute.empty() ? nullptr : inNode.first_attribute(inAttribute.data(), inAttribute.size());
    if (attribute == nullptr)
        return inCurrent;
    return ParseBool(std::string_view(attribute->value(), attribute->value_size()), inAttribute, inNodeName,
                     inConstants);
}

} // namespace ActionConstants

bool OneIsSubstringOfOther(std::string_view inA, std::string_view inB) noexcept
{
    return inA.find(inB) != std::string_view::npos || inB.find(inA) != std::string_view::npos;
}

} // namespace Velmora
