// The bar view: its sizes and attributes, the reader's faults, the slots, the value span and the
// feature segments, the default span gradient, the pointer states and the picture.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

class SoftBars : public Testing::SliderFixture
{
protected:
    SoftBars() { generator.mParams[1] = {"Level", {}, 0.25f, 0.5f}; }

    std::unique_ptr<SoftBar> Bar(const std::string& inXml, int inWidth, int inHeight)
    {
        auto slider = Build(inXml, inWidth, inHeight);
        auto* bar = dynamic_cast<SoftBar*>(slider.get());
        EXPECT_NE(bar, nullptr) << inXml;
        slider.release();
        std::unique_ptr<SoftBar> owned(bar);
        owned->InitAfterBuild();
        return owned;
    }
};

TEST_F(SoftBars, InnerSizesBecomeFractionsOnceBuilt)
{
    const std::pair<const char*, float> cases[] = {
        {R"(<softbar param="1"/>)", 1.0f},
        {R"(<softbar param="1" inner-width="80"/>)", 0.8f},
        {R"(<softbar param="1" margin-width="10"/>)", 0.9f},
        {R"(<softbar param="1" inner-width="-10"/>)", 0.9f},
        {R"(<softbar param="1" inner-width="1"/>)", 1.0f},
        {R"(<softbar param="1" inner-width="0.5"/>)", 1.0f},
    };
    for (const auto& [xml, width] : cases)
        EXPECT_FLOAT_EQ(Bar(xml, 100, 40)->mInnerWidth, width) << xml;
    auto bar = Bar(R"(<softbar param="1" margin-height="10"/>)", 100, 40);
    EXPECT_FLOAT_EQ(bar->mInnerHeight, 0.75f);
    // A bar built at no size keeps the whole extent.
    EXPECT_FLOAT_EQ(Bar(R"(<softbar param="1" inner-width="80"/>)", 0, 40)->mInnerWidth, 1.0f);
}

TEST_F(SoftBars, BadAttributesThrow)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<softbar param="1" inner-width="20" margin-width="5"/>)",
         "Can't have both inner-width and margin-width for slider s"},
        {R"(<softbar param="1" inner-height="20" margin-height="5"/>)",
         "Can't have both inner-height and margin-height for slider s"},
        {R"(<softbar param="1" bar-drop-shadow-position="Foreground"/>)",
         "softbar: unknown shadow position : 'Foreground'"},
    };
    for (const auto& [xml, message] : cases)
        EXPECT_EQ(ThrownText([&, &xml = xml] { Build(xml); }), message) << xml;
}

