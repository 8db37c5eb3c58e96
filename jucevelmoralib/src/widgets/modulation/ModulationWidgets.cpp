#include "jucevelmoralib/src/widgets/modulation/ModulationWidgets.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/modulation/DestinationEditor.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationDragSource.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationDragTarget.h"
#include "jucevelmoralib/src/widgets/modulation/SourceEditorForms.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateModulationWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                       const std::string& inName, SShared& ioShared)
{
    using namespace JuceVelmoraLib;
    if (inTag == DraggableModulationContainer::kTag)
        return std::make_unique<DraggableModulationContainer>(inName);
    if (inTag == SourceEditorWithSlots::kTag)
        return SourceEditorWithSlots::Create(inNode, inName, ioShared);
    if (inTag == SourceEditorWithMatrix::kTag)
        return SourceEditorWithMatrix::Create(inNode, inName, ioShared);
    if (inTag == DestinationEditorWithSlots::kTag)
        return DestinationEditorWithSlots::Create(inNode, inName, ioShared);
    if (inTag == DestinationEditorWithMatrix::kTag)
        return DestinationEditorWithMatrix::Create(inNode, inName, ioShared);
    if (inTag == ModulationDragSource::kTag)
        return std::make_unique<ModulationDragSource>(inName, inNode, ioShared);
    if (inTag == ModulationDragSourceDisplay::kTag)
        return std::make_unique<ModulationDragSourceDisplay>(inName);
    if (inTag == ModulationDragDestComponent::kTag)
        return std::make_unique<ModulationDragDestComponent>(inName, inNode, ioShared);
    if (inTag == "modulation-drag-target")
        return CreateModulationDragTarget(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
