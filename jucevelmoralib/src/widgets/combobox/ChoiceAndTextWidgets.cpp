#include "jucevelmoralib/src/widgets/combobox/ChoiceAndTextWidgets.h"

#include "jucevelmoralib/src/widgets/combobox/Combobox.h"
#include "jucevelmoralib/src/widgets/combobox/ComboboxCustom.h"
#include "jucevelmoralib/src/widgets/textbox/TextBoxControlled.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateChoiceOrTextWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                         const std::string& inName,
                                                         JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                         SShared& ioShared)
{
    if (inTag == "combobox")
        return JuceVelmoraLib::Combobox::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "combobox-custom")
        return JuceVelmoraLib::ComboboxCustom::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "textbox")
        return JuceVelmoraLib::TextBoxControlled::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "codebox")
        return JuceVelmoraLib::CodeBox::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
