// The declarative IButton and its compositions: the mouse table, the values of its two states and
// what it reads back, the signals and slots, the type factory, the knob and icon placements, the
// increment steps and their errors, the mouse group and the picture of the family.

#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/modulation/RealPointer.h"

#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/buttons/IButtonTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <tuple>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::SignalRecorder;
using Testing::SlotOf;

namespace {

class IButtons : public Testing::ButtonFixture
{
protected:
    IButtons()
    {
        generator.mStoreWrites = true;
        generator.mParams[1] = {"Power", {}, 0.0f};
        generator.mParams[5] = {"Shape", {"a", "b", "c", "d", "e"}, 0.0f};
        generator.mParams[7] = {"Seven", {"1", "2", "3", "4", "5", "6", "7"}, 0.0f};
    }
    std::unique_ptr<IButton> Build(const std::string& inXml, int inWidth = 100, int inHeight = 40)
    {
        return Make<IButton>(inXml, inWidth, inHeight);
    }
    void SetValue(uint32_t inId, float inValue) { generator.mParams.at(inId).mValue = inValue; }
};

// Records the areas a visible button without a peer asks to repaint.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder(std::vector<juce::Rectangle<int>>& ioAreas) : mAreas(ioAreas) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        mAreas.push_back({0, 0, 1 << 20, 1 << 20});
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& inArea) override
    {
        mAreas.push_back(inArea);
        return false;
    }
    void releaseResources() override {}

private:
    std::vector<juce::Rectangle<int>>& mAreas;
};

TEST_F(IButtons, MouseTable)
{
    struct Case
    {
        const char* attributes;
        bool afterPress;
        bool afterRelease;
    };
    const Case cases[] = {
        {"", false, true},
        {R"(trig-on-mouse-down="1")", true, true},
        {R"(monostable="1")", true, false},
        {R"(monostable="1" trig-on-mouse-down="1")", true, false},
    };
    for (const auto& c : cases)
    {
        auto button = Build(std::string("<ibutton ") + c.attributes + "/>");
        SignalRecorder recorder;
        recorder.Connect(*button, "ToggleStateChanged");
        recorder.Connect(*button, "ToggledOn");
        recorder.Connect(*button, "ToggledOff");
        Press(*button);
        EXPECT_EQ(button->IsToggled(), c.afterPress) << c.attributes;
        // The release counts wherever the pointer is.
        Release(*button);
        EXPECT_EQ(button->IsToggled(), c.afterRelease) << c.attributes;
        if (std::string(c.attributes).rfind("monostable", 0) == 0)
        {
            EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"ToggleStateChanged 1", "ToggledOn",
                                                                "ToggleStateChanged 0", "ToggledOff"}));
        }
    }
    // Disabled: nothing, unless it reacts when disabled.
    auto disabled = Build(R"(<ibutton/>)");
    disabled->setEnabled(false);
    Press(*disabled);
    Release(*disabled);
    EXPECT_FALSE(disabled->IsToggled());
    disabled->SetReactToMouseWhenDisabled(true);
    Press(*disabled);
    Release(*disabled);
    EXPECT_TRUE(disabled->IsToggled());
    EXPECT_EQ(disabled->GetCurrentDrawable(), &disabled->GetDisableActiveDrawable());
}

TEST_F(IButtons, SlotsAndTheStateAfterLoading)
{
    auto button = Build(R"(<ibutton/>)");
    SignalRecorder recorder;
    recorder.Connect(*button, "ToggleStateChanged");
    recorder.Connect(*button, "ToggledOn");
    const auto set = SlotOf<void(int)>(*button, "SetToggleState");
    set(3);
    EXPECT_TRUE(button->IsToggled());
    recorder.mSeen.clear();
    SlotOf<void()>(*button, "SwitchOn")();
    EXPECT_TRUE(recorder.mSeen.empty());
    button->InitAfterAllGUILoaded(shared);
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"ToggleStateChanged 1", "ToggledOn"}));
    set(0);
    EXPECT_FALSE(button->IsToggled());
    set(3);
    set(-1);
    EXPECT_FALSE(button->IsToggled());
}

