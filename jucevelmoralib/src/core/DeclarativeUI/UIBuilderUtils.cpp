#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"

#include "jucevelmoralib/src/core/Utils/XMLLoops.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/xml_tools.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/UIBuilderUtils.cpp"

namespace Velmora::UIBuilderUtils {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;

constexpr std::string_view kTemplatePrefix = "template:";
constexpr const char* kArraysRefused =
    "<array> and <replace> nodes are not supported in this context. Use <for> instead.";

const rapidxml::xml_attribute<>* Find(const rapidxml::xml_node<>& inNode, std::string_view inName)
{
    return inNode.first_attribute(inName.data(), inName.size());
}

int32_t TruncateToInt(double inValue)
{
    // Beyond the 32-bit range the sign is what matters to the conditions.
    if (std::isnan(inValue))
        return 0;
    const double clamped = std::clamp(std::trunc(inValue), double{std::numeric_limits<int32_t>::min()},
                                      double{std::numeric_limits<int32_t>::max()});
    return static_cast<int32_t>(clamped);
}

std::unique_ptr<CTiming> StartTiming(const rapidxml::xml_node<>& inParent, const rapidxml::xml_node<>& inChild,
                                     uint32_t inFlags)
{
    const auto* title = Find(inChild, "title");
    if ((inFlags & TimeArrays) == 0 || title == nullptr)
        return nullptr;
    const auto* parentTitle = Find(inParent, "title");
    return std::make_unique<CTiming>("Build Array " + std::string(ValueOf(*title)) + " - parent : " +
                                         (parentTitle == nullptr ? std::string() : std::string(ValueOf(*parentTitle))),
                                     "timing", CLog::kInfo, true);
}

// Always consumed, so that what a build makes never depends on the log settings.
void LogMessage(const rapidxml::xml_node<>& inNode, const DeclarativeUI::BasicShared& inShared)
{
    auto& log = CLog::GetInstance();
    if (!log.IsEnabled("gui", CLog::kNotice))
        return;
    const auto* title = Find(inNode, "title");
    const auto* textAttribute = Find(inNode, "text");
    const std::string text = textAttribute == nullptr
                                 ? std::string()
                                 : (inShared.UsesDollarBraceSyntax()
                                        ? ExpandVariables(ValueOf(*textAttribute), inShared.GetStringConstants())
                                        : ResolveConstant(ValueOf(*textAttribute), inShared.GetStringConstants()));
    std::string line =
        "[XML][DEBUG] Message node " + std::string(title == nullptr ? "" : ValueOf(*title)) + ": " + text;
    // A bad expression leaves the walk like any other error of the description.
    if (Find(inNode, "eval") != nullptr)
        line += ". Evaluated to: " +
                std::to_string(TruncateToInt(ArithmeticExpression::Evaluate(text, inShared.GetDoubleConstants())));
    log.LogConcat("gui", CLog::kNotice, line);
}

void WalkTemplate(const rapidxml::xml_node<>& inUse, std::string_view inId, DeclarativeUI::BasicShared& ioShared,
                  std::string_view inTag, const NodeCallback& inCallback, uint32_t inFlags)
{
    const auto& templates = ioShared.GetComponentTemplates();
    const auto found = templates.find(inId);
    if (found == templates.end() || found->second.mBody == nullptr)
        VELMORA_THROW_FILE(std::string(kTemplatePrefix) + " invalid id: '" + std::string(inId) +
                           "' not found in the component template map");
    // A copy: a template file read while walking may add to the map.
    const DeclarativeUI::ComponentTemplate used = found->second;
    DeclarativeUI::TemplateInstance instance(inUse, ioShared);
    struct Restore
    {
        DeclarativeUI::BasicShared& shared;
        DeclarativeUI::TemplateInstance& instance;
        const std::vector<DeclarativeUI::TemplateAttribute>& attributes;
        bool wasInTemplate;
        ~Restore()
        {
            shared.SetInTemplate(wasInTemplate);
            instance.RestoreConstants(shared, attributes);
        }
    } restore{ioShared, instance, used.mAttributes, ioShared.IsInTemplate()};
    instance.DefineAttributeConstants(ioShared, used.mAttributes);
    ioShared.SetInTemplate(true);
    ForEachNode(*used.mBody, ioShared, inTag, inCallback, inFlags);
}

} // namespace

void WithConstants::Apply(DeclarativeUI::BasicShared& ioShared) const
{
    for (const auto& [name, text] : texts)
        XMLUtils::AddStringConstant(ioShared, name, text, false);
    for (const auto& [name, value] : doubles)
    {
        XMLUtils::AddDoubleConstant(ioShared, name, false, value);
        XMLUtils::AddStringConstant(ioShared, name, std::to_string(TruncateToInt(value)), false);
    }
    for (const auto& [name, colour] : colours)
        XMLUtils::AddColourConstant(ioShared, name, colour, false);
}

void WithConstants::Remove(DeclarativeUI::BasicShared& ioShared) const
{
    auto& strings = ioShared.GetStringConstants();
    auto eraseString = [&](const std::string& inName)
    {
        if (const auto found = strings.find(inName); found != strings.end())
            strings.erase(found);
    };
    for (const auto& entry : texts)
        eraseString(entry.first);
    for (const auto& entry : doubles)
    {
        ioShared.GetDoubleConstants().erase(entry.first);
        eraseString(entry.first);
    }
    for (const auto& entry : colours)
        if (const auto found = ioShared.GetColourConstants().find(entry.first);
            found != ioShared.GetColourConstants().end())
            ioShared.GetColourConstants().erase(found);
}

