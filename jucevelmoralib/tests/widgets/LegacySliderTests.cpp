// The legacy slider: attribute reading and its errors, the value pipeline, dragging, clicks, resets,
// the inline editor, host gestures, the drawing geometry, hit tests and the fader picture.

#include "jucevelmoralib/tests/widgets/LegacySliderTestSupport.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <limits>
#include <stdexcept>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

using Mods = juce::ModifierKeys;
const Mods kLeft(Mods::leftButtonModifier);
const Mods kCtrlLeft(Mods::leftButtonModifier | Mods::ctrlModifier);

class LegacySliders : public Testing::LegacySliderFixture
{
protected:
    LegacySliders()
    {
        generator.mParams[1] = {"Cutoff", {}, 0.3f, 0.5f};
        generator.mParams[2] = {"Shape", {"a", "b", "c", "d", "e"}, 0.0f, 0.0f};
    }

    Slider::SSliderAttribute Read(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        return Slider::ReadSliderAttributes(*documents.back()->GetFirstElement(), shared);
    }
    std::string ReadError(const std::string& inXml)
    {
        return ThrownText([&] { Read(inXml); });
    }
};

TEST_F(LegacySliders, TheImageCountComesFromTheAttributeOrTheFileName)
{
    EXPECT_EQ(Read(R"(<knob image="skin/knob_3.png"/>)").imageNb, 3);
    EXPECT_EQ(Read(R"(<knob image="skin/knob_64.png" image-nb="12"/>)").imageNb, 12);
    shared.GetStringConstants()["FRAMES"] = "7";
    EXPECT_EQ(Read(R"(<knob image="skin/knob.png" image-nb="FRAMES"/>)").imageNb, 7);
    // A dot inside a folder name is no extension: the text after the last underscore is "5.d/cursor".
    EXPECT_EQ(Read(R"(<fader style="kVerticalFader" image="skin_5.d/cursor"/>)").imageNb, 0);
    EXPECT_EQ(Read(R"(<fader style="kVerticalFader" image="skin/cursor.png"/>)").imageNb, 0);
    EXPECT_EQ(ReadError(R"(<knob image="skin/knob.png"/>)"), "Attribute (image-nb) required not defined");
    // Else std::stoi of the resolved text: its leading number, its std::invalid_argument for none.
    EXPECT_EQ(Read(R"(<knob image="skin/knob.png" image-nb="FRAMES frames"/>)").imageNb, 7);
    EXPECT_THROW(Read(R"(<knob image-nb="many"/>)"), std::invalid_argument);
}

TEST_F(LegacySliders, StylesAreMatchedExactly)
{
    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("description", CLog::kWarning);
    EXPECT_EQ(Read(R"(<knob image-nb="0" style="kRotaryKnob"/>)").style, SliderStyle::kRotaryKnob);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Read(R"(<fader style="kHorizontalFaderAndBar"/>)").style, SliderStyle::kHorizontalFaderAndBar);
    EXPECT_EQ(Read(R"(<knob image-nb="0" style="kverticalfader"/>)").style, SliderStyle::kRotaryKnob);
    EXPECT_TRUE(log.Contains("unknown style :kverticalfader, set it to default value kRotaryKnob"));
}

