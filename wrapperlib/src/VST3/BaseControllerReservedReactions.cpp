// The controller's reactions to its reserved parameters of slot 0: MIDI learn and the hardware
// controller's choice, the GUI settings, browsing, parts and buttons from the hardware, and the
// switches of the processing side. One dispatch, in a fixed order; a change no reaction takes may
// still change the NKS key colours.

#include "VST3/BaseController.h"

#include "GUI/JucedViewComp.h"
#include "Midi/OutputHWManager.h"
#include "Params/ParamDescriptor.h"
#include "Remote/RemoteController.h"
#include "VST3/AccessibilityAnnouncement.h"
#include "VST3/BaseControllerHardwareHost.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <nlohmann/json.hpp>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Velmora::WrapperLib {

namespace {

constexpr float kEncoderCentre = 64.0f / 127.0f;
constexpr int32_t kKeyboardNoteRun = 128;
constexpr int32_t kDisplayButtonCount = 8;
// Description flags the reactions read.
constexpr uint64_t kSwapsEncoders = 4;
constexpr uint64_t kStepsWithinFilters = 2;
constexpr std::array<uint64_t, 7> kCapabilityBits = {2, 8, 16, 32, 64, 1, 2};

bool Is(const std::optional<ParamId>& inParam, ParamId inId)
{
    return inParam && *inParam == inId;
}

// A run of identifiers after the parameter: its offset, or none.
std::optional<uint32_t> OffsetIn(const std::optional<ParamId>& inFirst, ParamId inId, uint32_t inCount)
{
    if (!inFirst || inId < *inFirst || inId - *inFirst >= inCount)
        return std::nullopt;
    return inId - *inFirst;
}

void RecordHardwareEvent(JuceVelmoraLib::IPresetManager* ioManager, std::string_view inEvent)
{
    if (ioManager != nullptr)
        ioManager->RecordUsageEvent("HW", inEvent, 0);
}

template <class Content>
void RecordHardwareEvent(JuceVelmoraLib::IPresetManager* ioManager, std::string_view inEvent, const Content& inContent)
{
    if (ioManager != nullptr)
        ioManager->RecordUsageEvent("HW", inEvent, nlohmann::json(inContent), 0);
}

} // namespace

JuceVelmoraLib::PresetBrowserController& BaseController::ReadyBrowser()
{
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    JuceVelmoraLib::PresetBrowserController& browser = *mPresetManager->GetPresetBrowserController();
    browser.CheckInitializationDone();
    return browser;
}

bool BaseController::IsMultiPartPreset() const
{
    return mPresetManager != nullptr && OutputHWManager::IsTwoPartPreset(mPresetManager->GetCurrentPresetData().mId);
}

