#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ContentLoaderParamReaders.h"
#include "VelmoraProcessor/ContentLoaderXml.h"

#include "basictools/CException.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <array>
#include <cmath>
#include <limits>

namespace Velmora::WrapperLib {

namespace {

using Attr = ParamAttribute;
using namespace ParamReaders;
using MappingTools::PotardMappingVariant;

// An attribute's value; a missing one throws the required-attribute error ("[context: ]Attribute
// (name) required not defined").
std::string_view RequiredValue(const rapidxml::xml_attribute<>* inAttribute, std::string_view inName,
                               std::string_view inContext, int inLine)
{
    xml_tools::CheckRequiredAttribute(inAttribute, ContentXml::SourceFile(__FILE__), inLine, inName, inContext);
    return ContentXml::ValueOf(*inAttribute);
}

std::string_view RequiredValue(const ParamAttributes& inAttributes, Attr inAttribute, int inLine)
{
    return RequiredValue(inAttributes.Find(inAttribute), NameOf(inAttribute), {}, inLine);
}

// The "version" of a versioned child, after its text constants are resolved.
Version ReadChildVersion(const rapidxml::xml_node<>& inChild, std::string_view inContext,
                         const ContentLoader::SPredefinedInfo& inInfo)
{
    const std::string_view text =
        RequiredValue(ContentXml::FindAttribute(inChild, "version"), "version", inContext, __LINE__);
    return Version(ResolveConstant(text, inInfo.mTextConstants));
}

void AddVersionedEntry(ParamDescriptor& ioDescriptor, VersionedEntry inEntry, const char* inOrderMessage)
{
    VersionedEntries& entries = ioDescriptor.mVersionedEntries;
    if (!entries.empty() && inEntry.mVersion < entries.back().mVersion)
        VELMORA_THROW(inOrderMessage);
    entries.push_back(std::move(inEntry));
}

// The truncated value of an arithmetic expression as the integer type, or the message.
template <class Integer>
Integer EvaluateInteger(std::string_view inText, const DoubleConstantTable& inConstants, const std::string& inName,
                        std::string_view inAttribute)
{
    const double value = std::trunc(ArithmeticExpression::Evaluate(inText, inConstants));
    // The upper bound is exclusive: the largest 64-bit value is not exact as a double.
    constexpr double kLowest = static_cast<double>(std::numeric_limits<Integer>::min());
    constexpr double kAboveHighest = static_cast<double>(std::numeric_limits<Integer>::max()) + 1.0;
    if (!(value >= kLowest && value < kAboveHighest))
        VELMORA_THROW(inName + ": " + std::string(inAttribute) + " is out of range: " + std::string(inText));
    return static_cast<Integer>(value);
}

struct SMappingRole
{
    Attr mAttribute;
    uint64_t mBit;
};

constexpr std::array<SMappingRole, 6> kMappingRoles = {{
    {Attr::IsMappingAmountParam, MacroMappingFlag::kIsMappingAmountParam},
    {Attr::IsMappingAmountEnvParam, MacroMappingFlag::kIsMappingAmountEnvParam},
    {Attr::IsMappingBaseValueParam, MacroMappingFlag::kIsMappingBaseValueParam},
    {Attr::IsMappingTotalValueParam, MacroMappingFlag::kIsMappingTotalValueParam},
    {Attr::IsMappingMinValueParam, MacroMappingFlag::kIsMappingMinValueParam},
    {Attr::IsMappingMaxValueParam, MacroMappingFlag::kIsMappingMaxValueParam},
}};

// The attributes that make a parameter take part in macro mapping; without any, ReadParamMacroMapping
// has nothing to read (the others it reads only follow one of these).
constexpr ParamAttributeSet kMacroMappingAttributes = []
{
    ParamAttributeSet attributes{Attr::Mappable, Attr::IsMappingParam, Attr::IsMacroNameParam};
    for (const SMappingRole& role : kMappingRoles)
        attributes.Add(role.mAttribute);
    return attributes;
}();

ContentLoader::SMappingAttributes MappingAttributesOf(const ParamAttributes& inAttributes)
{
    return {inAttributes.Value(Attr::Mapping),
            inAttributes.Value(Attr::MappingMin),
            inAttributes.Value(Attr::MappingMax),
            inAttributes.Value(Attr::MappingPrecision),
            inAttributes.Value(Attr::MappingPrecisionFinetune),
            inAttributes.Value(Attr::MappingFlipped),
            inAttributes.Value(Attr::MappingTable)};
}

std::optional<std::string_view> OptionalValue(const rapidxml::xml_node<>& inElement, Attr inAttribute)
{
    const auto* attribute = ContentXml::FindAttribute(inElement, NameOf(inAttribute));
    if (attribute == nullptr)
        return std::nullopt;
    return ContentXml::ValueOf(*attribute);
}

int ReadPrecision(std::string_view inText, const std::string& inName, Attr inAttribute)
{
    // A text without a number reads as 0, as the C library reads it.
    const int64_t value = LeadingInteger(inText).value_or(0);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        VELMORA_THROW(inName + ": " + std::string(NameOf(inAttribute)) + " is out of range: " + std::string(inText));
    return static_cast<int>(value);
}

} // namespace

void ContentLoader::ReadParamItems(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    const rapidxml::xml_node<>& element = inInput.mElement;
    const std::string& name = ioDescriptor.mName;
    ioDescriptor.mHasItems = true;
    ioDescriptor.mItemList = nullptr;
    ioDescriptor.mVersionedEntries.clear();

    bool versioned = false;
    bool normal = false;
    for (const auto* child : ContentXml::ChildElementsOf(element))
    {
        if (ContentXml::NameOf(*child) == "item_list" && ContentXml::FindAttribute(*child, "version") != nullptr)
            versioned = true;
        else
            normal = true;
    }
    if (versioned && normal)
        VELMORA_THROW(name + ": can't have versionned item_list and normal items in the same param.");

    if (!versioned)
        ioDescriptor.mItemList = &ReadUnversionnedItemList(
            element, inInput.mInfo, name, ioDescriptor.mTransmissionMode.Load() != TransmissionMode::kNotTransmitted);
    else
        for (const auto* child : ContentXml::ChildElementsOf(element))
        {
            const ItemList& list = FindNamedList(*child, inInput.mInfo);
            AddVersionedEntry(ioDescriptor, {ReadChildVersion(*child, {}, inInput.mInfo), &list, {}},
                              "Versionned item lists must be ordered by version number");
            ioDescriptor.mItemList = &list;
        }

    const size_t count = ioDescriptor.GetItemCount();
    const auto defaultItem = inInput.mAttributes.Value(Attr::DefaultItem);
    if (defaultItem && count > 0)
    {
        const auto whole = ContentNumbers::ReadShortWhole(*defaultItem);
        const double index =
            whole ? *whole : std::trunc(ArithmeticExpression::Evaluate(*defaultItem, inInput.mInfo.mNumericConstants));
        if (!(index >= 0.0 && index < static_cast<double>(count)))
            VELMORA_THROW(name + ": default_item " + ContentNumbers::FormatDefault(index) + " invalid. Parameter has " +
                          std::to_string(count) + " discrete values.");
        const float value = count == 1 ? 0.0f : static_cast<float>(index / static_cast<double>(count - 1));
        ioDescriptor.mDefaultValue.SetFloat(value);
        ioDescriptor.mResetValue = value;
    }
    else
        ioDescriptor.mDefaultValue.SetFloat(0.0f);
}

void ContentLoader::ReadParamMacroMapping(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    const ParamAttributes& attributes = inInput.mAttributes;
    if (!attributes.HasAny(kMacroMappingAttributes))
        return;
    const DoubleConstantTable& constants = inInput.mInfo.mNumericConstants;
    const std::string& name = ioDescriptor.mName;
    uint32_t& flags = ioDescriptor.mMacroMappingFlags;
    using namespace MacroMappingFlag;

    const auto mappableName = [&]
    { return ExpandBlockIndices(RequiredValue(attributes, Attr::MappableParam, __LINE__), name, 0); };

    if (const auto value = attributes.Value(Attr::Mappable))
    {
        SetBit(flags, kMappable, ReadBool(*value, ioDescriptor, Attr::Mappable));
        ioDescriptor.SetMappingParamName(
            ExpandBlockIndices(RequiredValue(attributes, Attr::MappingParam, __LINE__), name, 0));
        if (const auto count = attributes.Value(Attr::NbMapping))
            ioDescriptor.mNbMappings = EvaluateInteger<uint64_t>(*count, constants, name, NameOf(Attr::NbMapping));
        if (const auto slot = attributes.Value(Attr::MappedSlot))
            ioDescriptor.mMappedSlot = ReadInteger(ExpandBlockIndices(*slot, name, 0), ioDescriptor, Attr::MappedSlot);
        const auto assignable = attributes.Value(Attr::MapAssignable);
        SetBit(flags, kMapAssignable, !assignable || ReadBool(*assignable, ioDescriptor, Attr::MapAssignable));
    }

    if (const auto value = attributes.Value(Attr::IsMappingParam))
    {
        const bool isMappingParam = ReadBool(*value, ioDescriptor, Attr::IsMappingParam);
        SetBit(flags, kIsMappingParam, isMappingParam);
        if (isMappingParam)
        {
            ioDescriptor.mBehaviourFlags |= BehaviourFlag::kSavedInState | BehaviourFlag::kSavedInPreset;
            // No mapping assigned: every byte set.
            const std::array<uint8_t, 4> unassigned{0xFF, 0xFF, 0xFF, 0xFF};
            SetDefaultValue(ioDescriptor, ParamValue(unassigned.data(), unassigned.size()));
        }
        ioDescriptor.SetMappableParamName(mappableName());
    }

    for (const SMappingRole& role : kMappingRoles)
    {
        const auto value = attributes.Value(role.mAttribute);
        if (!value)
            continue;
        const bool on = ReadBool(*value, ioDescriptor, role.mAttribute);
        SetBit(flags, role.mBit, on);
        if (on && (flags & kIsMappingParam) != 0)
            VELMORA_THROW("Param " + name + " can't have is_mapping_param and " + std::string(NameOf(role.mAttribute)) +
                          " at the same time.");
        ioDescriptor.SetMappableParamName(mappableName());
        const std::string index = ExpandBlockIndices(RequiredValue(attributes, Attr::MappingIndex, __LINE__), name, 0);
        ioDescriptor.mMappingIndex = EvaluateInteger<int32_t>(index, constants, name, NameOf(Attr::MappingIndex));
    }

    if (const auto value = attributes.Value(Attr::IsMacroNameParam))
    {
        const bool on = ReadBool(*value, ioDescriptor, Attr::IsMacroNameParam);
        SetBit(flags, kIsMacroNameParam, on);
        if (on && (flags & (kIsMappingParam | kIsMappingAmountParam)) != 0)
            VELMORA_THROW("Param " + name +
                          " can't have is_macro_name_param and is_mapping_param or is_mapping_amount_param at the "
                          "same time.");
        if (!ioDescriptor.IsDataParameter())
            VELMORA_THROW("Parameter with is_macro_name_param must be a data parameter. (requires attribute datasize)");
    }
}

void ContentLoader::ReadParamValueMapping(const SParamTagInput& inInput, ParamDescriptor& ioDescriptor)
{
    const std::string& name = ioDescriptor.mName;
    const auto children = xml_tools::ChildElements(inInput.mElement, "mapping");
    if (ReadMappingAttributesInto(MappingAttributesOf(inInput.mAttributes), "param", name, inInput.mInfo,
                                  ioDescriptor.mMapping))
    {
        if (!children.empty())
            VELMORA_THROW(name + ": can't have <mapping> child node if the param already has mapping attributes");
        return;
    }
    if (children.empty())
        return;

    for (const auto* child : children)
    {
        const Version version = ReadChildVersion(*child, name, inInput.mInfo);
        auto mapping = ReadMappingNode(*child, name, inInput.mInfo);
        if (!mapping)
            VELMORA_THROW(name + ": missing mapping info in <mapping> child node.");
        AddVersionedEntry(ioDescriptor, {version, nullptr, std::move(*mapping)},
                          "Versionned mappings must be ordered by version number");
    }
    ioDescriptor.mMapping = ioDescriptor.mVersionedEntries.back().mMapping;
}

std::optional<PotardMappingVariant> ContentLoader::ReadMappingAttributes(const SMappingAttributes& inAttributes,
                                                                         std::string_view inElementName,
                                                                         const std::string& inParamName,
                                                                         SPredefinedInfo& ioInfo)
{
    std::optional<PotardMappingVariant> result(std::in_place);
    if (!ReadMappingAttributesInto(inAttributes, inElementName, inParamName, ioInfo, *result))
        result.reset();
    return result;
}

bool ContentLoader::ReadMappingAttributesInto(const SMappingAttributes& inAttributes, std::string_view inElementName,
                                              const std::string& inParamName, SPredefinedInfo& ioInfo,
                                              PotardMappingVariant& outMapping)
{
    PotardMappingVariant& mapping = outMapping;
    if (inAttributes.mMapping || inAttributes.mMin || inAttributes.mMax)
    {
        if (inAttributes.mTable)
            VELMORA_THROW("mapping-table is not compatible with mapping, mapping-min, and mapping-max.");
        mapping = CreateMappingFromTag(inAttributes.mMapping.value_or("linear"));
        if (!mapping.HasOwnRange())
        {
            if (!inAttributes.mMin)
                RequiredValue(nullptr, NameOf(Attr::MappingMin), inParamName, __LINE__);
            if (!inAttributes.mMax)
                RequiredValue(nullptr, NameOf(Attr::MappingMax), inParamName, __LINE__);
            const DoubleConstantTable& constants = ioInfo.mNumericConstants;
            const auto end = [&](std::string_view inText)
            { return NarrowToFloat(ArithmeticExpression::Evaluate(inText, constants)); };
            mapping.SetRange(end(*inAttributes.mMin), end(*inAttributes.mMax));
        }
    }
    else if (inAttributes.mTable)
    {
        const auto* table =
            ioInfo.mDescriptors != nullptr ? ioInfo.mDescriptors->FindMappingTable(*inAttributes.mTable) : nullptr;
        if (table == nullptr)
            VELMORA_THROW("mapping-table '" + std::string(*inAttributes.mTable) + "' not found.");
        // The set owns the table; the mapping refers to it and takes its first and last values as range.
        mapping = PotardMappingVariant(table);
    }
    else
        return false; // none declared

    if (inAttributes.mPrecision)
    {
        const int precision = ReadPrecision(*inAttributes.mPrecision, inParamName, Attr::MappingPrecision);
        int finePrecision = precision;
        if (inAttributes.mPrecisionFinetune)
        {
            const int fine =
                ReadPrecision(*inAttributes.mPrecisionFinetune, inParamName, Attr::MappingPrecisionFinetune);
            if (fine != -1)
                finePrecision = fine;
        }
        mapping.SetPrecision(precision, finePrecision);
    }
    if (inAttributes.mFlipped)
        mapping.SetFlipped(
            xml_tools::AttributeValueToBool(*inAttributes.mFlipped, inElementName, NameOf(Attr::MappingFlipped)));
    return true;
}

std::optional<PotardMappingVariant> ContentLoader::ReadMappingNode(const rapidxml::xml_node<>& inElement,
                                                                   const std::string& inParamName,
                                                                   SPredefinedInfo& ioInfo)
{
    const SMappingAttributes attributes{OptionalValue(inElement, Attr::Mapping),
                                        OptionalValue(inElement, Attr::MappingMin),
                                        OptionalValue(inElement, Attr::MappingMax),
                                        OptionalValue(inElement, Attr::MappingPrecision),
                                        OptionalValue(inElement, Attr::MappingPrecisionFinetune),
                                        OptionalValue(inElement, Attr::MappingFlipped),
                                        OptionalValue(inElement, Attr::MappingTable)};
    return ReadMappingAttributes(attributes, "mapping", inParamName, ioInfo);
}

} // namespace Velmora::WrapperLib