TEST_F(IButtons, StateValuesAndWhatTheParameterReads)
{
    auto plain = Build(R"(<ibutton param="1"/>)");
    plain->SetToggled(true);
    EXPECT_EQ(WritesTo(1), std::vector<float>{1.0f});
    SetValue(1, 0.999f);
    plain->OnParamChanged(1);
    EXPECT_FALSE(plain->IsToggled());
    SetValue(1, 1.0f);
    plain->OnParamChanged(1);
    EXPECT_TRUE(plain->IsToggled());
    // Taking the state from the parameter writes nothing back.
    EXPECT_EQ(WritesTo(1).size(), 1u);

    auto inverted = Build(R"(<ibutton param="1" invert="1"/>)");
    generator.mWrites.clear();
    inverted->SetToggled(true);
    EXPECT_EQ(WritesTo(1), std::vector<float>{0.0f});
    SetValue(1, 0.3f);
    inverted->OnParamChanged(1);
    EXPECT_TRUE(inverted->IsToggled());

    auto discrete = Build(R"(<ibutton param="5"/>)");
    EXPECT_FLOAT_EQ(discrete->GetActiveValue(), 1.0f);
    EXPECT_FLOAT_EQ(discrete->GetInactiveValue(), 0.0f);
    auto middle = Build(R"(<ibutton param="5" active-discrete-value="2"/>)");
    EXPECT_FLOAT_EQ(middle->GetActiveValue(), 0.5f);
    // The value reads as the index every view reads it as: 0.6 of 5 values is index 3, not 2.
    for (const auto& [value, on] : {std::pair{0.5f, true}, std::pair{0.6f, false}, std::pair{0.45f, true}})
    {
        SetValue(5, value);
        middle->OnParamChanged(5);
        EXPECT_EQ(middle->IsToggled(), on) << value;
    }
    // Indices outside the parameter's values are taken as they are, so they map outside 0..1.
    for (const auto& [xml, active, inactive] :
         {std::tuple{R"(<ibutton param="5" active-discrete-value="9"/>)", 2.25f, 0.0f},
          std::tuple{R"(<ibutton param="5" active-discrete-value="-1"/>)", -0.25f, 0.0f},
          std::tuple{R"(<ibutton param="5" inactive-discrete-value="-2"/>)", 1.0f, -0.5f},
          std::tuple{R"(<ibutton param="5" inactive-discrete-value="6"/>)", 1.0f, 1.5f}})
    {
        auto outside = Build(xml);
        EXPECT_FLOAT_EQ(outside->GetActiveValue(), active) << xml;
        EXPECT_FLOAT_EQ(outside->GetInactiveValue(), inactive) << xml;
    }

    // 5 × (1/6) is not 5/6 in single precision: the index is compared.
    auto seven = Build(R"(<ibutton param="7" active-discrete-value="5"/>)");
    SetValue(7, 5.0f / 6.0f);
    seven->OnParamChanged(7);
    EXPECT_TRUE(seven->IsToggled());

    EXPECT_EQ(BuildError(R"(<ibutton param="1" active-value="0.5" inactive-value="0.5"/>)"),
              "[IButton] b: active-value and inactive-value cannot be the same.");
    EXPECT_EQ(BuildError(R"(<ibutton type="switch"/>)"), "IButton: Button unknown type='switch'");
}

TEST_F(IButtons, ABoundButtonShowsItsParameterOnceBuilt)
{
    // As the editor opens over a parameter that is on: the button shows it, writes nothing back,
    // and tells the state after loading.
    SetValue(1, 1.0f);
    auto on = Build(R"(<ibutton param="1"/>)");
    EXPECT_TRUE(on->IsToggled());
    EXPECT_TRUE(WritesTo(1).empty());
    SignalRecorder recorder;
    recorder.Connect(*on, "ToggleStateChanged");
    on->InitAfterAllGUILoaded(shared);
    EXPECT_EQ(recorder.mSeen, std::vector<std::string>{"ToggleStateChanged 1"});
    // Inverted: any index but the active one reads on.
    SetValue(5, 0.25f);
    EXPECT_TRUE(Build(R"(<ibutton param="5" invert="1" active-discrete-value="2"/>)")->IsToggled());
    // The increment button shows only its presses.
    EXPECT_FALSE(Build(R"(<ibutton type="increment" param="5"/>)")->IsToggled());
}

