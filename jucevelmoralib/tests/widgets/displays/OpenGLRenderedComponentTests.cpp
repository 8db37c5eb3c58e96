// The OpenGL-composited component: dirty areas in device pixels, the frame buffer's life through
// the recorder, the path without a context; and a red component read back from a real context.

#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"

#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"
#include "jucevelmoralib/tests/widgets/displays/DisplayTestSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Cached = OpenGLRenderedSmartComponent::CachedTexture;

namespace {

TEST(CachedTexture, DirtyAreasBecomeWholeDevicePixels)
{
    juce::RectangleList<int> area;
    area.add({1, 1, 1, 1});
    const auto device = Cached::ToDevicePixels(area, 1.5f);
    ASSERT_EQ(device.getNumRectangles(), 1);
    EXPECT_EQ(device.getRectangle(0), juce::Rectangle<int>::leftTopRightBottom(1, 1, 3, 3));
    juce::RectangleList<int> huge;
    huge.add({0, 0, std::numeric_limits<int>::max() / 2, 10});
    EXPECT_EQ(Cached::ToDevicePixels(huge, 4.0f).getRectangle(0).getRight(), std::numeric_limits<int>::max());

    OpenGLRenderedSmartComponent empty("e");
    Cached texture(empty);
    EXPECT_TRUE(texture.invalidateAll());
    EXPECT_TRUE(texture.GetDirtyRegion().isEmpty()) << "no area, nothing to repaint";
}

TEST(CachedTexture, RendersOnlyTheDirtyAreasAndKeepsItsBufferOffTheRenderThread)
{
    OpenGLRenderedSmartComponent component("c");
    component.setBounds(0, 0, 10, 8);
    EXPECT_TRUE(component.RendersOpenGL());
    // No context: no cached image, nothing drawn.
    EXPECT_EQ(component.GetCachedTexture(), nullptr);
    component.RenderOpenGLWithinParentContext();

    Testing::GLRecorder recorder;
    component.NewOpenGLContextCreated();
    Cached* texture = component.GetCachedTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(component.getCachedComponentImage(), texture);
    // The first render makes the buffer at device size and repaints everything.
    ASSERT_TRUE(texture->Render(1.5f));
    ASSERT_EQ(recorder.CallsStartingWith("TexImage2D").size(), 1u);
    EXPECT_NE(recorder.CallsStartingWith("TexImage2D").front().find(",15,12,"), std::string::npos);
    EXPECT_TRUE(texture->GetDirtyRegion().isEmpty());
    // One clear of the device rectangle (1, 1)-(3, 3), y counted from the bottom of 12 rows, in the
    // texture's frame buffer; the one the pass was drawing into is bound again at once.
    recorder.Clear();
    recorder.mFramebufferBinding = 7;
    EXPECT_TRUE(texture->invalidate({1, 1, 1, 1}));
    ASSERT_TRUE(texture->Render(1.5f));
    EXPECT_EQ(recorder.CallsStartingWith("Scissor"), (std::vector<std::string>{"Scissor(1,9,2,2)"}));
    const auto& calls = recorder.Calls();
    const auto clear = std::find_if(calls.begin(), calls.end(),
                                    [](const std::string& inCall) { return inCall.rfind("Clear(", 0) == 0; });
    ASSERT_NE(clear, calls.end());
    const auto binds = recorder.CallsStartingWith("BindFramebuffer");
    ASSERT_GE(binds.size(), 2u);
    EXPECT_EQ(binds[1], "BindFramebuffer(36160,7)");
    EXPECT_EQ(binds.back(), "BindFramebuffer(36160,7)");
    EXPECT_EQ(std::find(clear, calls.end(), "BindFramebuffer(36160,7)") - clear, 2) << "restored right after the clear";
    EXPECT_TRUE(recorder.CallsStartingWith("TexImage2D").empty()) << "same size: the buffer stays";

    // The message thread has no context: the buffer stays until the render thread closes it.
    recorder.mContextActive = false;
    texture->releaseResources();
    EXPECT_TRUE(texture->HasFrameBuffer());
    EXPECT_FALSE(texture->Render(1.0f));
    recorder.mContextActive = true;
    recorder.Clear();
    component.OpenGLContextClosing();
    EXPECT_EQ(component.GetCachedTexture(), nullptr);
    EXPECT_EQ(component.getCachedComponentImage(), nullptr);
    EXPECT_EQ(recorder.CallsStartingWith("DeleteFramebuffers").size(), 1u);
}

TEST(CachedTexture, ACompositedComponentAsksForNoReadBack)
{
    DeclarativeUI::SmartComponent root("root");
    VelmoraContext context;
    root.setBounds(0, 0, 100, 50);
    context.mRootComponent = &root;
    root.SetContext(&context);
    const auto add = [&](std::unique_ptr<DeclarativeUI::SmartComponent> inChild)
    {
        inChild->setBounds(0, 0, 20, 20);
        root.addAndMakeVisible(inChild.get());
        DeclarativeUI::SmartComponent* child = root.AddSmartChild(std::move(inChild));
        child->AttachToParentContext();
        return child;
    };
    DeclarativeUI::SmartComponent* composited = add(std::make_unique<OpenGLRenderedSmartComponent>("composited"));
    EXPECT_TRUE(composited->RendersOpenGL());
    EXPECT_FALSE(context.mServesOpenGL);
    EXPECT_FALSE(composited->HasOpenGLContent());
    EXPECT_FALSE(root.HasOpenGLContent());
    // A component drawing OpenGL itself still does.
    auto drawingOwned = std::make_unique<DeclarativeUI::SmartComponent>("drawing");
    auto* drawing = drawingOwned.get();
    drawing->SetRendersOpenGL(true);
    add(std::move(drawingOwned));
    EXPECT_TRUE(context.mServesOpenGL);
    EXPECT_TRUE(root.HasOpenGLContent());
}

class Composited : public Testing::DisplayFixture
{
};

TEST_F(Composited, TheTagMakesAnOpenGLRenderedComponent)
{
    auto component = Make<OpenGLRenderedSmartComponent>("<opengl-smartcomponent/>");
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->RendersOpenGL());
    // Without a context JUCE paints it as any component.
    component->GetNormalDrawable().GetBackground().SetColour(juce::Colours::red);
    EXPECT_EQ(Testing::RenderComponent(*component).getPixelAt(5, 5), juce::Colours::red);
}

