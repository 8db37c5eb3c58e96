// The double and hoverable sliders, the joystick and the uncontrolled slider base.

#include "jucevelmoralib/tests/widgets/LegacySliderTestSupport.h"

#include "jucevelmoralib/src/widgets/sliders/IUncontrolledSlider.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::MakeMouseEvent;

namespace {

using Mods = juce::ModifierKeys;
const Mods kLeft(Mods::leftButtonModifier);
const Mods kRight(Mods::rightButtonModifier);
const Mods kShiftLeft(Mods::leftButtonModifier | Mods::shiftModifier);
const Mods kCtrlLeft(Mods::leftButtonModifier | Mods::ctrlModifier);

constexpr const char* kTwoParams = R"( param="1"><multiple_params param="2"/>)";

class LegacyVariants : public Testing::LegacySliderFixture
{
protected:
    LegacyVariants()
    {
        generator.mParams[1] = {"X", {}, 0.25f, 0.5f};
        generator.mParams[2] = {"Y", {}, 0.25f, 0.75f};
    }
};

// ---- DoubleSlider ----

TEST_F(LegacyVariants, AShiftDragEditsTheSecondParameterUntilTheRelease)
{
    auto slider = Make<DoubleSlider>(std::string(R"(<double_knob image-nb="0")") + kTwoParams + "</double_knob>");
    Drag(*slider, {0, -50});
    EXPECT_FLOAT_EQ(Value(1), 0.45f);
    EXPECT_FLOAT_EQ(Value(2), 0.25f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    generator.mGestures.clear();
    const juce::Point<float> press{50, 100};
    slider->mouseDown(MakeMouseEvent(*slider, press, kShiftLeft, press));
    slider->mouseDrag(MakeMouseEvent(*slider, {50, 50}, kShiftLeft, press));
    EXPECT_FLOAT_EQ(Value(2), 0.45f);
    EXPECT_FLOAT_EQ(Value(1), 0.45f);
    // Released without Shift: the gesture begun on the second parameter ends, the first shows again.
    slider->mouseUp(MakeMouseEvent(*slider, {50, 50}, kLeft, press));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 2", "end 2"}));
    EXPECT_EQ(slider->GetMainParamId(), 1u);

    // A double-click resets both, whichever shows.
    slider->mouseDoubleClick(MakeMouseEvent(*slider, press, kLeft, press, 0, 2));
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    EXPECT_FLOAT_EQ(Value(2), 0.75f);
}

TEST_F(LegacyVariants, TheAutomaticResetReturnsTheParameterTheReleaseLeft)
{
    auto slider = Make<DoubleSlider>(std::string(R"(<double_knob image-nb="0" automatic-reset-ms="100")") + kTwoParams +
                                     "</double_knob>");
    const juce::Point<float> press{50, 100};
    slider->mouseDown(MakeMouseEvent(*slider, press, kShiftLeft, press));
    slider->mouseDrag(MakeMouseEvent(*slider, {50, 50}, kShiftLeft, press));
    slider->mouseUp(MakeMouseEvent(*slider, {50, 50}, kShiftLeft, press));
    ASSERT_FLOAT_EQ(Value(2), 0.45f);
    EXPECT_EQ(slider->GetMainParamId(), 1u);
    // The second glides back to its own default while the first shows, untouched.
    generator.mWrites.clear();
    for (int tick = 0; tick < 10; ++tick)
        slider->GetTimerReset().timerCallback();
    EXPECT_TRUE(WritesTo(1).empty());
    ASSERT_EQ(WritesTo(2).size(), 10u);
    EXPECT_NEAR(WritesTo(2).front(), 0.75f + 0.9f * (0.45f - 0.75f), 1e-5f);
    EXPECT_FLOAT_EQ(Value(2), 0.75f);
    EXPECT_EQ(slider->GetMainParamId(), 1u);

    // A gesture on the first glides the first.
    generator.mWrites.clear();
    Drag(*slider, {0, -50});
    for (int tick = 0; tick < 10; ++tick)
        slider->GetTimerReset().timerCallback();
    EXPECT_TRUE(WritesTo(2).empty());
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
}

// A disabled double slider, or one whose press a learn or mapping mode takes, keeps both values on a
// double-click.
TEST_F(LegacyVariants, ADoubleClickResetsNeitherWhileDisabledOrAssigning)
{
    auto slider = Make<DoubleSlider>(std::string(R"(<double_knob image-nb="0")") + kTwoParams + "</double_knob>");
    const auto doubleClick = [&] { slider->mouseDoubleClick(MakeMouseEvent(*slider, {5, 5}, kLeft, {5, 5}, 0, 2)); };
    slider->setEnabled(false);
    doubleClick();
    EXPECT_TRUE(generator.mWrites.empty());
    slider->setEnabled(true);
    for (const Testing::AssignmentModeCase& c : Testing::kAssignmentModes)
    {
        DeclarativeUI::MidiAssignable& record = Testing::Learnable(*slider);
        (record.*c.mSwitch)(true);
        generator.mWrites.clear();
        doubleClick();
        EXPECT_EQ(generator.mWrites.empty(), c.mTaken) << c.mName;
        (record.*c.mSwitch)(false);
    }
    generator.mParams[1].mValue = 0.25f;
    generator.mParams[2].mValue = 0.25f;
    doubleClick();
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    EXPECT_FLOAT_EQ(Value(2), 0.75f);
}

TEST_F(LegacyVariants, DoubleSliderSensitivityNeedsTheControlKey)
{
    auto slider = Make<DoubleSlider>(std::string(R"(<double_knob image-nb="0")") + kTwoParams + "</double_knob>");
    EXPECT_FLOAT_EQ(slider->GetDragSensitivity(MakeMouseEvent(*slider, {0, 0}, kRight)), 250.0f);
    EXPECT_FLOAT_EQ(slider->GetDragSensitivity(MakeMouseEvent(*slider, {0, 0}, kCtrlLeft)), 4000.0f);
}

TEST_F(LegacyVariants, TwoParametersAreNeeded)
{
    EXPECT_EQ(BuildError(R"(<double_knob image-nb="0" param="1"/>)"), "The double slider s needs two parameters.");
    EXPECT_EQ(BuildError(std::string(R"(<joystick)") + " param=\"1\"/>"),
              "The joystick s needs two parameters (X and Y).");
    generator.mParams[3] = {"Steps", {"a", "b"}, 0.0f, 0.0f};
    EXPECT_EQ(
        BuildError(
            R"(<double_knob image-nb="0" param="3" discrete-value-offset="1"><multiple_params param="1"/></double_knob>)"),
        "The slider attribute discrete-value-offset can be used only for discrete parameters.");
}

// ---- HoverableSlider ----

TEST_F(LegacyVariants, TheHoverableSliderReactsInsideItsDisc)
{
    // Strips of one picture each: "small.png" is the file "small1.png".
    WriteFlat("small1.png", 50, 50, juce::Colours::white);
    WriteFlat("large1.png", 100, 100, juce::Colours::white);
    auto slider = Make<HoverableSlider>(R"(<hoverable_knob image="small.png" image-nb="1" hover-image="large.png"
        hit-radius="0.81" param="1"/>)",
                                        100, 100);
    EXPECT_TRUE(slider->hitTest(94, 50));
    EXPECT_FALSE(slider->hitTest(96, 50));
    EXPECT_FALSE(slider->hitTest(50, 96));

    // Away from the mouse the normal strip is drawn at its size relative to the hover strip.
    EXPECT_EQ(slider->GetPictureBounds(), juce::Rectangle<int>(25, 25, 50, 50));
    slider->mouseEnter(MakeMouseEvent(*slider, {50, 50}));
    EXPECT_EQ(slider->GetCurrentImageName(), "hover-image");
    EXPECT_EQ(slider->GetPictureBounds(), juce::Rectangle<int>(0, 0, 100, 100));
    slider->mouseExit(MakeMouseEvent(*slider, {50, 50}));
    EXPECT_EQ(slider->GetCurrentImageName(), "image");
}

TEST_F(LegacyVariants, HoverableSliderCreation)
{
    WriteFlat("plain1.png", 40, 40, juce::Colours::white);
    EXPECT_EQ(BuildError(R"(<hoverable_knob image="plain.png" image-nb="1" param="1"/>)"),
              "Attribute (hover-image) required not defined");
    EXPECT_EQ(BuildError(R"(<hoverable_knob image="none.png" image-nb="1" hover-image="plain.png" param="1"/>)"),
              "Can't find image strip none.png for slider s");
    // A hover strip that does not load is accepted; the normal picture then fills the slider.
    auto slider = Make<HoverableSlider>(R"(<hoverable_knob image="plain.png" image-nb="1"
        hover-image="missing.png" param="1"/>)",
                                        40, 40);
    EXPECT_EQ(slider->GetPictureBounds(), juce::Rectangle<int>(0, 0, 40, 40));
    EXPECT_FLOAT_EQ(slider->GetHitRadius(), 1.0f);
}