// The host records a click as automation only inside a gesture: every write the button makes,
// the switch's and each of the increment button's, sits in one of its own.
TEST_F(IButtons, EachWriteIsOneHostGesture)
{
    generator.mOnValueWritten = [this](uint32_t inId)
    { generator.mGestures.push_back("write " + std::to_string(inId)); };
    auto power = Build(R"(<ibutton param="1"/>)");
    Press(*power);
    Release(*power);
    EXPECT_EQ(WritesTo(1), std::vector<float>{1.0f});
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "write 1", "end 1"}));

    // Taking the state from the parameter writes nothing, so opens no gesture.
    generator.mGestures.clear();
    SetValue(1, 0.0f);
    power->OnParamChanged(1);
    EXPECT_FALSE(power->IsToggled());
    EXPECT_TRUE(generator.mGestures.empty());

    auto next = Build(R"(<ibutton type="increment" param="5"/>)");
    SetValue(5, 0.25f);
    generator.mGestures.clear();
    Press(*next);
    Release(*next);
    EXPECT_FLOAT_EQ(generator.mParams.at(5).mValue, 0.5f);
    EXPECT_EQ(generator.mGestures,
              (std::vector<std::string>{"begin 5", "write 5", "end 5", "begin 5", "write 5", "end 5"}));
}

TEST_F(IButtons, ControllerTakingThePressBlocksPressAndRelease)
{
    auto button = Build(R"(<ibutton param="1"/>)");
    generator.mTakesPress = true;
    Press(*button, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    Release(*button);
    EXPECT_FALSE(button->IsToggled());
}

TEST_F(IButtons, FactoryBuildsEachTypeAndRecordsIt)
{
    shared.mRecordUsedTags = true;
    EXPECT_NE(dynamic_cast<MouseGroupIButton*>(Build(R"(<ibutton type="mousegroup"/>)").get()), nullptr);
    EXPECT_NE(dynamic_cast<ToggleSwitchIButton*>(Build(R"(<ibutton type="toggle-switch"/>)").get()), nullptr);
    EXPECT_NE(dynamic_cast<IconIButton*>(Build(R"(<ibutton type="icon"/>)").get()), nullptr);
    auto increment = Build(R"(<ibutton type="increment" param="5"/>)");
    EXPECT_NE(dynamic_cast<IncrementIButton*>(increment.get()), nullptr);
    EXPECT_TRUE(shared.mUsedTags.contains("IButton"));
    EXPECT_TRUE(shared.mUsedTags.contains("IButton_increment"));
    const auto& map = increment->GetAttributesMap();
    EXPECT_EQ(map.GetName(), "ibutton");
    EXPECT_EQ(AttributeCast<std::string>(map.GetAttribute("type").mGetter(*increment)), "increment");
    EXPECT_EQ(AttributeCast<int32_t>(map.GetAttribute("increment").mGetter(*increment)), 1);
    EXPECT_NO_THROW(map.GetAttribute("active-bg-color"));
}

TEST_F(IButtons, ToggleSwitchKnobSitsBySide)
{
    auto wide = Build(R"(<ibutton type="toggle-switch" switch-w="16" switch-h="16"/>)", 60, 20);
    auto& knobs = dynamic_cast<ToggleSwitchIButton&>(*wide);
    EXPECT_EQ(knobs.GetKnob(WithToggleSwitch::kOff).GetPixelBounds(), juce::Rectangle<float>(2, 2, 16, 16));
    EXPECT_EQ(knobs.GetKnob(WithToggleSwitch::kOn).GetPixelBounds(), juce::Rectangle<float>(42, 2, 16, 16));
    auto tall = Build(R"(<ibutton type="toggle-switch" switch-w="16" switch-h="16" switch-pos="b"
        switch-active-pos="t"/>)",
                      20, 60);
    auto& tallKnobs = dynamic_cast<ToggleSwitchIButton&>(*tall);
    EXPECT_EQ(tallKnobs.GetKnob(WithToggleSwitch::kOff).GetPixelBounds().getPosition(), juce::Point<float>(2, 42));
    EXPECT_EQ(tallKnobs.GetKnob(WithToggleSwitch::kOn).GetPixelBounds().getPosition(), juce::Point<float>(2, 2));
    auto whole = Build(R"(<ibutton type="toggle-switch"/>)", 60, 20);
    EXPECT_EQ(dynamic_cast<ToggleSwitchIButton&>(*whole).GetKnob(WithToggleSwitch::kOn).GetPixelBounds(),
              juce::Rectangle<float>(0, 0, 60, 20));
    EXPECT_NE(BuildError(R"(<ibutton type="toggle-switch" switch-pos="lr"/>)"), "no exception");
    EXPECT_NE(BuildError(R"(<ibutton type="toggle-switch" switch-pos="x"/>)"), "no exception");
    EXPECT_EQ(KnobCorner(0, 60, 20, 16, 16), juce::Point<float>(0, 0));
}

