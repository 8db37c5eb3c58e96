#include "jucevelmoralib/src/declarative/RootViews.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/BuilderParts.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/ShaderPrograms.h"
#include "jucevelmoralib/src/declarative/graphics/SoftwareLayer.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CSingleton.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include <juce_opengl/juce_opengl.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace Velmora::DeclarativeUI {

namespace {

namespace fs = std::filesystem;

int64_t NowMicros() noexcept
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool IsWebAddress(const std::string& inUrl)
{
    const auto lower = ToJuceText(inUrl).toLowerCase();
    return lower.startsWith("http://") || lower.startsWith("https://");
}

} // namespace

// ---- ViewComp ----

namespace {

// Set on the render thread while the renderer paints its layer. The toolkit's own component pass,
// which comes after the walk and would cover it, paints nothing of the tree: the layer holds it.
thread_local bool tPaintingLayer = false;

bool IsToolkitPassOverTheWalk()
{
    return !tPaintingLayer && !juce::MessageManager::existsAndIsCurrentThread() &&
           juce::OpenGLContext::getCurrentContext() != nullptr;
}

} // namespace

// The toolkit's renderer face. Stock JUCE draws some frames without holding the message thread's
// lock, and the walk reads the component tree: each frame takes the lock, or is skipped when the
// context is being taken down (the lock's wait is aborted then, so a detach never waits on us).
// The frame paints the software content into its own layer first, then walks the tree over it.
// The toolkit's component painting stays on, though it paints nothing of ours: its frames take the
// message thread's lock in a way that any detach aborts (another editor's, or the toolkit's own when
// the window hides), which a lock of ours taken alone could not be.
class ViewComp::Renderer : public juce::OpenGLRenderer
{
public:
    explicit Renderer(ViewComp& inView) : mView(inView) {}

    void newOpenGLContextCreated() override
    {
        mView.OnContextCreated();
        const unsigned char* version = JuceVelmoraLib::GL().GetString(juce::gl::GL_VERSION);
        std::string text = version != nullptr ? reinterpret_cast<const char*>(version) : std::string();
        juce::Component::SafePointer<ViewComp> view(&mView);
        juce::MessageManager::callAsync(
            [view, text = std::move(text)]
            {
                if (view != nullptr)
                    view->HandleDriverVersion(text);
            });
    }

    void renderOpenGL() override
    {
        juce::OpenGLContext* context = juce::OpenGLContext::getCurrentContext();
        if (context == nullptr)
            return;
        // The toolkit has set the viewport to the whole window, in device pixels.
        GLint viewport[4] = {0, 0, 0, 0};
        juce::gl::glGetIntegerv(juce::gl::GL_VIEWPORT, viewport);
        const int width = viewport[2];
        const int height = viewport[3];
        // A stopped view takes no lock: code on the message thread may wait for this thread then.
        if (!mView.IsRenderingEnabled() || mStopping.load(std::memory_order_acquire) || !mLock->tryEnter())
        {
            // The window still gets the software content as last painted.
            mLayer.Draw(*context, width, height);
            return;
        }
        struct Release
        {
            const juce::MessageManager::Lock& mLock;
            ~Release() { mLock.exit(); }
        } release{*mLock};
        const int64_t start = NowMicros();
        const bool permitted = mView.IsRenderPermitted();
        // Stock JUCE has no call before its software content repaints: the frame takes the images.
        if (permitted)
            mView.RefreshSavedImages();
        PaintSoftwareContent(*context, width, height);
        mLayer.Draw(*context, width, height);
        if (!permitted)
            return;
        // The walk starts on the fixed pipeline, whatever the toolkit's painting left in force.
        JuceVelmoraLib::GL().UseProgram(0);
        mView.mContext.mCurrentShaderProgram = "common/Default";
        mView.RenderFrame();
        if (mView.mFrameCallback.load() != nullptr)
            PaceAndCallFrameCallback(start);
        if (IOpenGLStatisticsSink* sink = mView.mStatisticsSink.load())
        {
            const int64_t end = NowMicros();
            sink->PushOpenGLStatistics(
                {static_cast<double>(end - start) / 1000.0,
                 mPreviousStart == 0 ? 0.0 : static_cast<double>(start - mPreviousStart) / 1000.0});
        }
        mPreviousStart = start;
    }

