#include "jucevelmoralib/src/widgets/TipsAndFilesWidgets.h"

#include "jucevelmoralib/src/widgets/ConfirmationButton.h"
#include "jucevelmoralib/src/widgets/CopyBlockComponent.h"
#include "jucevelmoralib/src/widgets/FileDropTarget.h"
#include "jucevelmoralib/src/widgets/MiniFileBrowser.h"
#include "jucevelmoralib/src/widgets/ModulableButton.h"
#include "jucevelmoralib/src/widgets/SoundDesignTips.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateTipsAndFilesWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                         const std::string& inName,
                                                         JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                         JuceVelmoraLib::IPresetManager& inPresetManager,
                                                         SShared& ioShared, bool& ioBuildChildren)
{
    using namespace JuceVelmoraLib;
    if (inTag == "filedroptarget")
        return FileDropTarget::Create(inNode, inName, ioShared);
    if (inTag == "modbutton")
        return ModulableButton::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "confirmationbutton")
        return ConfirmationButton::Create(inNode, inName, inMidiManager, ioShared);
    if (inTag == "highlightmenu")
        return HighlightMenu::Create(inNode, inName, ioShared);
    if (inTag == "highlightcontainer")
        return HighlightContainer::Create(inNode, inName, ioShared);
    if (inTag == "highlight_overlay")
        return HighlightOverlay::Create(inNode, inName, ioShared);
    if (inTag == "copyblockcomp")
        return CopyBlockComponent::Create(inNode, inName, ioShared, inPresetManager);
    if (inTag == "mini_file_browser")
    {
        // Its children are its entries.
        ioBuildChildren = false;
        return MiniFileBrowser::Create(inNode, inName, ioShared);
    }
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
