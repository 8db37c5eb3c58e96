// The harmonic bars and the lit voices.

#include "jucevelmoralib/src/widgets/curves/Histogram.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/widgets/curves/DirectEditorTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmora;
using JuceVelmoraLib::Histogram;
using JuceVelmoraLib::VoiceModulator;

namespace {

class Histograms : public Testing::DirectEditorFixture
{
protected:
    // Bar i on parameter 100 + i.
    std::unique_ptr<Histogram> Bars(int inCount, const std::string& inAttributes = {}, int inWidth = 160)
    {
        return Make<Histogram>("<histogram bars-count=\"" + std::to_string(inCount) + "\" " + inAttributes + ">" +
                                   ParamList(100, static_cast<size_t>(inCount)) + "</histogram>",
                               inWidth, 100);
    }
    static std::string TooltipOf(DeclarativeUI::SmartComponent& inComponent) { return inComponent.GetTooltip(); }
};

} // namespace

TEST_F(Histograms, SixteenBarsOnAHundredAndSixtyPixels)
{
    auto bars = Bars(16);
    EXPECT_FLOAT_EQ(bars->BarPitch(), 10.0f);
    EXPECT_EQ(bars->BarWidth(), 8);
    SetValue(103, 0.25f);
    bars->UpdateFromParam(103);
    EXPECT_EQ(bars->BarBounds(3), juce::Rectangle<int>(31, 75, 8, 25));
    SetValue(100, 0.5f);
    auto centred = Bars(4, R"(signed="1")", 40);
    EXPECT_EQ(centred->BarBounds(0).getHeight(), 0) << "a signed bar at 0.5 is empty";
}

TEST_F(Histograms, TheBarsShowTheirParametersOnceBuilt)
{
    // Opening the editor changes no parameter: the harmonics a preset holds show from the start, and the
    // tools that work from the shown values (scaling, the animation) start from them.
    SetValue(100, 1.0f);
    SetValue(102, 0.25f);
    auto bars = Bars(4, {}, 40);
    EXPECT_EQ(bars->GetValues(), (std::vector<float>{1.0f, 0.0f, 0.25f, 0.0f}));
    SetValue(101, 0.25f);
    auto shifted = Bars(4, R"(shift="0.5")", 40);
    EXPECT_FLOAT_EQ(shifted->GetValues()[1], 0.75f) << "shown turned by the shift";
}

TEST_F(Histograms, RestrictionsLeaveOneHarmonicFamilyEditable)
{
    struct Case
    {
        int mRestriction;
        std::vector<int> mEditable;
    };
    const Case cases[] = {
        {3, {0, 1, 3, 7, 15}},
        {4, {2, 5, 11}},
        {1, {0, 2, 4, 6, 8, 10, 12, 14}},
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases)
    {
        auto bars = Bars(16);
        Testing::CallSlot<void(int)>(*bars, "SwitchRestriction", c.mRestriction);
        std::vector<int> editable;
        for (int i = 0; i < 16; ++i)
            if (!bars->IsRestricted(i))
                editable.push_back(i);
        EXPECT_EQ(editable, c.mEditable) << c.mRestriction;
    }
}

