// The step sequencer over ISlider steps: creation checks, the drawing tools with their gestures, the
// rotation slots, the length and grid parameters, and the grid's line alphas.

#include "jucevelmoralib/src/declarative/graphics/GridLines.h"
#include "jucevelmoralib/src/widgets/curves/StepSequencer.h"

#include "jucevelmoralib/tests/widgets/curves/DirectEditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::StepSequencer;

namespace {

// Steps 20 pixels wide side by side on a sequencer 100 high; the length is parameter 1, the current
// step parameter 2, step i's value parameter 10 + i.
class StepSequencers : public Testing::DirectEditorFixture
{
protected:
    // inTag: "slider" (ISlider steps) or a legacy "fader" with its style.
    static std::string Steps(int inCount, const std::string& inTag = "slider")
    {
        std::string xml;
        for (int i = 0; i < inCount; ++i)
            xml += "<" + inTag + " title=\"s" + std::to_string(i) + "\" x=\"" + std::to_string(20 * i) +
                   "\" y=\"0\" w=\"20\" h=\"100\" param=\"" + std::to_string(10 + i) + "\"/>";
        return xml;
    }
    static std::string Xml(int inSteps, int inChildren, const std::string& inAttributes = {},
                           const std::string& inTag = "slider")
    {
        return "<step-sequencer max-step=\"" + std::to_string(inSteps) + "\" min-step=\"1\" link=\"0\" accent=\"0\" " +
               inAttributes + ">" + ParamList(1, 2) + Steps(inChildren, inTag) + "</step-sequencer>";
    }
    std::unique_ptr<StepSequencer> Sequencer(int inSteps, const std::string& inAttributes = {},
                                             const std::string& inTag = "slider")
    {
        return Make<StepSequencer>(Xml(inSteps, inSteps, inAttributes, inTag), 20 * inSteps, 100);
    }
    DeclarativeUI::SmartComponent& Step(StepSequencer& ioSequencer, size_t inIndex)
    {
        return *ioSequencer.GetChildEntries()[inIndex].mChild;
    }
    int Count(const std::string& inGesture) const
    {
        return static_cast<int>(std::count(generator.mGestures.begin(), generator.mGestures.end(), inGesture));
    }
};

} // namespace

