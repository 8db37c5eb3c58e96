#pragma once

// The two components at the top of every editor built from a GUI description: the base view that the
// editor puts into the host's window, and the view component of one slot, the root of the built tree.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace juce {
class OpenGLContext;
}

namespace Velmora::JuceVelmoraLib {
class IPresetManager;
}

namespace Velmora::DeclarativeUI {

class UIBuilder;
class BaseView;

// One OpenGL frame's timing, handed to whoever watches the editor's performance.
struct OpenGLStatisticsRecord
{
    double mFrameMs = 0.0;    // the frame's drawing time
    double mIntervalMs = 0.0; // since the previous frame
};

class IOpenGLStatisticsSink
{
public:
    virtual ~IOpenGLStatisticsSink() = default;
    // Render thread: must not block.
    virtual bool PushOpenGLStatistics(const OpenGLStatisticsRecord& inRecord) noexcept = 0;
};

// Called for every frame while set; the context then repaints continuously. Render thread.
class IFrameCallback
{
public:
    virtual ~IFrameCallback() = default;
    virtual void OnFrame() = 0;
};

// The root of one slot's component tree ("View Component"). Emits "GuiWillRebuild" before a rebuild;
// its slot "SetOpenGLRendering" stops frames with any value but 0. Shows the GUI loading error when
// linked to its base view.
class ViewComp : public SmartComponent, public juce::DragAndDropContainer
{
public:
    // Opens a web address; true when it was handed to the desktop.
    using UrlOpener = std::function<bool(const std::string&)>;

    explicit ViewComp(const std::string& inName);
    ~ViewComp() override;

    void SetBaseView(BaseView* inBaseView);
    BaseView* GetBaseView() const noexcept { return mBaseView.getComponent(); }
    void EmitGuiWillRebuild() { mGuiWillRebuild(); }

    // Read by the render thread as well.
    bool IsRenderingEnabled() const noexcept { return mRenderingEnabled.load(std::memory_order_acquire); }
    bool IsResizing() const noexcept { return mResizing; }
    void SetResizing(bool inResizing) noexcept { mResizing = inResizing; }
    void SetRepaintHighlight(bool inOn) noexcept { mRepaintHighlight = inOn; }
    bool IsRepaintHighlight() const noexcept { return mRepaintHighlight; }

    // The reinstall action of the loading error: the product's "ResourcesUrl", when it is a web
    // address, through the opener. True in every case, as the popup's buttons expect.
    bool Reinstall();
    // The same for any holder of the product's information.
    static bool OpenResourcesUrl(JuceVelmoraLib::IPresetManager& ioManager, const UrlOpener& inOpener);
    void SetUrlOpener(UrlOpener inOpener) { mUrlOpener = std::move(inOpener); }
    // Runs xdg-open with the address as its only argument.
    static bool OpenWithDesktop(const std::string& inUrl);

    void resized() override;
    void paintOverChildren(juce::Graphics& ioGraphics) override;
    void UpdateForDisplayScale() override;
    // The height is held to the distance to the display edge; the base view follows.
    void SetSizeKeepingPosition(int inWidth, int inHeight) override;
    // 22 pixels less than a component's, room for the host window's title bar.
    int GetDistanceToDisplayEdge() const override;
    int GetRequestedHeight() const noexcept { return mRequestedHeight; }

