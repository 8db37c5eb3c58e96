// The fader handle family: the reader and its faults, handle geometry for painting and hits, the
// jump to the pointer, the random generated value and its tooltip, and the folding animation.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"

#include "jucevelmoralib/src/widgets/sliders/features/FaderFeatures.h"

#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

class FaderFeatures : public Testing::SliderFixture
{
protected:
    FaderFeatures() { generator.mParams[1] = {"Level", {}, 0.25f, 0.5f}; }

    template <class Feature> Feature& As(ISlider& ioSlider)
    {
        auto* feature = dynamic_cast<Feature*>(&ioSlider);
        EXPECT_NE(feature, nullptr);
        return *feature;
    }
};

TEST_F(FaderFeatures, TheReaderRejectsHandlesItCannotDraw)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<slider param="1" type="fader"/>)", "Fader s needs a fader-image or a fader-size"},
        {R"(<slider param="1" type="fader" fader-size="10" fader-shape="Circle"/>)",
         "s: Fader shape Circle doesn't exist."},
        {R"(<slider param="1" type="fader" fader-size="10" fader-with-text="true" fader-with-static-text="true"/>)",
         "s: cannot have both fader-display-text and fader-display-static-text."},
        {R"(<slider param="1" type="fader" fader-size="10" fader-image-hover="x.png"/>)",
         "Fader s needs a fader-image to have a fader-image-hover"},
        {R"(<slider param="1" type="fader" fader-image="none.png"/>)", "Fader image none.png doesn't exist."},
    };
    for (const auto& [xml, message] : cases)
    {
        EXPECT_EQ(ThrownText([&, &xml = xml] { Build(xml); }), message) << xml;
        EXPECT_EQ(Testing::ThrownLocation([&, &xml = xml] { Build(xml); }), "widgets/sliders/features/WithFader")
            << xml;
    }
}

TEST_F(FaderFeatures, TheReaderTakesGlowPaddingAndTheReleasePosition)
{
    struct Case
    {
        const char* mXml;
        bool mGlow;
        float mGlowSize;
    };
    const Case cases[] = {
        {R"(<slider param="1" type="fader" fader-size="10" fader-glow-size="6"/>)", true, 6.0f},
        {R"(<slider param="1" type="fader" fader-size="10" fader-glow-size="6" fader-glow="false"/>)", false, 6.0f},
        {R"(<slider param="1" type="fader" fader-size="10"/>)", false, 17.0f},
    };
    for (const auto& [xml, glow, size] : cases)
    {
        auto slider = Build(xml);
        EXPECT_EQ(As<WithFader>(*slider).mGlow, glow) << xml;
        EXPECT_FLOAT_EQ(As<WithFader>(*slider).mGlowSize, size) << xml;
    }
    auto slider = Build(R"(<slider param="1" type="fader" fader-size="10" fader-padding-width="-3"
                                   fader-color="FF3080C0"/>)");
    auto& fader = As<WithFader>(*slider);
    EXPECT_EQ(fader.mPaddingWidth, 0);
    // Without an own hover colour the hover look is the plain one.
    EXPECT_EQ(fader.mHoverColour, juce::Colour(0xFF3080C0u));
    EXPECT_EQ(slider->mDragReleasePos, ISliderAttribute::DragReleasePos::kValue);
    auto reset = Build(R"(<slider param="1" type="fader" fader-size="10" automatic-reset-ms="100"/>)");
    EXPECT_EQ(reset->mDragReleasePos, ISliderAttribute::DragReleasePos::kMiddle);
    auto own = Build(R"(<slider param="1" type="fader" fader-size="10" drag-release-pos="click"/>)");
    EXPECT_EQ(own->mDragReleasePos, ISliderAttribute::DragReleasePos::kClick);
}

class FaderImages : public FaderFeatures
{
protected:
    FaderImages()
    {
        Testing::WriteFile(mTemp / "fader" / "cap.png", Testing::FlatPng(juce::Colour(0xFF20A040u), 20, 60));
        Testing::WriteFile(mTemp / "fader" / "small.png", Testing::FlatPng(juce::Colour(0xFF20A040u), 20, 20));
        Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(mTemp.Path()).string());
    }
    Testing::TempFolder mTemp;
};

