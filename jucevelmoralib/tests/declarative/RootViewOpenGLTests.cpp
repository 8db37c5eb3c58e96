// The view component as OpenGL renderer: the context's life, the driver's version check, the frame
// and its switches, the frame rate, the base view's painting while no frame exists; and one frame
// drawn by a real context under the virtual display.

#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"
#include "jucevelmoralib/tests/declarative/ScreenPixels.h"

#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"

#include "basictools/testing/LogCapture.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

void SetRendering(ViewComp& ioView, int inValue)
{
    SignalInfo slot;
    ASSERT_TRUE(ioView.GetSlot("SetOpenGLRendering", slot));
    boost::any_cast<std::function<void(int)>>(slot.value)(inValue);
}

class CountingFrames : public IFrameCallback
{
public:
    void OnFrame() override { ++frames; }
    int frames = 0;
};

// Paints its area in one colour in software; given a second colour, also draws that over its viewport
// in the OpenGL walk, as the displays draw their curves over their painted panels.
class PaintedPanel : public SmartComponent
{
public:
    PaintedPanel(const std::string& inName, juce::Colour inPainted, std::optional<juce::Colour> inDrawn = {})
        : SmartComponent(inName), mPainted(inPainted), mDrawn(inDrawn)
    {
        setOpaque(true);
        SetRendersOpenGL(inDrawn.has_value());
    }
    void paint(juce::Graphics& ioGraphics) override
    {
        ioGraphics.fillAll(mPainted);
        const std::lock_guard lock(mMutex);
        mClips.push_back(ioGraphics.getClipBounds());
    }
    void RenderOpenGLWithinParentContext() override
    {
        const auto& gl = JuceVelmoraLib::GL();
        gl.Color4f(mDrawn->getFloatRed(), mDrawn->getFloatGreen(), mDrawn->getFloatBlue(), 1.0f);
        gl.Rectf(-1.0f, -1.0f, 1.0f, 1.0f);
    }
    // The areas painted since the last call (the render thread paints).
    std::vector<juce::Rectangle<int>> TakeClips()
    {
        const std::lock_guard lock(mMutex);
        return std::exchange(mClips, {});
    }

private:
    juce::Colour mPainted;
    std::optional<juce::Colour> mDrawn;
    std::mutex mMutex;
    std::vector<juce::Rectangle<int>> mClips;
};

bool Near(std::optional<uint32_t> inSeen, juce::uint32 inRgb)
{
    if (!inSeen)
        return false;
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((*inSeen >> shift) & 0xFFu) - static_cast<int>((inRgb >> shift) & 0xFFu)) > 8)
            return false;
    return true;
}

struct ViewAndBase
{
    ViewAndBase()
    {
        view.setSize(100, 50);
        view.SetBaseView(&base);
    }
    ViewComp view{"View"};
    BaseView base{nullptr, &view, true}; // releases the context attached to it
};

TEST(ViewCompOpenGL, FrameIntervalFollowsTheMaximumRate)
{
    ViewComp view("View");
    EXPECT_EQ(view.GetMaximumFrameRate(), 50);
    EXPECT_EQ(view.GetFrameIntervalMs(), 20);
    const struct
    {
        int rate;
        int interval;
    } cases[] = {{60, 16}, {1, 1000}, {0, 0}, {100000, 0}};
    for (const auto& c : cases)
    {
        view.SetMaximumFrameRate(c.rate);
        EXPECT_EQ(view.GetFrameIntervalMs(), c.interval) << c.rate;
    }
}

TEST(ViewCompOpenGL, DriverVersionDecidesWhetherTheContextStays)
{
    const struct
    {
        const char* version;
        bool keeps;
        const char* line;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa", true, "Found OpenGl version : 4"},
        {"2.1 Mesa", true, "Found OpenGl version : 2"},
        {"1.4 Old", false, "Found OpenGl version : 1"},
        {"", false, "glGetString returned nullptr"},
    };
    for (const auto& c : cases)
    {
        Testing::LogCapture log;
        CLog::GetInstance().SetCategoryLevel("gui", CLog::kDebug);
        CLog::GetInstance().SetCategoryLevel("timing", CLog::kDebug);
        ViewAndBase views;
        views.view.AttachRenderContext();
        ASSERT_NE(views.view.GetOpenGLContext(), nullptr);
        views.view.HandleDriverVersion(c.version);
        EXPECT_EQ(views.view.GetOpenGLContext() != nullptr, c.keeps) << c.version;
        EXPECT_TRUE(log.Contains(c.line)) << c.version;
        EXPECT_EQ(log.Contains("[Images] Total Loading time : "), *c.version != '\0') << c.version;
        EXPECT_EQ(views.base.GetOpenGLVersion(), c.version);
    }
}

