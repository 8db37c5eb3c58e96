#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowserWidgets.h"

#include "jucevelmoralib/src/presets/Preset/PresetLoaderComponent.h"
#include "jucevelmoralib/src/presets/Preset/PresetMultiLoaderComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/ActiveFiltersComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/DropPresetComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/EditableButton.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetInfoViewer.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetSavePopup.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetsResultList.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SearchResultDialog.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SimpleFilledComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledBank.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledVariants.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBar.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "jucevelmoralib/src/presets/Store/Lumaket.h"
#include "jucevelmoralib/src/presets/Store/PackInfoViewer.h"
#include "jucevelmoralib/src/presets/Store/PurchasablePacksFilter.h"
#include "jucevelmoralib/src/presets/Store/StoreResultList.h"
#include "jucevelmoralib/src/widgets/LocalPresetComboboxBrowser.h"
#include "jucevelmoralib/src/widgets/dialogs/BrowserCombobox.h"

namespace Velmora::JuceVelmoraLib {

std::unique_ptr<DeclarativeUI::SmartComponent> CreatePresetBrowserWidget(const rapidxml::xml_node<>& inNode,
                                                                         std::string_view inTag,
                                                                         const std::string& inName,
                                                                         IPresetManager& ioManager,
                                                                         DeclarativeUI::SShared& ioShared)
{
    if (inTag == "editablebutton")
        return EditableButton::Create(inNode, inName, ioShared);
    if (inTag == "simplefilledcomponent")
        return SimpleFilledComponent::Create(inNode, inName, ioShared);
    if (inTag == "editablesmartfilledcomponent")
        return EditableSmartFilledComponent::Create(inNode, inName, ioShared);
    if (inTag == "smartfilledcomponent")
        return SmartFilledComponent::Create(inNode, inName, ioShared);
    if (inTag == "smartfilledicon")
        return SmartFilledIcon::Create(inNode, inName, ioShared);
    if (inTag == "smartfilledtypes")
        return SmartFilledTypes::Create(inNode, inName, ioShared);
    if (inTag == "smartfilledwithimage")
        return SmartFilledWithImage::Create(inNode, inName, ioShared);
    if (inTag == "smartfilledbankimage")
        return SmartFilledBankImage::Create(inNode, inName, ioShared);
    if (inTag == "smartfilledbanklist")
        return SmartFilledBankList::Create(inNode, inName, ioShared);
    if (inTag == "activefilterscomponent")
        return ActiveFiltersComponent::Create(inNode, inName, ioShared);
    if (inTag == "smartsearchbar")
        return SmartSearchBar::Create(inNode, inName, ioShared);
    if (inTag == "smartsearchbarpresetbrowser")
        return SmartSearchBarPresetBrowser::Create(inNode, inName, ioManager, ioShared);
    if (inTag == "search-result-dialog")
        return SearchResultDialog::Create(inNode, inName, ioManager, ioShared);
    if (inTag == "preset-save-popup")
        return PresetSavePopup::Create(inNode, inName, ioManager, ioShared);
    if (inTag == "presetloader")
        return PresetLoaderComponent::Create(inNode, inName, ioManager, ioShared);
    if (inTag == "presetmultiloader")
        return PresetMultiLoaderComponent::Create(inNode, inName, ioManager, ioShared);
    if (inTag == "localpresetcombobrowser")
        return LocalPresetComboboxBrowser::Create(inNode, inName, ioShared);
    if (inTag == "localpresetcombobrowser_controlled")
        return LocalPresetComboboxBrowserControlled::Create(inNode, inName, ioShared);
    if (inTag == "presetbrowser")
        return std::make_unique<PresetBrowser>(inName, ioManager);
    if (inTag == "presetbrowserresultlist")
        return PresetBrowserResultList::Create(inNode, inName, ioManager, ioShared);
    if (inTag == "presetbrowserresultlistheader")
        return PresetBrowserResultListHeader::Create(inNode, inName, ioShared);
    if (inTag == "browsercombobox")
        return BrowserCombobox::Create(inNode, inName, ioManager, ioShared);
    if (inTag == "preset-viewer")
        return PresetInfoViewer::Create(inNode, inName, ioManager, ioShared);
    if (inTag == "droppresetcomponent")
        return DropPresetComponent::Create(inNode, inName, ioShared);
    if (inTag == "lumaket")
        return Lumaket::Create(inName, ioManager);
    if (inTag == "pack-info-viewer")
        return PackInfoViewer::Create(inName, ioManager, ioShared);
    if (inTag == "storeresultlist")
        return StoreResultList::Create(inNode, inName, ioShared);
    if (inTag == "storeresultlistheader")
        return StoreResultListHeader::Create(inNode, inName, ioShared);
    if (inTag == "purchasablepacksfilter")
        return PurchasablePacksFilter::Create(inNode, inName, ioManager, ioShared);
    return nullptr;
}

} // namespace Velmora::JuceVelmoraLib