TEST_F(FaderImages, TheImageGivesTheSizeAlongTheDragAxis)
{
    EXPECT_FLOAT_EQ(As<WithFader>(*Build(R"(<slider param="1" type="fader" horizontal="true"
                                                    fader-image="fader/cap.png"/>)"))
                        .mSize,
                    20.0f);
    EXPECT_FLOAT_EQ(As<WithFader>(*Build(R"(<slider param="1" type="fader" fader-image="fader/cap.png"/>)")).mSize,
                    60.0f);
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      Build(R"(<slider param="1" type="fader" fader-image="fader/cap.png"
                                  fader-image-hover="fader/small.png"/>)");
                  }),
              "The sizes of images fader-image and fader-image-hover do not match");
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      Build(R"(<slider param="1" type="fader" fader-image="fader/cap.png"
                                  fader-image-hover="fader/none.png"/>)");
                  }),
              "Fader hover image fader/none.png doesn't exists.");
}

// Learning tints the handle, drawn or imaged, with the painted parameter's learn colour.
TEST_F(FaderImages, LearningTintsTheHandle)
{
    generator.mParams[1].mValue = 0.5f;
    const juce::Colour learn = juce::Colour(MidiAssignable::kFreeColour);
    const std::pair<const char*, juce::Colour> cases[] = {
        {R"(<slider param="1" type="fader" horizontal="true" fader-size="10" fader-color="FF3080C0"/>)",
         juce::Colour(0xFF3080C0u)},
        {R"(<slider param="1" type="fader" horizontal="true" fader-image="fader/cap.png"/>)",
         juce::Colour(0xFF20A040u)},
    };
    for (const auto& [xml, handle] : cases)
    {
        auto slider = Build(xml, 110, 20);
        const juce::Image before = Testing::RenderComponent(*slider);
        const int x = 55;
        ASSERT_EQ(before.getPixelAt(x, 10), handle) << xml;
        Testing::Learnable(*slider).SetLearnModeOn(true);
        const juce::Colour tinted = Testing::RenderComponent(*slider).getPixelAt(x, 10);
        const juce::Colour expected = handle.overlaidWith(learn);
        EXPECT_LE(std::abs(int(tinted.getRed()) - int(expected.getRed())), 2)
            << xml << " " << tinted.toDisplayString(true);
        EXPECT_LE(std::abs(int(tinted.getBlue()) - int(expected.getBlue())), 2)
            << xml << " " << tinted.toDisplayString(true);
    }
}

// A shadow beyond the int range is held at its ends: it lands off the picture, which shows the handle
// as it is without one.
TEST_F(FaderFeatures, AShadowBeyondTheIntRangeLeavesTheHandleAsDrawn)
{
    const std::string handle = R"(<slider param="1" type="fader" fader-size="10" fader-color="FFFF0000" )";
    const auto render = [&](const std::string& inShadow)
    {
        auto slider = Build(handle + inShadow + "/>", 40, 100);
        slider->InitAfterBuild();
        return Testing::RenderComponent(*slider);
    };
    const juce::Image plain = render("");
    ASSERT_EQ(plain.getPixelAt(20, 72), juce::Colour(0xFFFF0000u));
    for (const char* shadow : {R"(fader-shadow-size="1e20" fader-shadow-x="1e20" fader-shadow-y="-1e20")",
                               R"(fader-shadow-size="3" fader-shadow-x="-1e20" fader-shadow-y="1e20")"})
        EXPECT_TRUE(Testing::SamePicture(render(std::string(shadow) + R"( fader-shadow-color="FF000000")"), plain))
            << shadow;
}

TEST_F(FaderFeatures, AGlowingHandleHalosBeyondItsBand)
{
    // Value 0.25 on a vertical slider 100 high: the handle covers y 67.5 to 77.5.
    const auto haloAlpha = [&](const char* inXml)
    {
        auto slider = Build(inXml, 40, 100);
        slider->InitAfterBuild();
        return Testing::RenderComponent(*slider).getPixelAt(20, 65).getAlpha();
    };
    EXPECT_EQ(haloAlpha(R"(<slider param="1" type="fader" fader-size="10" fader-color="FFFF0000"/>)"), 0);
    EXPECT_GT(
        haloAlpha(R"(<slider param="1" type="fader" fader-size="10" fader-color="FFFF0000" fader-glow-size="8"/>)"), 0);
}

