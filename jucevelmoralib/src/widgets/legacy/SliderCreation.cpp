#include "jucevelmoralib/src/widgets/legacy/SliderCreation.h"

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Buttons.h"

#include "basictools/CException.h"
#include "basictools/mapping/MappingFactory.h"
#include "basictools/xml_tools.h"

#include <charconv>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/legacy/SliderCreation.cpp"

namespace Velmora::JuceVelmoraLib {

DeclarativeUI::SParameterAttribute SliderCreation::ReadParams(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::SParameterAttribute params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (params.mParamId != DeclarativeUI::IViewControlled::kNoParamId &&
        (params.mParamIds.empty() || params.mParamIds.front() != params.mParamId))
    {
        params.mParamIds.insert(params.mParamIds.begin(), params.mParamId);
        params.mParamNames.insert(params.mParamNames.begin(), params.mParamName);
    }
    return params;
}

std::optional<int32_t> SliderCreation::WholeInteger(std::string_view inText)
{
    if (inText.empty() || !(inText[0] == '-' || inText[0] == '+' || (inText[0] >= '0' && inText[0] <= '9')))
        return std::nullopt;
    const char* begin = inText.data() + (inText[0] == '+' ? 1 : 0);
    const char* end = inText.data() + inText.size();
    int32_t value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

std::string_view SliderCreation::CountTextOfPath(std::string_view inPath)
{
    std::string_view name = inPath;
    // The extension is what follows the last '.', unless a folder separator comes after it.
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && name.find('/', dot) == std::string_view::npos)
        name = name.substr(0, dot);
    if (const size_t underscore = name.rfind('_'); underscore != std::string_view::npos)
        name = name.substr(underscore + 1);
    return name;
}

int32_t SliderCreation::ImageCount(const WidgetAttributeReader& inReader, std::string_view inAttribute,
                                   const std::string& inPath, bool inRequired, std::string_view inFile, int inLine)
{
    if (inReader.Has(inAttribute))
    {
        const std::string raw = inReader.Raw(inAttribute);
        if (const auto value = WholeInteger(raw))
            return *value;
        const std::string resolved = inReader.GetShared().SubstituteConstants(raw);
        if (const auto value = WholeInteger(resolved))
            return *value;
        throw CException("Attribute (" + std::string(inAttribute) + ") is no number: " + resolved, inFile, inLine);
    }
    if (const auto value = WholeInteger(CountTextOfPath(inPath)))
        return *value;
    if (inRequired)
        xml_tools::CheckRequiredAttribute(nullptr, inFile, inLine, inAttribute, "");
    return 0;
}

std::optional<MappingTools::PotardMappingVariant> SliderCreation::ReadMapping(const WidgetAttributeReader& inReader,
                                                                              std::string_view inFile, int inLine)
{
    const auto* tag = inReader.Find("mapping");
    const auto* low = inReader.Find("mapping-min");
    const auto* high = inReader.Find("mapping-max");
    if (tag == nullptr && low == nullptr && high == nullptr)
        return std::nullopt;
    xml_tools::CheckRequiredAttribute(low, inFile, inLine, "mapping-min", "");
    xml_tools::CheckRequiredAttribute(high, inFile, inLine, "mapping-max", "");
    const auto number = [](const rapidxml::xml_attribute<>* inAttribute)
    {
        const std::string_view text = xml_tools::ValueOf(*inAttribute);
        float value = 0.0f;
        const char* begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
        std::from_chars(begin, text.data() + text.size(), value);
        return value;
    };
    return MappingTools::CreatePotardMappingFromTag(tag != nullptr ? xml_tools::ValueOf(*tag) : "linear", -1,
                                                    number(low), number(high));
}

int32_t SliderCreation::PlainInteger(const WidgetAttributeReader& inReader, std::string_view inName, int32_t inDefault)
{
    if (!inReader.Has(inName))
        return inDefault;
    const std::string text = inReader.Raw(inName);
    int32_t value = 0;
    const char* begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    std::from_chars(begin, text.data() + text.size(), value);
    return value;
}

void SliderCreation::LoadImage(DeclarativeUI::SmartComponent& ioWidget, const std::string& inPath, int32_t inImageNb,
                               const std::string& inName, std::string_view inWho)
{
    if (inPath.empty())
        return;
    const std::string who = " for " + std::string(inWho) + " " + inName;
    if (inImageNb >= 2)
    {
        if (!ioWidget.SetImageStripAttribute("image", inPath))
            VELMORA_THROW_FILE("Can't find image strip " + inPath + who);
    }
    else if (!ioWidget.SetImageAttribute("image", inPath, true))
    {
        VELMORA_THROW_FILE("Can't find image " + inPath + who);
    }
}

void SliderCreation::BindParameters(DeclarativeUI::SmartComponent& ioWidget, DeclarativeUI::IViewControlled& ioView,
                                    const rapidxml::xml_node<>& inNode, const std::string& inName,
                                    IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared,
                                    const DeclarativeUI::SParameterAttribute& inParams)
{
    ioView.InitFromXML(inNode, inName, ioShared, inParams, true);
    DeclarativeUI::AttachParameterSlots(ioWidget, ioView, inMidiManager, ioShared, inParams);
}

} // namespace Velmora::JuceVelmoraLib