TEST(ViewCompOpenGL, AttachNeedsABaseViewAndReleaseDropsTheContext)
{
    ViewComp alone("View");
    alone.AttachRenderContext();
    EXPECT_EQ(alone.GetOpenGLContext(), nullptr);

    ViewAndBase views;
    views.view.AttachRenderContext();
    juce::OpenGLContext* first = views.view.GetOpenGLContext();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTargetComponent(), &views.base);
    views.view.SetMultisampling(true);
    views.view.ApplyPixelFormat(); // detached and attached again
    EXPECT_EQ(first->getTargetComponent(), &views.base);
    views.view.AttachRenderContext(); // replaces the first
    EXPECT_NE(views.view.GetOpenGLContext(), nullptr);
    views.view.ReleaseOpenGLContext();
    EXPECT_EQ(views.view.GetOpenGLContext(), nullptr);
}

TEST(ViewCompOpenGL, FramesFollowTheRenderingSwitchAndTheBaseViewPaintsUntilOne)
{
    Testing::GLRecorder gl;
    ViewAndBase views;
    EXPECT_TRUE(views.base.NeedsSoftwarePaint());
    EXPECT_TRUE(views.view.IsRenderPermitted());

    SetRendering(views.view, 1);
    views.view.RenderFrame();
    EXPECT_TRUE(gl.Calls().empty());
    EXPECT_FALSE(views.view.HasRenderedFrame());

    SetRendering(views.view, 0);
    views.view.RenderFrame();
    const std::vector<std::string> expected{"Clear(256)",           "Enable(3089)", "Scissor(0,0,100,50)",
                                            "Viewport(0,0,100,50)", "Enable(3089)", "Scissor(0,0,100,50)",
                                            "Viewport(0,0,100,50)"};
    EXPECT_EQ(gl.Calls(), expected);
    EXPECT_TRUE(views.view.HasRenderedFrame());
    EXPECT_FALSE(views.base.NeedsSoftwarePaint());

    // Suspended or hidden views draw nothing either.
    gl.Clear();
    views.view.SetRenderSuspended(true);
    views.view.RenderFrame();
    views.view.SetRenderSuspended(false);
    views.view.setVisible(false);
    views.view.RenderFrame();
    EXPECT_TRUE(gl.Calls().empty());

    views.view.OnContextClosing();
    EXPECT_FALSE(views.view.HasRenderedFrame());
    EXPECT_TRUE(views.base.NeedsSoftwarePaint());
}

TEST(ViewCompOpenGL, FrameCallbackRunsUnlessSuspended)
{
    ViewComp view("View");
    CountingFrames frames;
    view.CallFrameCallback();
    view.SetFrameCallback(&frames);
    view.CallFrameCallback();
    view.SetRenderSuspended(true);
    view.CallFrameCallback();
    EXPECT_EQ(frames.frames, 1);
}

// The one real-context test of the root view: a frame under the virtual display (Mesa's software
// renderer), the driver's version stored and the context released cleanly.
TEST(ViewCompOpenGL, RealContextDrawsAFrameOnItsRenderThread)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    ViewAndBase views;
    views.base.setBounds(0, 0, 100, 50);
    views.base.addToDesktop(0);
    views.base.setVisible(true);
    views.view.AttachRenderContext();
    views.base.repaint();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end &&
           (!views.view.HasRenderedFrame() || views.base.GetOpenGLVersion().empty()))
    {
        Testing::RunPostedMessages();
        if (views.view.GetOpenGLContext() != nullptr)
            views.view.GetOpenGLContext()->triggerRepaint();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (views.base.GetOpenGLVersion().empty())
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    EXPECT_GE(views.base.GetOpenGLVersion().front(), '2');
    EXPECT_TRUE(views.view.HasRenderedFrame());
    views.view.ReleaseOpenGLContext();
    EXPECT_EQ(views.view.GetOpenGLContext(), nullptr);
    views.base.removeFromDesktop();
}