TEST_F(IButtons, IconAndTextFormOneCentredBlock)
{
    const auto [leftIcon, leftText] = PlaceIconAndText(ADrawable::kLeft, 100, 40, {16, 16}, {40, 14}, 10);
    EXPECT_EQ(leftIcon, juce::Rectangle<float>(17, 0, 16, 40));
    EXPECT_EQ(leftText, juce::Rectangle<float>(43, 0, 40, 40));
    const auto [topIcon, topText] = PlaceIconAndText(ADrawable::kTop, 100, 40, {16, 16}, {40, 14}, 10);
    EXPECT_EQ(topIcon, juce::Rectangle<float>(0, 0, 100, 16));
    EXPECT_EQ(topText, juce::Rectangle<float>(0, 26, 100, 14));
    const auto [rightIcon, rightText] = PlaceIconAndText(ADrawable::kRight, 100, 40, {16, 16}, {40, 14}, 10);
    EXPECT_EQ(rightIcon, juce::Rectangle<float>(67, 0, 16, 40));
    EXPECT_EQ(rightText, juce::Rectangle<float>(17, 0, 40, 40));
    // A side value that names no single side (set through the map) keeps the measured rectangles.
    const juce::Rectangle<float> measuredIcon(5, 12, 16, 16);
    const juce::Rectangle<float> measuredText(30, 13, 40, 14);
    const auto [otherIcon, otherText] =
        PlaceIconAndText(ADrawable::kTop | ADrawable::kLeft, 100, 40, measuredIcon, measuredText, 10);
    EXPECT_EQ(otherIcon, measuredIcon);
    EXPECT_EQ(otherText, measuredText);

    EXPECT_EQ(BuildError(R"(<ibutton type="icon" icon-auto-position="a"/>)"),
              "[WithIcon] Cannot use '1' as a valid icon-auto-position. Must either be 't', 'b', 'l' or 'r'.");
    EXPECT_EQ(BuildError(R"(<ibutton type="icon" icon-auto-position="1"/>)"),
              "[WithIcon] Cannot use '1' as a valid icon-auto-position. Must either be 't', 'b', 'l' or 'r'.");
    auto none = Build(R"(<ibutton type="icon" icon-auto-position="0"/>)");
    EXPECT_EQ(dynamic_cast<IconIButton&>(*none).GetAutoPosition(), 0u);

    // Linked colours: the icon takes the text colour of the current look.
    auto linked = Build(R"(<ibutton type="icon" text="Go" icon-text="+" text-color="FF112233"
        hover-text-color="FF445566"/>)");
    auto& icon = dynamic_cast<IconIButton&>(*linked);
    icon.BeforePaint();
    EXPECT_EQ(icon.GetCurrentIcon().GetColour(), juce::Colour(0xFF112233u));
    linked->SimulateHover(true);
    icon.BeforePaint();
    EXPECT_EQ(icon.GetCurrentIcon().GetColour(), juce::Colour(0xFF445566u));
}