// ---- Joystick ----

class Joysticks : public LegacyVariants
{
protected:
    std::unique_ptr<Joystick> MakePad(const std::string& inAttributes, int inWidth = 100, int inHeight = 100)
    {
        return Make<Joystick>("<joystick " + inAttributes + kTwoParams + "</joystick>", inWidth, inHeight);
    }
};

TEST_F(Joysticks, PicturesOfTheGrid)
{
    // Only the first picture of a strip is looked for at creation: "ten_10.png" is "ten_101.png".
    WriteFlat("ten_101.png", 9, 9, juce::Colours::white);
    WriteFlat("nine_91.png", 9, 9, juce::Colours::white);
    auto plain = MakePad(R"(image="ten_10.png")");
    auto diamond = MakePad(R"(image="nine_9.png" rotate="1")");
    struct Case
    {
        Joystick* mPad;
        float mX, mY;
        int32_t mExpected;
    };
    const Case cases[] = {
        {plain.get(), 0.5f, 0.5f, 5}, {plain.get(), 1.0f, 0.0f, 9},   {plain.get(), 0.999f, 0.999f, 3},
        {plain.get(), 0.0f, 0.0f, 7}, {diamond.get(), 1.0f, 0.0f, 2}, {diamond.get(), 0.5f, 0.5f, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mPad->ComputeImageIdx(c.mX, c.mY), c.mExpected) << c.mX << "," << c.mY << c.mPad->IsRotated();
    auto none = MakePad("");
    EXPECT_EQ(none->ComputeImageIdx(0.9f, 0.9f), 1);
}

TEST_F(Joysticks, OnlyTheMouseItselfBringsTheHoverTint)
{
    WriteFlat("dot_11.png", 10, 10, juce::Colours::black);
    auto pad = MakePad(R"(image="dot_1.png" hover-color="FFFF0000")", 20, 20);
    pad->SimulateHover(true);
    EXPECT_EQ(Testing::RenderComponent(*pad).getPixelAt(10, 10).getARGB(), 0xFF000000u);
}

TEST_F(Joysticks, DragsMoveBothValuesInOneGestureEach)
{
    WriteFlat("nine_91.png", 9, 9, juce::Colours::white);
    auto pad = MakePad(R"(image="nine_9.png")");
    Drag(*pad, {125, -125});
    EXPECT_FLOAT_EQ(Value(1), 0.75f);
    EXPECT_FLOAT_EQ(Value(2), 0.75f);
    pad->UpdateFromParam(1);
    EXPECT_EQ(pad->GetCurrentImageIdx(), 3);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "begin 2", "end 1", "end 2"}));

    generator.mParams[1].mValue = 0.25f;
    generator.mParams[2].mValue = 0.25f;
    Drag(*pad, {125, -125}, kRight);
    EXPECT_FLOAT_EQ(Value(1), 0.28125f);
    EXPECT_FLOAT_EQ(Value(2), 0.28125f);

    // A horizontal drag leaves Y; past an end the value holds.
    Drag(*pad, {1000, 0});
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    EXPECT_FLOAT_EQ(Value(2), 0.28125f);

    // Disabled mid-drag, the release still ends both edits.
    generator.mGestures.clear();
    const juce::Point<float> press{50, 100};
    pad->mouseDown(MakeMouseEvent(*pad, press, kLeft, press));
    pad->setEnabled(false);
    pad->mouseUp(MakeMouseEvent(*pad, press, kLeft, press));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "begin 2", "end 1", "end 2"}));

    // Deleted while pressed, both edits end.
    generator.mGestures.clear();
    auto pressed = MakePad("");
    pressed->mouseDown(MakeMouseEvent(*pressed, press, kLeft, press));
    pressed.reset();
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "begin 2", "end 1", "end 2"}));
}