TEST_F(FaderFeatures, TheHandleTextTakesTheDrawablesFontSize)
{
    auto slider = Build(
        R"(<slider param="1" type="fader" fader-size="30" fader-color="FF202020" fader-with-text="true"/>)", 40, 100);
    slider->GetNormalDrawable().SetFontSize(26.0f);
    EXPECT_FLOAT_EQ(As<WithFader>(*slider).HandleTextFont().getHeight(), 26.0f);
}

TEST_F(FaderFeatures, TheHitTestTakesTheHandleBandHalfOpen)
{
    generator.mParams[1].mValue = 0.1f;
    auto slider = Build(R"(<slider param="1" type="fader" horizontal="true" fader-size="10" enable-hit-test="true"
                                   fader-color="FF3080C0"/>)",
                        110, 20);
    EXPECT_TRUE(slider->hitTest(10, 5));
    EXPECT_TRUE(slider->hitTest(19, 5));
    EXPECT_FALSE(slider->hitTest(20, 5));
    EXPECT_FALSE(slider->hitTest(9, 5));
    // Without a colour or an image there is nothing to hit.
    auto invisible = Build(R"(<slider param="1" type="fader" horizontal="true" fader-size="10"
                                      enable-hit-test="true"/>)",
                           110, 20);
    EXPECT_FALSE(invisible->hitTest(15, 5));
    // Once resized, clicks still land where the handle is painted.
    slider->InitAfterBuild();
    slider->setSize(110, 40);
    EXPECT_TRUE(slider->hitTest(10, 5));
    EXPECT_FALSE(slider->hitTest(20, 5));
}

TEST_F(FaderFeatures, APressBesideTheHandleJumpsThereInOneGesture)
{
    auto slider = Build(R"(<slider param="1" type="fader" fader-size="20"/>)");
    uint32_t id = 1;
    // The handle of 0.25 lies at y 135..155: a press there drags it normally.
    EXPECT_FALSE(slider->HandleMouseEvent(ISlider::MouseEventKind::Down, MakeMouseEvent(*slider, {50.0f, 140.0f}), id));
    slider->mouseDown(MakeMouseEvent(*slider, {50.0f, 50.0f}, juce::ModifierKeys::leftButtonModifier, {50.0f, 50.0f}));
    EXPECT_FLOAT_EQ(Value(1), 0.75f);
    slider->mouseUp(MakeMouseEvent(*slider, {50.0f, 50.0f}, juce::ModifierKeys::leftButtonModifier, {50.0f, 50.0f}));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    auto still = Build(R"(<slider param="1" type="fader" fader-size="20" jump-to-mouse="false"/>)");
    id = 1;
    EXPECT_FALSE(still->HandleMouseEvent(ISlider::MouseEventKind::Down, MakeMouseEvent(*still, {50.0f, 50.0f}), id));
}

TEST_F(FaderFeatures, ADragAfterAJumpGoesOnFromTheJumpedValue)
{
    auto slider = Build(R"(<slider param="1" type="fader" fader-size="20"/>)");
    const auto event = [&](float inY, float inDownY) {
        return MakeMouseEvent(*slider, {50.0f, inY}, juce::ModifierKeys::leftButtonModifier, {50.0f, inDownY});
    };
    // A first gesture on the handle (0.25 lies at y 135..155) leaves its anchor behind.
    slider->mouseDown(event(140.0f, 140.0f));
    slider->mouseDrag(event(115.0f, 140.0f));
    slider->mouseUp(event(115.0f, 140.0f));
    ASSERT_NEAR(Value(1), 0.35f, 1e-5f);
    // A press beside the handle jumps to 0.75; 5 pixels up from there add 5 pixels' worth.
    slider->mouseDown(event(50.0f, 50.0f));
    ASSERT_FLOAT_EQ(Value(1), 0.75f);
    slider->mouseDrag(event(45.0f, 50.0f));
    EXPECT_NEAR(Value(1), 0.77f, 1e-5f);
    slider->mouseDrag(event(60.0f, 50.0f));
    EXPECT_NEAR(Value(1), 0.71f, 1e-5f);
    slider->mouseUp(event(60.0f, 50.0f));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1", "begin 1", "end 1"}));
}

