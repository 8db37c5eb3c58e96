// The small displays: the waveform display's shapes by value and its failures, the parameter
// label's text, the spinner's turn, and the looper pin's proposals; one picture of the family.

#include "jucevelmoralib/src/widgets/status/Spinner.h"
#include "jucevelmoralib/src/widgets/waveform/LooperPin.h"
#include "jucevelmoralib/src/widgets/waveform/ParamLabel.h"
#include "jucevelmoralib/src/widgets/waveform/WaveformDisplay.h"

#include "jucevelmoralib/tests/widgets/waveform/WaveformTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class SmallDisplays : public Testing::WaveformFixture
{
protected:
    SmallDisplays()
    {
        generator.mParams[1] = {"Shape", {"a", "b", "c", "d", "e"}, 0.0f};
        generator.mParams[2] = {"Phase", {}, 0.0f};
    }

    std::unique_ptr<WaveformDisplay> Display(const std::string& inAttributes = {})
    {
        return Make<WaveformDisplay>(
            "<waveformdisplay " + inAttributes +
                R"(><multiple_params param="1" title="WaveForm"/><multiple_params param="2" title="Phase"/></waveformdisplay>)",
            40, 30);
    }
};

class RecordingOwner : public LooperPin::Owner
{
public:
    void PinPressed(int32_t inIndex) override { mCalls.push_back("pressed " + std::to_string(inIndex)); }
    void PinReleased(int32_t inIndex) override { mCalls.push_back("released " + std::to_string(inIndex)); }
    void PinDragged(int32_t inIndex, juce::Point<int> inPosition) override
    {
        mCalls.push_back("dragged " + std::to_string(inIndex) + " " + std::to_string(inPosition.x) + "," +
                         std::to_string(inPosition.y));
    }
    std::vector<std::string> mCalls;
};

} // namespace

TEST_F(SmallDisplays, ValuesSelectTheShapes)
{
    auto display = Display();
    for (const auto& [value, shape] :
         std::vector<std::pair<float, int>>{{0.0f, 0}, {0.25f, 1}, {0.5f, 2}, {0.75f, 3}, {1.0f, 4}, {0.2f, 0}})
    {
        generator.mParams[1].mValue = value;
        display->OnParamChanged(1);
        EXPECT_EQ(display->GetWaveform(), shape) << value;
    }
    display->OnParamChanged(99);
    EXPECT_EQ(display->GetWaveform(), 0) << "an id without a role changes nothing and does not throw";
}

TEST_F(SmallDisplays, ShapesAndPhase)
{
    // Centred, the sine starts at the axis and its first values are positive (toward the bottom).
    EXPECT_NEAR(WaveformDisplay::ShapeValue(0, 0.0f, true), 0.0f, 1e-6f);
    EXPECT_GT(WaveformDisplay::ShapeValue(0, 0.1f, true), 0.0f);
    EXPECT_LT(WaveformDisplay::ShapeValue(0, 0.1f, false), 0.0f);
    EXPECT_FLOAT_EQ(WaveformDisplay::ShapeValue(1, 0.25f, true), 0.0f);
    EXPECT_FLOAT_EQ(WaveformDisplay::ShapeValue(1, 0.0f, false), 1.0f);
    EXPECT_FLOAT_EQ(WaveformDisplay::ShapeValue(2, 0.0f, true), 0.0f);
    EXPECT_FLOAT_EQ(WaveformDisplay::ShapeValue(3, 0.25f, false), 0.5f);
    EXPECT_FLOAT_EQ(WaveformDisplay::ShapeValue(4, 0.6f, true), -1.0f);
    auto display = Display();
    generator.mParams[1].mValue = 0.25f;
    display->OnParamChanged(1);
    const std::vector<float> unshifted = display->ColumnValues(40);
    generator.mParams[2].mValue = 0.25f;
    display->OnParamChanged(2);
    const std::vector<float> shifted = display->ColumnValues(40);
    EXPECT_FLOAT_EQ(shifted[0], unshifted[10]) << "a quarter period to the left";
    EXPECT_TRUE(display->ColumnValues(0).empty());
    EXPECT_EQ(display->ColumnValues(1).size(), 1u);
}

TEST_F(SmallDisplays, AxisAndTintedArea)
{
    auto display = Display(R"(wave-color="FF00FF00" axis-color="FFFF0000")");
    generator.mParams[1].mValue = 1.0f; // the square
    display->OnParamChanged(1);
    const juce::Image image = Velmora::Testing::RenderComponent(*display);
    EXPECT_EQ(image.getPixelAt(5, 15), juce::Colour(0xFFFF0000u)) << "the axis at h / 2";
    EXPECT_EQ(image.getPixelAt(20, 0), juce::Colour(0xFFFF0000u)) << "the centre line";
    // Positive values lie toward the bottom: over its second half the square's -1 is drawn near the
    // top, and the area below it down to the bottom edge is tinted.
    EXPECT_NEAR(image.getPixelAt(30, 22).getAlpha(), 0x26, 2);
    EXPECT_EQ(image.getPixelAt(30, 22).getGreen(), 0xFF);
    EXPECT_EQ(image.getPixelAt(10, 10).getAlpha(), 0) << "nothing above the curve of the first half";
}

