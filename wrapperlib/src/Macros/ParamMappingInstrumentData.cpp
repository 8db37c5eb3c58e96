#include "Macros/ParamMappingInstrumentData.h"

#include "Params/InstrumentTable.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kForBadlyFormed = "[XML] Mapping : For Node bad formed (from and to are mandatory)";

const rapidxml::xml_attribute<>* Find(const XmlNode& inNode, std::string_view inName)
{
    return inNode.first_attribute(inName.data(), inName.size());
}

std::optional<std::string_view> Text(const XmlNode& inNode, std::string_view inName)
{
    const rapidxml::xml_attribute<>* attribute = Find(inNode, inName);
    if (attribute == nullptr)
        return std::nullopt;
    return xml_tools::ValueOf(*attribute);
}

std::string TextOr(const XmlNode& inNode, std::string_view inName, std::string_view inDefault = {})
{
    return std::string(Text(inNode, inName).value_or(inDefault));
}

std::string RequiredText(const XmlNode& inNode, std::string_view inName)
{
    const rapidxml::xml_attribute<>* attribute = Find(inNode, inName);
    xml_tools::CheckRequiredAttribute(attribute, SourceLocationWithoutExtension(__FILE__), __LINE__, inName,
                                      xml_tools::NameOf(inNode));
    return std::string(xml_tools::ValueOf(*attribute));
}

// Reads the float attribute into the field when present.
void ReadFloat(const XmlNode& inNode, std::string_view inName, float& ioField)
{
    if (const auto text = Text(inNode, inName))
        ioField = ReadMappingFloat(*text);
}

std::vector<XmlNode*> Children(const XmlNode& inNode, std::string_view inName)
{
    std::vector<XmlNode*> result;
    for (XmlNode* child : xml_tools::ChildElements(inNode, inName))
        result.push_back(child);
    return result;
}

// The "from" and "to" of a root-level "for", or none (reported) when one is missing.
std::optional<std::pair<int64_t, int64_t>> ReadForRange(const XmlNode& inFor)
{
    const auto from = Text(inFor, "from");
    const auto to = Text(inFor, "to");
    if (!from || !to)
    {
        VLOG("parameters", CLog::kError, kForBadlyFormed);
        return std::nullopt;
    }
    return std::pair<int64_t, int64_t>{ReadMappingInt(*from), ReadMappingInt(*to)};
}

// The idx2 of one "for" pass: the expression's value with IDX = idx, truncated toward zero.
int64_t EvaluateIdx2(std::string_view inExpression, int64_t inIdx)
{
    DoubleConstantTable constants;
    constants["IDX"] = static_cast<double>(inIdx);
    const double value = ArithmeticExpression::Evaluate(inExpression, constants);
    // Converting a non-finite or out-of-range double to an integer is undefined.
    if (!std::isfinite(value) || value <= static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0 ||
        value >= static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0)
        VELMORA_THROW("[XML] Mapping : idx2 " + std::string(inExpression) + " does not give a 32-bit integer for IDX " +
                      std::to_string(inIdx));
    return static_cast<int64_t>(std::trunc(value));
}

MappingCondition ConditionWithEnvelope(const MappingEnvelope& inEnvelope)
{
    MappingCondition condition;
    condition.envelope = inEnvelope;
    return condition;
}

MappingDest ReadDest(const XmlNode& inDestNode)
{
    MappingDest dest;
    dest.name = RequiredText(inDestNode, "name");
    if (const auto selectable = Text(inDestNode, "selectable"))
        dest.selectable = xml_tools::AttributeValueToBool(*selectable, xml_tools::NameOf(inDestNode), "selectable");
    dest.display_name = TextOr(inDestNode, "display_name");
    dest.display_param_name = TextOr(inDestNode, "display_param_name");
    ReadMappingEnvelope(inDestNode, dest.envelope);

    MappingCondition own;
    if (ReadMappingCondition(inDestNode, own, -1, -1))
        dest.conditions.push_back(std::move(own));

    for (XmlNode* child : xml_tools::ChildElements(inDestNode))
    {
        const std::string_view tag = xml_tools::NameOf(*child);
        if (tag == "condition")
        {
            MappingCondition condition = ConditionWithEnvelope(dest.envelope);
            if (ReadMappingCondition(*child, condition, -1, -1))
                dest.conditions.push_back(std::move(condition));
        }
        else if (tag == "for")
        {
            const auto from = Text(*child, "from");
            const auto to = Text(*child, "to");
            if (!from || !to)
                VELMORA_THROW(std::string(kForBadlyFormed));
            const int64_t first = ReadMappingInt(*from);
            const int64_t last = ReadMappingInt(*to);
            const auto idx2Expression = Text(*child, "idx2");
            const std::vector<XmlNode*> conditions = Children(*child, "condition");
            for (int64_t idx = first; idx <= last && !conditions.empty(); ++idx)
            {
                const int64_t idx2 = idx2Expression ? EvaluateIdx2(*idx2Expression, idx) : -1;
                for (const XmlNode* conditionNode : conditions)
                {
                    MappingCondition condition = ConditionWithEnvelope(dest.envelope);
                    if (ReadMappingCondition(*conditionNode, condition, idx, idx2))
                        dest.conditions.push_back(std::move(condition));
                }
            }
        }
    }

    for (XmlNode* layout : xml_tools::ChildElements(inDestNode, "layout"))
        dest.layouts.push_back({RequiredText(*layout, "name"), RequiredText(*layout, "param")});
    return dest;
}

