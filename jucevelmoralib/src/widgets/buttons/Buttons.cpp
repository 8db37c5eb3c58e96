#include "jucevelmoralib/src/widgets/buttons/Buttons.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/src/widgets/SampleLoader.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"
#include "jucevelmoralib/src/widgets/buttons/CircularButton.h"
#include "jucevelmoralib/src/widgets/buttons/IButtonTypes.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateButtonWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                   const std::string& inName,
                                                   JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                   SShared& ioShared)
{
    if (inTag == "button" || inTag == "icon-button")
        return JuceVelmoraLib::Button::Create(inNode, inName, ioShared);
    if (inTag == "buttoncontrolled" || inTag == "icon-buttoncontrolled")
        return JuceVelmoraLib::ButtonControlled::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "ibutton")
        return JuceVelmoraLib::CreateIButton(inNode, inName, inMidiManager, ioShared);
    if (inTag == "circularbutton")
        return JuceVelmoraLib::CircularButton::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "sampleloader")
        return JuceVelmoraLib::SampleLoader::Create(inNode, inName, ioShared);
    return nullptr;
}

void AttachParameterSlots(SmartComponent& ioWidget, IViewControlled& ioView,
                          JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared,
                          const SParameterAttribute& inParams)
{
    for (const auto& slot : ioView.GetParamSlots())
        if (slot.mController != nullptr)
            ioView.GetMidiAssignable(slot.mParamId).Init(inMidiManager, &ioWidget, slot.mController.get());
    RegisterParamTooltip(&ioWidget, &ioView, ioShared.mParamTooltipListener, inParams);
}

} // namespace Velmora::DeclarativeUI
