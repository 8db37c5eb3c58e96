#include "VST3/MidiLearnMapping.h"

#include "Midi/OutputMidiManager.h"
#include "Params/BaseParameter.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"
#include "VST3/ControllerConstants.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

using namespace Steinberg;
using ReservedFamily = IBaseController::ReservedFamily;

namespace {

constexpr int32_t kPlainHostFamily = 1;
constexpr int kProgramChangeChannel = 16;
constexpr int32_t kBankSelectMsb = 0;
constexpr int32_t kBankSelectLsb = 32;
// The control is on the hardware controller, which shows the value itself.
constexpr int32_t kHardwareTakeoverMode = 4;
constexpr uint32_t kBrowsePreset = 5;
constexpr uint32_t kBrowseFilter = 7;

// Data entry and the RPN/NRPN number controllers.
bool IsRpnController(int32_t inController)
{
    return inController == 6 || inController == 38 || (inController >= 98 && inController <= 101);
}

JuceVelmoraLib::PresetBrowserController& RequireBrowser(JuceVelmoraLib::IPresetManager* inManager)
{
    JuceVelmoraLib::PresetBrowserController* browser =
        inManager != nullptr ? inManager->GetPresetBrowserController() : nullptr;
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *browser;
}

// Instruments whose own preset-saved parameters keep their controllers while in single mode.
bool KeepsOwnControllers(uint32_t inInstrument)
{
    return inInstrument == 1 || inInstrument == 50 || inInstrument == 60;
}

} // namespace

void MidiLearnMapping::SetLastSelectedParameterId(ParamId inId, bool inRemove, bool inSwitch)
{
    const ParamId learnSwitch = mController.GetMidiAssignParamId();
    if (inId == learnSwitch && mLearn.IsActive())
    {
        mController.SetParamIdSelectedForMidiCCAssignment(kNoParamId, false);
        if (OutputMidiManager* output = mController.GetMidiOutputManager(); output != nullptr)
            output->RefreshController();
        return;
    }

    if (mController.GetParamMappingMgr().IsAssignMode())
    {
        if (mController.GetReservedParamId(ReservedFamily::kReservedInternal, ReservedInternal::kMapAssignModeOn, 0) ==
            std::optional<ParamId>(inId))
            return;
        // A macro is never put under another one.
        const ParamDescriptor& descriptor = mController.GetParamDescriptor(inId);
        if (!IsInternal(inId) && (descriptor.mHostFlags & HostFlag::kCanAutomate) != 0 &&
            descriptor.GetMacroKind() < MacroKind::kMacro)
            mController.GetParamMappingMgr().ToggleAssignment(inId);
    }

    if ((mController.GetParamDescriptor(inId).mBehaviourFlags & BehaviourFlag::kMidiAssignable) == 0)
        return;
    if (IsInternal(inId))
    {
        VLOG("midi", CLog::kError,
             "SetLastSelectedParameterId::Framework does not allow to perform MIDI assignment on a internal "
             "parameter ",
             mController.GetParamName(inId));
        return;
    }
    // The flag follows the switch once its change has been handled, which may come later.
    bool learning = mLearn.IsActive();
    if (inSwitch && learnSwitch != kNoParamId && inRemove == learning)
    {
        learning = !learning;
        mController.SetParamValue(ChangeSource::kController, learnSwitch, ParamValue(learning ? 1.0f : 0.0f));
    }
    if (!learning)
        return;
    if (inRemove)
        mController.SetMIDICCAssigned(inId, -1, -1, false, true);
    else
        mController.SetParamIdSelectedForMidiCCAssignment(inId, false);
}

void MidiLearnMapping::HandOverMidiConfig(int inCC)
{
    if (OutputMidiManager* output = mController.GetMidiOutputManager(); output != nullptr)
    {
        output->HandOverMidiConfig(mController.GetCurrentMidiConfig(false), inCC);
        output->BindControlActionsToMidiConfig(mController, inCC);
    }
}

void MidiLearnMapping::AnnounceAssignment(uint32_t inParamId, int inCC, int inChannel, bool inFallback,
                                          bool inNotifyHost)
{
    const JuceVelmoraLib::MidiAssignmentNotice notice = MidiLearnState::MakeNotice(
        inParamId, inCC, inChannel, inFallback, mController.GetCurrentMidiConfig(inFallback));
    mController.SetParamValue(ChangeSource::kController, mController.GetParamIdMidiAssignmentChangedParamId(),
                              ParamValue(&notice, sizeof(notice)));

    if (inNotifyHost && TellsHostOfMidiAssignments())
        if (Vst::IComponentHandler* handler = mController.getComponentHandler(); handler != nullptr)
            handler->restartComponent(Vst::kMidiCCAssignmentChanged);
}

