#include "jucevelmoralib/src/core/DeclarativeUI/ComponentTemplate.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/xml_tools.h"

#include <cmath>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/ComponentTemplate.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

std::string Expanded(const BasicShared& inShared, const XmlNode& inNode, std::string_view inName)
{
    return XMLUtils::GetRequiredStringAttribute(inShared, inName, inNode, VELMORA_LOCATION, __LINE__);
}

// The style an element names with "predefined-style", or null.
const XmlNode* StyleOf(const XmlNode& inNode, const BasicShared& inShared)
{
    const auto* attribute = inNode.first_attribute("predefined-style");
    if (attribute == nullptr)
        return nullptr;
    return inShared.FindStyle(inShared.BasicShared::SubstituteConstants(ValueOf(*attribute)));
}

std::string StringKey(const BasicShared& inShared, std::string_view inName)
{
    // Bare-name substitution would replace the name inside longer texts: instances use "${name}".
    return inShared.UsesDollarBraceSyntax() ? std::string(inName) : "${" + std::string(inName) + "}";
}

TemplateAttributeType ParseType(std::string_view inType)
{
    if (inType == "double")
        return TemplateAttributeType::kDouble;
    if (inType == "string")
        return TemplateAttributeType::kString;
    if (inType == "color")
        return TemplateAttributeType::kColour;
    if (inType == "index")
        return TemplateAttributeType::kIndex;
    VELMORA_THROW_FILE("<attribute>: type " + std::string(inType) +
                       " is not supported. Supported types: 'double', 'string', 'color'");
}

void ApplyInheritedDefaults(const XmlNode& inElement, ComponentTemplate& ioTemplate)
{
    for (const auto* attribute = inElement.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view name = NameOf(*attribute);
        if (name == "id" || name == "predefined-style" || name == "title")
            continue;
        bool declared = false;
        for (auto& declaration : ioTemplate.mAttributes)
        {
            if (declaration.mName == name)
            {
                declaration.mDefault = std::string(ValueOf(*attribute));
                declared = true;
            }
        }
        if (!declared)
            VLOG_AT("gui", CLog::kWarning, "Inherited template defines an attribute \"", name,
                    "\" but this attribute is not defined in the base template.");
    }
}

void DeclareTemplate(const XmlNode& inElement, const XmlNode& inTemplates, BasicShared& ioShared)
{
    const std::string id = Expanded(ioShared, inElement, "id");
    auto& templates = ioShared.GetComponentTemplates();
    if (const auto colon = id.find(':'); colon != std::string::npos)
    {
        const std::string newId = id.substr(0, colon);
        const std::string baseId = id.substr(colon + 1);
        const auto base = templates.find(baseId);
        if (base == templates.end())
            VELMORA_THROW_FILE("template: trying to inherit from undefined template \"" + baseId + "\"");
        ComponentTemplate inherited{base->second.mBody, base->second.mAttributes, &inTemplates};
        if (const XmlNode* style = StyleOf(inElement, ioShared))
            ApplyInheritedDefaults(*style, inherited);
        ApplyInheritedDefaults(inElement, inherited);
        for (const auto* child = inElement.first_node(); child != nullptr; child = child->next_sibling())
            if (child->type() == rapidxml::node_element)
                VELMORA_THROW_FILE(
                    "Template: defining extra XML nodes is not supported when inheriting from a base template.");
        templates.emplace(newId, std::move(inherited));
        return;
    }
    ComponentTemplate declared{&inElement, {}, &inTemplates};
    for (const auto* child = inElement.first_node("attribute"); child != nullptr;
         child = child->next_sibling("attribute"))
    {
        TemplateAttribute attribute;
        attribute.mType = ParseType(Expanded(ioShared, *child, "type"));
        attribute.mName = Expanded(ioShared, *child, "name");
        if (attribute.mName == "predefined-style")
            VELMORA_THROW_FILE("Template: attribute name 'predefined-style' is not allowed.");
        if (const auto* value = child->first_attribute("default"))
            attribute.mDefault = ioShared.BasicShared::SubstituteConstants(ValueOf(*value));
        declared.mAttributes.push_back(std::move(attribute));
    }
    templates.emplace(id, std::move(declared));
}

int32_t TruncateIndex(double inValue, std::string_view inName)
{
    const double truncated = std::trunc(inValue);
    if (!(truncated >= std::numeric_limits<int32_t>::min() && truncated <= std::numeric_limits<int32_t>::max()))
        VELMORA_THROW_FILE("template:: attribute " + std::string(inName) + " is not a 32-bit index");
    return static_cast<int32_t>(truncated);
}

} // namespace

void ComponentTemplate::ReadTemplatesNode(const XmlNode& inTemplates, BasicShared& ioShared,
                                          const FileReader& inFileReader)
{
    for (const auto* child = inTemplates.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name = NameOf(*child);
        if (name == "template-xml-file")
        {
            if (!inFileReader)
                VELMORA_THROW_FILE("template-xml-file: files can't be included in this description");
            inFileReader(*child);
        }
        else if (name == "template")
            DeclareTemplate(*child, inTemplates, ioShared);
        else
            VELMORA_THROW_FILE("templates can only have template children");
    }
}

