#include "jucevelmoralib/src/presets/PresetBrowser/SimpleBrowserToolbarPreset.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

namespace Velmora::JuceVelmoraLib {

namespace {

std::string FirstOf(const std::set<std::string>& inSelection)
{
    return inSelection.empty() ? std::string() : *inSelection.begin();
}

} // namespace

std::unique_ptr<SimpleBrowserToolbarPreset> SimpleBrowserToolbarPreset::Create(const rapidxml::xml_node<>& inNode,
                                                                               const std::string& inName,
                                                                               IPresetManager& ioManager,
                                                                               DeclarativeUI::SShared& ioShared,
                                                                               DeclarativeUI::UIBuilder* inBuilder)
{
    return CreateOf<SimpleBrowserToolbarPreset>(inNode, inName, ioManager, ioShared, inBuilder);
}

SimpleBrowserToolbarPreset::FilterMenu SimpleBrowserToolbarPreset::BuildFilterMenu()
{
    PresetBrowserController& controller = GetController();
    FilterMenu result;
    result.mBanks = controller.GetVisibleBankNames(2, 2, kProductInstrumentKey);
    result.mTypes = controller.GetTypeNames(2, {}, 2, kProductInstrumentKey);
    const std::string firstBank = FirstOf(controller.mBanksFilter.GetSelection());
    const std::string firstType = FirstOf(controller.mTypesFilter.GetSelection());

    juce::PopupMenu& menu = result.mMenu;
    menu.addItem(kAllItem, "ALL", true, mListFilterMode == 0 || (result.mBanks.empty() && result.mTypes.empty()));
    menu.addSeparator();
    int number = kAllItem + 1;
    juce::PopupMenu banks;
    for (const std::string& bank : result.mBanks)
        banks.addItem(number++, ToJuceText(bank), true, mListFilterMode == 1 && bank == firstBank);
    menu.addSubMenu("Banks", banks, true);
    juce::PopupMenu types;
    for (const std::string& type : result.mTypes)
        types.addItem(number++, ToJuceText(type), true, mListFilterMode == 2 && type == firstType);
    menu.addSubMenu("Types", types, true);
    if (mSettings.mInlineDelete)
    {
        menu.addItem(kDeleteItem, "Delete current", true, false);
        menu.addSeparator();
    }
    return result;
}

void SimpleBrowserToolbarPreset::OpenPresetList()
{
    if (mPresetButton == nullptr)
        return;
    FilterMenu built = BuildFilterMenu();
    juce::PopupMenu::Options options = juce::PopupMenu::Options()
                                           .withTargetComponent(mPresetButton)
                                           .withMinimumWidth(mPresetButton->getWidth())
                                           .withMaximumNumColumns(5);
    SetButtonToggled(mPresetButton, true);
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    PickFromMenu(built.mMenu, options,
                 [self, banks = built.mBanks, types = built.mTypes](int inResult)
                 {
                     auto* toolbar = dynamic_cast<SimpleBrowserToolbarPreset*>(self.getComponent());
                     if (toolbar == nullptr)
                         return;
                     SetButtonToggled(toolbar->mPresetButton, false);
                     toolbar->ApplyFilterChoice(inResult, banks, types);
                 });
}

void SimpleBrowserToolbarPreset::ApplyFilterChoice(int inResult, const std::vector<std::string>& inBanks,
                                                   const std::vector<std::string>& inTypes)
{
    if (inResult == 0)
        return;
    if (inResult < 0)
    {
        DeleteCurrent();
        return;
    }
    PresetBrowserController& controller = GetController();
    const int firstBank = kAllItem + 1;
    const int firstType = firstBank + static_cast<int>(inBanks.size());
    if (inResult == kAllItem)
    {
        controller.mBanksFilter.SetSelectedItems({}, false);
        controller.mTypesFilter.SetSelectedItems({}, false);
        mListFilterMode = 0;
    }
    else if (inResult < firstType)
    {
        controller.mBanksFilter.SetSelectedItems({inBanks[static_cast<size_t>(inResult - firstBank)]}, false);
        controller.mTypesFilter.SetSelectedItems({}, false);
        mListFilterMode = 1;
    }
    else if (inResult < firstType + static_cast<int>(inTypes.size()))
    {
        controller.mBanksFilter.SetSelectedItems({}, false);
        controller.mTypesFilter.SetSelectedItems({inTypes[static_cast<size_t>(inResult - firstType)]}, false);
        mListFilterMode = 2;
    }
    else
        return;
    controller.filterPresetList(true, true);
}

void SimpleBrowserToolbarPreset::DeleteCurrent()
{
    const PresetDataId identity = GetToolbarIdentity();
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetPopupType(IMessagePopup::kDeleteKind);
    if (mMessagePopup->mMessage != nullptr)
        mMessagePopup->mMessage->setVisible(true);
    if (identity.mFactory && !mPresetManager.IsSoundDesignMode())
    {
        mMessagePopup->SetMessage("You are not allowed to delete the selected preset");
        mMessagePopup->SetButton(
            0, "Ok", [] { return true; }, true, true);
        mMessagePopup->Show();
        return;
    }
    // A library that cannot be written says so in the popup, as every deletion does, and asks nothing.
    if (GetController().RefuseWrite(PresetBrowserController::kPresetDeletionRefused))
        return;
    mMessagePopup->SetMessage("Are you sure you want to delete preset " + identity.mName + "?");
    juce::Component::SafePointer<SimpleBrowserToolbarPreset> self(this);
    mMessagePopup->SetButton(
        0, "Ok",
        [self, identity]
        {
            if (self == nullptr)
                return true;
            PresetBrowserController& controller = self->GetController();
            const std::string path = controller.GetPresetFilePath(identity, true);
            const bool deleted = !path.empty() && controller.GetModel() != nullptr &&
                                 controller.DeletePreset(controller.GetModel()->GetPresetKeyFromPath(path), path);
            controller.filterPresetList(true, true);
            if (!deleted)
                ShowErrorAfterTheQuestion([self]() -> IMessagePopup*
                                          { return self != nullptr ? self->mMessagePopup : nullptr; },
                                          "The preset " + identity.mName + " could not be deleted.");
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Show();
}

} // namespace Velmora::JuceVelmoraLib