TEST_F(StepSequencers, CreationRefusesBadStepCountsListsAndChildren)
{
    struct Case
    {
        std::string mXml;
        std::string mError;
    };
    const std::string link = R"(<step-sequencer max-step="4" min-step="1" accent="0">)";
    const Case cases[] = {
        {Xml(1, 1), "Invalid number of steps, must be at least 2"},
        {Xml(0, 0), "Invalid number of steps, must be at least 2"},
        {R"(<step-sequencer link="0" accent="0">)" + ParamList(1, 2) + "</step-sequencer>",
         "Invalid number of steps, must be at least 2"},
        {Xml(4, 3), "Incompatible number of steps and sliders in sequencer"},
        {Xml(4, 5), "Incompatible number of steps and sliders in sequencer"},
        {link + ParamList(1, 5) + Steps(4) + "</step-sequencer>", "[StepSequencer] Not enough link parameters given"},
        {R"(<step-sequencer max-step="4" min-step="1">)" + ParamList(1, 9) + Steps(4) + "</step-sequencer>",
         "[StepSequencer] Not enough accent parameters given"},
        {Xml(4, 4, R"(horizontal-grid="255")"), "[StepSequencer] horizontal-grid must lie between 1 and 254"},
        {Xml(4, 4), ""},
        {link + ParamList(1, 6) + Steps(4) + "</step-sequencer>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildError(c.mXml, 100, 100), c.mError) << c.mXml;
}

TEST_F(StepSequencers, TheLineToolWritesARampWithOneGesturePerStepAllEndedAtTheRelease)
{
    auto sequencer = Sequencer(8);
    Testing::CallSlot<void(int)>(*sequencer, "SelectCurrentTool", 1);
    auto& first = Step(*sequencer, 2);
    const juce::Point<float> press(10.0f, 0.0f);
    Press(first, press);
    Drag(first, press, {50.0f, 60.0f});
    Drag(first, press, {90.0f, 100.0f});
    const float ramp[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(Value(12 + i), ramp[i], 1e-5f) << "step " << 2 + i;
    EXPECT_EQ(WritesTo(11), std::vector<float>{}) << "steps outside the line stay";
    for (uint32_t id = 12; id <= 16; ++id)
        EXPECT_EQ(Count("begin " + std::to_string(id)), 1) << id;
    Release(first, press, {90.0f, 100.0f});
    for (uint32_t id = 12; id <= 16; ++id)
        EXPECT_EQ(Count("end " + std::to_string(id)), 1) << id;
}

TEST_F(StepSequencers, DrawAndEraseFollowThePointer)
{
    auto sequencer = Sequencer(4, R"(reset-value="0.25")");
    auto& step = Step(*sequencer, 0);
    const juce::Point<float> press(5.0f, 30.0f);
    Press(step, press);
    EXPECT_NEAR(Value(10), 0.7f, 1e-5f);
    Drag(step, press, {45.0f, 120.0f});
    EXPECT_NEAR(Value(12), 0.0f, 1e-5f) << "below the sequencer is 0";
    Release(step, press, {45.0f, 120.0f});
    Testing::CallSlot<void(int)>(*sequencer, "SelectCurrentTool", 3);
    EXPECT_EQ(sequencer->GetEditMode(), StepSequencer::Draw) << "only 0, 1 and 2 are tools";
    Testing::CallSlot<void(int)>(*sequencer, "SelectCurrentTool", 2);
    Press(step, press);
    Drag(step, press, {25.0f, 30.0f});
    Release(step, press, {25.0f, 30.0f});
    EXPECT_NEAR(Value(10), 0.25f, 1e-5f);
    EXPECT_NEAR(Value(11), 0.25f, 1e-5f);
    EXPECT_NEAR(Value(12), 0.0f, 1e-5f);
}

TEST_F(StepSequencers, ShiftingRotatesTheShownValuesAndEndsItsGestures)
{
    struct Case
    {
        std::string mSlot;
        std::string mStep;
        std::vector<float> mExpected;
    };
    // A legacy step is read as it shows its value, like an ISlider step.
    const std::string legacy = R"(fader style="kVerticalBar")";
    const Case cases[] = {{"ShiftLeft", "slider", {0.2f, 0.3f, 0.1f}},
                          {"ShiftRight", "slider", {0.3f, 0.1f, 0.2f}},
                          {"ShiftLeft", legacy, {0.2f, 0.3f, 0.1f}},
                          {"ShiftRight", legacy, {0.3f, 0.1f, 0.2f}}};
    for (const Case& c : cases)
    {
        SetValue(10, 0.1f);
        SetValue(11, 0.2f);
        SetValue(12, 0.3f);
        generator.mGestures.clear();
        auto sequencer = Sequencer(3, "", c.mStep);
        Testing::CallSlot<void()>(*sequencer, c.mSlot);
        for (uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(Value(10 + i), c.mExpected[i], 1e-5f) << c.mSlot << " " << c.mStep << " " << i;
            EXPECT_EQ(Count("begin " + std::to_string(10 + i)), 1);
            EXPECT_EQ(Count("end " + std::to_string(10 + i)), 1) << "the slot closes what it opened";
        }
    }
}

TEST_F(StepSequencers, RandomizeAndEraseAllWriteEveryStep)
{
    auto sequencer = Sequencer(4, R"(reset-value="0.4")");
    Testing::CallSlot<void()>(*sequencer, "Randomize");
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_GE(Value(10 + i), 0.0f);
        EXPECT_LT(Value(10 + i), 1.0f);
    }
    Testing::CallSlot<void()>(*sequencer, "EraseAll");
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Value(10 + i), 0.4f, 1e-6f);
    EXPECT_EQ(generator.mGestures.size(), 16u) << "two slot edits, each opening and closing four gestures";
}

TEST_F(StepSequencers, LengthCurrentStepAndGridFollowTheirParameters)
{
    auto sequencer = Make<StepSequencer>(R"(<step-sequencer max-step="16" min-step="1" link="0" accent="0">)" +
                                             ParamList(1, 3) + Steps(16) + "</step-sequencer>",
                                         320, 100);
    SetValue(1, 0.5f);
    SetValue(2, 0.99f);
    sequencer->UpdateFromParam(1);
    EXPECT_EQ(sequencer->GetActiveLength(), 9u) << "round(0.5 x 15 + 1)";
    EXPECT_EQ(sequencer->GetCurrentStep(), 15u);
    SetValue(3, 0.5f);
    sequencer->UpdateFromParam(3);
    EXPECT_EQ(sequencer->GetHorizontalGrid(), 8u) << "position 7 of the built-in list";
}

TEST_F(StepSequencers, GridChoicesComeFromTheValueTextsWhenThereAreAny)
{
    generator.mParams[3].mItems = {"4", " 8 steps", "16"};
    auto sequencer = Make<StepSequencer>(Xml(4, 4), 80, 100);
    EXPECT_EQ(sequencer->GetHorizontalChoices().size(), 15u) << "no grid parameter: built-in list";
    auto bound = Make<StepSequencer>(R"(<step-sequencer max-step="4" min-step="1" link="0" accent="0">)" +
                                         ParamList(1, 3) + Steps(4) + "</step-sequencer>",
                                     80, 100);
    EXPECT_EQ(bound->GetHorizontalChoices(), (std::vector<uint8_t>{4, 8, 16}));
    generator.mParams[3].mItems = {"256"};
    EXPECT_NE(BuildError(R"(<step-sequencer max-step="4" min-step="1" link="0" accent="0">)" + ParamList(1, 3) +
                             Steps(4) + "</step-sequencer>",
                         80, 100),
              "");
    generator.mParams[3].mItems = {"four"};
    EXPECT_NE(BuildError(R"(<step-sequencer max-step="4" min-step="1" link="0" accent="0">)" + ParamList(1, 3) +
                             Steps(4) + "</step-sequencer>",
                         80, 100),
              "");
}

TEST(StepSequencerGrid, ColumnAlphasFollowTheColumnCount)
{
    struct Case
    {
        uint64_t mColumns;
        std::vector<uint64_t> mFull;
        std::vector<uint64_t> mHalfway;
    };
    const Case cases[] = {
        {16, {0, 4, 8, 12, 16}, {}},
        {32, {0, 8, 16, 24, 32}, {4, 12, 20, 28}},
        {12, {0, 3, 6, 9, 12}, {}},
        {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
    };
    for (const Case& c : cases)
        for (uint64_t i = 0; i <= c.mColumns; ++i)
        {
            const bool full = std::find(c.mFull.begin(), c.mFull.end(), i) != c.mFull.end();
            const bool halfway = std::find(c.mHalfway.begin(), c.mHalfway.end(), i) != c.mHalfway.end();
            EXPECT_FLOAT_EQ(JuceVelmoraLib::GridColumnWeight(c.mColumns, i), full      ? 1.0f
                                                                             : halfway ? 0.675f
                                                                                       : 0.35f)
                << c.mColumns << " " << i;
        }
}

TEST_F(StepSequencers, AccentsLinksAndTheCurrentStepShowOnceBuilt)
{
    // Opening the editor changes no parameter: the steps must look as their parameters say from the
    // build on. Parameters: 1 length, 2 current step, 3 to 6 links, 7 to 10 accents.
    SetValue(3, 1.0f);
    SetValue(9, 1.0f);
    std::string steps;
    for (int i = 0; i < 4; ++i)
        steps += "<slider title=\"s" + std::to_string(i) + "\" x=\"" + std::to_string(20 * i) +
                 "\" y=\"0\" w=\"15\" h=\"100\" param=\"" + std::to_string(10 + i) + "\"/>";
    auto sequencer = Make<StepSequencer>(
        R"(<step-sequencer max-step="4" min-step="1" accent-color="FFFF0000" current-color="FF00FF00">)" +
            ParamList(1, 10) + steps + "</step-sequencer>",
        80, 100);
    const auto colourOf = [&](size_t inStep)
    { return Step(*sequencer, inStep).GetNormalDrawable().GetForeground().GetColour(); };
    EXPECT_EQ(colourOf(0), juce::Colour(0xFF00FF00u)) << "the current step";
    EXPECT_EQ(colourOf(2), juce::Colour(0xFFFF0000u)) << "an accented step";
    EXPECT_NE(colourOf(1), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(Step(*sequencer, 0).getWidth(), 20) << "linked to the next step";
    EXPECT_EQ(Step(*sequencer, 1).getWidth(), 15);
}