    void openGLContextClosing() override
    {
        mView.OnContextClosing();
        mLayer.Release();
    }

    // Message thread, or under its lock: an area of the attached component to paint again.
    void Invalidate(juce::Rectangle<int> inArea) { mLayer.Invalidate(inArea); }
    void InvalidateAll() { mLayer.InvalidateAll(); }

    // Message thread, before a detach.
    void BeginStop()
    {
        mStopping.store(true, std::memory_order_release);
        mLock->abort();
    }
    // Message thread, once detached (no frame runs): a fresh lock, as an abort that no frame met
    // would fail the next frame's try.
    void EndStop()
    {
        mLock = std::make_unique<juce::MessageManager::Lock>();
        mStopping.store(false, std::memory_order_release);
    }

private:
    // The attached component painted (its whole tree, as the toolkit paints it), where invalid.
    void PaintSoftwareContent(juce::OpenGLContext& ioContext, int inWidth, int inHeight);

    // The toolkit repaints continuously while a frame callback is set; the frame interval is kept
    // here, as stock JUCE has no rate of its own besides the swap interval.
    void PaceAndCallFrameCallback(int64_t inStart)
    {
        const int64_t interval = int64_t(mView.mFrameIntervalMs.load()) * 1000;
        const int64_t last = mView.mLastCallbackMicros.load();
        if (last != 0 && inStart - last < interval)
            std::this_thread::sleep_for(std::chrono::microseconds(interval - (inStart - last)));
        mView.mLastCallbackMicros.store(NowMicros());
        mView.CallFrameCallback();
    }

    ViewComp& mView;
    std::unique_ptr<juce::MessageManager::Lock> mLock = std::make_unique<juce::MessageManager::Lock>();
    std::atomic<bool> mStopping{false};
    int64_t mPreviousStart = 0;
    JuceVelmoraLib::SoftwareLayer mLayer;
};

// The view's cached image while a context is attached: its repaints (and its children's, which
// stop here) go to the renderer's layer and ask for a frame. Painted by its parent in software (a
// snapshot, the window's own paint, the layer), the view paints as it would without it.
class ViewComp::PaintRecorder : public juce::CachedComponentImage
{
public:
    explicit PaintRecorder(ViewComp& inView) : mView(inView) {}

    void paint(juce::Graphics& ioGraphics) override
    {
        if (!IsToolkitPassOverTheWalk())
            mView.paintEntireComponent(ioGraphics, false);
    }
    bool invalidateAll() override
    {
        mView.InvalidateSoftwareContent(mView.getLocalBounds());
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& inArea) override
    {
        mView.InvalidateSoftwareContent(inArea);
        return false;
    }
    // Repaints of a hidden tree are dropped: all of it is painted again when it shows.
    void releaseResources() override
    {
        mView.mRenderer->InvalidateAll();
        mView.RequestOpenGLFrame();
    }

private:
    ViewComp& mView;
};

void ViewComp::Renderer::PaintSoftwareContent(juce::OpenGLContext& ioContext, int inWidth, int inHeight)
{
    BaseView* target = mView.mBaseView.getComponent();
    if (target == nullptr)
        return;
    // Another cached image on the view hides its repaints from the layer: all of it each frame.
    if (dynamic_cast<PaintRecorder*>(mView.getCachedComponentImage()) == nullptr)
        mLayer.InvalidateAll();
    struct Painting
    {
        Painting() { tPaintingLayer = true; }
        ~Painting() { tPaintingLayer = false; }
    } painting;
    mLayer.Paint(ioContext, *target, inWidth, inHeight);
}