TEST_F(LegacySliders, RecordReadsMappingAndBounds)
{
    const auto record = Read(R"(<fader style="kVerticalBar" mapping="linear" mapping-min="20" mapping-max="200"
        mapping-precision="1" inner-width="1.5" style-reverse="true" automatic-reset-ms="50*2"/>)");
    EXPECT_TRUE(record.mappingGiven);
    EXPECT_FLOAT_EQ(record.mapping.GetMax(), 200.0f);
    EXPECT_EQ(record.precision, 1);
    EXPECT_EQ(record.resetMs, 100);
    EXPECT_TRUE(record.reverse);
    EXPECT_EQ(ReadError(R"(<fader style="kVerticalBar" mapping-min="0"/>)"),
              "Attribute (mapping-max) required not defined");
    EXPECT_NE(ReadError(R"(<fader fine-tune="yes"/>)"), "");

    // Plain decimals, as atof reads them: no expression, and the number a text starts with.
    const struct
    {
        const char* mXml;
        float mInnerWidth;
        int32_t mShiftPx;
    } decimals[] = {
        {R"(<fader style="kVerticalBar" inner-width="0.25px" shift-px="7.9px"/>)", 0.25f, 7},
        {R"(<fader style="kVerticalBar" inner-width="2*0.25" shift-px="-3.5"/>)", 2.0f, -3},
        {R"(<fader style="kVerticalBar" shift-px="1e30"/>)", 1.0f, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& row : decimals)
    {
        const auto read = Read(row.mXml);
        EXPECT_FLOAT_EQ(read.innerWidth, row.mInnerWidth) << row.mXml;
        EXPECT_EQ(read.shiftPx, row.mShiftPx) << row.mXml;
    }

    auto slider = Make(R"(<fader style="kVerticalBar" param="1" inner-width="-0.2"/>)");
    EXPECT_FLOAT_EQ(slider->GetInnerWidth(), 1.0f);
    EXPECT_EQ(BuildError(R"(<fader style="kVerticalBar" param="1" discrete-value-offset="1"/>)"),
              "The slider attribute discrete-value-offset can be used only for discrete parameters.");
}

TEST_F(LegacySliders, PrecisionKeepsTheFinePartOfACoarseDrag)
{
    auto slider = Make(R"(<fader style="kVerticalBar" param="1" mapping-precision="1"
        mapping-precision-finetune="2"/>)");
    slider->SetFineOffset(0.04f);
    slider->SetNormalizedValue(0.53f);
    EXPECT_NEAR(WritesTo(1).back(), 0.54f, 1e-6f);

    // The fine-tune modifier chooses the fine precision instead.
    slider->GetDragSensitivity(MakeMouseEvent(*slider, {0, 0}, kCtrlLeft));
    EXPECT_TRUE(slider->IsFineMode());
    slider->SetNormalizedValue(0.53f);
    EXPECT_NEAR(WritesTo(1).back(), 0.53f, 1e-6f);

    // A fine precision without a precision leaves the parameter's.
    auto plain = Make(R"(<fader style="kVerticalBar" param="1" mapping-precision-finetune="2"/>)");
    EXPECT_EQ(plain->GetMapping().GetPrecision(), -1);
    EXPECT_EQ(plain->GetMapping().GetFinePrecision(), -1);
}

TEST_F(LegacySliders, DiscreteAndReversedValues)
{
    auto discrete = Make(R"(<knob image-nb="0" param="2" discrete-value-offset="1"/>)");
    discrete->SetNormalizedValue(0.62f);
    EXPECT_FLOAT_EQ(WritesTo(2).back(), 0.75f);
    generator.mParams[2].mValue = 0.75f;
    EXPECT_EQ(discrete->GetValueText(DeclarativeUI::IViewControlled::kNoParamId), "4");

    generator.mParams[1].mValue = 0.25f;
    auto reversed = Make(R"(<knob image-nb="0" param="1" style-reverse="1"/>)");
    EXPECT_FLOAT_EQ(reversed->GetDisplayedValue(), 0.75f);
    reversed->SetNormalizedValue(0.75f);
    EXPECT_FLOAT_EQ(WritesTo(1).back(), 0.25f);
}

TEST_F(LegacySliders, DragsMoveByTheSensitivity)
{
    struct Case
    {
        const char* mXml;
        float mStart;
        juce::Point<float> mBy;
        Mods mMods;
        float mExpected;
    };
    const Case cases[] = {
        {R"(<knob image-nb="0" param="1"/>)", 0.3f, {0, -100}, kLeft, 0.7f},
        {R"(<knob image-nb="0" param="1"/>)", 0.3f, {0, -100}, kCtrlLeft, 0.325f},
        {R"(<knob image-nb="0" param="1" fine-tune="0"/>)", 0.3f, {0, -100}, kCtrlLeft, 0.7f},
        {R"(<knob image-nb="0" param="1" circular="1"/>)", 0.9f, {0, -75}, kLeft, 0.2f},
        {R"(<knob image-nb="0" param="1" circular="1"/>)", 0.1f, {0, 75}, kLeft, 0.8f},
        {R"(<fader style="kVerticalFader" param="1" follow-mouse="1"/>)", 0.3f, {0, -50}, kLeft, 0.55f},
        {R"(<fader style="kHorizontalBar" param="1"/>)", 0.3f, {25, -100}, kLeft, 0.4f},
    };
    for (const auto& c : cases)
    {
        generator.mParams[1].mValue = c.mStart;
        generator.mWrites.clear();
        auto slider = Make(c.mXml);
        Drag(*slider, c.mBy, c.mMods);
        ASSERT_FALSE(WritesTo(1).empty()) << c.mXml;
        EXPECT_NEAR(WritesTo(1).back(), c.mExpected, 1e-5f) << c.mXml;
    }
}

TEST_F(LegacySliders, ACapturedShiftDragLeavesTheValueAlone)
{
    const Mods shiftLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    generator.mParams[1].mValue = 0.3f;
    auto slider = Make(R"(<knob image-nb="0" param="1"/>)");
    slider->SetPassShiftClicks(true);
    generator.mWrites.clear();
    Drag(*slider, {0, -100}, shiftLeft);
    EXPECT_TRUE(WritesTo(1).empty());
    // Without Shift, or once the tools let go of it, the drag moves the value.
    Drag(*slider, {0, -100});
    ASSERT_FALSE(WritesTo(1).empty());
    EXPECT_NEAR(WritesTo(1).back(), 0.7f, 1e-5f);
    slider->SetPassShiftClicks(false);
    generator.mParams[1].mValue = 0.3f;
    generator.mWrites.clear();
    Drag(*slider, {0, -100}, shiftLeft);
    ASSERT_FALSE(WritesTo(1).empty());
    EXPECT_NEAR(WritesTo(1).back(), 0.7f, 1e-5f);
}

TEST_F(LegacySliders, DiscretizedDragsMoveOneStepPastATenth)
{
    generator.mParams[1].mValue = 0.5f;
    auto slider = Make(R"(<knob image-nb="0" param="1"/>)");
    Testing::CallSlot<void(int)>(*slider, "SetNbDiscretizationSteps", 5);
    const juce::Point<float> press{50, 100};
    slider->mouseDown(MakeMouseEvent(*slider, press, kLeft, press));
    slider->mouseDrag(MakeMouseEvent(*slider, {50, 80}, kLeft, press)); // 0.08 of the range
    EXPECT_TRUE(WritesTo(1).empty());
    slider->mouseDrag(MakeMouseEvent(*slider, {50, 74}, kLeft, press)); // 0.104
    ASSERT_EQ(WritesTo(1).size(), 1u);
    EXPECT_FLOAT_EQ(WritesTo(1).back(), 0.75f);
    slider->mouseDrag(MakeMouseEvent(*slider, {50, 70}, kLeft, press)); // restarted: 0.016
    EXPECT_EQ(WritesTo(1).size(), 1u);
    slider->mouseUp(MakeMouseEvent(*slider, {50, 70}, kLeft, press));
}

TEST_F(LegacySliders, BoundedDragsMustComeBackPastTheEnd)
{
    generator.mParams[1].mValue = 1.0f;
    for (const bool unbounded : {false, true})
    {
        generator.mWrites.clear();
        auto slider =
            Make(std::string(R"(<knob image-nb="0" param="1" unbounded-drag=")") + (unbounded ? "1" : "0") + "\"/>");
        const juce::Point<float> press{50, 100};
        slider->mouseDown(MakeMouseEvent(*slider, press, kLeft, press));
        slider->mouseDrag(MakeMouseEvent(*slider, {50, 25}, kLeft, press)); // +0.3
        slider->mouseDrag(MakeMouseEvent(*slider, {50, 50}, kLeft, press)); // -0.1
        EXPECT_NEAR(WritesTo(1).back(), unbounded ? 0.9f : 1.0f, 1e-5f) << unbounded;
        slider->mouseUp(MakeMouseEvent(*slider, {50, 50}, kLeft, press));
    }
}

TEST_F(LegacySliders, ClicksJumpToggleAndReset)
{
    // A 20 px cursor on a 100 px fader built at that height: within 0.1 of the value it grabs.
    generator.mParams[1].mValue = 0.5f;
    auto fader = Make(R"(<fader style="kVerticalBar" param="1" fader-cursor-size="20"/>)", 40, 100);
    fader->mouseDown(MakeMouseEvent(*fader, {20, 45}, kLeft, {20, 45}));
    EXPECT_TRUE(WritesTo(1).empty());
    fader->mouseUp(MakeMouseEvent(*fader, {20, 45}, kLeft, {20, 45}));
    fader->mouseDown(MakeMouseEvent(*fader, {20, 20}, kLeft, {20, 20}));
    EXPECT_FLOAT_EQ(WritesTo(1).back(), 0.8f);
    fader->mouseUp(MakeMouseEvent(*fader, {20, 20}, kLeft, {20, 20}));

    // Two steps: a click toggles, a drag does not.
    generator.mWrites.clear();
    generator.mParams[1].mValue = 0.0f;
    auto toggle = Make(R"(<knob image-nb="0" param="1"/>)");
    Testing::CallSlot<void(int)>(*toggle, "SetNbDiscretizationSteps", 2);
    toggle->mouseDown(MakeMouseEvent(*toggle, {5, 5}, kLeft, {5, 5}));
    toggle->mouseUp(MakeMouseEvent(*toggle, {5, 5}, kLeft, {5, 5}));
    EXPECT_EQ(WritesTo(1), std::vector<float>{1.0f});

    // A double-click resets to the default; with Control it keeps the value without its fine part.
    generator.mWrites.clear();
    generator.mParams[1].mValue = 0.8f;
    toggle->mouseDoubleClick(MakeMouseEvent(*toggle, {5, 5}, kLeft, {5, 5}, 0, 2));
    EXPECT_FLOAT_EQ(WritesTo(1).back(), 0.5f);
    generator.mParams[1].mValue = 0.8f;
    auto fine = Make(R"(<knob image-nb="0" param="1" mapping-precision="1"/>)");
    fine->SetFineOffset(0.04f);
    fine->mouseDoubleClick(MakeMouseEvent(*fine, {5, 5}, kCtrlLeft, {5, 5}, 0, 2));
    EXPECT_FLOAT_EQ(fine->GetFineOffset(), 0.0f);
    EXPECT_FLOAT_EQ(WritesTo(1).back(), 0.8f);
}

// While a kind of assignment the parameter accepts has its mode on (MIDI learn, a macro's
// mapping), the press, the drag and the double-click belong to it: the value stays. A mode of a kind
// the parameter does not accept (parameter transfer here) leaves the slider to the user.
// A disabled slider leaves its value to the rest of the editor, also on a double-click, unless it is
// told to react while disabled.
TEST_F(LegacySliders, ADisabledSliderIgnoresTheDoubleClick)
{
    for (const bool reacts : {false, true})
    {
        generator.mParams[1].mValue = 0.8f;
        auto knob = Make(std::string(R"(<knob image-nb="0" param="1" react-to-mouse-when-disabled=")") +
                         (reacts ? "1" : "0") + "\"/>");
        knob->setEnabled(false);
        generator.mWrites.clear();
        knob->mouseDoubleClick(MakeMouseEvent(*knob, {5, 5}, kLeft, {5, 5}, 0, 2));
        EXPECT_EQ(WritesTo(1).empty(), !reacts) << reacts;
    }
}

TEST_F(LegacySliders, AnAssignmentModeLeavesTheValueAlone)
{
    using Record = DeclarativeUI::MidiAssignable;
    for (const Testing::AssignmentModeCase& c : Testing::kAssignmentModes)
    {
        generator.mParams[1].mValue = 0.5f;
        auto fader = Make(R"(<fader style="kVerticalBar" param="1" fader-cursor-size="20"/>)", 40, 100);
        Record& record = Testing::Learnable(*fader);
        (record.*c.mSwitch)(true);
        generator.mWrites.clear();
        fader->mouseDown(MakeMouseEvent(*fader, {20, 20}, kLeft, {20, 20}));
        fader->mouseDrag(MakeMouseEvent(*fader, {20, 10}, kLeft, {20, 20}));
        fader->mouseUp(MakeMouseEvent(*fader, {20, 10}, kLeft, {20, 20}));
        fader->mouseDoubleClick(MakeMouseEvent(*fader, {20, 10}, kLeft, {20, 10}, 0, 2));
        EXPECT_EQ(WritesTo(1).empty(), c.mTaken) << c.mName;
        (record.*c.mSwitch)(false);
        generator.mWrites.clear();
        fader->mouseDown(MakeMouseEvent(*fader, {20, 20}, kLeft, {20, 20}));
        fader->mouseUp(MakeMouseEvent(*fader, {20, 20}, kLeft, {20, 20}));
        EXPECT_FALSE(WritesTo(1).empty()) << c.mName;
    }

    // The release of a press the mode took neither toggles a two-step knob nor glides one back.
    for (const Testing::AssignmentModeCase& c : Testing::kAssignmentModes)
    {
        generator.mParams[1].mValue = 0.8f;
        auto toggle = Make(R"(<knob image-nb="0" param="1"/>)");
        Testing::CallSlot<void(int)>(*toggle, "SetNbDiscretizationSteps", 2);
        auto gliding = Make(R"(<knob image-nb="0" param="1" automatic-reset-ms="100"/>)");
        for (Slider* slider : {toggle.get(), gliding.get()})
        {
            Record& record = Testing::Learnable(*slider);
            (record.*c.mSwitch)(true);
            generator.mWrites.clear();
            slider->mouseDown(MakeMouseEvent(*slider, {5, 5}, kLeft, {5, 5}));
            slider->mouseUp(MakeMouseEvent(*slider, {5, 5}, kLeft, {5, 5}));
            for (int tick = 0; tick < 10 && slider->GetTimerReset().isTimerRunning(); ++tick)
                slider->GetTimerReset().timerCallback();
            EXPECT_EQ(WritesTo(1).empty(), c.mTaken) << c.mName;
            (record.*c.mSwitch)(false);
            generator.mParams[1].mValue = 0.8f;
        }
        EXPECT_EQ(generator.mGestures.size() % 2, 0u) << c.mName;
    }

    // A mode that ends while the button is held leaves the rest of the gesture it took alone too.
    for (const Testing::AssignmentModeCase& c : Testing::kAssignmentModes)
    {
        generator.mParams[1].mValue = 0.5f;
        auto knob = Make(R"(<knob image-nb="0" param="1"/>)");
        Record& record = Testing::Learnable(*knob);
        (record.*c.mSwitch)(true);
        generator.mWrites.clear();
        const juce::Point<float> press{50, 100};
        knob->mouseDown(MakeMouseEvent(*knob, press, kLeft, press));
        (record.*c.mSwitch)(false);
        knob->mouseDrag(MakeMouseEvent(*knob, {50, 90}, kLeft, press));
        knob->mouseUp(MakeMouseEvent(*knob, {50, 90}, kLeft, press));
        EXPECT_EQ(WritesTo(1).empty(), c.mTaken) << c.mName;
    }
}

TEST_F(LegacySliders, EachGestureIsOneHostGestureWhateverHappensBetween)
{
    auto slider = Make(R"(<knob image-nb="0" param="1"/>)");
    Drag(*slider, {0, -10});
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    // Disabled mid-drag: the release still ends the gesture.
    generator.mGestures.clear();
    const juce::Point<float> press{50, 100};
    slider->mouseDown(MakeMouseEvent(*slider, press, kLeft, press));
    slider->setEnabled(false);
    slider->mouseUp(MakeMouseEvent(*slider, press, kLeft, press));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    // Deleted while pressed.
    generator.mGestures.clear();
    auto pressed = Make(R"(<knob image-nb="0" param="1"/>)");
    pressed->mouseDown(MakeMouseEvent(*pressed, press, kLeft, press));
    pressed.reset();
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
}

TEST_F(LegacySliders, TheAutomaticResetGlidesWithoutAGesture)
{
    generator.mParams[1].mValue = 0.8f;
    auto slider = Make(R"(<knob image-nb="0" param="1" automatic-reset-ms="100"/>)");
    slider->mouseDown(MakeMouseEvent(*slider, {5, 5}, kLeft, {5, 5}));
    slider->mouseUp(MakeMouseEvent(*slider, {5, 5}, kLeft, {5, 5}));
    ASSERT_TRUE(slider->GetTimerReset().isTimerRunning());
    const size_t gestures = generator.mGestures.size();
    for (int tick = 0; tick < 10; ++tick)
        slider->GetTimerReset().timerCallback();
    const std::vector<float> writes = WritesTo(1);
    ASSERT_EQ(writes.size(), 10u);
    for (size_t i = 0; i < writes.size(); ++i)
        EXPECT_NEAR(writes[i], 0.77f - 0.03f * static_cast<float>(i), 1e-5f) << i;
    EXPECT_FALSE(slider->GetTimerReset().isTimerRunning());
    EXPECT_EQ(generator.mGestures.size(), gestures);
}

TEST_F(LegacySliders, APressDuringTheAutomaticResetTakesTheValueOver)
{
    generator.mParams[1].mValue = 0.8f;
    auto slider = Make(R"(<knob image-nb="0" param="1" automatic-reset-ms="100"/>)");
    slider->mouseDown(MakeMouseEvent(*slider, {5, 5}, kLeft, {5, 5}));
    slider->mouseUp(MakeMouseEvent(*slider, {5, 5}, kLeft, {5, 5}));
    slider->GetTimerReset().timerCallback();
    slider->GetTimerReset().timerCallback();
    const float held = Value(1);
    ASSERT_NEAR(held, 0.74f, 1e-5f);
    // Grabbed again mid-glide: the glide stops, and the drag goes on from where the hand took it.
    generator.mWrites.clear();
    const juce::Point<float> press{50, 100};
    slider->mouseDown(MakeMouseEvent(*slider, press, kLeft, press));
    for (int tick = 0; tick < 10 && slider->GetTimerReset().isTimerRunning(); ++tick)
        slider->GetTimerReset().timerCallback();
    EXPECT_FLOAT_EQ(Value(1), held);
    slider->mouseDrag(MakeMouseEvent(*slider, {50, 90}, kLeft, press));
    EXPECT_NEAR(Value(1), held + 0.04f, 1e-5f);
    EXPECT_EQ(WritesTo(1).size(), 1u);
    slider->mouseUp(MakeMouseEvent(*slider, {50, 90}, kLeft, press));
}

TEST_F(LegacySliders, SignalsAndSlots)
{
    generator.mParams[1].mValue = 0.25f;
    auto slider = Make(R"(<fader style="kHorizontalBar" param="1" mapping="linear" mapping-min="0"
        mapping-max="100"/>)");
    std::vector<std::pair<double, double>> scaled;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(slider->GetSignal("ValueScaledChanged", info));
    auto* signal = boost::any_cast<boost::signals2::signal<void(double, double)>*>(info.value);
    boost::signals2::scoped_connection connection =
        signal->connect([&](double inId, double inValue) { scaled.emplace_back(inId, inValue); });
    // Asked for again, the same object.
    ASSERT_TRUE(slider->GetSignal("ValueScaledChanged", info));
    EXPECT_EQ(boost::any_cast<boost::signals2::signal<void(double, double)>*>(info.value), signal);
    slider->SetNormalizedValue(0.4f);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_DOUBLE_EQ(scaled[0].first, 1.0);
    EXPECT_NEAR(scaled[0].second, 40.0, 1e-4);

    generator.mParams[1].mValue = 0.25f;
    Testing::CallSlot<void(int)>(*slider, "Reverse", 1);
    EXPECT_TRUE(slider->IsReversed());
    EXPECT_FLOAT_EQ(slider->GetDisplayedValue(), 0.75f);
}

TEST_F(LegacySliders, FramesFollowTheValueAndTheGhost)
{
    generator.mParams[1].mValue = 0.5f;
    auto slider = Make(R"(<knob image-nb="64" param="1" show-ghost="1"/>)");
    EXPECT_EQ(slider->GetCurrentFrame(), 33);
    generator.mParams[1].mValue = 1.0f;
    slider->UpdateFromParam(1);
    EXPECT_EQ(slider->GetCurrentFrame(), 64);
    slider->UpdateSecondaryValue(1, 0.25f);
    EXPECT_EQ(slider->GetGhostFrame(), 17);
}

// Counts the repaints asked of a visible component that has no peer.
class RepaintCount : public juce::CachedComponentImage
{
public:
    explicit RepaintCount(int& ioCount) : mCount(ioCount) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++mCount;
        return false;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++mCount;
        return false;
    }
    void releaseResources() override {}

private:
    int& mCount;
};

