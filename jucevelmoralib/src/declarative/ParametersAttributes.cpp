#include "jucevelmoralib/src/declarative/ParametersAttributes.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SharedObjects.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/ParametersAttributes.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using XmlNode = rapidxml::xml_node<>;
using xml_tools::NameOf;
using xml_tools::ValueOf;

std::string Resolved(const SShared& inShared, std::string_view inText)
{
    return inShared.BasicShared::SubstituteConstants(inText);
}

// The leading decimal number of the text as std::stoi reads it (blanks, a sign, digits); nothing
// when there is none or it does not fit.
std::optional<int32_t> LeadingInteger(std::string_view inText)
{
    return CNumber<int32_t>::Strto(inText).Checked();
}

const XmlNode* StyleOf(const XmlNode& inNode, const SShared& inShared)
{
    return UIBuilderUtils::GetStyleNode(inShared, inNode.first_attribute("predefined-style"));
}

void AddParameterNodes(const XmlNode& inParent, std::string_view inComponentName, SShared& ioShared,
                       std::vector<uint32_t>& ioIds, std::vector<std::string>& ioNames, bool inNodePass)
{
    const size_t passStart = ioNames.size();
    UIBuilderUtils::ForEachNode(
        inParent, ioShared, {},
        [&](const XmlNode& inChild)
        {
            const std::string_view tag = NameOf(inChild);
            if (tag == "params")
            {
                AddMultipleParameterNodes(inChild, inComponentName, ioShared, ioIds, ioNames);
                return;
            }
            if (tag != "multiple_params")
                return;
            const auto& param = XMLUtils::RequireUtilitiesAttribute("param", &inChild, nullptr);
            bool internal = false;
            const uint32_t id = ResolveParamId(inComponentName, ioShared, Resolved(ioShared, ValueOf(param)), internal);
            const auto* title = inChild.first_attribute("title");
            if (title == nullptr)
            {
                ioIds.push_back(id);
                return;
            }
            const std::string name = Resolved(ioShared, ValueOf(*title));
            if (ioNames.size() != ioIds.size())
                VELMORA_THROW_FILE(
                    "Component " + std::string(inComponentName) +
                    " : You cannot add multiple_params with a title after multiple_params without title.");
            if (const auto found = std::find(ioNames.begin(), ioNames.end(), name); found != ioNames.end())
            {
                const auto k = static_cast<size_t>(found - ioNames.begin());
                if (inNodePass && k >= passStart)
                    VELMORA_THROW_FILE(
                        "Component " + std::string(inComponentName) +
                        " : There are multiple_params nodes sharing the same title, this seems to be a typo.");
                ioIds[k] = id;
                return;
            }
            ioNames.push_back(name);
            ioIds.push_back(id);
        });
}

} // namespace

uint32_t ResolveParamId(std::string_view inComponentName, const SShared& inShared, std::string_view inName,
                        bool& ioInternal)
{
    const uint32_t id = inShared.ResolveParamId(inComponentName, inName, ioInternal);
    if (id != IViewControlled::kNoParamId)
        return id;
    if (inShared.mStrictParamNames)
        VELMORA_THROW_FILE("Param id not found " + std::string(inName));
    const auto number = LeadingInteger(inName);
    return number ? static_cast<uint32_t>(*number) : IViewControlled::kNoParamId;
}

ParamReference ReadParamAttribute(const XmlNode& inNode, std::string_view inComponentName,
                                  const rapidxml::xml_attribute<>* inAttribute, const SShared& inShared)
{
    if (inAttribute == nullptr)
        VELMORA_THROW_FILE("No parameter attribute for node " + std::string(inComponentName));
    ParamReference reference;
    reference.mName = Resolved(inShared, ValueOf(*inAttribute));
    if (const auto* internal = inNode.first_attribute("internal"))
        reference.mInternal = xml_tools::AttributeAto<int>(*internal) > 0;
    reference.mId = ResolveParamId(inComponentName, inShared, reference.mName, reference.mInternal);
    return reference;
}

