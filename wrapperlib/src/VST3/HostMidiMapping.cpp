#include "VST3/HostMidiMapping.h"

#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"

#include "basictools/mapping/MappingDisplay.h"
#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"

#include <pluginterfaces/vst/ivstmidicontrollers.h>

#include <algorithm>
#include <vector>

namespace Velmora::WrapperLib {

namespace {

constexpr int32_t kLastChannel = 15;
constexpr int32_t kLastHelperController = 129;
constexpr int32_t kSlideExpression = 74;
constexpr int32_t kAnyChannel = -1;
constexpr uint64_t kMacroMapped = 0x1;
constexpr uint16_t kMaxRpnValue = 16383;
constexpr float kRpnCentre = 8192.0f;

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

bool HostMidiMapping::Find(int32_t inBusIndex, int32_t inChannel, int32_t inController,
                           const ParameterDescriptors* inSet, bool inOwnControllersKept,
                           const JuceVelmoraLib::MidiConfigManager& inAssignments, uint32_t& outId) const
{
    const int32_t channel = inChannel;
    const int32_t controller = inController;
    // Negative numbers would land below the first helper.
    if (channel < 0 || channel > kLastChannel || controller < 0)
        return false;
    const bool mpe = mMpe.mEnabled.load(std::memory_order_relaxed);
    const int32_t selected = mSelectedChannel.load(std::memory_order_relaxed);
    if (!mpe && selected != 0 && channel != selected - 1)
        return false;

    const ParameterDescriptors* set = inSet;
    if (inBusIndex == 0 && set != nullptr)
    {
        if (mpe)
        {
            const int32_t global = mMpe.mGlobalChannel.load(std::memory_order_relaxed);
            const int32_t noteChannels = mMpe.mNoteChannels.load(std::memory_order_relaxed);
            const int32_t slide = mMpe.mSlideController.load(std::memory_order_relaxed);
            if (global == kLastChannel && channel < kLastChannel - noteChannels)
                return false;
            if (global == 0 && channel > noteChannels)
                return false;
            if (controller == Steinberg::Vst::kAfterTouch || controller == Steinberg::Vst::kPitchBend ||
                controller == slide)
            {
                const int32_t expression = controller == slide ? kSlideExpression : controller;
                const int32_t key = channel == global ? kAnyChannel : channel;
                if (const auto id = set->FindChannelControllerParam(key, expression))
                {
                    outId = *id;
                    return true;
                }
            }
        }
        if (const auto id = FindFixedBinding(*set, controller, channel))
        {
            outId = *id;
            return true;
        }
    }

    // Only a main load has helpers; without them no identifier lies in their range.
    const std::optional<uint32_t> first = set != nullptr ? set->GetFirstMidiCcHelperIndex() : std::nullopt;
    if (controller > kLastHelperController || !first)
        return false;
    const uint32_t helper =
        *first + static_cast<uint32_t>(channel * ParameterDescriptors::kMidiCcHelpersPerChannel + controller);

    // The MIDI core's look-up reads its published copy, safe on any thread.
    if (inOwnControllersKept)
    {
        const JuceVelmoraLib::CCAssignmentInfo assignment =
            inAssignments.FindAssignmentByCC(controller, channel, false);
        if (assignment.mFound && SlotOf(assignment.mParamId) == 0)
        {
            const ParamDescriptor* target = set->FindDescriptor(LocalIdOf(assignment.mParamId));
            if (target != nullptr && (target->mMacroMappingFlags & kMacroMapped) == 0 &&
                (target->mBehaviourFlags & BehaviourFlag::kSavedInPreset) != 0)
                return false;
        }
    }
    // A refused pair leaves the host's identifier alone.
    outId = helper;
    return true;
}

bool HostMidiMapping::IsHelper(const ParameterDescriptors* inSet, ParamId inId)
{
    const std::optional<uint32_t> first = inSet != nullptr ? inSet->GetFirstMidiCcHelperIndex() : std::nullopt;
    return first && !IsInternal(inId) && inId >= *first && inId - *first < ParameterDescriptors::kMidiCcHelperCount;
}

std::optional<float> HostMidiMapping::SignedRpnValue(uint16_t inValue) noexcept
{
    if (inValue > kMaxRpnValue)
        return std::nullopt;
    const float value = static_cast<float>(inValue) / kRpnCentre;
    return inValue >= 8192 ? value - 2.0f : value;
}

std::optional<float> HostMidiMapping::RpnToNormalised(int32_t inFormat, uint16_t inValue,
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

} // namespace Velmora::WrapperLib
