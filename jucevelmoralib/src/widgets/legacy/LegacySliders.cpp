#include "jucevelmoralib/src/widgets/legacy/LegacySliders.h"

#include "jucevelmoralib/src/widgets/legacy/Joystick.h"
#include "jucevelmoralib/src/widgets/legacy/OpenGLSlider.h"
#include "jucevelmoralib/src/widgets/legacy/SliderVariants.h"

namespace Velmora::JuceVelmoraLib {

std::unique_ptr<DeclarativeUI::SmartComponent> CreateLegacySliderWidget(const rapidxml::xml_node<>& inNode,
                                                                        std::string_view inTag,
                                                                        const std::string& inName,
                                                                        IMidiAssignmentManager* inMidiManager,
                                                                        DeclarativeUI::SShared& ioShared)
{
    if (inTag == "knob" || inTag == "fader")
        return Slider::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "double_knob" || inTag == "double_fader")
        return DoubleSlider::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "hoverable_knob")
        return HoverableSlider::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "opengl_knob")
        return OpenGLSlider::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "joystick")
        return Joystick::Create(inNode, inName, inMidiManager, ioShared);
    return nullptr;
}

} // namespace Velmora::JuceVelmoraLib