TEST_F(Histograms, TheLineToolRampsEitherWayAndRestrictedBarsStay)
{
    for (const bool leftwards : {false, true})
    {
        generator.mWrites.clear();
        auto bars = Bars(16);
        Testing::CallSlot<void(int)>(*bars, "SwitchTool", 1);
        const juce::Point<float> low(25.0f, 80.0f);
        const juce::Point<float> high(65.0f, 0.0f);
        const auto from = leftwards ? high : low;
        const auto to = leftwards ? low : high;
        Press(*bars, from);
        Drag(*bars, from, to);
        Release(*bars, from, to);
        const float ramp[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(Value(102 + static_cast<uint32_t>(i)), ramp[i], 1e-5f) << leftwards << " " << i;
    }
    auto restricted = Bars(16);
    Testing::CallSlot<void(int)>(*restricted, "SwitchRestriction", 3);
    generator.mWrites.clear();
    Press(*restricted, {25.0f, 0.0f});
    EXPECT_TRUE(generator.mWrites.empty()) << "harmonic 3 is not a power of two";
}

TEST_F(Histograms, ShiftTurnsTheValuesAndWritesStayWithinRange)
{
    auto shifted = Bars(4, R"(shift="0.5")", 40);
    SetValue(100, 0.25f);
    shifted->UpdateFromParam(100);
    EXPECT_FLOAT_EQ(shifted->GetValues()[0], 0.75f);
    Press(*shifted, {15.0f, 25.0f});
    EXPECT_FLOAT_EQ(Value(101), 0.25f) << "drawing 0.75 writes 0.25";

    generator.mParams[102].mItems = {"a", "b", "c"};
    auto discrete = Bars(4, "", 40);
    Press(*discrete, {25.0f, 0.0f});
    EXPECT_FLOAT_EQ(Value(102), 1.0f) << "the top item, a valid item value";
    SetValue(103, 7.0f);
    discrete->UpdateFromParam(103);
    EXPECT_FLOAT_EQ(discrete->GetValues()[3], 1.0f) << "a stored value out of range shows clamped";
}

TEST_F(Histograms, TheTooltipNamesTheHarmonicUnderThePointer)
{
    auto bars = Bars(16);
    SetValue(102, 0.5f);
    bars->UpdateFromParam(102);
    bars->mouseMove(Testing::MakeMouseEvent(*bars, {25.0f, 50.0f}));
    EXPECT_EQ(TooltipOf(*bars), "Harmonic 3 Level: 0.500");
    auto phases = Bars(16, R"(tooltip-text="Phase")");
    phases->mouseMove(Testing::MakeMouseEvent(*phases, {5.0f, 50.0f}));
    EXPECT_EQ(TooltipOf(*phases), "Harmonic 1 Phase: 0.000");
}

TEST_F(Histograms, SpectraAnimationAndCreationChecks)
{
    auto bars = Bars(4, "", 40);
    Testing::CallSlot<void()>(*bars, "SawtoothHarmonics");
    EXPECT_FLOAT_EQ(Value(103), 0.25f);
    int triggered = 0;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(bars->GetSignal("AnimationTriggered", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.value)->connect([&] { ++triggered; });
    Testing::CallSlot<void()>(*bars, "Animate");
    Testing::CallSlot<void()>(*bars, "Animate");
    EXPECT_EQ(triggered, 1) << "a running animation is not restarted";
    EXPECT_FLOAT_EQ(bars->GetValues()[0], 0.0f);
    for (int step = 0; step < 20 && bars->isTimerRunning(); ++step)
        bars->timerCallback();
    EXPECT_FALSE(bars->isTimerRunning());
    EXPECT_FLOAT_EQ(bars->GetValues()[1], 0.5f);

    EXPECT_EQ(BuildError(R"(<histogram bars-count="3">)" + ParamList(100, 4) + "</histogram>"),
              "Histogram: The number of bars is different from the number of parameters");
    EXPECT_NE(BuildError(R"(<histogram bars-count="0"></histogram>)"), "");
    EXPECT_NE(BuildError(R"(<histogram bars-count="4" shift="x">)" + ParamList(100, 4) + "</histogram>"), "");
}

TEST_F(Histograms, TheVoiceModulatorLightsTheChildOfItsValue)
{
    Testing::DesktopLock lock;
    std::string children;
    for (int i = 0; i < 8; ++i)
        children += "<smartcomponent title=\"v" + std::to_string(i) + "\" x=\"" + std::to_string(10 * i) +
                    "\" y=\"0\" w=\"10\" h=\"10\"/>";
    auto voices = Make<VoiceModulator>(
        R"(<voicemodulator param="1" active-color="FFFF0000">)" + children + "</voicemodulator>", 80, 10);
    SetValue(1, 0.5f);
    voices->UpdateFromParam(1);
    EXPECT_FALSE(voices->IsLit(4)) << "a hidden widget ignores updates";
    voices->addToDesktop(0);
    voices->setVisible(true);
    struct Case
    {
        float mValue;
        size_t mLit;
    };
    for (const Case c : {Case{0.5f, 4}, Case{1.0f, 7}, Case{0.0f, 0}})
    {
        SetValue(1, c.mValue);
        voices->UpdateFromParam(1);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(voices->IsLit(i), i == c.mLit) << c.mValue << " " << i;
    }
    auto* lit = voices->GetChild("v0", false);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->GetNormalDrawable().GetForeground().GetColour(), juce::Colour(0xFFFF0000u));
    voices->timerCallback();
    EXPECT_FALSE(voices->IsLit(0)) << "the timer puts every light out";
    voices->removeFromDesktop();

    auto empty = Make<VoiceModulator>(R"(<voicemodulator param="1"></voicemodulator>)", 80, 10);
    empty->addToDesktop(0);
    empty->setVisible(true);
    empty->UpdateFromParam(1);
    EXPECT_EQ(empty->GetCurrentChild(), 0) << "no children: nothing to light";
    empty->removeFromDesktop();
}