TEST_F(FaderFeatures, SlotsChangeTheLookAndSurviveBadInput)
{
    auto slider = Build(R"(<slider param="1" type="fader" fader-size="20" fader-color="FF102030"/>)");
    auto& fader = As<WithFader>(*slider);
    Testing::CallSlot<void(const std::string&)>(*slider, "SetFaderColor", std::string("FF00FF00"));
    EXPECT_EQ(fader.mColour, juce::Colour(0xFF00FF00u));
    // Read as strtoul reads it in base 16: blanks and "0x" skipped, trailing text ignored, no digits
    // giving 0.
    Testing::CallSlot<void(const std::string&)>(*slider, "SetFaderColor", std::string(" 0xFF0000FF;"));
    EXPECT_EQ(fader.mColour, juce::Colour(0xFF0000FFu));
    Testing::CallSlot<void(const std::string&)>(*slider, "SetFaderColor", std::string("xyz"));
    EXPECT_EQ(fader.mColour, juce::Colour(0x00000000u));
    // An image that cannot be found: logged, the look kept.
    Testing::CallSlot<void(const std::string&)>(*slider, "SetFaderImage", std::string("missing.png"));
    EXPECT_FALSE(slider->GetImage("fader-image").isValid());
    Testing::CallSlot<void(const std::string&)>(*slider, "SetFaderImageHover", std::string("hover.png"));
    EXPECT_FALSE(slider->GetImage("fader-image-hover").isValid());
}

TEST_F(FaderFeatures, TheTooltipAnchorFollowsTheHandleWhenAsked)
{
    auto plain = Build(R"(<slider param="1" type="fader" fader-size="20"/>)");
    EXPECT_EQ(As<WithFader>(*plain).GetTooltipAnchor(), SliderFeature::kNoTooltipAnchor);
    auto tracking = Build(R"(<slider param="1" type="fader" fader-size="20" fader-padding-width="10"
                                     fader-tooltip-tracking="true"/>)");
    EXPECT_EQ(tracking->GetTooltipPosition(), juce::Point<int>(90, 145));
}

TEST_F(FaderFeatures, TheGeneratedValueOfTheRandomFaders)
{
    generator.mParams[2] = {"Amount", {}, 0.2f};
    generator.mParams[3] = {"Deviation", {}, 0.75f};
    auto slider = Build(R"(<slider param="1" type="randomfader" fader-size="10">
                               <multiple_params param="2" title="rand-amount"/>
                               <multiple_params param="3" title="deviation"/></slider>)");
    auto& random = As<WithFaderRandom>(*slider);
    slider->UpdateFromParam(2);
    slider->UpdateFromParam(3);
    EXPECT_FLOAT_EQ(random.mAmount, 0.2f);
    EXPECT_FLOAT_EQ(random.mDeviation, 0.5f);
    EXPECT_FLOAT_EQ(random.Generated(0.5f, false), 0.6f);
    random.mScaledDeviation = false;
    EXPECT_FLOAT_EQ(random.Generated(0.5f, false), 1.0f);
    // The triangle's centre probability keeps the value.
    random.mTriangle = true;
    random.mDeviation = 0.0f;
    EXPECT_NEAR(random.Generated(0.5f, false), 0.5f, 1e-6f);
    // The marker colour defaults to the handle's at alpha 4c.
    auto coloured = Build(R"(<slider param="1" type="randomfader" fader-size="10" fader-color="FF3080C0"/>)");
    EXPECT_EQ(As<WithFaderRandom>(*coloured).mMarkerColour, juce::Colour(0x4C3080C0u));
    EXPECT_FLOAT_EQ(As<WithFaderRandom>(*coloured).mAmount, 0.0f);
}