void CheckDiscreteFirst(const DestinationList& inDests)
{
    bool continuousSeen = false;
    for (const MappingDest& dest : inDests)
    {
        if (dest.IsDiscrete() && continuousSeen)
            VELMORA_THROW("[Mapping] Cannot define a discrete parameter after a continuous parameter on mapping");
        if (!dest.IsDiscrete() && !dest.name.empty())
            continuousSeen = true;
    }
}

void ReadLinks(const XmlNode& inNode, InstrumentMappingData& ioData)
{
    ioData.links.clear();
    for (XmlNode* node : xml_tools::ChildElements(inNode, "link"))
    {
        const auto name = Text(*node, "name");
        const auto linkedParam = Text(*node, "linked_param");
        const auto linkedValue = Text(*node, "linked_value");
        if (!name || !linkedParam || !linkedValue)
            continue;
        MappingLink link;
        link.name = *name;
        link.linked_param = *linkedParam;
        link.linked_value = ReadMappingFloat(*linkedValue);
        ReadFloat(*node, "linked_if_value", link.linked_if_value);
        const auto linkedParam2 = Text(*node, "linked_param2");
        const auto linkedValue2 = Text(*node, "linked_value2");
        if (linkedParam2 && linkedValue2)
        {
            link.linked_param2 = *linkedParam2;
            link.linked_value2 = ReadMappingFloat(*linkedValue2);
            ReadFloat(*node, "linked_if_value2", link.linked_if_value2);
        }
        ioData.links.push_back(std::move(link));
    }
}

void ReadDisplays(const XmlNode& inNode, const DestinationList& inDests, InstrumentMappingData& ioData)
{
    ioData.names.clear();
    for (XmlNode* node : xml_tools::ChildElements(inNode, "names"))
    {
        const auto name = Text(*node, "name");
        const auto displayParamName = Text(*node, "display_param_name");
        if (name && displayParamName)
            ioData.names.emplace_back(std::string(*name), std::string(*displayParamName));
    }

    ioData.displays.clear();
    for (XmlNode* node : xml_tools::ChildElements(inNode, "display"))
    {
        const auto param = Text(*node, "param");
        const auto displayName = Text(*node, "display_name");
        if (!param || !displayName)
            continue;
        const auto condValue = Text(*node, "cond_discrete_value");
        ioData.displays.push_back({std::string(*param), std::string(*displayName), TextOr(*node, "cond_param"),
                                   condValue ? ReadMappingInt(*condValue) : 0});
    }
    for (XmlNode* loop : xml_tools::ChildElements(inNode, "for"))
    {
        const auto range = ReadForRange(*loop);
        if (!range)
            continue;
        const std::vector<XmlNode*> displays = Children(*loop, "display");
        for (int64_t idx = range->first; idx <= range->second && !displays.empty(); ++idx)
            for (const XmlNode* node : displays)
            {
                const auto param = Text(*node, "param");
                const auto displayName = Text(*node, "display_name");
                const auto condParam = Text(*node, "cond_param");
                const auto condValue = Text(*node, "cond_discrete_value");
                if (!param || !displayName || !condParam || !condValue)
                    continue;
                ioData.displays.push_back({SubstituteIndices(*param, idx, -1), std::string(*displayName),
                                           SubstituteIndices(*condParam, idx, -1), ReadMappingInt(*condValue)});
            }
    }

    for (const MappingDest& dest : inDests)
    {
        for (const MappingCondition& condition : dest.conditions)
        {
            if (!condition.param.empty() && !condition.display_name.empty())
                ioData.displays.push_back({condition.param, condition.display_name, {}, -1});
            if (!condition.else_param.empty() && !condition.else_display_name.empty())
                ioData.displays.push_back({condition.else_param, condition.else_display_name, {}, -1});
        }
        if (!dest.display_name.empty() && !dest.name.empty())
        {
            ioData.displays.push_back({dest.name, dest.display_name, {}, -1});
            if (!dest.display_param_name.empty())
                ioData.names.emplace_back(dest.name, dest.display_param_name);
        }
    }
}

