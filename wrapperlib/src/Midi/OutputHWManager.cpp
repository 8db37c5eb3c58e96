#include "Midi/OutputHWManager.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexShared.h"

#include "Params/InstrumentTable.h"

#include "basictools/CLog.h"
#include "basictools/mapping/MappingDisplay.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace Velmora::WrapperLib {

using JuceVelmoraLib::BrowseDisplay;
using JuceVelmoraLib::PresetData;
using JuceVelmoraLib::PresetDataId;

namespace {

constexpr std::string_view kStandaloneHost = "Standalone Velmora";

std::string Byte(int inValue)
{
    return std::string(1, static_cast<char>(static_cast<uint8_t>(inValue)));
}

// trunc(v x 127), held to a data byte.
int ValueByte(float inValue)
{
    if (!std::isfinite(inValue))
        return 0;
    return std::clamp(static_cast<int>(inValue * 127.0f), 0, 127);
}

std::string Cut(std::string_view inText, size_t inLength)
{
    return std::string(inText.substr(0, inLength));
}

// A parameter value as an item index: clamp(trunc(count x value), 0, count - 1).
size_t ItemIndex(float inValue, size_t inCount)
{
    const float scaled = std::isfinite(inValue) ? inValue * static_cast<float>(inCount) : 0.0f;
    return static_cast<size_t>(std::clamp(static_cast<int64_t>(scaled), int64_t{0}, static_cast<int64_t>(inCount) - 1));
}

} // namespace

OutputHWManager::OutputHWManager(IHardwareControllerHost* inHost)
    : mHost(inHost),
      mSVN3Browser(*this),
      mTimers(ControllerTimers::Make([this](int inTimerId) { timerCallback(inTimerId); }))
{
    mCategoryIcons = {
        {"Bass", {3, 4}},
        {"Keys", {24, 25}},
        {"Lead", {26, 27}},
        {"Pad", {33, 34}},
        {"Piano", {40, 41}},
        {"Electric Piano", {13, 14}},
        {"Organ", {31, 32}},
        {"Strings", {49, 50}},
        {"Brass & Winds", {5, 6}},
        {"Drums", {11, 12}},
        {"Sequence", {45, 46}},
        {"Vocal", {55, 56}},
        {"Sound Effects", {47, 48}},
        {"Custom", {53, 54}},
        {"Template", {51, 0}},
    };
    // Before the context starts only the button records are filled; they need the browser.
    try
    {
        mSVN3Browser.SetState(mSVN3Browser.MakeState(SVN3Browser::kBrowsingPresets));
    }
    catch (const std::exception& error)
    {
        VLOG("controllers", CLog::kDebug, "OutputHWManager: browsing buttons not filled: ", error.what());
    }
    if (mHost != nullptr && mHost->HasPresetManager())
        mBrowsingRecord = mHost->GetLoadedPreset();
}

OutputHWManager::~OutputHWManager()
{
    mTimers.reset();
    mBrowser = nullptr;
    mSysexShared.reset();
    mOwnedBrowser.reset();
}

void OutputHWManager::LogEntryFailure(std::string_view inFunction, std::string_view inWhat) const noexcept
{
    try
    {
        VLOG("controllers", CLog::kError, "OutputHWManager::", inFunction, " failed: ", inWhat);
    }
    catch (...)
    {
    }
}

IHardwareBrowser& OutputHWManager::RequireBrowser() const
{
    IHardwareBrowser* browser = mHost != nullptr ? mHost->GetBrowser() : nullptr;
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *browser;
}

bool OutputHWManager::IsController(std::string_view inName) const
{
    return mHost != nullptr && mHost->GetSelectedControllerName() == inName;
}

bool OutputHWManager::CanSelectFilteringMode() const
{
    const MidiControllerDesc* desc = mHost != nullptr ? mHost->GetSelectedControllerDesc() : nullptr;
    return desc != nullptr && (desc->mFlags & MidiControllerDesc::kCanSelectFilteringMode) != 0;
}

std::optional<ParamId> OutputHWManager::Param(std::string_view inName) const
{
    return mHost != nullptr ? mHost->FindParam(inName) : std::nullopt;
}

