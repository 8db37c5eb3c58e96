// The host's MIDI mapping: which parameter stands for a (bus, channel, controller) pair.

#include "VST3/BaseController.h"

#include "Midi/OutputMidiManager.h"
#include "Params/BaseParameter.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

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

tresult PLUGIN_API BaseController::getMidiControllerAssignment(int32 inBusIndex, int16 inChannel,
                                                               Vst::CtrlNumber inController, Vst::ParamID& outId)
{
    // A host asks for every pair at set-up (some two thousand calls): answered on its thread from
    // what is safe to read there, without a round trip to the message thread and without a log line.
    return GuardBoundary("getMidiControllerAssignment", static_cast<tresult>(kResultFalse),
                         [&] { return FindMidiControllerAssignment(inBusIndex, inChannel, inController, outId); });
}

tresult BaseController::FindMidiControllerAssignment(int32 inBusIndex, int16 inChannel, Vst::CtrlNumber inController,
                                                     Vst::ParamID& outId) const
{
    const uint32_t instrument = GetSlotInstrumentId(0);
    const bool ownControllersKept = KeepsOwnControllers(instrument) && mPresetManager != nullptr &&
                                    mPresetManager->mSingleMultiState.load(std::memory_order_relaxed) == 0 &&
                                    !mLearn.IsActive();
    return mHostMidi.Find(inBusIndex, inChannel, inController, InstrumentParamDescArray::GetInstance().Find(instrument),
                          ownControllersKept, *this, outId)
               ? kResultOk
               : kResultFalse;
}

bool BaseController::IsMidiCcHelper(ParamId inId) const
{
    return HostMidiMapping::IsHelper(InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(0)), inId);
}

tresult BaseController::SetMidiHelperNormalized(ParamId inHelperId, float inValue)
{
    if (mPresetManager != nullptr)
        RequireBrowser(mPresetManager);
    if (VstParam* helper = FindHostParameter(inHelperId); helper != nullptr)
        helper->SetNormalized(inValue);
    if (auto* helper = dynamic_cast<BaseParameter*>(FindParamInCallerSet(inHelperId)); helper != nullptr)
        helper->SetValue(ParamValue(inValue), ChangeSource::kHost, false);

    const ParameterDescriptors* set = InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(0));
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
            if (!HandleRpnNrpn(target, value, *message))
                return kResultFalse;
            SetParamValue(ChangeSource::kRpnNrpn, target, value);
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
        if (mPresetManager != nullptr)
        {
            mPresetManager->RecordUsageEvent("Preset", song ? "CC LSB" : "CC MSB", nlohmann::json(position), 1);
            JuceVelmoraLib::PresetBrowserController& browser = RequireBrowser(mPresetManager);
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

    const JuceVelmoraLib::CCAssignmentInfo assignment = FindAssignmentByCC(controller, channel, true);
    if (!assignment.mFound)
    {
        if (!rpnPart)
            VLOG("midi", CLog::kInfo, " Param midi ", inHelperId, " not assigned");
        return kResultOk;
    }
    const ParamId target = assignment.mParamId;
    for (const uint32_t browsing : {kBrowsePreset, kBrowseFilter})
        if (GetReservedParamId(ReservedFamily::kReservedHost, browsing, 0) == std::optional<ParamId>(target))
            if (VstParam* helper = FindHostParameter(inHelperId); helper != nullptr)
                helper->SetNormalized(0.5);

    const float range = assignment.mMax - assignment.mMin;
    const float scaled = assignment.mMin + inValue * range;
    // What a relative control's value says around 64 / 127: the value itself, or in the legacy
    // relative mode the encoder's step decoded from it, as the audio path decodes it. That mode
    // names an encoder: its values are steps, relative whether or not the assignment says so.
    float relative = inValue;
    const bool legacyRelative = assignment.mTakeover == IMidiAssignments::kLegacyRelativeMode;
    if (legacyRelative)
        ComputeValueFromCC(0, controller, channel, assignment.mTakeover, relative, inValue);
    const ParamInterface* targetParam = FindParamInCallerSet(target);
    const std::optional<float> current = targetParam != nullptr ? targetParam->GetValue().TryGetFloat() : std::nullopt;
    if (!current)
        return kResultFalse;

    float next = scaled;
    if (assignment.mRelative || legacyRelative)
        next = IMidiAssignments::StepRelative(*current, relative, assignment.mMin, assignment.mMax);
    else
    {
        float taken = *current;
        const bool apply = ComputeValueFromCC(0, controller, channel, assignment.mTakeover, taken, scaled);
        if (assignment.mTakeover != 0 || scaled != *current)
            SetParamValue(ChangeSource::kMidiCcRaw, target, ParamValue(scaled));
        if (!apply)
            return kResultOk;
        next = taken;
    }
    const bool applied = !(assignment.mOnlyIfChanged && next == *current);
    if (applied)
        SetParamValue(ChangeSource::kMidiCcAfterTakeover, target, ParamValue(next));
    EchoAssignedChange(target, controller, assignment.mTakeover == kHardwareTakeoverMode, applied, next);
    return kResultOk;
}

