// The blurable component's OpenGL passes (uniforms through the recorder, one real frame under the
// virtual display) and the OpenGL adapter's one context notification.

#include "jucevelmoralib/src/DeclarativeUI/VelmoraContext.h"
#include "jucevelmoralib/src/widgets/BlurableComponent.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/graphics/GLRecorder.h"
#include "jucevelmoralib/tests/graphics/RealContextSupport.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class Counting : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void NewOpenGLContextCreated() override { ++created; }
    int created = 0;
};

TEST(BlurableOpenGL, BothDirectionsRunTwoPassesWithTheirSizes)
{
    Testing::GLRecorder gl;
    VelmoraContext context;
    BlurableComponent blur("blur");
    blur.setSize(40, 20);
    blur.SetContext(&context);
    auto* child = new DeclarativeUI::SmartComponent("child");
    child->setBounds(0, 0, 40, 20);
    blur.addAndMakeVisible(child);
    blur.AddSmartChild(child);
    blur.RequestSnapshot();
    blur.mBlurMode = BlurableComponent::kBoth;
    blur.mBlurSize = 8.0f;
    blur.RenderOpenGLWithinParentContext();
    EXPECT_TRUE(gl.CallsStartingWith("Uniform1f(blurSize").empty()) << "nothing while the snapshot is pending";
    blur.TakeRequestedSnapshot();
    EXPECT_FALSE(child->isVisible()) << "the snapshot stands for the children";
    EXPECT_EQ(blur.GetSnapshot().getWidth(), 40);
    blur.RenderOpenGLWithinParentContext();
    EXPECT_EQ(gl.CallsStartingWith("Uniform1f(blurSize"), (std::vector<std::string>{"Uniform1f(blurSize,5)", "Uniform1f(blurSize,9)"}));
    EXPECT_EQ(gl.CallsStartingWith("Uniform1f(width"), std::vector<std::string>{"Uniform1f(width,40)"});
    EXPECT_EQ(gl.CallsStartingWith("Uniform1f(height"), std::vector<std::string>{"Uniform1f(height,20)"});
    EXPECT_TRUE(blur.mTextureReady);
    gl.Clear();
    blur.mBlurMode = BlurableComponent::kHorizontal;
    blur.RenderOpenGLWithinParentContext();
    EXPECT_EQ(gl.CallsStartingWith("Uniform1f(blurSize"), std::vector<std::string>{"Uniform1f(blurSize,9)"});
    EXPECT_TRUE(gl.CallsStartingWith("TexImage2D").empty()) << "the snapshot texture is built once";
    gl.Clear();
    blur.mBlurMode = BlurableComponent::kNone;
    blur.RenderOpenGLWithinParentContext();
    EXPECT_TRUE(gl.Calls().empty());
    blur.ShowChildren();
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(blur.HasOpenGLContent()) << "plain children draw no OpenGL";
}

TEST(BlurableOpenGL, AdapterTellsItsTreeOnce)
{
    BaseViewOpenGLAdapter adapter("root");
    auto* child = new Counting("child");
    adapter.addAndMakeVisible(child);
    adapter.AddSmartChild(child);
    adapter.RenderOpenGLWithinParentContext();
    adapter.RenderOpenGLWithinParentContext();
    EXPECT_TRUE(adapter.IsInitialised());
    EXPECT_EQ(child->created, 1);
}

// Under the virtual display (Mesa): a blurred uniform colour stays that colour inside.
TEST(BlurableOpenGL, RealContextDrawsTheBlurredSnapshot)
{
    Testing::DesktopLock desktopLock;
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    Testing::OnScreenView screen(64, 32);
    auto* blur = new BlurableComponent("blur");
    blur->setBounds(0, 0, 64, 32);
    screen.view.addAndMakeVisible(blur);
    screen.view.AddSmartChild(blur);
    auto* child = new DeclarativeUI::SmartComponent("child");
    child->setBounds(0, 0, 64, 32);
    child->SetBackgroundColour(juce::Colour(0xFF2040C0u));
    blur->addAndMakeVisible(child);
    blur->AddSmartChild(child);
    juce::OpenGLContext* context = screen.Open({blur, child});
    if (context == nullptr)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    blur->SetMotionBlur(BlurableComponent::kHorizontal, 6.0f);
    EXPECT_FALSE(child->isVisible());
    const std::vector<Testing::Pixel> pixels = Testing::RenderAndReadPixels(screen.view, *context, {{32, 16}}, [&]
    {
        blur->OpenGLContextClosing();
    });
    blur->StopMotionBlur();
    EXPECT_TRUE(child->isVisible());
    screen.view.ReleaseOpenGLContext();
    screen.base.removeFromDesktop();
    EXPECT_NEAR(pixels[0][0], 0x20, 3);
    EXPECT_NEAR(pixels[0][1], 0x40, 3);
    EXPECT_NEAR(pixels[0][2], 0xC0, 3);
}

} // namespace