void OutputHWManager::WriteParam(ParamId inId, float inValue)
{
    mHost->SetParamValue(inId, ParamValue(inValue));
}

bool OutputHWManager::IsTwoPartPreset(const PresetDataId& inId) noexcept
{
    return inId.mMode == 1 && (inId.mInstrumentKey == 60 || inId.mInstrumentKey == 1) &&
           inId.GetInstrumentPart1() != 0 && inId.GetInstrumentPart2() != 0;
}

int OutputHWManager::GetPartUnderControl() const
{
    const float tab = mHost != nullptr ? mHost->GetMapControllerTabValue() : 0.0f;
    return std::clamp(static_cast<int>(std::isfinite(tab) ? tab * 3.0f : 0.0f), 0, 2);
}

std::pair<uint16_t, uint16_t> OutputHWManager::CategoryIcons(const std::string& inName) const
{
    const auto found = mCategoryIcons.find(inName);
    return found != mCategoryIcons.end() ? found->second : std::pair<uint16_t, uint16_t>{0, 0};
}

std::string OutputHWManager::NoteName(int inNote)
{
    static constexpr const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (inNote < 0)
        return {};
    return std::string(kNames[inNote % 12]) + std::to_string(inNote / 12 - 2);
}

std::string OutputHWManager::CentreText(std::string_view inText, int inWidth)
{
    const size_t width = static_cast<size_t>(std::max(inWidth, 0));
    std::string text = Cut(inText, width);
    const size_t room = width - text.size();
    if (room >= 2)
        text.insert(0, room / 2, ' ');
    if (room % 2 == 1)
        text.push_back(' ');
    return text;
}

//--- Messages.

std::vector<uint8_t> OutputHWManager::FieldMessage(const Fields& inFields)
{
    std::vector<uint8_t> bytes;
    Fields fields = inFields;
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& inA, const auto& inB) { return inA.first < inB.first; });
    for (const auto& [number, text] : fields)
    {
        const std::string field = number == 1 || number == 2 ? Cut(text, 16) : text;
        bytes.push_back(number);
        bytes.insert(bytes.end(), field.begin(), field.end());
        bytes.push_back(0);
    }
    return bytes;
}

std::vector<uint8_t> OutputHWManager::ScreenMessage(uint8_t inType, const Fields& inFields, bool inFinalByte)
{
    std::vector<uint8_t> bytes{inType};
    Fields fields = inFields;
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& inA, const auto& inB) { return inA.first < inB.first; });
    for (const auto& [number, text] : fields)
    {
        bytes.push_back(number);
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    if (inFinalByte)
        bytes.push_back(1);
    return bytes;
}

std::vector<uint8_t> OutputHWManager::TitleMessage(uint16_t inIcon, const std::string& inText)
{
    return ScreenMessage(kTitleScreen, {{1, Byte(inIcon)}, {2, inText}});
}

std::vector<uint8_t> OutputHWManager::ButtonsMessage() const
{
    Fields fields;
    for (size_t i = 0; i < 4; ++i)
    {
        const SVN3Browser::ButtonInfo& button = mSVN3Browser.GetButtons()[i];
        const auto base = static_cast<uint8_t>(16 * (i + 1));
        fields.emplace_back(base, Byte(button.highlight));
        fields.emplace_back(static_cast<uint8_t>(base + 1), button.label);
        fields.emplace_back(static_cast<uint8_t>(base + 2), Byte(button.icon));
    }
    return ScreenMessage(kButtonsScreen, fields);
}

//--- Output.

void OutputHWManager::SendDisplay(const std::vector<uint8_t>& inBytes, bool inRemember)
{
    const std::optional<ParamId> id = Param("Hardware Display");
    if (!id)
        return;
    if (inRemember)
        mLastDisplayText = inBytes;
    size_t size = inBytes.size();
    if (const ParamDescriptor* descriptor = mHost->GetDescriptor(*id); descriptor != nullptr)
        size = std::min<size_t>(size, descriptor->MaxValueSize());
    mHost->SetParamValue(*id, ParamValue(inBytes.data(), size));
}

void OutputHWManager::SendDisplay(std::string_view inText, bool inRemember)
{
    SendDisplay(std::vector<uint8_t>(inText.begin(), inText.end()), inRemember);
}

