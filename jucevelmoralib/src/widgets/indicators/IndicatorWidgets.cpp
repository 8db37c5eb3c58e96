#include "jucevelmoralib/src/widgets/indicators/IndicatorWidgets.h"

#include "jucevelmoralib/src/widgets/PartialSelector.h"
#include "jucevelmoralib/src/widgets/indicators/AboutPanel.h"
#include "jucevelmoralib/src/widgets/indicators/CpuMeter.h"
#include "jucevelmoralib/src/widgets/indicators/Cursor.h"
#include "jucevelmoralib/src/widgets/indicators/DispersionPanel.h"
#include "jucevelmoralib/src/widgets/indicators/JoystickPath.h"
#include "jucevelmoralib/src/widgets/indicators/Led.h"
#include "jucevelmoralib/src/widgets/indicators/LiveClock.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateIndicatorWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                      const std::string& inName, SShared& ioShared)
{
    using namespace JuceVelmoraLib;
    if (inTag == "liveclock")
        return LiveClock::Create(inNode, inName, ioShared);
    if (inTag == "led")
        return Led::Create(inNode, inName, ioShared);
    if (inTag == "cpumeter")
        return CpuMeter::Create(inNode, inName, ioShared);
    if (inTag == "aboutpanel")
        return AboutPanel::Create(inNode, inName, ioShared);
    if (inTag == "partialselector")
        return PartialSelector::Create(inNode, inName, ioShared);
    if (inTag == "cursor")
        return Cursor::Create(inNode, inName, ioShared);
    if (inTag == "joystick-path")
        return JoystickPath::Create(inNode, inName, ioShared);
    if (inTag == "dispersion_panel")
        return DispersionPanel::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
