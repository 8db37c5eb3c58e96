#include "jucevelmoralib/src/widgets/dialogs/PopupWidgets.h"

#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"
#include "jucevelmoralib/src/widgets/StatusBar.h"
#include "jucevelmoralib/src/widgets/dialogs/BrowserComboboxMessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/ProgressBarPopup.h"
#include "jucevelmoralib/src/widgets/dialogs/SampleMissingPopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"
#include "jucevelmoralib/src/widgets/dialogs/VelmoraDialog.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreatePopupWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                  const std::string& inName, SShared& ioShared)
{
    using namespace JuceVelmoraLib;
    if (inTag == "toplevel")
        return ATopLevelComponent::Create(inNode, inName, ioShared);
    if (inTag == "window")
        return AWindow::Create(inNode, inName, ioShared);
    if (inTag == "message-popup")
        return MessagePopup::Create(inNode, inName, ioShared);
    if (inTag == "progressbar-popup")
        return ProgressBarPopup::Create(inNode, inName, ioShared);
    if (inTag == "text-input-popup")
        return TextInputPopup::Create(inNode, inName, ioShared);
    if (inTag == "combobox-popup")
        return BrowserComboboxMessagePopup::Create(inNode, inName, ioShared);
    if (inTag == "sample-missing-popup")
        return SampleMissingPopup::Create(inNode, inName, ioShared);
    if (inTag == "dialog")
        return VelmoraDialog::Create(inNode, inName, ioShared);
    if (inTag == "okcanceldialog")
        return OkCancelDialog::Create(inNode, inName, ioShared);
    if (inTag == "statusbar")
        return StatusBar::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
