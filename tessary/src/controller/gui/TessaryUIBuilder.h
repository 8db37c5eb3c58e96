#pragma once

#include "GUI/JucedUIBuilder.h"
#include "controller/gui/modulations/ModulationNodes.h"

#include <memory>
#include <string>

namespace Velmora::Tessary {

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
    // "skin-selector" and "size-selector": the settings page's choice of skin and of editor size
    // (AppearanceSelector).
    std::unique_ptr<DeclarativeUI::ISmartComponentListener> CreateProductAction(const XmlNode& inNode,
                                                                                const std::string& inTitle) override;

private:
    std::unique_ptr<JuceVelmoraLib::MultiModulationsCache> mModulations;
};

} // namespace Velmora::Tessary
