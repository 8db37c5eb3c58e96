#include "VST3/HardwareBrowsingServices.h"

#include "VST3/BaseController.h"

#include "Midi/OutputHWManager.h"
#include "Params/ParamDescriptor.h"
#include "VST3/AccessibilityAnnouncement.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ScaledValues.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kBrowsingPresets = "Browsing presets, ";
// Sources 1-4 and 6-10 are ignored by the browsing buttons; 0, 5 and 11 are served.
constexpr uint32_t kIgnoredSources = 2014;
constexpr uint32_t kHighestKnownSource = 11;
constexpr float kPartStep = 0.33333334f;

void RecordHardwareEvent(JuceVelmoraLib::IPresetManager& ioManager, std::string_view inEvent)
{
    ioManager.RecordUsageEvent("HW", inEvent, 0);
}

// The item the value selects in a list of n and the value of item i: i / (n - 1), 0 for one item.
float ItemValue(int32_t inItem, size_t inCount)
{
    return inCount > 1 ? static_cast<float>(inItem) / static_cast<float>(inCount - 1) : 0.0f;
}

} // namespace

void HardwareBrowsingServices::BrowseFilter(int32_t inSteps, bool inWrap)
{
    if (mController.GetPresetManager() == nullptr || inSteps == 0)
        return;
    JuceVelmoraLib::PresetBrowserController& browser = mController.ReadyBrowser();
    RecordHardwareEvent(*mController.GetPresetManager(), "Browse Filter");
    const JuceVelmoraLib::BrowseDisplay display = browser.BrowseTurn(inSteps, inWrap);
    mController.RefreshHiddenPresetBrowser();
    if (mController.GetOutputHWManager())
        mController.GetOutputHWManager()->ShowFilterInfo(display);
}

void HardwareBrowsingServices::ValidateFilter(bool inPressed)
{
    if (mController.GetPresetManager() == nullptr)
        return;
    JuceVelmoraLib::PresetBrowserController& browser = mController.ReadyBrowser();
    if (inPressed)
    {
        mController.GetMessageListener().StartTimer(BaseControllerMessageListener::kValidateLongPressTimer);
        return;
    }
    mController.GetMessageListener().StopTimer(BaseControllerMessageListener::kValidateLongPressTimer);
    // A long press of the filter button ends here; it must not swallow the next preset load.
    mValidateLongPressConsumed = false;
    RecordHardwareEvent(*mController.GetPresetManager(), "Validate Filter");
    const JuceVelmoraLib::BrowseDisplay display = browser.BrowseValidate(0, true);
    browser.UpdateBrowseLabel(display);
    if (mController.GetOutputHWManager())
        mController.GetOutputHWManager()->ShowFilterInfo(display);
}

void HardwareBrowsingServices::BrowsePreset(int32_t inSteps)
{
    if (mController.GetPresetManager() == nullptr)
        return;
    JuceVelmoraLib::PresetBrowserController& browser = mController.ReadyBrowser();
    if (inSteps != 0)
    {
        RecordHardwareEvent(*mController.GetPresetManager(), "Browse Preset");
        const JuceVelmoraLib::PresetDataId selected = browser.MoveSelection(inSteps);
        if (!browser.IsSubListActive() && !selected.mName.empty())
        {
            // The prefix once for a run of steps, then the names alone.
            if (browser.GetBrowseLabel() != kBrowsingPresets)
            {
                browser.SetBrowseLabel(std::string(kBrowsingPresets));
                PostAccessibilityAnnouncement(std::string(kBrowsingPresets) + selected.mName);
            }
            else
                PostAccessibilityAnnouncement(selected.mName);
        }
    }
    mController.RefreshHiddenPresetBrowser();
}

void HardwareBrowsingServices::ValidatePreset(bool inPressed)
{
    if (mController.GetPresetManager() == nullptr)
        return;
    JuceVelmoraLib::PresetBrowserController& browser = mController.ReadyBrowser();
    browser.GetHardwareFlags().mValidatePresetHeld = inPressed;
    if (inPressed)
    {
        mController.GetMessageListener().StartTimer(BaseControllerMessageListener::kValidateLongPressTimer);
        return;
    }
    mController.GetMessageListener().StopTimer(BaseControllerMessageListener::kValidateLongPressTimer);
    if (mValidateLongPressConsumed)
        mValidateLongPressConsumed = false;
    else
    {
        RecordHardwareEvent(*mController.GetPresetManager(), "Validate Preset");
        const JuceVelmoraLib::PresetDataId selected = browser.GetSelectedPresetId();
        browser.LoadSelectedResult();
        PostAccessibilityAnnouncement("Load " + selected.mName);
    }
    if (browser.IsSubListActive())
        browser.SelectResult(browser.GetSelectedPresetId());
}

void HardwareBrowsingServices::ShowBrowserStep(int32_t inFirst, int32_t inSecond)
{
    if (mController.GetPresetManager() == nullptr)
        return;
    JuceVelmoraLib::PresetBrowserController& browser = *mController.GetPresetManager()->GetPresetBrowserController();
    const JuceVelmoraLib::BrowseDisplay display = browser.GetStepRecord(inFirst, inSecond);
    if (display.mItem.empty())
        return;
    browser.UpdateBrowseLabel(display);
    if (mController.GetOutputHWManager())
        mController.GetOutputHWManager()->ShowFilterInfo(display);
}