void OutputHWManager::SendScreens()
{
    for (const std::vector<uint8_t>& message : mScreens)
        if (!message.empty())
            SendDisplay(message, false);
}

void OutputHWManager::SetScreens(std::vector<uint8_t> inScreen, std::vector<uint8_t> inTitle,
                                 std::vector<uint8_t> inButtons)
{
    mScreens = {std::move(inScreen), std::move(inTitle), std::move(inButtons)};
    if (mTimers->IsRunning(kScreensTimer))
    {
        mResendPending = true;
        return;
    }
    SendScreens();
    mTimers->Start(kScreensTimer, mRefreshPeriodMs);
}

void OutputHWManager::RestoreDisplay()
{
    if (mBrowser != nullptr && mOwnedBrowser)
        mOwnedBrowser->Display(true);
    else if (IsSorVikNanoMk3())
        SendScreens();
    else
        SendDisplay(mLastDisplayText, true);
    if (mHost != nullptr)
        mHost->ShowHardwareText(std::string());
}

//--- Timers.

void OutputHWManager::timerCallback(int inTimerId)
{
    mTimers->Stop(inTimerId);
    Guarded("timerCallback",
            [&]
            {
                switch (inTimerId)
                {
                case kRestoreTimer:
                    RestoreDisplay();
                    break;
                case kPopupTimer:
                case kPopupRepeatTimer:
                case kTooltipTimer:
                    PopupRefresh(inTimerId);
                    break;
                case kLikedTimer:
                {
                    mPresetModified = mHost != nullptr && mHost->IsPresetModified();
                    const PresetData record = mBrowsingRecord;
                    UpdateBrowsingDisplay(record, true, false);
                    break;
                }
                case kScreensTimer:
                    if (mResendPending)
                        SendScreens();
                    mResendPending = false;
                    break;
                case kPartLEDTimer:
                    if (mPartLEDPending && IsSorVikNanoMk3())
                    {
                        UpdatePartLEDState();
                        SetButtonLEDsToLit();
                    }
                    mPartLEDPending = false;
                    break;
                case kLoadTimer:
                    RequireBrowser().LoadSelectedResult();
                    break;
                default:
                    break;
                }
            });
}

//--- The parameter popup.

bool OutputHWManager::IsExcludedControl() const noexcept
{
    switch (mParamControlNumber)
    {
    case 1:
    case 11:
    case 64:
    case 66:
    case 67:
    case 68:
    case 129:
        return true;
    default:
        return false;
    }
}