ViewComp::ViewComp(const std::string& inName)
    : SmartComponent(inName), mUrlOpener(&ViewComp::OpenWithDesktop), mRenderer(std::make_unique<Renderer>(*this))
{
    RegisterSignal<void()>("GuiWillRebuild", e_void_void, &mGuiWillRebuild);
    // 0 enables the frames, anything else stops them.
    RegisterSlot<void(int)>("SetOpenGLRendering", e_void_int,
                            [this](int inValue) { mRenderingEnabled.store(inValue == 0, std::memory_order_release); });
    mContext.mRootComponent = this;
    SetContext(&mContext);
    SetBackgroundColour(juce::Colour(0xEE2A2A2Au));
    setOpaque(true);
}

ViewComp::~ViewComp()
{
    ReleaseOpenGLContext();
    SetContext(nullptr);
}

void ViewComp::AttachRenderContext()
{
    if (mBaseView == nullptr)
        return;
    DestroyOpenGLContext();
    mOpenGLContext = std::make_unique<juce::OpenGLContext>();
    mOpenGLContext->setContinuousRepainting(false);
    mOpenGLContext->setImageCacheSize(0x4000000);
    mOpenGLContext->setRenderer(mRenderer.get());
    ApplyPixelFormat();
    mRenderer->InvalidateAll();
    setCachedComponentImage(new PaintRecorder(*this));
    mOpenGLContext->attachTo(*mBaseView);
    ApplyFrameRate();
    mContext.mOpenGLContext = mOpenGLContext.get();
    mContext.UpdateBuffer();
    // The driver's version is read once the toolkit has created the native context on its render
    // thread (HandleDriverVersion): stock JUCE creates it there, not at the attach.
}

void ViewComp::HandleDriverVersion(const std::string& inVersion)
{
    if (mOpenGLContext == nullptr)
        return;
    if (inVersion.empty())
    {
        VLOG("gui", CLog::kWarning, "glGetString returned nullptr");
        ReleaseOpenGLContext();
        return;
    }
    if (mBaseView != nullptr)
        mBaseView->SetOpenGLVersion(inVersion);
    mOpenGLContext->setContinuousRepainting(mFrameCallback.load() != nullptr);
    if (inVersion.front() >= '2')
    {
        mContext.mOpenGLContext = mOpenGLContext.get();
        mContext.UpdateBuffer();
    }
    else
        ReleaseOpenGLContext(); // the editor paints in software
    VLOG("gui", CLog::kNotice, "Found OpenGl version : ", static_cast<int>(inVersion.front() - '0'));
    VLOG("timing", CLog::kNotice, "[Images] Total Loading time : ",
         CSingleton<JuceVelmoraLib::VelmoraImageManager>::GetInstance().GetLoadTime() / 1000, " ms.");
}

void ViewComp::ApplyPixelFormat()
{
    if (mOpenGLContext == nullptr)
        return;
    // Attached to a component, shown or not (isAttached answers only for a shown one).
    const bool attached = mOpenGLContext->getTargetComponent() != nullptr;
    if (attached)
    {
        mRenderer->BeginStop();
        mOpenGLContext->detach();
        mRenderer->EndStop();
    }
    // The displays' concave fills go through the stencil buffer.
    juce::OpenGLPixelFormat format(8, 8, 16, 8);
    format.accumulationBufferRedBits = format.accumulationBufferGreenBits = 0;
    format.accumulationBufferBlueBits = format.accumulationBufferAlphaBits = 0;
    format.multisamplingLevel = mMultisampling ? 4 : 0;
    mOpenGLContext->setPixelFormat(format);
    mOpenGLContext->setMultisamplingEnabled(mMultisampling);
    if (attached && mBaseView != nullptr)
    {
        mOpenGLContext->attachTo(*mBaseView);
        ApplyFrameRate();
    }
}

void ViewComp::SetMaximumFrameRate(int inFramesPerSecond)
{
    mMaximumFrameRate = inFramesPerSecond;
    if (mOpenGLContext != nullptr && mOpenGLContext->getTargetComponent() != nullptr)
        ApplyFrameRate();
}

int ViewComp::GetFrameIntervalMs() const noexcept
{
    const int rate = mMaximumFrameRate == 0 ? 100000 : mMaximumFrameRate;
    return rate > 0 ? 1000 / rate : 0;
}

