// The feedback tracer: its compressed history filling from the right, a flat history asking for no
// new frame, byte samples, the kept ordinate rule, the data-type check and the dimmed graduations.

#include "jucevelmoralib/src/widgets/displays/FeedbackTracer.h"

#include "jucevelmoralib/tests/JuceAssertionCapture.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/displays/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class Feedback : public Testing::DisplayFixture
{
protected:
    std::unique_ptr<FeedbackTracer> Tracer(const std::string& inAttributes = {})
    {
        generator.mParams[30] = {"Feedback", {}, 0.0f, 0.0f, 40};
        return Make<FeedbackTracer>("<feedbacktracer param=\"30\" feedback-history-size=\"100\" " + inAttributes + "/>",
                                    200, 100);
    }
};

TEST_F(Feedback, HistoryFillsFromTheRightAndScrolls)
{
    auto tracer = Tracer();
    std::vector<float> block(10);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(i % 3) * 0.3f;
    EXPECT_TRUE(tracer->AddSamples(block));
    EXPECT_EQ(tracer->GetTotal(), 10u);
    const auto first = tracer->ComputeVertices();
    ASSERT_GE(first.size(), 2u);
    EXPECT_FLOAT_EQ(first[0], 180.0f) << "a tenth of the history starts at 0.9 W";
    for (int i = 0; i < 10; ++i)
        tracer->AddSamples(block);
    EXPECT_EQ(tracer->GetTotal(), 100u);
    EXPECT_FLOAT_EQ(tracer->ComputeVertices()[0], 0.0f);
    float covered = 0.0f;
    for (const auto& point : tracer->GetHistory())
        covered += point.mCount;
    EXPECT_NEAR(covered, 100.0f, 1.0f);
}

TEST_F(Feedback, RecreatedOrReboundControllersStartANewHistory)
{
    auto tracer = Tracer();
    tracer->AddSamples(std::vector<float>(10, 0.5f));
    const float two[] = {0.25f, 0.75f};
    generator.mParams[30].mData.assign(reinterpret_cast<const char*>(two), reinterpret_cast<const char*>(two) + 8);
    // Re-creation re-reads the current block into an emptied history.
    tracer->RecreateParamControllers();
    EXPECT_EQ(tracer->GetTotal(), 2u);
    ASSERT_FALSE(tracer->GetHistory().empty());
    EXPECT_FLOAT_EQ(tracer->GetHistory().front().mValue, 0.25f);
    generator.mParams[31] = {"Other", {}, 0.0f, 0.0f, 40};
    generator.mParams[31].mData = generator.mParams[30].mData;
    tracer->SetParamIdAt(0, 31, true);
    EXPECT_EQ(tracer->GetTotal(), 2u);
    // Another slot's change leaves the history alone.
    tracer->OnParamIdChanged(1, 32);
    EXPECT_EQ(tracer->GetTotal(), 2u);
}

TEST_F(Feedback, AFlatFullHistoryAsksForNoNewFrame)
{
    auto tracer = Tracer();
    const std::vector<float> flat(100, 0.25f);
    EXPECT_TRUE(tracer->AddSamples(flat)) << "the flat value is new";
    EXPECT_FALSE(tracer->AddSamples(flat));
    EXPECT_FALSE(tracer->AddSamples(std::vector<float>(10, 0.25f)));
    EXPECT_FLOAT_EQ(tracer->GetFlatValue(), 0.25f);
    EXPECT_TRUE(tracer->AddSamples(std::vector<float>(10, 0.5f)));
    EXPECT_FLOAT_EQ(tracer->GetFlatValue(), -1.0f);
}

TEST_F(Feedback, OrdinatesBytesAndErrors)
{
    auto tracer = Tracer("line-thickness=\"2\" line-thickness-relative-to-width=\"0\"");
    EXPECT_FLOAT_EQ(tracer->Ordinate(0.5f), 2.0f);
    EXPECT_FLOAT_EQ(tracer->Ordinate(1.0f), 98.0f);
    auto bytes = Tracer("feedback-data-type=\"byte\"");
    generator.mParams[30].mData = {static_cast<char>(255), 0};
    bytes->OnParamChanged(30);
    ASSERT_FALSE(bytes->GetHistory().empty());
    EXPECT_FLOAT_EQ(bytes->GetHistory().front().mValue, 1.0f);
    EXPECT_EQ(BuildError(R"(<feedbacktracer param="30" feedback-data-type="double"/>)"),
              "M: feedback-data-type unknown: double");
    Testing::CallSlot<void(int)>(*bytes, "ShowFeedback", 0);
    EXPECT_TRUE(bytes->GetHistory().empty());
    Testing::CallSlot<void(int)>(*bytes, "SetBipolar", 1);
    EXPECT_TRUE(bytes->IsBipolar());
}

// A description may ask for billions of grid lines (the largest count its reader takes runs for ever):
// the tracer draws one a pixel of its grid's span, as the picture of exactly that many.
TEST_F(Feedback, MoreGridLinesThanPixelsDrawOneAPixel)
{
    const auto picture = [&](const std::string& inColumns, const std::string& inRows)
    {
        auto tracer =
            Tracer("grid-color=\"FFFFFFFF\" horizontal-grid=\"" + inColumns + "\" vertical-grid=\"" + inRows + "\"");
        juce::Image image(juce::Image::ARGB, tracer->getWidth(), tracer->getHeight(), true);
        juce::Graphics graphics(image);
        tracer->PaintBackground(graphics);
        return image;
    };
    // 200 x 100: the grid spans 198 x 98 pixels.
    EXPECT_TRUE(Testing::SamePicture(picture("4294967295", "4294967295"), picture("198", "98")));
    EXPECT_FALSE(Testing::SamePicture(picture("198", "98"), picture("197", "97")))
        << "counts within the span are drawn as given";
}