void OutputHWManager::DisplayParameterChange(ParamId inParamId, int inControlNumber, bool inStyle, bool inApplied,
                                             float inValue)
{
    Guarded("DisplayParameterChange",
            [&]
            {
                if (mHost == nullptr)
                    return;
                // One parameter at a time: another one waits until the lock expires.
                if (mTimers->IsRunning(kDisplayLockTimer))
                {
                    if (inParamId != mDisplayedParamId)
                        return;
                }
                else
                    mTimers->Start(kDisplayLockTimer, mDisplayLockMs);
                mParamControlNumber = inControlNumber;
                mParamStyle = inStyle;
                mDisplayedParamId = inParamId;

                // Macros and hardware-mapping slots show their target, through as many proxies as
                // stand in between; proxies that lead back to one already passed have none.
                ParamId shown = inParamId;
                std::string mappedName;
                bool unassigned = false;
                std::vector<ParamId> passed;
                for (;;)
                {
                    const std::optional<IHardwareControllerHost::MappedTarget> mapped = mHost->GetMappedTarget(shown);
                    if (!mapped)
                        break;
                    passed.push_back(shown);
                    if (!mapped->mTarget || std::find(passed.begin(), passed.end(), *mapped->mTarget) != passed.end())
                    {
                        unassigned = true;
                        break;
                    }
                    mappedName = mapped->mName;
                    shown = *mapped->mTarget;
                }

                mTooltipTextParamId = kNoParamId;
                std::string name;
                std::string valueText;
                if (unassigned)
                {
                    name = "Unassigned";
                    valueText = std::to_string(ValueByte(inValue));
                }
                else
                {
                    const uint32_t slot = GetSlotIdFromParamId(shown, mHost->GetSlotCount());
                    if (slot == 0 && !mHost->IsShownOnHardware(shown))
                        return;
                    const ParamDescriptor* descriptor = mHost->GetDescriptor(shown);
                    if (descriptor == nullptr)
                        return;
                    name = mappedName.empty() ? descriptor->mName : mappedName;
                    const size_t items = descriptor->GetItemCount();
                    const std::optional<ParamId> tooltipUpdate = mHost->FindSlotParam(slot, "TOOLTIP_UPDATE");
                    if (items > 0)
                        valueText = descriptor->mItemList->mTexts[ItemIndex(inValue, items)];
                    else if (!tooltipUpdate || descriptor->mTooltipItem == -1)
                    {
                        const float shownValue =
                            MappingTools::ToMapped(descriptor->mMapping, std::isfinite(inValue) ? inValue : 0.0f);
                        valueText =
                            MappingTools::FormatValueWithPrecision(shownValue, descriptor->mMapping.GetPrecision());
                        std::string unit = descriptor->mUnit;
                        if (unit.starts_with("s-ms"))
                            unit = "s";
                        else if (unit.starts_with("ms-s"))
                            unit = "ms";
                        if (!unit.empty())
                            valueText += " " + unit;
                    }
                    else
                    {
                        mHost->SetParamValue(*tooltipUpdate, ParamValue(static_cast<float>(descriptor->mTooltipItem)));
                        if (const std::optional<ParamId> tooltipText = mHost->FindSlotParam(slot, "TOOLTIP_TEXT"))
                        {
                            mTooltipTextParamId = *tooltipText;
                            mTooltipUpdateParamId = *tooltipUpdate;
                        }
                        mTooltipItem = descriptor->mTooltipItem;
                    }
                }
                std::erase(name, '\0');
                if (name != mParamName)
                {
                    mParamName = name;
                    mNameChanged = true;
                }
                if (!valueText.empty())
                    mParamValueText = valueText;
                if (!inApplied)
                    mParamValueText += "*";
                BuildPopup(inValue);

                if (!mTimers->IsRunning(kPopupTimer) && !mTimers->IsRunning(kPopupRepeatTimer))
                {
                    if (!IsExcludedControl())
                        SendPopup();
                    mTimers->Start(kPopupTimer, mRefreshPeriodMs);
                }
                if (mTooltipTextParamId != kNoParamId)
                    mTimers->Start(kTooltipTimer, kTooltipMs);
                mTimers->Start(kRestoreTimer, kRestoreMs);
            });
}

void OutputHWManager::BuildPopup(float inValue)
{
    if (mParamValueText.empty())
        return;
    const int value = ValueByte(inValue);
    if (mBrowser != nullptr)
        mParamDisplay = ParamDisplayRecord{!mParamStyle, mParamName, mParamValueText, value};
    if (IsSorVikNanoMk3())
    {
        std::string name = mParamName;
        if (mMaxNameLength > 0 && name.size() >= mMaxNameLength)
            name = name.substr(0, mMaxNameLength - 1u) + "...";
        mPopupMessage = ScreenMessage(mParamStyle ? kPopupStyleScreen : kPopupScreen,
                                      {{1, name}, {2, mParamValueText}, {3, Byte(value)}}, true);
    }
    else
        mPopupMessage = FieldMessage(
            {{1, mParamName}, {2, mParamValueText}, {3, ""}, {4, "c" + Byte(mParamControlNumber) + Byte(value) + ";"}});
}

void OutputHWManager::SendPopup()
{
    if (mBrowser == nullptr)
        SendDisplay(mPopupMessage, false);
    else if (mParamDisplay)
    {
        ControllerEvent event;
        event.kind = ControllerEvent::kParamDisplay;
        event.paramDisplay = &*mParamDisplay;
        DispatchControllerEvent(event);
    }
}

