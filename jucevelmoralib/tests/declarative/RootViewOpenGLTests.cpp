// The view component as OpenGL renderer: the context's life, the driver's version check, the frame
// and its switches, the frame rate, the base view's painting while no frame exists; and one frame
// drawn by a real context under the virtual display.

#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"

#include "basictools/testing/LogCapture.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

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

} // namespace
