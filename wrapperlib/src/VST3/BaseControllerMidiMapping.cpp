// The host's MIDI mapping: which parameter stands for a (bus, channel, controller) pair.

#include "VST3/BaseController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"
#include "Midi/OutputMidiManager.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "basictools/mapping/MappingDisplay.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr int32_t kLastChannel = 15;
constexpr int32_t kLastHelperController = 129;
constexpr int32_t kAftertouch = 128;
constexpr int32_t kPitchBend = 129;
constexpr int32_t kSlideExpression = 74;
constexpr int32_t kAnyChannel = -1;
constexpr uint64_t kMacroMapped = 0x1;
constexpr int32_t kBankSelectMsb = 0;
constexpr int32_t kBankSelectLsb = 32;
// The control is on the hardware controller, which shows the value itself.
constexpr int32_t kHardwareTakeoverMode = 4;
constexpr uint32_t kBrowsePreset = 5;
constexpr uint32_t kBrowseFilter = 7;
constexpr uint16_t kMaxRpnValue = 16383;
constexpr float kRpnCentre = 8192.0f;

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

// The per-channel copy of a fixed binding when the instrument has them, else the binding itself.
std::optional<ParamId> FindFixedBinding(const ParameterDescriptors& inSet, int32_t inController, int32_t inChannel)
{
    const std::vector<ParamId>& ids = inSet.GetMidiControllerParamIds(inController);
    if (ids.empty())
        return std::nullopt;
    if (ids.size() > 1)
    {
        const auto copy = static_cast<size_t>(inChannel) + 1;
        return copy < ids.size() ? std::optional<ParamId>(ids[copy]) : std::nullopt;
    }
    return ids.front();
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
    const int32_t channel = inChannel;
    const int32_t controller = inController;
    // Negative numbers would land below the first helper.
    if (channel < 0 || channel > kLastChannel || controller < 0)
        return kResultFalse;
    const bool mpe = mMpe.mEnabled.load(std::memory_order_relaxed);
    const int32_t selected = mSelectedMidiChannel.load(std::memory_order_relaxed);
    if (!mpe && selected != 0 && channel != selected - 1)
        return kResultFalse;

    const ParameterDescriptors* set = InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(0));
    if (inBusIndex == 0 && set != nullptr)
    {
        if (mpe)
        {
            const int32_t global = mMpe.mGlobalChannel.load(std::memory_order_relaxed);
            const int32_t noteChannels = mMpe.mNoteChannels.load(std::memory_order_relaxed);
            const int32_t slide = mMpe.mSlideController.load(std::memory_order_relaxed);
            if (global == kLastChannel && channel < kLastChannel - noteChannels)
                return kResultFalse;
            if (global == 0 && channel > noteChannels)
                return kResultFalse;
            if (controller == kAftertouch || controller == kPitchBend || controller == slide)
            {
                const int32_t expression = controller == slide ? kSlideExpression : controller;
                const int32_t key = channel == global ? kAnyChannel : channel;
                if (const auto id = set->FindChannelControllerParam(key, expression))
                {
                    outId = *id;
                    return kResultOk;
                }
            }
        }
        if (const auto id = FindFixedBinding(*set, controller, channel))
        {
            outId = *id;
            return kResultOk;
        }
    }

    // Only a main load has helpers; without them no identifier lies in their range.
    const std::optional<uint32_t> first = set != nullptr ? set->GetFirstMidiCcHelperIndex() : std::nullopt;
    if (controller > kLastHelperController || !first)
        return kResultFalse;
    const uint32_t helper =
        *first + static_cast<uint32_t>(channel * ParameterDescriptors::kMidiCcHelpersPerChannel + controller);

    // The MIDI core's look-up reads its published copy, safe on any thread.
    if (KeepsOwnControllers(GetSlotInstrumentId(0)) && mPresetManager != nullptr &&
        mPresetManager->mSingleMultiState.load(std::memory_order_relaxed) == 0 && !mLearnActive.load())
    {
        const JuceVelmoraLib::CCAssignmentInfo assignment = FindAssignmentByCC(controller, channel, false);
        if (assignment.mFound && SlotOf(assignment.mParamId) == 0)
        {
            const ParamDescriptor* target = set->FindDescriptor(LocalIdOf(assignment.mParamId));
            if (target != nullptr && (target->mMacroMappingFlags & kMacroMapped) == 0 &&
                (target->mBehaviourFlags & BehaviourFlag::kSavedInPreset) != 0)
                return kResultFalse;
        }
    }
    // A refused pair leaves the host's identifier alone.
    outId = helper;
    return kResultOk;
}

bool BaseController::IsMidiCcHelper(ParamId inId) const
{
    const ParameterDescriptors* set = InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(0));
    const std::optional<uint32_t> first = set != nullptr ? set->GetFirstMidiCcHelperIndex() : std::nullopt;
    return first && !IsInternal(inId) && inId >= *first && inId - *first < ParameterDescriptors::kMidiCcHelperCount;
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
        if (const std::optional<RpnMessage> message = mMidiRpn.ProcessControlChange(controller, byte, channel))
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
        if (mSelectedMidiChannel != 0 && mSelectedMidiChannel != channel + 1)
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
    if (mLearnActive.load())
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
    const std::optional<ParamId> first = GetReservedParamId(ReservedFamily::kReservedHost, ReservedHost::kVstProgramChange0, 0);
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
    if (selected == kNoParamId || !mLearnActive.load() || !IsKnownParamId(selected))
        return;
    const std::vector<std::pair<int, int>> pairs = GetCurrentMidiConfig(false).GetAssignmentsOfParam(selected, false);
    if (pairs.size() == 1 && pairs.front() == std::pair{inCC, inChannel})
        return;
    // Assigning takes the pair from whichever parameter held it.
    SetMIDICCAssigned(selected, inCC, inChannel, false, true);
}

std::optional<float> BaseController::SignedRpnValue(uint16_t inValue) noexcept
{
    if (inValue > kMaxRpnValue)
        return std::nullopt;
    const float value = static_cast<float>(inValue) / kRpnCentre;
    return inValue >= 8192 ? value - 2.0f : value;
}

std::optional<float> BaseController::RpnToNormalised(int32_t inFormat, uint16_t inValue,
                                                     const ParamDescriptor& inDescriptor) noexcept
{
    if (inFormat == 1)
        return std::min(static_cast<float>(inValue) / static_cast<float>(kMaxRpnValue), 1.0f);
    if (inFormat != 0)
        return std::nullopt;
    const std::optional<float> signedValue = SignedRpnValue(inValue);
    // A zero scale would make every value infinite.
    if (!signedValue || inDescriptor.mRpnScaleFactor == 0.0f)
        return std::nullopt;
    return MappingTools::MappedToNormalized(inDescriptor.mMapping, *signedValue / inDescriptor.mRpnScaleFactor);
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
    const std::optional<float> value = RpnToNormalised(format, inMessage.mValue, *descriptor);
    if (!value)
        return false;
    VLOG("midi", CLog::kNotice, "midi ", inMessage.mNrpn ? "NRPN " : "RPN ", inMessage.mNumber, " val ",
         inMessage.mValue);
    outId = id;
    outValue = ParamValue(*value);
    return true;
}

} // namespace Velmora::WrapperLib