void OutputHWManager::PopupRefresh(int inTimerId)
{
    if (mHost == nullptr)
        return;
    bool again = inTimerId == kPopupTimer;
    if (mTooltipTextParamId != kNoParamId && mDisplayedParamId != 0)
    {
        mHost->SetParamValue(mTooltipUpdateParamId, ParamValue(static_cast<float>(mTooltipItem)));
        const std::string bytes = mHost->GetParamBytes(mTooltipTextParamId);
        mParamValueText = bytes.substr(0, bytes.find('\0'));
        BuildPopup(mHost->GetParamValue(mDisplayedParamId));
        again = again || mTimers->IsRunning(kTooltipTimer);
    }
    if (!IsExcludedControl())
        SendPopup();
    mHost->ShowHardwareText(mParamName + " " + mParamValueText);
    if (mHost->HasPresetManager())
    {
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - mLastAnnounceTime).count();
        mLastAnnounceTime = now;
        if (mNameChanged || elapsed > 2000)
        {
            mHost->AnnounceForAccessibility(mParamName);
            mNameChanged = false;
        }
        else if (elapsed > 300 && !mParamValueText.empty())
            mHost->AnnounceForAccessibility(mParamValueText);
    }
    if (again)
        mTimers->Start(kPopupRepeatTimer, mRefreshPeriodMs);
}

//--- Event routing.

bool OutputHWManager::DispatchControllerEvent(const ControllerEvent& inEvent)
{
    if (!mOwnedBrowser)
        return false;
    const auto offer = [&inEvent](const auto& inSelf, SysexComponent& ioComponent) -> bool
    {
        if (!ioComponent.IsVisible())
            return false;
        if (ioComponent.IsReady() && ioComponent.HandleControllerEvent(inEvent))
            return true;
        for (const auto& child : ioComponent.GetChildren())
            if (inSelf(inSelf, *child))
                return true;
        return false;
    };
    return offer(offer, *mOwnedBrowser);
}

void OutputHWManager::OnBrowseEncoderTurn(int inSteps, float inValue)
{
    Guarded("OnBrowseEncoderTurn",
            [&]
            {
                if (mBrowser != nullptr)
                {
                    ControllerEvent event;
                    event.kind = ControllerEvent::kEncoderTurn;
                    event.steps = inSteps;
                    event.value = inValue;
                    if (DispatchControllerEvent(event))
                        return;
                }
                else if (IsSorVikNanoMk3() && mSVN3Browser.GetCurrentState() != nullptr &&
                         mSVN3Browser.GetCurrentState()->OnEncoderTurn(inSteps, inValue))
                    return;
                if (mHost != nullptr)
                    mHost->BrowsePresetFromHardware(inSteps, inValue);
            });
}

void OutputHWManager::OnBrowseEncoderPress(bool inPressed)
{
    Guarded("OnBrowseEncoderPress",
            [&]
            {
                if (mBrowser != nullptr)
                {
                    ControllerEvent event;
                    event.kind = ControllerEvent::kEncoderPress;
                    event.pressed = inPressed;
                    if (DispatchControllerEvent(event))
                        return;
                }
                else if (IsSorVikNanoMk3() && mSVN3Browser.GetCurrentState() != nullptr &&
                         mSVN3Browser.GetCurrentState()->OnEncoderPress(inPressed))
                    return;
                ValidatePreset(inPressed);
            });
}

void OutputHWManager::OnDisplayButton(int inIndex, bool inPressed)
{
    Guarded("OnDisplayButton",
            [&]
            {
                if (mBrowser != nullptr)
                {
                    ControllerEvent event;
                    event.kind = ControllerEvent::kDisplayButton;
                    event.buttonIndex = static_cast<uint32_t>(inIndex);
                    event.pressed = inPressed;
                    DispatchControllerEvent(event);
                    return;
                }
                if (!IsSorVikNanoMk3() || mSVN3Browser.GetCurrentState() == nullptr)
                    return;
                mSVN3Browser.GetCurrentState()->OnButton(inIndex, inPressed);
                if (inIndex >= 0 && inIndex <= 3)
                {
                    const int lit = mSVN3Browser.GetButtons()[static_cast<size_t>(inIndex)].lit;
                    SetHardwareScreenButtonLEDState(inIndex, inPressed && lit != 0 ? 2 : lit);
                }
            });
}