void ViewComp::ApplyFrameRate()
{
    mFrameIntervalMs.store(GetFrameIntervalMs());
}

void ViewComp::SetFrameCallback(IFrameCallback* inCallback)
{
    mFrameCallback.store(inCallback);
    if (mOpenGLContext != nullptr)
        mOpenGLContext->setContinuousRepainting(inCallback != nullptr);
}

void ViewComp::DestroyOpenGLContext()
{
    if (mOpenGLContext == nullptr)
        return;
    mRenderer->BeginStop();
    mOpenGLContext->detach();
    mOpenGLContext.reset();
    mRenderer->EndStop();
    // The repaints reach the window again, which paints in software.
    if (dynamic_cast<PaintRecorder*>(getCachedComponentImage()) != nullptr)
        setCachedComponentImage(nullptr);
}

void ViewComp::InvalidateSoftwareContent(juce::Rectangle<int> inArea)
{
    // The layer holds the attached component's painting: the area in its units.
    BaseView* target = mBaseView.getComponent();
    mRenderer->Invalidate(target != nullptr ? target->getLocalArea(this, inArea) : inArea);
    RequestOpenGLFrame();
}

void ViewComp::RequestOpenGLFrame()
{
    if (mOpenGLContext != nullptr)
        mOpenGLContext->triggerRepaint();
}

void ViewComp::ReleaseOpenGLContext()
{
    DestroyOpenGLContext();
    mContext.mOpenGLContext = nullptr;
}

void ViewComp::OnContextCreated()
{
    mAppliedFrameLimit = 0;
    NewOpenGLContextCreated();
}

void ViewComp::RenderFrame()
{
    if (!IsRenderingEnabled() || mRenderSuspended.load() || !isVisible())
        return;
    const int64_t now = NowMicros();
    const int64_t last = mLastFrameMicros.exchange(now);
    if (last != 0 && now > last)
        mAnimationTime.store(mAnimationTime.load() + static_cast<float>(now - last) / 1.0e6f);
    mContext.mAnimationTime = mAnimationTime.load();
    mContext.mTransform = juce::AffineTransform();
    if (mOpenGLContext != nullptr && mAppliedFrameLimit != mFrameLimit.load())
    {
        // The context is current here, as the swap interval needs.
        mAppliedFrameLimit = mFrameLimit.load();
        mOpenGLContext->setSwapInterval(mAppliedFrameLimit);
    }
    if (mOpenGLContext != nullptr)
    {
        const auto scale = static_cast<float>(mOpenGLContext->getRenderingScale());
        if (scale > 0.0f && scale != mContext.mRenderScale)
            mContext.mRenderScale = scale;
    }
    float desktopScale = 1.0f;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        desktopScale = std::max(desktopScale, static_cast<float>(display.scale));
    mContext.mDesktopScale = desktopScale;

    JuceVelmoraLib::GL().Clear(juce::gl::GL_DEPTH_BUFFER_BIT);
    mContext.PushViewport({0, 0, getWidth(), getHeight()});
    mContext.ApplyScissorAndViewport();
    RenderTree();
    mContext.ApplyScissorAndViewport();
    mContext.PopViewport();
    mFrameRendered.store(true, std::memory_order_release);
}

void ViewComp::RenderTree()
{
    RenderOpenGL({0, 0});
}

void ViewComp::CallFrameCallback()
{
    IFrameCallback* callback = mFrameCallback.load();
    if (callback != nullptr && !mRenderSuspended.load())
        callback->OnFrame();
}

void ViewComp::OnContextClosing()
{
    OpenGLContextClosing();
    JuceVelmoraLib::ReleaseShaderPrograms(mContext);
    mContext.mCurrentShaderProgram.clear();
    mFrameRendered.store(false, std::memory_order_release);
}

bool ViewComp::IsRenderPermitted() const
{
    return mBaseView == nullptr || mBaseView->IsRenderPermitted();
}

