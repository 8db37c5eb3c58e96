// The parameter-bound button and the stepping circular button: what the parameter shows, what
// clicks write and inside which gestures, the reset fade, the build errors and the skipped values.

#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"
#include "jucevelmoralib/src/widgets/buttons/CircularButton.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::SignalRecorder;
using Testing::SlotOf;

namespace {

class ParameterButtons : public Testing::ButtonFixture
{
protected:
    ParameterButtons()
    {
        generator.mStoreWrites = true;
        generator.mParams[1] = {"Power", {}, 0.0f};
        generator.mParams[2] = {"Mode", {"a", "b", "c", "d"}, 0.0f};
        generator.mParams[3] = {"One", {"only"}, 0.0f};
    }

    void SetValue(uint32_t inId, float inValue) { generator.mParams.at(inId).mValue = inValue; }
    float Value(uint32_t inId) const { return generator.mParams.at(inId).mValue; }
    void Click(juce::Component& ioButton, juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        Press(ioButton, inMods);
        Release(ioButton, inMods);
    }
};

TEST_F(ParameterButtons, ContinuousParameterShowsAnyPositiveValueAsOn)
{
    auto button = Make<ButtonControlled>(R"(<buttoncontrolled param="1"/>)");
    const std::pair<float, bool> readings[] = {{0.0f, false}, {0.001f, true}, {1.0f, true}, {-0.5f, false}};
    for (const auto& [value, on] : readings)
    {
        SetValue(1, value);
        button->OnParamChanged(1);
        EXPECT_EQ(button->IsToggled(), on) << value;
    }
    SetValue(1, 0.0f);
    button->OnParamChanged(1);
    button->SimulateHover(true);
    Click(*button);
    EXPECT_EQ(WritesTo(1), std::vector<float>{1.0f});
    Click(*button);
    EXPECT_EQ(WritesTo(1), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1", "begin 1", "end 1"}));
}

TEST_F(ParameterButtons, DiscreteValuesWriteTheirIndexInOneGesture)
{
    auto button = Make<ButtonControlled>(
        R"(<buttoncontrolled param="2" state-on-discrete-value="3" state-off-discrete-value="0"/>)");
    EXPECT_FLOAT_EQ(button->mOnValue, 1.0f);
    EXPECT_FLOAT_EQ(button->mOffValue, 0.0f);
    for (const float index1or2 : {1.0f / 3.0f, 2.0f / 3.0f})
    {
        SetValue(2, index1or2);
        button->OnParamChanged(2);
        EXPECT_FALSE(button->IsToggled()) << index1or2;
    }
    SetValue(2, 1.0f / 3.0f);
    button->OnParamChanged(2);
    generator.mGestures.clear();
    button->SimulateHover(true);
    Click(*button);
    EXPECT_EQ(WritesTo(2), std::vector<float>{1.0f});
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 2", "end 2"}));

    // One value: both forms give 0, and every value reads as on.
    auto single = Make<ButtonControlled>(
        R"(<buttoncontrolled param="3" state-on-discrete-value="0" state-off-discrete-value="0"/>)");
    EXPECT_FLOAT_EQ(single->mOnValue, 0.0f);
    EXPECT_TRUE(single->IsToggled());

    // Only indices past the last are refused: a negative one maps below 0.
    EXPECT_FLOAT_EQ(Make<ButtonControlled>(R"(<buttoncontrolled param="2" state-off-discrete-value="-3"/>)")->mOffValue,
                    -1.0f);
}

TEST_F(ParameterButtons, BuildErrorsNameTheButtonAndTheLine)
{
    const std::tuple<const char*, const char*, int> cases[] = {
        {R"(<buttoncontrolled param="2" state-on-value="1" state-on-discrete-value="1"/>)",
         "buttoncontrolled b: state-on-value and state-on-discrete-value are exclusive.", 262},
        {R"(<buttoncontrolled param="1" state-on-discrete-value="2"/>)",
         "buttoncontrolled b: can't use state-on-discrete-value with non-discrete parameter Power", 269},
        {R"(<buttoncontrolled param="2" state-on-discrete-value="4"/>)",
         "buttoncontrolled b: using state-on-discrete-value=\"4\" but param has 4 discrete values.", 275},
        {R"(<buttoncontrolled param="2" state-off-value="0" state-off-discrete-value="1"/>)",
         "buttoncontrolled b: state-off-value and state-off-discrete-value are exclusive.", 286},
        {R"(<buttoncontrolled param="1" state-off-discrete-value="0"/>)",
         "buttoncontrolled b: can't use state-off-discrete-value with non-discrete parameter Power", 293},
        {R"(<buttoncontrolled param="2" state-off-discrete-value="7"/>)",
         "buttoncontrolled b: using state-off-discrete-value=\"7\" but param has 4 discrete values.", 299},
    };
    for (const auto& [xml, text, line] : cases)
    {
        try
        {
            Make(xml);
            ADD_FAILURE() << xml;
        }
        catch (const CException& inError)
        {
            EXPECT_EQ(inError.GetText(), text);
            EXPECT_EQ(inError.GetLocation(), "SetButtonControlledAttributes");
            EXPECT_EQ(inError.GetLine(), line);
        }
    }
    // The boolean conversion names the button, not its tag.
    for (const char* flag : {"invert", "midi-only"})
        EXPECT_EQ(BuildError(std::string(R"(<buttoncontrolled param="1" )") + flag + R"(="yes"/>)"),
                  std::string("Invalid argument for attribute ") + flag +
                      " in node b: required one of 0, false, 1, true instead of : yes");
    // std::stoi's reading: the leading number, its std::invalid_argument for a text without one.
    EXPECT_EQ(BuildError(R"(<buttoncontrolled param="1" automatic-reset-ms="soon"/>)"), "stoi");
    EXPECT_EQ(BuildError(R"(<buttoncontrolled param="1" automatic-reset-ms="250 ms"/>)"), "no exception");
}

TEST_F(ParameterButtons, InvertAndMidiOnly)
{
    SetValue(1, 1.0f);
    auto inverted = Make<ButtonControlled>(R"(<buttoncontrolled param="1" invert="1"/>)");
    EXPECT_FALSE(inverted->IsToggled());
    SignalRecorder recorder;
    // The value-with-id signal is the view's; record it by hand.
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(inverted->GetSignal("ParameterValueChangedWithParamId", info));
    std::vector<float> reported;
    boost::any_cast<boost::signals2::signal<void(int, float)>*>(info.value)
        ->connect([&](int, float inValue) { reported.push_back(inValue); });
    inverted->SetToggled(true);
    EXPECT_EQ(WritesTo(1), std::vector<float>{0.0f});
    EXPECT_EQ(reported, std::vector<float>{1.0f});

    // An inverted button that starts on shows its on text, and its off text once off.
    SetValue(1, 0.0f);
    auto texts = Make<ButtonControlled>(R"(<buttoncontrolled param="1" invert="1" text="Off" text-active="On"/>)");
    EXPECT_TRUE(texts->IsToggled());
    EXPECT_EQ(texts->GetText(), "On");
    for (const auto& [value, text] : {std::pair{1.0f, "Off"}, std::pair{0.0f, "On"}})
    {
        SetValue(1, value);
        texts->OnParamChanged(1);
        EXPECT_EQ(texts->GetText(), text) << value;
    }

    generator.mWrites.clear();
    SetValue(1, 0.0f);
    auto midiOnly = Make<ButtonControlled>(R"(<buttoncontrolled param="1" midi-only="true"/>)");
    midiOnly->SimulateHover(true);
    Click(*midiOnly);
    EXPECT_TRUE(midiOnly->IsToggled());
    EXPECT_TRUE(WritesTo(1).empty());
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    midiOnly->OnParamChanged(1);
    EXPECT_FALSE(midiOnly->IsToggled());
}

// The plug-in's controller tells the button of its own write before the write returns. A value that
// reads back as the other state shows that state, and the click writes nothing more: a second write
// would put the parameter back and give the host a second gesture.
TEST_F(ParameterButtons, AClickWritesOnceWhenItsValueReadsBackAsTheOtherState)
{
    for (const char* trigger : {"", R"(istrigonmousedown="1")"})
    {
        generator.mWrites.clear();
        generator.mGestures.clear();
        SetValue(1, 1.0f);
        auto button = Make<ButtonControlled>(std::string(R"(<buttoncontrolled param="1" state-off-value="0.2" )") +
                                             trigger + "/>");
        generator.mOnValueWritten = [&](uint32_t inId) { button->OnParamChanged(inId); };
        ASSERT_TRUE(button->IsToggled());
        button->SimulateHover(true);
        Click(*button);
        EXPECT_EQ(WritesTo(1), std::vector<float>{0.2f}) << trigger;
        EXPECT_FLOAT_EQ(Value(1), 0.2f) << trigger;
        EXPECT_TRUE(button->IsToggled()) << trigger;
        EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"})) << trigger;
        generator.mOnValueWritten = nullptr;
    }

    // A button that only reports its value reports each click once.
    SetValue(1, 0.0f);
    auto midiOnly = Make<ButtonControlled>(R"(<buttoncontrolled param="1" midi-only="1"/>)");
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(midiOnly->GetSignal("ParameterValueChangedWithParamId", info));
    std::vector<float> reported;
    boost::any_cast<boost::signals2::signal<void(int, float)>*>(info.value)
        ->connect([&](int, float inValue) { reported.push_back(inValue); });
    midiOnly->SimulateHover(true);
    Click(*midiOnly);
    EXPECT_EQ(reported, std::vector<float>{1.0f});
}

TEST_F(ParameterButtons, MomentaryButtonWritesOnPressAndOnRelease)
{
    auto button = Make<ButtonControlled>(R"(<buttoncontrolled param="1" monostable="1"/>)");
    Press(*button);
    EXPECT_EQ(WritesTo(1), std::vector<float>{1.0f});
    Release(*button);
    EXPECT_EQ(WritesTo(1), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1", "begin 1", "end 1"}));
}

TEST_F(ParameterButtons, ClicksTakenByTheControllerChangeNothing)
{
    auto button = Make<ButtonControlled>(R"(<buttoncontrolled param="1"/>)");
    generator.mTakesPress = true;
    button->SimulateHover(true);
    Click(*button, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE(button->IsToggled());
    EXPECT_TRUE(WritesTo(1).empty());
}

TEST_F(ParameterButtons, ResetFadeShowsOffAboutHalfWayThrough)
{
    SetValue(1, 1.0f);
    auto button = Make<ButtonControlled>(R"(<buttoncontrolled param="1" automatic-reset-ms="500"/>)");
    ASSERT_TRUE(button->IsToggled());
    SetValue(1, 0.0f);
    button->OnParamChanged(1);
    ButtonTimerReset& timer = button->GetResetTimer();
    EXPECT_TRUE(button->IsToggled());
    int elapsed = 0;
    while (button->IsToggled() && timer.isTimerRunning())
    {
        elapsed += timer.getTimerInterval();
        timer.timerCallback();
    }
    EXPECT_FALSE(button->IsToggled());
    EXPECT_NEAR(elapsed, 250, 15);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f);
    // An on reading during a fade stops it.
    SetValue(1, 1.0f);
    button->OnParamChanged(1);
    EXPECT_FALSE(timer.isTimerRunning());
    EXPECT_TRUE(button->IsToggled());
    // The longest reset time fades as the others do, starting from full opacity.
    auto longest = Make<ButtonControlled>(R"(<buttoncontrolled param="1" automatic-reset-ms="2147483647"/>)");
    SetValue(1, 0.0f);
    longest->OnParamChanged(1);
    ButtonTimerReset& longTimer = longest->GetResetTimer();
    EXPECT_EQ(longTimer.mStepsLeft, 214748365);
    longTimer.timerCallback();
    EXPECT_TRUE(longest->IsToggled());
    EXPECT_GT(longest->getAlpha(), 0.99f);
    EXPECT_TRUE(longTimer.isTimerRunning());
    EXPECT_EQ(longTimer.mStepsLeft, 214748364);
    longTimer.stopTimer();
    // Without a reset time, off shows at once.
    auto quick = Make<ButtonControlled>(R"(<buttoncontrolled param="1" automatic-reset-ms="0"/>)");
    SetValue(1, 0.0f);
    quick->OnParamChanged(1);
    EXPECT_FALSE(quick->IsToggled());
}

// ---- Circular button ----

class CircularButtons : public ParameterButtons
{
protected:
    std::unique_ptr<CircularButton> Circular(const std::string& inAttributes)
    {
        return Make<CircularButton>("<circularbutton param=\"2\" " + inAttributes + "/>");
    }
    void SetIndex(int inIndex) { SetValue(2, static_cast<float>(inIndex) / 3.0f); }
};

TEST_F(CircularButtons, StepsWrapAndSkip)
{
    struct Case
    {
        const char* attributes;
        int from;
        float written;
    };
    const Case cases[] = {
        {"", 3, 0.0f},
        {R"(wrap="0")", 3, 1.0f},
        {R"(step="-1")", 0, 1.0f},
        {R"(step="-6")", 0, 2.0f / 3.0f},
        {R"(step="0" values-skipped="2")", 2, 1.0f / 3.0f},
        {R"(values-skipped="1,2")", 0, 1.0f},
        {R"(values-skipped="1,2")", 3, 0.0f},
        {R"(values-skipped="1,1,1,1")", 0, 2.0f / 3.0f},
    };
    for (const auto& c : cases)
    {
        auto button = Circular(c.attributes);
        SetIndex(c.from);
        generator.mWrites.clear();
        generator.mGestures.clear();
        Click(*button, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
        ASSERT_EQ(WritesTo(2).size(), 1u) << c.attributes;
        // The fake records six decimals.
        EXPECT_NEAR(WritesTo(2).front(), c.written, 1e-6) << c.attributes << " from " << c.from;
        EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 2", "end 2"})) << c.attributes;
    }
}

TEST_F(CircularButtons, SkippedValuesAtBuildAndThroughTheSlot)
{
    const std::string tooMany =
        "[CircularButton] You should not skip as many values as the number of discrete values of the parameter "
        "controlled";
    EXPECT_EQ(BuildError(R"(<circularbutton param="2" values-skipped="7,8,9,10"/>)"), tooMany);
    EXPECT_EQ(BuildError(R"(<circularbutton param="1"/>)"), tooMany);
    // std::stoi of each piece: its std::invalid_argument for one that does not begin with an integer.
    EXPECT_EQ(BuildError(R"(<circularbutton param="2" values-skipped="1,x"/>)"), "stoi");
    EXPECT_EQ(BuildError(R"(<circularbutton param="2" values-skipped="1 ,2nd"/>)"), "no exception");

    auto button = Circular("");
    const auto skip = SlotOf<void(int, int)>(*button, "SetValueSkipped");
    skip(2, 1);
    SetIndex(1);
    Click(*button);
    EXPECT_EQ(WritesTo(2).back(), 1.0f);
    skip(2, 0);
    SetIndex(1);
    Click(*button);
    EXPECT_NEAR(WritesTo(2).back(), 2.0f / 3.0f, 1e-6);

    // Every value skipped: a click ends and writes nothing.
    for (int index = 0; index < 4; ++index)
        skip(index, 1);
    generator.mWrites.clear();
    Click(*button);
    EXPECT_TRUE(WritesTo(2).empty());
    EXPECT_FALSE(button->IsToggled());
}

TEST_F(CircularButtons, PressedLookOnlyWhileHeld)
{
    auto button = Circular("");
    SignalRecorder recorder;
    recorder.Connect(*button, "ToggleOn");
    recorder.Connect(*button, "ToggleOff");
    Press(*button);
    EXPECT_TRUE(button->IsToggled());
    EXPECT_TRUE(WritesTo(2).empty());
    Release(*button);
    EXPECT_FALSE(button->IsToggled());
    EXPECT_EQ(WritesTo(2).size(), 1u);
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"ToggleOn", "ToggleOff"}));
    // Parameter changes from elsewhere leave it alone.
    SetIndex(3);
    button->OnParamChanged(2);
    EXPECT_FALSE(button->IsToggled());
}

// Built without a MIDI assignment manager (this fixture's), every parameter slot's record is still
// bound to its widget and its parameter.
TEST_F(ParameterButtons, EverySlotWithAControllerIsBoundAlsoWithoutAManager)
{
    for (const char* xml : {R"(<buttoncontrolled param="1"/>)", R"(<circularbutton param="2"/>)"})
    {
        auto button = Make<DeclarativeUI::SmartComponent>(xml);
        auto& view = dynamic_cast<DeclarativeUI::IViewControlled&>(*button);
        const DeclarativeUI::MidiAssignable& record = view.GetMidiAssignable(view.GetMainParamId());
        EXPECT_EQ(record.GetManager(), nullptr) << xml;
        EXPECT_EQ(record.GetOwner(), button.get()) << xml;
        EXPECT_EQ(record.GetTarget(), &view.GetParamController(view.GetMainParamId())) << xml;
    }
}

// The learn overlay lies over the state image's opaque pixels, or over the whole button without an
// image; a disabled button shows it only when it reacts to the mouse while disabled.
TEST_F(ParameterButtons, LearnOverlayCoversTheStateImageOrTheWholeButton)
{
    Testing::TempFolder folder("learn-buttons");
    Testing::AddDiscImage(folder.Path());
    const juce::Colour learn = juce::Colour(DeclarativeUI::MidiAssignable::kFreeColour);
    const juce::Colour black(0xFF000000u);
    const juce::Colour amber(0xFFE0A030u);
    const juce::Colour none(0x00000000u);
    struct Case
    {
        const char* xml;
        juce::Colour centre;
        juce::Colour corner;
    };
    const Case cases[] = {
        {R"(<buttoncontrolled param="1" bg-color="FF000000"/>)", black, black},
        {R"(<circularbutton param="2" bg-color="FF000000"/>)", black, black},
        {R"(<buttoncontrolled param="1" img-on="disc.png" img-off="disc.png"/>)", amber, none},
    };
    const auto near = [](juce::Colour inActual, juce::Colour inExpected)
    {
        const auto close = [](int a, int b) { return std::abs(a - b) <= 2; };
        return close(inActual.getAlpha(), inExpected.getAlpha()) && close(inActual.getRed(), inExpected.getRed()) &&
               close(inActual.getGreen(), inExpected.getGreen()) && close(inActual.getBlue(), inExpected.getBlue());
    };
    for (const auto& c : cases)
    {
        auto button = Make<DeclarativeUI::SmartComponent>(c.xml, 40, 40);
        auto& view = dynamic_cast<DeclarativeUI::IViewControlled&>(*button);
        DeclarativeUI::MidiAssignable& record = view.GetMidiAssignable(view.GetMainParamId());
        record.Init(&Testing::TestMidiManager(), button.get(), &view.GetParamController(view.GetMainParamId()));
        const auto pixels = [&]
        {
            const juce::Image image = Testing::RenderComponent(*button);
            return std::pair{image.getPixelAt(20, 20), image.getPixelAt(1, 1)};
        };
        auto [centre, corner] = pixels();
        EXPECT_TRUE(near(centre, c.centre)) << c.xml << " " << centre.toDisplayString(true);

        record.SetLearnModeOn(true);
        std::tie(centre, corner) = pixels();
        EXPECT_TRUE(near(centre, c.centre.overlaidWith(learn))) << c.xml << " " << centre.toDisplayString(true);
        const juce::Colour cornerExpected = c.corner.getAlpha() == 0 ? none : c.corner.overlaidWith(learn);
        EXPECT_TRUE(near(corner, cornerExpected)) << c.xml << " " << corner.toDisplayString(true);

        button->setEnabled(false);
        EXPECT_EQ(view.GetLearnRecord(view.GetMainParamId()), nullptr) << c.xml;
        button->SetReactToMouseWhenDisabled(true);
        EXPECT_EQ(view.GetLearnRecord(view.GetMainParamId()), &record) << c.xml;
    }
}

} // namespace
