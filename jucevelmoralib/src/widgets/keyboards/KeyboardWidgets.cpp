#include "jucevelmoralib/src/widgets/keyboards/KeyboardWidgets.h"

#include "jucevelmoralib/src/widgets/keyboards/EightPositionsKeyboard.h"
#include "jucevelmoralib/src/widgets/keyboards/Keyboard.h"
#include "jucevelmoralib/src/widgets/keyboards/KeyboardSelector.h"
#include "jucevelmoralib/src/widgets/keyboards/RangeSelector.h"
#include "jucevelmoralib/src/widgets/keyboards/SoftKeyboard.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateKeyboardWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                     const std::string& inName, SShared& ioShared)
{
    if (inTag == "keyboard")
        return JuceVelmoraLib::Keyboard::Create(inNode, inName, ioShared);
    if (inTag == "rangeselector")
        return JuceVelmoraLib::RangeSelector::Create(inNode, inName, ioShared);
    if (inTag == "eight-positions-keyboard")
        return JuceVelmoraLib::EightPositionsKeyboard::Create(inNode, inName, ioShared);
    if (inTag == "soft-keyboard")
        return JuceVelmoraLib::SoftKeyboard::Create(inNode, inName, ioShared);
    if (inTag == "keyboardselector")
        return JuceVelmoraLib::KeyboardSelector::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
