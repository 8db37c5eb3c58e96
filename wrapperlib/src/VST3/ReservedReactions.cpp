// The controller's reactions to its reserved parameters of slot 0: MIDI learn and the hardware
// controller's choice, the GUI settings, browsing, parts and buttons from the hardware, and the
// switches of the processing side.

#include "VST3/ReservedReactions.h"

#include "VST3/BaseController.h"

#include "GUI/JucedViewComp.h"
#include "Midi/OutputHWManager.h"
#include "Midi/OutputMidiManager.h"
#include "Params/ParamDescriptor.h"
#include "VST3/AccessibilityAnnouncement.h"
#include "VST3/BaseControllerHardwareHost.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ScaledValues.h"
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
constexpr int32_t kDisplayButtonCount = 8;
// Description flags the reactions read: the browser's seven capabilities come from bits 2 to 64 of
// the first flag byte and from the two bits of the second (256 and 512).
constexpr uint64_t kStepsWithinFilters = MidiControllerDesc::kCanSelectFilteringMode;
constexpr std::array<uint64_t, 7> kCapabilityBits = {
    MidiControllerDesc::kCanSelectFilteringMode,   MidiControllerDesc::kLockInCategory,
    MidiControllerDesc::kAddBackButtonInCategory,  MidiControllerDesc::kSelectFirstPresetOnCategoryChange,
    MidiControllerDesc::kDontDisplayLikeAnimation, MidiControllerDesc::kIncludeAllTypeSubtypeOnlyOnController,
    MidiControllerDesc::kSingleInstanceLink};

using ReservedIds::Is;
using ReservedIds::OffsetIn;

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