    // ---- OpenGL: a context attached to the base view, with this view as its renderer ----
    // Creates the context (replacing the previous one) and attaches it; nothing without a base view.
    virtual void AttachRenderContext();
    // 8-bit colour and alpha, 16-bit depth, 1-bit stencil; 4 samples when multisampling is on.
    void ApplyPixelFormat();
    void SetMultisampling(bool inOn) noexcept { mMultisampling = inOn; }
    bool IsMultisampling() const noexcept { return mMultisampling; }
    // 0 is taken as 100000 frames per second.
    void SetMaximumFrameRate(int inFramesPerSecond);
    int GetMaximumFrameRate() const noexcept { return mMaximumFrameRate; }
    // 1000 / rate in milliseconds; the frame callback is not run more often.
    int GetFrameIntervalMs() const noexcept;
    // The frame limit: display refreshes between two buffer swaps (at least 1, every refresh); the
    // renderer applies it before its next frame.
    void SetFrameLimit(int inRefreshes) noexcept { mFrameLimit.store(std::max(inRefreshes, 1)); }
    int GetFrameLimit() const noexcept { return mFrameLimit.load(); }
    void SetFrameCallback(IFrameCallback* inCallback);
    // Draws under the tree in saved images; set before the context renders.
    void SetOpenGLBackgroundRenderer(std::unique_ptr<IOpenGLBackgroundRenderer> inRenderer)
    {
        mBackgroundRenderer = std::move(inRenderer);
    }
    // A component of the built tree that draws the background ("opengl-bg"); followed through a safe
    // pointer, as a rebuild deletes the tree.
    void SetOpenGLBackground(SmartComponent* inComponent) { mTreeBackground = inComponent; }
    IOpenGLBackgroundRenderer* GetOpenGLBackgroundRenderer() const noexcept override
    {
        if (mBackgroundRenderer != nullptr)
            return mBackgroundRenderer.get();
        return dynamic_cast<IOpenGLBackgroundRenderer*>(mTreeBackground.getComponent());
    }
    void SetStatisticsSink(IOpenGLStatisticsSink* inSink) noexcept { mStatisticsSink.store(inSink); }
    void ReleaseOpenGLContext();
    juce::OpenGLContext* GetOpenGLContext() const noexcept { return mOpenGLContext.get(); }
    bool HasRenderedFrame() const noexcept { return mFrameRendered.load(std::memory_order_acquire); }
    float GetAnimationTime() const noexcept { return mAnimationTime.load(std::memory_order_relaxed); }
    void SetRenderSuspended(bool inOn) noexcept { mRenderSuspended.store(inOn); }
    // The driver's version text, checked once a context is created: a version below 2 drops the
    // context (the editor then paints in software), no text drops it too. Message thread.
    void HandleDriverVersion(const std::string& inVersion);

    // The renderer's operations (render thread; the tests call them directly).
    virtual void OnContextCreated();
    virtual void RenderFrame();
    virtual void CallFrameCallback();
    virtual void OnContextClosing();
    virtual bool IsRenderPermitted() const;
    // Sets the base view's bounds to the own size.
    virtual void PushSizeToBaseView();

protected:
    // Shows the loading error; the toolkit's asynchronous alert box, whose "Reinstall" runs Reinstall.
    virtual void ShowLoadingError(const std::string& inError);
    // The same in the GUI's own message popup, when the view holds one named "MessagePopup".
    bool ShowLoadingErrorInPopup(const std::string& inError);

private:
    JuceVelmoraLib::VelmoraContext mContext;
    std::atomic<bool> mRenderingEnabled{true};
    // Either view may go first: both pointers clear themselves.
    juce::Component::SafePointer<BaseView> mBaseView;
    bool mResizing = false;
    int mRequestedHeight = 0;
    float mReferenceWidth = 0.0f;
    bool mRepaintHighlight = false;
    boost::signals2::signal<void()> mGuiWillRebuild;
    UrlOpener mUrlOpener;
    // The popup that shows the loading error, when the GUI has one; not owned.
    juce::Component::SafePointer<juce::Component> mMessagePopup;