// A column's alpha is the grid colour's times its weight, rounded halves away from zero: 30 x 0.35
// is 10.5, drawn at 11.
TEST_F(Feedback, GridColumnAlphasRoundHalvesAwayFromZero)
{
    auto tracer = Tracer("grid-color=\"1EFFFFFF\" horizontal-grid=\"16\" vertical-grid=\"1\"");
    tracer->setSize(162, 100);
    juce::Image image(juce::Image::ARGB, tracer->getWidth(), tracer->getHeight(), true);
    juce::Graphics graphics(image);
    tracer->PaintBackground(graphics);
    // Column 1 of 16 over the 160 pixels of the grid starts at x = 11; column 4 weighs 1.
    EXPECT_EQ(image.getPixelAt(11, 50).getAlpha(), 11);
    EXPECT_EQ(image.getPixelAt(41, 50).getAlpha(), 30);
}

// A thickness of half the width or more leaves the graduation and zero lines no room: they are not
// drawn, and no rectangle of negative width reaches the graphics. A tracer given its width only after
// it was built keeps a thickness of its whole width.
TEST_F(Feedback, LinesWithoutRoomAreNotDrawn)
{
    generator.mParams[30] = {"Feedback", {}, 0.0f, 0.0f, 40};
    const std::string lines = R"(graduation-color="FFFFFFFF" grid-color="00000000" )";
    struct Case
    {
        std::string mAttributes;
        int mBuiltWidth;
    };
    for (const Case& c : {Case{"", 0}, Case{R"(line-thickness="30" line-thickness-relative-to-width="0")", 40}})
    {
        auto tracer = Make<FeedbackTracer>("<feedbacktracer param=\"30\" feedback-history-size=\"100\" " + lines +
                                               c.mAttributes + "/>",
                                           c.mBuiltWidth, 20);
        tracer->setSize(40, 20);
        juce::Image image(juce::Image::ARGB, 40, 20, true);
        Testing::JuceAssertionCapture assertions;
        {
            juce::Graphics graphics(image);
            tracer->PaintBackground(graphics);
        }
        EXPECT_EQ(assertions.Failures(), std::vector<std::string>{}) << c.mAttributes;
        EXPECT_EQ(image.getPixelAt(20, 10).getAlpha(), 0) << c.mAttributes << ": no line";
    }
}

// Under the virtual display (Mesa): the curve comes only from its program; without it nothing is drawn.
TEST_F(Feedback, RealContextDrawsTheCurveWithItsShader)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    ASSERT_TRUE(Testing::UseTheLibraryShaders());
    Testing::OnScreenView screen(200, 100);
    auto tracerOwned = Tracer("feedback-color=\"FF40C0F0\"");
    FeedbackTracer* tracer = tracerOwned.get();
    screen.view.addAndMakeVisible(tracer);
    screen.view.AddSmartChild(std::move(tracerOwned));
    // 0.75 for 60 samples, then 0.25: one line at mid height from x = 0 to x = 120.
    std::vector<float> samples(60, 0.75f);
    samples.resize(100, 0.25f);
    tracer->AddSamples(samples);
    juce::OpenGLContext* context = screen.Open({tracer});
    if (context == nullptr)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    bool built = false;
    const std::vector<Testing::Pixel> pixels =
        Testing::RenderAndReadPixels(screen.view, *context, {{60, 50}, {60, 95}, {190, 95}},
                                     [&] { built = Testing::ProgramBuilt(screen.view, "common/FeedbackTracer"); });
    screen.view.ReleaseOpenGLContext();
    screen.base.removeFromDesktop();
    EXPECT_TRUE(built) << "the curve's program compiles and links";
    const Testing::Pixel line = pixels[0];
    EXPECT_GT(line[1], 0x80) << "the curve in the feedback colour";
    EXPECT_GT(line[2], 0x90);
    EXPECT_LT(line[0], line[1]);
    EXPECT_EQ(pixels[1][1], 0) << "nothing above the curve";
    EXPECT_EQ(pixels[2][1], 0);
}

// A history of more than 64 points is drawn in strips of the curve: the glow and the fill run on across
// the seams unchanged (no doubled blending, no gap).
TEST_F(Feedback, RealContextDrawsAcrossTheStripSeamsUnchanged)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    ASSERT_TRUE(Testing::UseTheLibraryShaders());
    // A glow widens the margin the strips leave each other.
    auto tracer = Tracer("feedback-color=\"FF40C0F0\" with-alpha=\"1\" glow-size=\"20\"");
    tracer->setBounds(0, 0, 200, 100);
    tracer->AddSamples(std::vector<float>(100, 0.75f));
    const std::optional<juce::Image> picture = Testing::RenderWidgetFrame(std::move(tracer), 200, 100);
    if (!picture)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    // The flat curve lies on rows 49 and 50: row 46 is in its glow, row 80 in the fill under it.
    for (const int y : {46, 80})
    {
        const juce::Colour reference = picture->getPixelAt(10, y);
        EXPECT_GT(reference.getGreen(), 0) << "drawn at row " << y;
        for (int x = 2; x < 180; ++x)
            ASSERT_EQ(picture->getPixelAt(x, y), reference) << "x " << x << ", row " << y;
    }
}

} // namespace
