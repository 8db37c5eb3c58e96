#include "VST3/MidiLearnState.h"

#include "Params/ParamId.h"
#include "Params/ParamValue.h"

#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

namespace {

constexpr int kNoController = -1;
constexpr int32_t kTakeoverModeOne = 1;

} // namespace

JuceVelmoraLib::MidiAssignmentNotice MidiLearnState::MakeNotice(uint32_t inParamId, int inCC, int inChannel,
                                                                bool inFallback,
                                                                const JuceVelmoraLib::MidiConfig& inConfig)
{
    JuceVelmoraLib::MidiAssignmentNotice notice;
    notice.mParamId = inParamId;
    notice.mFallback = inFallback ? 1 : 0;
    if (inCC != kNoController)
    {
        notice.mCC = inCC;
        notice.mChannel = inChannel;
        const JuceVelmoraLib::CCAssignment* entry = inConfig.FindCC(inCC, inChannel);
        notice.mParamId = entry != nullptr ? entry->mParamId : kNoParamId;
        if (entry != nullptr)
        {
            notice.mMin = static_cast<float>(entry->mMin) / 127.0f;
            notice.mMax = static_cast<float>(entry->mMax) / 127.0f;
            notice.mTakeoverModeOne = entry->mTakeover == kTakeoverModeOne ? 1 : 0;
        }
    }
    return notice;
}

uint32_t MidiLearnState::SelectedParamId(const ParamValue& inValue)
{
    if (inValue.GetSize() != sizeof(float))
    {
        VLOG("midi", CLog::kDebug,
             "MIDICCAssignmentParamChanged - current id selected has a size which is different of 4");
        return kNoParamId;
    }
    const float selected = inValue.GetFloat();
    if (!(selected >= 0.0f && selected < 4294967040.0f))
        return kNoParamId;
    return static_cast<uint32_t>(selected);
}

} // namespace Velmora::WrapperLib
