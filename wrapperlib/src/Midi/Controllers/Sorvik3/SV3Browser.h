#pragma once

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"

#include <string>

namespace Velmora::WrapperLib {

// The screen tree's root on the SV3 keyboards: six browsing states, the display's global colour
// per state and part, and the slots the description wires to its buttons and screens. Message
// thread.
class SV3Browser : public MidiControllerBrowser
{
public:
    enum SV3BrowserState : int
    {
        BrowsingPresets = 0,
        BrowsingFilters = 1,
        SelectingPartPreset = 2,
        RemovingPart2 = 3,
        KeyboardSettings = 4,
        EditingPreset = 5,
    };
    // The pending state while no change runs.
    static constexpr int kNoState = 6;

    SV3Browser(const std::string& inTitle, OutputHWManager& ioManager);
    ~SV3Browser() override;

    bool HandleControllerEvent(const ControllerEvent& inEvent) override;
    int64_t GetState() const override { return mState; }
    void SetState(int64_t inState, bool inFromUndo) override;
    int64_t GetStatesCount() const override { return 6; }
    void OnControlledSlotChanged(int inSlot) override;
    uint32_t GetSlotColour(int inSlot) const override;
    void EnterBrowsingPresets() override { SwitchTo(BrowsingPresets); }
    void EnterSelectingPartPreset() override { SwitchTo(SelectingPartPreset); }
    void EnterRemovingPart2() override { SwitchTo(RemovingPart2); }
    void EnterKeyboardSettings() override { SwitchTo(KeyboardSettings); }
    void EnterEditingPreset() override { SwitchTo(EditingPreset); }
    void OnHotswappedSlotChanged(int inSlot) override;
    bool AcceptsHardwareEvents() const override;
    void ResetButtons(bool inForce) override;
    void OnLeaveState(int64_t inOld, int64_t inNew, bool inFromUndo) override;
    void OnEnterState(int64_t inNew) override;
    void OnBrowsingInfoChanged(const JuceVelmoraLib::PresetDataId& inId) override;

    // Sends the current state's global colour when it changed.
    void UpdateGlobalColor();
    bool IsTwoPartPreset() const;

    int GetCurrentFilterCategory() const noexcept { return mCurrentFilterCategory; }
    const std::string& GetSavedPresetPath() const noexcept { return mSavedPresetPath; }

private:
    // Slots.
    void SetKeyboardSettingsSlot(int inSlot);
    void SetEditPresetControl(int inControl);
    void SetCurrentFilterCategory(int inCategory);
    void SplitShortcutPressed(int inValue);
    void PartShortcutPressed(int inPart, int inValue);
    void EnterEditPresetState();
    void EnterKeyboardSettingsState();

    static const DeclarativeUI::SlotRow<SV3Browser> kSlots[];

    void SwitchTo(int inState);
    int HotswappedSlot() const;

    int mState = BrowsingPresets;
    int mPendingState = kNoState;
    int mCurrentFilterCategory = 0;
    uint32_t mStateColour;
    uint32_t mKeyboardSettingsColour;
    uint32_t mEditPresetColour;
    uint32_t mLastGlobalColour;
    std::string mSavedPresetPath;
    int mRememberedHotswapSlot = 0;
};

} // namespace Velmora::WrapperLib