bool BaseController::SelectProgramFromMidi(ParamId inId, int32_t inSelectedChannel, float inValue)
{
    if (SlotOf(inId) != 0 || IsInternal(inId))
        return false;
    const ParameterDescriptors* set = InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(0));
    const ParamDescriptor* descriptor = set != nullptr ? set->FindDescriptor(inId) : nullptr;
    const std::optional<ParamId> first =
        GetReservedParamId(ReservedFamily::kReservedHost, ReservedHost::kVstProgramChange0, 0);
    if (descriptor == nullptr || (descriptor->mHostFlags & HostFlag::kIsProgramChange) == 0 || !first || inId < *first)
        return false;

    const auto channel = static_cast<int32_t>(inId - *first);
    VLOG("midi", CLog::kNotice, "Program Change message catch to select a preset chan ", channel, " val ", inValue);
    if (inSelectedChannel != 0 && inSelectedChannel != channel + 1)
        return false;
    const float position = inValue * 127.0f;
    if (mPresetManager != nullptr)
        mPresetManager->RecordUsageEvent("Preset", "CC Program Change", nlohmann::json(position), 1);
    RequireBrowser(mPresetManager).SelectPresetAt(static_cast<int32_t>(std::lround(position)));
    return true;
}

void BaseController::LearnAssignment(int inCC, int inChannel)
{
    const uint32_t selected = GetParamIdSelectedForMidiCCAssignment();
    if (selected == kNoParamId || !mLearn.IsActive() || !IsKnownParamId(selected))
        return;
    const std::vector<std::pair<int, int>> pairs = GetCurrentMidiConfig(false).GetAssignmentsOfParam(selected, false);
    if (pairs.size() == 1 && pairs.front() == std::pair{inCC, inChannel})
        return;
    // Assigning takes the pair from whichever parameter held it.
    SetMIDICCAssigned(selected, inCC, inChannel, false, true);
}

bool BaseController::HandleRpnNrpn(ParamId& outId, ParamValue& outValue, const RpnMessage& inMessage)
{
    const JuceVelmoraLib::MidiConfig& fallback = GetCurrentMidiConfig(true);
    const auto& table = fallback.GetNrpnTable(inMessage.mNrpn ? JuceVelmoraLib::AssignmentKind::kNrpn
                                                              : JuceVelmoraLib::AssignmentKind::kRpn);
    const auto found = table.find(JuceVelmoraLib::MidiConfig::NrpnKey(inMessage.mNumber, inMessage.mChannel));
    if (found == table.end())
        return false;
    const ParamId id = found->second.mParamId;
    const ParamDescriptor* descriptor = FindParamDescriptor(id);
    if (descriptor == nullptr)
        return false;
    const int32_t format = mMidiOutputManager != nullptr ? mMidiOutputManager->GetRpnFormat() : 1;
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
