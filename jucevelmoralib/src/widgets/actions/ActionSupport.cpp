#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/widgets/actions/PresetValueText.h"

#include "basictools/xml_tools.h"

namespace Velmora::JuceVelmoraLib::ActionSupport {

std::vector<uint32_t> ParamIdsOf(const DeclarativeUI::SParameterAttribute& inAttributes)
{
    if (!inAttributes.mParamIds.empty() || inAttributes.mParamId == DeclarativeUI::IViewControlled::kNoParamId)
        return inAttributes.mParamIds;
    return {inAttributes.mParamId};
}

int64_t PlainInteger(const AttributeReader& inReader, std::string_view inName, int64_t inDefault)
{
    const auto* attribute = inReader.Find(inName);
    if (attribute == nullptr)
        return inDefault;
    return PresetValueText::ParseInteger(xml_tools::ValueOf(*attribute)).value_or(inDefault);
}

bool PlainFlag(const AttributeReader& inReader, std::string_view inName)
{
    return PlainInteger(inReader, inName, 0) == 1;
}

std::string RequiredText(const rapidxml::xml_node<>& inNode, const char* inName, std::string_view inSource, int inLine)
{
    const auto* attribute = inNode.first_attribute(inName);
    xml_tools::CheckRequiredAttribute(attribute, inSource, inLine, inName, {});
    return std::string(xml_tools::ValueOf(*attribute));
}

std::string ReplaceFirstAt(std::string inText, int64_t inNumber)
{
    if (const auto at = inText.find('@'); at != std::string::npos)
        inText.replace(at, 1, std::to_string(inNumber));
    return inText;
}

IUndoSystem* UndoOf(IPresetManager* inPresetManager)
{
    return inPresetManager != nullptr ? inPresetManager->GetUndoSystem() : nullptr;
}

} // namespace Velmora::JuceVelmoraLib::ActionSupport