void ReadBipolars(const XmlNode& inNode, InstrumentMappingData& ioData)
{
    ioData.bipolars.clear();
    for (XmlNode* node : xml_tools::ChildElements(inNode, "bipolar"))
        if (const auto name = Text(*node, "name"))
            ioData.bipolars.emplace_back(*name);
    for (XmlNode* loop : xml_tools::ChildElements(inNode, "for"))
    {
        const auto range = ReadForRange(*loop);
        if (!range)
            continue;
        const std::vector<XmlNode*> bipolars = Children(*loop, "bipolar");
        for (int64_t idx = range->first; idx <= range->second && !bipolars.empty(); ++idx)
            for (const XmlNode* node : bipolars)
                if (const auto name = Text(*node, "name"))
                    ioData.bipolars.push_back(SubstituteIndices(*name, idx, -1));
    }
}

// The key of an instrument name: its versionless name in the table, else its name with version.
uint32_t InstrumentKeyOfName(std::string_view inName)
{
    for (uint32_t key = 0; key < kMappingInstrumentCount; ++key)
        if (GetInstrumentNameFromKey(key, false) == inName)
        {
            if (key != 0)
                return key;
            break;
        }
    return GetInstrumentKeyFromName(inName);
}

} // namespace

int32_t ReadMappingInt(std::string_view inText)
{
    return CNumber<int32_t>::Sto(inText);
}

float ReadMappingFloat(std::string_view inText)
{
    return CNumber<float>::Sto(inText);
}

std::string SubstituteIndices(std::string_view inText, int64_t inIdx, int64_t inIdx2)
{
    std::string text(inText);
    if (inIdx2 != -1)
        ReplaceAll(text, "IDX2", std::to_string(inIdx2));
    if (inIdx != -1)
        ReplaceAll(text, "IDX", std::to_string(inIdx));
    return text;
}

size_t ReadMappingEnvelope(const XmlNode& inNode, MappingEnvelope& ioEnvelope)
{
    for (const auto& [name, field] : {std::pair<std::string_view, std::string*>{"min", &ioEnvelope.min},
                                      {"max", &ioEnvelope.max},
                                      {"env_ymin", &ioEnvelope.env_ymin},
                                      {"env_ymid", &ioEnvelope.env_ymid},
                                      {"env_xmid", &ioEnvelope.env_xmid},
                                      {"env_ymax", &ioEnvelope.env_ymax}})
        if (const auto text = Text(inNode, name))
            *field = *text;

    for (size_t n = 1;; ++n)
    {
        const auto step = Text(inNode, "env_step" + std::to_string(n));
        if (!step)
            break;
        ioEnvelope.steps.emplace_back(*step);
        if (ioEnvelope.steps.size() > kMaxEnvelopeSteps)
            VELMORA_THROW("Does not support more than 31 steps (e.g 32 points) on envelopes - you must modify both "
                          "gui-macro.xml and macro-internal-params.xml");
    }
    return ioEnvelope.steps.size();
}

