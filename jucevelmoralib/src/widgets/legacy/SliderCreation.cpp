#include "jucevelmoralib/src/widgets/legacy/SliderCreation.h"

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Buttons.h"

#include "basictools/CException.h"
#include "basictools/mapping/MappingFactory.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/legacy/SliderCreation.cpp"

namespace Velmora::JuceVelmoraLib {

DeclarativeUI::SParameterAttribute SliderCreation::ReadParams(const rapidxml::xml_node<>& inNode,
                                                              const std::string& inName,
                                                              DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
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
    return WholeNumber<int32_t>::Exact(inText);
}

std::string_view SliderCreation::CountTextOfPath(std::string_view inPath)
{
    std::string_view name = inPath;
    // The extension is what follows the last '.', unless a folder separator comes after it.
    if (const size_t dot = name.rfind('.');
        dot != std::string_view::npos && name.find('/', dot) == std::string_view::npos)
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
        // Then std::stoi of the resolved text: one that is no number throws its std::invalid_argument.
        return CNumber<int32_t>::Sto(inReader.GetShared().BasicShared::SubstituteConstants(raw));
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
    // Decimal numbers as atof reads them: a text that is no number gives 0.
    const auto number = [](const rapidxml::xml_attribute<>* inAttribute)
    { return AtoAs<float>(xml_tools::ValueOf(*inAttribute)); };
    return MappingTools::CreatePotardMappingFromTag(tag != nullptr ? xml_tools::ValueOf(*tag) : "linear", -1,
                                                    number(low), number(high));
}

int32_t SliderCreation::PlainInteger(const WidgetAttributeReader& inReader, std::string_view inName, int32_t inDefault)
{
    if (!inReader.Has(inName))
        return inDefault;
    // A plain decimal as atoi reads it: a text that is no number gives 0.
    return AtoAs<int32_t>(inReader.Raw(inName));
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
