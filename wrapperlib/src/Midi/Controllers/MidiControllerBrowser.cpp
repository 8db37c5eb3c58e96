#include "Midi/Controllers/MidiControllerBrowser.h"

#include "Midi/OutputHWManager.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/FlagScope.h"

#include <sstream>

namespace Velmora::WrapperLib {

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_string;
using DeclarativeUI::e_void_void;

MidiControllerBrowser::MidiControllerBrowser(std::string_view inTitle, OutputHWManager& ioManager)
    : SysexComponent(inTitle), mManager(ioManager)
{
    std::ostringstream address;
    address << static_cast<const void*>(this);
    VLOG("controllers", CLog::kInfo, "[OutputHWManager] inBrowser ", address.str());
    mManager.RegisterBrowser(this);

    RegisterSignal("StateChanged", e_void_int, &mStateChanged);
    RegisterSignal("LikeChanged", e_void_int, &mLikeChanged);
    RegisterSignal("ShowSlotControls", e_void_int, &mShowSlotControls);
    RegisterSignal("ControlledSlotChanged", e_void_int, &mControlledSlotChanged);
    RegisterSignal("ControlledSlotColorChanged", e_void_string, &mControlledSlotColorChanged);
    RegisterSignal("HotswappedSlotChanged", e_void_int, &mHotswappedSlotChanged);
    RegisterSignal("LoadedPresetName", e_void_string, &mLoadedPresetName);
    RegisterSignal("IsCurrentPresetHighlighted", e_void_int, &mIsCurrentPresetHighlighted);
    RegisterSignal("PresetMultiChanged", e_void_int, &mPresetMultiChanged);
    RegisterSignal("LikedModeChanged", e_void_int, &mLikedModeChanged);
    RegisterSignal("RefreshFilters", e_void_void, &mRefreshFilters);
    RegisterSignal("SetTextForAddOrReplaceSlot", e_void_string, &mSetTextForAddOrReplaceSlot);
    RegisterSignal("SetTextAddPartButton", e_void_string, &mSetTextAddPartButton);

    RegisterSlot<void()>("UndoState", e_void_void, [this] { UndoState(); });
    RegisterSlot<void(int)>("ChangeState", e_void_int, [this](int inState) { SetState(inState, false); });
    RegisterSlot<void()>("SelectNextPreset", e_void_void, [this] { mManager.BrowsePresets(1, true); });
    RegisterSlot<void()>("SelectPreviousPreset", e_void_void, [this] { mManager.BrowsePresets(-1, true); });
    RegisterSlot<void()>("OpenTypesFilter", e_void_void, [this] { mManager.SetFilterCategory(0); });
    RegisterSlot<void()>("OpenInstrumentsFilter", e_void_void, [this] { mManager.SetFilterCategory(3); });
    RegisterSlot<void()>("OpenGenresFilter", e_void_void, [this] { mManager.SetFilterCategory(1); });
    RegisterSlot<void()>("OpenBanksFilter", e_void_void, [this] { mManager.SetFilterCategory(2); });
    RegisterSlot<void(int)>("SetLikedFilter", e_void_int,
                            [this](int inOn)
                            {
                                IHardwareBrowser& browser = mManager.RequireBrowser();
                                if (browser.HasBrowserView())
                                    browser.SetLikedFilter(inOn > 0);
                            });
    RegisterSlot<void()>("LikeHighlightedPreset", e_void_void,
                         [this]
                         {
                             IHardwareBrowser& browser = mManager.RequireBrowser();
                             if (mManager.mBrowsing)
                             {
                                 if (mManager.GetHost() != nullptr)
                                     mManager.GetHost()->ToggleLikedFromHardware(true);
                             }
                             else
                                 browser.SetCurrentPresetFavorite(!mManager.mBrowsingRecord.mId.mLiked);
                         });
    RegisterSlot<void(int)>("SetControlledSlot", e_void_int,
                            [this](int inSlot)
                            {
                                mManager.NotifyBrowserPartSelection(inSlot);
                                OnControlledSlotChanged(inSlot);
                            });
    RegisterSlot<void(int)>("SetHotswappedSlot", e_void_int, [this](int inSlot) { OnHotswappedSlotChanged(inSlot); });
    RegisterSlot<void(int)>("RemoveInstrumentFromSlot", e_void_int,
                            [this](int inSlot) { RemoveInstrumentFromSlot(inSlot); });
    RegisterSlot<void()>("ValidateHighlightedPreset", e_void_void, [this] { mManager.ValidatePreset(false); });

    // The tree's messages take the display route of the manager's own pages.
    mMessageSignal.connect([this](const std::vector<uint8_t>& inBytes) { mManager.SendDisplay(inBytes, false); });
}

MidiControllerBrowser::~MidiControllerBrowser() = default;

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