// A macro's mapping mode takes the pad's press, drag and double-click as MIDI learn does.
TEST_F(Joysticks, AnAssignmentModeLeavesBothValuesAlone)
{
    for (void (DeclarativeUI::MidiAssignable::*mode)(bool) :
         {&DeclarativeUI::MidiAssignable::SetLearnModeOn, &DeclarativeUI::MidiAssignable::SetMapModeOn})
    {
        auto pad = MakePad("");
        DeclarativeUI::MidiAssignable& record = Testing::Learnable(*pad);
        (record.*mode)(true);
        generator.mWrites.clear();
        Drag(*pad, {125, -125});
        pad->mouseDoubleClick(MakeMouseEvent(*pad, {5, 5}, kLeft, {5, 5}, 0, 2));
        EXPECT_TRUE(WritesTo(1).empty());
        EXPECT_TRUE(WritesTo(2).empty());
        EXPECT_FLOAT_EQ(Value(1), 0.25f);
        EXPECT_FLOAT_EQ(Value(2), 0.25f);
        (record.*mode)(false);
        Drag(*pad, {125, -125});
        EXPECT_FLOAT_EQ(Value(1), 0.75f);
        generator.mParams[1].mValue = 0.25f;
        generator.mParams[2].mValue = 0.25f;

        // A mode that ends while the button is held leaves the rest of the gesture it took alone too.
        (record.*mode)(true);
        generator.mWrites.clear();
        const juce::Point<float> press{50, 100};
        pad->mouseDown(MakeMouseEvent(*pad, press, kLeft, press));
        (record.*mode)(false);
        pad->mouseDrag(MakeMouseEvent(*pad, {60, 90}, kLeft, press));
        pad->mouseUp(MakeMouseEvent(*pad, {60, 90}, kLeft, press));
        EXPECT_TRUE(WritesTo(1).empty());
        EXPECT_TRUE(WritesTo(2).empty());
        Drag(*pad, {25, 0});
        EXPECT_FLOAT_EQ(Value(1), 0.35f);
        generator.mParams[1].mValue = 0.25f;
        generator.mParams[2].mValue = 0.25f;
    }
}