TEST_F(SoftBars, TheValueSpanRunsFromItsOrigin)
{
    struct Case
    {
        const char* mXml;
        int mWidth, mHeight;
        float mValue;
        juce::Rectangle<float> mSpan;
    };
    const Case cases[] = {
        {R"(<softbar param="1" horizontal="true"/>)", 200, 20, 0.25f, {0, 0, 50, 20}},
        {R"(<softbar param="1" horizontal="true" reverse-bar-drawing="true"/>)", 200, 20, 0.25f, {50, 0, 150, 20}},
        {R"(<softbar param="1" horizontal="true" bipolar="true"/>)", 200, 20, 0.25f, {50, 0, 50, 20}},
        {R"(<softbar param="1" horizontal="true" bipolar="true"/>)", 200, 20, 0.75f, {100, 0, 50, 20}},
        {R"(<softbar param="1"/>)", 20, 200, 0.25f, {0, 150, 20, 50}},
        {R"(<softbar param="1" reverse-bar-drawing="true"/>)", 20, 200, 0.25f, {0, 0, 20, 150}},
        {R"(<softbar param="1" horizontal="true" margin-width="10"/>)", 200, 20, 0.5f, {5, 0, 95, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bar(c.mXml, c.mWidth, c.mHeight)->ValueSpanRect(c.mValue), c.mSpan) << c.mXml << " " << c.mValue;
}

TEST_F(SoftBars, FeatureSegmentsKeepTheirGapAndMinimumLength)
{
    auto bar = Bar(R"(<softbar param="1" horizontal="true" span-gap="4"/>)", 100, 20);
    const auto segment = bar->SpanSegmentRect(0.5f, 0.3f, 1.0f);
    EXPECT_NEAR(segment.getX(), 52.0f, 1e-4f);
    EXPECT_NEAR(segment.getRight(), 80.0f, 1e-4f);
    EXPECT_NEAR(bar->SpanSegmentRect(0.5f, 0.01f, 1.0f).getWidth(), 1.0f, 1e-4f);
    // A thinner segment is centred across the bar.
    EXPECT_EQ(bar->SpanSegmentRect(0.0f, 1.0f, 0.5f).getY(), 5.0f);
    EXPECT_FLOAT_EQ(bar->GetHandleBounds(1.2f, 10.0f).getX(), 108.0f);
}

TEST_F(SoftBars, TheDefaultSpanGradientFadesByTheTrackGradientSize)
{
    const juce::Colour fill(0xFF40C0F0u);
    const auto gradient = SoftBar::DefaultSpanGradient({0, 0, 100, 20}, true, false, fill, fill, 0.5f);
    ASSERT_EQ(gradient.getNumColours(), 11);
    const float expected[] = {0.81f, 0.64f, 0.49f, 0.36f, 0.25f, 0.16f, 0.09f, 0.04f, 0.01f};
    for (int i = 1; i <= 9; ++i)
    {
        EXPECT_NEAR(gradient.getColourPosition(i), i / 10.0, 1e-6) << i;
        EXPECT_EQ(gradient.getColour(i).getAlpha(), juce::roundToInt(expected[i - 1] * 255.0f)) << i;
    }
    for (const float size : {0.0f, 1.0f})
        EXPECT_EQ(SoftBar::DefaultSpanGradient({0, 0, 100, 20}, true, false, fill, fill, size).getNumColours(), 2);
    // Vertical: the faint end keeps the fg colour at alpha 0x33.
    const auto vertical = SoftBar::DefaultSpanGradient({0, 0, 20, 100}, false, false, fill, fill, 1.0f);
    EXPECT_EQ(vertical.getColour(1).getAlpha(), 0x33);
}

TEST_F(SoftBars, SlotsSetColoursAndGradientStops)
{
    auto bar = Bar(R"(<softbar param="1"/>)", 100, 20);
    const auto text = [&](const std::string& inSlot, const std::string& inArgument)
    {
        SignalInfo info;
        ASSERT_TRUE(bar->GetSlot(inSlot, info)) << inSlot;
        boost::any_cast<std::function<void(const std::string&)>>(info.value)(inArgument);
    };
    text("SetCenterColor", "FF102030");
    EXPECT_EQ(bar->mCenterColour, juce::Colour(0xFF102030u));
    text("SetCenterColor", "none");
    EXPECT_EQ(bar->mCenterColour.getARGB(), SoftBar::kUnset);
    text("SetBorderHoverColor", "0xFF00FF00");
    EXPECT_EQ(bar->mBorderHoverColour, juce::Colour(0xFF00FF00u));
    auto& foreground = bar->GetNormalDrawable().GetForeground();
    const float size = foreground.GetEffectiveGradient().mSize;
    text("SetForegroundGradientColor", "0,FF000000;1,FFFFFFFF");
    ASSERT_EQ(foreground.GetEffectiveGradient().mStops.size(), 2u);
    EXPECT_EQ(foreground.GetEffectiveGradient().mStops[1].mColour, juce::Colour(0xFFFFFFFFu));
    EXPECT_EQ(foreground.GetEffectiveGradient().mSize, size);
    // A malformed list changes nothing.
    text("SetForegroundGradientColor", "0.5,FF000000");
    EXPECT_EQ(foreground.GetEffectiveGradient().mStops.size(), 2u);
    SignalInfo info;
    ASSERT_TRUE(bar->GetSlot("ShowSpanOutline", info));
    boost::any_cast<std::function<void(int)>>(info.value)(7);
    EXPECT_TRUE(bar->mShowSpanOutline);
}

TEST_F(SoftBars, ThePointerStateFollowsTheInnerRectangle)
{
    auto bar = Bar(R"(<softbar param="1" horizontal="true" margin-height="5"/>)", 100, 20);
    bar->mouseMove(MakeMouseEvent(*bar, {50.0f, 10.0f}, {}));
    EXPECT_EQ(bar->mPointerState, SoftBar::BarPointerState::OnBar);
    EXPECT_EQ(bar->mMouseParamId, 1u);
    EXPECT_FALSE(bar->IsMouseOverView());
    bar->mouseMove(MakeMouseEvent(*bar, {50.0f, 1.0f}, {}));
    EXPECT_EQ(bar->mPointerState, SoftBar::BarPointerState::Away);
    bar->mouseMove(MakeMouseEvent(*bar, {50.0f, 10.0f}, {}));
    bar->mouseExit(MakeMouseEvent(*bar, {150.0f, 10.0f}, {}));
    EXPECT_EQ(bar->mPointerState, SoftBar::BarPointerState::Away);
}

// A shadow radius beyond the int range is held at its end and paints as the largest blur does.
TEST_F(SoftBars, AShadowRadiusBeyondTheIntRangePaintsAsTheLargest)
{
    const auto render = [&](const char* inRadius)
    {
        auto bar =
            Bar(std::string(R"(<softbar param="1" horizontal="true" margin-height="4" bar-drop-shadow="1")") +
                    R"( bar-drop-shadow-color="FF000000" bar-drop-shadow-offset="2,2" bar-drop-shadow-radius=")" +
                    inRadius + R"("/>)",
                100, 20);
        bar->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF303030u));
        bar->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFFFF0000u));
        return Testing::RenderComponent(*bar);
    };
    const juce::Image largest = render("254");
    ASSERT_FALSE(Testing::SamePicture(largest, render("0"))) << "the shadow must show in the picture";
    EXPECT_TRUE(Testing::SamePicture(render("1e20"), largest));
}

