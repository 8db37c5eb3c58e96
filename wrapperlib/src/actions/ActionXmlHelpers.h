#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/xml_tools.h"

#include <rapidxml/rapidxml.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

// Small readers shared by the action builders.
namespace Velmora::WrapperLib::ActionXml {

using xml_tools::NameOf;
using xml_tools::ValueOf;

// The required attribute with its text constants substituted once; a missing attribute throws the
// required-attribute error.
inline std::string ExpandedAttribute(std::string_view inName, const rapidxml::xml_node<>& inNode,
                                     const DeclarativeUI::BasicShared& inShared)
{
    return inShared.BasicShared::SubstituteConstants(
        ValueOf(XMLUtils::RequireUtilitiesAttribute(inName, &inNode, nullptr)));
}

// The item of a discrete parameter that a normalised value selects: the truncation of value × count
// in single precision, within 0..count − 1; 0 without items (and for NaN).
inline uint32_t ItemIndexOf(float inValue, int64_t inItemCount) noexcept
{
    if (inItemCount <= 0)
        return 0;
    const float scaled = std::trunc(inValue * static_cast<float>(inItemCount));
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= static_cast<float>(inItemCount - 1))
        return static_cast<uint32_t>(inItemCount - 1);
    return static_cast<uint32_t>(scaled);
}

} // namespace Velmora::WrapperLib::ActionXml
