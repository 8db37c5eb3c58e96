#include "VST3/OutputPortNotice.h"

#include "Midi/OutputMidiManager.h"
#include "VST3/BaseController.h"
#include "VST3/ControllerConstants.h"
#include "VST3/IMessagePopup.h"
#include "VST3/MessageThread.h"

#include <string>

namespace Velmora::WrapperLib {

namespace {

constexpr int kRetryDelayMs = 200;
constexpr int kReleaseDelayMs = 50;
constexpr int32_t kNoticeKind = 4;
// Host kinds whose own MIDI handling makes the notice pointless.
constexpr int32_t kQuietHostKinds[] = {7, 11};

} // namespace

void OutputPortNotice::TryOpenMidiPort(const std::string& inPortName)
{
    OutputMidiManager* manager = mController.GetMidiOutputManager();
    // The port only opens on the message thread; elsewhere it was never tried, and the popup and
    // the editor's task queue are the message thread's: nothing is done.
    if (manager == nullptr || !IsOnMessageThread() || manager->OpenControllerPort(inPortName))
        return;
    const MidiControllerDesc& description = manager->FindController(manager->GetCurrentControllerName());
    if ((description.mFlags & MidiControllerDesc::kNoticeOnPortFailure) == 0)
        return;
    for (const int32_t quiet : kQuietHostKinds)
        if (mController.GetHostFamily() == quiet)
            return;
    if (mController.HasMainUIBuilder())
        ShowMidiPortNotice(inPortName);
    else
        mController.DeferEditorTask([inPortName](BaseController& ioController)
                                    { ioController.ShowMidiPortNotice(inPortName); });
}

void OutputPortNotice::ShowMidiPortNotice(const std::string& inPortName)
{
    IMessagePopup* popup = mController.HasMainUIBuilder() ? mController.FindMessagePopup() : nullptr;
    OutputMidiManager* manager = mController.GetMidiOutputManager();
    if (popup == nullptr || manager == nullptr)
        return;
    popup->SetPopupType(kNoticeKind);
    popup->SetTitleText("Information");
    // Without a sequencer there is no factory; the direct family's words then.
    const IMidiOutputPortFactory* factory = manager->GetPortFactory();
    std::string message;
    if (mController.GetHostApplicationName() == kStandaloneHostName)
        message = "Couldn't open port " + manager->GetCurrentOutputPortName() + ".";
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
        [alive = mController.GetAliveToken(), controller = &mController, inPortName]
        {
            if (alive.expired())
                return true;
            controller->CallLater(kRetryDelayMs, [inPortName](BaseController& ioController)
                                  { ioController.TryOpenMidiPort(inPortName); });
            return true;
        },
        true, true);
    popup->Show();
}

void OutputPortNotice::ReleaseMidiController()
{
    mController.CallLater(kReleaseDelayMs,
                          [](BaseController& ioController)
                          {
                              OutputMidiManager* manager = ioController.GetMidiOutputManager();
                              if (manager != nullptr && manager->GetControllerPort() != nullptr)
                                  manager->GetControllerPort()->UnlockPort();
                          });
}

} // namespace Velmora::WrapperLib