TEST_F(SoftBars, HoverBackgroundAndLearnOverlayFillTheBar)
{
    auto bar = Bar(R"(<softbar param="1" horizontal="true" margin-height="4"/>)", 100, 20);
    bar->GetHoverDrawable().GetBackground().SetColour(juce::Colour(0xFF00FF00u));
    bar->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF303030u));
    bar->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFFFF0000u));
    // At 0.25 the span ends at x = 25; the background shows at x = 80.
    EXPECT_EQ(Testing::RenderComponent(*bar).getPixelAt(80, 10).getARGB(), 0xFF303030u);
    // On the bar, the second background (hover colour only over another parameter's handle) covers the first.
    bar->mouseMove(MakeMouseEvent(*bar, {50.0f, 10.0f}, {}));
    ASSERT_EQ(bar->mPointerState, SoftBar::BarPointerState::OnBar);
    EXPECT_EQ(Testing::RenderComponent(*bar).getPixelAt(80, 10).getARGB(), 0xFF303030u);
    bar->mPointerState = SoftBar::BarPointerState::OnOtherParam;
    auto image = Testing::RenderComponent(*bar);
    EXPECT_EQ(image.getPixelAt(80, 10).getARGB(), 0xFF00FF00u);
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), 0xFFFF0000u) << "the span stays on top";
    bar->mouseExit(MakeMouseEvent(*bar, {150.0f, 10.0f}, {}));

    // Learning fills the inner rectangle with half the learn colour; a selected one is also framed.
    MidiAssignable& record = bar->GetMidiAssignable(1);
    record.Init(&Testing::TestMidiManager(), bar.get(), &bar->GetParamController(1));
    record.SetLearnModeOn(true);
    const juce::Colour learn = juce::Colour(MidiAssignable::kFreeColour);
    image = Testing::RenderComponent(*bar);
    const juce::Colour blended(image.getPixelAt(80, 10).getARGB());
    const juce::Colour expected = juce::Colour(0xFF303030u).overlaidWith(learn);
    EXPECT_NEAR(blended.getBlue(), expected.getBlue(), 2);
    EXPECT_NEAR(blended.getRed(), expected.getRed(), 2);
    EXPECT_EQ(image.getPixelAt(70, 1).getARGB(), 0u) << "no frame unless selected";
    record.SetIsLearnTarget(true);
    EXPECT_EQ(Testing::RenderComponent(*bar).getPixelAt(70, 1).getARGB(), MidiAssignable::kOutlineColour);
    // Disabled and deaf to the mouse: no overlay at all.
    bar->setEnabled(false);
    const auto learning = Testing::RenderComponent(*bar);
    record.SetLearnModeOn(false);
    EXPECT_EQ(learning.getPixelAt(80, 10), Testing::RenderComponent(*bar).getPixelAt(80, 10));
}

TEST_F(SoftBars, BarPicture)
{
    generator.mParams[1].mValue = 0.6f;
    auto bar = Bar(R"(<softbar param="1" horizontal="true" margin-height="4" center-color="FFF0F0F0"/>)", 100, 20);
    bar->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF303030u));
    bar->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFF40C0F0u));
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*bar, "soft-bar"));
}

} // namespace