void OutputHWManager::OnBackButton(bool inPressed)
{
    Guarded("OnBackButton",
            [&]
            {
                ControllerEvent event;
                event.kind = ControllerEvent::kBackButton;
                event.pressed = inPressed;
                DispatchControllerEvent(event);
            });
}

void OutputHWManager::ValidatePreset(bool inPressed)
{
    if (mHost != nullptr)
        mHost->ValidatePresetFromHardware(inPressed);
}

void OutputHWManager::BrowseFilter(int inSteps, float inValue, bool inFlag)
{
    if (mHost != nullptr)
        mHost->BrowseFilterFromHardware(inSteps, inValue, inFlag);
}

void OutputHWManager::ValidateFilter(bool inPressed)
{
    if (mHost != nullptr)
        mHost->ValidateFilterFromHardware(inPressed);
}

//--- LEDs.

void OutputHWManager::SetHardwareScreenButtonLEDState(int inIndex, int inState)
{
    if (inIndex < 0 || inIndex > 3)
        return;
    const std::string name = "HardwareDisplayLEDControl" + std::to_string(inIndex + 1);
    const std::optional<ParamId> id = Param(name);
    if (!id)
        return;
    const ParamDescriptor* descriptor = mHost->GetDescriptor(*id);
    if (descriptor == nullptr || descriptor->GetItemCount() != 4)
    {
        VLOG("midi", CLog::kError,
             "OutputHWManager hardware screen button LED States don't match with parameter values items nb for ", name);
        return;
    }
    WriteParam(*id, static_cast<float>(inState) * 0.25f);
}

void OutputHWManager::SetButtonLEDsToLit()
{
    for (int i = 0; i < 4; ++i)
        SetHardwareScreenButtonLEDState(i, mSVN3Browser.GetButtons()[static_cast<size_t>(i)].lit);
}

void OutputHWManager::UpdatePartLEDState()
{
    if (!IsSorVikNanoMk3())
        return;
    const std::optional<ParamId> id = Param("HardwarePartLEDControl");
    if (!id)
        return;
    const ParamDescriptor* descriptor = mHost->GetDescriptor(*id);
    if (descriptor == nullptr || descriptor->GetItemCount() != 7)
    {
        VLOG("midi", CLog::kError,
             "OutputHWManager Part button LED States don't match with parameter values items nb for ",
             "HardwarePartLEDControl");
        return;
    }
    int state = 0;
    if (mSVN3Browser.IsPartSelection())
    {
        const int target = RequireBrowser().GetTargetPart();
        state = target == 1 ? 5 : target == 2 ? 6 : 4;
    }
    else if (IsTwoPartPreset(mHost->GetLoadedPreset().mId))
        state = 1 + GetPartUnderControl();
    mPartLEDState = state;
    WriteParam(*id, static_cast<float>(state) * 0.14285715f);
}

void OutputHWManager::UpdateUndoRedoLEDState(bool inUndo, bool inPressed)
{
    const std::optional<ParamId> id = Param(inUndo ? "HardwareUndoLEDControl" : "HardwareRedoLEDControl");
    if (!id)
        return;
    const bool available = inUndo ? mHost->CanUndo() : mHost->CanRedo();
    const int state = !available ? 0 : inPressed ? 2 : 1;
    int& last = inUndo ? mUndoLEDState : mRedoLEDState;
    if (state == last)
        return;
    last = state;
    const ParamDescriptor* descriptor = mHost->GetDescriptor(*id);
    const size_t items = descriptor != nullptr ? descriptor->GetItemCount() : 0;
    WriteParam(*id, items > 1 ? static_cast<float>(state) / static_cast<float>(items - 1) : 0.0f);
}

void OutputHWManager::UpdateUndoRedoLEDs()
{
    UpdateUndoRedoLEDState(false, false);
    UpdateUndoRedoLEDState(true, false);
}

void OutputHWManager::UpdateHardwarePresetParam(bool inPressed)
{
    Guarded("UpdateHardwarePresetParam",
            [&]
            {
                if (!IsSorVikMk3())
                    return;
                const std::optional<ParamId> id = Param("HardwareSaveLEDControl");
                if (!id)
                    return;
                float value = 0.0f;
                if (mHost->CanOverwritePreset() && (mHost->IsPresetModified() || mHost->AllowsFactoryOverwrite()))
                    value = mPresetModified ? (inPressed ? 1.0f : 0.5f) : 0.0f;
                WriteParam(*id, value);
            });
}