bool ReservedReactions::ReactToInternalAndGui(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    const auto internal = [this](uint32_t inNumber) { return mController.GetReservedInternalParamId(inNumber, 0); };
    const auto instrument = [this](uint32_t inNumber) { return mController.GetReservedInstrumentParamId(inNumber, 0); };
    const auto itemIndex = [&]
    { return BaseController::ItemIndex(inValue.GetFloat(), mController.GetParamDescriptor(inId).GetItemCount()); };

    if (Is(internal(MandatoryInternal::kMidiChannel), inId))
    {
        const int32_t channel = itemIndex();
        if (channel != mController.GetSelectedMidiChannel())
        {
            mController.SetSelectedMidiChannel(channel);
            if (mController.getComponentHandler() != nullptr)
                mController.getComponentHandler()->restartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
        }
        return true;
    }
    if (Is(internal(MandatoryInternal::kGlobalInputMidiChannel), inId))
    {
        mController.SendGlobalInputMidiChannel(itemIndex());
        return true;
    }
    if (Is(instrument(ReservedInternal::kMidiControllerLock), inId))
    {
        if (inSource == ChangeSource::kController || mController.GetMidiOutputManager() == nullptr)
            return true;
        if (inValue.IsData())
        {
            inValue.GetFloat(); // logs the data value
            mController.ReleaseMidiController();
        }
        else if (inValue.GetFloat() <= 0.5f)
            mController.ReleaseMidiController();
        else
        {
            mController.SelectMidiControllerByName(mController.GetMidiOutputManager()->GetCurrentControllerName());
            const IMidiOutputPort* port = mController.GetMidiOutputManager()->GetControllerPort();
            mController.SetPresetBrowserMode(port != nullptr ? 2 : 0);
            if (mController.GetOutputHWManager())
            {
                mController.GetOutputHWManager()->SendSoftConnect(true);
                mController.GetOutputHWManager()->RefreshControllerDisplay(true);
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
            mController.SaveAccessibilityState(inValue.GetFloat() > 0.5f);
        return true;
    }
    if (Is(instrument(ReservedInternal::kGuiSize), inId))
    {
        const ParamDescriptor& descriptor = mController.GetParamDescriptor(inId);
        // Only the controller's own writes resize. The builder's resolution choice (the settings'
        // size buttons, the toolbar's menu, the size keys) has resized the editor already and writes
        // the size through its own parameter controller: the next opening starts from that choice.
        // The host, MIDI, presets and macros leave the size alone.
        if (inSource != ChangeSource::kController)
        {
            if (inSource >= static_cast<uint32_t>(BaseController::kFirstRegistrationId) &&
                (descriptor.mBehaviourFlags & BehaviourFlag::kSavedInPrefFile) != 0)
                mController.SaveParamsToPreferences(0, inId);
            return true;
        }
        if (descriptor.GetItemCount() == 0)
            return true;
        const std::string& size = descriptor.mItemList->mTexts[static_cast<size_t>(itemIndex())];
        if (DeclarativeUI::UIBuilder* builder = mController.GetUIBuilder(0))
            builder->SetResolution(size);
        if (mController.GetPlugView() != nullptr && mController.GetViewComp())
            mController.GetViewComp()->UpdateSize();
        return true;
    }
    if (Is(instrument(ReservedInternal::kAntiAliasing), inId))
    {
        // The main view's OpenGL pixel format takes it (multisampling); the view reattaches its context.
        if (inSource != ChangeSource::kController)
            return true;
        if (JucedViewComp* view = mController.GetViewComp())
        {
            view->SetMultisampling(inValue.GetFloat() >= 0.5f);
            view->ApplyPixelFormat();
        }
        return true;
    }
    if (Is(instrument(ReservedInternal::kFrameLimiter), inId))
    {
        if (inSource != ChangeSource::kController)
            return true;
        mFrameLimit = std::max(itemIndex(), 1);
        if (JucedViewComp* view = mController.GetViewComp())
            view->SetFrameLimit(mFrameLimit);
        return true;
    }
    if (Is(internal(MandatoryInternal::kMidiTakeOverMode), inId))
    {
        ApplyTakeoverMode(inId, inValue.GetFloat());
        return true;
    }
    return false;
}

void ReservedReactions::ApplyTakeoverMode(ParamId inId, float inValue)
{
    const size_t items = mController.GetParamDescriptor(inId).GetItemCount();
    if (items == 0)
        mController.SetGlobalTakeoverMode(0);
    else if (const int32_t mode = BaseController::ItemIndex(inValue, items); mode <= 2)
        mController.SetGlobalTakeoverMode(mode);
}

void ReservedReactions::ChooseHardwareController(const ParamValue& inValue, ParamChangeSource inSource)
{
    const std::optional<ParamId> id = mController.GetReservedInternalParamId(MandatoryInternal::kMidiController, 0);
    const ParamDescriptor& descriptor = mController.GetParamDescriptor(*id);
    const size_t items = descriptor.GetItemCount();
    const std::string name =
        items > 0
            ? descriptor.mItemList->mTexts[static_cast<size_t>(BaseController::ItemIndex(inValue.GetFloat(), items))]
            : "";

    // The controller's layout answers its controls whether or not its output opens.
    mController.SetControllerName(name);
    // The output manager follows the choice (its feedback, and the choice remembered for the next
    // instance); then the port, with the notice where the description asks for it.
    if (OutputMidiManager* output = mController.GetMidiOutputManager())
        output->SelectController(name);
    mController.TryOpenMidiPort(name);
    if (const std::optional<ParamId> nameParam =
            mController.GetReservedInternalParamId(MandatoryInternal::kMidiControllerName, 0))
    {
        std::string bytes = name;
        bytes.resize(mController.GetParamDescriptor(*nameParam).MaxValueSize(), '\0');
        ParamValue value(bytes.data(), bytes.size());
        mController.SetParamValue(inSource, *nameParam, value);
    }
    const JuceVelmoraLib::MidiConfig& current = mController.GetCurrentMidiConfig(false);
    if (inSource == ChangeSource::kHost && current.mFactory && !current.mModified)
        mController.SelectDefaultConfigForController(name);
    if (mController.GetMidiOutputManager() && inSource != ChangeSource::kHost)
        mController.SendControllerPortNames();
    if (mController.GetPresetManager() == nullptr)
        return;
    JuceVelmoraLib::PresetBrowserController& browser = *mController.GetPresetManager()->GetPresetBrowserController();
    const MidiControllerDesc* description = mController.GetHardwareHost()->GetSelectedControllerDesc();
    const uint64_t flags = description != nullptr ? description->mFlags : 0;
    auto& capabilities = browser.GetHardwareFlags().mCapabilities;
    for (size_t k = 0; k < kCapabilityBits.size(); ++k)
        capabilities[k] = (flags & kCapabilityBits[k]) != 0;
    // "All" among the subtypes: on the screen and the controller, or on the controller alone.
    const uint64_t allFlags =
        MidiControllerDesc::kIncludeAllTypeSubtype | MidiControllerDesc::kIncludeAllTypeSubtypeOnlyOnController;
    browser.SetSubtypesAllOption((flags & allFlags) != 0,
                                 (flags & MidiControllerDesc::kIncludeAllTypeSubtypeOnlyOnController) != 0);
    if ((flags & MidiControllerDesc::kCanSelectFilteringMode) != 0)
        mController.GetPresetManager()->SetHardwareFilterMode(browser.GetHardwareFlags().mFilterMode ? 0.0f : 1.0f);
    browser.SetHardwareControllerName(name);
}

bool ReservedReactions::ReactToBrowsing(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    const auto vst = [this](uint32_t inNumber) { return mController.GetReservedVstParamId(inNumber, 0); };
    const auto setBack = [this, inId](float inValue)
    {
        ParamValue value(inValue);
        mController.SetParamValue(ChangeSource::kController, inId, value);
    };

    if (Is(vst(ReservedHost::kClearFilters), inId))
    {
        if (inSource != ChangeSource::kMidiCcAfterTakeover)
            return true;
        JuceVelmoraLib::PresetBrowserController& browser = mController.ReadyBrowser();
        if (inValue.GetFloat() >= 0.5f)
        {
            RecordHardwareEvent(mController.GetPresetManager(), "Clear Filter");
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
    if (mController.IgnoresHardwareSource(inSource))
        return true;
    const float value = inValue.GetFloat();

    switch (isBack ? ReservedHost::kBrowseBack : *row)
    {
    case ReservedHost::kSelectPresetTimeout:
        if (std::abs(value - kEncoderCentre) > 1e-6f && value != 0.0f)
        {
            const int32_t position = std::min<int32_t>(static_cast<int32_t>(std::lround(value * 127.0f)), 65);
            const int32_t steps = position < 64 ? -1 : position - 64;
            mController.ReadyBrowser().StepSelection(steps, position);
            setBack(kEncoderCentre);
        }
        break;
    case ReservedHost::kBrowsePreset:
        if (const HardwareInputConversions::EncoderSteps steps = mController.DecodeEncoderSteps(inId, value);
            (steps.mSteps != 0 || steps.mFraction != 0.0f) && mController.GetOutputHWManager())
            mController.GetOutputHWManager()->OnBrowseEncoderTurn(steps.mSteps, steps.mFraction);
        break;
    case ReservedHost::kValidatePreset:
        if (mController.GetOutputHWManager())
            mController.GetOutputHWManager()->OnBrowseEncoderPress(
                mController.DecodeButtonValue(mController.GetMidiOutputManager(), inId, value) >= 0.5f);
        break;
    case ReservedHost::kBrowseFilter:
        mController.BrowseFilterFromHardware(mController.DecodeEncoderSteps(inId, value).mSteps, true);
        break;
    case ReservedHost::kValidateFilter:
        mController.GetHardwareBrowsing().ValidateFilter(
            mController.DecodeButtonValue(mController.GetMidiOutputManager(), inId, value) >= 0.5f);
        break;
    case ReservedHost::kSelectMultiFilter:
    {
        const bool pressed = value >= 0.5f;
        if (!mController.ReadyBrowser().SelectMultiFilter(pressed) && pressed)
            setBack(0.0f);
        break;
    }
    case ReservedHost::kSelectSorvikMk2Filter:
    {
        const int32_t code = TruncateWithin(value * 128.0f, 0, 127);
        if (code % 2 == 1)
        {
            JuceVelmoraLib::PresetBrowserController& browser = mController.ReadyBrowser();
            browser.StopBrowsing(true);
            const int32_t snapshot = code / 2 + 1;
            RecordHardwareEvent(mController.GetPresetManager(), "Snapshot", snapshot);
            int32_t display = 0;
            if (const std::optional<ParamId> id =
                    mController.GetReservedInternalParamId(MandatoryInternal::kHardwareFilterDisplay, 0))
                display = BaseController::ItemIndex(mController.GetParamValue(*id),
                                                    mController.GetParamDescriptor(*id).GetItemCount());
            browser.ShowSnapshotFilter(display, snapshot);
        }
        break;
    }
    case ReservedHost::kPreviousPreset:
    case ReservedHost::kNextPreset:
    {
        const bool next = *row == ReservedHost::kNextPreset;
        JuceVelmoraLib::PresetBrowserController& browser = mController.ReadyBrowser();
        auto& flags = browser.GetHardwareFlags();
        (next ? flags.mNextHeld : flags.mPreviousHeld) = value > 0.0f;
        if (value == 0.0f)
            break;
        RecordHardwareEvent(mController.GetPresetManager(), next ? "Next" : "Previous");
        const MidiControllerDesc* description = mController.GetHardwareHost()->GetSelectedControllerDesc();
        const bool withinFilters = description != nullptr && (description->mFlags & kStepsWithinFilters) != 0;
        if (withinFilters && flags.mFilterMode)
            setBack(0.0f);
        const auto [first, second] = next ? browser.SelectNext(!withinFilters) : browser.SelectPrevious(!withinFilters);
        mController.GetHardwareBrowsing().ShowBrowserStep(first, second);
        break;
    }
    case ReservedHost::kHwControllerShift:
    {
        JuceVelmoraLib::PresetBrowserController& browser = mController.ReadyBrowser();
        bool& filterMode = browser.GetHardwareFlags().mFilterMode;
        // Only a press or a release is news: hosts send the same value again with their automation.
        if (filterMode != (value != 0.0f))
            VLOG("midi", CLog::kWarning, "[MidiController] SHIFT ", value);
        filterMode = value != 0.0f;
        if (value != 0.0f || browser.GetBrowserView() == nullptr)
            break;
        // The home panel on screen with its button on: the view reads that again.
        if (browser.GetBrowserView()->IsHomePageShown())
            browser.GetBrowserView()->RefreshVisibilityFlag();
        if (mController.GetOutputHWManager())
            mController.GetOutputHWManager()->ShowBrowserPosition(browser.GetViewPosition());
        break;
    }
    case ReservedHost::kActiveFilterPreset:
        mFilterPresetActive = value >= 0.5f;
        if (mFilterPresetActive)
        {
            RecordHardwareEvent(mController.GetPresetManager(), "Active Filter Preset");
            const JuceVelmoraLib::PresetBrowserController::BrowsingStop stop =
                mController.ReadyBrowser().StopBrowsing(true);
            if (mController.GetOutputHWManager() && stop.mShowOnHardware)
            {
                JuceVelmoraLib::PresetData shown;
                shown.mId = stop.mSelected;
                mController.GetOutputHWManager()->UpdateBrowsingDisplay(shown, true, false);
            }
        }
        break;
    case ReservedHost::kActiveFilterCategory:
        mFilterCategoryActive = value >= 0.5f;
        if (mFilterCategoryActive)
        {
            RecordHardwareEvent(mController.GetPresetManager(), "Active Filter Category");
            mController.ReadyBrowser().StartBrowsing();
            mController.GetPresetManager()->SetHardwareFilterDisplay(0);
        }
        break;
    case ReservedHost::kBrowseBack:
        if (value >= 0.5f)
            mController.ReadyBrowser().BrowseHome();
        break;
    default:
        break;
    }
    return true;
}

bool ReservedReactions::ReactToParts(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    const auto vst = [this](uint32_t inNumber) { return mController.GetReservedVstParamId(inNumber, 0); };
    const auto instrument = [this](uint32_t inNumber) { return mController.GetReservedInstrumentParamId(inNumber, 0); };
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
            RecordHardwareEvent(mController.GetPresetManager(), step->mEvent);
            StepPartsFromHardware(step->mSteps, step->mSemitones);
        }
    }
    else if (tab)
    {
        static constexpr std::array<std::string_view, 3> kLabels = {"Live", "Part 1", "Part 2"};
        JuceVelmoraLib::PresetBrowserController& browser = mController.ReadyBrowser();
        if (value > 0.0f)
        {
            PostAccessibilityAnnouncement("Select " + std::string(kLabels[*tab]));
            RecordHardwareEvent(mController.GetPresetManager(), "Pressed", std::string(kLabels[*tab]));
        }
        browser.GetHardwareFlags().mTabPressed[*tab] = value > 0.0f;
    }
    else
        OnPartButton(value);
    return true;
}

void ReservedReactions::StepPartsFromHardware(int32_t inSteps, bool inSemitones)
{
    const auto selectedOnFullSize = [this](int inPart)
    {
        return mController.GetOutputHWManager() && mController.GetOutputHWManager()->IsSorVikMk3() &&
               mController.GetOutputHWManager()->mShortcutsOn &&
               mController.GetOutputHWManager()->mShortcutPart == inPart;
    };
    if (mRouteToPart1 || selectedOnFullSize(0))
        mController.GetHardwareBrowsing().IncrementPartTranspose(1, inSteps, inSemitones);
    if (mRouteToPart2 || selectedOnFullSize(1))
        mController.GetHardwareBrowsing().IncrementPartTranspose(2, inSteps, inSemitones);
}

void ReservedReactions::OnPartButton(float inValue)
{
    using Listener = BaseControllerMessageListener;
    if (inValue > 0.5f)
    {
        mController.GetMessageListener().StartTimer(Listener::kPartButtonLongPressTimer);
        return;
    }
    if (mPartButtonLongPress)
    {
        if (mController.IsMultiPartPreset() && mController.GetOutputHWManager())
        {
            mController.GetOutputHWManager()->SelectPart(0);
            mController.GetOutputHWManager()->ShowPartsEditing();
        }
        mPartButtonLongPress = false;
    }
    else if (mController.GetMidiOutputManager() && mController.GetOutputHWManager() &&
             mController.GetOutputHWManager()->IsSorVikNanoMk3() && !mController.IsMultiPartPreset())
    {
        const bool anyPart = mController.SlotHasInstrument(1) || mController.SlotHasInstrument(2);
        mController.GetOutputHWManager()->ShowTwoLineMessage(anyPart ? "Single part" : "No Part", "Long press to edit",
                                                             0);
    }
    else
        mController.GetHardwareBrowsing().CycleControlledPart();
    mController.GetMessageListener().StopTimer(Listener::kPartButtonLongPressTimer);
}

void ReservedReactions::OnLongPressTimer(int inTimerId)
{
    using Listener = BaseControllerMessageListener;
    if (inTimerId == Listener::kValidateLongPressTimer)
    {
        mController.GetMessageListener().StopTimer(Listener::kValidateLongPressTimer);
        mController.GetHardwareBrowsing().SetValidateLongPressConsumed(true);
    }
    else if (inTimerId == Listener::kPartButtonLongPressTimer)
    {
        mController.GetMessageListener().StopTimer(Listener::kPartButtonLongPressTimer);
        if (mPartButtonLongPress)
            return;
        mPartButtonLongPress = true;
        if (mController.IsMultiPartPreset() && mController.GetOutputHWManager() &&
            mController.GetOutputHWManager()->IsSorVikNanoMk3())
            mController.GetOutputHWManager()->ShowSplitPointPrompt();
        else
            mController.GetHardwareBrowsing().CycleControlledPart();
    }
}

bool ReservedReactions::ReactToHardwareButtons(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    const auto vst = [this](uint32_t inNumber) { return mController.GetReservedVstParamId(inNumber, 0); };
    const bool fromHardware = inSource == ChangeSource::kMidiCcAfterTakeover;
    if (const std::optional<uint32_t> button =
            OffsetIn(vst(ReservedHost::kHardwareDisplayControl1), inId, kDisplayButtonCount))
    {
        if (fromHardware)
        {
            mController.ReadyBrowser();
            if (mController.GetOutputHWManager())
                mController.GetOutputHWManager()->OnDisplayButton(static_cast<int>(*button), inValue.GetFloat() > 0.5f);
        }
        return true;
    }
    if (Is(vst(ReservedHost::kHardwareSaveControl), inId))
    {
        bool pressed = false;
        if (mController.GetPresetManager() != nullptr && mController.GetPresetManager()->CanSaveCurrentPreset(
                                                             mController.GetPresetManager()->GetCurrentPresetData()))
            pressed = inValue.GetFloat() > 0.5f && mController.GetPresetManager()->IsPresetModified();
        if (mController.GetOutputHWManager())
            mController.GetOutputHWManager()->UpdateHardwarePresetParam(pressed);
        if (fromHardware && pressed)
            mController.ReadyBrowser().SaveFromHardware(0);
        return true;
    }
    const bool undo = Is(vst(ReservedHost::kHardwareUndoControl), inId);
    if (undo || Is(vst(ReservedHost::kHardwareRedoControl), inId))
    {
        const bool pressed = inValue.GetFloat() > 0.5f;
        if (mController.GetOutputHWManager())
            mController.GetOutputHWManager()->UpdateUndoRedoLEDState(undo, pressed);
        if (fromHardware && !pressed)
            undo ? mController.GetUndoSystem().Undo() : mController.GetUndoSystem().Redo();
        return true;
    }
    if (Is(vst(ReservedHost::kHardwareBackControl), inId))
    {
        if (fromHardware && mController.GetOutputHWManager())
            mController.GetOutputHWManager()->OnBackButton(inValue.GetFloat() > 0.5f);
        return true;
    }
    if (Is(vst(ReservedHost::kSendValuesToMidiController), inId))
    {
        if (fromHardware && inValue.GetFloat() >= 0.5f)
        {
            mController.ReadyBrowser();
            if (mController.GetMidiOutputManager())
                mController.GetMidiOutputManager()->SendAllCurrentValues();
        }
        return true;
    }
    return false;
}

bool ReservedReactions::ReactToSettings(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    const auto instrument = [this](uint32_t inNumber) { return mController.GetReservedInstrumentParamId(inNumber, 0); };
    if (OffsetIn(instrument(ReservedInternal::kMpeEnabled), inId,
                 ReservedInternal::kMpeSlideMode - ReservedInternal::kMpeEnabled + 1))
    {
        if (mController.UpdateMpeSettings(inId) && mController.getComponentHandler() != nullptr)
            mController.getComponentHandler()->restartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
        return true;
    }
    if (Is(instrument(ReservedInternal::kMultiCore), inId))
    {
        mController.SetMultiCore(inValue.GetFloat() > 0.5f); // a data value logs and reads as 0
        return true;
    }
    if (Is(instrument(ReservedInternal::kLatencyUpdated), inId))
    {
        const bool raised = mController.GetParamValue(inId) > 0.5f;
        if (!mLatencyFlag && raised && mController.getComponentHandler() != nullptr)
            mController.getComponentHandler()->restartComponent(Steinberg::Vst::kLatencyChanged);
        mLatencyFlag = raised;
        return true;
    }
    if (Is(instrument(ReservedInternal::kUrlAudioStreamerPlay), inId))
        return true; // this product has no audio streamer
    if (Is(instrument(ReservedInternal::kStartPage), inId))
    {
        if (mController.GetPresetManager() != nullptr)
            mController.GetPresetManager()->GetPresetBrowserController()->SetStartPage(
                BaseController::ItemIndex(inValue.GetFloat(), mController.GetParamDescriptor(inId).GetItemCount()));
        return true;
    }
    if (Is(mController.GetReservedInternalParamId(MandatoryInternal::kHardwareReceiveSoftConnect, 0), inId))
    {
        if (inSource != ChangeSource::kMidiCcAfterTakeover || !mController.GetOutputHWManager() ||
            inValue.GetFloat() >= 0.5f)
            return true;
        // The browser mode again, by the lock row's rule: 2 for the port, which exists only open (no
        // port, no lock state to answer). The port is not locked here.
        if (mController.GetMidiOutputManager())
            if (IMidiOutputPort* port = mController.GetMidiOutputManager()->GetControllerPort();
                port != nullptr && port->GetLockState() == 1)
                mController.SetPresetBrowserMode(2);
        mController.GetOutputHWManager()->OnSoftConnect();
        return true;
    }
    if (Is(instrument(ReservedInternal::kMidiEvent), inId))
    {
        if (mController.GetPresetManager() != nullptr)
            mController.GetPresetManager()->GetPresetBrowserController()->RefreshMidiEventView();
        return true;
    }
    return false;
}

} // namespace Velmora::WrapperLib
