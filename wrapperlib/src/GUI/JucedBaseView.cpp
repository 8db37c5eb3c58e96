#include "GUI/JucedBaseView.h"

#include "GUI/ComputerKeyboard.h"
#include "GUI/HostRunLoop.h"
#include "GUI/JucedViewComp.h"
#include "Params/InstrumentTable.h"
#include "VST3/BaseController.h"
#include "VST3/ControllerConstants.h"
#include "VST3/HostDetection.h"
#include "VST3/MessageThread.h"

#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/platform/HostInfo.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/status/MessageManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr int kModifierMask = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                              juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

int ModifiersOf(const juce::KeyPress& inKey)
{
    return inKey.getModifiers().getRawFlags() & kModifierMask;
}

int UpperKeyCode(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
}

// Linux has no Cmd key: Ctrl stands for it (JUCE's command modifier is Ctrl here).
bool IsCommandOnly(int inModifiers)
{
    return inModifiers == juce::ModifierKeys::commandModifier;
}

// 1 to 9 for a digit key of the main block or the keypad; 0 for any other key.
int DigitOfKey(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if (code >= '1' && code <= '9')
        return code - '0';
    const int pad[] = {juce::KeyPress::numberPad1, juce::KeyPress::numberPad2, juce::KeyPress::numberPad3,
                       juce::KeyPress::numberPad4, juce::KeyPress::numberPad5, juce::KeyPress::numberPad6,
                       juce::KeyPress::numberPad7, juce::KeyPress::numberPad8, juce::KeyPress::numberPad9};
    for (int i = 0; i < 9; ++i)
        if (code == pad[i])
            return i + 1;
    return 0;
}

bool IsCubaseFamily(uint32_t inHost)
{
    return inHost >= 22 && inHost <= 27;
}

bool IsReaperOrWavelab(uint32_t inHost)
{
    return inHost == 21 || (inHost >= 34 && inHost <= 36);
}

// The editor's OpenGL renderer is left out when the environment says so (software snapshots).
bool IsOpenGLDisabled()
{
    const char* value = std::getenv("VELMORA_EDITOR_OPENGL");
    return value != nullptr && std::strcmp(value, "0") == 0;
}

// The component becomes a child window of the host's window, shown in front without taking the
// keyboard focus; the answer is the window it went into.
void* AttachComponentToNativeView(juce::Component& ioComponent, void* inParent)
{
    ioComponent.addToDesktop(0, inParent);
    ioComponent.setVisible(true);
    ioComponent.toFront(false);
    return inParent;
}

} // namespace

JucedBaseView::JucedBaseView(BaseController* inController, ViewRect* inRect, DeclarativeUI::UIBuilder* inBuilder,
                             JucedViewComp* inViewComp, bool inGuiLoaded)
    : EditorView(inController, inRect), BaseView(inBuilder, inViewComp, inGuiLoaded), mController(inController)
{
    if (mController != nullptr)
    {
        mStandalone = mController->GetHostApplicationName() == kStandaloneHostName;
        mKeyboard = std::make_unique<ComputerKeyboard>(*mController);
    }
    setWantsKeyboardFocus(true);
    startTimer(kTimerMs);
}

JucedBaseView::~JucedBaseView()
{
    stopTimer();
    mKeyboard.reset();
    DetachRunLoop();
    if (isOnDesktop())
        removeFromDesktop();
}

uint32 PLUGIN_API JucedBaseView::release()
{
    const HostCallScope scope;
    return EditorView::release();
}

JucedViewComp* JucedBaseView::GetJucedViewComp() const
{
    return dynamic_cast<JucedViewComp*>(GetViewComp());
}