void ViewComp::SetBaseView(BaseView* inBaseView)
{
    mBaseView = inBaseView;
    if (mBaseView == nullptr)
        return;
    setVisible(true);
    mBaseView->addAndMakeVisible(this, -1);
    setBounds(0, 0, getWidth(), getHeight());
    PushSizeToBaseView();
    UIBuilder* builder = mBaseView->GetBuilder();
    if (builder != nullptr && !builder->GetLastError().empty())
    {
        // Shown in the GUI's own popup the error leaves the GUI loaded; the alert box leaves the
        // error panel painted behind it.
        if (ShowLoadingErrorInPopup(builder->GetLastError()))
        {
            mBaseView->SetGuiLoaded(true);
            return;
        }
        ShowLoadingError(builder->GetLastError());
        mBaseView->SetGuiLoaded(false);
        return;
    }
    mBaseView->SetGuiLoaded(true);
}

bool ViewComp::ShowLoadingErrorInPopup(const std::string& inError)
{
    SmartComponent* popup = GetChild("MessagePopup", true);
    const auto& show = BuilderParts::Global().mShowLoadingErrorPopup;
    if (popup == nullptr || !show)
        return false;
    const juce::Component::SafePointer<juce::Component> previous = mMessagePopup;
    mMessagePopup = popup;
    juce::Component::SafePointer<ViewComp> self(this);
    if (show(*popup, "Error on GUI loading: " + inError, [self] { return self == nullptr || self->Reinstall(); }))
        return true;
    mMessagePopup = previous;
    return false;
}

void ViewComp::ShowLoadingError(const std::string& inError)
{
    juce::Component::SafePointer<ViewComp> self(this);
    // A host's thread holding the message lock (an editor being created) must not wait for the
    // message thread, which waits for that lock: the alert is shown from there.
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync(
            [self, inError]
            {
                if (self != nullptr)
                    self->ShowLoadingError(inError);
            });
        return;
    }
    JuceVelmoraLib::ShowOkCancelAlert(juce::MessageBoxIconType::InfoIcon, "Error while loading the plugin interface",
                                      "Something went wrong, we strongly recommend you to reinstall the product.",
                                      "Reinstall", "Cancel",
                                      [self](bool inReinstall)
                                      {
                                          if (inReinstall && self != nullptr)
                                              self->Reinstall();
                                      });
}

bool ViewComp::Reinstall()
{
    if (mBaseView == nullptr || mBaseView->GetBuilder() == nullptr)
        return true;
    return OpenResourcesUrl(mBaseView->GetBuilder()->GetPresetManager(), mUrlOpener);
}

bool ViewComp::OpenResourcesUrl(JuceVelmoraLib::IPresetManager& ioManager, const UrlOpener& inOpener)
{
    nlohmann::json info;
    if (!ioManager.GetProductInformation(info, 13) || !info.is_object())
        return true;
    const auto url = info.find("ResourcesUrl");
    if (url == info.end() || !url->is_string())
        return true;
    const std::string text = url->get<std::string>();
    // The address comes from installed data; only web pages are handed to the desktop.
    if (text.empty())
        return true;
    if (!IsWebAddress(text))
    {
        VLOG_AT("gui", CLog::kWarning, "Reinstall address refused, not a web address: ", text);
        return true;
    }
    if (inOpener)
        inOpener(text);
    return true;
}

bool ViewComp::OpenWithDesktop(const std::string& inUrl)
{
    return OpenLinkWithDesktop(inUrl);
}

void ViewComp::PushSizeToBaseView()
{
    if (mBaseView != nullptr)
        mBaseView->setBounds(0, 0, getWidth(), getHeight());
}

void ViewComp::resized()
{
    SmartComponent::resized();
    if (mReferenceWidth == 0.0f)
        mReferenceWidth = static_cast<float>(getWidth());
    mContext.UpdateBuffer();
    // The base view always takes the view's size, also while resizing: the host window follows the
    // base view, and nothing else brings it the size a resolution change sets.
    PushSizeToBaseView();
}

