#pragma once

#include "Params/ParamId.h"
#include "Params/ParamValue.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>

namespace Velmora::WrapperLib {

class BaseController;

// The controller's post box on the message thread: requests from other threads are posted here and
// run on the message thread; the timers of the controller's periodic work run here too.
//
// A posted message holds the listener weakly: once the controller (which owns the listener) is
// gone, it is dropped. Every message and timer body runs in one boundary that catches and logs,
// so nothing thrown reaches JUCE.
class BaseControllerMessageListener final : private juce::MultiTimer
{
public:
    enum MessageKind : int32_t
    {
        eParamManagerSetParamValue = 0,
        eControllerSetParamValue = 1,
        eApplyStateData = 2,
        eRefreshSlots = 3,
        eSampleRateUnsupported = 4,
        eLoadMonoStereoDefaultPreset = 5,
    };

    enum TimerId : int
    {
        kEngineUnloadTimer = 0,
        kHardwareSyncTimer = 1,
        kEditorFocusTimer = 2,
        kHardwareStartTimer = 3,
        // The long presses of the hardware's validate buttons and of its part button.
        kValidateLongPressTimer = 4,
        kPartButtonLongPressTimer = 5,
    };
    static constexpr int kEngineUnloadIntervalMs = 10;
    static constexpr int kHardwareSyncIntervalMs = 1000;
    static constexpr int kEditorFocusIntervalMs = 50;
    static constexpr int kHardwareStartIntervalMs = 1000;
    static constexpr int kLongPressIntervalMs = 1000;

    struct PostMessageToMessageQueue
    {
        int32_t mKind = 0;
        // The change source for kinds 0 and 1, the value argument otherwise.
        uint32_t mFirst = 0;
        // The identifier for kinds 0 and 1, the slot for kind 3, all ones otherwise.
        uint32_t mSecond = kNoParamId;
        ParamValue mValue;
        // Kind 2: the record to apply, a copy of its own; none applies the controller's state record.
        std::shared_ptr<const JuceVelmoraLib::PresetData> mState;
    };

    explicit BaseControllerMessageListener(BaseController& inController);
    // Stops the timers; messages still queued for this listener find it gone.
    ~BaseControllerMessageListener() override;
    BaseControllerMessageListener(const BaseControllerMessageListener&) = delete;
    BaseControllerMessageListener& operator=(const BaseControllerMessageListener&) = delete;

    // Runs the message later on the message thread; false (dropped) without a message manager.
    bool Post(PostMessageToMessageQueue inMessage);
    // Dispatches on the kind; unknown kinds are ignored. Message thread.
    void HandleMessage(PostMessageToMessageQueue& ioMessage) noexcept;

    // Each timer has its own id and interval; starting a running timer restarts it.
    void StartTimer(TimerId inTimer);
    void StopTimer(TimerId inTimer);
    bool IsTimerRunning(TimerId inTimer) const;
    static int IntervalOf(TimerId inTimer) noexcept;

private:
    void timerCallback(int inTimerId) override;

    BaseController& mController;
    std::shared_ptr<BaseControllerMessageListener*> mAlive;
};

} // namespace Velmora::WrapperLib