TEST_F(IButtons, IncrementStepsTable)
{
    struct Case
    {
        const char* attributes;
        int from;
        float written;
    };
    const Case cases[] = {
        {"", 4, 0.0f},
        {R"(wrap="0")", 4, 1.0f},
        {R"(increment="-1")", 0, 1.0f},
        {R"(increment="-1" wrap="0")", 0, 0.0f},
        {R"(skip-values="2,3")", 1, 1.0f},
        {R"(increment="-1" skip-values="2,3" wrap="0")", 3, 0.25f},
        {R"(increment="-1" skip-values="0" wrap="0")", 1, 0.25f},
        {R"(increment="7")", 0, 0.5f},
        {R"(increment="0")", 2, 0.5f},
    };
    for (const auto& c : cases)
    {
        auto button = Build(std::string(R"(<ibutton type="increment" param="5" )") + c.attributes + "/>");
        SetValue(5, static_cast<float>(c.from) / 4.0f);
        generator.mWrites.clear();
        Press(*button);
        EXPECT_TRUE(button->IsToggled()) << c.attributes;
        Release(*button);
        ASSERT_FALSE(WritesTo(5).empty()) << c.attributes;
        EXPECT_FLOAT_EQ(WritesTo(5).back(), c.written) << c.attributes << " from " << c.from;
        // The press wrote the value it found.
        EXPECT_FLOAT_EQ(WritesTo(5).front(), static_cast<float>(c.from) / 4.0f) << c.attributes;
        // Parameter changes leave the state alone.
        button->OnParamChanged(5);
        EXPECT_FALSE(button->IsToggled());
    }
    auto onPress = Build(R"(<ibutton type="increment" param="5" trig-on-mouse-down="1"/>)");
    SetValue(5, 0.0f);
    Press(*onPress);
    EXPECT_FLOAT_EQ(generator.mParams.at(5).mValue, 0.25f);
    Release(*onPress);
    EXPECT_FLOAT_EQ(generator.mParams.at(5).mValue, 0.25f);
}

TEST_F(IButtons, IncrementBuildErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<ibutton type="increment"/>)", "[WithParamIncrement] b doesn't control any parameter."},
        {R"(<ibutton type="increment" param="1"/>)", "[WithParamIncrement] b doesn't control a discrete parameter."},
        {R"(<ibutton type="increment" param="5" skip-values="5"/>)",
         "[WithParamIncrement] b: invalid skipped value 5. Parameter only has 5 discrete values."},
        {R"(<ibutton type="increment" param="5" skip-values="1e30"/>)",
         "[WithParamIncrement] b: invalid skipped value 4294967295. Parameter only has 5 discrete values."},
        {R"(<ibutton type="increment" param="5" skip-values="0,1,2,3,4"/>)",
         "[WithParamIncrement] b: all its values are skipped, wtf bro ?"},
    };
    for (const auto& [xml, text] : cases)
        EXPECT_EQ(BuildError(xml), text) << xml;
}

TEST_F(IButtons, MouseGroupKeepsTheHoverOverChildren)
{
    auto group = Build(R"(<ibutton type="mousegroup"/>)");
    auto& listener = *dynamic_cast<MouseGroupIButton&>(*group).GetListener();
    listener.OnMouseEnterGroup(Testing::MakeMouseEvent(*group, {1.0f, 1.0f}));
    EXPECT_TRUE(group->GetForcedHover());
    EXPECT_TRUE(group->IsHovered());
    listener.OnMouseExitGroup(Testing::MakeMouseEvent(*group, {1.0f, 1.0f}));
    EXPECT_FALSE(group->GetForcedHover());
}

