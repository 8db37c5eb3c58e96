// The image-strip sliders: frame counts from file names, the frame of a value, the mapping table,
// the alpha hit test, hover and marker strips, and the digit read-out's cells; with strips written
// by the fixture into a temporary resource folder.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageSlider.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageTextSlider.h"

#include "basictools/Resources.h"
#include "basictools/testing/DecimalCommaLocale.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;
using Testing::ThrownTextAt;

namespace fs = std::filesystem;

namespace {

class ImageSliders : public Testing::SliderFixture
{
protected:
    ImageSliders()
    {
        root = fs::canonical(temp.Path()).string();
        Resources::GetInstance().AddNewResourcesPath(root);
        generator.mParams[1] = {"Level", {}, 0.0f, 0.5f};
        // knob_64: frame i is 8x8; its top half opaque with red channel i, its bottom half white,
        // of alpha 63 on the left and 64 on the right.
        WriteStrip("knob_64.png", 64, 8, 8,
                   [](int inFrame, int inX, int inY)
                   {
                       if (inY < 4)
                           return juce::Colour(static_cast<juce::uint8>(inFrame), juce::uint8{0}, juce::uint8{0});
                       return juce::Colours::white.withAlpha(static_cast<juce::uint8>(inX < 4 ? 63 : 64));
                   });
        WriteStrip("knob_128.png", 128, 2, 2, [](int, int, int) { return juce::Colours::white; });
        WriteStrip("knob_12a.png", 12, 2, 2, [](int, int, int) { return juce::Colours::white; });
    }

    void WriteStrip(const std::string& inName, int inFrames, int inWidth, int inHeight,
                    const std::function<juce::Colour(int, int, int)>& inPixel)
    {
        Testing::WriteImageStrip(temp.Path(), inName, inFrames, inWidth, inHeight, inPixel);
    }

    std::string PathOf(const std::string& inName) const { return root + "/" + inName; }

    template <class View> std::unique_ptr<View> Make(const std::string& inXml, int inWidth = 40, int inHeight = 40)
    {
        auto slider = Build(inXml, inWidth, inHeight);
        auto* view = dynamic_cast<View*>(slider.get());
        EXPECT_NE(view, nullptr) << inXml;
        slider.release();
        std::unique_ptr<View> owned(view);
        owned->InitAfterBuild();
        return owned;
    }
    std::unique_ptr<ImageSlider> Image(const std::string& inAttributes, int inWidth = 40, int inHeight = 40)
    {
        return Make<ImageSlider>(R"(<imageslider param="1" )" + inAttributes + "/>", inWidth, inHeight);
    }

    Testing::TempFolder temp{"strips"};
    std::string root;
};

TEST_F(ImageSliders, FrameCountsComeFromTheFileName)
{
    const std::pair<const char*, std::optional<int32_t>> names[] = {
        {"knob_128.png", 128},
        {"a/b_c/knob_64.png", 64},
        {"knob_+3.png", 3},
        {"knob_-2.png", -2},
        {"12.png", 12},
        {"knob.png", std::nullopt},
        {"knob_12a.png", std::nullopt},
        {"knob_.png", std::nullopt},
        {"knob_99999999999.png", std::nullopt},
        {"knob_+-5.png", std::nullopt},
        {"knob_+.png", std::nullopt},
    };
    for (const auto& [name, count] : names)
        EXPECT_EQ(ImageSlider::FrameCountFromName(name), count) << name;

    EXPECT_EQ(Image(R"(image=")" + PathOf("knob_128.png") + R"(")")->mImageCount, 128);
    EXPECT_EQ(Image(R"(image=")" + PathOf("knob_12a.png") + R"(" image-nb="12")")->mImageCount, 12);
    const std::pair<std::string, std::string> failures[] = {
        {R"(<imageslider param="1"/>)", "image"},
        // Each named failure at its own line of the slider's source.
        {R"(<imageslider param="1" image=")" + PathOf("knob_12a.png") + R"("/>)",
         "s: Attribute (image-nb) required not defined @ jucevelmoralib/src/widgets/sliders/views/ImageSlider:158"},
        {R"(<imageslider param="1" image=")" + PathOf("none_4.png") + R"("/>)",
         "Can't find image strip " + PathOf("none_4.png") +
             " for slider s @ jucevelmoralib/src/widgets/sliders/views/ImageSlider:164"},
        {R"(<imageslider param="1" image=")" + PathOf("knob_64.png") + R"(" hover-image=")" + PathOf("none_4.png") +
             R"("/>)",
         "Can't find (hover) image strip " + PathOf("none_4.png") +
             " for slider s @ jucevelmoralib/src/widgets/sliders/views/ImageSlider:176"},
        {R"(<imageslider param="1" image=")" + PathOf("knob_64.png") + R"(" marker-image=")" + PathOf("knob_12a.png") +
             R"("/>)",
         "s: Attribute (marker-image-nb) required not defined @ "
         "jucevelmoralib/src/widgets/sliders/views/ImageSlider:197"},
    };
    for (const auto& [xml, message] : failures)
        EXPECT_NE(ThrownTextAt([&, &xml = xml] { Build(xml); }).find(message), std::string::npos) << xml;
}

