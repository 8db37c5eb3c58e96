// A sweep that starts on a legacy slider hands the gesture to each slider under the pointer.

#include "jucevelmoralib/src/widgets/actions/ClickAndDragSelector.h"
#include "jucevelmoralib/tests/widgets/LegacySliderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::ClickAndDragSelector;
using Testing::MakeMouseEvent;

namespace {

class SweepOverSliders : public Testing::LegacySliderFixture
{
protected:
    SweepOverSliders()
    {
        generator.mParams[1] = Testing::FakeParameter("A", {}, 0.2f);
        generator.mParams[2] = Testing::FakeParameter("B", {}, 0.2f);
        parent.setBounds(0, 0, 200, 200);
        parent.setVisible(true);
    }

    size_t Count(const std::string& inGesture) const
    {
        return static_cast<size_t>(std::count(generator.mGestures.begin(), generator.mGestures.end(), inGesture));
    }

    DeclarativeUI::SmartComponent parent{"Row"};
};

} // namespace

TEST_F(SweepOverSliders, TheSliderUnderThePointerTakesItsValueAndEachEndsItsGestureOnce)
{
    auto a = Make(R"(<fader style="kVerticalBar" param="1" istrigonmousedown="1"/>)");
    auto b = Make(R"(<fader style="kVerticalBar" param="2" istrigonmousedown="1"/>)");
    a->setBounds(0, 0, 100, 200);
    b->setBounds(100, 0, 100, 200);
    parent.addAndMakeVisible(*a);
    parent.addAndMakeVisible(*b);
    ClickAndDragSelector selector("S", &parent);
    selector.AddChild(*a);
    selector.AddChild(*b);
    EXPECT_FALSE(a->IsUnboundedDrag());

    const juce::Point<float> press{50.0f, 100.0f};
    a->mouseDown(MakeMouseEvent(*a, press, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_FLOAT_EQ(selector.GetTargetValue(), 0.2f);
    a->mouseDrag(MakeMouseEvent(*a, {150.0f, 50.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_TRUE(selector.IsSwitched());
    EXPECT_FLOAT_EQ(Value(2), 0.75f);
    EXPECT_FALSE(a->IsViewUpdate());
    const float left = Value(1);
    a->mouseDrag(MakeMouseEvent(*a, {150.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_FLOAT_EQ(Value(2), 0.25f);
    EXPECT_FLOAT_EQ(Value(1), left) << "the slider left keeps its value";
    a->mouseUp(MakeMouseEvent(*a, {150.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_EQ(Count("begin 2"), 1u);
    EXPECT_EQ(Count("end 2"), 1u);
    EXPECT_EQ(Count("end 1"), 1u);
    EXPECT_TRUE(a->IsViewUpdate());
    EXPECT_FALSE(selector.IsSwitched());
}

TEST_F(SweepOverSliders, ASliderSweptOverThatIsNoChildIsDraggedByItsOwnHandAfterwards)
{
    auto a = Make(R"(<fader style="kVerticalBar" param="1" istrigonmousedown="1"/>)");
    auto b = Make(R"(<fader style="kVerticalBar" param="2"/>)");
    a->setBounds(0, 0, 100, 200);
    b->setBounds(100, 0, 100, 200);
    parent.addAndMakeVisible(*a);
    parent.addAndMakeVisible(*b);
    ClickAndDragSelector selector("S", &parent);
    selector.AddChild(*a);

    const juce::Point<float> press{50.0f, 100.0f};
    a->mouseDown(MakeMouseEvent(*a, press, juce::ModifierKeys::leftButtonModifier, press));
    a->mouseDrag(MakeMouseEvent(*a, {150.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier, press));
    a->mouseUp(MakeMouseEvent(*a, {150.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier, press));
    ASSERT_FLOAT_EQ(Value(2), 0.25f) << "the sweep reached the slider next to the row";

    // Pressed where its value is not, then dragged up by 50 pixels: the press leaves the value, the
    // drag adds 50 / 250 to it.
    b->mouseDown(MakeMouseEvent(*b, {50.0f, 20.0f}, juce::ModifierKeys::leftButtonModifier, {50.0f, 20.0f}));
    EXPECT_FLOAT_EQ(Value(2), 0.25f);
    b->mouseDrag(MakeMouseEvent(*b, {50.0f, -30.0f}, juce::ModifierKeys::leftButtonModifier, {50.0f, 20.0f}));
    EXPECT_NEAR(Value(2), 0.45f, 1e-5f);
    b->mouseUp(MakeMouseEvent(*b, {50.0f, -30.0f}, juce::ModifierKeys::leftButtonModifier, {50.0f, 20.0f}));
}
