#include "controller/gui/TessaryUIBuilder.h"

#include "controller/gui/modulations/ModulationsDestPanel.h"
#include "controller/gui/modulations/MultiModulationsCache.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <cstdlib>

namespace Velmora::Tessary {

namespace {
constexpr std::string_view kPanelSource = "tessary/src/controller/gui/modulations/ModulationsDestPanel";
} // namespace

bool BuildModulationsSharedComponent(const DeclarativeUI::UIBuilder::XmlNode& inNode, DeclarativeUI::UIBuilder& ioBuilder,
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
    xml_tools::CheckRequiredAttribute(title, SourceLocationWithoutExtension(__FILE__), __LINE__, "title", {});
    const std::string name = ioBuilder.GetShared().SubstituteConstants(xml_tools::ValueOf(*title));
    if (xml_tools::NameOf(inNode) != "modulations-dest-panel")
        return nullptr;
    const auto* rows = inNode.first_attribute("nb-src-max");
    xml_tools::CheckRequiredAttribute(rows, kPanelSource, __LINE__, "nb-src-max", {});
    const int32_t rowCount = std::atoi(std::string(xml_tools::ValueOf(*rows)).c_str());
    return std::make_unique<JuceVelmoraLib::ModulationsDestPanel>(name, inCache, rowCount);
}

TessaryUIBuilder::TessaryUIBuilder(WrapperLib::BaseController& ioController, DeclarativeUI::SmartComponent* inView,
                                   int32_t inSlotIndex)
    : JucedUIBuilder(ioController, inView, inSlotIndex)
{
}

TessaryUIBuilder::~TessaryUIBuilder()
{
    // Before the base parts: the cache's parameter controllers belong to the builder's generator.
    mModulations.reset();
}

bool TessaryUIBuilder::BuildProductSharedComponent(const XmlNode& inNode)
{
    return BuildModulationsSharedComponent(inNode, *this, mModulations);
}

std::unique_ptr<DeclarativeUI::SmartComponent> TessaryUIBuilder::CreateProductWidget(const XmlNode& inNode,
                                                                                     const std::string& inName)
{
    if (auto widget = CreateCustomWidget(inNode, inName))
        return widget;
    return CreateModulationsWidget(inNode, *this, mModulations.get());
}

} // namespace Velmora::Tessary