WithConstants ParseWithNode(const rapidxml::xml_node<>& inNode, const DeclarativeUI::BasicShared& inShared)
{
    WithConstants constants;
    for (int i = 1;; ++i)
    {
        const std::string suffix = i == 1 ? std::string() : std::to_string(i);
        const std::string src = "src" + suffix;
        const auto* source = Find(inNode, src);
        if (source == nullptr)
            break;
        const std::string names[3] = {"string" + suffix, "double" + suffix, "color" + suffix};
        const rapidxml::xml_attribute<>* values[3] = {Find(inNode, names[0]), Find(inNode, names[1]),
                                                      Find(inNode, names[2])};
        if (values[0] == nullptr && values[1] == nullptr && values[2] == nullptr)
            VELMORA_THROW_FILE("<with>: " + src + " needs " + names[0] + " or " + names[1] + " or " + names[2] + ".");
        for (const auto& [a, b] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}})
            if (values[a] != nullptr && values[b] != nullptr)
                VELMORA_THROW_FILE("<with>: " + src + " can't have both " + names[a] + " and " + names[b] + ".");
        const std::string name(ValueOf(*source));
        // A text takes the context's value expansion, so "item_list(param)" becomes the items.
        if (values[0] != nullptr)
            constants.texts.emplace_back(name, inShared.SubstituteConstants(ValueOf(*values[0])));
        else if (values[1] != nullptr)
            constants.doubles.emplace_back(name, XMLUtils::EvaluateExpression(inShared, ValueOf(*values[1])));
        else
            constants.colours.emplace_back(name, inShared.ParseColour(ValueOf(*values[2])));
    }
    return constants;
}

void ForEachNode(const rapidxml::xml_node<>& inNode, DeclarativeUI::BasicShared& ioShared, std::string_view inTag,
                 const NodeCallback& inCallback, uint32_t inFlags)
{
    const bool setNumeric = (inFlags & SetNumericConstants) != 0;

    // A node with "replace" or "group" children is an array as a whole.
    bool isArray = false;
    bool hasFor = false;
    for (const auto* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name = NameOf(*child);
        isArray = isArray || name == "replace" || name == "group";
        hasFor = hasFor || name == "for";
    }
    if (isArray)
    {
        if ((inFlags & RejectArrays) != 0)
            VELMORA_THROW_FILE(kArraysRefused);
        if (hasFor)
            VELMORA_THROW_FILE("Can't mix <for> and <replace> inside the same node");
        XMLUtils::ForEachNodeWithAliases(inNode, ioShared, inTag, inCallback, setNumeric);
        return;
    }

    for (const auto* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
        {
            if ((inFlags & VisitCharacterData) != 0 && inTag.empty() &&
                (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata))
                inCallback(*child);
            continue;
        }
        const std::string_view name = NameOf(*child);
        if (name == "for")
        {
            const auto timing = StartTiming(inNode, *child, inFlags);
            auto variables = XMLUtils::ParseForNode(*child, ioShared);
            for (;;)
            {
                // Every variable steps, so that each one's final step removes its constants.
                bool ended = false;
                for (auto& variable : variables)
                    ended = !XMLUtils::StepForLoopVariable(variable, ioShared, setNumeric) || ended;
                if (ended)
                    break;
                ForEachNode(*child, ioShared, inTag, inCallback, inFlags);
            }
        }
        else if (name.size() > kTemplatePrefix.size() && name.starts_with(kTemplatePrefix))
            WalkTemplate(*child, name.substr(kTemplatePrefix.size()), ioShared, inTag, inCallback, inFlags);
        else if (name == "if")
        {
            const auto* constant = Find(*child, "constant");
            xml_tools::CheckRequiredAttribute(constant, VELMORA_LOCATION, __LINE__, "constant", "if");
            const int32_t value = TruncateToInt(XMLUtils::EvaluateExpression(ioShared, ValueOf(*constant)));
            const bool taken = Find(*child, "positive_or_negative") != nullptr ? value > 0 : value == 1;
            if (taken)
                ForEachNode(*child, ioShared, inTag, inCallback, inFlags);
        }
        else if (name == "with")
        {
            const WithConstants constants = ParseWithNode(*child, ioShared);
            constants.Apply(ioShared);
            ForEachNode(*child, ioShared, inTag, inCallback, inFlags);
            constants.Remove(ioShared);
        }
        else if (name == "array")
        {
            if ((inFlags & RejectArrays) != 0)
                VELMORA_THROW_FILE(kArraysRefused);
            const auto timing = StartTiming(inNode, *child, inFlags);
            XMLUtils::ForEachNodeWithAliases(*child, ioShared, inTag, inCallback, setNumeric);
        }
        else if (name == "message")
            LogMessage(*child, ioShared);
        else if (name == "attribute")
            continue;
        else if (inTag.empty() || name == inTag)
            inCallback(*child);
    }
}

} // namespace Velmora::UIBuilderUtils
