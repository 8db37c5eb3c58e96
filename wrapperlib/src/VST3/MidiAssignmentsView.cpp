#include "VST3/MidiAssignmentsView.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"

namespace Velmora::WrapperLib {

namespace {

bool IsOnGrid(int32_t inController, int32_t inChannel) noexcept
{
    return inController >= 0 && inController < JuceVelmoraLib::MidiAssignmentConfig::kNbControllersPerChannel &&
           inChannel >= 0 && inChannel < JuceVelmoraLib::MidiAssignmentConfig::kNbChannels;
}

} // namespace

CCAssignment MidiAssignmentsView::FindAssignmentByCC(int32_t inController, int32_t inChannel) const noexcept
{
    const JuceVelmoraLib::CCAssignmentInfo info = mManager.FindAssignmentByCC(inController, inChannel, true);
    CCAssignment assignment;
    // A reserved control found in the layout hides the configuration but drives nothing.
    if (!info.mFound || info.mIgnore || info.mParamId == JuceVelmoraLib::kNoMidiParamId)
        return assignment;
    assignment.mTarget = info.mParamId;
    assignment.mEnabled = true;
    assignment.mMin = info.mMin;
    assignment.mMax = info.mMax;
    // "global" resolved here, so that the offline bounce's rule sees the mode it stands for.
    assignment.mTakeoverMode = mManager.ResolveTakeoverMode(info.mTakeover);
    assignment.mRelative = info.mRelative;
    return assignment;
}

bool MidiAssignmentsView::ComputeValueFromCC(int32_t inContext, int32_t inController, int32_t inChannel, int32_t inMode,
                                             float& ioValue, float inScaled) noexcept
{
    // Off the grid the core would assert, which may throw; the audio thread must not.
    if (!IsOnGrid(inController, inChannel))
        return false;
    return mManager.ComputeValueFromCC(inContext, inController, inChannel, inMode, ioValue, inScaled);
}

} // namespace Velmora::WrapperLib