TemplateInstance::TemplateInstance(const XmlNode& inUse, const BasicShared& inShared)
{
    auto collect = [this](const XmlNode& inFrom)
    {
        for (const auto* attribute = inFrom.first_attribute(); attribute != nullptr;
             attribute = attribute->next_attribute())
        {
            if (attribute->value_size() == 0)
                VELMORA_THROW_FILE("template:: attribute has no value");
            const std::string_view name = NameOf(*attribute);
            if (name == "id" || name == "predefined-style")
                continue;
            mGiven[name] = ValueOf(*attribute);
        }
    };
    if (const XmlNode* style = StyleOf(inUse, inShared))
        collect(*style);
    collect(inUse);
}

void TemplateInstance::Define(BasicShared& ioShared, Kind inKind, const std::string& inKey, double inDouble,
                              std::string inText, uint32_t inColour)
{
    SavedConstant saved;
    saved.mKey = inKey;
    saved.mKind = inKind;
    bool present = false;
    switch (inKind)
    {
    case Kind::kDouble:
        if (const auto found = ioShared.GetDoubleConstants().find(inKey); found != ioShared.GetDoubleConstants().end())
        {
            present = true;
            saved.mDouble = found->second;
        }
        break;
    case Kind::kString:
        if (const auto found = ioShared.GetStringConstants().find(inKey); found != ioShared.GetStringConstants().end())
        {
            present = true;
            saved.mText = found->second;
        }
        break;
    case Kind::kColour:
        if (const auto found = ioShared.GetColourConstants().find(inKey); found != ioShared.GetColourConstants().end())
        {
            present = true;
            saved.mColour = found->second;
        }
        break;
    }
    if (present)
    {
        if (!ioShared.IsInTemplate())
            VELMORA_THROW_FILE("template:: attribute " + inKey +
                               " is already defined in the map, probably declared twice in the definition node");
        mSaved.push_back(std::move(saved));
    }
    switch (inKind)
    {
    case Kind::kDouble:
        ioShared.GetDoubleConstants()[inKey] = inDouble;
        break;
    case Kind::kString:
        ioShared.GetStringConstants()[inKey] = std::move(inText);
        break;
    case Kind::kColour:
        ioShared.GetColourConstants()[inKey] = inColour;
        break;
    }
}

void TemplateInstance::DefineAttributeConstants(BasicShared& ioShared,
                                                const std::vector<TemplateAttribute>& inAttributes)
{
    mDefined = 0;
    for (const auto& declaration : inAttributes)
    {
        const auto given = mGiven.find(declaration.mName);
        const std::string text = given != mGiven.end() ? std::string(given->second) : declaration.mDefault;
        if (given == mGiven.end() && text.empty() && declaration.mType != TemplateAttributeType::kString)
            VELMORA_THROW_FILE("template:: attribute " + declaration.mName +
                               " must be defined or have a default value");
        const std::string stringKey = StringKey(ioShared, declaration.mName);
        switch (declaration.mType)
        {
        case TemplateAttributeType::kDouble:
            Define(ioShared, Kind::kDouble, declaration.mName, XMLUtils::EvaluateExpression(ioShared, text), {}, 0);
            break;
        case TemplateAttributeType::kString:
            Define(ioShared, Kind::kString, stringKey, 0.0, ioShared.BasicShared::SubstituteConstants(text), 0);
            break;
        case TemplateAttributeType::kColour:
            Define(ioShared, Kind::kColour, declaration.mName, 0.0, {}, ioShared.ParseColour(text));
            break;
        case TemplateAttributeType::kIndex:
        {
            const int32_t index =
                TruncateIndex(ArithmeticExpression::Evaluate(text, ioShared.GetDoubleConstants()), declaration.mName);
            Define(ioShared, Kind::kDouble, declaration.mName, index, {}, 0);
            // The text half is defined even if the number half was a shadowing: count both as one.
            try
            {
                Define(ioShared, Kind::kString, stringKey, 0.0, std::to_string(index), 0);
            }
            catch (...)
            {
                ioShared.GetDoubleConstants().erase(declaration.mName);
                throw;
            }
            break;
        }
        }
        ++mDefined;
    }
}

void TemplateInstance::RestoreConstants(BasicShared& ioShared, const std::vector<TemplateAttribute>& inAttributes)
{
    for (size_t i = 0; i < mDefined && i < inAttributes.size(); ++i)
    {
        const auto& declaration = inAttributes[i];
        const std::string stringKey = StringKey(ioShared, declaration.mName);
        switch (declaration.mType)
        {
        case TemplateAttributeType::kDouble:
            ioShared.GetDoubleConstants().erase(declaration.mName);
            break;
        case TemplateAttributeType::kColour:
            if (const auto found = ioShared.GetColourConstants().find(declaration.mName);
                found != ioShared.GetColourConstants().end())
                ioShared.GetColourConstants().erase(found);
            break;
        case TemplateAttributeType::kIndex:
            ioShared.GetDoubleConstants().erase(declaration.mName);
            [[fallthrough]];
        case TemplateAttributeType::kString:
            if (const auto found = ioShared.GetStringConstants().find(stringKey);
                found != ioShared.GetStringConstants().end())
                ioShared.GetStringConstants().erase(found);
            break;
        }
    }
    for (auto& saved : mSaved)
    {
        switch (saved.mKind)
        {
        case Kind::kDouble:
            ioShared.GetDoubleConstants()[saved.mKey] = saved.mDouble;
            break;
        case Kind::kString:
            ioShared.GetStringConstants().try_emplace(saved.mKey, std::move(saved.mText));
            break;
        case Kind::kColour:
            ioShared.GetColourConstants().try_emplace(saved.mKey, saved.mColour);
            break;
        }
    }
    mSaved.clear();
    mDefined = 0;
}

} // namespace Velmora::DeclarativeUI