void BaseController::ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    if (inSource == ChangeSource::kMidiCcRaw)
        return;
    const std::optional<ParamId> midiController = GetReservedInternalParamId(MandatoryInternal::kMidiController, 0);
    if (Is(GetReservedInternalParamId(MandatoryInternal::kMidiAssign, 0), inId))
        mLearn.SetActive(inValue.GetFloat() >= 0.5f);
    else if (IsMidiAssignModeOn() && !Is(midiController, inId))
        return;

    if (const std::optional<uint32_t> note =
            OffsetIn(GetReservedInstrumentParamId(ReservedInternal::kKeyboardNote1, 0), inId, kKeyboardNoteRun))
    {
        const bool pressed = inValue.GetFloat() > 0.0f;
        mNKSHostNotifier.SendCommand19(static_cast<uint8_t>(*note), pressed ? 1 : 0);
        if (inSource == ChangeSource::kEngine && mRemoteController)
            mRemoteController->SetNotePlaying(*note, pressed);
        return;
    }

    // Controllers whose description swaps the encoders browse filters with the preset encoder while
    // in filter mode, and presets with the filter encoder outside it.
    ParamId id = inId;
    const MidiControllerDesc* description = GetHardwareHost()->GetSelectedControllerDesc();
    if (mPresetManager != nullptr && description != nullptr && (description->mFlags & kSwapsEncoders) != 0)
    {
        const auto vst = [this](uint32_t inNumber) { return GetReservedVstParamId(inNumber, 0); };
        const std::optional<ParamId> browsePreset = vst(ReservedHost::kBrowsePreset);
        const std::optional<ParamId> validatePreset = vst(ReservedHost::kValidatePreset);
        const std::optional<ParamId> browseFilter = vst(ReservedHost::kBrowseFilter);
        const std::optional<ParamId> validateFilter = vst(ReservedHost::kValidateFilter);
        if (Is(browsePreset, id) || Is(validatePreset, id) || Is(browseFilter, id) || Is(validateFilter, id))
        {
            const bool filterMode = mPresetManager->GetPresetBrowserController()->GetHardwareFlags().mFilterMode;
            if (filterMode && Is(browsePreset, id) && browseFilter)
                id = *browseFilter;
            else if (filterMode && Is(validatePreset, id) && validateFilter)
                id = *validateFilter;
            else if (!filterMode && Is(browseFilter, id) && browsePreset)
                id = *browsePreset;
            else if (!filterMode && Is(validateFilter, id) && validatePreset)
                id = *validatePreset;
        }
    }

    if (ReactToInternalAndGui(id, inValue, inSource) || ReactToBrowsing(id, inValue, inSource) ||
        ReactToParts(id, inValue, inSource) || ReactToHardwareButtons(id, inValue, inSource) ||
        ReactToSettings(id, inValue, inSource))
        return;
    UpdateNKSKeyColours(id);
}

bool BaseController::ReactToInternalAndGui(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    const auto internal = [this](uint32_t inNumber) { return GetReservedInternalParamId(inNumber, 0); };
    const auto instrument = [this](uint32_t inNumber) { return GetReservedInstrumentParamId(inNumber, 0); };
    const auto itemIndex = [&] { return ItemIndex(inValue.GetFloat(), GetParamDescriptor(inId).GetItemCount()); };

    if (Is(internal(MandatoryInternal::kMidiChannel), inId))
    {
        const int32_t channel = itemIndex();
        if (channel != mHostMidi.GetSelectedChannel())
        {
            mHostMidi.SetSelectedChannel(channel);
            if (getComponentHandler() != nullptr)
                getComponentHandler()->restartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
        }
        return true;
    }
    if (Is(internal(MandatoryInternal::kGlobalInputMidiChannel), inId))
    {
        SendGlobalInputMidiChannel(itemIndex());
        return true;
    }
    if (Is(instrument(ReservedInternal::kMidiControllerLock), inId))
    {
        if (inSource == ChangeSource::kController || mMidiOutputManager == nullptr)
            return true;
        if (inValue.IsData())
        {
            inValue.GetFloat(); // logs the data value
            ReleaseMidiController();
        }
        else if (inValue.GetFloat() <= 0.5f)
            ReleaseMidiController();
        else
        {
            SelectMidiControllerByName(mMidiOutputManager->GetCurrentControllerName());
            const IMidiOutputPort* port = mMidiOutputManager->GetControllerPort();
            SetPresetBrowserMode(port != nullptr ? 2 : 0);
            if (mOutputHWManager)
            {
                mOutputHWManager->SendSoftConnect(true);
                mOutputHWManager->RefreshBrowsingDisplay(true);
            }
        }
        return true;
    }
    if (Is(internal(MandatoryInternal::kMidiController), inId))
    {
        ChooseHardwareController(inValue, inSource);
        return true;
    }
    if (Is(internal(MandatoryInternal::kEnableAccessibility), inId))
    {
        if (inSource != ChangeSource::kController)
            SaveAccessibilityState(inValue.GetFloat() > 0.5f);
        return true;
    }
    if (Is(instrument(ReservedInternal::kGuiSize), inId))
    {
        const ParamDescriptor& descriptor = GetParamDescriptor(inId);
        // Only the controller's own writes resize. The builder's resolution choice (the settings'
        // size buttons, the toolbar's menu, the size keys) has resized the editor already and writes
        // the size through its own parameter controller: the next opening starts from that choice.
        // The host, MIDI, presets and macros leave the size alone.
        if (inSource != ChangeSource::kController)
        {
            if (inSource >= static_cast<uint32_t>(kFirstRegistrationId) &&
                (descriptor.mBehaviourFlags & BehaviourFlag::kSavedInPrefFile) != 0)
                SaveParamsToPreferences(0, inId);
            return true;
        }
        if (descriptor.GetItemCount() == 0)
            return true;
        const std::string& size = descriptor.mItemList->mTexts[static_cast<size_t>(itemIndex())];
        if (DeclarativeUI::UIBuilder* builder = GetUIBuilder(0))
            builder->SetResolution(size);
        if (GetPlugView() != nullptr && GetViewComp())
            GetViewComp()->UpdateSize();
        return true;
    }
    if (Is(instrument(ReservedInternal::kAntiAliasing), inId))
    {
        // The view has no anti-aliasing switch of its own: its drawing follows the toolkit's.
        return true;
    }
    if (Is(instrument(ReservedInternal::kFrameLimiter), inId))
    {
        if (inSource == ChangeSource::kController)
            mFrameLimit = std::max(itemIndex(), 1);
        return true;
    }
    if (Is(internal(MandatoryInternal::kMidiTakeOverMode), inId))
    {
        ApplyTakeoverMode(inId, inValue.GetFloat());
        return true;
    }
    return false;
}