void ViewComp::SetSizeKeepingPosition(int inWidth, int inHeight)
{
    mRequestedHeight = inHeight;
    const int height = std::min(inHeight, GetDistanceToDisplayEdge());
    if (mResizing)
    {
        setBounds(getX(), getY(), inWidth, height);
        return;
    }
    mResizing = true;
    setBounds(getX(), getY(), inWidth, height);
    PushSizeToBaseView();
    mResizing = false;
    // The pause is not animation time.
    mLastFrameMicros.store(NowMicros());
}

int ViewComp::GetDistanceToDisplayEdge() const
{
    const int distance = SmartComponent::GetDistanceToDisplayEdge();
    return distance == std::numeric_limits<int>::max() ? distance : distance - 22;
}

void ViewComp::UpdateForDisplayScale()
{
    SmartComponent::UpdateForDisplayScale();
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto centre = localPointToGlobal(getLocalBounds().getCentre());
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(centre))
        if (display->scale > 0.0)
            mContext.mRenderScale = static_cast<float>(display->scale);
    mContext.UpdateBuffer();
}

void ViewComp::paintOverChildren(juce::Graphics& ioGraphics)
{
    SmartComponent::paintOverChildren(ioGraphics);
    if (!mRepaintHighlight)
        return;
    auto& random = juce::Random::getSystemRandom();
    ioGraphics.setColour(juce::Colour::fromHSV(random.nextFloat(), 0.7f, 0.7f, 64.0f / 255.0f));
    ioGraphics.fillAll();
}

// ---- BaseView ----

BaseView::BaseView(UIBuilder* inBuilder, ViewComp* inViewComp, bool inGuiLoaded)
    : SmartComponent("JUCE_BASE_VIEW"), mViewComp(inViewComp), mBuilder(inBuilder), mGuiLoaded(inGuiLoaded)
{
    VLOG("gui", CLog::kNotice, "CTOR BaseView");
    if (mBuilder != nullptr)
        mBuilder->SetBaseView(this);
    ReadWatchedFiles();
}

BaseView::~BaseView()
{
    mRebuildHelper.stopTimer();
    // The context is attached to this view: it goes first.
    if (mViewComp != nullptr)
        mViewComp->ReleaseOpenGLContext();
    if (mBuilder != nullptr && mBuilder->GetBaseView() == this)
        mBuilder->SetBaseView(nullptr);
    VLOG("gui", CLog::kNotice, "DTOR BaseView");
}

void BaseView::SetBuilder(UIBuilder* inBuilder)
{
    if (mBuilder != nullptr && mBuilder->GetBaseView() == this)
        mBuilder->SetBaseView(nullptr);
    mBuilder = inBuilder;
    if (mBuilder != nullptr)
        mBuilder->SetBaseView(this);
}

void BaseView::SetViewComp(ViewComp* inViewComp)
{
    if (mViewComp != nullptr && mViewComp != inViewComp)
    {
        mViewComp->ReleaseOpenGLContext();
        removeChildComponent(mViewComp.getComponent());
    }
    mViewComp = inViewComp;
}

void BaseView::SetGuiLoaded(bool inLoaded)
{
    mGuiLoaded = inLoaded;
    RepaintWhole();
}

void BaseView::RepaintWhole()
{
    repaint();
    // With OpenGL on, the renderer repaints only what the view component's repaints cover.
    if (mViewComp != nullptr)
        mViewComp->repaint();
}

void BaseView::ReadWatchedFiles()
{
    const fs::path file = fs::path(Resources::GetInstance().GetResourcesFolder()) / "tmp" / "xml_files.txt";
    std::ifstream stream(file);
    if (!stream)
        return;
    try
    {
        std::string line;
        while (std::getline(stream, line))
        {
            const size_t separator = line.find(';');
            if (separator == std::string::npos || separator == 0 || separator + 1 == line.size())
                continue;
            mWatched[line.substr(0, separator)].insert(line.substr(separator + 1));
        }
    }
    catch (const std::exception& inError)
    {
        VLOG("Error while reading xml_files.txt", CLog::kError, inError.what());
    }
}