TEST_F(SmallDisplays, ParamLabelTexts)
{
    struct Case
    {
        float value;
        int minimum;
        int maximum;
        const char* unit;
        const char* text;
    };
    for (const Case& c :
         {Case{0.5f, 0, 127, "st", "63 st"}, Case{0.49f, -12, 12, "", "0 "}, Case{1.0f, -12, 12, "dB", "12 dB"},
          Case{0.0f, -12, 12, "dB", "-12 dB"}, Case{0.25f, 100, 0, "%", "75 %"}})
        EXPECT_EQ(ParamLabel::TextFor(c.value, c.minimum, c.maximum, c.unit), c.text) << c.value;
    generator.mParams[5] = {"Tune", {}, 0.5f};
    auto label = Make<ParamLabel>(R"(<param-label param="5" unit="st" min-val="0" max-val="127"/>)", 40, 20);
    EXPECT_EQ(label->GetText(), "63 st");
    generator.mParams[5].mValue = 1.0f;
    label->OnParamChanged(77);
    EXPECT_EQ(label->GetText(), "127 st") << "the id given is not looked at";
    EXPECT_NE(BuildError(R"(<param-label param="5" min-val="0"/>)").find("max-val"), std::string::npos);
    // The look's text attributes, read after creation, do not leave the label blank.
    generator.mParams[5].mValue = 0.5f;
    EXPECT_EQ(Make<ParamLabel>(R"(<param-label param="5" min-val="0" max-val="10" text-color="FFFFFFFF"/>)", 40, 20)
                  ->GetText(),
              "5 ");
}

TEST_F(SmallDisplays, SpinnerTurnsAndStops)
{
    auto spinner = Make<Spinner>(R"(<spinner period="2"/>)", 20, 20);
    EXPECT_NEAR(spinner->GetSpeed(), 0.0628318, 1e-6);
    EXPECT_TRUE(spinner->IsSpinning());
    for (int i = 0; i < 250; ++i)
        spinner->timerCallback();
    EXPECT_GE(spinner->GetAngle(), 0.0);
    EXPECT_LT(spinner->GetAngle(), 2.0 * M_PI);
    EXPECT_NEAR(spinner->GetAngle(), 0.5 * 2.0 * M_PI, 1e-3) << "250 ticks are two and a half turns";
    Testing::CallSlot<void(int)>(*spinner, "SetSpinning", 0);
    EXPECT_EQ(spinner->GetAngle(), 0.0);
    EXPECT_FALSE(spinner->isTimerRunning());
    spinner->setVisible(false);
    Testing::CallSlot<void(int)>(*spinner, "SetSpinning", 1);
    EXPECT_FALSE(spinner->isTimerRunning()) << "hidden, nothing starts";
    auto stopped = Make<Spinner>(R"(<spinner period="1" spinning="false"/>)", 20, 20);
    EXPECT_FALSE(stopped->IsSpinning());
    EXPECT_NE(BuildError(R"(<spinner/>)").find("period"), std::string::npos);
    EXPECT_NE(BuildError(R"(<spinner period="0"/>)").find("period must be positive"), std::string::npos);
    EXPECT_NE(BuildError(R"(<spinner period="1" spinning="maybe"/>)"), "");
}

TEST_F(SmallDisplays, LooperPinProposesThePressPositionPlusTheOffset)
{
    RecordingOwner owner;
    DeclarativeUI::SmartComponent editor{"Editor"};
    LooperPin pin("Loop", 1, owner);
    EXPECT_EQ(pin.getName(), "LoopEndPin");
    EXPECT_EQ(LooperPin("Loop", 0, owner).getName(), "LoopStartPin");
    editor.addAndMakeVisible(pin);
    pin.setBounds(100, 20, 8, 8);
    const auto press = [&](juce::Point<float> inDown, std::initializer_list<float> inDrags)
    {
        pin.mouseDown(Testing::MakeMouseEvent(pin, inDown, juce::ModifierKeys::leftButtonModifier, inDown));
        for (const float x : inDrags)
            pin.mouseDrag(Testing::MakeMouseEvent(pin, {x, inDown.y}, juce::ModifierKeys::leftButtonModifier, inDown));
        pin.mouseUp(Testing::MakeMouseEvent(pin, inDown, juce::ModifierKeys::leftButtonModifier, inDown));
    };
    press({5.4f, 3.0f}, {9.6f});
    press({5.5f, 3.0f}, {8.0f, 9.0f});
    press({5.0f, 3.0f}, {});
    EXPECT_EQ(owner.mCalls,
              (std::vector<std::string>{"pressed 1", "dragged 1 104,20", "released 1", "pressed 1", "dragged 1 102,20",
                                        "dragged 1 104,20", "released 1", "pressed 1", "released 1"}))
        << "4.2 rounds to 4, 2.5 to 2 and 3.5 to 4; a press without movement proposes nothing";
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(100, 20)) << "the pin does not move itself";
}

TEST_F(SmallDisplays, SmallDisplaysPicture)
{
    DeclarativeUI::SmartComponent row{"Row"};
    row.setSize(120, 30);
    generator.mParams[1].mValue = 0.25f;
    auto display = Display(R"(wave-color="FF40C0FF" axis-color="FF808080" bg-color="FF101010")");
    display->OnParamChanged(1);
    generator.mParams[5] = {"Tune", {}, 0.5f};
    auto label = Make<ParamLabel>(
        R"(<param-label param="5" unit="st" min-val="0" max-val="127" text-color="FFFFFFFF" bg-color="FF303030"/>)", 50,
        30);
    auto spinner = Make<Spinner>(R"(<spinner period="1" text="*" text-color="FFFFD000" bg-color="FF202020"/>)", 30, 30);
    for (int i = 0; i < 5; ++i)
        spinner->timerCallback();
    for (auto* part : std::initializer_list<juce::Component*>{display.get(), label.get(), spinner.get()})
        row.addAndMakeVisible(*part);
    label->setTopLeftPosition(40, 0);
    spinner->setTopLeftPosition(90, 0);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(row, "waveform-small-displays"));
}