TEST_F(ImageSliders, TheValuePicksAFrame)
{
    const std::pair<float, int32_t> values[] = {{0.0f, 1}, {0.5f, 33}, {0.999f, 64}, {1.0f, 64}};
    for (const auto& [value, frame] : values)
    {
        generator.mParams[1].mValue = value;
        auto slider = Image(R"(image=")" + PathOf("knob_64.png") + R"(")");
        EXPECT_EQ(slider->mFrame, frame) << value;
        // The drawn frame is that one: its red channel is the frame number.
        EXPECT_EQ(Testing::RenderComponent(*slider).getPixelAt(30, 10).getRed(), frame) << value;
    }
    EXPECT_EQ(ImageSlider::FrameOf(0.5f, -3), 1);
    EXPECT_EQ(ImageSlider::FrameOf(std::nanf(""), 8), 1);

    generator.mParams[1].mValue = 0.25f;
    auto reversed = Image(R"(image=")" + PathOf("knob_64.png") + R"(" reverse="1")");
    EXPECT_EQ(reversed->mFrame, 49);
    generator.mParams[1].mValue = 0.6f;
    reversed->UpdateFromParam(1);
    EXPECT_EQ(reversed->mFrame, 26);
}

TEST_F(ImageSliders, AMappingTableBendsTheValue)
{
    generator.mParams[1].mValue = 0.5f;
    auto bent = Image(R"(image=")" + PathOf("knob_64.png") + R"(" image-mapping-table="0,0.8,1")");
    EXPECT_EQ(bent->mFrame, 52) << "the first half of the travel covers 80 % of the frames";
    EXPECT_NO_THROW(Image(R"(image=")" + PathOf("knob_64.png") + R"(" image-mapping-table="0.2, 1")"));
    const std::pair<const char*, const char*> refused[] = {
        {"0,1.2",
         "must be bounded between 0 and 1) for slider s @ jucevelmoralib/src/widgets/sliders/views/ImageSlider:226"},
        {"-0.1,1", "must be bounded between 0 and 1"},
        {"0.5,0.5", "image-mapping-table"},
        {"0,,1", "image-mapping-table"},
        {"0,1,", "image-mapping-table"},
    };
    for (const auto& [table, message] : refused)
        EXPECT_NE(ThrownTextAt(
                      [&, &table = table]
                      {
                          Build(R"(<imageslider param="1" image=")" + PathOf("knob_64.png") +
                                R"(" image-mapping-table=")" + table + R"("/>)");
                      })
                      .find(message),
                  std::string::npos)
            << table;
}