void OutputHWManager::SetControlPartShortcuts(int inPart, bool inOn)
{
    if (!IsSorVikMk3())
        return;
    if (const std::optional<ParamId> id = Param("ControlPartShortcuts"))
        WriteParam(*id, inOn ? 1.0f : 0.0f);
    mShortcutsOn = inOn;
    if (inPart == 0 || inPart == 1)
        mShortcutPart = inPart;
    UpdateShortcutLEDColors();
}

void OutputHWManager::UpdateShortcutLEDColors()
{
    if (!IsSorVikMk3())
        return;
    const std::optional<ParamId> shortcuts = Param("ControlPartShortcuts");
    if (!shortcuts || mHost->GetParamValue(*shortcuts) <= 0.5f)
        return;
    const bool first = mShortcutPart == 0;
    const std::string_view octave = first ? "Slot1_TransposeOctave" : "Slot2_TransposeOctave";
    const std::string_view transpose = first ? "Slot1_Transpose" : "Slot2_Transpose";
    UpdateShortcutLEDColor(octave, "HWOctaveMinusLEDColor", false);
    UpdateShortcutLEDColor(octave, "HWOctavePlusLEDColor", true);
    UpdateShortcutLEDColor(transpose, "HWTransposeMinusLEDColor", false);
    UpdateShortcutLEDColor(transpose, "HWTransposePlusLEDColor", true);
}

void OutputHWManager::UpdateShortcutLEDColor(std::string_view inValueParam, std::string_view inLedParam, bool inPlus)
{
    const std::optional<ParamId> valueId = Param(inValueParam);
    const std::optional<ParamId> ledId = Param(inLedParam);
    if (!valueId || !ledId)
        return;
    const ParamDescriptor* valueDescriptor = mHost->GetDescriptor(*valueId);
    const ParamDescriptor* ledDescriptor = mHost->GetDescriptor(*ledId);
    const size_t items = valueDescriptor != nullptr ? valueDescriptor->GetItemCount() : 0;
    const size_t ledItems = ledDescriptor != nullptr ? ledDescriptor->GetItemCount() : 0;
    if (ledItems == 0)
        return;
    int colour = 0;
    if (items > 0)
    {
        const auto& texts = valueDescriptor->mItemList->mTexts;
        const size_t current = ItemIndex(mHost->GetParamValue(*valueId), items);
        const auto neutral = std::find(texts.begin(), texts.end(), "0");
        if (neutral != texts.end())
        {
            const auto neutralIndex = static_cast<size_t>(neutral - texts.begin());
            if ((inPlus && current > neutralIndex) || (!inPlus && current < neutralIndex))
                colour = 2;
        }
    }
    WriteParam(*ledId, static_cast<float>(colour + mShortcutPart) / static_cast<float>(ledItems));
}

//--- Soft connection, filter categories, parts.

void OutputHWManager::SendSoftConnect(bool inActive)
{
    VLOG_AT("controllers", CLog::kDebug, "active=", inActive ? 1 : 0);
    if (mHost == nullptr)
        return;
    if (const std::optional<ParamId> id = Param("HardwareSendSoftConnect"))
        WriteParam(*id, inActive ? 1.0f : 0.0f);
    if (!inActive && mHost->GetHostName() != kStandaloneHost && !mHost->PortCanSpeak())
        mHost->PortSendSoftDisconnect();
}

void OutputHWManager::OnSoftConnect()
{
    Guarded("OnSoftConnect",
            [this]
            {
                VLOG_IN("OnSoftConnect", "controllers", CLog::kDebug, "Received soft connect event");
                SendSoftConnect(true);
                if (mBrowser != nullptr)
                {
                    ControllerEvent event;
                    event.kind = ControllerEvent::kSoftConnect;
                    DispatchControllerEvent(event);
                }
            });
}