// What the screen shows with a real context: the software content with every OpenGL widget drawn
// over it in its own rectangle (the toolkit would paint its software image over the renderer's
// frame); a repaint paints again only its area, and the widget stays on top.
TEST(ViewCompOpenGL, RealContextShowsTheOpenGLWidgetsOverTheSoftwareContent)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    constexpr juce::uint32 kBlue = 0x2040C0u;
    constexpr juce::uint32 kGrey = 0x808080u;
    constexpr juce::uint32 kRed = 0xE02010u;
    ViewAndBase views;
    auto panelOwned = std::make_unique<PaintedPanel>("Panel", juce::Colour(0xFF000000u | kBlue));
    auto screenOwned =
        std::make_unique<PaintedPanel>("Screen", juce::Colour(0xFF000000u | kGrey), juce::Colour(0xFF000000u | kRed));
    PaintedPanel* panel = panelOwned.get();
    PaintedPanel* screen = screenOwned.get();
    panel->setBounds(0, 0, 100, 50);
    screen->setBounds(60, 10, 30, 30);
    for (auto* child : {panel, screen})
        views.view.addAndMakeVisible(child);
    views.view.AddSmartChild(std::move(panelOwned));
    views.view.AddSmartChild(std::move(screenOwned));
    views.base.setTopLeftPosition(Testing::TopLeftAwayFromPointerWarps(100, 50));
    views.base.addToDesktop(0);
    views.base.setVisible(true);
    views.view.AttachRenderContext();
    screen->AttachToParentContext();
    Testing::PumpUntil([&] { return !views.base.GetOpenGLVersion().empty() && views.view.HasRenderedFrame(); },
                       std::chrono::seconds(10));
    if (views.base.GetOpenGLVersion().empty())
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    void* window = views.base.getPeer() != nullptr ? views.base.getPeer()->getNativeHandle() : nullptr;
    const auto shows = [&](int inX, int inY, juce::uint32 inRgb)
    { return Near(Testing::ScreenPixel(window, inX, inY), inRgb); };
    Testing::PumpUntil([&] { return shows(75, 25, kRed) && shows(20, 25, kBlue); }, std::chrono::seconds(10));
    EXPECT_TRUE(shows(75, 25, kRed)) << std::hex << Testing::ScreenPixel(window, 75, 25).value_or(0);
    EXPECT_TRUE(shows(20, 25, kBlue)) << std::hex << Testing::ScreenPixel(window, 20, 25).value_or(0);

    // A repaint paints only its area. On a loaded machine the display server may still expose the
    // whole window late, which paints it all: a round where that happened is measured again.
    const juce::Rectangle<int> area(10, 10, 5, 5);
    std::vector<juce::Rectangle<int>> clips;
    for (int round = 0; round < 3; ++round)
    {
        // Once the window's repaints are done (the layer paints nothing for 300 ms).
        for (int i = 0; i < 50 && !panel->TakeClips().empty(); ++i)
            Testing::PumpFor(std::chrono::milliseconds(300));
        panel->repaint(area);
        clips.clear();
        Testing::PumpUntil(
            [&]
            {
                for (const auto& clip : panel->TakeClips())
                    clips.push_back(clip);
                return !clips.empty();
            },
            std::chrono::seconds(10));
        if (std::all_of(clips.begin(), clips.end(), [&](const auto& inClip) { return area.contains(inClip); }))
            break;
    }
    ASSERT_FALSE(clips.empty());
    for (const auto& clip : clips)
        EXPECT_TRUE(area.contains(clip)) << clip.toString();
    Testing::PumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(shows(75, 25, kRed)) << std::hex << Testing::ScreenPixel(window, 75, 25).value_or(0);

    views.view.ReleaseOpenGLContext();
    views.base.removeFromDesktop();
}

} // namespace