    class Renderer;
    class PaintRecorder;
    void DestroyOpenGLContext();
    // Message thread: an area of the view to paint again into the renderer's layer, and a frame.
    void InvalidateSoftwareContent(juce::Rectangle<int> inArea);
    void RequestOpenGLFrame();
    // Draws the tree through the render state, inside the root's scissor and viewport.
    void RenderTree();
    void ApplyFrameRate();
    std::unique_ptr<Renderer> mRenderer;
    std::unique_ptr<juce::OpenGLContext> mOpenGLContext;
    std::unique_ptr<IOpenGLBackgroundRenderer> mBackgroundRenderer;
    juce::Component::SafePointer<SmartComponent> mTreeBackground;
    bool mMultisampling = false;
    int mMaximumFrameRate = 50;
    std::atomic<int> mFrameLimit{1};
    // Render thread: the limit the current context swaps with (0: none given to it yet).
    int mAppliedFrameLimit = 0;
    std::atomic<bool> mFrameRendered{false};
    std::atomic<bool> mRenderSuspended{false};
    std::atomic<IFrameCallback*> mFrameCallback{nullptr};
    std::atomic<IOpenGLStatisticsSink*> mStatisticsSink{nullptr};
    std::atomic<int64_t> mLastFrameMicros{0};
    std::atomic<int64_t> mLastCallbackMicros{0};
    std::atomic<int> mFrameIntervalMs{20};
    std::atomic<float> mAnimationTime{0.0f};
};

// The editor's root component ("JUCE_BASE_VIEW"): hosts the view component, knows the slot's builder,
// copies the watched GUI files before a rebuild, carries out rebuilds on a 200 ms timer and paints the
// error panel while the GUI failed to load.
class BaseView : public SmartComponent
{
public:
    BaseView(UIBuilder* inBuilder, ViewComp* inViewComp, bool inGuiLoaded);
    ~BaseView() override;

    // "tmp/xml_files.txt" of the resources folder: lines "source;destination".
    void ReadWatchedFiles();
    const std::unordered_map<std::string, std::set<std::string>>& GetWatchedFiles() const noexcept { return mWatched; }
    // Copies every watched source over its destinations. Only pairs whose both ends lie inside the
    // resources folder are handled: the list is installed text, and would otherwise decide which
    // files of the machine are deleted and overwritten.
    void RefreshCopiedXmlFiles();
    // Copies, announces "GuiWillRebuild" and rebuilds once 200 ms later; requests in between are one.
    void RequestRebuild();
    // The announcement and the timer without the copy.
    void ScheduleRebuild();
    // Builds the tree again; the editor view does it. Answers 0 here.
    virtual int Rebuild() { return 0; }

    UIBuilder* GetBuilder() const noexcept { return mBuilder; }
    // Binds the builder and the view to each other (a rebuild's new builder); null unbinds.
    void SetBuilder(UIBuilder* inBuilder);
    ViewComp* GetViewComp() const noexcept { return mViewComp.getComponent(); }
    // The slot view shown; the one before leaves this view (a rebuild drops it before the new one).
    void SetViewComp(ViewComp* inViewComp);
    // The host window's key state, for focus decisions.
    void SetWindowKey(bool inKey) noexcept { mWindowKey = inKey; }
    bool IsWindowKey() const noexcept { return mWindowKey; }
    bool IsGuiLoaded() const noexcept { return mGuiLoaded; }
    void SetGuiLoaded(bool inLoaded);

    void paintOverChildren(juce::Graphics& ioGraphics) override;
    void UpdateForDisplayScale() override;
    // The base view paints itself only until the OpenGL renderer has drawn a frame.
    bool NeedsSoftwarePaint() const;
    void paint(juce::Graphics& ioGraphics) override;
    // The renderer's permission to draw a frame: always.
    virtual bool IsRenderPermitted() const { return true; }
    // The driver's version text, written when a context is created.
    const std::string& GetOpenGLVersion() const noexcept { return mOpenGLVersion; }
    void SetOpenGLVersion(std::string inVersion) { mOpenGLVersion = std::move(inVersion); }

    // A click on a control that takes no keys leaves them with the view: no panel hands them to its
    // first text field.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    // This view and the view component, whose repaints are the ones the OpenGL renderer follows.
    void RepaintWhole();

    std::string mOpenGLVersion;
    class RebuildHelper : public juce::Timer
    {
    public:
        void timerCallback() override;
        BaseView* mTarget = nullptr;
    };

    std::unordered_map<std::string, std::set<std::string>> mWatched;
    juce::Component::SafePointer<ViewComp> mViewComp;
    UIBuilder* mBuilder;
    bool mGuiLoaded;
    bool mWindowKey = true;
    RebuildHelper mRebuildHelper;
};

} // namespace Velmora::DeclarativeUI
