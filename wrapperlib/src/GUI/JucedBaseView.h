#pragma once

#include "GUI/IGuiParamEditListener.h"

#include "jucevelmoralib/src/core/Standalone/StandaloneHostNotifier.h"
#include "jucevelmoralib/src/declarative/RootViews.h"

#include <public.sdk/source/vst/vsteditcontroller.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <string>

namespace Steinberg::Linux {
class IRunLoop;
}

namespace Velmora::WrapperLib {

class BaseController;
class ComputerKeyboard;
class JucedViewComp;

// The plug-in's editor as the host sees it (the view createView returns) and, at the same time, the
// editor's root component, whose single main child is the slot view built from the GUI description.
// On Linux the host hands an X11 window ("X11EmbedWindowID") that the root component is embedded
// into, and a run loop through its frame that drives the plug-in's JUCE while the editor is open.
// The frame always takes the slot view's size: the host never resizes the editor. Message thread.
class JucedBaseView : public Steinberg::Vst::EditorView,
                      public DeclarativeUI::BaseView,
                      public JuceVelmoraLib::StandaloneHostNotifier,
                      public IGuiParamEditListener,
                      private juce::Timer
{
public:
    static constexpr int kTimerMs = 100;
    // The longest quoted undo description shown, quote included.
    static constexpr size_t kMessageLimit = 150;

    JucedBaseView(BaseController* inController, Steinberg::ViewRect* inRect, DeclarativeUI::UIBuilder* inBuilder,
                  JucedViewComp* inViewComp, bool inGuiLoaded);
    ~JucedBaseView() override;

    //--- FUnknown: the last release destroys components, which needs the message thread's lock.
    Steinberg::uint32 PLUGIN_API release() override;

    //--- IPlugView
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString inType) override;
    Steinberg::tresult PLUGIN_API attached(void* inParent, Steinberg::FIDString inType) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* outSize) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* inSize) override;
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* inFrame) override;
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* ioRect) override;

    //--- IGuiParamEditListener: nothing to do in the editor itself.
    void OnGuiParamEditStarted(ParamId, uint64_t) override {}
    void OnGuiParamEditEnded(ParamId, uint64_t) override {}
    void OnGuiParamValueChanged(ParamId, uint64_t) override {}

    //--- StandaloneHostNotifier
    void SetListener(JuceVelmoraLib::IStandaloneHostReceiver* inReceiver) override;

    //--- The root view
    int Rebuild() override;
    void LayoutChildren() override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    bool keyStateChanged(bool inIsKeyDown) override;
    void focusLost(FocusChangeType inCause) override;
    void focusOfChildComponentChanged(FocusChangeType inCause) override;
    // What can change the window's visibility or key state wakes the poll.
    void focusGained(FocusChangeType inCause) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void minimisationStateChanged(bool inMinimised) override;

    // Sets the frame to the slot view's size; only while the slot view pushes its size, or forced.
    void ResizeHostToContent(bool inForce);
    void OpenAboutBox();
    bool IsEditorVisible() const noexcept { return mEditorVisible.load(); }
    bool IsWindowKey() const noexcept { return mWindowIsKey.load(); }
    void SetSizeFollowsContent(bool inOn) noexcept { mSizeFollowsContent = inOn; }
    bool IsSizeFollowingContent() const noexcept { return mSizeFollowsContent; }
    BaseController* GetBaseController() const noexcept { return mController; }
    JucedViewComp* GetJucedViewComp() const;
    void* GetNativeParent() const noexcept { return mNativeParent; }
    // Whether the host's run loop drives JUCE for this editor.
    bool HasHostRunLoop() const noexcept { return mRunLoop != nullptr; }
    // The last message shown in the builder's message component.
    const std::string& GetLastMessage() const noexcept { return mLastMessage; }
    // The polled visibility and key state (the view's timer calls it).
    void PollWindowState();
    // The poll runs one 100 ms tick after the view is made and after each event that can change
    // what it reads; at rest it sleeps.
    bool IsPollingWindowState() const noexcept { return isTimerRunning(); }

protected:
    // Shows a text in the builder's message component for a while.
    virtual void ShowMessage(const std::string& inText, int inMilliseconds);
    // The computer keyboard's turn in the key handling; true when it used the key.
    virtual bool HandleComputerKeyboard(const juce::KeyPress& inKey);
    // Releases the computer keyboard's held notes: all of them, or those whose key is up.
    virtual void ReleaseComputerKeyboardNotes(bool inAll);
    // Whether the computer keyboard plays notes here (stand-alone instrument, no modifier held).
    bool IsComputerKeyboardActive(const juce::KeyPress& inKey) const;
    // Alt+L: the logger takes the desktop's "sdk.log.conf" (its defaults without one) and writes to
    // the product's "_Log.txt" for the rest of the session.
    void ActivateSessionLogs();

private:
    void timerCallback() override;
    void WakeWindowPoll();
    bool HandleUndoRedoKey(const juce::KeyPress& inKey, bool inRedo);
    void AttachRunLoop();
    void DetachRunLoop();

    BaseController* mController;
    void* mNativeParent = nullptr;
    std::string mPlatformType;
    bool mSizeFollowsContent = false;
    std::atomic<bool> mEditorVisible{true};
    std::atomic<bool> mWindowIsKey{true};
    bool mAudioSettingsEnabled = false;
    bool mStandalone = false;
    std::unique_ptr<ComputerKeyboard> mKeyboard;
    std::string mLastMessage;
    Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
};

} // namespace Velmora::WrapperLib