TEST_F(FaderFeatures, GeneratedValuesSnapToStepsOrOctaves)
{
    generator.mParams[1] = {"Steps", {"a", "b", "c", "d", "e"}, 0.5f};
    auto slider = Build(R"(<slider param="1" type="radomfaderandtooltip" fader-size="10"/>)");
    auto& random = As<WithFaderRandomAndTooltip>(*slider);
    EXPECT_FLOAT_EQ(random.SnapPainted(0.62f), 0.75f);
    random.mOctave = true;
    const std::pair<float, float> octaves[] = {{0.7f, 0.5f}, {0.8f, 0.75f}, {0.1f, 0.25f}};
    for (const auto& [generated, snapped] : octaves)
        EXPECT_FLOAT_EQ(random.SnapPainted(generated), snapped) << generated;
    generator.mParams[1] = {"One", {"a"}, 0.5f};
    random.mOctave = false;
    EXPECT_FLOAT_EQ(random.SnapPainted(0.62f), 0.0f);
}

TEST_F(FaderFeatures, TheRandomTooltipNamesTheGeneratedValue)
{
    generator.mParams[1].mValue = 0.5f;
    generator.mParams[2] = {"Amount", {}, 0.2f};
    generator.mParams[3] = {"Deviation", {}, 0.75f, 0.5f};
    auto slider = Build(R"(<slider param="1" type="radomfaderandtooltip" fader-size="10">
                               <multiple_params param="2" title="rand-amount"/>
                               <multiple_params param="3" title="deviation"/></slider>)");
    auto& random = As<WithFaderRandomAndTooltip>(*slider);
    slider->UpdateFromParam(2);
    slider->UpdateFromParam(3);
    EXPECT_EQ(random.GeneratedText(), "Generated: 0.6 / Initial: @");
    random.mDeviation = 0.04f;
    EXPECT_EQ(random.GeneratedText(), "");
    random.mLocked = true;
    EXPECT_EQ(random.GeneratedText(), "");
    random.mLocked = false;

    // A press writes the tooltip and puts the deviation back to its centre.
    random.mDeviation = 0.5f;
    uint32_t id = 1;
    random.HandleMouseEvent(ISlider::MouseEventKind::Drag, MakeMouseEvent(*slider, {50.0f, 100.0f}), id);
    EXPECT_EQ(slider->mStandardTooltipText, "Generated: 0.6 / Initial: @");
    EXPECT_EQ(WritesTo(3), std::vector<float>{0.5f});

    // Every other kind refreshes the text too (the pointer resting on the slider shows the value
    // generated now), without touching the deviation.
    random.mDeviation = 0.04f;
    for (const int kind : {ISlider::MouseEventKind::EnterExit, ISlider::MouseEventKind::Move,
                           ISlider::MouseEventKind::DoubleClick, ISlider::MouseEventKind::WheelDrag})
    {
        slider->mStandardTooltipText = "stale";
        random.HandleMouseEvent(kind, MakeMouseEvent(*slider, {50.0f, 100.0f}), id);
        EXPECT_EQ(slider->mStandardTooltipText, "") << kind;
    }
    EXPECT_EQ(WritesTo(3), std::vector<float>{0.5f});
    EXPECT_FLOAT_EQ(random.mDeviation, 0.04f);
    random.mDeviation = 0.5f;
    {
        // Without a parameter there is nothing to name: the look-up raises the controller's error,
        // which each mouse handler's guard logs once, and the tooltip keeps its text.
        Testing::LogCapture log;
        auto unbound =
            Build(R"(<slider type="radomfaderandtooltip" fader-size="10" mapping-min="0" mapping-max="1"/>)");
        for (int i = 0; i < 3; ++i)
        {
            unbound->mouseEnter(MakeMouseEvent(*unbound, {5.0f, 5.0f}));
            unbound->mouseMove(MakeMouseEvent(*unbound, {5.0f, 5.0f}));
        }
        EXPECT_EQ(log.Count("failed: An IViewControlled does not have its IParameterController"), 2u)
            << "mouseEnter and mouseMove, once each";
        EXPECT_EQ(unbound->mStandardTooltipText, "");
    }

    // A discrete parameter names the step; equal steps give no text.
    generator.mParams[1] = {"Steps", {"a", "b", "c", "d", "e"}, 0.5f};
    EXPECT_EQ(random.GeneratedText(), "Generated: 4 / Initial: @");
    random.mOctave = true;
    EXPECT_EQ(random.GeneratedText(), "");
}