SParameterAttribute ReadParametersAttributes(const XmlNode& inNode, std::string_view inComponentName, SShared& ioShared,
                                             std::string_view inAttributeName)
{
    SParameterAttribute attributes;
    attributes.mGenerator = ioShared.GetParameterControllerGenerator();
    if (const auto* multi = inNode.first_attribute("multi-param"))
    {
        // atoi of the texts as written.
        const int minimum = xml_tools::AttributeAto<int>(
            XMLUtils::RequireAttribute("param-idx-min", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__));
        const int maximum = xml_tools::AttributeAto<int>(
            XMLUtils::RequireAttribute("param-idx-max", &inNode, nullptr, {}, VELMORA_LOCATION, __LINE__));
        ioShared.GetDoubleConstants()["PARAM_MIN"] = minimum;
        ioShared.GetDoubleConstants()["PARAM_MAX"] = maximum;
        if (!ioShared.GetStringConstants().contains("PARAM_IDX"))
            VELMORA_THROW_FILE("PARAM_IDX need to be defined as string when using multi-param");
        // An inverted range adds nothing (and reserves nothing).
        if (maximum >= minimum)
        {
            const auto count = static_cast<size_t>(int64_t{maximum} - minimum + 1);
            attributes.mParamIds.reserve(count);
            attributes.mParamNames.reserve(count);
            for (int64_t index = minimum; index <= maximum; ++index)
            {
                XMLUtils::SetStringConstant(ioShared, "PARAM_IDX", std::to_string(index));
                ParamReference reference = ReadParamAttribute(inNode, inComponentName, multi, ioShared);
                attributes.mParamIds.push_back(reference.mId);
                attributes.mParamNames.push_back(std::move(reference.mName));
            }
        }
    }
    AddMultipleParameterNodes(inNode, inComponentName, ioShared, attributes.mParamIds, attributes.mParamNames);
    if (const auto* param = inNode.first_attribute(inAttributeName.data(), inAttributeName.size()))
    {
        ParamReference reference = ReadParamAttribute(inNode, inComponentName, param, ioShared);
        attributes.mParamName = std::move(reference.mName);
        attributes.mParamId = reference.mId;
        attributes.mInternal = reference.mInternal;
    }
    else if (!attributes.mParamIds.empty())
    {
        attributes.mParamId = attributes.mParamIds.front();
    }
    const XmlNode* style = StyleOf(inNode, ioShared);
    if (const auto* tooltip = XMLUtils::GetAttribute("param-tooltip", &inNode, style))
        attributes.mTooltip = CNumber<int>::Ato(Resolved(ioShared, ValueOf(*tooltip))) > 0;
    if (const auto* popup = XMLUtils::GetAttribute("param-tooltip-popup", &inNode, style))
        attributes.mTooltipPopup =
            xml_tools::ConstantAttributeToBool(popup, NameOf(inNode), ioShared.GetDoubleConstants(),
                                               ioShared.GetStringConstants(), ioShared.UsesDollarBraceSyntax())
                ? 1
                : 0;
    attributes.mTooltipDescription =
        XMLUtils::GetAttribute<bool>("param-tooltip-desc", &inNode, style, true, ioShared.GetDoubleConstants());
    return attributes;
}

void AddMultipleParameterNodes(const XmlNode& inNode, std::string_view inComponentName, SShared& ioShared,
                               std::vector<uint32_t>& ioIds, std::vector<std::string>& ioNames)
{
    if (const XmlNode* style = StyleOf(inNode, ioShared))
        AddParameterNodes(*style, inComponentName, ioShared, ioIds, ioNames, false);
    AddParameterNodes(inNode, inComponentName, ioShared, ioIds, ioNames, true);
}

void RegisterParamTooltip(SmartComponent* inComponent, IViewControlled* inView, IParamTooltipListener* inManager,
                          const SParameterAttribute& inAttribute)
{
    if (inManager == nullptr || !inAttribute.mTooltip || inView == nullptr)
        return;
    if (inAttribute.mTooltipPopup != 2)
        inView->SetTooltipPopup(inAttribute.mTooltipPopup == 1);
    inView->SetTooltipDescription(inAttribute.mTooltipDescription);
    inManager->WatchView(inComponent, inView);
}

IViewControlledWithParamList::IViewControlledWithParamList(IParameterControllerGenerator* inGenerator,
                                                           const ParamAttributesWithExpectedNames& inAttributes,
                                                           SmartComponent* inComponent)
    : IViewControlled(inGenerator, {}, inComponent),
      mParamIds(
          BuildParamIdList(inComponent, inAttributes.mExpectedNames, inAttributes.mParamIds, inAttributes.mParamNames))
{
    if (!mParamIds.empty())
        InitParamControllers(mParamIds);
}

std::vector<uint32_t> IViewControlledWithParamList::BuildParamIdList(const SmartComponent* inOwner,
                                                                     const std::vector<std::string>& inExpectedNames,
                                                                     const std::vector<uint32_t>& inIds,
                                                                     const std::vector<std::string>& inNames)
{
    return BuildParamIdList(inOwner != nullptr ? inOwner->getName().toStdString() : "IViewControlledWithParamList",
                            inExpectedNames, inIds, inNames);
}

std::vector<uint32_t> IViewControlledWithParamList::BuildParamIdList(std::string_view inOwner,
                                                                     const std::vector<std::string>& inExpectedNames,
                                                                     const std::vector<uint32_t>& inIds,
                                                                     const std::vector<std::string>& inNames)
{
    const std::string owner(inOwner);
    if (inIds.size() != inNames.size())
        VELMORA_THROW_FILE(owner + " : param count and param name incompatible");
    std::vector<uint32_t> list(inExpectedNames.size(), kNoParamId);
    for (size_t i = 0; i < inNames.size(); ++i)
    {
        const auto found = std::find(inExpectedNames.begin(), inExpectedNames.end(), inNames[i]);
        if (found == inExpectedNames.end())
            VELMORA_THROW_FILE(owner + " : unsupported parameter " + inNames[i]);
        list[static_cast<size_t>(found - inExpectedNames.begin())] = inIds[i];
    }
    return list;
}

void IViewControlledWithParamList::CheckRequiredParam(std::string_view inName, size_t inIndex) const
{
    if (inIndex >= mParamIds.size() || mParamIds[inIndex] == kNoParamId)
        VELMORA_THROW_FILE(std::string(inName) + ": Missing required parameter .");
}

void IViewControlledWithParamList::SetParamIdAtIndex(size_t inIndex, uint32_t inParamId)
{
    if (inIndex < mParamIds.size())
        mParamIds[inIndex] = inParamId;
}

void IViewControlledWithParamList::OnParamIdChanged(int32_t inIndex, uint32_t inParamId)
{
    if (inIndex >= 0)
        SetParamIdAtIndex(static_cast<size_t>(inIndex), inParamId);
}

} // namespace Velmora::DeclarativeUI
