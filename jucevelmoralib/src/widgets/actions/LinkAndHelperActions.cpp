#include "jucevelmoralib/src/widgets/actions/LinkAndHelperActions.h"

#include "jucevelmoralib/src/widgets/actions/ClickAndDragSelector.h"
#include "jucevelmoralib/src/widgets/actions/EnvelopeHelpers.h"
#include "jucevelmoralib/src/widgets/actions/Expression.h"
#include "jucevelmoralib/src/widgets/actions/FilePathFormatter.h"
#include "jucevelmoralib/src/widgets/actions/GroupDispatcher.h"
#include "jucevelmoralib/src/widgets/actions/GroupVoiceManager.h"
#include "jucevelmoralib/src/widgets/actions/ViewLinked.h"

namespace Velmora::JuceVelmoraLib {

std::unique_ptr<DeclarativeUI::ISmartComponentListener> CreateLinkAndHelperAction(const rapidxml::xml_node<>& inNode,
                                                                                  std::string_view inTag,
                                                                                  const std::string& inTitle,
                                                                                  IPresetManager& ioPresetManager,
                                                                                  DeclarativeUI::SShared& ioShared)
{
    if (inTag == "view_linked")
        return ViewLinked::Create(&inNode, inTitle, ioPresetManager, ioShared);
    if (inTag == "view_linked_controlled")
        return ViewLinkedControlled::Create(&inNode, inTitle, ioPresetManager, ioShared);
    if (inTag == "group_dispatcher")
        return GroupDispatcher::Create(inNode, inTitle, ioShared);
    if (inTag == "view_linked_group")
        return ViewLinkedGroup::Create(inNode, inTitle, ioShared);
    if (inTag == "unisonpolyconstrainer")
        return UnisonPolyConstrainer::Create(inNode, inTitle, &ioPresetManager, ioShared);
    if (inTag == "expression")
        return Expression::Create(inNode, inTitle, ioShared);
    if (inTag == "file-path-formatter")
        return FilePathFormatter::Create(inNode, inTitle, ioShared);
    if (inTag == "click_and_drag_selector")
        return ClickAndDragSelector::Create(inNode, inTitle, ioShared);
    if (inTag == "groupvoicemanager")
        return GroupVoiceManager::Create(inNode, inTitle, ioPresetManager, ioShared);
    if (inTag == "mouseboundsscroll")
        return MouseBoundsScroll::Create(&inNode, inTitle, ioShared);
    if (inTag == "multienvautozoom")
        return MultiEnvAutoZoom::Create(&inNode, inTitle, ioShared);
    return nullptr;
}

} // namespace Velmora::JuceVelmoraLib