// The pointer moved over a button with two children that take the mouse, in a window of its own.
TEST_F(IButtons, MouseGroupLooksHoveredOverItsChildrenOnScreen)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (std::getenv("DISPLAY") == nullptr || !Testing::RealPointer::Available())
        GTEST_SKIP() << "needs a display with XTest (scripts/test starts Xvfb)";
    for (const bool grouped : {false, true})
    {
        auto button = Build(grouped ? R"(<ibutton type="mousegroup" bg-color="FF202830" hover-color="FF405060"/>)"
                                    : R"(<ibutton bg-color="FF202830" hover-color="FF405060"/>)");
        button->setTopLeftPosition(Testing::TopLeftAwayFromPointerWarps(100, 40));
        Testing::RealPointer::MoveTo(button->getX() - 20, button->getY() - 20);
        DeclarativeUI::SmartComponent left("left");
        DeclarativeUI::SmartComponent right("right");
        left.setBounds(10, 10, 30, 20);
        right.setBounds(40, 10, 30, 20);
        button->addAndMakeVisible(left);
        button->addAndMakeVisible(right);
        button->addToDesktop(0);
        button->setVisible(true);
        // The real pointer: the toolkit asks the display where it is to tell whether it is over. Each
        // move waits until the button shows what is expected, or a while when nothing may change.
        const auto moveTo = [&](int inX, int inY, const std::function<bool()>& inShown)
        {
            Testing::RealPointer::MoveTo(button->getScreenX() + inX, button->getScreenY() + inY);
            if (!inShown)
                Testing::PumpFor(std::chrono::milliseconds(100));
            else if (!Testing::PumpUntil(inShown, std::chrono::seconds(2)))
                Testing::PumpFor(std::chrono::milliseconds(40));
        };
        const auto hoverLook = [&] { return button->GetCurrentDrawable() == &button->GetHoverDrawable(); };
        const char* kind = grouped ? "mousegroup" : "plain";
        moveTo(90, 35, hoverLook);
        EXPECT_TRUE(hoverLook()) << kind;
        moveTo(20, 20, [&] { return hoverLook() == grouped; });
        Testing::PumpFor(std::chrono::milliseconds(40));
        EXPECT_EQ(button->IsHovered(), grouped) << kind << " over a child";
        EXPECT_EQ(hoverLook(), grouped) << kind << " over a child";
        if (grouped)
        {
            // From one child to the other: no exit and entry, so no repaint of the group's own.
            std::vector<juce::Rectangle<int>> areas;
            button->setCachedComponentImage(new RepaintRecorder(areas));
            areas.clear();
            moveTo(50, 20, {});
            EXPECT_TRUE(button->GetForcedHover());
            EXPECT_TRUE(areas.empty());
            moveTo(500, 500, [&] { return !button->IsHovered(); });
            EXPECT_FALSE(button->IsHovered());
            EXPECT_FALSE(areas.empty()) << "the exit repaints";
        }
        button->removeFromDesktop();
    }
}

TEST_F(IButtons, FamilyPicture)
{
    DeclarativeUI::SmartComponent panel("panel");
    panel.setSize(170, 40);
    panel.GetBackground().SetColour(juce::Colour(0xFF202428u));
    auto knob = Build(R"(<ibutton type="toggle-switch" bg-color="FF404850" active-bg-color="FF3070C0"
        rounded-corners="a" rounded-corners-size="10" switch-w="16" switch-h="16" switch-bg-color="FFF0F0F0"
        switch-rounded-corners="a" switch-rounded-corners-size="8"/>)",
                      60, 20);
    knob->SetToggled(true);
    auto icon = Build(R"(<ibutton type="icon" text="Go" text-color="FFF0F0F0" icon-text="+" icon-text-fontsize="20"
        bg-color="FF3A4048"/>)",
                      100, 40);
    panel.addAndMakeVisible(*knob);
    panel.addAndMakeVisible(*icon);
    knob->setTopLeftPosition(4, 10);
    icon->setTopLeftPosition(68, 0);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(panel, "ibutton-family"));
}