// A knob or fader drawn from its frame repaints when the frame changes; a bar, an icon or a number
// of a one-image strip draws the value itself and repaints on every change, from the host too.
TEST_F(LegacySliders, AValueChangeRepaintsWhatDrawsTheValue)
{
    struct Case
    {
        const char* mXml;
        bool mRepaints;
    };
    const Case cases[] = {
        {R"(<knob image-nb="64" param="1"/>)", false},
        {R"(<fader style="kVerticalFader" image-nb="1" param="1"/>)", false},
        {R"(<fader style="kVerticalBar" image-nb="1" param="1"/>)", true},
        {R"(<fader style="kHorizontalFaderAndBar" image-nb="1" param="1"/>)", true},
        {R"(<knob style="kDraggableIcon" image-nb="1" param="1"/>)", true},
        {R"(<knob style="kDraggableText" image-nb="1" param="1"/>)", true},
    };
    for (const Case& c : cases)
    {
        generator.mParams[1].mValue = 0.5f;
        auto slider = Make(c.mXml);
        int repaints = 0;
        slider->setVisible(true);
        slider->setCachedComponentImage(new RepaintCount(repaints));
        repaints = 0;
        generator.mParams[1].mValue = 0.51f; // the same frame of 64
        slider->UpdateFromParam(1);
        EXPECT_EQ(repaints > 0, c.mRepaints) << c.mXml;
        slider->setCachedComponentImage(nullptr);
    }

    // The ghost likewise.
    for (const Case& c : {Case{R"(<knob image-nb="64" param="1" show-ghost="1"/>)", false},
                          Case{R"(<fader style="kVerticalBar" image-nb="1" param="1" show-ghost="1"/>)", true}})
    {
        auto slider = Make(c.mXml);
        slider->UpdateSecondaryValue(1, 0.5f);
        int repaints = 0;
        slider->setVisible(true);
        slider->setCachedComponentImage(new RepaintCount(repaints));
        repaints = 0;
        slider->UpdateSecondaryValue(1, 0.51f);
        EXPECT_EQ(repaints > 0, c.mRepaints) << c.mXml;
        slider->setCachedComponentImage(nullptr);
    }
}