void BaseController::ApplyTakeoverMode(ParamId inId, float inValue)
{
    const size_t items = GetParamDescriptor(inId).GetItemCount();
    if (items == 0)
        SetGlobalTakeoverMode(0);
    else if (const int32_t mode = ItemIndex(inValue, items); mode <= 2)
        SetGlobalTakeoverMode(mode);
}

void BaseController::ChooseHardwareController(const ParamValue& inValue, ParamChangeSource inSource)
{
    const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kMidiController, 0);
    const ParamDescriptor& descriptor = GetParamDescriptor(*id);
    const size_t items = descriptor.GetItemCount();
    const std::string name =
        items > 0 ? descriptor.mItemList->mTexts[static_cast<size_t>(ItemIndex(inValue.GetFloat(), items))] : "";

    if (mMidiOutputManager)
        mMidiOutputManager->SetCurrentControllerName(name);
    TryOpenMidiPort(name);
    if (const std::optional<ParamId> nameParam = GetReservedInternalParamId(MandatoryInternal::kMidiControllerName, 0))
    {
        std::string bytes = name;
        bytes.resize(GetParamDescriptor(*nameParam).MaxValueSize(), '\0');
        ParamValue value(bytes.data(), bytes.size());
        SetParamValue(inSource, *nameParam, value);
    }
    if (inSource == ChangeSource::kHost && GetCurrentMidiConfig(false).mFactory)
        SelectDefaultConfigForController(name);
    if (mMidiOutputManager && inSource != ChangeSource::kHost)
        SendControllerPortNames();
    if (mPresetManager == nullptr)
        return;
    JuceVelmoraLib::PresetBrowserController& browser = *mPresetManager->GetPresetBrowserController();
    const MidiControllerDesc* description = GetHardwareHost()->GetSelectedControllerDesc();
    const uint64_t flags = description != nullptr ? description->mFlags : 0;
    auto& capabilities = browser.GetHardwareFlags().mCapabilities;
    for (size_t k = 0; k < kCapabilityBits.size(); ++k)
        capabilities[k] = (flags & kCapabilityBits[k]) != 0;
    // "All" among the subtypes: on the screen and the controller, or on the controller alone.
    const uint64_t allFlags =
        MidiControllerDesc::kIncludeAllTypeSubtype | MidiControllerDesc::kIncludeAllTypeSubtypeOnlyOnController;
    browser.SetSubtypesAllOption((flags & allFlags) != 0,
                                 (flags & MidiControllerDesc::kIncludeAllTypeSubtypeOnlyOnController) != 0);
    if (capabilities[6])
        mPresetManager->SetHardwareFilterMode(browser.GetHardwareFlags().mFilterMode ? 0.0f : 1.0f);
    browser.SetHardwareControllerName(name);
}