void MidiLearnMapping::ResetMidiHelpersOf(ParamId inId)
{
    const ParameterDescriptors* set = InstrumentParamDescArray::GetInstance().Find(mController.GetSlotInstrumentId(0));
    const std::optional<uint32_t> first = set != nullptr ? set->GetFirstMidiCcHelperIndex() : std::nullopt;
    if (!first)
        return;
    for (const auto& [cc, channel] : mController.GetCurrentMidiConfig(false).GetAssignmentsOfParam(inId, false))
    {
        // Under the host call's name, which the log's readers know.
        if (CLog& log = CLog::GetInstance(); log.IsEnabled("midi", CLog::kInfo))
            log.LogWithLocation("midi", CLog::kInfo, __FILE__, __LINE__, "setParamNormalized", "Unassigned param id ",
                                inId, " cc ", cc, " chan ", channel);
        const uint32_t helper =
            *first + static_cast<uint32_t>(channel * ParameterDescriptors::kMidiCcHelpersPerChannel + cc);
        mController.SetParamValue(ChangeSource::kHost, helper, ParamValue(-1.0f));
    }
}

bool MidiLearnMapping::IsProgramChangeController(int inChannel, int inCC) noexcept
{
    return inChannel == kProgramChangeChannel && inCC == Vst::kCtrlProgramChange;
}

bool MidiLearnMapping::TellsHostOfMidiAssignments() const
{
    if (mController.GetHostFamily() != kPlainHostFamily)
        return true;
    const std::string& host = mController.GetHostApplicationName();
    return host == kVst2WrapperHostName || host == kVst3AuWrapperHostName || host == kStandaloneHostName ||
           mController.IsAAXWrapper();
}

uint32_t MidiLearnMapping::GetParamIdSelectedForMidiCCAssignment() const
{
    const std::optional<ParamId> id = mController.GetReservedParamId(
        ReservedFamily::kMandatoryInternal, MandatoryInternal::kCurrentParamIdSelectedForMidiCCAssignment, 0);
    const ParamInterface* parameter = id ? mController.FindParamInCallerSet(*id) : nullptr;
    if (parameter == nullptr)
        return kNoParamId;
    return MidiLearnState::SelectedParamId(parameter->GetValue());
}

tresult MidiLearnMapping::FindMidiControllerAssignment(int32 inBusIndex, int16 inChannel, Vst::CtrlNumber inController,
                                                       Vst::ParamID& outId) const
{
    const uint32_t instrument = mController.GetSlotInstrumentId(0);
    const JuceVelmoraLib::IPresetManager* presetManager = mController.GetPresetManager();
    const bool ownControllersKept = KeepsOwnControllers(instrument) && presetManager != nullptr &&
                                    presetManager->mSingleMultiState.load(std::memory_order_relaxed) == 0 &&
                                    !mLearn.IsActive();
    return mHostMidi.Find(inBusIndex, inChannel, inController, InstrumentParamDescArray::GetInstance().Find(instrument),
                          ownControllersKept, mController, outId)
               ? kResultOk
               : kResultFalse;
}

bool MidiLearnMapping::IsMidiCcHelper(ParamId inId) const
{
    return HostMidiMapping::IsHelper(InstrumentParamDescArray::GetInstance().Find(mController.GetSlotInstrumentId(0)),
                                     inId);
}

