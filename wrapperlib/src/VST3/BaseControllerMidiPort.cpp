// The hardware controller's output port: the notice when it cannot be opened, its retry, and the
// delayed release.

#include "VST3/BaseController.h"

#include "VST3/ControllerConstants.h"
#include "VST3/IMessagePopup.h"
#include "Midi/OutputMidiManager.h"

#include <juce_events/juce_events.h>

#include <string>

namespace Velmora::WrapperLib {

namespace {

constexpr int kRetryDelayMs = 200;
constexpr int kReleaseDelayMs = 50;
constexpr int32_t kNoticeKind = 4;
// Host kinds whose own MIDI handling makes the notice pointless.
constexpr int32_t kQuietHostKinds[] = {7, 11};

// Runs the call later on the message thread, only while the controller lives.
void CallLaterWhileAlive(BaseController& ioController, int inDelayMs, std::function<void(BaseController&)> inCall)
{
    juce::Timer::callAfterDelay(inDelayMs,
                                [alive = ioController.GetAliveToken(), controller = &ioController,
                                 call = std::move(inCall)]
                                {
                                    if (const std::shared_ptr<void> held = alive.lock())
                                        call(*controller);
                                });
}

} // namespace

void BaseController::TryOpenMidiPort(const std::string& inPortName)
{
    if (mMidiOutputManager == nullptr || mMidiOutputManager->OpenPort(inPortName))
        return;
    const MidiControllerDesc& description =
        mMidiOutputManager->FindController(mMidiOutputManager->GetCurrentControllerName());
    if ((description.mFlags & MidiControllerDesc::kNoticeOnPortFailure) == 0)
        return;
    for (const int32_t quiet : kQuietHostKinds)
        if (mHostFamily == quiet)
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
    popup->SetButton(1, "Cancel", [] { return true; }, true, true);
    popup->SetButton(
        0, "Retry",
        // The popup may outlive the controller.
        [alive = GetAliveToken(), this, inPortName]
        {
            if (alive.expired())
                return true;
            CallLaterWhileAlive(*this, kRetryDelayMs,
                                [inPortName](BaseController& ioController) { ioController.TryOpenMidiPort(inPortName); });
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
