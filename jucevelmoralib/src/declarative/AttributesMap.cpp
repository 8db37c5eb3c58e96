#include "jucevelmoralib/src/declarative/AttributesMap.h"

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

AttributeType AttributeTypeOfKind(AttributeValue::Kind inKind) noexcept
{
    switch (inKind)
    {
    case AttributeValue::Kind::Bool:
        return AttributeType::Bool;
    case AttributeValue::Kind::Int:
        return AttributeType::Int;
    case AttributeValue::Kind::Unsigned:
        return AttributeType::Unsigned;
    case AttributeValue::Kind::Double:
        return AttributeType::Float;
    case AttributeValue::Kind::String:
    case AttributeValue::Kind::StringRef:
        return AttributeType::String;
    case AttributeValue::Kind::Colour:
        return AttributeType::Colour;
    }
    return AttributeType::Bool;
}

AttributesMap::AttributesMap(std::string_view inName) : mName(inName) {}

AttributesMap::AttributesMap(std::string_view inName, const AttributesMap& inParent)
    : mName(inName), mDefinitions(inParent.mDefinitions)
{
}

AttributeDef& AttributesMap::FindOrAdd(std::string_view inName)
{
    if (const auto found = mDefinitions.find(inName); found != mDefinitions.end())
        return found->second;
    return mDefinitions.emplace(std::string(inName), AttributeDef{}).first->second;
}

const AttributeDef& AttributesMap::GetAttribute(std::string_view inName) const
{
    const auto found = mDefinitions.find(inName);
    if (found == mDefinitions.end())
        throw std::out_of_range("attribute " + std::string(inName) + " not found.");
    return found->second;
}

AttributesMap& AttributesMap::Def(std::string_view inName, AttributeType inType, AttributeValue inDefault,
                                  AttributeDef::Getter inGetter, AttributeDef::Setter inSetter,
                                  AttributeDef::Parser inParser, AttributeFlags inFlags)
{
    FindOrAdd(inName) = AttributeDef{
        inType, std::move(inDefault), std::move(inGetter), std::move(inSetter), std::move(inParser), inFlags};
    return *this;
}

AttributesMap& AttributesMap::DefConstant(std::string_view inName, AttributeValue inValue)
{
    const AttributeType type = AttributeTypeOfKind(inValue.GetKind());
    AttributeDef::Getter getter = [inValue](const AttributesHolder&) { return inValue; };
    AttributeDef::Setter setter = [](AttributesHolder&, const AttributeValue&) {};
    return Def(inName, type, std::move(inValue), std::move(getter), std::move(setter), {},
               AttributeFlags::ReadOnly | AttributeFlags::NotCopied);
}

AttributesHolder::~AttributesHolder() = default;

void AttributesHolder::CopyAttributesFrom(const AttributesHolder& inSource)
{
    const AttributesMap& target = GetAttributesMap();
    const AttributesMap& source = inSource.GetAttributesMap();
    const bool sameMap = &target == &source;
    for (const auto& [name, definition] : target.GetDefinitions())
    {
        if (HasFlag(definition.mFlags, AttributeFlags::NotCopied))
            continue;
        const AttributeDef* from = &definition;
        if (!sameMap)
        {
            const auto found = source.GetDefinitions().find(name);
            if (found == source.GetDefinitions().end() || found->second.mType != definition.mType)
                continue;
            from = &found->second;
        }
        const AttributeValue value = from->mGetter(inSource);
        if (!(definition.mGetter(*this) == value))
            definition.mSetter(*this, value);
    }
}

void RepaintAfterAttributeChange(juce::Component& ioComponent)
{
    // A smart component's effects and painting extension may reach beyond its bounds.
    if (auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(&ioComponent))
        smart->RepaintPaintArea();
    else
        ioComponent.repaint();
}

} // namespace Velmora::JuceVelmoraLib
