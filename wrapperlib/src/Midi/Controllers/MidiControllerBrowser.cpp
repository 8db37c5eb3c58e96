#include "Midi/Controllers/MidiControllerBrowser.h"

#include "Midi/OutputHWManager.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/FlagScope.h"

#include <sstream>

namespace Velmora::WrapperLib {

const DeclarativeUI::SignalRow<MidiControllerBrowser> MidiControllerBrowser::kSignals[] = {
    {"StateChanged", &MidiControllerBrowser::mStateChanged},
    {"LikeChanged", &MidiControllerBrowser::mLikeChanged},
    {"ShowSlotControls", &MidiControllerBrowser::mShowSlotControls},
    {"ControlledSlotChanged", &MidiControllerBrowser::mControlledSlotChanged},
    {"ControlledSlotColorChanged", &MidiControllerBrowser::mControlledSlotColorChanged},
    {"HotswappedSlotChanged", &MidiControllerBrowser::mHotswappedSlotChanged},
    {"LoadedPresetName", &MidiControllerBrowser::mLoadedPresetName},
    {"IsCurrentPresetHighlighted", &MidiControllerBrowser::mIsCurrentPresetHighlighted},
    {"PresetMultiChanged", &MidiControllerBrowser::mPresetMultiChanged},
    {"LikedModeChanged", &MidiControllerBrowser::mLikedModeChanged},
    {"RefreshFilters", &MidiControllerBrowser::mRefreshFilters},
    {"SetTextForAddOrReplaceSlot", &MidiControllerBrowser::mSetTextForAddOrReplaceSlot},
    {"SetTextAddPartButton", &MidiControllerBrowser::mSetTextAddPartButton},
};

const DeclarativeUI::SlotRow<MidiControllerBrowser> MidiControllerBrowser::kSlots[] = {
    {"UndoState", &MidiControllerBrowser::UndoStateSlot},
    {"ChangeState", &MidiControllerBrowser::ChangeStateSlot},
    {"SelectNextPreset", &MidiControllerBrowser::SelectNextPreset},
    {"SelectPreviousPreset", &MidiControllerBrowser::SelectPreviousPreset},
    {"OpenTypesFilter", &MidiControllerBrowser::OpenTypesFilter},
    {"OpenInstrumentsFilter", &MidiControllerBrowser::OpenInstrumentsFilter},
    {"OpenGenresFilter", &MidiControllerBrowser::OpenGenresFilter},
    {"OpenBanksFilter", &MidiControllerBrowser::OpenBanksFilter},
    {"SetLikedFilter", &MidiControllerBrowser::SetLikedFilter},
    {"LikeHighlightedPreset", &MidiControllerBrowser::LikeHighlightedPreset},
    {"SetControlledSlot", &MidiControllerBrowser::SetControlledSlot},
    {"SetHotswappedSlot", &MidiControllerBrowser::OnHotswappedSlotChanged},
    {"RemoveInstrumentFromSlot", &MidiControllerBrowser::RemoveInstrumentFromSlot},
    {"ValidateHighlightedPreset", &MidiControllerBrowser::ValidateHighlightedPreset},
};

MidiControllerBrowser::MidiControllerBrowser(std::string_view inTitle, OutputHWManager& ioManager)
    : SysexComponent(inTitle), mManager(ioManager)
{
    std::ostringstream address;
    address << static_cast<const void*>(this);
    VLOG("controllers", CLog::kInfo, "[OutputHWManager] inBrowser ", address.str());
    mManager.RegisterBrowser(this);

    RegisterSignals(*this, kSignals);
    RegisterSlots(*this, kSlots);

    // The tree's messages take the display route of the manager's own pages.
    mMessageSignal.connect([this](const std::vector<uint8_t>& inBytes) { mManager.SendDisplay(inBytes, false); });
}

MidiControllerBrowser::~MidiControllerBrowser() = default;

// ---- Slots ----

void MidiControllerBrowser::UndoStateSlot()
{
    UndoState();
}

void MidiControllerBrowser::ChangeStateSlot(int inState)
{
    SetState(inState, false);
}

void MidiControllerBrowser::SelectNextPreset()
{
    mManager.BrowsePresets(1, true);
}

void MidiControllerBrowser::SelectPreviousPreset()
{
    mManager.BrowsePresets(-1, true);
}

void MidiControllerBrowser::OpenTypesFilter()
{
    mManager.SetFilterCategory(0);
}

void MidiControllerBrowser::OpenInstrumentsFilter()
{
    mManager.SetFilterCategory(3);
}

void MidiControllerBrowser::OpenGenresFilter()
{
    mManager.SetFilterCategory(1);
}

void MidiControllerBrowser::OpenBanksFilter()
{
    mManager.SetFilterCategory(2);
}

void MidiControllerBrowser::SetLikedFilter(int inOn)
{
    IHardwareBrowser& browser = mManager.RequireBrowser();
    if (browser.HasBrowserView())
        browser.SetLikedFilter(inOn > 0);
}

void MidiControllerBrowser::LikeHighlightedPreset()
{
    IHardwareBrowser& browser = mManager.RequireBrowser();
    if (mManager.mBrowsing)
    {
        if (mManager.GetHost() != nullptr)
            mManager.GetHost()->ToggleLikedFromHardware(true);
    }
    else
        browser.SetCurrentPresetFavorite(!mManager.mBrowsingRecord.mId.mLiked);
}

void MidiControllerBrowser::SetControlledSlot(int inSlot)
{
    mManager.NotifyBrowserPartSelection(inSlot);
    OnControlledSlotChanged(inSlot);
}

void MidiControllerBrowser::ValidateHighlightedPreset()
{
    mManager.ValidatePreset(false);
}

bool MidiControllerBrowser::HandleControllerEvent(const ControllerEvent& inEvent)
{
    if (inEvent.kind != ControllerEvent::kSoftConnect)
        return false;
    ResetButtons(true);
    Display(true);
    return true;
}

void MidiControllerBrowser::SendMessage(const std::vector<uint8_t>& inBytes)
{
    mMessageSignal(inBytes);
}

void MidiControllerBrowser::OnHotswappedSlotChanged(int inSlot)
{
    // The same gate as the compact controller's part states: the macro manager selects the part.
    IHardwareControllerHost* host = mManager.GetHost();
    if (host != nullptr && host->HasMacroManager())
        host->SelectSlotFromHardware(inSlot, inSlot);
    mManager.RequireBrowser();
}

void MidiControllerBrowser::RemoveInstrumentFromSlot(int inSlot)
{
    mManager.RemoveSlotOnCurrentPreset(inSlot);
}

void MidiControllerBrowser::ChangeState(int64_t inOld, int64_t inNew, bool inFlag)
{
    if (inOld == inNew)
        return;
    if (!mUndoing)
    {
        // The top state forgets how it was reached.
        if (inNew == 0)
            mStateHistory.clear();
        else
            mStateHistory.push_back(inOld);
    }
    {
        const FlagScope changing(mChangingState);
        OnLeaveState(inOld, inNew, inFlag);
        OnEnterState(inNew);
    }
    mStateChanged(static_cast<int>(inNew));
}

bool MidiControllerBrowser::UndoState()
{
    if (GetState() != 0)
    {
        if (mStateHistory.empty())
            return false;
        const int64_t previous = mStateHistory.back();
        mStateHistory.pop_back();
        const FlagScope undoing(mUndoing);
        SetState(previous, true);
        return true;
    }
    if (mManager.mBrowsing)
        mManager.RefreshBrowsingDisplay(false);
    else
        mManager.SendSoftConnect(false);
    return true;
}

void MidiControllerBrowser::UpdateAddPartButtonText()
{
    IHardwareBrowser& browser = mManager.RequireBrowser();
    if (!browser.UsesPartSlots())
        return;
    const JuceVelmoraLib::PresetData loaded =
        mManager.GetHost() != nullptr ? mManager.GetHost()->GetLoadedPreset() : JuceVelmoraLib::PresetData{};
    const bool second = loaded.mId.mInstrumentKey == 60 && loaded.mId.GetInstrumentPart2() != 0;
    mSetTextAddPartButton(second ? "PART 2" : "ADD P2");
}

std::pair<uint32_t, uint32_t> MidiControllerBrowser::GetBrowsedInstrumentKeys()
{
    mManager.RequireBrowser();
    const auto key = [](int32_t inKey) { return static_cast<uint32_t>(inKey); };
    if (!mManager.mBrowsing)
    {
        const JuceVelmoraLib::PresetData loaded =
            mManager.GetHost() != nullptr ? mManager.GetHost()->GetLoadedPreset() : JuceVelmoraLib::PresetData{};
        if (loaded.mId.mInstrumentKey == 60)
            return {key(loaded.mId.GetInstrumentPart1()), key(loaded.mId.GetInstrumentPart2())};
        return {key(loaded.mId.mInstrumentKey), 0};
    }
    const JuceVelmoraLib::PresetDataId& browsed = mManager.mBrowsingRecord.mId;
    const int32_t first = browsed.mInstrumentKey == 60 ? browsed.GetInstrumentPart1() : browsed.mInstrumentKey;
    return {key(first), key(browsed.GetInstrumentPart2())};
}

} // namespace Velmora::WrapperLib