void OutputHWManager::SetFilterCategory(int inCategory)
{
    IHardwareBrowser& browser = RequireBrowser();
    browser.ClearAllFilters(inCategory == 1);
    switch (inCategory)
    {
    case 0:
        mFilterCategory = inCategory;
        browser.SetCurrentFilterCategory(1, false);
        break;
    case 1:
        mFilterCategory = inCategory;
        browser.SetGenreTitle("Genres");
        browser.SetCurrentFilterCategory(4, false);
        break;
    case 2:
        mFilterCategory = inCategory;
        browser.BrowseBanks();
        break;
    case 3:
        mFilterCategory = inCategory;
        browser.SetCurrentFilterCategory(0, false);
        break;
    default:
        // Not stored: the filter screen indexes its remembered entries by it.
        VLOG_AT("controllers", CLog::kWarning, "OutputHWManager - Filter category not implemented : ", inCategory);
        break;
    }
}

void OutputHWManager::RemoveSlotOnCurrentPreset(int inSlot)
{
    if (inSlot != 1 && inSlot != 2)
    {
        VLOG_AT("controllers", CLog::kError,
                "OutputHWManager - Trying to remove a slot that does not exists : ", inSlot);
        return;
    }
    RequireBrowser().LoadPresetFromPath(0, inSlot, std::string(), 3, false);
}

void OutputHWManager::SelectPart(int32_t inSlot)
{
    Guarded("SelectPart",
            [&]
            {
                if (mHost == nullptr || !mHost->HasMacroManager())
                    return;
                mHost->SelectSlotFromHardware(inSlot, inSlot);
                RequireBrowser().SyncPartSelection(0);
            });
}

void OutputHWManager::SelectFirstPart()
{
    if (mHost != nullptr && mHost->HasMacroManager())
        mHost->SelectSlotFromHardware(0, 0);
    UpdatePartLEDState();
}

bool OutputHWManager::NotifyBrowserPartSelection(int inPart)
{
    return RequireBrowser().SyncPartSelection(inPart);
}

void OutputHWManager::SetSplitPointMode(bool inOn)
{
    if (const std::optional<ParamId> id = Param("SplitPointMode"))
        WriteParam(*id, inOn ? 1.0f : 0.0f);
}

std::vector<std::string> OutputHWManager::GetPlaylistNames()
{
    return RequireBrowser().GetPlaylistNames();
}

void OutputHWManager::ResetPemBrin3Display()
{
    if (IsPemBrin3())
        SendDisplay("_Q", true);
}

void OutputHWManager::SetLikedMode(bool inOn)
{
    if (mBrowser != nullptr)
        mBrowser->mLikedModeChanged(inOn ? 1 : 0);
}

void OutputHWManager::RefreshFilters()
{
    if (mBrowser != nullptr)
        mBrowser->mRefreshFilters();
}

//--- What the preset browser forwards.

void OutputHWManager::ShowPreset(const JuceVelmoraLib::PresetData& inPreset)
{
    Guarded("ShowPreset", [&] { UpdateBrowsingDisplay(inPreset, false, false); });
}

void OutputHWManager::ResendCurrentPreset(bool inResetState)
{
    Guarded("ResendCurrentPreset", [&] { RefreshBrowsingDisplay(inResetState); });
}

void OutputHWManager::WriteBrowseDisplay(const JuceVelmoraLib::BrowseDisplay& inDisplay)
{
    Guarded("WriteBrowseDisplay", [&] { ShowFilterInfo(inDisplay); });
}

void OutputHWManager::OnFilterBrowsingEnded()
{
    // Only the display: leaving a filter state from here would validate the level the browser is
    // entering.
    Guarded("OnFilterBrowsingEnded", [&] { ShowSelectedPreset(); });
}

void OutputHWManager::SelectMappingSlot()
{
    Guarded("SelectMappingSlot", [&] { SelectFirstPart(); });
}

void OutputHWManager::StartPresetBrowsing()
{
    Guarded("StartPresetBrowsing",
            [&]
            {
                RequireBrowser().EnsureSelection();
                ReturnToPresetBrowsing();
            });
}

void OutputHWManager::RefreshBrowsing()
{
    Guarded("RefreshBrowsing", [&] { RefreshFilters(); });
}

} // namespace Velmora::WrapperLib
