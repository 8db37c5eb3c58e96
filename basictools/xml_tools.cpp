#include "basictools/xml_tools.h"

#include "basictools/CException.h"

#include <string>

namespace Velmora::xml_tools {

void CheckRequiredAttribute(const rapidxml::xml_attribute<>* inAttribute, std::string_view inFile, int inLine,
                            std::string_view inName, std::string_view inContext)
{
    if (inAttribute != nullptr)
        return;
    std::string text;
    if (!inContext.empty())
        text.append(inContext).append(": ");
    text.append("Attribute (").append(inName).append(") required not defined");
    throw CException(std::move(text), inFile, inLine);
}

} // namespace Velmora::xml_tools