tresult PLUGIN_API JucedBaseView::isPlatformTypeSupported(FIDString inType)
{
    return inType != nullptr && std::strcmp(inType, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API JucedBaseView::attached(void* inParent, FIDString inType)
{
    return GuardHostCall("JucedBaseView::attached", static_cast<tresult>(kResultFalse),
                         [&]() -> tresult
                         {
                             if (inParent == nullptr)
                             {
                                 VLOG("gui", CLog::kError, "JucedBaseView::attached called with a null parent.");
                                 return kResultFalse;
                             }
                             if (isPlatformTypeSupported(inType) != kResultTrue)
                             {
                                 VLOG("gui", CLog::kError, "JucedBaseView::attached called with unsupported type ",
                                      inType != nullptr ? inType : "");
                                 return kResultFalse;
                             }
                             VLOG("gui", CLog::kNotice, "In : ", "JucedBaseView::attached");
                             if (isOnDesktop())
                                 removeFromDesktop();
                             mPlatformType = inType;
                             setOpaque(true);
                             setVisible(false);
                             // Before the window is made: a window driven by the host's run loop
                             // takes the idle rate for its own paint timer when it is made.
                             AttachRunLoop();
                             mNativeParent = AttachComponentToNativeView(*this, inParent);
                             systemWindow = inParent;
                             attachedToParent();
                             setVisible(true);
                             if (JucedViewComp* slot = GetJucedViewComp())
                             {
                                 if (!IsOpenGLDisabled())
                                     slot->AttachRenderContext();
                                 UpdateForDisplayScale();
                                 slot->setVisible(true);
                                 rect = ViewRect(0, 0, getWidth(), getHeight());
                                 slot->SetFitHeightPending(true);
                             }
                             repaint();
                             VLOG("gui", CLog::kNotice, "Out : ", "JucedBaseView::attached");
                             if (mStandalone)
                                 ResizeHostToContent(true);
                             return kResultOk;
                         });
}

tresult PLUGIN_API JucedBaseView::removed()
{
    return GuardHostCall("JucedBaseView::removed", static_cast<tresult>(kResultOk),
                         [&]() -> tresult
                         {
                             // A menu still open (a combo box's, a knob's) would outlive the
                             // editor's components and the look-and-feel it draws with.
                             juce::PopupMenu::dismissAllActiveMenus();
                             if (JucedViewComp* slot = GetJucedViewComp())
                             {
                                 slot->ReleaseOpenGLContext();
                                 slot->setVisible(false);
                             }
                             if (isOnDesktop())
                                 removeFromDesktop();
                             setVisible(false);
                             // Leaving the desktop tells the component nothing.
                             WakeWindowPoll();
                             mNativeParent = nullptr;
                             systemWindow = nullptr;
                             removedFromParent();
                             // Last: the plug-in's thread may take the messages back here.
                             DetachRunLoop();
                             return kResultOk;
                         });
}

void JucedBaseView::AttachRunLoop()
{
    if (mRunLoop == nullptr)
        mRunLoop = HostRunLoop::Attach(plugFrame);
}

void JucedBaseView::DetachRunLoop()
{
    if (mRunLoop == nullptr)
        return;
    Steinberg::Linux::IRunLoop* loop = mRunLoop;
    mRunLoop = nullptr;
    HostRunLoop::Detach(loop);
}

tresult PLUGIN_API JucedBaseView::getSize(ViewRect* outSize)
{
    const JucedViewComp* slot = GetJucedViewComp();
    if (outSize == nullptr || slot == nullptr)
        return kResultFalse;
    *outSize = ViewRect(0, 0, slot->getWidth(), slot->getHeight());
    return kResultOk;
}

tresult PLUGIN_API JucedBaseView::onSize(ViewRect* inSize)
{
    return GuardHostCall("JucedBaseView::onSize", static_cast<tresult>(kResultOk),
                         [&]() -> tresult
                         {
                             if (inSize != nullptr)
                             {
                                 // A larger rectangle is a host's fault (InputLimits).
                                 const int32 width = std::clamp(inSize->getWidth(), int32{0}, InputLimits::kEditorSide);
                                 const int32 height =
                                     std::clamp(inSize->getHeight(), int32{0}, InputLimits::kEditorSide);
                                 rect = ViewRect(inSize->left, inSize->top, inSize->left + width, inSize->top + height);
                                 setBounds(getX(), getY(), width, height);
                             }
                             return kResultOk;
                         });
}

tresult PLUGIN_API JucedBaseView::setFrame(IPlugFrame* inFrame)
{
    return GuardHostCall("JucedBaseView::setFrame", static_cast<tresult>(kResultOk),
                         [&]() -> tresult
                         {
                             if (inFrame == nullptr)
                                 DetachRunLoop();
                             plugFrame = inFrame;
                             if (JucedViewComp* slot = GetJucedViewComp())
                             {
                                 setBounds(getX(), getY(), slot->getWidth(), slot->getHeight());
                                 slot->LayoutChildren();
                             }
                             if (inFrame != nullptr && mNativeParent != nullptr)
                                 AttachRunLoop();
                             return kResultOk;
                         });
}

tresult PLUGIN_API JucedBaseView::checkSizeConstraint(ViewRect* ioRect)
{
    const JucedViewComp* slot = GetJucedViewComp();
    if (ioRect == nullptr || slot == nullptr)
        return kResultFalse;
    ioRect->right = ioRect->left + slot->getWidth();
    ioRect->bottom = ioRect->top + slot->getHeight();
    return kResultOk;
}

void JucedBaseView::SetListener(JuceVelmoraLib::IStandaloneHostReceiver* inReceiver)
{
    StandaloneHostNotifier::SetListener(inReceiver);
    if (JucedViewComp* slot = GetJucedViewComp())
    {
        // A host that lets go of the editor leaves no one to open the audio settings.
        mAudioSettingsEnabled = inReceiver != nullptr;
        slot->EmitAudioSettingsEnabled(mAudioSettingsEnabled ? 1 : 0);
    }
}

void JucedBaseView::OpenAboutBox()
{
    if (GetBuilder() != nullptr)
        GetBuilder()->OpenAboutBox();
}

void JucedBaseView::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mSizeFollowsContent)
        ResizeHostToContent(false);
    else if (JucedViewComp* slot = GetJucedViewComp())
        slot->setBounds(0, 0, getWidth(), getHeight());
}