bool BaseController::ReactToBrowsing(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    const auto vst = [this](uint32_t inNumber) { return GetReservedVstParamId(inNumber, 0); };
    const auto setBack = [this, inId](float inValue)
    {
        ParamValue value(inValue);
        SetParamValue(ChangeSource::kController, inId, value);
    };

    if (Is(vst(ReservedHost::kClearFilters), inId))
    {
        if (inSource != ChangeSource::kMidiCcAfterTakeover)
            return true;
        JuceVelmoraLib::PresetBrowserController& browser = ReadyBrowser();
        if (inValue.GetFloat() >= 0.5f)
        {
            RecordHardwareEvent(mPresetManager, "Clear Filter");
            browser.ClearFilters(1);
        }
        return true;
    }

    constexpr std::array<uint32_t, 12> kBrowsingRows = {
        ReservedHost::kSelectPresetTimeout,   ReservedHost::kBrowsePreset,       ReservedHost::kValidatePreset,
        ReservedHost::kBrowseFilter,          ReservedHost::kValidateFilter,     ReservedHost::kSelectMultiFilter,
        ReservedHost::kSelectSorvikMk2Filter, ReservedHost::kPreviousPreset,     ReservedHost::kNextPreset,
        ReservedHost::kHwControllerShift,     ReservedHost::kActiveFilterPreset, ReservedHost::kActiveFilterCategory};
    const auto row = std::find_if(kBrowsingRows.begin(), kBrowsingRows.end(),
                                  [&](uint32_t inNumber) { return Is(vst(inNumber), inId); });
    const bool isBack = Is(vst(ReservedHost::kBrowseBack), inId);
    if (row == kBrowsingRows.end() && !isBack)
        return false;
    if (IgnoresHardwareSource(inSource))
        return true;
    const float value = inValue.GetFloat();

    switch (isBack ? ReservedHost::kBrowseBack : *row)
    {
    case ReservedHost::kSelectPresetTimeout:
        if (std::abs(value - kEncoderCentre) > 1e-6f && value != 0.0f)
        {
            const int32_t position = std::min<int32_t>(static_cast<int32_t>(std::lround(value * 127.0f)), 65);
            const int32_t steps = position < 64 ? -1 : position - 64;
            ReadyBrowser().StepSelection(steps, position);
            setBack(kEncoderCentre);
        }
        break;
    case ReservedHost::kBrowsePreset:
        if (const int32_t steps = RelativeEncoderStep(inId, value); steps != 0 && mOutputHWManager)
            mOutputHWManager->OnBrowseEncoderTurn(steps, 0.0f);
        break;
    case ReservedHost::kValidatePreset:
        if (mOutputHWManager)
            mOutputHWManager->OnBrowseEncoderPress(ToggleFromMomentary(GetHardwareHost()->GetSelectedControllerName(),
                                                                       static_cast<uint32_t>(mHostFamily), inId,
                                                                       value) >= 0.5f);
        break;
    case ReservedHost::kBrowseFilter:
        BrowseFilterFromHardware(RelativeEncoderStep(inId, value), true);
        break;
    case ReservedHost::kValidateFilter:
        mHardwareBrowsing.ValidateFilter(value >= 0.5f);
        break;
    case ReservedHost::kSelectMultiFilter:
    {
        const bool pressed = value >= 0.5f;
        if (!ReadyBrowser().SelectMultiFilter(pressed) && pressed)
            setBack(0.0f);
        break;
    }
    case ReservedHost::kSelectSorvikMk2Filter:
    {
        const int32_t code = std::clamp(static_cast<int32_t>(std::trunc(value * 128.0f)), 0, 127);
        if (code % 2 == 1)
        {
            JuceVelmoraLib::PresetBrowserController& browser = ReadyBrowser();
            browser.StopBrowsing(true);
            const int32_t snapshot = code / 2 + 1;
            RecordHardwareEvent(mPresetManager, "Snapshot", snapshot);
            int32_t display = 0;
            if (const std::optional<ParamId> id =
                    GetReservedInternalParamId(MandatoryInternal::kHardwareFilterDisplay, 0))
                display = ItemIndex(GetParamValue(*id), GetParamDescriptor(*id).GetItemCount());
            browser.ShowSnapshotFilter(display, snapshot);
        }
        break;
    }
    case ReservedHost::kPreviousPreset:
    case ReservedHost::kNextPreset:
    {
        const bool next = *row == ReservedHost::kNextPreset;
        JuceVelmoraLib::PresetBrowserController& browser = ReadyBrowser();
        auto& flags = browser.GetHardwareFlags();
        (next ? flags.mNextPressed : flags.mPreviousPressed) = value > 0.0f;
        if (value == 0.0f)
            break;
        RecordHardwareEvent(mPresetManager, next ? "Next" : "Previous");
        const MidiControllerDesc* description = GetHardwareHost()->GetSelectedControllerDesc();
        const bool withinFilters = description != nullptr && (description->mFlags & kStepsWithinFilters) != 0;
        if (withinFilters && flags.mFilterMode)
            setBack(0.0f);
        const auto [first, second] = next ? browser.SelectNext(!withinFilters) : browser.SelectPrevious(!withinFilters);
        mHardwareBrowsing.ShowBrowserStep(first, second);
        break;
    }
    case ReservedHost::kHwControllerShift:
    {
        bool& filterMode = ReadyBrowser().GetHardwareFlags().mFilterMode;
        // Only a press or a release is news: hosts send the same value again with their automation.
        if (filterMode != (value != 0.0f))
            VLOG("midi", CLog::kWarning, "[MidiController] SHIFT ", value);
        filterMode = value != 0.0f;
        if (value == 0.0f)
            mHardwareBrowsing.RefreshHiddenBrowser();
        break;
    }
    case ReservedHost::kActiveFilterPreset:
        mFilterPresetActive = value >= 0.5f;
        if (mFilterPresetActive)
        {
            RecordHardwareEvent(mPresetManager, "Active Filter Preset");
            const JuceVelmoraLib::PresetBrowserController::BrowsingStop stop = ReadyBrowser().StopBrowsing(true);
            if (mOutputHWManager && stop.mShowOnHardware)
            {
                JuceVelmoraLib::PresetData shown;
                shown.mId = stop.mSelected;
                mOutputHWManager->UpdateBrowsingDisplay(shown, true, false);
            }
        }
        break;
    case ReservedHost::kActiveFilterCategory:
        mFilterCategoryActive = value >= 0.5f;
        if (mFilterCategoryActive)
        {
            RecordHardwareEvent(mPresetManager, "Active Filter Category");
            ReadyBrowser().StartBrowsing();
            mPresetManager->SetHardwareFilterDisplay(0);
        }
        break;
    case ReservedHost::kBrowseBack:
        if (value >= 0.5f)
            ReadyBrowser().BrowseHome();
        break;
    default:
        break;
    }
    return true;
}