// ---- drawing geometry ----

TEST_F(LegacySliders, TheFaderCursorStandsWhereTheValueIs)
{
    WriteFlat("cursor40.png", 40, 20, juce::Colours::white);
    WriteFlat("cursor10.png", 10, 20, juce::Colours::white);
    struct Case
    {
        const char* mXml;
        int mWidth, mHeight;
        float mValue;
        juce::Rectangle<int> mExpected;
    };
    const Case cases[] = {
        {R"(style="kVerticalFader" image="cursor40.png")", 40, 200, 0.0f, {0, 180, 40, 20}},
        {R"(style="kVerticalFader" image="cursor40.png")", 40, 200, 1.0f, {0, 0, 40, 20}},
        {R"(style="kVerticalFader" image="cursor40.png" cropping-min="10" cropping-max="10")",
         40,
         200,
         1.0f,
         {0, -10, 40, 20}},
        {R"(style="kVerticalFader" image="cursor40.png" cropping-min="10" cropping-max="10")",
         40,
         200,
         0.0f,
         {0, 190, 40, 20}},
        {R"(style="kVerticalFader" image="cursor40.png" shift-px="10")", 40, 200, 1.0f, {10, 0, 30, 20}},
        {R"(style="kVerticalFader" image="cursor40.png" shift-px="-10")", 40, 200, 1.0f, {0, 0, 30, 20}},
        {R"(style="kVerticalFader" image="cursor40.png" shift-px="-10")", 40, 200, 0.0f, {10, 180, 30, 20}},
        {R"(style="kHorizontalFader" image="cursor10.png")", 200, 20, 0.5f, {95, 0, 10, 20}},
    };
    for (const auto& c : cases)
    {
        auto slider =
            Make(std::string("<fader param=\"1\" alpha-hit-test=\"0\" ") + c.mXml + "/>", c.mWidth, c.mHeight);
        EXPECT_EQ(slider->GetCursorBounds(slider->GetImage("image"), c.mValue), c.mExpected) << c.mXml << c.mValue;
    }
    // Never built: the pixel sizes are taken at the current height instead of dividing by zero.
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        R"(<fader style="kVerticalFader" image="cursor40.png" shift-px="10" cropping-min="10" param="1"/>)")));
    auto unbuilt = Slider::Create(*documents.back()->GetFirstElement(), "u", nullptr, shared);
    unbuilt->setBounds(0, 0, 40, 200);
    ASSERT_EQ(unbuilt->GetBuiltHeight(), 0);
    EXPECT_EQ(unbuilt->GetCursorBounds(unbuilt->GetImage("image"), 1.0f), juce::Rectangle<int>(10, -10, 30, 20));
}