void JucedBaseView::ResizeHostToContent(bool inForce)
{
    JucedViewComp* slot = GetJucedViewComp();
    if ((!inForce && !mSizeFollowsContent) || slot == nullptr)
        return;
    const juce::Rectangle<int> area = getLocalArea(slot, slot->getLocalBounds());
    const int width = area.getWidth();
    const int height = area.getHeight();
    if (plugFrame == nullptr)
        return;
    const int oldHeight = rect.getHeight();
    ViewRect wanted(0, 0, width, height);
    const uint32_t host = GetHostName();
    const std::string& hostName = mController != nullptr ? mController->GetHostApplicationName() : std::string();
    if (plugFrame->resizeView(this, &wanted) == kResultFalse && IsCubaseFamily(host) &&
        hostName == kVst2WrapperHostName)
        onSize(&wanted);
    if (IsReaperOrWavelab(host))
    {
        if (hostName == kVst3AuWrapperHostName)
            slot->SetRepaintOnUpdate(true);
        setBounds(0, 0, width, height);
    }
    else if (host == kHostBitwig && GetHostFullPath().find("Application Support") != std::string::npos)
        setBounds(0, oldHeight - height, width, height);
}

void JucedBaseView::timerCallback()
{
    GuardBoundary("JucedBaseView::timerCallback", 0,
                  [this]
                  {
                      // On Linux what the poll reads (showing, keyboard focus) changes only
                      // through the component events that wake it: one tick per wake-up.
                      stopTimer();
                      PollWindowState();
                      return 0;
                  });
}

void JucedBaseView::WakeWindowPoll()
{
    if (!isTimerRunning())
        startTimer(kTimerMs);
}

void JucedBaseView::focusGained(FocusChangeType inCause)
{
    WakeWindowPoll();
    BaseView::focusGained(inCause);
}

void JucedBaseView::visibilityChanged()
{
    WakeWindowPoll();
    BaseView::visibilityChanged();
}

void JucedBaseView::parentHierarchyChanged()
{
    WakeWindowPoll();
    BaseView::parentHierarchyChanged();
}

void JucedBaseView::minimisationStateChanged(bool inMinimised)
{
    WakeWindowPoll();
    BaseView::minimisationStateChanged(inMinimised);
}

void JucedBaseView::PollWindowState()
{
    const bool visible = isShowing();
    // A view the editor has left for a newer one says nothing about the editor on screen.
    if (mEditorVisible.exchange(visible) != visible && mController != nullptr &&
        mController->GetPlugView() == static_cast<Steinberg::Vst::EditorView*>(this))
        mController->SetGuiVisible(visible);
    const bool key = hasKeyboardFocus(true);
    if (mWindowIsKey.exchange(key) == key)
        return;
    SetWindowKey(key);
    // A tooltip must not stay over another program's window.
    if (!key && GetBuilder() != nullptr)
        GetBuilder()->HideTooltips();
}

bool JucedBaseView::IsComputerKeyboardActive(const juce::KeyPress& inKey) const
{
    return mKeyboard != nullptr && mKeyboard->IsActive(inKey.getModifiers());
}

bool JucedBaseView::HandleComputerKeyboard(const juce::KeyPress& inKey)
{
    return mKeyboard != nullptr && mKeyboard->HandleKeyPressed(inKey);
}

void JucedBaseView::ReleaseComputerKeyboardNotes(bool inAll)
{
    // The keyboard checks its own flags; a held modifier must not keep a note on.
    if (mKeyboard == nullptr)
        return;
    if (inAll)
        mKeyboard->ReleaseAllNotes();
    else
        mKeyboard->ReleaseKeysNoLongerDown();
}

