// The OpenGL animated image: one texture per distinct frame (counted by a recording factory), the
// resets, nothing in the software pass; and one frame drawn and read back from a real context on
// the virtual display.

#include "jucevelmoralib/src/widgets/GLAnimatedImage.h"

#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

struct TextureLog
{
    int made = 0;
    int alive = 0;
    std::vector<juce::Colour> loaded;
    int draws = 0;
};

class RecordingTexture final : public GLAnimatedImage::Texture
{
public:
    explicit RecordingTexture(TextureLog& ioLog) : mLog(ioLog) { ++mLog.made, ++mLog.alive; }
    ~RecordingTexture() override { --mLog.alive; }
    void Load(const juce::Image& inImage) override { mLog.loaded.push_back(inImage.getPixelAt(0, 0)); }
    void Draw(int, int) override { ++mLog.draws; }

private:
    TextureLog& mLog;
};

juce::Image Frame(juce::Colour inColour)
{
    juce::Image image(juce::Image::ARGB, 4, 4, false);
    image.clear(image.getBounds(), inColour);
    return image;
}

class GLImages : public ::testing::Test
{
protected:
    GLImages()
    {
        image.setBounds(0, 0, 20, 20);
        image.SetTextureFactory([this] { return std::make_unique<RecordingTexture>(log); });
    }
    GLAnimatedImage image{"anim"};
    TextureLog log;
};

TEST_F(GLImages, EachDistinctFrameIsUploadedOnce)
{
    const std::array<juce::Image, 4> frames{Frame(juce::Colours::red), Frame(juce::Colours::green),
                                            Frame(juce::Colours::blue), Frame(juce::Colours::white)};
    for (int cycle = 0; cycle < 3; ++cycle)
        for (const auto& frame : frames)
        {
            image.SetBackgroundImage(frame, false);
            image.RenderImage();
        }
    EXPECT_EQ(log.made, 4);
    EXPECT_EQ(log.draws, 12);
    EXPECT_EQ(image.GetTextureCount(), 4u);
    // Another handle to the same pixels reuses the texture.
    juce::Image same = frames[2];
    image.SetBackgroundImage(same, false);
    image.RenderImage();
    EXPECT_EQ(log.made, 4);

    // A resize drops them all before the next draw; only the frame drawn then is uploaded again.
    image.setBounds(0, 0, 30, 30);
    image.RenderImage();
    EXPECT_EQ(log.alive, 1);
    EXPECT_EQ(image.GetTextureCount(), 1u);
    // A reset request likewise.
    image.SetBackgroundImage(frames[0], true);
    image.RenderImage();
    EXPECT_EQ(log.alive, 1);
    EXPECT_EQ(log.loaded.back(), juce::Colours::red);
    // The context going away drops them too.
    image.OpenGLContextClosing();
    EXPECT_EQ(log.alive, 0);
}

TEST_F(GLImages, AnEmptyImageDrawsNothingAndTheSoftwarePassNothingAtAll)
{
    image.SetBackgroundImage(Frame(juce::Colours::red), false);
    image.RenderImage();
    image.SetBackgroundImage(juce::Image(), false);
    image.RenderImage();
    EXPECT_EQ(log.draws, 1);
    EXPECT_EQ(image.GetTextureCount(), 1u);
    // Nor does a resize while the image is empty: the cache is dropped only when the next image draws.
    image.setBounds(0, 0, 30, 30);
    image.RenderImage();
    EXPECT_EQ(image.GetTextureCount(), 1u);
    image.SetBackgroundImage(Frame(juce::Colours::green), false);
    image.RenderImage();
    EXPECT_EQ(log.alive, 1);
    EXPECT_EQ(log.loaded.back(), juce::Colours::green);
    image.setBounds(0, 0, 20, 20);
    image.SetBackgroundImage(juce::Image(), false);
    image.GetNormalDrawable().GetBackground().SetColour(juce::Colours::red);
    const juce::Image painted = Testing::RenderComponent(image);
    EXPECT_EQ(painted.getPixelAt(10, 10).getAlpha(), 0);
    // Without a current context the walk's hook does nothing.
    image.SetBackgroundImage(Frame(juce::Colours::blue), false);
    image.RenderOpenGLWithinParentContext();
    EXPECT_EQ(log.draws, 2);
}

TEST(GLImageOnScreen, RealContextDrawsTheFrame)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    Testing::OnScreenView screen(64, 32);
    ViewComp& view = screen.view;
    auto imageOwned = std::make_unique<GLAnimatedImage>("anim");
    auto* image = imageOwned.get();
    image->setBounds(16, 8, 32, 16);
    view.addAndMakeVisible(image);
    view.AddSmartChild(std::move(imageOwned));
    juce::OpenGLContext* context = screen.Open({image});
    if (context == nullptr)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    SignalInfo slot;
    ASSERT_TRUE(view.GetSlot("SetOpenGLRendering", slot));
    boost::any_cast<std::function<void(int)>>(slot.value)(1);
    image->SetBackgroundImage(Frame(juce::Colour(0xFF20C040u)), false);

    size_t textures = 0;
    // y counts upwards: the image (16, 8, 32, 16) in a view 32 high covers rows 8 to 23.
    const std::vector<Testing::Pixel> pixels = Testing::RenderAndReadPixels(view, *context, {{32, 16}, {4, 4}},
                                                                            [&]
                                                                            {
                                                                                textures = image->GetTextureCount();
                                                                                image->ReleaseTextures();
                                                                            });
    const Testing::Pixel inside = pixels[0];
    const Testing::Pixel outside = pixels[1];
    view.ReleaseOpenGLContext();
    screen.base.removeFromDesktop();
    EXPECT_EQ(textures, 1u);
    EXPECT_EQ(inside, (std::array<juce::uint8, 4>{0x20, 0xC0, 0x40, 0xFF}));
    EXPECT_EQ(outside, (std::array<juce::uint8, 4>{0, 0, 0, 0}));
}

} // namespace
