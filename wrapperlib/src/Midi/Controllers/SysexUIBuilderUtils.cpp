#include "Midi/Controllers/SysexUIBuilderUtils.h"

#include "Midi/Controllers/SysexComponent.h"
#include "Midi/Controllers/SysexShared.h"

#include "jucevelmoralib/src/core/Utils/XMLLoops.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/CException.h"
#include "basictools/expression/ActionConstants.h"

#include <cmath>
#include <string_view>

namespace Velmora::WrapperLib::SysexUIBuilderUtils {

namespace {

std::string_view NameOf(const XmlNode& inNode)
{
    return {inNode.name(), inNode.name_size()};
}

std::string_view ValueOf(const rapidxml::xml_attribute<>& inAttribute)
{
    return {inAttribute.value(), inAttribute.value_size()};
}

// A bool that may be a "${NAME}" reference to a numeric constant; false when absent.
bool ReadFlag(const XmlNode& inElement, std::string_view inName, SysexShared& ioShared)
{
    const auto* attribute = XMLUtils::GetAttribute(inName, &inElement);
    return attribute != nullptr &&
           ActionConstants::ParseBool(ValueOf(*attribute), inName, NameOf(inElement), ioShared.GetDoubleConstants());
}

// The "if" test: the constant's value truncated; a value that is no finite number is refused rather
// than truncated into an arbitrary integer.
bool IfHolds(const XmlNode& inElement, SysexShared& ioShared)
{
    const auto& constant = XMLUtils::RequireAttribute("constant", &inElement, nullptr, "if");
    const double value = XMLUtils::EvaluateExpression(ioShared, ValueOf(constant));
    if (!std::isfinite(value))
        VELMORA_THROW("[SYXML] if: constant " + std::string(ValueOf(constant)) + " is not a finite number");
    const int32_t truncated = XMLUtils::TruncateToInt32(value);
    return truncated == 1 || (ReadFlag(inElement, "positive_or_negative", ioShared) && truncated > 0);
}

} // namespace

void ParseCommonAttributes(const XmlNode& inElement, SysexComponent& ioComponent, SysexShared& ioShared)
{
    ioComponent.SetText(XMLUtils::GetStringAttribute(ioShared, "text", &inElement, nullptr, ""));
    ioComponent.Display(true);
    if (const auto* colour = XMLUtils::GetAttribute("color", &inElement))
        ioComponent.SetColour(JuceVelmoraLib::AColour::GetColourFromAttribute(colour, ioShared).getARGB());
    else
        ioComponent.ClearColour();
    ioComponent.Display(true);
    ioComponent.SetVisible(!ReadFlag(inElement, "hide", ioShared));
    ioComponent.UpdateVisibility();
}

void ForEachChild(const XmlNode& inElement, SysexShared& ioShared,
                  const std::function<void(const XmlNode&)>& inCallback)
{
    for (const XmlNode* child = inElement.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name = NameOf(*child);
        if (name == "for")
        {
            auto variables = XMLUtils::ParseForNode(*child, ioShared);
            for (;;)
            {
                // Every variable steps, so that each one's last step removes its constants.
                bool ended = false;
                for (auto& variable : variables)
                    ended = !XMLUtils::StepForLoopVariable(variable, ioShared, false) || ended;
                if (ended)
                    break;
                ForEachChild(*child, ioShared, inCallback);
            }
        }
        else if (name == "if")
        {
            if (IfHolds(*child, ioShared))
                ForEachChild(*child, ioShared, inCallback);
        }
        else
            inCallback(*child);
    }
}

} // namespace Velmora::WrapperLib::SysexUIBuilderUtils