void JucedBaseView::ShowMessage(const std::string& inText, int inMilliseconds)
{
    mLastMessage = inText;
    if (GetBuilder() == nullptr)
        return;
    DeclarativeUI::SmartComponent* messages = GetBuilder()->GetMessageManager();
    if (auto* timed = dynamic_cast<JuceVelmoraLib::MessageManager*>(messages))
        timed->ShowTimedMessage(inText, inMilliseconds);
    else if (messages != nullptr)
        messages->SetText(inText);
}

bool JucedBaseView::HandleUndoRedoKey(const juce::KeyPress& /*inKey*/, bool inRedo)
{
    if (mController == nullptr || mController->GetHostApplicationName() != kStandaloneHostName)
        return false;
    JuceVelmoraLib::IUndoSystem& undo = mController->GetUndoSystem();
    if (inRedo ? !undo.CanRedo() : !undo.CanUndo())
        return false;
    const uint32_t step = inRedo ? undo.GetCurrentIndex() + 1 : undo.GetCurrentIndex();
    std::string quoted = "\"" + undo.GetTransactionName(step);
    if (quoted.size() > kMessageLimit)
        quoted = quoted.substr(0, kMessageLimit - 3) + "...";
    ShowMessage(quoted + "\" " + (inRedo ? "Redone !" : "Undone !"), 2000);
    if (inRedo)
        undo.Redo();
    else
        undo.Undo();
    return true;
}

void JucedBaseView::ActivateSessionLogs()
{
    std::string desktop;
    GetSystemFolder(3, desktop);
    std::string config = desktop + "/sdk.log.conf";
    std::error_code error;
    if (!std::filesystem::is_regular_file(config, error))
        config.clear();
    const std::string file = GetInstrumentNameFromKey(kProductInstrumentKey, true) + "_Log.txt";
    CLog::GetInstance().Configure(config, file);
    VLOG("gui", CLog::kNotice, "Activate Logs for this session");
    ShowMessage("Logs activated on this session.", 2000);
}