TEST_F(ImageSliders, AlphaHitTestSamplesTheFrame)
{
    auto slider = Image(R"(image=")" + PathOf("knob_64.png") + R"(")");
    EXPECT_FALSE(slider->hitTest(5, 30)) << "alpha 63 misses";
    EXPECT_TRUE(slider->hitTest(30, 30)) << "alpha 64 hits";
    JuceVelmoraLib::SetAlphaHitTested(*slider, false);
    EXPECT_TRUE(slider->hitTest(5, 30)) << "alpha hit test off: everything hits";
    JuceVelmoraLib::SetAlphaHitTested(*slider, true);
    {
        // A child that takes the click still has to lie on an opaque pixel of the frame.
        juce::Component child;
        slider->addAndMakeVisible(child);
        child.setBounds(slider->getLocalBounds());
        slider->setInterceptsMouseClicks(false, true);
        EXPECT_FALSE(slider->hitTest(5, 30)) << "a child over alpha 63";
        EXPECT_TRUE(slider->hitTest(30, 30)) << "a child over alpha 64";
        child.setVisible(false);
        EXPECT_FALSE(slider->hitTest(30, 30)) << "no child takes the click";
        slider->setInterceptsMouseClicks(true, true);
    }
    slider->setSize(0, 0);
    EXPECT_FALSE(slider->hitTest(0, 0));
}

TEST_F(ImageSliders, HoverAndMarkerStrips)
{
    WriteStrip("hover_64.png", 64, 8, 8, [](int, int, int) { return juce::Colour(0xFF00FF00u); });
    WriteStrip("mark_4.png", 4, 4, 2,
               [](int inFrame, int, int) {
                   return juce::Colour(juce::uint8{0}, juce::uint8{0}, static_cast<juce::uint8>(inFrame * 60),
                                       juce::uint8{255});
               });
    generator.mParams[1].mValue = 0.5f;
    auto slider = Image(R"(image=")" + PathOf("knob_64.png") + R"(" hover-image=")" + PathOf("hover_64.png") +
                        R"(" marker-image=")" + PathOf("mark_4.png") + R"(" marker-x="10" marker-y="4")");
    EXPECT_EQ(slider->mMarkerImageCount, 4);
    EXPECT_EQ(slider->mMarkerW, 4) << "the first frame's size";
    EXPECT_EQ(slider->mMarkerH, 2);
    slider->mouseEnter(MakeMouseEvent(*slider, {30.0f, 10.0f}));
    EXPECT_EQ(Testing::RenderComponent(*slider).getPixelAt(30, 10).getARGB(), 0xFF00FF00u);
    EXPECT_FALSE(slider->hitTest(5, 30)) << "the hit test samples the normal strip";
    slider->mouseExit(MakeMouseEvent(*slider, {30.0f, 10.0f}));
    EXPECT_EQ(Testing::RenderComponent(*slider).getPixelAt(30, 10).getRed(), 33);

    // Marker frame 3 of 4 at 0.6, scaled with the height since the build.
    juce::Image image(juce::Image::ARGB, 80, 80, true);
    slider->setSize(80, 80);
    {
        juce::Graphics g(image);
        slider->PaintValueMarker(g, juce::Colours::white, juce::Colour(0x00FFFFFFu), 1, 0.6f);
    }
    EXPECT_EQ(slider->MarkerArea(), juce::Rectangle<int>(20, 8, 8, 4));
    EXPECT_EQ(image.getPixelAt(22, 9).getBlue(), 180);
    EXPECT_EQ(image.getPixelAt(30, 9).getAlpha(), 0);
}

TEST_F(ImageSliders, ImageSliderPicture)
{
    // A bar whose length follows the frame, and a marker dot.
    WriteStrip("bar_16.png", 16, 32, 8,
               [](int inFrame, int inX, int inY)
               {
                   if (inY == 0 || inY == 7)
                       return juce::Colour(0xFF202020u);
                   return inX < inFrame * 2 ? juce::Colour(0xFF30A0E0u) : juce::Colour(0xFF101418u);
               });
    WriteStrip("dot_2.png", 2, 4, 4, [](int, int, int) { return juce::Colour(0xFFFFFFFFu); });
    generator.mParams[1].mValue = 0.6f;
    auto slider = Image(R"(image=")" + PathOf("bar_16.png") + R"(" marker-image=")" + PathOf("dot_2.png") +
                            R"(" marker-x="40" marker-y="10" marker-w="8" marker-h="8")",
                        128, 32);
    EXPECT_EQ(slider->mFrame, 10);
    const juce::Image picture = Testing::RenderPainting(
        128, 32,
        [&](juce::Graphics& g)
        {
            slider->paintEntireComponent(g, false);
            slider->PaintValueMarker(g, juce::Colour(0xC0FFFFFFu), juce::Colour(0x00FFFFFFu), 1, 0.3f);
        });
    EXPECT_TRUE(Testing::MatchesReferencePicture(picture, "image-slider"));
}

