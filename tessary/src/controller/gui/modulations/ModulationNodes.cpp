#include "controller/gui/modulations/ModulationNodes.h"

#include "controller/gui/modulations/MatrixSourceEditor.h"
#include "controller/gui/modulations/ModulationsDestPanel.h"
#include "controller/gui/modulations/MultiModulationsCache.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <cstdlib>
#include <string>

namespace Velmora::Tessary {

namespace {
// Where the required-attribute errors say they come from.
constexpr std::string_view kBuilderSource = "tessary/src/controller/gui/TessaryUIBuilder";
constexpr std::string_view kPanelSource = "tessary/src/controller/gui/modulations/ModulationsDestPanel";
// The lines those errors name, as skins' authors know them.
constexpr int kTitleLine = 34;
constexpr int kRowCountLine = 356;
} // namespace

bool BuildModulationsSharedComponent(const DeclarativeUI::UIBuilder::XmlNode& inNode,
                                     DeclarativeUI::UIBuilder& ioBuilder,
                                     std::unique_ptr<JuceVelmoraLib::MultiModulationsCache>& ioCache)
{
    if (xml_tools::NameOf(inNode) != "multimodulations")
        return false;
    auto cache = JuceVelmoraLib::MultiModulationsCache::Create(inNode, "MultiModulations", ioBuilder.GetPresetManager(),
                                                               ioBuilder.GetShared());
    ioCache = std::move(cache);
    return true;
}

std::unique_ptr<DeclarativeUI::SmartComponent> CreateModulationsWidget(const DeclarativeUI::UIBuilder::XmlNode& inNode,
                                                                       DeclarativeUI::UIBuilder& ioBuilder,
                                                                       JuceVelmoraLib::MultiModulationsCache* inCache)
{
    const auto* title = inNode.first_attribute("title");
    xml_tools::CheckRequiredAttribute(title, kBuilderSource, kTitleLine, "title", {});
    const std::string name = ioBuilder.GetShared().BasicShared::SubstituteConstants(xml_tools::ValueOf(*title));
    if (xml_tools::NameOf(inNode) == JuceVelmoraLib::MatrixSourceEditor::kTag)
        return std::make_unique<JuceVelmoraLib::MatrixSourceEditor>(inNode, name, ioBuilder.GetShared(), inCache);
    if (xml_tools::NameOf(inNode) != "modulations-dest-panel")
        return nullptr;
    const auto* rows = inNode.first_attribute("nb-src-max");
    xml_tools::CheckRequiredAttribute(rows, kPanelSource, kRowCountLine, "nb-src-max", {});
    // atoi: leading digits, none give 0.
    const int32_t rowCount = xml_tools::AttributeAto<int32_t>(*rows);
    return std::make_unique<JuceVelmoraLib::ModulationsDestPanel>(name, inCache, rowCount);
}

} // namespace Velmora::Tessary
