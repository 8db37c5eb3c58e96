#pragma once

#include "Macros/ParamMappingMgr.h"

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class ISlider;
class SShared;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {
class BasicMultiPointEnvelopEditor;
class Button;
class TextBoxControlled;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::WrapperLib {

// One destination of the edited macro: its container button (labelled with the destination), the
// range knobs, the macro's value view and the envelope editor.
struct MacroDestinationRow
{
    JuceVelmoraLib::Button* mButton = nullptr;
    DeclarativeUI::ISlider* mMinSlider = nullptr;
    DeclarativeUI::ISlider* mMaxSlider = nullptr;
    DeclarativeUI::ISlider* mMacroViewSlider = nullptr;
    JuceVelmoraLib::BasicMultiPointEnvelopEditor* mMacroEnv = nullptr;
};

// The controls of one macro elsewhere in the editor; each may be missing.
struct MacroControlRow
{
    DeclarativeUI::ISlider* mKnob = nullptr;
    JuceVelmoraLib::TextBoxControlled* mNameBox = nullptr;
    DeclarativeUI::ISlider* mToolbarSlider = nullptr;
    DeclarativeUI::ISlider* mInfoKnob = nullptr;
};

// What the edited macro drives: one row per mapping of its family in the displayed slot, the
// macro controls kept bound to the displayed slot, assign mode from the add-destination button,
// row selection and mapping removal (menu or Delete). It finds its parts by name once the GUI is
// built; every change goes through the mapping manager. Message thread only.
class MacroContentPanel : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public IMacroPanelView
{
public:
    MacroContentPanel(const std::string& inName, ParamMappingMgr& ioManager);
    ~MacroContentPanel() override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void NotifyVisibilityChanged(bool inShowing) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    //--- What the manager calls.
    void Refresh() override;
    void UpdateMacroControlsEnabled() override;
    void QuitAssignMode() override;
    void RebindAfterSlotCleared(uint32_t inSlot) override;
    void RepaintView() override { repaint(); }
    void OpenEditViewPanel(int inSlot) override { mOpenEditViewPanel(inSlot); }
    void OpenMacroPanel() override { mOpenMacroPanel(); }
    void CloseMacroPanel() override { mCloseMacroPanel(); }

    // The row menu's answer (1: "Delete") for the row.
    void ApplyRowMenuItem(int inItem, size_t inRow);

    const std::vector<MacroDestinationRow>& GetRows() const noexcept { return mRows; }
    const std::vector<MacroControlRow>& GetMacroRows() const noexcept { return mMacroRows; }
    bool IsInitialised() const noexcept { return mInitialised; }
    int32_t GetAnchorRow() const noexcept { return mAnchorRow; }

private:
    void BindRow(const MacroDestinationRow& inRow, const MappingFamily& inFamily, size_t inIndex);
    void BindMacroControls(const MappingSet& inSet);
    void RemoveMapping(const MappingFamily& inFamily, size_t inRow);
    void ForgetParts();
    // Tells the controller that an envelope edit of a row begins or ends.
    void EnvelopeGesture(const juce::MouseEvent& inEvent, bool inBegin);
    size_t RowCount(const MappingFamily& inFamily) const;

    ParamMappingMgr& mManager;
    bool mInitialised = false;
    bool mUpdating = false;
    JuceVelmoraLib::Button* mAddDestination = nullptr;
    int32_t mAnchorRow = -1;
    std::vector<MacroDestinationRow> mRows;
    std::vector<MacroControlRow> mMacroRows;
    boost::signals2::signal<void()> mOpenMacroPanel;
    boost::signals2::signal<void()> mCloseMacroPanel;
    boost::signals2::signal<void(int)> mOpenEditViewPanel;
};

} // namespace Velmora::WrapperLib
