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

// The child elements of a node, in document order: xml_tools::ChildElements without a name, walked
// inline for the loops over every param and item of a file.
class ChildElementRange
{
public:
    class Iterator
    {
    public:
        explicit Iterator(const rapidxml::xml_node<>* inNode) noexcept : mNode(FirstElement(inNode)) {}
        const rapidxml::xml_node<>* operator*() const noexcept { return mNode; }
        Iterator& operator++() noexcept
        {
            mNode = FirstElement(mNode->next_sibling());
            return *this;
        }
        bool operator==(const Iterator&) const noexcept = default;

    private:
        static const rapidxml::xml_node<>* FirstElement(const rapidxml::xml_node<>* inNode) noexcept
        {
            while (inNode != nullptr && inNode->type() != rapidxml::node_element)
                inNode = inNode->next_sibling();
            return inNode;
        }

        const rapidxml::xml_node<>* mNode;
    };

    explicit ChildElementRange(const rapidxml::xml_node<>& inNode) noexcept : mFirst(inNode.first_node()) {}
    Iterator begin() const noexcept { return Iterator(mFirst); }
    Iterator end() const noexcept { return Iterator(nullptr); }

private:
    const rapidxml::xml_node<>* mFirst;
};

inline ChildElementRange ChildElementsOf(const rapidxml::xml_node<>& inNode) noexcept
{
    return ChildElementRange(inNode);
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
