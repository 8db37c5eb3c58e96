#pragma once

#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <string>

namespace Velmora::JuceVelmoraLib {

// Builds a GUI description with no edit controller behind it: parameters, presets and MIDI
// assignment are served by the stand-alone models. Each builder shares the process-wide managers;
// destroying one lets the next start with fresh ones. Message thread only.
class BasicUIBuilder : public DeclarativeUI::UIBuilder
{
public:
    BasicUIBuilder(DeclarativeUI::SmartComponent* inRootView, int32_t inSlotIndex = 0);
    ~BasicUIBuilder() override;

    std::unique_ptr<DeclarativeUI::IParameterController> CreateParameterController(
        uint32_t inParamId, uint32_t inWord, DeclarativeUI::ISmartComponentListener* inListener) override;
    std::unique_ptr<DeclarativeUI::IParameterController> CreateController(
        uint32_t inParamId, DeclarativeUI::SmartComponent* inComponent,
        DeclarativeUI::IViewControlled* inView) override;
    void RetargetParameterController(DeclarativeUI::IParameterController* ioController, uint32_t inParamId) override;
    // One "gui" notice line per identifier below the number of entries.
    void DumpParametersInfos(bool inAll) override;
    // The identifier of the first entry named so; the empty name is the default entry's 0. An unknown
    // name logs and throws "Param not found: <name>".
    uint32_t ResolveParamId(std::string_view inWidgetName, std::string_view inParam, bool& ioInternal) override;

    // The dump's line for one identifier.
    static std::string ParameterLine(uint32_t inId);
};

} // namespace Velmora::JuceVelmoraLib