TEST_F(FaderFeatures, FoldingEasesThePaddingOnTheInjectedClock)
{
    using namespace std::chrono;
    auto slider = Build(R"(<slider param="1" type="autofold" fader-size="20" fader-padding-width="2"
                                   fader-padding-fold-width="8.7" fader-padding-fold-height="4"/>)");
    auto& fold = As<WithAutoFoldFader>(*slider);
    steady_clock::time_point now{};
    fold.mNow = [&] { return now; };
    EXPECT_EQ(fold.mPaddingWidth, 8);
    EXPECT_EQ(fold.mPaddingHeight, 4);

    fold.StartFold(true);
    EXPECT_TRUE(fold.IsFoldAnimating());
    now += milliseconds(125);
    fold.FoldStep();
    // e(0.25) = 0.125: 8 + 0.125 * (2 - 8) = 7.25, truncated.
    EXPECT_EQ(fold.mPaddingWidth, 7);
    now += milliseconds(250);
    fold.FoldStep();
    // e(0.75) = 0.875: 8 - 5.25 = 2.75.
    EXPECT_EQ(fold.mPaddingWidth, 2);
    EXPECT_EQ(fold.mPaddingHeight, 0);
    now += milliseconds(200);
    fold.FoldStep();
    EXPECT_EQ(fold.mPaddingWidth, 2);
    EXPECT_FALSE(fold.IsFoldAnimating());

    // A duration of 0 lands on the target at the first tick.
    fold.mFoldDurationMs = 0;
    fold.StartFold(false);
    fold.FoldStep();
    EXPECT_EQ(fold.mPaddingWidth, 8);
    EXPECT_FALSE(fold.IsFoldAnimating());

    // Beyond their types, the padding and the duration are held at the ends: the fold still runs.
    auto vast = Build(R"(<slider param="1" type="autofold" fader-size="20" fader-padding-fold-width="1e20"
                                 fader-padding-fold-height="-1e20" fold-animation-duration-ms="1e30"/>)");
    auto& slow = As<WithAutoFoldFader>(*vast);
    slow.mNow = [&] { return now; };
    EXPECT_EQ(slow.mPaddingWidth, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(slow.mPaddingHeight, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(slow.mFoldDurationMs, std::numeric_limits<uint64_t>::max());
    slow.StartFold(true);
    now += milliseconds(125);
    slow.FoldStep();
    EXPECT_TRUE(slow.IsFoldAnimating());
}

// The fold animation's helpers: the listener forwards only the gestures given a callback, and the
// timer stops when destroyed, so a slider deleted mid-animation leaves no tick behind.
TEST_F(FaderFeatures, TheCallbackListenerAndTimerCallOnlyWhatIsSet)
{
    juce::Component component;
    component.setBounds(0, 0, 100, 20);
    JuceVelmoraLib::MouseListener listener;
    std::vector<std::string> calls;
    const auto record = [&](const char* inName)
    { return [&calls, inName](const juce::MouseEvent&) { calls.push_back(inName); }; };
    listener.mDown = record("down");
    listener.mDrag = record("drag");
    listener.mUp = record("up");
    const auto event = MakeMouseEvent(component, {5.0f, 5.0f});
    listener.mouseEnter(event);
    listener.mouseDown(event);
    listener.mouseDrag(event);
    listener.mouseUp(event);
    listener.mouseExit(event);
    listener.mouseMove(event);
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "drag", "up"}));
    listener.mEnter = record("enter");
    listener.mExit = record("exit");
    listener.mouseEnter(event);
    listener.mouseExit(event);
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "drag", "up", "enter", "exit"}));

    auto timer = std::make_unique<JuceVelmoraLib::Timer>();
    timer->timerCallback();
    int ticks = 0;
    timer->mCallback = [&] { ++ticks; };
    timer->timerCallback();
    EXPECT_EQ(ticks, 1);
    timer->startTimer(10);
    EXPECT_TRUE(timer->isTimerRunning());
    timer.reset();
}

} // namespace