bool BaseController::ReactToParts(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    const auto vst = [this](uint32_t inNumber) { return GetReservedVstParamId(inNumber, 0); };
    const auto instrument = [this](uint32_t inNumber) { return GetReservedInstrumentParamId(inNumber, 0); };
    struct StepRow
    {
        std::optional<ParamId> mId;
        std::string_view mEvent;
        int32_t mSteps;
        bool mSemitones;
    };
    const std::array<StepRow, 4> steps = {{
        {vst(ReservedHost::kOctMinus), "Oct Minus", -1, false},
        {vst(ReservedHost::kOctPlus), "Oct Plus", 1, false},
        {instrument(ReservedInternal::kTransposeMinus), "Transpose Minus", -1, true},
        {instrument(ReservedInternal::kTransposePlus), "Transpose Plus", 1, true},
    }};
    const auto step =
        std::find_if(steps.begin(), steps.end(), [&](const StepRow& inRow) { return Is(inRow.mId, inId); });
    const std::optional<uint32_t> tab = OffsetIn(instrument(ReservedInternal::kControllerTabSelect1), inId, 3);
    const bool partButton = Is(instrument(ReservedInternal::kMapControllerTab), inId);
    if (step == steps.end() && !tab && !partButton)
        return false;
    if (inSource != ChangeSource::kMidiCcAfterTakeover)
        return true;

    const float value = inValue.GetFloat();
    if (step != steps.end())
    {
        if (value > 0.0f)
        {
            RecordHardwareEvent(mPresetManager, step->mEvent);
            StepPartsFromHardware(step->mSteps, step->mSemitones);
        }
    }
    else if (tab)
    {
        static constexpr std::array<std::string_view, 3> kLabels = {"Live", "Part 1", "Part 2"};
        JuceVelmoraLib::PresetBrowserController& browser = ReadyBrowser();
        if (value > 0.0f)
        {
            PostAccessibilityAnnouncement("Select " + std::string(kLabels[*tab]));
            RecordHardwareEvent(mPresetManager, "Pressed", std::string(kLabels[*tab]));
        }
        browser.GetHardwareFlags().mTabPressed[*tab] = value > 0.0f;
    }
    else
        OnPartButton(value);
    return true;
}

