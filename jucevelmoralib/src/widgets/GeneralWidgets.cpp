#include "jucevelmoralib/src/widgets/GeneralWidgets.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/CustomShapedComponent.h"
#include "jucevelmoralib/src/widgets/DraggableSlotContainer.h"
#include "jucevelmoralib/src/widgets/TextLayout.h"
#include "jucevelmoralib/src/widgets/UndoSystemDisplay.h"
#include "jucevelmoralib/src/widgets/WindowResizerButton.h"

#include "basictools/CException.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/GeneralWidgets.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

IUndoSystemGetter& UndoGetter(IPresetManager& inPresetManager, std::string_view inTag)
{
    IUndoSystemGetter* getter = inPresetManager.GetUndoSystemGetter();
    if (getter == nullptr)
        VELMORA_THROW_FILE(std::string(inTag) + ": the preset manager gives no undo history.");
    return *getter;
}

} // namespace

std::unique_ptr<DeclarativeUI::SmartComponent> CreateGeneralWidget(const rapidxml::xml_node<>& inNode,
                                                                   std::string_view inTag, const std::string& inName,
                                                                   IPresetManager& inPresetManager,
                                                                   IMidiAssignmentManager* inMidiManager,
                                                                   DeclarativeUI::UIBuilder& ioBuilder,
                                                                   DeclarativeUI::SShared& ioShared)
{
    if (inTag == "undosystemdisplay")
        return UndoSystemDisplay::Create(inNode, inName, UndoGetter(inPresetManager, inTag), ioShared);
    if (inTag == "undosystemdisplaylist")
        return UndoSystemDisplayList::Create(inNode, inName, UndoGetter(inPresetManager, inTag), ioShared);
    if (inTag == "draggable_slot_container")
        return DraggableSlotContainer::Create(inNode, inName, ioShared);
    if (inTag == "draggable_slot")
        return DraggableSlot::Create(inNode, inName, ioShared);
    if (inTag == "windowresizerbutton" || inTag == "windowresizerbuttoncontrolled")
    {
        std::unique_ptr<DeclarativeUI::SmartComponent> button;
        if (inTag == "windowresizerbutton")
            button = WindowResizerButton::Create(inNode, inName, ioShared);
        else
            button = WindowResizerButtonControlled::Create(inNode, inName, inMidiManager, ioShared);
        RegisterWindowResizer(ioBuilder, *button);
        return button;
    }
    if (inTag == "custom-shaped-component")
        return CustomShapedComponent::Create(inNode, inName, ioShared);
    if (inTag == "text-layout")
        return TextLayout::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::JuceVelmoraLib
