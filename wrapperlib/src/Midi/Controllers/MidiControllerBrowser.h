#pragma once

#include "Midi/Controllers/SysexComponent.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/core/Preset/PresetDataId.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowseDisplay.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

class OutputHWManager;

// The screen tree's browser root: the browsing state history, the browsing facts as named signals
// the screens connect to, the browsing commands as named slots, and the tree's exit for System
// Exclusive messages (into "Hardware Display"). A controller family's browser gives the states.
// Message thread.
class MidiControllerBrowser : public SysexComponent
{
public:
    // Registers itself with the manager.
    MidiControllerBrowser(std::string_view inTitle, OutputHWManager& ioManager);
    ~MidiControllerBrowser() override;

    // Consumes the soft-connect event only.
    bool HandleControllerEvent(const ControllerEvent& inEvent) override;
    void SendMessage(const std::vector<uint8_t>& inBytes) override;

    virtual int64_t GetState() const = 0;
    virtual void SetState(int64_t inState, bool inFromUndo) = 0;
    virtual int64_t GetStatesCount() const = 0;
    virtual void OnControlledSlotChanged(int /*inSlot*/) {}
    // Transparent white.
    virtual uint32_t GetSlotColour(int /*inSlot*/) const { return 0x00FFFFFFu; }
    virtual void EnterBrowsingPresets() {}
    virtual void EnterSelectingPartPreset() {}
    virtual void EnterRemovingPart2() {}
    virtual void EnterKeyboardSettings() {}
    virtual void EnterEditingPreset() {}
    virtual void OnHotswappedSlotChanged(int inSlot);
    virtual void RemoveInstrumentFromSlot(int inSlot);
    virtual bool AcceptsHardwareEvents() const { return true; }
    virtual void ResetButtons(bool /*inForce*/) {}
    virtual void OnLeaveState(int64_t /*inOld*/, int64_t /*inNew*/, bool /*inFlag*/) {}
    virtual void OnEnterState(int64_t /*inNew*/) {}
    virtual void OnBrowsingInfoChanged(const JuceVelmoraLib::PresetDataId& /*inId*/) {}

    // For SetState implementations: the history, the hooks and StateChanged.
    void ChangeState(int64_t inOld, int64_t inNew, bool inFlag);
    // False at an empty history away from state 0.
    bool UndoState();
    void UpdateAddPartButtonText();
    // (first, second) instrument keys of what is browsed.
    std::pair<uint32_t, uint32_t> GetBrowsedInstrumentKeys();

    OutputHWManager& GetManager() noexcept { return mManager; }
    const std::deque<int64_t>& GetStateHistory() const noexcept { return mStateHistory; }
    bool IsChangingState() const noexcept { return mChangingState; }

    //--- Signals, named ones registered in this order.
    boost::signals2::signal<void(int)> mStateChanged;
    boost::signals2::signal<void(int)> mLikeChanged;
    boost::signals2::signal<void(int)> mShowSlotControls;
    boost::signals2::signal<void(int)> mControlledSlotChanged;
    boost::signals2::signal<void(const std::string&)> mControlledSlotColorChanged;
    boost::signals2::signal<void(int)> mHotswappedSlotChanged;
    boost::signals2::signal<void(const std::string&)> mLoadedPresetName;
    boost::signals2::signal<void(int)> mIsCurrentPresetHighlighted;
    boost::signals2::signal<void(int)> mPresetMultiChanged;
    boost::signals2::signal<void(int)> mLikedModeChanged;
    boost::signals2::signal<void()> mRefreshFilters;
    boost::signals2::signal<void(const std::string&)> mSetTextForAddOrReplaceSlot;
    boost::signals2::signal<void(const std::string&)> mSetTextAddPartButton;
    // Unnamed: for the manager and the edit controller.
    boost::signals2::signal<void(const std::vector<uint8_t>&)> mMessageSignal;
    boost::signals2::signal<void()> mBrowsingDisplayChanged;
    boost::signals2::signal<void()> mPresetNameChanged;
    boost::signals2::signal<void(const JuceVelmoraLib::BrowseDisplay&)> mFilterInfoSignal;

protected:
    OutputHWManager& mManager;

private:
    // Slots.
    void UndoStateSlot();
    void ChangeStateSlot(int inState);
    void SelectNextPreset();
    void SelectPreviousPreset();
    void OpenTypesFilter();
    void OpenInstrumentsFilter();
    void OpenGenresFilter();
    void OpenBanksFilter();
    void SetLikedFilter(int inOn);
    void LikeHighlightedPreset();
    void SetControlledSlot(int inSlot);
    void ValidateHighlightedPreset();

    static const DeclarativeUI::SignalRow<MidiControllerBrowser> kSignals[];
    static const DeclarativeUI::SlotRow<MidiControllerBrowser> kSlots[];

    bool mChangingState = false;
    bool mUndoing = false;
    std::deque<int64_t> mStateHistory;
};

} // namespace Velmora::WrapperLib