// Without a background image the learn overlay fills the current drawable's outline: inside the
// rounded corners only.
TEST_F(IButtons, LearnOverlayFillsTheOutline)
{
    auto button =
        Build(R"(<ibutton param="1" bg-color="FF000000" rounded-corners="a" rounded-corners-size="12"/>)", 40, 40);
    Testing::Learnable(*button).SetLearnModeOn(true);
    const juce::Colour learn = juce::Colour(DeclarativeUI::MidiAssignable::kFreeColour);
    const juce::Image image = Testing::RenderComponent(*button);
    const juce::Colour centre = image.getPixelAt(20, 20);
    const juce::Colour expected = juce::Colour(0xFF000000u).overlaidWith(learn);
    EXPECT_LE(std::abs(int(centre.getGreen()) - int(expected.getGreen())), 2) << centre.toDisplayString(true);
    EXPECT_LE(std::abs(int(centre.getRed()) - int(expected.getRed())), 2) << centre.toDisplayString(true);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "outside the rounded corner";

    button->setEnabled(false);
    EXPECT_EQ(Testing::RenderComponent(*button).getPixelAt(20, 20), juce::Colour(0xFF000000u)) << "disabled";
}

// A knob or icon look changed while the editor runs (a slot setting one of their attributes) shows at
// once: the button repaints where the changed look is painted over it, in whichever state it is.
TEST_F(IButtons, FeatureLooksChangedAtRunTimeRepaintTheButton)
{
    struct Case
    {
        const char* xml;
        const char* slot;
        const char* attribute;
        const char* value;
        bool hovered;
    };
    const Case cases[] = {
        {R"(<ibutton type="toggle-switch" switch-w="16" switch-h="16" switch-bg-color="FFFFFFFF"/>)",
         "SetAttributeColor", "switch-bg-color", "FF00C000", false},
        // The hovered knob inherits what the plain knob changes.
        {R"(<ibutton type="toggle-switch" switch-w="16" switch-h="16" switch-bg-color="FFFFFFFF"/>)",
         "SetAttributeColor", "switch-bg-color", "FF00C000", true},
        {R"(<ibutton type="icon" text="Go" text-color="FFFFFFFF" icon-text="+"/>)", "SetAttributeStr", "icon-text", "-",
         false},
        {R"(<ibutton type="icon" text="Go" icon-text="+" icon-text-color="FFFFFFFF" icon-linked-text-colors="0"/>)",
         "SetAttributeColor", "icon-text-color", "FF00C000", false},
    };
    for (const auto& c : cases)
    {
        auto button = Build(c.xml, 60, 20);
        button->setVisible(true);
        std::vector<juce::Rectangle<int>> areas;
        button->setCachedComponentImage(new RepaintRecorder(areas));
        button->SimulateHover(c.hovered);
        const juce::Image before = Testing::RenderComponent(*button);
        areas.clear();
        SlotOf<void(const std::string&, const std::string&)>(*button, c.slot)(c.attribute, c.value);
        ASSERT_FALSE(Testing::SamePicture(before, Testing::RenderComponent(*button))) << c.attribute;
        EXPECT_FALSE(areas.empty()) << c.attribute << (c.hovered ? " hovered" : "");
    }

    // A switch its owner makes without attributes: laid out, its knob (the whole button) repaints too.
    ToggleSwitchIButton owned("k", nullptr, {});
    owned.setBounds(0, 0, 60, 20);
    owned.setVisible(true);
    std::vector<juce::Rectangle<int>> areas;
    owned.setCachedComponentImage(new RepaintRecorder(areas));
    areas.clear();
    owned.GetAttributesMap().GetAttribute("switch-bg-color").mSetter(owned, AttributeValue(juce::Colour(0xFF00C000u)));
    EXPECT_FALSE(areas.empty());
    EXPECT_EQ(Testing::RenderComponent(owned).getPixelAt(30, 10), juce::Colour(0xFF00C000u));
}

} // namespace