TEST(OpenGLRenderedOnScreen, RealContextComposesTheCachedTexture)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    ASSERT_TRUE(Testing::UseTheLibraryShaders());
    Testing::OnScreenView screen(64, 32);
    DeclarativeUI::ViewComp& view = screen.view;
    auto redOwned = std::make_unique<OpenGLRenderedSmartComponent>("red");
    auto* red = redOwned.get();
    red->setBounds(16, 8, 32, 16);
    red->GetNormalDrawable().GetBackground().SetColour(juce::Colours::red);
    view.addAndMakeVisible(red);
    view.AddSmartChild(std::move(redOwned));
    juce::OpenGLContext* context = screen.Open({red});
    if (context == nullptr)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    DeclarativeUI::SignalInfo slot;
    ASSERT_TRUE(view.GetSlot("SetOpenGLRendering", slot));
    boost::any_cast<std::function<void(int)>>(slot.value)(1);
    Testing::PumpUntil([&] { return red->GetCachedTexture() != nullptr; }, std::chrono::seconds(5));
    ASSERT_NE(red->GetCachedTexture(), nullptr);
    red->GetCachedTexture()->invalidateAll();
    bool built = false;
    const std::vector<Testing::Pixel> pixels =
        Testing::RenderAndReadPixels(view, *context, {{32, 16}, {4, 4}, {17, 9}, {46, 22}},
                                     [&] { built = Testing::ProgramBuilt(view, "common/Texture"); });
    view.ReleaseOpenGLContext();
    Testing::PumpUntil([&] { return red->getCachedComponentImage() == nullptr; }, std::chrono::seconds(5));
    const bool remains = red->GetCachedTexture() != nullptr || red->getCachedComponentImage() != nullptr;
    screen.base.removeFromDesktop();
    EXPECT_EQ(pixels[0], (std::array<juce::uint8, 4>{0xFF, 0, 0, 0xFF}));
    EXPECT_EQ(pixels[1], (std::array<juce::uint8, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(built) << "the texture's program compiles and links";
    EXPECT_EQ(pixels[2], (std::array<juce::uint8, 4>{0xFF, 0, 0, 0xFF})) << "the texture reaches the corners";
    EXPECT_EQ(pixels[3], (std::array<juce::uint8, 4>{0xFF, 0, 0, 0xFF}));
    EXPECT_FALSE(remains) << "closing the context frees the frame buffer and the cached image";
}

} // namespace
