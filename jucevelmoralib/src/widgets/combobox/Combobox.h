#pragma once

// The drop-down selector of one value of a discrete parameter. The face shows the current value's
// text; a press opens a menu of the values in the combobox's own display order (values may be left
// out, moved into sub-menus, disabled or renamed); a pick writes the parameter inside one gesture.
// Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/widgets/combobox/ComboboxView.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;

class Combobox : public ComboboxView, public DeclarativeUI::IViewControlled
{
public:
    struct SubMenu
    {
        std::string mTitle;
        std::vector<int32_t> mDisplayIndices;
        bool mEnabled = true;
    };

    // Whether SetComboboxAttributes rebuilds the parameter list from the node or keeps the
    // constructor's (main, additional) list.
    enum class ParamListForm
    {
        Rebuild,
        Keep,
    };

    Combobox(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);
    Combobox(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
             const std::vector<uint32_t>& inParamIds);
    ~Combobox() override;

    // The creator of the tag "combobox".
    static std::unique_ptr<Combobox> Create(const XmlNode& inNode, const std::string& inName,
                                            IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared);
    void SetComboboxAttributes(const XmlNode& inNode, IMidiAssignmentManager* inMidiManager,
                               DeclarativeUI::SShared& ioShared, const DeclarativeUI::SParameterAttribute& inParams,
                               ParamListForm inForm);

    // Item model.
    void ResetDisplayOrder();
    void SetDisplayOrder(const std::vector<int32_t>& inValueIndices);
    // The "submenu" children of the node.
    void AddSubMenu(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // Replacement texts of the face (item text to shown text); an item text that is not among the
    // parameter's is logged and skipped.
    void AddMainViewReplacementText(const std::unordered_map<std::string, std::string>& inReplacements);

    virtual void UpdateViewFromModel();
    virtual void UpdateTextValue();
    virtual void ApplyDisplayValue();

    int32_t GetParamIdxDisplayed();
    // The menu of the current model; icon entries are owned by the menu.
    juce::PopupMenu BuildDropDownMenu();
    // Builds and shows the menu; the pick arrives later, on the message thread, and does nothing
    // once the combobox is gone. An owner that opens the menu itself (with "show-popup" off) hears
    // of a pick through inAfterPick, run once the pick is applied.
    void ShowDropDownMenu(std::function<void()> inAfterPick = {});
    // What a pick does (0: nothing).
    void HandleMenuResult(int inResult);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void InitAfterBuild() override;
    void PaintOverlay(juce::Graphics& ioGraphics) override;
    void OnParamChanged(uint32_t) override { UpdateViewFromModel(); }
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    const AttributesMap& GetAttributesMap() const override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    class ComboboxAH : public SmartComponentAH
    {
    public:
        explicit ComboboxAH(Combobox& inBox) : SmartComponentAH(inBox, juce::AccessibilityRole::comboBox) {}
    };

    // Slot bodies.
    void SetNextItem();
    void SetPreviousItem();
    void SwitchToIdx(int inIndex);
    void SetItemDisabled(int inIndex, bool inDisabled);
    void SetAllItemDisabled(bool inDisabled);
    void SetItemText(const std::string& inText, int inIndex);

    int32_t GetDisplayValue() const noexcept { return mDisplayValue; }
    void SetDisplayValue(int32_t inValue) noexcept { mDisplayValue = inValue; }
    const std::vector<int32_t>& GetDisplayToParam() const noexcept { return mDisplayToParam; }
    const std::vector<int32_t>& GetParamToDisplay() const noexcept { return mParamToDisplay; }
    uint32_t GetNbDisplayedItems() const noexcept { return mNbDisplayedItems; }
    size_t GetNbMainListItems() const noexcept { return mNbMainListItems; }
    const std::vector<SubMenu>& GetSubMenus() const noexcept { return mSubMenus; }
    const std::vector<bool>& GetDisabledItems() const noexcept { return mDisabledItems; }
    bool HasAdditionalParam() const noexcept { return mHasAdditionalParam; }
    float GetItemHeightRatio() const noexcept { return mItemHeightRatio; }

protected:
    // "ClickOnItem" with a value index, when something connected to it.
    void EmitClickOnItem(int inIndex)
    {
        if (mClickOnItemSignal != nullptr)
            (*mClickOnItemSignal)(inIndex);
    }

private:
    // Slots, registered when a connection first asks for them.
    void SetItemDisabledSlot(int inIndex, int inFlag);
    void SetAllItemDisabledSlot(int inFlag);
    void OpenDropDown();
    void SetTextColorHover(const std::string& inText);
    void SetDropDownColor(const std::string& inText);
    void SetDropDownColorHover(const std::string& inText);
    void AddRenamedElements(const std::string& inText);

    static const DeclarativeUI::SlotRow<Combobox> kSlots[];

    friend class ComboboxAttributes;

    int32_t ItemCount();
    // The menu text of a value: its override from "SetItemText", else its item text.
    std::string MenuText(int32_t inValueIndex, const std::vector<std::string>& inItems) const;
    bool IsAdditionalEntry(int inResult);
    void InitModel();
    // The list of a display-order value: ranges expanded and checked.
    std::vector<std::string> ExpandDisplayOrder(const std::string& inValue, const char* inOrigin);
    std::vector<int32_t> ParseDisplayOrder(const std::string& inValue, const char* inOrigin);

    int32_t mDisplayValue = 0;
    bool mHeader = true;
    bool mUsesIcon = false;
    juce::Colour mBgActiveColour{kNoColour};
    int32_t mItemHeight = -1;
    bool mUpdateSelectedText = true;
    bool mForceNotifyParam = false;
    bool mAlignPopupRight = false;
    std::vector<int32_t> mParamToDisplay;
    std::vector<int32_t> mDisplayToParam;
    uint32_t mNbDisplayedItems = 0;
    size_t mNbMainListItems = 0;
    bool mHasAdditionalParam = false;
    std::vector<bool> mDisabledItems;
    std::unordered_map<int32_t, std::string> mItemTexts;
    std::unordered_map<std::string, std::string> mMainViewReplacementTexts;
    std::string mHeaderName;
    bool mShowPopup = true;
    float mItemHeightRatio = 1.0f;
    std::vector<SubMenu> mSubMenus;
    std::unique_ptr<boost::signals2::signal<void(int)>> mSwitchIdxSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mClickOnItemSignal;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mClickOnItemStringSignal;
};

} // namespace Velmora::JuceVelmoraLib
