// The OpenGL walk over the component tree with the calls recorded: viewports and scissors, skipped
// children, rotation, the overlay, the read-back buffer, saved images; and one overlay read back
// from a real context on the virtual display.

#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <thread>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using JuceVelmoraLib::VelmoraContext;

namespace {

class GLWidget : public SmartComponent
{
public:
    explicit GLWidget(const std::string& inName) : SmartComponent(inName) { SetRendersOpenGL(true); }
    void RenderOpenGLWithinParentContext() override
    {
        ++drawn;
        Testing::GLRecorder::Current().Add("draw " + getName().toStdString());
    }
    int drawn = 0;
};

template <class T = SmartComponent>
T* AddChild(SmartComponent& ioParent, const std::string& inName, juce::Rectangle<int> inBounds)
{
    auto childOwned = std::make_unique<T>(inName);
    auto* child = childOwned.get();
    child->setBounds(inBounds);
    ioParent.addAndMakeVisible(child);
    ioParent.AddSmartChild(std::move(childOwned));
    return child;
}

TEST(OpenGLWalk, PushViewportScalesAndIntersects)
{
    VelmoraContext context;
    context.mRenderScale = 1.5f;
    context.PushViewport({10, 20, 30, 40});
    EXPECT_EQ(context.mViewportStack.back(), juce::Rectangle<int>(15, 30, 45, 60));
    EXPECT_EQ(context.mScissorStack.back(), juce::Rectangle<int>(15, 30, 45, 60));
    context.PopViewport();

    context.mScissorStack.emplace_back(0, 0, 20, 20);
    context.mViewportStack.emplace_back(0, 0, 20, 20);
    context.PushViewport({10, 20, 30, 40});
    EXPECT_EQ(context.mScissorStack.back(), juce::Rectangle<int>(0, 0, 0, 0));
    EXPECT_EQ(context.mViewportStack.back(), juce::Rectangle<int>(15, 30, 45, 60));
    context.PopViewport();
    EXPECT_EQ(context.mScissorStack.size(), 1u);
    EXPECT_EQ(context.mViewportStack.size(), 1u);

    // An edge touching the scissor keeps a zero-wide rectangle in place.
    context.mRenderScale = 1.0f;
    context.PushViewport({20, 0, 10, 10});
    EXPECT_EQ(context.mScissorStack.back(), juce::Rectangle<int>(20, 0, 0, 10));
}

TEST(OpenGLWalk, PushViewportBeyondTheIntRangeIsClamped)
{
    // Scaled, the left edge falls below the int range: it is held at the smallest int and the
    // width (3e9 pixels) at the largest, rather than the width overflowing into a negative number.
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    VelmoraContext context;
    context.mRenderScale = 1.5f;
    context.PushViewport({-2000000000, 0, 2000000000, 10});
    EXPECT_EQ(context.mViewportStack.back(), juce::Rectangle<int>(kMin, 0, kMax, 15));
    EXPECT_EQ(context.mScissorStack.back(), juce::Rectangle<int>(kMin, 0, kMax, 15));
}

struct Tree
{
    Tree()
    {
        root.setBounds(0, 0, 200, 100);
        context.mRootComponent = &root;
        root.SetContext(&context);
        inside = AddChild<GLWidget>(root, "inside", {10, 20, 30, 40});
        outside = AddChild<GLWidget>(root, "outside", {300, 20, 30, 40});
        plain = AddChild(root, "plain", {50, 0, 100, 100});
        nested = AddChild<GLWidget>(*plain, "nested", {5, 5, 10, 10});
        for (SmartComponent* c : {static_cast<SmartComponent*>(inside), static_cast<SmartComponent*>(outside), plain,
                                  static_cast<SmartComponent*>(nested)})
            c->AttachToParentContext();
    }
    void Walk()
    {
        context.PushViewport(root.getLocalBounds());
        root.RenderOpenGL({0, 0});
        context.PopViewport();
    }
    SmartComponent root{"root"};
    VelmoraContext context;
    GLWidget* inside;
    GLWidget* outside;
    SmartComponent* plain;
    GLWidget* nested;
};

TEST(OpenGLWalk, ChildrenGetTheirViewportsAndTheStacksStayBalanced)
{
    Testing::GLRecorder gl;
    Tree tree;
    EXPECT_TRUE(tree.context.mServesOpenGL);
    tree.Walk();
    EXPECT_EQ(tree.inside->drawn, 1);
    EXPECT_EQ(tree.outside->drawn, 0);
    EXPECT_EQ(tree.nested->drawn, 1);
    EXPECT_TRUE(tree.context.mScissorStack.empty());
    EXPECT_TRUE(tree.context.mViewportStack.empty());
    // y counted upwards: the inside child (10, 20, 30, 40) in a root 100 high sits at y 40.
    const auto calls = gl.Calls();
    const auto draw = std::find(calls.begin(), calls.end(), "draw inside");
    ASSERT_NE(draw, calls.end());
    EXPECT_NE(std::find(calls.begin(), draw, "Viewport(10,40,30,40)"), draw);
    // The nested child: (50 + 5, 100 - 5 - 10) in root pixels.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Viewport(55,85,10,10)"), calls.end());
    EXPECT_EQ(gl.CallsStartingWith("PushMatrix").size(), gl.CallsStartingWith("PopMatrix").size());
}

TEST(OpenGLWalk, RotatedChildTurnsTheModelviewAndLeavesTheTransform)
{
    Testing::GLRecorder gl;
    Tree tree;
    tree.inside->SetRotation(30.0f);
    tree.Walk();
    EXPECT_EQ(gl.CallsStartingWith("Rotatef"), std::vector<std::string>{"Rotatef(-30,0,0,1)"});
    EXPECT_EQ(gl.CallsStartingWith("PushMatrix").size(), 1u);
    EXPECT_EQ(gl.CallsStartingWith("PopMatrix").size(), 1u);
    EXPECT_TRUE(tree.context.mTransform.isIdentity());
}

TEST(OpenGLWalk, OverlayIsDrawnOnlyWithAlpha)
{
    for (const juce::uint32 argb : {0x80FF0000u, 0x00FF0000u})
    {
        Testing::GLRecorder gl;
        Tree tree;
        tree.root.SetOpenGLOverlayColour(juce::Colour(argb));
        tree.Walk();
        if (argb >> 24 == 0)
        {
            EXPECT_TRUE(gl.CallsStartingWith("Rectf").empty());
            continue;
        }
        EXPECT_EQ(gl.CallsStartingWith("Ortho"), std::vector<std::string>{"Ortho(0,200,0,100,-1,1)"});
        EXPECT_EQ(gl.CallsStartingWith("Color4f"), std::vector<std::string>{"Color4f(1,0,0,0.501961)"});
        EXPECT_EQ(gl.CallsStartingWith("Rectf"), std::vector<std::string>{"Rectf(0,0,200,100)"});
    }
}

TEST(OpenGLWalk, NothingIsDrawnWithoutAContextOrUnderASavedImage)
{
    Testing::GLRecorder gl;
    Tree tree;
    tree.plain->SetPaintFromSavedImage(true, false);
    tree.Walk();
    EXPECT_EQ(tree.nested->drawn, 0);
    EXPECT_EQ(tree.inside->drawn, 1);

    GLWidget loose("loose");
    loose.RenderOpenGL({0, 0});
    EXPECT_EQ(loose.drawn, 0);
}

TEST(OpenGLWalk, ReadBackBufferGrowsAndNeverShrinks)
{
    SmartComponent root("root");
    VelmoraContext context;
    context.mRootComponent = &root;
    root.setBounds(0, 0, 2000, 1500);
    context.UpdateBuffer();
    EXPECT_FALSE(context.mReadBackBuffer.isValid());
    context.mServesOpenGL = true;
    context.UpdateBuffer();
    ASSERT_EQ(context.mReadBackBuffer.getBounds(), juce::Rectangle<int>(0, 0, 2000, 1500));
    void* pixels = context.mReadBackPixels;
    root.setBounds(0, 0, 1000, 750);
    context.UpdateBuffer();
    EXPECT_EQ(context.mReadBackPixels, pixels);
    EXPECT_EQ(context.mReadBackBuffer.getWidth(), 2000);
    root.setBounds(0, 0, 2100, 1500);
    context.UpdateBuffer();
    EXPECT_EQ(context.mReadBackBuffer.getBounds(), juce::Rectangle<int>(0, 0, 2100, 1500));
    context.mServesOpenGL = false;
    context.UpdateBuffer();
    EXPECT_FALSE(context.mReadBackBuffer.isValid());
}

TEST(OpenGLWalk, OpenGLContentAndSavedImageRefresh)
{
    Tree tree;
    tree.outside->setVisible(false);
    tree.inside->setVisible(false);
    EXPECT_TRUE(tree.plain->HasOpenGLContent());
    tree.nested->setVisible(false);
    EXPECT_FALSE(tree.plain->HasOpenGLContent());
    EXPECT_FALSE(tree.root.HasOpenGLContent());

    // A saved image in force and clean: no new image, the children are refreshed instead.
    tree.nested->setVisible(true);
    tree.root.SetPaintFromSavedImage(true, false);
    tree.nested->SetPaintFromSavedImage(true, true);
    tree.root.RefreshSavedImages();
    EXPECT_FALSE(tree.root.GetSavedImage().isValid());
    EXPECT_TRUE(tree.nested->IsPaintedFromSavedImage());
    // Without a display the child's image is null, as a component on no screen gets.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        EXPECT_FALSE(tree.nested->GetSavedImage().isValid());
    }
}

