#pragma once

#include "GUI/JucedUIBuilder.h"

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {
class MultiModulationsCache;
}

namespace Velmora::Tessary {

// The product's two description nodes, for any builder: the shared component "multimodulations"
// (replacing the cache the caller holds) and the widget "modulations-dest-panel" over that cache.
// The first answers false for any other tag; the second needs a "title" and answers null for any
// other tag. Both throw the description's errors as CException.
bool BuildModulationsSharedComponent(const DeclarativeUI::UIBuilder::XmlNode& inNode, DeclarativeUI::UIBuilder& ioBuilder,
                                     std::unique_ptr<JuceVelmoraLib::MultiModulationsCache>& ioCache);
std::unique_ptr<DeclarativeUI::SmartComponent> CreateModulationsWidget(const DeclarativeUI::UIBuilder::XmlNode& inNode,
                                                                       DeclarativeUI::UIBuilder& ioBuilder,
                                                                       JuceVelmoraLib::MultiModulationsCache* inCache);

// The controller's UI builder with the product's modulation nodes. The cache lives as long as
// the builder; the panels only point to it.
class TessaryUIBuilder : public WrapperLib::JucedUIBuilder
{
public:
    TessaryUIBuilder(WrapperLib::BaseController& ioController, DeclarativeUI::SmartComponent* inView,
                     int32_t inSlotIndex);
    ~TessaryUIBuilder() override;

    JuceVelmoraLib::MultiModulationsCache* GetModulationsCache() const noexcept { return mModulations.get(); }

protected:
    bool BuildProductSharedComponent(const XmlNode& inNode) override;
    std::unique_ptr<DeclarativeUI::SmartComponent> CreateProductWidget(const XmlNode& inNode,
                                                                       const std::string& inName) override;

private:
    std::unique_ptr<JuceVelmoraLib::MultiModulationsCache> mModulations;
};

} // namespace Velmora::Tessary
