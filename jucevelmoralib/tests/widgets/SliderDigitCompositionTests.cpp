// The compositions over the digit read-out (the image slider that draws its value from a 13-frame
// digit strip): the strip it needs, the image's alpha test joined with the fader's, no ghost span
// and no second display state, the custom reset through the slider's own mapping, teardown, and
// one picture.

#include "jucevelmoralib/tests/widgets/SliderInterplaySupport.h"

#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageTextSlider.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

constexpr auto kLeft = juce::ModifierKeys::leftButtonModifier;

class DigitCompositions : public Testing::SliderInterplay
{
protected:
    DigitCompositions()
    {
        // Each digit a light bar on a dark cell, higher for the higher frames; the point a dot.
        Testing::WriteImageStrip(mRoot, "digits.png", 13, 6, 10,
                                 [](int inFrame, int inX, int inY)
                                 {
                                     if (inFrame == 13)
                                         return juce::Colour(inX >= 2 && inX < 4 && inY >= 8 ? 0xFFFFFFFFu : 0u);
                                     const bool lit =
                                         inFrame <= 11 && inY >= 9 - (inFrame - 1) % 10 && inX >= 1 && inX < 5;
                                     return juce::Colour(lit ? 0xFFF0E040u : 0xFF202830u);
                                 });
        Testing::WriteImageStrip(mRoot, "clear.png", 13, 6, 10, [](int, int, int) { return juce::Colour(0u); });
    }

    std::string Digits(const std::string& inType, const std::string& inAttributes = {},
                       const std::string& inStrip = "digits.png") const
    {
        return "<imagetextslider param=\"1\" type=\"" + inType + "\" image=\"" + (mRoot / inStrip).string() + "\" " +
               inAttributes + "/>";
    }

    std::unique_ptr<ISlider> Built(const std::string& inXml, int inWidth = 60, int inHeight = 20)
    {
        return Testing::BuildLikeTheBuilder<ISlider>(
            inXml, inWidth, inHeight, shared, documents,
            [&](const rapidxml::xml_node<>& inNode, std::string_view)
            { return std::unique_ptr<SmartComponent>(CreateSlider(inNode, "s", nullptr, shared)); });
    }
};

TEST_F(DigitCompositions, TheDigitStripIsRequired)
{
    EXPECT_EQ(ThrownText([&] { Build(R"(<imagetextslider param="1" type="fader" image="d.png"/>)"); }),
              "Can't find image strip d.png for slider s");
    EXPECT_NE(ThrownText([&] { Build(R"(<imagetextslider param="1" type="ghost"/>)"); }).find("image"),
              std::string::npos);
    auto slider = Build(Digits("autofold", R"(fader-size="10")"));
    EXPECT_EQ(slider->GetViewName(), "imagetextslider");
    EXPECT_EQ(slider->GetViewName().size(), 15u);
}

// A digit read-out without a parameter has no value to draw: its build fails where it first asks for
// one, with the message of the image and text views, rather than every paint failing later.
TEST_F(DigitCompositions, WithoutAParameterTheBuildFailsAsTheImageAndTextViewsDo)
{
    Testing::WriteImageStrip(mRoot, "frames_4.png", 4, 6, 10, [](int, int, int) { return juce::Colour(0xFF202830u); });
    const std::string digits = (mRoot / "digits.png").string();
    const std::string frames = (mRoot / "frames_4.png").string();
    const std::string elements[] = {
        R"(<imagetextslider type="fader" fader-size="10" image=")" + digits + R"("/>)",
        R"(<imagetextslider type="ghost" mapping-min="0" mapping-max="1" image=")" + digits + R"("/>)",
        R"(<imagetextslider image=")" + digits + R"("/>)",
        R"(<imageslider type="fader" fader-size="10" image=")" + frames + R"("/>)",
        R"(<textslider type="ghost" mapping-min="0" mapping-max="1"/>)",
    };
    for (const auto& element : elements)
        EXPECT_EQ(ThrownText([&] { Build(element); }),
                  "An IViewControlled does not have its IParameterController param_id 4294967295")
            << element;
}

TEST_F(DigitCompositions, TheImagesAlphaTestJoinsTheFaders)
{
    // The view samples its current strip frame, as the image slider does: a transparent one misses.
    auto clear = Built(Digits("fader", R"(fader-size="10")", "clear.png"));
    auto& view = dynamic_cast<ImageSlider&>(*clear);
    view.mFrame = 1;
    EXPECT_FALSE(clear->hitTest(30, 10));
    auto whole = Built(Digits("fader", R"(fader-size="10" alpha-hit-test="false")", "clear.png"));
    dynamic_cast<ImageSlider&>(*whole).mFrame = 1;
    EXPECT_TRUE(whole->hitTest(30, 10));
    auto opaque = Built(Digits("fader", R"(fader-size="10")"));
    dynamic_cast<ImageSlider&>(*opaque).mFrame = 1;
    EXPECT_TRUE(opaque->hitTest(30, 10));
    // With the fader's own test on, a point off the handle misses over an opaque strip.
    generator.mParams[1].mValue = 0.0f;
    auto handle =
        Built(Digits("fader", R"(enable-hit-test="true" fader-size="10" fader-color="FF00FF00" horizontal="true")"));
    dynamic_cast<ImageSlider&>(*handle).mFrame = 1;
    EXPECT_TRUE(handle->hitTest(2, 10));
    EXPECT_FALSE(handle->hitTest(50, 10));
}