// The root view's background renderer in a saved image: drawn only for the root, inside its own
// projection, and read back upright (the read-back's first row is the bottom of the image).
TEST(OpenGLWalk, BackgroundRendererDrawsOnlyForTheRootViewAndReadsBackUpright)
{
    struct Background : IOpenGLBackgroundRenderer
    {
        void Render() override { Testing::GLRecorder::Current().Add("render background"); }
    };
    Testing::GLRecorder gl;
    ViewComp view("View");
    view.setBounds(0, 0, 20, 10);
    auto* widget = AddChild<GLWidget>(view, "widget", {0, 0, 20, 10});
    widget->AttachToParentContext();
    VelmoraContext& context = *view.GetContext();
    juce::OpenGLContext unattached;
    context.mOpenGLContext = &unattached;
    context.mServesOpenGL = true;
    context.UpdateBuffer();
    ASSERT_TRUE(context.mReadBackBuffer.isValid());
    // What the driver would have read back: the bottom row red.
    context.mReadBackBuffer.clear({0, 0, 20, 1}, juce::Colours::red);

    juce::Image image(juce::Image::ARGB, 20, 10, true);
    {
        juce::Graphics graphics(image);
        view.PaintOpenGLBackgroundIntoImage(graphics);
    }
    EXPECT_TRUE(gl.Calls().empty()) << "no renderer, nothing drawn";

    view.SetOpenGLBackgroundRenderer(std::make_unique<Background>());
    {
        juce::Graphics graphics(image);
        widget->PaintOpenGLBackgroundIntoImage(graphics);
    }
    EXPECT_TRUE(gl.Calls().empty()) << "only the root view draws its background";
    {
        juce::Graphics graphics(image);
        view.PaintOpenGLBackgroundIntoImage(graphics);
    }
    const auto calls = gl.Calls();
    const auto push = std::find(calls.begin(), calls.end(), "PushMatrix()");
    const auto render = std::find(calls.begin(), calls.end(), "render background");
    const auto pop = std::find(calls.begin(), calls.end(), "PopMatrix()");
    ASSERT_NE(render, calls.end());
    ASSERT_NE(pop, calls.end());
    EXPECT_TRUE(push < render && render < pop);
    EXPECT_EQ(gl.CallsStartingWith("ReadPixels").size(), 1u);
    EXPECT_EQ(image.getPixelAt(5, 9), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(5, 0).getAlpha(), 0);

    context.mOpenGLContext = nullptr;
}

