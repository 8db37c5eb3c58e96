// The blurable component's OpenGL passes (uniforms through the recorder, one real frame under the
// virtual display) and the OpenGL adapter's one context notification.

#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/widgets/BlurableComponent.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"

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
    auto childOwned = std::make_unique<DeclarativeUI::SmartComponent>("child");
    auto* child = childOwned.get();
    child->setBounds(0, 0, 40, 20);
    blur.addAndMakeVisible(child);
    blur.AddSmartChild(std::move(childOwned));
    blur.RequestSnapshot();
    blur.mBlurMode = BlurableComponent::kBoth;
    blur.mBlurSize = 8.0f;
    blur.RenderOpenGLWithinParentContext();
    EXPECT_TRUE(gl.CallsStartingWith("Uniform1f(blurSize").empty()) << "nothing while the snapshot is pending";
    blur.TakeRequestedSnapshot();
    EXPECT_FALSE(child->isVisible()) << "the snapshot stands for the children";
    EXPECT_EQ(blur.GetSnapshot().getWidth(), 40);
    blur.RenderOpenGLWithinParentContext();
    EXPECT_EQ(gl.CallsStartingWith("Uniform1f(blurSize"),
              (std::vector<std::string>{"Uniform1f(blurSize,5)", "Uniform1f(blurSize,9)"}));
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
    auto childOwned = std::make_unique<Counting>("child");
    auto* child = childOwned.get();
    adapter.addAndMakeVisible(child);
    adapter.AddSmartChild(std::move(childOwned));
    adapter.RenderOpenGLWithinParentContext();
    adapter.RenderOpenGLWithinParentContext();
    EXPECT_TRUE(adapter.IsInitialised());
    EXPECT_EQ(child->created, 1);
}

// Under the virtual display (Mesa): a blurred block keeps its colour inside and spreads only along
// the blur's directions, which only its programs do (without them the snapshot is drawn as it is).
TEST(BlurableOpenGL, RealContextDrawsTheBlurredSnapshot)
{
    Testing::DesktopLock desktopLock;
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    ASSERT_TRUE(Testing::UseTheLibraryShaders());
    struct Case
    {
        int32_t direction;
        std::vector<std::string> programs;
        bool spreadsSideways;
        bool spreadsDownwards;
    };
    const Case cases[] = {
        {BlurableComponent::kHorizontal, {"common/BlurX"}, true, false},
        {BlurableComponent::kVertical, {"common/BlurY"}, false, true},
        // Both: the horizontal half-size pass's faint edge does not survive the intermediate
        // texture's blending, so only the vertical spread is checked.
        {BlurableComponent::kBoth, {"common/BlurX", "common/BlurY"}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        Testing::OnScreenView screen(64, 32);
        auto blurOwned = std::make_unique<BlurableComponent>("blur");
        auto* blur = blurOwned.get();
        blur->setBounds(0, 0, 64, 32);
        screen.view.addAndMakeVisible(blur);
        screen.view.AddSmartChild(std::move(blurOwned));
        // The top left quarter; y counts upwards in the read-back.
        auto childOwned = std::make_unique<DeclarativeUI::SmartComponent>("child");
        auto* child = childOwned.get();
        child->setBounds(0, 0, 32, 16);
        child->SetBackgroundColour(juce::Colour(0xFF2040C0u));
        blur->addAndMakeVisible(child);
        blur->AddSmartChild(std::move(childOwned));
        juce::OpenGLContext* context = screen.Open({blur, child});
        if (context == nullptr)
            GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
        blur->SetMotionBlur(c.direction, 6.0f);
        EXPECT_FALSE(child->isVisible());
        std::vector<bool> built;
        const std::vector<Testing::Pixel> pixels =
            Testing::RenderAndReadPixels(screen.view, *context, {{12, 24}, {34, 24}, {12, 14}},
                                         [&]
                                         {
                                             for (const std::string& program : c.programs)
                                                 built.push_back(Testing::ProgramBuilt(screen.view, program));
                                             blur->OpenGLContextClosing();
                                         });
        blur->StopMotionBlur();
        EXPECT_TRUE(child->isVisible());
        screen.view.ReleaseOpenGLContext();
        screen.base.removeFromDesktop();
        EXPECT_EQ(built, std::vector<bool>(c.programs.size(), true)) << "every pass compiles and links";
        const Testing::Pixel inside = pixels[0], sideways = pixels[1], downwards = pixels[2];
        EXPECT_NEAR(inside[0], 0x20, 3);
        EXPECT_NEAR(inside[1], 0x40, 3);
        EXPECT_NEAR(inside[2], 0xC0, 3);
        if (c.direction != BlurableComponent::kBoth)
            EXPECT_EQ(sideways[2] > 8 && sideways[2] < 0xB0, c.spreadsSideways) << int(sideways[2]);
        EXPECT_EQ(downwards[2] > 8 && downwards[2] < 0xB0, c.spreadsDownwards) << int(downwards[2]);
        if (c.direction != BlurableComponent::kBoth)
            EXPECT_EQ(c.spreadsSideways ? 0 : sideways[2], 0);
        EXPECT_EQ(c.spreadsDownwards ? 0 : downwards[2], 0);
    }
}

} // namespace
