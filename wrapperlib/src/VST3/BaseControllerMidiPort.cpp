// The hardware controller's output port: the notice when it cannot be opened, its retry, and the
// delayed release.

#include "VST3/BaseController.h"

#include "Midi/OutputMidiManager.h"
#include "VST3/ControllerConstants.h"
#include "VST3/IMessagePopup.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace Velmora::WrapperLib {

namespace {

constexpr int kRetryDelayMs = 200;
constexpr int kReleaseDelayMs = 50;
constexpr int32_t kNoticeKind = 4;
// Host kinds whose own MIDI handling makes the notice pointless.
constexpr int32_t kQuietHostKinds[] = {7, 11};

using Clock = std::chrono::steady_clock;

// Runs the call on the message thread once the deadline has passed, only while the controller lives.
// The toolkit's timers count a new timer's delay from their own last wake-up, so they may fire up to
// a tenth of a second early: a call that comes early waits again for the rest.
void CallAtWhileAlive(std::weak_ptr<void> inAlive, BaseController* inController, Clock::time_point inDeadline,
                      std::function<void(BaseController&)> inCall)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(inDeadline - Clock::now()).count();
    juce::Timer::callAfterDelay(static_cast<int>(std::max<decltype(left)>(left, 1)),
                                [alive = std::move(inAlive), inController, inDeadline, call = std::move(inCall)]
                                {
                                    const std::shared_ptr<void> held = alive.lock();
                                    if (held == nullptr)
                                        return;
                                    if (Clock::now() < inDeadline)
                                        CallAtWhileAlive(alive, inController, inDeadline, call);
                                    else
                                        call(*inController);
                                });
}

void CallLaterWhileAlive(BaseController& ioController, int inDelayMs, std::function<void(BaseController&)> inCall)
{
    CallAtWhileAlive(ioController.GetAliveToken(), &ioController, Clock::now() + std::chrono::milliseconds(inDelayMs),
                     std::move(inCall));
}

} // namespace

void BaseController::CallLater(int inDelayMs, std::function<void(BaseController&)> inCall)
{
    CallLaterWhileAlive(*this, inDelayMs, std::move(inCall));
}

void BaseController::TryOpenMidiPort(const std::string& inPortName)
{
    if (mMidiOutputManager == nullptr || mMidiOutputManager->OpenPort(inPortName))
        return;
    const MidiControllerDesc& description =
        mMidiOutputManager->FindController(mMidiOutputManager->GetCurrentControllerName());
    if ((description.mFlags & MidiControllerDesc::kNoticeOnPortFailure) == 0)
        return;
    for (const int32_t quiet : kQuietHostKinds)
        if (mValuePath.GetHostFamily() == quiet)
            return;
    if (HasMainUIBuilder())
        ShowMidiPortNotice(inPortName);
    else
        DeferEditorTask([inPortName](BaseController& ioController) { ioController.ShowMidiPortNotice(inPortName); });
}

void BaseController::ShowMidiPortNotice(const std::string& inPortName)
{
    IMessagePopup* popup = HasMainUIBuilder() ? FindMessagePopup() : nullptr;
    if (popup == nullptr || mMidiOutputManager == nullptr)
        return;
    popup->SetPopupType(kNoticeKind);
    popup->SetTitleText("Information");
    // Without a sequencer there is no factory; the direct family's words then.
    const IMidiOutputPortFactory* factory = mMidiOutputManager->GetPortFactory();
    std::string message;
    if (mHostName == kStandaloneHostName)
        message = "Couldn't open port " + mMidiOutputManager->GetCurrentOutputPortName() + ".";
    else if (factory != nullptr)
        message = factory->GetOpenFailureMessage(inPortName);
    else
        message = "Couldn't open port " + inPortName + ".";
    if (popup->SetTextComponent(message, !message.empty()))
        popup->SetMessage(message);
    popup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    popup->SetButton(
        0, "Retry",
        // The popup may outlive the controller.
        [alive = GetAliveToken(), this, inPortName]
        {
            if (alive.expired())
                return true;
            CallLaterWhileAlive(*this, kRetryDelayMs,
                                [inPortName](BaseController& ioController)
                                { ioController.TryOpenMidiPort(inPortName); });
            return true;
        },
        true, true);
    popup->Show();
}

void BaseController::ReleaseMidiController()
{
    CallLaterWhileAlive(*this, kReleaseDelayMs,
                        [](BaseController& ioController)
                        {
                            OutputMidiManager* manager = ioController.GetMidiOutputManager();
                            if (manager != nullptr && manager->GetControllerPort() != nullptr)
                                manager->GetControllerPort()->UnlockPort();
                        });
}

} // namespace Velmora::WrapperLib