// The second real-context test: the overlay of the view drawn by Mesa's software renderer and read
// back with glReadPixels on the render thread, then a frame buffer drawn into and read back.
TEST(OpenGLWalk, RealContextOverlayReadsBackOnTheRenderThread)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    ViewComp view("View");
    view.setSize(64, 32);
    BaseView base(nullptr, &view, true);
    view.SetBaseView(&base);
    base.addToDesktop(0);
    base.setVisible(true);
    view.AttachRenderContext();
    Testing::PumpUntil([&] { return !base.GetOpenGLVersion().empty(); }, std::chrono::seconds(10));
    juce::OpenGLContext* context = view.GetOpenGLContext();
    if (base.GetOpenGLVersion().empty() || context == nullptr)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    // The view's own frames stop, so that nothing waits on this thread while it waits below.
    SignalInfo slot;
    ASSERT_TRUE(view.GetSlot("SetOpenGLRendering", slot));
    boost::any_cast<std::function<void(int)>>(slot.value)(1);
    view.SetOpenGLOverlayColour(juce::Colour(0x80FF0000u));
    std::array<juce::uint8, 4> pixel{};
    std::array<juce::uint8, 4> left{};
    std::array<juce::uint8, 4> right{};
    bool made = false;
    context->executeOnGLThread(
        [&](juce::OpenGLContext&)
        {
            using namespace juce::gl;
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            VelmoraContext& state = *view.GetContext();
            state.PushViewport(view.getLocalBounds());
            state.ApplyScissorAndViewport();
            view.RenderOpenGL({0, 0});
            state.PopViewport();
            glReadPixels(32, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());

            // A frame buffer made through the function table: cleared green, its left half blue.
            namespace GLU = JuceVelmoraLib::OpenGLGraphicalUtility;
            GLU::FrameBuffer buffer;
            made = buffer.Initialise(8, 8);
            GLU::RenderIntoFrameBuffer(
                &buffer,
                [] {
                    GLU::FillRect({-1.0f, -1.0f, 1.0f, 2.0f}, juce::Colours::blue);
                },
                juce::Colours::lime);
            glBindFramebuffer(GL_FRAMEBUFFER, buffer.GetFrameBufferID());
            glReadPixels(1, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left.data());
            glReadPixels(6, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        },
        true);
    view.ReleaseOpenGLContext();
    base.removeFromDesktop();
    // Half red over transparent black; alpha from the separate blend (0.5 over 0).
    EXPECT_NEAR(pixel[0], 128, 2);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_NEAR(pixel[3], 128, 2);
    ASSERT_TRUE(made);
    EXPECT_EQ(left, (std::array<juce::uint8, 4>{0, 0, 255, 255}));
    EXPECT_EQ(right, (std::array<juce::uint8, 4>{0, 255, 0, 255}));
}

} // namespace