bool HardwareBrowsingServices::IgnoresSource(uint32_t inSource) const
{
    if (mController.GetPresetManager() != nullptr &&
        mController.GetPresetManager()->GetPresetBrowserController()->IgnoresSource(inSource))
        return true;
    if (inSource > kHighestKnownSource)
        return true;
    return ((kIgnoredSources >> inSource) & 1u) != 0;
}

void HardwareBrowsingServices::IncrementPartTranspose(int32_t inPart, int32_t inSteps, bool inSemitones)
{
    using namespace ReservedInternal;
    const uint32_t number = inPart == 1 ? (inSemitones ? kSlot1Transpose : kSlot1TransposeOctave)
                                        : (inSemitones ? kSlot2Transpose : kSlot2TransposeOctave);
    const std::optional<ParamId> id = mController.GetReservedInstrumentParamId(number, 0);
    if (!id)
        return;
    mController.IncrementParamFromController(*id, inSteps, 0.0f);
    // GetParamDescriptor logs an identifier beyond the slots and answers the empty descriptor.
    const ParamDescriptor& descriptor = mController.GetParamDescriptor(*id);
    const size_t items = descriptor.GetItemCount();
    // A list without items has no text to show.
    if (items == 0)
        return;
    const int32_t item =
        TruncateWithin(mController.GetParamValue(*id) * static_cast<float>(items), 0, static_cast<int32_t>(items) - 1);
    const std::string& text = descriptor.mItemList->mTexts[static_cast<size_t>(item)];
    if (mController.GetOutputHWManager())
        mController.GetOutputHWManager()->ShowPartTranspose(inPart, text, inSemitones, inSteps);
    PostAccessibilityAnnouncement(std::string(inSemitones ? "Transpose" : "Octave") + " Part " +
                                  std::to_string(inPart) + " " + text);
}

// The item i + steps of the parameter's list, held to the list; the parameter set with source 2.
static void StepItem(BaseController& ioController, ParamId inId, int32_t inSteps)
{
    const size_t items = ioController.GetParamDescriptor(inId).GetItemCount();
    const int32_t current = BaseController::ItemIndex(ioController.GetParamValue(inId), items);
    const int32_t next = items == 0 ? 0 : std::clamp(current + inSteps, 0, static_cast<int32_t>(items) - 1);
    ParamValue value(ItemValue(next, items));
    ioController.SetParamValue(ChangeSource::kController, inId, value);
}

void HardwareBrowsingServices::IncrementPartMidiChannel(int32_t inPart, int32_t inSteps)
{
    if (inPart != 1 && inPart != 2)
        return;
    const std::optional<ParamId> id = mController.GetReservedInstrumentParamId(
        inPart == 1 ? ReservedInternal::kSlot1MidiChannel : ReservedInternal::kSlot2MidiChannel, 0);
    if (!id)
        return;
    StepItem(mController, *id, inSteps);
    if (mController.GetOutputHWManager())
        mController.GetOutputHWManager()->ShowPartMidiChannel(inPart);
}

void HardwareBrowsingServices::IncrementPartKeyRange(int32_t inSteps)
{
    if (!mController.GetOutputHWManager())
        return;
    static constexpr std::array<uint32_t, 4> kRangeFields = {
        ReservedInternal::kSlot1LowNote, ReservedInternal::kSlot1HighNote, ReservedInternal::kSlot2LowNote,
        ReservedInternal::kSlot2HighNote};
    const int field = mController.GetOutputHWManager()->mPartRangeCursor;
    if (field < 0 || field >= static_cast<int>(kRangeFields.size()))
        return;
    const std::optional<ParamId> id =
        mController.GetReservedInstrumentParamId(kRangeFields[static_cast<size_t>(field)], 0);
    if (!id)
        return;
    StepItem(mController, *id, inSteps);
    mController.GetOutputHWManager()->RefreshControllerDisplay(false);
}

void HardwareBrowsingServices::CycleControlledPart()
{
    const std::optional<ParamId> tab = mController.GetReservedInstrumentParamId(ReservedInternal::kMapControllerTab, 0);
    if (!tab || mController.GetPresetManager() == nullptr)
        return;
    const int32_t current = mHardwarePart;
    const JuceVelmoraLib::PresetData preset = mController.GetPresetManager()->GetCurrentPresetData();
    int32_t next = 1;
    if (preset.mChildren.empty() || preset.mChildren.front().mInstrumentKey != 0)
    {
        next = (current + 1) % 3;
        // The compact controller follows the part, unless it is choosing where a preset goes.
        if (mController.GetOutputHWManager() && mController.GetOutputHWManager()->IsSorVikNanoMk3() &&
            mController.GetOutputHWManager()->GetRowKind() != SVN3Browser::kAddingOrReplacingPart)
            mController.GetOutputHWManager()->GetSVN3Browser().GoTo(next != 0 ? SVN3Browser::kControllingPart
                                                                              : SVN3Browser::kBrowsingPresets);
    }
    mHardwarePart = next;
    if (mController.IsMultiPartPreset())
    {
        mController.GetPresetManager()->GetPresetBrowserController()->SetControlledPart(next);
        ParamValue value(static_cast<float>(next) * kPartStep);
        mController.SetParamValue(ChangeSource::kController, *tab, value);
    }
    else
        mController.GetParamMappingMgr().SelectSlotFromHardware(static_cast<uint32_t>(current),
                                                                static_cast<uint32_t>(next));
}

} // namespace Velmora::WrapperLib