class ImageTextSliders : public ImageSliders
{
protected:
    ImageTextSliders()
    {
        // digits: frames 1..13 of 4x8, frame f filled with grey level f * 10.
        WriteStrip("digits.png", 13, 4, 8,
                   [](int inFrame, int, int)
                   {
                       const auto level = static_cast<juce::uint8>(inFrame * 10);
                       return juce::Colour(level, level, level);
                   });
    }
    std::unique_ptr<ImageTextSlider> Digits(const std::string& inAttributes, int inWidth = 100, int inHeight = 16)
    {
        return Make<ImageTextSlider>(R"(<imagetextslider param="1" image=")" + PathOf("digits.png") + R"(" )" +
                                         inAttributes + "/>",
                                     inWidth, inHeight);
    }
};

constexpr uint64_t kBlank = ImageTextSlider::kBlankFrame;
constexpr uint64_t kMinus = ImageTextSlider::kMinusFrame;
constexpr uint64_t Digit(int inDigit)
{
    return static_cast<uint64_t>(inDigit) + 1;
}

TEST_F(ImageTextSliders, CellsOfValues)
{
    struct Case
    {
        const char* mAttributes;
        float mValue;
        std::vector<uint64_t> mFrames;
        int64_t mPointCell;
    };
    const Case cases[] = {
        {"", 5.5f, {kBlank, Digit(5), Digit(5)}, 2},
        {R"(nb-digits="4")", -5.5f, {kMinus, Digit(5), Digit(5), Digit(0)}, 2},
        {R"(nb-digits="4")", 12.345f, {kBlank, Digit(1), Digit(2), Digit(3)}, 3},
        {"", 1234.0f, {kBlank, Digit(1), Digit(2)}, -1},
        {"", 0.0f, {kBlank, kMinus, kBlank}, -1},
        {R"(display-zero-with-minus-sign="0")", 0.0f, {kBlank, Digit(0), Digit(0)}, 2},
        {R"(signed-digits="0")", -7.25f, {Digit(7), Digit(2), Digit(5)}, 1},
        {R"(float-precision="1" nb-digits="4")", 3.14159f, {kBlank, kBlank, Digit(3), Digit(1)}, 3},
        {R"(nb-digits="0")", 5.0f, {}, -1},
        // One signed cell leaves no digit for a zero: nothing is drawn, not even the zero's minus.
        {R"(nb-digits="1")", 0.0f, {}, -1},
        // Rounding up to a power of ten adds an integer digit: 9.96 reads 10, not 1 and a point.
        {"", 9.96f, {kBlank, Digit(1), Digit(0)}, -1},
        {R"(nb-digits="4")", -9.996f, {kMinus, Digit(1), Digit(0), Digit(0)}, 3},
        {R"(nb-digits="4")", 99.97f, {kBlank, Digit(1), Digit(0), Digit(0)}, -1},
        {R"(float-precision="1")", 9.97f, {kBlank, Digit(1), Digit(0)}, -1},
        // Rounding that keeps the integer digits is unchanged: 0.996 reads 1.0.
        {"", 0.996f, {kBlank, Digit(1), Digit(0)}, 2},
    };
    for (const auto& test : cases)
    {
        auto slider = Digits(test.mAttributes);
        const auto cells = slider->CellsForValue(test.mValue);
        EXPECT_EQ(cells.mFrames, test.mFrames) << test.mAttributes << " " << test.mValue;
        if (!test.mFrames.empty())
        {
            EXPECT_EQ(cells.mPointCell, test.mPointCell) << test.mAttributes << " " << test.mValue;
        }
    }
    auto slider = Digits("");
    EXPECT_EQ(slider->CellsForName("12").mFrames, (std::vector<uint64_t>{kBlank, Digit(1), Digit(2)}));
    EXPECT_EQ(slider->CellsForName("0").mFrames, (std::vector<uint64_t>{kBlank, kMinus, kBlank}));
    EXPECT_TRUE(slider->CellsForValue(std::nanf("")).mFrames.empty());
    // Any count of cells that can be held; a negative one is refused.
    EXPECT_EQ(Digits(R"(nb-digits="100000")")->CellsForName("12").mFrames.size(), 100000u);
    EXPECT_NE(ThrownText([&] { Digits(R"(nb-digits="-1")"); }).find("nb-digits must be 0 or more"), std::string::npos);
    // The count is an unsigned 64-bit expression: beyond 32 bits it is still read.
    EXPECT_EQ(Digits(R"(nb-digits="3000000000")")->mDigitCount, 3000000000u);
    EXPECT_EQ(Digits(R"(nb-digits="2*3")")->mDigitCount, 6u);
    EXPECT_EQ(ThrownTextAt([&] { Build(R"(<imagetextslider param="1" image=")" + PathOf("none.png") + R"("/>)"); }),
              "Can't find image strip " + PathOf("none.png") +
                  " for slider s @ jucevelmoralib/src/widgets/sliders/views/ImageTextSlider:183");
}