namespace {

class PaintCounter : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void paint(juce::Graphics& ioGraphics) override
    {
        ++paints;
        SmartComponent::paint(ioGraphics);
    }
    int paints = 0;
};

} // namespace

// The toolkit tells only the component whose visibility changed: a widget deeper under a page hidden
// when the window opened still asks for frames once the page is shown.
TEST(OpenGLWalk, RepaintRequestsFollowTheShowingOfADistantAncestor)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    VelmoraContext context; // no OpenGL: a request repaints in software
    SmartComponent window("window");
    window.setBounds(juce::Rectangle<int>(100, 100).withPosition(Testing::TopLeftAwayFromPointerWarps(100, 100)));
    SmartComponent* page = AddChild(window, "page", {0, 0, 100, 100});
    SmartComponent* holder = AddChild(*page, "holder", {0, 0, 100, 100});
    auto* widget = AddChild<PaintCounter>(*holder, "widget", {0, 0, 50, 50});
    widget->SetContext(&context);
    page->setVisible(false);
    window.addToDesktop(0);
    window.setVisible(true);
    page->setVisible(true);
    ASSERT_TRUE(Testing::PumpUntil([&] { return widget->paints > 0; }, std::chrono::seconds(5)));
    Testing::PumpFor(std::chrono::milliseconds(50));
    widget->paints = 0;
    widget->TriggerOpenGLRepaint();
    EXPECT_TRUE(Testing::PumpUntil([&] { return widget->paints > 0; }, std::chrono::seconds(5)));
    window.removeFromDesktop();
}
