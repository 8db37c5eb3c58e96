#include "VST3/BaseControllerMessageListener.h"

#include "VST3/BaseController.h"
#include "VST3/MessageThread.h"

#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

BaseControllerMessageListener::BaseControllerMessageListener(BaseController& inController)
    : mController(inController), mAlive(std::make_shared<BaseControllerMessageListener*>(this))
{
}

BaseControllerMessageListener::~BaseControllerMessageListener()
{
    stopTimer(kEngineUnloadTimer);
    stopTimer(kHardwareSyncTimer);
    stopTimer(kEditorFocusTimer);
    stopTimer(kHardwareStartTimer);
}

bool BaseControllerMessageListener::Post(PostMessageToMessageQueue inMessage)
{
    // Shared so that the task stays copyable (a std::function) while the value is moved only once.
    auto message = std::make_shared<PostMessageToMessageQueue>(std::move(inMessage));
    std::weak_ptr<BaseControllerMessageListener*> alive = mAlive;
    return PostToMessageThread(
        [alive, message]
        {
            // The controller was destroyed after posting: the message has no receiver.
            if (const auto listener = alive.lock())
                (*listener)->HandleMessage(*message);
        });
}

void BaseControllerMessageListener::HandleMessage(PostMessageToMessageQueue& ioMessage) noexcept
{
    GuardBoundary("BaseControllerMessageListener::handleMessage", false,
                  [&]
                  {
                      switch (ioMessage.mKind)
                      {
                      case eParamManagerSetParamValue:
                          mController.SetParamValue(ioMessage.mFirst, ioMessage.mSecond, ioMessage.mValue);
                          break;
                      case eControllerSetParamValue:
                          mController.SetParamValueIfChanged(ioMessage.mFirst, ioMessage.mSecond, ioMessage.mValue);
                          break;
                      case eRefreshSlots:
                          mController.RefreshPendingSlots(ioMessage.mSecond, static_cast<int32_t>(ioMessage.mFirst));
                          break;
                      case eApplyStateData:
                      {
                          JuceVelmoraLib::PresetData record =
                              ioMessage.mState ? *ioMessage.mState : mController.GetStateData();
                          mController.ApplyStateRecord(record);
                          break;
                      }
                      case eSampleRateUnsupported:
                      case eLoadMonoStereoDefaultPreset:
                          mController.HandleControllerEvent(ioMessage.mKind, ioMessage.mFirst,
                                                            ioMessage.mValue.TryGetFloat().value_or(0.0f));
                          break;
                      default:
                          VLOG("message", CLog::kDebug, "Ignored controller message of kind ", ioMessage.mKind);
                          break;
                      }
                      return true;
                  });
}

int BaseControllerMessageListener::IntervalOf(TimerId inTimer) noexcept
{
    switch (inTimer)
    {
    case kEngineUnloadTimer:
        return kEngineUnloadIntervalMs;
    case kHardwareSyncTimer:
        return kHardwareSyncIntervalMs;
    case kEditorFocusTimer:
        return kEditorFocusIntervalMs;
    case kHardwareStartTimer:
        return kHardwareStartIntervalMs;
    case kValidateLongPressTimer:
    case kPartButtonLongPressTimer:
        return kLongPressIntervalMs;
    }
    return kHardwareSyncIntervalMs;
}

void BaseControllerMessageListener::StartTimer(TimerId inTimer)
{
    startTimer(inTimer, IntervalOf(inTimer));
}

void BaseControllerMessageListener::StopTimer(TimerId inTimer)
{
    stopTimer(inTimer);
}

bool BaseControllerMessageListener::IsTimerRunning(TimerId inTimer) const
{
    return isTimerRunning(inTimer);
}

void BaseControllerMessageListener::timerCallback(int inTimerId)
{
    GuardBoundary("BaseControllerMessageListener::timerCallback", false,
                  [&]
                  {
                      mController.OnControllerTimer(inTimerId);
                      return true;
                  });
}

} // namespace Velmora::WrapperLib
