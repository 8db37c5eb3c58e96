#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ContentLoaderXml.h"
#include "VelmoraProcessor/ContentNumbers.h"

#include "Params/ParamId.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kCategory = "description";
constexpr std::string_view kIndexToken = "IDX_";

// An instrument table cannot hold more parameters than a slot has identifiers; a file that would
// make more (or a block repeated more often) is refused before it exhausts the host's memory.
constexpr int64_t kMaxParamsPerTable = kParamIdsPerSlot;

using ContentXml::FindAttribute;
using ContentXml::NameOf;

std::string ValueOf(const rapidxml::xml_attribute<>& inAttribute)
{
    return std::string(ContentXml::ValueOf(inAttribute));
}

std::string JoinedPrefix(const std::string& inPrefix, bool inSeparator, std::string_view inSeparatorText)
{
    return inPrefix.empty() ? std::string() : inPrefix + (inSeparator ? std::string(inSeparatorText) : std::string());
}

// A block's name and number of instances; the counting walk and the reading walk read them alike.
struct SBlockCount
{
    std::string mName;
    int32_t mCount = 1;
};

SBlockCount ReadBlockCount(const rapidxml::xml_node<>& inBlock, const DoubleConstantTable& inConstants)
{
    const auto* name = FindAttribute(inBlock, "name");
    xml_tools::CheckRequiredAttribute(name, ContentXml::SourceFile(__FILE__), __LINE__, "name", {});
    SBlockCount block{ValueOf(*name), 1};
    if (const auto* nb = FindAttribute(inBlock, "nbblock"))
    {
        const double value = ArithmeticExpression::Evaluate(ContentXml::ValueOf(*nb), inConstants);
        const auto count = ContentNumbers::TruncateToInt32(value);
        if (!count || *count < 0 || *count > kMaxParamsPerTable)
            VELMORA_THROW("Bad nbblock in block " + block.mName + ": " +
                          (count ? std::to_string(*count) : ContentNumbers::FormatDefault(value)));
        block.mCount = *count;
    }
    return block;
}

int32_t ReadFirstBlock(const rapidxml::xml_node<>& inBlock, const std::string& inBlockName,
                       const DoubleConstantTable& inConstants)
{
    const auto* first = FindAttribute(inBlock, "firstblock");
    if (first == nullptr)
        return 1;
    const double value = ArithmeticExpression::Evaluate(ContentXml::ValueOf(*first), inConstants);
    const auto number = ContentNumbers::TruncateToInt32(value);
    if (!number)
        VELMORA_THROW("Bad firstblock in block " + inBlockName + ": " + ContentNumbers::FormatDefault(value));
    return *number;
}

bool ReadBlockBool(const rapidxml::xml_node<>& inBlock, std::string_view inName, bool inDefault)
{
    const auto* attribute = FindAttribute(inBlock, inName);
    return attribute != nullptr ? xml_tools::AttributeValueToBool(ContentXml::ValueOf(*attribute), "block", inName)
                                : inDefault;
}

// The item list a block takes its instance names (or display names) from, checked against the
// number of instances; null when the block names none.
const ItemList* FindBlockList(const rapidxml::xml_node<>& inBlock, std::string_view inAttribute,
                              const SBlockCount& inBlockCount, const ContentLoader::SPredefinedInfo& inInfo)
{
    const auto* attribute = FindAttribute(inBlock, inAttribute);
    if (attribute == nullptr)
        return nullptr;
    const std::string listName = ValueOf(*attribute);
    const auto found = inInfo.mItemLists.find(listName);
    if (found == inInfo.mItemLists.end())
        VELMORA_THROW("can't find item_list " + listName + " for block " + inBlockCount.mName);
    const ItemList& list = *found->second;
    if (list.GetCount() != static_cast<size_t>(inBlockCount.mCount))
        VELMORA_THROW("item_list " + listName + " has " + std::to_string(list.GetCount()) + " values but block " +
                      inBlockCount.mName + " expects " + std::to_string(inBlockCount.mCount));
    return &list;
}

const rapidxml::xml_node<>& RequireSingleSection(const rapidxml::xml_node<>& inRoot, std::string_view inName)
{
    const auto sections = xml_tools::ChildElements(inRoot, inName);
    const auto* section =
        xml_tools::CheckRequiredNode(sections.front(), ContentXml::SourceFile(__FILE__), __LINE__, inName);
    if (std::next(sections.begin()) != sections.end())
        VELMORA_THROW("Only one " + std::string(inName) + " node is allowed");
    return *section;
}

