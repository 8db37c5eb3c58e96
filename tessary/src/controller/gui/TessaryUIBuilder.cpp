#include "controller/gui/TessaryUIBuilder.h"

#include "controller/gui/AppearanceSelector.h"
#include "controller/gui/modulations/MultiModulationsCache.h"

#include "basictools/xml_tools.h"

namespace Velmora::Tessary {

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
    if (auto widget = JucedUIBuilder::CreateProductWidget(inNode, inName))
        return widget;
    return CreateModulationsWidget(inNode, *this, mModulations.get());
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener> TessaryUIBuilder::CreateProductAction(
    const XmlNode& inNode, const std::string& inTitle)
{
    const std::string_view name = xml_tools::NameOf(inNode);
    if (name == "skin-selector")
        return AppearanceSelector::Create(inNode, inTitle, *this, AppearanceSelector::Kind::kSkin);
    if (name == "size-selector")
        return AppearanceSelector::Create(inNode, inTitle, *this, AppearanceSelector::Kind::kSize);
    return nullptr;
}

} // namespace Velmora::Tessary