TEST_F(LegacySliders, BarGhostsAreAFifthTowardTheOtherEnd)
{
    EXPECT_EQ(Slider::BarGhostColour(juce::Colours::white).getARGB(), 0x8ECDCDCDu);
    EXPECT_EQ(Slider::BarGhostColour(juce::Colours::black).getARGB(), 0x8E313131u);
}

TEST_F(LegacySliders, BarsFillFromTheirOrigin)
{
    // No strip: the knob draws a value bar from the origin line (from the top edge).
    struct Case
    {
        const char* mXml;
        int mWidth, mHeight;
        int mInsideY, mOutsideY, mInsideX, mOutsideX;
    };
    generator.mParams[1].mValue = 0.25f;
    const Case cases[] = {
        {R"(<knob image-nb="0" param="1" bg-color="FF000000" fg-color="FFFF0000"/>)", 20, 100, 70, 80, 10, 10},
        {R"(<knob image-nb="0" param="1" origin="1" bg-color="FF000000" fg-color="FFFF0000"/>)", 20, 100, 80, 70, 10,
         10},
        // Inner width 0.25 of 40: the track is (15, 0, 10, h).
        {R"(<fader style="kVerticalBar" param="1" inner-width="0.25" fg-color="FFFF0000"/>)", 40, 100, 90, 90, 16, 12},
    };
    for (const auto& c : cases)
    {
        auto slider = Make(c.mXml, c.mWidth, c.mHeight);
        const juce::Image picture = Testing::RenderComponent(*slider);
        EXPECT_EQ(picture.getPixelAt(c.mInsideX, c.mInsideY).getARGB(), 0xFFFF0000u) << c.mXml;
        EXPECT_NE(picture.getPixelAt(c.mOutsideX, c.mOutsideY).getARGB(), 0xFFFF0000u) << c.mXml;
    }
    // Origin 0.5 on a 100 px horizontal bar at 0.8 fills x 50 to 80.
    generator.mParams[1].mValue = 0.8f;
    auto bipolar = Make(R"(<fader style="kHorizontalBar" param="1" origin="0.5" fg-color="FFFF0000"/>)", 100, 10);
    const juce::Image picture = Testing::RenderComponent(*bipolar);
    EXPECT_NE(picture.getPixelAt(49, 5).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(picture.getPixelAt(50, 5).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(picture.getPixelAt(79, 5).getARGB(), 0xFFFF0000u);
    EXPECT_NE(picture.getPixelAt(80, 5).getARGB(), 0xFFFF0000u);
}

TEST_F(LegacySliders, KnobsHitWhereTheirFrameIsOpaqueEnough)
{
    for (const char* frame : {"hit_21.png", "hit_22.png"})
        WritePicture(frame, 10, 10,
                     [](juce::Graphics& ioGraphics)
                     {
                         ioGraphics.setColour(juce::Colour::fromRGBA(255, 255, 255, 63));
                         ioGraphics.fillRect(0, 0, 5, 10);
                         ioGraphics.setColour(juce::Colour::fromRGBA(255, 255, 255, 64));
                         ioGraphics.fillRect(5, 0, 5, 10);
                     });
    generator.mParams[1].mValue = 0.0f;
    auto knob = Make(R"(<knob image="hit_2.png" param="1"/>)", 100, 100);
    EXPECT_FALSE(knob->hitTest(20, 50));
    EXPECT_TRUE(knob->hitTest(70, 50));
    auto bar = Make(R"(<fader style="kVerticalBar" image="hit_2.png" param="1" alpha-hit-test="1"/>)", 100, 100);
    EXPECT_TRUE(bar->hitTest(20, 50));
}

TEST_F(LegacySliders, OnlyTheMouseItselfBringsTheHoverTint)
{
    for (const char* frame : {"tint_21.png", "tint_22.png"})
        WriteFlat(frame, 10, 10, juce::Colours::black);
    generator.mParams[1].mValue = 0.0f;
    auto knob = Make(R"(<knob image="tint_2.png" param="1" hover-color="FFFF0000"/>)", 20, 20);
    // A hover forced from elsewhere is not the mouse over the knob.
    knob->SimulateHover(true);
    EXPECT_EQ(Testing::RenderComponent(*knob).getPixelAt(10, 10).getARGB(), 0xFF000000u);
}

TEST_F(LegacySliders, AFaderOfOneImageLogsAndDropsTheAlphaHitTest)
{
    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kError);
    WriteFlat("one.png", 40, 20, juce::Colours::transparentBlack);
    auto fader = Make(R"(<fader style="kVerticalFader" image="one.png" image-nb="1" param="1"/>)", 40, 200);
    const std::string text = "The Fader/Bar slider s with only one image should have the attribute alpha-hit-test to "
                             "0. The fader/bar is not supported in the hittest.";
    // The message begins with the text and ends with the slider source's path and line, no separator.
    const auto messages = log.Messages();
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const std::string& inMessage) { return inMessage.rfind(text, 0) == 0; });
    ASSERT_NE(found, messages.end());
    const std::string place = found->substr(text.size());
    EXPECT_NE(place.find("legacy/Slider"), std::string::npos) << place;
    ASSERT_FALSE(place.empty());
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(place.back()))) << place;
    EXPECT_TRUE(fader->hitTest(1, 1));
    EXPECT_EQ(fader->GetBuiltHeight(), 200);
}