TEST_F(DigitCompositions, NoGhostSpanAndNoSecondDisplayState)
{
    generator.mParams[1].mValue = 0.5f;
    auto ghost = Built(Digits("ghost", R"(ghost-color="FFFF8000")"));
    const auto before = Testing::RenderComponent(*ghost);
    ghost->SetGhostValue(0.9f);
    EXPECT_TRUE(Testing::SamePicture(before, Testing::RenderComponent(*ghost)));

    auto fader = Built(Digits("fader", R"(fader-size="10" fader-color="FF00FF00" horizontal="true")"));
    const auto shown = Testing::RenderComponent(*fader);
    fader->mDisplayState = 2;
    EXPECT_TRUE(Testing::SamePicture(shown, Testing::RenderComponent(*fader)));
    // The first state hides the digits, not the handle.
    fader->mDisplayState = 1;
    const auto hidden = Testing::RenderComponent(*fader);
    EXPECT_FALSE(Testing::SamePicture(shown, hidden));
    EXPECT_EQ(hidden.getPixelAt(30, 10).getARGB(), 0xFF00FF00u);
    EXPECT_EQ(hidden.getPixelAt(5, 10).getAlpha(), 0);
}

TEST_F(DigitCompositions, TheCustomResetWritesThroughTheSlidersOwnMappingWhenItHasOne)
{
    struct Row
    {
        const char* mAttributes;
        float mValue;
    };
    // Ten steps of one unit: 0.33 is shown as 3, so it is written as 0.3.
    const Row rows[] = {
        {R"(fader-size="10" custom-reset-value="0.33")", 0.33f},
        {R"(fader-size="10" custom-reset-value="0.33" mapping-min="0" mapping-max="10" mapping-precision="0")", 0.3f},
    };
    for (const auto& row : rows)
    {
        generator.mParams[1].mValue = 0.9f;
        auto slider = Built(Digits("customresetfader", row.mAttributes));
        slider->mouseDoubleClick(MakeMouseEvent(*slider, {30.0f, 10.0f}, kLeft, {30.0f, 10.0f}, 0, 2));
        EXPECT_FLOAT_EQ(Value(1), row.mValue) << row.mAttributes;
    }
}

using ReleasedDigitModFader =
    SliderComposer<Testing::ReleasedView<ImageTextSlider>, MagneticModFader, Testing::Released<WithMagnetism>,
                   Testing::Released<WithModulationDisplay>, Testing::Released<WithFader>>;

TEST_F(DigitCompositions, DeletingThroughTheParameterOrSignalBaseReleasesFeaturesLastFirst)
{
    const std::vector<std::string> order = {"WithFader", "WithModulationDisplay", "WithMagnetism", "imagetextslider"};
    for (const bool throughSignals : {false, true})
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
            xml_tools::ParseString(MatrixElement("imagetextslider", "magneticmodfader"))));
        auto built = BuildComposedSlider(&SliderCompositionDetail::Allocate<ReleasedDigitModFader>,
                                         *documents.back()->GetFirstElement(), "s", nullptr, shared);
        Testing::ReleaseLog().clear();
        ISlider* slider = built.release();
        if (throughSignals)
            delete static_cast<Signals*>(slider);
        else
            delete static_cast<IViewControlled*>(slider);
        EXPECT_EQ(Testing::ReleaseLog(), order) << throughSignals;
    }
}

// A spacing beyond the int range puts every digit off the slider: only the handle shows, as over a
// strip of clear cells.
TEST_F(DigitCompositions, ASpacingBeyondTheIntRangeDrawsNoDigit)
{
    generator.mParams[1].mValue = 0.5f;
    const std::string handle = R"(fader-size="3" fader-color="FF3080F0" )";
    const juce::Image clear = Testing::RenderComponent(*Built(Digits("fader", handle, "clear.png"), 60, 30));
    for (const char* spacing : {"1e20", "-1e20"})
    {
        auto slider = Built(Digits("fader", handle + "image-horizontal-spacing=\"" + spacing + "\""), 60, 30);
        EXPECT_TRUE(Testing::SamePicture(Testing::RenderComponent(*slider), clear)) << spacing;
    }
}

TEST_F(DigitCompositions, DigitFaderPicture)
{
    generator.mParams[1].mValue = 0.5f;
    auto slider = Built(Digits("fader", R"(fader-size="3" fader-color="FF3080F0")"), 60, 30);
    // Blank sign cell, 0, the point, 5, and the handle's band across them at the middle.
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*slider, "digit-fader"));
}

} // namespace