bool JucedBaseView::keyPressed(const juce::KeyPress& inKey)
{
    return GuardBoundary(
        "JucedBaseView::keyPressed", false,
        [&]() -> bool
        {
            const int modifiers = ModifiersOf(inKey);
            const int code = UpperKeyCode(inKey);
            const bool command = (modifiers & juce::ModifierKeys::commandModifier) != 0;
            const bool alt = (modifiers & juce::ModifierKeys::altModifier) != 0;
            const bool shift = (modifiers & juce::ModifierKeys::shiftModifier) != 0;
            DeclarativeUI::UIBuilder* builder = GetBuilder();
            // The preset browser opens with the caret in its search field; consumed either way.
            if (code == 'F' && IsCommandOnly(modifiers))
            {
                JuceVelmoraLib::PresetBrowserController* browser =
                    mController != nullptr && mController->GetPresetManager() != nullptr
                        ? mController->GetPresetManager()->FindPresetBrowserController()
                        : nullptr;
                if (JuceVelmoraLib::IPresetBrowserView* browserView =
                        browser != nullptr ? browser->GetBrowserView() : nullptr)
                {
                    browserView->OpenLibraryPage();
                    browserView->StartSearchEditing();
                }
                return true;
            }
            const auto instrumentBrowser = [this]() -> JuceVelmoraLib::PresetBrowserController*
            {
                if (mController == nullptr || mController->IsEffectProduct() ||
                    mController->GetPresetManager() == nullptr)
                    return nullptr;
                return mController->GetPresetManager()->GetPresetBrowserController();
            };
            if (code == 'L' && alt && command)
            {
                // The liked presets, whatever the search held.
                if (JuceVelmoraLib::PresetBrowserController* browser = instrumentBrowser())
                {
                    browser->SetBrowsingMode(JuceVelmoraLib::PresetBrowserController::kBrowseLiked, false);
                    browser->SetSearchText({});
                    browser->filterPresetList(true, true);
                }
                return true;
            }
            if (const int digit = DigitOfKey(inKey); digit != 0 && alt && command)
            {
                // The tag list's entry of that number.
                if (JuceVelmoraLib::PresetBrowserController* browser = instrumentBrowser())
                {
                    browser->SetBrowsingMode(JuceVelmoraLib::PresetBrowserController::kBrowseTag, false);
                    if (JuceVelmoraLib::IPresetBrowserView* browserView = browser->GetBrowserView())
                        browserView->SelectTagsListEntry(digit - 1);
                    browser->filterPresetList(true, true);
                }
                return true;
            }
            if (code == 'L' && alt)
            {
                ActivateSessionLogs();
                return true;
            }
            // Shift+Ctrl+D (Shift+Command+D) also opens the widget editor.
            if (code == 'D' && shift)
            {
                if (!DeclarativeUI::UIBuilder::IsModeEnabled("debug") || builder == nullptr)
                    return false;
                builder->ToggleDebugWindow(command);
                grabKeyboardFocus();
                return true;
            }
            if (code == 'S' && alt && command)
            {
                // Shift asks for "save as".
                if (mController != nullptr && mController->GetPresetManager() != nullptr)
                    mController->GetPresetManager()->GetPresetBrowserController()->SaveFromKeyboard(shift);
                return true;
            }
            if (code == 'R' && shift)
            {
                if (!DeclarativeUI::UIBuilder::IsModeEnabled("debug"))
                    return false;
                ScheduleRebuild();
                return true;
            }
            const juce::juce_wchar text = inKey.getTextCharacter();
            if (inKey.getKeyCode() == juce::KeyPress::escapeKey && modifiers == 0 && (text == 27 || text == 0))
            {
                if (builder != nullptr)
                    builder->CloseStoreOverlays();
                if (JucedViewComp* slot = GetJucedViewComp())
                    slot->EmitKeyPressedEscape();
                return true;
            }
            if (command)
            {
                if (code == 'Z' && !shift && HandleUndoRedoKey(inKey, false))
                    return true;
                if ((code == 'Y' || (code == 'Z' && shift)) && HandleUndoRedoKey(inKey, true))
                    return true;
            }
            if (IsComputerKeyboardActive(inKey) && HandleComputerKeyboard(inKey))
                return true;
            const bool plus = inKey.getKeyCode() == '+' || inKey.getKeyCode() == '=';
            const bool padPlus = inKey.getKeyCode() == juce::KeyPress::numberPadAdd;
            const bool commandShift =
                modifiers == (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
            if (builder != nullptr && (((plus || padPlus) && IsCommandOnly(modifiers)) || (plus && commandShift)))
            {
                builder->SelectNextResolution();
                return true;
            }
            const bool minus = inKey.getKeyCode() == '-' || inKey.getKeyCode() == juce::KeyPress::numberPadSubtract;
            if (builder != nullptr && minus && IsCommandOnly(modifiers))
            {
                builder->SelectPreviousResolution();
                return true;
            }
            return false;
        });
}

bool JucedBaseView::keyStateChanged(bool inIsKeyDown)
{
    if (!inIsKeyDown)
        ReleaseComputerKeyboardNotes(false);
    return BaseView::keyStateChanged(inIsKeyDown);
}

void JucedBaseView::focusLost(FocusChangeType inCause)
{
    WakeWindowPoll();
    ReleaseComputerKeyboardNotes(true);
    BaseView::focusLost(inCause);
}

void JucedBaseView::focusOfChildComponentChanged(FocusChangeType inCause)
{
    WakeWindowPoll();
    ReleaseComputerKeyboardNotes(true);
    BaseView::focusOfChildComponentChanged(inCause);
}

int JucedBaseView::Rebuild()
{
    return GuardBoundary("JucedBaseView::Rebuild", 0,
                         [this]() -> int
                         {
                             // A view the editor has left for a newer one must not take it back.
                             if (mController == nullptr || mController->GetPresetManager() == nullptr ||
                                 mController->GetPlugView() != static_cast<Steinberg::Vst::EditorView*>(this))
                                 return 0;
                             struct RebuildMark
                             {
                                 BaseController& mController;
                                 const bool mMarked = mController.BeginEditorRebuild();
                                 ~RebuildMark()
                                 {
                                     if (mMarked)
                                         mController.EndEditorRebuild();
                                 }
                             } mark{*mController};
                             SetViewComp(nullptr);
                             const bool loaded = mController->LoadGUIDescription(false);
                             mController->RefreshHardwareDisplay();
                             JucedViewComp* slot = mController->GetViewComp();
                             SetViewComp(slot);
                             if (slot != nullptr)
                             {
                                 ResizeHostToContent(true);
                                 if (!IsOpenGLDisabled() && mNativeParent != nullptr)
                                     slot->AttachRenderContext();
                                 slot->EmitAudioSettingsEnabled(mAudioSettingsEnabled ? 1 : 0);
                             }
                             return loaded ? 1 : 0;
                         });
}

} // namespace Velmora::WrapperLib