#include "jucevelmoralib/src/widgets/sliders/features/AutoFade.h"

namespace {

// The component keeps its opacity in 8 bits.
constexpr float kAlphaStep = 1.0f / 255.0f;

class AutoFades : public Testing::SliderFixture
{
protected:
    AutoFades() { generator.mParams[1] = {"Level", {}, 0.25f, 0.5f}; }

    // A fade slider on the test's clock.
    WithAutoFade& Fade(ISlider& ioSlider)
    {
        auto& fade = dynamic_cast<WithAutoFade&>(ioSlider);
        fade.mFadeTimer->mNow = [this] { return now; };
        return fade;
    }
    void Change(ISlider& ioSlider, float inValue)
    {
        generator.mParams[1].mValue = inValue;
        ioSlider.UpdateFromParam(1);
    }
    void Tick(WithAutoFade& ioFade, int inMs)
    {
        now += std::chrono::milliseconds(inMs);
        ioFade.mFadeTimer->timerCallback();
    }

    std::chrono::steady_clock::time_point now{};
};

TEST_F(AutoFades, TheIdleTimeDefaultsToTheFadeInTime)
{
    auto slider = Build(R"(<slider param="1" type="autofade" fade-in-time-ms="300"/>)");
    auto& fade = dynamic_cast<WithAutoFade&>(*slider);
    EXPECT_EQ(fade.mIdleMs, 300u);
    EXPECT_EQ(fade.mFadeOutMs, 100u);
}

TEST_F(AutoFades, ChangesFadeTheSliderInAndIdleFadesItOut)
{
    auto slider = Build(R"(<slider param="1" type="autofade"/>)");
    auto& fade = Fade(*slider);
    // Building records the value without fading in.
    EXPECT_NEAR(slider->getAlpha(), 0.0f, kAlphaStep);
    EXPECT_FALSE(fade.mFadeTimer->isTimerRunning());

    Change(*slider, 0.5f);
    EXPECT_TRUE(fade.mFadeTimer->mFadingIn);
    Tick(fade, 50);
    EXPECT_NEAR(slider->getAlpha(), 0.5f, kAlphaStep);
    Tick(fade, 51);
    EXPECT_NEAR(slider->getAlpha(), 1.0f, kAlphaStep);
    EXPECT_FALSE(fade.mFadeTimer->mFadingIn);
    EXPECT_EQ(fade.mFadeTimer->getTimerInterval(), 100);

    Tick(fade, 101);
    EXPECT_TRUE(fade.mFadeTimer->mFadingOut);
    Tick(fade, 40);
    EXPECT_NEAR(slider->getAlpha(), 0.6f, kAlphaStep);
    // A change now turns the fade-out into a fade-in from the current opacity.
    Change(*slider, 0.6f);
    EXPECT_TRUE(fade.mFadeTimer->mFadingIn);
    Tick(fade, 0);
    EXPECT_NEAR(slider->getAlpha(), 0.6f, kAlphaStep);
}

TEST_F(AutoFades, ForcedFadeInHoldsTheSliderVisible)
{
    auto slider = Build(R"(<slider param="1" type="autofade" hide-when-transparent="1" fade-out-time-ms="0"/>)");
    auto& fade = Fade(*slider);
    Testing::CallSlot<void(int)>(*slider, "SetForceFadeIn", 1);
    EXPECT_TRUE(slider->isVisible());
    Tick(fade, 101);
    Tick(fade, 500);
    EXPECT_NEAR(slider->getAlpha(), 1.0f, kAlphaStep);
    EXPECT_FALSE(fade.mFadeTimer->mFadingOut);

    Testing::CallSlot<void(int)>(*slider, "SetForceFadeIn", 0);
    Tick(fade, 1);
    EXPECT_TRUE(fade.mFadeTimer->mFadingOut);
    // A fade-out of 0 ms is instant, and the slider is hidden once transparent.
    Tick(fade, 0);
    EXPECT_NEAR(slider->getAlpha(), 0.0f, kAlphaStep);
    EXPECT_FALSE(slider->isVisible());
    EXPECT_FALSE(fade.mFadeTimer->isTimerRunning());
}

} // namespace
