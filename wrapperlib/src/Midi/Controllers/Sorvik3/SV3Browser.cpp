#include "Midi/Controllers/Sorvik3/SV3Browser.h"

#include "Midi/Controllers/Sorvik3/SV3Message.h"
#include "Midi/OutputHWManager.h"

#include "basictools/CLog.h"

#include <cstdio>

namespace Velmora::WrapperLib {

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_int_int;
using DeclarativeUI::e_void_void;
using namespace SV3;

namespace {

// The located debug lines keep their historical source and lines, whatever the layout of this file.
constexpr std::string_view kBrowserLogSource = "SV3Browser.cpp";
constexpr int kBrowserStateLine = 93;
constexpr int kGlobalColourLine = 265;

// Every switch of state writes the line of SetState, whichever operation asked for it.
void LogSetState(int64_t inState)
{
    CLog::GetInstance().LogWithLocation("controllers", CLog::kDebug, kBrowserLogSource, kBrowserStateLine, "SetState",
                                        "Set state ", inState);
}

} // namespace

const DeclarativeUI::SlotRow<SV3Browser> SV3Browser::kSlots[] = {
    {"SetKeyboardSettingsSlot", &SV3Browser::SetKeyboardSettingsSlot},
    {"SetEditPresetControl", &SV3Browser::SetEditPresetControl},
    {"SetCurrentFilterCategory", &SV3Browser::SetCurrentFilterCategory},
    {"SplitShortcutPressed", &SV3Browser::SplitShortcutPressed},
    {"PartShortcutPressed", &SV3Browser::PartShortcutPressed},
    {"EnterEditPresetState", &SV3Browser::EnterEditPresetState},
    {"EnterKeyboardSettingsState", &SV3Browser::EnterKeyboardSettingsState},
};

SV3Browser::SV3Browser(const std::string& inTitle, OutputHWManager& ioManager)
    : MidiControllerBrowser(inTitle, ioManager),
      mStateColour(kWhite),
      mKeyboardSettingsColour(Part1Colour),
      mEditPresetColour(Part1Colour),
      mLastGlobalColour(NoPartColour)
{
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void SV3Browser::SetKeyboardSettingsSlot(int inSlot)
{
    mKeyboardSettingsColour = IsTwoPartPreset() ? (inSlot == 0 ? Part1Colour : Part2Colour) : NoPartColour;
    UpdateGlobalColor();
}

void SV3Browser::SetEditPresetControl(int inControl)
{
    mEditPresetColour = inControl == 0 ? Part1Colour : inControl == 1 ? Part2Colour : NoPartColour;
    UpdateGlobalColor();
}

void SV3Browser::SetCurrentFilterCategory(int inCategory)
{
    if (inCategory < 0 || inCategory > 5)
    {
        VLOG("controllers", CLog::kError, "[SV3Browser] Trying to set a filter category that does not exists. ",
             inCategory);
        return;
    }
    mCurrentFilterCategory = inCategory;
}

void SV3Browser::SplitShortcutPressed(int inValue)
{
    mManager.SetSplitPointMode(inValue > 0);
}

void SV3Browser::PartShortcutPressed(int inPart, int inValue)
{
    mManager.SetControlPartShortcuts(inPart, inValue > 0);
}

void SV3Browser::EnterEditPresetState()
{
    EnterEditingPreset();
}

void SV3Browser::EnterKeyboardSettingsState()
{
    EnterKeyboardSettings();
}

SV3Browser::~SV3Browser() = default;

bool SV3Browser::IsTwoPartPreset() const
{
    return OutputHWManager::IsTwoPartPreset(mManager.mBrowsingRecord.mId);
}

int SV3Browser::HotswappedSlot() const
{
    return mManager.RequireBrowser().GetHotswappedSlot();
}

void SV3Browser::SwitchTo(int inState)
{
    LogSetState(inState);
    if (mState == inState)
        return;
    const int old = mState;
    mState = inState;
    ChangeState(old, inState, false);
}

void SV3Browser::SetState(int64_t inState, bool inFromUndo)
{
    const auto state = static_cast<uint64_t>(inState);
    if (state >= 6)
    {
        VLOG("controllers", CLog::kError, "[SV3Browser] Trying to set a state that does not exists. ", state);
        return;
    }
    LogSetState(inState);
    if (static_cast<int>(state) == mState)
        return;
    const int old = mState;
    mState = static_cast<int>(state);
    ChangeState(old, mState, inFromUndo);
}

uint32_t SV3Browser::GetSlotColour(int inSlot) const
{
    return inSlot == 1 ? Part1Colour : inSlot == 2 ? Part2Colour : NoPartColour;
}

void SV3Browser::OnHotswappedSlotChanged(int inSlot)
{
    MidiControllerBrowser::OnHotswappedSlotChanged(inSlot);
    if (inSlot >= 1)
        SwitchTo(SelectingPartPreset);
}

bool SV3Browser::AcceptsHardwareEvents() const
{
    return !(IsChangingState() && mPendingState != BrowsingPresets);
}

void SV3Browser::ResetButtons(bool inForce)
{
    if (!inForce && !IsChangingState())
        return;
    for (uint64_t i = 0; i < 8; ++i)
        mMessageSignal(ButtonOffMsg(i));
}

bool SV3Browser::HandleControllerEvent(const ControllerEvent& inEvent)
{
    if (inEvent.kind == ControllerEvent::kSoftConnect)
    {
        ResetButtons(true);
        Display(true);
        return true;
    }
    if (mState != RemovingPart2)
        return false;
    if (inEvent.kind == ControllerEvent::kEncoderTurn)
        return true;
    if (inEvent.kind == ControllerEvent::kEncoderPress)
    {
        if (!inEvent.pressed)
        {
            mManager.RemoveSlotOnCurrentPreset(2);
            SwitchTo(BrowsingPresets);
        }
        return true;
    }
    return false;
}

void SV3Browser::OnLeaveState(int64_t inOld, int64_t inNew, bool inFromUndo)
{
    mPendingState = static_cast<int>(inNew);
    switch (inOld)
    {
    case BrowsingFilters:
        mManager.SetFilterBrowsing(false);
        if (inNew != SelectingPartPreset && HotswappedSlot() != 0)
            mManager.SelectFirstPart();
        if (inNew == BrowsingPresets && !inFromUndo)
            mManager.RequireBrowser().ClearCurrentPreset();
        break;
    case SelectingPartPreset:
        if (inNew == BrowsingFilters)
            break;
        if (inNew == RemovingPart2)
            mRememberedHotswapSlot = HotswappedSlot();
        mManager.SelectFirstPart();
        if (inFromUndo && inNew != RemovingPart2 && !mSavedPresetPath.empty())
        {
            const std::string path = mSavedPresetPath;
            mSavedPresetPath.clear();
            mManager.RequireBrowser().LoadPresetFromPath(1, 0, path, 3, true);
        }
        break;
    case RemovingPart2:
        if (inFromUndo)
            OnHotswappedSlotChanged(mRememberedHotswapSlot);
        break;
    case KeyboardSettings:
        mManager.RequireBrowser().SetKeyboardSettingsActive(false);
        break;
    case EditingPreset:
        mManager.RequireBrowser().SetEditPresetActive(false);
        break;
    default:
        break;
    }
    UpdateGlobalColor();
}

void SV3Browser::OnEnterState(int64_t inNew)
{
    IHardwareControllerHost* host = mManager.GetHost();
    switch (inNew)
    {
    case BrowsingPresets:
    {
        if (host != nullptr && host->HasPresetManager())
            mManager.mPresetModified = host->IsPresetModified();
        const JuceVelmoraLib::PresetData record = mManager.mBrowsingRecord;
        mManager.UpdateBrowsingDisplay(record, false, false);
        break;
    }
    case BrowsingFilters:
        mManager.mInFilterCategoryChange = true;
        mManager.SetFilterBrowsing(true);
        mManager.SetFilterCategory(mCurrentFilterCategory);
        mManager.mInFilterCategoryChange = false;
        break;
    case SelectingPartPreset:
        if (HotswappedSlot() != 0 && host != nullptr && host->HasPresetManager())
            mSavedPresetPath = host->SaveCurrentPresetBackup();
        break;
    case KeyboardSettings:
        mManager.RequireBrowser().SetKeyboardSettingsActive(true);
        break;
    case EditingPreset:
        mManager.RequireBrowser().SetEditPresetActive(true);
        break;
    default:
        break;
    }
    mPendingState = kNoState;
    UpdateGlobalColor();
}

void SV3Browser::OnBrowsingInfoChanged(const JuceVelmoraLib::PresetDataId& /*inId*/)
{
    mKeyboardSettingsColour = IsTwoPartPreset() ? Part1Colour : NoPartColour;
    UpdateGlobalColor();
}

void SV3Browser::UpdateGlobalColor()
{
    uint32_t colour = mStateColour;
    if (mState == BrowsingFilters)
    {
        const int slot = HotswappedSlot();
        colour = slot == 1 ? Part1Colour : slot == 2 ? Part2Colour : NoPartColour;
    }
    else if (mState == EditingPreset)
        colour = mEditPresetColour;
    else if (mState == KeyboardSettings)
        colour = mKeyboardSettingsColour;
    if (colour == mLastGlobalColour)
        return;
    mLastGlobalColour = colour;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", colour & 0xFFFFFFu);
    CLog::GetInstance().LogWithLocation("controllers", CLog::kDebug, kBrowserLogSource, kGlobalColourLine,
                                        "UpdateGlobalColor", "Set global color: ", hex);
    mMessageSignal(GlobalColourMsg(colour));
}

void SV3Browser::OnControlledSlotChanged(int inSlot)
{
    const int mode = HotswappedSlot();
    int reported = inSlot;
    if (mode == 2)
        mStateColour = Part2Colour;
    else if (mode == 1)
        mStateColour = Part1Colour;
    else if (mManager.mBrowsing)
    {
        mStateColour = kWhite;
        reported = 0;
    }
    else if (!IsTwoPartPreset())
        mStateColour = NoPartColour;
    else if (inSlot == 2)
        mStateColour = Part2Colour;
    else if (inSlot == 1)
        mStateColour = Part1Colour;
    else if (inSlot == 0)
        mStateColour = NoPartColour;
    else
        VLOG("controllers", CLog::kError, "[SV3Browser] Slot does not exist ", inSlot);
    UpdateGlobalColor();
    mControlledSlotChanged(reported);
    const uint32_t slotColour =
        inSlot != 0 && IsTwoPartPreset() ? (inSlot == 1 ? Part1Colour : Part2Colour) : NoPartColour;
    char hex[12];
    std::snprintf(hex, sizeof hex, "%x", slotColour);
    mControlledSlotColorChanged(std::string(hex));
}

} // namespace Velmora::WrapperLib