void BaseController::StepPartsFromHardware(int32_t inSteps, bool inSemitones)
{
    const auto selectedOnFullSize = [this](int inPart)
    {
        return mOutputHWManager && mOutputHWManager->IsSorVikMk3() && mOutputHWManager->mShortcutsOn &&
               mOutputHWManager->mShortcutPart == inPart;
    };
    if (mRouteToPart1 || selectedOnFullSize(0))
        mHardwareBrowsing.IncrementPartTranspose(1, inSteps, inSemitones);
    if (mRouteToPart2 || selectedOnFullSize(1))
        mHardwareBrowsing.IncrementPartTranspose(2, inSteps, inSemitones);
}

void BaseController::OnPartButton(float inValue)
{
    using Listener = BaseControllerMessageListener;
    if (inValue > 0.5f)
    {
        mMessageListener->StartTimer(Listener::kPartButtonLongPressTimer);
        return;
    }
    if (mPartButtonLongPress)
    {
        if (IsMultiPartPreset() && mOutputHWManager)
        {
            mOutputHWManager->SelectPart(0);
            mOutputHWManager->ShowPartsEditing();
        }
        mPartButtonLongPress = false;
    }
    else if (mMidiOutputManager && mOutputHWManager && mOutputHWManager->IsSorVikNanoMk3() && !IsMultiPartPreset())
    {
        const bool anyPart = SlotHasInstrument(1) || SlotHasInstrument(2);
        mOutputHWManager->ShowTwoLineMessage(anyPart ? "Single part" : "No Part", "Long press to edit", 0);
    }
    else
        mHardwareBrowsing.CycleControlledPart();
    mMessageListener->StopTimer(Listener::kPartButtonLongPressTimer);
}

void BaseController::OnLongPressTimer(int inTimerId)
{
    using Listener = BaseControllerMessageListener;
    if (inTimerId == Listener::kValidateLongPressTimer)
    {
        mMessageListener->StopTimer(Listener::kValidateLongPressTimer);
        mHardwareBrowsing.SetValidateLongPressConsumed(true);
    }
    else if (inTimerId == Listener::kPartButtonLongPressTimer)
    {
        mMessageListener->StopTimer(Listener::kPartButtonLongPressTimer);
        if (mPartButtonLongPress)
            return;
        mPartButtonLongPress = true;
        if (IsMultiPartPreset() && mOutputHWManager && mOutputHWManager->IsSorVikNanoMk3())
            mOutputHWManager->ShowSplitPointPrompt();
        else
            mHardwareBrowsing.CycleControlledPart();
    }
}