tresult MidiLearnMapping::SetMidiHelperNormalized(ParamId inHelperId, float inValue)
{
    JuceVelmoraLib::IPresetManager* presetManager = mController.GetPresetManager();
    if (presetManager != nullptr)
        RequireBrowser(presetManager);
    if (VstParam* helper = mController.FindVstParam(inHelperId); helper != nullptr)
        helper->SetNormalized(inValue);
    if (auto* helper = dynamic_cast<BaseParameter*>(mController.FindParamInCallerSet(inHelperId)); helper != nullptr)
        helper->SetValue(ParamValue(inValue), ChangeSource::kHost, false);

    const ParameterDescriptors* set = InstrumentParamDescArray::GetInstance().Find(mController.GetSlotInstrumentId(0));
    const uint32_t offset = inHelperId - set->GetFirstMidiCcHelperIndex().value_or(0);
    const auto channel = static_cast<int32_t>(offset / ParameterDescriptors::kMidiCcHelpersPerChannel);
    const auto controller = static_cast<int32_t>(offset % ParameterDescriptors::kMidiCcHelpersPerChannel);

    // The RPN/NRPN parts wait for a whole message, which the decoder assembles.
    const bool rpnPart = IsRpnController(controller);
    VLOG("midi", rpnPart ? CLog::kDebug : CLog::kInfo, "setParamNormalized: midi cc ", controller, " chan ", channel,
         " val ", inValue);
    if (rpnPart)
    {
        const auto byte = static_cast<int>(std::lround(inValue * 127.0f));
        if (const std::optional<RpnMessage> message = mHostMidi.Rpn().ProcessControlChange(controller, byte, channel))
        {
            ParamId target = kNoParamId;
            ParamValue value;
            if (!mController.HandleRpnNrpn(target, value, *message))
                return kResultFalse;
            mController.SetParamValue(ChangeSource::kRpnNrpn, target, value);
            return kResultOk;
        }
    }

    if (controller == kBankSelectLsb || controller == kBankSelectMsb)
    {
        const bool song = controller == kBankSelectLsb;
        VLOG("midi", CLog::kNotice,
             song ? "Midi message catch to select a song " : "Midi message catch to select a playlist ", controller,
             " chan ", channel, " val ", inValue);
        if (mHostMidi.GetSelectedChannel() != 0 && mHostMidi.GetSelectedChannel() != channel + 1)
            return kResultOk;
        const float position = inValue * 127.0f;
        if (presetManager != nullptr)
        {
            presetManager->RecordUsageEvent("Preset", song ? "CC LSB" : "CC MSB", nlohmann::json(position), 1);
            JuceVelmoraLib::PresetBrowserController& browser = RequireBrowser(presetManager);
            const auto index = static_cast<int32_t>(std::lround(position));
            if (song)
                browser.SelectSongAt(index);
            else
                browser.SelectPlaylistAt(index);
        }
        return kResultOk;
    }

    LearnAssignment(controller, channel);
    if (mLearn.IsActive())
        return kResultOk;

    const JuceVelmoraLib::CCAssignmentInfo assignment = mController.FindAssignmentByCC(controller, channel, true);
    if (!assignment.mFound)
    {
        if (!rpnPart)
            VLOG("midi", CLog::kInfo, " Param midi ", inHelperId, " not assigned");
        return kResultOk;
    }
    const ParamId target = assignment.mParamId;
    for (const uint32_t browsing : {kBrowsePreset, kBrowseFilter})
        if (mController.GetReservedParamId(ReservedFamily::kReservedHost, browsing, 0) ==
            std::optional<ParamId>(target))
            if (VstParam* helper = mController.FindVstParam(inHelperId); helper != nullptr)
                helper->SetNormalized(0.5);

    const int32_t takeover = mController.ResolveTakeoverMode(assignment.mTakeover);
    const float range = assignment.mMax - assignment.mMin;
    const float scaled = assignment.mMin + inValue * range;
    // What a relative control's value says around 64 / 127: the value itself, or in the legacy
    // relative mode the encoder's step decoded from it, as the audio path decodes it. That mode
    // names an encoder: its values are steps, relative whether or not the assignment says so.
    float relative = inValue;
    const bool legacyRelative = takeover == IMidiAssignments::kLegacyRelativeMode;
    if (legacyRelative)
        mController.ComputeValueFromCC(0, controller, channel, takeover, relative, inValue);
    const ParamInterface* targetParam = mController.FindParamInCallerSet(target);
    const std::optional<float> current = targetParam != nullptr ? targetParam->GetValue().TryGetFloat() : std::nullopt;
    if (!current)
        return kResultFalse;

    float next = scaled;
    if (assignment.mRelative || legacyRelative)
        next = IMidiAssignments::StepRelative(*current, relative, assignment.mMin, assignment.mMax);
    else
    {
        float taken = *current;
        const bool apply = mController.ComputeValueFromCC(0, controller, channel, takeover, taken, scaled);
        if (takeover != 0 || scaled != *current)
            mController.SetParamValue(ChangeSource::kMidiCcRaw, target, ParamValue(scaled));
        if (!apply)
            return kResultOk;
        next = taken;
    }
    const bool applied = !(assignment.mOnlyIfChanged && next == *current);
    if (applied)
        mController.SetParamValue(ChangeSource::kMidiCcAfterTakeover, target, ParamValue(next));
    mController.EchoAssignedChange(target, controller, takeover == kHardwareTakeoverMode, applied, next);
    return kResultOk;
}

