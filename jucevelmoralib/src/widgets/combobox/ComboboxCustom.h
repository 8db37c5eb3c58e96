#pragma once

// A combobox whose drop-down is a panel of the editor ("combobox-custom"): a top-level component
// described elsewhere in the GUI ("custom-comp") holding one button per value of the parameter
// ("<panel>_Item1", ... or "<panel>_<value text>") and maybe a close button ("<panel>_Close"). A
// click on the combobox shows the panel against the combobox by its reference position; a click
// on an item sets the parameter and closes the panel. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/ReferencePosition.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class ButtonBase;
}

namespace Velmora::JuceVelmoraLib {

class ComboboxCustom : public Combobox,
                       public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::ReferencePositionHandler
{
public:
    ComboboxCustom(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   uint32_t inParamId, DeclarativeUI::SmartComponent* inPanel);
    ~ComboboxCustom() override;

    // The creator of "combobox-custom".
    static std::unique_ptr<ComboboxCustom> Create(const XmlNode& inNode, const std::string& inName,
                                                  IMidiAssignmentManager* inMidiManager,
                                                  DeclarativeUI::SShared& ioShared);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void InitAfterBuild() override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* inSender,
                                       const juce::MouseEvent& inEvent) override;
    bool onSmartComponentVisibilityChangeRequested(DeclarativeUI::SmartComponent*, bool) override { return true; }
    void onSmartComponentVisibilityChanged(DeclarativeUI::SmartComponent* inSender, bool inShowing) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inSender) override;

    void OpenCustomComp();
    void CloseCustomComp();
    void FindItemButtons();
    void RefreshPanel();

    DeclarativeUI::SmartComponent* GetPanel() const noexcept { return mPanel; }
    const std::vector<DeclarativeUI::ButtonBase*>& GetItemButtons() const noexcept { return mItemButtons; }
    bool IsOpened() const noexcept { return mOpened; }

private:
    // Slots.
    void OpenCustomCompSlot(const std::string&);
    void OpenCustomCompVoid();
    void CloseCustomCompSlot();

    static const DeclarativeUI::SlotRow<ComboboxCustom> kSlots[];

    void Forget(DeclarativeUI::ButtonBase* inButton);
    void PickItem(size_t inIndex, bool inClose);

    DeclarativeUI::SmartComponent* mPanel = nullptr;
    DeclarativeUI::ReferencePositionHandler* mPanelHandler = nullptr;
    DeclarativeUI::ButtonBase* mCloseButton = nullptr;
    std::vector<DeclarativeUI::ButtonBase*> mItemButtons;
    std::string mCustomComponentText;
    bool mOpened = false;
    bool mCloseOnClick = true;
    bool mCloseOnDoubleClick = false;
    bool mSetItemText = false;
    bool mItemUsesTextArray = false;
};

} // namespace Velmora::JuceVelmoraLib