bool BaseController::ReactToHardwareButtons(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    const auto vst = [this](uint32_t inNumber) { return GetReservedVstParamId(inNumber, 0); };
    const bool fromHardware = inSource == ChangeSource::kMidiCcAfterTakeover;
    if (const std::optional<uint32_t> button =
            OffsetIn(vst(ReservedHost::kHardwareDisplayControl1), inId, kDisplayButtonCount))
    {
        if (fromHardware)
        {
            ReadyBrowser();
            if (mOutputHWManager)
                mOutputHWManager->OnDisplayButton(static_cast<int>(*button), inValue.GetFloat() > 0.5f);
        }
        return true;
    }
    if (Is(vst(ReservedHost::kHardwareSaveControl), inId))
    {
        bool pressed = false;
        if (mPresetManager != nullptr && mPresetManager->CanSaveCurrentPreset(mPresetManager->GetCurrentPresetData()))
            pressed = inValue.GetFloat() > 0.5f && mPresetManager->IsPresetModified();
        if (mOutputHWManager)
            mOutputHWManager->UpdateHardwarePresetParam(pressed);
        if (fromHardware && pressed)
            ReadyBrowser().SaveFromHardware(0);
        return true;
    }
    const bool undo = Is(vst(ReservedHost::kHardwareUndoControl), inId);
    if (undo || Is(vst(ReservedHost::kHardwareRedoControl), inId))
    {
        const bool pressed = inValue.GetFloat() > 0.5f;
        if (mOutputHWManager)
            mOutputHWManager->UpdateUndoRedoLEDState(undo, pressed);
        if (fromHardware && !pressed)
            undo ? mUndo.History().Undo() : mUndo.History().Redo();
        return true;
    }
    if (Is(vst(ReservedHost::kHardwareBackControl), inId))
    {
        if (fromHardware && mOutputHWManager)
            mOutputHWManager->OnBackButton(inValue.GetFloat() > 0.5f);
        return true;
    }
    if (Is(vst(ReservedHost::kSendValuesToMidiController), inId))
    {
        if (fromHardware && inValue.GetFloat() >= 0.5f)
        {
            ReadyBrowser();
            if (mMidiOutputManager)
                mMidiOutputManager->SendAllCurrentValues();
        }
        return true;
    }
    return false;
}

bool BaseController::ReactToSettings(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    const auto instrument = [this](uint32_t inNumber) { return GetReservedInstrumentParamId(inNumber, 0); };
    if (OffsetIn(instrument(ReservedInternal::kMpeEnabled), inId,
                 ReservedInternal::kMpeSlideMode - ReservedInternal::kMpeEnabled + 1))
    {
        if (UpdateMpeSettings(inId) && getComponentHandler() != nullptr)
            getComponentHandler()->restartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
        return true;
    }
    if (Is(instrument(ReservedInternal::kMultiCore), inId))
    {
        mMultiCore = inValue.TryGetFloat().value_or(0.0f) > 0.5f;
        return true;
    }
    if (Is(instrument(ReservedInternal::kLatencyUpdated), inId))
    {
        const bool raised = GetParamValue(inId) > 0.5f;
        if (!mLatencyFlag && raised && getComponentHandler() != nullptr)
            getComponentHandler()->restartComponent(Steinberg::Vst::kLatencyChanged);
        mLatencyFlag = raised;
        return true;
    }
    if (Is(instrument(ReservedInternal::kUrlAudioStreamerPlay), inId))
        return true; // this product has no audio streamer
    if (Is(instrument(ReservedInternal::kStartPage), inId))
    {
        if (mPresetManager != nullptr)
            mPresetManager->GetPresetBrowserController()->SetStartPage(
                ItemIndex(inValue.GetFloat(), GetParamDescriptor(inId).GetItemCount()));
        return true;
    }
    if (Is(GetReservedInternalParamId(MandatoryInternal::kHardwareReceiveSoftConnect, 0), inId))
    {
        if (inSource != ChangeSource::kMidiCcAfterTakeover || !mOutputHWManager || inValue.GetFloat() >= 0.5f)
            return true;
        if (mMidiOutputManager)
            if (IMidiOutputPort* port = mMidiOutputManager->GetControllerPort();
                port != nullptr && port->GetLockState() == 1)
                SetPresetBrowserMode(port->LockPort() ? 2 : 0);
        mOutputHWManager->OnSoftConnect();
        return true;
    }
    if (Is(instrument(ReservedInternal::kMidiEvent), inId))
    {
        if (mPresetManager != nullptr)
            mPresetManager->GetPresetBrowserController()->RefreshMidiEventView();
        return true;
    }
    return false;
}

} // namespace Velmora::WrapperLib