TEST_F(Joysticks, ADoubleClickCentresThePad)
{
    auto pad = MakePad("");
    // Disabled, it keeps both values.
    pad->setEnabled(false);
    pad->mouseDoubleClick(MakeMouseEvent(*pad, {5, 5}, kLeft, {5, 5}, 0, 2));
    EXPECT_TRUE(generator.mWrites.empty());
    pad->setEnabled(true);
    pad->mouseDoubleClick(MakeMouseEvent(*pad, {5, 5}, kLeft, {5, 5}, 0, 2));
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    EXPECT_FLOAT_EQ(Value(2), 0.5f);
}

TEST_F(Joysticks, ValueTextsAndTheTooltipLine)
{
    auto pad = MakePad(R"(mapping-min="-10000000" mapping-max="10000000" mapping-precision="1")");
    generator.mParams[1].mValue = 1.0f;
    generator.mParams[2].mValue = 0.0f;
    EXPECT_EQ(pad->GetValueText(0), "10000000.0");
    EXPECT_EQ(pad->GetValueText(2), "0.0");
    std::vector<DeclarativeUI::ParameterInfo> infos;
    pad->GetParameterInfos(infos);
    ASSERT_EQ(infos.size(), 1u);
    // Longer than 30 characters: written whole.
    EXPECT_EQ(infos[0].mText, "X:10000000.000, Y:-10000000.000");
    EXPECT_EQ(infos[0].mParamId, 1u);
}

TEST_F(Joysticks, TheFileNameGivesTheGridAndOnePictureTheSize)
{
    for (int frame = 1; frame <= 16; ++frame)
        WriteFlat("pad_16" + std::to_string(frame) + ".png", 30, 30, juce::Colours::white);
    auto pad = Make<Joystick>(std::string(R"(<joystick image="pad_16.png")") + kTwoParams + "</joystick>", 40, 40);
    EXPECT_EQ(pad->GetNbImages(), 16);
    pad->setSize(0, 0);
    pad->FitSizeToImage("image");
    EXPECT_EQ(pad->getBounds(), juce::Rectangle<int>(0, 0, 30, 30));
    EXPECT_EQ(BuildError(std::string(R"(<joystick image="pad.png")") + kTwoParams + "</joystick>"),
              "Attribute (image-nb) required not defined");
    EXPECT_EQ(BuildError(std::string(R"(<joystick image="nothing_4.png")") + kTwoParams + "</joystick>"),
              "Can't find image nothing_4.png for joystick s");
}