TEST_F(LegacySliders, TheEditorTakesTheWholeSliderWithAFontThatFits)
{
    auto text = Make(R"(<knob image-nb="0" style="kDraggableText" param="1" fontsize="18"/>)", 60, 12);
    ASSERT_NE(text->GetTextEditor(), nullptr);
    text->LayoutChildren();
    EXPECT_EQ(text->GetTextEditor()->getBounds(), text->getLocalBounds());
    EXPECT_FLOAT_EQ(text->GetTextEditor()->getFont().getHeight(), 14.0f);
}

// Typing needs a window with the keyboard focus.
TEST_F(LegacySliders, TypingIntoTheInlineEditor)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kError);
    generator.mParams[1].mValue = 0.3f;
    auto slider = Make(R"(<knob image-nb="0" style="kDraggableText" type-value="1" param="1"/>)", 80, 20);
    slider->addToDesktop(0);
    slider->setVisible(true);
    auto& editor = *slider->GetTextEditor();
    const auto pump = [] { Testing::RunPostedMessages(); };
    // The editor shows the value's text (its own update arrives through the message loop), then is
    // emptied for the keys.
    const auto open = [&]
    {
        slider->mouseDoubleClick(MakeMouseEvent(*slider, {5, 5}, kLeft, {5, 5}, 0, 2));
        pump();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_TRUE(slider->isCurrentlyModal(false));
        EXPECT_EQ(editor.getText().toStdString(), slider->GetValueText(DeclarativeUI::IViewControlled::kNoParamId));
        editor.setText("", false);
    };
    const auto type = [&](const std::string& inKeys)
    {
        for (const char key : inKeys)
            editor.keyPressed(juce::KeyPress(key, juce::ModifierKeys(), static_cast<juce::juce_wchar>(key)));
    };

    open();
    type("-");
    editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    pump();
    EXPECT_TRUE(log.Contains("std::invalid_argument"));
    EXPECT_TRUE(WritesTo(1).empty());
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(slider->isCurrentlyModal(false));

    // Letters are filtered out; Return applies the number, also under a host's decimal-comma locale.
    const std::string previousLocale = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    open();
    type("0x.25");
    EXPECT_EQ(editor.getText(), "0.25");
    editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    pump();
    std::setlocale(LC_NUMERIC, previousLocale.c_str());
    EXPECT_EQ(WritesTo(1), std::vector<float>{0.25f});

    // Escape and a click elsewhere cancel.
    open();
    type("0.5");
    editor.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    pump();
    EXPECT_FALSE(editor.isVisible());
    open();
    type("0.5");
    slider->inputAttemptWhenModal();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(slider->isCurrentlyModal(false));
    EXPECT_EQ(WritesTo(1).size(), 1u);
    slider->removeFromDesktop();
}

TEST_F(LegacySliders, FaderPicture)
{
    WritePicture("cap.png", 40, 12,
                 [](juce::Graphics& ioGraphics)
                 {
                     ioGraphics.setColour(juce::Colour(0xFFD8DCE0u));
                     ioGraphics.fillRoundedRectangle(1.0f, 1.0f, 38.0f, 10.0f, 3.0f);
                     ioGraphics.setColour(juce::Colour(0xFF303438u));
                     ioGraphics.fillRect(4, 5, 32, 2);
                 });
    generator.mParams[1].mValue = 0.6f;
    auto fader = Make(R"(<fader style="kVerticalFaderAndBar" image="cap.png" param="1" show-ghost="1"
        inner-width="0.5" bg-color="FF202428" fg-color="FF3A8EE6"/>)",
                      40, 120);
    fader->SetGhostValue(1, 0.25f);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*fader, "legacy-fader"));
}

} // namespace