void CheckParamCount(uint64_t inCount, const rapidxml::xml_node<>& inElement)
{
    if (inCount > static_cast<uint64_t>(kMaxParamsPerTable))
        VELMORA_THROW("Too many parameters in " + std::string(NameOf(inElement)) + ": more than " +
                      std::to_string(kMaxParamsPerTable));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Block indices

std::string ExpandBlockIndices(std::string_view inText, std::string_view inParamName, int inOffset)
{
    std::string result(inText);
    size_t position = result.find(kIndexToken);
    while (position != std::string::npos)
    {
        const size_t nameStart = position + kIndexToken.size();
        const size_t nameEnd =
            std::min({result.find_first_of(" _", nameStart), result.find(kIndexToken, nameStart), result.size()});
        const std::string blockName = result.substr(nameStart, nameEnd - nameStart);
        if (blockName.empty())
            VELMORA_THROW("Empty block name in '" + std::string(inText) + "' for parameter " +
                          std::string(inParamName));

        // The first occurrence of the block name that a number follows.
        size_t digits = std::string_view::npos;
        for (size_t found = inParamName.find(blockName); found != std::string_view::npos;
             found = inParamName.find(blockName, found + 1))
        {
            const size_t after = found + blockName.size();
            if (after < inParamName.size() && inParamName[after] >= '0' && inParamName[after] <= '9')
            {
                digits = after;
                break;
            }
        }
        if (digits == std::string_view::npos)
            VELMORA_THROW("Couldn't find idx in block " + blockName + " for parameter " + std::string(inParamName));

        size_t digitsEnd = digits;
        while (digitsEnd < inParamName.size() && inParamName[digitsEnd] >= '0' && inParamName[digitsEnd] <= '9')
            ++digitsEnd;
        const std::string_view number = inParamName.substr(digits, digitsEnd - digits);
        const std::optional<int32_t> index = WholeNumber<int32_t>::Exact(number);
        if (!index)
            VELMORA_THROW("Bad block index for parameter " + std::string(inParamName) + ": " + std::string(number));

        const std::string replacement = std::to_string(int64_t{*index} + inOffset);
        result.replace(position, kIndexToken.size() + blockName.size(), replacement);
        position = result.find(kIndexToken, position + replacement.size());
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Walk and count

void ContentLoader::ReadAndInsertParamsTags(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo,
                                            ParametersParsingHelper& ioHelper, const SNamingContext& inNaming)
{
    VLOG(kCategory, CLog::kInfo, "ReadAndInsertParamsTags ", NameOf(inElement),
         ", inBlockNodeName:", inNaming.inBlockNodeName);
    for (const auto* child : ContentXml::ChildElementsOf(inElement))
    {
        const std::string_view kind = NameOf(*child);
        if (kind == "param")
            ReadAndInsertParam(*child, ioInfo, ioHelper, inNaming);
        else if (kind == "block")
            ReadBlock(*child, ioInfo, ioHelper, inNaming);
        else if (kind == "if")
        {
            if (ContentXml::IsConditionTrue(*child, ioInfo.mTextConstants, ioInfo.mNumericConstants))
                ReadAndInsertParamsTags(*child, ioInfo, ioHelper, inNaming);
        }
        else if (kind == "xmlfile_parameters")
        {
            const SIncludedXmlFile included = LoadIncludedXmlFile(*child, ioInfo);
            IncludedFileScope scope(ioInfo, included.mCanonicalPath);
            const rapidxml::xml_node<>& root = *included.mDocument->GetFirstElement();
            ReadItemLists(root, ioInfo, false);
            ReadMappingTables(root, ioInfo);
            ReadAndInsertParamsTags(root, ioInfo, ioHelper, inNaming);
        }
        else if (kind != "constants" && kind != "item_list" && kind != "mapping-table")
            VELMORA_THROW("Node not enabled " + std::string(kind) + " under parent " + std::string(NameOf(inElement)));
    }
}

size_t ContentLoader::CountParamsTags(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo)
{
    // Each term is checked as it is added, so that no product or sum can wrap.
    uint64_t count = 0;
    const auto add = [&](uint64_t inTerm)
    {
        count += inTerm;
        CheckParamCount(count, inElement);
    };

    // One walk counts the params and tells which other elements there are: most sections hold
    // params only, and each walk over thousands of children costs.
    uint64_t paramCount = 0;
    bool hasIncludes = false;
    bool hasBlocks = false;
    bool hasConditions = false;
    for (const auto* child : ContentXml::ChildElementsOf(inElement))
    {
        const std::string_view name = NameOf(*child);
        paramCount += name == "param" ? 1 : 0;
        hasIncludes = hasIncludes || name == "xmlfile_parameters";
        hasBlocks = hasBlocks || name == "block";
        hasConditions = hasConditions || name == "if";
    }

    if (hasIncludes)
        for (const auto* include : xml_tools::ChildElements(inElement, "xmlfile_parameters"))
        {
            const SIncludedXmlFile included = LoadIncludedXmlFile(*include, ioInfo);
            IncludedFileScope scope(ioInfo, included.mCanonicalPath);
            const rapidxml::xml_node<>& root = *included.mDocument->GetFirstElement();
            // An unsupported element ends the included file's constants only; it has been logged.
            ParseConstants(root, ioInfo);
            add(CountParamsTags(root, ioInfo));
        }
    if (hasBlocks)
        for (const auto* block : xml_tools::ChildElements(inElement, "block"))
        {
            const SBlockCount blockCount = ReadBlockCount(*block, ioInfo.mNumericConstants);
            add(static_cast<uint64_t>(blockCount.mCount) * CountParamsTags(*block, ioInfo));
        }
    add(paramCount);
    if (hasConditions)
        for (const auto* condition : xml_tools::ChildElements(inElement, "if"))
            if (ContentXml::IsConditionTrue(*condition, ioInfo.mTextConstants, ioInfo.mNumericConstants))
                add(CountParamsTags(*condition, ioInfo));
    return static_cast<size_t>(count);
}

void ContentLoader::ReadAndInsertParam(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo,
                                       ParametersParsingHelper& ioHelper, const SNamingContext& inNaming)
{
    // Read in its place in the table.
    EmplaceParam(ioHelper,
                 [&](ParamDescriptor& ioDescriptor)
                 {
                     ReadParamTagInto(ioDescriptor, inElement, ioInfo, ioHelper.mIsHostSection, inNaming,
                                      ioHelper.mMainProcessorName, ioHelper.mAllowAssignableInternalParam,
                                      ioHelper.mMidiAssignableByDefault);
                     // As a view: the sizes are compared first (a string compares the characters).
                     if (std::string_view(ioDescriptor.mName) == "PluginEnabled")
                         VLOG(kCategory, CLog::kWarning,
                              "Deprecated mandatory parameter PluginEnabled found in xml "
                              "parameters file, consider removing it.");
                     ioHelper.OnParamRead(ioDescriptor, inElement);
                 });
}

void ContentLoader::ReadBlock(const rapidxml::xml_node<>& inBlock, SPredefinedInfo& ioInfo,
                              ParametersParsingHelper& ioHelper, const SNamingContext& inNaming)
{
    const SBlockCount block = ReadBlockCount(inBlock, ioInfo.mNumericConstants);
    const int32_t firstBlock = ReadFirstBlock(inBlock, block.mName, ioInfo.mNumericConstants);
    bool separator = ReadBlockBool(inBlock, "underscore", true);
    const bool procNameNoPrefix = ReadBlockBool(inBlock, "block_procname_no_prefix", false);
    const auto* displayName = FindAttribute(inBlock, "display_name");
    const auto* parentGroupName = FindAttribute(inBlock, "parent_group_name");
    const auto* groupName = FindAttribute(inBlock, "group_name");
    const auto* procNameAttribute = FindAttribute(inBlock, "block_procname");
    const std::string procName = procNameAttribute != nullptr ? ValueOf(*procNameAttribute) : std::string();

    // An unnamed single block that only groups adds no separator to the names inside.
    if (block.mName.empty() && block.mCount == 1 && (groupName != nullptr || parentGroupName != nullptr))
        separator = false;

    const ItemList* names = FindBlockList(inBlock, "name_list", block, ioInfo);
    const ItemList* displayNames = FindBlockList(inBlock, "display_name_list", block, ioInfo);

    for (int32_t i = 0; i < block.mCount; ++i)
    {
        const std::string number = block.mCount == 1 ? std::string() : std::to_string(int64_t{firstBlock} + i);
        const std::string index = std::to_string(i);

        std::string instanceName;
        if (const auto* attribute = FindAttribute(inBlock, "block" + index + "_name"))
            instanceName = ValueOf(*attribute);
        else if (names != nullptr)
            instanceName = names->mTexts[static_cast<size_t>(i)];
        else
            instanceName = block.mName + number;

        SNamingContext child;
        child.inBlockNodeName = JoinedPrefix(inNaming.inBlockNodeName, inNaming.inUnderscore, "_") + instanceName;
        const std::string& prefix = child.inBlockNodeName;

        std::string instanceDisplayName;
        if (const auto* attribute = FindAttribute(inBlock, "block" + index + "_displayname"))
            instanceDisplayName = ExpandBlockIndices(ContentXml::ValueOf(*attribute), prefix, 0);
        else if (displayNames != nullptr)
            instanceDisplayName = displayNames->mTexts[static_cast<size_t>(i)];
        else if (displayName != nullptr)
        {
            instanceDisplayName = ExpandBlockIndices(ContentXml::ValueOf(*displayName), prefix, 0);
            if (!instanceDisplayName.empty())
                instanceDisplayName += number;
        }
        else
            instanceDisplayName = instanceName;

        child.inBlockDisplayName =
            instanceDisplayName.empty()
                ? inNaming.inBlockDisplayName
                : JoinedPrefix(inNaming.inBlockDisplayName, inNaming.inUnderscore, " ") + instanceDisplayName;
        child.inBlockProcName = JoinedPrefix(inNaming.inBlockProcName, inNaming.inUnderscore, "_") +
                                (procName.empty() ? std::string() : procName + number);

        std::optional<std::string> expandedGroup;
        if (groupName != nullptr)
            expandedGroup = ExpandBlockIndices(ContentXml::ValueOf(*groupName), prefix, 0);
        const std::string group =
            expandedGroup ? *expandedGroup : (!instanceDisplayName.empty() ? instanceDisplayName : instanceName);
        if (parentGroupName != nullptr)
        {
            child.inParentGroupName = ValueOf(*parentGroupName);
            child.inGroupName = group;
            if (child.inParentGroupName.empty())
            {
                child.inParentGroupName = JoinedPrefix(inNaming.inParentGroupName, true, " ") + group;
                child.inGroupName.clear();
            }
        }
        else if (!inNaming.inParentGroupName.empty())
        {
            child.inParentGroupName = inNaming.inParentGroupName;
            child.inGroupName =
                expandedGroup ? *expandedGroup : (!inNaming.inGroupName.empty() ? inNaming.inGroupName : group);
        }
        else
        {
            child.inParentGroupName = group;
            child.inGroupName = inNaming.inGroupName;
        }

        child.inUnderscore = separator;
        child.inProcNameNoPrefix = procNameNoPrefix;
        ReadAndInsertParamsTags(inBlock, ioInfo, ioHelper, child);
    }
}

// ---------------------------------------------------------------------------------------------
// Sections

void ContentLoader::ReadParameterList(const rapidxml::xml_node<>& inSection, SPredefinedInfo& ioInfo,
                                      ParametersParsingHelper& ioHelper)
{
    ReadAndInsertParamsTags(inSection, ioInfo, ioHelper, SNamingContext{});
}

void ContentLoader::ReadParameterSections(rapidxml::xml_node<>& ioRoot, SPredefinedInfo& ioInfo)
{
    const rapidxml::xml_node<>& hostSection = RequireSingleSection(ioRoot, "vst");
    const rapidxml::xml_node<>& internalSection = RequireSingleSection(ioRoot, "internal");

    ParameterDescriptors& descriptors = GetDescriptors();
    const std::unique_ptr<ParametersParsingHelper> helper = CreateParametersParsingHelper(
        &descriptors, true, mIsMainLoad, mAllowAssignableInternalParam, mMidiAssignableByDefault);
    helper->mMainProcessorName = mMainProcessorName;

    // Both sections are counted before either is read: the count reads every included file's
    // constants, and the tables are sized once. The MIDI CC helpers take room in neither the name
    // index nor the sets.
    const size_t reservedHostCount = static_cast<size_t>(ParameterDescriptors::kReservedHostParamsBeforeMidiHelpers);
    const size_t hostCount = reservedHostCount + CountParamsTags(hostSection, ioInfo);
    const size_t internalCount = static_cast<size_t>(ParameterDescriptors::kReservedInternalParamCount) +
                                 CountParamsTags(internalSection, ioInfo);
    descriptors.Reserve(hostCount, internalCount);

    ReadParameterList(hostSection, ioInfo, *helper);
    AddReservedHostParameters(*helper);

    helper->mPreviousAutomatable = true;
    helper->mIsHostSection = false;
    ReadParameterList(internalSection, ioInfo, *helper);
    AddMandatoryInternalParameters(*helper);
}

} // namespace Velmora::WrapperLib