TEST_F(Joysticks, JoystickPicture)
{
    const juce::Colour colours[] = {juce::Colour(0xFF3A8EE6u), juce::Colour(0xFF3CC878u), juce::Colour(0xFFE0A030u),
                                    juce::Colour(0xFFD05060u)};
    for (int frame = 1; frame <= 4; ++frame)
        WritePicture("grid_4" + std::to_string(frame) + ".png", 24, 24,
                     [&](juce::Graphics& ioGraphics)
                     {
                         ioGraphics.setColour(juce::Colour(0xFF202428u));
                         ioGraphics.fillRoundedRectangle(0.0f, 0.0f, 24.0f, 24.0f, 4.0f);
                         ioGraphics.setColour(colours[frame - 1]);
                         const float x = (frame - 1) % 2 == 0 ? 3.0f : 13.0f;
                         const float y = (frame - 1) / 2 == 0 ? 3.0f : 13.0f;
                         ioGraphics.fillEllipse(x, y, 8.0f, 8.0f);
                     });
    generator.mParams[1].mValue = 0.8f;
    generator.mParams[2].mValue = 0.2f;
    auto pad = Make<Joystick>(std::string(R"(<joystick image="grid_4.png")") + kTwoParams + "</joystick>", 48, 48);
    EXPECT_EQ(pad->GetCurrentImageIdx(), 4);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*pad, "joystick"));
}

// ---- IUncontrolledSlider ----

class OwnValueSlider : public DeclarativeUI::IUncontrolledSlider
{
public:
    using IUncontrolledSlider::IUncontrolledSlider;
    float GetValue() override { return mValue; }
    void SetValue(float inValue) override { mValue = inValue; }
};

TEST(UncontrolledSliders, DragsVerticallyInDesktopCoordinates)
{
    juce::Component parent;
    parent.setBounds(0, 0, 200, 200);
    OwnValueSlider slider("u");
    parent.addAndMakeVisible(slider);
    slider.setBounds(10, 10, 20, 100);
    slider.SetValue(0.5f);
    const auto at = [&](float inY) { return MakeMouseEvent(slider, {5.0f, inY}, kLeft, {5.0f, 50.0f}); };

    // Without a press on it nothing moves.
    slider.mouseDrag(at(20));
    EXPECT_FLOAT_EQ(slider.GetValue(), 0.5f);

    slider.mouseDown(at(50));
    slider.mouseDrag(at(20));
    EXPECT_NEAR(slider.GetValue(), 0.8f, 1e-6f);
    slider.mouseDrag(at(-30));
    EXPECT_FLOAT_EQ(slider.GetValue(), 1.0f);
    // Back down it continues from the clamped 1.
    slider.mouseDrag(at(-20));
    EXPECT_NEAR(slider.GetValue(), 0.9f, 1e-6f);
    // Moving the slider does not make the value jump: the same desktop point is no movement.
    slider.setTopLeftPosition(10, 40);
    slider.mouseDrag(at(-50));
    EXPECT_NEAR(slider.GetValue(), 0.9f, 1e-6f);
    slider.mouseUp(at(-50));

    OwnValueSlider bipolar("b");
    bipolar.SetBipolar(true);
    bipolar.mouseDown(MakeMouseEvent(bipolar, {0, 0}, kLeft, {0, 0}));
    bipolar.mouseDrag(MakeMouseEvent(bipolar, {0, 100}, kLeft, {0, 0}));
    EXPECT_FLOAT_EQ(bipolar.GetValue(), -1.0f);
}

TEST(UncontrolledSliders, TheBarGrowsFromItsOrigin)
{
    OwnValueSlider slider("u");
    slider.setSize(40, 100);
    struct Case
    {
        bool mBipolar;
        int32_t mOrientation;
        float mValue;
        juce::Rectangle<float> mExpected;
    };
    const Case cases[] = {
        {false, 1, 0.25f, {0, 75, 40, 25}}, {true, 1, -0.5f, {0, 50, 40, 25}},  {true, 1, 0.5f, {0, 25, 40, 25}},
        {false, 0, 0.25f, {0, 0, 10, 100}}, {true, 0, -0.5f, {10, 0, 10, 100}}, {true, 0, 0.5f, {20, 0, 10, 100}},
    };
    for (const auto& c : cases)
    {
        slider.SetBipolar(c.mBipolar);
        slider.SetOrientation(c.mOrientation);
        slider.SetValue(c.mValue);
        EXPECT_EQ(slider.GetBarBounds(), c.mExpected) << c.mBipolar << c.mOrientation << c.mValue;
    }
}

} // namespace