bool ReadMappingCondition(const XmlNode& inNode, MappingCondition& ioCondition, int64_t inIdx, int64_t inIdx2)
{
    const auto ifText = Text(inNode, "if");
    const auto paramText = Text(inNode, "param");
    if (!ifText || !paramText)
        return false;
    ioCondition.if_param = SubstituteIndices(*ifText, inIdx, inIdx2);
    ioCondition.param = SubstituteIndices(*paramText, inIdx, inIdx2);

    bool tested = false;
    for (const auto& [name, field] :
         {std::pair<std::string_view, float*>{"discrete_value", &ioCondition.discrete_value},
          {"not_discrete_value", &ioCondition.not_discrete_value},
          {"value", &ioCondition.value},
          {"greater_than", &ioCondition.greater_than},
          {"less_than", &ioCondition.less_than}})
        if (const auto text = Text(inNode, name))
        {
            *field = ReadMappingFloat(*text);
            tested = true;
            break;
        }
    if (!tested && Find(inNode, "sample_active") != nullptr)
    {
        ioCondition.sample_active = true;
        tested = true;
    }
    if (!tested && ioCondition.if_param != "1")
        return false;

    ioCondition.display_name = TextOr(inNode, "display_name");

    if (const auto andIf = Text(inNode, "and_if"))
    {
        ioCondition.and_if = SubstituteIndices(*andIf, inIdx, inIdx2);
        ReadFloat(inNode, "and_discrete_value", ioCondition.and_discrete_value);
        ReadFloat(inNode, "and_not_discrete_value", ioCondition.and_not_discrete_value);
        ReadFloat(inNode, "and_value", ioCondition.and_value);
        ReadFloat(inNode, "and_not_value", ioCondition.and_not_value);
        ReadFloat(inNode, "and_greater_than", ioCondition.and_greater_than);
        ReadFloat(inNode, "and_less_than", ioCondition.and_less_than);
        if (const auto and2If = Text(inNode, "and2_if"))
        {
            ioCondition.and2_if = SubstituteIndices(*and2If, inIdx, inIdx2);
            ReadFloat(inNode, "and2_discrete_value", ioCondition.and2_discrete_value);
            ReadFloat(inNode, "and2_not_discrete_value", ioCondition.and2_not_discrete_value);
            ReadFloat(inNode, "and2_value", ioCondition.and2_value);
            ReadFloat(inNode, "and2_not_value", ioCondition.and2_not_value);
        }
    }

    if (const auto elseParam = Text(inNode, "else_param"))
        ioCondition.else_param = SubstituteIndices(*elseParam, inIdx, inIdx2);
    if (const auto elseDisplayName = Text(inNode, "else_display_name"))
        ioCondition.else_display_name = *elseDisplayName;
    else if (!ioCondition.display_name.empty() && !ioCondition.else_param.empty())
        ioCondition.else_display_name = ioCondition.display_name;
    else
        ioCondition.else_display_name.clear();

    ReadMappingEnvelope(inNode, ioCondition.envelope);
    return true;
}

bool LoadDefaultParams(const XmlNode& inNode, DestinationList& outDests, InstrumentMappingData& outData)
{
    outDests.clear();
    for (XmlNode* destNode : xml_tools::ChildElements(inNode, "dest"))
        outDests.push_back(ReadDest(*destNode));
    CheckDiscreteFirst(outDests);

    ReadLinks(inNode, outData);
    ReadDisplays(inNode, outDests, outData);
    ReadBipolars(inNode, outData);
    return !outDests.empty();
}

bool LoadInstrumentParams(const XmlNode& inParamNode, std::vector<DestinationList>& ioPerInstrument,
                          DefaultMacroTable& ioMacros, InstrumentMappingTable& ioData)
{
    ioPerInstrument.resize(kMappingInstrumentCount);
    for (XmlNode* instrument : xml_tools::ChildElements(inParamNode, "instrument"))
    {
        const std::string name = RequiredText(*instrument, "name");
        const uint32_t key = InstrumentKeyOfName(name);
        if (key == 0 || key >= kMappingInstrumentCount)
        {
            VLOG("parameters", CLog::kError, "[XML] Mapping : bad instrument name found : ", name);
            return false;
        }
        if (LoadDefaultParams(*instrument, ioPerInstrument[key], ioData[key]))
        {
            if (const XmlNode* macros = xml_tools::ChildElements(*instrument, "defaultmappingmacro").front())
            {
                // The display data of these macros is not kept.
                auto scratch = std::make_unique<InstrumentMappingTable>();
                LoadDefaultMappingMacros(macros, ioMacros, *scratch, key);
            }
            continue;
        }
        if (key == kPresetPlayerInstrumentKey)
            return true;
        VLOG("parameters", CLog::kError, "[XML] Mapping : instrument ", GetInstrumentNameFromKey(key, false),
             " not found.");
        return false;
    }
    return true;
}

void LoadDefaultMappingMacros(const XmlNode* inNode, DefaultMacroTable& ioMacros, InstrumentMappingTable& ioData,
                              uint32_t inInstrumentKey)
{
    std::vector<DefaultMappingMacro>& macros = ioMacros.at(inInstrumentKey);
    macros.clear();
    if (inNode == nullptr)
        return;
    for (XmlNode* macroNode : xml_tools::ChildElements(*inNode, "macro"))
    {
        DefaultMappingMacro& macro = macros.emplace_back();
        macro.name = TextOr(*macroNode, "name");
        macro.display_param_name = TextOr(*macroNode, "display_param_name");
        LoadDefaultParams(*macroNode, macro.destinations, ioData.at(inInstrumentKey));
    }
}

} // namespace Velmora::WrapperLib