void BaseView::RefreshCopiedXmlFiles()
{
    const fs::path resources = Resources::GetInstance().GetResourcesFolder();
    for (const auto& [source, destinations] : mWatched)
        for (const std::string& destination : destinations)
        {
            if (resources.empty() || !IsPathInside(fs::absolute(source), fs::absolute(resources)) ||
                !IsPathInside(fs::absolute(destination), fs::absolute(resources)))
            {
                VLOG("Error while copying xml file ", CLog::kError, source, " to ", destination,
                     " refused: outside the resources folder");
                continue;
            }
            try
            {
                std::error_code error;
                fs::remove(destination, error);
                if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
                    throw fs::filesystem_error("remove", destination, error);
                fs::copy_file(source, destination);
            }
            catch (const std::exception& inError)
            {
                VLOG("Error while copying xml file ", CLog::kError, source, " to ", destination, inError.what());
            }
        }
}

void BaseView::RequestRebuild()
{
    RefreshCopiedXmlFiles();
    ScheduleRebuild();
}

void BaseView::ScheduleRebuild()
{
    if (mViewComp != nullptr)
        mViewComp->EmitGuiWillRebuild();
    mRebuildHelper.mTarget = this;
    mRebuildHelper.startTimer(200);
}

void BaseView::RebuildHelper::timerCallback()
{
    stopTimer();
    BaseView* target = mTarget;
    if (target == nullptr)
        return;
    UIBuilder* builder = target->GetBuilder();
    if (builder == nullptr)
    {
        target->Rebuild();
        return;
    }
    const juce::Component* window = builder->GetDebugWindowFrame();
    const bool reopen = window != nullptr;
    const juce::Rectangle<int> bounds = reopen ? window->getBounds() : juce::Rectangle<int>();
    if (reopen)
        builder->ToggleDebugWindow(false);
    target->Rebuild();
    if (reopen && target->GetBuilder() != nullptr)
    {
        target->GetBuilder()->OpenDebugWindow(false);
        if (juce::Component* reopened = target->GetBuilder()->GetDebugWindowFrame())
            reopened->setBounds(bounds);
        if (target->isShowing())
            target->grabKeyboardFocus();
    }
}

bool BaseView::NeedsSoftwarePaint() const
{
    return mViewComp == nullptr || !mViewComp->HasRenderedFrame();
}

void BaseView::paint(juce::Graphics& ioGraphics)
{
    if (NeedsSoftwarePaint() && !IsToolkitPassOverTheWalk())
        SmartComponent::paint(ioGraphics);
}

void BaseView::paintOverChildren(juce::Graphics& ioGraphics)
{
    if (IsToolkitPassOverTheWalk())
        return;
    SmartComponent::paintOverChildren(ioGraphics);
    if (mGuiLoaded)
        return;
    const int w = getWidth();
    const int h = getHeight();
    ioGraphics.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x80)));
    ioGraphics.fillAll();
    const juce::Rectangle<int> panel(w / 4, h / 4, w / 2, h / 2);
    ioGraphics.setColour(juce::Colours::black);
    ioGraphics.fillRect(panel);
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.drawRect(panel.toFloat(), 1.0f);
    ioGraphics.drawText("Unexpected error on gui loading", juce::Rectangle<int>(w / 4, h / 4, w / 2, h / 8),
                        juce::Justification::centred);
    const std::string text = mBuilder != nullptr ? mBuilder->GetLastError() : std::string("Unkwown error");
    ioGraphics.drawMultiLineText(ToJuceText(text), w / 4 + w / 16, h / 4 + h / 8, w / 2 - w / 8,
                                 juce::Justification::left);
}

std::unique_ptr<juce::ComponentTraverser> BaseView::createKeyboardFocusTraverser()
{
    // Tab still moves from one text field to the next; only the default is gone.
    class WithoutDefault final : public juce::KeyboardFocusTraverser
    {
    public:
        juce::Component* getDefaultComponent(juce::Component*) override { return nullptr; }
    };
    return std::make_unique<WithoutDefault>();
}

void BaseView::UpdateForDisplayScale()
{
    SmartComponent::UpdateForDisplayScale();
    if (mBuilder != nullptr)
        mBuilder->UpdateImageResolution();
    RepaintWhole();
}

} // namespace Velmora::DeclarativeUI