// The digits under a host's C locale with a decimal comma: the point is still found.
TEST_F(ImageTextSliders, CellsOfValuesUnderAHostsDecimalComma)
{
    auto slider = Digits(R"(nb-digits="4")");
    ImageTextSlider::Cells cells;
    {
        Testing::DecimalCommaLocale comma;
        if (!comma.IsActive())
            GTEST_SKIP() << "no locale with a decimal comma can be made here (localedef)";
        cells = slider->CellsForValue(12.345f);
    }
    EXPECT_EQ(cells.mFrames, (std::vector<uint64_t>{kBlank, Digit(1), Digit(2), Digit(3)}));
    EXPECT_EQ(cells.mPointCell, 3);
}

TEST_F(ImageTextSliders, CellsAreDrawnAcrossTheRow)
{
    // 3 cells on 100 x 16 at spacing 0.85: left 7, row 85; digit height 8 (the frame's height over
    // H = 0.5 of 16), width 4; cells at 7, 47 and 88.
    generator.mParams[1].mValue = 0.0f;
    generator.mParams[1].mMapping.SetRange(0.0f, 10.0f);
    generator.mParams[1].mValue = 0.55f;
    auto slider = Digits("");
    EXPECT_FLOAT_EQ(slider->mDigitScale, 0.5f);
    const juce::Image image = Testing::RenderComponent(*slider);
    EXPECT_EQ(image.getPixelAt(8, 8).getRed(), kBlank * 10);
    EXPECT_EQ(image.getPixelAt(49, 8).getRed(), Digit(5) * 10);
    EXPECT_EQ(image.getPixelAt(89, 8).getRed(), Digit(5) * 10);
    EXPECT_EQ(image.getPixelAt(49, 2).getAlpha(), 0) << "digits are centred vertically";
    // The point before cell 2: x = 7 + 85 * 2 / 3 - 2 = 61.
    EXPECT_EQ(image.getPixelAt(62, 8).getRed(), ImageTextSlider::kPointFrame * 10);
}

// A read-out whose frame is still 0 (no image) is hit over its whole box without asking the strip for
// a frame it lacks, which would log an error on every mouse move.
TEST_F(ImageTextSliders, HitTestsWithoutAFrameTakeTheWholeBoxAndLogNothing)
{
    auto slider = Digits("");
    Velmora::Testing::LogCapture log;
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{49, 8}, std::pair{99, 15}})
        EXPECT_TRUE(slider->hitTest(x, y)) << x << ", " << y;
    slider->setInterceptsMouseClicks(false, false);
    EXPECT_FALSE(slider->hitTest(49, 8));
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