bool MidiLearnMapping::SelectProgramFromMidi(ParamId inId, int32_t inSelectedChannel, float inValue)
{
    if (SlotOf(inId) != 0 || IsInternal(inId))
        return false;
    const ParameterDescriptors* set = InstrumentParamDescArray::GetInstance().Find(mController.GetSlotInstrumentId(0));
    const ParamDescriptor* descriptor = set != nullptr ? set->FindDescriptor(inId) : nullptr;
    const std::optional<ParamId> first =
        mController.GetReservedParamId(ReservedFamily::kReservedHost, ReservedHost::kVstProgramChange0, 0);
    if (descriptor == nullptr || (descriptor->mHostFlags & HostFlag::kIsProgramChange) == 0 || !first || inId < *first)
        return false;

    const auto channel = static_cast<int32_t>(inId - *first);
    VLOG("midi", CLog::kNotice, "Program Change message catch to select a preset chan ", channel, " val ", inValue);
    if (inSelectedChannel != 0 && inSelectedChannel != channel + 1)
        return false;
    const float position = inValue * 127.0f;
    JuceVelmoraLib::IPresetManager* presetManager = mController.GetPresetManager();
    if (presetManager != nullptr)
        presetManager->RecordUsageEvent("Preset", "CC Program Change", nlohmann::json(position), 1);
    RequireBrowser(presetManager).SelectPresetAt(static_cast<int32_t>(std::lround(position)));
    return true;
}

void MidiLearnMapping::LearnAssignment(int inCC, int inChannel)
{
    const uint32_t selected = mController.GetParamIdSelectedForMidiCCAssignment();
    if (selected == kNoParamId || !mLearn.IsActive() || mController.GetParamName(selected).empty())
        return;
    const JuceVelmoraLib::MidiConfig& config = mController.GetCurrentMidiConfig(false);
    const std::vector<std::pair<int, int>> pairs = config.GetAssignmentsOfParam(selected, false);
    if (pairs.size() == 1 && pairs.front() == std::pair{inCC, inChannel})
        return;
    // The parameter that held the pair loses it first, through its own notice, so that its widget
    // stops showing the controller. Its only exclusive pair is this one; a shared pair (the removal
    // would take that parameter's exclusive one instead) and a reserved one, which no removal takes,
    // are simply taken over.
    const JuceVelmoraLib::CCAssignment* held = config.FindCC(inCC, inChannel);
    if (held != nullptr && held->mParamId != selected && held->mParamId != kNoParamId && !held->mNonExclusive &&
        !held->mIgnore)
        mController.SetMIDICCAssigned(held->mParamId, -1, -1, false, false);
    mController.SetMIDICCAssigned(selected, inCC, inChannel, false, true);
}

bool MidiLearnMapping::HandleRpnNrpn(ParamId& outId, ParamValue& outValue, const RpnMessage& inMessage)
{
    const JuceVelmoraLib::MidiConfig& fallback = mController.GetCurrentMidiConfig(true);
    const auto& table = fallback.GetNrpnTable(inMessage.mNrpn ? JuceVelmoraLib::AssignmentKind::kNrpn
                                                              : JuceVelmoraLib::AssignmentKind::kRpn);
    const auto found = table.find(JuceVelmoraLib::MidiConfig::NrpnKey(inMessage.mNumber, inMessage.mChannel));
    if (found == table.end())
        return false;
    const ParamId id = found->second.mParamId;
    const ParamDescriptor* descriptor = mController.FindParamDescriptor(id);
    if (descriptor == nullptr)
        return false;
    const OutputMidiManager* output = mController.GetMidiOutputManager();
    const int32_t format = output != nullptr ? output->GetRpnFormat() : 1;
    const std::optional<float> value = HostMidiMapping::RpnToNormalised(format, inMessage.mValue, *descriptor);
    if (!value)
        return false;
    VLOG("midi", CLog::kNotice, "midi ", inMessage.mNrpn ? "NRPN " : "RPN ", inMessage.mNumber, " val ",
         inMessage.mValue);
    outId = id;
    outValue = ParamValue(*value);
    return true;
}

} // namespace Velmora::WrapperLib
